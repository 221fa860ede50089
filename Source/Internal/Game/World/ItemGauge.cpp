/*
 * Animates items that carry a draining gauge and, for the gas bottle, the streams that leave it
 * while in use. setInUse only sets a flag; updateVisuals then moves the level, drains the counter,
 * steps the streams and plays the ring pulse, all on scaled render time. Colour, alpha and query
 * flag changes go to the item first and then to whatever gaugeModels returns, so a derived class
 * adds its models by extending that list.
 */
#include "Game/World/ItemGauge.h"

#include "Game/World/ItemRules.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"

#include <OgreMath.h>

#include <algorithm>
#include <string>

namespace
{
uint32_t now()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->gameMs : 0;
}

// A model hung on the main hull at its origin (or at the root without one).
std::unique_ptr<ModelObject> hullChild(Element& element, const char* mesh)
{
    // The element's hull must exist by now, so this may run only after the Item base has been
    // constructed.
    return std::make_unique<ModelObject>(mesh, Ogre::Vector3::UNIT_SCALE, element.getMainHull(), Ogre::Vector3::ZERO,
                                         Ogre::Quaternion::IDENTITY);
}
}

ItemGauge::ItemGauge(Player* owner, const std::string& path, const Ogre::Vector3* position,
                     const Ogre::Quaternion* orientation)
    : Item(owner, path, position, orientation), ringModel(hullChild(*this, "hudgasring.mesh"))
{
    // Qualified, because the derived part does not exist yet during this constructor; the gas
    // bottle runs its own start step later.
    ItemGauge::startStep();
}

ItemGauge::~ItemGauge() = default;

void ItemGauge::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Item::reset(newOwner, position, orientation);
    startStep();
}

void ItemGauge::startStep()
{
    level = 0.0f;
    updateCounterText(1.0f);
    inUse = false;
    useStart = now();
    // The gauge takes contacts as a solid body again after the item's reset made it contact-free.
    clearCollisionFlags();
    ringModel->setAlpha(0.0f);
    // 1 is the resting state of the pulse; a lower value starts it in updateVisuals.
    ringPulse = 1.0f;
}

void ItemGauge::setInUse(bool flag)
{
    // Only the change from idle to in use sets the start time, so repeated calls with true keep
    // it.
    if (flag && !inUse)
        useStart = now();
    inUse = flag;
}

void ItemGauge::updateCounterText(float value)
{
    // Taken before the counter changes, to tell whether the displayed percentage moves.
    const int previous = ItemRules::gaugePercent(counter);
    counter = std::clamp(value, 0.0f, 1.0f);
    if (!prompter)
        return;
    const int percent = ItemRules::gaugePercent(value);
    // The text is rebuilt only when the whole percentage changes, not on each pass; 100 is written
    // regardless, so a start step shows it even if the counter was already full.
    if (percent != previous || percent == 100)
        prompter->setText(0.0f, -1.0f, std::to_string(percent) + "%", true, 0.5f);
}

void ItemGauge::updateVisuals()
{
    Item::updateVisuals();
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return;
    const float s = clock->renderStepSeconds * clock->timeScale;
    // The level covers its whole range in 0.1 s, so streams grow and shrink quickly but without a
    // jump.
    level = std::clamp(level + (inUse ? s * 10.0f : -s * 10.0f), 0.0f, 1.0f);
    // A tenth per second: a full gauge lasts 10 s of use, and it does not drain while idle.
    if (inUse)
        updateCounterText(counter - s * 0.1f);
    stepStreams(s);
    // From 0 the pulse takes about 0.67 s while the ring shrinks from scale 10 to 0.1 and fades
    // from alpha 0.5 to 0; halfway it has scale 5.05 and alpha 0.25.
    if (ringPulse < 1.0f)
    {
        ringPulse = std::min(ringPulse + s * 1.5f, 1.0f);
        ringModel->setLocalScale(Ogre::Vector3(10.0f - 9.9f * ringPulse));
        ringModel->setAlpha(0.5f - 0.5f * ringPulse);
        ringModel->roll(s * 7.0f);
    }
}

std::vector<ModelObject*> ItemGauge::gaugeModels() const
{
    return {ringModel.get()};
}

void ItemGauge::setQueryFlags(uint32_t flags)
{
    Item::setQueryFlags(flags);
    for (ModelObject* model : gaugeModels())
        model->setQueryFlags(flags);
}

void ItemGauge::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                      const std::vector<std::string>* names, bool resnapshot)
{
    Item::setMaterialParameters(diffuse, emissive, names, resnapshot);
    for (ModelObject* model : gaugeModels())
        model->setColours(diffuse, emissive, names, resnapshot);
}

void ItemGauge::setMaterialColour(float factor, float red, float green, float blue,
                                  const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    Item::setMaterialColour(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    for (ModelObject* model : gaugeModels())
        model->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
}

void ItemGauge::applyAlpha(float a)
{
    Item::applyAlpha(a);
    // Multiplies the present alpha instead of replacing it, so a ring or stream hidden at 0 stays
    // hidden.
    for (ModelObject* model : gaugeModels())
        model->setAlpha(model->getAlpha() * a);
}

ItemGasBottle::ItemGasBottle(Player* owner, const std::string& path, const Ogre::Vector3* position,
                             const Ogre::Quaternion* orientation)
    : ItemGauge(owner, path, position, orientation)
{
    for (auto& stream : streamModels)
        stream = hullChild(*this, "gasstream.mesh");
    // The base constructor ran only the gauge's part; the stream state can be set now that the
    // models exist.
    startStep();
}

// The streams go before the ring, which the base deletes.
ItemGasBottle::~ItemGasBottle() = default;

void ItemGasBottle::startStep()
{
    ItemGauge::startStep();
    streamAim = Ogre::Vector3::ZERO;
    for (int index = 0; index < streamCount; ++index)
    {
        const size_t i = static_cast<size_t>(index);
        if (streamModels[i])
            streamModels[i]->setAlpha(0.0f);
        // A negative phase is a waiting time: stream 1 starts at -0.33 and needs about 0.08 s at 4
        // per second to reach 0, which keeps the streams out of step.
        streamPhase[i] = static_cast<float>(index) * -0.33f;
        streamSize[i] = 1.0f;
        streamActive[i] = false;
    }
}

std::vector<ModelObject*> ItemGasBottle::gaugeModels() const
{
    std::vector<ModelObject*> models{ringModel.get()};
    // The streams are empty until the constructor body has filled them, so empty ones are left
    // out.
    for (const auto& stream : streamModels)
        if (stream)
            models.push_back(stream.get());
    return models;
}

void ItemGasBottle::stepStreams(float s)
{
    // A zero aim means no request. The aim is used once and cleared, so it must be set again for
    // each new turn.
    if (inUse && streamAim != Ogre::Vector3::ZERO)
    {
        for (const auto& stream : streamModels)
        {
            const Ogre::Quaternion orientation = stream->getNodeOrientation();
            const Ogre::Vector3 axis = orientation * Ogre::Vector3::UNIT_Z;
            // Turns each stream's current Z axis onto the aim by the shortest way; Y is the
            // fallback axis when the two are opposite. The aim must be in the space of the node
            // orientation.
            stream->setNodeOrientation(axis.getRotationTo(streamAim, Ogre::Vector3::UNIT_Y) * orientation);
        }
        streamAim = Ogre::Vector3::ZERO;
    }
    for (int index = 0; index < streamCount; ++index)
    {
        const size_t i = static_cast<size_t>(index);
        ModelObject* stream = streamModels[i].get();
        // Stays set after use ends, so a stream finishes its cycle instead of disappearing
        // halfway.
        if (inUse)
            streamActive[i] = true;
        if (!streamActive[i])
            continue;
        streamPhase[i] += s * 4.0f;
        // A cycle lasts 0.25 s. A stream that ends here gets a phase of 0 or less, so its alpha
        // becomes 0 below and it stays invisible while inactive.
        if (streamPhase[i] >= 1.0f)
        {
            // Streams that stop start their next cycle staggered again.
            streamActive[i] = inUse;
            streamPhase[i] = inUse ? 0.0f : static_cast<float>(index) * -0.33f;
            // The size is fixed for a whole cycle; an emptier gauge gives smaller streams, down to
            // a tenth.
            streamSize[i] = std::max(counter, 0.1f);
            stream->roll(RandomGenerator::shared().uniform(0.0f, Ogre::Math::TWO_PI));
        }
        const float h = std::clamp(streamPhase[i], 0.0f, 1.0f);
        const float size = streamSize[i];
        const float width = (h * 1.9f + 0.1f) * size;
        // At mid-cycle, with level and size 1, the width is 1.05 and the length about 3. The 0.001
        // keeps the length from becoming zero.
        stream->setLocalScale(Ogre::Vector3(width, width, (h * 5.999f * level + 0.001f) * size));
        // Rises to full alpha at mid-cycle and falls back to 0, hiding the jump between cycles.
        stream->setAlpha(h <= 0.5f ? 2.0f * h : 1.0f - (h - 0.5f) * 2.0f);
        stream->roll(static_cast<float>(index + 1) * 3.0f * s);
    }
}

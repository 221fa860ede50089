/*
 * Drives a draining percentage gauge with a ring pulse. setInUse switches the drain on and off,
 * and updateVisuals advances the flow level, the counter, any derived streams and the ring, in
 * that order. The forwarding methods apply the item's visual changes to the extra models as well,
 * with gaugeModels deciding which those are.
 */
#include "Game/World/Items/ItemGauge.h"

#include "Game/World/Items/ItemRules.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"

#include <algorithm>
#include <string>

ItemGauge::ItemGauge(Player* owner, const std::string& path, const Ogre::Vector3* position,
                     const Ogre::Quaternion* orientation)
    : Item(owner, path, position, orientation), ringModel(hullChild("hudgasring.mesh"))
{
    // The ring must exist by now, since the start step uses it. A derived class has to run its own
    // start step from its constructor.
    ItemGauge::startStep();
}

ItemGauge::~ItemGauge() = default;

void ItemGauge::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Item::reset(newOwner, position, orientation);
    // This call is virtual, so a bottle resets its streams along with the gauge.
    startStep();
}

void ItemGauge::startStep()
{
    level = 0.0f;
    updateCounterText(1.0f);
    inUse = false;
    useStart = GameClock::currentGameMs();
    // The gauge takes contacts as a solid body again after the item's reset made it contact-free.
    clearCollisionFlags();
    ringModel->setAlpha(0.0f);
    // A pulse of 1 means finished; setting it to 0 plays the ring once.
    ringPulse = 1.0f;
}

void ItemGauge::setInUse(bool flag)
{
    // Only the change from off to on stamps the time, so repeated calls with true keep the
    // original start.
    if (flag && !inUse)
        useStart = GameClock::currentGameMs();
    inUse = flag;
}

void ItemGauge::updateCounterText(float value)
{
    // Taken before the counter changes, so the text is rewritten only when the whole percent
    // moves. At 100 it is rewritten on every call, so a refill of a full gauge shows again.
    const int previous = ItemRules::gaugePercent(counter);
    counter = std::clamp(value, 0.0f, 1.0f);
    if (!prompter)
        return;
    const int percent = ItemRules::gaugePercent(counter);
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
    // The level needs 0.1 s of scaled time to go fully up or down.
    level = std::clamp(level + (inUse ? s * 10.0f : -s * 10.0f), 0.0f, 1.0f);
    // Drains a tenth per scaled second, so a full gauge lasts 10 s of use.
    if (inUse)
        updateCounterText(counter - s * 0.1f);
    stepStreams(s);
    if (ringPulse < 1.0f)
    {
        // The pulse takes two thirds of a second. At 0.5 the ring has scale 5.05 and alpha 0.25;
        // at 1 its alpha is 0, so it needs no separate hiding.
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
    // Multiplying keeps each model's own fade: a ring at alpha 0 stays hidden.
    for (ModelObject* model : gaugeModels())
        model->setAlpha(model->getAlpha() * a);
}

std::unique_ptr<ModelObject> ItemGauge::hullChild(const char* mesh)
{
    return std::make_unique<ModelObject>(mesh, Ogre::Vector3::UNIT_SCALE, getMainHull(), Ogre::Vector3::ZERO,
                                         Ogre::Quaternion::IDENTITY);
}

/*
 * Adds four animated streams to the gauge. The gauge's visual update calls stepStreams after it
 * has moved the flow level and drained the counter, and both shape the streams. Through
 * gaugeModels the streams also follow the gauge's colour, alpha and query flag changes.
 */
#include "Game/World/Items/ItemGasBottle.h"

#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Scene/ModelObject.h"

#include <OgreMath.h>

#include <algorithm>

ItemGasBottle::ItemGasBottle(Player* owner, const std::string& path, const Ogre::Vector3* position,
                             const Ogre::Quaternion* orientation)
    : ItemGauge(owner, path, position, orientation)
{
    for (auto& stream : streamModels)
        stream = hullChild("gasstream.mesh");
    // The base constructor could run only the gauge's own start step, because the streams did not
    // exist yet.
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
        // Phases start at 0, -0.33, -0.66 and -0.99; at 4 per second each stream begins about 0.08
        // s after the one before.
        streamPhase[i] = static_cast<float>(index) * -0.33f;
        streamSize[i] = 1.0f;
        streamActive[i] = false;
    }
}

std::vector<ModelObject*> ItemGasBottle::gaugeModels() const
{
    std::vector<ModelObject*> models{ringModel.get()};
    for (const auto& stream : streamModels)
        if (stream)
            models.push_back(stream.get());
    return models;
}

void ItemGasBottle::stepStreams(float s)
{
    // The aim is used up by one step, so the streams keep their direction until a new one is set.
    if (inUse && streamAim != Ogre::Vector3::ZERO)
    {
        for (const auto& stream : streamModels)
        {
            const Ogre::Quaternion orientation = stream->getNodeOrientation();
            const Ogre::Vector3 axis = orientation * Ogre::Vector3::UNIT_Z;
            stream->setNodeOrientation(axis.getRotationTo(streamAim, Ogre::Vector3::UNIT_Y) * orientation);
        }
        streamAim = Ogre::Vector3::ZERO;
    }
    for (int index = 0; index < streamCount; ++index)
    {
        const size_t i = static_cast<size_t>(index);
        ModelObject* stream = streamModels[i].get();
        if (inUse)
            streamActive[i] = true;
        // A stream already running when use ends still finishes its cycle instead of cutting off.
        if (!streamActive[i])
            continue;
        streamPhase[i] += s * 4.0f;
        if (streamPhase[i] >= 1.0f)
        {
            // Streams that stop start their next cycle staggered again.
            streamActive[i] = inUse;
            streamPhase[i] = inUse ? 0.0f : static_cast<float>(index) * -0.33f;
            streamSize[i] = std::max(counter, 0.1f);
            stream->roll(RandomGenerator::shared().uniform(0.0f, Ogre::Math::TWO_PI));
        }
        // A negative phase counts as 0, which gives alpha 0, so a waiting or just stopped stream
        // is invisible.
        const float h = std::clamp(streamPhase[i], 0.0f, 1.0f);
        const float size = streamSize[i];
        const float width = (h * 1.9f + 0.1f) * size;
        // Halfway through a cycle at full level and size 1, the width is 1.05, the length about 3
        // and the alpha at its peak of 1.
        stream->setLocalScale(Ogre::Vector3(width, width, (h * 5.999f * level + 0.001f) * size));
        stream->setAlpha(h <= 0.5f ? 2.0f * h : 1.0f - (h - 0.5f) * 2.0f);
        stream->roll(static_cast<float>(index + 1) * 3.0f * s);
    }
}

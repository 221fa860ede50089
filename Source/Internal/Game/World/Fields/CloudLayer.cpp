/*
 * Places cloud billboards in shells around a tracked point, moves them as that point travels and
 * hands the result to the scene. build fills clouds, rings and states together, so one index means
 * the same cloud in all three, while groups and groupChanged are indexed by shell. update changes
 * only states through refreshCloud; showClouds then copies them into a scene change that may run
 * at once or later. build must come first, since without groups showClouds does nothing.
 */
#include "Game/World/Fields/CloudLayer.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/World/Fields/AmbientRules.h"
#include "Game/World/Fields/MaterialTint.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Scene/BillboardGroup.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/SceneChange.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreMath.h>

#include <string>

namespace
{
struct Shell
{
    float radius;
    float sizeFactor;
    float alphaFactor;
};
// The size factor multiplies a base size of 2000 to 4000, so near clouds measure 500 to 1000,
// middle ones 2000 to 4000 and far ones 4000 to 8000.
const Shell shells[CloudLayer::shellCount] = {{1000.0f, 0.25f, 0.4f}, {4000.0f, 1.0f, 0.4f}, {8000.0f, 2.0f, 0.5f}};

Ogre::Vector3 trackedPoint()
{
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    return backdrop ? backdrop->getFollowedPoint() : Ogre::Vector3::ZERO;
}
}

CloudLayer::CloudLayer() : centre(trackedPoint())
{
    groups.reserve(shellCount);
    clouds.reserve(shellCount * cloudsPerShell);
}

CloudLayer::~CloudLayer()
{
    // Pending hand-overs use this layer and its billboards, so they are dropped before the groups
    // are deleted.
    if (DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance)
        queue->discardFor(this);
    for (BillboardGroup* group : groups)
        delete group;
}

void CloudLayer::build()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    if (!scene || !scene->getSceneManager())
    {
        logLine("Cloud layer: no scene to build the clouds in", 1);
        return;
    }
    RandomGenerator& random = RandomGenerator::shared();
    const Ogre::Vector3 point = trackedPoint();
    for (int i = 0; i < shellCount; ++i)
    {
        const std::string index = std::to_string(i);
        BillboardGroup* group = new BillboardGroup(scene, "CloudBillboardSet" + index, "Cloud" + index);
        group->getBillboardSet()->setRenderQueueGroup(renderQueueGroup);
        const Shell& shell = shells[i];
        for (int j = 0; j < cloudsPerShell; ++j)
        {
            BillboardEntry* entry = group->createBillboard();
            // A shell may end up with fewer clouds; the three arrays stay aligned because they
            // grow together only after this check.
            if (!entry)
                break;
            Ogre::Vector3 direction(random.uniform(-1.0f, 1.0f), random.uniform(-1.0f, 1.0f),
                                    random.uniform(-1.0f, 1.0f));
            // A zero vector has no direction to normalise; it is kept as it is and puts the cloud
            // on the tracked point.
            if (direction.length() > 0.0f)
                direction.normalise();
            CloudState state;
            // The distance runs from half the radius to the full radius, 500 to 1000 for the near
            // shell, so no cloud with a direction starts close to the point.
            state.position = point + direction * random.uniform(shell.radius * 0.5f, shell.radius);
            state.rotation = random.uniform(0.0f, Ogre::Math::TWO_PI);
            state.size = (random.uniform(0.0f, 1.0f) * 2000.0f + 2000.0f) * shell.sizeFactor;
            // Building happens at level set-up, before the render thread draws the scene.
            entry->billboard->setPosition(state.position);
            entry->billboard->setRotation(Ogre::Radian(state.rotation));
            entry->billboard->setDimensions(state.size, state.size);
            clouds.push_back(entry);
            rings.push_back({shell.radius, shell.alphaFactor});
            states.push_back(state);
        }
        group->getBillboardSet()->_updateBounds();
        groups.push_back(group);
        groupChanged.push_back(false);
    }
}

void CloudLayer::setColour(const Ogre::ColourValue& colour)
{
    tintFirstTextureUnits(this, {"Cloud0", "Cloud1"}, colour);
}

void CloudLayer::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep || clock->timeScale == 0.0f)
        return;
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    const Ogre::Vector3 point = trackedPoint();
    // Either a logic step or a move of one unit since the last refresh is enough; the squared
    // distance can be compared with 1 because 1 squared is 1.
    if (clock->logicStep || point.squaredDistance(centre) >= 1.0f)
    {
        centre = point;
        const Ogre::Vector3 normal = backdrop ? backdrop->getTravelDirection() : Ogre::Vector3::ZERO;
        for (size_t index = 0; index < clouds.size(); ++index)
            refreshCloud(index, point, normal);
    }
    // This runs even when no cloud was refreshed, so the billboards keep facing a moving
    // viewpoint.
    showClouds(backdrop ? backdrop->viewpoint : Ogre::Vector3::ZERO);
}

void CloudLayer::refreshCloud(size_t index, const Ogre::Vector3& point, const Ogre::Vector3& normal)
{
    CloudState& state = states[index];
    const Ring& ring = rings[index];
    // The distance is taken before any move and also feeds the alpha below, so a cloud brought
    // ahead gets an alpha for its new place only at the next refresh.
    const float d2 = (point - state.position).squaredLength();
    if (d2 > ring.radius * ring.radius)
    {
        const Ogre::Vector3 v = randomAxisBiasedDirection() * ring.radius;
        // Only a candidate behind the plane is taken, mirrored ahead; one ahead waits.
        if (AmbientRules::isBehind(point, point + v, normal))
        {
            state.position = AmbientRules::mirrorAhead(point, v, normal);
            // The cloud knows its group only by pointer, so the matching index is searched for to
            // mark the bounds as out of date.
            for (size_t group = 0; group < groups.size(); ++group)
                if (groups[group] == clouds[index]->group)
                    groupChanged[group] = true;
        }
    }
    state.alpha = AmbientRules::cloudAlpha(ring.alphaFactor, d2, ring.radius);
}

float CloudLayer::shownSize(const CloudState& state)
{
    return state.alpha < invisibleAlpha ? 0.0f : state.size;
}

void CloudLayer::showClouds(const Ogre::Vector3& viewpoint)
{
    if (groups.empty())
        return;
    // The change may run after states has moved on, so it works on copies. The flags are cleared
    // at once because the copy now carries them.
    std::vector<CloudState> shown = states;
    std::vector<bool> changed = groupChanged;
    groupChanged.assign(groups.size(), false);
    changeSceneNowOrLater(this, [this, shown, changed, viewpoint] {
        for (size_t index = 0; index < clouds.size(); ++index)
        {
            Ogre::Billboard* billboard = clouds[index]->billboard;
            billboard->setPosition(shown[index].position);
            billboard->setColour(Ogre::ColourValue(1.0f, 1.0f, 1.0f, shown[index].alpha));
            const float size = shownSize(shown[index]);
            // Clouds are square, so comparing the width is enough to skip resizing those whose
            // size has not changed.
            if (billboard->getOwnWidth() != size)
                billboard->setDimensions(size, size);
        }
        for (size_t group = 0; group < groups.size(); ++group)
        {
            // Moving a billboard does not update its set's bounds, which Ogre uses for culling;
            // they are recomputed only for groups with moved clouds.
            if (changed[group])
                groups[group]->getBillboardSet()->_updateBounds();
            groups[group]->faceTowards(viewpoint);
        }
    });
}

void CloudLayer::shiftPositions(const Ogre::Vector3& offset)
{
    for (CloudState& state : states)
        state.position += offset;
    // Every cloud has moved, so all bounds are out of date. centre moves too, so the shift itself
    // does not count as travel in update.
    groupChanged.assign(groups.size(), true);
    centre += offset;
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    showClouds(backdrop ? backdrop->viewpoint : Ogre::Vector3::ZERO);
}

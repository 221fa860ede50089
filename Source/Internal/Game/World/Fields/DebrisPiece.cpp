/*
 * Runs the part of a burst's life that all debris classes share. The models are created once,
 * hidden, and restart reuses them for each new burst. In a frame the centre first moves to the
 * target, then time advances, and only then does the class's animate place and fade the models
 * around that centre.
 */
#include "Game/World/Fields/DebrisPiece.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Scene/ModelObject.h"

#include <algorithm>

DebrisPiece::DebrisPiece(const std::vector<std::string>& meshNames, const Ogre::Vector3& position, int modelCount,
                         float spread, float scale, float duration)
    : position(position), spread(spread), scale(scale), duration(duration)
{
    RandomGenerator& random = RandomGenerator::shared();
    // Meshes repeat in turn: five models with two meshes take 0, 1, 0, 1, 0. An empty mesh list
    // gives a piece without models.
    for (int i = 0; i < modelCount && !meshNames.empty(); ++i)
    {
        ModelObject* model = new ModelObject(meshNames[static_cast<size_t>(i) % meshNames.size()],
                                             Ogre::Vector3(scale), nullptr, position, random.randomOrientation());
        model->setAlpha(0.0f);
        models.push_back(model);
        modelPositions.push_back(position);
    }
}

DebrisPiece::~DebrisPiece()
{
    for (ModelObject* model : models)
        delete model;
}

void DebrisPiece::restart(const Ogre::Vector3& newPosition, float newSpread, float newScale, float newDuration)
{
    elapsed = 0.0f;
    position = newPosition;
    spread = newSpread;
    scale = newScale;
    duration = newDuration;
    target = nullptr;
    RandomGenerator& random = RandomGenerator::shared();
    for (size_t i = 0; i < models.size(); ++i)
    {
        placeModel(i, position);
        models[i]->setNodeOrientation(random.randomOrientation());
        models[i]->setLocalScale(Ogre::Vector3(scale));
        models[i]->setAlpha(0.0f);
    }
    drawModelValues(true);
}

void DebrisPiece::updateFrame()
{
    // The models move along with the centre, so those that animate does not place again still keep
    // up with the target.
    if (target)
        shiftOrigin(target->getWorldPosition() - position);
    const GameClock* clock = Singleton<GameClock>::instance;
    const float timeScale = clock ? clock->timeScale : 0.0f;
    const float step = clock ? clock->renderStepSeconds * timeScale : 0.0f;
    elapsed += step;
    animate(getLifeFraction(), step, timeScale);
}

bool DebrisPiece::isFinished() const
{
    // Time is tested first because a restarted piece also has alpha 0. With a duration of 0 it
    // counts as finished at once.
    if (elapsed < duration)
        return false;
    for (const ModelObject* model : models)
        if (model->getAlpha() != 0.0f)
            return false;
    return true;
}

float DebrisPiece::getLifeFraction() const
{
    // Avoids dividing by zero. With duration 2, an elapsed time of 0.5 gives 0.25 and one of 3 is
    // held at 1.
    if (duration <= 0.0f)
        return 1.0f;
    return std::min(std::max(elapsed / duration, 0.0f), 1.0f);
}

void DebrisPiece::shiftOrigin(const Ogre::Vector3& offset)
{
    position += offset;
    for (size_t i = 0; i < models.size(); ++i)
    {
        models[i]->translate(offset);
        modelPositions[i] += offset;
    }
}

void DebrisPiece::hide()
{
    for (ModelObject* model : models)
        model->setAlpha(0.0f);
}

void DebrisPiece::placeModel(size_t index, const Ogre::Vector3& point)
{
    modelPositions[index] = point;
    models[index]->setNodePosition(point);
}

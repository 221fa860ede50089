#pragma once
// One burst of debris: a bundle of model objects without physics that start at one point and
// move, turn, scale and fade by fixed curves over the piece's duration, optionally following a
// moving object. The debris manager builds pieces by family, restarts them for each request and
// recycles them. The classes differ only in how the models move (DebrisPieceKinds.h).

#include <OgreVector.h>

#include <string>
#include <vector>

class ModelObject;

class DebrisPiece
{
public:
    DebrisPiece(const std::vector<std::string>& meshNames, const Ogre::Vector3& position, int modelCount, float spread,
                float scale, float duration);
    virtual ~DebrisPiece();
    DebrisPiece(const DebrisPiece&) = delete;
    DebrisPiece& operator=(const DebrisPiece&) = delete;

    virtual void restart(const Ogre::Vector3& position, float spread, float scale, float duration);
    // The logic-step hook: nothing in any class.
    virtual void update() {}
    // Render steps only: follows the target, advances the scaled rendered time, then animates.
    virtual void updateFrame();
    // The duration is over and every model's alpha is 0.
    virtual bool isFinished() const;

    float getLifeFraction() const;
    void shiftOrigin(const Ogre::Vector3& offset);
    // Every model hidden at once (the manager's recycling).
    void hide();

    // The model object (in practice a hull) whose position the burst follows; null for none.
    void setTarget(ModelObject* object) { target = object; }
    ModelObject* getTarget() const { return target; }
    const std::vector<ModelObject*>& getModels() const { return models; }
    const Ogre::Vector3& getPosition() const { return position; }
    float getSpread() const { return spread; }
    float getScale() const { return scale; }
    float getDuration() const { return duration; }
    float getElapsed() const { return elapsed; }

protected:
    // The class's draws per model, at construction (restarting false) and at every restart.
    virtual void drawModelValues(bool restarting) = 0;
    // The class's motion and fade at life fraction t; step is this frame's scaled seconds.
    virtual void animate(float t, float step, float timeScale) = 0;

    Ogre::Vector3 position;
    float spread;
    float scale;
    float duration;
    float elapsed = 0.0f;
    ModelObject* target = nullptr;
    std::vector<ModelObject*> models; // owned
    // The models' logic-side positions (a queued move is measured at once).
    std::vector<Ogre::Vector3> modelPositions;

    void placeModel(size_t index, const Ogre::Vector3& point);
};

#include "GameEngine/Physics/LinkMovable.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Physics/Hull.h"

LinkMovable::LinkMovable(ComponentOwner* owner, Structure* structure, XmlElement* element)
    : LinkRigid(owner, structure, element)
{
    linkType = movableType;
    addsMass = false;
    load(element);
}

void LinkMovable::save(XmlElement* element)
{
    saveLinkData(element);
    motion.save(element);
}

void LinkMovable::update()
{
    if (!connected)
        return;
    Hull* first = firstHull();
    Hull* second = secondHull();
    // A hull that another link holds is not this link's to move.
    if (!second || (second->getParent() && second->getParent() != first))
        return;
    // The pose before any movement: every movement of this step starts from it.
    LinkMotionPose pose;
    pose.worldOrientation = second->getWorldOrientation();
    pose.worldPosition = second->getWorldPosition();
    pose.scaleRatio = second->getWorldScaleFactor();
    pose.initialScale = second->getBaseScale();
    if (!(second->getAlpha() > 0.0f) && !(first && first->getAlpha() > 0.0f))
        return;
    const GameClock* clock = Singleton<GameClock>::instance;
    disconnect(false);
    // Scale movements add to the free hull's own scale, not to its scale relative to the first
    // hull while attached.
    pose.localScale = second->getLocalScale();
    motion.apply(pose, clock ? clock->logicStepSeconds : 0.0f);
    if (pose.turned)
        second->setWorldOrientation(pose.orientation);
    if (pose.moved)
        second->setWorldPosition(pose.position);
    if (pose.scaled)
        second->setScale(pose.localScale, false);
    connect();
}

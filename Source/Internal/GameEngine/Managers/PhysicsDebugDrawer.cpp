/*
 * Turns Bullet's debug lines and contact points into single-coloured, opaque lines queued on the
 * graphics manager, with contacts going through drawLine as well.
 */
#include "GameEngine/Managers/PhysicsDebugDrawer.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Physics/BulletConversions.h"

void PhysicsDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& colour)
{
    // Looked up on every call, so a line drawn while no graphics manager exists is dropped.
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (!graphics)
        return;
    const Ogre::ColourValue lineColour(colour.x(), colour.y(), colour.z(), 1.0f);
    graphics->addDebugLine(toOgre(from), toOgre(to), lineColour, lineColour);
}

void PhysicsDebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                                          int, const btVector3& colour)
{
    // Lightened components are kept within [0, 1]: the line lists pack colours into bytes.
    const btVector3 light(btMin(colour.x() + 0.5f, btScalar(1)), btMin(colour.y() + 0.5f, btScalar(1)),
                          btMin(colour.z() + 0.5f, btScalar(1)));
    // Five times the distance: with a unit normal, 0.02 gives a 0.1 long line, and a negative
    // distance (penetration) points it against the normal.
    drawLine(pointOnB, pointOnB + normalOnB * distance * 5.0f, light);
}

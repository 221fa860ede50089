#pragma once
// Bullet's debug drawing into the graphics manager's debug-line lists ("3DLines"): every line
// the world draws becomes two points and two colours there, at once or queued while a frame is
// being drawn.

#include <LinearMath/btIDebugDraw.h>

class PhysicsDebugDrawer : public btIDebugDraw
{
public:
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& colour) override;
    // A contact shows as its normal, five times as long as the penetration distance and in a
    // lighter shade, so that it stands out from the outlines.
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                          const btVector3& colour) override;
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { debugMode = mode; }
    int getDebugMode() const override { return debugMode; }

private:
    int debugMode = 0;
};

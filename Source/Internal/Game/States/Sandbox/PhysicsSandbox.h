#pragma once
// The physics corner of the test levels: a few bodies of every kind of collision shape (a
// Wavefront hull, Bullet box, hull and compound files) tied to their home points by springs, so
// that they keep bumping into each other with contact sounds, and a ray cast from the ship whose
// hit a marker shows. The debug overlay key (F3) outlines the bodies and their contacts.

#include <memory>
#include <vector>

class ModelObject;

class PhysicsSandbox
{
public:
    // The ray starts at the ship and follows its forward axis (+Z).
    explicit PhysicsSandbox(ModelObject* ship);
    ~PhysicsSandbox();

    PhysicsSandbox(const PhysicsSandbox&) = delete;
    PhysicsSandbox& operator=(const PhysicsSandbox&) = delete;

    // Once per logic step, before the world steps: springs and the ray.
    void fixedUpdate();

    class Body;
    class Owner;

    const std::vector<std::unique_ptr<Body>>& getBodies() const { return bodies; }
    // Whether the last ray hit a body, and the marker standing at the hit.
    bool rayHit() const { return hit; }
    ModelObject* getMarker() const { return marker.get(); }
    int getContactCount() const;

private:
    void castRay();

    ModelObject* ship; // not owned
    std::unique_ptr<Owner> owner;
    std::vector<std::unique_ptr<Body>> bodies;
    std::unique_ptr<ModelObject> marker;
    bool hit = false;
};

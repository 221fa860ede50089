#pragma once
// Owns every affector and lends them out by AffectorType: each request's start scale and power
// become the five numbers that drive an affector by its type's rule; a pooled affector of the
// type is restarted, else one is built from the type's template. While it exists it is the
// spawner of the effects masks' affector bits.

#include "Game/World/Elements/ElementPool.h"
#include "Game/World/Elements/PoolManager.h"
#include "GameEngine/Physics/EffectsMask.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>

class Affector;
class Element;

struct AffectorRequest
{
    Element* requester = nullptr;
    int32_t exclusionMode = 0;
    int32_t type = 0;
    const Ogre::Vector3* position = nullptr;
    const Ogre::Quaternion* orientation = nullptr;
    float startScale = 1.0f;
    float power = 1.0f;
    const Ogre::ColourValue* colour = nullptr;
    bool createWhenNoneFree = true;
};

class AffectorManager : public PoolManager, public MaskEffectSpawner
{
public:
    static constexpr int32_t capacity = 400;

    AffectorManager();
    ~AffectorManager() override;
    AffectorManager(const AffectorManager&) = delete;
    AffectorManager& operator=(const AffectorManager&) = delete;

    // Null for no affector type, for a type with none free that may not be built, or for a
    // template that builds no element (logged).
    Affector* createAffector(const AffectorRequest& request);
    // The affectors of mask bits 0x4, 0x8, 0x10 and 0x2000 for the element.
    virtual void spawnMaskEffects(uint32_t mask, float multiplier, Element* element, const Ogre::Vector3& position,
                                  const Ogre::Quaternion& orientation, float size, const Ogre::ColourValue& colour);
    void spawnMaskEffects(uint32_t mask, float multiplier, const MaskEffectSource& source) override;

    // Every active affector's logic step; nothing is recycled here.
    void update() override;
    // Render steps only: visual steps, and finished affectors freed.
    void updateFrame() override;
    void clear() override;
    // Every active affector vanishes at once and is freed; holders are told to drop theirs.
    void recycleAll();
    void shiftOrigin(const Ogre::Vector3& offset);
    void scaleElements(const Ogre::Vector3& factors);

    ElementPool& getPool() { return pool; }

    // Sound 65 on type-0 requests while set.
    bool soundOnCreate = true;

private:
    ElementPool pool;
};

#pragma once
// Owns every debris piece in a pool keyed by family, hands them out on request, plays the debris
// bits of an element's effects mask and fills its pool before play, so that requests made during
// play (which only reuse pooled pieces) find them. While it exists it is the spawner of the
// effects masks' debris bits.

#include "Game/World/Fields/DebrisPiece.h"
#include "Game/World/Elements/ObjectPool.h"
#include "Game/World/Elements/PoolManager.h"
#include "GameEngine/Physics/EffectsMask.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <vector>

class Element;
class ModelObject;

struct DebrisRequest
{
    bool reuseOnly = true;
    int32_t family = 0;
    const Ogre::Vector3* position = nullptr;
    float duration = 1.0f;
    float spread = 1.0f;
    float scale = 1.0f;
    const Ogre::ColourValue* colour = nullptr;
    bool tint = false;
};

class DebrisManager : public PoolManager, public MaskEffectSpawner
{
public:
    static constexpr int32_t capacity = 50;

    DebrisManager();
    ~DebrisManager() override;
    DebrisManager(const DebrisManager&) = delete;
    DebrisManager& operator=(const DebrisManager&) = delete;

    // The logic-step hook of every active piece, then the finished ones freed.
    void update() override;
    // Render steps only: every active piece's frame update.
    void updateFrame() override;
    void clear() override;
    // The bursts of mask bits 0x100000 to 0x1000000, reused pieces only, each following the
    // main hull (null: following nothing).
    virtual void spawnMaskEffects(uint32_t mask, float multiplier, Element* element, const Ogre::Vector3& position,
                                  const Ogre::Quaternion& orientation, float size, const Ogre::ColourValue& colour,
                                  ModelObject* mainHull);
    // The effects mask's dispatch: the same with the source's element, pose, mean scale, colour
    // and followed hull.
    void spawnMaskEffects(uint32_t mask, float multiplier, const MaskEffectSource& source) override;

    // A free piece of the family restarted, or a new one unless the request reuses only; null
    // for no family or nothing to reuse.
    DebrisPiece* spawnPiece(const DebrisRequest& request);
    // Builds the preload number of every family not excluded (null: none excluded), then frees them.
    void preloadPieces(const std::vector<int32_t>* excludedFamilies);
    // Every active piece hidden and freed.
    void recycleAll();
    // Bursts of debris around the human players' ships (at the origin without one): the default
    // burst unless the list holds kind 0, then one burst of every other listed kind (2, 5, 6).
    // Pieces are built when the pool has none free: the states ask for bursts while set up.
    void spawnBurst(const std::vector<int32_t>* kinds);
    int burstCount = 0;
    void shiftOrigin(const Ogre::Vector3& offset);

    ObjectPool<DebrisPiece>& getPool() { return pool; }

private:
    ObjectPool<DebrisPiece> pool;
};

#pragma once
// A gun whose shots are drawn linked together: it remembers its last 128 projectiles in a ring
// and, every rendered pass, draws one billboard chain through each run of consecutive shots still
// flying, thick in the middle of a run and thin at its ends, in a dimmed copy of the owner's
// colour. A lone shot, or a pair, is drawn as a short streak along its flight. It reads and
// writes no data of its own beyond the projectile weapon's.

#include "Game/Units/Weapons/WeaponProjectile.h"
#include "GameEngine/Managers/Subsystems/BillboardChainPool.h"

#include <OgreColourValue.h>

#include <array>
#include <vector>

class WeaponProjectileChain : public WeaponProjectile
{
public:
    static constexpr int ringSize = 128;
    // The long turbulent ribbon kind of the billboard-chain pool.
    static constexpr int chainSet = 3;
    static constexpr float defaultWidth = 5.0f;
    // Width of a streak's thin ends, and the share of the owner's colour the chain shows.
    static constexpr float streakEndWidth = 0.1f;
    static constexpr float colourShare = 0.3f;
    // Shots are drawn faint: the chain carries them.
    static constexpr float shotAlpha = 0.1f;

    WeaponProjectileChain(XmlElement* element, ComponentOwner* owner);
    ~WeaponProjectileChain() override;

    void reset() override;
    void step() override;
    void frameStep() override;
    void resetState() override;
    Projectile* launchProjectile(const Ogre::Vector3& position, const Ogre::Quaternion& orientation) override;

    // Width at place d of a run of n + 1 shots (n >= 2): 0 at both ends, the full width between.
    static float runWidth(int d, int n, float width);

    int getChain() const { return chain; }
    int getNewest() const { return newest; }
    float getWidth() const { return width; }
    Projectile* getRingEntry(int position) const { return ring[static_cast<size_t>(position)]; }
    const std::vector<ChainElement>& getElements() const { return elements; }

private:
    // A ring entry that still counts: a shot of this weapon in flight and visible.
    bool isLive(const Projectile* projectile) const;
    void releaseChain();

    int chain = -1;
    int newest = 0;
    float width = defaultWidth;
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    std::array<Projectile*, ringSize> ring{}; // pooled by the projectile manager
    std::vector<ChainElement> elements;
};

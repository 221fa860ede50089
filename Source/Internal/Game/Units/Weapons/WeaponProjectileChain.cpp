/*
 * Draws a gun's flying shots as linked chains. Each launch writes its shot one place below the
 * last in a ring, so counting up from newest goes from the youngest shot to the oldest. The logic
 * step empties places whose shot is finished or has passed to another weapon; the rendered pass
 * splits the rest into runs of live shots and writes them into one billboard chain with an element
 * for each ring place. That chain is acquired when a live shot first appears and released when
 * none is left.
 */
#include "Game/Units/Weapons/WeaponProjectileChain.h"

#include "Game/Units/Weapons/WeaponFactory.h"
#include "Game/World/Projectiles/Projectile.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/BillboardChainPool.h"

WeaponProjectileChain::WeaponProjectileChain(XmlElement* element, ComponentOwner* owner)
    : WeaponProjectile(element, owner), colour(getOwnerColour())
{
    weaponType = WeaponFactory::projectileChain;
    WeaponProjectileChain::reset();
}

WeaponProjectileChain::~WeaponProjectileChain()
{
    releaseChain();
}

void WeaponProjectileChain::reset()
{
    WeaponCompoundObject::reset();
    resetState();
}

void WeaponProjectileChain::resetState()
{
    // Only the chain goes back to the pool; the ring keeps its shots, so a rendered pass that
    // still finds a live one acquires a new chain.
    releaseChain();
}

void WeaponProjectileChain::releaseChain()
{
    if (chain != -1)
        if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
            graphics->releaseBillboardChain(chainSet, chain);
    chain = -1;
    elements.clear();
}

Projectile* WeaponProjectileChain::launchProjectile(const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    Projectile* projectile = createProjectile(projectileType, position, orientation);
    // A type without a projectile launches nothing, and the ring keeps its shots.
    if (!projectile)
        return nullptr;
    // The index runs downwards and ringSize keeps the remainder from going negative: after 0 comes
    // (0 - 1 + 128) % 128 = 127. The 129th shot overwrites the first.
    newest = (newest - 1 + ringSize) % ringSize;
    ring[static_cast<size_t>(newest)] = projectile;
    // Faint, but above the zero alpha at which isLive() would stop counting the shot.
    projectile->fadeAlpha(shotAlpha, shotAlpha, 0.0f);
    return projectile;
}

bool WeaponProjectileChain::isLive(const Projectile* projectile) const
{
    // A pooled shot that the pool took back and another weapon launched again is no longer ours.
    return projectile && projectile->getWeapon() == this && !projectile->isFinished() &&
           projectile->getBodyAlpha() > 0.0f;
}

void WeaponProjectileChain::step()
{
    WeaponProjectile::step();
    // A shot that is merely invisible keeps its place here; isLive() leaves it out of the drawing.
    for (Projectile*& projectile : ring)
        if (projectile && (projectile->isFinished() || projectile->getWeapon() != this))
            projectile = nullptr;
}

float WeaponProjectileChain::runWidth(int d, int n, float width)
{
    // A parabola over the run that peaks at half of width. With n = 4 and width 5 the places give
    // 0, 1.875, 2.5, 1.875 and 0. n must not be 0, as half is a divisor.
    const float half = static_cast<float>(n) * 0.5f;
    const float offset = static_cast<float>(d) - half;
    return (0.5f - offset * offset * 0.5f / (half * half)) * width;
}

void WeaponProjectileChain::frameStep()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && !clock->renderStep)
        return;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    const Ogre::ColourValue shade = colour * colourShare;
    // The shot k launches before the newest, wrapping at the end of the ring: with newest at 126,
    // k = 3 reads place 1.
    const auto at = [this](int k) { return ring[static_cast<size_t>((newest + k) % ringSize)]; };
    const auto write = [this, &shade](int k, const Ogre::Vector3& position, float elementWidth) {
        ChainElement& element = elements[static_cast<size_t>(k)];
        element.position = position;
        element.width = elementWidth;
        element.colour = shade;
    };
    bool found = false;
    for (int k = 0; k < ringSize;)
    {
        Projectile* first = at(k);
        if (!isLive(first))
        {
            ++k;
            continue;
        }
        found = true;
        if (chain == -1)
        {
            elements.assign(ringSize, ChainElement());
            if (graphics)
            {
                chain = graphics->acquireBillboardChain(chainSet);
                graphics->updateBillboardChain(chainSet, chain, elements);
            }
        }
        int length = 1;
        // Runs are counted by age and not by ring index, so one may cross the ring's end but stops
        // at the oldest place, k = 127.
        while (k + length < ringSize && isLive(at(k + length)))
            ++length;
        const int n = length - 1;
        if (n >= 2)
        {
            for (int d = 0; d <= n; ++d)
            {
                Ogre::Vector3 position;
                at(k + d)->getPosition(position);
                write(k + d, position, runWidth(d, n, width));
            }
        }
        else if (k + 2 < ringSize)
        {
            // A streak needs three elements, so the two oldest places cannot start one: k = 126
            // would write element 128. Where the third element falls on a later run's first place,
            // that run overwrites it.
            Ogre::Vector3 position;
            first->getPosition(position);
            if (n == 1)
            {
                Projectile* second = at(k + 1);
                Ogre::Vector3 secondPosition;
                second->getPosition(secondPosition);
                write(k, position, streakEndWidth);
                write(k + 1, secondPosition, width);
                // The older shot of the pair flies ahead, so the thin tip is put half its velocity
                // beyond it.
                write(k + 2, secondPosition + second->getLinearVelocity() * 0.5f, streakEndWidth);
            }
            else
            {
                // The streak is centred on the shot: a velocity of 40 puts its thin ends 20 behind
                // and 20 ahead.
                const Ogre::Vector3 half = first->getLinearVelocity() * 0.5f;
                write(k, position - half, streakEndWidth);
                write(k + 1, position, width);
                write(k + 2, position + half, streakEndWidth);
            }
        }
        k += length;
    }
    if (found)
    {
        if (graphics && chain != -1)
            graphics->updateBillboardChain(chainSet, chain, elements);
    }
    else if (chain != -1)
        releaseChain();
}

#pragma once
// A static world element that swallows what touches it. It keeps a permanent physical affector
// around itself, owns an influence zone that reports the player units entering and leaving its
// reach, and shows ten "spin.mesh" rings that are launched at random, turn and fade out.

#include "Game/World/Fields/Affector.h"
#include "Game/World/Elements/StaticElement.h"

#include <memory>
#include <vector>

class BlackHole;
class BlackHoleZone;
class ModelObject;

class BlackHoleSpin
{
public:
    static constexpr unsigned ringCount = 10;
    static constexpr unsigned modelsPerRing = 1;

    BlackHoleSpin(BlackHole* owner, const std::string& meshName);
    ~BlackHoleSpin();
    BlackHoleSpin(const BlackHoleSpin&) = delete;
    BlackHoleSpin& operator=(const BlackHoleSpin&) = delete;

    // Every ring idle, its models back at the centre, unturned, unscaled and invisible.
    void reset();
    // Starts the first idle ring (none: nothing) at a random height, turn and scale.
    void launch();
    // Render steps only: active rings turn and fade over 2 s of game time.
    void update();
    size_t countActive() const;

    struct Ring
    {
        bool idle = true;
        float progress = 0.0f;
        std::vector<ModelObject*> models; // owned
    };

    BlackHole* owner;
    std::string meshName;
    std::vector<Ring> rings;
};

class BlackHole : public StaticElement, public AffectorHolder
{
public:
    static constexpr float zoneRadius = 500.0f;

    BlackHole(Player* owner, const std::string& path, const Ogre::Vector3* position,
              const Ogre::Quaternion* orientation);
    ~BlackHole() override;

    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void saveTemplate(const std::string& path) override;
    void saveData(XmlElement* root) override;
    // The element's visuals, the zone, at most one random ring draw per 0.1 s, the rings.
    void updateVisuals() override;
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override;
    void finishMaterialising() override;
    void destroy(bool withEffects) override;
    void applyAlpha(float a) override;
    void setAlphaTarget(float a) override;
    void setQueryFlags(uint32_t flags) override;

    // Takes a fresh affector that follows the black hole, restarts the zone and the rings.
    void start();
    // Lets the affector go (stops following and vanishes unless it is dead).
    void releaseAffector();
    // The affector manager took the affector back.
    void dropAffector(Affector* taken) override;

    BlackHoleZone* getZone() const { return zone.get(); }
    BlackHoleSpin* getSpin() const { return spin.get(); }
    Affector* getAffector() const { return affector; }

private:
    void restartEffects();

    std::unique_ptr<BlackHoleZone> zone;
    std::unique_ptr<BlackHoleSpin> spin;
    uint32_t lastSpinDrawMs = 0;
    Affector* affector = nullptr;
};

#pragma once
// A shot of a weapon: the compound that the projectile manager builds once from its element file
// and launches again from its pool for every shot of the same type. Besides its compound systems
// it carries the unit that launched it, the power of the shot, a hit flag, an expiry clock of its
// own and a range limit, and turns every counted contact into its kind's reaction (onHit).

#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Elements/Compound.h"
#include "Game/World/Fields/DebrisManager.h"

#include <string>
#include <vector>

class Affector;
class Component;
class DebrisPiece;
class Weapon;

// Where projectiles send their affector and debris requests: the managers by default, a recorder
// in tests.
class ProjectileEffects
{
public:
    virtual ~ProjectileEffects() = default;
    virtual Affector* createAffector(const AffectorRequest& request) = 0;
    virtual DebrisPiece* spawnPiece(const DebrisRequest& request) = 0;
};

class Projectile : public Compound
{
public:
    // Bursts count larger powers as this.
    static constexpr float burstPowerCap = 500.0f;
    // Material-name filters of the parts that take a projectile's colour.
    static std::vector<std::string> partNames;
    // Null sends effect requests to the affector and debris manager singletons.
    static ProjectileEffects* effects;

    // Called only by the projectile manager for a new object.
    Projectile(Compound* launcher, const std::string& path, const Ogre::Vector3& position,
               const Ogre::Quaternion& orientation, float power);
    ~Projectile() override;

    // Element operations.
    void saveData(XmlElement* root) override;
    void update() override;
    bool isDying() override;
    bool isSwallowable() override { return false; }
    bool canHit(Element* target) override;
    void destroyAfter(float seconds) override;
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override;
    int getCollisionGroup() const override { return 4; }
    Projectile* asProjectile() override { return this; }

    // The projectile's own operations.
    virtual void launch(Compound* newLauncher, const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    virtual bool onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
                       const Ogre::Vector3& point) = 0;
    virtual void setLifetime(float seconds);
    virtual void sparkAt(const Ogre::Vector3& point);
    virtual void explodeAt(const Ogre::Vector3& point);
    virtual void burstAt(const Ogre::Vector3& point);
    virtual void flashAt(const Ogre::Vector3& point);
    virtual void expire();
    virtual float getRangeLimit();

    // Clears the movement target and sends the AI movement 10000 units straight ahead.
    void fireForward();
    // The blades' marker start: kind 16, endless, parameter 2 (20 on a program of fewer than two
    // markers).
    void startMarkerProgram16();

    Compound* getLauncher() const { return launcher; }
    Weapon* getWeapon() const { return weapon; }
    void setWeapon(Weapon* value) { weapon = value; }
    Component* getTarget() const { return target; }
    void setTarget(Component* hull) { target = hull; }
    float getPower() const { return power; }
    void setPower(float value) { power = value; }
    // The charge a loading weapon gives the projectile it holds each step (0..1).
    virtual void setLoadLevel(float value) { loadLevel = value; }
    float getLoadLevel() const { return loadLevel; }
    bool hasHit() const { return hitFlag; }
    uint32_t getOwnExpiry() const { return ownExpiry; }

protected:
    // The part of construction and launch that every shot starts from.
    void resetShot();
    // The kind's own start, run at the end of every launch.
    virtual void startShot() {}
    float burstPower() const;
    // The launcher guard: the other element is the human unit that launched the shot.
    bool isLauncher(Element* other);
    // The launcher's owner is the other element's owner.
    bool isSamePlayer(Element* other);
    bool isHumanOwned() const;
    // Diffuse and emissive in the own colour on the projectile's parts.
    void refreshColour();
    float damage(Element* other, btCollisionShape* otherPart, float amount);
    // One affector at the point with the identity orientation and the own colour.
    Affector* requestAffector(Element* requester, int mode, int type, const Ogre::Vector3& point, float startScale,
                              float affectorPower, bool create);
    Affector* requestAffector(Element* requester, int mode, int type, const Ogre::Vector3& point, float startScale,
                              float affectorPower, bool create, const Ogre::ColourValue& tint);
    // A reused debris piece of the family at the point, tinted in the colour.
    DebrisPiece* requestDebris(int family, const Ogre::Vector3& point, float duration, float spread, float pieceScale,
                               const Ogre::ColourValue& tint);
    DebrisPiece* requestDebris(int family, const Ogre::Vector3& point, float duration, float spread, float pieceScale);
    // Starts kind on the main hull's marker programs from firstProgram on, skipping programs forced
    // to another kind, and sets every marker to level; parameterFew replaces parameter on a
    // program of fewer than two markers (negative: no replacement).
    void startMarkers(int kind, float cycle, int runs, int parameter, int level, size_t firstProgram = 0,
                      int parameterFew = -1);
    // Bursts of the melee and capturing kinds: no requester, every element affected, created
    // when none is pooled.
    void burstAffector(int type, float startScale, float affectorPower);
    Ogre::Vector3 position() const;
    Ogre::ColourValue ownColour() const;
    static uint32_t gameTime();
    static float logicStepSeconds();

    Compound* launcher = nullptr;
    Weapon* weapon = nullptr;
    Component* target = nullptr;
    float power = 0.0f;
    float loadLevel = 0.0f;
    bool hitFlag = false;
    uint32_t ownExpiry = 0;
};

#pragma once
// A ship or creature of the game: a compound read from a unit file, flown by a player
// (UnitHuman) or by the AI (UnitAI). It adds what every ship has: braking, invulnerability, an
// activity level telling how recently it thrust or fired, a held object, the link back to the
// population controller request that placed it, the base answers of the unit queries, the death
// reports of special units and the contact rules of units. Logic thread only.

#include "Game/World/Elements/Compound.h"

#include <cstdint>

struct SpawnRequest;

class Unit : public Compound
{
public:
    Unit(Player* owner, const std::string& path, const Ogre::Vector3* position,
         const Ogre::Quaternion* orientation);
    ~Unit() override;

    // Element and compound operations the unit extends.
    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void update() override;
    void updateVisuals() override;
    float applyHit(Element* source, float amount, btCollisionShape* part, const Ogre::ColourValue* hitColour,
                   int mode) override;
    bool isInvulnerable() const override { return invulnerable; }
    // Braking: linear damping 0.75 for seconds (0: until stopBraking).
    void dampMotion(float seconds) override;
    // The unit turns solid after its placement; a unit of the population controller tells its
    // request that it made it.
    void finishMaterialising() override;
    // A unit taken out of the world comes back reset at the pose before it materialises.
    void materialise(const Ogre::Vector3& position, const Ogre::Quaternion& orientation) override;
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override;
    Unit* asUnit() override { return this; }
    void destroy(bool withEffects) override;
    void onAttached() override;
    void onDetached() override;

    // What the damage path reports once the main hull's life has changed from lifeBefore: the
    // trial boss's texts as it falls below half, and the death of special units.
    void reportLifeChange(float lifeBefore);

    // The unit's own operations.
    virtual SpawnRequest* getPopulationRequest() const { return spawnRequest; }
    virtual void setPopulationSpawn(int kind, SpawnRequest* request);
    // Brings the unit back into play at the pose (the play state after a lost life).
    virtual void respawn(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                         const Ogre::Vector3& direction) = 0;
    virtual void updateActivity();
    // The unit's own tracked sound at its position with intensity 0, which holds that channel
    // silent; units without one have nothing to play.
    virtual void playOwnSound() {}
    virtual void validateHeldObject();
    virtual bool isTargetable() const { return targetable; }
    virtual void setTargetable(bool value) { targetable = value; }
    // Seconds of logic steps; 0 or less keeps it until stopInvulnerability.
    virtual void startInvulnerability(float seconds);
    virtual void stopInvulnerability();
    virtual bool isBraking() const { return braking; }
    virtual void stopBraking();
    // A short highlight: in the owner's colour when true, in black when false.
    virtual void flash(bool useOwnerColour);
    virtual void flashDefault() { flash(false); }
    virtual void setShowcaseMode(bool value) = 0;
    virtual bool isInputEnabled() const = 0;
    virtual void setInputEnabled(bool value) = 0;
    virtual void holdObject(Element* object);
    virtual void releaseObject(Element* object);
    virtual bool isHolding(const Element* object) const { return holding && heldObject == object; }
    virtual bool isHoldingAny() const { return holding; }
    virtual Element* getHeldObject() const { return heldObject; }
    virtual float getActivity() const { return activity; }
    virtual float getThrustActivity() const { return thrustActivity; }
    virtual float getFireActivity() const { return fireActivity; }
    virtual float getContactDamage() const { return contactDamage; }
    virtual void setContactDamage(float value) { contactDamage = value; }
    virtual Ogre::Vector3 getLastLinearVelocity() const { return lastLinearVelocity; }
    virtual void setLastLinearVelocity(float x, float y, float z) { lastLinearVelocity = Ogre::Vector3(x, y, z); }
    // -1: a player's ship.
    virtual int getUnitType() const { return -1; }
    // The behaviour data of an AI unit; -1, 0 and 1 mean none.
    virtual int getFormationType() const { return -1; }
    virtual int getGroupBehaviourType() const { return -1; }
    virtual int getBehaviourType() const { return -1; }
    virtual int getGroupAttackBehaviourType() const { return -1; }
    virtual int getAttackBehaviourType() const { return -1; }
    virtual float getGroupAttackSpeed() const { return 0.0f; }
    virtual float getAttackSpeed() const { return 0.0f; }
    virtual float getFormationSeparationMultiplier() const { return 1.0f; }
    virtual float getGroupBehaviourDistance() const { return 0.0f; }
    virtual float getBehaviourDistance() const { return 0.0f; }
    virtual float getUnitValue() const { return -1.0f; }
    virtual void takeOverFrom(Unit* /*other*/) {}

    // What the players ask: the highlight of a selection change and the selection itself.
    virtual void highlight(bool inOwnColour) { flash(inOwnColour); }
    virtual void setSelected(bool selected) = 0;

    // Black holes and planet fields: the unit remembers which black hole holds it and which
    // planet's atmosphere it is in.
    virtual bool isInsideBlackHole(const Element* hole) const { return hole && blackHole == hole; }
    virtual void enterBlackHole(Element* hole) { blackHole = hole; }
    virtual void leaveBlackHole() { blackHole = nullptr; }
    // Marks the unit inside the planet's atmosphere, remembering the planet when not marked yet.
    virtual void enterPlanetField(Element* planet);
    virtual void leavePlanetField() { planetField = nullptr; }
    virtual bool isInPlanetField(const Element* planet) const { return planet && planetField == planet; }

    int getSpawnKind() const { return spawnKind; }
    float getInvulnerabilityElapsed() const { return invulnerabilityElapsed; }
    float getInvulnerabilityDuration() const { return invulnerabilityDuration; }
    // The invulnerability state as a whole, for the hand-over between two player ships.
    void copyInvulnerability(const Unit& other);
    uint32_t getBrakingEndTime() const { return brakingEndTime; }

protected:
    // Steps 2 to 9 of a reset: what construction and reset share.
    void resetUnitState();
    // The mission progress, goal events, item drop and texts of a special unit's death.
    void reportDeath();

    bool braking = false;
    uint32_t brakingEndTime = 0;
    bool targetable = true;
    bool invulnerable = false;
    float invulnerabilityDuration = 0.0f;
    float invulnerabilityElapsed = 0.0f;
    float activity = 0.0f;
    float thrustActivity = 0.0f;
    float fireActivity = 0.0f;
    float contactDamage = 0.0f;
    bool holding = false;
    Element* heldObject = nullptr;
    int32_t spawnKind = -1;
    SpawnRequest* spawnRequest = nullptr;
    Ogre::Vector3 lastLinearVelocity = Ogre::Vector3::ZERO;

private:
    Element* blackHole = nullptr;
    Element* planetField = nullptr;
};

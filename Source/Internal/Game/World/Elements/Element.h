#pragma once
// Base of every world object of a level. An element is built once from its element file (its
// damping, scale, death effects, hulls and an optional prompter), then placed many times from its
// manager's pool. It carries what all kinds share: its owner player, a transparency fade, a scale
// animation, the materialising phase after placement, expiry, kill and destruction with their
// effect masks, hits on its hulls and the attachment graph that joins elements into groups.
//
// The operations keep one fixed order, which the kinds' overrides extend; most of them pass on
// to the hulls (every hull, or the main hull, hull 0). An element whose file could not be read,
// or that has no hull, is not built: every operation that reaches its hulls does nothing and the
// queries answer zero.

#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Physics/ComponentOwner.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DestructionEffects;
class Asteroid;
class Affector;
class Gate;
class Hull;
class Item;
class Player;
class Projectile;
class Prompter;
class Structure;
class Totem;
class Unit;
class UnitAI;
class UnitHuman;
class XmlElement;
class btCollisionShape;

// What the "PROMPTER" block of an element file asks for.
struct PrompterSettings
{
    int hullIndex = 0;
    Ogre::Vector3 localPosition = Ogre::Vector3::ZERO; // already multiplied by the main hull's scale
    std::string fontName;
    std::string schemeName;
    float characterHeight = 0.0f;
    bool billboard = false;
    bool cursor = false;
    bool shadow = false;

    // Reads the block below root; hullCount bounds "HullIndex" (unsigned: negative values too),
    // mainScale multiplies "LocalPosition". False when there is no block.
    bool read(XmlElement* root, int hullCount, const Ogre::Vector3& mainScale);
};

class Element : public ComponentOwner, public HighlightableElement
{
public:
    // One attachment: child hangs at parentHull of this element by its childHull.
    struct ChildRecord
    {
        Element* child;
        Component* parentHull;
        Component* childHull;
    };

    // Builds the element from the file at path; position and orientation may be null.
    Element(Player* owner, const std::string& path, const Ogre::Vector3* position,
            const Ogre::Quaternion* orientation);
    // Builds the element from an element that is already open; nothing when it is null.
    explicit Element(XmlElement* root);

    // Lifecycle, files and updates.
    // As the element enters play (its pool's add): the vital layers come up, and the element
    // takes its initial scale unless its own construction already chose a starting scale.
    virtual void refresh();
    ~Element() override;
    virtual void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation);
    virtual void saveTemplate(const std::string& path);
    virtual void saveData(XmlElement* root);
    virtual void addHull(Hull* hull);
    virtual void update();
    virtual void updateVisuals();
    virtual void countPhysicsStep();
    virtual Component* findHull(btCollisionShape* part);
    virtual Component* findOwnHull(btCollisionShape* part);
    virtual bool isFree();
    virtual bool isDying();
    virtual bool isSolid() { return true; }
    virtual bool isAffectable() { return true; }
    virtual bool isSwallowable() { return true; }

    // Attachment and pose.
    virtual bool isAttached() const { return !owners.empty(); }
    virtual bool hasChildren() const { return !children.empty(); }
    virtual void attach(Element* child, bool merge, bool addMass, bool conserveMomentum, Component* parentHull,
                        Component* childHull);
    virtual void detachFromOwners();
    virtual void detachChild(Element* child);
    virtual void detachAll(bool destroyChildren);
    virtual Component* getMainHull() const;
    using ComponentOwner::getOrientation;
    using ComponentOwner::getPosition;
    virtual Ogre::Vector3 getPosition(Ogre::Vector3& out) const;
    virtual Ogre::Quaternion getOrientation(Ogre::Quaternion& out) const;
    virtual void setPosition(const Ogre::Vector3& position);
    virtual void setOrientation(const Ogre::Quaternion& orientation);
    virtual Ogre::Vector3 getDirection() const;
    virtual Ogre::Vector3 getFacingDirection() const { return getDirection(); }
    virtual Ogre::Vector3 getUpAxis() const;
    virtual void setDirection(const Ogre::Vector3& direction);

    // Body operations.
    virtual void clearForces();
    virtual void stop();
    virtual void applyForce(const Ogre::Vector3& force);
    virtual void applyForceAt(const Ogre::Vector3& force, const Ogre::Vector3& point, btCollisionShape* part);
    virtual void applyTorque(const Ogre::Vector3& torque);
    virtual void applyCentralImpulse(const Ogre::Vector3& impulse);
    virtual void applyImpulse(const Ogre::Vector3& impulse, const Ogre::Vector3& relativePosition);
    virtual void applyTorqueImpulse(const Ogre::Vector3& torque);
    virtual void setGravity(const Ogre::Vector3& acceleration);
    virtual float getLinearDamping() const { return linearDamping; }
    virtual float getAngularDamping() const { return angularDamping; }
    virtual void setDamping(float linear, float angular);
    virtual void setLinearDamping(float linear);
    virtual void setAngularDamping(float angular);
    virtual void applyDamping();
    virtual Ogre::Vector3 getLinearVelocity() const;
    virtual Ogre::Vector3 getAngularVelocity() const;
    virtual void setLinearVelocity(const Ogre::Vector3& velocity);
    virtual void setAngularVelocity(const Ogre::Vector3& velocity);
    virtual void addLinearVelocity(const Ogre::Vector3& change);
    virtual void addAngularVelocity(const Ogre::Vector3& change);
    virtual float getMass() const;
    virtual bool isSimulationDisabled() const;
    virtual void enableSimulation(bool alwaysActive);
    virtual void disableSimulation();
    virtual bool hasContactResponse() const;
    virtual void clearCollisionFlags();
    virtual void setNoContactResponse();
    virtual bool isKinematic() const;
    virtual void setKinematic();
    virtual void clearKinematic();
    virtual bool isStatic() const;
    virtual void setStatic();
    virtual void clearStatic();
    virtual bool hasCharacterFlag() const;
    virtual void setCharacterFlag();
    virtual void clearCharacterFlag();

    // Life, hits and destruction.
    virtual float getLife() const;
    virtual void setLife(float life);
    virtual float getMaximumLife() const;
    virtual void setMaximumLife(float life);
    virtual bool canHit(Element* /*target*/) { return true; }
    // The damage done; part is the struck collision shape, or null for the main hull.
    virtual float applyHit(Element* source, float amount, btCollisionShape* part, const Ogre::ColourValue* hitColour,
                           int mode);
    virtual void heal(float amount);
    virtual void reportKillFirst() {}
    virtual void reportKillSecond() {}
    void onVitalHullLost(Component* /*hull*/) override {}
    virtual void reportKillThird() {}
    void destroyAfter(float seconds) override;
    virtual float hitTarget(Element* target, btCollisionShape* part, float amount);
    float getDestructionDelay() const override { return destructionDelay; }
    virtual void enableKillReport() { reportsKill = true; }
    virtual void disableKillReport() { reportsKill = false; }
    virtual void reportKill();
    virtual void vanish(float seconds);
    virtual void notifyStructure();
    void propagateHit(ContactElement* attacker, Component* source, Component* hull, float depth, int mode) override;
    virtual int normaliseMode(int mode) const;
    virtual void setTextColour(const Ogre::ColourValue& colour);
    virtual bool isMainHullAlive() const;
    virtual bool isDead() const;
    virtual bool isFaded() const;
    virtual bool isFinished() const;
    virtual bool isInvulnerable() const { return false; }
    virtual bool ignoresAffectors() const { return false; }
    virtual void dampMotion(float /*seconds*/) {}
    virtual bool isMaterialising() const { return materialising; }
    virtual bool hasSettled() const { return physicsSteps >= 2; }
    virtual bool isAlive() const { return !destroyed; }

    // Size, placement, contact, casts.
    virtual float getLargestScale() const;
    virtual float getSmallestScale() const;
    virtual float getMeanScale() const;
    virtual float getScaleVolume() const;
    virtual void materialise(const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    virtual void finishMaterialising();
    virtual void vanishNow();
    virtual bool acceptsContacts() const { return hasContactResponse(); }
    // onContact stays abstract: every kind defines its contact answer.
    virtual bool isStructureEnabled() const { return structureEnabled; }
    virtual void setStructureEnabled(bool enabled) { structureEnabled = enabled; }
    bool isUnitOrProjectile() const override;
    int getCollisionGroup() const override { return 1; }
    virtual Unit* asUnit() { return nullptr; }
    virtual UnitHuman* asUnitHuman() { return nullptr; }
    virtual UnitAI* asUnitAI() { return nullptr; }
    virtual Projectile* asProjectile() { return nullptr; }
    virtual Affector* asAffector() { return nullptr; }
    virtual Gate* asGate() { return nullptr; }
    virtual Totem* asTotem() { return nullptr; }
    virtual Asteroid* asAsteroid() { return nullptr; }
    virtual Item* asItem() { return nullptr; }
    virtual void setLoadNames(const std::vector<std::string>& names) { loadNames = names; }
    virtual std::vector<std::string>& getLoadNames() { return loadNames; }

    // Appearance.
    virtual Ogre::ColourValue getColour(Ogre::ColourValue& out) const;
    virtual void setColour(const Ogre::ColourValue& colour, bool apply);
    virtual void blendColour(const Ogre::ColourValue& target, float t, bool apply);
    virtual void setAlpha(float a);
    virtual void fadeAlpha(float from, float to, float seconds);
    virtual void setQueryFlags(uint32_t flags);
    float getBodyAlpha() const override;
    virtual void setAlphaTarget(float a);
    virtual void setAlphaTargetDepthWrite(float a);
    virtual Ogre::Vector3 getNodePosition(Ogre::Vector3& out) const;
    virtual void setNodeScale(const Ogre::Vector3& scale);
    virtual Ogre::Vector3 getInitialScale() const { return initialScale; }
    Ogre::Vector3 getScale() const override;
    virtual void setScale(const Ogre::Vector3& v);
    virtual void scaleFromTo(const Ogre::Vector3& from, const Ogre::Vector3& to, float seconds);
    virtual bool hasVitalHulls() const;
    virtual bool hasOnlyLayerZeroVitals() const;
    virtual bool hasVitalLayers() const;
    virtual int getCurrentVitalLayer() const;
    void activateVitalLayer() override;
    void clearVitalLayer() override;
    virtual void dropVitalLayersAbove(int layer);
    virtual void addTrail(int kind, int pointCount, float length, float width, const Ogre::ColourValue& colour,
                          const Ogre::Vector3& offset, bool turbulence);
    virtual void destroyTrails();
    virtual void setTrailColour(const Ogre::ColourValue& colour, bool store);
    virtual void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                       const std::vector<std::string>* names, bool resnapshot);
    virtual void setMaterialColour(float factor, float red, float green, float blue,
                                   const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive);
    virtual void translate(const Ogre::Vector3& d);
    virtual void flashLife();
    virtual void tintLife();
    virtual void popScale();
    virtual Ogre::Vector3 getCentrePosition(Ogre::Vector3& out) const { return getPosition(out); }
    virtual Element* getWeaponryTarget() { return nullptr; }
    virtual bool linkMovementHasIterationsLeft(int link, int movement) const;
    virtual bool linkHasIterationsLeft(int link) const;
    virtual bool anyLinkHasIterationsLeft() const;
    virtual bool linkMovementHasCount(int link, int movement) const;
    virtual bool linkHasCount(int link) const;
    virtual bool anyLinkHasCount() const;
    virtual void setLinkMovementIterations(int link, int movement, int iterations);
    virtual void setLinkIterations(int link, int iterations);
    virtual void setAllLinkIterations(int iterations);

    // Expiry and effects.
    virtual void killAfter(float seconds);
    virtual void setExpiry(float seconds);
    virtual void destroy(bool withEffects);
    virtual void applyAlpha(float a);
    virtual bool absorbHit(Element* /*source*/, float /*amount*/, btCollisionShape* /*part*/,
                           const Ogre::ColourValue* /*hitColour*/, int /*mode*/)
    {
        return false;
    }
    virtual void applyAlphaDepthWrite(float a);
    virtual void applyScale(const Ogre::Vector3& v);
    virtual void onAttached() {}
    virtual void onDetached() {}
    virtual void kill();
    virtual void spawnKillEffects();
    virtual void spawnDestroyEffects();
    virtual void spawnEffects(uint32_t mask, float multiplier);
    virtual void spawnAllEffects();

    // Follows the first owner up to the element that hangs on nothing.
    ContactElement* getRootOwner() override;
    Element* getRootElement();

    // What the hulls and the structure ask of their element.
    Structure* getStructure() override { return structure.get(); }
    bool isHumanPlayerElement() const override;

    // What the highlight animator asks of an element.
    float getHighlightAlpha() override { return getBodyAlpha(); }
    void setHighlightAlpha(float a) override { setAlphaTarget(a); }
    Ogre::Vector3 getHighlightScale() override { return getScale(); }
    void setHighlightScale(const Ogre::Vector3& scale) override { setNodeScale(scale); }
    void applyHighlightColour(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                              const std::vector<std::string>* names) override;
    void blendHighlight(float t, float red, float green, float blue, const std::vector<std::string>* names,
                        bool skipDiffuse, bool skipEmissive) override;
    const std::vector<std::string>* getHighlightValue() override { return nullptr; }

    // The structure of a built element; null for one that is not built.
    Structure* builtStructure() const { return built ? structure.get() : nullptr; }
    // Whether the element file gave the element its hulls; managers refuse elements that are not.
    bool isBuilt() const { return built; }
    // What every manager's factory does with an element it has just built from path: an element
    // that is not built gets one log line, is deleted and never pooled, and the answer is true
    // (the factory then answers null or false); a built one is kept and the answer is false.
    static bool discardIfNotBuilt(Element* element, const std::string& path);
    Player* getOwner() const { return owner; }
    Prompter* getPrompter() const { return prompter.get(); }
    int getPrompterHullIndex() const { return prompterHullIndex; }
    uint32_t getKillEffectsMask() const { return killEffectsMask; }
    uint32_t getDestroyEffectsMask() const { return destroyEffectsMask; }
    float getKillEffectMultiplier() const { return killEffectMultiplier; }
    float getDestroyEffectMultiplier() const { return destroyEffectMultiplier; }
    uint32_t getExpiryTime() const { return expiryTime; }
    bool isDestroyed() const { return destroyed; }
    bool reportsKills() const { return reportsKill; }
    float getAlphaValue() const { return alpha; }
    const std::vector<ChildRecord>& getChildren() const { return children; }
    const std::vector<Element*>& getOwners() const { return owners; }

protected:
    // An element of no file: not built, for owners that only take part in hits and contacts.
    Element();
    // The common blocks of the file: "GENERAL", the hulls, "PROMPTER".
    void readCommonBlocks(XmlElement* root);
    void readGeneral(XmlElement* root);
    // A whole element file under the kind's root tag: the kinds' template writers differ only
    // in the tag.
    void writeTemplate(const std::string& path, const char* rootTag);
    // The element's destruction delay and death effects, as the file blocks hold them.
    DestructionEffects destructionEffects();
    void createPrompter(XmlElement* root);
    // The common tail of construction and reset.
    void resetState();
    void applyAlphaTarget(float a, bool depthWrite);
    void fadeStep();
    void scaleStep();
    // Applies a function to every hull, in index order.
    template <typename Function>
    void forEachHull(Function function) const;
    // The hull that takes a hit's damage: a hittable vital hull with its core active, the main
    // hull while vital hulls are only on layer 0 (or there are none), else null.
    Component* chooseDamagedHull(Component* struck) const;
    // Main hull life over maximum life; 1 without a maximum.
    float lifeRatio() const;
    void removeChildRecordAt(size_t index);

    Player* owner = nullptr;
    std::unique_ptr<Structure> structure;
    std::unique_ptr<Prompter> prompter;
    int prompterHullIndex = 0;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float destructionDelay = 0.0f;
    float killEffectMultiplier = 1.0f;
    float destroyEffectMultiplier = 1.0f;
    uint32_t killEffectsMask = 0;
    uint32_t destroyEffectsMask = 0;
    float alpha = 0.0f;
    float alphaFrom = 0.0f;
    float alphaTo = 0.0f;
    float alphaFadeSeconds = 0.0f;
    uint32_t alphaFadeStart = 0;
    bool alphaFadeDepthWrite = false;
    bool scalePending = false;
    // Some scale was set on the element since it was built (its kind's own starting scale).
    bool scaleChosen = false;
    Ogre::Vector3 initialScale = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 scaleFrom = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 scaleTo = Ogre::Vector3::UNIT_SCALE;
    float scaleSeconds = 0.0f;
    uint32_t scaleStart = 0;
    bool reportsKill = true;
    uint32_t expiryTime = 0;
    uint32_t physicsStamp = 0;
    int physicsSteps = 0;
    bool materialising = false;
    bool destroyed = false;
    bool built = false;
    bool structureEnabled = true;
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    std::vector<ChildRecord> children;
    std::vector<Element*> owners;
    std::vector<std::string> loadNames;
};

template <typename Function>
void Element::forEachHull(Function function) const
{
    if (!built)
        return;
    Element* self = const_cast<Element*>(this);
    const int count = getHullCount();
    for (int index = 0; index < count; ++index)
        if (Component* hull = self->getHull(index))
            function(hull);
}

#pragma once
// The ship a human player flies: a unit driven by its player's controller list, with a target
// lock, an engine sound, an armour counter that absorbs hits, crash damage, the gas bottles and
// add-ons it carries, the view and aim-inversion actions, the one report of its death, and the
// requests that make the player fly another area's ship. It owns a set of meshes beside it that
// act as its head-up display: the compass pointer and crosshairs, the lock-on cross, rhombus and
// marks, the charge particles, the foe pointer, the beam gauges and the shield bubble (their
// per-frame work is in the second source file). Logic thread only.

#include "Game/Units/Core/TargetLock.h"
#include "Game/Units/Core/Unit.h"

#include <OgreColourValue.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CameraHandler;
class Item;
class ModelObject;
class PhysicalObject;

class UnitHuman : public Unit
{
public:
    static constexpr int particleCount = 10;
    static constexpr float particleInner = 2.375f;
    static constexpr float particleOuter = 4.75f;
    static constexpr int engineSound = 68;
    static constexpr int clickSound = 70;
    static constexpr int errorSound = 75;

    UnitHuman(Player* owner, const std::string& path, const Ogre::Vector3* position,
              const Ogre::Quaternion* orientation);
    ~UnitHuman() override;

    // Where the compass points: the current goal while a mission is open, then the gate that
    // leads on (true when a gate was taken), or the trial boss's place at the story's end
    // (bossMark). Also what the position log names for a run steered from outside.
    bool findGuidanceTarget(Ogre::Vector3& target, bool& bossMark) const;

    // Element, compound and unit operations the human unit extends.
    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void update() override;
    void updateVisuals() override;
    void finishMaterialising() override;
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override;
    int getCollisionGroup() const override { return 2; }
    UnitHuman* asUnitHuman() override { return this; }
    void setRenderLayer(int layer) override;
    void setScale(const Ogre::Vector3& v) override;
    void setAlpha(float a) override;
    // Colour and highlight reach the shield bubble too while it is shown.
    void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                               const std::vector<std::string>* names, bool resnapshot) override;
    void setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                           bool skipDiffuse, bool skipEmissive) override;
    // The floating-origin shift.
    void translate(const Ogre::Vector3& d) override;
    void destroy(bool withEffects) override;
    bool absorbHit(Element* source, float amount, btCollisionShape* part, const Ogre::ColourValue* hitColour,
                   int mode) override;
    void respawn(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                 const Ogre::Vector3& direction) override;
    void setShowcaseMode(bool value) override { showcase = value; }
    bool isInputEnabled() const override { return inputEnabled; }
    void setInputEnabled(bool value) override;
    void setSelected(bool value) override { selected = value; }
    // Black holes leave human units alone; planets swallow them all the same.
    bool isSwallowable() override { return false; }

    // The HUD pieces' frame work.
    virtual void updateCompass();
    virtual void updateLockMarks(float frameSeconds);
    virtual void updateFoePointer();
    virtual void updateGauges();
    // The beam gauges a weapon drives: a value 0..1 turns the needle by up to a quarter turn.
    virtual float getGaugeArrowValue() const;
    virtual float getGaugeClipValue() const;
    virtual void setGaugeArrowValue(float value);
    virtual void setGaugeClipValue(float value);
    virtual float getGaugeRingAlpha() const;
    virtual void setGaugesAlpha(float ring, float arrow, float clip);
    void setGaugesAlpha(float alpha) { setGaugesAlpha(alpha, alpha, alpha); }

    // The readiness of the current weapon of group 0 (first) and group 1 (second): 1 when it can
    // fire, less while it reloads, 0 without such a weapon.
    float getFirstGauge() const;
    float getSecondGauge() const;

    // The flight direction the ship remembers, renewed when the ship turns more than 45 degrees;
    // it is also the way the ship is seen to face, so aim that leads it follows the course, not
    // every twitch of the nose.
    Ogre::Vector3 getFacingDirection() const override { return referenceDirection; }
    virtual void refreshReferenceDirection();
    virtual void resetReferenceDirection();

    // Carried items: gas bottles for the boost, add-ons with their marks.
    virtual void attachGasBottles(const std::vector<Item*>& bottles);
    virtual void releaseGasBottles();
    virtual void flashGasBottles();
    virtual bool hasGasBottles() const { return !gasBottles.empty(); }
    virtual bool areGasBottlesIdle() const;
    virtual void startUsingGasBottles();
    virtual void stopUsingGasBottles();
    virtual std::vector<Item*>& getAddOnMarks() { return addOnMarks; }
    // Marks are taken only for the add-ons that have one (a shorter mark list leaves the rest
    // without).
    virtual void attachAddOns(const std::vector<Item*>& addOns, const std::vector<Item*>& marks);
    virtual void releaseAddOns();
    virtual void flashAddOns();
    virtual bool hasAddOns() const { return !addOns.empty(); }
    virtual bool areAddOnsIdle() const;
    virtual void startUsingAddOns();
    virtual void stopUsingAddOns();

    virtual void toggleInvertedAim();
    // Whether the physics sweeps the ship's path for triggers (see PhysicsManager::setSweeps): the
    // players' ships do, from their placement on; the menus' ships do not.
    void setSweepsPath(bool sweeps);
    bool sweepsItsPath() const { return sweepsPath; }
    virtual void setGuidanceShown(bool shown) { guidanceShown = shown; }
    // Whether the frame update drives the in-world compass and the guidance.
    void setCompassActive(bool active) { compassShown = guidanceShown = active; }
    virtual void setFoePointerEnabled(bool enabled) { foePointerEnabled = enabled; }
    virtual void setGaugesShown(bool shown) { gaugesVisible = shown; }
    virtual void applyHudAlpha(float factor);
    virtual void applyAreaColours(const Ogre::ColourValue& mainColour, const Ogre::ColourValue& currentColour);

    // Armour: refill to the maximum, one piece more, one piece used up by a hit.
    void refillArmour();
    void addArmour();
    void consumeArmour();
    // The engine's channel held silent at the ship.
    void playOwnSound() override;
    // The compass pointer pulses four beats again from its resting scale.
    void startPointerPulse();
    // The goals hear of the ship's death once.
    void reportDeath();
    // Takes the ship out of the world for a level reset, which brings it back at once: it leaves
    // as a destroyed ship does, but it has not died (no goal event, no versus round counted).
    void vanishForRespawn();
    // Every HUD piece back to its building state and hidden (a reset, the end of materialising,
    // a ship taken out of play).
    void resetHud();

    // The lock that feeds the lock weapons' targets; null on a ship whose file did not load.
    TargetLock* getTargetLock() { return targetLock.get(); }
    const TargetLock* getTargetLock() const { return targetLock.get(); }

    bool isSelected() const { return selected; }
    bool isGuidanceShown() const { return guidanceShown; }
    bool isFoePointerEnabled() const { return foePointerEnabled; }
    bool areGaugesShown() const { return gaugesVisible; }
    bool isAimInverted() const { return invertedAim; }
    bool isDeathReported() const { return deathReported; }
    bool isShowcase() const { return showcase; }
    bool isSetUp() const { return setUpDone; }
    int getEngineSlot() const { return engineSlot; }
    uint32_t getLastSwitchTime() const { return lastSwitchTime; }
    const Ogre::Vector3& getReferenceDirection() const { return referenceDirection; }
    const std::vector<Item*>& getGasBottles() const { return gasBottles; }
    const std::vector<Item*>& getAddOns() const { return addOns; }

    // The HUD pieces, for the scenes and the tests; null when not built.
    ModelObject* getPointer() const { return pointer.get(); }
    ModelObject* getAimCrosshair() const { return aimCrosshair.get(); }
    ModelObject* getWeaponCrosshair() const { return weaponCrosshair.get(); }
    ModelObject* getCrosshairFour() const { return crosshairFour.get(); }
    ModelObject* getCross() const { return cross.get(); }
    ModelObject* getRhombus() const { return rhombus.get(); }
    const std::vector<std::unique_ptr<ModelObject>>& getLockMarks() const { return lockMarks; }
    const std::vector<std::unique_ptr<ModelObject>>& getParticles() const { return particles; }
    ModelObject* getFoePiece(int index) const { return foePieces[static_cast<size_t>(index)].get(); }
    Unit* getFoe(int index) const { return foes[static_cast<size_t>(index)]; }
    bool isFoePieceACurrent() const { return foePieceA; }
    ModelObject* getGaugeRing() const { return gaugeRing.get(); }
    ModelObject* getGaugeArrow() const { return gaugeArrow.get(); }
    ModelObject* getGaugeClip() const { return gaugeClip.get(); }
    PhysicalObject* getBubble() const { return bubble.get(); }
    // Whether the last compass step found somewhere to guide the player to.
    bool isPointerGuiding() const { return pointerGuiding; }
    // A contact that changed the ship's speed or spin noticeably is told in the log (at most one
    // line a second for the same partner): the heading then changed without the player's hand.
    static bool isNoticeablePush(float speedChange, float spinChange);
    // The most a contact changes the ship's spin, in radians per second.
    static float getContactSpinLimit();

    // Requests written directly by other parts.
    int pendingAreaUnitIndex = -1;
    int pendingAreaUnitStep = 0;
    bool pendingReselect = false;
    bool pointerPulseActive = false;
    bool pointerPulseGrowing = false;
    float pointerPulseScale = 0.0f;
    int pointerPulseCount = 0;
    bool compassShown = false;
    // The armour counters, written by the game modes, goal events and the ship hand-over.
    unsigned armourMaximum = 0;
    unsigned armourCount = 0;
    // The area whose ship the player flies; an area marker hands the ship to its target area.
    int32_t areaIndex = 0;

protected:
    // Construction's second half, run when the unit file loads.
    void setUp();
    // The body comes back to life after a reset or respawn.
    void reactivateBody();
    // Marks the main hull's body as one whose path the physics sweeps for triggers, or not, as
    // sweepsPath says.
    void sweepPath();
    void engineIntensity(float intensity);
    // The view-mode and aim-inversion actions of one logic step.
    void readViewActions();
    // Whether general action k was pressed (over its leading bindings) this pass.
    virtual bool generalActionPressed(int action) const;
    // The first player's aim inversion also exchanges general actions 12 and 13 on every device.
    virtual void swapGeneralAimActions();
    // The charge the particles show: weapon group 2's charge level, else its reload still to go.
    virtual float particleCharge();
    void serveSwitchRequests();
    void reportPush(Element* other, float speedChange, float spinChange);
    // Brings the spin a contact gave this step back to the contact limit, and the step's turn
    // with it.
    void limitContactSpin();
    void releaseItems(std::vector<Item*>& items);
    void flashItems(std::vector<Item*>& items);
    // HUD pieces (second source file).
    void buildHud();
    void hideCompass();
    void hideFoePointer();
    void hideGauges();
    void stepPointerPulse(float frameSeconds);
    // Far view (mode 0): layer 3 at the ship; near views: layer 4 ahead of and above it. layer
    // remembers the piece's last render layer. A piece on top is drawn over everything, in the far
    // view under the ship.
    void placeFarOrNear(ModelObject& piece, int viewMode, int& layer, bool onTop = false);
    void updateParticles(float frameSeconds);
    void updateCrosshairs(const CameraHandler& camera, int handlerIndex, int mode);
    void updateLockMarksOn(float frameSeconds, const CameraHandler* camera);
    CameraHandler* cameraHandler(int* index = nullptr) const;
    int viewMode() const;

    bool setUpDone = false;
    bool deathReported = false;
    bool invertedAim = false;
    uint32_t lastSwitchTime = 0;
    bool inputEnabled = false;
    bool showcase = false;
    bool sweepsPath = false;
    bool selected = false;
    bool guidanceShown = false;
    bool spiritPadsShown = false;
    bool foePointerShown = false;
    bool foePointerEnabled = false;
    bool gaugesShown = false;
    bool gaugesVisible = false;
    bool bubbleShown = false;
    bool bubbleAlwaysVisible = false;
    bool bubbleAttached = false;
    bool pointerGuiding = false;
    bool foePieceA = true;
    // The spin and pose at the end of the last logic step, and the last push told in the log.
    Ogre::Vector3 lastAngularVelocity = Ogre::Vector3::ZERO;
    Ogre::Quaternion lastOrientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 lastPosition = Ogre::Vector3::ZERO;
    const void* lastPushPartner = nullptr;
    uint32_t lastPushTime = 0;
    std::unique_ptr<TargetLock> targetLock;
    int engineSlot = 0;
    Ogre::Vector3 referenceDirection = Ogre::Vector3::UNIT_Z;
    std::vector<Item*> gasBottles;
    std::vector<Item*> addOns;
    std::vector<Item*> addOnMarks;

    std::unique_ptr<ModelObject> pointer;
    std::unique_ptr<ModelObject> aimCrosshair;
    std::unique_ptr<ModelObject> crosshairFour;
    std::unique_ptr<ModelObject> weaponCrosshair;
    std::unique_ptr<ModelObject> cross;
    std::unique_ptr<ModelObject> rhombus;
    std::vector<std::unique_ptr<ModelObject>> lockMarks;
    std::vector<std::unique_ptr<ModelObject>> particles;
    std::array<std::unique_ptr<ModelObject>, 2> foePieces;
    std::array<Unit*, 2> foes{};
    std::array<int, 3> placedLayers{{-1, -1, -1}}; // pointer, foe pieces A and B
    std::unique_ptr<ModelObject> gaugeRing;
    std::unique_ptr<ModelObject> gaugeArrow;
    std::unique_ptr<ModelObject> gaugeClip;
    std::unique_ptr<PhysicalObject> bubble;
};

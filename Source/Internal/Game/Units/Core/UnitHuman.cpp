/*
 * Extends Unit into the ship flown by a human player: engine sound, view keys, armour, crashes,
 * death report and carried items. The logic step in update serves the ship and ends by storing its
 * pose and spin, which the contact code uses as the state before a push. updateVisuals draws the
 * guidance and carries out area switches that other code left as pending requests. setUp has to
 * run before the engine sound works, and reset brings the same object back into play, clearing the
 * flag that lets a death be reported once.
 */
#include "Game/Units/Core/UnitHuman.h"

#include "Game/Presentation/HudManager.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsHuman.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/Units/Players/PlayerManager.h"
#include "Game/World/Fields/Affector.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Items/ItemGauge.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Projectiles/Projectile.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/RollingCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Physics/PhysicalObject.h"
#include "GameEngine/Scene/CameraRig.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// The reference direction may lag behind the ship's direction by up to this angle before it is
// replaced.
constexpr float referenceTurnLimit = 0.7853982f; // 45 degrees
constexpr float refillInvulnerableSeconds = 7.0f;
constexpr float addInvulnerableSeconds = 1.0f;
constexpr float hitInvulnerableSeconds = 3.0f;
// Both crash limits are squares so that onContact can compare them with a squared distance without
// a root: 600 * 600 = 360000 and 300 * 300 = 90000.
constexpr float crashDestroySquared = 360000.0f; // 600 units per second
constexpr float crashDamageSquared = 90000.0f;   // 300 units per second
constexpr float crashDamage = 100.0f;
// A contact that changes the ship's speed or spin by this much (units, radians per second) is a
// push the log tells; the thrust and the pointer change them far less within one step.
constexpr float pushSpeedChange = 5.0f;
constexpr float pushSpinChange = 0.1f;
// The most a contact may change the ship's spin (radians per second, 60 degrees per second): a
// knock the pilot's own steering takes back within a second. The ship's hull is light and small
// for its speed: as a free rigid body it took thousands of degrees per second from a rock it
// grazed, and turned 30 to 90 degrees within the one step the contact was solved in.
constexpr float contactSpinLimit = 1.0471976f;
// Least game time between two log lines about the same partner; another partner is logged at once.
constexpr uint32_t pushLogIntervalMs = 1000;
// Turns speed into the intensity of the engine sound: 200 units per second give 60.
constexpr float engineFactor = 0.3f;
constexpr float flashSeconds = 0.5f;
// Multiplied by the item's mass to form the impulse, so light and heavy items gain the same speed.
constexpr float releasePushFactor = 5.0f;
constexpr float releaseExpirySeconds = 10.0f;
constexpr int hitSound = 65;
constexpr int hitEventSound = 83;
constexpr int releaseSound = 87;

void playSound(int id, float pitchSpread = 0.0f, const Ogre::Vector3& position = Ogre::Vector3::ZERO)
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(id, position, 1.0f, pitchSpread);
}

void whiteFlash()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (!graphics || !graphics->screenEffects)
        return;
    // A flash still running is stopped first, so the new one runs its full time.
    graphics->screenEffects->stopEffect(ScreenEffects::WhiteFlash);
    graphics->screenEffects->startEffect(flashSeconds, ScreenEffects::WhiteFlash, false);
}

void setSpiritState(int state)
{
    if (HudManager* hud = Singleton<HudManager>::instance)
        hud->setSpiritState(state);
}

// Null for a null item and for an item of another kind, so callers must test the result.
ItemGauge* gaugeOf(Item* item)
{
    return dynamic_cast<ItemGauge*>(item);
}
}

// The file is loaded here only to learn whether it can be read; the parsed document is dropped at
// the end. A unit the base could not build, or whose file fails to load, skips setUp.
UnitHuman::UnitHuman(Player* owner, const std::string& path, const Ogre::Vector3* position,
                     const Ogre::Quaternion* orientation)
    : Unit(owner, path, position, orientation), lastSwitchTime(GameClock::currentGameMs())
{
    referenceDirection = getDirection();
    XmlDocument document;
    if (isBuilt() && XmlFile::loadRoot(&document, path, nullptr))
        setUp();
}

UnitHuman::~UnitHuman()
{
    // The engine slot is taken in setUp, so a ship that never got that far has no sound to stop.
    if (setUpDone)
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->stopTrackedEffect(engineSlot);
    // The pieces go before the hulls some of them hang on: bubble, gauges, foe pointer, compass.
    bubble.reset();
    gaugeClip.reset();
    gaugeArrow.reset();
    gaugeRing.reset();
    foePieces[1].reset();
    foePieces[0].reset();
    particles.clear();
    lockMarks.clear();
    rhombus.reset();
    cross.reset();
    weaponCrosshair.reset();
    crosshairFour.reset();
    aimCrosshair.reset();
    pointer.reset();
    targetLock.reset();
}

// Puts the flags and pending requests in their starting state, then builds the target lock and
// HUD, registers the ship with its human player and starts the engine sound.
void UnitHuman::setUp()
{
    deathReported = false;
    pendingAreaUnitIndex = -1;
    pendingAreaUnitStep = 0;
    pendingReselect = false;
    lastSwitchTime = GameClock::currentGameMs();
    inputEnabled = true;
    showcase = false;
    compassShown = guidanceShown = true;
    spiritPadsShown = false;
    foePointerShown = foePointerEnabled = true;
    gaugesShown = gaugesVisible = true;
    bubbleShown = true;
    targetLock = std::make_unique<TargetLock>(this, getLargestWeaponAnswer(), 1000.0f, 500.0f);
    targetLock->stopSearch();
    // With a maximum of zero the refill just empties the count and returns, so a new ship starts
    // with neither invulnerability nor a spirit state change.
    armourMaximum = 0;
    refillArmour();
    buildHud();
    pointerPulseActive = false;
    pointerPulseGrowing = true;
    pointerPulseScale = 1.0f;
    pointerPulseCount = 0;
    if (HumanPlayer* human = owner ? owner->asHumanPlayer() : nullptr)
        human->addUnit(this, nullptr);
    SoundManager* sound = Singleton<SoundManager>::instance;
    // Without a sound manager the slot is -1; engineIntensity also returns early in that case and
    // does not use it.
    engineSlot = sound ? sound->startTrackedEffect(engineSound) : -1;
    resetReferenceDirection();
    gasBottles.clear();
    addOns.clear();
    addOnMarks.clear();
    gasBottles.reserve(2);
    addOns.reserve(6);
    addOnMarks.reserve(6);
    sweepPath();
    // Set last, because engineIntensity and the destructor take it as proof that engineSlot has
    // been filled.
    setUpDone = true;
}

// Applies to the body at once. The flag is kept because reactivateBody applies it again after a
// reset.
void UnitHuman::setSweepsPath(bool sweeps)
{
    sweepsPath = sweeps;
    sweepPath();
}

void UnitHuman::sweepPath()
{
    // At boost speed the ship crosses a goal marker between two physics sub-steps: its path is
    // tested against the items and gates, not only where it stands after each sub-step.
    if (Component* hull = getMainHull())
        if (btRigidBody* body = hull->getBody())
            PhysicsManager::setSweeps(*body, sweepsPath);
}

// Brings the ship back into play, possibly for another owner. Carried items go first: releaseItems
// reads the ship's position and speed, which must still be those of the old place and not the ones
// passed in here.
void UnitHuman::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    releaseGasBottles();
    releaseAddOns();
    Unit::reset(newOwner, position, orientation);
    deathReported = false;
    pendingAreaUnitIndex = -1;
    pendingAreaUnitStep = 0;
    pendingReselect = false;
    lastSwitchTime = GameClock::currentGameMs();
    if (bubbleShown && bubble)
    {
        bubble->reset();
        if (!bubbleAlwaysVisible)
            bubble->setAlpha(0.0f);
    }
    pointerPulseActive = false;
    pointerPulseGrowing = true;
    pointerPulseScale = 1.0f;
    pointerPulseCount = 0;
    resetHud();
    if (UnitManager* units = Singleton<UnitManager>::instance)
    {
        // A ship without an owner gets -1, and that or an index beyond the pools skips the
        // activation.
        const int index = owner ? owner->getIndex() : -1;
        if (index >= 0 && static_cast<size_t>(index) < units->getPools().size())
            units->getPools()[static_cast<size_t>(index)].activate(this);
    }
    reactivateBody();
    if (targetLock)
        targetLock->reset();
    playOwnSound();
    // Taken at the end, when the ship already has its new pose.
    resetReferenceDirection();
}

// Switches simulation and contact response back on where they are off, then sets the sweeping
// again. Nothing is changed twice by calling it once more, which respawn does after reset.
void UnitHuman::reactivateBody()
{
    if (isSimulationDisabled())
        enableSimulation(isUnitOrProjectile());
    if (!hasContactResponse())
        clearCollisionFlags();
    sweepPath();
}

// A zero direction means that the orientation alone decides where the ship faces. Another
// direction is applied after reset, which would otherwise pose the ship over it.
void UnitHuman::respawn(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                        const Ogre::Vector3& direction)
{
    reset(owner, &position, &orientation);
    if (direction != Ogre::Vector3::ZERO)
        setDirection(direction);
    reactivateBody();
}

void UnitHuman::finishMaterialising()
{
    Unit::finishMaterialising();
    resetHud();
}

void UnitHuman::update()
{
    Unit::update();
    const bool alive = isMainHullAlive();
    if (alive)
    {
        // One bottle whose counter has reached zero is enough to release the whole set, full ones
        // included. Items without a gauge never count as empty.
        const bool emptyBottle = std::any_of(gasBottles.begin(), gasBottles.end(), [](Item* item) {
            const ItemGauge* gauge = gaugeOf(item);
            return gauge && gauge->counter == 0.0f;
        });
        if (emptyBottle)
            releaseGasBottles();
        readViewActions();
    }
    if (alive)
    {
        const GameClock* clock = Singleton<GameClock>::instance;
        // A time scale of zero means the game stands still; the engine then falls silent although
        // the ship keeps its speed.
        const bool running = clock && clock->timeScale != 0.0f;
        engineIntensity(running ? getLinearVelocity().length() * engineFactor : 0.0f);
    }
    else
        reportDeath();
    refreshReferenceDirection();
    // Stored at the very end as the state before the next contacts: limitContactSpin measures the
    // change of spin from here and turns the ship again from this orientation. Storing them
    // earlier would mix in changes made during this step.
    lastAngularVelocity = getAngularVelocity();
    getOrientation(lastOrientation);
    getPosition(lastPosition);
}

bool UnitHuman::generalActionPressed(int action) const
{
    InputManager* input = Singleton<InputManager>::instance;
    return input && input->action(action).wasPressed();
}

// Handles the view keys and the key that inverts the aim. The first part needs a human owner with
// a camera rig, the second only a controller.
void UnitHuman::readViewActions()
{
    HumanPlayer* human = owner ? owner->asHumanPlayer() : nullptr;
    CameraRig* rig = human ? human->getCameraRig() : nullptr;
    // The view can change only while the rig's handler 0 is the current one.
    CameraHandler* first = rig && rig->currentIndex == 0 ? rig->getHandler(0) : nullptr;
    if (first)
    {
        const int mode = first->viewKind;
        int next = mode;
        // Action 24 steps through 0, 1, 2 and back to 0, since (2 + 1) % 3 = 0; the others choose
        // a view directly. If several are pressed in one step, the first in this order wins.
        if (generalActionPressed(24))
            next = (mode + 1) % 3;
        else if (generalActionPressed(20))
            next = 2;
        else if (generalActionPressed(21))
            next = 1;
        else if (generalActionPressed(22))
            next = 0;
        // Asking for the view already shown gives no click and no flash.
        if (next != mode)
        {
            first->viewKind = next;
            // The session gets a copy of the choice as well as the handler.
            if (SessionManager* session = Singleton<SessionManager>::instance)
                session->viewMode = next;
            playSound(clickSound);
            whiteFlash();
        }
    }
    if (controller && controller->wasPressed(9))
    {
        toggleInvertedAim();
        playSound(clickSound);
    }
}

// Works by exchanging bindings, so a second call restores the first state. The flag and the swaps
// must stay together, or the flag would no longer tell which way the bindings are.
void UnitHuman::toggleInvertedAim()
{
    invertedAim = !invertedAim;
    if (controller)
        controller->swapActions(14, 15);
    // The general actions are swapped only for the player with index 0; other players change just
    // their own controller.
    if (owner && owner->getIndex() == 0)
        swapGeneralAimActions();
    whiteFlash();
}

void UnitHuman::swapGeneralAimActions()
{
    if (InputManager* input = Singleton<InputManager>::instance)
        input->action(12).swapBindings(input->action(13), -3, *input);
}

// Moves the engine sound to the ship and sets its strength, zero being used for silence. Does
// nothing until setUp has finished.
void UnitHuman::engineIntensity(float intensity)
{
    if (!setUpDone)
        return;
    SoundManager* sound = Singleton<SoundManager>::instance;
    if (!sound)
        return;
    Ogre::Vector3 position;
    getPosition(position);
    sound->playSound3D(intensity, engineSlot, position);
}

void UnitHuman::playOwnSound()
{
    engineIntensity(0.0f);
}

// Starts the pulse from its beginning, even when one is already under way.
void UnitHuman::startPointerPulse()
{
    pointerPulseActive = true;
    pointerPulseGrowing = true;
    pointerPulseScale = 1.0f;
    pointerPulseCount = 0;
}

void UnitHuman::updateVisuals()
{
    Unit::updateVisuals();
    const GameClock* clock = Singleton<GameClock>::instance;
    // Outside a render step nothing below runs, so pending area switches wait for the next one.
    if (!clock || !clock->renderStep)
        return;
    // A finished ship hides its guidance and leaves before the switch requests, which stay pending
    // until reset clears them.
    if (isFinished())
    {
        hideCompass();
        hideFoePointer();
        hideGauges();
        return;
    }
    updateCompass();
    updateFoePointer();
    if (targetLock)
    {
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
        getPosition(position);
        getOrientation(orientation);
        targetLock->update(position, orientation);
    }
    serveSwitchRequests();
}

// Carries out the area switches left in the pending fields. Each request is cleared once handled,
// even without a catalogue, so none is repeated on the next frame.
void UnitHuman::serveSwitchRequests()
{
    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const uint32_t now = GameClock::currentGameMs();
    if (pendingAreaUnitIndex >= 0)
    {
        if (catalogue)
            catalogue->selectAreaUnit(pendingAreaUnitIndex);
        // Stamping the time here also affects a step request waiting in the same call: it sees
        // zero elapsed time and is refused with the error sound.
        lastSwitchTime = now;
        pendingAreaUnitIndex = -1;
    }
    if (pendingAreaUnitStep != 0)
    {
        // Two steps in one instant of game time are one too many: the second is refused.
        if (static_cast<float>(now - lastSwitchTime) * 0.001f > 0.0f)
        {
            if (catalogue)
                catalogue->cycleAreaUnit(pendingAreaUnitStep);
            lastSwitchTime = now;
        }
        else
            playSound(errorSound);
        // Cleared for a refused step too, so the player has to ask again.
        pendingAreaUnitStep = 0;
    }
    if (pendingReselect)
    {
        // Selects the current area again, which goes through the same selection as a change of
        // area.
        if (catalogue)
            catalogue->selectAreaUnit(catalogue->currentArea);
        lastSwitchTime = now;
        pendingReselect = false;
    }
}

// Follows the ship in jumps, not smoothly: a turn of 30 degrees keeps the old reference, while one
// of 50 degrees replaces it with the current direction.
void UnitHuman::refreshReferenceDirection()
{
    const Ogre::Vector3 current = getDirection();
    if (referenceDirection.angleBetween(current).valueRadians() > referenceTurnLimit)
        referenceDirection = current;
}

// Reload progress at index 0 of the weaponry, or zero when there is no weaponry or it is not the
// human kind.
float UnitHuman::getFirstGauge() const
{
    const ModuleWeaponryWeaponsHuman* human = weaponry ? weaponry->asHuman() : nullptr;
    return human ? human->getReloadProgress(0) : 0.0f;
}

float UnitHuman::getSecondGauge() const
{
    const ModuleWeaponryWeaponsHuman* human = weaponry ? weaponry->asHuman() : nullptr;
    return human ? human->getReloadProgress(1) : 0.0f;
}

void UnitHuman::resetReferenceDirection()
{
    referenceDirection = getDirection();
}

// Only the change from enabled to disabled sets the HUD's alpha to zero. Enabling does not restore
// it here.
void UnitHuman::setInputEnabled(bool value)
{
    if (inputEnabled && !value)
        applyHudAlpha(0.0f);
    inputEnabled = value;
}

// Armour.

void UnitHuman::refillArmour()
{
    // A ship whose maximum is zero ends with no armour and gets neither the invulnerability nor
    // the spirit state below.
    armourCount = armourMaximum;
    if (armourMaximum == 0)
        return;
    startInvulnerability(refillInvulnerableSeconds);
    setSpiritState(1);
}

// At full armour the count stays at its maximum and another spirit state is shown, but the short
// invulnerability is granted in both cases.
void UnitHuman::addArmour()
{
    if (armourCount < armourMaximum)
    {
        ++armourCount;
        setSpiritState(2);
    }
    else
        setSpiritState(3);
    startInvulnerability(addInvulnerableSeconds);
}

// True whenever the ship still has armour, even if consumeArmour then takes none because the ship
// is invulnerable. False means there was nothing to absorb the hit with.
bool UnitHuman::absorbHit(Element*, float, btCollisionShape*, const Ogre::ColourValue*, int)
{
    if (armourCount == 0)
        return false;
    consumeArmour();
    return true;
}

// Takes one piece of armour with all that goes with it: shock waves, camera kick, sounds, loss of
// the add-ons and a spell of invulnerability.
void UnitHuman::consumeArmour()
{
    if (armourCount == 0)
        return;
    SessionManager* session = Singleton<SessionManager>::instance;
    // When the mode flags check answers true, invulnerability does not spare the armour.
    const bool modeFlags = session && session->checkModeFlags();
    if (!modeFlags && isInvulnerable())
        return;

    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    getPosition(position);
    getOrientation(orientation);
    if (AffectorManager* affectors = Singleton<AffectorManager>::instance)
    {
        const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
        const Ogre::ColourValue limbus = catalogue ? catalogue->getLimbusColour() : Ogre::ColourValue::White;
        // The request holds pointers to this and the other locals, so they are declared outside
        // the loop and live through both createAffector calls.
        const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
        const float size = getMeanScale();
        // Two shock waves ride with the ship: one of its size, one four times as strong.
        for (int wave = 0; wave < 2; ++wave)
        {
            AffectorRequest request;
            request.requester = this;
            request.exclusionMode = 1;
            request.type = 1;
            request.position = &position;
            request.orientation = &identity;
            request.startScale = size;
            request.power = 4.0f * size;
            request.colour = &limbus;
            if (Affector* affector = affectors->createAffector(request))
                affector->follow(this, false);
        }
    }
    if (CameraHandler* handler = cameraHandler())
        if (auto* rolling = dynamic_cast<RollingCameraHandler*>(handler))
            if (rolling->kickStrength >= 0.0f)
            {
                // The direction is set only when no kick is running. A second hit during a kick
                // brings the strength back to 1 but keeps the direction of the first.
                if (rolling->kickStrength == 0.0f)
                    rolling->kickDirection = (orientation * Ogre::Vector3::UNIT_Z).normalisedCopy();
                rolling->kickStrength = 1.0f;
                rolling->kickDecays[0] = 0.5f;
                rolling->kickDecays[1] = 0.5f;
            }
    playSound(hitSound, 0.15f, position);
    playSound(hitEventSound);

    // Cannot fall below zero, because an empty count returned at the top.
    --armourCount;
    // The add-ons are lost with the armour, while the gas bottles stay attached.
    releaseAddOns();
    startInvulnerability(hitInvulnerableSeconds);
    setSpiritState(4);

    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    if (catalogue && catalogue->unitAreaSaved)
    {
        // The switch back to the saved area goes to the session's player ship, which need not be
        // the ship that was hit. It is left as a request that serveSwitchRequests carries out
        // later, not in the middle of a hit.
        UnitHuman* playerShip = session && session->playerUnit ? session->playerUnit->asUnitHuman() : nullptr;
        if (playerShip)
            playerShip->pendingAreaUnitIndex = catalogue->savedUnitArea;
        if (ItemManager* items = Singleton<ItemManager>::instance)
            items->hitStamp = GameClock::currentGameMs();
        // Clearing the flag makes the saved area good for one return only.
        catalogue->unitAreaSaved = false;
        catalogue->savedUnitArea = 1;
    }
    if (session)
        session->bossNoHit = false;
}

// Crashes, death and its report.

namespace
{
// What a crash log line calls the element the ship ran into.
std::string crashPartnerName(Element* other)
{
    // The partner must not be null. The first matching kind names it, and whatever matches none is
    // a world object.
    if (other->asAsteroid())
        return "an asteroid";
    if (other->asUnit())
        return "a unit";
    if (other->asTotem())
        return "a totem";
    if (other->asGate())
        return "a gate";
    if (other->asProjectile())
        return "a projectile";
    if (other->asAffector())
        return "an affector";
    return "a world object";
}
}

// Returns 0 when the base refuses the contact and 1 otherwise. Spin limit and push log come before
// the test for invulnerability, so they work for an invulnerable ship as well; only the crash
// damage is spared.
int UnitHuman::onContact(btCollisionShape* ownPart, ContactElement* otherContact, btCollisionShape* otherPart,
                         const Ogre::Vector3& point)
{
    if (!Unit::onContact(ownPart, otherContact, otherPart, point))
        return 0;
    // Null when the partner is not an Element; such a contact has no further effect here.
    Element* other = dynamic_cast<Element*>(otherContact);
    // Squared difference between the velocity now and the last one kept, so it grows with a sudden
    // stop and with a sharp deflection alike.
    const float change = getLinearVelocity().squaredDistance(getLastLinearVelocity());
    if (other && !other->asItem())
    {
        // Shots and affectors push and turn the ship on purpose; a body it flies into does not.
        if (!other->asProjectile() && !other->asAffector())
            limitContactSpin();
        // The spin is read again after limitContactSpin, so the log tells the change that remains
        // after the limit.
        reportPush(other, std::sqrt(change), getAngularVelocity().distance(lastAngularVelocity));
    }
    // Items are collected on contact: they never count as a crash. Nor do the ship's own shots:
    // they leave from its muzzles, and a ship that meets one it fired has not crashed.
    if (isInvulnerable() || !other || other->asItem())
        return 1;
    if (const Projectile* shot = other->asProjectile(); shot && shot->getLauncher() == this)
        return 1;
    // A change of 650 gives 422500 and destroys the ship, 400 gives 160000 and costs crashDamage,
    // and 200 gives 40000 and does nothing. A value exactly on a limit falls into the milder case.
    if (change > crashDestroySquared)
    {
        logLine("Human unit: a crash into " + crashPartnerName(other) + " at a speed change of " +
                    std::to_string(static_cast<int>(std::sqrt(change))) + " units per second destroys it",
                2);
        const SessionManager* session = Singleton<SessionManager>::instance;
        setColour(session ? session->secondColour : Ogre::ColourValue::White, true);
        // Destruction is delayed, so the ship goes on for that time in the colour set above.
        destroyAfter(getDestructionDelay());
    }
    else if (change > crashDamageSquared)
        applyHit(this, crashDamage, nullptr, nullptr, 0);
    return 1;
}

// Caps the change of spin, not the spin itself: a ship already turning at 2 radians per second may
// leave the contact at about 3.05. It relies on the spin, orientation and position stored at the
// end of update.
void UnitHuman::limitContactSpin()
{
    const Ogre::Vector3 spin = getAngularVelocity();
    const Ogre::Vector3 change = spin - lastAngularVelocity;
    const float length = change.length();
    // A length that is not finite cannot be scaled down to a usable spin, so it is left alone.
    // Past this line the length is above zero and the division below is sound.
    if (length <= contactSpinLimit || !std::isfinite(length))
        return;
    // The push stays as the solver gave it; the turn is brought back to the limit, and the step's
    // rotation is done again from the orientation the step began with (the solver had already
    // turned the ship by the whole spin, and by its push out of the rock).
    const Ogre::Vector3 limited = lastAngularVelocity + change * (contactSpinLimit / length);
    // From rest, a push to 10 radians per second is scaled by about 0.105 and leaves about 1.047
    // in the same direction.
    setAngularVelocity(limited);
    const GameClock* clock = Singleton<GameClock>::instance;
    const float seconds = clock ? clock->logicStepSeconds : 0.01f;
    // A ship placed elsewhere since its last step (a travel, a restart) keeps its new pose.
    Ogre::Vector3 position;
    getPosition(position);
    // The farthest the ship can have flown in one step, with a margin of 5 units: at 300 units per
    // second before and after and a step of 0.01 seconds, 6 + 5 = 11. A larger distance means it
    // was placed there. The spin stays limited, only the turn back is left out.
    const float reach = (getLinearVelocity().length() + getLastLinearVelocity().length()) * seconds + 5.0f;
    if (position.distance(lastPosition) > reach)
        return;
    // The turn of one step at the limited spin: 1.047 radians per second over 0.01 seconds is
    // about 0.6 degrees.
    const float angle = limited.length() * seconds;
    Ogre::Quaternion orientation = lastOrientation;
    // A spin of zero has no axis to turn about, so the stored orientation is used as it is. The
    // new turn stands on the left because the spin is given in world axes.
    if (angle > 0.0f)
        orientation = Ogre::Quaternion(Ogre::Radian(angle), limited.normalisedCopy()) * lastOrientation;
    orientation.normalise();
    setOrientation(orientation);
}

float UnitHuman::getContactSpinLimit()
{
    return contactSpinLimit;
}

// Either change is enough by itself, and a value equal to its threshold counts.
bool UnitHuman::isNoticeablePush(float speedChange, float spinChange)
{
    return speedChange >= pushSpeedChange || spinChange >= pushSpinChange;
}

void UnitHuman::reportPush(Element* other, float speedChange, float spinChange)
{
    if (!isNoticeablePush(speedChange, spinChange))
        return;
    const uint32_t now = GameClock::currentGameMs();
    // The partner is only compared by address here and not used, so it may be gone by now. The
    // unsigned difference stays right when the millisecond counter wraps.
    if (other == lastPushPartner && now - lastPushTime < pushLogIntervalMs)
        return;
    lastPushPartner = other;
    lastPushTime = now;
    char line[160];
    // The line is cut to the buffer if it grows too long. The factor turns radians into degrees,
    // so 1.047 is logged as 60.
    std::snprintf(line, sizeof(line),
                  "Human unit: pushed by a contact with %s (speed change %.0f units per second, spin change %.0f "
                  "degrees per second)",
                  crashPartnerName(other).c_str(), speedChange, spinChange * 57.29578f);
    logLine(line, 2);
}

void UnitHuman::destroy(bool withEffects)
{
    // Items are released before the base destroys the ship, since they take their starting speed
    // from it.
    releaseGasBottles();
    releaseAddOns();
    playOwnSound();
    // Covers a ship destroyed while still alive; the deathReported flag keeps update from
    // reporting the same death again.
    if (isAlive())
        reportDeath();
    Unit::destroy(withEffects);
}

void UnitHuman::vanishForRespawn()
{
    // Set before vanishing so that reportDeath returns early and this removal does not count as a
    // death. The reset for the respawn clears it again.
    deathReported = true;
    vanish(0.0f);
}

// Reports at most one death between two resets, and only for a ship with a human owner. The log
// and the session are served even when the player or goal manager is absent.
void UnitHuman::reportDeath()
{
    HumanPlayer* human = owner ? owner->asHumanPlayer() : nullptr;
    if (!human || deathReported)
        return;
    // Set before any goal code runs, so a call that comes back here during it does nothing.
    deathReported = true;
    logLine("Human unit of " + human->getName() + " died", 2);
    SessionManager* session = Singleton<SessionManager>::instance;
    if (session)
        session->lastDefeatedPlayer = owner;
    const PlayerManager* players = Singleton<PlayerManager>::instance;
    GoalManager* goals = Singleton<GoalManager>::instance;
    if (!players || !goals)
        return;
    // With one human player only the loss of the session's own player unit counts. With two, the
    // loss of either ship ends the round. Other counts leave the goals untouched.
    const int active = players->countHumanPlayers();
    if (active == 1 && session && session->playerUnit == this)
    {
        goals->completeMissionStep(16);
        goals->onPresentStage();
    }
    else if (active == 2)
    {
        goals->completeMissionStep(17);
        goals->onVersusRoundWon();
    }
}

// Carried items.

void UnitHuman::attachGasBottles(const std::vector<Item*>& bottles)
{
    // New bottles replace the old ones, which are let go into space first.
    releaseGasBottles();
    for (Item* bottle : bottles)
        if (bottle)
        {
            attach(bottle, true, false, false, nullptr, nullptr);
            gasBottles.push_back(bottle);
        }
}

// Adds to the add-ons already carried and does not replace them. A null add-on is skipped together
// with its mark, and a null mark is left out, so positions in addOns and addOnMarks need not
// match.
void UnitHuman::attachAddOns(const std::vector<Item*>& newAddOns, const std::vector<Item*>& marks)
{
    for (size_t index = 0; index < newAddOns.size(); ++index)
    {
        Item* addOn = newAddOns[index];
        if (!addOn)
            continue;
        attach(addOn, true, false, false, nullptr, nullptr);
        addOns.push_back(addOn);
        // A mark list shorter than the add-on list leaves the rest without marks.
        if (index < marks.size() && marks[index])
            addOnMarks.push_back(marks[index]);
    }
}

// Lets the items go with the ship's speed and an outward push, then empties the list. The items
// are not deleted here; they get an expiry time. The list must hold no null, which the attach
// methods ensure.
void UnitHuman::releaseItems(std::vector<Item*>& items)
{
    Ogre::Vector3 from;
    getPosition(from);
    const Ogre::Vector3 velocity = getLinearVelocity();
    for (Item* item : items)
    {
        item->detachFromOwners();
        playSound(releaseSound, 0.07f);
        // An item that is fully transparent gets no speed or push, but it still expires.
        if (item->getBodyAlpha() > 0.0f)
        {
            Ogre::Vector3 position;
            Ogre::Quaternion orientation;
            item->getPosition(position);
            item->getOrientation(orientation);
            // Starting from the ship's own speed makes the push act relative to the ship.
            item->setLinearVelocity(velocity);
            // The push is applied at a point off the item's centre along its own z axis, one z
            // scale away, so the item usually starts to tumble as it drifts off.
            const Ogre::Vector3 point = position + orientation * Ogre::Vector3(0.0f, 0.0f, item->getScale().z);
            const Ogre::Vector3 push = (point - from).normalisedCopy() * (releasePushFactor * item->getMass());
            item->applyImpulse(push, point - position);
        }
        item->setExpiry(releaseExpirySeconds);
    }
    items.clear();
}

void UnitHuman::releaseGasBottles()
{
    // Use has to stop before the release, because releaseItems empties the list that this call
    // walks through.
    stopUsingGasBottles();
    releaseItems(gasBottles);
}

void UnitHuman::releaseAddOns()
{
    stopUsingAddOns();
    releaseItems(addOns);
    // The marks are only forgotten here; unlike the add-ons they are neither pushed nor given an
    // expiry.
    addOnMarks.clear();
}

void UnitHuman::flashItems(std::vector<Item*>& items)
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    const Ogre::ColourValue colour = session ? session->secondColour : Ogre::ColourValue::White;
    HighlightAnimator* animator = Singleton<HighlightAnimator>::instance;
    for (Item* item : items)
    {
        // Gauges also get their counter text updated and their start of use cleared; other items
        // just flash.
        if (ItemGauge* gauge = gaugeOf(item))
        {
            gauge->updateCounterText(1.0f);
            gauge->useStart = 0;
        }
        if (animator)
            animator->appendElementEffect(HighlightEffect::Flash, item, colour);
    }
}

void UnitHuman::flashGasBottles()
{
    flashItems(gasBottles);
}

void UnitHuman::flashAddOns()
{
    flashItems(addOns);
}

namespace
{
// An empty list counts as idle, and so do items without a gauge.
bool allIdle(const std::vector<Item*>& items)
{
    return std::none_of(items.begin(), items.end(), [](Item* item) {
        const ItemGauge* gauge = gaugeOf(item);
        return gauge && gauge->inUse;
    });
}

// Items that are not gauges are passed over, so a mixed list is allowed.
void setUse(const std::vector<Item*>& items, bool flag)
{
    for (Item* item : items)
        if (ItemGauge* gauge = gaugeOf(item))
            gauge->setInUse(flag);
}
}

bool UnitHuman::areGasBottlesIdle() const
{
    return allIdle(gasBottles);
}

void UnitHuman::startUsingGasBottles()
{
    setUse(gasBottles, true);
}

void UnitHuman::stopUsingGasBottles()
{
    // With no bottles attached this does nothing, so the release methods can call it freely.
    setUse(gasBottles, false);
}

bool UnitHuman::areAddOnsIdle() const
{
    return allIdle(addOns);
}

void UnitHuman::startUsingAddOns()
{
    setUse(addOns, true);
}

// Ends the use but keeps the add-ons attached; releaseAddOns calls this first and then lets them
// go.
void UnitHuman::stopUsingAddOns()
{
    setUse(addOns, false);
}

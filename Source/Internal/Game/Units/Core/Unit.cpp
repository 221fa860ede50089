/*
 * Adds to Compound the state that a player's or computer's unit carries: braking, invulnerability,
 * activity levels, a held object and its spawn record. resetUnitState() brings these back to their
 * start and is shared by the constructor and reset(), which finishMaterialising() also goes
 * through. update() runs the timers while the unit lives. applyHit() compares the life before and
 * after the base class's hit, and reportLifeChange() and reportDeath() turn the difference into
 * HUD texts, drops and goal notices. onContact() settles overlaps during materialising, contact
 * damage and the contact effect of type 9.
 */
#include "Game/Units/Core/Unit.h"

#include "Game/Presentation/HudManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Items/Item.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Scene/CameraRig.h"

#include <algorithm>

namespace
{
constexpr float brakingDamping = 0.75f;
// Game time between two armour drops of dungeon bosses.
constexpr uint32_t armourDropIntervalMs = 1800000;

// The structure flag, not the class, decides this; it governs activity, life reports, the boss
// sound in destroy() and the population notice.
bool isComputerUnit(const Element& element)
{
    return element.isStructureEnabled();
}
}

Unit::Unit(Player* owner, const std::string& path, const Ogre::Vector3* position,
           const Ogre::Quaternion* orientation)
    : Compound(owner, path, position, orientation)
{
    XmlDocument document;
    if (XmlElement* root = XmlFile::loadRoot(&document, path, nullptr))
    {
        if (root->value() != "COMPOUND")
            logFileLine(root, "the unit file's root is \"" + root->value() + "\", not \"COMPOUND\"; it is read as a unit");
        // A wrong root name is merely logged and the state is still set up; this is skipped when
        // no root could be loaded.
        resetUnitState();
        spawnKind = 0;
    }
    // The negated comparison below also catches a maximum life that is not a number.
    Component* main = getMainHull();
    // A unit without life is dead from the start and takes no hit: said with the file, and kept
    // as the file gives it (the tests build lifeless ships so on purpose).
    if (main && !(main->getMaximumLife() > 0.0f))
        logSourceLine(path, "the main hull's \"ObjectMaximumLife\" " + std::to_string(main->getMaximumLife()) +
                                " gives the unit no life: it is dead from the start");
}

Unit::~Unit() = default;

// The base class goes first because resetUnitState() looks at the simulation and contact state
// that is in force after it.
void Unit::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Compound::reset(newOwner, position, orientation);
    resetUnitState();
}

void Unit::resetUnitState()
{
    stopBraking();
    targetable = true;
    stopInvulnerability();
    holding = false;
    // Cleared directly, since releaseObject() ends the hold but leaves this pointer set.
    heldObject = nullptr;
    if (isSimulationDisabled())
        enableSimulation(isUnitOrProjectile());
    if (!hasContactResponse())
        clearCollisionFlags();
    activity = thrustActivity = fireActivity = contactDamage = 0.0f;
    // Both spawn fields are lost on any reset, so whoever needs them must read them before it.
    spawnKind = 0;
    spawnRequest = nullptr;
    lastLinearVelocity = Ogre::Vector3::ZERO;
}

void Unit::update()
{
    Compound::update();
    if (isDead())
        return;
    updateActivity();
    // An end time of 0 means braking without a limit, which lasts until stopBraking() or a new
    // dampMotion().
    if (braking && brakingEndTime != 0 && GameClock::currentGameMs() > brakingEndTime)
        stopBraking();
    // A duration of 0 never enters this block, so such invulnerability lasts until it is stopped
    // explicitly. Timed protection counts logic steps and does not run on while the unit is dead,
    // as update() has returned by then.
    if (invulnerable && invulnerabilityDuration > 0.0f && invulnerabilityElapsed < invulnerabilityDuration)
    {
        const GameClock* clock = Singleton<GameClock>::instance;
        invulnerabilityElapsed += clock ? clock->logicStepSeconds : 0.0f;
        if (invulnerabilityElapsed >= invulnerabilityDuration)
        {
            invulnerabilityElapsed = invulnerabilityDuration;
            stopInvulnerability();
        }
    }
    // Stored last, so until the next update it holds the velocity this one ended with.
    lastLinearVelocity = getLinearVelocity();
}

void Unit::updateVisuals()
{
    Compound::updateVisuals();
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && clock->logicStep && !isDead())
        validateHeldObject();
}

void Unit::updateActivity()
{
    if (isComputerUnit(*this))
    {
        activity = 1.0f;
        return;
    }
    // Movement fades out over one second: 0.25 seconds after the stamp it gives 0.75.
    thrustActivity = std::clamp(1.0f - secondsSinceMovementStamp(), 0.0f, 1.0f);
    // Firing fades over ten seconds, so 4 seconds after the last shot give 0.6; without an active
    // weapon it is 0 at once.
    fireActivity = hasActiveWeapon() ? std::clamp(1.0f - 0.1f * getSecondsSinceLastShot(), 0.0f, 1.0f) : 0.0f;
    const float target = std::max(fireActivity, thrustActivity);
    if (target == activity)
        return;
    const GameClock* clock = Singleton<GameClock>::instance;
    const float step = clock ? clock->gameDeltaSeconds : 0.0f;
    // The level moves towards its target by at most the game time passed, so 0.2 to 1.0 takes 0.8
    // seconds. The min() and max() stop it exactly on the target, which the equality test above
    // relies on.
    activity = target > activity ? std::min(target, activity + step) : std::max(target, activity - step);
}

// Second half of letting go: after releaseObject() the pointer stays until the track of the human
// player's camera handler 0 is no longer busy. A missing rig or handler counts as not busy; for an
// owner that is not human the pointer is left alone.
void Unit::validateHeldObject()
{
    if (!heldObject || holding || !owner)
        return;
    HumanPlayer* human = owner->asHumanPlayer();
    if (!human)
        return;
    const CameraRig* rig = human->getCameraRig();
    CameraHandler* rolling = rig ? rig->getHandler(0) : nullptr;
    if (!rolling || !rolling->isTrackBusy())
        heldObject = nullptr;
}

// Call this after any reset, which clears both values. materialise() resets a destroyed unit, so a
// record set before that call would be lost; finishMaterialising() is where it is used.
void Unit::setPopulationSpawn(int kind, SpawnRequest* request)
{
    spawnKind = kind;
    spawnRequest = request;
}

// Starting again replaces the old duration and restarts the count. With 0 seconds there is no time
// limit.
void Unit::startInvulnerability(float seconds)
{
    invulnerable = true;
    invulnerabilityDuration = seconds;
    invulnerabilityElapsed = 0.0f;
}

void Unit::stopInvulnerability()
{
    invulnerable = false;
    invulnerabilityDuration = 0.0f;
    invulnerabilityElapsed = 0.0f;
}

// The elapsed time is copied as well, so the protection is not renewed: 5 seconds with 2 elapsed
// leave 3 here too.
void Unit::copyInvulnerability(const Unit& other)
{
    invulnerable = other.invulnerable;
    invulnerabilityDuration = other.invulnerabilityDuration;
    invulnerabilityElapsed = other.invulnerabilityElapsed;
}

void Unit::dampMotion(float seconds)
{
    braking = true;
    setLinearDamping(brakingDamping);
    // 0 is kept as the mark for no end; 1.5 seconds become 1500 ms after the current game time.
    brakingEndTime = seconds == 0.0f ? 0 : GameClock::currentGameMs() + static_cast<uint32_t>(seconds * 1000.0f);
}

void Unit::stopBraking()
{
    applyDamping();
    braking = false;
}

// Braking has no end while attached; onDetached() replaces it with one that runs out after a
// second.
void Unit::onAttached()
{
    resetWeaponry();
    dampMotion(0.0f);
}

void Unit::onDetached()
{
    dampMotion(1.0f);
}

void Unit::flash(bool useOwnerColour)
{
    HighlightAnimator* animator = Singleton<HighlightAnimator>::instance;
    if (!animator)
        return;
    // Opaque black is the flash when the owner's colour is not wanted or there is no owner.
    Ogre::ColourValue flashColour(0.0f, 0.0f, 0.0f, 1.0f);
    if (useOwnerColour && owner)
        flashColour = Ogre::ColourValue(owner->colour[0], owner->colour[1], owner->colour[2], owner->colour[3]);
    animator->appendElementEffect(HighlightEffect::ColourFlash, this, flashColour);
}

// The first object wins: further calls are ignored until the hold is released.
void Unit::holdObject(Element* object)
{
    if (holding)
        return;
    holding = true;
    heldObject = object;
}

// The argument is not looked at, so any object passed ends the current hold. heldObject stays set
// for validateHeldObject() to clear.
void Unit::releaseObject(Element*)
{
    if (holding && heldObject)
        holding = false;
}

// A unit that already has a planet field keeps it; entering a second one changes nothing.
void Unit::enterPlanetField(Element* planet)
{
    if (!planetField)
        planetField = planet;
}

float Unit::applyHit(Element* source, float amount, btCollisionShape* part, const Ogre::ColourValue* hitColour,
                     int mode)
{
    // Life must be read before the base class applies the hit, as the reports depend on the
    // crossing and not on the amount dealt.
    const float lifeBefore = getLife();
    const float dealt = Compound::applyHit(source, amount, part, hitColour, mode);
    reportLifeChange(lifeBefore);
    return dealt;
}

void Unit::reportLifeChange(float lifeBefore)
{
    const float maximum = getMaximumLife();
    const bool computer = isComputerUnit(*this);
    // Armed only from half life upwards, so the texts come with the hit that crosses it: of 1000,
    // a hit from 520 to 480 reports and the next from 480 to 300 does not. The test on maximum
    // also guards the division.
    const bool halfLifeArmed = computer && getUnitType() == 16 && maximum != 0.0f && lifeBefore / maximum >= 0.5f;
    const float life = getLife();
    if (halfLifeArmed && life / maximum < 0.5f)
        if (HudManager* hud = Singleton<HudManager>::instance)
        {
            const GameLanguage* language = Singleton<GameLanguage>::instance;
            for (int text : {196, 197, 198})
                hud->appendTicker(language ? language->getText(text) : Ogre::UTFString());
        }
    const SessionManager* session = Singleton<SessionManager>::instance;
    // Needing life before the hit keeps further hits on a dead unit from reporting the death
    // again.
    if (lifeBefore > 0.0f && life == 0.0f && computer && session && session->inPlay)
        reportDeath();
}

// The boss, owner and type checks are independent, so one death can send several notices.
// reportLifeChange() calls this only with a session present, which case 25 relies on.
void Unit::reportDeath()
{
    SessionManager* session = Singleton<SessionManager>::instance;
    GoalManager* goals = Singleton<GoalManager>::instance;
    const int type = getUnitType();
    auto complete = [goals](int notice) {
        if (goals)
            goals->completeMissionStep(notice);
    };

    const TotemManager* totems = Singleton<TotemManager>::instance;
    if (totems && type == totems->getCurrentBossType())
    {
        if (ItemManager* items = Singleton<ItemManager>::instance)
        {
            const uint32_t now = GameClock::currentGameMs();
            // A stamp of 0 means no drop so far. The stamp lives in the item manager, so the 30
            // minutes of game time are shared by all bosses and not counted per unit; the unsigned
            // difference stays right if the clock wraps.
            if (items->armourDropStamp == 0 || now - items->armourDropStamp > armourDropIntervalMs)
            {
                items->armourDropStamp = now;
                Ogre::Vector3 position;
                Ogre::Quaternion orientation;
                getPosition(position);
                getOrientation(orientation);
                // The last item is fetched straight after the creation, before another could take
                // its place, and is given a spin of 20 to 25 about a random axis.
                if (items->createItem(session ? session->player : nullptr, 5, &position, &orientation, 0, true))
                    if (Element* drop = items->getLastItem())
                    {
                        RandomGenerator& random = RandomGenerator::shared();
                        const Ogre::Vector3 axis = random.randomDirection();
                        drop->setAngularVelocity(axis * random.uniform(20.0f, 25.0f));
                    }
            }
        }
        complete(15);
        if (goals)
            goals->onSecondaryLevelExit();
    }
    // This is about the owner of the unit that died, not about who killed it.
    if (session && owner && owner == session->player)
    {
        complete(14);
        if (goals)
            ++goals->AllTimeAIPwnagesCounter;
    }
    if (!goals)
        return;
    switch (type)
    {
    case 25:
        if (session->checkModeFlags())
        {
            complete(1000);
            goals->onBossDefeated(25);
        }
        else
        {
            complete(21);
            goals->onFinalBossDefeated();
        }
        break;
    // Reported under number 25, just as type 25 is when the mode flags are set.
    case 15:
        complete(1000);
        goals->onBossDefeated(25);
        break;
    case 5:
        goals->onEvent(1001);
        break;
    case 6:
        goals->onEvent(1002);
        break;
    case 18:
        goals->onEvent(1003);
        break;
    case 19:
        goals->onEvent(1004);
        break;
    case 16:
        complete(38);
        goals->onTrialBossDefeated();
        break;
    default:
        break;
    }
}

int Unit::onContact(btCollisionShape* ownPart, ContactElement* otherContact, btCollisionShape* otherPart,
                    const Ogre::Vector3& point)
{
    Component* part = findHull(ownPart);
    if (!part)
        return 1;
    // A part belonging to another element is offered to that element first. A nonzero answer
    // settles the contact; on 0 the unit goes on with its own handling.
    Element* partOwner = static_cast<Element*>(part->getOwner());
    if (partOwner && partOwner != this && partOwner->onContact(ownPart, otherContact, otherPart, point))
        return 1;
    Element* other = dynamic_cast<Element*>(otherContact);
    if (!other)
        return 1;
    // The place where this unit is appearing is occupied by something solid. An ordinary unit
    // gives way and vanishes. A boss holds its place against another materialising boss, which
    // vanishes, and destroys asteroids and units that are not human; before anything else that is
    // already there, such as a human unit, it vanishes itself.
    if (isMaterialising() && other->isSolid() && (other->hasContactResponse() || other->isMaterialising()))
    {
        // Touching its own parts must not make the unit vanish.
        if (other == this)
            return 0;
        UnitAI* self = asUnitAI();
        if (self && self->isBoss())
        {
            if (other->isMaterialising())
            {
                UnitAI* otherAI = other->asUnitAI();
                if (otherAI && otherAI->isBoss())
                    other->vanishNow();
            }
            else if (other->asAsteroid() || (other->asUnit() && !other->asUnitHuman()))
                other->destroyAfter(0.0f);
            else
                vanishNow();
            return 0;
        }
        vanishNow();
        return 0;
    }
    if (!other->hasContactResponse())
        return 0;
    const int type = getUnitType();
    UnitAI* self = asUnitAI();
    // State 2 is good for one hit: the damage is zeroed and the agent goes to state 1, so the next
    // contact deals nothing. Type 9 touching a human unit is left out and stays in state 2.
    if (self && type != -1 && self->getAgent() && self->getAgent()->state == 2 &&
        !(type == 9 && other->asUnitHuman()))
    {
        other->applyHit(this, contactDamage, otherPart, nullptr, 0);
        setContactDamage(0.0f);
        self->getAgent()->state = 1;
        if (type == 9)
            if (SoundManager* sound = Singleton<SoundManager>::instance)
                sound->playEffect(120, point, 1.0f);
    }
    // Does not depend on the agent's state: a type 9 unit sets off the effect on touching anything
    // but another type 9.
    if (type == 9 && !(other->asUnit() && other->asUnit()->getUnitType() == 9))
        if (AffectorManager* affectors = Singleton<AffectorManager>::instance)
        {
            const float size = getMeanScale();
            const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
            AffectorRequest request;
            request.requester = this;
            request.type = 1;
            // The request holds addresses of the caller's point and of a local, which are valid
            // only until this function returns.
            request.position = &point;
            request.orientation = &identity;
            request.startScale = size;
            // Power grows with the unit: a mean scale of 2 gives power 6.
            request.power = 3.0f * size;
            request.colour = &colour;
            affectors->createAffector(request);
        }
    return 1;
}

void Unit::destroy(bool withEffects)
{
    // Asked before the base class runs, so destroying a boss that is already destroyed does not
    // play the sound again.
    if (!isDestroyed() && withEffects && isComputerUnit(*this))
        if (UnitAI* self = asUnitAI())
            if (self->isBoss())
                if (SoundManager* sound = Singleton<SoundManager>::instance)
                    sound->playEffect(66, Ogre::Vector3::ZERO, 1.0f);
    Compound::destroy(withEffects);
}

void Unit::materialise(const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    // A destroyed unit is used again: it gets its starting state back under the same owner before
    // it appears.
    if (isDestroyed())
        reset(owner, &position, &orientation);
    Compound::materialise(position, orientation);
}

void Unit::finishMaterialising()
{
    // Has to come before the reset below, which clears spawnKind and spawnRequest.
    if (isComputerUnit(*this) && spawnKind == 1)
        if (PopulationController* population = Singleton<PopulationController>::instance)
            population->onUnitRemoved(this, spawnRequest);
    Element::finishMaterialising();
    // The reset would cut short a scale growth started at the placement (a launched unit grows
    // from its launcher's initial to its final scale): the growth goes on where it stands.
    const bool growing = scaleSeconds > 0.0f;
    const Ogre::Vector3 growthFrom = scaleFrom;
    const Ogre::Vector3 growthTo = scaleTo;
    const float growthSeconds = scaleSeconds;
    const uint32_t growthStart = scaleStart;
    reset(owner, nullptr, nullptr);
    if (growing)
    {
        scaleFrom = growthFrom;
        scaleTo = growthTo;
        scaleSeconds = growthSeconds;
        scaleStart = growthStart;
    }
    fadeAlpha(0.0f, 1.0f, 1.0f);
}

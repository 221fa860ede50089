// The human unit's HUD pieces: meshes beside the ship that guide, aim and show the lock-on, the
// nearest armed foe and the beam gauges; built at set-up, placed, turned, scaled and faded every
// rendered frame. Their visibility is carried by alpha alone (0 hides a piece).

#include "Game/Units/Core/UnitHuman.h"

#include "Game/Presentation/HudManager.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsHuman.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/Units/Weapons/Weapon.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/GateManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/RollingCameraHandler.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Physics/PhysicalObject.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreMath.h>

#include <algorithm>
#include <cmath>

namespace
{
// Both the building scale and the scale resetPiece restores, so the two uses must stay the same.
constexpr float crosshairScale = 0.4f;
constexpr float pointerAlpha = 0.6f;
constexpr float pointerRoll = -0.5f;    // radians per second
constexpr float rhombusRoll = 3.0f;     // radians per second
constexpr float particleSpeed = 16.0f;  // units per second towards the ship
constexpr float pulseGrowth = 6.0f;
constexpr float pulseShrink = 2.0f;
constexpr int pulseBeats = 4;
constexpr float nearAhead = 10.0f;
constexpr float nearUp = 1.4f;
constexpr float aimDistance = 10000.0f;
// The float machine epsilon: below it a ray counts as lying in the plane, because dividing by so
// small a number would throw the projected point far away.
constexpr float parallelLimit = 1.1920929e-7f;
constexpr float missileCrosshairAngle = 0.17453292f; // 10 degrees
constexpr int farLayer = 3;
constexpr int nearLayer = 4;
// The foe pointer hangs this far under the ship in the chase view: there the camera behind and
// above sees it beside the ship, never in front of the camera or behind the hull.
constexpr float foeBelow = 1.8f;

// Seconds the game world advances in this rendered frame. With a time scale of 0, or without a
// clock, it is 0 and the rolls, fades and particle runs stand still.
float frameTime()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->renderStepSeconds * clock->timeScale : 0.0f;
}

// A piece with a parent takes its position relative to that parent and moves with it; one without
// a parent has to be placed in the world by the update methods.
std::unique_ptr<ModelObject> makePiece(const char* mesh, float scale, ModelObject* parent,
                                       const Ogre::Vector3& position)
{
    return std::make_unique<ModelObject>(mesh, Ogre::Vector3(scale), parent, position, Ogre::Quaternion::IDENTITY);
}

// Alpha changes touch the materials: only a different value is applied.
void fade(ModelObject* piece, float alpha)
{
    // Null is accepted, so callers can pass pieces that were never built. The exact comparison is
    // enough because the usual case is the same value handed in again on the next frame.
    if (piece && piece->getAlpha() != alpha)
        piece->setAlpha(alpha);
}

// What a piece gets back at a reset: its highlights ended, its colours and building scale
// restored, and hidden.
void resetPiece(ModelObject* piece, float scale)
{
    if (!piece)
        return;
    // Effects end before the colours are restored, since a highlight still in progress could
    // otherwise write over the restored values.
    if (HighlightAnimator* animator = Singleton<HighlightAnimator>::instance)
        animator->finishObjectEffects(piece);
    piece->restoreColours();
    piece->setLocalScale(Ogre::Vector3(scale));
    // The alpha comes last and is written without a comparison, so the piece ends up hidden
    // whatever the restored colours carry.
    piece->setAlpha(0.0f);
}

// The rotation that turns the piece's Z axis onto the direction, applied on top of its pose.
void pointAlong(ModelObject& piece, const Ogre::Vector3& direction)
{
    // A zero vector has no direction, so the piece keeps the pose it has.
    if (direction.isZeroLength())
        return;
    const Ogre::Quaternion current = piece.getNodeOrientation();
    const Ogre::Vector3 axis = current * Ogre::Vector3::UNIT_Z;
    // The turn is applied to the present pose and not to a fresh one, so a roll the piece has
    // gathered about its own axis survives. UNIT_Y is the axis to turn about when the piece points
    // exactly the opposite way, where the shortest rotation is not defined.
    piece.setNodeOrientation(axis.getRotationTo(direction.normalisedCopy(), Ogre::Vector3::UNIT_Y) * current);
}

Ogre::Vector3 positionOf(const Element& element)
{
    Ogre::Vector3 position;
    element.getPosition(position);
    return position;
}
}

// Builds each group of pieces whose flag is set at the time of the call. compassShown can be
// switched on later through setCompassActive without building anything, which is why the other
// methods test the pointer to the piece as well as the flag.
void UnitHuman::buildHud()
{
    ModelObject* hull = getMainHull();
    const Ogre::Vector3 origin = Ogre::Vector3::ZERO;
    const Ogre::Vector3 nose(0.0f, 0.0f, 1.0f);
    if (compassShown)
    {
        pointer = makePiece("compasspointer.mesh", 1.0f, nullptr, origin);
        aimCrosshair = makePiece("compasscrosshair3.mesh", crosshairScale, nullptr, origin);
        crosshairFour = makePiece("compasscrosshair4.mesh", crosshairScale, nullptr, origin);
        weaponCrosshair = makePiece("compasscrosshair2.mesh", crosshairScale, nullptr, origin);
        // Cross and rhombus are children of the hull, one unit along its nose, so they follow the
        // ship without being placed each frame.
        cross = makePiece("compasscross.mesh", 1.0f, hull, nose);
        rhombus = makePiece("compassrhombus.mesh", 1.0f, hull, nose);
        rhombus->setRenderLayer(nearLayer, true);
        // One mark per slot of the target lock, in slot order: updateLockMarksOn pairs lockMarks
        // and slotTargets by index. Without a lock there are no marks.
        const unsigned slots = targetLock ? targetLock->getSlotCount() : 0;
        for (unsigned slot = 0; slot < slots; ++slot)
        {
            lockMarks.push_back(makePiece("compasslock.mesh", 1.0f, nullptr, origin));
            // A lock mark sits on its target: drawn on top, so that the ship in front of a
            // target straight ahead does not hide it.
            lockMarks.back()->setRenderLayer(nearLayer, false);
            lockMarks.back()->setAlpha(0.0f);
        }
        RandomGenerator& random = RandomGenerator::shared();
        for (int index = 0; index < particleCount; ++index)
        {
            Ogre::Vector3 direction(random.uniform(-1.0f, 1.0f), random.uniform(-1.0f, 1.0f),
                                    random.uniform(-1.0f, 1.0f));
            // The zero vector cannot be normalised. If it is drawn, the particle starts at the
            // ship's centre, and its first step in updateParticles sends it to the outer shell.
            if (!direction.isZeroLength())
                direction.normalise();
            // Start distances are spread between the inner and the outer radius so that the
            // particles do not arrive together: a draw of 0.5 gives 2.375 + 2.375 * 0.5 = 3.5625.
            const float length = particleInner + particleInner * random.uniform(0.0f, 1.0f);
            particles.push_back(makePiece("compassparticle.mesh", 1.0f, hull, direction * length));
        }
    }
    if (foePointerShown)
        for (auto& piece : foePieces)
        {
            piece = makePiece("foepointer.mesh", 1.0f, nullptr, origin);
            piece->setAlpha(0.0f);
        }
    // The needles are children of the hull with their origin on the ring's, so a rotation of the
    // node alone moves a needle round the dial.
    if (gaugesShown)
    {
        gaugeRing = makePiece("gaugering.mesh", 1.0f, hull, origin);
        gaugeArrow = makePiece("gaugearrow.mesh", 1.0f, hull, origin);
        gaugeClip = makePiece("gaugeclip.mesh", 1.0f, hull, origin);
        for (ModelObject* piece : {gaugeRing.get(), gaugeArrow.get(), gaugeClip.get()})
            piece->setAlpha(0.0f);
    }
    if (bubbleShown)
    {
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
        getPosition(position);
        getOrientation(orientation);
        // The bubble is a physical object with its own world pose, taken from the ship at this
        // moment, and a thousandth of the ship's mass.
        bubble = std::make_unique<PhysicalObject>("bubble.mesh", getScale(), position, orientation, "SPHEROID",
                                                  0.001f * getMass());
        bubble->setAlpha(0.0f);
        // Nothing here attaches the bubble: its body stays out of the world so that it never
        // touches the ship it surrounds.
        bubble->disableSimulation();
    }
}

// Each scale given here has to match the one in buildHud. Pieces that were not built are null and
// are passed over, so this works for any combination of flags.
void UnitHuman::resetHud()
{
    resetPiece(pointer.get(), 1.0f);
    resetPiece(aimCrosshair.get(), crosshairScale);
    resetPiece(crosshairFour.get(), crosshairScale);
    resetPiece(weaponCrosshair.get(), crosshairScale);
    resetPiece(cross.get(), 1.0f);
    resetPiece(rhombus.get(), 1.0f);
    for (auto& mark : lockMarks)
        resetPiece(mark.get(), 1.0f);
    for (auto& particle : particles)
        resetPiece(particle.get(), 1.0f);
    for (auto& piece : foePieces)
        resetPiece(piece.get(), 1.0f);
    foePieceA = true;
    // The foes are forgotten along with the fades, so the next updateFoePointer starts from no foe
    // and fades in whatever it finds.
    foes = {nullptr, nullptr};
    // No layer that placeFarOrNear asks for is -1 (it uses 3, 4 and -4), so the next placement
    // applies the render layer again.
    placedLayers = {-1, -1, -1};
    for (ModelObject* piece : {gaugeRing.get(), gaugeArrow.get(), gaugeClip.get()})
        resetPiece(piece, 1.0f);
    // This clears gaugesVisible, not gaugesShown. The latter is left alone and still says that the
    // ship has gauges; the former must be set again before they can be seen.
    setGaugesShown(false);
    pointerGuiding = false;
}

// Hiding: every piece that still shows is faded out (each piece on its own, so that a piece that
// showed while another was already hidden does not stay on screen).
void UnitHuman::hideCompass()
{
    for (ModelObject* piece : {pointer.get(), aimCrosshair.get(), crosshairFour.get(), weaponCrosshair.get(),
                               cross.get(), rhombus.get()})
        fade(piece, 0.0f);
    for (auto& mark : lockMarks)
        fade(mark.get(), 0.0f);
    for (auto& particle : particles)
        fade(particle.get(), 0.0f);
    pointerGuiding = false;
}

void UnitHuman::hideFoePointer()
{
    for (auto& piece : foePieces)
        fade(piece.get(), 0.0f);
}

void UnitHuman::hideGauges()
{
    for (ModelObject* piece : {gaugeRing.get(), gaugeArrow.get(), gaugeClip.get()})
        fade(piece, 0.0f);
}

// Returns the handler the player is looking through, or null for a ship without a human player or
// camera rig. In that case index is not written, so callers set it to 0 beforehand.
CameraHandler* UnitHuman::cameraHandler(int* index) const
{
    HumanPlayer* human = owner ? owner->asHumanPlayer() : nullptr;
    CameraRig* rig = human ? human->getCameraRig() : nullptr;
    if (!rig)
        return nullptr;
    if (index)
        *index = rig->currentIndex;
    return rig->getCurrentHandler();
}

int UnitHuman::viewMode() const
{
    HumanPlayer* human = owner ? owner->asHumanPlayer() : nullptr;
    CameraRig* rig = human ? human->getCameraRig() : nullptr;
    // The view is read from handler 0 even while another handler is current; code that needs to
    // know which one is current asks cameraHandler for the index. Without a rig the far view, 0,
    // is assumed.
    const CameraHandler* first = rig ? rig->getHandler(0) : nullptr;
    return first ? first->viewKind : 0;
}

// With the ship at the origin, facing Z with Y up, the near views put a piece at (0, 1.4, 10). The
// far view puts it at the origin, or at (0, -1.8, 0) when it is on top. Only position and layer
// change here; the orientation is the caller's.
void UnitHuman::placeFarOrNear(ModelObject& piece, int mode, int& layer, bool onTop)
{
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    getPosition(position);
    getOrientation(orientation);
    // A render-layer change touches every material of the piece: only a new layer is applied.
    // A piece on top is drawn after the world without the depth test, so that neither the ship
    // nor anything else hides it; its placed layer is kept negative to tell it apart.
    const int wanted = onTop ? -nearLayer : mode == 0 ? farLayer : nearLayer;
    // A piece on top wants -4 in each view, so changing the view does not touch its materials
    // again, while a piece with the depth test changes between 3 and 4.
    if (layer != wanted)
    {
        piece.setRenderLayer(onTop ? nearLayer : wanted, !onTop);
        layer = wanted;
    }
    const Ogre::Vector3 forward = (orientation * Ogre::Vector3::UNIT_Z).normalisedCopy();
    const Ogre::Vector3 up = (orientation * Ogre::Vector3::UNIT_Y).normalisedCopy();
    if (mode == 0)
        piece.setNodePosition(onTop ? position - foeBelow * up : position);
    else
        piece.setNodePosition(position + nearAhead * forward + nearUp * up);
}

// One beat grows from 1 to 2 in a sixth of a second and shrinks back in half a second, so four
// beats last about 2.7 seconds. The scale reached here is multiplied into the pointer's size by
// updateCompass.
void UnitHuman::stepPointerPulse(float frameSeconds)
{
    if (!pointerPulseActive)
        return;
    // Growing from exactly 1 with no beat counted is the state a new pulse starts in, and it
    // sounds the first beat. Later beats are sounded below, when the one before them ends.
    if (pointerPulseGrowing && pointerPulseScale == 1.0f && pointerPulseCount == 0)
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playEffect(errorSound, Ogre::Vector3::ZERO, 1.0f);
    const float rate = pointerPulseGrowing ? pulseGrowth : -pulseShrink;
    // The clamp yields exactly 1 or 2 at the ends, which is what makes the equality tests on the
    // scale dependable. An overshoot in a long frame is cut off and not carried into the next
    // phase.
    pointerPulseScale = std::clamp(pointerPulseScale + frameSeconds * rate, 1.0f, 2.0f);
    if (pointerPulseGrowing && pointerPulseScale == 2.0f)
        pointerPulseGrowing = false;
    else if (!pointerPulseGrowing && pointerPulseScale == 1.0f)
    {
        ++pointerPulseCount;
        pointerPulseGrowing = true;
        // The fourth beat ends the pulse without a sound and leaves the scale at 1, so the pointer
        // stays at its normal size.
        if (pointerPulseCount >= pulseBeats)
            pointerPulseActive = false;
        else if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playEffect(errorSound, Ogre::Vector3::ZERO, 1.0f);
    }
}

// The return value is true just for a gate; an open mission and the boss's place return false with
// target filled in. A false result is therefore no sign that there is nothing to point at, and
// updateCompass asks for the open mission and bossMark separately.
bool UnitHuman::findGuidanceTarget(Ogre::Vector3& target, bool& bossMark) const
{
    bossMark = false;
    const Game* game = Singleton<Game>::instance;
    const GoalManager* goals = Singleton<GoalManager>::instance;
    if (game && game->currentStateId == 34)
    {
        target = goals ? goals->targetPosition : Ogre::Vector3::ZERO;
        return false;
    }
    const MissionRecord* record = goals ? goals->missionManager.getCurrentRecord() : nullptr;
    // The mission's place is written first as the fallback: the returns below that find no gate
    // leave it in target.
    target = record ? record->worldPosition : Ogre::Vector3::ZERO;
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const GateManager* gates = Singleton<GateManager>::instance;
    // Writes target only when there is a gate, so a failed search does not spoil the position
    // already stored there.
    const auto take = [&target](const Gate* gate) {
        if (!gate)
            return false;
        gate->getPosition(target);
        return true;
    };
    // On these levels the exit gate is the goal even while a mission is open, so this test has to
    // come before the one for open missions.
    if (catalogue && (catalogue->isCurrentLevelSecondary() || catalogue->isCurrentLevelOneiric()))
        return gates && take(gates->findExitGate());
    // target already holds the position of the current record, or zero without one.
    if (goals && goals->hasOpenMission())
        return false;
    if (catalogue && catalogue->isCurrentAreaLimbus() && catalogue->isAllComplete())
    {
        target = goals ? goals->getTrialBossPosition() : target;
        bossMark = true;
        return false;
    }
    if (!gates)
        return false;
    // Outside the limbus the gate being presented comes first; the open gate otherwise.
    const bool limbus = catalogue && catalogue->isCurrentAreaLimbus();
    // The limbus skips the pending gate and goes straight to findCompassGate. If neither gives a
    // gate, the exit gate is the last choice.
    Gate* gate = !limbus && gates->pendingGate ? gates->pendingGate : gates->findCompassGate();
    if (take(gate))
        return true;
    return take(gates->findExitGate());
}

void UnitHuman::updateCompass()
{
    const float seconds = frameTime();
    // A ship on show has its lock marks turned to the scene's first camera rig, as the rig of a
    // player is not used for it. This comes before the test of compassShown, so the marks are
    // updated with the compass off too.
    if (showcase)
    {
        GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
        Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
        CameraRig* rig = scene ? scene->getFirstCameraRig() : nullptr;
        updateLockMarksOn(seconds, rig ? rig->getCurrentHandler() : nullptr);
        return;
    }
    if (!compassShown || !pointer)
        return;
    if (!inputEnabled)
    {
        hideCompass();
        return;
    }
    // The pulse is stepped before the pointer is scaled below, so the new scale shows in the same
    // frame. While input is disabled the pulse is not stepped and waits where it was.
    stepPointerPulse(seconds);
    const int mode = viewMode();
    placeFarOrNear(*pointer, mode, placedLayers[0]);

    const Ogre::Vector3 position = positionOf(*this);
    Ogre::Vector3 target;
    bool bossMark = false;
    const bool gateFound = findGuidanceTarget(target, bossMark);
    // The direction is measured from the ship's centre, not from the pointer's place, which in the
    // near views lies ahead of and above it. Aiming first and rolling afterwards lets the roll
    // turn about the new axis.
    pointAlong(*pointer, target - position);
    pointer->roll(pointerRoll * seconds);

    int handlerIndex = 0;
    const CameraHandler* camera = cameraHandler(&handlerIndex);
    const float q = camera ? position.squaredDistance(camera->position) : 0.0f;
    const GoalManager* goals = Singleton<GoalManager>::instance;
    // guidanceShown is the master switch; besides it there must be an open mission, the boss's
    // place or a gate.
    pointerGuiding = guidanceShown && ((goals && goals->hasOpenMission()) || bossMark || gateFound);
    if (pointerGuiding)
    {
        fade(pointer.get(), pointerAlpha);
        // Keeps the pointer readable as the camera draws back. The squared distance from 100 to
        // 4900 (10 to 70 units) maps to a factor from 1 to 10: at 50 units, 2400 / 4800 * 9 + 1 =
        // 5.5. Without a camera q is 0 and is clamped to the factor 1.
        const float distanceFactor = (std::clamp(q, 100.0f, 4900.0f) - 100.0f) / 4800.0f * 9.0f + 1.0f;
        pointer->setLocalScale(Ogre::Vector3(pointerPulseScale * distanceFactor));
    }
    else
        fade(pointer.get(), 0.0f);

    updateParticles(seconds);
    if (camera)
        updateCrosshairs(*camera, handlerIndex, mode);
    // The lock marks come after the crosshairs because under another camera handler they are
    // placed at the aim crosshair's new position.
    updateLockMarksOn(seconds, camera);
}

// A charge above zero takes precedence; without one, a reload that has begun counts down from 1. A
// reload progress of 0.25 gives 0.75. No active weapon, or none in group 2, gives 0.
float UnitHuman::particleCharge()
{
    if (!hasActiveWeapon())
        return 0.0f;
    ModuleWeaponryWeaponsHuman* human = weaponry ? weaponry->asHuman() : nullptr;
    Weapon* weapon = human ? human->getCurrentWeapon(2) : nullptr;
    if (!weapon)
        return 0.0f;
    const float charge = weapon->getChargeLevel();
    if (charge > 0.0f)
        return charge;
    const float reload = weapon->getReloadProgress();
    return reload > 0.0f ? 1.0f - reload : 0.0f;
}

void UnitHuman::updateParticles(float frameSeconds)
{
    const float t = particleCharge();
    // The particles are either fully shown or hidden: a charge of 0.9 gives 0.81 and hides them,
    // and a full charge shows them.
    const float alpha = t * t >= 1.0f ? 1.0f : 0.0f;
    for (auto& particle : particles)
        fade(particle.get(), alpha);
    if (alpha != 1.0f)
        return;
    // The particles run in towards the ship's centre and start again at the outer shell.
    RandomGenerator& random = RandomGenerator::shared();
    for (auto& particle : particles)
    {
        const Ogre::Vector3 local = particle->getNodePosition();
        // At 16 units per second the run from the outer shell at 4.75 to the centre takes about
        // 0.3 seconds.
        float r = local.length() - particleSpeed * frameSeconds;
        // This branch also catches a particle at the very centre, so the vector normalised in the
        // other branch has a length.
        if (r <= 0.0f)
        {
            r = particleOuter;
            particle->setNodePosition(random.randomDirection() * particleOuter);
        }
        else
            particle->setNodePosition(local.normalisedCopy() * r);
        // The size follows the distance: 4 at the outer shell, 2.5 halfway at 2.375, nearing 1 at
        // the centre.
        particle->setLocalScale(Ogre::Vector3(std::clamp(r, 0.0f, particleOuter) / particleOuter * 3.0f + 1.0f));
    }
}

// Both crosshairs lie on a plane facing the camera, 4 units before it in the far view and 6 in the
// others. Points in the world are drawn onto it along the line of sight, so a crosshair covers the
// point it stands for and keeps an even size.
void UnitHuman::updateCrosshairs(const CameraHandler& camera, int handlerIndex, int mode)
{
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    getPosition(position);
    getOrientation(orientation);
    const Ogre::Vector3 forward = (orientation * Ogre::Vector3::UNIT_Z).normalisedCopy();
    // The point is so far off that the camera's distance from the ship hardly shifts the direction
    // in which it is seen.
    const Ogre::Vector3 aimPoint = position + aimDistance * forward;
    const Ogre::Vector3 normal = (camera.orientation * Ogre::Vector3::UNIT_Z).normalisedCopy();
    const Ogre::Vector3 planePoint = camera.position + (mode == 0 ? 4.0f : 6.0f) * normal;
    // Along the ray from the camera to the point, onto the plane; a ray along the plane gives the
    // camera's own position.
    const auto project = [&](const Ogre::Vector3& point) {
        const Ogre::Vector3 ray = point - camera.position;
        const float along = normal.dotProduct(ray);
        if (std::fabs(along) < parallelLimit)
            return camera.position;
        // With the camera at the origin looking along Z and the plane at 4, the point (100, 0,
        // 400) is scaled by 4 / 400 to (1, 0, 4). A point behind the camera has a negative
        // distance and comes out mirrored on the plane, which is why inFront below hides the
        // crosshairs when the aim point lies there.
        return camera.position + ray * (normal.dotProduct(planePoint - camera.position) / along);
    };

    // The HUD's cockpit belongs to the session's player: its front panel shows in the cockpit
    // view of the first camera handler. (Only that ship writes it, so that a second human ship
    // in versus does not make it flicker.)
    const SessionManager* session = Singleton<SessionManager>::instance;
    HudManager* hud = session && session->playerUnit == this ? Singleton<HudManager>::instance : nullptr;
    if (hud)
        hud->setFrontPanelAlpha(mode == 2 && handlerIndex == 0 ? 0.5f : 0.0f);

    if (aimCrosshair)
    {
        aimCrosshair->setNodePosition(project(aimPoint));
        aimCrosshair->setNodeOrientation(camera.orientation);
    }
    if (weaponCrosshair)
    {
        // The aim crosshair must already be in place, since its position is the default here: with
        // nothing better to aim at, both crosshairs coincide. A point on the plane is left where
        // it is by the projection.
        Ogre::Vector3 point = aimCrosshair ? aimCrosshair->getNodePosition() : aimPoint;
        const Ogre::Vector3 launch = weaponry ? weaponry->getDirectLaunchVelocity() : Ogre::Vector3::ZERO;
        // The launch velocity is in the ship's own axes, so it is turned into the world before the
        // ship's velocity is added. With the ship unrotated at the origin, a launch of (0, 0, 100)
        // and a drift of (20, 0, 0) give the point (200, 0, 1000): the crosshair shows the drift
        // the shot inherits.
        if (!launch.isZeroLength())
            point = position + 10.0f * (orientation * launch + getLinearVelocity());
        else if (weaponry && weaponry->launchesMissiles())
        {
            // Missiles have no direct launch velocity to follow, so the crosshair jumps to the
            // nearest target within the angle about the nose and stays on the aim crosshair when
            // there is none.
            const UnitManager* units = Singleton<UnitManager>::instance;
            const Component* target =
                units && owner ? units->findNearestTargetFrom(owner->getTeam(), position, forward, missileCrosshairAngle, false)
                               : nullptr;
            if (target)
                point = target->getWorldPosition();
        }
        const Ogre::Vector3 projected = project(point);
        weaponCrosshair->setNodePosition(projected);
        // The weapon crosshair faces along its own line of sight, whereas the aim crosshair copies
        // the camera's orientation. If the projection fell back to the camera's position, the
        // direction is zero and pointAlong leaves the pose as it is.
        pointAlong(*weaponCrosshair, projected - camera.position);
    }

    const GoalManager* goals = Singleton<GoalManager>::instance;
    const bool inFront = normal.dotProduct(aimPoint - planePoint) > 0.0f;
    float alpha = 0.0f;
    if (handlerIndex == 0 && !(goals && goals->mode == 3) && inFront)
    {
        alpha = pointerAlpha;
        const auto* rolling = dynamic_cast<const RollingCameraHandler*>(&camera);
        // Zooming in fades the crosshairs by the cube of the zoom: at 2 the alpha is 0.6 / 8 =
        // 0.075. The cast is null for other kinds of handler, which keep the plain alpha.
        if (mode == 0 && rolling && !rolling->fixedZoom && rolling->zoom != 1.0f)
            alpha /= rolling->zoom * rolling->zoom * rolling->zoom;
    }
    fade(aimCrosshair.get(), alpha);
    fade(weaponCrosshair.get(), alpha);
    fade(crosshairFour.get(), 0.0f);
    // The spirit model's pads show while the crosshairs do (asked once per change) and aim beside
    // them.
    const bool padsShown = alpha > 0.0f;
    // The remembered state changes only while this ship has the HUD, so a ship that becomes the
    // session's later still makes its first request.
    if (hud && padsShown != spiritPadsShown)
    {
        spiritPadsShown = padsShown;
        hud->showSpiritPads(padsShown);
    }
    if (hud)
        hud->alignSpiritPads(aimCrosshair ? aimCrosshair->getNodePosition() : aimPoint,
                             weaponCrosshair ? weaponCrosshair->getNodePosition() : aimPoint, false);
}

void UnitHuman::updateLockMarks(float frameSeconds)
{
    updateLockMarksOn(frameSeconds, cameraHandler());
}

// camera only sets which way the marks face and may be null. The handler index is taken from the
// owner's rig, independently of that camera.
void UnitHuman::updateLockMarksOn(float frameSeconds, const CameraHandler* camera)
{
    int handlerIndex = 0;
    cameraHandler(&handlerIndex);
    // The lock is drawn for the first handler alone. Under any other one the marks wait at the aim
    // crosshair, and the method ends before it reads the lock.
    if (inputEnabled && handlerIndex != 0)
    {
        const Ogre::Vector3 aim = aimCrosshair ? aimCrosshair->getNodePosition() : Ogre::Vector3::ZERO;
        for (auto& mark : lockMarks)
            mark->setNodePosition(aim);
        if (cross && cross->getAlpha() > 0.0f)
        {
            fade(cross.get(), 0.0f);
            fade(rhombus.get(), 0.0f);
            for (auto& mark : lockMarks)
                fade(mark.get(), 0.0f);
        }
        return;
    }
    if (!showcase && targetLock && cross && rhombus)
    {
        const float c = targetLock->charge;
        if (targetLock->charging)
        {
            // The rhombus brightens with the charge but stays faint, at most 0.1, and the cross
            // appears when the charge is exactly 1.
            fade(rhombus.get(), c * 0.1f);
            fade(cross.get(), c == 1.0f ? 1.0f : 0.0f);
        }
        else
        {
            fade(rhombus.get(), 0.0f);
            fade(cross.get(), 0.0f);
        }
        if (rhombus->getAlpha() > 0.0f)
        {
            // The rhombus closes in as the lock charges: 12.5 at half charge and 3.5 at full. The
            // cross, visible at full charge, then has the scale 20.
            rhombus->setLocalScale(Ogre::Vector3(21.5f - 18.0f * c));
            rhombus->roll(rhombusRoll * frameSeconds);
            cross->setLocalScale(Ogre::Vector3(20.0f * c));
        }
    }
    if (!targetLock)
        return;
    const Ogre::Vector3 position = positionOf(*this);
    // The smaller size bounds the loop, so neither list is read past its end should they differ.
    const size_t count = std::min(lockMarks.size(), targetLock->slotTargets.size());
    for (size_t slot = 0; slot < count; ++slot)
    {
        ModelObject& mark = *lockMarks[slot];
        const Component* target = targetLock->slotTargets[slot];
        if (!target)
        {
            // A mark that lost its target stays where it was last placed and fades by 1 per
            // second, still facing the camera.
            if (mark.getAlpha() > 0.0f)
                mark.setAlpha(std::max(0.0f, mark.getAlpha() - frameSeconds));
            if (camera)
                mark.setNodeOrientation(camera->orientation);
            continue;
        }
        const float progress = targetLock->slotProgress[slot];
        // The slot's progress is the mark's alpha, so a target just picked up, at 0, is skipped
        // until its lock advances.
        fade(&mark, progress);
        if (mark.getAlpha() <= 0.0f)
            continue;
        const Ogre::Vector3 where = target->getWorldPosition();
        mark.setNodePosition(where);
        if (camera)
            mark.setNodeOrientation(camera->orientation);
        // The mark shrinks onto the target as the lock progresses and grows with distance so that
        // it stays visible. For a size of 2 at 300 units, a progress of 0.5 gives 2 * 2.1 + 3 =
        // 7.2, and a progress of 1 gives 6.2.
        const float scale = TargetLock::sizeOf(target) * (2.6f - progress) + where.distance(position) * 0.01f;
        mark.setLocalScale(Ogre::Vector3(scale));
    }
}

// Two identical pieces take turns so that a change of foe is a cross-fade. foePieceA says which
// one is current, and foes holds what each points at, by the same index.
void UnitHuman::updateFoePointer()
{
    if (!foePointerShown || !foePieces[0])
        return;
    if (!inputEnabled)
    {
        hideFoePointer();
        return;
    }
    const Ogre::Vector3 position = positionOf(*this);
    const UnitManager* units = Singleton<UnitManager>::instance;
    Unit* nearest = units && owner ? units->findNearestUnit(owner->getTeam(), position, true) : nullptr;
    size_t current = foePieceA ? 0 : 1;
    // Losing the last foe counts as a change too: the current piece becomes one with a null foe
    // and fades out like the other.
    if (nearest != foes[current])
    {
        // The other piece keeps the foe it pointed at and fades out while this one fades in.
        foePieceA = !foePieceA;
        current = 1 - current;
        foes[current] = nearest;
    }
    const size_t other = 1 - current;
    const float seconds = frameTime();
    ModelObject& currentPiece = *foePieces[current];
    ModelObject& otherPiece = *foePieces[other];
    if (foePointerEnabled)
    {
        // Both fades run at 1 per second from whatever alpha the piece has, so a quick change back
        // and forth does not make them jump.
        const float alpha = currentPiece.getAlpha();
        if (foes[current] && alpha < 1.0f)
            currentPiece.setAlpha(std::min(1.0f, alpha + seconds));
        else if (!foes[current] && alpha > 0.0f)
            currentPiece.setAlpha(std::max(0.0f, alpha - seconds));
        if (otherPiece.getAlpha() > 0.0f)
            otherPiece.setAlpha(std::max(0.0f, otherPiece.getAlpha() - seconds));
    }
    else
    {
        // Switched off, the pieces vanish at once, but the foes are still followed, so the right
        // one is at hand when the pointer is switched on again.
        fade(&currentPiece, 0.0f);
        fade(&otherPiece, 0.0f);
    }
    for (size_t index : {current, other})
    {
        const Unit* foe = foes[index];
        // The outgoing piece is turned only while it can still be seen; the current one is turned
        // even at alpha 0, so it fades in already pointing the right way.
        if (!foe || (index == other && foePieces[index]->getAlpha() <= 0.0f))
            continue;
        const Ogre::Vector3 direction = positionOf(*foe) - position;
        if (!direction.isZeroLength())
            foePieces[index]->setNodeOrientation(
                Ogre::Vector3::UNIT_Z.getRotationTo(direction.normalisedCopy(), Ogre::Vector3::UNIT_Y));
    }
    const int mode = viewMode();
    // The pointer to the nearest foe shows whatever lies between: drawn on top.
    placeFarOrNear(currentPiece, mode, placedLayers[1 + current], true);
    // The layer memory belongs to the piece, not to its role: entry 0 is the compass pointer's, 1
    // and 2 are those of pieces A and B. With B current, the entries used are 2 and then 1.
    placeFarOrNear(otherPiece, mode, placedLayers[1 + other], true);
}

void UnitHuman::updateGauges()
{
    if (!gaugeRing)
        return;
    // This method hides the gauges but never shows them; their alpha is raised through
    // setGaugesAlpha, which has the same two conditions.
    if (!gaugesVisible || !inputEnabled)
    {
        hideGauges();
        return;
    }
    const int layer = viewMode() == 0 ? farLayer : nearLayer;
    for (ModelObject* piece : {gaugeRing.get(), gaugeArrow.get(), gaugeClip.get()})
        piece->setRenderLayer(layer, true);
}

namespace
{
void setNeedle(ModelObject* needle, float value)
{
    // A value of 0.5 turns the needle 45 degrees clockwise about Z, as seen from its positive
    // side. Values above 1 stop at the quarter turn, and zero or less puts the needle at rest.
    value = std::min(value, 1.0f);
    if (value <= 0.0f)
        needle->setNodeOrientation(Ogre::Quaternion::IDENTITY);
    else
        needle->setNodeOrientation(Ogre::Quaternion(Ogre::Radian(value * -Ogre::Math::HALF_PI), Ogre::Vector3::UNIT_Z));
}

// The needle's turn as a share of the quarter turn that a value of 1 gives, so that a value reads
// back as it was set.
float needleValue(const ModelObject* needle)
{
    const Ogre::Quaternion q = needle->getNodeOrientation();
    // For a turn about Z this is the cosine of the angle: a value of 0.5 gives 0.7071, whose arc
    // cosine is 45 degrees, and so 0.5 again. The clamp keeps rounding from pushing it outside the
    // range of acos, which would return NaN.
    const float cosine = std::clamp(1.0f - 2.0f * (q.y * q.y + q.z * q.z), -1.0f, 1.0f);
    return std::fabs(std::acos(cosine)) / Ogre::Math::HALF_PI;
}
}

void UnitHuman::setGaugeArrowValue(float value)
{
    if (gaugesShown && gaugeArrow)
        setNeedle(gaugeArrow.get(), value);
}

void UnitHuman::setGaugeClipValue(float value)
{
    if (gaugesShown && gaugeClip)
        setNeedle(gaugeClip.get(), value);
}

float UnitHuman::getGaugeArrowValue() const
{
    return gaugesShown && gaugeArrow ? needleValue(gaugeArrow.get()) : 0.0f;
}

float UnitHuman::getGaugeClipValue() const
{
    return gaugesShown && gaugeClip ? needleValue(gaugeClip.get()) : 0.0f;
}

float UnitHuman::getGaugeRingAlpha() const
{
    return gaugesShown && gaugeRing ? gaugeRing->getAlpha() : 0.0f;
}

void UnitHuman::setGaugesAlpha(float ring, float arrow, float clip)
{
    // Requests for hidden gauges are dropped, not stored, so the caller has to set the alpha again
    // once they are visible.
    if (!gaugesShown || !gaugesVisible || !inputEnabled || !gaugeRing)
        return;
    fade(gaugeRing.get(), ring);
    fade(gaugeArrow.get(), arrow);
    fade(gaugeClip.get(), clip);
}

// The pointer takes the factor as its alpha; the other pieces are multiplied by it, so hidden ones
// stay hidden. A crosshair at 0.6 with a factor of 0.5 goes to 0.3, and a second call would halve
// it again, until the frame update writes a fresh value. With the main hull dead, the multiplied
// pieces go to 0.
void UnitHuman::applyHudAlpha(float factor)
{
    const float f = isMainHullAlive() ? factor : 0.0f;
    if (compassShown && inputEnabled && pointer)
    {
        pointer->setAlpha(factor);
        for (ModelObject* piece : {aimCrosshair.get(), crosshairFour.get(), weaponCrosshair.get(), cross.get(),
                                   rhombus.get()})
            piece->setAlpha(piece->getAlpha() * f);
        // The particles share one alpha, set together in updateParticles, so the first one stands
        // for them all.
        const float particleAlpha = particles.empty() ? 0.0f : particles.front()->getAlpha() * f;
        for (auto& particle : particles)
            particle->setAlpha(particleAlpha);
        if (showcase && !lockMarks.empty())
        {
            const float markAlpha = lockMarks.front()->getAlpha() * f;
            for (auto& mark : lockMarks)
                mark->setAlpha(markAlpha);
        }
    }
    if (foePointerShown && inputEnabled && foePieces[0])
        for (auto& piece : foePieces)
            piece->setAlpha(piece->getAlpha() * f);
    if (gaugesShown && inputEnabled && gaugeRing)
        for (ModelObject* piece : {gaugeRing.get(), gaugeArrow.get(), gaugeClip.get()})
            piece->setAlpha(piece->getAlpha() * f);
    if (bubbleAttached && bubble)
        bubble->setAlpha(bubble->getAlpha() * f);
}

void UnitHuman::applyAreaColours(const Ogre::ColourValue&, const Ogre::ColourValue& currentColour)
{
    if (!foePointerShown || !inputEnabled || !foePieces[0])
        return;
    const Ogre::ColourValue half = currentColour * 0.5f;
    for (auto& piece : foePieces)
    {
        // Alpha carries the visibility here, so it is saved and put back: a new area colour must
        // not show a hidden piece or cut short a fade.
        const float alpha = piece->getAlpha();
        piece->setColours(currentColour, half, nullptr, false);
        piece->setAlpha(alpha);
    }
}

void UnitHuman::setAlpha(float a)
{
    applyHudAlpha(a);
    Unit::setAlpha(a);
}

void UnitHuman::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                      const std::vector<std::string>* names, bool resnapshot)
{
    Unit::setMaterialParameters(diffuse, emissive, names, resnapshot);
    if (bubbleShown && bubble)
        bubble->setColours(diffuse, emissive, names, resnapshot);
}

void UnitHuman::setMaterialColour(float factor, float red, float green, float blue,
                                  const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    Unit::setMaterialColour(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    if (bubbleShown && bubble)
        bubble->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
}

void UnitHuman::setRenderLayer(int layer)
{
    Unit::setRenderLayer(layer);
    // The pieces no longer have the layers placeFarOrNear remembers, so that memory is cleared and
    // the next frame applies its own layers again.
    placedLayers = {-1, -1, -1};
    if (compassShown && inputEnabled && pointer)
    {
        for (ModelObject* piece : {pointer.get(), aimCrosshair.get(), crosshairFour.get(), weaponCrosshair.get(),
                                   cross.get(), rhombus.get()})
            piece->setRenderLayer(layer, true);
        for (auto& mark : lockMarks)
            mark->setRenderLayer(layer, true);
        for (auto& particle : particles)
            particle->setRenderLayer(layer, true);
    }
    if (foePointerShown && inputEnabled && foePieces[0])
        for (auto& piece : foePieces)
            piece->setRenderLayer(layer, true);
    if (gaugesShown && inputEnabled && gaugeRing)
        for (ModelObject* piece : {gaugeRing.get(), gaugeArrow.get(), gaugeClip.get()})
            piece->setRenderLayer(layer, true);
    if (bubbleAttached && bubble)
        bubble->setRenderLayer(layer, true);
}

void UnitHuman::setScale(const Ogre::Vector3& v)
{
    Unit::setScale(v);
    if (compassShown && inputEnabled && pointer)
        pointer->setLocalScale(v);
    if (foePointerShown && inputEnabled && foePieces[0])
        for (auto& piece : foePieces)
            piece->setLocalScale(v);
    if (gaugesShown && inputEnabled && gaugeRing)
    {
        gaugeRing->setLocalScale(v);
        gaugeArrow->setLocalScale(v);
    }
    if (!bubbleAttached && bubble)
        bubble->setLocalScale(v);
}

void UnitHuman::translate(const Ogre::Vector3& d)
{
    // The unit moves first, so the position read next is already the shifted one. The hull's
    // children move along with it; the pointer and foe pieces stand free in the world and are put
    // at the ship's centre until their next placement.
    Unit::translate(d);
    const Ogre::Vector3 position = positionOf(*this);
    if (compassShown && inputEnabled && pointer)
        pointer->setNodePosition(position);
    if (foePointerShown && inputEnabled && foePieces[0])
        for (auto& piece : foePieces)
            piece->setNodePosition(position);
    // The lock is told of the shift as well, so that what it holds in world coordinates stays in
    // step with the moved world.
    if (targetLock)
        targetLock->shiftOrigin(d);
}

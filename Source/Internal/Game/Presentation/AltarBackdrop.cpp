/*
 * Averages the camera rigs and the units into a few shared points on each pass, then turns the sky
 * shells and globes that surround each camera. The points are refreshed first, because the round
 * frame and the visuals run after them in the same pass. Shells and globes sit in lists indexed
 * like the scene's rigs; the two building methods only append what is missing, and the colour and
 * alpha methods walk the same lists. Once a point has been placed by hand, it replaces the
 * averages taken from the units. An origin shift must move each stored position, while directions
 * and velocities stay as they are.
 */
#include "Game/Presentation/AltarBackdrop.h"

#include "Game/Presentation/HudPlacement.h"
#include "Game/Presentation/RoundFrame.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>

namespace
{
const char* const shellMeshes[3] = {"ouranos0.mesh", "ouranos1.mesh", "ouranos2.mesh"};

// The list belongs to the current scene. Without a graphics manager or a scene the result is null,
// so callers test it before they walk it.
const std::vector<CameraRig*>* currentRigs()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    return scene ? &scene->cameraRigs : nullptr;
}

CameraHandler* handlerOf(const CameraRig* rig)
{
    return rig ? rig->getCurrentHandler() : nullptr;
}

// The model gets no parent, so its node position is a world position: turnVisuals() can set it
// straight from a camera, and shiftOrigin() has to move it itself.
ModelObject* backdropModel(const char* mesh)
{
    return new ModelObject(mesh, Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
}
}

AltarBackdrop::~AltarBackdrop()
{
    clear();
}

void AltarBackdrop::update()
{
    updatePoints();
    if (roundFrame)
        roundFrame->update();
    if (HudPlacement::renderStep())
        turnVisuals();
}

void AltarBackdrop::updatePoints()
{
    // The cameras: the mean position and the component-wise mean of the orientations.
    Ogre::Vector3 cameraSum = Ogre::Vector3::ZERO;
    Ogre::Vector3 cameraMotion = Ogre::Vector3::ZERO;
    // The sum starts from four zeros rather than the identity, whose w of 1 would pull the mean
    // towards no rotation.
    Ogre::Quaternion turnSum(0.0f, 0.0f, 0.0f, 0.0f);
    int cameras = 0;
    if (const std::vector<CameraRig*>* rigs = currentRigs())
        for (const CameraRig* rig : *rigs)
            if (const CameraHandler* handler = handlerOf(rig))
            {
                cameraSum += handler->position;
                cameraMotion += handler->velocity;
                turnSum = turnSum + handler->orientation;
                ++cameras;
            }
    // Without a camera the division is skipped, the last camera centre and axes stay, and the mean
    // camera motion is zero.
    if (cameras > 0)
    {
        const float share = 1.0f / static_cast<float>(cameras);
        cameraCentre = cameraSum * share;
        cameraMotion *= share;
        const Ogre::Quaternion q = turnSum * share;
        // These are the Z and Y columns of the rotation matrix written out. For the identity they
        // give (0, 0, 1) and (0, 1, 0), the same values the members start with.
        cameraBack = Ogre::Vector3(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                                   1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        cameraUp = Ogre::Vector3(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z),
                                 2.0f * (q.y * q.z + q.w * q.x));
    }

    // The list stays empty once a point has been placed: both sources below are skipped, and the
    // reach at the end keeps its base value.
    std::vector<Unit*> units;
    if (const UnitManager* unitManager = Singleton<UnitManager>::instance; unitManager && !placed)
        unitManager->collectUnits(units);
    // Ships made outside the unit manager's pools (the showcases' own) still lead the action.
    if (const SessionManager* session = Singleton<SessionManager>::instance; units.empty() && !placed && session)
        for (Unit* unit : {session->playerUnit, session->secondPlayerUnit})
            if (unit)
                units.push_back(unit);
    // The camera's mean position and motion are the last resort, used when no point is placed and
    // no unit is found. The direction stays zero except when units supply it.
    Ogre::Vector3 centre = cameraCentre;
    Ogre::Vector3 motion = cameraMotion;
    Ogre::Vector3 direction = Ogre::Vector3::ZERO;
    if (placed)
    {
        centre = placedPoint;
        motion = placedVelocity;
    }
    else if (!units.empty())
    {
        Ogre::Vector3 positionSum = Ogre::Vector3::ZERO;
        Ogre::Vector3 motionSum = Ogre::Vector3::ZERO;
        Ogre::Vector3 directionSum = Ogre::Vector3::ZERO;
        for (const Unit* unit : units)
        {
            Ogre::Vector3 position;
            unit->getPosition(position);
            positionSum += position;
            motionSum += unit->getLinearVelocity();
            directionSum += unit->getDirection();
        }
        const float share = 1.0f / static_cast<float>(units.size());
        centre = positionSum * share;
        motion = motionSum * share;
        direction = directionSum * share;
    }

    unitMotion = motion;
    // A motion of practically zero length is passed on as it is instead of being normalised, so
    // readers must expect a heading that is not a unit vector.
    unitHeading = motion.isZeroLength() ? motion : motion.normalisedCopy();
    followPoint = centre;
    // A mean direction of (0, 0, 1) puts this point 500 units along Z from the centre. Without
    // units, or with two that face opposite ways, it falls on the centre itself.
    aimPoint = centre + direction * 500.0f;
    actionCentre = centre;
    float farthest = 0.0f;
    for (const Unit* unit : units)
    {
        Ogre::Vector3 position;
        unit->getPosition(position);
        farthest = std::max(farthest, position.squaredDistance(aimPoint));
    }
    // This is a squared distance: 1000 units squared, plus the squared distance of the unit
    // farthest from the aim point. A single unit with a direction of length 1 is 500 from its aim
    // point, which gives 1000000 + 250000 = 1250000.
    reachSquared = 1000000.0f + farthest;
}

void AltarBackdrop::turnVisuals()
{
    const std::vector<CameraRig*>* rigs = currentRigs();
    if (!rigs)
        return;
    const float step = HudPlacement::renderSeconds();
    // The first shell of the first rig speaks for the whole set, which works because the alpha
    // methods give all shells the same value. Hidden shells are neither moved nor turned.
    if (!skyShells.empty() && skyShells.front()[0] && skyShells.front()[0]->getAlpha() > 0.0f)
    {
        // The shells turn with game time: one second at time scale 1 gives 0.06, and at time scale
        // 0 they stand still but still follow the camera.
        const float angle = step * 0.06f * HudPlacement::timeScale();
        // Both sizes bound the loop, since rigs may have been added or removed since the shells
        // were built.
        for (size_t index = 0; index < skyShells.size() && index < rigs->size(); ++index)
        {
            const CameraHandler* handler = handlerOf((*rigs)[index]);
            if (!handler)
                continue;
            for (size_t shell = 0; shell < 3; ++shell)
                if (ModelObject* model = skyShells[index][shell])
                {
                    // Copying the position instead of parenting the shell to the camera keeps the
                    // shell from rotating with the view.
                    model->setNodePosition(handler->position);
                    model->yaw(shell == 0 ? angle : -angle);
                }
        }
    }
    if (!globes.empty() && globes.front() && globes.front()->getAlpha() > 0.0f)
        for (size_t index = 0; index < globes.size() && index < rigs->size(); ++index)
        {
            const CameraHandler* handler = handlerOf((*rigs)[index]);
            if (!handler || !globes[index])
                continue;
            globes[index]->setNodePosition(handler->position);
            // Real time: the globes turn on while game time is frozen.
            globes[index]->yaw(step * 0.3f);
        }
}

void AltarBackdrop::shiftOrigin(const Ogre::Vector3& offset)
{
    worldOrigin += offset;
    followPoint += offset;
    aimPoint += offset;
    actionCentre += offset;
    cameraCentre += offset;
    // The placed point has to move too, or the next updatePoints() would put the centre back where
    // it was before the shift.
    placedPoint += offset;
    if (roundFrame)
        roundFrame->translate(offset);
    for (const std::array<ModelObject*, 3>& triple : skyShells)
        for (ModelObject* shell : triple)
            if (shell)
                shell->translate(offset);
    for (ModelObject* globe : globes)
        if (globe)
            globe->translate(offset);
}

void AltarBackdrop::build()
{
    const std::vector<CameraRig*>* rigs = currentRigs();
    if (!rigs)
        return;
    const Ogre::ColourValue dark(0.01f, 0.01f, 0.01f, 1.0f);
    // Rigs that already have their shells keep them: the set-up paths may both build.
    for (size_t rig = skyShells.size(); rig < rigs->size(); ++rig)
    {
        std::array<ModelObject*, 3> triple{};
        for (size_t shell = 0; shell < 3; ++shell)
        {
            triple[shell] = backdropModel(shellMeshes[shell]);
            triple[shell]->setRenderLayer(0, true);
            HudPlacement::tint(triple[shell], dark, Ogre::ColourValue(0.005f, 0.005f, 0.005f, 1.0f), dark,
                               HudPlacement::altarGlyph(), true);
        }
        skyShells.push_back(triple);
    }
    // Both calls walk the shells of earlier builds as well, so building again turns those white
    // and hides them. Set the area's colour and alpha after this.
    setGlyphColour(Ogre::ColourValue::White);
    hideGlyphs();
}

void AltarBackdrop::attachToScene()
{
    const std::vector<CameraRig*>* rigs = currentRigs();
    if (!rigs)
        return;
    for (size_t rig = globes.size(); rig < rigs->size(); ++rig)
    {
        ModelObject* globe = backdropModel("tourglobe.mesh");
        globe->setRenderLayer(0, true);
        globes.push_back(globe);
    }
    // As with the shells, the colour and alpha of globes that already existed are reset here too.
    setLightColour(Ogre::ColourValue::White);
    hidePlanets();
}

void AltarBackdrop::setGlyphColour(const Ogre::ColourValue& colour)
{
    // The colour is scaled down to a tenth for diffuse and a twentieth for emissive, so white
    // gives 0.1 and 0.05. Alpha is passed on unscaled.
    const Ogre::ColourValue diffuse(colour.r * 0.1f, colour.g * 0.1f, colour.b * 0.1f, colour.a);
    const Ogre::ColourValue emissive(colour.r * 0.05f, colour.g * 0.05f, colour.b * 0.05f, colour.a);
    const Ogre::ColourValue ambient(0.01f, 0.01f, 0.01f, colour.a);
    for (const std::array<ModelObject*, 3>& triple : skyShells)
        for (ModelObject* shell : triple)
            HudPlacement::tint(shell, diffuse, emissive, ambient, HudPlacement::altarLight(), true);
}

void AltarBackdrop::setLightColour(const Ogre::ColourValue& colour)
{
    const Ogre::ColourValue emissive(colour.r * 0.5f, colour.g * 0.5f, colour.b * 0.5f, colour.a);
    const Ogre::ColourValue ambient(0.01f, 0.01f, 0.01f, colour.a);
    for (ModelObject* globe : globes)
        HudPlacement::tint(globe, colour, emissive, ambient, HudPlacement::altarLight(), true);
}

void AltarBackdrop::dimGlyphs()
{
    // An alpha of 0.3 is still above zero, so turnVisuals() goes on moving and turning the shells.
    for (const std::array<ModelObject*, 3>& triple : skyShells)
        for (ModelObject* shell : triple)
            if (shell)
                shell->setAlpha(0.3f);
}

void AltarBackdrop::hideGlyphs()
{
    for (const std::array<ModelObject*, 3>& triple : skyShells)
        for (ModelObject* shell : triple)
            if (shell)
                shell->setAlpha(0.0f);
}

void AltarBackdrop::showPlanets()
{
    for (ModelObject* globe : globes)
        if (globe)
            globe->setAlpha(1.0f);
}

void AltarBackdrop::hidePlanets()
{
    for (ModelObject* globe : globes)
        if (globe)
            globe->setAlpha(0.0f);
}

// The destructor calls this too. A second call finds empty lists and a null frame and does
// nothing. The points and the placed state are left alone.
void AltarBackdrop::clear()
{
    for (ModelObject* globe : globes)
        delete globe;
    globes.clear();
    for (const std::array<ModelObject*, 3>& triple : skyShells)
        for (ModelObject* shell : triple)
            delete shell;
    skyShells.clear();
    delete roundFrame;
    roundFrame = nullptr;
}

// A refused frame stays with the caller, who remains responsible for deleting it.
bool AltarBackdrop::setRoundFrame(RoundFrame* frame)
{
    if (roundFrame || !frame)
        return false;
    roundFrame = frame;
    return true;
}

// The public points are written at once, so readers see them before the next update. The squared
// reach changes only when updatePoints() next runs.
void AltarBackdrop::place(const Ogre::Vector3& point, const Ogre::Vector3& velocity)
{
    placed = true;
    placedPoint = point;
    placedVelocity = velocity;
    followPoint = aimPoint = actionCentre = point;
    unitMotion = velocity;
    unitHeading = velocity.isZeroLength() ? velocity : velocity.normalisedCopy();
}

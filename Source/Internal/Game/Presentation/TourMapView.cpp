/*
 * Plays the route show as a chain of phases: start() alters the world and sets phase 1, where
 * setUp() places the camera and the map models, and update() does the rest. Phases 2 to 6 run high
 * above the map with small markers carried 16 units below the camera. Phases 7 to 10 pulse the
 * frame and dive, phase 11 repeats for each leg of the walk, and phases 12 to 14 blink the cursor.
 * Phase 15 waits for running effects, undoes the changes to the world and sets the finished flag.
 */
#include "Game/Presentation/TourMapView.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Presentation/HudPlacement.h"
#include "Game/Rules/Area.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/PlanetManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreMatrix3.h>

#include <algorithm>
#include <cmath>

namespace
{
using HudPlacement::setAlphaOf;

void place(ModelObject* model, const Ogre::Vector3& position)
{
    if (model)
        model->setNodePosition(position);
}

void scale(ModelObject* model, float factor)
{
    if (model)
        model->setScale(Ogre::Vector3(factor), false);
}

const MissionManager* missions()
{
    const GoalManager* goals = Singleton<GoalManager>::instance;
    return goals ? &goals->missionManager : nullptr;
}

// Gives -1 when there is no record, which setUp() takes as nothing to show.
int32_t lastMissionIndex()
{
    const MissionManager* manager = missions();
    return manager && !manager->records.empty() ? manager->records.back().missionIndex : -1;
}

// Subtracted from the camera point to hang a marker 16 units under it, where a small scale is
// enough even at the map height.
const Ogre::Vector3 below(0.0f, 16.0f, 0.0f);
}

TourMapView::TourMapView()
{
    // Indexed by phase number. The dive of phase 10 is the longest with 3.5 seconds, and the 1.0
    // of phase 11 is the time for one leg of the walk.
    phaseDurations = {1.0f, 1.0f, 0.5f, 0.25f, 0.25f, 0.25f, 1.0f, 0.3f, 0.3f,
                      0.3f, 3.5f, 1.0f, 0.5f, 0.5f, 0.5f,  1.0f, 0.0f};
    if (ModelObject::currentSceneManager())
    {
        globe = makeModel("tourglobe.mesh", 1);
        frame = makeModel("tourframe.mesh", 5);
        cursor = makeModel("tourcursor.mesh", 5);
        gate = makeModel("tourgate.mesh", 5);
        const MissionManager* manager = missions();
        // A negative count is raised to 0 before the cast, which would otherwise turn it into a
        // huge size.
        growTo(manager ? static_cast<size_t>(std::max(manager->countGoalsWithEvent(9001), 0)) : 0);
    }
    hideAll();
    reset();
}

TourMapView::~TourMapView()
{
    for (ModelObject* route : routes)
        delete route;
    for (ModelObject* model : locations)
        delete model;
    delete gate;
    delete cursor;
    delete frame;
    delete globe;
}

// Starts fast and settles gently: p = 0.5 gives 1 - 0.0625 = 0.9375.
float TourMapView::ease4(float p)
{
    const float u = 1.0f - p;
    return 1.0f - u * u * u * u;
}

// Far steeper than ease4(): p = 0.1 already gives about 0.65 and p = 0.5 about 0.999.
float TourMapView::ease10(float p)
{
    return 1.0f - std::pow(1.0f - p, 10.0f);
}

// With a last index of 3, a current index of 2 is kept, while -1 and 5 both give 3.
int32_t TourMapView::walkTarget(int32_t currentIndex, int32_t lastIndex)
{
    return currentIndex < 0 || currentIndex > lastIndex ? lastIndex : currentIndex;
}

// Only adds models, so those of a longer level are kept for reuse and stay hidden when a shorter
// one needs fewer.
void TourMapView::growTo(size_t count)
{
    if (!ModelObject::currentSceneManager())
        return;
    while (locations.size() < count)
        locations.push_back(makeModel("tourlocation.mesh", 5));
    // Each route joins two neighbours, so 4 locations need 3 routes. Adding 1 on the left avoids
    // subtracting from an unsigned size of 0.
    while (routes.size() + 1 < locations.size())
        routes.push_back(makeModel("tourroute.mesh", 4));
}

void TourMapView::buildLocations()
{
    ++buildCount;
    const MissionManager* manager = missions();
    growTo(manager ? static_cast<size_t>(std::max(manager->countGoalsWithEvent(9001), 0)) : 0);
    // Comes after the growing, so that new models stay hidden until setUp() shows them.
    hideAll();
}

void TourMapView::hideAll()
{
    for (ModelObject* model : {globe, frame, cursor, gate})
        setAlphaOf(model, 0.0f);
    for (ModelObject* model : locations)
        setAlphaOf(model, 0.0f);
    for (ModelObject* model : routes)
        setAlphaOf(model, 0.0f);
}

void TourMapView::reset()
{
    finished = false;
    hideAll();
    mode = false;
    currentLocation = 0;
    focusPoint = Ogre::Vector3::ZERO;
    speed = 1.0f;
    setPhase(0);
}

void TourMapView::start()
{
    const Ogre::ColourValue colour = currentMainColour();
    for (ModelObject* model : {globe, frame, cursor, gate})
        tintAltarLight(model, colour, true);
    for (ModelObject* model : locations)
        tintAltarLight(model, colour, true);
    for (ModelObject* model : routes)
        tintAltarLight(model, colour, false);
    // From here to the fog the world is altered for the show. restoreWorld() is the counterpart,
    // so a change added here needs its reverse there.
    if (AsteroidManager* asteroids = Singleton<AsteroidManager>::instance)
        asteroids->fadeOutField();
    if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
        backdrop->hideGlyphs();
    if (PlanetManager* planets = Singleton<PlanetManager>::instance)
        planets->showPlanets();
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    if (const Area* area = catalogue ? catalogue->getCurrentArea() : nullptr)
        area->clearFog();
    reset();
    // Looked up after reset(), which would clear the point again. Without a travelling gate it
    // stays at zero.
    if (const GateManager* gates = Singleton<GateManager>::instance)
        if (const Gate* travelling = gates->findTravellingGate())
            travelling->getPosition(focusPoint);
    setPhase(1);
}

Ogre::Vector3 TourMapView::location(int32_t missionIndex) const
{
    const MissionManager* manager = missions();
    return manager ? manager->getAverageGoalPosition(missionIndex) : Ogre::Vector3::ZERO;
}

Ogre::Vector3 TourMapView::heightPoint() const
{
    const PlanetManager* planets = Singleton<PlanetManager>::instance;
    const Ogre::Vector3 centre = planets ? planets->getMeanPosition() : Ogre::Vector3::ZERO;
    return centre + mapHeight * Ogre::Vector3::UNIT_Y;
}

Ogre::Vector3 TourMapView::cameraPoint() const
{
    return cameraPosition();
}

// Takes the globe along, so that it stays centred on the camera. The orientation is left as
// setUp() set it.
void TourMapView::setCamera(const Ogre::Vector3& position)
{
    if (CameraHandler* camera = presenterCamera())
        camera->position = position;
    place(globe, position);
}

// Returns false before it has changed anything when there is no record, session or player unit;
// update() then goes straight to phase 15.
bool TourMapView::setUp()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    const int32_t last = lastMissionIndex();
    if (last < 0 || !session || !session->playerUnit)
        return false;
    if (CameraHandler* camera = presenterCamera())
    {
        // The columns are the camera's axes in the world: local Y becomes +X and local Z becomes
        // -Y, so the Z axis stands perpendicular to the map.
        const Ogre::Matrix3 rows(0, 1, 0, 0, 0, -1, -1, 0, 0);
        Ogre::Quaternion q;
        q.FromRotationMatrix(rows);
        camera->orientation = q;
    }
    const Ogre::Vector3 height = heightPoint();
    setCamera(height);
    // The last record's index may lie beyond the goal count used in buildLocations(), so the
    // models are grown once more. Without a scene none are made and the loop below ends at once.
    growTo(static_cast<size_t>(last) + 1);
    for (int32_t g = 0; g <= last && static_cast<size_t>(g) < locations.size(); ++g)
    {
        ModelObject* marker = locations[static_cast<size_t>(g)];
        scale(marker, 60.0f);
        place(marker, location(g));
        setAlphaOf(marker, 1.0f);
        // Route g - 1 leads from location g - 1 to g, so the first location has none.
        if (g == 0 || static_cast<size_t>(g - 1) >= routes.size())
            continue;
        ModelObject* route = routes[static_cast<size_t>(g - 1)];
        const Ogre::Vector3 from = location(g - 1);
        const Ogre::Vector3 to = location(g);
        const float d = from.distance(to);
        setAlphaOf(route, 1.0f);
        place(route, (from + to) * 0.5f);
        // Turns the route's Z axis along the leg. UNIT_Y is the axis to turn about when the leg
        // points exactly against Z, where no single axis follows from the two directions.
        route->setNodeOrientation(
            Ogre::Vector3::UNIT_Z.getRotationTo((to - from).normalisedCopy(), Ogre::Vector3::UNIT_Y));
        // The route sits at the midpoint, so its length is scaled by half the distance: 3000 gives
        // 1500. The lower limit keeps the scale above zero when two locations coincide.
        route->setScale(Ogre::Vector3(50.0f, 50.0f, std::max(d * 0.5f, 0.001f)), false);
    }
    scale(cursor, 100.0f);
    place(cursor, location(0));
    setAlphaOf(cursor, 1.0f);
    if (globe)
        globe->setNodeOrientation(cameraOrientation());
    setAlphaOf(globe, 0.3f);
    // Ends effects that are still running, as phase 2 sets the flash alpha itself.
    if (ScreenEffects* effects = screenEffects(); effects && !effects->isEmpty())
        effects->stopEffect(ScreenEffects::allKinds);
    return true;
}

void TourMapView::restoreWorld()
{
    if (AsteroidManager* asteroids = Singleton<AsteroidManager>::instance)
        asteroids->fadeInField();
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    // Glyphs and planets are changed back only in the limbus area; elsewhere they stay as start()
    // left them.
    if (catalogue && catalogue->isCurrentAreaLimbus())
    {
        if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
            backdrop->dimGlyphs();
        if (PlanetManager* planets = Singleton<PlanetManager>::instance)
            planets->hidePlanets();
    }
    if (const Area* area = catalogue ? catalogue->getCurrentArea() : nullptr)
        area->applyFog(-1.0f);
}

void TourMapView::update()
{
    if (!renderStep())
        return;
    // Fast-forward: each new press of action 10 switches between normal and fourfold speed.
    if (pressed(10))
        speed = speed == 1.0f ? 4.0f : 1.0f;
    speed = std::clamp(speed, 1.0f, 4.0f);
    // Speed 4 gives an alpha of 1 and speed 1 gives 0; from phase 15 on the icons are hidden at
    // either speed.
    if (HudManager* hud = Singleton<HudManager>::instance)
        for (ModelObject* icon : hud->getFastForwardIcons())
            icon->setAlpha(phase < 15 ? (speed - 1.0f) / 3.0f : 0.0f);
    const float step = renderSeconds();
    // Adds up scaled steps instead of scaling the whole time, so a change of speed does not make
    // the phase jump: half a second at each speed gives 0.5 + 2.0 = 2.5.
    phaseElapsed += step * speed;
    if (globe)
        globe->yaw(0.1f * step);
    const float p = progress();
    const Ogre::Vector3 height = heightPoint();
    const MissionManager* manager = missions();
    const int32_t last = lastMissionIndex();
    const bool phaseOver = p >= 1.0f;
    switch (phase)
    {
    case 1:
        setPhase(setUp() ? 2 : 15);
        return;
    case 2:
        if (ScreenEffects* effects = screenEffects())
            effects->setFlashAlpha(1.0f - p);
        // Only x and z move, so the camera glides at a constant height from the middle of the
        // planets to above the focus point.
        setCamera(Ogre::Vector3(height.x + (focusPoint.x - height.x) * ease4(p), height.y,
                                height.z + (focusPoint.z - height.z) * ease4(p)));
        for (ModelObject* model : {cursor, gate})
        {
            scale(model, 0.4f);
            setAlphaOf(model, p);
            place(model, cameraPoint() - below);
        }
        break;
    case 3:
    // The progress starts from 0 in each phase, so the cursor fades in once in phase 3 and again
    // in phase 4.
    case 4: setAlphaOf(cursor, p); break;
    case 5:
        // Puts the camera exactly above the focus point, where phase 6 starts, whatever progress
        // the last step of phase 2 had reached.
        setCamera(Ogre::Vector3(focusPoint.x, height.y, focusPoint.z));
        place(cursor, cameraPoint() - below);
        place(gate, cameraPoint() - below);
        break;
    case 6:
    {
        const Ogre::Vector3 s(focusPoint.x, height.y, focusPoint.z);
        const Ogre::Vector3 first = location(0);
        const float e = ease4(p);
        setCamera(Ogre::Vector3(s.x + (first.x - s.x) * e, height.y, s.z + (first.z - s.z) * e));
        setAlphaOf(frame, p);
        place(frame, cameraPoint() - below);
        scale(frame, 5.0f - 4.0f * p);
        setAlphaOf(cursor, 1.0f - p);
        place(cursor, cameraPoint() - below);
        setAlphaOf(gate, 1.0f - p);
        // Points from the first location back to the starting place, so the gate drifts up to 10
        // units away from where the camera is heading.
        const Ogre::Vector3 u = (s - below - first).normalisedCopy();
        place(gate, cameraPoint() - below + 10.0f * e * u);
        break;
    }
    case 7:
    case 8:
    case 9:
        // One pulse in each of the three phases: the alpha climbs to 1 at p = 0.4 and falls back
        // to 0 at p = 1, with 0.5 at p = 0.7.
        setAlphaOf(frame, p <= 0.4f ? 2.5f * p : 1.0f - (p - 0.4f) / 0.6f);
        if (phase == 9 && phaseOver)
        {
            // The cursor was held small under the camera since phase 2, so it gets its map size
            // and place back before the dive fades it in.
            scale(cursor, 100.0f);
            place(cursor, location(0));
        }
        break;
    case 10:
    {
        const Ogre::Vector3 first = location(0);
        const Ogre::Vector3 top(first.x, height.y, first.z);
        const Ogre::Vector3 bottom = first + diveHeight * Ogre::Vector3::UNIT_Y;
        setCamera(top + (bottom - top) * ease10(p));
        setAlphaOf(cursor, p);
        setAlphaOf(frame, 1.0f - p);
        // The gap of 16 units closes while the frame grows from 1 to 71 and fades, so it opens
        // around the diving camera.
        place(frame, cameraPoint() - below * (1.0f - p));
        scale(frame, 1.0f + 70.0f * p);
        setAlphaOf(gate, 1.0f - p);
        break;
    }
    case 11:
    {
        const MissionRecord* record = manager ? manager->getCurrentRecord() : nullptr;
        // A record naming no mission of the set ends the walk at the last mission.
        const int32_t target = walkTarget(record ? record->missionIndex : -1, last);
        // A target of 0 or -1 ends the walk at once. With a target of 2 the legs from 0 to 1 and
        // from 1 to 2 run, then phase 12 follows.
        if (currentLocation >= target)
        {
            setPhase(12);
            return;
        }
        const Ogre::Vector3 from = location(currentLocation);
        const Ogre::Vector3 to = location(currentLocation + 1);
        const float e = ease4(p);
        place(cursor, from + (to - from) * e);
        setCamera(from + (to - from) * e + diveHeight * Ogre::Vector3::UNIT_Y);
        if (phaseOver)
        {
            ++currentLocation;
            // Entering the phase again starts its time anew for the next leg. The return below
            // keeps it from the shared step at the end, which would leave after one leg.
            setPhase(11);
        }
        return;
    }
    case 12:
    case 13:
    case 14: setAlphaOf(cursor, 1.0f - p); break;
    case 15:
    {
        // Comes from phase 14 with a fade queued or from phase 1 after a failed setUp(). Both ways
        // the changes made by start() have to be undone, so neither may skip this phase.
        if (!effectsIdle())
            return;
        if (finished)
        {
            setPhase(16);
            return;
        }
        restoreWorld();
        reset();
        finished = true;
        const EventPresenter* presenter = Singleton<EventPresenter>::instance;
        const bool firstMission = manager && manager->currentIndex == 0;
        if (presenter && presenter->currentKind == 11 && firstMission)
        {
            // The area's presentation follows and starts in the dark.
            const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
            const Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
            Singleton<EventPresenter>::instance->pushEvent(14, 0.0f, scene ? scene->getFirstCameraRig() : nullptr,
                                                          nullptr);
        }
        else
            queueFade(2, false);
        return;
    }
    default: return;
    }
    // The shared way on for phases 2 to 14, except 11; that one returns earlier, like 1 and 15,
    // because it picks its own successor.
    if (phaseOver && phase >= 2 && phase <= 14)
    {
        // Queued before phase 15 begins, as that phase waits for the fade to end before it changes
        // the world back.
        if (phase == 14)
            queueFade(3, false);
        setPhase(phase + 1);
    }
}

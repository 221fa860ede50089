/*
 * Builds and animates the warning rings, spiral rays, orbits, globe and geodome. Each model is
 * created once with alpha 0, then shown, hidden and moved until the destructor frees it. Progress
 * values run up to 1, and 1 means finished: restart() and fireSpiralRay() set them lower, and
 * update() steps each effect while its value is below 1. update() also turns the score chain into
 * one strength that drives the orbits and, inversely, the globe. The orbits, sub-orbits and globe
 * depend on `full`, so it has to keep its constructor value for the object's life.
 */
#include "Game/Presentation/HudOrbitDisplay.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudMessages.h"
#include "Game/Presentation/HudPlacement.h"
#include "Game/Presentation/SharedColour.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Scene/ModelObject.h"

#include <algorithm>
#include <string>

namespace
{
// Divides the elapsed game time in stepWarning(): progress 0.15 is reached after 0.525 s, and the
// fade-out from 0.9 begins at 3.15 s.
constexpr float warningSeconds = 3.5f;
const Ogre::ColourValue opaqueBlack(0.0f, 0.0f, 0.0f, 1.0f);

ModelObject* model(const std::string& mesh, const Ogre::Vector3& scale, ModelObject* parent,
                   const Ogre::Vector3& position = Ogre::Vector3::ZERO)
{
    return new ModelObject(mesh, scale, parent, position, Ogre::Quaternion::IDENTITY);
}

// Ends with alpha 0, so a new model stays hidden until a step gives it an alpha.
void colourModel(ModelObject* object, const Ogre::ColourValue& c, int layer)
{
    object->setRenderLayer(layer, true);
    HudPlacement::tint(object, c, c, opaqueBlack, nullptr);
    object->setAlpha(0.0f);
}

// Gives 0 without a clock, so warningBoost then keeps its value.
float gameSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->gameDeltaSeconds : 0.0f;
}
}

HudOrbitDisplay::HudOrbitDisplay(ModelObject* parent, const Ogre::Vector3& rayPoint, const Ogre::ColourValue& colour)
{
    const Ogre::ColourValue c = HudPlacement::atBrightness(colour, 0.8f);
    for (int i = 0; i < warningRingCount; ++i)
    {
        // The rings go in pairs above and below the parent: i = 0 to 3 gives heights 0.4, -0.4,
        // 0.8 and -0.8.
        const float side = i % 2 == 0 ? 0.4f : -0.4f;
        ModelObject* ring = model("warningring" + std::to_string(i) + ".mesh", Ogre::Vector3::UNIT_SCALE, parent,
                                  Ogre::Vector3(0.0f, 1.0f, 0.0f) * static_cast<float>(i / 2 + 1) * side);
        colourModel(ring, c, 4);
        warningRings.push_back(ring);
    }
    warningStart = HudPlacement::gameNow();
    warningProgress = 1.0f;
    for (int i = 0; i < spiralRayCount; ++i)
    {
        ModelObject* ray = model("hudspiralray.mesh", Ogre::Vector3::UNIT_SCALE, parent, rayPoint);
        colourModel(ray, c, 4);
        spiralRays.push_back(ray);
    }
    // Progress 1 counts as finished, so no ray moves before fireSpiralRay() sets lower values.
    rayProgress.assign(spiralRayCount, 1.0f);
    rayStarts.assign(spiralRayCount, Ogre::Vector3::ZERO);
    if (full)
    {
        for (int i = 0; i < orbitCount; ++i)
        {
            // The later orbits hang on the first, so turning that one carries them and the
            // sub-orbits along.
            ModelObject* orbit = model("orbit" + std::to_string(i) + ".mesh", Ogre::Vector3::UNIT_SCALE,
                                       i == 0 ? parent : orbits.front());
            colourModel(orbit, c, 0);
            orbits.push_back(orbit);
        }
        for (int i = 0; i < subOrbitCount; ++i)
        {
            const float scale = 1.1f + 0.1f * static_cast<float>(i);
            // Sub-orbits 0 to 11 step downwards and 12 to 24 upwards: 11 sits at -1.1, 12 at 1.2.
            const float y = (i < 12 ? -0.1f : 0.1f) * static_cast<float>(i);
            ModelObject* orbit = model("suborbit" + std::to_string(i) + ".mesh", Ogre::Vector3(scale, scale, scale),
                                       orbits.front(), Ogre::Vector3(0.0f, y, 0.0f));
            colourModel(orbit, c, 0);
            subOrbits.push_back(orbit);
        }
        const SessionManager* session = Singleton<SessionManager>::instance;
        const bool modeFlags = session && session->checkModeFlags();
        // The globe is given no parent; update() moves it to the backdrop's camera centre instead.
        globe = model(modeFlags ? "dummy0.mesh" : "hudglobe.mesh", Ogre::Vector3::UNIT_SCALE, nullptr);
        colourModel(globe, c, 0);
    }
    geodome = model("hudgeodome.mesh", Ogre::Vector3(100.0f, 100.0f, 100.0f), nullptr);
    geodome->setRenderLayer(4, true);
    geodome->setAlpha(0.0f);
}

HudOrbitDisplay::~HudOrbitDisplay()
{
    delete geodome;
    if (full)
    {
        delete globe;
        // Sub-orbits are children of the first orbit, so they go before the orbits.
        for (auto it = subOrbits.rbegin(); it != subOrbits.rend(); ++it)
            delete *it;
        // The orbits after the first hang on it: delete them first.
        for (auto it = orbits.rbegin(); it != orbits.rend(); ++it)
            delete *it;
    }
    for (ModelObject* ray : spiralRays)
        delete ray;
    for (ModelObject* ring : warningRings)
        delete ring;
}

void HudOrbitDisplay::reset()
{
    warningStart = HudPlacement::gameNow();
    // Set to 1, not 0: this stops a running warning, where restart() uses 0 to begin one.
    warningProgress = 1.0f;
    for (ModelObject* ring : warningRings)
    {
        ring->setAlpha(0.0f);
        ring->setNodeOrientation(Ogre::Quaternion::IDENTITY);
    }
    for (size_t i = 0; i < spiralRays.size(); ++i)
    {
        spiralRays[i]->setAlpha(0.0f);
        rayProgress[i] = 1.0f;
        rayStarts[i] = Ogre::Vector3::ZERO;
    }
    rayFrom = rayTo = Ogre::Vector3::ZERO;
    rayStrength = 1.0f;
    warningBoost = 0.0f;
    if (full)
    {
        for (ModelObject* orbit : orbits)
            orbit->setAlpha(0.0f);
        for (ModelObject* orbit : subOrbits)
            orbit->setAlpha(0.0f);
        globe->setAlpha(0.0f);
    }
    pulseActive = false;
    pulseLevel = 0.0f;
    pulseStart = HudPlacement::gameNow();
    geodome->setAlpha(0.0f);
}

void HudOrbitDisplay::restart()
{
    warningStart = HudPlacement::gameNow();
    // A value below 1 makes update() call stepWarning(). The rings return to one common
    // orientation, so they spread apart from the same pose each time.
    warningProgress = 0.0f;
    for (ModelObject* ring : warningRings)
    {
        ring->setAlpha(0.0f);
        ring->setNodeOrientation(Ogre::Quaternion::IDENTITY);
    }
}

void HudOrbitDisplay::recolour()
{
    const SharedColour* shared = Singleton<SharedColour>::instance;
    if (!shared || !full)
        return;
    const Ogre::ColourValue c = HudPlacement::atBrightness(shared->colour, 0.8f);
    for (ModelObject* orbit : orbits)
        HudPlacement::tint(orbit, c, c, opaqueBlack, nullptr);
    for (ModelObject* orbit : subOrbits)
        HudPlacement::tint(orbit, c, c, opaqueBlack, nullptr);
    // The globe gets the colour as ambient too, where the orbits keep black.
    HudPlacement::tint(globe, c, c, c, nullptr);
}

// Lines the rays up along the path, staggered behind `from`, and leaves the motion to stepRays().
// With from at 0, to at 8 and strength 2, length is 10: ray 0 starts at -6, 14 from the end, with
// progress -0.4; ray 9 starts at 0, its distance of 8 is clamped to 10, and its progress is 0.
void HudOrbitDisplay::fireSpiralRay(const Ogre::Vector3& from, const Ogre::Vector3& to, float strength)
{
    rayFrom = from;
    rayTo = to;
    rayStrength = strength;
    Ogre::Vector3 direction = to - from;
    const float length = direction.length() + strength;
    if (direction.length() > 0.0f)
        direction.normalise();
    const float last = static_cast<float>(spiralRayCount - 1);
    for (int i = 0; i < spiralRayCount; ++i)
    {
        ModelObject* ray = spiralRays[static_cast<size_t>(i)];
        const float share = static_cast<float>(i) / last;
        ray->setScale(Ogre::Vector3(0.5f * strength, 0.5f * strength, 4.0f * strength), false);
        ray->setAlpha(0.0f);
        // A ray keeps its orientation from the last shot, so the turn is worked out from its
        // current Z axis. The roll then spreads the rays round the path, the last one 5.97 rad on,
        // just short of a full turn.
        const Ogre::Vector3 axis = ray->getNodeOrientation() * Ogre::Vector3::UNIT_Z;
        ray->rotate(axis.getRotationTo(direction, Ogre::Vector3::UNIT_Y));
        ray->roll(share * 5.969026f);
        const Ogre::Vector3 start = from + direction * (0.6f * length * share - 0.6f * length);
        rayStarts[static_cast<size_t>(i)] = start;
        // Rays farther from the end start later.
        const float distance = std::clamp(start.distance(to), length, 1.6f * length);
        rayProgress[static_cast<size_t>(i)] = -0.6f * (distance - length) / (0.6f * length);
    }
}

void HudOrbitDisplay::update()
{
    const float b = HudPlacement::scaledStep();
    // Ray 0 starts farthest back with the lowest progress, and the rays advance by the same step,
    // so once it reaches 1 the others have too.
    if (rayProgress.front() < 1.0f)
        stepRays(b);

    const ScoreManager* score = Singleton<ScoreManager>::instance;
    const float chain = score ? static_cast<float>(score->multiplierStage) + score->charge : 0.0f;
    const float f = std::clamp(warningBoost + chain, 0.0f, 3.0f);
    // Squaring keeps weak chains faint: stage 1 with charge 0.5 gives f = 1.5 and e = 0.25, so
    // orbits get alpha 0.025, sub-orbits 0.075 and the globe 0.0375.
    const float e = (f / 3.0f) * (f / 3.0f);
    // Lowered after f is taken, so this pass still uses the old value. A boost of 1 lasts 2 s of
    // game time.
    if (warningBoost > 0.0f)
        warningBoost = std::clamp(warningBoost - 0.5f * gameSeconds(), 0.0f, 1.0f);

    // The alpha test lets one more pass run after e falls to 0, and that pass writes alpha 0;
    // testing e alone would leave the orbits visible.
    if (full && (orbits.front()->getAlpha() > 0.0f || e > 0.0f))
    {
        // Cancels the parent's rotation, so the orbits do not turn along with it.
        if (const ModelObject* parent = orbits.front()->getParent())
            orbits.front()->setNodeOrientation(parent->getNodeOrientation().Inverse());
        for (int i = 0; i < orbitCount; ++i)
        {
            ModelObject* orbit = orbits[static_cast<size_t>(i)];
            orbit->setAlpha(0.1f * e);
            // Neighbours turn opposite ways, lower indices faster, and e = 1 gives four times the
            // speed of e = 0.
            orbit->yaw((i % 2 == 0 ? 1.2f : -1.0f) * 0.01f * (3.0f * e + 1.0f) * static_cast<float>(21 - i) * b);
        }
        for (int i = 0; i < subOrbitCount; ++i)
        {
            ModelObject* orbit = subOrbits[static_cast<size_t>(i)];
            orbit->setAlpha(0.3f * e);
            orbit->yaw((i % 2 == 0 ? 1.2f : -1.0f) * 0.03f * (3.0f * e + 1.0f) * static_cast<float>(25 - i) * b);
        }
    }
    if (warningProgress < 1.0f)
        stepWarning(b);
    if (full)
    {
        if (const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
            globe->setNodePosition(backdrop->cameraCentre);
        const EventPresenter* presenter = Singleton<EventPresenter>::instance;
        // Event kinds 10 to 15 hide the globe; otherwise it is brightest, at 0.05, when there is
        // no chain.
        const bool tour = presenter && presenter->currentKind >= 10 &&
                          presenter->currentKind <= 15;
        globe->setAlpha(tour ? 0.0f : 0.05f * (1.0f - e));
        globe->yaw(0.1f * b);
    }
    if (pulseLevel > 0.0f || pulseActive)
        stepPulse(b);
}

void HudOrbitDisplay::stepRays(float b)
{
    const Ogre::Vector3 travel = rayTo - rayFrom;
    for (size_t i = 0; i < spiralRays.size(); ++i)
    {
        float& p = rayProgress[i];
        // Negative progress is waiting time: the ray stays hidden until p passes 0, peaks at p =
        // 0.5 and is back at alpha 0 when p reaches 1, so the last step leaves it hidden.
        p = std::min(1.0f, p + b);
        const float alpha = p < 0.0f ? 0.0f : (p <= 0.5f ? 2.0f * p : 2.0f - 2.0f * p);
        spiralRays[i]->setAlpha(alpha);
        spiralRays[i]->setNodePosition(rayStarts[i] + travel * p);
        spiralRays[i]->roll(-16.0f * b);
    }
}

void HudOrbitDisplay::stepWarning(float b)
{
    // The old value shows which pass crosses 0.15, so the message is hidden at most once per
    // warning.
    const float before = warningProgress;
    warningProgress = std::min(1.0f, HudPlacement::secondsSince(HudPlacement::gameNow(), warningStart) / warningSeconds);
    if (before < 0.15f && warningProgress >= 0.15f && HudMessages::presenterIdle())
        HudMessages::hide();
    // Tested on each pass, so text and sound come again whenever the message falls idle before the
    // warning ends.
    if (HudMessages::isIdle())
    {
        HudMessages::show(1.0f, HudMessages::text(307), 0.2f, 0.4f);
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playEffect(82, Ogre::Vector3::ZERO, 1.0f);
    }
    const float p = warningProgress;
    // Fades in over the first tenth, holds 0.3 and fades out over the last: p = 0.05 gives 0.15
    // and p = 1 gives 0.
    const float alpha = 0.3f * (p <= 0.1f ? p / 0.1f : (p >= 0.9f ? 1.0f - (p - 0.9f) / 0.1f : 1.0f));
    for (int i = 0; i < warningRingCount; ++i)
    {
        ModelObject* ring = warningRings[static_cast<size_t>(i)];
        ring->setAlpha(alpha);
        ring->yaw(static_cast<float>(i / 2 + 1) * (i % 2 == 0 ? -1.0f : 1.0f) * b);
    }
}

void HudOrbitDisplay::stepPulse(float b)
{
    // The pulse holds for 1 s of game time from pulseStart; with an older stamp it ends on its
    // first step.
    if (pulseActive && HudPlacement::secondsSince(HudPlacement::gameNow(), pulseStart) >= 1.0f)
        pulseActive = false;
    // The linear fall brings the level to exactly 0, which ends the calls from update(); the
    // factor 0.95 below would not do so by itself.
    pulseLevel = std::clamp(pulseLevel + (pulseActive ? 4.0f * b : -0.4f * b), 0.0f, 1.0f);
    if (pulseActive)
    {
        if (geodome->getLocalScale().x != 100.0f)
            geodome->setScale(Ogre::Vector3(100.0f, 100.0f, 100.0f), false);
    }
    else if (1.0f + 99.0f * pulseLevel > 0.0f)
    {
        // Once the pulse is over the geodome shrinks with the level: 0.5 gives scale 50.5.
        const float scale = 1.0f + 99.0f * pulseLevel;
        geodome->setScale(Ogre::Vector3(scale, scale, scale), false);
    }
    pulseLevel = std::clamp(pulseLevel * 0.95f, 0.0f, 1.0f);
    geodome->setAlpha(pulseLevel);
    geodome->yaw(8.0f * b);
}

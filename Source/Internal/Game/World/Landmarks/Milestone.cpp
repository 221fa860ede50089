/*
 * Builds a wheel of models and animates it so that its spokes light up according to the progress
 * made in the areas. The build step hangs gears and spokes on one centre model and fills per-spoke
 * lists of models, colours, goals files and area indices, which later steps read with the same
 * index. On a render step the update runs the swarm and whirl steps, then the step of the current
 * phase, which measures progress from the start times stamped at the last phase change. Gears lead
 * to lighting, then spin-up, then endless spinning, but Idle is left only when the phase is set
 * from outside.
 */
#include "Game/World/Landmarks/Milestone.h"

#include "Game/Presentation/EventPresenter.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/MissionManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreMath.h>

#include <algorithm>
#include <cmath>

namespace
{
// The mission group of a level's goals file; null without goal manager or group.
MissionRun* findGroup(const std::string& goalsFile)
{
    // Asked anew on each call, so callers see the current mission state and have to handle null.
    GoalManager* goals = Singleton<GoalManager>::instance;
    return goals ? goals->missionManager.findMission(goalsFile) : nullptr;
}

// A level whose goals file names no mission group has no goals to show: an empty spoke.
size_t countRecords(const std::string& goalsFile)
{
    const MissionRun* group = findGroup(goalsFile);
    return group ? group->records.size() : 0;
}

CameraRig* firstCameraRig()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    const Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    return scene ? scene->getFirstCameraRig() : nullptr;
}

// Plays at the world origin, and does nothing without a sound manager.
void playSound(int id, float volume)
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(id, Ogre::Vector3::ZERO, volume, 0.0f);
}

// Gear i of the first three turns against its neighbours, each a little faster.
float gearTurnFactor(size_t i)
{
    // The factors are -1.3, 1.6 and -1.9 for gears 0, 1 and 2; the alternating sign makes
    // neighbours turn against each other.
    const float factor = 1.0f + 0.3f * static_cast<float>(i + 1);
    return i % 2 == 0 ? -factor : factor;
}
}

// The durations are indexed by Phase, so reordering or inserting a phase means changing this list
// in step. The entry for Lighting is the time per model, not for the whole phase.
Milestone::Milestone(ModelObject* owner, const Ogre::Vector3& position, bool finalShowEnabled)
    : phaseDurations{1.0f, gearSeconds, secondsPerModel, spinUpSeconds, 1.0f},
      owner(owner),
      position(position),
      finalShowEnabled(finalShowEnabled)
{
    // The order matters: refresh uses the centre model and both anchors without a null check, so
    // build has to run before it.
    setPhase(Idle);
    build();
    refresh();
}

Milestone::~Milestone()
{
    destroyVisuals();
}

void Milestone::build()
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const Ogre::ColourValue firstColour = catalogue ? catalogue->getAreaMainColour(0) : Ogre::ColourValue::White;
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        if (MaterialColourManager* colours = graphics->materialColourManager)
        {
            colours->setColouredMaterials({"AltarLight"});
            colours->setDiffuseColour(firstColour.r, firstColour.g, firstColour.b, firstColour.a, true);
            colours->setEmissiveColour(firstColour.r * 0.5f, firstColour.g * 0.5f, firstColour.b * 0.5f);
        }

    centreModel = new ModelObject("milestonecenter.mesh", Ogre::Vector3(owner ? 50.0f : 0.013f), owner, position,
                                  Ogre::Quaternion::IDENTITY);
    const Ogre::Vector3 centre = centreModel->getWorldPosition();
    const Ogre::Quaternion turn = centreModel->getWorldOrientation();
    // The anchors have no parent, so they do not follow the centre model by themselves; refresh,
    // stepGears and translate bring them back to it.
    anchorA = new ModelObject("dummy0.mesh", Ogre::Vector3(50.0f), nullptr, centre, turn);
    anchorB = new ModelObject("dummy0.mesh", Ogre::Vector3::UNIT_SCALE, nullptr, centre, turn);

    // The primary levels, one spoke each, in catalogue order.
    std::vector<const Level*> primary;
    if (catalogue)
        for (size_t a = 0; a < catalogue->areas.size(); ++a)
        {
            const Area& area = catalogue->areas[a];
            if (area.limbus)
                continue;
            for (const Level& level : area.levels)
            {
                if (level.secondary)
                    continue;
                // These four lists grow together, so entry k of each describes the same level, and
                // spoke k is later built from it. Skipping a level in only one of them would light
                // spokes in the wrong colour or by the wrong area's progress. The pointers refer
                // into the catalogue and are used only during this build.
                primary.push_back(&level);
                levelColours.push_back(area.mainColour);
                goalsFiles.push_back(level.goalsFile);
                areaIndices.push_back(static_cast<int32_t>(a));
            }
        }
    const size_t primaryLevels = primary.size();

    // The length of the scale vector, not one component, sets the size: an owner scaled (1, 1, 1)
    // gives 0.55 * 1.732, about 0.95.
    const float g = owner ? 0.55f * owner->getWorldScale().length() : 1.0f;
    // A model made under a parent takes its scale as its world scale. The wheel without an owner
    // is a miniature in front of the camera: its spokes are measured in the centre's own units, so
    // they shrink with it (the shrine's wheel keeps its world-sized parts). The gears keep their
    // scale: their meshes, shared with the menus and the route flight, are small enough as they are.
    const float shrink = owner ? 1.0f : centreModel->getWorldScale().x;
    const float gearScales[] = {0.4f, 0.65f, 0.9f, 1.2f};
    // The fourth gear exists only with exactly four primary levels, and turnWheel gives it no roll
    // of its own.
    const size_t gearCount = primaryLevels == 4 ? 4 : 3;
    for (size_t i = 0; i < gearCount; ++i)
        gears.push_back(new ModelObject("gear" + std::to_string(i) + ".mesh",
                                        Ogre::Vector3(g * gearScales[i] * 0.128f), centreModel,
                                        Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY));

    const float reach = owner ? 55.0f : 75.0f;
    const Ogre::Quaternion own = centreModel->getNodeOrientation();
    const Ogre::Vector3 axis = own * Ogre::Vector3::UNIT_Z;
    const Ogre::Vector3 y = own * Ogre::Vector3::UNIT_Y;
    size_t spokeModels = 0;
    for (size_t k = 0; k < primaryLevels; ++k)
    {
        const Level& level = *primary[k];
        std::vector<ModelObject*> spoke;
        // With no records the inner loop is skipped, but the empty spoke is still stored, which
        // keeps the spoke indices in line with the other lists.
        const size_t n = countRecords(level.goalsFile);
        const float alpha = static_cast<float>(k) * Ogre::Math::TWO_PI / static_cast<float>(primaryLevels);
        // A rotation by alpha around the wheel's axis, written as a half-angle quaternion. With
        // four levels, spoke 1 has alpha 90 degrees and q = (0.707, 0.707 * axis), which turns the
        // wheel's up direction onto its negative x axis.
        const Ogre::Quaternion q(std::cos(alpha / 2.0f), std::sin(alpha / 2.0f) * axis.x,
                                 std::sin(alpha / 2.0f) * axis.y, std::sin(alpha / 2.0f) * axis.z);
        for (size_t m = 1; m <= n; ++m)
        {
            std::string mesh = "submilestone.mesh";
            Ogre::Vector3 scale(0.013f * g, 0.3f * 0.013f * g, 0.3f * 0.013f * g);
            float z = 0.128f * reach;
            if (m == n && !level.iconFile.empty())
            {
                mesh = level.iconFile;
                scale = Ogre::Vector3(0.04f * g);
                z = 0.1536f * reach;
            }
            else if (m == n)
            {
                mesh = "milestonecenter.mesh";
                scale = Ogre::Vector3(1.1f * g);
                z = 0.1344f * reach;
            }
            // Models are spread evenly from the centre, with the last one pushed a little further
            // out. With an owner (reach 55) and four records, the first three stand at 1.76, 3.52
            // and 5.28, and the last at 7.39, or at 8.45 when the level has an icon.
            const float share = static_cast<float>(m) / static_cast<float>(n);
            spoke.push_back(new ModelObject(mesh, shrink * scale, centreModel, q * (share * z * y), q));
        }
        spokeModels += spoke.size();
        spokes.push_back(spoke);
    }

    if (finalShowEnabled)
        buildFinalShow();
    // Filling the lit lists at the start of the lighting never reallocates.
    litQueue.reserve(spokeModels);
    litColours.reserve(spokeModels);
    litFlags.reserve(spokeModels);
}

void Milestone::destroyVisuals()
{
    // Spokes and gears were made under the centre model, so they are deleted before it.
    for (std::vector<ModelObject*>* models : {&rays, &asteroids, &arms, &sparks})
    {
        for (ModelObject* model : *models)
            delete model;
        models->clear();
    }
    for (std::vector<ModelObject*>& spoke : spokes)
        for (ModelObject* model : spoke)
            delete model;
    spokes.clear();
    for (ModelObject* gear : gears)
        delete gear;
    gears.clear();
    delete anchorB;
    delete anchorA;
    delete centreModel;
    anchorB = anchorA = centreModel = nullptr;
    litQueue.clear();
    litColours.clear();
    litFlags.clear();
}

void Milestone::refresh()
{
    // Undoes the turning of the wheel first, so that the anchors below copy the unturned
    // orientation.
    centreModel->setNodeOrientation(Ogre::Quaternion::IDENTITY);
    for (ModelObject* anchor : {anchorA, anchorB})
    {
        anchor->setWorldPosition(centreModel->getWorldPosition());
        anchor->setWorldOrientation(centreModel->getWorldOrientation());
    }
    for (ModelObject* gear : gears)
    {
        gear->setAlpha(0.0f);
        gear->setNodeOrientation(Ogre::Quaternion::IDENTITY);
    }
    gearFactor = 0.0f;
    for (std::vector<ModelObject*>& spoke : spokes)
        for (ModelObject* model : spoke)
            model->reset();
    for (std::vector<ModelObject*>* models : {&sparks, &arms, &asteroids, &rays})
        for (ModelObject* model : *models)
            model->setAlpha(0.0f);
    whirlState = -1.0f;
    swarmState = -1.0f;
    litQueue.clear();
    litColours.clear();
    litFlags.clear();
    // Has to come last: with the gear factor at 0 the gears stay invisible, and the show models
    // keep alpha 0 because their own alpha is multiplied. Only the centre and the spokes become
    // opaque.
    setAlpha(1.0f);
}

void Milestone::setPhase(int newPhase)
{
    phase = newPhase;
    const GameClock* clock = Singleton<GameClock>::instance;
    // Both clocks are stamped because elapsedSince picks one at the time of reading, and the
    // presenter may start or stop real time in the middle of a phase.
    phaseStartGameMs = clock ? static_cast<int32_t>(clock->gameMs) : 0;
    phaseStartRealMs = clock ? static_cast<int32_t>(clock->realMs) : 0;
}

void Milestone::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return;
    // Swarm and whirl run in every phase, since they keep their own states apart from the phase.
    stepSwarm();
    stepWhirl();
    switch (phase)
    {
    case Gears:
        stepGears();
        break;
    case Lighting:
        stepLighting();
        break;
    case SpinUp:
        stepSpinUp();
        break;
    case Spinning:
        stepSpin();
        break;
    default:
        break;
    }
}

void Milestone::stepGears()
{
    const float t = std::min(elapsedSince(phaseStartGameMs, phaseStartRealMs) / phaseDurations[Gears], 1.0f);
    const float alpha = gearAlpha(t);
    for (ModelObject* gear : gears)
        gear->setAlpha(alpha);
    // Alpha and gear factor differ during the fade but meet at its end: at t = 1 the alpha is 0.3,
    // the same as setAlpha(1) gives with a factor of 1, so a later setAlpha causes no jump.
    gearFactor = t;
    if (t < 1.0f)
        return;
    for (ModelObject* anchor : {anchorA, anchorB})
    {
        anchor->setAlpha(1.0f);
        anchor->setWorldPosition(centreModel->getWorldPosition());
        anchor->setWorldOrientation(centreModel->getWorldOrientation());
    }
    setPhase(Lighting);
}

void Milestone::fillLitQueue()
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    for (size_t i = 0; i < spokes.size(); ++i)
    {
        const float ratio = catalogue ? catalogue->getCompletionRatio(areaIndices[i]) : 1.0f;
        // The fraction is cut off: five models at ratio 0.5 light two. The ratio belongs to the
        // area, so all its levels light to the same share.
        const size_t lit = static_cast<size_t>(static_cast<float>(spokes[i].size()) * ratio);
        const size_t records = countRecords(goalsFiles[i]);
        for (size_t s = 0; s < lit && s < spokes[i].size(); ++s)
        {
            litQueue.push_back(spokes[i][s]);
            litColours.push_back(levelColours[i]);
            // Marks only the outermost model of a fully lit spoke, which then takes the long
            // completing time.
            litFlags.push_back(s + 1 == lit && lit == records);
        }
    }
}

void Milestone::stepLighting()
{
    // An empty queue means the phase has just begun. Filling it takes this step, and setting
    // Lighting again restarts the timer for the first model; with nothing to light the wheel goes
    // straight to SpinUp.
    if (litQueue.empty())
    {
        fillLitQueue();
        setPhase(litQueue.empty() ? SpinUp : Lighting);
    }
    else
    {
        // The queue is worked off from the back, so the last spoke lights first, and each spoke
        // from its outermost lit model inwards. A model takes 0.035 s, a completing one 0.035 * 28
        // = 0.98 s.
        const Ogre::ColourValue& target = litColours.back();
        const float duration = phaseDurations[Lighting] * (litFlags.back() ? completingFactor : 1.0f);
        const float t = std::min(elapsedSince(phaseStartGameMs, phaseStartRealMs) / duration, 1.0f);
        const Ogre::ColourValue colour = Ogre::ColourValue::White + (target - Ogre::ColourValue::White) * t;
        // Ambient (0, 0, 0, 0) leaves the ambient colour as it is.
        litQueue.back()->setPassColours(colour, colour, Ogre::ColourValue::ZERO, nullptr, false);
        if (t < 1.0f)
            return;
        litQueue.pop_back();
        litColours.pop_back();
        litFlags.pop_back();
        // Restarts the timer for the next model, so at most one model finishes per render step and
        // overshoot is not carried over.
        setPhase(litQueue.empty() ? SpinUp : Lighting);
    }
    // Reached once at the change to SpinUp, because a model still fading returns earlier.
    if (phase == SpinUp && onRealTime())
        playSound(wheelSound, 1.0f);
}

void Milestone::turnWheel(float w)
{
    centreModel->roll(w);
    for (size_t i = 0; i < gears.size() && i < 3; ++i)
        gears[i]->roll(gearTurnFactor(i) * w);
}

void Milestone::stepSpinUp()
{
    const float t = std::min(elapsedSince(phaseStartGameMs, phaseStartRealMs) / phaseDurations[SpinUp], 1.0f);
    // The speed grows linearly from 0 to 0.5 per second, the constant speed of stepSpin, so the
    // change of phase shows no jerk.
    turnWheel(0.5f * t * frameStep());
    if (t < 1.0f)
        return;
    setPhase(Spinning);
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    if (catalogue && catalogue->isAllComplete())
        scatterSwarm();
}

void Milestone::stepSpin()
{
    turnWheel(0.5f * frameStep());
}

void Milestone::queuePresentation()
{
    EventPresenter* presenter = Singleton<EventPresenter>::instance;
    if (phase != Idle || !presenter)
        return;
    CameraRig* rig = firstCameraRig();
    presenter->queue.push_back({3, 2.5f, rig, nullptr});
    int litModels = 0;
    int completeLevels = 0;
    for (const std::string& goalsFile : goalsFiles)
    {
        const MissionRun* group = findGroup(goalsFile);
        if (!group || group->records.empty())
            continue;
        // An index past either end of the records counts as the record at that end, so a level
        // never lights more models than it has goals.
        const int last = static_cast<int>(group->records.size()) - 1;
        const int current = std::clamp(group->currentIndex, 0, last);
        // Records before the current one count as done. With five records and index 2, that gives
        // three lit models if record 2 is done, else two.
        const int lit = group->records[static_cast<size_t>(current)].isDone() ? current + 1 : current;
        litModels += lit;
        if (lit == last + 1)
            ++completeLevels;
    }
    presenter->queue.push_back({9, presentationSeconds(litModels, completeLevels), rig, centreModel});
}

float Milestone::presentationSeconds(int litModels, int completeLevels)
{
    // The 7.5 s cover 2 s of gears and 4.5 s of spin-up, plus one second of spinning. With 20 lit
    // models and 2 complete levels: 18 * 0.035 + 7.5 + 2 * 0.98 = 10.09 s.
    return static_cast<float>(litModels - completeLevels) * secondsPerModel + 7.5f +
           static_cast<float>(completeLevels) * completingFactor * secondsPerModel;
}

float Milestone::gearAlpha(float t)
{
    return t <= 0.3f ? t / 0.3f : 1.0f - (t - 0.3f);
}

void Milestone::translate(const Ogre::Vector3& offset)
{
    for (ModelObject* ray : rays)
        ray->setWorldPosition(ray->getWorldPosition() + offset);
    for (ModelObject* anchor : {anchorA, anchorB})
    {
        anchor->setWorldPosition(anchor->getWorldPosition() + offset);
        // turnWheel does not touch the anchors, so their orientation is also brought up to date
        // here.
        anchor->setWorldOrientation(centreModel->getWorldOrientation());
    }
}

bool Milestone::onRealTime()
{
    const EventPresenter* presenter = Singleton<EventPresenter>::instance;
    return presenter && presenter->presentsOnRealTime();
}

float Milestone::elapsedSince(int32_t startGameMs, int32_t startRealMs)
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock)
        return 0.0f;
    // Unsigned differences stay right across a wrap of the millisecond counters.
    const uint32_t since = onRealTime() ? clock->realMs - static_cast<uint32_t>(startRealMs)
                                        : clock->gameMs - static_cast<uint32_t>(startGameMs);
    // A start at 100 ms before the wrap, read at 400 ms after it, gives 500 ms, so 0.5 s.
    return static_cast<float>(since) / 1000.0f;
}

float Milestone::frameStep()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock)
        return 0.0f;
    return onRealTime() ? clock->renderStepSeconds : clock->renderStepSeconds * clock->timeScale;
}

// The virtual operations hand the call to the models they concern.

void Milestone::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                      const std::vector<std::string>* names, bool resnapshot)
{
    // The spoke models are left out, since stepLighting sets their colours.
    centreModel->setColours(diffuse, emissive, names, resnapshot);
    for (ModelObject* gear : gears)
        gear->setColours(diffuse, emissive, names, resnapshot);
}

void Milestone::setMaterialColour(float factor, float red, float green, float blue,
                                  const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    centreModel->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    for (ModelObject* gear : gears)
        gear->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
}

void Milestone::forEachModel(const Visit& centre, const Visit& gear, const Visit& spoke, const Visit& show)
{
    // The lists are walked directly, so a visit must not add or delete models.
    centre(centreModel);
    for (ModelObject* model : gears)
        gear(model);
    for (std::vector<ModelObject*>& models : spokes)
        for (ModelObject* model : models)
            spoke(model);
    for (std::vector<ModelObject*>* models : {&sparks, &arms, &asteroids, &rays})
        for (ModelObject* model : *models)
            show(model);
}

void Milestone::setScale(const Ogre::Vector3& scale)
{
    // The factor applies to the current places, so repeated calls add up: scaling by 2 twice moves
    // a spoke model to four times its distance. An uneven scale such as (1, 2, 1) spreads by its
    // largest part, 2.
    const float largest = std::max(scale.x, std::max(scale.y, scale.z));
    const Visit rescale = [&scale](ModelObject* model) { model->setScale(scale, false); };
    // Gears and spoke models stand off the centre: their places spread with the scale.
    const Visit spread = [&](ModelObject* model) {
        model->setNodePosition(model->getNodePosition() * largest);
        model->setScale(scale, false);
    };
    forEachModel(rescale, spread, spread, rescale);
}

void Milestone::setQueryFlags(uint32_t flags)
{
    forEachModel([flags](ModelObject* model) { model->setQueryFlags(flags); });
}

// For show models repeated calls multiply: 0.5 twice leaves a quarter, and 0 hides them until
// their alpha is set anew. Centre and spokes simply take the value, and fully faded-in gears get
// 0.15 for 0.5.
void Milestone::setAlpha(float a)
{
    // The gears keep the share of their fade-in; the show models keep their own alphas.
    const Visit plain = [a](ModelObject* model) { model->setAlpha(a); };
    forEachModel(plain, [this, a](ModelObject* gear) { gear->setAlpha(a * 0.3f * gearFactor); }, plain,
                 [a](ModelObject* model) { model->setAlpha(a * model->getAlpha()); });
}

void Milestone::setRenderLayer(int layer, bool depthCheck)
{
    forEachModel([layer, depthCheck](ModelObject* model) { model->setRenderLayer(layer, depthCheck); });
}

/*
 * Runs a gate from template loading through sealing and animation to the passage of a ship.
 * Contact with a human player's unit either starts a travel or, at a one-way gate that stays in
 * the level, pushes the unit along a trail of bonuses. Travel is a state machine in travelPhase,
 * advanced by the visual update: 1 opens the view, 2 jumps, 3 flies the camera, 4 closes, 5 ends a
 * dream instead, 0 is rest. Travel stops the time scale and locks the input, so its phases are
 * timed on the real clock; resumeTime() gives both back after the jump.
 */
#include "Game/World/Landmarks/Gate.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/EventPresenter.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Core/Unit.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/PlanetManager.h"
#include "Game/World/Landmarks/GravityWell.h"
#include "Game/World/Items/ItemManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/RouteAnimator.h"
#include "GameEngine/Managers/Subsystems/CompositorController.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/StateSceneHandler.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/SubEntitySet.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"

#include <OgreMaterial.h>
#include <OgreMath.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <cmath>

namespace
{
// The widest view a passage opens to: just short of half a turn, where a frustum still has a
// front (about 172 degrees).
constexpr float maximumFieldOfView = 3.0f;
// The goal notice of the record a dream's gate completes.
constexpr int32_t oneiricGoalNotice = 40;
// How long a unit a one-way gate pushes shows its timed effect.
constexpr float pushEffectSeconds = 1.0f;

RandomGenerator& draw()
{
    return RandomGenerator::shared();
}

// Times the passage, which itself sets the game's time scale to 0. Without a game clock the result
// is a constant 0.
uint32_t realMs()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->realMs : 0;
}

// The current scene's rigs, read in place: the passage reads them on every frame.
const std::vector<CameraRig*>& sceneRigs()
{
    // The static empty list lets the function return a reference even without graphics or a scene.
    static const std::vector<CameraRig*> none;
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    const Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    return scene ? scene->cameraRigs : none;
}

ScreenEffects* screenEffects()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->screenEffects : nullptr;
}

// The input lock of the running state's scene handler.
void setInputLock(bool locked)
{
    const Game* game = Singleton<Game>::instance;
    if (game && !game->getHandlers().empty())
    {
        if (locked)
            game->getHandlers().back()->lockInput();
        else
            game->getHandlers().back()->unlockInput();
    }
}

// The catalogue's area of that index; null for a negative index, one past the list or no catalogue.
const Area* catalogueArea(int index)
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    if (!catalogue || index < 0 || index >= catalogue->getAreaCount())
        return nullptr;
    return &catalogue->areas[static_cast<size_t>(index)];
}

const Area* currentArea()
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    return catalogue ? catalogue->getCurrentArea() : nullptr;
}

ModelObject* attachedModel(const std::string& mesh, const Ogre::Vector3& scale, Component* hull)
{
    return new ModelObject(mesh, scale, hull, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
}
}

Gate::Gate(const std::string& path, bool sealDisabled, int area, int level, const Ogre::Vector3* position,
           const Ogre::Quaternion* orientation)
    : StaticElement(nullptr, path, position, orientation), areaIndex(area), levelIndex(level)
{
    const XmlReadScope reading(path); // what is built from the file names it in the log
    XmlDocument document;
    XmlElement* root = XmlFile::loadRoot(&document, path, "GATE");
    if (!root)
        return;
    // The order matters: the data names the files that the next two steps load, and resetState()
    // works on the models they build.
    loadGateData(root);
    buildVisuals();
    buildSeal();
    resetState(sealDisabled);
}

Gate::~Gate()
{
    delete seal;
    delete tourRoute;
    for (ModelObject* particle : particles)
        delete particle;
    delete marker;
}

void Gate::loadGateData(XmlElement* root)
{
    if (XmlElement* data = root->firstChildElement("GateData"))
    {
        data->queryStringAttribute("MarkerFileName", &markerFileName);
        data->queryStringAttribute("ParticleFileName", &particleFileName);
        // A template without a count has no particles.
        particleCount = 0;
        data->queryIntAttribute("NumberOfParticles", &particleCount, 0, maximumParticles);
        // Preset to 0, so that a block without the attribute gives a two-way gate; a nonzero value
        // makes it one-way.
        int way = 0;
        data->queryIntAttribute("IsOneWay", &way);
        oneWay = way != 0;
    }
    if (XmlElement* sealData = root->firstChildElement("SealData"))
    {
        hasSeal = true;
        sealData->queryStringAttribute("SealFileName", &sealFileName);
    }
}

void Gate::buildVisuals()
{
    // Attached to the main hull, the marker and the seal take the gate's scale from it.
    Component* hull = getMainHull();
    if (!markerFileName.empty())
        marker = attachedModel(markerFileName, Ogre::Vector3::UNIT_SCALE, hull);
    // The scale given here is provisional: resetVisuals() replaces it with a random one.
    if (!particleFileName.empty())
        for (int i = 0; i < particleCount; ++i)
            particles.push_back(attachedModel(particleFileName, Ogre::Vector3(0.5f), hull));
    tourRoute = attachedModel("tourroute.mesh", Ogre::Vector3::UNIT_SCALE, hull);
}

void Gate::buildSeal()
{
    // A seal block with an empty file name counts as no seal, so from here on hasSeal means that a
    // seal model was built.
    if (hasSeal && !sealFileName.empty())
    {
        Component* hull = getMainHull();
        seal = attachedModel(sealFileName, Ogre::Vector3::UNIT_SCALE, hull);
        sealed = true;
    }
    else
    {
        hasSeal = false;
        sealFileName.clear();
        sealed = false;
    }
    sealLevel = 0.0f;
}

void Gate::placeGate(Player* newOwner, bool sealDisabled, int area, int level, const Ogre::Vector3* position,
                     const Ogre::Quaternion* orientation)
{
    Element::reset(newOwner, position, orientation);
    // The destination is stored before resetState(), whose collision setup depends on where the
    // gate leads.
    areaIndex = area;
    levelIndex = level;
    resetState(sealDisabled);
}

void Gate::resetState(bool sealDisabled)
{
    // A gate in reuse may come with its simulation off, or without contact response from an
    // earlier place within the level. Both are restored before the response is chosen anew.
    if (isSimulationDisabled())
        enableSimulation(isUnitOrProjectile());
    if (!hasContactResponse())
        clearCollisionFlags();
    // A gate that stays in the level lets bodies through; contacts are still reported.
    if (!leadsElsewhere())
        setNoContactResponse();
    travelPhase = 0;
    traveller = nullptr;
    routeStarted = false;
    presenterEventQueued = false;
    travellerIsPlayerUnit = false;
    savedCameraHandler = -1;
    savedFieldOfView = 0.0f;
    const GameClock* clock = Singleton<GameClock>::instance;
    phaseStartMs = realMs();
    savedTimeScale = clock ? clock->timeScale : 1.0f;
    // The contact timer starts now, so a one-way gate pushes nobody during the first second after
    // it is placed.
    lastContactMs = GameClock::currentGameMs();
    resetVisuals();
    resetSeal();
    linkedFollower = false;
    firstPass = true;
    nextLinkedGate = nullptr;
    offsetToNext = Ogre::Vector3::ZERO;
    // Has to follow resetSeal(), which closes every gate that has a seal model. With the seal
    // level still 0, the opened seal is never seen.
    if (sealDisabled)
        sealed = false;
}

void Gate::resetVisuals()
{
    if (marker)
        marker->setAlpha(0.0f);
    markerRising = true;
    for (ModelObject* particle : particles)
    {
        particle->setNodePosition(Ogre::Vector3::ZERO);
        particle->setNodeOrientation(Ogre::Quaternion::IDENTITY);
        // Random sizes spread the particles over their growth range, so that they do not swell and
        // fade in step.
        particle->setLocalScale(Ogre::Vector3(draw().uniform(0.1f, 0.5f)));
        particle->setAlpha(0.0f);
    }
    if (tourRoute)
    {
        tourRoute->setLocalScale(Ogre::Vector3::UNIT_SCALE);
        tourRoute->setNodePosition(Ogre::Vector3::ZERO);
        tourRoute->setAlpha(0.0f);
    }
    routeGlow = 0.0f;
}

void Gate::resetSeal()
{
    sealLevel = 0.0f;
    // The gate is closed at once, while its seal is still invisible; animateSeal() then fades the
    // seal in over the door.
    sealed = seal != nullptr;
    if (seal)
        seal->setAlpha(0.0f);
    setDoorAlpha(doorAlpha);
}

// Finds the door by its material name among the hull's cloned materials and changes the diffuse
// alpha of the first pass of the first technique. Without a door name or a material set nothing
// happens.
void Gate::setDoorAlpha(float alpha)
{
    const Component* hull = getMainHull();
    const SubEntitySet* set = hull ? hull->getMaterialSet() : nullptr;
    if (doorMaterialName.empty() || !set)
        return;
    for (const Ogre::MaterialPtr& material : set->getClonedMaterials())
        if (material && material->getName() == doorMaterialName && material->getNumTechniques() > 0)
        {
            Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
            Ogre::ColourValue diffuse = pass->getDiffuse();
            diffuse.a = alpha;
            pass->setDiffuse(diffuse);
        }
}

void Gate::saveTemplate(const std::string& path)
{
    writeTemplate(path, "GATE");
}

void Gate::saveData(XmlElement* root)
{
    Element::saveData(root);
    if (!root)
        return;
    XmlFile::addSeparator(root);
    XmlElement* data = XmlFile::addElement(root, "GateData");
    data->setAttribute("MarkerFileName", markerFileName);
    data->setAttribute("ParticleFileName", particleFileName);
    data->setUnsignedAttribute("NumberOfParticles", static_cast<unsigned>(particleCount));
    data->setIntAttribute("IsOneWay", oneWay ? 1 : 0);
    // Loading takes the mere presence of this block as the sign of a seal, so it is left out when
    // there is none.
    if (hasSeal)
        XmlFile::addElement(root, "SealData")->setAttribute("SealFileName", sealFileName);
    XmlFile::addSeparator(root);
}

float Gate::frameStep() const
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return 0.0f;
    const EventPresenter* presenter = Singleton<EventPresenter>::instance;
    // While the presenter shows event kind 8 the time scale is ignored, so the gate keeps moving
    // even if the game is slowed or stopped. Outside render steps the step is 0 and the animations
    // stand still.
    const bool unscaled = presenter && presenter->currentKind == 8;
    return clock->renderStepSeconds * (unscaled ? 1.0f : clock->timeScale);
}

void Gate::updateVisuals()
{
    Element::updateVisuals();
    const float step = frameStep();
    animateSeal(step);
    if (linkedFollower)
    {
        // A glow of exactly 1 is the start signal for a linked follower. Lowering it to 0.9999
        // makes the fade begin only once while the route still glows almost fully; when the body
        // has faded to 0, the gate vanishes.
        if (routeGlow == 1.0f)
        {
            routeGlow = 0.9999f;
            fadeAlpha(1.0f, 0.0f, 20.0f);
        }
        else if (getBodyAlpha() == 0.0f)
            vanish(0.0f);
    }
    // The visuals run at one and a half times the step, so a rate of 4 in animateVisuals() means 6
    // per second at normal time scale.
    animateVisuals(1.5f * step);
    // A follower that has faded out runs no travel phase.
    if (linkedFollower && getBodyAlpha() <= 0.0f)
        return;
    runTravelPhase();
}

void Gate::animateSeal(float step)
{
    if (!seal)
        return;
    // There is nothing to do at the two ends: closed at level 1 or open at level 0.
    if (!((sealed && sealLevel < 1.0f) || (!sealed && sealLevel > 0.0f)))
        return;
    const float before = sealLevel;
    sealLevel = std::clamp(sealLevel + (sealed ? 1.0f : -1.0f) * sealRate * step, 0.0f, 1.0f);
    // A step of 0 leaves the level as it was and spares the material writes.
    if (sealLevel == before)
        return;
    seal->setAlpha(sealLevel);
    // Seal and door cross-fade: at level 0.25 the seal has alpha 0.25 and the door three quarters
    // of its own alpha.
    setDoorAlpha((1.0f - sealLevel) * doorAlpha);
}

float Gate::particleAlpha(float scale)
{
    // Half a sine wave over the growth range: scale 0.1 gives 0, 0.3 gives 1 and 0.5 gives 0
    // again, so a particle appears and disappears smoothly.
    return std::clamp(std::sin((scale - 0.1f) * Ogre::Math::TWO_PI / 0.8f), 0.0f, 1.0f);
}

void Gate::animateVisuals(float dt)
{
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    Ogre::Vector3 position;
    getPosition(position);
    const Ogre::Vector3 viewpoint = backdrop ? backdrop->getViewpoint() : Ogre::Vector3::ZERO;
    // Far from the viewpoint the animation stops, unless the route still glows and has to fade
    // out. Without a backdrop the distance is taken from the origin.
    if (routeGlow <= 0.0f && position.squaredDistance(viewpoint) > farSquared)
    {
        if (!particles.empty() && particles.front()->getAlpha() > 0.0f)
            for (ModelObject* particle : particles)
                particle->setAlpha(0.0f);
        return;
    }
    if (marker && !linkedFollower)
    {
        // The marker pulses with a quick rise and a slow fall, about 0.17 s up and 0.56 s down at
        // normal time scale. The clamp makes exactly 1 and 0 reachable, and the next line uses
        // those values to turn the pulse round.
        const float alpha = std::clamp(marker->getAlpha() + (markerRising ? 4.0f : -1.2f) * dt, 0.0f, 1.0f);
        marker->setAlpha(alpha);
        markerRising = markerRising ? alpha < 1.0f : alpha == 0.0f;
    }
    if (marker && oneWay)
        marker->roll(dt);

    if (hasSeal && sealed)
    {
        for (ModelObject* particle : particles)
            if (particle->getAlpha() > 0.0f)
                particle->setAlpha(0.0f);
    }
    else
    {
        // A gate without a destination area keeps round particles; one with an area needs it to be
        // in the catalogue and complete.
        bool spherical = true;
        if (areaIndex >= 0)
        {
            const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
            spherical = catalogue && areaIndex < catalogue->getAreaCount() &&
                        catalogue->areas[static_cast<size_t>(areaIndex)].isComplete();
        }
        // Growing from 0.1 to 0.5 takes 10 units of dt at the slow rate and 2 at the fast one.
        const float rate = spherical ? 0.04f : 0.2f;
        for (ModelObject* particle : particles)
        {
            // The x axis carries the growth, since z may be stretched 300 times.
            const float scale = particle->getLocalScale().x;
            // A fully grown particle starts again in the middle. Its alpha is 0 at both ends of
            // the range, so the jump does not show. One-way gates restart it exactly on the axis,
            // others up to 0.2 beside it.
            if (scale >= 0.5f)
            {
                const float x = oneWay ? 0.0f : draw().uniform(-0.2f, 0.2f);
                const float y = oneWay ? 0.0f : draw().uniform(-0.2f, 0.2f);
                particle->setNodePosition(Ogre::Vector3(x, y, 0.0f));
                particle->setLocalScale(Ogre::Vector3(0.1f));
                particle->setAlpha(0.0f);
                continue;
            }
            const float s = std::clamp(scale + rate * dt, 0.1f, 0.5f);
            // Toward an incomplete area the particles stream as long streaks.
            particle->setLocalScale(spherical ? Ogre::Vector3(s) : Ogre::Vector3(s, s, 300.0f * s));
            particle->setAlpha(particleAlpha(s));
        }
    }
    if (routeGlow > 0.0f)
    {
        // The glow runs down even when no next gate is linked; the route model shows it only with
        // one.
        routeGlow = std::max(0.0f, routeGlow - 0.1f * dt);
        if (nextLinkedGate && tourRoute)
            tourRoute->setAlpha(routeGlow);
    }
}

int Gate::bonusSteps(float size, float routeStretch)
{
    // aimAt() sets the route's z scale to half the distance divided by the gate's size, so this
    // product is the distance again: size 100 and stretch 5 give 1000. One step is then dropped
    // and at least 3 are kept: a quotient of 8 gives 7, a quotient of 2 gives 3.
    const int n = static_cast<int>(2.0f * size * routeStretch / bonusStep);
    return std::max(n > 1 ? n - 1 : n, 3);
}

int Gate::onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape*, const Ogre::Vector3&)
{
    Element* element = dynamic_cast<Element*>(other);
    if (!element)
        return 1;
    if (!element->hasContactResponse())
        return 0;
    // Only a human player's unit that touches the main hull of an open gate gets past this line.
    if ((hasSeal && sealed) || !element->asUnit() || !element->asUnitHuman() || findOwnHull(ownPart) != getMainHull())
        return 1;
    // A one-way gate within the level pushes; every other gate starts a travel.
    if (leadsElsewhere() || !oneWay)
    {
        beginTravel(element);
        return 1;
    }
    const uint32_t now = GameClock::currentGameMs();
    // At most one push a second, so that the repeated contacts of a single pass count once.
    if (now - lastContactMs > 1000)
        pushThrough(element);
    return 1;
}

void Gate::beginTravel(Element* unit)
{
    ++travelRequests;
    // A repeated contact during a passage is counted but otherwise ignored. Running the rest again
    // would save the stopped time scale of 0 as the one to return to.
    if (travelPhase != 0)
        return;
    traveller = unit;
    travelPhase = 1;
    GameClock* clock = Singleton<GameClock>::instance;
    phaseStartMs = realMs();
    savedTimeScale = clock ? clock->timeScale : 1.0f;
    if (clock)
        clock->timeScale = 0.0f;
    const std::vector<CameraRig*>& rigs = sceneRigs();
    // The first rig's view stands for all rigs; the opening and the jump both compute from this
    // value, not from the widened view.
    savedFieldOfView = rigs.empty() || !rigs.front()->mount ? CameraMount::defaultFieldOfView
                                                            : rigs.front()->mount->getFieldOfView();
    setInputLock(true);
    if (const Area* area = catalogueArea(areaIndex))
        area->applyScreenMaterials();
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(travelSound, Ogre::Vector3::ZERO, 1.0f);
}

float Gate::fieldOfViewFactor(float aspect)
{
    // Linear in the aspect ratio: 1.36366 at 5:4 (1.25) and 1.1 at 16:9 (about 1.77778).
    return 1.36366f - (aspect - 1.25f) * 0.26366f / 0.52778f;
}

float Gate::openingFieldOfView(float aspect, float savedFieldOfView, float t)
{
    // The view widens by 2 radians while t goes from 0 to 1, then takes the aspect factor. With a
    // saved view of 0.8 at 16:9, t = 0 gives 0.88, and t = 1 gives 1.1 x 2.8 = 3.08, which is
    // capped at 3.
    const float widened = fieldOfViewFactor(aspect) * std::clamp(savedFieldOfView + 2.0f * t, 0.0f, Ogre::Math::PI);
    return std::clamp(widened, 0.01f, maximumFieldOfView);
}

float Gate::routeFlash(float p, float seconds)
{
    // The flash fades out over the first 3 s and rises again to a third in the last twentieth of
    // the flight. On a 10 s route, p = 0.1 is 1 s in and gives 2/3, p = 0.5 gives 0 and p = 0.98
    // gives 0.2. The end is tested first, so a finished flight has no flash.
    if (p >= 1.0f)
        return 0.0f;
    if (p >= 0.95f)
        return (p - 0.95f) / 0.15f;
    if (seconds <= 0.0f)
        return 1.0f;
    const float e = p * seconds;
    return e > 3.0f ? 0.0f : (3.0f - e) / 3.0f;
}

float Gate::routeProgress() const
{
    // A route without duration counts as finished, which also avoids a division by zero.
    if (routeSeconds <= 0.0f)
        return 1.0f;
    return std::clamp(static_cast<float>(realMs() - routeStartMs) * 0.001f / routeSeconds, 0.0f, 1.0f);
}

bool Gate::isRouteFlying() const
{
    return routeStarted && routeProgress() < 1.0f;
}

void Gate::runTravelPhase()
{
    // One phase step per call: a phase that sets another number hands over on the next visual
    // update.
    switch (travelPhase)
    {
    case 1:
        travelOpening();
        break;
    case 2:
        travelJump();
        break;
    case 3:
        travelCameraRoute();
        break;
    case 4:
        travelClosing();
        break;
    case 5:
        travelOneiricFinish();
        break;
    default:
        break;
    }
}

// The counterpart of beginTravel(): gives back the saved time scale and the input. The travel
// phase is left to the caller.
void Gate::resumeTime()
{
    if (GameClock* clock = Singleton<GameClock>::instance)
        clock->timeScale = savedTimeScale;
    setInputLock(false);
    travellerIsPlayerUnit = false;
}

// Skips the show: the traveller is moved, time runs again and the gate is back at rest within one
// call. As after a full passage, a gate that leads elsewhere vanishes.
void Gate::passAtOnce()
{
    if (GateManager* gates = Singleton<GateManager>::instance)
        gates->travel(traveller, this);
    if (leadsElsewhere())
        vanish(0.0f);
    resumeTime();
    routeStarted = false;
    presenterEventQueued = false;
    travelPhase = 0;
}

void Gate::travelOpening()
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    // Into or out of a secondary level the passage is a short screen effect, not the whole show.
    const bool intoSecondary = catalogue && areaIndex >= 0 && levelIndex > 0 &&
                               catalogue->isLevelSecondary(areaIndex, levelIndex);
    if (catalogue && (catalogue->isCurrentLevelSecondary() || intoSecondary))
    {
        if (ScreenEffects* effects = screenEffects())
        {
            effects->stopEffect(4);
            effects->startEffect(0.5f, 4, false);
        }
        passAtOnce();
        return;
    }
    const EventPresenter* presenter = Singleton<EventPresenter>::instance;
    if (presenter && !presenter->isIdle())
    {
        // A dream's gate moves nobody: it ends the dream, and with the presenter busy it goes to
        // that end at once (passed at once, the ship stayed in a dream with no way out).
        if (catalogue && catalogue->isCurrentLevelOneiric())
            travelPhase = 5;
        else
            passAtOnce();
        return;
    }
    // t runs from 0 to 1 over 0.75 s of real time, so 0.3 s gives 0.4. It is also the flash alpha,
    // and the jump waits for t = 1, when the flash is at its fullest.
    const float t = std::clamp(static_cast<float>(realMs() - phaseStartMs) * 0.001f, 0.0f, 0.75f) / 0.75f;
    for (CameraRig* rig : sceneRigs())
        if (rig->mount)
            rig->mount->setFieldOfView(openingFieldOfView(rig->mount->getAspectRatio(), savedFieldOfView, t));
    if (ScreenEffects* effects = screenEffects())
        effects->setFlashAlpha(t);
    if (t >= 1.0f)
        travelPhase = catalogue && catalogue->isCurrentLevelOneiric() ? 5 : 2;
}

void Gate::travelJump()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    // Noted before the move and cleared again by resumeTime().
    travellerIsPlayerUnit = traveller && session && traveller->asUnit() && traveller->asUnit() == session->playerUnit;
    if (GateManager* gates = Singleton<GateManager>::instance)
        gates->travel(traveller, this);
    travelPhase = 3;
    phaseStartMs = realMs();
    // Under the full flash the view drops from its widest back to the saved one times the aspect
    // factor.
    for (CameraRig* rig : sceneRigs())
        if (rig->mount)
            rig->mount->setFieldOfView(fieldOfViewFactor(rig->mount->getAspectRatio()) * savedFieldOfView);
    if (ScreenEffects* effects = screenEffects())
        effects->setFlashAlpha(1.0f);
}

void Gate::travelCameraRoute()
{
    // The graphics manager's route animator flies the camera; without one (no graphics) the
    // gate moves the camera itself along the same route.
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    RouteAnimator* animator = graphics ? graphics->routeAnimator : nullptr;
    // Progress and duration come from the same source, the animator if there is one, else the
    // gate's own clock. An empty queue gives 0 s, for which routeFlash() keeps the full flash
    // until p reaches 0.95.
    const float p = routeStarted ? (animator ? animator->getProgress() : routeProgress()) : 0.0f;
    const float queuedSeconds = animator ? (animator->routes.empty() ? 0.0f : animator->routes.front()->duration)
                                         : routeSeconds;
    if (ScreenEffects* effects = screenEffects())
        effects->setFlashAlpha(routeStarted ? routeFlash(p, queuedSeconds) : 1.0f);
    const std::vector<CameraRig*>& rigs = sceneRigs();
    CameraRig* rig = rigs.empty() ? nullptr : rigs.front();
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const bool limbus = catalogue && catalogue->isCurrentAreaLimbus();
    // The first call of this phase decides whether there is a flight at all and sets it up; later
    // calls wait for its end.
    if (!routeStarted)
    {
        Ogre::Vector3 position;
        Ogre::Vector3 arrival;
        getPosition(position);
        if (traveller)
            traveller->getPosition(arrival);
        const Player* owner = traveller ? traveller->getOwner() : nullptr;
        const bool humanUnit = traveller && traveller->asUnit() && owner &&
                               const_cast<Player*>(owner)->asHumanPlayer() != nullptr;
        // 6250000 is 2500 squared. A shorter hop, a unit without a human player or a scene without
        // a rig gets no flight and goes straight to the closing phase.
        if (traveller && rig && humanUnit && position.squaredDistance(arrival) >= 6250000.0f)
        {
            // The rig's handler is remembered and put back after the flight; until then the bare
            // one leaves the camera to the route.
            savedCameraHandler = rig->currentIndex;
            rig->setCameraHandler(CameraRig::bare);
            Ogre::Quaternion arrivalOrientation;
            traveller->getOrientation(arrivalOrientation);
            // The flight starts looking along the line from the gate to the arrival point: this is
            // the turn from the ship's direction to that line, applied on top of the ship's
            // orientation. The Y axis is the fallback when the two directions are opposite and
            // give no axis of their own.
            const Ogre::Quaternion turn =
                traveller->getDirection().getRotationTo((arrival - position).normalisedCopy(), Ogre::Vector3::UNIT_Y);
            routeFrom = position;
            routeFromOrientation = turn * arrivalOrientation;
            routeTo = arrival;
            routeToOrientation = arrivalOrientation;
            // Outside the limbus the camera covers 200000 units a second but takes at least 3 s:
            // 1000000 units last 5 s, while anything below 600000 units lasts the minimum.
            routeSeconds = limbus ? 2.5f : std::max(3.0f, position.distance(arrival) * 0.000005f);
            routeStartMs = realMs();
            if (animator)
            {
                // Earlier routes are finished before the new one is queued, because the flash
                // reads the duration of the front route.
                animator->finish();
                animator->queueRoute(rig, {routeFrom, routeTo}, {routeFromOrientation, routeToOrientation},
                                     routeSeconds);
            }
            // What is shown or cleared for the flight is put back when it ends: the planets are
            // hidden, and fog is applied again.
            if (leadsElsewhere())
            {
                if (limbus)
                {
                    if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
                        backdrop->hideGlyphs();
                    if (PlanetManager* planets = Singleton<PlanetManager>::instance)
                        planets->showPlanets();
                }
                if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
                    backdrop->showPlanets();
                if (const Area* area = currentArea())
                    area->clearFog();
            }
            if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
                if (graphics->compositorController)
                    graphics->compositorController->enableMotionBlur();
            routeStarted = true;
        }
        else
        {
            // A scale of 0 was saved if the game already stood still when the travel began; giving
            // it back would leave the game stopped, so 1 is used.
            if (savedTimeScale == 0.0f)
                savedTimeScale = 1.0f;
            // The closing phase measures its fade from here.
            phaseStartMs = realMs();
            resumeTime();
            travelPhase = 4;
        }
        return;
    }
    if (animator)
    {
        // The flight is over once the animator has nothing running or queued.
        if (animator->isBusy())
            return;
    }
    else
    {
        // Position and turn share p, so both arrive together; the interpolation takes the shorter
        // way round.
        if (rig && rig->mount)
            rig->mount->applyPose(routeFrom + (routeTo - routeFrom) * p,
                                  Ogre::Quaternion::Slerp(p, routeFromOrientation, routeToOrientation, true));
        if (p < 1.0f)
            return;
    }
    // Returns the camera to the handler that was active before the flight.
    if (rig && savedCameraHandler >= 0)
        rig->setCameraHandler(savedCameraHandler);
    phaseStartMs = realMs();
    if (savedTimeScale == 0.0f)
        savedTimeScale = 1.0f;
    resumeTime();
    if (leadsElsewhere())
    {
        if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
            backdrop->hidePlanets();
        if (EventPresenter* presenter = Singleton<EventPresenter>::instance)
            presenter->pushEvent(limbus ? 15 : 11, 0.0f, rig, nullptr);
        // Tells the closing phase that the presenter has taken over, so it ends at once without
        // its own fade.
        presenterEventQueued = true;
    }
    if (limbus)
    {
        if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
            backdrop->dimGlyphs();
        if (PlanetManager* planets = Singleton<PlanetManager>::instance)
            planets->hidePlanets();
    }
    if (const Area* area = currentArea())
        area->applyFog(-1.0f);
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        if (graphics->compositorController)
            graphics->compositorController->disableMotionBlur();
    travelPhase = 4;
}

void Gate::travelClosing()
{
    bool done = presenterEventQueued;
    if (!done)
    {
        // The flash fades over 1.75 s of real time: after 0.7 s it is 1 - 0.4 = 0.6. Time and
        // input have already been given back, so the player can act during this fade.
        const float t = std::clamp(static_cast<float>(realMs() - phaseStartMs) * 0.001f, 0.0f, 1.75f);
        const float flash = 1.0f - t / 1.75f;
        if (ScreenEffects* effects = screenEffects())
            effects->setFlashAlpha(flash);
        done = flash <= 0.0f;
    }
    if (!done)
        return;
    travelPhase = 0;
    // The gate vanishes only now, since its own visual updates drive the passage.
    if (leadsElsewhere())
        vanish(0.0f);
    routeStarted = false;
    presenterEventQueued = false;
}

void Gate::travelOneiricFinish()
{
    // The dream's gate ends the dream's record: it moves on without moving the ship.
    if (GoalManager* goals = Singleton<GoalManager>::instance)
    {
        MissionManager& missions = goals->missionManager;
        MissionRecord* record = missions.getCurrentRecord();
        // A record with another notice, or one that is not waiting, stays as it is; the targets
        // are refreshed and the player's unit is presented all the same.
        if (record && record->goalNotice == oneiricGoalNotice && record->isWaiting())
        {
            // The status is set first, so that advance() already sees it on the record.
            record->status = 3;
            missions.advance();
        }
        goals->refreshTargets();
        goals->presentPlayerUnit();
    }
    travelPhase = 0;
}

void Gate::pushThrough(Element* unit)
{
    lastContactMs = GameClock::currentGameMs();
    // A stretch above 1 shows that aimAt() has laid out a route; an unaimed gate keeps scale 1 and
    // does not glow.
    if (tourRoute && tourRoute->getLocalScale().z > 1.0f)
        routeGlow = 1.0f;
    Ogre::Vector3 position;
    Ogre::Vector3 unitPosition;
    getPosition(position);
    unit->getPosition(unitPosition);
    // The push aims at a point ahead of the gate, not parallel to its axis, so a ship that enters
    // off-centre is led back towards the middle line.
    const Ogre::Vector3 target = position + getDirection().normalisedCopy() * pushReach;
    const Ogre::Vector3 direction = (target - unitPosition).normalisedCopy();
    unit->setLinearVelocity(direction * pushSpeed);
    if (Unit* pushed = unit->asUnit())
        pushed->startInvulnerability(pushEffectSeconds);
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(travelSound, Ogre::Vector3::ZERO, 1.0f);
    if (GateManager* gates = Singleton<GateManager>::instance)
        gates->activateLinkedGates(this);
    // The affectors and bonuses are laid once per placement: resetState() arms this flag again.
    if (!firstPass)
        return;
    firstPass = false;
    const float stretch = tourRoute ? tourRoute->getLocalScale().z : 1.0f;
    const int count = bonusSteps(getLargestScale(), stretch);
    AffectorManager* affectors = Singleton<AffectorManager>::instance;
    ItemManager* items = Singleton<ItemManager>::instance;
    const SessionManager* session = Singleton<SessionManager>::instance;
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const Ogre::ColourValue colour = catalogue ? catalogue->getCurrentMainColour() : Ogre::ColourValue::White;
    Ogre::Quaternion orientation;
    getOrientation(orientation);
    // The request keeps pointers to the local orientation, colour and position, so these must stay
    // alive and in place until the last createAffector() call. The loop only redirects the
    // position.
    AffectorRequest request;
    request.type = 0;
    request.orientation = &orientation;
    request.startScale = 20.0f;
    request.power = 20.0f;
    request.colour = &colour;
    request.position = &position;
    if (affectors)
        affectors->createAffector(request);
    // The trail starts one step ahead of the unit and follows the push direction, with an affector
    // and a bonus at each point. The affector requested before the loop sits at the gate itself.
    for (int k = 1; k <= count; ++k)
    {
        const Ogre::Vector3 point = unitPosition + direction * bonusStep * static_cast<float>(k);
        request.position = &point;
        if (affectors)
            affectors->createAffector(request);
        if (items)
            items->requestExtraBonus(session ? session->player : nullptr, point, orientation);
    }
}

void Gate::aimAt(const Ogre::Vector3& target)
{
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    getPosition(position);
    getOrientation(orientation);
    const Ogre::Vector3 toTarget = target - position;
    const float d = toTarget.length();
    // A target at the gate's own position gives no direction, and the division below would fail.
    if (d <= 0.0f)
        return;
    // The turn stands on the left, so it acts in world space on top of the present orientation.
    setOrientation(getDirection().getRotationTo(toTarget / d) * orientation);
    const float s = getLargestScale();
    if (!tourRoute || s <= 0.0f)
        return;
    // The route hangs on the hull and inherits the scale s, so its values are divided by s. With s
    // = 100 and d = 1000 the z scale is 5 and the node lies 5 local units ahead, which is 500 in
    // the world: the middle of the way to the target.
    tourRoute->setLocalScale(Ogre::Vector3(1.0f / s, 1.0f / s, 0.5f * d / s));
    tourRoute->setNodePosition(Ogre::Vector3(0.0f, 0.0f, 0.5f * d / s));
}

void Gate::setPartMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                     const Ogre::ColourValue& ambient, const std::vector<std::string>* names,
                                     bool flag)
{
    // The part names select the materials on the marker and the route as on every other part.
    Element::setMaterialParameters(diffuse, emissive, names, flag);
    if (marker)
        marker->setPassColours(diffuse, emissive, ambient, names, flag);
    for (ModelObject* particle : particles)
        particle->setColours(diffuse, emissive, names, flag);
    if (tourRoute)
        tourRoute->setPassColours(diffuse, emissive, ambient, names, flag);
}

void Gate::setQueryFlags(uint32_t flags)
{
    // The base class cannot know the models added by this class, so they are handled here one by
    // one.
    Element::setQueryFlags(flags);
    if (marker)
        marker->setQueryFlags(flags);
    for (ModelObject* particle : particles)
        particle->setQueryFlags(flags);
    if (tourRoute)
        tourRoute->setQueryFlags(flags);
}

void Gate::setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                             bool skipDiffuse, bool skipEmissive)
{
    Element::setMaterialColour(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    if (marker)
        marker->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    for (ModelObject* particle : particles)
        particle->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    if (tourRoute)
        tourRoute->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
}

void Gate::applyAlpha(float a)
{
    Element::applyAlpha(a);
    // The marker and particles animate on their own; the gate's alpha only caps them, so that a
    // hidden or fading gate takes them along.
    if (marker)
        marker->setAlpha(std::min(marker->getAlpha(), a));
    for (ModelObject* particle : particles)
        particle->setAlpha(std::min(particle->getAlpha(), a));
    // Multiplied instead of capped, so a dark route stays dark. While the route glows and a next
    // gate is linked, animateVisuals() sets this alpha anew from the glow.
    if (tourRoute)
        tourRoute->setAlpha(a * tourRoute->getAlpha());
}

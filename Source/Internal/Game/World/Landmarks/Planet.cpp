/*
 * Builds a planet or star from its XML entry, pulses its coronas and tracks watched units that
 * cross its atmosphere. Loading comes before initialise, because the number of coronas decides
 * which models are built. Each visual update then advances the coronas and runs the atmosphere
 * step, which requests or releases the affector and counts units in and out. The affector is
 * borrowed from a shared pool, so restart, destruction and the departure of the units all return
 * it through releaseAffector. Corona models and their phases sit in parallel lists that share an
 * index.
 */
#include "Game/World/Landmarks/Planet.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/EventPresenter.h"
#include "Game/Units/Core/Unit.h"
#include "Game/World/Fields/Affector.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Landmarks/GravityWell.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/MarkerProgram.h"

#include <OgreMath.h>

#include <algorithm>

namespace
{
Ogre::Vector3 viewpoint()
{
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    return backdrop ? backdrop->getViewpoint() : Ogre::Vector3::ZERO;
}

float randomTurn()
{
    return RandomGenerator::shared().uniform(0.0f, Ogre::Math::TWO_PI);
}

// Callback that updateAtmosphere hands to GravityWell::veilNearestCameras; the veil thins evenly
// as t grows, so t = 0.25 gives 0.75.
float veilAlpha(float t)
{
    return 1.0f - t;
}

// The world orientation that turns a corona from the centre to face the view; false when the view
// is at the centre (the coronas keep their orientation).
bool facingViewpoint(const Ogre::Vector3& centre, const Ogre::Vector3& view, Ogre::Quaternion& facing)
{
    const Ogre::Vector3 toView = view - centre;
    if (toView.squaredLength() <= 0.0f)
        return false;
    facing = Ogre::Vector3::UNIT_Z.getRotationTo(toView.normalisedCopy());
    return true;
}
}

Planet::Planet(XmlElement* element) : StaticElement(element)
{
    if (!element)
        return;
    loadPlanetData(element);
    initialise();
}

// The affector goes first because it was requested with this planet as its holder. The corona
// models were attached to the main hull and are deleted here, before the base class destructor
// runs.
Planet::~Planet()
{
    releaseAffector();
    for (ModelObject* corona : coronas)
        delete corona;
    delete sunCortex;
}

// Without "PlanetData" the defaults stay: a black atmosphere colour, no coronas, not a sun. For
// "IsUsedAsSun" a non-zero number counts as true.
void Planet::loadPlanetData(XmlElement* element)
{
    XmlElement* data = element->firstChildElement("PlanetData");
    if (!data)
        return;
    data->queryVector3Attribute("AtmosphereRGB", &atmosphereColour);
    data->queryIntAttribute("NumberOfCoronas", &coronaCount, 0, maximumCoronas);
    int sun = 0;
    data->queryIntAttribute("IsUsedAsSun", &sun);
    usedAsSun = sun != 0;
}

void Planet::initialise()
{
    enableSimulation(isUnitOrProjectile());
    clearCollisionFlags();
    buildCoronas();
    unitsInside = 0;
    affector = nullptr;
    lastWarningMs = GameClock::currentGameMs();
    startMarkers();
}

void Planet::startMarkers()
{
    const Component* hull = getMainHull();
    if (!hull)
        return;
    for (MarkerProgram* program : hull->getMarkers())
    {
        // A program forced to a valid kind other than 16 is left as it is. Those without a valid
        // forced kind, or forced to 16 itself, are started on kind 16.
        const int kind = program->getForcedKind();
        if (kind >= 0 && kind <= MarkerProgram::highestKind && kind != 16)
            continue;
        program->startKind(16, 0.0f);
        program->setAllMarkers(MarkerProgram::stateOn);
    }
}

void Planet::buildCoronas()
{
    // Attached to the main hull, the coronas and the cortex take the planet's scale from it.
    Component* hull = getMainHull();
    const Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
    for (int i = 0; i < coronaCount; ++i)
    {
        ModelObject* corona = new ModelObject("corona.mesh", scale, hull, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
        // Drawn before the planet.
        corona->setRenderLayer(1, false);
        coronas.push_back(corona);
    }
    // Only a planet with coronas gets a cortex and a changed hull layer. The layers 1, 2 and 3 put
    // coronas, hull and cortex in that order.
    if (coronaCount > 0)
    {
        if (hull)
            hull->setRenderLayer(2, false);
        sunCortex = new ModelObject("suncortex.mesh", scale, hull, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
        sunCortex->setRenderLayer(3, false);
    }
    // The phases must be sized before restartCoronas, which writes one per corona by index.
    coronaPhases.assign(static_cast<size_t>(coronaCount), 0.0f);
    restartCoronas();
}

void Planet::restartCoronas()
{
    Ogre::Vector3 centre;
    getPosition(centre);
    Ogre::Quaternion facing;
    const bool faces = facingViewpoint(centre, viewpoint(), facing);
    const size_t n = coronas.size();
    for (size_t i = 0; i < n; ++i)
    {
        // Spreads the pulses evenly: four coronas start at 0, 0.25, 0.5 and 0.75. With no coronas
        // the loop is skipped, so n = 0 never divides.
        coronaPhases[i] = static_cast<float>(i) / static_cast<float>(n);
        if (faces)
            coronas[i]->setWorldOrientation(facing);
        coronas[i]->roll(randomTurn());
        coronas[i]->setAlpha(coronaPhases[i]);
    }
    if (sunCortex)
        sunCortex->setAlpha(1.0f);
}

// Returns the affector only while the pool still counts it as in use, so it is not released twice;
// otherwise just its link to the holder is cut. The pointer ends null in each case, which makes a
// repeated call harmless.
void Planet::releaseAffector()
{
    AffectorManager* affectors = Singleton<AffectorManager>::instance;
    if (affector && affectors && !affectors->getPool().isFree(affector))
    {
        GravityWell::releasePull(affector);
        affectors->getPool().release(affector, GravityWell::pullAffectorType);
    }
    else if (affector)
        affector->setHolder(nullptr);
    affector = nullptr;
}

void Planet::dropAffector(Affector* taken)
{
    // The comparison keeps a late notice about an earlier affector from clearing the current one.
    if (taken == affector)
        affector = nullptr;
}

void Planet::restart()
{
    unitsInside = 0;
    releaseAffector();
    lastWarningMs = GameClock::currentGameMs();
    restartCoronas();
    startMarkers();
}

void Planet::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    // The base reset comes first, since restart turns the coronas to the view from the planet's
    // new position.
    Element::reset(newOwner, position, orientation);
    if (isSimulationDisabled())
        enableSimulation(isUnitOrProjectile());
    if (!hasContactResponse())
        clearCollisionFlags();
    restart();
}

void Planet::saveTemplate(const std::string& path)
{
    writeTemplate(path, "PLANET");
}

// Writes the same attribute names that loadPlanetData reads, so a saved planet loads back with its
// colour, coronas and sun flag.
void Planet::saveData(XmlElement* root)
{
    Element::saveData(root);
    if (!root)
        return;
    XmlFile::addSeparator(root);
    XmlElement* data = XmlFile::addElement(root, "PlanetData");
    data->setVector3Attribute("AtmosphereRGB", atmosphereColour);
    data->setUnsignedAttribute("NumberOfCoronas", static_cast<unsigned>(coronaCount));
    data->setIntAttribute("IsUsedAsSun", usedAsSun ? 1 : 0);
    XmlFile::addSeparator(root);
}

void Planet::updateVisuals()
{
    Element::updateVisuals();
    animateCoronas();
    updateAtmosphere();
}

float Planet::coronaBase(float distance)
{
    const float d = std::clamp(distance, 1000000.0f, 2600000.0f);
    return 1.3f - (d - 1000000.0f) / 1600000.0f * 0.33f;
}

// A phase of 0.25 or 0.75 gives 0.5. Both ends give 0, which hides the restart of a pulse in
// animateCoronas.
float Planet::coronaAlpha(float phase)
{
    return phase <= 0.5f ? 2.0f * phase : 1.0f - 2.0f * (phase - 0.5f);
}

void Planet::animateCoronas()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (coronas.empty() || !clock || !clock->renderStep)
        return;
    // The coronas keep pulsing while the presenter shows events of kinds 10 and 11.
    const EventPresenter* presenter = Singleton<EventPresenter>::instance;
    const bool unscaled =
        presenter && (presenter->currentKind == 10 || presenter->currentKind == 11);
    // The factor 0.1 makes one pulse last ten seconds at a time scale of 1.
    const float dt = 0.1f * clock->renderStepSeconds * (unscaled ? 1.0f : clock->timeScale);
    Ogre::Vector3 centre;
    getPosition(centre);
    const Ogre::Vector3 view = viewpoint();
    const float base = coronaBase(centre.distance(view));
    // One facing for every corona of the frame.
    Ogre::Quaternion facing;
    const bool faces = facingViewpoint(centre, view, facing);
    for (size_t i = 0; i < coronas.size(); ++i)
    {
        ModelObject* corona = coronas[i];
        // A reference, so the changes below land in coronaPhases and carry over to the next frame.
        float& phase = coronaPhases[i];
        phase = std::clamp(phase + dt, 0.0f, 1.0f);
        if (faces)
            corona->setWorldOrientation(facing);
        corona->setAlpha(coronaAlpha(phase));
        // The corona swells by 9.2 percent over its pulse: a base of 1.3 grows to 1.4196.
        corona->setLocalScale(Ogre::Vector3(base + phase * (1.092f * base - base)));
        if (phase >= 1.0f)
        {
            corona->roll(randomTurn());
            phase = 0.0f;
        }
    }
    if (sunCortex)
        sunCortex->yaw(0.6f * dt);
}

// Works with three nested radii. For a largest scale of 20,000 the surface lies at 20,000, the
// atmosphere ends at 21,000 and the affector reaches 25,000, so the pull is requested before a
// unit enters the atmosphere. Distances are compared squared, which spares the square roots.
void Planet::updateAtmosphere()
{
    Ogre::Vector3 centre;
    getPosition(centre);
    const std::array<GravityWell::WatchedUnit, 2> watched = GravityWell::watchUnits(centre);
    const float surface = getSurfaceRadius();
    const float atmosphere = getAtmosphereRadius();
    const float reach = getAffectorRadius();
    if (!GravityWell::anyWithin(watched, reach * reach))
    {
        releaseAffector();
        return;
    }
    if (!affector)
        affector = GravityWell::requestPull(this, this, reach, 0.1f * reach, Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f));

    for (size_t index = 0; index < watched.size(); ++index)
    {
        Unit* unit = watched[index].unit;
        if (!unit)
            continue;
        const float d2 = watched[index].squaredDistance;
        const bool alive = unit->isMainHullAlive();
        // The unit's own field flag decides between leaving and entering, which keeps unitsInside
        // to one count per unit. A unit exactly on the atmosphere's edge changes nothing, as both
        // tests are strict. The index also names the unit's veil, so it must follow the order of
        // watched.
        if (unit->isInPlanetField(this))
        {
            if (alive && !hasContactResponse() && d2 < surface * surface)
            {
                // A unit sunk into a planet that no longer stops it is swallowed; its camera
                // leaves the atmosphere with it, so its veil clears as on any other way out.
                unit->leavePlanetField();
                unit->destroyAfter(0.0f);
                GravityWell::clearWatchedVeil(index);
                --unitsInside;
                NotificationLog* log = Singleton<NotificationLog>::instance;
                // Only a star reports the swallowing, and the entry count is checked first because
                // swallowNotification is used as an index into the log.
                if (!coronas.empty() && log && log->getEntryCount() > swallowNotification)
                    log->showEntry(swallowNotification, swallowTitleText, swallowDataText);
            }
            else if (!alive || d2 > atmosphere * atmosphere)
            {
                unit->leavePlanetField();
                GravityWell::clearWatchedVeil(index);
                --unitsInside;
            }
        }
        else if (alive && d2 < atmosphere * atmosphere)
        {
            unit->enterPlanetField(this);
            const Ogre::ColourValue main(atmosphereColour.x, atmosphereColour.y, atmosphereColour.z, 1.0f);
            const float clear = 0.0f;
            GravityWell::colourWatchedVeil(index, main, main * 0.1f, &clear);
            ++unitsInside;
        }
    }
    // With no unit inside there is no warning beat, and depth keeps its last value.
    if (unitsInside < 1)
        return;
    depth = GravityWell::veilNearestCameras(centre, atmosphere * atmosphere, surface * surface,
                                                atmosphere * atmosphere, &veilAlpha);
    GravityWell::beat(lastWarningMs, depth);
}

int Planet::onContact(btCollisionShape*, ContactElement* other, btCollisionShape* otherPart, const Ogre::Vector3&)
{
    // The cast gives null when the other party is not an Element. The result is 1 if the body was
    // swallowed, otherwise 0.
    return GravityWell::swallowOnContact(dynamic_cast<Element*>(other), otherPart, true) ? 1 : 0;
}

void Planet::destroy(bool withEffects)
{
    releaseAffector();
    Element::destroy(withEffects);
}

void Planet::setAlphaTarget(float a)
{
    Element::setAlphaTarget(a);
    for (ModelObject* corona : coronas)
        corona->setAlpha(a * corona->getAlpha());
    if (sunCortex)
        sunCortex->setAlpha(a);
}

void Planet::setQueryFlags(uint32_t flags)
{
    Element::setQueryFlags(flags);
    for (ModelObject* corona : coronas)
        corona->setQueryFlags(flags);
    if (sunCortex)
        sunCortex->setQueryFlags(flags);
}

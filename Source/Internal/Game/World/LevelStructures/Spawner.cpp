/*
 * Loads a spawner's settings from the SpawnerData element of its XML file, writes them back out,
 * and runs the timed release of units. The constructor loads the settings and then calls restart;
 * reset calls it too, so a new and a reused spawner begin a run in the same state. updateVisuals
 * refreshes the active flag from the distance to the followed point, runs the countdown on render
 * steps, and asks the population controller for one unit when it reaches zero. The maximum is held
 * against the number of releases, not against the number of units still living.
 */
#include "Game/World/LevelStructures/Spawner.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/UnitManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"

#include <algorithm>
#include <cmath>

Spawner::Spawner(Player* owner, const std::string& path, const Ogre::Vector3* position,
                 const Ogre::Quaternion* orientation)
    : Element(owner, path, position, orientation)
{
    const XmlReadScope reading(path); // what is built from the file names it in the log
    XmlDocument document;
    XmlElement* root = XmlFile::loadRoot(&document, path, "SPAWNER");
    // When the file does not load, the members keep their defaults; a maximum of 0 and a unit type
    // of -1 stop updateVisuals before any release.
    if (!root)
        return;
    // The settings must be read before restart, which takes the active flag from the activation
    // distance and the expiry from the life time.
    loadSpawnerData(root);
    restart();
}

Spawner::~Spawner() = default;

void Spawner::loadSpawnerData(XmlElement* root)
{
    XmlElement* data = root->firstChildElement("SpawnerData");
    if (!data)
    {
        logFileLine(root, "no \"SpawnerData\"; the spawner releases no units", 2);
        return;
    }
    data->queryVector3Attribute("SpawningPositionOffset", &spawningPositionOffset);
    data->queryFloatAttribute("SpawningIntervalTime", &spawningInterval);
    data->queryFloatAttribute("LifeTime", &lifeTime);
    float distance = 0.0f;
    data->queryFloatAttribute("ActivationDistance", &distance);
    // Held squared so that updateVisuals can compare without a square root: 30 in the file becomes
    // 900 here, and saveData turns it back into 30.
    activationDistanceSquared = distance * distance;
    int maximum = 0;
    data->queryIntAttribute("MaximumNumberOfUnitsSpawned", &maximum, 0, maximumUnitsPerStart);
    // The floor of 0 comes before the cast, because a negative number made unsigned would become a
    // huge maximum.
    maximumUnits = static_cast<uint32_t>(std::max(maximum, 0));
    data->queryFloatAttribute("ScaleDeviationFactor", &scaleDeviationFactor);
    data->queryStringAttribute("UnitSpawned", &unitSpawned);
    const UnitManager* units = Singleton<UnitManager>::instance;
    unitType = units ? units->findUnitType(unitSpawned) : -1;
}

void Spawner::restart()
{
    enableSimulation(isUnitOrProjectile());
    clearCollisionFlags();
    active = activationDistanceSquared <= 0.0f;
    restartTime = GameClock::currentGameMs();
    // A countdown of zero makes the first unit due on the first render step on which the spawner
    // is active, not one interval later.
    countdown = 0.0f;
    spawned = 0;
    if (lifeTime > 0.0f)
        setExpiry(lifeTime);
}

void Spawner::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Element::reset(newOwner, position, orientation);
    restart();
}

void Spawner::saveTemplate(const std::string& path)
{
    writeTemplate(path, "SPAWNER");
}

void Spawner::saveData(XmlElement* root)
{
    Element::saveData(root);
    if (!root)
        return;
    XmlFile::addSeparator(root);
    XmlElement* data = XmlFile::addElement(root, "SpawnerData");
    data->setVector3Attribute("SpawningPositionOffset", spawningPositionOffset);
    data->setFloatAttribute("SpawningIntervalTime", spawningInterval);
    data->setFloatAttribute("LifeTime", lifeTime);
    data->setFloatAttribute("ActivationDistance", std::sqrt(activationDistanceSquared));
    data->setUnsignedAttribute("MaximumNumberOfUnitsSpawned", maximumUnits);
    data->setFloatAttribute("ScaleDeviationFactor", scaleDeviationFactor);
    data->setAttribute(std::string("UnitSpawned"), unitSpawned);
    XmlFile::addSeparator(root);
}

void Spawner::updateVisuals()
{
    Element::updateVisuals();
    Ogre::Vector3 position;
    getPosition(position);
    // With an activation distance the spawner stays inactive for the first 1000 ms of game time
    // after a restart. From then on the flag is worked out again at each call, so it also drops
    // when the followed point moves away.
    if (activationDistanceSquared > 0.0f && GameClock::currentGameMs() - restartTime >= 1000)
    {
        const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
        const Ogre::Vector3 followed = backdrop ? backdrop->getFollowedPoint() : Ogre::Vector3::ZERO;
        active = position.squaredDistance(followed) <= activationDistanceSquared;
    }
    const GameClock* clock = Singleton<GameClock>::instance;
    // Returning here leaves the countdown where it stood, so a spawner that goes inactive resumes
    // the rest of its interval later.
    if (!active || spawned >= maximumUnits || unitType == -1 || !clock || !clock->renderStep)
        return;
    // Real render time: the nest keeps its rhythm whatever the time scale.
    countdown = std::max(countdown - clock->renderStepSeconds, 0.0f);
    if (countdown > 0.0f)
        return;
    // The overshoot of the last step is not carried over: with an interval of 0.5 and steps of 0.2
    // the countdown runs 0.3, 0.1, 0, and the release falls on the third step, after 0.6 seconds.
    countdown = spawningInterval;
    Ogre::Quaternion orientation;
    getOrientation(orientation);
    // The offset is scaled first and then turned with the nest: an offset of (0, 2, 0) at scale 3
    // without rotation lies 6 above the position.
    const Ogre::Vector3 point = position + orientation * (spawningPositionOffset * getScale());
    if (PopulationController* population = Singleton<PopulationController>::instance)
        population->requestSpawnFrom(1, unitType, 0.1f * getMeanScale(), point, this);
    ++spawned;
}

int Spawner::onContact(btCollisionShape*, ContactElement* other, btCollisionShape*, const Ogre::Vector3&)
{
    // The cast gives null for a contact that is not an Element, and such a contact is answered
    // with 0.
    const Element* element = dynamic_cast<Element*>(other);
    return element && element->hasContactResponse() ? 1 : 0;
}

/*
 * Fills a pool with planets from an XML file, then updates, shows and hides them as a group.
 * Reading files each planet under a sun or planet type, and showing and hiding consult that type
 * so that suns change only their alpha and stay pass-through and unsimulated. Reading appends to
 * the pool and to the size list, so clear has to come before a second read.
 */
#include "Game/World/Landmarks/PlanetManager.h"

#include "Game/World/Landmarks/Planet.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <algorithm>

const char* const PlanetManager::planetsPath = "..//XML//Planets//SolarSystemPlanets.xml";

namespace
{
bool isSun(const ElementPool::Entry& entry)
{
    return entry.typeId == PlanetManager::sunType;
}
}

PlanetManager::PlanetManager() : PooledElementManager(poolCapacity)
{
    planetSizes.reserve(poolCapacity);
}

void PlanetManager::readPlanets(const std::string& path)
{
    XmlDocument document;
    XmlElement* root = XmlFile::loadRoot(&document, path, "PLANETS");
    if (!root)
        return;
    // Stays 0 if the attribute is missing, and then no entry is read.
    int number = 0;
    root->queryIntAttribute("Number", &number);
    int found = 0;
    for (const XmlElement* planet = root->firstChildElement("PLANET"); planet;
         planet = planet->nextSiblingElement("PLANET"))
        ++found;
    // A mismatch is only logged; the smaller number wins. Naming 5 but holding 3 reads 3, and a
    // negative number reads none.
    if (number != found)
        logFileLine(root, "\"PLANETS\" names " + std::to_string(number) + " planets but holds " +
                              std::to_string(found) + "; " + std::to_string(std::max(0, std::min(number, found))) +
                              " are read");
    XmlElement* entry = root->firstChildElement("PLANET");
    // The index also advances over skipped entries, so they use up part of "Number": with 3 named
    // and one skipped, two planets are built.
    for (int index = 0; index < number && entry; ++index, entry = entry->nextSiblingElement("PLANET"))
    {
        if (!entry->firstChildElement("PlanetData"))
        {
            logFileLine(entry, "\"PLANET\" entry " + std::to_string(index) + " has no \"PlanetData\"; it is skipped");
            continue;
        }
        Planet* planet = new Planet(entry);
        if (!planet->isBuilt())
        {
            logFileLine(entry, "\"PLANET\" entry " + std::to_string(index) + " builds no planet; it is skipped");
            // The planet has not joined the pool yet, so it must be deleted here.
            delete planet;
            continue;
        }
        pool.add(planet, planet->isUsedAsSun() ? sunType : planetType);
        if (planet->isUsedAsSun())
        {
            // Undoes what the planet's constructor switched on, since initialise enables
            // simulation and clears the collision flags for suns too.
            planet->setNoContactResponse();
            planet->disableSimulation();
        }
    }
    for (const auto& active : pool.getActive())
        planetSizes.push_back(active.object->getLargestScale());
}

void PlanetManager::showPlanets()
{
    for (const auto& entry : pool.getActive())
    {
        Element* planet = entry.object;
        if (planet->getBodyAlpha() < 1.0f)
            planet->setAlphaTarget(1.0f);
        if (isSun(entry))
            continue;
        if (planet->isSimulationDisabled())
            planet->enableSimulation(planet->isUnitOrProjectile());
        if (!planet->hasContactResponse())
            planet->clearCollisionFlags();
    }
}

// The reverse of showPlanets. Each state is checked before it is changed, so a repeated call does
// not switch contact or simulation off again.
void PlanetManager::hidePlanets()
{
    for (const auto& entry : pool.getActive())
    {
        Element* planet = entry.object;
        if (planet->getBodyAlpha() > 0.0f)
            planet->setAlphaTarget(0.0f);
        if (isSun(entry))
            continue;
        if (planet->hasContactResponse())
            planet->setNoContactResponse();
        if (!planet->isSimulationDisabled())
            planet->disableSimulation();
    }
}

Ogre::Vector3 PlanetManager::getMeanPosition() const
{
    Ogre::Vector3 sum = Ogre::Vector3::ZERO;
    for (const auto& entry : pool.getActive())
    {
        Ogre::Vector3 position;
        sum += entry.object->getPosition(position);
    }
    const size_t count = pool.getActive().size();
    // Suns count towards the mean. An empty pool divides the zero sum by 1 and so returns zero.
    return sum / static_cast<float>(count ? count : 1);
}

void PlanetManager::update()
{
    pool.forEachActive([](Element* planet) { planet->update(); });
}

void PlanetManager::clear()
{
    planetSizes.clear();
    pool.clear();
}

/*
 * Hands out black holes from a pool: a free one is reset in place, otherwise one is built from the
 * template and added. Either way the caller's colour is applied last.
 */
#include "Game/World/Landmarks/BlackHoleManager.h"

#include "Game/World/Landmarks/BlackHole.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

const char* const BlackHoleManager::templatePath = "..//XML//BlackHoles//BlackHole.xml";

BlackHole* BlackHoleManager::createBlackHole(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                             const Ogre::ColourValue& colour)
{
    BlackHole* hole = nullptr;
    if (Element* pooled = pool.acquire(typeId))
    {
        hole = static_cast<BlackHole*>(pooled);
        hole->reset(nullptr, &position, &orientation);
    }
    else
    {
        hole = new BlackHole(nullptr, templatePath, &position, &orientation);
        // An object whose template gave nothing is deleted before it can enter the pool.
        if (!hole->isBuilt())
        {
            logReadLine(std::string("Black holes: ") + templatePath + " builds no black hole; none is placed");
            delete hole;
            return nullptr;
        }
        pool.add(hole, typeId);
        // Set once at creation; a reused black hole is not scaled again here.
        hole->setScale(Ogre::Vector3(100.0f));
    }
    hole->setMaterialParameters(colour, colour * 0.5f, nullptr, false);
    hole->setColour(colour, true);
    return hole;
}

// libFuzzer target for gate and shrine templates: any bytes, read as a gate template (or as a
// shrine template when they hold "ShrineData"), must build a landmark (or none) that can be
// stepped, drawn, reset and deleted without crashing the game. The seeds are the shipped gate
// and shrine templates.

#include "WorldFuzzSupport.h"

#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/Shrine.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WorldFuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool shrine = std::string(reinterpret_cast<const char*>(data), size).find("ShrineData") != std::string::npos;
    const std::string path = WorldFuzz::writeInput(data, size, shrine ? "Shrine.xml" : "Gate.xml");
    const Ogre::Vector3 place(0.0f, 0.0f, 500.0f);
    {
        std::unique_ptr<Element> landmark;
        if (shrine)
            landmark = std::make_unique<Shrine>(path, &place, &Ogre::Quaternion::IDENTITY);
        else
            landmark = std::make_unique<Gate>(path, true, -1, -1, &place, &Ogre::Quaternion::IDENTITY);
        WorldFuzz::steps(landmark.get(), 4);
        const Ogre::Vector3 elsewhere(100.0f, 0.0f, 500.0f);
        landmark->reset(nullptr, &elsewhere, &Ogre::Quaternion::IDENTITY);
        landmark->setScale(landmark->getScale() * 2.0f);
        WorldFuzz::steps(landmark.get(), 2);
    }
    WorldFuzz::settle();
    return 0;
}

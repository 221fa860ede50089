// libFuzzer target for planets files: any bytes, read as the list of a solar system's planets,
// must place planets (or none) that can be stepped, drawn, shown, hidden and cleared without
// crashing the game. The seeds are the shipped planets files.

#include "WorldFuzzSupport.h"

#include "Game/World/Landmarks/PlanetManager.h"
#include "GameEngine/Foundation/Singleton.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WorldFuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WorldFuzz::writeInput(data, size, "Planets.xml");
    PlanetManager* planets = Singleton<PlanetManager>::instance;
    planets->readPlanets(path);
    for (int step = 0; step < 4; ++step)
    {
        WorldFuzz::physicsStep();
        planets->update();
        planets->updateFrame();
    }
    planets->hidePlanets();
    planets->showPlanets();
    planets->scaleElements(Ogre::Vector3(2.0f, 2.0f, 2.0f));
    WorldFuzz::physicsStep();
    planets->update();
    planets->clear();
    WorldFuzz::settle();
    return 0;
}

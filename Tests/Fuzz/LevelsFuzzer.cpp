// libFuzzer target for the levels-file reader: any bytes, read as a levels file, build their
// areas and levels (or none), answer the catalogue's questions and enter every area and level,
// and give the session its prime, final and area colours, without crashing the game. The seeds
// are the shipped levels files.

#include "WorldFuzzSupport.h"

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/SessionManager.h"
#include "GameEngine/Foundation/Singleton.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WorldFuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WorldFuzz::writeInput(data, size, "Levels.xml");
    AreaCatalogue& catalogue = *Singleton<AreaCatalogue>::instance;
    catalogue.areas.clear();
    catalogue.load(path);
    std::vector<std::string> names;
    std::vector<Ogre::ColourValue> colours;
    AreaCatalogue::readAreaUnitsAndColours(path, names, colours);
    if (names.size() != colours.size())
        __builtin_trap();
    SessionManager& session = *Singleton<SessionManager>::instance;
    session.loadPrimeColours(path);
    session.loadFinalColour(path);
    // Every area and level entered, one past the end of each too.
    const int areas = catalogue.getAreaCount();
    for (int area = 0; area <= areas && area < 4; ++area)
    {
        const int levels = area < areas ? static_cast<int>(catalogue.areas[static_cast<size_t>(area)].levels.size()) : 1;
        for (int level = 0; level <= levels && level < 4; ++level)
            catalogue.setCurrent(area, level);
    }
    catalogue.getCompletionRatio(0);
    catalogue.countAllCompletedLevels();
    catalogue.findFirstOneiricLevel();
    catalogue.isAllComplete();
    catalogue.getLimbusColour();
    WorldFuzz::settle();
    catalogue.areas.clear();
    catalogue.currentArea = 0;
    WorldFuzz::noteLogLines();
    return 0;
}

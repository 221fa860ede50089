/*
 * Reads a level's settings from its XML element and, on entry, puts the game into the state they
 * ask for. Parsing and entering both load goals into the goal manager's one mission manager, so
 * the level loaded last owns it; that is why entering loads the goals again. Parsing also builds
 * and then recycles world objects, so it must not run while a level is being played. Entering
 * loads the goals first, because the run's progress then decides the music and the gates. Managers
 * are looked up as singletons and skipped when absent.
 */
#include "Game/Rules/Level.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Landmarks/BlackHoleManager.h"
#include "Game/World/LevelStructures/BlockManager.h"
#include "Game/World/LevelStructures/KnockerManager.h"
#include "Game/World/LevelStructures/SpawnerManager.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/CompositorController.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

const char* const Level::goalsFolder = "..//XML//Goals//";

namespace
{
// Reads the level's goals file through the goal manager's mission manager and zeroes the
// counters a level keeps for itself.
void loadGoalsFile(const std::string& path)
{
    // With an empty path the mission manager keeps the records it already holds; only the counters
    // are reset.
    GoalManager* goals = Singleton<GoalManager>::instance;
    if (!goals)
        return;
    // An extra level without "BasicData" names no goals file.
    if (!path.empty())
        goals->missionManager.load(path);
    goals->resetLevelCounters();
}

// Whether the mission manager's current record is its last one and done.
bool isRunDone(const MissionManager& missions)
{
    const MissionRecord* record = missions.getCurrentRecord();
    return missions.isLastRecord() && record && record->isDone();
}
} // namespace

// The result of parse is dropped: an element without "BasicData" still gives a level, with default
// names and tracks, and a null one gives pure defaults without any pre-pass.
Level::Level(const XmlElement* element)
{
    if (element)
        parse(element);
}

bool Level::parse(const XmlElement* element)
{
    if (!element)
        return false;
    // Both markers count by presence alone and are read before the "BasicData" test, so they are
    // set even when parse returns false.
    oneiric = element->firstChildElement("ONEIRICLEVEL") != nullptr;
    secondary = element->firstChildElement("SECONDARYLEVEL") != nullptr;
    const XmlElement* basic = element->firstChildElement("BasicData");
    if (!basic)
        return false;
    basic->queryStringAttribute("LevelName", &name);
    basic->queryStringAttribute("IconFileName", &iconFile);
    std::string goalsName;
    if (basic->queryStringAttribute("GoalsFileName", &goalsName) == XmlElement::queryFound)
    {
        // The path is kept even when the file is missing: that case is only logged here, and the
        // load below still receives the path.
        goalsFile = goalsFolder + goalsName;
        if (!XmlFile::exists(goalsFile))
            logFileLine(basic, "level \"" + name + "\" names the goals file \"" + goalsFile +
                                   "\", which is missing; the level has no goals");
    }
    // Both tracks scan into one value: a missing second track repeats the first.
    int track = 0;
    // The clamped value is not written back to track, so a bad first value carries over raw: 12
    // with no second attribute logs twice and gives 0 for both. With both attributes missing each
    // track becomes 0, not the default -1.
    const auto readTrack = [&](const char* attribute) {
        basic->queryIntAttribute(attribute, &track);
        const int kept = clampTrack(track);
        if (kept != track)
            logFileLine(basic, "level \"" + name + "\": \"" + attribute + "\" " + std::to_string(track) +
                                   " is not a track of 0 to 9; track " + std::to_string(kept) + " is played");
        return kept;
    };
    firstMusicTrack = readTrack("FirstMusicTrack");
    secondMusicTrack = readTrack("SecondMusicTrack");
    basic->queryFloatAttribute("MusicCrossfadeDuration", &musicCrossfadeDuration);
    // Written as a negation so that NaN, which fails the comparison, becomes 0 as well.
    if (!(musicCrossfadeDuration >= 0.0f))
        musicCrossfadeDuration = 0.0f;
    if (const XmlElement* asteroids = element->firstChildElement("AsteroidsData"))
    {
        asteroids->queryIntAttribute("MaximumNumberOfAsteroids", &maxAsteroids);
        if (maxAsteroids < 0)
        {
            logFileLine(asteroids, "level \"" + name + "\": \"MaximumNumberOfAsteroids\" " +
                                       std::to_string(maxAsteroids) + " is below 0; no asteroids are placed");
            maxAsteroids = 0;
        }
        asteroids->queryFloatAttribute("MaximumDistance", &asteroidDistance);
        asteroids->queryFloatAttribute("AsteroidScaleBase", &asteroidScaleBase);
        asteroids->queryFloatAttribute("MovementProbability", &movementProbability);
        static const char* const axes[] = {"MovementDirectionX", "MovementDirectionY", "MovementDirectionZ"};
        // Reading stops at the first missing axis: with X given and Y missing, Z is not read and
        // both keep the value they had.
        for (int axis = 0; axis < 3; ++axis)
            if (asteroids->queryFloatAttribute(axes[axis], &movementDirection[axis]) == XmlElement::queryMissing)
                break;
    }

    // The goals pre-pass: every object the goals ask for is built into its pool once.
    loadGoalsFile(goalsFile);
    if (ItemManager* items = Singleton<ItemManager>::instance)
        items->createGoalItems();
    if (UnitManager* units = Singleton<UnitManager>::instance)
        units->spawnLevelUnits();
    clearWorldObjects();
    return true;
}

void Level::enter()
{
    loadGoalsFile(goalsFile);
    GoalManager* goals = Singleton<GoalManager>::instance;
    if (goals)
    {
        goals->onEvent(35);
        if (HudManager* hud = Singleton<HudManager>::instance)
            hud->rebuildCompass();
    }

    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (CompositorController* compositors = graphics ? graphics->compositorController : nullptr)
    {
        // Both branches are needed: the compositor state outlives the level, so a plain level has
        // to switch off what a dream level left on.
        if (oneiric)
            compositors->enableRedEye();
        else
            compositors->disableRedEye();
    }
    if (oneiric)
        if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
            backdrop->hideGlyphs();

    const bool runDone = goals && isRunDone(goals->missionManager);
    // A run at its start or a finished one gets the first track: index 0 gives the first, index 3
    // of an unfinished run the second, and a last record that is done the first again.
    const bool first = !goals || goals->missionManager.currentIndex == 0 || runDone;
    const int track = first ? firstMusicTrack : secondMusicTrack;
    SoundManager* sound = Singleton<SoundManager>::instance;
    // An extra level without music data keeps whatever plays.
    if (sound && track >= 0 && !sound->isPlaying(track))
        sound->crossfadeMusic(track, true, musicCrossfadeDuration);

    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    // Secondary levels leave the gates alone, but altar items are placed for both kinds.
    if (catalogue && !secondary)
        catalogue->unsealGates(runDone);
    if (catalogue)
        catalogue->placeAltarItems();
    if (PopulationController* population = Singleton<PopulationController>::instance)
        population->reset();
}

// Objects are recycled rather than freed, which is what lets the pre-pass in parse build them
// ahead of play. Each manager is tested on its own, so a missing one does not stop the rest.
void Level::clearWorldObjects()
{
    if (UnitManager* units = Singleton<UnitManager>::instance)
        units->recycleUnits();
    if (ItemManager* items = Singleton<ItemManager>::instance)
        items->recycleLevelItems();
    if (BlackHoleManager* holes = Singleton<BlackHoleManager>::instance)
        holes->getPool().recycleAll();
    if (BlockManager* blocks = Singleton<BlockManager>::instance)
        blocks->getPool().recycleAll();
    if (KnockerManager* knockers = Singleton<KnockerManager>::instance)
        knockers->recycleAll();
    if (ShrineManager* shrines = Singleton<ShrineManager>::instance)
        shrines->getPool().recycleAll();
    if (TotemManager* totems = Singleton<TotemManager>::instance)
        totems->recycleAll();
    if (GateManager* gates = Singleton<GateManager>::instance)
        gates->getPool().recycleAll();
    if (SpawnerManager* spawners = Singleton<SpawnerManager>::instance)
        spawners->getPool().recycleAll();
}

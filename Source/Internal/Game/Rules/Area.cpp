/*
 * Builds an area from its XML element and applies it to the running game. The element constructor
 * runs parse, which reads the colours, fog and levels, and then buildMaterials, which needs the
 * name and colour just read to make the textures and a parked ship. Later, enter spreads the
 * colours over lights, fog, markers, backdrop and HUD, and either keeps the ship being flown or
 * hands over to this area's through activatePlayerUnit. Session, player and catalogue are shared
 * by all areas, so the colours written there are those of the last area to write them. The
 * progress queries look up saved runs by each level's goals file.
 */
#include "Game/Rules/Area.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Presentation/SharedColour.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/ColourScaling.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "Game/World/Fields/CloudLayer.h"
#include "Game/World/Fields/EtherField.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/RouteAnimator.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreSceneManager.h>

#include <algorithm>

namespace
{

// Taken by value because the scaling works in place: the caller's colour, often an area's
// mainColour, stays as it was.
Ogre::ColourValue scaledTo(Ogre::ColourValue colour, float brightness)
{
    scaleColourToBrightness(colour, brightness);
    return colour;
}

// The screen overlay's texts take the area's main colour at full brightness.
void tintOverlay(const Ogre::ColourValue& mainColour)
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (OverlayManager* overlays = graphics ? graphics->overlayManager : nullptr)
        overlays->setPendingTextColour(scaledTo(mainColour, 1.0f));
}

// The longest file name the file system takes (NAME_MAX).
constexpr size_t longestFileName = 255;

std::string readAreaDataText(const XmlElement* element, const char* attribute)
{
    std::string text;
    if (const XmlElement* data = element ? element->firstChildElement("AreaData") : nullptr)
        data->queryStringAttribute(attribute, &text);
    return text;
}

// The "UnitFileName" of the area's data. No file name is longer than longestFileName: the unit
// loader would say so at every ship built from it without naming this file, so the line here
// names it, once per read of the file, and the default ship stands in.
std::string readUnitFileNameOf(const XmlElement* data)
{
    std::string unitFileName;
    if (!data)
        return unitFileName;
    data->queryStringAttribute("UnitFileName", &unitFileName);
    // A name of 255 characters still passes and one of 256 is replaced. Only the first 40
    // characters go into the log line, so a runaway text cannot flood it.
    if (unitFileName.size() > longestFileName)
    {
        logFileLine(data, "attribute \"UnitFileName\" of <AreaData> is a text of " +
                              std::to_string(unitFileName.size()) + " characters (\"" + unitFileName.substr(0, 40) +
                              "...\"), longer than a file name; \"" + SessionManager::defaultShipFile + "\" is used");
        unitFileName = SessionManager::defaultShipFile;
    }
    return unitFileName;
}

// Runs are found by goals file alone, so two levels that name the same file share one run and
// count as finished together. The result is null without a goal manager, which the callers read as
// not finished.
const MissionRun* findRun(const std::string& goalsFile)
{
    const GoalManager* goals = Singleton<GoalManager>::instance;
    return goals ? goals->missionManager.findMission(goalsFile) : nullptr;
}

// A ship nobody flies: unseen and out of the physics, until a reset brings it back.
// The human unit's HUD pieces take the colours of the area shown now.
void recolourPlayerUnit(Unit& unit)
{
    UnitHuman* human = unit.asUnitHuman();
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    if (human && catalogue)
        human->applyAreaColours(catalogue->getCurrentMainColour(), catalogue->getCurrentColour());
}

void takeOutOfPlay(Unit* unit)
{
    unit->disableSimulation();
    unit->setAlpha(0.0f);
}

Scene* currentScene()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->getCurrentScene() : nullptr;
}
} // namespace

Area::Area(const Ogre::ColourValue& colour, bool isLimbus, const std::string& completionText,
           const std::vector<Level>& levelList)
    : mainColour(colour), antiColour(colour), levels(levelList), limbus(isLimbus), fogEnd(0.0f),
      completion(completionText)
{
}

Area::Area(int index, const XmlElement* element) : index(index)
{
    levels.reserve(10);
    // When parse fails no textures or ship are made, and player and unit keep their null defaults.
    if (element && parse(element))
        buildMaterials();
}

bool Area::parse(const XmlElement* element)
{
    limbus = element->firstChildElement("LIMBUSAREA") != nullptr;
    if (const XmlElement* fog = element->firstChildElement("FOG"))
    {
        // The member's default end of 1 is dropped once a FOG element exists, so a missing
        // FogEndDistance reads as 0 and is left to clampFog. With only a FogStartDistance of 50,
        // the end becomes 51 there.
        fogEnd = 0.0f;
        fog->queryFloatAttribute("FogDensity", &fogDensity);
        fog->queryFloatAttribute("FogStartDistance", &fogStart);
        fog->queryFloatAttribute("FogEndDistance", &fogEnd);
    }
    const XmlElement* data = element->firstChildElement("AreaData");
    const XmlElement* list = element->firstChildElement("LEVELS");
    // Leaving here comes before the session's colours and the overlay are touched, so a dropped
    // area does not recolour anything.
    if (!data || !list)
        return false;
    data->queryStringAttribute("AreaName", &name);
    data->queryStringAttribute("IconFileName", &iconFileName);
    data->queryStringAttribute("AvatarFileName", &avatarFileName);
    unitFileName = readUnitFileNameOf(data);
    float alpha = 1.0f;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    data->queryFloatAttribute("MainAlpha", &alpha);
    readColourComponents(*data, "MainRGB", rgb);
    mainColour = scaledTo(Ogre::ColourValue(rgb[0], rgb[1], rgb[2], alpha), 0.55f);
    // Every anti part that is missing keeps the main part just read.
    data->queryFloatAttribute("AntiAlpha", &alpha);
    // rgb and alpha still hold the main values at this point, so an area without any anti
    // attributes ends up with an antiColour equal to its mainColour.
    readColourComponents(*data, "AntiRGB", rgb);
    antiColour = scaledTo(Ogre::ColourValue(rgb[0], rgb[1], rgb[2], alpha), 0.55f);

    if (SessionManager* session = Singleton<SessionManager>::instance)
    {
        // Each area parsed overwrites these, so after a whole file the last one's colours stand
        // until an area is entered or its ship activated.
        session->firstColour = mainColour;
        session->secondColour = antiColour;
    }
    tintOverlay(mainColour);

    // A "Number" past the "Level" children stops at the last child (a huge count would otherwise
    // build millions of empty levels); a negative one builds none.
    int number = 0;
    list->queryIntAttribute("Number", &number);
    int found = 0;
    for (const XmlElement* level = list->firstChildElement("Level"); level; level = level->nextSiblingElement("Level"))
        ++found;
    // A missing "Number" counts as 0 and reads no levels. With 5 named and 3 held, the line
    // reports 3 read; with -1 named it reports 0, matching the loop below, which stops at
    // whichever of the two runs out first.
    if (number != found)
        logFileLine(list, "area \"" + name + "\" names " + std::to_string(number) + " levels but holds " +
                              std::to_string(found) + "; " + std::to_string(std::max(0, std::min(number, found))) +
                              " are read");
    const XmlElement* child = list->firstChildElement("Level");
    for (int count = 0; count < number && child; ++count, child = child->nextSiblingElement("Level"))
        levels.emplace_back(child);
    return true;
}

void Area::buildMaterials()
{
    currentLevel = 0;
    // The three material names are made from the area's name, so names have to differ between
    // areas for each to have textures of its own colour.
    flashMaterial = name + "_Flash";
    adMaterial = name + "_Ad";
    extraAdMaterial = name + "_ExtraAd";
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (MaterialColourManager* colours = graphics ? graphics->materialColourManager : nullptr)
        for (const std::string* material : {&flashMaterial, &adMaterial, &extraAdMaterial})
            colours->createColourTexture(*material, mainColour, 0.6f);
    const SessionManager* session = Singleton<SessionManager>::instance;
    player = session ? session->player : nullptr;
    if (player)
    {
        // Building several areas in turn leaves the player with the last one's colour;
        // activatePlayerUnit writes the right one again when a ship is taken over.
        player->colour[0] = mainColour.r;
        player->colour[1] = mainColour.g;
        player->colour[2] = mainColour.b;
        player->colour[3] = mainColour.a;
    }
    UnitManager* units = Singleton<UnitManager>::instance;
    if (units && player)
    {
        unit = units->createPlayerShip(player, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                                       Ogre::Vector3::ZERO, unitFileName);
        // Out of play until the player flies it; it stays among the active ships, so that the
        // next area's ship is a ship of its own.
        if (unit)
            takeOutOfPlay(unit);
    }
    // Clamping comes last but before any applyFog, which relies on the ranges set here and does
    // not check them again.
    clampFog(fogDensity, fogStart, fogEnd);
}

void Area::clampFog(float& density, float& start, float& end)
{
    density = std::clamp(density, 0.0f, 1.0f);
    start = std::max(start, 0.0f);
    end = std::max(end, 0.0f);
    // The end is moved only for density 0, where start and end alone shape the fog: start 50 and
    // end 20 become 50 and 51. With a density above 0 the end may stay below the start.
    if (density == 0.0f && end <= start)
        end = start + 1.0f;
}

void Area::enter()
{
    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    // The colour mode has to be chosen before current is worked out, since the next line reads
    // mainColourMode. The anti colour is used only when a catalogue exists and has that mode off;
    // it goes to the session's second colour and the adversary, while the scenery takes
    // mainColour.
    if (catalogue)
        catalogue->chooseColourMode(this);
    const Ogre::ColourValue current = catalogue && !catalogue->mainColourMode ? antiColour : mainColour;
    SessionManager* session = Singleton<SessionManager>::instance;
    if (session)
        session->secondColour = current;
    if (SharedColour* shared = Singleton<SharedColour>::instance)
        shared->applyToLights(mainColour);
    if (hasFog())
        applyFog(-1.0f);
    else
        clearFog();
    if (session && session->adversaryPlayer)
    {
        Player* adversary = session->adversaryPlayer;
        adversary->colour[0] = current.r;
        adversary->colour[1] = current.g;
        adversary->colour[2] = current.b;
        adversary->colour[3] = current.a;
    }

    Unit* playing = session ? session->playerUnit : nullptr;
    // The ship being flown is kept in a limbus, in a finished area or when the catalogue says it
    // is the final unit. A pending restore rules this out, because activatePlayerUnit is what
    // carries the restore out.
    const bool keep = playing && catalogue && !catalogue->pendingUnitRestore &&
                      (limbus || isComplete() || catalogue->isFlyingFinalUnit());
    if (keep)
    {
        // Position, orientation and life are read before the reset and handed back, so the ship
        // stays where it is with the life it had. This branch skips activatePlayerUnit, so
        // unitArea, the session's firstColour and the player's own colour stay as they were.
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
        playing->getPosition(position);
        playing->getOrientation(orientation);
        const float life = playing->getLife();
        playing->reset(playing->getOwner(), &position, &orientation);
        playing->setLife(life);
        recolourPlayerUnit(*playing);
    }
    else
        activatePlayerUnit(true);

    if (const GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        if (RouteAnimator* animator = graphics->routeAnimator)
        {
            // Only the colour parts are halved and the alpha is kept, so the markers' second
            // colour is darker but no more transparent.
            const Ogre::ColourValue halved(mainColour.r * 0.5f, mainColour.g * 0.5f, mainColour.b * 0.5f, mainColour.a);
            for (RouteAnimator::Marker& marker : animator->markers)
                marker.setColours(mainColour, halved);
        }
    applyScreenMaterials();
    if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
    {
        if (limbus)
        {
            backdrop->dimGlyphs();
            backdrop->setGlyphColour(mainColour);
        }
        else
            backdrop->hideGlyphs();
        backdrop->setLightColour(mainColour);
    }
    if (AsteroidManager* asteroids = Singleton<AsteroidManager>::instance)
        asteroids->applyTint(mainColour);
    if (EtherField* ether = Singleton<EtherField>::instance)
        ether->setColour(mainColour);
    if (CloudLayer* clouds = Singleton<CloudLayer>::instance)
        clouds->setColour(mainColour);
    if (HudManager* hud = Singleton<HudManager>::instance)
        hud->applyAreaColours();
}

void Area::activatePlayerUnit(bool resetMotion)
{
    SessionManager* session = Singleton<SessionManager>::instance;
    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    if (session && session->storyFlag && catalogue && catalogue->pendingUnitRestore)
    {
        // Cleared before the other area is called, so that the restore happens once and the nested
        // call goes straight on to its own ship.
        catalogue->pendingUnitRestore = false;
        if (catalogue->unitArea >= 0 && catalogue->unitArea < catalogue->getAreaCount() &&
            &catalogue->areas[static_cast<size_t>(catalogue->unitArea)] != this)
        {
            // The catalogue's unitArea is used as a position in its list and is written from index
            // at the end of this method, so an area's index has to match its place in that list.
            // The range test covers a value that names no area.
            catalogue->areas[static_cast<size_t>(catalogue->unitArea)].activatePlayerUnit(resetMotion);
            return;
        }
    }
    if (player)
    {
        player->colour[0] = mainColour.r;
        player->colour[1] = mainColour.g;
        player->colour[2] = mainColour.b;
        player->colour[3] = mainColour.a;
    }
    if (session)
        session->firstColour = mainColour;
    tintOverlay(mainColour);
    if (HumanPlayer* human = player ? player->asHumanPlayer() : nullptr)
        if (unit)
            human->selectUnit(unit);

    Unit* old = session ? session->playerUnit : nullptr;
    // An area without a ship of its own leaves the session's ship in place, though the colours
    // above and unitArea below still change to this area. When the ship is already the one flown,
    // the reset and the transfer are skipped.
    const bool changed = unit && unit != old;
    if (changed)
    {
        session->playerUnit = unit;
        // The reset to the origin comes before the transfer from the old ship, so it cannot wipe
        // out what the transfer hands over.
        unit->reset(unit->getOwner(), &Ogre::Vector3::ZERO, &Ogre::Quaternion::IDENTITY);
    }
    if (old && unit)
    {
        if (changed)
            transferPlayerUnitState(old, unit);
        if (resetMotion)
        {
            // Done after the transfer, so the ship starts at rest even if motion came over with
            // the old ship's state.
            unit->setLinearVelocity(Ogre::Vector3::ZERO);
            unit->setAngularVelocity(Ogre::Vector3::ZERO);
        }
        if (changed)
            takeOutOfPlay(old);
    }
    if (unit)
    {
        recolourPlayerUnit(*unit);
        // A ship switched during an event: the presenter follows the new one.
        if (old && old != unit)
            if (EventPresenter* presenter = Singleton<EventPresenter>::instance)
                presenter->replaceObject(old->getMainHull(), unit->getMainHull());
        if (HighlightAnimator* highlights = Singleton<HighlightAnimator>::instance)
        {
            Ogre::ColourValue own;
            unit->getColour(own);
            highlights->addElementFlash(unit, own);
        }
    }
    if (catalogue)
        catalogue->unitArea = index;
}

void Area::applyFog(float blend) const
{
    // A negative blend on an area without fog leaves the scene's fog untouched, which is why enter
    // calls clearFog itself in that case. A blend of 0 or more goes on even then.
    if (blend < 0.0f && !hasFog())
        return;
    Scene* scene = currentScene();
    if (!scene)
        return;
    Ogre::ColourValue colour = scaledTo(mainColour, 0.04f);
    float density = fogDensity;
    float start = fogStart;
    float end = fogEnd;
    if (blend >= 0.0f)
    {
        // At a blend of 0.5, a start of 40 becomes 20, a density of 0.2 becomes 0.6, an end of 300
        // moves to 200 and the colour is halved. An end of 100 or nearer is not moved.
        colour.r -= colour.r * blend;
        colour.g -= colour.g * blend;
        colour.b -= colour.b * blend;
        const float t = std::min(blend, 1.0f);
        if (end > 100.0f)
            end -= (end - 100.0f) * blend;
        if (start > 0.0f)
            start -= t * start;
        if (density < 1.0f)
            density += t * (1.0f - density);
    }
    scene->setFog(colour, density, start, end);
}

void Area::clearFog() const
{
    Scene* scene = currentScene();
    // With FOG_NONE OGRE draws no fog, so the colour, density and distances passed along have no
    // visible effect.
    if (Ogre::SceneManager* manager = scene ? scene->getSceneManager() : nullptr)
        manager->setFog(Ogre::FOG_NONE, Ogre::ColourValue::White, 0.001f, 0.0f, 1.0f);
}

void Area::applyScreenMaterials() const
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (ScreenEffects* effects = graphics ? graphics->screenEffects : nullptr)
    {
        effects->setPanelMaterial(4, adMaterial);
        effects->setPanelMaterial(5, extraAdMaterial);
        effects->setPanelMaterial(2, flashMaterial);
    }
}

// Secondary levels do not count, but an oneiric level that is not secondary does, although
// findStoryLevel passes over it. An area with secondary levels alone is therefore complete from
// the start.
bool Area::isComplete() const
{
    for (size_t i = 0; i < levels.size(); ++i)
        if (!levels[i].secondary && !isLevelComplete(static_cast<int>(i)))
            return false;
    return true;
}

bool Area::isLevelComplete(int levelIndex) const
{
    if (levelIndex < 0 || levelIndex >= static_cast<int>(levels.size()))
        return false;
    const MissionRun* run = findRun(levels[static_cast<size_t>(levelIndex)].goalsFile);
    // A run with cycles above 0 has been through before, so the level stays complete while the run
    // is being played again.
    return run && (run->cycles > 0 || run->isComplete());
}

// With level 0 finished, 1 oneiric, 2 secondary and 3 unfinished, a start from 0 gives 3. The
// search only goes forward, so an unfinished level before fromLevel is not found, and an index out
// of range gives 0.
int Area::findStoryLevel(int fromLevel) const
{
    const int count = static_cast<int>(levels.size());
    if (fromLevel < 0 || fromLevel >= count)
        return 0;
    if (!isLevelComplete(fromLevel))
        return fromLevel;
    for (int i = fromLevel + 1; i < count; ++i)
    {
        const Level& level = levels[static_cast<size_t>(i)];
        if (!level.secondary && !level.oneiric && !isLevelComplete(i))
            return i;
    }
    return fromLevel;
}

bool Area::isAtStart() const
{
    if (currentLevel != 0 || levels.empty())
        return false;
    const MissionRun* run = findRun(levels.front().goalsFile);
    if (!run)
        return false;
    // A current record that is already done counts as passed: index 0 with its record done becomes
    // 1 and the area is no longer at its start. An index below 0 is not moved and also gives
    // false.
    int current = run->currentIndex;
    if (current >= 0 && current < static_cast<int>(run->records.size()) &&
        run->records[static_cast<size_t>(current)].isDone())
        ++current;
    return current == 0;
}

int Area::findFirstOneiricLevel() const
{
    for (size_t level = 0; level < levels.size(); ++level)
        if (levels[level].oneiric)
            return static_cast<int>(level);
    return -1;
}

int Area::countSecondaryLevels() const
{
    return static_cast<int>(std::count_if(levels.begin(), levels.end(), [](const Level& l) { return l.secondary; }));
}

Level* Area::getCurrentLevel()
{
    return currentLevel >= 0 && currentLevel < static_cast<int>(levels.size())
               ? &levels[static_cast<size_t>(currentLevel)]
               : nullptr;
}

const Level* Area::getCurrentLevel() const
{
    // The cast is sound because the other overload only reads the members, and the result is const
    // again on return.
    return const_cast<Area*>(this)->getCurrentLevel();
}

std::string Area::readUnitFileName(const XmlElement* element)
{
    return readUnitFileNameOf(element ? element->firstChildElement("AreaData") : nullptr);
}

std::string Area::readAvatarFileName(const XmlElement* element)
{
    return readAreaDataText(element, "AvatarFileName");
}

// Uses the same defaults and the same 0.55 brightness as parse, so the colour equals the
// mainColour an area built from this element would have, without creating its ship or textures.
// The two have to be changed together.
Ogre::ColourValue Area::readMainColour(const XmlElement* element)
{
    float alpha = 1.0f;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    if (const XmlElement* data = element ? element->firstChildElement("AreaData") : nullptr)
    {
        data->queryFloatAttribute("MainAlpha", &alpha);
        readColourComponents(*data, "MainRGB", rgb);
    }
    return scaledTo(Ogre::ColourValue(rgb[0], rgb[1], rgb[2], alpha), 0.55f);
}

/*
 * Keeps the session's colours, progression factors and attract loop, and acts on the player's
 * controllers. The constructor reads the colours from the data files, and a levels file or element
 * that is missing leaves default colours in place. The functions for the player's actions reach
 * the controllers through playerControllers and do nothing while the player or the unit is
 * missing. clearPlayTimeFields drops those pointers together. Other managers are looked up at each
 * use and may be absent.
 */
#include "Game/Rules/SessionManager.h"

#include "Game/Rules/BackupManager.h"
#include "Game/Rules/BackupRecord.h"
#include "Game/Rules/ColourScaling.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Players/Player.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <algorithm>

#include <sys/stat.h>

namespace
{
// The controller actions of flight and fire that the dream levels hold back.
const int suspendedActions[] = {8, 12, 18, 19, 20, 21, 22, 23, 24, 25};
// The ship's slots that change places in pairs.
const int weaponSlotPairs[][2] = {{8, 12}, {18, 19}, {20, 21}, {22, 23}, {24, 25}};

// A colour of the levels file; components outside 0 to 1 are brought into it with a line naming
// the file.
Ogre::ColourValue readColour(const XmlElement& element, const char* alphaName, const char* rgbName)
{
    float alpha = 1.0f;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    element.queryFloatAttribute(alphaName, &alpha);
    readColourComponents(element, rgbName, rgb);
    return Ogre::ColourValue(rgb[0], rgb[1], rgb[2], alpha);
}

// The music factor, applied at once to the music that plays.
void applyMusicFactor(float factor)
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
    {
        sound->setMusicFactor(factor);
        sound->scaleMusicVolumes();
    }
}

// Whether the name is a plain file name (no folder part) of a regular file in the folder.
bool namesFileIn(const std::string& folder, const std::string& name)
{
    // The name is joined to the folder as it stands, so a separator or a dot name could lead out
    // of it. stat follows links, so a link to a regular file passes.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        return false;
    struct stat status;
    return ::stat((folder + name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

ControllerList* playerControllers(const SessionManager& session)
{
    if (!session.playerUnit || !session.player)
        return nullptr;
    return session.player->getControllers();
}
} // namespace

// Both colour lists append to colourNames, warm before cool, so the first warm colour is normally
// the fallback of findColourName. loadPrimeColours runs before loadFinalColour, which leaves the
// report of an unreadable levels file to it.
SessionManager::SessionManager(const std::string& dataFolder) : dataFolder(dataFolder)
{
    listedElements.reserve(3);
    const std::string levels = dataFolder + "Levels//LevelsDefault.xml";
    loadPrimeColours(levels);
    loadFinalColour(levels);
    loadColours(dataFolder + "Colours//ColoursWarm.xml", warmColours);
    loadColours(dataFolder + "Colours//ColoursCool.xml", coolColours);
    refreshBackupSlots();
    buildProgressionTable();
}

void SessionManager::loadPrimeColours(const std::string& levelsPath)
{
    primeColour = Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f);
    XmlDocument document;
    if (!document.loadFile(levelsPath))
    {
        logLine("Levels file \"" + levelsPath +
                "\" cannot be read: the default prime, final and area colours are used");
        return;
    }
    // The colours stand at the top of the file, beside AREAS: under another root they are not found.
    if (const XmlElement* prime = document.firstChildElement("PRIMECOLOUR"))
        primeColour = readColour(*prime, "PrimeAlpha", "PrimeRGB");
    else
        logLine("Levels file \"" + levelsPath +
                "\" has no \"PRIMECOLOUR\" at its top: the default prime colour is used");
    // An unreadable file returns above, before the area colours are cleared; a file without AREAS
    // leaves the list empty.
    areaColours.clear();
    const XmlElement* areas = document.firstChildElement("AREAS");
    if (!areas)
    {
        logLine("Levels file \"" + levelsPath +
                "\" has no \"AREAS\" at its top: the areas have no colours of their own");
        return;
    }
    int number = 0;
    areas->queryIntAttribute("Number", &number);
    const XmlElement* area = areas->firstChildElement("AREA");
    // Number caps the count, and the loop also ends when the AREA elements run out: Number 5 with
    // three complete elements gives three colours.
    for (int index = 0; index < number && area; ++index, area = area->nextSiblingElement("AREA"))
    {
        const XmlElement* data = area->firstChildElement("AreaData");
        // Ending the list here keeps each colour at its area's index; skipping the element would
        // shift the later ones down by one.
        if (!data)
            break;
        Ogre::ColourValue colour = readColour(*data, "MainAlpha", "MainRGB");
        scaleColourToBrightness(colour, 0.55f);
        areaColours.push_back(colour);
    }
}

void SessionManager::loadFinalColour(const std::string& levelsPath)
{
    finalColour = Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f);
    XmlDocument document;
    if (!document.loadFile(levelsPath))
        return;
    if (const XmlElement* final = document.firstChildElement("FINALCOLOUR"))
        finalColour = readColour(*final, "FinalAlpha", "FinalRGB");
    else
        logLine("Levels file \"" + levelsPath +
                "\" has no \"FINALCOLOUR\" at its top: the default final colour is used");
}

void SessionManager::loadColours(const std::string& path, std::vector<Ogre::ColourValue>& list)
{
    list.clear();
    // A colour's ship file must be a unit file: another name would leave the player without a
    // ship when that colour is chosen.
    const std::string unitFolder = dataFolder + "Units//";
    size_t index = 0;
    for (ColourName entry : ColourList::load(path))
    {
        // The entry is a copy, so its ship file can be replaced while the colour keeps its place
        // in the list. colourNames is only added to here, never cleared.
        if (!namesFileIn(unitFolder, entry.unitFileName))
        {
            logLine("Colour list \"" + path + "\": colour " + std::to_string(index) + " names the ship file \"" +
                    entry.unitFileName + "\", which is no unit file; \"" + defaultShipFile + "\" is used");
            entry.unitFileName = defaultShipFile;
        }
        ++index;
        list.push_back(entry.colour);
        colourNames.push_back(entry);
    }
}

void SessionManager::buildProgressionTable()
{
    progressionTable.assign(progressionCount, 1.0f);
    // Each factor is a quarter more than the one before: 1, 1.25, 1.5625, 1.953125.
    for (size_t index = 1; index < progressionTable.size(); ++index)
        progressionTable[index] = progressionTable[index - 1] * 1.25f;
}

float SessionManager::getProgression() const
{
    // An empty table must be caught first, as size() - 1 would wrap to a huge index. Levels past
    // the end use the last factor.
    if (progressionTable.empty())
        return 1.0f;
    return progressionTable[std::min<size_t>(zizirLevel, progressionTable.size() - 1)];
}

void SessionManager::refreshBackupSlots()
{
    // The constructor calls this too, so the slots are read there only if the backup manager
    // already exists.
    if (BackupManager* backups = Singleton<BackupManager>::instance)
        backups->loadSlots();
}

// Gives the colour's ship file, not a name for it. All four components are compared exactly, so a
// scaled colour finds no match and gets the first entry's file. The reference points into
// colourNames and holds only until that vector changes.
const std::string& SessionManager::findColourName(const Ogre::ColourValue& colour) const
{
    static const std::string none;
    if (colourNames.empty())
    {
        logLine("Session: no colour list is loaded; no ship file for the colour");
        return none;
    }
    for (const ColourName& entry : colourNames)
        if (entry.colour.r == colour.r && entry.colour.g == colour.g && entry.colour.b == colour.b &&
            entry.colour.a == colour.a)
            return entry.unitFileName;
    return colourNames.front().unitFileName;
}

Ogre::ColourValue SessionManager::getDreamColour(bool warm) const
{
    const std::vector<Ogre::ColourValue>& list = warm ? warmColours : coolColours;
    if (list.size() >= 2)
        return list[1];
    logLine(std::string("Session: the ") + (warm ? "warm" : "cool") + " colour list has " +
            std::to_string(list.size()) + " entries, fewer than two; its first entry (or white) is used");
    return list.empty() ? Ogre::ColourValue::White : list.front();
}

void SessionManager::suspendPlayerActions()
{
    // A trailing count other than 0 is the mark that arePlayerActionsSuspended looks for;
    // resumePlayerActions sets the same actions back to 0.
    if (ControllerList* controllers = playerControllers(*this))
        for (int action : suspendedActions)
            controllers->setTrailingCount(action, 100u);
}

void SessionManager::resumePlayerActions()
{
    if (ControllerList* controllers = playerControllers(*this))
        for (int action : suspendedActions)
            controllers->setTrailingCount(action, 0u);
}

bool SessionManager::arePlayerActionsSuspended() const
{
    const Game* game = Game::getSingletonPtr();
    if (!startupDone || !game || !game->isPlayStateActive() || game->currentStateId != 32)
        return false;
    ControllerList* controllers = playerControllers(*this);
    // Action 12 stands for the whole group, since suspending and resuming set all ten together.
    // Without 12 in suspendedActions this test would no longer follow them.
    return controllers && controllers->getTrailingCount(12) != 0;
}

bool SessionManager::canQuickRestart() const
{
    const Game* game = Game::getSingletonPtr();
    if (!startupDone || !game || !game->isPlayStateActive() || game->currentStateId != 32)
        return false;
    const UnitHuman* ship = playerUnit ? playerUnit->asUnitHuman() : nullptr;
    const ControllerList* controllers = playerControllers(*this);
    return ship && ship->isSetUp() && controllers && controllers->count() > 0;
}

void SessionManager::swapPlayerWeaponSlots()
{
    ControllerList* controllers = playerControllers(*this);
    if (!controllers)
        return;
    // Each number stands in one pair only, so the order of the exchanges does not matter. The
    // pairs cover the same ten numbers as suspendedActions.
    for (const auto& pair : weaponSlotPairs)
        controllers->swapSlots(pair[0], pair[1]);
    logLine("Session: the player's ship's paired slots are exchanged (slot 12 now reads action " +
                std::to_string(controllers->slotAction(12)) + ")",
            2);
}

// Takes the highest Zizir among the slots' latest used backups: 3, 7 and an unused slot give 7.
// The search starts from 0 each time, so bestProgress can also fall; without a backup manager it
// stays as it was.
void SessionManager::updateBestProgress()
{
    const BackupManager* backups = Singleton<BackupManager>::instance;
    if (!backups)
        return;
    int best = 0;
    for (int slot = 0; slot < backups->getSlotCount(); ++slot)
        if (const BackupRecord* latest = backups->getUsedLatestBackup(slot))
            best = std::max(best, static_cast<int>(latest->Zizir));
    bestProgress = best;
}

// The list is kept afterwards. Its pointers are used as they stand, so the elements must still
// exist when this runs.
void SessionManager::hideListedElements()
{
    for (Element* element : listedElements)
        if (element)
            element->vanish(0.0f);
}

// An index past the end gives the first area's colour: with three areas, index 7 gives area 0. An
// empty list first receives opaque black, so that front() has an entry to return.
const Ogre::ColourValue& SessionManager::getAreaColour(size_t index)
{
    if (areaColours.empty())
        areaColours.push_back(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    return index < areaColours.size() ? areaColours[index] : areaColours.front();
}

void SessionManager::setFallbackColour(const Ogre::ColourValue& colour)
{
    fallbackColour = colour;
    Ogre::ColourValue textColour = colour;
    scaleColourToBrightness(textColour, 1.0f);
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics && graphics->overlayManager)
        graphics->overlayManager->setPendingTextColour(textColour);
}

// The loop flag falls even when the music is muted; only the return of the music is held back, so
// that the mute holds.
void SessionManager::endAttractLoop()
{
    attractLoop = false;
    if (musicMuted)
        return;
    // The music comes back: full music factor, and the playing music sounds scaled by it.
    applyMusicFactor(1.0f);
}

void SessionManager::enableAttractMode()
{
    attractEnabled = true;
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        if (graphics->overlayManager)
            graphics->overlayManager->setText(0, "Attract_TextArea", "ATTRACT: OK");
}

// A music factor of 0 silences the loop unless attractKeepsMusic is set; endAttractLoop brings the
// factor back to 1.
void SessionManager::startAttract()
{
    attractLoop = true;
    if (attractKeepsMusic)
        return;
    applyMusicFactor(0.0f);
}

// Forgets the pointers and deletes nothing. playerControllers then gives null, so suspending,
// resuming and swapping do nothing until a player and a unit are set again.
void SessionManager::clearPlayTimeFields()
{
    player = nullptr;
    playerUnit = nullptr;
    secondHumanPlayer = nullptr;
    secondPlayerUnit = nullptr;
    adversaryPlayer = nullptr;
    lastDefeatedPlayer = nullptr;
    storedPosition = Ogre::Vector3::ZERO;
    inPlay = false;
    listedElements.clear();
}

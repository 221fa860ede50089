/*
 * Builds the list of areas from a levels file and tracks which area and level are being played. An
 * area's index is its position in that list, and the same number picks its gate and its ship's
 * character in the completion strings. A string belongs to the area played and its characters to
 * the ships that may complete it: '0' open, '1' done, 'X' not counted. load rebuilds the strings,
 * so restoreCompletions has to come after it; recordUnitCompletion then turns '0' into '1', and
 * the progress questions read the result. Other managers are reached through singletons and tested
 * for null first.
 */
#include "Game/Rules/AreaCatalogue.h"

#include "Game/Presentation/EventPresenter.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/BackupRecord.h"
#include "Game/Rules/ColourScaling.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Items/Item.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/GateManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"

#include <algorithm>
#include <cmath>

namespace
{
// One boss of the table. The getters read by position: getBossText0 takes texts[0], getBossRating2
// takes ratings[2], so the order inside a row matters.
struct BossEntry
{
    const char* file;
    int texts[3];
    float ratings[3];
};

// The order of the rows does not matter, since findBoss compares names. "Gemini.xml" answers the
// texts 414, 418, 419 and the ratings 0.7, 0.75, 0.75.
const BossEntry bossTable[] = {
    {"MobulaAlpha.xml", {231, 241, 246}, {0.4f, 0.5f, 0.75f}},
    {"MobulaMu.xml", {233, 243, 248}, {0.6f, 0.3f, 0.45f}},
    {"MobulaTau.xml", {232, 242, 247}, {0.2f, 0.7f, 0.65f}},
    {"MobulaPsi.xml", {234, 244, 249}, {0.8f, 0.1f, 0.25f}},
    {"Gemini.xml", {414, 418, 419}, {0.7f, 0.75f, 0.75f}},
};
// Any other boss: the text that holds one blank, and an even rating.
constexpr int blankText = -1;

// Compares the whole name, case included, so a path in front of the file name finds nothing. Null
// tells the getters to answer with blankText or 0.5.
const BossEntry* findBoss(const std::string& file)
{
    for (const BossEntry& entry : bossTable)
        if (file == entry.file)
            return &entry;
    return nullptr;
}

// Null while no session manager exists; the callers test for it and fall back to a default.
const SessionManager* session()
{
    return Singleton<SessionManager>::instance;
}

// Visits the kept "AREA" elements of a levels file ("OMEGAAREA" ones skipped) in order.
template <typename Visit>
bool visitAreas(const std::string& path, Visit visit)
{
    // The document lives just as long as this call, so a visitor has to copy what it needs and
    // must not keep the element pointers.
    XmlDocument document;
    if (!document.loadFile(path))
    {
        logLine("Levels file \"" + path + "\" cannot be read: no areas are added");
        return false;
    }
    const XmlElement* list = document.firstChildElement("AREAS");
    if (!list)
    {
        logLine("Levels file \"" + path + "\" has no \"AREAS\": no areas are added");
        return false;
    }
    // Stays 0 unless the attribute sets it, and then the loop below visits nothing even if areas
    // are present.
    int number = 0;
    list->queryIntAttribute("Number", &number);
    int found = 0;
    for (const XmlElement* element = list->firstChildElement("AREA"); element;
         element = element->nextSiblingElement("AREA"))
        ++found;
    // A mismatch is logged but is no failure: the smaller count wins. "Number" 5 with 3 elements
    // reads 3, and a negative "Number" reads 0, which is what the max is for.
    if (number != found)
        logLine("Levels file \"" + path + "\" names " + std::to_string(number) + " areas but holds " +
                std::to_string(found) + "; " + std::to_string(std::max(0, std::min(number, found))) + " are read");
    // An "OMEGAAREA" element still uses up one of the counted places: with "Number" 3 and such an
    // element in second place, the visitor is called twice.
    const XmlElement* element = list->firstChildElement("AREA");
    for (int count = 0; count < number && element; ++count, element = element->nextSiblingElement("AREA"))
        if (!element->firstChildElement("OMEGAAREA"))
            visit(element);
    return true;
}

void readNamesAndColours(const std::string& path, std::vector<std::string>& names,
                         std::vector<Ogre::ColourValue>& colours, std::string (*readName)(const XmlElement*))
{
    // Cleared before the file is opened, so an unreadable file leaves both lists empty instead of
    // keeping older entries.
    names.clear();
    colours.clear();
    visitAreas(path, [&](const XmlElement* element) {
        // Both lists grow together, so names[i] and colours[i] belong to the same area.
        names.push_back(readName(element));
        colours.push_back(Area::readMainColour(element));
    });
}

// Null without a graphics manager, and also while that manager has no screen effects.
ScreenEffects* screenEffects()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->screenEffects : nullptr;
}
} // namespace

AreaCatalogue::AreaCatalogue()
{
    // Up to ten areas are added without the vector moving them. Beyond that a push_back relocates
    // the areas, and pointers such as the one from getCurrentArea no longer hold.
    areas.reserve(10);
}

AreaCatalogue::~AreaCatalogue()
{
    // The ships stay in the unit manager's pools: each is put back in place, without motion.
    // Once the unit manager is gone, so are its ships.
    if (!Singleton<UnitManager>::instance)
        return;
    for (Area& area : areas)
        if (area.unit)
            area.unit->reset(area.unit->getOwner(), nullptr, nullptr);
}

void AreaCatalogue::load(const std::string& path)
{
    // What the areas built from the file say about its values (a material an area name makes
    // twice) names the file.
    const XmlReadScope reading(path);
    // Starts behind the areas already held, because a second file is appended and does not replace
    // the first.
    int index = getAreaCount();
    const bool read = visitAreas(path, [&](const XmlElement* element) {
        Area area(index, element);
        // The index advances only for an area that is kept, so the number given to an Area stays
        // equal to its position in the vector.
        if (element->firstChildElement("AreaData") && element->firstChildElement("LEVELS"))
        {
            areas.push_back(std::move(area));
            ++index;
        }
        else
            logLine("Levels file \"" + path + "\": an \"AREA\" without \"AreaData\" or \"LEVELS\" is left out");
    });
    if (!read)
        return;
    // Reached only after a successful read, so a bad file leaves the running game's position
    // alone. After a good one the play state starts over, also when areas were already loaded.
    currentArea = previousArea = previousLevel = unitArea = 0;
    savedUnitArea = 1;
    unitAreaSaved = pendingUnitRestore = mainColourMode = false;
    // Has to follow the loop above: the length of the strings depends on the final number of
    // areas. Progress recorded earlier is wiped here.
    buildCompletions();
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        graphics->storedColour = getLimbusColour();
}

// With five areas of which the last is limbus, the first four get "0000X" and the limbus area gets
// "X".
void AreaCatalogue::buildCompletions()
{
    for (Area& area : areas)
    {
        if (area.limbus)
        {
            // A single character that is neither open nor done: a limbus area never holds a '0',
            // so it does not stand in the way of areCompletionsFull.
            area.completion = "X";
            continue;
        }
        area.completion.clear();
        // The character at position n stands for the ship of area n. A limbus area's ship gets 'X'
        // and is left out of the ratio.
        for (const Area& other : areas)
            area.completion += other.limbus ? 'X' : '0';
    }
}

// Remembers where the player came from, then enters the area and after it the level. Entering the
// area that is already current is not skipped: it enters again and overwrites the previous
// position.
void AreaCatalogue::setCurrent(int area, int level)
{
    if (area < 0 || area >= getAreaCount())
    {
        logLine("Area catalogue: area " + std::to_string(area) + " of " + std::to_string(getAreaCount()) +
                " cannot be entered; the current area stays");
        return;
    }
    // Read before currentArea changes, as the level number is kept in the area that is being left.
    Area* current = getCurrentArea();
    previousLevel = current ? current->currentLevel : 0;
    previousArea = currentArea;
    currentArea = area;
    Area& entered = areas[static_cast<size_t>(area)];
    // The area is entered first, and an area without levels stops there with the area already
    // current.
    entered.enter();
    if (entered.levels.empty())
        return;
    if (level < 0 || level >= static_cast<int>(entered.levels.size()))
    {
        logLine("Area catalogue: level " + std::to_string(level) + " of area " + std::to_string(area) +
                " does not exist; its level " + std::to_string(entered.currentLevel) + " is entered");
        // The area's own level number is clamped as well, so the index used below is valid even if
        // that number is outside the list. With 3 levels a stored 7 becomes 2.
        level = std::clamp(entered.currentLevel, 0, static_cast<int>(entered.levels.size()) - 1);
    }
    entered.currentLevel = level;
    entered.levels[static_cast<size_t>(level)].enter();
}

// A completed area opens the gate to the area after it, so completing area 2 unseals gate 3.
// Completed limbus areas count only when includeLimbus is set.
void AreaCatalogue::unsealGates(bool includeLimbus)
{
    GateManager* gates = Singleton<GateManager>::instance;
    if (!gates)
        return;
    for (int i = 0; i < getAreaCount(); ++i)
    {
        const Area& area = areas[static_cast<size_t>(i)];
        if ((area.limbus && !includeLimbus) || !area.isComplete())
            continue;
        // Gate 0 has no area before it that could open it, so area 0 opens its own gate as well as
        // gate 1.
        if (i == 0)
            gates->unsealGate(0);
        // The last area has no successor and opens nothing here.
        if (i + 1 < getAreaCount())
            gates->unsealGate(i + 1);
    }
}

// Follows the same area-to-gate rule as unsealGates but changes nothing, and it counts limbus
// areas too. The search runs to the end, so with several candidates the one with the highest index
// is returned.
Gate* AreaCatalogue::findGateToUnseal() const
{
    const GateManager* gates = Singleton<GateManager>::instance;
    Gate* found = nullptr;
    if (!gates)
        return found;
    for (int i = 0; i < getAreaCount(); ++i)
    {
        if (!areas[static_cast<size_t>(i)].isComplete())
            continue;
        if (i == 0)
            if (Gate* gate = gates->findSealedGate(0))
                found = gate;
        if (i + 1 < getAreaCount())
            if (Gate* gate = gates->findSealedGate(i + 1))
                found = gate;
    }
    return found;
}

int AreaCatalogue::findPlayerUnitArea() const
{
    const SessionManager* shared = session();
    // Without this test a missing player ship would compare equal to the null unit of an area that
    // has no ship, and that area would be reported.
    if (!shared || !shared->playerUnit)
        return -1;
    for (int i = 0; i < getAreaCount(); ++i)
        if (areas[static_cast<size_t>(i)].unit == shared->playerUnit)
            return i;
    return -1;
}

// Marks the current area as completed by the ship being flown. The area picks the string and the
// ship picks the character: flying area 2's ship in area 1 sets areas[1].completion[2].
void AreaCatalogue::recordUnitCompletion()
{
    const int b = findPlayerUnitArea();
    if (b < 0 || currentArea < 0 || currentArea >= getAreaCount())
        return;
    std::string& s = areas[static_cast<size_t>(currentArea)].completion;
    // A limbus area's string is one character long, so ships from area 1 upwards end here.
    if (b >= static_cast<int>(s.size()))
        return;
    // The goal event and the notification belong to the change from '0' to '1', so repeating a
    // completion does not raise them again.
    if (s[static_cast<size_t>(b)] == '0')
    {
        s[static_cast<size_t>(b)] = '1';
        if (GoalManager* goals = Singleton<GoalManager>::instance)
            goals->onEvent(42);
        // Ships 1 to 4 have notifications of their own. Ship 1 gives entry 0 with the numbers 355
        // and 381, ship 4 gives entry 6 with 361 and 387.
        if (b >= 1 && b <= 4)
            if (NotificationLog* log = Singleton<NotificationLog>::instance)
                log->showEntry(2 * (b - 1), 353 + 2 * b, 379 + 2 * b);
    }
    else if (b != 0 && isFlyingFinalUnit())
    {
        // The final ship's own character is 'X', so it fills the first open one instead: "0100X"
        // becomes "1100X". One character is filled per call, and no goal event is raised for it.
        const size_t open = s.find('0');
        if (open != std::string::npos)
            s[open] = '1';
    }
}

// Queues the events that present a completed area and, if there is one, the gate it opens. The
// gate is looked up among the sealed ones, so this has to run before unsealGates.
void AreaCatalogue::announceUnsealing()
{
    Gate* gate = findGateToUnseal();
    EventPresenter* presenter = Singleton<EventPresenter>::instance;
    if (!presenter)
        return;
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    const Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    CameraRig* rig = scene ? scene->getFirstCameraRig() : nullptr;
    // An event of kind 9 already in the queue replaces the general event of kind 3; the gate event
    // below is queued either way.
    const bool queued9 = std::any_of(presenter->queue.begin(), presenter->queue.end(),
                                     [](const EventPresenter::Event& event) { return event.kind == 9; });
    if (!queued9)
        presenter->queue.push_back({3, 4.0f, rig, nullptr});
    if (gate)
    {
        // The presenter shows the gate through its main hull's model.
        presenter->queue.push_back({8, 4.0f, rig, gate->getMainHull()});
        // Only a gate that leads elsewhere is handed on as the pending gate; any other is merely
        // shown.
        if (gate->leadsElsewhere())
            if (GateManager* gates = Singleton<GateManager>::instance)
                gates->pendingGate = gate;
    }
}

// Takes the progress of the current slot's latest backup into the loaded areas, and does nothing
// if that backup does not fit them.
void AreaCatalogue::restoreCompletions()
{
    const BackupManager* backups = Singleton<BackupManager>::instance;
    if (!backups || !backups->enabled || backups->currentSlot < 0 || !backups->isSlotUsed(backups->currentSlot))
        return;
    const BackupRecord* latest = backups->getLatestBackup(backups->currentSlot);
    if (!latest || latest->completionMasks.size() != areas.size())
        return;
    // All lengths are compared before the first string is copied, so the catalogue takes the whole
    // set or none of it. A character's position is an area index, so a string of another length
    // would credit the wrong ships.
    for (size_t i = 0; i < areas.size(); ++i)
        if (latest->completionMasks[i].size() != areas[i].completion.size())
            return;
    for (size_t i = 0; i < areas.size(); ++i)
        areas[i].completion = latest->completionMasks[i];
}

// In a limbus area, puts an altar item near the gates that lead to completed areas, and possibly
// one more in the middle of the gates.
void AreaCatalogue::placeAltarItems()
{
    if (!isCurrentAreaLimbus())
        return;
    GateManager* gates = Singleton<GateManager>::instance;
    ItemManager* items = Singleton<ItemManager>::instance;
    if (!gates)
        return;
    const SessionManager* shared = session();
    Player* owner = shared ? shared->player : nullptr;
    Ogre::Vector3 sum = Ogre::Vector3::ZERO;
    int counted = 0;
    // Creates the item and fetches it as the last one made, so no other item may be created
    // between the two calls.
    const auto placeAltar = [&](const Ogre::Vector3& point, const Ogre::Quaternion& orientation, int area) {
        if (!items || !items->createItem(owner, 1, &point, &orientation, 0, true))
            return;
        if (Item* item = items->getLastItem())
        {
            item->setAltarDisplay(area, true);
            ItemManager::applyKindColour(*item, getAreaMainColour(area));
        }
    };
    for (const ElementPool::Entry& entry : gates->getPool().getActive())
    {
        Gate* gate = static_cast<Gate*>(entry.object);
        if (!gate->leadsElsewhere() || gate->areaIndex == currentArea)
            continue;
        Ogre::Quaternion q;
        Ogre::Vector3 p;
        gate->getOrientation(q);
        gate->getPosition(p);
        const Ogre::Vector3 s = gate->getScale();
        Ogre::Vector3 z = q * Ogre::Vector3::UNIT_Z;
        Ogre::Vector3 y = q * Ogre::Vector3::UNIT_Y;
        if (z.length() > 0.0f)
            z.normalise();
        if (y.length() > 0.0f)
            y.normalise();
        // The point lies 50 units beyond the gate's scale along its own Z axis and three quarters
        // of its Y scale below it. A scale of 100 in Y and 20 in Z gives 70 forward and 75 down.
        const Ogre::Vector3 point = p + z * (s.z + 50.0f) + y * (s.y * -0.75f);
        // Gates to unfinished areas count too, so the centre used below does not shift as areas
        // are completed.
        sum += point;
        ++counted;
        if (gate->areaIndex >= 0 && gate->areaIndex < getAreaCount() &&
            areas[static_cast<size_t>(gate->areaIndex)].isComplete())
            placeAltar(point, q, gate->areaIndex);
    }
    // The extra altar shows the last area and needs every item collected and a zizirLevel above 0.
    // Testing counted first also keeps the average from dividing by zero.
    if (counted > 0 && items && items->getCollectedRatio() == 1.0f && shared && shared->zizirLevel > 0)
        placeAltar(sum / static_cast<float>(counted), Ogre::Quaternion::IDENTITY, getAreaCount() - 1);
}

// The index is used unchecked, so callers must pass a valid one. selectAreaUnit and cycleAreaUnit
// also make sure beforehand that the ship really changes, or the sound and the effect would play
// for nothing.
void AreaCatalogue::switchToAreaUnit(int index)
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(70, Ogre::Vector3::ZERO, 1.0f);
    if (ScreenEffects* effects = screenEffects())
    {
        effects->stopEffect(4);
        effects->startEffect(0.5f, 4, false);
    }
    areas[static_cast<size_t>(index)].activatePlayerUnit(false);
}

void AreaCatalogue::selectAreaUnit(int index)
{
    const SessionManager* shared = session();
    if (index < 0 || index >= getAreaCount())
        return;
    if (shared && areas[static_cast<size_t>(index)].unit == shared->playerUnit)
        return;
    switchToAreaUnit(index);
}

// Moves through the areas by steps, backwards when negative, and wraps at both ends. Nothing
// happens when the player flies no area's ship, as there is no place to start from.
void AreaCatalogue::cycleAreaUnit(int steps)
{
    const int from = findPlayerUnitArea();
    if (steps == 0 || from < 0)
        return;
    const int count = getAreaCount();
    int to = from;
    // Adding count - 1 steps back without going below zero: with five areas, one step back from 0
    // is (0 + 4) % 5 = 4.
    for (int step = 0; step < std::abs(steps); ++step)
        to = steps > 0 ? (to + 1) % count : (to + count - 1) % count;
    // Ships are compared, not indexes, so a full turn that ends at the starting ship switches
    // nothing.
    if (areas[static_cast<size_t>(to)].unit != areas[static_cast<size_t>(from)].unit)
        switchToAreaUnit(to);
}

// Moves the ships of all areas, not just the one being flown, so that a later switch continues
// from the same spot.
void AreaCatalogue::placeAreaUnits(const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    for (Area& area : areas)
        if (area.unit)
        {
            area.unit->setPosition(position);
            area.unit->setOrientation(orientation);
        }
}

// Decides which of an area's two colours getCurrentColour gives out, by the ship that is or is
// about to be flown there.
void AreaCatalogue::chooseColourMode(const Area* area)
{
    const SessionManager* shared = session();
    const Unit* unit = shared ? shared->playerUnit : nullptr;
    const GoalManager* goals = Singleton<GoalManager>::instance;
    if (goals && goals->mode == 0 && area)
    {
        // In goal mode 0 the ship the player flies now may not be the one that counts: a pending
        // restore names its area, and an unfinished ordinary area uses its own ship. Otherwise the
        // player's present ship stays the choice.
        if (pendingUnitRestore && unitArea >= 0 && unitArea < getAreaCount())
            unit = areas[static_cast<size_t>(unitArea)].unit;
        else if (!area->limbus && !area->isComplete())
            unit = area->unit;
    }
    if (!unit)
        unit = area ? area->unit : nullptr;
    if (!unit)
    {
        mainColourMode = false;
        return;
    }
    // The area's own ship gives false, and with it the anti colour; a ship from elsewhere gives
    // true. The final ship gives true as well, and that test looks at the ship flown now, not at
    // the one chosen above.
    mainColourMode = !(unit == area->unit && !isFlyingFinalUnit());
}

Area* AreaCatalogue::getCurrentArea()
{
    return currentArea >= 0 && currentArea < getAreaCount() ? &areas[static_cast<size_t>(currentArea)] : nullptr;
}

const Area* AreaCatalogue::getCurrentArea() const
{
    // Shares the range check with the other overload. Casting const away is harmless here because
    // that overload modifies nothing.
    return const_cast<AreaCatalogue*>(this)->getCurrentArea();
}

const Level* AreaCatalogue::getCurrentLevel() const
{
    const Area* area = getCurrentArea();
    return area ? area->getCurrentLevel() : nullptr;
}

bool AreaCatalogue::isCurrentAreaLimbus() const
{
    const Area* area = getCurrentArea();
    return area && area->limbus;
}

bool AreaCatalogue::isAreaLimbus(int index) const
{
    return index >= 0 && index < getAreaCount() && areas[static_cast<size_t>(index)].limbus;
}

bool AreaCatalogue::isLevelSecondary(int area, int level) const
{
    if (area < 0 || area >= getAreaCount())
        return false;
    const std::vector<Level>& levels = areas[static_cast<size_t>(area)].levels;
    return level >= 0 && level < static_cast<int>(levels.size()) && levels[static_cast<size_t>(level)].secondary;
}

Ogre::ColourValue AreaCatalogue::getCurrentMainColour() const
{
    if (const Area* area = getCurrentArea())
        return area->mainColour;
    const SessionManager* shared = session();
    return shared ? shared->firstColour : Ogre::ColourValue::White;
}

Ogre::ColourValue AreaCatalogue::getCurrentColour() const
{
    // The answer depends on the last chooseColourMode call, so that has to run after a change of
    // ship or area.
    if (const Area* area = getCurrentArea())
        return mainColourMode ? area->mainColour : area->antiColour;
    const SessionManager* shared = session();
    return shared ? shared->secondColour : Ogre::ColourValue::White;
}

Ogre::ColourValue AreaCatalogue::getAreaMainColour(int index) const
{
    if (index >= 0 && index < getAreaCount())
        return areas[static_cast<size_t>(index)].mainColour;
    return getCurrentMainColour();
}

Ogre::ColourValue AreaCatalogue::getLimbusColour() const
{
    for (const Area& area : areas)
        if (area.limbus)
            return area.mainColour;
    const SessionManager* shared = session();
    Ogre::ColourValue colour = shared ? shared->primeColour : Ogre::ColourValue::White;
    // Scales the local copy, so the session's prime colour keeps its value. The white used without
    // a session is scaled too.
    scaleColourToBrightness(colour, 0.7f);
    return colour;
}

int AreaCatalogue::getBossText0(const std::string& bossFile)
{
    const BossEntry* entry = findBoss(bossFile);
    return entry ? entry->texts[0] : blankText;
}

int AreaCatalogue::getBossText1(const std::string& bossFile)
{
    const BossEntry* entry = findBoss(bossFile);
    return entry ? entry->texts[1] : blankText;
}

int AreaCatalogue::getBossText2(const std::string& bossFile)
{
    const BossEntry* entry = findBoss(bossFile);
    return entry ? entry->texts[2] : blankText;
}

float AreaCatalogue::getBossRating0(const std::string& bossFile)
{
    const BossEntry* entry = findBoss(bossFile);
    return entry ? entry->ratings[0] : 0.5f;
}

float AreaCatalogue::getBossRating1(const std::string& bossFile)
{
    const BossEntry* entry = findBoss(bossFile);
    return entry ? entry->ratings[1] : 0.5f;
}

float AreaCatalogue::getBossRating2(const std::string& bossFile)
{
    const BossEntry* entry = findBoss(bossFile);
    return entry ? entry->ratings[2] : 0.5f;
}

// Walks all levels of all areas and counts those the predicate accepts. The template is defined in
// this source file, so it can be used from here but not from another one.
template <typename Counted>
int AreaCatalogue::countLevelsWhere(Counted counted) const
{
    int count = 0;
    for (const Area& area : areas)
        for (const Level& level : area.levels)
            count += counted(area, level) ? 1 : 0;
    return count;
}

int AreaCatalogue::countLevels() const
{
    return countLevelsWhere([](const Area&, const Level&) { return true; });
}

int AreaCatalogue::countLimbusLevels() const
{
    return countLevelsWhere([](const Area& area, const Level&) { return area.limbus; });
}

int AreaCatalogue::countSecondaryLevels() const
{
    return countLevelsWhere([](const Area& area, const Level& level) { return !area.limbus && level.secondary; });
}

int AreaCatalogue::countCompletedLevels(int areaIndex) const
{
    if (areaIndex < 0 || areaIndex >= getAreaCount())
        return 0;
    // The count is of ships that completed the area, not of entries in its level list: "0110X"
    // gives 2.
    const std::string& text = areas[static_cast<size_t>(areaIndex)].completion;
    return static_cast<int>(std::count(text.begin(), text.end(), '1'));
}

int AreaCatalogue::countAllCompletedLevels() const
{
    int count = 0;
    for (const Area& area : areas)
        count += static_cast<int>(std::count(area.completion.begin(), area.completion.end(), '1'));
    return count;
}

float AreaCatalogue::getCompletionRatio(int index) const
{
    if (index < 0 || index >= getAreaCount())
        return 1.0f;
    const std::string& text = areas[static_cast<size_t>(index)].completion;
    // Leaving early when nothing is open also guarantees that total is at least 1 at the division
    // below.
    if (text.find('0') == std::string::npos)
        return 1.0f;
    int total = 0;
    int done = 0;
    // 'X' counts neither as open nor as done: "0110X" has four counted characters, two of them
    // done, which gives 0.5.
    for (char c : text)
        if (c != 'X')
        {
            ++total;
            done += c != '0' ? 1 : 0;
        }
    return static_cast<float>(done) / static_cast<float>(total);
}

bool AreaCatalogue::isCurrentLevelOneiric() const
{
    const Level* level = getCurrentLevel();
    return level && level->oneiric;
}

bool AreaCatalogue::isCurrentLevelSecondary() const
{
    const Level* level = getCurrentLevel();
    return level && level->secondary;
}

std::pair<int, int> AreaCatalogue::findFirstOneiricLevel() const
{
    for (int area = 0; area < getAreaCount(); ++area)
    {
        const int level = areas[static_cast<size_t>(area)].findFirstOneiricLevel();
        if (level >= 0)
            return {area, level};
    }
    return {-1, -1};
}

bool AreaCatalogue::isAtGameStart() const
{
    return currentArea == 0 && !areas.empty() && areas.front().isAtStart();
}

// Asks for two separate things: the areas' own state, and a completion by each counted ship. A
// catalogue without areas passes both loops and answers true.
bool AreaCatalogue::isAllComplete() const
{
    for (const Area& area : areas)
        if (!area.isComplete())
            return false;
    return areCompletionsFull();
}

bool AreaCatalogue::areCompletionsFull() const
{
    for (const Area& area : areas)
        if (area.completion.find('0') != std::string::npos)
            return false;
    return true;
}

// The final ship belongs to the last area, and that area must be limbus. Requiring b above 0 keeps
// a catalogue with a single area from having one.
bool AreaCatalogue::isFlyingFinalUnit() const
{
    const int b = findPlayerUnitArea();
    return b > 0 && b == getAreaCount() - 1 && areas[static_cast<size_t>(b)].limbus;
}

float AreaCatalogue::getMovementProbability() const
{
    const Level* level = getCurrentLevel();
    return level ? level->movementProbability : 0.1f;
}

Ogre::Vector3 AreaCatalogue::getMovementDirection() const
{
    const Level* level = getCurrentLevel();
    return level ? level->movementDirection : Ogre::Vector3::ZERO;
}

void AreaCatalogue::setPendingHandOver(int area)
{
    // The flag is needed because savedUnitArea holds a usable index even when nothing is saved;
    // load clears it again.
    unitAreaSaved = true;
    savedUnitArea = area;
}

void AreaCatalogue::readAreaUnitsAndColours(const std::string& path, std::vector<std::string>& names,
                                            std::vector<Ogre::ColourValue>& colours)
{
    readNamesAndColours(path, names, colours, &Area::readUnitFileName);
}

void AreaCatalogue::readAreaAvatarsAndColours(const std::string& path, std::vector<std::string>& names,
                                              std::vector<Ogre::ColourValue>& colours)
{
    readNamesAndColours(path, names, colours, &Area::readAvatarFileName);
}

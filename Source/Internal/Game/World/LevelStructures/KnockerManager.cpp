/*
 * Creates and pools the knockers, tracks the order in which puzzle knockers are hit, and applies
 * the option buttons. readPuzzles builds knockers from a mission and addPuzzle ties them to one
 * record per element; later Knocker::knock reports back through toggleButtonState, pressButton and
 * knock. A knock either extends the right order, fails it, or completes it and switches the
 * element's links, with a reward on the first solve. Records and knockers hold plain pointers to
 * each other, so whoever drops a record must also clear the knockers' pointers or delete the
 * knockers.
 */
#include "Game/World/LevelStructures/KnockerManager.h"

#include "Game/Presentation/HudManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/LevelStructures/DropServices.h"
#include "Game/World/LevelStructures/Knocker.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/CompositorController.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/LinkSet.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"

#include <algorithm>
#include <cstdio>

namespace
{
bool contains(const std::vector<Knocker*>& list, const Knocker* knocker)
{
    return std::find(list.begin(), list.end(), knocker) != list.end();
}

// Gives 0 for a null element, one without a built structure, or one without links, so a loop over
// the links simply does nothing.
int linkCount(Element* element)
{
    Structure* structure = element ? element->builtStructure() : nullptr;
    LinkSet* links = structure ? structure->getLinkSet() : nullptr;
    return links ? static_cast<int>(links->getLinksByIndex().size()) : 0;
}

Player* sessionPlayer()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session ? session->player : nullptr;
}
}

KnockerManager::KnockerManager() : PooledElementManager(poolCapacity)
{
    resetButtonStates();
}

KnockerManager::~KnockerManager()
{
    // The sound is restored while the button states still exist; the records then go before the
    // knockers they point to.
    restoreSoundSwitch();
    puzzles.clear();
    pool.clear();
}

// The sound button silences the effects only while its level runs: the sound manager outlives the
// level and the play state, and every later state (menus included) would stay silent.
void KnockerManager::restoreSoundSwitch()
{
    // A set bit 3 means the sound is on, so there is nothing to restore.
    if (getButtonState(3))
        return;
    buttonStates.set(3);
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->setSoundSwitch(1.0f);
}

void KnockerManager::resetButtonStates()
{
    // Bits 0 and 1 start clear and bits 2 to 9 set, so the first knock on the glow or sound button
    // turns it off.
    buttonStates.reset();
    for (int type = 2; type < buttonCount; ++type)
        buttonStates.set(static_cast<size_t>(type));
}

Knocker* KnockerManager::createKnocker(int templateNumber, const Ogre::Vector3& position,
                                       const Ogre::Quaternion& orientation)
{
    Knocker* knocker = static_cast<Knocker*>(pool.acquire(templateNumber));
    if (knocker)
    {
        // A pooled knocker still carries its last puzzle, lights and pose; the reset clears them
        // before it is used again.
        knocker->reset(nullptr, &position, &orientation);
        return knocker;
    }
    const std::string path = "..//XML//Knockers//Knocker" + std::to_string(templateNumber) + ".xml";
    knocker = new Knocker(nullptr, path, &position, &orientation);
    // The check comes before pool.add, so a knocker whose template built nothing never enters the
    // pool.
    if (Element::discardIfNotBuilt(knocker, path))
        return nullptr;
    pool.add(knocker, templateNumber);
    return knocker;
}

void KnockerManager::readPuzzles(XmlElement* buttons, Element* element, const Ogre::Vector3& referencePosition,
                                 const Ogre::Quaternion& orientation)
{
    if (!buttons)
        return;
    // What the objects this block places say about its values names the file.
    const XmlReadScope reading(xmlSourcePath(buttons));
    if (!element)
    {
        logFileLine(buttons, "a \"BUTTONS\" block has no element to move; its knockers are not built");
        return;
    }
    KnockerPuzzleSettings settings;
    buttons->queryIntAttribute("ReferenceLinkIndex", &settings.referenceLink);
    buttons->queryIntAttribute("FirstMovementIndex", &settings.firstMovement);
    buttons->queryIntAttribute("SecondMovementIndex", &settings.secondMovement);
    buttons->queryIntAttribute("FirstIterationsNumber", &settings.firstIterations);
    buttons->queryIntAttribute("SecondIterationsNumber", &settings.secondIterations);
    buttons->queryIntAttribute("PuzzleSolved", &settings.state);
    if (XmlElement* items = buttons->firstChildElement("ItemsData"))
    {
        // The type is taken only when it reads correctly and is at least -1; otherwise the default
        // -1 stands and reward drops no items.
        int itemType = -1;
        if (items->queryIntAttribute("ItemType", &itemType) == 0 && itemType >= -1)
            settings.itemType = itemType;
        items->queryIntAttribute("Number", &settings.itemNumber, 0, maximumPuzzleReward);
    }
    if (XmlElement* enemies = buttons->firstChildElement("EnemiesData"))
    {
        std::string fileName;
        enemies->queryStringAttribute("FileName", &fileName);
        const UnitManager* units = Singleton<UnitManager>::instance;
        // Without a unit manager the type is -1, which makes reward skip the enemies.
        settings.enemyType = units ? units->findUnitType(fileName) : -1;
        enemies->queryIntAttribute("Number", &settings.enemyNumber, 0, maximumPuzzleReward);
    }
    int count = 0;
    buttons->queryIntAttribute("Number", &count);
    int read = 0;
    // A knocker that fails to build still uses up one of the count, because continue runs the
    // loop's increment: with "Number" 3 and a failed second button, two knockers join the puzzle.
    for (XmlElement* button = buttons->firstChildElement("ButtonData"); button && read < count;
         button = button->nextSiblingElement("ButtonData"), ++read)
    {
        int type = 0;
        int startOn = 0;
        Ogre::Vector3 offset = Ogre::Vector3::ZERO;
        button->queryIntAttribute("ButtonType", &type);
        button->queryIntAttribute("StartOn", &startOn);
        button->queryVector3Attribute("GlobalPosition", &offset);
        // "ButtonType" picks the template file and the pool kind. What a knock does follows from
        // the ability type inside that template. The offset is added as it stands, without being
        // turned by the orientation.
        Knocker* knocker = createKnocker(type, referencePosition + offset, orientation);
        if (!knocker)
            continue;
        // This must follow createKnocker, whose reset empties the light queue. The starting light
        // is display only: the knocker is not entered in the puzzle's knocked list.
        if (startOn != 0)
            knocker->queueLight(true);
        // Knockers join in the order of the children, and that is the order in which they must be
        // hit.
        addPuzzle(element, knocker, settings);
    }
}

// The record lives on the heap, so the pointer stays good while other puzzles are added, until
// this one is removed or the list is cleared.
KnockerPuzzle* KnockerManager::findPuzzle(const Element* element) const
{
    for (const auto& puzzle : puzzles)
        if (puzzle->element == element)
            return puzzle.get();
    return nullptr;
}

void KnockerManager::addPuzzle(Element* element, Knocker* knocker, const KnockerPuzzleSettings& settings)
{
    if (!knocker)
        return;
    // Only the first knocker of an element brings the settings in; for later ones they are
    // ignored, as the record already exists.
    KnockerPuzzle* puzzle = findPuzzle(element);
    if (!puzzle)
    {
        auto record = std::make_unique<KnockerPuzzle>();
        record->element = element;
        record->itemType = settings.itemType;
        record->itemNumber = settings.itemNumber;
        record->enemyType = settings.enemyType;
        record->enemyNumber = settings.enemyNumber;
        record->referenceLink = settings.referenceLink;
        record->firstMovement = settings.firstMovement;
        record->secondMovement = settings.secondMovement;
        record->firstIterations = settings.firstIterations;
        record->secondIterations = settings.secondIterations;
        // Any value but 0 counts as set. The cast keeps the low 8 bits, so 256 would become 0.
        record->state = static_cast<uint8_t>(settings.state);
        record->knockers.reserve(10);
        record->knocked.reserve(10);
        puzzle = record.get();
        puzzles.push_back(std::move(record));
    }
    // A knocker is listed once at most. Since knock ignores repeated hits, a second entry could
    // never be filled and the puzzle could not be completed.
    if (!contains(puzzle->knockers, knocker))
        puzzle->knockers.push_back(knocker);
    knocker->setPuzzle(puzzle);
}

void KnockerManager::removePuzzles(const Element* element)
{
    // The index moves on only past records that stay: after an erase the next record slides into
    // the same place.
    for (size_t index = 0; index < puzzles.size();)
    {
        KnockerPuzzle& puzzle = *puzzles[index];
        if (puzzle.element != element)
        {
            ++index;
            continue;
        }
        for (Knocker* knocker : puzzle.knockers)
        {
            // The knocker outlives the record while it vanishes, so its pointer must be cleared
            // before the erase below.
            knocker->setPuzzle(nullptr);
            knocker->vanish(1.0f);
        }
        puzzles.erase(puzzles.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void KnockerManager::knock(Knocker* knocker, Element* element)
{
    for (const auto& record : puzzles)
    {
        KnockerPuzzle& puzzle = *record;
        // Hitting a knocker that already counts is ignored rather than treated as a mistake, and
        // so is a knocker that is not in this puzzle.
        if (puzzle.element != element || !contains(puzzle.knockers, knocker) || contains(puzzle.knocked, knocker) ||
            puzzle.knocked.size() >= puzzle.knockers.size())
            continue;
        puzzle.knocked.push_back(knocker);
        bool inOrder = true;
        // Each knock so far must match the required place. With the order A, B, C, hitting A and
        // then C compares C with B at place 1 and fails the puzzle at once, without waiting for
        // the third knock.
        for (size_t place = 0; place < puzzle.knocked.size(); ++place)
            inOrder = inOrder && puzzle.knocked[place] == puzzle.knockers[place];
        if (!inOrder)
            failPuzzle(puzzle);
        else if (puzzle.knocked.size() == puzzle.knockers.size())
            switchPuzzle(puzzle);
    }
}

// Starts the order again from nothing: the wrong knock is dropped too and does not count as a new
// first one. Clearing the lit flags lets type-1 knockers that were lit be hit again; the markers
// themselves are not changed here.
void KnockerManager::failPuzzle(KnockerPuzzle& puzzle)
{
    for (Knocker* member : puzzle.knockers)
        member->clearLit();
    puzzle.knocked.clear();
    if (HudManager* hud = Singleton<HudManager>::instance)
    {
        const GameLanguage* language = Singleton<GameLanguage>::instance;
        hud->showWarning(language ? language->getText(wrongKnockText) : Ogre::UTFString(), 0.5f, 0.2f, true);
    }
}

void KnockerManager::switchPuzzle(KnockerPuzzle& puzzle)
{
    for (Knocker* member : puzzle.knockers)
    {
        member->clearLit();
        // Type-1 knockers refuse the off state and stay bright, while the knocker hit last usually
        // shows its queued "on" first.
        member->queueLight(false);
    }
    const bool wasSet = puzzle.state != 0;
    puzzle.state = wasSet ? 0 : 1;
    if (puzzle.element)
    {
        // Suppose the state goes from 0 to 1. With referenceLink -1 every link gets firstMovement
        // and firstIterations; with referenceLink 2 only link 2 is set, and it gets secondMovement
        // and secondIterations.
        if (puzzle.referenceLink == -1)
        {
            // Every link takes the movement of the new side.
            const int movement = wasSet ? puzzle.secondMovement : puzzle.firstMovement;
            const int iterations = wasSet ? puzzle.secondIterations : puzzle.firstIterations;
            const int count = linkCount(puzzle.element);
            for (int link = 0; link < count; ++link)
                puzzle.element->setLinkMovementIterations(link, movement, iterations);
        }
        else
        {
            // The reference link takes the movement of the side the puzzle leaves.
            const int movement = wasSet ? puzzle.firstMovement : puzzle.secondMovement;
            const int iterations = wasSet ? puzzle.firstIterations : puzzle.secondIterations;
            puzzle.element->setLinkMovementIterations(puzzle.referenceLink, movement, iterations);
        }
    }
    // Cleared for both directions, so the same order can be knocked again to switch the element
    // back.
    puzzle.knocked.clear();
    if (puzzle.state == 0)
        return;
    // Only a change to state 1 counts as a solve. A puzzle that starts set gives nothing when it
    // is first completed, since that takes it to 0, and pays out on the next completion. Later
    // solves raise the count without a reward.
    const bool firstSolve = puzzle.solveCount == 0;
    ++puzzle.solveCount;
    if (firstSolve)
        reward(puzzle);
}

void KnockerManager::reward(const KnockerPuzzle& puzzle)
{
    if (!puzzle.element)
        return;
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    puzzle.element->getPosition(position);
    puzzle.element->getOrientation(orientation);
    RandomGenerator& random = RandomGenerator::shared();
    // Items appear at the element's own position and each gets its own random direction, so they
    // scatter at speed 4. One that could not be built is skipped and the rest still drop.
    if (puzzle.itemType >= 0)
        for (int item = 0; item < puzzle.itemNumber; ++item)
            if (Element* dropped =
                    DropServices::current().createItem(sessionPlayer(), puzzle.itemType, position, orientation, 0))
                dropped->setLinearVelocity(random.randomDirection() * rewardSpeed);
    // Both the type and the number must be usable; without a population controller the enemies are
    // left out and the items stay.
    if (puzzle.enemyType >= 0 && puzzle.enemyNumber > 0)
        if (PopulationController* population = Singleton<PopulationController>::instance)
            population->requestSpawn(puzzle.enemyNumber, puzzle.enemyType, 0.0f, position, 0);
}

void KnockerManager::toggleButtonState(int buttonType)
{
    // The range check is needed because bitset::flip throws for a position outside the set; types
    // -1 and 10 do reach the class as ability types.
    if (buttonType >= 0 && buttonType < buttonCount)
        buttonStates.flip(static_cast<size_t>(buttonType));
}

bool KnockerManager::getButtonState(int buttonType) const
{
    // Types outside 0 to 9 read as off. The range tests come first because bitset::test would
    // throw on them.
    return buttonType >= 0 && buttonType < buttonCount && buttonStates.test(static_cast<size_t>(buttonType));
}

// Applies a button without flipping its state, so the caller toggles first when a knock should
// change something. clear() uses this to apply the states it has just put back. Types without a
// case, such as 0 and 1, do nothing here but are still accepted.
bool KnockerManager::pressButton(int buttonType)
{
    if (buttonType > 9)
        return false;
    switch (buttonType)
    {
    case 2:
        // The switchable effect is the glow, offered only where compositors are on.
        if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
            if (CompositorController* compositors = graphics->compositorController)
            {
                if (getButtonState(2))
                    compositors->enableGlow();
                else
                    compositors->disableGlow();
            }
        break;
    case 3:
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->setSoundSwitch(getButtonState(3) ? 1.0f : 0.0f);
        break;
    case 4:
    case 5:
        // The colour buttons ignore their state bit: every press moves the channel one step, up
        // for the even type and down for the odd one.
        changeColour(0, buttonType == 4 ? colourStep : -colourStep);
        break;
    case 6:
    case 7:
        changeColour(1, buttonType == 6 ? colourStep : -colourStep);
        break;
    case 8:
    case 9:
        changeColour(2, buttonType == 8 ? colourStep : -colourStep);
        break;
    default:
        break;
    }
    return true;
}

void KnockerManager::changeColour(int channel, float change)
{
    SessionManager* session = Singleton<SessionManager>::instance;
    // This is a copy, white when there is no session, and the channel is changed in the copy, so
    // the result must be written back below. The clamp keeps the channel in 0 to 1: 0.98 plus a
    // step of 0.05 gives 1.03 and ends as 1.
    Ogre::ColourValue colour = session ? session->primeColour : Ogre::ColourValue::White;
    float* value = channel == 0 ? &colour.r : channel == 1 ? &colour.g : &colour.b;
    *value = std::clamp(*value + change, 0.0f, 1.0f);
    if (session)
        session->primeColour = colour;
    // The player keeps a colour of its own, so it is updated along with the session's to keep the
    // two equal.
    if (Player* player = sessionPlayer())
    {
        player->colour[0] = colour.r;
        player->colour[1] = colour.g;
        player->colour[2] = colour.b;
        player->colour[3] = colour.a;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "R:%.2f G:%.2f B:%.2f", colour.r, colour.g, colour.b);
    if (HudManager* hud = Singleton<HudManager>::instance)
        hud->showColour(colour, Ogre::UTFString(text));
}

void KnockerManager::clear()
{
    // The records go first, as they point to the knockers that the base class then removes.
    puzzles.clear();
    PooledElementManager::clear();
    resetButtonStates();
    // With the states just reset, this turns the glow and the sound back on; 0 and 1 have no
    // action. The loop must stop at 3, since pressing 4 to 9 would shift the player's colour.
    for (int type = 0; type <= 3; ++type)
        pressButton(type);
}

void KnockerManager::recycleAll()
{
    // Only the sound button goes back to on; the other button states are kept, unlike in clear().
    restoreSoundSwitch();
    puzzles.clear();
    // The records are already gone, so each active knocker must lose its pointer here, before the
    // pool takes it back.
    for (const ElementPool::Entry& entry : pool.getActive())
        static_cast<Knocker*>(entry.object)->setPuzzle(nullptr);
    pool.recycleAll();
}

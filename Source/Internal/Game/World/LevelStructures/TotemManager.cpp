/*
 * Supplies pooled totems and places them as dungeons, as guards of extras and as key stones.
 * readDungeons stores the layouts that buildDungeon later walks character by character, carrying a
 * position and a running orientation and adding knockers and nests to the stones. readExtras
 * places guarding stones and key stones and records the key pairs, which collectKey uses up one by
 * one until the guarded element's links are set moving. updateFrame checks the active totems at
 * intervals against the followed point. The dungeon list and the key pairs hold plain pointers, so
 * clear and recycleAll empty them together with the pool.
 */
#include "Game/World/LevelStructures/TotemManager.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/LevelStructures/DropServices.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/LevelStructures/Knocker.h"
#include "Game/World/LevelStructures/KnockerManager.h"
#include "Game/World/LevelStructures/Totem.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <OgreMath.h>

#include <algorithm>
#include <optional>

namespace
{
constexpr int goalKeysCollected = 2015;
constexpr int keySound = 79;
constexpr int barrierSound = 66;
constexpr int knockerType = 1;
constexpr int nestKind = 1;
constexpr float dungeonDestroyDelay = 30.0f;

// The order has to match TotemManager::StoneKind, because readDungeons uses the same index for the
// attribute name and for stoneTypes.
const char* const stoneTypeNames[TotemManager::StoneKindCount] = {
    "TotemTypeSingle",  "TotemTypeForwardEntrance",     "TotemTypeForward",
    "TotemTypeForwardUp", "TotemTypeForwardLeftAndRight", "TotemTypeForwardEnd"};

Ogre::Vector3 followedPoint()
{
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    return backdrop ? backdrop->getFollowedPoint() : Ogre::Vector3::ZERO;
}

int lookUpUnitType(const std::string& fileName)
{
    const UnitManager* units = Singleton<UnitManager>::instance;
    return units ? units->findUnitType(fileName) : -1;
}

Ogre::Quaternion turn(const Ogre::Quaternion& q, float degrees, const Ogre::Vector3& localAxis)
{
    // Multiplying on the right turns about q's own axis, not the world's, so a turn means the same
    // to the path whichever way it is heading.
    return q * Ogre::Quaternion(Ogre::Degree(degrees), localAxis);
}

// One pattern character: its stone code, the stone kind and the stone's orientation and the
// running orientation that follow from the running orientation q. Stones join along their +Z.
// The elbows (codes 3 to 6) bend the path toward their own +Y after the character's turn; the
// crossings (7 and 8) roll the path a further quarter turn; every stone sits with the running
// orientation after its character's turn.
struct Stone
{
    int code;
    TotemManager::StoneKind kind;
    Ogre::Quaternion stoneOrientation;
    Ogre::Quaternion next;
};

Stone stoneFor(char c, const Ogre::Quaternion& q)
{
    // Characters without a case keep this default: a straight forward stone with code 2 that
    // leaves the orientation as it was.
    Stone stone{2, TotemManager::Forward, q, q};
    switch (c)
    {
    case 'o': stone = {0, TotemManager::Single, q, q}; break;
    case '{': stone = {1, TotemManager::ForwardEntrance, q, q}; break;
    case 'c': stone = {3, TotemManager::ForwardUp, turn(q, -90.0f, Ogre::Vector3::UNIT_Z), q}; break;
    case '>': stone = {4, TotemManager::ForwardUp, turn(q, 90.0f, Ogre::Vector3::UNIT_Z), q}; break;
    case '^': stone = {5, TotemManager::ForwardUp, q, q}; break;
    case 'v': stone = {6, TotemManager::ForwardUp, turn(q, -90.0f, Ogre::Vector3::UNIT_X), q}; break;
    // The roll of a crossing is about +Z, so the path keeps its heading, but later elbows bend
    // another way: from the identity, '^' leads toward +Y, while '-' followed by '^' leads toward
    // -X.
    case '-': stone = {7, TotemManager::ForwardLeftAndRight, q, q}; break;
    case '|': stone = {8, TotemManager::ForwardLeftAndRight, turn(q, 90.0f, Ogre::Vector3::UNIT_Z), q}; break;
    case '[': stone = {9, TotemManager::ForwardEnd, turn(q, 180.0f, Ogre::Vector3::UNIT_Y), q}; break;
    case ']': stone = {10, TotemManager::ForwardEnd, q, q}; break;
    default: break;
    }
    // The -90 degrees about X carry +Z onto the stone's own +Y. From the identity, '^' therefore
    // sends the path along world +Y, while 'c' first rolls the stone by -90 degrees about Z, so
    // that its +Y points along world +X and the path leaves that way.
    if (stone.code >= 3 && stone.code <= 6)
        stone.next = turn(stone.stoneOrientation, -90.0f, Ogre::Vector3::UNIT_X);
    else if (stone.code == 7 || stone.code == 8)
        stone.next = turn(stone.stoneOrientation, 90.0f, Ogre::Vector3::UNIT_Z);
    else
        stone.next = stone.stoneOrientation;
    return stone;
}

Ogre::Vector3 axisZ(const Ogre::Quaternion& q)
{
    // Normalised so that the length of a step comes from stepDistance alone, even if the
    // orientation is not exactly of unit length.
    return (q * Ogre::Vector3::UNIT_Z).normalisedCopy();
}
}

TotemManager::TotemManager() : PooledElementManager(poolCapacity)
{
    dungeonTotems.reserve(100);
    keyPairs.reserve(100);
    // Starting from the current time puts the first check a full interval after construction.
    lastCheck = GameClock::currentGameMs();
}

TotemManager::~TotemManager()
{
    dungeonTotems.clear();
    keyPairs.clear();
    pool.clear();
}

void TotemManager::restoreDefaults()
{
    stepDistance = 1.0f;
    activationDistance = 1.0f;
    currentBossType = -1;
    // createTotem refuses -1, so a stone kind the level does not name builds nothing.
    std::fill(std::begin(stoneTypes), std::end(stoneTypes), -1);
}

Totem* TotemManager::createTotem(int type, const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    // Refused before the pool or a template path is touched, so callers can pass on types read
    // from a file and need only test for null.
    if (type < 0 || type > highestBuiltType)
        return nullptr;
    const SessionManager* session = Singleton<SessionManager>::instance;
    Player* owner = session ? session->enemyNestOwner : nullptr;
    Totem* totem = static_cast<Totem*>(pool.acquire(type));
    if (totem)
        totem->reset(owner, &position, &orientation);
    else
    {
        const std::string path = "..//XML//Totems//Totem" + std::to_string(type) + ".xml";
        totem = new Totem(owner, path, &position, &orientation);
        // The check stands before pool.add so that a totem whose template failed does not enter
        // the pool.
        if (Element::discardIfNotBuilt(totem, path))
            return nullptr;
        pool.add(totem, type);
    }
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    if (const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance)
    {
        // The area's main colour is the default and the limbus colour replaces it for neutral
        // stones. The antagonist flag is tested last and wins when a template sets both.
        colour = totem->usesNeutralColour() ? areas->getLimbusColour() : areas->getCurrentMainColour();
        if (totem->usesAntagonistColour())
            colour = areas->getCurrentColour();
    }
    const Ogre::ColourValue half(colour.r * 0.5f, colour.g * 0.5f, colour.b * 0.5f, colour.a);
    static const std::vector<std::string> parts{"AltarLight", "VantoLight"};
    // New and reused stones both come through here, so a pooled stone takes on the colours of the
    // area it is now used in.
    totem->setMaterialParameters(colour, half, &parts, true);
    return totem;
}

void TotemManager::readDungeons(XmlElement* element, const Ogre::Vector3& reference)
{
    referencePosition = reference;
    dungeons.clear();
    dungeonsSource = xmlSourcePath(element);
    // Old dungeons and settings go before the null test, so reading a null element leaves no
    // dungeon and the default distances.
    restoreDefaults();
    if (!element)
        return;
    element->queryFloatAttribute("StepDistance", &stepDistance);
    element->queryFloatAttribute("ActivationDistance", &activationDistance);
    stepDistance = std::max(stepDistance, 0.0f);
    // buildDungeon squares this distance, and without the floor a value of -5 would act as 25, the
    // same as 5.
    activationDistance = std::max(activationDistance, 0.0f);
    for (int kind = 0; kind < StoneKindCount; ++kind)
    {
        element->queryIntAttribute(stoneTypeNames[kind], &stoneTypes[kind]);
        // An attribute left out keeps the -1 from restoreDefaults. Values out of range move to the
        // nearest bound, so -7 also ends as -1.
        stoneTypes[kind] = std::clamp(stoneTypes[kind], -1, highestStoredType);
    }
    int count = 0;
    element->queryIntAttribute("Number", &count);
    XmlElement* entry = element->firstChildElement("DUNGEON");
    // The smaller of Number and the entries present decides: a Number of 5 with three DUNGEON
    // elements reads three, and a missing Number reads none.
    for (int index = 0; index < count && entry; ++index, entry = entry->nextSiblingElement("DUNGEON"))
    {
        Dungeon dungeon;
        if (XmlElement* data = entry->firstChildElement("DungeonData"))
        {
            data->queryVector3Attribute("Position", &dungeon.position);
            data->queryQuaternionAttribute("Orientation", &dungeon.orientation);
            data->queryStringAttribute("Pattern", &dungeon.pattern);
        }
        if (XmlElement* boss = entry->firstChildElement("BossData"))
        {
            std::string fileName;
            // The query returns 0 on success, so the boss type is looked up when a name was really
            // read.
            if (boss->queryStringAttribute("FileName", &fileName) == 0)
                dungeon.bossType = lookUpUnitType(fileName);
        }
        for (XmlElement* enemies = entry->firstChildElement("EnemiesData"); enemies;
             enemies = enemies->nextSiblingElement("EnemiesData"))
        {
            std::string fileName;
            int number = 0;
            enemies->queryStringAttribute("FileName", &fileName);
            enemies->queryIntAttribute("Number", &number, 0, maximumDungeonEnemies);
            // Entries are kept even if the lookup gave -1, and each one takes a place in the
            // shuffle of buildDungeon.
            dungeon.enemies.emplace_back(lookUpUnitType(fileName), number);
        }
        // An entry without DungeonData is stored as well, which keeps a dungeon's index equal to
        // its place in the file; its empty pattern makes buildDungeon stop early.
        dungeons.push_back(dungeon);
    }
}

void TotemManager::readExtras(XmlElement* extras, const Ogre::Vector3& reference,
                              const Ogre::Quaternion& referenceOrientation, float scale,
                              const Ogre::Vector3& keyBasePosition, Element* guarded)
{
    if (!extras)
        return;
    // What the objects this block places say about its values names the file.
    const XmlReadScope reading(xmlSourcePath(extras));
    DropServices& drops = DropServices::current();
    const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance;
    const int type = areas && areas->isCurrentAreaLimbus() ? limbusExtraType : extraType;
    int count = 0;
    extras->queryIntAttribute("Number", &count);
    XmlElement* extra = extras->firstChildElement("Extra");
    for (int index = 0; index < count && extra; ++index, extra = extra->nextSiblingElement("Extra"))
    {
        int record = 0;
        Ogre::Vector3 local = Ogre::Vector3::ZERO;
        extra->queryIntAttribute("ExtraID", &record);
        extra->queryVector3Attribute("LocalPosition", &local);
        // Skipping the record here also skips its keys, so an extra that was already collected
        // brings back neither its stone nor its key stones.
        if (!drops.hasRecord(record) || drops.isRecordCollected(record))
            continue;
        // The local position is scaled, then turned, then moved: (1, 0, 0) at scale 10 without
        // rotation, from a reference of (5, 0, 0), gives (15, 0, 0).
        const Ogre::Vector3 position = reference + referenceOrientation * (local * scale);
        if (Totem* totem = createTotem(type, position, referenceOrientation))
        {
            // Has to follow createTotem, since a reset inside it runs Totem::restart, which clears
            // the guarded extra.
            totem->setGuardedExtra(record);
            totem->materialise(position, referenceOrientation);
        }
        XmlElement* keys = extra->firstChildElement("Keys");
        int keyCount = 0;
        if (keys)
            keys->queryIntAttribute("Number", &keyCount, 0, maximumKeys);
        // Keys need an element to open. They do not depend on the guarding stone above having been
        // built.
        if (!guarded || keyCount <= 0)
            continue;
        // The prompter shows one stroke per key, so a count of 3 reads as "|||"; collectKey
        // shortens this text.
        if (Prompter* prompter = guarded->getPrompter())
            prompter->setText(0.0f, -1.0f, std::string(static_cast<size_t>(keyCount), '|'), true, 0.0f);
        XmlElement* keyData = keys->firstChildElement("KeyData");
        for (int key = 0; key < keyCount && keyData; ++key, keyData = keyData->nextSiblingElement("KeyData"))
        {
            int keyType = 0;
            Ogre::Vector3 offset = Ogre::Vector3::ZERO;
            keyData->queryIntAttribute("TotemType", &keyType);
            keyData->queryVector3Attribute("GlobalPosition", &offset);
            // Key offsets are added to the base position as they stand, without the scale and
            // rotation that LocalPosition receives.
            const Ogre::Vector3 keyPosition = keyBasePosition + offset;
            Totem* keyTotem = createTotem(keyType, keyPosition, referenceOrientation);
            if (!keyTotem)
                continue;
            keyTotem->materialise(keyPosition, referenceOrientation);
            // The two records serve different ends: the pair lets collectKey count what is left,
            // and setKey makes the stone drop its key when destroyed. setKey must come after
            // createTotem, which may clear it through a reset.
            addKeyPair(keyTotem, guarded);
            keyTotem->setKey(guarded, record);
        }
    }
}

void TotemManager::addKeyPair(Totem* key, Element* guarded)
{
    const std::pair<Totem*, Element*> pair(key, guarded);
    // collectKey counts pairs, so a duplicate would demand one key more than there are stones.
    if (std::find(keyPairs.begin(), keyPairs.end(), pair) == keyPairs.end())
        keyPairs.push_back(pair);
}

void TotemManager::collectKey(Element*, Element* guarded)
{
    // A key that opens nothing has nothing to count.
    if (!guarded)
        return;
    // Counted before a pair is removed, so the number still includes the key being collected.
    int remaining = 0;
    for (const auto& pair : keyPairs)
        remaining += pair.second == guarded ? 1 : 0;
    // Searching from the back, one pair of the guarded element is removed. The collected key
    // itself is not compared, as just the number of pairs left matters.
    for (size_t index = keyPairs.size(); index > 0; --index)
        if (keyPairs[index - 1].second == guarded)
        {
            keyPairs.erase(keyPairs.begin() + static_cast<std::ptrdiff_t>(index - 1));
            break;
        }
    // With three pairs recorded, the first key gives remaining = 3 and leaves the text "||".
    const std::string text = remaining == 0 ? std::string(" ") : std::string(static_cast<size_t>(remaining - 1), '|');
    // A count of 1 means that the last key has just been collected: the links are set moving, the
    // goal event is sent and both sounds play.
    if (remaining == 1)
    {
        guarded->setLinkMovementIterations(0, 0, 1);
        if (GoalManager* goals = Singleton<GoalManager>::instance)
            goals->onEvent(goalKeysCollected);
        if (SoundManager* sound = Singleton<SoundManager>::instance)
        {
            sound->playEffect(keySound, Ogre::Vector3::ZERO, 1.0f);
            sound->playEffect(barrierSound, Ogre::Vector3::ZERO, 0.5f);
        }
    }
    if (Prompter* prompter = guarded->getPrompter())
        prompter->setText(0.0f, -1.0f, text, true, 0.0f);
}

void TotemManager::destroyDungeonTotems()
{
    KnockerManager* knockers = Singleton<KnockerManager>::instance;
    for (Totem* totem : dungeonTotems)
    {
        // The puzzles tied to a stone are removed before its destruction is requested, while the
        // pointer still stands for this stone.
        if (knockers)
            knockers->removePuzzles(totem);
        totem->destroyAfter(0.0f);
    }
    // The list is emptied at once, although stones that channel damage stay standing for a while
    // after the request.
    dungeonTotems.clear();
}

void TotemManager::placeKnocker(Totem* stone, const std::pair<int, int>& enemy)
{
    KnockerManager* knockers = Singleton<KnockerManager>::instance;
    if (!knockers)
        return;
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    stone->getPosition(position);
    stone->getOrientation(orientation);
    // The knocker stands 0.35 steps along the stone's +X and 0.65 steps back along its -Z. With a
    // step of 10 and no rotation that is (3.5, 0, -6.5) from the stone.
    const Ogre::Vector3 side =
        position + ((orientation * Ogre::Vector3::UNIT_X) * 0.35f - (orientation * Ogre::Vector3::UNIT_Z) * 0.65f) *
                       stepDistance;
    Knocker* knocker = knockers->createKnocker(knockerType, side, orientation);
    if (!knocker)
        return;
    knocker->materialise(side, orientation);
    // The knock opens the stone's barrier: every link runs its first movement once.
    KnockerPuzzleSettings settings;
    settings.referenceLink = -1;
    settings.firstMovement = 0;
    settings.firstIterations = 1;
    settings.secondMovement = 0;
    settings.secondIterations = 1;
    // Without an enemy entry the caller passes (-1, 0), so the puzzle carries no unit type and a
    // number of 0.
    settings.enemyType = enemy.first;
    settings.enemyNumber = enemy.second;
    knockers->addPuzzle(stone, knocker, settings);
}

void TotemManager::placeBossNest(Totem* stone, const Dungeon& dungeon)
{
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    stone->getPosition(position);
    stone->getOrientation(orientation);
    DropServices& drops = DropServices::current();
    // The boss nest releases a single unit and uses the same activation distance as the other
    // nests of the dungeon.
    if (Element* nest = drops.createSpawner(nestKind, position, orientation))
        drops.setSpawnerUnits(nest, dungeon.bossType, 1, activationDistance * activationDistance);
    const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance;
    // Outside a secondary level the nest is still placed, but no boss type is remembered and no
    // exit gate is made.
    if (!areas || !areas->isCurrentLevelSecondary())
    {
        currentBossType = -1;
        return;
    }
    currentBossType = dungeon.bossType;
    // The offset is multiplied by the stone's scale and then turned with it, so the gate keeps its
    // place relative to a stone of any size.
    const Ogre::Vector3 gatePosition = position + orientation * (stone->getScale() * stone->getSacredPositionOffset());
    if (GateManager* gates = Singleton<GateManager>::instance)
        gates->createGate(exitGateType, false, areas->getPreviousAreaIndex(), areas->getPreviousLevelIndex(),
                          gatePosition, orientation);
}

void TotemManager::buildDungeon(int index)
{
    // A totem or knocker type the file names without a template is reported against the file.
    std::optional<XmlReadScope> reading;
    // The scope is optional because it opens only with a known source, yet it must last to the end
    // of the function to cover the stones built below.
    if (!dungeonsSource.empty())
        reading.emplace(dungeonsSource);
    // The previous dungeon goes before the index is checked, so an index out of range simply
    // removes it.
    destroyDungeonTotems();
    if (index < 0 || index >= static_cast<int>(dungeons.size()))
        return;
    const Dungeon& dungeon = dungeons[static_cast<size_t>(index)];
    if (dungeon.pattern.empty())
        return;
    const int length = static_cast<int>(dungeon.pattern.size());
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    Ogre::Vector3 position =
        dungeon.position + referencePosition + (backdrop ? backdrop->getOriginOffset() : Ogre::Vector3::ZERO);
    Ogre::Quaternion running = dungeon.orientation;
    const std::pair<int, int> none(-1, 0);
    if (length == 1)
    {
        // A pattern of one character uses the Single stone whatever that character is.
        Totem* stone = createTotem(stoneTypes[Single], position, running);
        if (!stone)
            return;
        dungeonTotems.push_back(stone);
        stone->materialise(position, running);
        // The first enemy entry of the first dungeon, when there is one.
        const bool hasEnemy = !dungeons.front().enemies.empty();
        placeKnocker(stone, hasEnemy ? dungeons.front().enemies.front() : none);
        return;
    }
    // Which enemy entry each stone raises, shuffled.
    const size_t entries = static_cast<size_t>(length - 1);
    std::vector<int> order(entries);
    // The last stone gets no entry. A pattern of five characters with two enemies starts as {0, 1,
    // -1, -1}, while enemies beyond the number of places are left out.
    for (size_t i = 0; i < entries; ++i)
        order[i] = i < dungeon.enemies.size() ? static_cast<int>(i) : -1;
    RandomGenerator& random = RandomGenerator::shared();
    // The pattern has at least two characters here, so entries is not 0 and the remainder is
    // defined. Swapping merely moves entries about, so none is lost or doubled.
    for (size_t i = 0; i < entries; ++i)
        std::swap(order[i], order[random.advance() % entries]);
    for (int s = 0; s < length; ++s)
    {
        const Stone stone = stoneFor(dungeon.pattern[static_cast<size_t>(s)], running);
        const int entry = s < static_cast<int>(entries) ? order[static_cast<size_t>(s)] : -1;
        // Kept before position moves on: the stone stands where the path arrived, and the next
        // place lies one step along the orientation after the turn. With a step of 10 from the
        // origin and no rotation, the stone of '^' stands at the origin and the next one at (0,
        // 10, 0).
        const Ogre::Vector3 place = position;
        running = stone.next;
        position += axisZ(running) * stepDistance;
        // A type that builds nothing leaves a gap: no entry, knocker or nest, and the path goes on.
        Totem* totem = createTotem(stoneTypes[stone.kind], place, stone.stoneOrientation);
        if (!totem)
            continue;
        dungeonTotems.push_back(totem);
        totem->materialise(place, stone.stoneOrientation);
        const std::pair<int, int> enemy = entry >= 0 ? dungeon.enemies[static_cast<size_t>(entry)] : none;
        // An entry that falls to an entrance stone goes into its knocker's puzzle and not into a
        // nest, so its units depend on the knock.
        if (stone.code == 0 || stone.code == 1)
            placeKnocker(totem, enemy);
        else if (stone.code == 10)
            placeBossNest(totem, dungeon);
        else if (entry >= 0)
        {
            DropServices& drops = DropServices::current();
            if (Element* nest = drops.createSpawner(nestKind, place, stone.stoneOrientation))
                drops.setSpawnerUnits(nest, enemy.first, enemy.second, activationDistance * activationDistance);
        }
    }
}

void TotemManager::updateFrame()
{
    PooledElementManager::updateFrame();
    if (GameClock::currentGameMs() - lastCheck < checkMilliseconds)
        return;
    // Set to the present time, not advanced by one interval, so a long pause leads to one check
    // and not to several in a row.
    lastCheck = GameClock::currentGameMs();
    checkTotems();
}

void TotemManager::checkTotems()
{
    const Ogre::Vector3 point = followedPoint();
    // A totem that spawns its dungeon's spawner may bring elements into play meanwhile.
    pool.forEachActive([&point](Element* element) {
        Totem* totem = static_cast<Totem*>(element);
        if (!totem->isMainHullAlive())
            return;
        bool far = false;
        // Just stones with mass are tested for distance, and a single hull beyond the limit is
        // enough to make the whole stone vanish.
        if (totem->getMass() > 0.0f)
            if (const Structure* hulls = totem->builtStructure())
                for (const Hull* hull : hulls->getHulls())
                    far = far || hull->getWorldPosition().squaredDistance(point) > farSquared;
        if (far)
        {
            totem->vanish(1.0f);
            return;
        }
        Ogre::Vector3 position;
        totem->getPosition(position);
        if (!totem->hasActivationDistance() || position.squaredDistance(point) > totem->getActivationDistanceSquared())
            return;
        // The 30 seconds hold for ordinary stones; one that channels damage replaces them with its
        // own 20 in Totem::destroyAfter.
        totem->destroyAfter(dungeonDestroyDelay);
        Ogre::Quaternion orientation;
        totem->getOrientation(orientation);
        if (totem->getSpawnerKind() >= 0)
            DropServices::current().createSpawner(totem->getSpawnerKind(), position, orientation);
    });
}

void TotemManager::clear()
{
    // The pointers are dropped before the base class clears its elements, so this list does not
    // outlast the stones it names.
    dungeonTotems.clear();
    dungeons.clear();
    restoreDefaults();
    referencePosition = Ogre::Vector3::ZERO;
    PooledElementManager::clear();
    keyPairs.clear();
    lastCheck = GameClock::currentGameMs();
}

void TotemManager::recycleAll()
{
    // Unlike clear, this keeps the step distance, stone types and reference position. The dungeons
    // are gone, though, so buildDungeon has nothing to place until readDungeons runs again.
    dungeonTotems.clear();
    dungeons.clear();
    keyPairs.clear();
    pool.recycleAll();
}

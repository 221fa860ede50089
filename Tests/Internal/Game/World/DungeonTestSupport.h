/*
 * Gives knocker and totem tests a world in which their managers run against real singletons while
 * drop requests end in a recorder. SetUp builds the base world first, then the singletons, then
 * installs the recorder, and last creates the players and their elements, which need all of that.
 * TearDown takes the same path backwards, after emptying the two managers while the elements still
 * exist. Tests reach the managers through the singleton pointers and read the recorder's fields to
 * see what was asked for.
 */
#pragma once
// What the knocker and totem tests share: the world fixture with the managers and shells that
// knockers, totems and dungeons reach, drop services that record every request, a human and a
// computer player with a shooter element each.

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/World/LevelStructures/DropServices.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/LevelStructures/KnockerManager.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Managers/MarkerRegistry.h"

#include "ElementTestSupport.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <memory>
#include <vector>

namespace
{
// Filled by brace lists in the order kind, position, index, so reordering the fields would break
// the recorder's calls.
struct DropRequest
{
    int kind;
    Ogre::Vector3 position;
    int index;
};

// Builds nothing itself: it notes the arguments and gives back answers the test chose beforehand.
// The player and the orientation are dropped, so tests cannot check them here.
class RecordingDrops : public DropServices
{
public:
    // The request is noted even when the answer is null, which it is until a test sets
    // createdItem.
    Element* createItem(Player*, int kind, const Ogre::Vector3& position, const Ogre::Quaternion&, int index) override
    {
        items.push_back({kind, position, index});
        return createdItem;
    }
    // With the starting value -1, no index from 0 up counts as collected; after setting 3, index 3
    // does and 2 does not.
    bool isRecordCollected(int index) const override { return index == collectedRecord; }
    // Keeps the last call alone: a second key overwrites the first. The first element and the text
    // are not kept.
    void setKey(Element*, Element* target, int recordIndex, const Ogre::UTFString&) override
    {
        keyTarget = target;
        keyRecord = recordIndex;
    }
    // The 0 merely fills the index field, as spawners have none, and the caller must cope with a
    // null result.
    Element* createSpawner(int kind, const Ogre::Vector3& position, const Ogre::Quaternion&) override
    {
        spawners.push_back({kind, position, 0});
        return nullptr;
    }

    std::vector<DropRequest> items;
    std::vector<DropRequest> spawners;
    int collectedRecord = -1;
    Element* createdItem = nullptr; // what createItem answers
    Element* keyTarget = nullptr;
    // Starts at -1 so that a key for record 0 can be told from no call.
    int keyRecord = -1;
};

class DungeonTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        markers = std::make_unique<HeldSingleton<MarkerRegistry>>();
        session = std::make_unique<HeldSingleton<SessionManager>>();
        areas = std::make_unique<HeldSingleton<AreaCatalogue>>();
        goals = std::make_unique<HeldSingleton<GoalManager>>();
        backups = std::make_unique<HeldSingleton<BackupManager>>();
        hud = std::make_unique<HeldSingleton<HudManager>>();
        gates = std::make_unique<HeldSingleton<GateManager>>();
        population = std::make_unique<HeldSingleton<PopulationController>>();
        backdrop = std::make_unique<HeldSingleton<AltarBackdrop>>();
        knockers = std::make_unique<HeldSingleton<KnockerManager>>();
        totems = std::make_unique<HeldSingleton<TotemManager>>();
        (*session)->primeColour = Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1.0f);
        // Hands out the address of a member, so TearDown has to withdraw it before the fixture
        // object dies.
        DropServices::install(&drops);
        human = std::make_unique<HumanPlayer>("Human", 0, 0, 0, 0);
        computer = std::make_unique<TestPlayer>(1, 1, 1);
        humanShooter = std::make_unique<TestElement>(fixture("ElementTwoHulls.xml"), human.get());
        computerShooter = std::make_unique<TestElement>(fixture("ElementTwoHulls.xml"), computer.get());
        ownerlessShooter = std::make_unique<TestElement>(fixture("ElementTwoHulls.xml"), nullptr);
    }
    void TearDown() override
    {
        (*knockers)->clear();
        (*totems)->clear();
        // Left to the member destructors, the elements would outlive the physics world that the
        // base TearDown destroys. The players stay until the fixture object goes, so the owner
        // pointers held by the elements remain valid here.
        humanShooter.reset();
        computerShooter.reset();
        ownerlessShooter.reset();
        DropServices::install(nullptr);
        // Exact reverse of the creation order in SetUp; a singleton added there belongs at the
        // mirrored place here.
        totems.reset();
        knockers.reset();
        backdrop.reset();
        population.reset();
        gates.reset();
        hud.reset();
        backups.reset();
        goals.reset();
        areas.reset();
        session.reset();
        markers.reset();
        WorldTest::TearDown();
    }
    // Dereferences the instance unchecked, so it may be called only between SetUp and TearDown.
    KnockerManager& knockerManager() { return *Singleton<KnockerManager>::instance; }
    TotemManager& totemManager() { return *Singleton<TotemManager>::instance; }

    // Declared first and therefore destroyed last among these members.
    RecordingDrops drops;
    std::unique_ptr<HeldSingleton<MarkerRegistry>> markers;
    std::unique_ptr<HeldSingleton<SessionManager>> session;
    std::unique_ptr<HeldSingleton<AreaCatalogue>> areas;
    std::unique_ptr<HeldSingleton<GoalManager>> goals;
    std::unique_ptr<HeldSingleton<BackupManager>> backups;
    std::unique_ptr<HeldSingleton<HudManager>> hud;
    std::unique_ptr<HeldSingleton<GateManager>> gates;
    std::unique_ptr<HeldSingleton<PopulationController>> population;
    std::unique_ptr<HeldSingleton<AltarBackdrop>> backdrop;
    std::unique_ptr<HeldSingleton<KnockerManager>> knockers;
    std::unique_ptr<HeldSingleton<TotemManager>> totems;
    std::unique_ptr<HumanPlayer> human;
    std::unique_ptr<TestPlayer> computer;
    std::unique_ptr<TestElement> humanShooter;
    std::unique_ptr<TestElement> computerShooter;
    std::unique_ptr<TestElement> ownerlessShooter;
};
}

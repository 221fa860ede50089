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
#include "Game/Units/HumanPlayer.h"
#include "Game/Units/PopulationController.h"
#include "Game/World/DropServices.h"
#include "Game/World/GateManager.h"
#include "Game/World/KnockerManager.h"
#include "Game/World/TotemManager.h"
#include "GameEngine/Managers/MarkerRegistry.h"

#include "ElementTestSupport.h"

#include <memory>
#include <vector>

namespace
{
struct DropRequest
{
    int kind;
    Ogre::Vector3 position;
    int index;
};

class RecordingDrops : public DropServices
{
public:
    Element* createItem(Player*, int kind, const Ogre::Vector3& position, const Ogre::Quaternion&, int index) override
    {
        items.push_back({kind, position, index});
        return createdItem;
    }
    bool isRecordCollected(int index) const override { return index == collectedRecord; }
    void setKey(Element*, Element* target, int recordIndex, const Ogre::UTFString&) override
    {
        keyTarget = target;
        keyRecord = recordIndex;
    }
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
    int keyRecord = -1;
};

// Creates a singleton for the test when none exists and destroys only what it created.
template <typename T>
struct OwnedSingleton
{
    OwnedSingleton()
    {
        if (!Singleton<T>::instance)
        {
            Singleton<T>::create();
            owned = true;
        }
    }
    ~OwnedSingleton()
    {
        if (owned)
            Singleton<T>::destroy();
    }
    T* operator->() const { return Singleton<T>::instance; }
    bool owned = false;
};

class DungeonTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        markers = std::make_unique<OwnedSingleton<MarkerRegistry>>();
        session = std::make_unique<OwnedSingleton<SessionManager>>();
        areas = std::make_unique<OwnedSingleton<AreaCatalogue>>();
        goals = std::make_unique<OwnedSingleton<GoalManager>>();
        backups = std::make_unique<OwnedSingleton<BackupManager>>();
        hud = std::make_unique<OwnedSingleton<HudManager>>();
        gates = std::make_unique<OwnedSingleton<GateManager>>();
        population = std::make_unique<OwnedSingleton<PopulationController>>();
        backdrop = std::make_unique<OwnedSingleton<AltarBackdrop>>();
        knockers = std::make_unique<OwnedSingleton<KnockerManager>>();
        totems = std::make_unique<OwnedSingleton<TotemManager>>();
        (*session)->sessionColour = Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1.0f);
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
        humanShooter.reset();
        computerShooter.reset();
        ownerlessShooter.reset();
        DropServices::install(nullptr);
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
    KnockerManager& knockerManager() { return *Singleton<KnockerManager>::instance; }
    TotemManager& totemManager() { return *Singleton<TotemManager>::instance; }

    RecordingDrops drops;
    std::unique_ptr<OwnedSingleton<MarkerRegistry>> markers;
    std::unique_ptr<OwnedSingleton<SessionManager>> session;
    std::unique_ptr<OwnedSingleton<AreaCatalogue>> areas;
    std::unique_ptr<OwnedSingleton<GoalManager>> goals;
    std::unique_ptr<OwnedSingleton<BackupManager>> backups;
    std::unique_ptr<OwnedSingleton<HudManager>> hud;
    std::unique_ptr<OwnedSingleton<GateManager>> gates;
    std::unique_ptr<OwnedSingleton<PopulationController>> population;
    std::unique_ptr<OwnedSingleton<AltarBackdrop>> backdrop;
    std::unique_ptr<OwnedSingleton<KnockerManager>> knockers;
    std::unique_ptr<OwnedSingleton<TotemManager>> totems;
    std::unique_ptr<HumanPlayer> human;
    std::unique_ptr<TestPlayer> computer;
    std::unique_ptr<TestElement> humanShooter;
    std::unique_ptr<TestElement> computerShooter;
    std::unique_ptr<TestElement> ownerlessShooter;
};
}

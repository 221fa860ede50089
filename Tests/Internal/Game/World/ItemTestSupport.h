#pragma once
// What the item, block and spawner tests share: the shared window with a fake clock (from the
// element tests), the gameplay shells the items report to, the item manager on the game's own
// item files, the session's player and a player unit that collects.

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Items/Item.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/NotificationLog.h"

#include "Internal/Game/World/ElementTestSupport.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{
class TestUnit : public UnitHuman
{
public:
    explicit TestUnit(Player* owner) : UnitHuman(owner, fixture("ElementTwoHulls.xml"), nullptr, nullptr)
    {
        clearCollisionFlags();
    }
};


class ItemWorldTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        createShells<MarkerRegistry, AltarBackdrop, GoalManager, ScoreManager, SessionManager, AreaCatalogue,
                     BackupManager, HudManager, EventPresenter, NotificationLog, PopulationController, UnitManager,
                     TotemManager, ShrineManager, ItemManager>();
        items = Singleton<ItemManager>::instance;
        goals = Singleton<GoalManager>::instance;
        score = Singleton<ScoreManager>::instance;
        session = Singleton<SessionManager>::instance;
        hud = Singleton<HudManager>::instance;
        player = std::make_unique<TestPlayer>(0, 0, 0);
        otherPlayer = std::make_unique<TestPlayer>(1, 1, 0);
        unit = std::make_unique<TestUnit>(player.get());
        session->player = player.get();
        session->playerUnit = unit.get();
    }
    void TearDown() override
    {
        // The item manager (created last) first, since items report to the shells; then the unit.
        created.back()();
        created.pop_back();
        unit.reset();
        while (!created.empty())
        {
            created.back()();
            created.pop_back();
        }
        WorldTest::TearDown();
    }
public:
    // A new or pooled item of the kind for the player at the position.
    template <typename T = Item>
    T* make(int kind, const Ogre::Vector3& position = Ogre::Vector3::ZERO, Player* owner = nullptr)
    {
        const Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
        if (!items->createItem(owner ? owner : player.get(), kind, &position, &orientation, 0, true))
            return nullptr;
        return dynamic_cast<T*>(items->getLastItem());
    }
    int touch(Item& item, Element& other)
    {
        return item.onContact(nullptr, &other, nullptr, Ogre::Vector3::ZERO);
    }
    // Passes of the item alone (logic and frame step) on the fake clock.
    void run(Item& item, int count, uint32_t milliseconds = 10)
    {
        clock->renderStepSeconds = static_cast<float>(milliseconds) * 0.001f;
        passes(item, count, milliseconds);
    }

    // Creates the shells that do not exist yet; the tear-down destroys only those, in reverse.
    template <typename... T>
    void createShells()
    {
        (createShell<T>(), ...);
    }
    template <typename T>
    void createShell()
    {
        if (Singleton<T>::instance)
            return;
        Singleton<T>::create();
        created.push_back([] { Singleton<T>::destroy(); });
    }

    std::vector<std::function<void()>> created;
    ItemManager* items = nullptr;
    GoalManager* goals = nullptr;
    ScoreManager* score = nullptr;
    SessionManager* session = nullptr;
    HudManager* hud = nullptr;
    std::unique_ptr<TestPlayer> player;
    std::unique_ptr<TestPlayer> otherPlayer;
    std::unique_ptr<TestUnit> unit;
};
}

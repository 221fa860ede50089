#pragma once
// What the unit tests share: the item-world fixture (fake clock, physics, the gameplay shells,
// the unit manager on the game's own unit-type table), a player manager holding the human
// player (pool 0, team 0) and the adversary (pool 1, team 1), and helpers that build units from
// the game's unit files.

#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/PlayerManager.h"

#include "Internal/Game/World/ItemTestSupport.h"
#include "Support/TestPaths.h"

#include <filesystem>
#include <fstream>

namespace
{
inline std::string unitFile(const std::string& name)
{
    return std::string(UnitManager::unitFolder) + name;
}

// A ship whose firing activity the test sets.
class FiringShip : public UnitHuman
{
public:
    explicit FiringShip(Player* owner, const std::string& name = "Ship.xml")
        : UnitHuman(owner, unitFile(name), nullptr, nullptr)
    {
    }
    void updateActivity() override {}
    void setFireActivity(float value) { fireActivity = value; }
};

class UnitWorldTest : public ItemWorldTest
{
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        units = Singleton<UnitManager>::instance;
        createShell<PlayerManager>();
        players = Singleton<PlayerManager>::instance;
        human = new TestPlayer(0, 0, 0);
        adversary = new TestPlayer(1, 1, 1);
        players->getPool().add(human, 0);
        players->getPool().add(adversary, 1);
        session->player = human;
        session->adversaryPlayer = adversary;
        session->inPlay = true;
        folder = temporaryPath(std::string("UnitTests_") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        if (units)
            units->clear();
        std::filesystem::remove_all(folder);
        ItemWorldTest::TearDown();
    }
    std::string write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = folder / name;
        std::ofstream(path) << text;
        return path.string();
    }
    std::unique_ptr<UnitAI> makeAI(int type, const std::string& name = "Drone.xml",
                                   const Ogre::Vector3& position = Ogre::Vector3::ZERO, Player* owner = nullptr)
    {
        const Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
        return std::make_unique<UnitAI>(owner ? owner : adversary, unitFile(name), &position, &orientation, type);
    }

    UnitManager* units = nullptr;
    PlayerManager* players = nullptr;
    Player* human = nullptr;
    Player* adversary = nullptr;
    std::filesystem::path folder;
};
}

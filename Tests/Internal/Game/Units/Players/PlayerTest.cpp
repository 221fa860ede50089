// Players against fake units and a hand-filled action table: the lists a player builds, the
// controller blocks a human player reads, how units are handed controllers and how a human
// player cycles its units.

#include "Game/Units/Players/ComputerPlayer.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Core/UnitGroupManager.h"
#include "Game/Units/Core/UnitHuman.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/Cameras/AdvancedCameraHandler.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/CameraRig.h"
#include "Internal/GameEngine/Managers/Subsystems/Audio/FakeSoundEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Stands in for a real unit so the tests can see what a player does to it. It works for both Unit
// and UnitHuman because both take the same four constructor arguments. The null owner means no
// player is attached until a test calls addUnit. The overrides record the calls or return fixed
// answers.
template <class Base>
struct FakeUnitOf : Base
{
    FakeUnitOf() : Base(nullptr, "", nullptr, nullptr) {}
    void setSelected(bool value) override
    {
        selected = value;
        // Counts each call, even one that repeats the current value, so a test can tell a unit
        // that was told false from one that was never told anything.
        ++selectCalls;
    }
    // Keeps the whole history instead of the last value, so an empty list proves that no highlight
    // was requested.
    void highlight(bool inOwnColour) override { highlights.push_back(inOwnColour); }
    Component* getMainHull() const override { return hull; }
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
    void respawn(const Ogre::Vector3&, const Ogre::Quaternion&, const Ogre::Vector3&) override {}
    void setShowcaseMode(bool) override {}
    bool isInputEnabled() const override { return true; }
    void setInputEnabled(bool) override {}

    bool selected = false;
    // Null unless a test sets it. Only the camera test does, to recognise which unit a camera
    // handler points at.
    Component* hull = nullptr;
    int selectCalls = 0;
    std::vector<bool> highlights;
};
using FakeUnit = FakeUnitOf<Unit>;
using FakeHumanUnit = FakeUnitOf<UnitHuman>;

// An action that reports a press and a value without any binding.
struct PressedAction : InputAction
{
    explicit PressedAction(float value) : InputAction(0, 1, 0, "Pressed"), value(value) {}
    bool wasPressed() const override { return true; }
    float getValue() const override { return value; }
    float value;
};

// Number of actions in one controller block, so k runs from 0 to 34. The fixture copies it into
// the input manager, which keeps the table layout and the index arithmetic in press in step.
constexpr int blockSize = 35;
}

TEST(PlayerTest, ConstructionBuildsTheLists)
{
    ComputerPlayer computer("Enigma", 2, 2, 1);
    HumanPlayer human("Corvel", 1, 1, 7, 1);
    // Going through Player pointers runs the same checks on both kinds, so these expectations hold
    // for what the two share. The differences are checked after the loop.
    for (Player* player : std::initializer_list<Player*>{&computer, &human})
    {
        SCOPED_TRACE(player->getName());
        ASSERT_EQ(player->getIdleControllers()->count(), 1);
        EXPECT_NE(dynamic_cast<IdleController*>(player->getIdleController()), nullptr);
        ASSERT_EQ(player->getScriptedControllers()->count(), 1);
        EXPECT_NE(dynamic_cast<ScriptedController*>(player->getScriptedController()), nullptr);
        EXPECT_EQ(std::vector<float>(player->colour, player->colour + 4), std::vector<float>(4, 1.0f));
        for (uint32_t value : player->userValues)
            EXPECT_EQ(value, 0u);
    }
    EXPECT_EQ(computer.getAdversary(), 1);
    EXPECT_EQ(human.getAdversary(), 0);
    EXPECT_EQ(computer.asHumanPlayer(), nullptr);
    EXPECT_EQ(human.asHumanPlayer(), &human);

    // A computer player has no assigned list until its creator sets it up; updating it before
    // is harmless.
    EXPECT_EQ(computer.getControllers(), nullptr);
    EXPECT_EQ(computer.getUnitGroupManager(), nullptr);
    computer.update();
    // This one call supplies both the assigned list and the unit group manager, which were null
    // just above. The new list holds a single idle controller.
    computer.createControllers();
    ASSERT_NE(computer.getControllers(), nullptr);
    ASSERT_EQ(computer.getControllers()->count(), 1);
    EXPECT_NE(dynamic_cast<IdleController*>(computer.getControllers()->get(0)), nullptr);
    ASSERT_NE(computer.getUnitGroupManager(), nullptr);
    EXPECT_EQ(computer.getUnitGroupManager()->getPlayer(), &computer);
    computer.update();

    // A human player reads blocks n and n + 1.
    ASSERT_EQ(human.getControllers()->count(), 2);
    // The human player was built with controller index 1 as its last argument, so its two
    // controllers must report 1 and 2, in that order.
    for (int i = 0; i < 2; ++i)
    {
        auto* controller = dynamic_cast<HumanController*>(human.getControllers()->get(i));
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->getControllerIndex(), 1 + i);
    }
    EXPECT_EQ(human.getUnitGroupManager()->getPlayer(), &human);
}

// Units hold a plain pointer to the list they were handed. A second createControllers must
// therefore make a new list and keep the old one alive, or the unit would read freed memory on its
// next query.
TEST(PlayerTest, ReplacedAssignedListStaysValidForItsUnits)
{
    ComputerPlayer player("AIPlayer", 0, 0, 1);
    player.createControllers();
    ControllerList* first = player.getControllers();
    FakeUnit unit;
    UnitAgent agent(&unit);
    unit.setController(first);
    player.createControllers();
    // The comparison means something only while the first list is alive, since a freed list could
    // have its address reused by the new one.
    EXPECT_NE(player.getControllers(), first);
    EXPECT_EQ(first->count(), 1);  // still alive: the unit may read it
    EXPECT_FALSE(unit.getController()->wasPressed(0));
}

// A human player's list reads table entry 42 + actionsPerController x block + k of the input
// manager, for its two blocks n and n + 1.
class HumanPlayerInputTest : public ::testing::Test
{
protected:
    // Builds a table of idle actions, the general ones followed by three blocks of 35, and
    // publishes the manager through the singleton. The fixture keeps ownership. Each call starts
    // from a new table, which is why a test may call it again between cases.
    void SetUp() override
    {
        input = std::make_unique<InputManager>();
        input->actionsPerController = blockSize;
        for (int i = 0; i < InputManager::generalActionCount + 3 * blockSize; ++i)
            input->actions.emplace_back(new InputAction(i, 0, 0, "Idle"));
        Singleton<InputManager>::instance = input.get();
    }
    // Clears the shared pointer while the manager still exists. The manager itself goes later,
    // with the fixture, so the singleton is not left pointing at a destroyed object.
    void TearDown() override { Singleton<InputManager>::instance = nullptr; }

    void press(int block, int k, float value)
    {
        // Swaps the idle action for one that stays pressed. With 42 general actions, block 1 and k
        // 8 give entry 42 + 35 + 8 = 85. The block must be 0 to 2 and k 0 to 34 to land inside the
        // table.
        input->actions[InputManager::generalActionCount + blockSize * block + k].reset(new PressedAction(value));
    }

    std::unique_ptr<InputManager> input;
};

TEST_F(HumanPlayerInputTest, ListReadsBlocksNAndNPlusOne)
{
    struct Case
    {
        int controllerIndex;
        int pressedBlock;
        int k;
        bool pressed;
        // Expected position in the player's list: 0 for block n, 1 for block n + 1. It is also 0
        // when nothing is pressed, so it tells which controller answered only when pressed is
        // true.
        int member;
    };
    // Covers both ends of the table. In the second row, index 0 reads blocks 0 and 1, and k 34 is
    // the last action of block 1, at entry 42 + 35 + 34 = 111. The table has 147 entries, so a
    // block 3 would begin at 147, one past the last index.
    const Case cases[] = {
        {0, 0, 0, true, 0},   {0, 1, 34, true, 1}, {0, 2, 5, false, 0},
        {1, 1, 3, true, 0},   {1, 2, 3, true, 1},  {1, 0, 3, false, 0},
        {2, 2, 10, true, 0},  {2, 1, 10, false, 0},  // block 3 lies past the table: nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("controller index " + std::to_string(c.controllerIndex) + ", block " +
                     std::to_string(c.pressedBlock) + ", k " + std::to_string(c.k));
        // Replaces the input manager, so presses and the blocked flag from the previous case do
        // not carry over.
        SetUp();
        press(c.pressedBlock, c.k, 0.6f);
        HumanPlayer player("Dravik", 0, 0, 0, c.controllerIndex);
        ControllerList& list = *player.getControllers();
        // Starts at a value no case expects, so finding 0 proves that the call wrote the member
        // even when nothing was pressed.
        int member = -1;
        EXPECT_EQ(list.wasPressed(c.k, &member), c.pressed);
        EXPECT_EQ(member, c.member);
        EXPECT_FLOAT_EQ(list.getValue(c.k, &member), c.pressed ? 0.6f : 0.0f);
        EXPECT_EQ(member, c.member);
        // Asks for a neighbouring action to show that the press reaches its own k only. For k 34
        // the neighbour is 33, because 35 would leave the block.
        EXPECT_FALSE(list.wasPressed(c.k + 1 < blockSize ? c.k + 1 : c.k - 1));
        // Blocking must silence a press that the table still reports: wasPressed turns false and
        // the value drops to 0.
        input->playerInputBlocked = true;
        EXPECT_FALSE(list.wasPressed(c.k));
        EXPECT_EQ(list.getValue(c.k), 0.0f);
    }
}

// Player index 0 reads blocks 0 and 1, and player index 1 reads blocks 1 and 2. A press in block 1
// therefore reaches both, while one in block 0 reaches the first player only.
TEST_F(HumanPlayerInputTest, VersusPlayersShareTheMiddleBlock)
{
    HumanPlayer dravik("Dravik", 0, 0, 0, 0);
    HumanPlayer corvel("Corvel", 1, 1, 0, 1);
    press(1, 8, 1.0f);
    EXPECT_TRUE(dravik.getControllers()->wasPressed(8));
    EXPECT_TRUE(corvel.getControllers()->wasPressed(8));
    press(0, 9, 1.0f);
    EXPECT_TRUE(dravik.getControllers()->wasPressed(9));
    EXPECT_FALSE(corvel.getControllers()->wasPressed(9));
}

TEST(PlayerTest, AddUnitHandsOutLists)
{
    HumanPlayer human("SelectionPlayer", 1, 1, 0, 0);
    FakeHumanUnit first;
    FakeHumanUnit second;
    FakeUnit grouped;
    FakeUnit alone;
    UnitAgent agent(&grouped);
    human.addUnit(&first, nullptr);
    human.addUnit(&second, nullptr);
    human.addUnit(&grouped, &agent);
    human.addUnit(&alone, nullptr);
    // A null unit must be ignored without taking a place in the list, hence the size of 4 after
    // five calls.
    human.addUnit(nullptr, nullptr);

    struct Expected
    {
        Unit* unit;
        ControllerList* list;
        int selectCalls;
    };
    // Only the first human unit gets the list that reads the player's input. The later human unit
    // and both plain units get the idle list, whether or not they come with an agent.
    const Expected expected[] = {
        {&first, human.getControllers(), 0},
        {&second, human.getIdleControllers(), 1},
        {&grouped, human.getIdleControllers(), 0},
        {&alone, human.getIdleControllers(), 0},
    };
    ASSERT_EQ(human.getUnits().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(human.getUnits()[i], expected[i].unit);
        EXPECT_EQ(expected[i].unit->getController(), expected[i].list);
    }
    // A further human unit is explicitly told that it is not selected, while the first one gets no
    // call at all.
    EXPECT_EQ(second.selectCalls, 1);
    EXPECT_FALSE(second.selected);
    EXPECT_EQ(first.selectCalls, 0);
    // The group manager receives only the agent that was passed in. Units added without one stay
    // out of it.
    EXPECT_EQ(human.getUnitGroupManager()->getAgents(), std::vector<UnitAgent*>{&agent});

    // A computer player only takes units that come with an agent.
    ComputerPlayer computer("AIPlayer", 0, 0, 1);
    computer.createControllers();
    FakeUnit plain;
    FakeUnit ai;
    UnitAgent aiAgent(&ai);
    computer.addUnit(&plain, nullptr);
    computer.addUnit(&ai, &aiAgent);
    // Without an agent the unit is left untouched, so it still has no controller. The one with an
    // agent gets the idle list, not the assigned one.
    EXPECT_EQ(plain.getController(), nullptr);
    EXPECT_EQ(ai.getController(), computer.getIdleControllers());
    EXPECT_EQ(computer.getUnitGroupManager()->getAgents(), std::vector<UnitAgent*>{&aiAgent});
}

// Unit cycling, with the sound manager on a fake engine to hear the switch sound.
class HumanPlayerSelectionTest : public FakeAudio::SoundManagerFixture
{
protected:
    // The base fixture has to be ready before start() supplies the sound manager, which is then
    // published for the player's code to find.
    void SetUp() override
    {
        FakeAudio::SoundManagerFixture::SetUp();
        Singleton<SoundManager>::instance = &start();
    }
    // Undoes SetUp in reverse order: the singleton stops offering the manager before the base
    // fixture is torn down.
    void TearDown() override
    {
        Singleton<SoundManager>::instance = nullptr;
        FakeAudio::SoundManagerFixture::TearDown();
    }

    // Counts the sounds in the fake engine whose source carries the path of sound 70. It also
    // expects each of them at the origin, so a wrong position fails the test but does not change
    // the count.
    int switchSounds() const
    {
        int count = 0;
        for (const auto& sound : engine->sounds)
            if (sound->source->getName() == manager->getSoundPath(70))
            {
                ++count;
                EXPECT_EQ(sound->position.x, 0.0f);
                EXPECT_EQ(sound->position.y, 0.0f);
                EXPECT_EQ(sound->position.z, 0.0f);
            }
        return count;
    }
};

// Cycling wraps round after the last unit. With three units and four presses the selection goes 0,
// 1, 2, 0, 1.
TEST_F(HumanPlayerSelectionTest, SelectNextUnitCycles)
{
    struct Case
    {
        int unitCount;
        int presses;
        int selected;
    };
    const Case cases[] = {{1, 1, 0}, {2, 1, 1}, {2, 2, 0}, {3, 2, 2}, {3, 3, 0}, {3, 4, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.unitCount) + " units, " + std::to_string(c.presses) + " presses");
        // The engine is shared by all cases of this test, so sounds of the previous case would
        // otherwise be counted again.
        engine->sounds.clear();
        HumanPlayer player("Dravik", 0, 0, 0, 0);
        std::vector<std::unique_ptr<FakeHumanUnit>> units;
        for (int i = 0; i < c.unitCount; ++i)
        {
            units.emplace_back(new FakeHumanUnit);
            player.addUnit(units.back().get(), nullptr);
        }
        for (int i = 0; i < c.presses; ++i)
            player.selectNextUnit();

        EXPECT_EQ(player.getSelectedUnitIndex(), c.selected);
        EXPECT_EQ(player.getSelectedUnit(), units[c.selected].get());
        for (int i = 0; i < c.unitCount; ++i)
        {
            SCOPED_TRACE("unit " + std::to_string(i));
            const bool isSelected = i == c.selected;
            EXPECT_EQ(units[i]->getController(), isSelected ? player.getControllers() : player.getIdleControllers());
            // With several units, each case presses at least unitCount - 1 times, so by now each
            // unit has been switched to or away from and has a highlight on record. A new case
            // with fewer presses could fail the assertion below.
            if (c.unitCount > 1)
            {
                EXPECT_EQ(units[i]->selected, isSelected);
                ASSERT_FALSE(units[i]->highlights.empty());
                EXPECT_EQ(units[i]->highlights.back(), isSelected);
            }
            else
            {
                // A lone unit has nothing to switch to, so cycling must give neither a highlight
                // nor a sound.
                EXPECT_TRUE(units[i]->highlights.empty());
            }
        }
        EXPECT_EQ(switchSounds(), c.unitCount > 1 ? c.presses : 0);
    }
}

// Selecting a unit directly moves control, selection and highlight like cycling does, but plays no
// switch sound.
TEST_F(HumanPlayerSelectionTest, SelectUnitSwitchesQuietly)
{
    HumanPlayer player("Dravik", 0, 0, 0, 0);
    FakeHumanUnit a;
    FakeHumanUnit b;
    FakeHumanUnit stranger;
    player.addUnit(&a, nullptr);
    player.addUnit(&b, nullptr);

    // Neither call may change anything: the first unit does not belong to the player and the
    // second is already selected.
    player.selectUnit(&stranger);
    player.selectUnit(&a);
    EXPECT_EQ(player.getSelectedUnitIndex(), 0);
    EXPECT_TRUE(a.highlights.empty());
    EXPECT_EQ(stranger.getController(), nullptr);

    player.selectUnit(&b);
    EXPECT_EQ(player.getSelectedUnitIndex(), 1);
    EXPECT_EQ(b.getController(), player.getControllers());
    EXPECT_TRUE(b.selected);
    // Comparing the whole history shows that the switch sent exactly one highlight to each unit.
    EXPECT_EQ(b.highlights, std::vector<bool>{true});
    EXPECT_EQ(a.getController(), player.getIdleControllers());
    EXPECT_FALSE(a.selected);
    EXPECT_EQ(a.highlights, std::vector<bool>{false});
    EXPECT_EQ(switchSounds(), 0);
}

// A rig without a scene manager has no camera but real handlers: the player points the
// advanced ones at its selected unit's hull, and a targetless current mode keeps the camera
// (and the feedback) out of a unit switch.
TEST_F(HumanPlayerSelectionTest, CameraFollowsTheSelectedUnit)
{
    // Hull identities only: the handlers store them and never read them in these calls.
    int hullStorage[2];
    Component* hulls[2] = {reinterpret_cast<Component*>(&hullStorage[0]),
                           reinterpret_cast<Component*>(&hullStorage[1])};
    // Asks isTargetless before the cast, because only handlers with targets may be treated as
    // AdvancedCameraHandler. A targetless handler is reported as null, like an advanced one that
    // has no target yet.
    auto firstTarget = [](CameraRig& rig, int index) {
        CameraHandler* handler = rig.getHandler(index);
        return handler->isTargetless() ? nullptr : static_cast<AdvancedCameraHandler*>(handler)->getTarget(0);
    };

    HumanPlayer player("Dravik", 0, 0, 0, 0);
    CameraRig rig("Player", nullptr);
    player.setCameraRig(&rig, false);  // no unit yet: the rig is only stored
    EXPECT_EQ(player.getCameraRig(), &rig);
    EXPECT_EQ(firstTarget(rig, CameraRig::rolling), nullptr);

    FakeHumanUnit units[2];
    for (int i = 0; i < 2; ++i)
    {
        units[i].hull = hulls[i];
        player.addUnit(&units[i], nullptr);
    }
    // Now that a unit is selected, passing the same rig again points every handler that takes a
    // target at the first hull, not just the current one.
    player.setCameraRig(&rig, false);
    for (int index = 0; index < CameraRig::handlerCount; ++index)
    {
        SCOPED_TRACE(index);
        const bool targetless = rig.getHandler(index)->isTargetless();
        EXPECT_EQ(targetless, index == CameraRig::free || index == CameraRig::bare);
        EXPECT_EQ(firstTarget(rig, index), targetless ? nullptr : static_cast<ModelObject*>(hulls[0]));
    }
    EXPECT_EQ(switchSounds(), 0);

    player.selectNextUnit();
    EXPECT_EQ(firstTarget(rig, CameraRig::rolling), static_cast<ModelObject*>(hulls[1]));
    EXPECT_EQ(firstTarget(rig, CameraRig::fixed), static_cast<ModelObject*>(hulls[0]));  // only the current handler follows
    EXPECT_EQ(switchSounds(), 1);

    // With a targetless mode current, the switch still moves the selection and the controllers.
    // The rolling handler keeps the second hull and the sound count stays at 1.
    rig.setCameraHandler(CameraRig::free);
    player.selectNextUnit();
    EXPECT_EQ(player.getSelectedUnitIndex(), 0);
    EXPECT_EQ(units[0].getController(), player.getControllers());
    EXPECT_EQ(firstTarget(rig, CameraRig::rolling), static_cast<ModelObject*>(hulls[1]));
    EXPECT_EQ(switchSounds(), 1);
}

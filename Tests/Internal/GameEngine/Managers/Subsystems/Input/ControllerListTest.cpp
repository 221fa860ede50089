// How a controller list combines its members' answers, against controllers that answer fixed
// values.

#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Ignores the action number and gives one value for both getValue and getHeldTime, and one flag
// for both wasPressed and isHeld, so a single table row can check both queries of a pair.
// wasReleased is left to IdleController.
struct FixedController : IdleController
{
    FixedController(float value, bool pressed, unsigned int trailing = 0, bool active = false)
        : value(value), pressed(pressed), trailing(trailing), active(active)
    {
    }
    float getValue(int) override { return value; }
    float getHeldTime(int) override { return value; }
    bool wasPressed(int) override { return pressed; }
    bool isHeld(int) override { return pressed; }
    unsigned int getTrailingCount(int) override { return trailing; }
    void setTrailingCount(int, unsigned int n) override { trailing = n; }
    bool isActive() override { return active; }

    float value;
    bool pressed;
    unsigned int trailing;
    bool active;
};

struct Member
{
    float value;
    bool pressed;
};

void fill(ControllerList& list, const std::vector<Member>& members)
{
    for (const Member& m : members)
        list.add(new FixedController(m.value, m.pressed));
}
}

TEST(ControllerListTest, CombinesMemberAnswers)
{
    struct Case
    {
        const char* name;
        std::vector<Member> members;
        float value;
        // Position of the member whose value won. It stays 0 when no member is above zero, even
        // for an empty list.
        int valueIndex;
        bool pressed;
        // Position of the first pressed member, found independently of valueIndex: in "largest
        // wins" the value comes from member 1 and the press from member 2.
        int pressedIndex;
    };
    const Case cases[] = {
        {"empty", {}, 0.0f, 0, false, 0},
        {"idle then human", {{0.0f, false}, {0.6f, true}}, 0.6f, 1, true, 1},
        {"human at rest", {{0.0f, false}, {0.0f, false}}, 0.0f, 0, false, 0},
        {"tie keeps the first", {{0.7f, true}, {0.7f, true}}, 0.7f, 0, true, 0},
        {"largest wins", {{0.2f, false}, {0.9f, false}, {0.5f, true}}, 0.9f, 1, true, 2},
        {"never below zero", {{-0.5f, false}, {-0.2f, false}}, 0.0f, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControllerList list;
        fill(list, c.members);
        // Starting from -1 proves that the call wrote the index, since an expected 0 could
        // otherwise be a leftover.
        int index = -1;
        EXPECT_FLOAT_EQ(list.getValue(3, &index), c.value);
        EXPECT_EQ(index, c.valueIndex);
        // The index pointer is optional, and leaving it out must not change the answer.
        EXPECT_FLOAT_EQ(list.getValue(3), c.value);
        index = -1;
        EXPECT_FLOAT_EQ(list.getHeldTime(3, &index), c.value);
        EXPECT_EQ(index, c.valueIndex);
        index = -1;
        EXPECT_EQ(list.wasPressed(3, &index), c.pressed);
        EXPECT_EQ(index, c.pressedIndex);
        EXPECT_EQ(list.isHeld(3), c.pressed);
        EXPECT_FALSE(list.wasReleased(3));
    }
}

TEST(ControllerListTest, TrailingCountsAndMembers)
{
    ControllerList list;
    // The pointers are kept so that each member's count can be read directly after a call on the
    // list. The largest count, 5, sits in the middle, so answering with the first count, the last
    // or the sum of 8 would fail.
    auto* a = new FixedController(0.0f, false, 2);
    auto* b = new FixedController(0.0f, false, 5, true);
    auto* c = new FixedController(0.0f, false, 1);
    list.add(a);
    // Asked before b, the one active member, is added; a single active member is then enough to
    // make the list active.
    EXPECT_FALSE(list.isActive());
    list.add(b);
    list.add(c);
    EXPECT_TRUE(list.isActive());
    EXPECT_EQ(list.getTrailingCount(0), 5u);

    // The last argument picks one member by position, so only c changes, from 1 to 7.
    list.setTrailingCount(0, 7, 2);
    list.setTrailingCount(0, 9, 3);   // out of range: nothing
    list.setTrailingCount(0, 9, -1);  // out of range: nothing
    EXPECT_EQ(std::vector<unsigned>({a->trailing, b->trailing, c->trailing}), std::vector<unsigned>({2, 5, 7}));
    // Here the last argument is the member to spare: a and c drop to 0 while b keeps its 5.
    list.setTrailingCountExcept(0, 0, 1);
    EXPECT_EQ(std::vector<unsigned>({a->trailing, b->trailing, c->trailing}), std::vector<unsigned>({0, 5, 0}));
    // Without a position the count goes to every member.
    list.setTrailingCount(0, 4);
    EXPECT_EQ(std::vector<unsigned>({a->trailing, b->trailing, c->trailing}), std::vector<unsigned>({4, 4, 4}));

    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.get(1), b);
    EXPECT_EQ(list.get(3), nullptr);
    EXPECT_EQ(list.get(-1), nullptr);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    // With no members left, the largest count falls back to 0.
    EXPECT_EQ(list.getTrailingCount(0), 0u);
}

// Exchanged slots read each other's action, for the queries and the holds alike; a second
// exchange of the pair gives every slot its own action back.
TEST(ControllerListTest, ExchangedSlotsReadEachOthersAction)
{
    // Answers only for action 8: held, a value, a hold count of its own.
    struct ActionEight : IdleController
    {
        float getValue(int k) override { return k == 8 ? 0.5f : 0.0f; }
        bool isHeld(int k) override { return k == 8; }
        unsigned int getTrailingCount(int k) override { return k == 8 ? trailing : 0; }
        // Counts sent for other actions are dropped, so a list that passed slot 12 on untranslated
        // would leave trailing at 0.
        void setTrailingCount(int k, unsigned int n) override { trailing = k == 8 ? n : trailing; }
        unsigned int trailing = 0;
    };
    ControllerList list;
    auto* member = new ActionEight();
    list.add(member);
    EXPECT_TRUE(list.isHeld(8));
    EXPECT_FALSE(list.isHeld(12));

    list.swapSlots(8, 12);
    EXPECT_EQ(list.slotAction(12), 8);
    EXPECT_EQ(list.slotAction(8), 12);
    EXPECT_EQ(list.slotAction(3), 3);
    EXPECT_EQ(list.slotAction(40), 40);
    EXPECT_TRUE(list.isHeld(12));
    EXPECT_FALSE(list.isHeld(8));
    EXPECT_FLOAT_EQ(list.getValue(12), 0.5f);
    // Slot 12 now stands for action 8, so the 100 reaches the member. Reading slot 8 asks for
    // action 12 and gives 0.
    list.setTrailingCount(12, 100u);
    EXPECT_EQ(member->trailing, 100u);
    EXPECT_EQ(list.getTrailingCount(12), 100u);
    EXPECT_EQ(list.getTrailingCount(8), 0u);

    // The pair is given in the opposite order, which must undo the exchange just as well.
    list.swapSlots(12, 8);
    EXPECT_TRUE(list.isHeld(8));
    EXPECT_FALSE(list.isHeld(12));
    EXPECT_EQ(list.slotAction(12), 12);
    // A slot below 0 is no slot: nothing changes.
    list.swapSlots(-1, 8);
    EXPECT_EQ(list.slotAction(8), 8);
}

/*
 * Passes each request on to the owned controllers and merges their answers into one. A slot number
 * goes through slotAction() before it reaches a member, so an exchange of slots affects queries,
 * resets and trailing counts alike; swapActions() is the exception and hands its numbers on
 * untranslated. Members keep the order in which they were added, and that position is the index
 * which get() takes and the queries report.
 */
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"

#include <algorithm>
#include <utility>

void ControllerList::update()
{
    for (auto& member : members)
        member->update();
}

// Takes ownership, so the controller must come from new and must not be added twice. Null is
// dropped here, which lets the loops below use members without a test.
void ControllerList::add(Controller* controller)
{
    if (controller)
        members.emplace_back(controller);
}

Controller* ControllerList::get(int i) const
{
    return i >= 0 && i < count() ? members[i].get() : nullptr;
}

void ControllerList::reset(int k)
{
    for (auto& member : members)
        member->reset(slotAction(k));
}

// Exchanging 2 and 5 on a fresh list grows the table to 0 1 2 3 4 5 and leaves 0 1 5 3 4 2, so
// slot 2 reads action 5. Later exchanges build on that state: 5 with 7 then makes slot 7 read
// action 2.
void ControllerList::swapSlots(int a, int b)
{
    // Has to come before the cast below, which would turn a negative number into a huge size.
    if (a < 0 || b < 0)
        return;
    const size_t needed = static_cast<size_t>(std::max(a, b)) + 1;
    // A new slot starts with its own number, so growing the table changes no lookup.
    while (slots.size() < needed)
        slots.push_back(static_cast<int>(slots.size()));
    std::swap(slots[static_cast<size_t>(a)], slots[static_cast<size_t>(b)]);
}

int ControllerList::slotAction(int k) const
{
    // A negative k passes through unchanged, as does one past the table, so range checks on k are
    // left to the members.
    return k >= 0 && static_cast<size_t>(k) < slots.size() ? slots[static_cast<size_t>(k)] : k;
}

// k1 and k2 are controller actions here, not slots. An exchange of slots stays in force on top of
// this swap.
void ControllerList::swapActions(int k1, int k2)
{
    for (auto& member : members)
        member->swapActions(k1, k2);
}

unsigned int ControllerList::getTrailingCount(int k)
{
    // Members can hold different counts after the indexed setters below, so the largest is
    // reported: 0 and 2 give 2, an empty list gives 0.
    unsigned int best = 0;
    for (auto& member : members)
        best = std::max(best, member->getTrailingCount(slotAction(k)));
    return best;
}

void ControllerList::setTrailingCount(int k, unsigned int n)
{
    for (auto& member : members)
        member->setTrailingCount(slotAction(k), n);
}

void ControllerList::setTrailingCount(int k, unsigned int n, int i)
{
    // get() answers null for an index outside the list, and then nothing is set.
    if (Controller* member = get(i))
        member->setTrailingCount(slotAction(k), n);
}

void ControllerList::setTrailingCountExcept(int k, unsigned int n, int i)
{
    // An i that matches no member, such as -1, excludes nobody.
    for (int m = 0; m < count(); ++m)
        if (m != i)
            members[m]->setTrailingCount(slotAction(k), n);
}

// Members after the first true one are not asked. The index is also 0 when nobody answers, so it
// means something only together with a true result.
#define BOOL_QUERY(name)                                       \
    bool ControllerList::name(int k, int* index)               \
    {                                                          \
        for (int m = 0; m < count(); ++m)                      \
            if (members[m]->name(slotAction(k)))               \
            {                                                  \
                if (index)                                     \
                    *index = m;                                \
                return true;                                   \
            }                                                  \
        if (index)                                             \
            *index = 0;                                        \
        return false;                                          \
    }                                                          \
    bool ControllerList::name(int k) { return name(k, nullptr); }

// The strict comparison keeps the earlier member on a tie: 0.3, 0.8, 0.8 give 0.8 with index 1. If
// no value is above 0 the result is 0 with index 0.
#define FLOAT_QUERY(name)                                      \
    float ControllerList::name(int k, int* index)              \
    {                                                          \
        float best = 0.0f;                                     \
        int bestIndex = 0;                                     \
        for (int m = 0; m < count(); ++m)                      \
        {                                                      \
            const float v = members[m]->name(slotAction(k));   \
            if (v > best)                                      \
            {                                                  \
                best = v;                                      \
                bestIndex = m;                                 \
            }                                                  \
        }                                                      \
        if (index)                                             \
            *index = bestIndex;                                \
        return best;                                           \
    }                                                          \
    float ControllerList::name(int k) { return name(k, nullptr); }

// The macros use one name for the list's method and the member's, so a new query needs the same
// name in Controller, in the list's header and here.
BOOL_QUERY(wasPressed)
BOOL_QUERY(wasPressedTrailing)
BOOL_QUERY(wasDoublePressed)
BOOL_QUERY(wasDoublePressedTrailing)
BOOL_QUERY(wasReleased)
BOOL_QUERY(wasReleasedTrailing)
BOOL_QUERY(isHeld)
BOOL_QUERY(isHeldTrailing)
BOOL_QUERY(isDoubleHeld)
BOOL_QUERY(isDoubleHeldTrailing)
FLOAT_QUERY(getHeldTime)
FLOAT_QUERY(getHeldGameTime)
FLOAT_QUERY(getDoubleHeldTime)
FLOAT_QUERY(getDoubleHeldGameTime)
FLOAT_QUERY(getValue)
BOOL_QUERY(isActiveTrailing)
FLOAT_QUERY(getValueTime)
FLOAT_QUERY(getValueGameTime)
#undef BOOL_QUERY
#undef FLOAT_QUERY

bool ControllerList::isActive()
{
    for (auto& member : members)
        if (member->isActive())
            return true;
    // Reached by an empty list and by one that holds idle controllers alone.
    return false;
}

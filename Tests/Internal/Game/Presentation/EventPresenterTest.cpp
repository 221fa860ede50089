// The event presenter's stand-in ends every event at once with what the event's last step hands
// on: the goal event that moves the run to its next stage.

#include "Game/Presentation/EventPresenter.h"

#include <gtest/gtest.h>

#include <string>

TEST(EventPresenterTest, EachKindEndsWithTheGoalEventOfItsLastStep)
{
    struct Case
    {
        int kind;
        bool storyFlags; // either of the session's mode flags
        int goalMode;
        int expected; // -1: the event hands nothing on
    };
    const Case cases[] = {
        // After the player's death: the mode's end rule, except in the boss trial and versus,
        // which have none and end at the title.
        {7, false, 0, 32},
        {7, true, 1, 32},
        {7, false, 2, 29},
        {7, true, 3, 29},
        // Versus: a round gives control back, the match ends in the winner screen.
        {19, false, 3, 19},
        {20, false, 3, 30},
        // After a boss: the next state with the story's flags, else the mode's end rule.
        {21, true, 0, 31},
        {21, false, 1, 32},
        // The trial boss defeated: on to the dream in the story, the title in the boss trial.
        {22, true, 0, -1},
        {22, false, 2, 29},
        {23, false, 0, 41},
        // Pauses and tours hand nothing on.
        {3, false, 2, -1},
        {13, false, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventPresenter::closingEvent(c.kind, c.storyFlags, c.goalMode), c.expected)
            << "kind " << c.kind << ", goal mode " << c.goalMode << (c.storyFlags ? ", story flags" : "");
}

#include "Game/Presentation/EventPresenter.h"

#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/ShellLog.h"
#include "GameEngine/Foundation/Singleton.h"

#include <string>

int EventPresenter::closingEvent(int kind, bool storyFlags, int goalMode)
{
    const bool challenge = goalMode == 2 || goalMode == 3;
    switch (kind)
    {
    case 7: return challenge ? 29 : 32; // after the player's death: the mode's end rule, or the title
    case 19: return 19; // a versus round won: control back
    case 20: return 30; // the versus match over: the winner screen
    case 21: return storyFlags ? 31 : 32; // after a boss: the next state or the mode's end rule
    case 22: return challenge ? 29 : -1; // the trial boss defeated: on to the dream, or the title
    case 23: return 41; // the player's unit presented: the run is finished
    default: return -1;
    }
}

void EventPresenter::update()
{
    // An event's closing step may queue more events: each round takes the queue as it stands.
    for (int round = 0; round < 8 && !queue.empty(); ++round)
    {
        const std::vector<Event> events = std::move(queue);
        queue.clear();
        for (const Event& event : events)
        {
            hasCurrentEvent = true;
            currentKind = event.kind;
            const SessionManager* session = Singleton<SessionManager>::instance;
            GoalManager* goals = Singleton<GoalManager>::instance;
            const int code =
                closingEvent(event.kind, session && session->checkModeFlags(), goals ? goals->mode : -1);
            logShellCall("Event presenter", "event of kind " + std::to_string(event.kind) + " ended at once" +
                                                (code >= 0 ? ", goal event " + std::to_string(code) : ""));
            hasCurrentEvent = false;
            lastKind = event.kind;
            currentKind = -1;
            if (code >= 0 && goals)
                goals->onEvent(code);
        }
    }
}

/*
 * Holds the countdown and the payout that bonus items share. The item restarts the timer, calls
 * step on each visual pass and reacts when it returns true; collect is called on pick-up and reads
 * only the score, not the time left.
 */
#include "Game/World/Items/BonusTimer.h"

#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/World/Items/Item.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"

#include <algorithm>
#include <string>

void BonusTimer::restart(float seconds)
{
    remainingSeconds = durationSeconds = seconds;
    start = GameClock::currentGameMs();
    // Once armed, the timer stays armed, even after a restart with 0.
    if (seconds > 0.0f)
        armed = true;
}

bool BonusTimer::step()
{
    // After the pass that reaches 0 this returns false, so the owner sees the expiry once.
    if (remainingSeconds <= 0.0f)
        return false;
    const GameClock* clock = Singleton<GameClock>::instance;
    // A time scale of 0 stops the countdown without ending it.
    const float step = clock && clock->renderStep ? clock->renderStepSeconds * clock->timeScale : 0.0f;
    remainingSeconds = std::max(remainingSeconds - step, 0.0f);
    return remainingSeconds == 0.0f;
}

void BonusTimer::collect(Item& item, Element* collector, int goalEvent) const
{
    if (!Item::isSessionPlayerUnit(collector) || !item.isMainHullAlive())
        return;
    // A missing goal manager does not block the payout.
    const GoalManager* goals = Singleton<GoalManager>::instance;
    if (goals && !goals->isColumnTimeout())
        return;
    Item::registerScore(score);
    if (HudManager* hud = Singleton<HudManager>::instance)
    {
        // A running event presentation keeps its message from being hidden here.
        const EventPresenter* presenter = Singleton<EventPresenter>::instance;
        if (!presenter || presenter->isIdle())
            hud->hideMessage();
        hud->showMessage(1.5f, Ogre::Vector3(0.0f, 0.0f, 3.0f), Ogre::Vector3(0.0f, 2.0f, 3.0f), 0.2f,
                         "\n+" + std::to_string(score), 0.0f, 0.7f, 0.2f);
    }
    Item::sendGoalEvent(goalEvent);
}

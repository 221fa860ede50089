/*
 * Runs the two timed score items from start to collection or expiry. Each start step prepares the
 * marker programs and the timer, updateVisuals counts the timer down and makes the item vanish
 * when it runs out, and onCollected hands the timer's score to the shared collectBonus.
 * Construction and reset run the same start step, so a reused item begins like a new one.
 */
#include "Game/World/ItemBonus.h"

#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"

#include <algorithm>
#include <string>

namespace
{
uint32_t now()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->gameMs : 0;
}

// Points, the rising "+" message and the goal event of a collected bonus. Nothing within 2 s of
// a light column being reached, or when the collector is not the player's ship.
void collectBonus(Item& item, Element* collector, int64_t score, int goalEvent)
{
    if (!Item::isSessionPlayerUnit(collector) || !item.isMainHullAlive())
        return;
    // Without a goal manager there is no column to wait for, and the bonus is paid.
    const GoalManager* goals = Singleton<GoalManager>::instance;
    if (goals && !goals->isColumnTimeout())
        return;
    Item::registerScore(score);
    if (HudManager* hud = Singleton<HudManager>::instance)
    {
        // An older message is hidden first only while no event presentation is running.
        const EventPresenter* presenter = Singleton<EventPresenter>::instance;
        if (!presenter || presenter->isIdle())
            hud->hideMessage();
        hud->showMessage(1.5f, Ogre::Vector3(0.0f, 0.0f, 3.0f), Ogre::Vector3(0.0f, 2.0f, 3.0f), 0.2f,
                         "\n+" + std::to_string(score), 0.0f, 0.7f, 0.2f);
    }
    Item::sendGoalEvent(goalEvent);
}
}

void BonusTimer::restart(float seconds)
{
    remainingSeconds = durationSeconds = seconds;
    start = now();
    // Zero or less leaves armed as it was; it does not disarm.
    if (seconds > 0.0f)
        armed = true;
}

bool BonusTimer::step()
{
    // Covers both the -1 of a timer never started and the 0 of one that ran out, so expiry is
    // reported once.
    if (remainingSeconds <= 0.0f)
        return false;
    const GameClock* clock = Singleton<GameClock>::instance;
    const float step = clock && clock->renderStep ? clock->renderStepSeconds * clock->timeScale : 0.0f;
    // The clamp makes the test for exactly 0 reliable: with 0.01 s left and a step of 0.016 s the
    // result is 0, not -0.006.
    remainingSeconds = std::max(remainingSeconds - step, 0.0f);
    return remainingSeconds == 0.0f;
}

ItemBonus::ItemBonus(Player* owner, const std::string& path, const Ogre::Vector3* position,
                     const Ogre::Quaternion* orientation)
    : Item(owner, path, position, orientation)
{
    startStep();
}

void ItemBonus::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Item::reset(newOwner, position, orientation);
    startStep();
}

void ItemBonus::startStep()
{
    startPrograms14To13();
    // Clears the score and countdown of an earlier life; the timer then stands still unless the
    // mode flags or a later restart set it going.
    timer = BonusTimer();
    timer.start = now();
    const SessionManager* session = Singleton<SessionManager>::instance;
    if (session && session->checkModeFlags())
        timer.restart(30.0f);
}

void ItemBonus::updateVisuals()
{
    Item::updateVisuals();
    if (timer.step())
    {
        // Running out reports 2009, while collection reports 2008.
        vanish(1.0f);
        sendGoalEvent(2009);
    }
}

void ItemBonus::onCollected(Element* collector, btCollisionShape*)
{
    collectBonus(*this, collector, timer.score, 2008);
}

ItemExtraBonus::ItemExtraBonus(Player* owner, const std::string& path, const Ogre::Vector3* position,
                               const Ogre::Quaternion* orientation, int32_t variant)
    : Item(owner, path, position, orientation), variant(variant)
{
    startStep();
}

void ItemExtraBonus::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Item::reset(newOwner, position, orientation);
    startStep();
}

void ItemExtraBonus::startStep()
{
    // Each marker runs one speed step faster than the one before: 2, 3, 4 and so on.
    for (size_t index = 0; index < markerProgramCount(); ++index)
        startMarkerProgram(index, 14, static_cast<int>(index) + 2, 1);
    // A score written before a reset is lost here, so the item manager has to write it afterwards.
    timer.score = 1;
    timer.restart(20.0f);
}

void ItemExtraBonus::updateVisuals()
{
    Item::updateVisuals();
    if (timer.step())
        vanish(1.0f);
}

void ItemExtraBonus::onCollected(Element* collector, btCollisionShape*)
{
    static const int events[3] = {2011, 2012, 2013};
    // The clamp keeps the index inside the table; variant 2 (kind 11) reports 2013 and variant 1
    // (kind 12) reports 2012.
    collectBonus(*this, collector, timer.score, events[std::clamp(variant, 0, 2)]);
}

void ItemExtraBonus::playCollectSound()
{
    playEffect(95, 1.0f, 0.0f);
}

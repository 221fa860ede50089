/*
 * Runs a score item against a countdown: construction and reset both go through startStep, and
 * each visual update polls the timer, whose expiry makes the item vanish over to event 2009.
 */
#include "Game/World/Items/ItemBonus.h"

#include "Game/Rules/SessionManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"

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
    // A fresh timer drops the score and countdown left from the item's previous use, so a reset
    // does not carry them over.
    timer = BonusTimer();
    timer.start = GameClock::currentGameMs();
    const SessionManager* session = Singleton<SessionManager>::instance;
    if (session && session->checkModeFlags())
        timer.restart(30.0f);
}

void ItemBonus::updateVisuals()
{
    Item::updateVisuals();
    if (timer.step())
    {
        vanish(1.0f);
        sendGoalEvent(2009);
    }
}

void ItemBonus::onCollected(Element* collector, btCollisionShape*)
{
    timer.collect(*this, collector, 2008);
}

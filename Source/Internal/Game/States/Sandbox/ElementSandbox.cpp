/*
 * Stages a repeating fight between a ship and a target. The constructor builds both; fixedUpdate
 * steps them and hits the target on a timer until it is finished, then waits and calls placeTarget
 * for the next round, while update passes on the visual work. One running time, never reset, is
 * compared with nextHit and finishedAt.
 */
#include "Game/States/Sandbox/ElementSandbox.h"

#include "Game/Units/Players/Player.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Fields/DebrisManager.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/Prompter.h"

#include <cstdio>
#include <string>

namespace
{
// The player of the ship: a human (its kills are reported).
class SandboxPlayer : public Player
{
public:
    SandboxPlayer() : Player("SandboxPlayer", 0, 0, 0) { colour[1] = 0.8f; }
    void addUnit(Unit*, UnitAgent*) override {}
};

// The target: every contact counts.
class SandboxElement : public Element
{
public:
    SandboxElement() : Element(nullptr, "..//XML//Sandbox//RopePair.xml", nullptr, nullptr) {}
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
    void reportKillFirst() override { logLine("Element sandbox: the ship's player killed the target", 3); }
};
}

ElementSandbox::ElementSandbox(const Ogre::Vector3& shipPlace, const Ogre::Vector3& targetPlace)
    : player(std::make_unique<SandboxPlayer>()), targetPlace(targetPlace)
{
    // The mask requests go to the effect managers, shells until the world managers come.
    if (!MaskEffectSpawners::affectors)
        ownAffectors = std::make_unique<AffectorManager>();
    // As with the affectors, a manager is made only where none is installed, and before the ship
    // and target that may send it requests.
    if (!MaskEffectSpawners::debris)
        ownDebris = std::make_unique<DebrisManager>();
    ship = std::make_unique<UnitHuman>(player.get(), "..//XML//Sandbox//Ship.xml", nullptr, nullptr);
    ship->reset(player.get(), nullptr, nullptr);
    // The sandbox's ship takes the items it flies through as a player's ship does.
    ship->setSweepsPath(true);
    ship->materialise(shipPlace, Ogre::Quaternion::IDENTITY);
    if (Prompter* caption = ship->getPrompter())
        caption->setText(0.08f, -1.0f, "TEST LEVELS", true, 0.5f);
    target = std::make_unique<SandboxElement>();
    placeTarget();
}

ElementSandbox::~ElementSandbox()
{
    target.reset();
    ship.reset();
}

ModelObject* ElementSandbox::getShipHull() const
{
    return ship ? ship->getMainHull() : nullptr;
}

// Brings the same target object back for each round instead of creating a new one.
void ElementSandbox::placeTarget()
{
    target->reset(nullptr, nullptr, nullptr);
    target->materialise(targetPlace, Ogre::Quaternion::IDENTITY);
    target->setAngularVelocity(Ogre::Vector3(0.0f, 0.4f, 0.0f));
    // A negative value means that the target has not finished yet.
    finishedAt = -1.0f;
    // Relative to the running time: a target placed at 20 seconds is first hit at 24.
    nextHit = seconds + firstHitSeconds;
}

void ElementSandbox::fixedUpdate()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Unless both elements are built, nothing advances, the timer included.
    if (!clock || !ship->isBuilt() || !target->isBuilt())
        return;
    seconds += clock->logicStepSeconds;
    ship->update();
    target->update();
    if (target->isFinished())
    {
        // The first step that sees the end stores the time and logs once. Later steps only wait:
        // an end at 20 seconds brings the target back at 23.
        if (finishedAt < 0.0f)
        {
            finishedAt = seconds;
            char masks[96];
            std::snprintf(masks, sizeof masks, "kill effects mask 0x%08x, destroy effects mask 0x%08x",
                          static_cast<unsigned>(target->getKillEffectsMask()),
                          static_cast<unsigned>(target->getDestroyEffectsMask()));
            logLine(std::string("Element sandbox: the target is gone; its ") + masks, 3);
        }
        else if (seconds >= finishedAt + restartSeconds)
        {
            ++restarts;
            placeTarget();
        }
        return;
    }
    // The target can be dead before it is finished; the hull test holds back further hits in
    // between.
    if (seconds < nextHit || !target->isMainHullAlive())
        return;
    // Counted from now and not from the missed due time, so a delayed hit is not followed by a
    // quick second one.
    nextHit = seconds + hitIntervalSeconds;
    const float taken = ship->hitTarget(target.get(), nullptr, hitAmount);
    ++hits;
    logLine("Element sandbox: hit " + std::to_string(hits) + " took " + std::to_string(taken) + ", life left " +
                std::to_string(target->getLife()),
            3);
}

void ElementSandbox::update()
{
    ship->updateVisuals();
    target->updateVisuals();
}

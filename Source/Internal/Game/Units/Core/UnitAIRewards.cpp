// What an AI unit pays a human player: souls, points with a flash and item drops when its main
// hull falls, and a bonus with a HUD text when a weak point (a vital hull) is hit.

#include "Game/Units/Core/UnitAI.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/LightColumns.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/UnitRewards.h"
#include "Game/World/Fields/DebrisManager.h"
#include "Game/World/Fields/DebrisPiece.h"
#include "Game/World/Items/Item.h"
#include "Game/World/Items/ItemManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/ModelObject.h"

#include <algorithm>
#include <string>

namespace
{
// The point from which flash distances are measured; the world origin stands in when there is no
// backdrop.
Ogre::Vector3 viewerPoint()
{
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    return backdrop ? backdrop->getSecondPoint() : Ogre::Vector3::ZERO;
}

// A flash of the debris family at the position in the limbus colour; null when none is free.
DebrisPiece* startFlash(int family, const Ogre::Vector3& position, float spread, float seconds)
{
    DebrisManager* debris = Singleton<DebrisManager>::instance;
    DebrisPiece* flash = debris ? debris->getPool().acquire(family) : nullptr;
    if (!flash)
        return nullptr;
    flash->restart(position, spread, 1.0f, seconds);
    const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance;
    const Ogre::ColourValue colour = areas ? areas->getLimbusColour() : Ogre::ColourValue::White;
    // The same colour goes into all three colour arguments of each model, white when there is no
    // area catalogue.
    for (ModelObject* model : flash->getModels())
        model->setPassColours(colour, colour, colour, nullptr, false);
    return flash;
}

// Subtracts in whole milliseconds before scaling, so a stamp of 52500 read at 65000 gives 12.5 s.
float secondsSince(uint32_t stamp)
{
    return static_cast<float>(GameClock::currentGameMs() - stamp) * 0.001f;
}
}

// Both the number of souls and the last argument of the request follow the unit's mean scale; a
// mean scale of 4 makes that argument 1.
void UnitAI::reportKillFirst()
{
    Ogre::Vector3 position;
    getPosition(position);
    if (PopulationController* population = Singleton<PopulationController>::instance)
        population->requestSpawn(UnitRewards::soulCount(getMeanScale()), 9, position, nullptr, 0.25f * getMeanScale());
}

// Scores by the unit's value and maximum life, not by the life left, which a destroyed unit no
// longer has.
void UnitAI::reportKillSecond()
{
    const int64_t points = UnitRewards::killPoints(unitValue, getMaximumLife());
    logLine("Kill: a unit of type " + std::to_string(getUnitType()) + " destroyed by the player, " +
                std::to_string(points) + " points",
            2);
    // Only units that have vital hulls add this sound to their kill.
    if (hasVitalHulls())
        if (SoundManager* sounds = Singleton<SoundManager>::instance)
            sounds->playEffect(86, Ogre::Vector3::ZERO, 1.5f, 0.05f);
    if (ScoreManager* score = Singleton<ScoreManager>::instance)
        score->registerHit(points, true);
    Ogre::Vector3 position;
    getPosition(position);
    // flashScale is given the squared distance here and in onVitalHullLost, so both flashes are
    // timed on the same measure.
    startFlash(5, position, 100.0f, UnitRewards::flashScale(viewerPoint().squaredDistance(position)));
}

// Pays for one lost hull, weighing its maximum life against that of the whole unit. The score is
// registered before anything is shown, so a missing HUD costs only the text.
void UnitAI::onVitalHullLost(Component* hull)
{
    if (!hull)
        return;
    const int64_t points = UnitRewards::weakPointPoints(hull->getMaximumLife(), getMaximumLife());
    if (ScoreManager* score = Singleton<ScoreManager>::instance)
        score->registerHit(points, true);
    const Ogre::Vector3 hullPosition = hull->getWorldPosition();
    const float seconds = UnitRewards::flashScale(viewerPoint().squaredDistance(hullPosition));
    if (SoundManager* sounds = Singleton<SoundManager>::instance)
        sounds->playEffect(84, Ogre::Vector3::ZERO, 1.0f, 0.05f);
    Ogre::Vector3 position;
    getPosition(position);
    // The flash starts at the unit's position, but its duration comes from the hull's distance,
    // and the hull becomes its target.
    if (DebrisPiece* flash = startFlash(6, position, 150.0f, seconds))
        flash->setTarget(hull);
    HudManager* hud = Singleton<HudManager>::instance;
    if (!hud)
        return;
    const EventPresenter* presenter = Singleton<EventPresenter>::instance;
    // While the presenter is busy the hide is skipped; the prompter text below is set either way.
    if (!presenter || presenter->isIdle())
        hud->hideMessage();
    hud->setPrompterCharacterHeight(HudManager::messagePrompter, 0.1f);
    // For 250 points the text is a line break followed by +250.
    hud->setPrompterText(HudManager::messagePrompter, "\n+" + std::to_string(points), 0.0f, 0.7f, true, 0.2f);
    const float rise[8] = {0.0f, 0.0f, 3.0f, 0.0f, 2.0f, 3.0f, 0.0f, 1.5f};
    hud->setMessageEmphasis(rise, GameClock::currentGameMs());
}

// Throws the item shower first, then at most one further kind of drop: the branches below are
// tried in order, and each of the first three ends the call even when no item was free.
void UnitAI::reportKillThird()
{
    ItemManager* items = Singleton<ItemManager>::instance;
    const SessionManager* session = Singleton<SessionManager>::instance;
    if (!items || !session)
        return;
    // Drops are thrown across the plane of the player's ship.
    Ogre::Vector3 normal = Ogre::Vector3::UNIT_Z;
    // Without a player ship the normal stays Z and the items fly in the XY plane.
    if (session->playerUnit)
    {
        Ogre::Quaternion orientation;
        session->playerUnit->getOrientation(orientation);
        normal = (orientation * Ogre::Vector3::UNIT_Z).normalisedCopy();
    }
    RandomGenerator& random = RandomGenerator::shared();
    // Removes the part of a random direction along the normal: with normal (0, 0, 1), (0.6, 0,
    // 0.8) becomes (0.6, 0, 0). The result is not normalised again, so throws differ in speed.
    const auto across = [&normal, &random]() {
        const Ogre::Vector3 v = random.randomDirection();
        return v - normal.dotProduct(v) * normal;
    };
    const auto spin = [&random]() { return random.randomDirection() * (20.0f + 5.0f * random.uniform(0.0f, 1.0f)); };
    Ogre::Vector3 position;
    getPosition(position);
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    // The item made by this call, or null when none was free.
    const auto drop = [&](Player* owner, int kind) -> Item* {
        // getLastItem is read only after createItem reports success; otherwise it could hand back
        // an item from an earlier call.
        return items->createItem(owner, kind, &position, &identity, 0, true) ? items->getLastItem() : nullptr;
    };
    Player* human = session->player;
    Player* shipOwner = session->playerUnit ? session->playerUnit->getOwner() : nullptr;

    // The shower belongs to the session's player, while the later gas and one-in-five drops belong
    // to the owner of the player's ship, which is null without a ship.
    const int shower = UnitRewards::showerCount(getMaximumLife());
    for (int index = 0; index < shower; ++index)
        if (Item* item = drop(human, 12))
        {
            item->setLinearVelocity(20.0f * across());
            item->setAngularVelocity(spin());
        }

    const GoalManager* goals = Singleton<GoalManager>::instance;
    if (unitType == 25)
    {
        const LightColumns* columns = goals ? goals->lightColumns : nullptr;
        const uint64_t calls = columns ? std::min<uint64_t>(columns->bossCalls, 1000) : 0;
        // The bound is inclusive: 0 calls still give one item and 3 calls give four. The cap of
        // 1000 keeps the loop to 1001 items.
        for (uint64_t index = 0; index <= calls; ++index)
            if (Item* item = drop(human, 11))
                item->setLinearVelocity(60.0f * across());
        return;
    }
    const float gasLimit = goals && goals->mode == 1 ? 420.0f : 600.0f;
    const std::vector<uint32_t>& stamps = items->getLastCreationTimes();
    // A list too short to hold the stamp counts as 0 seconds, which fails the time tests below and
    // withholds those drops.
    const float sinceGas = stamps.size() > 7 ? secondsSince(stamps[7]) : 0.0f;
    const float sinceBonus = stamps.size() > 10 ? secondsSince(stamps[10]) : 0.0f;
    const ScoreManager* score = Singleton<ScoreManager>::instance;
    // This bonus needs a high multiplier stage, a charge of at least 0.8 and ten seconds since the
    // last stamp, all at once.
    if (score && score->multiplierStage >= 2 && score->charge >= 0.8f && sinceBonus >= 10.0f)
    {
        if (Item* item = drop(human, 10))
        {
            item->setLinearVelocity(60.0f * across());
            item->setAngularVelocity(spin());
        }
        return;
    }
    // Once the waiting time is over, the low bit of a random number gives an even chance. A miss
    // falls through to the last draw.
    if (sinceGas >= gasLimit && (random.advance() & 1u) != 0)
    {
        if (Item* item = drop(shipOwner, 5))
            item->setLinearVelocity(60.0f * across());
        return;
    }
    // One chance in five, reached only when neither timed drop was chosen.
    if (random.advance() % 5 == 0)
        if (Item* item = drop(shipOwner, 7))
            item->setLinearVelocity(60.0f * across());
}

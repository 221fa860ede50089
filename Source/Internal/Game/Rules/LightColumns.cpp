/*
 * Lays a bending trail of columns ahead of the player and moves the goal along it each time a
 * bonus is collected or runs out. State 0 is idle, 1 waits for a build and 2 has a trail;
 * setActive asks for a move, and update, on render steps, carries out delayed moves and builds.
 * Points, orientations and totems are parallel vectors, so they must change together and keep the
 * same order. Collected bonuses count down to a boss call, announced by one big column that
 * columnPhase drives: 1 grows, 2 holds, 3 shrinks, 0 is hidden.
 */
#include "Game/Rules/LightColumns.h"

#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Items/Item.h"
#include "Game/World/Items/ItemBonus.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/LevelStructures/Totem.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/MarkerProgram.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// Without a clock every stamp and every elapsed time reads 0.
uint32_t nowMs()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->gameMs : 0;
}

// The unsigned subtraction survives a wrap of the millisecond counter: stamp 0xFFFFFFF0 and now
// 0x10 give 32 ms. A stamp later than the clock would read as a huge time, so stamps must come
// from nowMs.
float secondsSince(uint32_t stamp)
{
    return static_cast<float>(nowMs() - stamp) * 0.001f;
}

// Kind 12, repeating every 0.2 s, markers animated; a program forced to another kind keeps it.
void startBlinking(MarkerProgram* program)
{
    // A value outside 0 to highestKind means that no kind is forced. A program forced to 12 is
    // started too, but at its own forced speed.
    const int forced = program->getForcedKind();
    if (forced >= 0 && forced <= MarkerProgram::highestKind && forced != 12)
        return;
    program->start(0.2f, 12, -1, forced == 12 ? program->getForcedSpeed() : 1);
    program->setAllMarkers(MarkerProgram::stateAnimated);
}

// Points into the hull's own list, so the result must not be kept beyond the hull; null means no
// column or no main hull.
const std::vector<MarkerProgram*>* firstPartMarkers(const Totem* column)
{
    const Component* part = column ? column->getMainHull() : nullptr;
    return part ? &part->getMarkers() : nullptr;
}

Unit* playerUnit()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session ? session->playerUnit : nullptr;
}

// The trail's goal moves only here: the log says why, so that a reader of a run's log (or a
// test driving it) tells a new goal from the world's recentring.
void logNewGoal(const char* why, uint64_t column, const Ogre::Vector3& point)
{
    // The game clock on the line: a run driven from outside measures the enemies the columns'
    // score buys from the first column on in game time, as the placements give it.
    const GameClock* clock = Singleton<GameClock>::instance;
    // snprintf cuts a longer text to fit and still terminates it.
    char line[224];
    std::snprintf(line, sizeof(line),
                  "Light columns: %s; column %llu is the goal, at (%.1f, %.1f, %.1f), game clock %.2f s", why,
                  static_cast<unsigned long long>(column), point.x, point.y, point.z,
                  clock ? clock->gameMs * 0.001 : 0.0);
    logLine(line, 2);
}
} // namespace

LightColumns::LightColumns()
{
    columnPoints.reserve(columnCount);
    columnOrientations.reserve(columnCount);
    columnTotems.reserve(columnCount);
    // Made before the streaks, which take it as their parent: their positions are in its local
    // space, and they move and stretch with it.
    bigColumn = std::make_unique<ModelObject>("lightcolumn.mesh", Ogre::Vector3::UNIT_SCALE, nullptr,
                                              Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    bigColumn->setAlpha(0.0f);
    const SessionManager* session = Singleton<SessionManager>::instance;
    const Ogre::ColourValue prime = session ? session->primeColour : Ogre::ColourValue::White;
    const Ogre::ColourValue half = prime * 0.5f;
    RandomGenerator& random = RandomGenerator::shared();
    for (int index = 0; index < 10; ++index)
    {
        // Drawn z first, then y, then x.
        const float z = random.uniform(-0.8f, 0.8f);
        const float y = random.uniform(0.0f, 0.8f);
        const float x = random.uniform(-0.8f, 0.8f);
        auto streak = std::make_unique<ModelObject>("lightsubcolumn.mesh", Ogre::Vector3(0.05f, 0.4f, 0.05f),
                                                    bigColumn.get(), Ogre::Vector3(x, y, z),
                                                    Ogre::Quaternion::IDENTITY);
        streak->setColours(prime, half, nullptr, true);
        streak->setAlpha(0.0f);
        streaks.push_back(std::move(streak));
    }
    // Runs last because it touches the big column and the streaks; it also draws a new place for
    // each streak.
    reset();
}

LightColumns::~LightColumns()
{
    // The children go before the parent they are attached to.
    streaks.clear();
    bigColumn.reset();
}

void LightColumns::reset()
{
    // State 0 builds nothing by itself: the first setActive reaches advance, which calls restart,
    // and the next update lays the trail.
    state = 0;
    checkStamp = activationStamp = phaseStamp = nowMs();
    pendingAdvance = pickUpFlag = false;
    advancedCount = bossCalls = 0;
    currentIndex = 0;
    bossInterval = pickUpsLeft = firstBossInterval;
    bend = Ogre::Quaternion::IDENTITY;
    currentColumnPoint = Ogre::Vector3::ZERO;
    columnPoints.clear();
    columnOrientations.clear();
    // Only the pointers are dropped here; the totems themselves stay with TotemManager until build
    // removes them.
    columnTotems.clear();
    columnPhase = 0;
    if (bigColumn)
        bigColumn->setAlpha(0.0f);
    for (const auto& streak : streaks)
    {
        streak->setAlpha(0.0f);
        placeStreak(streak.get(), 0.8f);
    }
}

// Takes a place in the big column's local space, where y runs from 0 to 1. A lower yHigh leaves a
// streak more height to climb before it is placed again.
void LightColumns::placeStreak(ModelObject* streak, float yHigh) const
{
    RandomGenerator& random = RandomGenerator::shared();
    const float z = random.uniform(-0.8f, 0.8f);
    const float y = random.uniform(0.0f, yHigh);
    const float x = random.uniform(-0.8f, 0.8f);
    streak->setNodePosition(Ogre::Vector3(x, y, z));
}

Ogre::Quaternion LightColumns::makeBend(const Ogre::Vector3& axis)
{
    Ogre::Vector3 a = axis;
    if (a.length() > 0.0f)
        a.normalise();
    // A quaternion holds half the angle, so the turn is twice bendHalfAngle: a half angle of 0.1
    // would turn by 0.2 radians. The axis has to be of unit length for this, and a zero axis skips
    // the division.
    const float s = std::sin(bendHalfAngle);
    return Ogre::Quaternion(std::cos(bendHalfAngle), a.x * s, a.y * s, a.z * s);
}

// Each leg is the previous one turned by the same bend, so leg i points along forward turned i
// times, and column i carries the same i turns as its orientation. All legs are legLength long.
// The first column has no turn.
void LightColumns::layPath(const Ogre::Vector3& start, const Ogre::Vector3& forward, const Ogre::Quaternion& bend,
                           std::vector<Ogre::Vector3>& points, std::vector<Ogre::Quaternion>& orientations)
{
    points.clear();
    orientations.clear();
    for (int i = 0; i < columnCount; ++i)
    {
        if (i == 0)
        {
            points.push_back(start + forward * legLength);
            orientations.push_back(Ogre::Quaternion::IDENTITY);
            continue;
        }
        // The second column has only one point before it, so its incoming leg is measured from the
        // start.
        const Ogre::Vector3 before = i == 1 ? start : points[static_cast<size_t>(i - 2)];
        Ogre::Vector3 d = points.back() - before;
        if (d.length() > 0.0f)
            d.normalise();
        points.push_back(points.back() + bend * (d * legLength));
        orientations.push_back(bend * orientations.back());
    }
}

// Takes a squared distance and fades linearly in it, not in the distance itself: halfway between
// the two squared limits gives 0.5, and anything at or past the far one gives 0.
float LightColumns::fadeAlpha(float s)
{
    if (s < fadeNearSquared)
        return 1.0f;
    return 1.0f - (std::min(s, fadeFarSquared) - fadeNearSquared) / (fadeFarSquared - fadeNearSquared);
}

Ogre::Vector3 LightColumns::playerPosition() const
{
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    if (const Unit* unit = playerUnit())
        unit->getPosition(position);
    return position;
}

void LightColumns::setActive(bool pickUp)
{
    // No columns yet (a restart waits for its build): nothing to move on.
    if (state == 1)
        return;
    // A second call within the guard time is ignored, so two reports close together move the trail
    // once. Before any column is reached the guard is off; reset has just stamped the time, and
    // the first call would otherwise be refused.
    if (advancedCount != 0 && secondsSince(activationStamp) < activationGuardSeconds)
        return;
    pickUpFlag = pickUp;
    // While a bonus is still found the move waits for the next update; otherwise it happens inside
    // this call.
    const ItemManager* items = Singleton<ItemManager>::instance;
    if (items && items->findNearestItem(bonusItemKind))
        pendingAdvance = true;
    else
        advance();
    activationStamp = nowMs();
}

// Keeps advancedCount and the boss countdown, so the numbering goes on: after three reached
// columns the new trail starts at "4". The old totems stay until build replaces them.
void LightColumns::restart()
{
    currentIndex = 0;
    columnPoints.clear();
    columnOrientations.clear();
    columnTotems.clear();
    state = 1;
}

void LightColumns::advance()
{
    // Past this test there are at least two points and a next column, which the indexing and the n
    // - 2 below rely on.
    if (state == 0 || columnPoints.empty() || currentIndex + 1 >= static_cast<int32_t>(columnPoints.size()))
    {
        restart();
        return;
    }
    // A bonus that ran out moves the goal but does not bring the boss nearer.
    if (pickUpFlag)
        --pickUpsLeft;
    if (pickUpsLeft <= 0)
    {
        // Each round is one pick-up longer: with an interval of 3 the third collected bonus calls
        // the boss, and the next call takes four more. The goal does not move and no new bonus is
        // made, so the trail waits for another setActive.
        ++bossInterval;
        ++bossCalls;
        pickUpsLeft = bossInterval;
        columnPhase = 3;
        phaseStamp = nowMs();
        logLine("Light columns: the trial boss is called; the goal stays at column " +
                    std::to_string(advancedCount + 1),
                2);
        if (GoalManager* goals = Singleton<GoalManager>::instance)
            goals->onEvent(20);
        return;
    }
    // Must come before the index or the vectors move, while currentIndex still names the column
    // just reached.
    markReached(columnTotems[static_cast<size_t>(currentIndex)]);
    ++advancedCount;
    // The first four moves step the index. From the fifth on the index stays and the vectors shift
    // by one instead, so the same index names the next column and the trail ahead never gets
    // shorter.
    if (advancedCount < 5)
        ++currentIndex;
    else
    {
        // The column left furthest behind goes beyond the last one, on a newly bent leg.
        bend = makeBend(RandomGenerator::shared().randomDirection());
        // Continues layPath's rule from the last leg, with a new bend. Slot 0 is overwritten first
        // and then rotated to the end.
        const size_t n = columnPoints.size();
        Ogre::Vector3 d = columnPoints[n - 1] - columnPoints[n - 2];
        if (d.length() > 0.0f)
            d.normalise();
        columnPoints[0] = columnPoints[n - 1] + bend * (d * legLength);
        columnOrientations[0] = bend * columnOrientations[n - 1];
        if (Totem* column = columnTotems[0])
        {
            column->setOrientation(columnOrientations[0]);
            column->setPosition(columnPoints[0] - (columnOrientations[0] * Ogre::Vector3::UNIT_Y) * totemSink);
        }
        // All three must rotate alike, or a totem would be lit and faded for another column's
        // point.
        std::rotate(columnPoints.begin(), columnPoints.begin() + 1, columnPoints.end());
        std::rotate(columnOrientations.begin(), columnOrientations.begin() + 1, columnOrientations.end());
        std::rotate(columnTotems.begin(), columnTotems.begin() + 1, columnTotems.end());
    }
    // Follows the index change because the bonus is placed at the current column.
    createBonusItem();
    // The next collected bonus will call the boss, so the big column rises here. If this bonus
    // runs out instead, the count stays at 1 and the column rises again at the following goal.
    if (pickUpsLeft == 1)
        raiseBigColumn();
    ItemManager* items = Singleton<ItemManager>::instance;
    // Replaces the 100 set by createBonusItem with a growing score: with two columns reached, the
    // third is worth 300.
    if (ItemBonus* bonus = items ? dynamic_cast<ItemBonus*>(items->getLastItem()) : nullptr)
        bonus->timer.score = static_cast<int64_t>(100 * (advancedCount + 1));
    markCurrent(columnTotems[static_cast<size_t>(currentIndex)]);
    logNewGoal(pickUpFlag ? "the bonus was collected" : "the bonus ran out", advancedCount + 1,
               columnPoints[static_cast<size_t>(currentIndex)]);
}

void LightColumns::createBonusItem()
{
    ItemManager* items = Singleton<ItemManager>::instance;
    const SessionManager* session = Singleton<SessionManager>::instance;
    if (!items || columnPoints.empty())
        return;
    const Ogre::Vector3 point = columnPoints[static_cast<size_t>(currentIndex)];
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    // Leaving on failure keeps the last item, which would then be some other one, from being given
    // the score.
    if (!items->createItem(session ? session->player : nullptr, bonusItemKind, &point, &identity, 0, true))
        return;
    if (ItemBonus* bonus = dynamic_cast<ItemBonus*>(items->getLastItem()))
        bonus->timer.score = 100;
}

void LightColumns::build()
{
    TotemManager* totems = Singleton<TotemManager>::instance;
    if (totems)
    {
        // The old columns go before the new ones are made, since this loop would take those too.
        // The totem at index 0 is kept.
        const auto& active = totems->getPool().getActive();
        for (size_t index = 1; index < active.size(); ++index)
            active[index].object->destroyAfter(0.0f);
    }
    columnPoints.clear();
    columnOrientations.clear();
    columnTotems.clear();
    const Unit* unit = playerUnit();
    Ogre::Vector3 p = Ogre::Vector3::ZERO;
    Ogre::Quaternion q = Ogre::Quaternion::IDENTITY;
    if (unit)
    {
        unit->getPosition(p);
        unit->getOrientation(q);
    }
    bend = makeBend(RandomGenerator::shared().randomVector(1.0f));
    // The first leg follows the ship's own Z axis; without a player the trail starts at the origin
    // along world Z.
    layPath(p, q * Ogre::Vector3::UNIT_Z, bend, columnPoints, columnOrientations);
    for (int i = 0; i < columnCount; ++i)
    {
        const Ogre::Vector3& point = columnPoints[static_cast<size_t>(i)];
        const Ogre::Quaternion& orientation = columnOrientations[static_cast<size_t>(i)];
        Totem* column = totems ? totems->createTotem(columnTotemKind, point, orientation) : nullptr;
        // A null is stored as well, so that the totems stay aligned with the points; users of the
        // vector test for it.
        columnTotems.push_back(column);
        if (!column)
            continue;
        // The totem is sunk along its own up axis, so its position differs from the stored point.
        // The advance step repeats this for a moved column.
        column->setPosition(point - (orientation * Ogre::Vector3::UNIT_Y) * totemSink);
        column->setAlpha(fadeAlpha(point.squaredDistance(p)));
        if (const std::vector<MarkerProgram*>* markers = firstPartMarkers(column); markers && !markers->empty())
            markers->front()->setAllMarkers(MarkerProgram::stateOn);
    }
    // After the loop, so that the current column's lights replace the plain state set above.
    markCurrent(columnTotems[static_cast<size_t>(currentIndex)]);
    createBonusItem();
    state = 2;
    if (pickUpsLeft == 1)
        raiseBigColumn();
    logNewGoal("the trail is laid ahead of the ship", advancedCount + 1,
               columnPoints[static_cast<size_t>(currentIndex)]);
}

namespace
{
// Every marker program of every part of the element, the main hull's first one marked.
template <typename Visit>
void forEachMarkerProgram(Element& element, Visit visit)
{
    // The flag is true only for program 0 of hull 0; if that hull is null, no program gets it.
    const int hulls = element.getHullCount();
    for (int h = 0; h < hulls; ++h)
        if (const Component* part = element.getHull(h))
        {
            const std::vector<MarkerProgram*>& programs = part->getMarkers();
            for (size_t index = 0; index < programs.size(); ++index)
                visit(programs[index], h == 0 && index == 0);
        }
}
} // namespace

// The mirror image of lightAsReached: here the first program blinks and the others are steadily
// on, there the first is on and the others blink. Each sets every program, so a column can change
// between the two looks.
void LightColumns::lightAsCurrent(Element& column)
{
    column.setLinkIterations(0, -1);
    column.setLinkIterations(1, -1);
    forEachMarkerProgram(column, [](MarkerProgram* program, bool first) {
        if (first)
            startBlinking(program);
        else
            program->setAllMarkers(MarkerProgram::stateOn);
    });
}

void LightColumns::lightAsReached(Element& column)
{
    column.setLinkIterations(0, 0);
    column.setLinkIterations(1, 0);
    forEachMarkerProgram(column, [](MarkerProgram* program, bool first) {
        if (first)
            program->setAllMarkers(MarkerProgram::stateOn);
        else
            startBlinking(program);
    });
}

void LightColumns::markCurrent(Totem* column) const
{
    if (!column)
        return;
    lightAsCurrent(*column);
    // Shows advancedCount + 1, so the count must be raised before the new column is marked.
    if (Prompter* prompter = column->getPrompter())
        prompter->setText(0.0f, -1.0f, std::to_string(advancedCount + 1), true, 0.5f);
}

void LightColumns::markReached(Totem* column) const
{
    if (!column)
        return;
    lightAsReached(*column);
    if (Prompter* prompter = column->getPrompter())
        prompter->fadeOut();
}

void LightColumns::raiseBigColumn()
{
    Totem* column = currentIndex >= 0 && currentIndex < static_cast<int32_t>(columnTotems.size())
                        ? columnTotems[static_cast<size_t>(currentIndex)]
                        : nullptr;
    // Takes the totem's own, sunk position rather than the column point. Without a totem the phase
    // still starts, with the big column where it last stood.
    if (column && bigColumn)
    {
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
        column->getPosition(position);
        column->getOrientation(orientation);
        bigColumn->setNodePosition(position);
        bigColumn->setNodeOrientation(orientation);
    }
    columnPhase = 1;
    phaseStamp = nowMs();
}

void LightColumns::animateBigColumn()
{
    if (!bigColumn)
        return;
    // Growing takes 3 s and shrinking 1 s. The ease is fast at first and slow at the end: c = 0.5
    // gives e = 0.9375, so a growing column is already about 750 of its 800 high.
    const float duration = columnPhase == 1 ? 3.0f : 1.0f;
    const float c = std::min(1.0f, secondsSince(phaseStamp) / duration);
    const float e = 1.0f - std::pow(1.0f - c, 4.0f);
    float weight = 1.0f;
    if (columnPhase == 1)
    {
        bigColumn->setScale(Ogre::Vector3(0.1f + 19.9f * e, 1.0f + 799.0f * e, 0.1f + 19.9f * e), false);
        bigColumn->setAlpha(0.5f * e);
        weight = c;
        if (c >= 1.0f)
        {
            columnPhase = 2;
            phaseStamp = nowMs();
        }
    }
    else if (columnPhase == 3)
    {
        // Starts from the full size that phase 1 ends at and runs back to the starting one.
        bigColumn->setScale(Ogre::Vector3(20.0f - 19.9f * e, 800.0f - 799.0f * e, 20.0f - 19.9f * e), false);
        bigColumn->setAlpha(0.5f * (1.0f - e));
        weight = 1.0f - c;
        if (c >= 1.0f)
        {
            columnPhase = 0;
            phaseStamp = nowMs();
        }
    }
    const GameClock* clock = Singleton<GameClock>::instance;
    // One local unit per game second, so a streak's speed in the world grows with the column's
    // height; without a clock the streaks stand still.
    const float rise = clock ? clock->renderStepSeconds * clock->timeScale : 0.0f;
    for (const auto& streak : streaks)
    {
        Ogre::Vector3 local = streak->getNodePosition();
        local.y += rise;
        if (local.y >= 1.0f)
        {
            // A streak that reaches the top starts again in the lower half, where it has room to
            // climb.
            placeStreak(streak.get(), 0.5f);
            local = streak->getNodePosition();
        }
        local.y = std::clamp(local.y, 0.0f, 1.0f);
        streak->setNodePosition(local);
        // Fades from 0.1 at the foot to 0 at the top, so the jump back down starts from an
        // invisible streak. The weight brings the streaks in and out with the column.
        streak->setAlpha((0.1f - 0.1f * local.y) * weight);
    }
}

void LightColumns::fadeAndCheckTimer()
{
    const Ogre::Vector3 player = playerPosition();
    // The fade runs on each call, while the timer test below waits for its interval.
    for (size_t i = 0; i < columnPoints.size() && i < columnTotems.size(); ++i)
        if (Totem* column = columnTotems[i])
            column->setAlpha(fadeAlpha(columnPoints[i].squaredDistance(player)));
    if (secondsSince(checkStamp) < timerCheckSeconds)
        return;
    checkStamp = nowMs();
    const ItemManager* items = Singleton<ItemManager>::instance;
    ItemBonus* bonus = items ? dynamic_cast<ItemBonus*>(items->findNearestItem(bonusItemKind)) : nullptr;
    if (!bonus || bonus->timer.armed)
        return;
    Ogre::Vector3 position;
    bonus->getPosition(position);
    // The first bonus starts its countdown wherever the player is; later ones wait until the
    // player comes near. The armed test above keeps a running countdown from being started afresh.
    if (advancedCount == 0 || position.squaredDistance(player) <= approachSquared)
        bonus->timer.restart(bonusSeconds);
}

void LightColumns::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && !clock->renderStep)
        return;
    if (columnPhase != 0)
        animateBigColumn();
    // Before the build, so that a move that ends in restart gets its new trail in this same
    // update.
    if (pendingAdvance)
    {
        advance();
        pendingAdvance = false;
    }
    if (state == 1)
        build();
    fadeAndCheckTimer();

    // Looked up only now, because the steps above may have made a new bonus. A living bonus is
    // aimed at first, then the player if there is no trail, then the boss point while a unit of
    // type 25 exists, and last the current column.
    const ItemManager* items = Singleton<ItemManager>::instance;
    const Item* bonus = items ? items->findNearestItem(bonusItemKind) : nullptr;
    const UnitManager* units = Singleton<UnitManager>::instance;
    if (bonus && bonus->getLife() != 0.0f)
        bonus->getPosition(currentColumnPoint);
    else if (columnPoints.empty())
        // No columns: the guidance aims at the player itself.
        currentColumnPoint = playerPosition();
    else if (units && units->findUnitOfType(25))
        currentColumnPoint = getBossSpawnPoint();
    else
        currentColumnPoint = columnPoints[static_cast<size_t>(currentIndex)];
}

// Halfway between the current column and the next: points at z 100 and 300 give 200. At the last
// column it is that column's point, and with no columns the last aimed point.
Ogre::Vector3 LightColumns::getBossSpawnPoint() const
{
    const size_t k = static_cast<size_t>(std::max(currentIndex, 0));
    if (k + 1 >= columnPoints.size())
        return k < columnPoints.size() ? columnPoints[k] : currentColumnPoint;
    return (columnPoints[k] + columnPoints[k + 1]) * 0.5f;
}

// Moves the stored points with the world; the bend and orientations are pure rotations and need no
// change. The streaks follow their parent, and the totems are not moved here.
void LightColumns::shiftPositions(const Ogre::Vector3& offset)
{
    for (Ogre::Vector3& point : columnPoints)
        point += offset;
    currentColumnPoint += offset;
    if (bigColumn)
        bigColumn->translate(offset);
}

// The boss trial and versus: their players and scene in the session's two colours, the two
// start totems of versus (one of them lifted by the lowest bit of a random value) with the
// players beside them, and how a run of each ends.

#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudArmourLine.h"
#include "Game/Presentation/HudCockpit.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Presentation/HudSpiritModel.h"
#include "GameEngine/Scene/Prompter.h"
#include "Game/Presentation/SharedColour.h"
#include "Game/Rules/ColourScaling.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Play/Modes/VersusGameMode.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/Units/Players/Player.h"
#include "Game/World/Elements/Element.h"
#include "Game/World/LevelStructures/Totem.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/RouteAnimator.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreViewport.h>

#include "Internal/Game/States/GameModeTestSupport.h"
#include "Internal/Game/Units/DrawnOnTop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
Ogre::ColourValue colourOf(const Player* player)
{
    return Ogre::ColourValue(player->colour[0], player->colour[1], player->colour[2], player->colour[3]);
}

Ogre::Vector3 positionOf(Element* element)
{
    Ogre::Vector3 position;
    element->getPosition(position);
    return position;
}

// The active totems of the versus start kind, in the order they were placed.
std::vector<Element*> startTotems()
{
    std::vector<Element*> found;
    for (const auto& entry : Singleton<TotemManager>::instance->getPool().getActive())
        if (entry.typeId == VersusGameMode::startTotemKind)
            found.push_back(entry.object);
    return found;
}

class TwoColourGameModeTest : public GameModeTest
{
protected:
    void SetUp() override
    {
        GameModeTest::SetUp();
        session = Singleton<SessionManager>::instance;
        first = session->firstColour;
        second = session->secondColour;
        session->firstColour = Ogre::ColourValue(0.9f, 0.3f, 0.1f, 1.0f);
        session->secondColour = Ogre::ColourValue(0.1f, 0.4f, 0.9f, 1.0f);
    }
    void TearDown() override
    {
        GameModeTest::TearDown();
        session->firstColour = first;
        session->secondColour = second;
    }

    SessionManager* session = nullptr;
    Ogre::ColourValue first;
    Ogre::ColourValue second;
};
} // namespace

TEST_F(TwoColourGameModeTest, PlayersAndSceneTakeTheSessionColours)
{
    for (int modeId : {30, 31})
    {
        SCOPED_TRACE(modeId);
        ASSERT_TRUE(enter(modeId));
        ASSERT_NE(session->player, nullptr);
        ASSERT_NE(session->adversaryPlayer, nullptr);
        EXPECT_EQ(colourOf(session->player), session->firstColour);
        EXPECT_EQ(colourOf(session->adversaryPlayer), session->secondColour);
        EXPECT_NE(session->playerUnit, nullptr);
        EXPECT_EQ(Singleton<SharedColour>::instance->colour, session->firstColour);
        Ogre::ColourValue fog = session->firstColour;
        scaleColourToBrightness(fog, 0.175f);
        const Scene* scene = Singleton<GraphicsManager>::instance->getCurrentScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->fogColour, fog);
        // The fog lets the arena be seen: a thing as far off as the fog's end (1000 units) keeps
        // three quarters of its colour or more (exponential-squared: exp(-(density x distance)^2)),
        // and one 2000 units off is mostly fog. At density 1 everything past 2 units was fog.
        EXPECT_EQ(scene->fogMode, 2);
        EXPECT_EQ(scene->fogEnd, 1000.0f);
        const auto clearAt = [&](float distance) {
            return std::exp(-std::pow(scene->fogDensity * distance, 2.0f));
        };
        EXPECT_GE(clearAt(scene->fogEnd), 0.75f) << "density " << scene->fogDensity;
        EXPECT_LE(clearAt(2.0f * scene->fogEnd), 0.5f) << "density " << scene->fogDensity;
        const Ogre::ColourValue half(session->firstColour.r * 0.5f, session->firstColour.g * 0.5f,
                                     session->firstColour.b * 0.5f, session->firstColour.a);
        for (const RouteAnimator::Marker& marker : Singleton<GraphicsManager>::instance->routeAnimator->markers)
        {
            EXPECT_EQ(marker.colour, session->firstColour);
            EXPECT_EQ(marker.secondColour, half);
        }
        if (modeId == 31)
        {
            ASSERT_NE(session->secondHumanPlayer, nullptr);
            EXPECT_EQ(colourOf(session->secondHumanPlayer), session->secondColour);
            ASSERT_NE(session->secondPlayerUnit, nullptr);
            EXPECT_EQ(scene->cameraRigs.size(), 2u);
        }
        enter(1);
    }
}

TEST(VersusStartTotemTest, TheLowestBitLiftsOneOfTheTwo)
{
    const Ogre::Vector3 lift(0.0f, VersusGameMode::totemLift, 0.0f);
    struct Case
    {
        uint32_t word;
        bool secondLifted;
    };
    for (const Case& c : {Case{0u, false}, Case{1u, true}, Case{2u, false}, Case{0xFFFFFFFFu, true}})
    {
        Ogre::Vector3 firstOffset;
        Ogre::Vector3 secondOffset;
        VersusGameMode::startTotemOffsets(c.word, firstOffset, secondOffset);
        EXPECT_EQ(firstOffset, c.secondLifted ? Ogre::Vector3::ZERO : lift) << c.word;
        EXPECT_EQ(secondOffset, c.secondLifted ? lift : Ogre::Vector3::ZERO) << c.word;
    }
    // Over many draws of the game's generator both are lifted about equally often.
    RandomGenerator random(12345u, 67890u, 13579u);
    int secondLifted = 0;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i)
    {
        Ogre::Vector3 firstOffset;
        Ogre::Vector3 secondOffset;
        VersusGameMode::startTotemOffsets(random.advance(), firstOffset, secondOffset);
        ASSERT_NE(firstOffset == lift, secondOffset == lift);
        secondLifted += secondOffset == lift ? 1 : 0;
    }
    EXPECT_NEAR(secondLifted, draws / 2, draws / 10);
}

TEST_F(TwoColourGameModeTest, VersusStartTotemsStandAtTheirRecords)
{
    ASSERT_TRUE(enter(31));
    const GoalManager* goals = Singleton<GoalManager>::instance;
    const std::vector<MissionRecord>& records = goals->missionManager.records;
    ASSERT_GE(records.size(), 3u);
    const std::vector<Element*> placed = startTotems();
    ASSERT_EQ(placed.size(), 2u);
    const Ogre::Vector3 offsetA = positionOf(placed[0]) - records[1].worldPosition;
    const Ogre::Vector3 offsetB = positionOf(placed[1]) - records[2].worldPosition;
    const Ogre::Vector3 lift(0.0f, VersusGameMode::totemLift, 0.0f);
    EXPECT_TRUE((offsetA.positionEquals(lift) && offsetB.positionEquals(Ogre::Vector3::ZERO)) ||
                (offsetB.positionEquals(lift) && offsetA.positionEquals(Ogre::Vector3::ZERO)))
        << offsetA << " " << offsetB;
}

TEST_F(TwoColourGameModeTest, VersusTotemsFallBackToThePlayerStartWithoutTheirRecords)
{
    ASSERT_TRUE(enter(31));
    auto* versus = mode<VersusGameMode>();
    ASSERT_NE(versus, nullptr);
    GoalManager* goals = Singleton<GoalManager>::instance;
    goals->missionManager.records.resize(1);
    const size_t before = startTotems().size();
    versus->loadPlanets();
    const std::vector<Element*> placed = startTotems();
    ASSERT_EQ(placed.size(), before + 2);
    for (size_t i = before; i < placed.size(); ++i)
    {
        const Ogre::Vector3 offset = positionOf(placed[i]) - goals->playerStartPosition;
        EXPECT_TRUE(offset.positionEquals(Ogre::Vector3::ZERO) ||
                    offset.positionEquals(Ogre::Vector3(0.0f, VersusGameMode::totemLift, 0.0f)))
            << offset;
    }
}

TEST_F(TwoColourGameModeTest, VersusPlayersStartBesideTheirTotems)
{
    ASSERT_TRUE(enter(31));
    const GoalManager* goals = Singleton<GoalManager>::instance;
    const std::vector<Element*> placed = startTotems();
    ASSERT_EQ(placed.size(), 2u);
    const Unit* ships[] = {session->playerUnit, session->secondPlayerUnit};
    const Ogre::Vector3 starts[] = {goals->playerStartPosition, goals->secondPlayerStartPosition};
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        Totem* stone = placed[i]->asTotem();
        ASSERT_NE(stone, nullptr);
        ASSERT_NE(ships[i], nullptr);
        // The ship stands at the stone's sacred position: its offset at the stone's scale, well
        // clear of the stone (the offset reaches past the stone's size).
        const Ogre::Vector3 sacred = stone->getScale() * stone->getSacredPositionOffset();
        EXPECT_TRUE(starts[i].positionEquals(positionOf(stone) + sacred, 0.01f)) << starts[i];
        Ogre::Vector3 ship;
        ships[i]->getPosition(ship);
        EXPECT_TRUE(ship.positionEquals(starts[i], 0.01f)) << ship;
        EXPECT_GT(sacred.length(), 2.0f * stone->getLargestScale());
    }
}

// Each player's half of the window shows that player's pointer to its opponent: under its ship in
// the lower half of its own view, drawn over whatever lies in front (the ships face each other,
// so without that the own hull hides it), and never swung in front of its camera.
TEST_F(TwoColourGameModeTest, EachVersusPlayerSeesItsFoePointerInItsOwnHalf)
{
    ASSERT_TRUE(enter(31));
    const Scene* scene = Singleton<GraphicsManager>::instance->getCurrentScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->cameraRigs.size(), 2u);
    UnitHuman* ships[] = {dynamic_cast<UnitHuman*>(session->playerUnit),
                          dynamic_cast<UnitHuman*>(session->secondPlayerUnit)};
    Player* pilots[] = {session->player, session->secondHumanPlayer};
    ASSERT_TRUE(ships[0] && ships[1]);
    const auto pointerOf = [](const UnitHuman* ship) {
        return ship->getFoePiece(ship->isFoePieceACurrent() ? 0 : 1);
    };
    ASSERT_TRUE(runUntil([&] {
        return pointerOf(ships[0])->getAlpha() == 1.0f && pointerOf(ships[1])->getAlpha() == 1.0f;
    }));
    ASSERT_TRUE(renderPass());
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(ships[i]->getFoe(ships[i]->isFoePieceACurrent() ? 0 : 1), ships[1 - i]);
        const CameraRig* rig = scene->cameraRigs[i];
        ASSERT_EQ(pilots[i]->asHumanPlayer()->getCameraRig(), rig);
        ASSERT_NE(rig->viewport, nullptr);
        EXPECT_FLOAT_EQ(rig->viewport->getLeft(), 0.5f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(rig->viewport->getWidth(), 0.5f);

        const ModelObject& pointer = *pointerOf(ships[i]);
        const CameraHandler& camera = *rig->getCurrentHandler();
        // The pointer's place in the camera's axes (forward +Z, up +Y, right -X), then on the
        // rig's viewport from -1 to 1 either way.
        const Ogre::Vector3 local = camera.orientation.Inverse() * (pointer.getNodePosition() - camera.position);
        EXPECT_GT(local.z, 3.0f);
        const float tangentY = std::tan(0.5f * rig->mount->getFieldOfView());
        const float tangentX = tangentY * rig->mount->getAspectRatio();
        const float across = -local.x / local.z / tangentX;
        const float up = local.y / local.z / tangentY;
        EXPECT_LT(std::fabs(across), 0.5f) << across;
        EXPECT_LT(up, 0.0f);
        EXPECT_GT(up, -0.8f);

        expectDrawnOnTop(pointer, *ships[i]->getMainHull());
    }
}

// Each half of the versus screen shows its own ship's armour and boost from the start, on its own
// camera: the versus ships carry no armour pieces, so their hulls' life stands for the armour, and
// a hit on one ship or a boost spent shows in its half only.
TEST_F(TwoColourGameModeTest, EachVersusHalfShowsItsOwnShipsArmourAndBoost)
{
    ASSERT_TRUE(enter(31));
    const Scene* scene = Singleton<GraphicsManager>::instance->getCurrentScene();
    ASSERT_EQ(scene->cameraRigs.size(), 2u);
    const HudManager* hud = Singleton<HudManager>::instance;
    HudArmourLine* lines[] = {hud->getArmourLine(), hud->getSecondArmourLine()};
    ASSERT_TRUE(lines[0] && lines[1]);
    UnitHuman* ships[] = {dynamic_cast<UnitHuman*>(session->playerUnit),
                          dynamic_cast<UnitHuman*>(session->secondPlayerUnit)};
    ASSERT_TRUE(ships[0] && ships[1]);
    const auto shown = [&](size_t i) { return lines[i]->getShownText().asUTF8(); };
    ASSERT_TRUE(runUntil([&] { return !shown(0).empty() && !shown(1).empty(); }));
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(ships[i]->armourMaximum, 0u);
        EXPECT_EQ(shown(i), "Armour  100 %    Boost  [#####]");
        // Hung on its own player's camera.
        const ModelObject* anchor = scene->cameraRigs[i]->mount->anchors[HudManager::axisNode - 1];
        EXPECT_EQ(lines[i]->getTextCarrier()->getParent(), anchor);
    }
    // No "NO ARMOUR" warning over the first half: the hull is the versus ships' armour.
    const HudSpiritModel* spirit = hud->getCockpit()->spiritModel;
    ASSERT_NE(spirit, nullptr);
    EXPECT_TRUE(spirit->warningText->getPendingText().asUTF8().empty()) << spirit->warningText->getPendingText();
    // Half the second hull's life gone (its healer mends a little from then on).
    ships[1]->setLife(0.5f * ships[1]->getMaximumLife());
    ASSERT_TRUE(runUntil([&] { return shown(1) != "Armour  100 %    Boost  [#####]"; }));
    const std::string hit = shown(1);
    ASSERT_EQ(hit.rfind("Armour  ", 0), 0u) << hit;
    const int percent = std::atoi(hit.c_str() + 8);
    EXPECT_GE(percent, 50) << hit;
    EXPECT_LE(percent, 60) << hit;
    EXPECT_EQ(shown(0), "Armour  100 %    Boost  [#####]");
}

// The status line's text: armour pieces when the ship has any, otherwise its hull's life, then
// the boost's charge in five steps.
TEST(HudArmourLineText, ShowsArmourOrHullAndTheBoostsCharge)
{
    struct Case
    {
        unsigned count;
        unsigned maximum;
        float life;
        float boost;
        const char* text;
    };
    const Case cases[] = {{2, 4, 40.0f, 1.0f, "Armour  [#][#][ ][ ]    Boost  [#####]"},
                          {0, 0, 100.0f, 0.0f, "Armour  100 %    Boost  [     ]"},
                          {0, 0, 0.4f, 0.59f, "Armour  1 %    Boost  [##   ]"},
                          {0, 0, 0.0f, 0.6f, "Armour  0 %    Boost  [###  ]"},
                          {0, 0, 250.0f, 7.0f, "Armour  100 %    Boost  [#####]"}};
    for (const Case& c : cases)
        EXPECT_EQ(HudArmourLine::statusText("Armour", c.count, c.maximum, c.life, 100.0f, "Boost", c.boost).asUTF8(),
                  c.text);
}

// The boss trial ends when the ship dies and when the trial boss dies: once the presentation that
// follows has closed the stage, the goal manager hands the run to the title (sub-state 1, state
// 18), not to an end rule the mode lacks.
TEST_F(TwoColourGameModeTest, ABossTrialEndsAtTheTitle)
{
    for (const bool bossDies : {false, true})
    {
        SCOPED_TRACE(bossDies ? "the trial boss dies" : "the ship dies");
        ASSERT_TRUE(enter(30));
        for (int i = 0; i < 5; ++i)
            pass();
        GoalManager* goals = Singleton<GoalManager>::instance;
        goals->events.clear();
        if (bossDies)
        {
            // What the trial boss's death reports (the unit tests follow a death to this handler).
            goals->onTrialBossDefeated();
        }
        else
        {
            ASSERT_NE(session->playerUnit, nullptr);
            session->playerUnit->destroy(true);
        }
        ASSERT_TRUE(runUntil([&] { return game->requestedStateId == 18; }));
        EXPECT_EQ(goals->subState, 1);
        // The goal manager's rule for the closed stage (its event 29) ends the run, once, not the
        // presenter.
        EXPECT_EQ(std::count(goals->events.begin(), goals->events.end(), 29), 1);
        EXPECT_TRUE(runUntil([&] { return game->currentStateId == 18; }));
    }
}

// A versus round won gives control back with both ships at their starts; the fourth round won by
// one side shows the winner screen (sub-state 2) and leaves for the title.
TEST_F(TwoColourGameModeTest, VersusRoundsEndInTheWinnerScreen)
{
    ASSERT_TRUE(enter(31));
    for (int i = 0; i < 5; ++i)
        pass();
    GoalManager* goals = Singleton<GoalManager>::instance;
    for (uint32_t round = 1; round <= 4; ++round)
    {
        SCOPED_TRACE(round);
        Unit* loser = session->secondPlayerUnit;
        ASSERT_NE(loser, nullptr);
        // The first player's ship wanders off before the round is lost.
        session->playerUnit->setPosition(goals->playerStartPosition + Ogre::Vector3(100.0f, 0.0f, 0.0f));
        loser->destroy(true);
        pass();
        EXPECT_EQ(goals->versusRoundsA, round);
        EXPECT_EQ(goals->versusRoundsB, 0u);
        if (round < 4)
        {
            // The round's closing (a flash, then a fade to black) hands control back.
            ASSERT_TRUE(runUntil([] {
                const EventPresenter* presenter = Singleton<EventPresenter>::instance;
                return presenter && presenter->isIdle() && presenter->lastKind == 19;
            }));
            EXPECT_EQ(goals->subState, 0);
            EXPECT_EQ(game->requestedStateId, 31);
            // Control is back: the loser flies again, both ships at their starts.
            EXPECT_GT(session->secondPlayerUnit->getLife(), 0.0f);
            const std::pair<Unit*, Ogre::Vector3> starts[] = {
                {session->playerUnit, goals->playerStartPosition},
                {session->secondPlayerUnit, goals->secondPlayerStartPosition}};
            for (const auto& [ship, start] : starts)
            {
                Ogre::Vector3 position;
                ship->getPosition(position);
                EXPECT_TRUE(position.positionEquals(start, 0.01f)) << position << " " << start;
            }
        }
    }
    // The match's closing ends in the winner screen.
    EXPECT_TRUE(runUntil([&] { return goals->subState == 2; }));
    EXPECT_TRUE(runUntil([&] { return game->currentStateId == 18; }));
}

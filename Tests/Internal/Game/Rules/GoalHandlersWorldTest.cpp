// Goal handlers that act on world objects: the souls counter shown on the shrines and the HUD, the
// armour refilled when control comes back after a presentation, and what the goal events, items
// and the floating-origin shift change in the HUD cockpit's pieces.

#include "Game/Presentation/HudBonusRings.h"
#include "Game/Presentation/HudCockpit.h"
#include "Game/Presentation/HudCompassArrows.h"
#include "Game/Presentation/HudOrbitDisplay.h"
#include "Game/Presentation/HudSpiritModel.h"
#include "Game/Rules/GoalManager.h"
#include "Game/World/Items/ItemMarker.h"
#include "Game/World/Items/ItemMessage.h"
#include "GameEngine/Scene/ModelObject.h"
#include "Game/World/Elements/GlyphNumeral.h"
#include "Game/World/Landmarks/Shrine.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "GameEngine/Scene/Prompter.h"

#include "Internal/Game/Presentation/HudTestSupport.h"
#include "Internal/Game/World/ItemTestSupport.h"

namespace
{
class GoalHandlersWorldTest : public ItemWorldTest
{
protected:
    void TearDown() override
    {
        Singleton<ShrineManager>::instance->clear();
        ItemWorldTest::TearDown();
    }
};
} // namespace

TEST_F(GoalHandlersWorldTest, TheSoulsCounterShowsOnTheShrinesAndTheHud)
{
    Shrine* shrine = Singleton<ShrineManager>::instance->createShrine(0, Ogre::Vector3(0.0f, 0.0f, 500.0f),
                                                                      Ogre::Quaternion::IDENTITY);
    ASSERT_NE(shrine, nullptr);
    ASSERT_NE(shrine->getPrompter(), nullptr);
    hud->createSecondPrompter("Koine", "Glow", HudManager::panelNode, Ogre::Vector3(-4.7f, 2.1f, 3.0f), 0.5f,
                              Ogre::ColourValue::White);
    ASSERT_NE(hud->getSidePrompter(), nullptr);
    struct Case
    {
        int code;
        int souls;
        int hudSouls; // the count the HUD's second prompter shows afterwards
    };
    // Collected and gained souls show on both; a spent one only on the shrines; spending at 0
    // keeps 0 and still shows it.
    const Case cases[] = {{2004, 1, 1}, {2006, 2, 2}, {2005, 1, 2}, {2005, 0, 2}, {2005, 0, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.code) + " to " + std::to_string(c.souls));
        goals->onEvent(c.code);
        EXPECT_EQ(goals->CurrentSoulsCounter, c.souls);
        EXPECT_EQ(shrine->getPrompter()->getShownText(), Ogre::UTFString(toGlyphNumeral(c.souls)));
        EXPECT_EQ(hud->getSidePrompter()->getShownText(), Ogre::UTFString(toGlyphNumeral(c.hudSouls)));
    }
}

TEST_F(GoalHandlersWorldTest, ControlBackAfterAPresentationRefillsTheArmour)
{
    struct Case
    {
        int maximum;
        bool invulnerable;
    };
    // A ship without armour pieces gets no time of invulnerability either.
    for (const Case& c : {Case{3, true}, Case{0, false}})
    {
        SCOPED_TRACE(c.maximum);
        unit->stopInvulnerability();
        unit->armourMaximum = c.maximum;
        unit->armourCount = 1;
        goals->onEvent(18);
        EXPECT_EQ(unit->armourCount, c.maximum);
        EXPECT_EQ(unit->isInvulnerable(), c.invulnerable);
    }
}

TEST_F(GoalHandlersWorldTest, PickUpsHangGasBottlesAndAddOnsOnTheShipOnce)
{
    const size_t before = items->getPool().getActive().size();
    goals->onEvent(2010);
    ASSERT_EQ(unit->getGasBottles().size(), 2u);
    goals->onEvent(2016);
    ASSERT_EQ(unit->getAddOns().size(), 2u);
    EXPECT_EQ(unit->getAddOnMarks().size(), 2u);
    EXPECT_EQ(items->getPool().getActive().size(), before + 4);
    // A second pick-up of either only flashes what the ship carries: no new items.
    goals->onEvent(2010);
    goals->onEvent(2016);
    EXPECT_EQ(unit->getGasBottles().size(), 2u);
    EXPECT_EQ(unit->getAddOns().size(), 2u);
    EXPECT_EQ(items->getPool().getActive().size(), before + 4);
}

TEST_F(GoalHandlersWorldTest, AnArmourPickUpAddsOnePiece)
{
    unit->armourMaximum = 3;
    unit->armourCount = 1;
    goals->onEvent(2007);
    EXPECT_EQ(unit->armourCount, 2u);
}

TEST_F(GoalHandlersWorldTest, GoalEventsItemsAndTheShiftReachTheCockpitPieces)
{
    hud->createCockpit("Latin", "Glow", HudManager::axisNode, HudManager::panelNode, Ogre::Vector3(-3, 1, 3),
                       Ogre::Vector3(-2, 0, 3), Ogre::Vector3(0, 2, 3), 0.1f, Ogre::ColourValue::White, true);
    HudCockpit* cockpit = hud->getCockpit();
    ASSERT_NE(cockpit, nullptr);
    HudBonusRings* rings = cockpit->bonusRings;
    HudCompassArrows* arrows = cockpit->compassArrows;
    HudOrbitDisplay* orbit = cockpit->orbitDisplay;
    HudSpiritModel* spirit = cockpit->spiritModel;
    ASSERT_TRUE(rings && arrows && orbit && spirit);

    // Collections flash the bonus rings: markers, thisauroi and bonuses in the rings' own kind,
    // the extra bonuses and the key in theirs.
    const std::pair<int, int> flashes[] = {{2000, rings->baseKind}, {2008, rings->baseKind}, {2011, 10},
                                           {2012, 12},           {2013, 11},              {2014, 13}};
    for (const auto& [code, kind] : flashes)
    {
        SCOPED_TRACE(code);
        rings->flashProgress = 1.0f;
        goals->onEvent(code);
        EXPECT_EQ(rings->flashKind, kind);
        EXPECT_EQ(rings->flashProgress, 0.0f);
    }

    // A boss fight or the trial boss starts the warning and the boss arrow's blinking; a level
    // entered or a boss defeated fades the arrow; a defeated boss also lifts the orbits.
    struct BossCase
    {
        int code;
        float weight;
        bool warning;
        float boost;
    };
    const BossCase bossCases[] = {{20, 0.0f, true, 0.0f},    {35, 0.5f, false, 0.0f}, {23, 0.0f, true, 0.0f},
                                  {1001, 0.5f, false, 1.0f}, {27, 0.0f, true, 0.0f},  {21, 0.5f, false, 0.0f}};
    for (const BossCase& c : bossCases)
    {
        SCOPED_TRACE(c.code);
        orbit->reset();
        arrows->bossArrowWeight = 0.75f;
        goals->onEvent(c.code);
        EXPECT_EQ(arrows->bossArrowWeight, c.weight);
        EXPECT_EQ(orbit->warningProgress, c.warning ? 0.0f : 1.0f);
        EXPECT_EQ(orbit->warningBoost, c.boost);
    }

    // Control back after a presentation: the spirit shows the refilled armour.
    unit->armourMaximum = 4;
    goals->onEvent(18);
    EXPECT_EQ(spirit->state, 1);
    hud->setFrontPanelAlpha(0.5f);
    EXPECT_EQ(spirit->frontPanel->getAlpha(), 0.5f);

    // The stage presentation resets the cockpit (the front panel hidden too) and keeps only the
    // orbit display running; the next aiming step shows the front panel again.
    goals->onEvent(16);
    EXPECT_FALSE(hud->cockpitActive);
    EXPECT_FALSE(hud->hitAxisActive);
    EXPECT_EQ(spirit->state, 0);
    EXPECT_EQ(arrows->bossArrowWeight, 1.0f);
    EXPECT_EQ(spirit->frontPanel->getAlpha(), 0.0f);
    hud->setFrontPanelAlpha(0.5f);
    EXPECT_EQ(spirit->frontPanel->getAlpha(), 0.5f);

    // A marker that leads to a limbus area sets off the spirit's sparks.
    auto* areas = Singleton<AreaCatalogue>::instance;
    areas->areas = {{Ogre::ColourValue::Red, false, ""}, {Ogre::ColourValue::Blue, true, ""}};
    ItemMarker* marker = make<ItemMarker>(1);
    ASSERT_NE(marker, nullptr);
    marker->setTargetArea(1, true);
    touch(*marker, *unit);
    EXPECT_EQ(spirit->sparkProgress, -1.0f);

    // A message item pulses the geodome and points it at itself while its text shows.
    ASSERT_TRUE(items->createMessageItem(4137, player.get(), Ogre::Vector3(10, 0, 0), Ogre::Quaternion::IDENTITY));
    auto* message = dynamic_cast<ItemMessage*>(items->getLastItem());
    ASSERT_NE(message, nullptr);
    touch(*message, *unit);
    EXPECT_TRUE(orbit->pulseActive);
    EXPECT_EQ(orbit->pulseStart, clock->gameMs);
    clock->renderStep = true;
    run(*message, 1);
    Ogre::Vector3 itemPosition;
    message->getPosition(itemPosition);
    EXPECT_EQ(orbit->geodome->getNodePosition(), itemPosition);

    // The floating-origin shift moves the geodome with the world.
    hud->shiftOrigin(Ogre::Vector3(-100, 0, 0));
    EXPECT_EQ(orbit->geodome->getNodePosition(), itemPosition + Ogre::Vector3(-100, 0, 0));
}

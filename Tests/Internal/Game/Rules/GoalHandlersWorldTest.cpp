// Goal handlers that act on world objects: the souls counter shown on the shrines and the HUD, and
// the armour refilled when control comes back after a presentation.

#include "Game/Rules/GoalManager.h"
#include "Game/World/Elements/GlyphNumeral.h"
#include "Game/World/Landmarks/Shrine.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "GameEngine/Scene/Prompter.h"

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
        EXPECT_EQ(hud->prompterTexts[HudManager::secondPrompter].text,
                  Ogre::UTFString(toGlyphNumeral(c.hudSouls)));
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

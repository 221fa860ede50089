// The cockpit's state machines on the fake clock under Xvfb: the weapon icons' column (charging,
// recharging, full, fade-out, the slides and the re-trigger), the spirit model's states with its
// ring indices kept within the four rings, the compass arrows' phases and the boss arrow's blink,
// the bonus rings' texts kept off the column's, and the orbit display's warning and spiral ray on
// game time; and the pause menu's dimmed backdrop.

#include "Game/Presentation/HudBonusRings.h"
#include "Game/Presentation/HudCockpit.h"
#include "Game/Presentation/HudCompassArrows.h"
#include "Game/Presentation/HudOrbitDisplay.h"
#include "Game/Presentation/HudPrompters.h"
#include "Game/Presentation/HudSpiritModel.h"
#include "Game/Presentation/MenuSelector.h"
#include "Game/World/Fields/CloudLayer.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"

#include "Internal/Game/Presentation/HudTestSupport.h"
#include "Internal/Game/World/ItemTestSupport.h"

#include <OgreMatrix4.h>
#include <OgreOverlay.h>
#include <OgreOverlayManager.h>
#include <OgreRenderQueue.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

namespace
{
class HudCockpitWorldTest : public ItemWorldTest
{
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        clock->timeScale = 1.0f;
        parent = std::make_unique<ModelObject>("", Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3::ZERO,
                                               Ogre::Quaternion::IDENTITY);
        charges.fill(1.0f);
    }
    void TearDown() override
    {
        cockpit.reset();
        parent.reset();
        ItemWorldTest::TearDown();
    }
    void build(bool full)
    {
        cockpit = std::make_unique<HudCockpit>("Latin", "Glow", parent.get(), parent.get(), Ogre::Vector3(-3, 1, 3),
                                               Ogre::Vector3(-2, 0, 3), Ogre::Vector3(0, 2, 3), 0.1f,
                                               Ogre::ColourValue::White, full);
        cockpit->chargeReader = [this](int type) { return charges[static_cast<size_t>(type)]; };
    }
    // Render steps of the given length on game time.
    void steps(int count, uint32_t milliseconds = 50)
    {
        clock->renderStepSeconds = static_cast<float>(milliseconds) * 0.001f;
        for (int step = 0; step < count; ++step)
        {
            clock->gameMs += milliseconds;
            cockpit->update();
        }
    }
    // Where the camera draws a prompter's readable text, its rims included, in the picture's
    // -1..1 coordinates (x right, y up); empty when the prompter shows nothing.
    struct DrawnArea
    {
        float left = 1.0f, bottom = 1.0f, right = -1.0f, top = -1.0f;
        bool empty() const { return right < left; }
        bool overlaps(const DrawnArea& other) const
        {
            return !empty() && !other.empty() && left < other.right && other.left < right && bottom < other.top &&
                   other.bottom < top;
        }
    };
    DrawnArea drawnArea(const Prompter* prompter) const
    {
        DrawnArea area;
        const Ogre::Matrix4 view = camera()->getProjectionMatrix() * camera()->getViewMatrix();
        for (const Ogre::Vector3& corner : HudPrompters::textCorners(prompter, true))
        {
            const Ogre::Vector3 seen = view * corner;
            area.left = std::min(area.left, seen.x);
            area.right = std::max(area.right, seen.x);
            area.bottom = std::min(area.bottom, seen.y);
            area.top = std::max(area.top, seen.y);
        }
        return area;
    }
    const std::vector<ObjectPool<HudWeaponIcon>::Entry>& shown() const { return cockpit->iconPool.getActive(); }
    HudWeaponIcon* shownIcon(size_t index) const { return shown().at(index).object; }

    std::unique_ptr<ModelObject> parent;
    std::unique_ptr<HudCockpit> cockpit;
    std::array<float, HudWeaponIcon::typeCount> charges{};
};
}

TEST_F(HudCockpitWorldTest, AWeaponIconChargesRechargesAnnouncesFullAndFadesAway)
{
    build(false);
    steps(2);
    EXPECT_TRUE(shown().empty());

    charges[2] = 0.25f; // the laser fired from full
    steps(1);
    ASSERT_EQ(shown().size(), 1u);
    HudWeaponIcon* icon = shownIcon(0);
    EXPECT_EQ(icon->type, 2);
    EXPECT_EQ(icon->state, HudWeaponIcon::Charging); // the begin step ran in the same update
    EXPECT_EQ(icon->anchor->getAlpha(), 1.0f);
    // It slides up 4 units into the column's top slot with the ease-out.
    ASSERT_EQ(icon->moves.size(), 1u);
    EXPECT_TRUE(icon->moves.front().from.positionEquals(Ogre::Vector3(-2, -4, 3)));
    EXPECT_TRUE(icon->moves.front().to.positionEquals(Ogre::Vector3(-2, 0, 3)));
    steps(6); // 0.3 s of a 0.6 s slide
    EXPECT_NEAR(icon->anchor->getNodePosition().y, -4.0f + 4.0f * (1.0f - std::pow(0.5f, 4.0f)), 1e-3f);
    // The bar is 7m long when empty, m when full: here 1 + 6 x 0.75 times m.
    const float m = icon->iconModel->getMaxScale();
    EXPECT_NEAR(icon->barModel->getLocalScale().x, m * (1.0f + 6.0f * 0.75f), 1e-4f);
    const std::string percent = icon->valueText->getPendingText().asUTF8() + icon->valueText->getShownText().asUTF8();
    EXPECT_NE(percent.find("25%"), std::string::npos) << percent;

    steps(14); // past 1.0 s: recharging
    EXPECT_EQ(icon->state, HudWeaponIcon::Recharging);
    EXPECT_TRUE(icon->moves.empty());
    // Its name stays on show while it recharges, not typed and faded again at every moment.
    for (int step = 0; step < 10; ++step)
    {
        steps(1);
        EXPECT_EQ(icon->nameText->getState(), Prompter::Shown) << step;
    }
    charges[2] = 1.0f;
    steps(1);
    EXPECT_EQ(icon->state, HudWeaponIcon::Full);
    EXPECT_EQ(icon->barModel->getAlpha(), 0.0f);
    steps(19);
    EXPECT_EQ(icon->state, HudWeaponIcon::Full); // the full message waits 1.0 s
    steps(2);
    EXPECT_EQ(icon->state, HudWeaponIcon::FadingOut);
    steps(11); // 0.5 s of fading
    EXPECT_EQ(icon->state, HudWeaponIcon::Finished);
    EXPECT_EQ(icon->iconModel->getAlpha(), 0.0f);
    steps(1);
    EXPECT_TRUE(shown().empty());
}

// The HUD's texts draw after the clouds, which blend over whatever was drawn before them and left
// the texts' dark rims pale, and before the overlays (the pause menu's dimmed backdrop).
TEST_F(HudCockpitWorldTest, TheTextsDrawAfterTheCloudsAndBeforeTheOverlays)
{
    build(false);
    charges[0] = 0.5f;
    steps(1);
    ASSERT_EQ(shown().size(), 1u);
    for (Prompter* prompter : {shownIcon(0)->nameText, shownIcon(0)->valueText})
        for (const MovableText* text : {prompter->getFront()->main, prompter->getFront()->second})
        {
            ASSERT_NE(text, nullptr);
            EXPECT_GT(static_cast<int>(text->getRenderQueueGroup()), CloudLayer::renderQueueGroup);
            EXPECT_LT(static_cast<int>(text->getRenderQueueGroup()), static_cast<int>(Ogre::RENDER_QUEUE_OVERLAY));
            EXPECT_TRUE(text->isDrawnOnTop());
        }
}

// The bonus rings swing round the HUD towards their item, over the weapon icons' column too: with
// the item beyond the boost icon the rings' bonus name and time came to lie on the icon's name and
// charge, one text drawn over the other. Wherever the item lies the two sets never overlap, and
// the rings' texts still show where they are clear of the column.
TEST_F(HudCockpitWorldTest, TheBonusRingsTextsNeverCoverTheWeaponIconsTexts)
{
    GameLanguage language(GameLanguage::defaultTextPrefix, "no-such-folder//GameLanguage.xml");
    Singleton<GameLanguage>::instance = &language;
    struct Case
    {
        float x, y; // the item's direction seen from the camera, as x / z and y / z
        bool clear; // whether the rings' texts are clear of the column's there
    };
    // The boost icon's texts lie from about -0.73 to -0.85 across and 0.03 to 0.12 up, and the
    // rings' texts end 0.2 to 0.25 short of their anchor on the other side.
    const Case cases[] = {{0.3f, 0.0f, true},     {-0.2f, 0.1f, true},     {-0.9f, 0.07f, false},
                          {-0.95f, 0.07f, false}, {-1.0f, 0.07f, false},   {-1.05f, 0.03f, false},
                          {-1.0f, 0.12f, false},  {-1.1f, 0.07f, false},   {-0.9f, -0.4f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "item towards (" << c.x << ", " << c.y << ")");
        build(true);
        charges.fill(1.0f);
        charges[0] = 0.0f; // the boost spent from full
        items->clear();
        ASSERT_NE(make(6, Ogre::Vector3(c.x, c.y, 1.0f) * 100.0f), nullptr);
        steps(50);
        HudBonusRings* rings = cockpit->bonusRings;
        ASSERT_EQ(rings->phase, HudBonusRings::Shown);
        ASSERT_EQ(shown().size(), 1u);
        HudWeaponIcon* boost = shownIcon(0);
        ASSERT_EQ(boost->type, 0);
        handOver();
        settle();

        const DrawnArea ringsName = drawnArea(rings->nameText);
        const DrawnArea ringsValue = drawnArea(rings->valueText);
        const DrawnArea iconName = drawnArea(boost->nameText);
        const DrawnArea iconValue = drawnArea(boost->valueText);
        ASSERT_FALSE(iconName.empty());
        ASSERT_FALSE(iconValue.empty());
        for (const DrawnArea& ringsText : {ringsName, ringsValue})
            for (const DrawnArea& iconText : {iconName, iconValue})
                EXPECT_FALSE(ringsText.overlaps(iconText))
                    << "rings' text " << ringsText.left << ".." << ringsText.right << " x " << ringsText.bottom
                    << ".." << ringsText.top << ", icon's text " << iconText.left << ".." << iconText.right << " x "
                    << iconText.bottom << ".." << iconText.top;
        if (c.clear)
        {
            EXPECT_FALSE(ringsName.empty());
            EXPECT_FALSE(ringsValue.empty());
        }
    }
    cockpit.reset();
    Singleton<GameLanguage>::instance = nullptr;
}

TEST_F(HudCockpitWorldTest, IconsQueueInTypeOrderSlideUpWhenOneLeavesAndRestartInPlace)
{
    build(false);
    steps(1);
    // A weapon lost (negative) shows nothing, nor a later rise from -1.
    charges[5] = -1.0f;
    steps(1);
    charges[5] = 0.5f;
    steps(1);
    EXPECT_TRUE(shown().empty());

    charges[3] = 0.5f;
    charges[1] = 0.5f;
    steps(1);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shownIcon(0)->type, 1); // type order, one per render step
    steps(1);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shownIcon(1)->type, 3);
    const float slot = 4.0f * shownIcon(1)->iconModel->getLocalScale().y;
    EXPECT_TRUE(shownIcon(1)->moves.front().to.positionEquals(Ogre::Vector3(-2, -slot, 3)));

    // The first icon's charge drops again while it is shown: it restarts where it is, now last.
    steps(12);
    charges[1] = 1.0f;
    steps(1);
    charges[1] = 0.2f;
    steps(1);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shownIcon(1)->type, 1);
    EXPECT_EQ(shownIcon(1)->state, HudWeaponIcon::Charging);
    EXPECT_EQ(shownIcon(0)->type, 3);

    // The top icon finishes: the one below slides up one slot.
    charges[3] = 1.0f;
    steps(60);
    charges[1] = 1.0f;
    steps(60);
    EXPECT_TRUE(shown().empty());
    cockpit->reset();
    EXPECT_TRUE(cockpit->pendingTypes.empty());
}

TEST_F(HudCockpitWorldTest, SpiritStatesRunTheirAnimationsAndKeepRingIndicesWithinTheFourRings)
{
    build(true);
    HudSpiritModel* spirit = cockpit->spiritModel;
    ASSERT_NE(spirit, nullptr);
    unit->armourMaximum = 4;
    // Armour written to 4 directly, then a loss and an added piece asked for at the top: the ring
    // and icon indices stay within the four rings.
    for (int state : {4, 2, 3, 1})
    {
        unit->armourCount = 4;
        spirit->requestState(state);
        EXPECT_EQ(spirit->state, state);
        steps(1);
        EXPECT_EQ(spirit->state, 0); // no timed effect runs: the animation is complete at once
    }
    // A request while one runs waits one step and finishes the running one.
    unit->armourCount = 0;
    spirit->setState(4);
    spirit->requestState(2);
    EXPECT_EQ(spirit->pendingState, 2);
    steps(1);
    EXPECT_EQ(spirit->pendingState, -1);
    EXPECT_EQ(spirit->state, 2); // entered at the end of the step that finished state 4
    steps(1);
    EXPECT_EQ(spirit->state, 0);

    // State 1 starts the spirit animation 0.75 s later, for 1.3 s.
    unit->startInvulnerability(7.0f);
    spirit->requestState(1);
    steps(10);
    EXPECT_TRUE(spirit->spiritActive);
    steps(6);
    EXPECT_FALSE(spirit->spiritActive);
    EXPECT_LT(spirit->spiritProgress, 1.0f);
    steps(30);
    EXPECT_EQ(spirit->spiritProgress, 1.0f);

    // A spark burst: requested by a marker's collection, it runs 0.45 s.
    spirit->sparkProgress = -1.0f;
    steps(1);
    EXPECT_EQ(spirit->sparkProgress, 0.0f);
    steps(10);
    EXPECT_EQ(spirit->sparkProgress, 1.0f);
    cockpit->reset();
    EXPECT_EQ(spirit->state, 0);
    EXPECT_EQ(spirit->pendingState, -1);
}

TEST_F(HudCockpitWorldTest, CompassArrowsAppearShowAndLeaveThroughTheirPhases)
{
    build(true);
    HudCompassArrows* arrows = cockpit->compassArrows;
    ASSERT_NE(arrows, nullptr);
    steps(2);
    EXPECT_EQ(arrows->phase, HudCompassArrows::Idle);

    Item* item = make(2, Ogre::Vector3(0, 0, 100));
    ASSERT_NE(item, nullptr);
    steps(1);
    EXPECT_EQ(arrows->target, item);
    EXPECT_EQ(arrows->phase, HudCompassArrows::Appearing);
    steps(10);
    EXPECT_NEAR(arrows->compassRing->getAlpha(), 0.5f, 0.03f);
    steps(11);
    EXPECT_EQ(arrows->phase, HudCompassArrows::Shown);
    // The axis line points at the item.
    const Ogre::Vector3 axis = arrows->axisModel->getNodeOrientation() * Ogre::Vector3::UNIT_Z;
    steps(1);
    EXPECT_GT((arrows->axisModel->getNodeOrientation() * Ogre::Vector3::UNIT_Z).z, 0.9f);
    (void)axis;

    // Gone: the arrows leave over a second and wait for the name to finish.
    items->clear();
    steps(1);
    EXPECT_EQ(arrows->phase, HudCompassArrows::Disappearing);
    steps(60);
    EXPECT_EQ(arrows->phase, HudCompassArrows::Idle);
    EXPECT_EQ(arrows->target, nullptr);

    // The boss arrow blinks with a period of 0.5 s until 0.5 is written, then fades once.
    arrows->bossArrowWeight = 0.0f;
    steps(5);
    EXPECT_NEAR(arrows->bossArrowWeight, 0.25f, 1e-4f);
    EXPECT_NEAR(arrows->bossArrow->getAlpha(), 0.5f, 1e-4f);
    steps(5);
    EXPECT_LT(arrows->bossArrowWeight, 0.051f); // back at the start of the blink
    arrows->bossArrowWeight = 0.5f;
    steps(5);
    EXPECT_NEAR(arrows->bossArrow->getAlpha(), 0.5f, 1e-4f);
    steps(6);
    EXPECT_EQ(arrows->bossArrowWeight, 1.0f);
    EXPECT_EQ(arrows->bossArrow->getAlpha(), 0.0f);
}

TEST_F(HudCockpitWorldTest, TheOrbitDisplaysWarningAndSpiralRayRunOnGameTime)
{
    build(true);
    HudOrbitDisplay* orbit = cockpit->orbitDisplay;
    ASSERT_NE(orbit, nullptr);
    orbit->restart();
    // Game time frozen: the warning waits.
    clock->timeScale = 0.0f;
    clock->renderStepSeconds = 0.05f;
    for (int step = 0; step < 10; ++step)
        orbit->update();
    EXPECT_EQ(orbit->warningProgress, 0.0f);
    clock->timeScale = 1.0f;
    steps(35); // 1.75 s of 3.5
    EXPECT_NEAR(orbit->warningProgress, 0.5f, 1e-3f);
    EXPECT_NEAR(orbit->warningRings[0]->getAlpha(), 0.3f, 1e-4f);
    EXPECT_EQ(hud->messageGlideSeconds, 1.0f); // the warning text repeats on the HUD (its glide started)
    steps(40);
    EXPECT_EQ(orbit->warningProgress, 1.0f);

    // A ray fired with both ends at one point still runs: every ray starts at progress 0.
    orbit->fireSpiralRay(Ogre::Vector3(1, 2, 3), Ogre::Vector3(1, 2, 3), 2.0f);
    for (float progress : orbit->rayProgress)
        EXPECT_NEAR(progress, 0.0f, 1e-5f);
    steps(21);
    EXPECT_EQ(orbit->rayProgress.front(), 1.0f);
    cockpit->reset();
    EXPECT_EQ(orbit->warningBoost, 0.0f);
}

// The orbit warning and the armour messages wait while the HUD's message area shows another
// message (one the pieces did not give, with no time of theirs counted), and take the area once
// its prompter has nothing left to show.
TEST_F(HudCockpitWorldTest, CockpitMessagesWaitForTheMessageAreaToFallIdle)
{
    build(true);
    hud->createMessageArea("Latin", "Glow", 3, 0.1f, Ogre::ColourValue::White);
    Prompter* prompter = hud->getMessagePrompter();
    ASSERT_NE(prompter, nullptr);
    unit->armourMaximum = 4;
    unit->armourCount = 2;
    const std::function<void()> starts[] = {
        [&] { cockpit->orbitDisplay->restart(); },
        [&] {
            unit->startInvulnerability(3.0f);
            cockpit->spiritModel->setState(4);
        },
        [&] {
            unit->startInvulnerability(1.0f);
            cockpit->spiritModel->setState(2);
        },
    };
    for (size_t piece = 0; piece < std::size(starts); ++piece)
    {
        SCOPED_TRACE(piece);
        clock->gameMs += 1000000; // long after any message a piece showed and timed itself
        cockpit->reset();
        hud->showMessage(1.0f, Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_Z, 0.2f, "held", 0.0f, 10.0f, 0.5f);
        starts[piece]();
        steps(4);
        EXPECT_EQ(HudView::shownText(prompter), "held");
        prompter->clear();
        steps(1);
        // The piece's own message took the area (the cleared prompter holds a blank).
        EXPECT_NE(HudView::shownText(prompter), "held");
        EXPECT_NE(HudView::shownText(prompter), " ");
        EXPECT_FALSE(prompter->isIdle());
    }
}

// The pause menu opens over a dimmed picture: the backdrop follows the menu's fade in and out.
// The HUD's texts leave the picture while the menu shows and come back once it has closed.
TEST_F(HudCockpitWorldTest, ThePauseMenuDimsThePictureBehindIt)
{
    hud->createMenuSelector(0.4f, "Latin", "Glow", HudManager::menuNode, Ogre::Vector3(0, 0, 3),
                            Ogre::ColourValue(0.1f, 0.2f, 0.5f, 1.0f), {"Resume", "Controls", "Exit"}, {"", "", ""},
                            {"moderesume.mesh", "modecontrols.mesh", "modeexit.mesh"}, {false, false, true}, 0.8f);
    ASSERT_NE(hud->pauseMenu, nullptr);
    const std::string name = "HudPauseDim" + std::to_string(reinterpret_cast<uintptr_t>(hud)) + "_Overlay";
    Ogre::Overlay* dim = Ogre::OverlayManager::getSingleton().getByName(name);
    ASSERT_NE(dim, nullptr);
    const auto run = [this](int count) {
        for (int step = 0; step < count; ++step)
        {
            clock->realMs += 50;
            hud->update();
        }
    };
    clock->timeScale = 0.0f; // paused
    hud->syncPauseMenu();
    run(30);
    EXPECT_EQ(hud->pauseMenu->getAlpha(), 1.0f);
    EXPECT_NEAR(HudView::pauseDimAlpha(), 0.75f, 1e-5f);
    EXPECT_TRUE(dim->isVisible());
    EXPECT_FALSE(hud->areTextsShown());
    Ogre::SceneManager* scene = ModelObject::currentSceneManager();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getVisibilityMask() & HudPrompters::textVisibilityFlag, 0u);

    // The exit question stands where the tiles are: the backdrop stays dimmed behind it (lit
    // again, the scene drowned the answers) and the tiles make way; answered no, the tiles
    // come back.
    MenuSelector* menu = hud->pauseMenu;
    menu->setSelectedIndex(2);
    menu->forceAccept();
    menu->handleInput();
    run(30);
    ASSERT_EQ(menu->getMode(), MenuSelector::Question);
    EXPECT_NEAR(HudView::pauseDimAlpha(), 0.75f, 1e-5f);
    EXPECT_LT(menu->getAlpha(), 0.01f);
    EXPECT_EQ(menu->getShownAlpha(), 1.0f);
    menu->forceAccept();
    menu->handleInput();
    run(30);
    ASSERT_EQ(menu->getMode(), MenuSelector::Active);
    EXPECT_EQ(menu->getAlpha(), 1.0f);
    EXPECT_NEAR(HudView::pauseDimAlpha(), 0.75f, 1e-5f);

    clock->timeScale = 1.0f;
    hud->syncPauseMenu();
    run(30);
    EXPECT_EQ(HudView::pauseDimAlpha(), 0.0f);
    EXPECT_FALSE(dim->isVisible());
    EXPECT_TRUE(hud->areTextsShown());
    EXPECT_NE(scene->getVisibilityMask() & HudPrompters::textVisibilityFlag, 0u);
}

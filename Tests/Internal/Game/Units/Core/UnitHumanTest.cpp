// The human unit: its set-up and the ship whose file does not load, the view and aim-inversion
// actions, armour against hits, crashes, the one death report, the switch requests, the gas
// bottles and add-ons it carries, and the engine sound.

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Units/Core/TargetLock.h"
#include "Game/World/Items/ItemGauge.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/ModelObject.h"

#include "Internal/Game/Presentation/HudTestSupport.h"
#include "Internal/Game/Units/HumanUnitTestSupport.h"

#include <algorithm>
#include <set>

namespace
{
// A ship whose general actions the test presses, and which counts the general aim swaps.
class PressedShip : public UnitHuman
{
public:
    PressedShip(Player* owner, const std::string& file) : UnitHuman(owner, unitFile(file), nullptr, nullptr) {}
    // The answer comes from the set alone, so an action counts as pressed in every step until the
    // test changes the set.
    bool generalActionPressed(int action) const override { return pressed.count(action) != 0; }
    void swapGeneralAimActions() override { ++generalSwaps; }
    std::set<int> pressed;
    int generalSwaps = 0;
};

// A controller that presses controller action 9 and records the actions it is told to swap.
class AimController : public IdleController
{
public:
    // The press is a level, not an edge: each poll while pressNine is true answers yes. A test
    // that wants one press must clear the flag before the next step.
    bool wasPressed(int k) override { return k == 9 && pressNine; }
    // The swap is only written down, so a test can check both how many swaps were asked for and
    // which actions they named.
    void swapActions(int a, int b) override { swaps.emplace_back(a, b); }
    bool pressNine = false;
    std::vector<std::pair<int, int>> swaps;
};

using UnitHumanTest = HumanUnitTest;

TEST_F(UnitHumanTest, SetUpBuildsTheLockThePiecesAndTheEngineSound)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    ASSERT_TRUE(ship->isSetUp());
    const TargetLock* lock = ship->getTargetLock();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->getSlotCount(), 4u) << "the launcher's four cannons";
    EXPECT_FLOAT_EQ(lock->getLength(), 1000.0f);
    EXPECT_FLOAT_EQ(lock->getWidth(), 500.0f);
    EXPECT_FALSE(lock->isSearching());
    EXPECT_EQ(ship->getLockMarks().size(), 4u);
    ASSERT_EQ(ship->getParticles().size(), 10u);
    // The offsets are checked as a shell around the hull: every length must lie between the inner
    // and outer radius. The 1e-4 on either side allows for float rounding of a particle placed
    // right on a limit.
    for (const auto& particle : ship->getParticles())
    {
        const float distance = particle->getNodePosition().length();
        EXPECT_GE(distance, UnitHuman::particleInner - 1e-4f);
        EXPECT_LE(distance, UnitHuman::particleOuter + 1e-4f);
        EXPECT_EQ(particle->getParent(), ship->getMainHull());
    }
    // Each of these pieces must exist after the set-up yet start fully transparent, so nothing of
    // the guidance is seen before an update raises its alpha.
    for (ModelObject* piece : {ship->getPointer(), ship->getAimCrosshair(), ship->getWeaponCrosshair(),
                               ship->getCrosshairFour(), ship->getCross(), ship->getRhombus(), ship->getFoePiece(0),
                               ship->getFoePiece(1), ship->getGaugeRing(), ship->getGaugeArrow(), ship->getGaugeClip()})
    {
        ASSERT_NE(piece, nullptr);
        EXPECT_FLOAT_EQ(piece->getAlpha(), 0.0f);
    }
    ASSERT_NE(ship->getBubble(), nullptr);
    EXPECT_TRUE(ship->isInputEnabled());
    EXPECT_GE(ship->getEngineSlot(), 0);
    EXPECT_EQ(played(UnitHuman::engineSound), 1);
    ASSERT_EQ(pilot->getUnits().size(), 1u) << "the pilot was told of its ship";
    EXPECT_EQ(ship->getController(), pilot->getControllers());
    EXPECT_EQ(ship->armourCount, 0u);
    EXPECT_FALSE(ship->isInvulnerable()) << "no armour, no refill invulnerability";

    // Mended: the ship's reset skipped the bubble's own reset; the bubble now stops with it.
    ship->getBubble()->setLinearVelocity(Ogre::Vector3(1.0f, 2.0f, 3.0f));
    // The null position and orientation are allowed here as they are in the constructor. The
    // bubble was given a velocity just before, so the zero checked next can only come from this
    // reset.
    ship->reset(pilot, nullptr, nullptr);
    EXPECT_FLOAT_EQ(ship->getBubble()->getLinearVelocity().length(), 0.0f);
    EXPECT_FLOAT_EQ(ship->getBubble()->getAlpha(), 0.0f);
}

// A ship whose file does not load has no pieces, lock or engine sound; everything that would
// reach them leaves it alone.
TEST_F(UnitHumanTest, AShipWithoutItsFileTakesEveryOperationSafely)
{
    const Ogre::Vector3 origin = Ogre::Vector3::ZERO;
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    auto ship = std::make_unique<UnitHuman>(pilot, unitFile("NoSuchShip.xml"), &origin, &identity);
    EXPECT_FALSE(ship->isSetUp());
    EXPECT_EQ(ship->getTargetLock(), nullptr);
    EXPECT_EQ(ship->getPointer(), nullptr);
    frame(*ship);
    steps(*ship, 2);
    ship->updateCompass();
    ship->updateLockMarks(0.01f);
    ship->updateFoePointer();
    ship->updateGauges();
    // Both setters are given values other than zero, and the getters must still answer 0: without
    // a gauge there is nothing to hold the value.
    ship->setGaugeArrowValue(0.5f);
    ship->setGaugesAlpha(1.0f);
    EXPECT_FLOAT_EQ(ship->getGaugeArrowValue(), 0.0f);
    EXPECT_FLOAT_EQ(ship->getGaugeRingAlpha(), 0.0f);
    ship->applyHudAlpha(0.5f);
    ship->setRenderLayer(4);
    ship->translate(Ogre::Vector3(1.0f, 0.0f, 0.0f));
    ship->setInputEnabled(false);
    ship->reset(pilot, &origin, &identity);
    ship->playOwnSound();
    ship->destroy(false);
    EXPECT_EQ(played(UnitHuman::engineSound), 0);
    // The destructor is the last operation under test; it too has to cope with the pieces that
    // were never built.
    ship.reset();
}

// Each row sets a camera handler and a view mode, presses one action for one step and compares the
// mode afterwards. The mode is held twice, in the handler and in the session, and both must agree
// after the step.
TEST_F(UnitHumanTest, ViewActionsFollowTheirTableOnlyWithTheRollingCamera)
{
    struct Row
    {
        int handler;
        int mode;
        int action;
        int expected;
    };
    // With handler 0, action 24 cycles 0, 1, 2 and back to 0, while 20, 21 and 22 choose modes 2,
    // 1 and 0 directly. Two rows choose the mode already set. With handler 3 the mode stays as it
    // was, for the cycling action and a direct one alike.
    const Row rows[] = {
        {0, 2, 24, 0}, {0, 0, 24, 1}, {0, 1, 24, 2}, {0, 0, 20, 2}, {0, 2, 21, 1},
        {0, 1, 22, 0}, {0, 1, 21, 1}, {0, 2, 20, 2}, {3, 0, 24, 0}, {3, 1, 20, 1},
    };
    PressedShip ship(pilot, "Ship.xml");
    pilot->setCameraRig(rig, false);
    for (const Row& row : rows)
    {
        SCOPED_TRACE("handler " + std::to_string(row.handler) + ", mode " + std::to_string(row.mode) + ", action " +
                     std::to_string(row.action));
        rig->setCameraHandler(row.handler);
        // The mode is written to handler 0 even in the rows that select handler 3, because handler
        // 0 is the one read back to show that nothing changed.
        rig->getHandler(0)->viewKind = row.mode;
        session->viewMode = row.mode;
        ship.pressed = {row.action};
        // The count of played sounds runs on through the whole test, so each row compares against
        // its own starting value.
        const int clicks = played(UnitHuman::clickSound);
        steps(ship, 1);
        EXPECT_EQ(rig->getHandler(0)->viewKind, row.expected);
        EXPECT_EQ(session->viewMode, row.expected);
        // The click belongs to a change of mode, not to the press: mode 2 with action 24 gives 0
        // and one click, while mode 1 with action 21 stays at 1 and gives none.
        EXPECT_EQ(played(UnitHuman::clickSound) - clicks, row.expected != row.mode ? 1 : 0);
    }
    // Action 24 goes first when several are pressed.
    rig->setCameraHandler(0);
    rig->getHandler(0)->viewKind = 0;
    // From mode 0 the three actions would lead to different results: 24 to mode 1, 20 to mode 2,
    // and 22 would leave 0. Ending at 1 therefore shows which one was served.
    ship.pressed = {24, 20, 22};
    steps(ship, 1);
    EXPECT_EQ(rig->getHandler(0)->viewKind, 1);
    pilot->setCameraRig(nullptr, false);
}

// The same sequence runs for two owners. Both must get the controller's swap of actions 14 and 15,
// but the swap of the general actions is expected only for the owner with index 0.
TEST_F(UnitHumanTest, AimInversionSwapsTheBlocksAndOnlyTheFirstPlayersGeneralActions)
{
    HumanPlayer second("Second", 1, 0, 0, 2);
    for (HumanPlayer* owner : {pilot, &second})
    {
        SCOPED_TRACE(owner->getName());
        PressedShip ship(owner, "Ship.xml");
        ControllerList list;
        auto* controller = new AimController();
        list.add(controller);
        ship.setController(&list);
        controller->pressNine = true;
        const int clicks = played(UnitHuman::clickSound);
        steps(ship, 1);
        EXPECT_TRUE(ship.isAimInverted());
        EXPECT_EQ(played(UnitHuman::clickSound) - clicks, 1);
        ASSERT_EQ(controller->swaps.size(), 1u);
        EXPECT_EQ(controller->swaps[0], std::make_pair(14, 15));
        EXPECT_EQ(ship.generalSwaps, owner->getIndex() == 0 ? 1 : 0);
        // The press is released before the next step; otherwise that step would read it again and
        // turn the inversion back, and the check after the reset would fail for the wrong reason.
        controller->pressNine = false;
        const Ogre::Vector3 origin = Ogre::Vector3::ZERO;
        const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
        ship.reset(owner, &origin, &identity);
        steps(ship, 1);
        EXPECT_TRUE(ship.isAimInverted()) << "a reset keeps the inversion";
        ship.toggleInvertedAim();
        EXPECT_FALSE(ship.isAimInverted());
        // One swap came from the key press and one from this direct toggle. The reset and the step
        // between them must add none, since a further swap would put the actions out of line with
        // the inversion flag.
        EXPECT_EQ(controller->swaps.size(), 2u);
        // The list was declared after the ship and so is destroyed before it. Detaching it here
        // keeps the ship from holding a pointer to a list that is gone.
        ship.setController(nullptr);
    }
}

TEST_F(UnitHumanTest, ThreeArmourPiecesTakeThreeHitsThreeSecondsApartAndTheFourthEndsTheShip)
{
    // The checks below read the spirit state from the HUD, so the cockpit is created before the
    // ship and its armour change it.
    hud->createCockpit("Latin", "Glow", HudManager::axisNode, HudManager::panelNode, Ogre::Vector3(-3, 1, 3),
                       Ogre::Vector3(-2, 0, 3), Ogre::Vector3(0, 2, 3), 0.1f, Ogre::ColourValue::White, true);
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    RollingCameraHandler& camera = cameraAt(Ogre::Vector3(0.0f, 1.0f, -5.0f));
    // The strength starts at zero so that the 1.0 expected after the first hit cannot be a
    // leftover value.
    camera.kickStrength = 0.0f;
    UnitAI* drone = makeDrone(Ogre::Vector3(0.0f, 0.0f, 50.0f));
    ASSERT_NE(drone, nullptr);
    ship->armourMaximum = 3;
    ship->refillArmour();
    EXPECT_EQ(ship->armourCount, 3u);
    EXPECT_TRUE(ship->isInvulnerable());
    EXPECT_EQ(HudView::spiritState(*hud), 1);
    // A step is 10 ms, so 700 of them make 7 s. The refill's invulnerability has to be over by
    // then, or the first hit below would be ignored and cost no armour.
    steps(*ship, 700);
    ASSERT_FALSE(ship->isInvulnerable()) << "7 s after the refill";

    // The life is noted before the hits because armour pays in its place: hits 1, 2 and 3 leave 2,
    // 1 and 0 pieces, and the life must stay at this value through all three.
    const float life = ship->getLife();
    AffectorManager* affectors = Singleton<AffectorManager>::instance;
    for (unsigned hit = 1; hit <= 3; ++hit)
    {
        SCOPED_TRACE("hit " + std::to_string(hit));
        const size_t affectorsBefore = affectors->getPool().getActive().size();
        const int explosions = played(65);
        ship->applyHit(drone, 30.0f, nullptr, nullptr, 0);
        EXPECT_EQ(ship->armourCount, 3u - hit);
        EXPECT_FLOAT_EQ(ship->getLife(), life);
        EXPECT_TRUE(ship->isInvulnerable());
        EXPECT_EQ(HudView::spiritState(*hud), 4);
        EXPECT_EQ(affectors->getPool().getActive().size(), affectorsBefore + 2) << "two shock waves";
        EXPECT_EQ(played(65) - explosions, 1);
        EXPECT_FLOAT_EQ(camera.kickStrength, 1.0f);
        EXPECT_FLOAT_EQ(camera.kickDecays[0], 0.5f);
        EXPECT_FLOAT_EQ(camera.kickDecays[1], 0.5f);
        // A hit within the 3 s does nothing.
        steps(*ship, 150);
        ship->applyHit(drone, 30.0f, nullptr, nullptr, 0);
        EXPECT_EQ(ship->armourCount, 3u - hit);
        // Together with the 150 steps before, this makes 301 steps or 3.01 s, just past the 3 s.
        // It also shows that the ignored hit did not restart the time: counted from that hit, the
        // invulnerability would last until 4.5 s.
        steps(*ship, 151);
        ASSERT_FALSE(ship->isInvulnerable());
    }
    EXPECT_EQ(played(83), 3);
    EXPECT_FALSE(session->bossNoHit);
    // The invulnerability has run out and the count is 0, so this hit finds neither protection.
    ship->applyHit(drone, 30.0f, nullptr, nullptr, 0);
    EXPECT_TRUE(ship->isDying()) << "no armour left: the ship ends";
}

TEST_F(UnitHumanTest, AddingArmourAtTheMaximumOnlyShowsItIsFull)
{
    hud->createCockpit("Latin", "Glow", HudManager::axisNode, HudManager::panelNode, Ogre::Vector3(-3, 1, 3),
                       Ogre::Vector3(-2, 0, 3), Ogre::Vector3(0, 2, 3), 0.1f, Ogre::ColourValue::White, true);
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    ship->armourMaximum = 2;
    ship->armourCount = 1;
    ship->addArmour();
    EXPECT_EQ(ship->armourCount, 2u);
    EXPECT_EQ(HudView::spiritState(*hud), 2);
    EXPECT_FLOAT_EQ(ship->getInvulnerabilityDuration(), 1.0f);
    // The invulnerability from the first piece is ended here, so that the one seen after the next
    // call must have been started by that call.
    ship->stopInvulnerability();
    // At the maximum of 2 the count does not grow, and the HUD state is 3 instead of the 2 shown
    // for a piece really added. The second of invulnerability is granted all the same.
    ship->addArmour();
    EXPECT_EQ(ship->armourCount, 2u);
    EXPECT_EQ(HudView::spiritState(*hud), 3);
    EXPECT_TRUE(ship->isInvulnerable());
    EXPECT_FLOAT_EQ(ship->getInvulnerabilityDuration(), 1.0f);
    // While invulnerable (and in neither mode) an armour piece is not used up.
    ship->consumeArmour();
    EXPECT_EQ(ship->armourCount, 2u);
    session->storyFlag = true;
    ship->consumeArmour();
    EXPECT_EQ(ship->armourCount, 1u) << "the story mode uses it up all the same";
    session->storyFlag = false;
}

// The crash is graded by how much the velocity changed since the last one remembered. The rows sit
// on and beside the two limits: up to and including 300 nothing is lost, above 300 up to 600 one
// piece of armour goes, and above 600 the ship ends.
TEST_F(UnitHumanTest, CrashesCostAHundredOrTheShipByTheirVelocityChange)
{
    struct Row
    {
        float change; // units per second
        bool invulnerable;
        unsigned armourAfter;
        bool dying;
    };
    // At 601 the armour stays at 1 because the ship ends outright instead of paying with a piece.
    // The last row is beyond both limits, yet invulnerability keeps armour and ship.
    const Row rows[] = {
        {299.0f, false, 1, false}, {300.0f, false, 1, false}, {301.0f, false, 0, false},
        {600.0f, false, 0, false}, {601.0f, false, 1, true},  {700.0f, true, 1, false},
    };
    UnitAI* drone = makeDrone(Ogre::Vector3(0.0f, 0.0f, 50.0f));
    ASSERT_NE(drone, nullptr);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.change);
        // Every row needs a new ship, since one that is dying after the 601 row could not serve
        // the next.
        auto owned = std::make_unique<UnitHuman>(pilot, unitFile("Ship.xml"), nullptr, nullptr);
        UnitHuman* ship = owned.get();
        ship->armourMaximum = 1;
        ship->armourCount = 1;
        ship->stopInvulnerability();
        if (row.invulnerable)
            ship->startInvulnerability(3.0f);
        // With the remembered velocity at zero, the change equals the velocity set next, so
        // row.change is exactly what the contact measures.
        ship->setLastLinearVelocity(0.0f, 0.0f, 0.0f);
        ship->setLinearVelocity(Ogre::Vector3(0.0f, 0.0f, row.change));
        EXPECT_EQ(ship->onContact(nullptr, drone, nullptr, Ogre::Vector3::ZERO), 1);
        EXPECT_EQ(ship->armourCount, row.armourAfter);
        EXPECT_EQ(ship->isDying(), row.dying);
    }
}

// The death is provoked several times over and must be reported once. The rows must stay in this
// order, because the second replaces the adversary in the player pool and does not put the old one
// back.
TEST_F(UnitHumanTest, TheDeathIsReportedOnceAsTheStageOrTheVersusRound)
{
    // One player: the stage film (7) closes the run. Two: the round goes to the other side and
    // its film (19) follows.
    struct Row
    {
        int humans;
        int film;
        uint32_t rounds;
    };
    EventPresenter* presenter = Singleton<EventPresenter>::instance;
    ASSERT_NE(presenter, nullptr);
    const auto films = [presenter](int kind) {
        return std::count_if(presenter->queue.begin(), presenter->queue.end(),
                             [kind](const EventPresenter::Event& event) { return event.kind == kind; });
    };
    for (const Row& row : {Row{1, 7, 0u}, Row{2, 19, 1u}})
    {
        SCOPED_TRACE(row.humans);
        presenter->queue.clear();
        goals->versusRoundsA = goals->versusRoundsB = 0;
        if (row.humans == 2)
        {
            // The adversary's place goes to a second human player.
            players->getPool().destroy(adversary, 1);
            // The pool has just destroyed the old adversary, so the fixture's pointer is given the
            // new player before anything can use it again.
            adversary = new HumanPlayer("Second", 1, 1, 0, 2);
            players->getPool().add(adversary, 1);
        }
        UnitHuman* ship = makeShip();
        ASSERT_NE(ship, nullptr);
        session->playerUnit = ship;
        ship->destroy(true);
        EXPECT_TRUE(ship->isDeathReported());
        EXPECT_EQ(session->lastDefeatedPlayer, pilot);
        // Zero life, three more steps and a direct call each give the ship another chance to
        // report. The film count and the round total must still be those of a single report.
        ship->setLife(0.0f);
        steps(*ship, 3);
        ship->reportDeath();
        EXPECT_EQ(films(row.film), 1);
        EXPECT_EQ(goals->versusRoundsA + goals->versusRoundsB, row.rounds);
        // The session goes back to the fixture's own unit, so it does not keep pointing at this
        // row's destroyed ship.
        session->playerUnit = unit.get();
    }
    // A ship whose owner is not a human player reports nothing.
    presenter->queue.clear();
    goals->versusRoundsA = goals->versusRoundsB = 0;
    TestPlayer computer(1, 1, 1);
    UnitHuman plain(&computer, unitFile("Ship.xml"), nullptr, nullptr);
    plain.destroy(true);
    EXPECT_FALSE(plain.isDeathReported());
    EXPECT_TRUE(presenter->queue.empty());
    EXPECT_EQ(goals->versusRoundsA + goals->versusRoundsB, 0u);
}

// A request to step to the next or previous unit is served only if game time has passed since the
// last switch. Served or refused, the request is cleared, so it is not tried again in later
// frames; a refusal plays the error sound.
TEST_F(UnitHumanTest, ASwitchStepWithoutGameTimeSinceTheLastIsRefused)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    const uint32_t built = ship->getLastSwitchTime();
    ship->pendingAreaUnitStep = 1;
    clock->renderStep = true;
    ship->updateVisuals(); // no game time since the set-up
    EXPECT_EQ(played(UnitHuman::errorSound), 1);
    EXPECT_EQ(ship->pendingAreaUnitStep, 0);
    EXPECT_EQ(ship->getLastSwitchTime(), built);

    ship->pendingAreaUnitStep = -1;
    frame(*ship);
    // The count is still 1 from the first refusal: this request was served, and the switch time
    // now equals the current game time.
    EXPECT_EQ(played(UnitHuman::errorSound), 1);
    EXPECT_EQ(ship->pendingAreaUnitStep, 0);
    EXPECT_EQ(ship->getLastSwitchTime(), clock->gameMs);

    // An index and a re-selection are served at once, and stamp the switch time.
    ship->pendingAreaUnitIndex = 0;
    ship->pendingReselect = true;
    frame(*ship);
    // The index uses -1 for no request, because 0 is a valid index; the step uses 0 for none.
    EXPECT_EQ(ship->pendingAreaUnitIndex, -1);
    EXPECT_FALSE(ship->pendingReselect);
    ship->pendingAreaUnitStep = 1;
    clock->renderStep = true;
    ship->updateVisuals();
    // No game time has passed since the frame that served the index and the re-selection, so this
    // step is refused. That is how the test sees that those two stamped the switch time as well.
    EXPECT_EQ(played(UnitHuman::errorSound), 2);
}

TEST_F(UnitHumanTest, CarriedItemsRideUntilReleasedAndThenFlyOffWithTheirExpiry)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    std::vector<Item*> bottles = {make<Item>(8, Ogre::Vector3(-1.0f, 0.0f, 0.0f)),
                                  make<Item>(9, Ogre::Vector3(1.0f, 0.0f, 0.0f))};
    ASSERT_TRUE(bottles[0] && bottles[1]);
    ship->attachGasBottles(bottles);
    ASSERT_TRUE(ship->hasGasBottles());
    EXPECT_TRUE(bottles[0]->isAttached());
    EXPECT_TRUE(ship->areGasBottlesIdle());
    ship->startUsingGasBottles();
    EXPECT_FALSE(ship->areGasBottlesIdle());
    EXPECT_EQ(static_cast<ItemGauge*>(bottles[1])->useStart, clock->gameMs);

    // A new pair first sends the old one off.
    std::vector<Item*> fresh = {make<Item>(8), make<Item>(9)};
    ship->attachGasBottles(fresh);
    // Sound 87 is counted once for each bottle sent off, so the pair makes 2, and the pair
    // released later brings the total to 4.
    EXPECT_EQ(played(87), 2);
    for (Item* old : bottles)
    {
        EXPECT_FALSE(old->isAttached());
        // A released bottle is not removed at once: it gets an expiry 10,000 ms, or 10 s, after
        // the current game time, and its use is ended.
        EXPECT_EQ(old->getExpiryTime(), clock->gameMs + 10000u);
        EXPECT_FALSE(static_cast<ItemGauge*>(old)->inUse);
    }
    EXPECT_EQ(ship->getGasBottles(), fresh);

    // An empty bottle sends both off at the next logic step.
    static_cast<ItemGauge*>(fresh[0])->counter = 0.0f;
    // Only the first bottle was emptied, but the two are kept as a pair and leave together.
    steps(*ship, 1);
    EXPECT_FALSE(ship->hasGasBottles());
    EXPECT_EQ(played(87), 4);

    // Add-ons take marks only where the mark list has one.
    std::vector<Item*> addOns = {make<Item>(16), make<Item>(17)};
    // There is one mark for two add-ons, so the second add-on has to be attached without one.
    std::vector<Item*> marks = {make<Item>(15)};
    ship->attachAddOns(addOns, marks);
    EXPECT_EQ(ship->getAddOns().size(), 2u);
    EXPECT_EQ(ship->getAddOnMarks(), marks);
    ship->releaseAddOns();
    EXPECT_FALSE(ship->hasAddOns());
    EXPECT_TRUE(ship->getAddOnMarks().empty());
}

TEST_F(UnitHumanTest, TheEngineHumsWithTheSpeedAndFallsSilentWhileTimeStands)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(engine->last(), nullptr);
    FakeAudio::FakeSound* hum = nullptr;
    // The engine sound is found by its source's path, since other sounds may have been started
    // too. The loop does not stop at a match, so the latest one is kept.
    for (const auto& started : engine->sounds)
        if (started->source->getName() == sound->getSoundPath(UnitHuman::engineSound))
            hum = started.get();
    ASSERT_NE(hum, nullptr);
    EXPECT_TRUE(hum->paused);
    ship->setLinearVelocity(Ogre::Vector3(0.0f, 0.0f, 10.0f));
    steps(*ship, 1);
    EXPECT_FALSE(hum->paused);
    // The ship keeps its speed here; the stopped time alone has to pause the sound.
    clock->timeScale = 0.0f;
    steps(*ship, 1);
    EXPECT_TRUE(hum->paused);
    clock->timeScale = 1.0f;
}

// A controller that holds one controller action fully deflected, as the mouse does while it moves.
class DeflectedController : public IdleController
{
public:
    float getValue(int k) override { return k == action ? 1.0f : 0.0f; }
    // The starting value of -1 matches none of the actions used here, so the controller is at rest
    // until a test names one.
    int action = -1;
};

// Mended: the ship files asked for an angular velocity loss above 1 per second, which the physics
// holds at 1 and which stops every turn at each step: the aim thrusters only slid the ship
// sideways. Each aim action now turns the ship about its own axis at once.
TEST_F(UnitHumanTest, TheAimActionsTurnTheShipAboutItsAxes)
{
    struct Case
    {
        int action;
        const char* name;
        Ogre::Vector3 axis; // in the ship's frame: the nose is +Z, up +Y, the left wing +X
    };
    // The signs follow the right-hand rule in the ship's frame. A positive turn about +X carries
    // the nose from +Z towards -Y, which is pitch down, so pitch up is about -X; opposite actions
    // share an axis with opposite signs.
    const Case cases[] = {
        {14, "pitch up", Ogre::Vector3::NEGATIVE_UNIT_X},  {15, "pitch down", Ogre::Vector3::UNIT_X},
        {16, "yaw left", Ogre::Vector3::UNIT_Y},           {17, "yaw right", Ogre::Vector3::NEGATIVE_UNIT_Y},
        {18, "roll left", Ogre::Vector3::NEGATIVE_UNIT_Z}, {19, "roll right", Ogre::Vector3::UNIT_Z},
    };
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    ControllerList list;
    auto* controller = new DeflectedController();
    list.add(controller);
    ship->setController(&list);
    // The propellers start on the first steps. The ship turns away from the fixture's own unit.
    steps(*ship, 2);
    const Ogre::Vector3 away(300.0f, 0.0f, 0.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The start is tilted so that the ship's axes differ from the world's. The axis is
        // normalised because a quaternion built from an angle and an axis is a pure rotation only
        // for a unit axis.
        const Ogre::Quaternion start(Ogre::Radian(0.3f), Ogre::Vector3(1.0f, 2.0f, 0.5f).normalisedCopy());
        ship->setOrientation(start);
        ship->setPosition(away);
        ship->setLinearVelocity(Ogre::Vector3::ZERO);
        // Both velocities are cleared so that the turn of the previous case does not carry over
        // into this one.
        ship->setAngularVelocity(Ogre::Vector3::ZERO);
        controller->action = c.action;
        for (int step = 0; step < 30; ++step)
        {
            // The game clock and the physics are moved by the same 10 ms, so 30 passes give 0.3 s
            // in both.
            advance(10);
            ship->update();
            physics->stepSimulation(0.01f);
        }
        Ogre::Quaternion end;
        ship->getOrientation(end);
        Ogre::Radian angle;
        Ogre::Vector3 axis;
        (start.Inverse() * end).ToAngleAxis(angle, axis);
        EXPECT_GT(angle.valueDegrees(), 10.0f) << "in 0.3 s at full deflection";
        // The start's inverse times the end gives the turn in the ship's starting frame, where it
        // can be compared with the case's axis. The angle is never negative, so a turn the wrong
        // way shows as a reversed axis and a negative product.
        EXPECT_GT(axis.dotProduct(c.axis), 0.9f) << axis;
        Ogre::Vector3 position;
        ship->getPosition(position);
        EXPECT_LT(position.distance(away), 0.5f) << "it turns, it does not slide away";
    }
    ship->setController(nullptr);
}
}

// Mended: the players' ships' main engine pushed 40, which left them crawling at about a fifth of
// the speed the levels are laid out for; at 220 the forward thrust brings each of them to about
// 120 units a second.
TEST_F(UnitHumanTest, ForwardThrustBringsEachPlayersShipToItsCruisingSpeed)
{
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    for (const char* file : {"Ship.xml", "ShipArsenal.xml", "ShipVersus.xml"})
    {
        SCOPED_TRACE(file);
        UnitHuman* ship = makeShip(file, nullptr, Ogre::Vector3(0.0f, 0.0f, 500.0f));
        ASSERT_NE(ship, nullptr);
        ControllerList list;
        auto* controller = new DeflectedController();
        controller->action = 24; // forward (W)
        list.add(controller);
        ship->setController(&list);
        // Five seconds of full thrust, straight ahead.
        for (int step = 0; step < 500; ++step)
        {
            advance(10);
            ship->update();
            physics->stepSimulation(0.01f);
        }
        Ogre::Vector3 velocity = ship->getLinearVelocity();
        Ogre::Quaternion orientation;
        ship->getOrientation(orientation);
        // The velocity is projected on the nose direction, so only forward speed counts towards
        // the 90. The limit of 160 below is on the whole length and so includes sideways drift.
        EXPECT_GT(velocity.dotProduct(orientation * Ogre::Vector3::UNIT_Z), 90.0f) << velocity;
        EXPECT_LT(velocity.length(), 160.0f) << velocity;
        // The list lives only for this pass of the loop, so the ship must let go of it before the
        // pass ends.
        ship->setController(nullptr);
    }
}

TEST_F(UnitHumanTest, TheShipIsSeenFacingTheCourseItRemembersUntilItTurnsPastFortyFiveDegrees)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    ship->setDirection(Ogre::Vector3::UNIT_Z);
    ship->resetReferenceDirection();
    struct Case
    {
        float degrees;
        bool renewed;
    };
    // Turns of 30 and 44 degrees must leave the remembered direction at +Z, and 60 degrees must
    // replace it with the new one.
    for (const Case& c : {Case{30.0f, false}, Case{44.0f, false}, Case{60.0f, true}})
    {
        SCOPED_TRACE(c.degrees);
        ship->setDirection(Ogre::Vector3::UNIT_Z);
        ship->resetReferenceDirection();
        const Ogre::Radian angle{Ogre::Degree(c.degrees)};
        // This is a unit vector turned from +Z towards +X; for 60 degrees it is about (0.866, 0,
        // 0.5).
        const Ogre::Vector3 turned(std::sin(angle.valueRadians()), 0.0f, std::cos(angle.valueRadians()));
        ship->setDirection(turned);
        // Unlike the reset above, which takes the current direction outright, the refresh takes it
        // only when the turn is large enough.
        ship->refreshReferenceDirection();
        const Ogre::Vector3 expected = c.renewed ? turned : Ogre::Vector3::UNIT_Z;
        EXPECT_LT(ship->getFacingDirection().distance(expected), 1e-4f);
    }
}

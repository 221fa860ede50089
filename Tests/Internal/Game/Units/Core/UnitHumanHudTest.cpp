// The human unit's HUD pieces: the guiding pointer's scale with the camera distance, the pulse,
// the charge particles, the lock-on cross and rhombus, the foe pointer's hand-over between its two
// pieces, the gauges and the hiding of the pieces.

#include "Game/Rules/GoalManager.h"
#include "Game/Units/Core/TargetLock.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/ModelObject.h"

#include "Internal/Game/Units/DrawnOnTop.h"
#include "Internal/Game/Units/HumanUnitTestSupport.h"

#include <cmath>

namespace
{
// A ship whose particles show a charge the test chooses.
class ChargedShip : public UnitHuman
{
public:
    explicit ChargedShip(Player* owner) : UnitHuman(owner, unitFile("Ship.xml"), nullptr, nullptr) {}
    // The ship reads its charge through this virtual call in updateCompass, so the override lets a
    // test set the charge directly without a weapon that builds it up.
    float particleCharge() override { return charge; }
    float charge = 0.0f;
};

using UnitHumanHudTest = HumanUnitTest;

TEST_F(UnitHumanHudTest, TheGuidingPointerGrowsWithTheCameraDistance)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    ASSERT_TRUE(goals->hasOpenMission()) << "without records the goal counts as open";
    struct Row
    {
        float distance; // camera to ship; Q is its square
        float factor;
    };
    // The rows fit 1 + 9 * (Q - 100) / 4800, held between 1 and 10. A distance of 12 gives Q = 144
    // and 1.0825, and 70 gives 4900 and exactly 10. A distance of 8 would fall below 1 and 90
    // would exceed 10, so they test the two ends.
    for (const Row& row : {Row{8.0f, 1.0f}, Row{12.0f, 1.0825f}, Row{70.0f, 10.0f}, Row{90.0f, 10.0f}})
    {
        SCOPED_TRACE(row.distance);
        cameraAt(Ogre::Vector3(0.0f, 0.0f, -row.distance));
        frame(*ship);
        EXPECT_TRUE(ship->isPointerGuiding());
        EXPECT_FLOAT_EQ(ship->getPointer()->getAlpha(), 0.6f);
        EXPECT_NEAR(ship->getPointer()->getLocalScale().x, row.factor, 1e-4f);
    }
    // Without guidance the pointer fades and keeps its last scale.
    ship->setGuidanceShown(false);
    // From 8 units away a guiding pointer would shrink to 1. The scale still reads 10, from the
    // last row, which shows that it is not updated while guidance is off.
    cameraAt(Ogre::Vector3(0.0f, 0.0f, -8.0f));
    frame(*ship);
    EXPECT_FALSE(ship->isPointerGuiding());
    EXPECT_FLOAT_EQ(ship->getPointer()->getAlpha(), 0.0f);
    EXPECT_NEAR(ship->getPointer()->getLocalScale().x, 10.0f, 1e-4f);
}

TEST_F(UnitHumanHudTest, WithoutAnOpenMissionOrAGateThePointerDoesNotGuide)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    // A single finished record, made current, is what closes the goal. An empty list would not do,
    // because without records a mission counts as open.
    MissionRecord done;
    done.status = 4;
    goals->missionManager.setRecords({done});
    goals->missionManager.currentIndex = 0;
    ASSERT_FALSE(goals->hasOpenMission());
    cameraAt(Ogre::Vector3(0.0f, 0.0f, -12.0f));
    frame(*ship);
    EXPECT_FALSE(ship->isPointerGuiding());
    EXPECT_FLOAT_EQ(ship->getPointer()->getAlpha(), 0.0f);
    // At 12 units a guiding pointer would have a scale of 1.0825, so exactly 1 means that the
    // scaling was skipped and not merely hidden by the alpha.
    EXPECT_FLOAT_EQ(ship->getPointer()->getLocalScale().x, 1.0f);
    // Leaves the goals without records again, the state in which a mission counts as open.
    goals->missionManager.setRecords({});
}

TEST_F(UnitHumanHudTest, ThePulseBeatsFourTimesWithASoundEachAndEndsAfterAboutTwoAndTwoThirdSeconds)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    ship->pointerPulseActive = true;
    float largest = 1.0f;
    float seconds = 0.0f;
    // The limit of 5 s ends the loop if the pulse never stops; the checks below then fail instead
    // of the test hanging.
    while (ship->pointerPulseActive && seconds < 5.0f)
    {
        // updateCompass moves the pulse on by one render step, so adding up the same step measures
        // how long it lasts. A beat is one swing from 1 to 2 and back, two turns of a third of a
        // second each; four beats make the eight turns.
        ship->updateCompass();
        largest = std::max(largest, ship->pointerPulseScale);
        seconds += clock->renderStepSeconds;
    }
    EXPECT_EQ(played(UnitHuman::errorSound), 4);
    // Each of the eight turns ends up to a frame late on 10 ms frames.
    EXPECT_NEAR(seconds, 8.0f / 3.0f, 0.08f);
    EXPECT_FLOAT_EQ(largest, 2.0f);
    EXPECT_FLOAT_EQ(ship->pointerPulseScale, 1.0f);
    EXPECT_EQ(ship->pointerPulseCount, 4);
}

TEST_F(UnitHumanHudTest, ChargedParticlesRunInAndStartAgainOutside)
{
    // Built directly and not through makeShip, because the test needs the subclass with the
    // adjustable charge.
    ChargedShip ship(pilot);
    ModelObject& particle = *ship.getParticles().front();
    particle.setNodePosition(Ogre::Vector3(4.75f, 0.0f, 0.0f));
    ship.charge = 0.9f;
    clock->renderStepSeconds = 0.02f;
    ship.updateCompass();
    EXPECT_FLOAT_EQ(particle.getAlpha(), 0.0f) << "shown at full charge only";
    // Below full charge the particle is hidden and also stands still, so it starts its run from
    // the shell when the charge is complete.
    EXPECT_NEAR(particle.getNodePosition().x, 4.75f, 1e-5f);

    ship.charge = 1.0f;
    ship.updateCompass();
    EXPECT_FLOAT_EQ(particle.getAlpha(), 1.0f);
    // The particle moves 0.32 inwards in a step of 0.02 s, which is 16 units per second. Its scale
    // falls with the distance, from 4 on the shell towards 1 at the centre, so at 4.43 it is about
    // 3.8.
    EXPECT_NEAR(particle.getNodePosition().length(), 4.43f, 1e-4f);
    EXPECT_NEAR(particle.getLocalScale().x, 4.43f / 4.75f * 3.0f + 1.0f, 1e-4f);

    // 0.2 from the centre is less than the 0.32 covered in one step, so this step would carry the
    // particle past the centre and has to put it back outside.
    particle.setNodePosition(Ogre::Vector3(0.0f, 0.2f, 0.0f));
    ship.updateCompass();
    EXPECT_NEAR(particle.getNodePosition().length(), 4.75f, 1e-4f) << "past the centre: back on the shell";
    EXPECT_NEAR(particle.getLocalScale().x, 4.0f, 1e-4f);
}

TEST_F(UnitHumanHudTest, TheCrossAndRhombusShowTheLockCharge)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    TargetLock* lock = ship->getTargetLock();
    struct Row
    {
        float charge;
        bool charging;
        float rhombusAlpha;
        float rhombusScale;
        float crossAlpha;
        float crossScale;
    };
    // While charging, the rhombus has a tenth of the charge as alpha and shrinks as 21.5 - 18 *
    // charge: 12.5 at a half, 3.5 at full. The cross grows as 20 * charge but shows at full charge
    // alone. The row order matters, since the last row expects the scales left by the third; a
    // charge of 0.75 would otherwise give 8 and 15.
    const Row rows[] = {
        {0.5f, true, 0.05f, 12.5f, 0.0f, 10.0f},
        {1.0f, true, 0.1f, 3.5f, 1.0f, 20.0f},
        {0.25f, true, 0.025f, 17.0f, 0.0f, 5.0f},
        {0.75f, false, 0.0f, 17.0f, 0.0f, 5.0f}, // released: both hidden, scales left alone
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.charge);
        lock->charge = row.charge;
        lock->charging = row.charging;
        ship->updateLockMarks(0.01f);
        EXPECT_NEAR(ship->getRhombus()->getAlpha(), row.rhombusAlpha, 1e-6f);
        EXPECT_NEAR(ship->getRhombus()->getLocalScale().x, row.rhombusScale, 1e-4f);
        EXPECT_NEAR(ship->getCross()->getAlpha(), row.crossAlpha, 1e-6f);
        EXPECT_NEAR(ship->getCross()->getLocalScale().x, row.crossScale, 1e-4f);
    }
}

TEST_F(UnitHumanHudTest, TheFoePointerHandsOverToItsOtherPieceWhenTheNearestFoeChanges)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    UnitAI* x = makeDrone(Ogre::Vector3(30.0f, 0.0f, 0.0f));
    UnitAI* y = makeDrone(Ogre::Vector3(0.0f, 0.0f, 60.0f));
    ASSERT_TRUE(x && y);
    // 25 frames of 0.05 s make 1.25 s, longer than the full second a piece needs to fade in.
    for (int pass = 0; pass < 25; ++pass)
        frame(*ship, 0.05f);
    // Which piece is current depends on the hand-overs so far, so the test asks for it and works
    // with the index and its counterpart.
    const int first = ship->isFoePieceACurrent() ? 0 : 1;
    EXPECT_EQ(ship->getFoe(first), x);
    EXPECT_FLOAT_EQ(ship->getFoePiece(first)->getAlpha(), 1.0f);
    const Ogre::Vector3 towardsX = ship->getFoePiece(first)->getNodeOrientation() * Ogre::Vector3::UNIT_Z;
    EXPECT_TRUE(towardsX.positionEquals(Ogre::Vector3::UNIT_X, 1e-3f));

    // Moves the nearest foe from 30 to 200 units away, which leaves the drone at 60 as the nearest
    // and forces a hand-over.
    x->setPosition(Ogre::Vector3(0.0f, 0.0f, 200.0f));
    frame(*ship, 0.25f);
    const int second = 1 - first;
    ASSERT_EQ(ship->isFoePieceACurrent() ? 0 : 1, second);
    EXPECT_EQ(ship->getFoe(second), y);
    EXPECT_EQ(ship->getFoe(first), x) << "the other piece keeps the foe it pointed at";
    // Both pieces fade at 1 per second, so one frame of 0.25 s brings the new piece from 0 to 0.25
    // and the old one from 1 to 0.75. The hand-over and the first part of the fade happen in the
    // same frame.
    EXPECT_NEAR(ship->getFoePiece(second)->getAlpha(), 0.25f, 1e-5f);
    EXPECT_NEAR(ship->getFoePiece(first)->getAlpha(), 0.75f, 1e-5f);
    const Ogre::Vector3 towardsY = ship->getFoePiece(second)->getNodeOrientation() * Ogre::Vector3::UNIT_Z;
    EXPECT_TRUE(towardsY.positionEquals(Ogre::Vector3::UNIT_Z, 1e-3f));

    ship->setFoePointerEnabled(false);
    // Switching the pointer off takes effect within one frame, without the gradual fade of a
    // hand-over.
    frame(*ship);
    EXPECT_FLOAT_EQ(ship->getFoePiece(0)->getAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(ship->getFoePiece(1)->getAlpha(), 0.0f);
}

TEST_F(UnitHumanHudTest, TheFoePointerAndTheLockMarksShowOverTheShipWhereverTheFoeIs)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    const Ogre::Vector3 camera(0.0f, 1.0f, -5.0f);
    cameraAt(camera);
    UnitAI* foe = makeDrone(Ogre::Vector3(0.0f, 0.0f, 40.0f));
    ASSERT_NE(foe, nullptr);
    // Straight ahead the ship stands between the camera and the foe; straight behind, a pointer
    // turned round would come between the camera and the ship.
    for (const Ogre::Vector3& where : {Ogre::Vector3(0.0f, 0.0f, 40.0f), Ogre::Vector3(0.0f, 0.0f, -40.0f),
                                       Ogre::Vector3(0.0f, 30.0f, -20.0f), Ogre::Vector3(-40.0f, 0.0f, 0.0f)})
    {
        SCOPED_TRACE(where);
        foe->setPosition(where);
        // The same piece may have to turn or hand over after each move, so 1.25 s pass before its
        // alpha and direction are checked.
        for (int pass = 0; pass < 25; ++pass)
            frame(*ship, 0.05f);
        const ModelObject& piece = *ship->getFoePiece(ship->isFoePieceACurrent() ? 0 : 1);
        EXPECT_FLOAT_EQ(piece.getAlpha(), 1.0f);
        EXPECT_TRUE((piece.getNodeOrientation() * Ogre::Vector3::UNIT_Z).positionEquals(where.normalisedCopy(), 1e-3f));
        expectDrawnOnTop(piece, *ship->getMainHull());
        // It hangs under the ship, well ahead of the camera: the arrow, at most 1.1 long either
        // side of that point, never reaches the camera.
        const Ogre::Vector3 position = piece.getNodePosition();
        EXPECT_LT(position.y, -1.0f);
        // The camera is at z = -5, so the piece lies beyond z = -2. Even an arrow reaching 1.1
        // back towards the camera leaves about 1.9 between them.
        EXPECT_GT(position.z - camera.z, 3.0f);
    }
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(ship->getLockMarks().empty());
    for (const auto& mark : ship->getLockMarks())
        expectDrawnOnTop(*mark, *ship->getMainHull());
}

TEST_F(UnitHumanHudTest, GaugesReadBackWhatWasSetWhileShown)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    struct Row
    {
        float set;
        float read;
    };
    // Values outside 0 to 1 are clamped when set, so 1.5 reads back as 1 and -0.2 as 0, for the
    // needle and the clip alike.
    for (const Row& row : {Row{0.0f, 0.0f}, Row{0.25f, 0.25f}, Row{0.5f, 0.5f}, Row{1.0f, 1.0f}, Row{1.5f, 1.0f},
                           Row{-0.2f, 0.0f}})
    {
        SCOPED_TRACE(row.set);
        ship->setGaugeArrowValue(row.set);
        ship->setGaugeClipValue(row.set);
        EXPECT_NEAR(ship->getGaugeArrowValue(), row.read, 1e-4f);
        EXPECT_NEAR(ship->getGaugeClipValue(), row.read, 1e-4f);
    }
    // A value of 1 is a quarter turn.
    ship->setGaugeArrowValue(1.0f);
    // The needle points along its own Y axis. A value of 1 turns it from +Y to +X, clockwise as
    // seen from +Z.
    const Ogre::Vector3 needle = ship->getGaugeArrow()->getNodeOrientation() * Ogre::Vector3::UNIT_Y;
    EXPECT_TRUE(needle.positionEquals(Ogre::Vector3::UNIT_X, 1e-4f));

    // The alphas take only while the gauges are visible.
    ship->setGaugesShown(false);
    ship->setGaugesAlpha(0.5f, 0.4f, 0.3f);
    EXPECT_FLOAT_EQ(ship->getGaugeRingAlpha(), 0.0f) << "not visible until a weapon shows them";
    ship->setGaugesShown(true);
    // The same call as before, now with the gauges visible: the earlier values were dropped and
    // not stored for later. The order is ring, arrow, clip.
    ship->setGaugesAlpha(0.5f, 0.4f, 0.3f);
    EXPECT_FLOAT_EQ(ship->getGaugeRingAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(ship->getGaugeArrow()->getAlpha(), 0.4f);
    EXPECT_FLOAT_EQ(ship->getGaugeClip()->getAlpha(), 0.3f);
}

TEST_F(UnitHumanHudTest, EveryShowingPieceHidesWhenInputStopsAndAResetHidesTheRest)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    cameraAt(Ogre::Vector3(0.0f, 1.0f, -5.0f));
    ship->setGaugesShown(true);
    ship->setGaugesAlpha(1.0f);
    ASSERT_NE(makeDrone(Ogre::Vector3(20.0f, 0.0f, 40.0f)), nullptr);
    // Two seconds of frames let the pieces fade in. The assertions that follow make sure there is
    // something to hide, since checks for an alpha of 0 would otherwise pass on pieces that never
    // showed.
    for (int pass = 0; pass < 40; ++pass)
        frame(*ship, 0.05f);
    ASSERT_GT(ship->getPointer()->getAlpha(), 0.0f);
    ASSERT_GT(ship->getAimCrosshair()->getAlpha(), 0.0f);
    const int current = ship->isFoePieceACurrent() ? 0 : 1;
    ASSERT_GT(ship->getFoePiece(current)->getAlpha(), 0.0f);

    // The pointer stops guiding while the crosshair still shows: input off hides them all.
    ship->setGuidanceShown(false);
    frame(*ship);
    ASSERT_FLOAT_EQ(ship->getPointer()->getAlpha(), 0.0f);
    ASSERT_GT(ship->getAimCrosshair()->getAlpha(), 0.0f);
    // The pointer is already at 0 here while the crosshair is not, so hiding must not depend on
    // the pointer still showing.
    ship->setInputEnabled(false);
    frame(*ship);
    for (ModelObject* piece : {ship->getPointer(), ship->getAimCrosshair(), ship->getWeaponCrosshair(),
                               ship->getFoePiece(0), ship->getFoePiece(1)})
        EXPECT_FLOAT_EQ(piece->getAlpha(), 0.0f);

    ship->setInputEnabled(true);
    ship->setGuidanceShown(true);
    // Brings the pieces back for one frame, so that the reset has visible ones to hide.
    frame(*ship);
    const Ogre::Vector3 origin = Ogre::Vector3::ZERO;
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    ship->reset(pilot, &origin, &identity);
    EXPECT_FALSE(ship->areGaugesShown());
    EXPECT_TRUE(ship->isFoePieceACurrent());
    // The reset also drops the remembered foe and makes piece A current again, so a new life does
    // not begin with a pointer held on a unit from the old one.
    EXPECT_EQ(ship->getFoe(0), nullptr);
    for (ModelObject* piece : {ship->getPointer(), ship->getAimCrosshair(), ship->getGaugeRing(),
                               ship->getFoePiece(0), ship->getFoePiece(1)})
        EXPECT_FLOAT_EQ(piece->getAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(ship->getAimCrosshair()->getLocalScale().x, 0.4f);
}
}

// The camera modes against stand-in targets and a mount without a camera: poses after a number
// of rendered frames, clamps, look-target blending, shake decay and the head orientation.

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Cameras/ActiveCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Cameras/BareCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Cameras/DuoCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Cameras/FixedCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Cameras/FreeCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Cameras/ManualCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Cameras/RollingCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Cameras/ObserverCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Input/Controller.h"
#include "GameEngine/Physics/PhysicalObject.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Managers/Subsystems/HeadMountedDisplay/HeadMountedDisplay.h"
#include "Internal/GameEngine/Support/RenderStepClock.h"

#include <OgreMath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace
{
// A target whose pose and velocities the test writes.
class FakeTarget : public PhysicalObject
{
public:
    FakeTarget() : PhysicalObject("", Ogre::Vector3::UNIT_SCALE, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, "", 0.0f) {}
    // The getters read the fields below at call time, so a pose written between two frames counts
    // in the next one.
    Ogre::Vector3 getWorldPosition() const override { return worldPosition; }
    Ogre::Vector3 getLinearVelocity() const override { return linearVelocity; }
    Ogre::Vector3 getAngularVelocity() const override { return angularVelocity; }
    Ogre::Quaternion getWorldOrientation() const override { return worldOrientation; }
    float getMaxScale() const override { return maxScale; }

    Ogre::Vector3 worldPosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion worldOrientation = Ogre::Quaternion::IDENTITY;
    float maxScale = 1.0f;
    Ogre::Vector3 linearVelocity = Ogre::Vector3::ZERO;
    Ogre::Vector3 angularVelocity = Ogre::Vector3::ZERO;
};

// A controller whose block positions answer set values.
class FakeController : public IdleController
{
public:
    // The map's operator[] inserts 0 for a position that was not set, so it reads as released.
    float getValue(int k) override { return values[k]; }
    // Returns the same set value as getValue, not a measured duration.
    float getValueTime(int k) override { return values[k]; }
    std::map<int, float> values;
};

void expectNear(const Ogre::Vector3& actual, const Ogre::Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The same rotation (q and -q are), compared by the dot product to stay clear of acos rounding.
bool sameRotation(const Ogre::Quaternion& a, const Ogre::Quaternion& b)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, so this
    // limit accepts rotations up to about 0.0028 radians apart.
    return std::fabs(a.Dot(b)) > 1.0f - 1e-6f;
}

// The expected field of view in radians, widening with speed. At aspect 1.25 the second term
// vanishes: at rest 1.36366 x 70 = 95.5 degrees, at speed 100 1.36366 x 80 = 109.1. From speed 200
// on, the 90 degree cap holds.
float speedFieldOfView(float aspect, float speed)
{
    const float factor = 1.36366f - (aspect - 1.25f) * 0.26365995f / 0.52778006f;
    return factor * std::min(90.0f, 70.0f + 0.1f * speed) * Ogre::Math::PI / 180.0f;
}

class CameraModes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock->timeScale = 1.0f;
        // The aspect at which the correction term in speedFieldOfView is zero.
        mount.setAspectRatio(1.25f);
        target.worldPosition = Ogre::Vector3::ZERO;
    }

    // Points the handler at the target, looking toward +Z from it.
    void aim(AdvancedCameraHandler& handler)
    {
        handler.setTarget(0, &target);
        // Slot 1 follows no object, so this point stays as written while slot 0 is refreshed from
        // the target. With the view along +Z, "behind" is negative z in the expected positions.
        handler.setTargetPosition(1, Ogre::Vector3(0.0f, 0.0f, 10.0f));
    }

    // One update stands for one rendered step of the clock's length, 0.01 s unless a test changes
    // it, so 100 frames are one second.
    void frames(CameraHandler& handler, int count)
    {
        for (int frame = 0; frame < count; ++frame)
            handler.update();
    }

    // Declared first, so it is destroyed last and outlives the mount and the target.
    RenderStepClock clock{0.01f};
    CameraMount mount{nullptr, ""};
    FakeTarget target;
};
}

TEST_F(CameraModes, RollingChaseViewSitsBehindAndAboveWithSpeedLagAndFieldOfView)
{
    struct Case
    {
        float speed;
        bool shortLag;
        // Scales the whole offset, lag and height included: with factor 2 at speed 100, 2 x (5 +
        // 3.5) = 17 back and 2 up.
        float distanceFactor;
        float expectedZ; // along the travel direction +Z
        float expectedY;
    };
    const Case cases[] = {
        {0.0f, false, 1.0f, -5.0f, 1.0f},   // at rest: point 0 + 5 dir + up
        {100.0f, false, 1.0f, -8.5f, 1.0f}, // lag 0.05 x 0.7 x 100 = 3.5 further back
        {100.0f, true, 1.0f, -7.1f, 1.0f},  // short lag 0.03: 2.1
        {100.0f, false, 2.0f, -17.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        // A new handler for each case keeps the short lag and the factor of one case out of the
        // next.
        RollingCameraHandler rolling(&mount);
        aim(rolling);
        if (c.shortLag)
            rolling.setShortLag();
        rolling.distanceFactor = c.distanceFactor;
        target.linearVelocity = Ogre::Vector3(0.0f, 0.0f, c.speed);
        // One frame is enough because the chase position is taken at once, not eased toward.
        frames(rolling, 1);
        expectNear(rolling.position, Ogre::Vector3(0.0f, c.expectedY, c.expectedZ));
        EXPECT_NEAR(mount.getFieldOfView(), speedFieldOfView(1.25f, c.speed), 1e-5f);
        // The update also hands its pose on to the mount.
        expectNear(mount.position, rolling.position);
    }
    target.linearVelocity = Ogre::Vector3::ZERO;
}

TEST_F(CameraModes, RollingNearAndCloseViewsIgnoreTheDistanceFactor)
{
    RollingCameraHandler rolling(&mount);
    aim(rolling);
    // If the factor applied, the first view below would sit at 4.2 up and 0.6 back instead of 1.4
    // and 0.2.
    rolling.distanceFactor = 3.0f;
    rolling.viewKind = 2;
    frames(rolling, 1);
    expectNear(rolling.position, Ogre::Vector3(0.0f, 1.4f, -0.2f));
    rolling.viewKind = 1;
    frames(rolling, 1);
    expectNear(rolling.position, Ogre::Vector3(0.0f, 1.4f, -1.8f));
    // Keeps the chosen view, where the full reset() below goes back to view 0.
    rolling.resetKeepingView();
    EXPECT_EQ(rolling.viewKind, 1);
    rolling.reset();
    EXPECT_EQ(rolling.viewKind, 0);
}

TEST_F(CameraModes, RollingMultipliesByTheHeadOrientation)
{
    RollingCameraHandler rolling(&mount);
    aim(rolling);
    frames(rolling, 1);
    const Ogre::Quaternion look = rolling.orientation;
    // Looking along +Z with +Y up is the unrotated pose, so identity is the expected base.
    EXPECT_TRUE(sameRotation(look, Ogre::Quaternion::IDENTITY));

    // The frame above ran without a display object, so the handler has to work both with and
    // without one.
    Singleton<HeadMountedDisplay>::create();
    Singleton<HeadMountedDisplay>::instance->headOrientation = Ogre::Quaternion(Ogre::Degree(30), Ogre::Vector3::UNIT_Y);
    frames(rolling, 1);
    // The head turn is applied on the right, in the camera's own axes; the reverse order would
    // turn about the world's axes.
    EXPECT_TRUE(sameRotation(rolling.orientation, look * Singleton<HeadMountedDisplay>::instance->headOrientation));
    EXPECT_FALSE(sameRotation(rolling.orientation, look));
    // Back at identity the plain look returns, which shows that the head turn is applied afresh
    // per frame and does not accumulate.
    Singleton<HeadMountedDisplay>::instance->headOrientation = Ogre::Quaternion::IDENTITY;
    frames(rolling, 1);
    EXPECT_TRUE(sameRotation(rolling.orientation, look));
    // Removes the global so that later tests run without a display. The checks above are EXPECTs,
    // which do not return early, so this line is reached even when one fails.
    Singleton<HeadMountedDisplay>::destroy();
}

TEST_F(CameraModes, RollingStepsTheLookTargetThroughTrackPointsAndWraps)
{
    RollingCameraHandler rolling(&mount);
    aim(rolling);
    const Ogre::Vector3 trackPoint(10.0f, 0.0f, 0.0f);
    rolling.addTrackPoint(1, {trackPoint, Ogre::Quaternion::IDENTITY});

    // Only queues the step: the handler reports busy at once, but the index moves in the next
    // update.
    rolling.stepTrack(true);
    EXPECT_TRUE(rolling.isTrackBusy());
    frames(rolling, 1);
    EXPECT_EQ(rolling.trackIndex, 0);
    // The frame that applies the step also advances the blend, so it is already past 0.
    EXPECT_GT(rolling.trackBlend, 0.0f);

    rolling.stepTrack(true);
    frames(rolling, 1);
    EXPECT_EQ(rolling.trackIndex, -1); // wrapped to the live look target
    rolling.stepTrack(false);
    frames(rolling, 1);
    EXPECT_EQ(rolling.trackIndex, 0); // backward from -1 selects the last point

    // Without track points the step is discarded.
    rolling.clearTrackPoints();
    rolling.stepTrack(true);
    frames(rolling, 1);
    EXPECT_EQ(rolling.trackIndex, -1);
    EXPECT_EQ(rolling.pendingStep, 0);
    // A blend of 1 means finished: a discarded step must not leave a blend running.
    EXPECT_FLOAT_EQ(rolling.trackBlend, 1.0f);
}

TEST_F(CameraModes, RollingStepsWrapThroughTheLiveTargetAndAShrunkListIsReadInsideIt)
{
    // Track points in distinct directions from target point 0 (the origin); the live look
    // target lies at unit distance toward +Z. Position -1 names the live target in from and to.
    const Ogre::Vector3 pointDirections[] = {Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Y,
                                             Ogre::Vector3::NEGATIVE_UNIT_X};
    const Ogre::Vector3 live = Ogre::Vector3::UNIT_Z;
    // The live target and the points form a cycle of count + 1 positions, so the index becomes
    // (start + 1 + steps) mod (count + 1) - 1. With two points, start 1 and two steps: 4 mod 3 - 1
    // = 0. Seven steps back from -1: -7 mod 3 = 2, so index 1.
    struct Case
    {
        int count;
        int start;
        int steps;
        int countAfter; // the list's size when the frame runs
        int index;
        // The position one before the selected one in forward order, whichever way the steps went:
        // two backward steps from 0 end on 1 and blend from 0, not from the live target passed on
        // the way. For the live target it is the last point.
        int from;
        int to;
    };
    const Case cases[] = {
        {2, -1, 5, 2, 1, 0, 1},   // five forward steps: -1 0 1 -1 0 1
        {2, 1, 2, 2, 0, -1, 0},   // two forward steps: 1 -1 0
        {2, 0, -2, 2, 1, 0, 1},   // two backward steps: 0 -1 1
        {2, -1, -7, 2, 1, 0, 1},  // seven backward steps: two full cycles and one more
        {1, -1, 1, 1, 0, -1, 0},  // one point: forward selects it
        {3, 1, 2, 3, -1, 2, -1},  // past the last point to the live target
        {3, 2, 0, 2, 1, 0, 1},    // the selected point left the list: its last point is read
        {3, 2, 1, 2, -1, 1, -1},  // ... and a step forward from there reaches the live target
        {3, 2, 0, 0, -1, -1, -1}, // an empty list selects the live target
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " start " << c.start << " steps " << c.steps
                                        << " count after " << c.countAfter);
        RollingCameraHandler rolling(&mount);
        aim(rolling);
        rolling.setTargetPosition(1, live);
        // Ten units out, while the expected look targets lie at unit distance: only a point's
        // direction from target point 0 counts.
        for (int i = 0; i < c.count; ++i)
            rolling.addTrackPoint(1, {pointDirections[i] * 10.0f, Ogre::Quaternion::IDENTITY});
        // Set directly, so that the starting position does not depend on the stepping under test.
        rolling.trackIndex = c.start;
        for (int i = 0; i < std::abs(c.steps); ++i)
            rolling.stepTrack(c.steps > 0);
        // Shrinks the list after the steps were queued but before a frame applies them, so the
        // stored index can lie past its end.
        rolling.trackLists[1].resize(static_cast<size_t>(c.countAfter));

        frames(rolling, 1);
        EXPECT_EQ(rolling.trackIndex, c.index);
        EXPECT_EQ(rolling.pendingStep, 0);
        const Ogre::Vector3 from = c.from < 0 ? live : pointDirections[c.from];
        const Ogre::Vector3 to = c.to < 0 ? live : pointDirections[c.to];
        // Uses the blend as the frame left it. The path between the two unit points is a straight
        // line, so the look target comes closer than unit distance on the way.
        expectNear(rolling.targetPoints[1], from + (to - from) * rolling.trackBlend);
        // Without a step no blend starts, so the look target sits on its end position at once.
        if (c.steps == 0)
        {
            EXPECT_FLOAT_EQ(rolling.trackBlend, 1.0f);
        }
    }
}

TEST_F(CameraModes, RollingLookTargetBlendTakesFourLnTwoSeconds)
{
    RollingCameraHandler rolling(&mount);
    aim(rolling);
    rolling.addTrackPoint(1, {Ogre::Vector3(10.0f, 0.0f, 0.0f), Ogre::Quaternion::IDENTITY});
    rolling.stepTrack(true);
    // Fine steps keep the error of counting whole frames small: 4 ln 2 is about 2.773 s, and the
    // tolerance of 0.02 s is 20 frames.
    clock->renderStepSeconds = 0.001f;
    float elapsed = 0.0f;
    frames(rolling, 1); // applies the step: blend 0, then the first advance
    elapsed += 0.001f;
    // The ten second limit turns a blend that does not finish into a failed check instead of an
    // endless loop.
    while (rolling.trackBlend < 1.0f && elapsed < 10.0f)
    {
        frames(rolling, 1);
        elapsed += 0.001f;
    }
    EXPECT_NEAR(elapsed, 4.0f * std::log(2.0f), 0.02f);
    // At the end the look target sits at unit distance toward the track point.
    expectNear(rolling.targetPoints[1], Ogre::Vector3(1.0f, 0.0f, 0.0f), 1e-3f);
}

TEST_F(CameraModes, FixedDropsItsLiftWhileTheTargetSpins)
{
    FixedCameraHandler fixed(&mount);
    aim(fixed);
    struct Step
    {
        float spin;
        bool noLiftAfter;
    };
    // The steps share one handler, so their order matters: spin 6 drops the lift, 4 on the way
    // down still keeps it off, and 1.9 gives it back.
    const Step steps[] = {{1.0f, false}, {6.0f, true}, {4.0f, true}, {1.9f, false}};
    for (const Step& step : steps)
    {
        target.angularVelocity = Ogre::Vector3(0.0f, step.spin, 0.0f);
        frames(fixed, 1);
        EXPECT_EQ(fixed.noLift, step.noLiftAfter) << "spin " << step.spin;
    }
    // The lift returns in the following frame's position.
    frames(fixed, 1);
    expectNear(fixed.position, Ogre::Vector3(0.0f, 1.0f, -5.0f));
    target.angularVelocity = Ogre::Vector3(0.0f, 6.0f, 0.0f);
    // Two frames are needed: the first sets the flag but still places the camera with the lift,
    // and the second places it without.
    frames(fixed, 2);
    expectNear(fixed.position, Ogre::Vector3(0.0f, 0.0f, -5.0f));
    target.angularVelocity = Ogre::Vector3::ZERO;
}

TEST_F(CameraModes, SpectatorZoomClampsBetweenTheTargetScaleAndTwentyMore)
{
    FakeController controller;
    struct Case
    {
        int heldPosition; // 6 zooms in, 7 zooms out
        float limit;
    };
    // The target's scale is 1, so the limits are 1 and 1 + 20 = 21; both runs start between them,
    // at 5.
    for (const Case& c : {Case{6, 1.0f}, Case{7, 21.0f}})
    {
        SpectatorCameraHandler spectator(&mount);
        aim(spectator);
        spectator.setController(&controller);
        spectator.distanceFactor = 5.0f;
        // The controller is shared by both cases, so the position held in the first must be
        // released before the other is pressed.
        controller.values.clear();
        controller.values[c.heldPosition] = 1.0f;
        bool clamped = false;
        // At most 20 seconds of holding, so a zoom that does not reach its limit fails the check
        // below instead of looping forever.
        for (int frame = 0; frame < 2000 && !clamped; ++frame)
        {
            frames(spectator, 1);
            // An exact comparison works because clamping assigns the limit itself.
            clamped = spectator.distanceFactor == c.limit;
        }
        EXPECT_TRUE(clamped) << "held " << c.heldPosition;
        // Reaching the limit also clears the request, so no leftover zoom pushes on.
        EXPECT_EQ(spectator.zoomRequest, 0.0f);
        // The position is still held here, so this checks that continued input cannot move the
        // factor out of its range.
        frames(spectator, 20);
        EXPECT_GE(spectator.distanceFactor, 1.0f);
        EXPECT_LE(spectator.distanceFactor, 21.0f);
    }
}

TEST_F(CameraModes, SpectatorOnAStillTargetSitsOnTheLiftedFraming)
{
    SpectatorCameraHandler spectator(&mount);
    aim(spectator);
    // Far to the side of the framing: on a still target one frame must bring the camera all the
    // way there.
    spectator.position = Ogre::Vector3(40.0f, 3.0f, 2.0f);
    frames(spectator, 1);
    expectNear(spectator.position, Ogre::Vector3(0.0f, 1.0f, -5.0f));
    // Looks toward point 1, level with the world.
    expectNear(spectator.orientation.zAxis(), Ogre::Vector3::UNIT_Z);
    // The view runs parallel to the line from point 0 to point 1. Aimed at point 1 from the camera
    // itself, one unit up and 15 away, it would tilt down by almost 4 degrees and this check would
    // fail.
    expectNear(spectator.orientation.yAxis(), Ogre::Vector3::UNIT_Y);
}

TEST_F(CameraModes, DuoCentresOnTrackPointsAndBacksAwayToFitTwo)
{
    DuoCameraHandler duo(&mount);
    aim(duo);
    duo.addTrackPoint(0, {Ogre::Vector3(2.0f, 0.0f, 0.0f), Ogre::Quaternion::IDENTITY});
    frames(duo, 1);
    // The centre is the track point alone: averaged with the target at the origin, x would be 1.
    expectNear(duo.position, Ogre::Vector3(2.0f, 1.0f, -5.0f)); // only re-centred

    // A second handler, because the first still holds its track point, which would shift the mean.
    DuoCameraHandler pair(&mount);
    aim(pair);
    pair.addTrackPoint(0, {Ogre::Vector3(-0.85f, 0.0f, 3.0f), Ogre::Quaternion::IDENTITY});
    pair.addTrackPoint(0, {Ogre::Vector3(0.85f, 0.0f, -3.0f), Ogre::Quaternion::IDENTITY});
    frames(pair, 1);
    // Mean at the origin; 1.7 apart across the view axis: 2.0 further back along dir (-Z).
    expectNear(pair.position, Ogre::Vector3(0.0f, 1.0f, -7.0f));
}

TEST_F(CameraModes, ManualOrbitTurnRatesDecayWithoutInput)
{
    ManualCameraHandler manual(&mount);
    aim(manual);
    manual.angularVelocity = Ogre::Vector3(1.0f, 2.0f, 0.0f);
    frames(manual, 1);
    // One frame of 0.01 s keeps 94 percent of a turn rate.
    EXPECT_NEAR(manual.angularVelocity.x, 1.0f * 0.94f, 1e-5f);
    EXPECT_NEAR(manual.angularVelocity.y, 2.0f * 0.94f, 1e-5f);
    // Turning must not change the distance from the target.
    EXPECT_NEAR(manual.orbitOffset.length(), 5.0f, 1e-4f);
    // After 2,000 frames the rates have shrunk by 0.94 to the power 2,000, below the smallest
    // float, so the orbit has to be at rest.
    frames(manual, 2000);
    const Ogre::Vector3 settled = manual.orbitOffset;
    frames(manual, 10);
    expectNear(manual.orbitOffset, settled, 1e-4f);
    // The camera keeps looking at point 0.
    const Ogre::Vector3 toTarget = (manual.targetPoints[0] - manual.position).normalisedCopy();
    // Unlike the framed views, this one aims from the camera's own position straight at the
    // target.
    expectNear(manual.orientation.zAxis(), toTarget, 1e-3f);
}

TEST_F(CameraModes, FreeVelocityDecaysToAlmostNothingInOneSecond)
{
    FreeCameraHandler free(&mount);
    // No value is set, so every position reads 0 and the decay is the only thing acting on the
    // velocity.
    FakeController still;
    free.setController(&still);
    free.velocity = Ogre::Vector3(100.0f, 0.0f, 0.0f);
    frames(free, 100);
    // The factor is 2 to the power -23 over one second, as if about 0.853 of the velocity were
    // kept per frame. What is left of 100 is about 0.000012.
    EXPECT_NEAR(free.velocity.x, 100.0f * 1.1920928955078125e-7f, 1e-6f);
    // Activation puts the camera at its start position, whatever distance the velocity has carried
    // it.
    free.activate();
    expectNear(free.position, Ogre::Vector3(0.0f, 0.0f, 150.0f));
}

TEST_F(CameraModes, ShakeTurnsForItsTimeThenFadesOverOneSecond)
{
    BareCameraHandler bare(&mount);
    bare.startShake();
    // A shake's timer starts at 0.5 s, so with this step it reaches 0 in the fifth frame.
    clock->renderStepSeconds = 0.1f;
    Ogre::Quaternion previous = bare.orientation;
    for (int frame = 0; frame < 4; ++frame)
    {
        frames(bare, 1);
        Ogre::Radian angle;
        Ogre::Vector3 axis;
        (previous.Inverse() * bare.orientation).ToAngleAxis(angle, axis);
        // Measured between consecutive frames: 0.02 radians in 0.1 s, with the strength still
        // full.
        EXPECT_NEAR(angle.valueRadians(), 0.02f, 1e-4f);
        previous = bare.orientation;
        EXPECT_FLOAT_EQ(bare.shakeAmount, 1.0f);
    }
    frames(bare, 1); // the timer reaches 0
    EXPECT_NEAR(bare.shakeAmount, 1.0f, 1e-4f);
    // The fade takes 1 off the strength per second, so five frames leave half.
    frames(bare, 5);
    EXPECT_NEAR(bare.shakeAmount, 0.5f, 1e-4f);
    frames(bare, 5);
    EXPECT_NEAR(bare.shakeAmount, 0.0f, 1e-4f);
    // The timer runs on below 0 during the fade and rests at -1, where no shake is active.
    EXPECT_FLOAT_EQ(bare.shakeTimer, -1.0f);
    const Ogre::Quaternion settled = bare.orientation;
    // The camera stays in the orientation the shake left it in.
    frames(bare, 3);
    EXPECT_TRUE(sameRotation(bare.orientation, settled));

    // With time scale 0 a shake never runs out.
    clock->timeScale = 0.0f;
    bare.startShake();
    // Fifty frames of 0.1 s would be ten times the shake's length if time were running.
    frames(bare, 50);
    EXPECT_FLOAT_EQ(bare.shakeTimer, 0.5f);
}

TEST_F(CameraModes, AdvancedModesWithoutTargetOrRenderStepLeaveTheCamera)
{
    FixedCameraHandler fixed(&mount);
    // Writing a point does not give the handler a target, so it still must not move the mount.
    fixed.setTargetPosition(0, Ogre::Vector3(5.0f, 5.0f, 5.0f));
    // A pose that no framing here would give, so that a write by the handler would show.
    mount.applyPose(Ogre::Vector3(1.0f, 2.0f, 3.0f), Ogre::Quaternion::IDENTITY);
    frames(fixed, 3);
    expectNear(mount.position, Ogre::Vector3(1.0f, 2.0f, 3.0f));

    aim(fixed);
    // Now there is a target but no render step: the handler keeps its initial position instead of
    // taking the framing at (0, 1, -5).
    clock->renderStep = false;
    frames(fixed, 3);
    expectNear(fixed.position, Ogre::Vector3::ZERO);
}

TEST_F(CameraModes, FollowedSlotsAreRefreshedAndFreeSlotsKeepWrittenPoints)
{
    FixedCameraHandler fixed(&mount);
    aim(fixed);
    target.worldPosition = Ogre::Vector3(1.0f, 2.0f, 3.0f);
    // Slot 0 follows the target, so the next frame overwrites this point with the target's
    // position.
    fixed.setTargetPosition(0, Ogre::Vector3(100.0f, 0.0f, 0.0f));
    frames(fixed, 1);
    expectNear(fixed.getTargetPosition(0), Ogre::Vector3(1.0f, 2.0f, 3.0f));
    expectNear(fixed.getTargetPosition(1), Ogre::Vector3(0.0f, 0.0f, 10.0f));
    // There are two slots, 0 and 1; a higher index throws instead of writing past them.
    EXPECT_THROW(fixed.setTargetPosition(2, Ogre::Vector3::ZERO), std::out_of_range);
}

TEST_F(CameraModes, ActiveCapsTheFieldOfViewAtSpeedTwoHundredWhileTheLagGrows)
{
    // Speed 200 lies just on the field of view's cap and 400 beyond it, while the lag goes on from
    // 0.05 x 200 = 10 to 20, which puts the camera at z -15 and -25.
    for (float speed : {200.0f, 400.0f})
    {
        ActiveCameraHandler active(&mount);
        aim(active);
        target.linearVelocity = Ogre::Vector3(0.0f, 0.0f, speed);
        active.position = Ogre::Vector3(0.0f, 1.0f, -20.0f); // trailing straight behind the framing
        frames(active, 1);
        EXPECT_NEAR(mount.getFieldOfView(), speedFieldOfView(1.25f, 200.0f), 1e-5f);
        expectNear(active.position, Ogre::Vector3(0.0f, 1.0f, -5.0f - 0.05f * speed), 1e-3f);
    }
    target.linearVelocity = Ogre::Vector3::ZERO;
}

TEST_F(CameraModes, RigSwitchesModesWithTakeoverAndShiftsTheOrigin)
{
    CameraRig rig("Test", nullptr);
    EXPECT_EQ(rig.getCurrentHandler()->getModeName(), "Rolling");
    rig.getCurrentHandler()->position = Ogre::Vector3(1.0f, 2.0f, 3.0f);
    rig.getCurrentHandler()->velocity = Ogre::Vector3(4.0f, 0.0f, 0.0f);
    // An index of -1 asks for the next mode.
    rig.setCameraHandler(-1);
    EXPECT_EQ(rig.currentIndex, 1);
    EXPECT_EQ(rig.previousIndex, 0);
    // The new mode takes over position and velocity from the one before, so the picture does not
    // jump on a switch.
    expectNear(rig.getCurrentHandler()->position, Ogre::Vector3(1.0f, 2.0f, 3.0f));
    expectNear(rig.getCurrentHandler()->velocity, Ogre::Vector3(4.0f, 0.0f, 0.0f));
    // Mode 7 is the last, so the next step has to wrap to 0.
    rig.setCameraHandler(7);
    rig.setCameraHandler(-1);
    EXPECT_EQ(rig.currentIndex, 0);
    rig.setCameraHandler(12); // no such mode: ignored
    EXPECT_EQ(rig.currentIndex, 0);

    // In index order. A new mode needs its name added here, or the loop below reads past the end
    // of the array.
    const char* names[] = {"Rolling", "Fixed", "Spectator", "Manual", "Free", "Bare", "Duo", "Active"};
    for (int index = 0; index < CameraRig::handlerCount; ++index)
        EXPECT_EQ(rig.getHandler(index)->getModeName(), names[index]);

    // Targetless handlers are left alone without activation.
    rig.getHandler(CameraRig::free)->position = Ogre::Vector3(9.0f, 9.0f, 9.0f);
    rig.setTarget(&target, false);
    expectNear(rig.getHandler(CameraRig::free)->position, Ogre::Vector3(9.0f, 9.0f, 9.0f));
    // The cast is unchecked and relies on this index holding a handler derived from
    // AdvancedCameraHandler.
    auto* rolling = static_cast<AdvancedCameraHandler*>(rig.getHandler(CameraRig::rolling));
    EXPECT_EQ(rolling->getTarget(0), &target);

    rolling->addTrackPoint(1, {Ogre::Vector3(1.0f, 1.0f, 1.0f), Ogre::Quaternion::IDENTITY});
    rolling->setTargetPosition(1, Ogre::Vector3(0.0f, 0.0f, 10.0f));
    // Taken after the mode switches above, so the check measures the shift alone.
    const Ogre::Vector3 before = rolling->position;
    rig.shiftOrigin(Ogre::Vector3(100.0f, 0.0f, 0.0f));
    expectNear(rolling->position, before + Ogre::Vector3(100.0f, 0.0f, 0.0f));
    expectNear(rolling->getTargetPosition(1), Ogre::Vector3(100.0f, 0.0f, 10.0f));
    // Track points are not moved with the origin; positions and written target points are.
    expectNear(rolling->trackLists[1][0].position, Ogre::Vector3(1.0f, 1.0f, 1.0f));
    // Handlers that are not the current one shift too, so a later switch to them finds them in the
    // right place.
    expectNear(rig.getHandler(CameraRig::free)->position, Ogre::Vector3(109.0f, 9.0f, 9.0f));

    // Leaves mode 0 first, so that the return to it is the reset's doing.
    rig.setCameraHandler(3);
    rig.resetHandlers();
    EXPECT_EQ(rig.currentIndex, 0);
    // The reset also releases the targets, so no handler checked here keeps a pointer to an object
    // that may go away.
    EXPECT_EQ(rolling->getTarget(0), nullptr);
}

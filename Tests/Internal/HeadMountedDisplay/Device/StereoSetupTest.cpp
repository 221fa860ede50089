/*
 * Checks the chain that turns a headset's data and a user's profile into rendering values. Device
 * info and profile go into HeadsetRenderProfile::build, its result feeds the per-eye distortion
 * and the fields of view, and DeviceRenderState carries the data on to viewports and the device
 * description. The fixture's tests start from empty profiles, so a value that a test leaves unset
 * comes from built-in defaults. The last test needs no runtime and checks the projection and scale
 * arithmetic by itself.
 */
#include "HeadMountedDisplay/Device/DeviceRenderState.h"
#include "HeadMountedDisplay/Device/StereoGeometry.h"
#include "HeadMountedDisplay/Kernel/PosixPlatform.h"
#include "HeadMountedDisplay/Kernel/ProfileManager.h"

#include "Internal/HeadMountedDisplay/Kernel/RuntimeTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A headset of the first kind, its numbers chosen for the test.
CVR::DeviceInfo headsetInfo()
{
    CVR::DeviceInfo info;
    info.productName = "Corvid Iris HS1";
    info.manufacturer = "Corvid";
    info.deviceType = 3;
    info.resolution[0] = 1920;
    info.resolution[1] = 1080;
    info.screenSize[0] = 0.12576f;
    info.screenSize[1] = 0.07074f;
    info.centreFromTop = 0.03537f;
    info.lensSeparation = 0.0635f;
    info.shutterType = 1;
    info.serial = "SERIAL1";
    info.productId = 1;
    return info;
}

// A started runtime whose profile folder does not exist, so only built-in defaults are found.
class StereoSetupTest : public RuntimeTest
{
protected:
    void SetUp() override
    {
        // The override has to stand before the runtime starts, so that the start already sees the
        // missing folder; TearDown lifts it only after the runtime has stopped.
        CVR::PosixPlatform::setApplicationDataFolderOverride("/nonexistent-profile-folder");
        RuntimeTest::SetUp();
    }
    void TearDown() override
    {
        RuntimeTest::TearDown();
        CVR::PosixPlatform::setApplicationDataFolderOverride(nullptr);
    }
    CVR::Ptr<CVR::Profile> emptyProfile()
    {
        return CVR::Ptr<CVR::Profile>::adopt(CVR::ProfileManager::instance()->createProfile());
    }
};

} // namespace

TEST_F(StereoSetupTest, NoseToPupilFallsBackToHalfTheIpd)
{
    CVR::Ptr<CVR::Profile> user = emptyProfile();
    user->setNumber("IPD", 0.07);
    const CVR::HeadsetRenderProfile profile = CVR::HeadsetRenderProfile::build(headsetInfo(), user.get());
    EXPECT_FLOAT_EQ(profile.eyes[0].noseToPupil, 0.035f);
    EXPECT_FLOAT_EQ(profile.eyes[1].noseToPupil, 0.035f);

    // The IPD of 0.07 is still in the profile, yet the per-eye distances win over its half, and
    // each eye keeps its own value.
    const float noses[2] = {0.03f, 0.031f};
    user->setFloats("EyeToNoseDist", noses, 2);
    const CVR::HeadsetRenderProfile both = CVR::HeadsetRenderProfile::build(headsetInfo(), user.get());
    EXPECT_FLOAT_EQ(both.eyes[0].noseToPupil, 0.03f);
    EXPECT_FLOAT_EQ(both.eyes[1].noseToPupil, 0.031f);

    // Switching this off makes build pass over the user's eye distances although they are still
    // stored: the right eye goes from 0.031 to 0.032.
    user->setBool("CustomEyeRender", false);
    const CVR::HeadsetRenderProfile defaults = CVR::HeadsetRenderProfile::build(headsetInfo(), user.get());
    EXPECT_FLOAT_EQ(defaults.eyes[1].noseToPupil, 0.032f) << "the default profile's values";
}

TEST_F(StereoSetupTest, EyeReliefComesFromThePlateDistanceTheCupDepthAndTheDial)
{
    CVR::Ptr<CVR::Profile> user = emptyProfile();
    const float plates[2] = {0.03f, 0.03f};
    user->setFloats("MaxEyeToPlateDist", plates, 2);
    user->setNumber("EyeReliefDial", 3);
    CVR::DeviceInfo info = headsetInfo();
    const CVR::HeadsetRenderProfile profile = CVR::HeadsetRenderProfile::build(info, user.get());
    EXPECT_EQ(profile.eyeCupType, 0);
    EXPECT_FLOAT_EQ(profile.eyeCupDepth, 0.02357f);
    // Plate distance less cup depth less 0.007 for the dial gives -0.00057: build lets a relief go
    // below zero, and the lower limit comes later, in defaultEyeFov.
    EXPECT_FLOAT_EQ(profile.eyes[0].relief, 0.03f - 0.02357f - 0.007f);
    EXPECT_FLOAT_EQ(profile.eyes[1].relief, 0.03f - 0.02357f - 0.007f);
    EXPECT_FLOAT_EQ(profile.centrePupilDepth(), 0.02357f + 0.02733f + (0.03f - 0.02357f - 0.007f));

    // Without its own plate distance a device of type 6 takes the default profile's, with eye cup 7.
    info.deviceType = 6;
    const CVR::HeadsetRenderProfile second = CVR::HeadsetRenderProfile::build(info, emptyProfile().get());
    EXPECT_EQ(second.eyeCupType, 7);
    EXPECT_FLOAT_EQ(second.eyes[0].relief, 0.03765f - 0.01965f - 0.007f);
    EXPECT_FLOAT_EQ(second.lensDiameter, 0.04f);

    CVR::Ptr<CVR::Profile> cupB = emptyProfile();
    cupB->setText("EyeCup", "B");
    info.deviceType = 1;
    EXPECT_EQ(CVR::HeadsetRenderProfile::build(info, cupB.get()).eyeCupType, 1);
    cupB->setText("EyeCup", "Pink A");
    EXPECT_EQ(CVR::HeadsetRenderProfile::build(info, cupB.get()).eyeCupType, 0) << "types 0 to 2 keep cups 0 to 2 only";
    info.deviceType = 9;
    // The profile text that gave cup 0 for type 1 gives cup 7 for type 9; the explicit argument in
    // the next check overrides both text and type.
    EXPECT_EQ(CVR::HeadsetRenderProfile::build(info, cupB.get()).eyeCupType, 7);
    EXPECT_EQ(CVR::HeadsetRenderProfile::build(info, cupB.get(), CVR::LensKind_Spline, 4).eyeCupType, 4);
    EXPECT_EQ(CVR::eyeCupTypeFromName("Blue A"), 8);
    EXPECT_EQ(CVR::eyeCupTypeFromName("blue a"), 0);

    // Without a user profile the device info is not taken over either: the resolution stays 0
    // although info holds 1920, and the shutter type is 4 rather than 1.
    const CVR::HeadsetRenderProfile fresh = CVR::HeadsetRenderProfile::build(info, nullptr);
    EXPECT_EQ(fresh.shutterType, 4);
    EXPECT_EQ(fresh.resolution[0], 0);
}

TEST_F(StereoSetupTest, EyeDistortionAndTheDefaultFieldOfView)
{
    CVR::HeadsetRenderProfile profile = CVR::HeadsetRenderProfile::build(headsetInfo(), emptyProfile().get());
    const CVR::EyeDistortion left = CVR::EyeDistortion::build(1, profile);
    const CVR::EyeDistortion right = CVR::EyeDistortion::build(2, profile);
    // The lens lies (0.12576 - 0.0635) / 2 = 0.03113 from the outer screen edge; over the half
    // width 0.06288 and stretched to -1..1 that is about -0.0099. The right eye mirrors it.
    const float centreX = ((0.12576f - 0.0635f) / 2) / (0.12576f / 2) * 2 - 1;
    EXPECT_FLOAT_EQ(left.lensCentre[0], centreX);
    EXPECT_FLOAT_EQ(right.lensCentre[0], -centreX);
    EXPECT_NEAR(left.lensCentre[1], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(left.tanEyeAngleScale[0], 0.12576f / 0.0425f * 0.25f);
    EXPECT_FLOAT_EQ(left.pixelsPerTanAngleAtCentre[1], 1080 / 0.07074f * 0.0425f);

    // A relief of 0.004 counts as 0.006.
    profile.eyes[0].relief = 0.004f;
    const CVR::FovTangents small = CVR::defaultEyeFov(0, left, profile, 0);
    profile.eyes[0].relief = 0.006f;
    const CVR::FovTangents floor = CVR::defaultEyeFov(0, left, profile, 0);
    EXPECT_EQ(small.up, floor.up);
    EXPECT_EQ(small.left, floor.left);

    // Without rotation and inside the screen: the lens rim seen from the eye.
    profile.eyes[0].relief = 0.02f;
    const CVR::FovTangents rim = CVR::defaultEyeFov(0, left, profile, 0);
    // The lens radius is 0.0175, and the offset -0.00025 because the pupil is 0.032 from the nose
    // and the lens centre 0.03175. At relief 0.02 this gives 0.875 up, 0.8625 left and 0.8875
    // right.
    const float h = 0.035f / 2;
    const float offset = -(0.032f - 0.0635f / 2);
    EXPECT_FLOAT_EQ(rim.up, h / 0.02f);
    EXPECT_FLOAT_EQ(rim.left, (h + offset) / 0.02f);
    EXPECT_FLOAT_EQ(rim.right, (h - offset) / 0.02f);
    const CVR::FovTangents rotated = CVR::defaultEyeFov(0, left, profile);
    EXPECT_GT(rotated.up, rim.up) << "turning the eye widens the view";

    const CVR::FovTangents screen = CVR::physicalScreenFov(left);
    EXPECT_GT(screen.left, 0);
    EXPECT_GT(screen.right, screen.left) << "the left eye's lens sits right of its half's centre";
    EXPECT_NEAR(screen.up, screen.down, 1e-3);
}

TEST_F(StereoSetupTest, ViewportsDescriptionAndPupilOffsets)
{
    CVR::DeviceRenderState state;
    state.info = headsetInfo();
    // An odd width shows the rounding: each eye gets 1921 / 2 = 960 columns and the right one
    // starts at (1921 + 1) / 2 = 961, which leaves column 960 to neither.
    state.info.resolution[0] = 1921;
    state.updateRenderProfile(emptyProfile().get());
    const CVR::FovTangents fov[2] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    state.buildEyeRenderSetups(fov);
    EXPECT_EQ(state.eyeRenderSetups[0].distortedViewport[0], 0);
    EXPECT_EQ(state.eyeRenderSetups[1].distortedViewport[0], 961);
    EXPECT_EQ(state.eyeRenderSetups[0].distortedViewport[2], 960);
    EXPECT_EQ(state.eyeRenderSetups[1].distortedViewport[2], 960);
    EXPECT_EQ(state.eyeRenderSetups[1].distortedViewport[3], 1080);
    EXPECT_FLOAT_EQ(state.eyeRenderSetups[0].viewAdjust[0], 0.032f);
    EXPECT_FLOAT_EQ(state.eyeRenderSetups[1].viewAdjust[0], -0.032f);
    EXPECT_EQ(state.eyeRenderSetups[1].pixelsPerTanAngleAtCentre[0], state.eyeDistortions[0].pixelsPerTanAngleAtCentre[0]);

    CVR::DeviceDescription description;
    state.info.serial = "A-SERIAL-NUMBER-LONGER-THAN-24";
    buildDeviceDescription(state, &description);
    EXPECT_EQ(description.type, 3);
    EXPECT_STREQ(description.productName, "Corvid Iris HS1");
    EXPECT_STREQ(description.serialNumber, "A-SERIAL-NUMBER-LONGER-") << "23 characters and the terminator";
    EXPECT_EQ(description.deviceCaps, 0x1001u);
    EXPECT_EQ(description.distortionCaps, 0x1076Bu);
    EXPECT_EQ(description.eyeRenderOrder[0], 0);
    EXPECT_GT(description.defaultEyeFov[0].up, 0);
    EXPECT_LE(description.defaultEyeFov[0].left, description.maxEyeFov[0].left);

    // The device type in info stays 3, so the 6 below follows from the product name. The
    // description picks up these changed fields without another updateRenderProfile call.
    state.info.productName = "Corvid Iris HS2";
    state.info.shutterType = 3;
    state.info.desktopFlag = 1;
    buildDeviceDescription(state, &description);
    EXPECT_EQ(description.type, 6);
    // Three fields changed at once, so this shows only their joint effect: the bits 0x8, 0x80 and
    // 0x200 join the earlier 0x1001.
    EXPECT_EQ(description.deviceCaps, 0x1009u | 0x280u);
    EXPECT_EQ(description.trackingCaps, 0x70u);
    EXPECT_EQ(description.distortionCaps, 0x1076Bu | 0x80u);
    EXPECT_EQ(description.eyeRenderOrder[0], 1);
}

TEST(StereoGeometry, ProjectionAndTextureScaleAgainstHandComputedValues)
{
    // The order is up, down, left, right. The scales are 2 / (1.2 + 0.8) = 1 across and 2 / (1 +
    // 0.5) = 1.3333 vertically, the offsets 0.4 * 1 / 2 = 0.2 and 0.5 * 1.3333 / 2 = 0.3333.
    const CVR::FovTangents fov{1.0f, 0.5f, 1.2f, 0.8f};
    const CVR::RowMatrix4 left = CVR::makeProjection(fov, 0.1f, 100.0f, false);
    EXPECT_FLOAT_EQ(left.at(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(left.at(0, 2), 0.2f);
    EXPECT_FLOAT_EQ(left.at(1, 1), 2.0f / 1.5f);
    EXPECT_FLOAT_EQ(left.at(1, 2), -(0.5f * (2.0f / 1.5f) / 2));
    // These two terms map depth to 0..1: at z = 0.1 the sum 1.001 * 0.1 - 0.1001 is 0, and at z =
    // 100 it is 100, which the division by w = z makes 1.
    EXPECT_FLOAT_EQ(left.at(2, 2), -100.0f / (0.1f - 100.0f));
    EXPECT_FLOAT_EQ(left.at(2, 3), 10.0f / (0.1f - 100.0f));
    EXPECT_EQ(left.at(3, 2), 1.0f);
    EXPECT_EQ(left.at(3, 3), 0.0f);

    // The right-handed form looks along negative z, so w is -z and the terms multiplied by z
    // change sign.
    const CVR::RowMatrix4 right = CVR::makeProjection(fov, 0.1f, 100.0f, true);
    EXPECT_EQ(right.at(3, 2), -1.0f);
    EXPECT_FLOAT_EQ(right.at(2, 2), 100.0f / (0.1f - 100.0f));
    EXPECT_LT(right.at(2, 2), 0);
    EXPECT_FLOAT_EQ(right.at(0, 2), -0.2f);

    const float orthoScale[2] = {0.5f, 0.25f};
    const CVR::RowMatrix4 ortho = CVR::makeOrthoSubProjection(left, orthoScale, 0.8f, 0.032f);
    EXPECT_FLOAT_EQ(ortho.at(0, 0), 0.5f);
    // With w fixed at 1 the offset no longer rides on z and becomes a translation: 0.032 / 0.8 -
    // 0.2 = -0.16.
    EXPECT_FLOAT_EQ(ortho.at(0, 3), 0.032f / 0.8f - 0.2f);
    EXPECT_FLOAT_EQ(ortho.at(1, 1), -(2.0f / 1.5f) * 0.25f);
    EXPECT_FLOAT_EQ(ortho.at(1, 3), -left.at(1, 2));
    EXPECT_EQ(ortho.at(2, 2), 0.0f);
    EXPECT_EQ(ortho.at(3, 3), 1.0f);
    EXPECT_EQ(CVR::transposeMatrix(left).at(2, 3), left.at(3, 2));

    const int texture[2] = {1000, 500};
    const int viewport[4] = {500, 0, 500, 500};
    // The view's -1..1 range is first brought to 0..1, giving scale 0.5 and offset 0.6 across,
    // then fitted into the right half of the texture: 0.5 * 0.5 = 0.25 and 0.6 * 0.5 + 0.5 = 0.8.
    const CVR::ScaleOffset uv = CVR::computeRenderScaleOffset(fov, texture, viewport);
    EXPECT_FLOAT_EQ(uv.scale[0], 0.25f);
    EXPECT_FLOAT_EQ(uv.scale[1], (2.0f / 1.5f) * 0.5f);
    EXPECT_FLOAT_EQ(uv.offset[0], 0.8f);
    EXPECT_FLOAT_EQ(uv.offset[1], ((0.5f * (2.0f / 1.5f) / 2) * 0.5f + 0.5f));

    const CVR::ScaleOffset ndc = CVR::ndcScaleOffset(fov);
    const float tangent[2] = {-1.2f, 0.5f};
    float point[2];
    // Scale, then offset: -1.2 * 1 + 0.2 = -1 and 0.5 * 1.3333 + 0.3333 = 1, so positive y points
    // down. tanFromNdc undoes it in reverse order.
    CVR::ndcFromTan(ndc, tangent, point);
    EXPECT_FLOAT_EQ(point[0], -1.0f) << "the left edge of the view";
    EXPECT_FLOAT_EQ(point[1], 1.0f);
    float back[2];
    CVR::tanFromNdc(ndc, point, back);
    EXPECT_FLOAT_EQ(back[0], -1.2f);
}

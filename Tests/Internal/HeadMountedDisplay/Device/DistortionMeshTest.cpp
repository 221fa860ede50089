#include "HeadMountedDisplay/Device/DeviceRenderState.h"
#include "HeadMountedDisplay/Device/DistortionMesh.h"
#include "HeadMountedDisplay/Device/StereoGeometry.h"

#include <gtest/gtest.h>

namespace {

// A screen of 0.1 m square, lenses centred on each half, the identity lens (0.05 m per tangent
// unit) with a little chromatic aberration: tanEyeAngleScale is (0.5, 1) and the lens centre
// (0, 0), so every vertex can be worked out by hand.
CVR::DeviceRenderState handState(int shutterType = 1)
{
    CVR::DeviceRenderState state;
    CVR::HeadsetRenderProfile& profile = state.renderProfile;
    profile.deviceType = 3;
    profile.resolution[0] = 1000;
    profile.resolution[1] = 1000;
    profile.screenSize[0] = 0.1f;
    profile.screenSize[1] = 0.1f;
    profile.lensSeparation = 0.05f;
    profile.centreFromTop = 0.05f;
    profile.shutterType = shutterType;
    CVR::LensModel lens = CVR::LensModel::identity();
    const float chromatic[4] = {-0.01f, 0.02f, 0.03f, -0.04f};
    for (int i = 0; i < 4; ++i)
        lens.chromaticAberration[i] = chromatic[i];
    state.eyeDistortions[0] = CVR::EyeDistortion::build(1, profile, &lens);
    state.eyeDistortions[1] = CVR::EyeDistortion::build(2, profile, &lens);
    return state;
}

const CVR::FovTangents unitFov{1, 1, 1, 1};

} // namespace

TEST(DistortionMesh, GridIndicesFollowTheZOrderAndTheQuadrantSplit)
{
    const CVR::DeviceRenderState state = handState();
    CVR::DistortionMeshRecord mesh;
    ASSERT_TRUE(CVR::buildDistortionMesh(state, 0, unitFov, &mesh));
    ASSERT_EQ(mesh.vertexCount, 4225);
    ASSERT_EQ(mesh.indexCount, 24576);
    const uint16_t first[6] = {0, 1, 65, 1, 66, 65};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mesh.indices[i], first[i]) << i;
    // Quad 1 is row 1, column 0 (bit 0 is the row's); quad 2 is row 0, column 1.
    EXPECT_EQ(mesh.indices[6], 65);
    EXPECT_EQ(mesh.indices[12], 1);
    // The last quad (row 63, column 63) lies in the same half: split like the first.
    const int last = 24576 - 6;
    const int base = 63 * 65 + 63;
    EXPECT_EQ(mesh.indices[last + 1], base + 1);
    EXPECT_EQ(mesh.indices[last + 2], base + 65);
    // Quad (row 0, column 32) lies across the halves: split from base to base + 66.
    int across = -1;
    for (int q = 0; q < 4096; ++q)
    {
        if (mesh.indices[q * 6] == 32)
            across = q;
    }
    ASSERT_GE(across, 0);
    const uint16_t expected[6] = {32, 33, 98, 98, 97, 32};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mesh.indices[across * 6 + i], expected[i]) << i;
    CVR::destroyDistortionMesh(&mesh);
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.indexCount, 0);
}

TEST(DistortionMesh, VerticesAgainstHandComputedValues)
{
    const CVR::DeviceRenderState state = handState(1);
    CVR::DistortionMeshRecord mesh;
    ASSERT_TRUE(CVR::buildDistortionMesh(state, 0, unitFov, &mesh));

    // Grid (32, 40): NDC (0.25, 0), tangent (0.25, 0), screen (0.5, 0): d = (0.25, 0), s^2 = 1/16.
    const CVR::DistortionMeshVertex& inner = mesh.vertices[32 * 65 + 40];
    EXPECT_FLOAT_EQ(inner.screenPosition[0], 0.5f * 0.5f - 0.5f);
    EXPECT_FLOAT_EQ(inner.screenPosition[1], 0.0f);
    EXPECT_FLOAT_EQ(inner.tanGreen[0], 0.25f);
    EXPECT_FLOAT_EQ(inner.tanRed[0], 0.25f * (1 - 0.01f + 0.02f * 0.0625f));
    EXPECT_FLOAT_EQ(inner.tanBlue[0], 0.25f * (1 + 0.03f - 0.04f * 0.0625f));
    EXPECT_FLOAT_EQ(inner.timewarpFactor, 0.5f);
    EXPECT_FLOAT_EQ(inner.vignetteFactor, 1.0f);

    // Grid (32, 62): the screen point (1.875, 0) is limited to (1, 0); green (0.5, 0); the border
    // fade is 0, so the vignette is its floor 0.6.
    const CVR::DistortionMeshVertex& edge = mesh.vertices[32 * 65 + 62];
    EXPECT_FLOAT_EQ(edge.screenPosition[0], 0.0f);
    EXPECT_FLOAT_EQ(edge.tanGreen[0], 0.5f);
    EXPECT_FLOAT_EQ(edge.vignetteFactor, 0.6f);

    // Grid (0, 32): NDC (0, -1), tangent (0, -1), screen (0, -1): timewarp 0 for shutter type 1.
    const CVR::DistortionMeshVertex& top = mesh.vertices[0 * 65 + 32];
    EXPECT_FLOAT_EQ(top.screenPosition[1], 1.0f) << "y is flipped";
    EXPECT_FLOAT_EQ(top.timewarpFactor, 0.0f);

    // The centre vertex of a symmetric view sits on the lens centre, mapped into x -1..0.
    const CVR::DistortionMeshVertex& centre = mesh.vertices[32 * 65 + 32];
    EXPECT_FLOAT_EQ(centre.screenPosition[0], state.eyeDistortions[0].lensCentre[0] * 0.5f - 0.5f);
    EXPECT_FLOAT_EQ(centre.screenPosition[1], -state.eyeDistortions[0].lensCentre[1]);
    EXPECT_EQ(centre.tanGreen[0], 0.0f);
    CVR::destroyDistortionMesh(&mesh);

    // The right eye fills x 0..1; shutter type 3 scans the right eye half a frame earlier.
    const CVR::DeviceRenderState rolling = handState(3);
    ASSERT_TRUE(CVR::buildDistortionMesh(rolling, 1, unitFov, &mesh));
    const CVR::DistortionMeshVertex& rightInner = mesh.vertices[32 * 65 + 40];
    EXPECT_FLOAT_EQ(rightInner.screenPosition[0], 0.5f * 0.5f + 0.5f);
    EXPECT_FLOAT_EQ(rightInner.timewarpFactor, 0.75f - 0.5f * 0.25f - 0.5f);
    CVR::destroyDistortionMesh(&mesh);
}

TEST(DistortionMesh, TheCentreVertexOfARealLensSitsOnTheLensCentre)
{
    CVR::DeviceRenderState state = handState();
    state.renderProfile.lensSeparation = 0.06f;
    state.renderProfile.eyeCupType = 0;
    const CVR::LensModel lens = CVR::LensModel::forEyeRelief(0.012f, state.renderProfile, CVR::LensKind_Spline);
    state.eyeDistortions[0] = CVR::EyeDistortion::build(1, state.renderProfile, &lens);
    CVR::DistortionMeshRecord mesh;
    ASSERT_TRUE(CVR::buildDistortionMesh(state, 0, unitFov, &mesh));
    const CVR::DistortionMeshVertex& centre = mesh.vertices[32 * 65 + 32];
    EXPECT_FLOAT_EQ(centre.screenPosition[0], state.eyeDistortions[0].lensCentre[0] * 0.5f - 0.5f);
    EXPECT_NE(state.eyeDistortions[0].lensCentre[0], 0.0f);
    CVR::destroyDistortionMesh(&mesh);

    EXPECT_FALSE(CVR::buildDistortionMesh(state, 0, unitFov, nullptr));
}

/*
 * Checks the lens distortion maths from its building blocks up to whole lens models. The spline
 * evaluation and the cubic fit are tested alone with hand-computed values, then models built from
 * an eye relief in metres, an eye cup type and a lens kind are tested for round trips between
 * distortion and inverse, and for the table row or blend of rows they come from. The tests share
 * no state; a small helper supplies the profile.
 */
#include "HeadMountedDisplay/Device/HeadsetRenderProfile.h"
#include "HeadMountedDisplay/Device/LensModel.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

CVR::HeadsetRenderProfile profileWithEyeCup(int eyeCupType)
{
    CVR::HeadsetRenderProfile profile;
    profile.eyeCupType = eyeCupType;
    return profile;
}

} // namespace


TEST(LensModel, TheIdentityMapsEveryRadiusToItself)
{
    const CVR::LensModel identity = CVR::LensModel::identity();
    for (float r : {0.0f, 0.1f, 0.5f, 1.0f, 1.7f})
    {
        // Exact equality is meant: the identity may not add even a rounding error, also at 1.7,
        // beyond radius 1.
        EXPECT_EQ(identity.distortion(r), r);
        EXPECT_EQ(identity.inverse(r), r);
        EXPECT_EQ(identity.quickInverse(r), r);
    }
}

TEST(LensModel, SplinePassesItsKnotsStartsAtOneAndExtrapolates)
{
    float knots[11];
    for (int i = 0; i < 11; ++i)
        knots[i] = 1.0f + 0.1f * static_cast<float>(i);
    EXPECT_FLOAT_EQ(CVR::evalSpline10(knots, 2.5f), 1.25f) << "a straight line stays straight";
    // Past knot 10 the curve goes on with its end slope: 2.0 + 2 * 0.1 = 2.2.
    EXPECT_FLOAT_EQ(CVR::evalSpline10(knots, 12.0f), 2.2f) << "beyond the last knot";
    for (int i = 1; i <= 10; ++i)
        EXPECT_FLOAT_EQ(CVR::evalSpline10(knots, static_cast<float>(i)), knots[i]) << i;
    // The stored first knot is replaced by 1 as the curve's start value, but it still shapes the
    // tangents of segment 0, so changing it alters values between the knots.
    knots[0] = 5.0f;
    EXPECT_EQ(CVR::evalSpline10(knots, 0.0f), 1.0f) << "whatever the first knot";
    // Segment 0 with the first knot 5: p0 1, p1 1.1, m0 1.1 - 5, m1 (1.2 - 5) / 2, at t 0.5.
    const float expected = 2 * 0.25f * 1.0f + 0.125f * (1.1f - 5.0f) + 0.5f * 1.1f - 0.125f * (1.2f - 5.0f) * 0.5f;
    // Worked out: 0.5 - 0.4875 + 0.55 + 0.2375 = 0.8, well below both end values because the 5
    // pulls the tangents down.
    EXPECT_FLOAT_EQ(CVR::evalSpline10(knots, 0.5f), expected);
}

TEST(LensModel, CubicFitRecoversACubicAndRefusesRepeatedPoints)
{
    const float x[4] = {0, 1, 2, 3};
    const float y[4] = {1, 2.5f, 5, 11.5f}; // 1 + 2x - x^2 + 0.5x^3
    float c[4] = {};
    ASSERT_TRUE(CVR::fitCubic(x, y, c));
    EXPECT_NEAR(c[0], 1.0f, 1e-5);
    EXPECT_NEAR(c[1], 2.0f, 1e-5);
    EXPECT_NEAR(c[2], -1.0f, 1e-5);
    EXPECT_NEAR(c[3], 0.5f, 1e-5);
    // Two samples at the same x leave no unique cubic, so the fit must report failure and leave
    // the caller's coefficients as they were; 7 to 10 are markers that show a write.
    const float repeated[4] = {0, 1, 1, 3};
    float unchanged[4] = {7, 8, 9, 10};
    EXPECT_FALSE(CVR::fitCubic(repeated, y, unchanged));
    EXPECT_EQ(unchanged[0], 7);
    EXPECT_EQ(unchanged[3], 10);
}

TEST(LensModel, InverseUndoesTheDistortionAndTheFittedInverseIsClose)
{
    struct Case
    {
        int eyeCup;
        int kind;
    };
    // The spline of eye cups 0 to 2, and the reciprocal polynomial of the other cups.
    for (const Case& c : {Case{0, CVR::LensKind_Spline}, Case{5, CVR::LensKind_ReciprocalPolynomial}})
    {
        // A relief of 0.011 lies between the first two spline rows, so the spline case exercises a
        // blended lens.
        const CVR::LensModel lens = CVR::LensModel::forEyeRelief(0.011f, profileWithEyeCup(c.eyeCup), c.kind);
        EXPECT_EQ(lens.kind, c.kind);
        for (float r : {0.1f, 0.4f, 0.8f, 1.0f})
        {
            const float distorted = lens.distortion(r);
            EXPECT_GT(distorted, r) << "the lens magnifies";
            EXPECT_NEAR(lens.inverse(distorted), r, 1e-4) << c.kind << " " << r;
            // The quick inverse is only an approximation, so its tolerance scales with the radius:
            // 0.003 at 0.1, 0.03 at 1.
            EXPECT_NEAR(lens.quickInverse(distorted), r, 0.03f * r) << c.kind << " " << r;
        }
    }
}

TEST(LensModel, EyeReliefPicksAndBlendsTheTableRows)
{
    const float secondRow[11] = {1.0f,    1.03241f, 1.0716f, 1.11998f, 1.18086f,  1.25905f,
                                 1.36191f, 1.50143f, 1.6986f, 1.994058f, 2.478315f};
    // This relief is exactly that of the second row, so the knots must come out unblended.
    const CVR::LensModel exact = CVR::LensModel::forEyeRelief(0.01276047f, profileWithEyeCup(0), CVR::LensKind_Spline);
    EXPECT_EQ(exact.kind, CVR::LensKind_Spline);
    EXPECT_FLOAT_EQ(exact.maxR, 1.0f);
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(exact.k[i], secondRow[i], 1e-5) << i;
    EXPECT_FLOAT_EQ(exact.metresPerTanAngleAtCentre, 0.0425f);
    // The largest distorted radius is the distortion at maxR: 1 times the last knot.
    EXPECT_NEAR(exact.maxInvR, 2.478315f, 1e-5);

    // Half-way between the first two rows: the spline radius blends between sqrt(1.8) and 1.
    const float half = (0.007760465f + 0.01276047f) / 2;
    const CVR::LensModel blended = CVR::LensModel::forEyeRelief(half, profileWithEyeCup(1), CVR::LensKind_Spline);
    // With sqrt(1.8) about 1.3416, the midpoint is about 1.1708.
    EXPECT_NEAR(blended.maxR, (sqrtf(1.8f) + 1.0f) / 2, 1e-5);

    // Above the last row: the last row, unblended; below the first: the first.
    const CVR::LensModel far = CVR::LensModel::forEyeRelief(0.05f, profileWithEyeCup(2), CVR::LensKind_Spline);
    EXPECT_NEAR(far.k[10], 3.0f, 1e-5);
    // The row's first knot is kept as stored, although evaluating the spline at 0 gives 1.
    EXPECT_NEAR(far.k[0], 1.0102f, 1e-6);
    const CVR::LensModel near = CVR::LensModel::forEyeRelief(0.001f, profileWithEyeCup(0), CVR::LensKind_Spline);
    EXPECT_NEAR(near.maxR, sqrtf(1.8f), 1e-6);

    // Relief 0 takes the second row for eye cups 3 and 7 (its chromatic aberration tells).
    for (int cup : {3, 7})
    {
        const CVR::LensModel zero = CVR::LensModel::forEyeRelief(0, profileWithEyeCup(cup), CVR::LensKind_Spline);
        EXPECT_FLOAT_EQ(zero.chromaticAberration[0], -0.015f) << cup;
        EXPECT_FLOAT_EQ(zero.chromaticAberration[3], 0.02f) << cup;
        EXPECT_FLOAT_EQ(zero.metresPerTanAngleAtCentre, 0.036f);
    }
    const CVR::LensModel zeroCup0 = CVR::LensModel::forEyeRelief(0, profileWithEyeCup(0), CVR::LensKind_Spline);
    EXPECT_NEAR(zeroCup0.maxR, sqrtf(1.8f), 1e-6) << "the first row otherwise";

    // Other eye cups: the reciprocal polynomial, refitted through its own samples.
    const CVR::LensModel other = CVR::LensModel::forEyeRelief(0.007f, profileWithEyeCup(5), CVR::LensKind_ReciprocalPolynomial);
    EXPECT_EQ(other.kind, CVR::LensKind_ReciprocalPolynomial);
    const float k[4] = {1.0f, -0.3999f, 0.2408f, -0.4589f};
    // The refit goes through samples of the same polynomial, so it must return the original
    // coefficients, within float rounding.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(other.k[i], k[i], 1e-4) << i;
    EXPECT_FLOAT_EQ(other.metresPerTanAngleAtCentre, 0.043875f);
}

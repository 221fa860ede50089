/*
 * Builds the distortion model of a headset lens for a given eye relief and evaluates it in both
 * directions. The eye-cup type picks a table of lenses measured at increasing reliefs; the two
 * rows around the relief are blended and resampled into a new spline or reciprocal polynomial. The
 * distorted radius at the rim is then derived from that curve, and the approximate inverse is
 * fitted by running the slow search at a few radii. Each of these steps reads what the one before
 * it stored, so their order matters.
 */
#include "HeadMountedDisplay/Device/LensModel.h"

#include "HeadMountedDisplay/Device/HeadsetRenderProfile.h"

#include <math.h>
#include <string.h>

namespace CVR {

namespace {

// One row of a lens table: the eye relief it was measured at and the lens there.
struct ReliefSample
{
    float relief;
    float splineRadius;
    LensModel lens;
};

// The inverse fields keep their defaults here: a table row is used for its forward scale,
// chromatic values and centre scale, not for inverting.
LensModel splineLens(const float* knots, float maxR, float metresPerTanAngle, const float* chromatic)
{
    LensModel lens;
    lens.kind = LensKind_Spline;
    memcpy(lens.k, knots, sizeof lens.k);
    lens.maxR = maxR;
    lens.metresPerTanAngleAtCentre = metresPerTanAngle;
    memcpy(lens.chromaticAberration, chromatic, sizeof lens.chromaticAberration);
    return lens;
}

float lerp(float a, float b, float t)
{
    return a * (1 - t) + b * t;
}

// The rows for an eye-cup type (at most three).
int lensTable(int eyeCupType, ReliefSample* rows)
{
    // Knot i belongs to the squared radius i/10 * maxR^2, so the knots are evenly spaced in
    // squared radius, not in radius.
    static const float cupsFirst[11] = {1.0f, 1.06505f, 1.14725f, 1.2705f, 1.48f, 1.87f, 2.534f, 3.6f, 5.1f, 7.4f, 11.0f};
    static const float cupsSecond[11] = {1.0f,    1.03241f, 1.0716f, 1.11998f, 1.18086f,  1.25905f,
                                         1.36191f, 1.50143f, 1.6986f, 1.994058f, 2.478315f};
    static const float cupsThird[11] = {1.0102f, 1.0371f, 1.0831f, 1.1353f, 1.2f, 1.2851f,
                                        1.3979f, 1.56f,   1.8f,    2.25f,   3.0f};
    static const float typeFour[11] = {1.0f, 1.0425f, 1.0826f, 1.13f, 1.185f, 1.25f, 1.338f, 1.455f, 1.62f, 1.84f, 2.2f};
    static const float typeThree[11] = {1.003f, 1.02f, 1.042f, 1.066f, 1.094f, 1.126f, 1.162f, 1.203f, 1.25f, 1.31f, 1.38f};
    static const float chroma[4] = {-0.006f, 0, 0.014f, 0};
    static const float chromaNear[4] = {-0.0112f, -0.015f, 0.0187f, 0.015f};
    static const float chromaFar[4] = {-0.015f, -0.02f, 0.025f, 0.02f};

    // Rows must be in rising order of relief, because forEyeRelief clamps against the first and
    // last row and searches the pairs between them.
    switch (eyeCupType)
    {
    case 0:
    case 1:
    case 2:
        rows[0] = {0.007760465f, sqrtf(1.8f), splineLens(cupsFirst, sqrtf(1.8f), 0.0425f, chroma)};
        rows[1] = {0.01276047f, 1.0f, splineLens(cupsSecond, 1.0f, 0.0425f, chroma)};
        rows[2] = {0.01776046f, 1.0f, splineLens(cupsThird, 1.0f, 0.0425f, chroma)};
        return 3;
    case 4:
        rows[0] = {0.01f, 1.0f, splineLens(typeFour, 1.0f, 0.0425f, chroma)};
        // Both rows hold the same lens, so relief makes no difference to this type.
        rows[1] = {0.02f, 1.0f, splineLens(typeFour, 1.0f, 0.0425f, chroma)};
        return 2;
    case 3:
    case 7:
        rows[0] = {0.008f, 1.0f, splineLens(typeThree, 1.0f, 0.036f, chromaNear)};
        // Only the chromatic values differ from the row before, so relief changes the colour
        // correction and not the curve.
        rows[1] = {0.018f, 1.0f, splineLens(typeThree, 1.0f, 0.036f, chromaFar)};
        return 2;
    default:
    {
        LensModel lens;
        lens.kind = LensKind_ReciprocalPolynomial;
        const float k[4] = {1.0f, -0.3999f, 0.2408f, -0.4589f};
        memcpy(lens.k, k, sizeof k);
        lens.maxR = 1.0f;
        lens.metresPerTanAngleAtCentre = 0.043875f;
        rows[0] = {0.005f, 1.0f, lens};
        rows[1] = {0.01f, 1.0f, lens};
        return 2;
    }
    }
}

} // namespace

// Cubic Hermite interpolation: each segment runs from p0 to p1 with end slopes m0 and m1, and t is
// the position within the segment.
float evalSpline10(const float* K, float x)
{
    const float floorX = floorf(x);
    // Not a number takes the first segment (and the result stays not a number).
    const int i = !(floorX >= 0) ? 0 : floorX > 10 ? 10 : static_cast<int>(floorX);
    const float t = x - static_cast<float>(i);
    float p0, p1, m0, m1;
    if (i == 0)
    {
        // The slopes below still use K[0]. With cupsThird the result at x = 0 is 1, although its
        // K[0] is 1.0102.
        p0 = 1.0f;
        p1 = K[1];
        m0 = K[1] - K[0];
        m1 = (K[2] - K[0]) * 0.5f;
    }
    else if (i < 9)
    {
        p0 = K[i];
        p1 = K[i + 1];
        m0 = (K[i + 1] - K[i - 1]) * 0.5f;
        m1 = (K[i + 2] - K[i]) * 0.5f;
    }
    else if (i == 9)
    {
        p0 = K[9];
        p1 = K[10];
        m0 = (K[10] - K[9]) * 0.5f;
        m1 = K[10] - K[9];
    }
    else
    {
        // Past the last knot both slopes equal the rise from p0 to p1, so the cubic becomes a
        // straight line, also for t above 1. With cupsSecond, x = 12 gives 2.478315 + 2 * 0.484257
        // = 3.446829.
        p0 = K[10];
        m0 = m1 = K[10] - K[9];
        p1 = K[10] + m0;
    }
    const float omt = 1.0f - t;
    return (2 * t + 1) * omt * omt * p0 + t * omt * omt * m0 + t * t * (3 - 2 * t) * p1 - t * t * omt * m1;
}

bool fitCubic(const float* x, const float* y, float* coefficients)
{
    // Collected in a local array so that a failure halfway leaves the caller's coefficients alone.
    float result[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
    {
        float others[3];
        int n = 0;
        float denominator = 1;
        for (int j = 0; j < 4; ++j)
        {
            if (j == i)
                continue;
            others[n++] = x[j];
            denominator *= x[i] - x[j];
        }
        if (denominator == 0)
            return false;
        const float a = others[0], b = others[1], c = others[2];
        // Makes this point's basis polynomial equal y[i] at x[i] and 0 at the other three points,
        // so the four can simply be added.
        const float weight = y[i] / denominator;
        // (x - a)(x - b)(x - c) = x^3 - (a + b + c) x^2 + (ab + ac + bc) x - abc
        result[0] += weight * (-a * b * c);
        result[1] += weight * (a * b + a * c + b * c);
        result[2] += weight * (-(a + b + c));
        result[3] += weight;
    }
    memcpy(coefficients, result, sizeof result);
    return true;
}

float LensModel::scale(float s) const
{
    switch (kind)
    {
    case LensKind_Polynomial:
        return k[0] + s * (k[1] + s * (k[2] + s * k[3]));
    case LensKind_ReciprocalPolynomial:
        return 1.0f / (k[0] + s * (k[1] + s * (k[2] + s * k[3])));
    case LensKind_Spline:
        // Maps the squared radius to knot units: s = maxR^2 gives 10, the last knot.
        return evalSpline10(k, 10.0f * s / (maxR * maxR));
    default:
        return 1.0f;
    }
}

// Starts at a quarter of y and walks by the step while that lowers the error, otherwise halves the
// step. On the identity lens y = 1 goes 0.25, 0.5, 0.75, 1.0 and then only halves. The walk relies
// on distortion growing with the radius; y = 0 gives step 0 and returns 0.
float LensModel::inverse(float y) const
{
    float step = y * 0.25f;
    float r = y * 0.25f;
    float error = fabsf(y - distortion(r));
    for (int round = 0; round < 20; ++round)
    {
        const float up = fabsf(y - distortion(r + step));
        const float down = fabsf(y - distortion(r - step));
        if (up < error)
        {
            r += step;
            error = up;
        }
        else if (down < error)
        {
            r -= step;
            error = down;
        }
        else
        {
            step *= 0.5f;
        }
    }
    return r;
}

// Needs prepareInverse first, with the same kind: the spline's invK holds factors to multiply by,
// the reciprocal's a polynomial to divide by. A plain polynomial gets no fit and returns y
// unchanged.
float LensModel::quickInverse(float y) const
{
    const float s = y * y;
    switch (kind)
    {
    case LensKind_ReciprocalPolynomial:
        return y / (invK[0] + s * (invK[1] + s * (invK[2] + s * invK[3])));
    case LensKind_Spline:
        return y * evalSpline10(invK, 10.0f * s / (maxInvR * maxInvR));
    default:
        return y;
    }
}

void LensModel::prepareInverse()
{
    if (kind == LensKind_Spline)
    {
        // The ratio at radius 0 would be 0/0, so its limit for a centre scale of 1 is set
        // directly.
        invK[0] = 1;
        for (int i = 1; i <= 10; ++i)
        {
            // The square root spaces the samples evenly in squared radius, which is how
            // quickInverse looks them up.
            const float r = sqrtf(static_cast<float>(i) / 10.0f) * maxInvR;
            invK[i] = inverse(r) / r;
        }
    }
    else if (kind == LensKind_ReciprocalPolynomial)
    {
        // The last sample lies at 1.5 times maxInvR, so the fit also covers radii beyond the rim.
        const float fractions[4] = {0, 0.4f, 0.8f, 1.5f};
        float x[4];
        float y[4];
        for (int i = 0; i < 4; ++i)
        {
            const float r = fractions[i] * maxInvR;
            x[i] = r * r;
            y[i] = i == 0 ? 1.0f : r / inverse(r);
        }
        // If maxInvR is 0 all x coincide, and fitCubic leaves invK as it was.
        fitCubic(x, y, invK);
    }
}

LensModel LensModel::forEyeRelief(float relief, const HeadsetRenderProfile& profile, int resultKind)
{
    ReliefSample rows[3];
    const int count = lensTable(profile.eyeCupType, rows);
    const bool nearRowFirst = !(profile.eyeCupType == 3 || profile.eyeCupType == 7);

    // These defaults also serve a relief that is not a number: it fails every comparison below and
    // ends up with the first row.
    const ReliefSample* a = &rows[0];
    const ReliefSample* b = &rows[0];
    float t = 0;
    // Zero stands for no particular relief and takes a fixed row: the second for types 3 and 7,
    // the first for the others.
    if (relief == 0)
    {
        a = b = nearRowFirst ? &rows[0] : &rows[1];
    }
    else if (relief < rows[0].relief)
    {
        a = b = &rows[0];
    }
    else if (relief >= rows[count - 1].relief)
    {
        a = b = &rows[count - 1];
    }
    else
    {
        for (int i = 0; i + 1 < count; ++i)
        {
            if (rows[i].relief <= relief && relief < rows[i + 1].relief)
            {
                a = &rows[i];
                b = &rows[i + 1];
                // For type 1 and relief 0.01026047, t is 0.0025 / 0.005 = 0.5, and maxR becomes
                // the mean of 1.3416 and 1.0, about 1.171.
                t = (relief - rows[i].relief) / (rows[i + 1].relief - rows[i].relief);
                break;
            }
        }
    }

    LensModel result;
    const float maxR = lerp(a->splineRadius, b->splineRadius, t);
    result.maxR = maxR;
    if (resultKind == LensKind_Spline)
    {
        result.kind = LensKind_Spline;
        // Blended directly, because scale(0) of a spline returns 1 and not its K[0].
        result.k[0] = lerp(a->lens.k[0], b->lens.k[0], t);
        for (int i = 1; i <= 10; ++i)
        {
            // The rows can have different maxR, so equal knot numbers mean different radii. Both
            // curves are therefore sampled at the new lens's own knot radius.
            const float s = (static_cast<float>(i) / 10.0f) * maxR * maxR;
            result.k[i] = lerp(a->lens.scale(s), b->lens.scale(s), t);
        }
    }
    else
    {
        float x[4] = {0, 0, 0, 0};
        // The first point pins the scale at the centre to 1.
        float y[4] = {1, 0, 0, 0};
        for (int i = 1; i <= 3; ++i)
        {
            const float r = (static_cast<float>(i) / 4.0f) * maxR;
            x[i] = r * r;
            // The reciprocal is fitted because scale divides by this polynomial.
            y[i] = 1.0f / lerp(a->lens.scale(r * r), b->lens.scale(r * r), t);
        }
        result.kind = LensKind_ReciprocalPolynomial;
        fitCubic(x, y, result.k);
    }
    // Needs the finished k and maxR, and must come before prepareInverse, which samples up to this
    // radius.
    result.maxInvR = result.scale(maxR * maxR) * maxR;
    result.prepareInverse();
    for (int i = 0; i < 4; ++i)
        result.chromaticAberration[i] = lerp(a->lens.chromaticAberration[i], b->lens.chromaticAberration[i], t);
    result.metresPerTanAngleAtCentre = lerp(a->lens.metresPerTanAngleAtCentre, b->lens.metresPerTanAngleAtCentre, t);
    return result;
}

} // namespace CVR

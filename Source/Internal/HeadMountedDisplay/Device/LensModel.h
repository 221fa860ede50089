#pragma once
// How one headset lens bends the picture: a point at radius r (tangent-of-angle units) from the
// lens centre is shown at r * scale(r^2). Single precision throughout.

#include <stdint.h>

namespace CVR {

struct HeadsetRenderProfile;

enum LensModelKind
{
    LensKind_Polynomial = 0,
    LensKind_ReciprocalPolynomial = 1,
    LensKind_Spline = 2
};

struct LensModel
{
    int32_t kind = LensKind_ReciprocalPolynomial;
    float k[11] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // k0..k3 of the polynomials, or 11 spline knots
    float maxR = 1;                                  // radius of the spline's last knot
    float metresPerTanAngleAtCentre = 0.05f;
    float chromaticAberration[4] = {0, 0, 0, 0};      // red offset, red slope, blue offset, blue slope
    float invK[11] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    float maxInvR = 1;                                // distorted radius at maxR

    // The identity model (the defaults above).
    static LensModel identity() { return LensModel(); }

    // Scale for a squared radius.
    float scale(float squaredRadius) const;
    float distortion(float radius) const { return radius * scale(radius * radius); }
    // The radius whose distortion is y, by a 20-round search.
    float inverse(float distortedRadius) const;
    // The inverse from the fitted approximation.
    float quickInverse(float distortedRadius) const;
    // Fits the approximation of the inverse from maxInvR.
    void prepareInverse();

    // The model of the profile's eye-cup type for an eye relief (metres), as a spline (kind 2) or a
    // reciprocal polynomial (kind 1).
    static LensModel forEyeRelief(float relief, const HeadsetRenderProfile& profile, int resultKind);
};

// Catmull-Rom-like spline through 11 knots at x in knot units (segment 0 starts at 1, not K0).
float evalSpline10(const float* knots, float x);

// Cubic c0 + c1 x + c2 x^2 + c3 x^3 through four points (Lagrange); false, leaving the
// coefficients unchanged, when two x values coincide.
bool fitCubic(const float* x, const float* y, float* coefficients);

} // namespace CVR

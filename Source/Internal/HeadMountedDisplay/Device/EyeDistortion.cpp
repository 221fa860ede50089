/*
 * Places a lens over one eye's half of the screen and converts between screen NDC and tangents of
 * the view angle. build derives the centre and scales from the panel's measurements, and the two
 * mappings use them in opposite directions: one multiplies by the scale before the lens, the other
 * divides by it after the lens's inverse.
 */
#include "HeadMountedDisplay/Device/EyeDistortion.h"

#include "HeadMountedDisplay/Device/HeadsetRenderProfile.h"

#include <math.h>

namespace CVR {

EyeDistortion EyeDistortion::build(int eye, const HeadsetRenderProfile& profile, const LensModel* lens)
{
    EyeDistortion result;
    const bool right = eye == 2;
    result.lens = lens ? *lens : profile.eyes[right ? 1 : 0].lens;
    const float metresPerTanAngle = result.lens.metresPerTanAngleAtCentre;
    const float screenWidth = profile.screenSize[0];
    const float screenHeight = profile.screenSize[1];
    // Pixels per metre times metres per unit of tangent; the gap between the halves holds no
    // pixels.
    result.pixelsPerTanAngleAtCentre[0] =
        static_cast<float>(profile.resolution[0]) / (screenWidth - profile.screenGap) * metresPerTanAngle;
    result.pixelsPerTanAngleAtCentre[1] = static_cast<float>(profile.resolution[1]) / screenHeight * metresPerTanAngle;
    // The eye's half is two NDC units wide, so one unit is a quarter of the screen's width but
    // half of its height.
    result.tanEyeAngleScale[0] = screenWidth / metresPerTanAngle * 0.25f;
    result.tanEyeAngleScale[1] = screenHeight / metresPerTanAngle * 0.5f;
    // The distance from the outer edge to the lens, as a share of the half without the gap,
    // brought to -1 to 1. A width of 0.16, a separation of 0.06 and no gap give 0.05 / 0.08 * 2 -
    // 1 = 0.25; the right eye mirrors it.
    const float centreX = ((screenWidth - profile.lensSeparation) * 0.5f) / ((screenWidth - profile.screenGap) * 0.5f) * 2 - 1;
    result.lensCentre[0] = right ? -centreX : centreX;
    result.lensCentre[1] = profile.centreFromTop / screenHeight * 2 - 1;
    return result;
}

void EyeDistortion::screenToTanFovChroma(const float ndc[2], float red[2], float green[2], float blue[2]) const
{
    const float d[2] = {(ndc[0] - lensCentre[0]) * tanEyeAngleScale[0], (ndc[1] - lensCentre[1]) * tanEyeAngleScale[1]};
    const float squared = d[0] * d[0] + d[1] * d[1];
    const float k = lens.scale(squared);
    // Green takes the lens scale alone; red and blue are corrected relative to it by an amount
    // that grows with the squared radius.
    const float redScale = k * (1 + lens.chromaticAberration[0] + lens.chromaticAberration[1] * squared);
    const float blueScale = k * (1 + lens.chromaticAberration[2] + lens.chromaticAberration[3] * squared);
    for (int i = 0; i < 2; ++i)
    {
        green[i] = d[i] * k;
        red[i] = d[i] * redScale;
        blue[i] = d[i] * blueScale;
    }
}

void EyeDistortion::tanFovToScreen(const float tangent[2], bool quick, float ndc[2]) const
{
    const float r = sqrtf(tangent[0] * tangent[0] + tangent[1] * tangent[1]);
    const float distorted = quick ? lens.quickInverse(r) : lens.inverse(r);
    float point[2] = {tangent[0], tangent[1]};
    // The lens changes only the length of the vector, not its direction. At the centre the ratio
    // would be 0 / 0, so the point stays at zero and lands on lensCentre.
    if (r > 0)
    {
        point[0] *= distorted / r;
        point[1] *= distorted / r;
    }
    ndc[0] = point[0] / tanEyeAngleScale[0] + lensCentre[0];
    ndc[1] = point[1] / tanEyeAngleScale[1] + lensCentre[1];
}

} // namespace CVR

#pragma once
// One eye's distortion: its lens model and where the lens sits on the eye's half of the screen,
// with the mappings between screen NDC and tangent space that the mesh and renderers use.

#include "HeadMountedDisplay/Device/LensModel.h"

namespace CVR {

struct HeadsetRenderProfile;

struct EyeDistortion
{
    LensModel lens;
    float lensCentre[2] = {0, 0};       // screen NDC of the eye's half
    float tanEyeAngleScale[2] = {1, 1};
    float pixelsPerTanAngleAtCentre[2] = {0, 0};

    // eye 1 is the left eye, 2 the right; lens replaces the profile's model of the eye when given.
    static EyeDistortion build(int eye, const HeadsetRenderProfile& profile, const LensModel* lens = nullptr);

    // Screen NDC to tangent space for red, green and blue.
    void screenToTanFovChroma(const float ndc[2], float red[2], float green[2], float blue[2]) const;
    // Tangent space to screen NDC through the lens's exact inverse, or its fitted one when quick.
    void tanFovToScreen(const float tangent[2], bool quick, float ndc[2]) const;
};

} // namespace CVR

/*
 * Turns a headset's lens and screen measurements into the values used to render an eye. A field of
 * view is held as four tangents from the view axis, so a ratio of two lengths gives one directly.
 * defaultEyeFov works out what the lens lets the eye see and cuts it down to what
 * physicalScreenFov finds on the screen. ndcScaleOffset maps such tangents to -1..1;
 * computeRenderScaleOffset builds on it, and makeProjection puts the same mapping into a matrix
 * with y reversed. No state is kept between calls.
 */
#include "HeadMountedDisplay/Device/StereoGeometry.h"

#include "HeadMountedDisplay/Device/EyeDistortion.h"
#include "HeadMountedDisplay/Device/HeadsetRenderProfile.h"

#include <math.h>

namespace CVR {

// With lensDiameter 0.04, relief 0.01, noseToPupil 0.033 and lensSeparation 0.0635, the left eye's
// offset is -0.00125: up and down start at 2, left at 1.875 and right at 2.125. Rotation may then
// widen these and the screen may narrow them.
FovTangents defaultEyeFov(int eye, const EyeDistortion& distortion, const HeadsetRenderProfile& profile, float maxEyeRotation)
{
    const EyeProfile& eyeProfile = profile.eyes[eye == 0 ? 0 : 1];
    // The floor keeps the divisions below away from zero.
    const float relief = eyeProfile.relief < 0.006f ? 0.006f : eyeProfile.relief;
    const float halfSeparation = profile.lensSeparation * 0.5f;
    // Mirrored between the eyes, so that a pupil further out than its lens centre loses view on
    // the outer side and gains it towards the nose.
    const float offset = eye == 0 ? -(eyeProfile.noseToPupil - halfSeparation) : eyeProfile.noseToPupil - halfSeparation;
    const float h = profile.lensDiameter * 0.5f;

    FovTangents fov;
    fov.up = fov.down = h / relief;
    fov.left = (h + offset) / relief;
    fov.right = (h - offset) / relief;

    if (maxEyeRotation > 0)
    {
        const float a = maxEyeRotation > 0.5235988f ? 0.5235988f : maxEyeRotation;
        const float shift = 0.0135f * sinf(a) + 0.001f * a / 0.5235988f;
        const float depth = 0.0135f * (1 - cosf(a)) + relief;
        const float edges[4] = {h, h, h + offset, h - offset};
        float* tangents[4] = {&fov.up, &fov.down, &fov.left, &fov.right};
        for (int i = 0; i < 4; ++i)
        {
            // At the rotation limit shift is 0.00775 and depth is relief + 0.00181, so h 0.02 at
            // relief 0.01 goes from 2 to about 2.35. Because depth grows too, a wide lens at a
            // short relief can come out smaller; the test keeps the larger value.
            const float rotated = (edges[i] + shift) / depth;
            if (rotated > *tangents[i])
                *tangents[i] = rotated;
        }
    }

    // Must come last, or the widening above could ask for image beyond the screen's edge.
    const FovTangents screen = physicalScreenFov(distortion);
    fov.up = fminf(fov.up, screen.up);
    fov.down = fminf(fov.down, screen.down);
    fov.left = fminf(fov.left, screen.left);
    fov.right = fminf(fov.right, screen.right);
    return fov;
}

// Keeps the largest tangent met along each sweep, not the one at the edge, so the result holds
// even where lens.scale makes the tangent fall again further out. Screen y runs downwards from -1
// to 1, hence the negated values for up and left.
FovTangents physicalScreenFov(const EyeDistortion& distortion)
{
    FovTangents fov;
    const float centreX = distortion.lensCentre[0];
    const float centreY = distortion.lensCentre[1];
    // Ten samples from the lens centre to each edge of the screen, both ends included.
    const int samples = 10;
    for (int sweep = 0; sweep < 4; ++sweep)
    {
        for (int i = 0; i < samples; ++i)
        {
            const float f = static_cast<float>(i) / static_cast<float>(samples - 1);
            float point[2] = {centreX, centreY};
            if (sweep == 0)
                point[1] = centreY + (-1 - centreY) * f; // up
            else if (sweep == 1)
                point[1] = centreY + (1 - centreY) * f; // down
            else if (sweep == 2)
                point[0] = centreX + (-1 - centreX) * f; // left
            else
                point[0] = centreX + (1 - centreX) * f; // right
            const float t[2] = {(point[0] - centreX) * distortion.tanEyeAngleScale[0],
                                (point[1] - centreY) * distortion.tanEyeAngleScale[1]};
            const float k = distortion.lens.scale(t[0] * t[0] + t[1] * t[1]);
            const float tangent[2] = {t[0] * k, t[1] * k};
            if (sweep == 0)
                fov.up = fmaxf(fov.up, -tangent[1]);
            else if (sweep == 1)
                fov.down = fmaxf(fov.down, tangent[1]);
            else if (sweep == 2)
                fov.left = fmaxf(fov.left, -tangent[0]);
            else
                fov.right = fmaxf(fov.right, tangent[0]);
        }
    }
    return fov;
}

// Left 1 and right 3 give scale 0.5 and offset -0.5: tangent -1 lands on -1 and tangent 3 on 1.
// Positive y is down here.
ScaleOffset ndcScaleOffset(const FovTangents& fov)
{
    ScaleOffset result;
    result.scale[0] = 2.0f / (fov.left + fov.right);
    result.scale[1] = 2.0f / (fov.up + fov.down);
    result.offset[0] = (fov.left - fov.right) * result.scale[0] * 0.5f;
    result.offset[1] = (fov.up - fov.down) * result.scale[1] * 0.5f;
    return result;
}

void tanFromNdc(const ScaleOffset& ndc, const float point[2], float tangent[2])
{
    tangent[0] = (point[0] - ndc.offset[0]) / ndc.scale[0];
    tangent[1] = (point[1] - ndc.offset[1]) / ndc.scale[1];
}

void ndcFromTan(const ScaleOffset& ndc, const float tangent[2], float point[2])
{
    point[0] = ndc.scale[0] * tangent[0] + ndc.offset[0];
    point[1] = ndc.scale[1] * tangent[1] + ndc.offset[1];
}

ScaleOffset computeRenderScaleOffset(const FovTangents& fov, const int textureSize[2], const int viewport[4])
{
    const ScaleOffset ndc = ndcScaleOffset(fov);
    const float width = static_cast<float>(textureSize[0]);
    const float height = static_cast<float>(textureSize[1]);
    ScaleOffset result;
    result.scale[0] = ndc.scale[0] * 0.5f * static_cast<float>(viewport[2]) / width;
    result.scale[1] = ndc.scale[1] * 0.5f * static_cast<float>(viewport[3]) / height;
    // NDC is first moved to 0..1, then squeezed into the viewport (x, y, width, height). For a
    // viewport at x 1000, 1000 wide, in a 2000 wide texture and tangents of 1 both ways, scale is
    // 0.25 and offset 0.75, so the view covers 0.5 to 1.
    result.offset[0] = (ndc.offset[0] * 0.5f + 0.5f) * static_cast<float>(viewport[2]) / width +
                       static_cast<float>(viewport[0]) / width;
    result.offset[1] = (ndc.offset[1] * 0.5f + 0.5f) * static_cast<float>(viewport[3]) / height +
                       static_cast<float>(viewport[1]) / height;
    return result;
}

RowMatrix4 makeProjection(const FovTangents& fov, float nearZ, float farZ, bool rightHanded)
{
    const float handedness = rightHanded ? -1.0f : 1.0f;
    RowMatrix4 m;
    m.at(0, 0) = 2.0f / (fov.left + fov.right);
    m.at(0, 2) = (fov.left - fov.right) * m.at(0, 0) * 0.5f * handedness;
    m.at(1, 1) = 2.0f / (fov.up + fov.down);
    // Negated against ndcScaleOffset because y points up in the projection and down in the
    // tangents.
    m.at(1, 2) = -(fov.up - fov.down) * m.at(1, 1) * 0.5f * handedness;
    m.at(2, 2) = -handedness * farZ / (nearZ - farZ);
    m.at(2, 3) = nearZ * farZ / (nearZ - farZ);
    m.at(3, 2) = handedness;
    return m;
}

RowMatrix4 makeOrthoSubProjection(const RowMatrix4& projection, const float orthoScale[2], float orthoDistance,
                                  float eyeViewOffsetX)
{
    RowMatrix4 m;
    m.at(0, 0) = projection.at(0, 0) * orthoScale[0];
    // Here w stays 1, so the off-centre term moves from the z column to the last one. Its minus
    // sign matches a right-handed projection, where dividing by w = -z turns at(0, 2) into -at(0,
    // 2). The eye's shift shrinks as orthoDistance grows, which gives the flat layer its stereo
    // depth.
    m.at(0, 3) = (eyeViewOffsetX / orthoDistance) * projection.at(0, 0) - projection.at(0, 2);
    m.at(1, 1) = -(projection.at(1, 1) * orthoScale[1]);
    m.at(1, 3) = -projection.at(1, 2);
    m.at(3, 3) = 1;
    return m;
}

RowMatrix4 transposeMatrix(const RowMatrix4& matrix)
{
    RowMatrix4 result;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            result.at(row, column) = matrix.at(column, row);
    }
    return result;
}

} // namespace CVR

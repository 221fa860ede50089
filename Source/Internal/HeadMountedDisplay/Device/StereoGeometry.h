#pragma once
// Field-of-view and projection arithmetic of the stereo set-up: the eyes' default and largest
// fields of view, NDC and texture scale-offsets, and the projection matrices.

#include "HeadMountedDisplay/Device/RuntimeRecords.h"

namespace CVR {

struct EyeDistortion;
struct HeadsetRenderProfile;

// The maximum eye rotation the device description allows for: 30 degrees.
const float defaultMaxEyeRotation = 0.5235988f;
// The renderers' overdrive scales.
const float overdriveScales[2] = {0.1f, 0.05f};

// eye 0 left, 1 right.
FovTangents defaultEyeFov(int eye, const EyeDistortion& distortion, const HeadsetRenderProfile& profile,
                          float maxEyeRotation = defaultMaxEyeRotation);
FovTangents physicalScreenFov(const EyeDistortion& distortion);

// NDC = scale * tangent + offset.
ScaleOffset ndcScaleOffset(const FovTangents& fov);
void tanFromNdc(const ScaleOffset& ndc, const float point[2], float tangent[2]);
void ndcFromTan(const ScaleOffset& ndc, const float tangent[2], float point[2]);

// Texture-coordinate scale and offset of a viewport inside a texture for a field of view.
ScaleOffset computeRenderScaleOffset(const FovTangents& fov, const int textureSize[2], const int viewport[4]);

RowMatrix4 makeProjection(const FovTangents& fov, float nearZ, float farZ, bool rightHanded);
RowMatrix4 makeOrthoSubProjection(const RowMatrix4& projection, const float orthoScale[2], float orthoDistance,
                                  float eyeViewOffsetX);
RowMatrix4 transposeMatrix(const RowMatrix4& matrix);

} // namespace CVR

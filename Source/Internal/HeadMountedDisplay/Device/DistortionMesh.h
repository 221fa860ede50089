#pragma once
// The distortion mesh of one eye and field of view: a 65 x 65 grid over the eye's half of the
// screen whose vertices say where to sample the eye's rendered image for red, green and blue,
// with a timewarp blend factor and a vignette factor.

#include "HeadMountedDisplay/Device/RuntimeRecords.h"

namespace CVR {

struct DeviceRenderState;
struct EyeDistortion;

const int distortionMeshGrid = 64;           // quads per side
const int distortionMeshVertexCount = 4225;  // 65 x 65
const int distortionMeshIndexCount = 24576;  // 4096 quads, two triangles each

// eye 0 left, anything else right. A relief override other than 0 replaces the eye's lens by the
// model for that eye relief. False (the record cleared) without a record or when allocation fails.
bool buildDistortionMesh(const DeviceRenderState& state, int eye, const FovTangents& fov, DistortionMeshRecord* mesh,
                         float eyeReliefOverride = 0);
// Frees both arrays through the runtime allocator and clears the record.
void destroyDistortionMesh(DistortionMeshRecord* mesh);

// The vertex for a screen point of the eye's half (NDC), as the mesh builds it.
DistortionMeshVertex distortionMeshVertex(const float screen[2], bool rightEye, const DeviceRenderState& state,
                                          const EyeDistortion& distortion, const ScaleOffset& ndc);

} // namespace CVR

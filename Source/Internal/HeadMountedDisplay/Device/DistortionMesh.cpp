/*
 * Turns one eye's lens distortion into a vertex and index array for drawing. buildDistortionMesh
 * steps through a grid that is even in the rendered image, carries each point through tangent
 * space to the screen and clamps it there. distortionMeshVertex then maps that screen point back
 * to one tangent per colour and adds the timewarp and vignette factors. Both arrays come from the
 * current runtime allocator and belong to the mesh record until destroyDistortionMesh hands them
 * back.
 */
#include "HeadMountedDisplay/Device/DistortionMesh.h"

#include "HeadMountedDisplay/Device/DeviceRenderState.h"
#include "HeadMountedDisplay/Device/StereoGeometry.h"
#include "HeadMountedDisplay/Kernel/Allocator.h"

#include <math.h>
#include <string.h>

namespace CVR {

namespace {

float limitToUnit(float value)
{
    // A NaN is the one value unequal to itself. Both comparisons below would be false for it and
    // let it through into the vertex, so it becomes 1 here.
    if (!(value == value))
        return 1.0f;
    return value < -1 ? -1 : value > 1 ? 1 : value;
}

// The value of the bits of q at positions first, first + 2, first + 4, ...
int everyOtherBit(int q, int first)
{
    int value = 0;
    // For q = 6 (binary 110), first = 0 collects bits 0 and 2 and gives 2, while first = 1
    // collects bits 1 and 3 and gives 1.
    for (int bit = 0; (first + 2 * bit) < 16; ++bit)
        value |= ((q >> (first + 2 * bit)) & 1) << bit;
    return value;
}

} // namespace

DistortionMeshVertex distortionMeshVertex(const float screen[2], bool rightEye, const DeviceRenderState& state,
                                          const EyeDistortion& distortion, const ScaleOffset& ndc)
{
    DistortionMeshVertex vertex;
    // The tangents come from the clamped screen point, so a vertex pushed back to the border
    // samples what belongs at the border.
    distortion.screenToTanFovChroma(screen, vertex.tanRed, vertex.tanGreen, vertex.tanBlue);

    // The factor says how far through the scanout this point is reached. Type 1 runs from 0 at y =
    // -1 to 1 at y = 1; type 2 gives the left eye 0 to 0.5 and the right 0.5 to 1; type 3 runs
    // backwards, the left eye from 1 down to 0.5 and the right from 0.5 to 0.
    switch (state.renderProfile.shutterType)
    {
    case 1:
        vertex.timewarpFactor = screen[1] * 0.5f + 0.5f;
        break;
    case 2:
        vertex.timewarpFactor = screen[0] * 0.25f + 0.25f + (rightEye ? 0.5f : 0.0f);
        break;
    case 3:
        vertex.timewarpFactor = 0.75f - screen[0] * 0.25f - (rightEye ? 0.5f : 0.0f);
        break;
    default:
        vertex.timewarpFactor = 0;
        break;
    }

    // a, b and c are fade widths and d is the brightness left at an edge. With these values a
    // point on the edge gets 0.6 and full brightness is reached 0.04 inside it, since 0.04 / 0.1 +
    // 0.6 = 1.
    float a = 0.1f, b = 0.1f, c = 0.1f, d = 0.6f;
    if (state.renderProfile.deviceType == 2)
    {
        a = 0.3f;
        b = 0.075f;
        c = 0.075f;
        d = 0.25f;
    }
    float p[2];
    ndcFromTan(ndc, vertex.tanGreen, p);
    // Mirrored so that the width b applies to opposite sides in the two eyes and the vignettes are
    // mirror images.
    if (rightEye)
        p[0] = -p[0];
    const float edgeFade = fminf(fminf((1 - p[0]) / b, (p[0] + 1) / a), fminf((1 - p[1]) / a, (p[1] + 1) / a));
    const float borderFade = (1 - fmaxf(fabsf(screen[0]), fabsf(screen[1]))) / c;
    vertex.vignetteFactor = fminf(fminf(edgeFade, borderFade) + d, 1.0f);

    // Squeezes the eye's half into the whole screen: x from -1 to 1 becomes -1 to 0 for the left
    // eye and 0 to 1 for the right. The y axis changes direction.
    vertex.screenPosition[0] = screen[0] * 0.5f - 0.5f + (rightEye ? 1.0f : 0.0f);
    vertex.screenPosition[1] = -screen[1];
    return vertex;
}

bool buildDistortionMesh(const DeviceRenderState& state, int eye, const FovTangents& fov, DistortionMeshRecord* mesh,
                         float eyeReliefOverride)
{
    if (!mesh)
        return false;
    const bool rightEye = eye != 0;
    // A copy, so that an eye relief override replaces the lens for this mesh only and leaves the
    // state's own distortion as it was.
    EyeDistortion distortion = state.eyeDistortions[rightEye ? 1 : 0];
    if (eyeReliefOverride != 0)
        distortion.lens = LensModel::forEyeRelief(eyeReliefOverride, state.renderProfile, LensKind_Spline);
    const ScaleOffset ndc = ndcScaleOffset(fov);

    Allocator* allocator = Allocator::current();
    DistortionMeshVertex* vertices = static_cast<DistortionMeshVertex*>(
        allocator->allocate(sizeof(DistortionMeshVertex) * distortionMeshVertexCount));
    uint16_t* indices = static_cast<uint16_t*>(allocator->allocate(sizeof(uint16_t) * distortionMeshIndexCount));
    if (!vertices || !indices)
    {
        // One of the two allocations may have succeeded, so both are handed back.
        allocator->free(vertices);
        allocator->free(indices);
        *mesh = DistortionMeshRecord();
        return false;
    }

    const int side = distortionMeshGrid + 1;
    for (int i = 0; i < side; ++i)
    {
        for (int j = 0; j < side; ++j)
        {
            // Column 0 gives -1, column 32 gives 0 and column 64 gives 1.
            const float point[2] = {static_cast<float>(j) / distortionMeshGrid * 2 - 1,
                                    static_cast<float>(i) / distortionMeshGrid * 2 - 1};
            float tangent[2];
            tanFromNdc(ndc, point, tangent);
            float screen[2];
            distortion.tanFovToScreen(tangent, false, screen);
            // Points of the image that fall beyond the eye's half are pulled to its border, so
            // outer quads may shrink to nothing but never reach into the other eye's half.
            screen[0] = limitToUnit(screen[0]);
            screen[1] = limitToUnit(screen[1]);
            vertices[i * side + j] = distortionMeshVertex(screen, rightEye, state, distortion, ndc);
        }
    }

    // Quads in Z order: the row is q's even bits, the column its odd bits. Quads whose row and
    // column lie in the same half are split from base + 1 to base + 65, the others from base to
    // base + 66.
    uint16_t* index = indices;
    for (int q = 0; q < distortionMeshGrid * distortionMeshGrid; ++q)
    {
        // For q = 6 the row is 2 and the column 1, so base is 2 * 65 + 1 = 131.
        const int row = everyOtherBit(q, 0);
        const int column = everyOtherBit(q, 1);
        const int base = row * side + column;
        // This choice makes the diagonals run around the grid's centre in all four quarters, so
        // the split is symmetric about both middle lines. Both patterns wind their triangles the
        // same way, which face culling depends on.
        const bool sameHalf = (row < 32) == (column < 32);
        const int corners[6] = {base, base + 1, base + side, base + 1, base + side + 1, base + side};
        const int crossed[6] = {base, base + 1, base + side + 1, base + side + 1, base + side, base};
        const int* chosen = sameHalf ? corners : crossed;
        // The largest index is 4224, well within 16 bits.
        for (int k = 0; k < 6; ++k)
            *index++ = static_cast<uint16_t>(chosen[k]);
    }

    // The record's earlier pointers are overwritten, not freed: a record that already holds a mesh
    // must go through destroyDistortionMesh first.
    mesh->vertices = vertices;
    mesh->indices = indices;
    mesh->vertexCount = distortionMeshVertexCount;
    mesh->indexCount = distortionMeshIndexCount;
    return true;
}

void destroyDistortionMesh(DistortionMeshRecord* mesh)
{
    if (!mesh)
        return;
    // The current allocator must be the one that was current when the mesh was built.
    Allocator::current()->free(mesh->vertices);
    Allocator::current()->free(mesh->indices);
    *mesh = DistortionMeshRecord();
}

} // namespace CVR

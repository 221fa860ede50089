#pragma once
// The uniform layouts ("$Globals" constant buffer at slot 0) of the Direct3D distortion, quad and
// warning programs, by which their shader objects set uniforms by name. The programs' bytecode
// needs Direct3D's shader compiler and is not part of this platform's build; their layouts are.

#include "HeadMountedDisplay/Rendering/UniformBlock.h"

namespace CVR { namespace CAPI { namespace D3DShaderReflection {

struct ProgramLayout
{
    const char* program;
    const UniformDescription* uniforms;  // null: the program has no uniforms
    int uniformCount;
};

// Distortion vertex programs, indexed by distortion capability bits & 3.
extern const ProgramLayout distortionVertex[4];
// Distortion pixel programs, indexed by distortion capability bits & 1.
extern const ProgramLayout distortionPixel[2];
// The compute distortion program (shader model 5.0).
extern const ProgramLayout computeDistortion;
// The single-colour quad of the latency marks.
extern const ProgramLayout simpleVertex;
extern const ProgramLayout simplePixel;
// The warning panel's programs (Direct3D 10 and 11 alike).
extern const ProgramLayout warningVertex;
extern const ProgramLayout warningPixel;

// Input-layout elements of the Direct3D 10/11 programs (DXGI formats by number).
struct InputElement
{
    const char* semantic;
    int semanticIndex;
    int format;
    int offset;
};
// The 36-byte distortion vertex: position, the three channel coordinates, colour.
extern const InputElement distortionLayout[5];
// The latency quad: the position alone, over the same 36-byte vertex.
extern const InputElement quadLayout[1];
// The warning panel's 24-byte vertex.
extern const InputElement warningLayout[3];

// The Direct3D 9 vertex declaration of the runtime's 40-byte mesh vertex, stream 0.
enum class D3D9Usage
{
    Position,
    TexCoord,
};
struct D3D9VertexElement
{
    D3D9Usage usage;
    int usageIndex;
    int floatCount;  // the element's type: 1 or 2 floats
    int offset;
};
extern const D3D9VertexElement d3d9MeshDeclaration[6];

// The Direct3D 9 programs' vertex constant registers: the texture scale and offset, and the
// timewarp rotations (transposed, four registers each).
constexpr int d3d9ScaleRegister = 0;
constexpr int d3d9OffsetRegister = 2;
constexpr int d3d9RotationStartRegister = 4;
constexpr int d3d9RotationEndRegister = 20;

// The byte width of a program's "$Globals" buffer: its block rounded up to 16; 0 without uniforms.
unsigned constantBufferSize(const ProgramLayout& layout);

}}}  // namespace CVR::CAPI::D3DShaderReflection

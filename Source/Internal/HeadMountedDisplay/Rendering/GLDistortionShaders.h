#pragma once
// The GLSL texts of the GL distortion renderer and warning display, each used behind one of the
// version headers.

namespace CVR { namespace CAPI { namespace GL {

// Indexed by distortion capability bits & 3: plain, chromatic, timewarp, timewarp and chromatic.
extern const char* const distortionVertexTexts[4];
// Indexed by distortion capability bits & 1: plain (no vignette), chromatic with overdrive.
extern const char* const distortionFragmentTexts[2];
// Latency marks: a quad placed by "Scale" and "PositionOffset", filled with "Color".
extern const char* const solidVertexText;
extern const char* const solidColourFragmentText;
extern const char* const solidGammaColourFragmentText;
// The warning panel: textured and tinted by its vertex colour.
extern const char* const warningVertexText;
extern const char* const warningFragmentText;

}}}  // namespace CVR::CAPI::GL

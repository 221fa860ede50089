/*
 * Holds the GLSL source of the distortion passes, the latency marks and the warning panel as plain
 * strings; nothing here runs on its own. The texts carry no version line and lean on macros such
 * as _VS_IN, _FRAGCOLOR and _TEXTURELOD, so a header that defines them has to come first. A
 * distortion program takes one text from each of the two tables, chosen by the same capability
 * bits, and the pair must agree on the names and types of the values passed between the stages.
 */
#include "HeadMountedDisplay/Rendering/GLDistortionShaders.h"

namespace CVR { namespace CAPI { namespace GL {

namespace {

// Position is used as clip space directly, with w at 1 so that the perspective divide changes
// nothing. The texture coordinate is scaled first and offset after: 0.4 with scale 0.25 and offset
// 0.5 samples at 0.6.
const char* const plainVertex =
    "uniform vec2 EyeToSourceUVScale;\n"
    "uniform vec2 EyeToSourceUVOffset;\n"
    "_VS_IN vec2 Position;\n"
    "_VS_IN vec4 Color;\n"
    "_VS_IN vec2 TexCoord0;\n"
    "_VS_OUT vec4 oColor;\n"
    "_VS_OUT vec2 oTexCoord0;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4(Position.x, Position.y, 0.5, 1.0);\n"
    "    oTexCoord0 = TexCoord0 * EyeToSourceUVScale + EyeToSourceUVOffset;\n"
    "    oColor = Color;\n"
    "}\n";

// Each vertex carries three coordinates because the colours are corrected separately:
// chromaticFragment reads red at oTexCoord0, green at oTexCoord1 and blue at oTexCoord2. All three
// share one scale and offset, so the spread between the channels comes from the mesh alone.
const char* const chromaticVertex =
    "uniform vec2 EyeToSourceUVScale;\n"
    "uniform vec2 EyeToSourceUVOffset;\n"
    "_VS_IN vec2 Position;\n"
    "_VS_IN vec4 Color;\n"
    "_VS_IN vec2 TexCoord0;\n"
    "_VS_IN vec2 TexCoord1;\n"
    "_VS_IN vec2 TexCoord2;\n"
    "_VS_OUT vec4 oColor;\n"
    "_VS_OUT vec2 oTexCoord0;\n"
    "_VS_OUT vec2 oTexCoord1;\n"
    "_VS_OUT vec2 oTexCoord2;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4(Position.x, Position.y, 0.5, 1.0);\n"
    "    oTexCoord0 = TexCoord0 * EyeToSourceUVScale + EyeToSourceUVOffset;\n"
    "    oTexCoord1 = TexCoord1 * EyeToSourceUVScale + EyeToSourceUVOffset;\n"
    "    oTexCoord2 = TexCoord2 * EyeToSourceUVScale + EyeToSourceUVOffset;\n"
    "    oColor = Color;\n"
    "}\n";

// The start and end rotations are mixed by the vertex's timewarp factor (its alpha).
const char* const timewarpVertex =
    "uniform vec2 EyeToSourceUVScale;\n"
    "uniform vec2 EyeToSourceUVOffset;\n"
    "uniform mat4 EyeRotationStart;\n"
    "uniform mat4 EyeRotationEnd;\n"
    "_VS_IN vec2 Position;\n"
    "_VS_IN vec4 Color;\n"
    "_VS_IN vec2 TexCoord0;\n"
    "_VS_OUT vec4 oColor;\n"
    "_VS_OUT vec2 oTexCoord0;\n"
    "vec2 sourceCoordinate(vec2 tangent)\n"
    "{\n"
    "    vec3 t = vec3(tangent, 1.0);\n"
    "    vec3 a = (EyeRotationStart * vec4(t, 0.0)).xyz;\n"
    "    vec3 b = (EyeRotationEnd * vec4(t, 0.0)).xyz;\n"
    "    vec3 p = mix(a, b, Color.a);\n"
    "    return p.xy / p.z * EyeToSourceUVScale + EyeToSourceUVOffset;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4(Position.x, Position.y, 0.0, 1.0);\n"
    "    oTexCoord0 = sourceCoordinate(TexCoord0);\n"
    "    oColor = vec4(Color.r, Color.r, Color.r, Color.r);\n"
    "}\n";

// Warps each colour's coordinate separately. A tangent becomes a direction with z 1 and w 0, so
// the matrices' fourth column has no effect; the two rotated directions are mixed first and
// divided by z after. Alpha 0.25 gives three quarters start and one quarter end. With two identity
// matrices z stays 1 and the coordinates equal those of chromaticVertex. Since alpha holds the mix
// factor, the vignette is read from red and copied to all four components.
const char* const timewarpChromaticVertex =
    "uniform vec2 EyeToSourceUVScale;\n"
    "uniform vec2 EyeToSourceUVOffset;\n"
    "uniform mat4 EyeRotationStart;\n"
    "uniform mat4 EyeRotationEnd;\n"
    "_VS_IN vec2 Position;\n"
    "_VS_IN vec4 Color;\n"
    "_VS_IN vec2 TexCoord0;\n"
    "_VS_IN vec2 TexCoord1;\n"
    "_VS_IN vec2 TexCoord2;\n"
    "_VS_OUT vec4 oColor;\n"
    "_VS_OUT vec2 oTexCoord0;\n"
    "_VS_OUT vec2 oTexCoord1;\n"
    "_VS_OUT vec2 oTexCoord2;\n"
    "vec2 sourceCoordinate(vec2 tangent)\n"
    "{\n"
    "    vec3 t = vec3(tangent, 1.0);\n"
    "    vec3 a = (EyeRotationStart * vec4(t, 0.0)).xyz;\n"
    "    vec3 b = (EyeRotationEnd * vec4(t, 0.0)).xyz;\n"
    "    vec3 p = mix(a, b, Color.a);\n"
    "    return p.xy / p.z * EyeToSourceUVScale + EyeToSourceUVOffset;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4(Position.x, Position.y, 0.0, 1.0);\n"
    "    oTexCoord0 = sourceCoordinate(TexCoord0);\n"
    "    oTexCoord1 = sourceCoordinate(TexCoord1);\n"
    "    oTexCoord2 = sourceCoordinate(TexCoord2);\n"
    "    oColor = vec4(Color.r, Color.r, Color.r, Color.r);\n"
    "}\n";

// Without chromatic correction the vertex colour is not applied: no vignette.
const char* const plainFragment =
    "uniform sampler2D Texture0;\n"
    "_FS_IN vec4 oColor;\n"
    "_FS_IN vec2 oTexCoord0;\n"
    "_FRAGCOLOR_DECLARATION\n"
    "void main()\n"
    "{\n"
    "    _FRAGCOLOR = _TEXTURELOD(Texture0, oTexCoord0, 0.0);\n"
    "    _FRAGCOLOR.a = 1.0;\n"
    "}\n";

// Target 0 gets the distorted colour; target 1 the overdriven one when overdrive is on
// (OverdriveScales_IsSrgb.x > 0), computed against the last frame in Texture1.
const char* const chromaticFragment =
    "uniform sampler2D Texture0;\n"
    "uniform sampler2D Texture1;\n"
    "uniform vec3 OverdriveScales_IsSrgb;\n"
    "_FS_IN vec4 oColor;\n"
    "_FS_IN vec2 oTexCoord0;\n"
    "_FS_IN vec2 oTexCoord1;\n"
    "_FS_IN vec2 oTexCoord2;\n"
    "_MRTFRAGCOLOR0_DECLARATION\n"
    "_MRTFRAGCOLOR1_DECLARATION\n"
    "_GLFRAGCOORD_DECLARATION\n"
    "#ifdef _TEXELFETCHDECL\n"
    "_TEXELFETCHDECL\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "    float r = _TEXTURELOD(Texture0, oTexCoord0, 0.0).r;\n"
    "    float g = _TEXTURELOD(Texture0, oTexCoord1, 0.0).g;\n"
    "    float b = _TEXTURELOD(Texture0, oTexCoord2, 0.0).b;\n"
    "    vec3 newColor = vec3(r * oColor.r, g * oColor.g, b * oColor.b);\n"
    "    _MRTFRAGCOLOR0 = vec4(newColor, 1.0);\n"
    "    _MRTFRAGCOLOR1 = _MRTFRAGCOLOR0;\n"
    "#ifdef _TEXELFETCHDECL\n"
    "    if (OverdriveScales_IsSrgb.x > 0.0)\n"
    "    {\n"
    "        vec3 oldColor = texelFetch(Texture1, ivec2(gl_FragCoord.xy), 0).rgb;\n"
    "        vec3 scales = vec3(newColor.r > oldColor.r ? OverdriveScales_IsSrgb.x : OverdriveScales_IsSrgb.y,\n"
    "                           newColor.g > oldColor.g ? OverdriveScales_IsSrgb.x : OverdriveScales_IsSrgb.y,\n"
    "                           newColor.b > oldColor.b ? OverdriveScales_IsSrgb.x : OverdriveScales_IsSrgb.y);\n"
    "        if (OverdriveScales_IsSrgb.z > 0.0)\n"
    "        {\n"
    "            oldColor = pow(oldColor, vec3(1.0 / 2.2));\n"
    "            newColor = pow(newColor, vec3(1.0 / 2.2));\n"
    "        }\n"
    "        vec3 overdriven = clamp(newColor + (newColor - oldColor) * scales, 0.0, 1.0);\n"
    "        if (OverdriveScales_IsSrgb.z > 0.0)\n"
    "            overdriven = pow(overdriven, vec3(2.2));\n"
    "        _MRTFRAGCOLOR1 = vec4(overdriven, 1.0);\n"
    "    }\n"
    "#endif\n"
    "}\n";

}  // namespace

// The order is the index: bit 0 selects chromatic and bit 1 timewarp. Capability bits 3 pick the
// last entry here and, masked with 1, chromaticFragment below; bits 2 pick timewarpVertex with
// plainFragment.
const char* const distortionVertexTexts[4] = {plainVertex, chromaticVertex, timewarpVertex, timewarpChromaticVertex};
// plainFragment reads one coordinate, which all four vertex texts write. chromaticFragment also
// needs oTexCoord1 and oTexCoord2, which only vertex entries 1 and 3 write, so both tables must be
// indexed from the same bits.
const char* const distortionFragmentTexts[2] = {plainFragment, chromaticFragment};

// The offset is added after scaling and so is in clip units: a corner at x 1 with Scale 0.1 and
// PositionOffset -0.9 lands at -0.8. Position.z is ignored; depth is fixed at 0.5.
const char* const solidVertexText =
    "uniform vec2 PositionOffset;\n"
    "uniform vec2 Scale;\n"
    "_VS_IN vec3 Position;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4(Position.xy * Scale + PositionOffset, 0.5, 1.0);\n"
    "}\n";

// Takes the same uniform as the gamma form below, so the two can be exchanged behind
// solidVertexText without changing what is set.
const char* const solidColourFragmentText =
    "uniform vec4 Color;\n"
    "_FRAGCOLOR_DECLARATION\n"
    "void main()\n"
    "{\n"
    "    _FRAGCOLOR = Color;\n"
    "}\n";

// Raising to 2.2 turns a display value into a roughly linear one: 0.5 becomes about 0.22, which a
// target that encodes to sRGB on write brings back to near 0.5. Values 0 and 1 are unchanged, and
// alpha is left out because it is not a light level.
const char* const solidGammaColourFragmentText =
    "uniform vec4 Color;\n"
    "_FRAGCOLOR_DECLARATION\n"
    "void main()\n"
    "{\n"
    "    _FRAGCOLOR = vec4(pow(Color.rgb, vec3(2.2)), Color.a);\n"
    "}\n";

// Positions follow the same scale-then-offset rule as solidVertexText. The texture coordinate is
// named without a digit, unlike in the distortion texts, and is neither scaled nor offset, so it
// must already be in texture space.
const char* const warningVertexText =
    "uniform vec2 PositionOffset;\n"
    "uniform vec2 Scale;\n"
    "_VS_IN vec3 Position;\n"
    "_VS_IN vec4 Color;\n"
    "_VS_IN vec2 TexCoord;\n"
    "_VS_OUT vec4 oColor;\n"
    "_VS_OUT vec2 oTexCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4(Position.x * Scale.x + PositionOffset.x, Position.y * Scale.y + PositionOffset.y, 0.5, 1.0);\n"
    "    oColor = Color;\n"
    "    oTexCoord = TexCoord;\n"
    "}\n";

// The product covers alpha as well: vertex alpha 0.5 and texel alpha 0.5 give 0.25. An opaque
// white vertex colour shows the texture unchanged.
const char* const warningFragmentText =
    "uniform sampler2D Texture0;\n"
    "_FS_IN vec4 oColor;\n"
    "_FS_IN vec2 oTexCoord;\n"
    "_FRAGCOLOR_DECLARATION\n"
    "void main()\n"
    "{\n"
    "    _FRAGCOLOR = oColor * _TEXTURE(Texture0, oTexCoord);\n"
    "}\n";

}}}  // namespace CVR::CAPI::GL

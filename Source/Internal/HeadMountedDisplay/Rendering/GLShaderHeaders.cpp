/*
 * Supplies the preamble that shader texts are appended to, picked by context version. It has to
 * come first in the source, since GLSL accepts nothing but comments and white space before
 * #version. A macro used by a shader text needs a definition in both strings, or the text compiles
 * on one kind of context only.
 */
#include "HeadMountedDisplay/Rendering/GLShaderHeaders.h"

namespace CVR { namespace CAPI { namespace GL {

// The texelFetch written here samples at the texel's centre: coordinate 3 in a size of 8 gives 7 /
// 16 = 0.4375.
const char* const glsl110Header =
    "#version 110\n"
    "#extension GL_ARB_shader_texture_lod : enable\n"
    "#extension GL_ARB_draw_buffers : enable\n"
    "#extension GL_EXT_gpu_shader4 : enable\n"
    "#define _FRAGCOLOR_DECLARATION\n"
    "#define _MRTFRAGCOLOR0_DECLARATION\n"
    "#define _MRTFRAGCOLOR1_DECLARATION\n"
    "#define _GLFRAGCOORD_DECLARATION\n"
    "#define _VS_IN attribute\n"
    "#define _VS_OUT varying\n"
    "#define _FS_IN varying\n"
    "#define _TEXTURELOD texture2DLod\n"
    "#define _TEXTURE texture2D\n"
    "#define _FRAGCOLOR gl_FragColor\n"
    "#define _MRTFRAGCOLOR0 gl_FragData[0]\n"
    "#define _MRTFRAGCOLOR1 gl_FragData[1]\n"
    "#ifdef GL_EXT_gpu_shader4\n"
    "#define _TEXELFETCHDECL vec4 texelFetch(sampler2D tex, ivec2 coord, int lod) { "
    "ivec2 size = textureSize2D(tex, lod); "
    "return texture2D(tex, vec2(float(coord.x * 2 + 1) / float(size.x * 2), "
    "float(coord.y * 2 + 1) / float(size.y * 2))); }\n"
    "#endif\n";

const char* const glsl150Header =
    "#version 150\n"
    "#define _FRAGCOLOR_DECLARATION out vec4 FragColor;\n"
    "#define _MRTFRAGCOLOR0_DECLARATION out vec4 FragData0;\n"
    "#define _MRTFRAGCOLOR1_DECLARATION out vec4 FragData1;\n"
    "#define _GLFRAGCOORD_DECLARATION in vec4 gl_FragCoord;\n"
    "#define _VS_IN in\n"
    "#define _VS_OUT out\n"
    "#define _FS_IN in\n"
    "#define _TEXTURELOD textureLod\n"
    "#define _TEXTURE texture\n"
    "#define _FRAGCOLOR FragColor\n"
    "#define _MRTFRAGCOLOR0 FragData0\n"
    "#define _MRTFRAGCOLOR1 FragData1\n"
    "#define _TEXELFETCHDECL\n";

const char* versionHeaderFor(int version)
{
    // GL 3.1 is 301 and takes the 1.10 text; GL 3.2 is 302 and takes 1.50.
    return version < 302 ? glsl110Header : glsl150Header;
}

}}}  // namespace CVR::CAPI::GL

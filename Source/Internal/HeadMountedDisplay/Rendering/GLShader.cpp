/*
 * Creates, compiles and deletes the GL shader object behind each stage class, and instantiates the
 * template for the vertex and fragment stages.
 */
#include "HeadMountedDisplay/Rendering/GLShader.h"

#include "HeadMountedDisplay/Rendering/GLFunctionTable.h"

namespace CVR { namespace CAPI { namespace GL {

static_assert(GL_VERTEX_SHADER == 35633 && GL_FRAGMENT_SHADER == 35632, "GL shader type numbers");

template <int Stage, GLenum Type>
ShaderImpl<Stage, Type>::~ShaderImpl()
{
    if (shaderName)
        GLFunctionTable::current()->glDeleteShader(shaderName);
}

template <int Stage, GLenum Type>
bool ShaderImpl<Stage, Type>::compile(const char* source)
{
    GLFunctionTable& gl = *GLFunctionTable::current();
    if (!shaderName)
        shaderName = gl.glCreateShader(Type);
    // Null lengths make GL read the source up to its terminating zero, so the text must be
    // zero-terminated.
    gl.glShaderSource(shaderName, 1, &source, nullptr);
    gl.glCompileShader(shaderName);
    GLint compiled = 0;
    gl.glGetShaderiv(shaderName, GL_COMPILE_STATUS, &compiled);
    return compiled != 0;
}

template class ShaderImpl<ShaderStageVertex, 35633>;
template class ShaderImpl<ShaderStageFragment, 35632>;

}}}  // namespace CVR::CAPI::GL

#include "HeadMountedDisplay/Rendering/GLShaderSet.h"

#include "HeadMountedDisplay/Rendering/GLFunctionTable.h"

#include <cstdio>
#include <cstring>

namespace CVR { namespace CAPI { namespace GL {

ShaderSet::ShaderSet()
{
    programName = GLFunctionTable::current()->glCreateProgram();
}

ShaderSet::~ShaderSet()
{
    GLFunctionTable::current()->glDeleteProgram(programName);
    uniformList.reserve(0);
    for (Ptr<Shader>& slot : shaders)
        slot.clear();
}

bool ShaderSet::setShader(Shader* shader)
{
    if (!shader || shader->getStage() < 0 || shader->getStage() >= ShaderStageCount)
        return false;
    const int stage = shader->getStage();
    shaders[stage] = shader;
    // A geometry shader has no GL name of this kind; it is attached as name -1 (an error the
    // GL reports and ignores).
    const GLuint name = stage == ShaderStageGeometry ? static_cast<GLuint>(-1) : shader->name();
    GLFunctionTable::current()->glAttachShader(programName, name);
    if (shaders[ShaderStageVertex] && shaders[ShaderStageFragment])
        return link();
    return true;
}

void ShaderSet::unsetShader(int stage)
{
    if (stage < 0 || stage >= ShaderStageCount || !shaders[stage])
        return;
    GLFunctionTable::current()->glDetachShader(programName, shaders[stage]->name());
    shaders[stage].clear();
}

bool ShaderSet::link()
{
    GLFunctionTable& gl = *GLFunctionTable::current();
    // The two-target fragment program writes FragData0 and FragData1; without a binding the
    // linker may place them on either draw buffer, and the overdrive output would land in the
    // colour target. Binding names the program does not have changes nothing.
    if (gl.glBindFragDataLocation)
    {
        gl.glBindFragDataLocation(programName, 0, "FragColor");
        gl.glBindFragDataLocation(programName, 0, "FragData0");
        gl.glBindFragDataLocation(programName, 1, "FragData1");
    }
    gl.glLinkProgram(programName);
    GLint linked = 0;
    gl.glGetProgramiv(programName, GL_LINK_STATUS, &linked);
    if (!linked)
        return false;
    gl.glUseProgram(programName);
    uniformList.reserve(0);

    GLint activeCount = 0;
    gl.glGetProgramiv(programName, GL_ACTIVE_UNIFORMS, &activeCount);
    for (GLint i = 0; i < activeCount; ++i)
    {
        UniformInfo info{};
        GLsizei length = 0;
        GLenum type = 0;
        gl.glGetActiveUniform(programName, static_cast<GLuint>(i), sizeof info.name, &length, &info.arraySize, &type,
                              info.name);
        if (info.arraySize == 0)
            break;
        info.location = gl.glGetUniformLocation(programName, info.name);
        if (char* bracket = std::strchr(info.name, '['))
            *bracket = '\0';
        switch (type)
        {
        case GL_FLOAT: info.type = UniformFloat; break;
        case GL_FLOAT_VEC2: info.type = UniformFloat2; break;
        case GL_FLOAT_VEC3: info.type = UniformFloat3; break;
        case GL_FLOAT_VEC4: info.type = UniformFloat4; break;
        case GL_FLOAT_MAT3: info.type = UniformMatrix3; break;
        case GL_FLOAT_MAT4: info.type = UniformMatrix4; break;
        default: continue;
        }
        uniformList.pushBack(info);
    }

    for (int unit = 0; unit < 8; ++unit)
        samplerLocations[unit] = -1;
    for (int unit = 0; unit < 8; ++unit)
    {
        char samplerName[24]; // "Texture" and any int
        std::snprintf(samplerName, sizeof samplerName, "Texture%d", unit);
        const GLint location = gl.glGetUniformLocation(programName, samplerName);
        samplerLocations[unit] = location;
        if (location < 0)
            break;
        gl.glUniform1i(location, unit);
    }
    return true;
}

void ShaderSet::set(PrimitiveType primitive) const
{
    GLFunctionTable::current()->glUseProgram(programName);
    for (const Ptr<Shader>& slot : shaders)
        if (slot)
            slot->set(primitive);
}

bool ShaderSet::setUniform(const char* name, int floatCount, const float* values)
{
    for (int i = 0; i < uniformList.size(); ++i)
    {
        const UniformInfo& info = uniformList[i];
        if (std::strcmp(info.name, name) != 0)
            continue;
        GLFunctionTable& gl = *GLFunctionTable::current();
        gl.glUseProgram(programName);
        switch (info.type)
        {
        case UniformFloat: gl.glUniform1fv(info.location, floatCount, values); break;
        case UniformFloat2: gl.glUniform2fv(info.location, floatCount / 2, values); break;
        case UniformFloat3: gl.glUniform3fv(info.location, floatCount / 3, values); break;
        case UniformFloat4: gl.glUniform4fv(info.location, floatCount / 4, values); break;
        case UniformMatrix3: gl.glUniformMatrix3fv(info.location, 1, GL_TRUE, values); break;
        case UniformMatrix4: gl.glUniformMatrix4fv(info.location, 1, GL_TRUE, values); break;
        default: break;
        }
        return true;
    }
    return false;
}

// The matrix is handed over row by row and GL transposes it on upload (setUniform passes
// GL_TRUE): the program's matrix is the row-major one, M * v in GLSL is the CPU reference's
// transform. (Reordering to columns as well would hand the program the transpose.)
bool ShaderSet::setUniform4x4f(const char* name, const float rowMajor[16])
{
    return setUniform(name, 16, rowMajor);
}

bool ShaderSet::setUniform3x4f(const char* name, const float rowMajor[16])
{
    float columns[12];
    columnOrder3x4(rowMajor, columns);
    return setUniform(name, 12, columns);
}

}}}  // namespace CVR::CAPI::GL

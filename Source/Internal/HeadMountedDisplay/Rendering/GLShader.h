#pragma once
// GL shader objects: the stage base, the base with a uniform block, and one class per GL shader
// type that compiles its text on construction.

#include "HeadMountedDisplay/Kernel/RefCount.h"
#include "HeadMountedDisplay/Rendering/GLRenderParams.h"
#include "HeadMountedDisplay/Rendering/UniformBlock.h"

#include <GL/gl.h>

#include <cstddef>

namespace CVR { namespace CAPI {

enum class PrimitiveType
{
    Triangles,
    Lines,
    TriangleStrip,
    Points,
};

namespace GL {

enum ShaderStage
{
    ShaderStageVertex = 0,
    ShaderStageGeometry = 1,
    ShaderStageFragment = 2,
    ShaderStageCount = 3
};

class Shader : public RefCountBase<Shader>
{
public:
    explicit Shader(int stage) : stage(stage) {}

    int getStage() const { return stage; }
    virtual GLuint name() const { return 0; }

    virtual void set(PrimitiveType) const {}
    virtual void setUniformBuffers() {}
    virtual bool setUniform(const char*, int, const float*) { return false; }
    virtual bool setUniformBool(const char*, int, const void*) { return false; }

private:
    int stage;
};

class ShaderBase : public Shader
{
public:
    ShaderBase(RenderParams* params, int stage) : Shader(stage), params(params) {}

    bool setUniform(const char* name, int floatCount, const float* values) override
    {
        return uniforms.setUniform(name, floatCount, values);
    }
    bool setUniformBool(const char* name, int, const void* values) override
    {
        return uniforms.setUniformVariable(name, values);
    }

    void installUniforms(const UniformDescription* table, int count) { uniforms.install(table, count); }
    const UniformBlock& uniformBlock() const { return uniforms; }

protected:
    RenderParams* params;
    UniformBlock uniforms;
};

// Stage and GL shader type: ShaderImpl<0, GL_VERTEX_SHADER>, ShaderImpl<2, GL_FRAGMENT_SHADER>.
template <int Stage, GLenum Type>
class ShaderImpl : public ShaderBase
{
public:
    // Compiles the text; a text that fails to compile still leaves a valid object.
    ShaderImpl(RenderParams* params, const char* source, size_t size, const UniformDescription* table,
               int count)
        : ShaderBase(params, Stage)
    {
        (void)size;
        compile(source);
        installUniforms(table, count);
    }
    ~ShaderImpl() override;

    GLuint name() const override { return shaderName; }
    bool compile(const char* source);

private:
    GLuint shaderName = 0;
};

using VertexShader = ShaderImpl<ShaderStageVertex, 35633>;   // GL_VERTEX_SHADER
using FragmentShader = ShaderImpl<ShaderStageFragment, 35632>;  // GL_FRAGMENT_SHADER

extern template class ShaderImpl<ShaderStageVertex, 35633>;
extern template class ShaderImpl<ShaderStageFragment, 35632>;

}  // namespace GL
}}  // namespace CVR::CAPI

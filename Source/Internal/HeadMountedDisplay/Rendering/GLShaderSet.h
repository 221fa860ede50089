#pragma once
// A linked GL program made of one shader per stage, with the list of its active uniforms for
// setting them by name, and its samplers TextureN bound to texture units N.

#include "HeadMountedDisplay/Kernel/ArrayData.h"
#include "HeadMountedDisplay/Kernel/RefCount.h"
#include "HeadMountedDisplay/Rendering/GLShader.h"

namespace CVR { namespace CAPI { namespace GL {

class ShaderSet : public RefCountBase<ShaderSet>
{
public:
    // Uniform type codes of the list.
    enum UniformType
    {
        UniformFloat = 1,
        UniformFloat2 = 2,
        UniformFloat3 = 3,
        UniformFloat4 = 4,
        UniformMatrix3 = 12,
        UniformMatrix4 = 16,
    };
    struct UniformInfo
    {
        char name[32];  // the active uniform's name, cut at its first "["
        GLint location;
        GLint arraySize;
        int type;
    };

    ShaderSet();
    ~ShaderSet() override;

    // Keeps the shader in its stage's slot and attaches it; links once the vertex and fragment
    // slots are both filled and returns the link result (true before that).
    virtual bool setShader(Shader* shader);
    virtual void unsetShader(int stage);
    virtual void set(PrimitiveType primitive) const;
    virtual bool setUniform(const char* name, int floatCount, const float* values);
    virtual bool setUniform4x4f(const char* name, const float rowMajor[16]);
    virtual bool setUniform3x4f(const char* name, const float rowMajor[16]);

    GLuint program() const { return programName; }
    const ArrayData<UniformInfo>& uniforms() const { return uniformList; }
    GLint samplerLocation(int unit) const { return samplerLocations[unit]; }
    Shader* shader(int stage) const { return shaders[stage].get(); }

private:
    bool link();

    Ptr<Shader> shaders[ShaderStageCount];
    ArrayData<UniformInfo> uniformList;
    GLuint programName = 0;
    GLint samplerLocations[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

}}}  // namespace CVR::CAPI::GL

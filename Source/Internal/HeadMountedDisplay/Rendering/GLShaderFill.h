#pragma once
// One draw's program and textures: the shader set and up to eight textures, slot i on unit i.

#include "HeadMountedDisplay/Kernel/RefCount.h"
#include "HeadMountedDisplay/Rendering/GLShaderSet.h"
#include "HeadMountedDisplay/Rendering/GLTexture.h"

namespace CVR { namespace CAPI { namespace GL {

class ShaderFill : public RefCountBase<ShaderFill>
{
public:
    explicit ShaderFill(ShaderSet* shaders) : shaders(shaders) {}

    // Puts the program in use and binds each filled slot's texture on its unit.
    virtual void set(PrimitiveType primitive = PrimitiveType::Triangles) const;
    // Slots above 7 are ignored; null empties the slot.
    virtual void setTexture(int slot, Texture* texture);

    ShaderSet* getShaders() const { return shaders.get(); }
    Texture* texture(int slot) const { return slot >= 0 && slot < 8 ? textures[slot].get() : nullptr; }

private:
    Ptr<ShaderSet> shaders;
    Ptr<Texture> textures[8];
};

}}}  // namespace CVR::CAPI::GL

/*
 * Applies a shader set and its textures for a draw, program first, then each filled slot on the
 * unit of the same number.
 */
#include "HeadMountedDisplay/Rendering/GLShaderFill.h"

namespace CVR { namespace CAPI { namespace GL {

void ShaderFill::set(PrimitiveType primitive) const
{
    if (shaders)
        shaders->set(primitive);
    for (int slot = 0; slot < 8; ++slot)
        if (textures[slot])
            textures[slot]->set(slot);
}

void ShaderFill::setTexture(int slot, Texture* texture)
{
    if (slot < 0 || slot > 7)
        return;
    textures[slot] = texture;
}

}}}  // namespace CVR::CAPI::GL

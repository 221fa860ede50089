/*
 * Mirrors a vertical texture mapping: 1 - (s x t + o) equals -s x t + (1 - o), so scale and offset
 * change together.
 */
#include "HeadMountedDisplay/Rendering/EyeTextureMapping.h"

namespace CVR { namespace CAPI {

void flipTextureMappingY(float scale[2], float offset[2])
{
    scale[1] = -scale[1];
    offset[1] = 1.0f - offset[1];
}

void glProgramOffset(const float offset[2], float programOffset[2])
{
    programOffset[0] = offset[0];
    programOffset[1] = 1.0f - offset[1];
}

}}  // namespace CVR::CAPI

#pragma once
// A GL texture of the runtime's renderers: one it created, or a wrapper of the application's
// texture that never deletes it.

#include "HeadMountedDisplay/Kernel/RefCount.h"
#include "HeadMountedDisplay/Rendering/GLRenderParams.h"

#include <GL/gl.h>

namespace CVR { namespace CAPI { namespace GL {

// Sampler modes: bits 0-1 filter (0 linear, 1 nearest, 2 anisotropic, 3 leave as it is),
// bits 2-3 addressing (0 wrap, 4 clamp to edge, 8 clamp to border, 12 leave as it is).
enum SampleMode
{
    SampleLinear = 0,
    SampleNearest = 1,
    SampleAnisotropic = 2,
    SampleFilterMask = 3,
    SampleRepeat = 0,
    SampleClamp = 4,
    SampleClampBorder = 8,
    SampleAddressMask = 12,
};

class Texture : public RefCountBase<Texture>
{
public:
    // A name is generated only for a size of at least 1 x 1.
    Texture(RenderParams* params, int width, int height);
    ~Texture() override;

    virtual int width() const { return textureWidth; }
    virtual int height() const { return textureHeight; }
    virtual void setSampleMode(int mode);
    // Binds the texture on unit slot; the stage is not used.
    virtual void set(int slot, int stage = 0) const;

    // Stands for a texture someone else owns from now on; a name of its own is deleted first.
    void wrapName(GLuint name, int width, int height);

    GLuint name() const { return textureName; }
    bool isUserAllocated() const { return userAllocated; }

private:
    bool userAllocated = false;
    RenderParams* params;
    GLuint textureName = 0;
    int textureWidth;
    int textureHeight;
};

}}}  // namespace CVR::CAPI::GL

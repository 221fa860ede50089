#pragma once
// A GL vertex or index buffer of the runtime's renderers.

#include "HeadMountedDisplay/Kernel/RefCount.h"
#include "HeadMountedDisplay/Rendering/GLRenderParams.h"

#include <GL/gl.h>

#include <cstddef>

namespace CVR { namespace CAPI { namespace GL {

class Buffer : public RefCountBase<Buffer>
{
public:
    explicit Buffer(RenderParams* params) : params(params) {}
    ~Buffer() override;

    virtual size_t size() const { return byteSize; }
    // Maps the whole buffer for writing; the range and flags are not used. Null when it fails.
    virtual void* map(size_t start, size_t length, int flags);
    virtual bool unmap();
    // use: low byte 1 vertex, 2 index; flag 0x100 static contents. Data may be null.
    virtual bool data(int use, const void* bytes, size_t length);

    GLuint name() const { return bufferName; }
    GLenum target() const { return bufferTarget; }

private:
    RenderParams* params;
    size_t byteSize = 0;
    GLenum bufferTarget = GL_ARRAY_BUFFER;
    GLuint bufferName = 0;
};

}}}  // namespace CVR::CAPI::GL

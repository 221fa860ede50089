/*
 * Keeps one GL buffer object, created by the first data call and reused by later ones. map and
 * unmap bind it to the target that data chose, so data must come first. The calls need a current
 * context that knows the buffer's name.
 */
#include "HeadMountedDisplay/Rendering/GLBuffer.h"

#include "HeadMountedDisplay/Rendering/GLFunctionTable.h"

namespace CVR { namespace CAPI { namespace GL {

Buffer::~Buffer()
{
    if (bufferName)
        GLFunctionTable::current()->glDeleteBuffers(1, &bufferName);
}

bool Buffer::data(int use, const void* bytes, size_t length)
{
    GLFunctionTable& gl = *GLFunctionTable::current();
    byteSize = length;
    bufferTarget = (use & 0xFF) == 2 ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    if (!bufferName)
        gl.glGenBuffers(1, &bufferName);
    gl.glBindBuffer(bufferTarget, bufferName);
    // Replaces the whole store, so a smaller or larger length is fine; null bytes only reserve
    // space to be filled through map.
    gl.glBufferData(bufferTarget, static_cast<GLsizeiptr>(length), bytes,
                    (use & 0x100) ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    return true;
}

void* Buffer::map(size_t, size_t, int)
{
    GLFunctionTable& gl = *GLFunctionTable::current();
    gl.glBindBuffer(bufferTarget, bufferName);
    return gl.glMapBuffer(bufferTarget, GL_WRITE_ONLY);
}

bool Buffer::unmap()
{
    GLFunctionTable& gl = *GLFunctionTable::current();
    gl.glBindBuffer(bufferTarget, bufferName);
    return gl.glUnmapBuffer(bufferTarget) != GL_FALSE;
}

}}}  // namespace CVR::CAPI::GL

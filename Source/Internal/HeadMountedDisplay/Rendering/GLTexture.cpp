/*
 * Manages a 2D texture name, either generated and deleted here or borrowed through wrapName, and
 * its sampler state. The userAllocated flag separates the two cases and keeps the destructor off a
 * borrowed name. Both setSampleMode and set bind the texture and leave it bound, and
 * loadTextureTga relies on the former for its upload.
 */
#include "HeadMountedDisplay/Rendering/GLTexture.h"

#include "HeadMountedDisplay/Rendering/GLFunctionTable.h"

namespace CVR { namespace CAPI { namespace GL {

Texture::Texture(RenderParams* params, int width, int height)
    : params(params), textureWidth(width), textureHeight(height)
{
    // A zero width or height leaves the name 0, which the destructor skips.
    if (width && height)
        glGenTextures(1, &textureName);
}

Texture::~Texture()
{
    if (textureName && !userAllocated)
        glDeleteTextures(1, &textureName);
}

void Texture::setSampleMode(int mode)
{
    GLFunctionTable& gl = *GLFunctionTable::current();
    glBindTexture(GL_TEXTURE_2D, textureName);
    const bool anisotropyAvailable = gl.hasExtension(GLFunctionTable::EXT_texture_filter_anisotropic);
    switch (mode & SampleFilterMask)
    {
    case SampleLinear:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Set back to 1 so that an earlier anisotropic mode does not linger in the texture.
        if (anisotropyAvailable)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1);
        break;
    case SampleNearest:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (anisotropyAvailable)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1);
        break;
    case SampleAnisotropic:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (anisotropyAvailable)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8);
        break;
    default:
        break;
    }
    GLint wrap = 0;
    // Mode 4 has filter bits 0 and address bits 4: linear with clamp to edge. With both address
    // bits set no case matches, wrap stays 0 and the addressing is left alone.
    switch (mode & SampleAddressMask)
    {
    case SampleRepeat: wrap = GL_REPEAT; break;
    case SampleClamp: wrap = GL_CLAMP_TO_EDGE; break;
    case SampleClampBorder: wrap = GL_CLAMP_TO_BORDER; break;
    default: break;
    }
    if (wrap)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
}

void Texture::set(int slot, int) const
{
    GLFunctionTable::current()->glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + slot));
    glBindTexture(GL_TEXTURE_2D, textureName);
}

void Texture::wrapName(GLuint name, int width, int height)
{
    // Wrapping the name this object generated itself keeps the texture alive and only gives up its
    // ownership.
    if (!userAllocated && textureName && textureName != name)
        glDeleteTextures(1, &textureName);
    textureName = name;
    textureWidth = width;
    textureHeight = height;
    userAllocated = true;
}

}}}  // namespace CVR::CAPI::GL

#pragma once
// The caller's records that configure a distortion renderer and hand it an eye's image. The
// first field is the render interface code; what follows the common fields is the interface's
// own data. On this platform the GL form carries the EGL surface (the window) and the EGL
// display (the device context).

#include <cstdint>

namespace CVR {

enum RenderApiType
{
    RenderApi_None = 0,
    RenderApi_OpenGL = 1,
    RenderApi_D3D9 = 3,
    RenderApi_D3D10 = 4,
    RenderApi_D3D11 = 5,
    RenderApi_Count = 6
};

struct RenderApiConfig
{
    int32_t api;
    int32_t backBufferWidth;
    int32_t backBufferHeight;
    int32_t multisampleCount;
    union
    {
        struct
        {
            void* window;         // EGLSurface; null: the surface current when initialize runs
            void* deviceContext;  // EGLDisplay; null: the display current when initialize runs
        } gl;
        void* platformData[8];
    };
};

struct EyeTextureRecord
{
    int32_t api;
    int32_t textureWidth;
    int32_t textureHeight;
    int32_t viewportX;
    int32_t viewportY;
    int32_t viewportWidth;
    int32_t viewportHeight;
    int32_t reserved;  // read by no renderer
    union
    {
        struct
        {
            uint32_t textureName;
        } gl;
        void* platformData[8];
    };
};

}  // namespace CVR

// Textures (2D with mip levels, cube), their level surfaces, stand-alone
// render-target, depth-stencil and system-memory surfaces, and the
// render-to-surface helper that draws into a texture with its own depth
// buffer.
//
// Creation, locking and release work on any thread (see types.h). Managed
// textures keep every level on the CPU: a lock returns that memory (rows top
// first, pitch = width x 4 bytes for 32-bit formats, 4 for R32F) and the
// change is uploaded before the next use. Default-pool textures and surfaces
// (render targets, depth surfaces) live on the device only and cannot be
// locked: read them with GFX_GetRenderTargetData.
#pragma once

#include "gfx/matrix.h"
#include "gfx/types.h"

enum GfxTextureType : u32 {
    GFX_TEXTURE_2D,
    GFX_TEXTURE_CUBE,
};

enum GfxCubeFace : u32 {
    GFX_CUBEFACE_POSITIVE_X,
    GFX_CUBEFACE_NEGATIVE_X,
    GFX_CUBEFACE_POSITIVE_Y,
    GFX_CUBEFACE_NEGATIVE_Y,
    GFX_CUBEFACE_POSITIVE_Z,
    GFX_CUBEFACE_NEGATIVE_Z,
};

struct GfxTexture;
struct GfxSurface;

struct GfxSurfaceDesc {
    GfxFormat format;
    u32 usage;
    GfxPool pool;
    GfxMultiSample multiSample;
    u32 width, height;
};

struct GfxLockedRect {
    i32 pitch; // bytes from one row to the next
    void* bits;
};

// levels 0 makes the whole chain down to 1 x 1. Formats: A8R8G8B8,
// X8R8G8B8, R32F; render targets take those in the default pool. Null for
// a format or size the layer does not take.
GfxTexture* GFX_CreateTexture(u32 width, u32 height, u32 levels, u32 usage, GfxFormat format, GfxPool pool);
GfxTexture* GFX_CreateCubeTexture(u32 edge, u32 levels, u32 usage, GfxFormat format, GfxPool pool);
GfxTextureType GFX_GetTextureType(const GfxTexture* texture);
// The texture's OpenGL name on the device, 0 until the device has made it
// (by a use or a draw into it), for a host that shows it from another
// context of the device context's share group.
u32 GFX_GetTextureGLName(const GfxTexture* texture);
u32 GFX_GetLevelCount(const GfxTexture* texture);
bool GFX_GetLevelDesc(const GfxTexture* texture, u32 level, GfxSurfaceDesc* desc);
// Locks a level of a managed or system-memory texture (face 0 of a cube;
// GFX_LockCubeRect for others). rect null locks the whole level. False for
// default-pool textures or a level that does not exist.
bool GFX_LockRect(GfxTexture* texture, u32 level, GfxLockedRect* locked, const GfxRect* rect, u32 flags);
bool GFX_UnlockRect(GfxTexture* texture, u32 level);
bool GFX_LockCubeRect(GfxTexture* texture, GfxCubeFace face, u32 level, GfxLockedRect* locked, const GfxRect* rect,
                      u32 flags);
bool GFX_UnlockCubeRect(GfxTexture* texture, GfxCubeFace face, u32 level);
// Rebuilds levels 1 and up of a managed texture from level 0 (box filter).
void GFX_GenerateMipSubLevels(GfxTexture* texture);

// A level (and face) of a texture as a surface, with a new reference (it
// keeps the texture alive). Null when the level does not exist.
GfxSurface* GFX_GetSurfaceLevel(GfxTexture* texture, u32 level);
GfxSurface* GFX_GetCubeMapSurface(GfxTexture* texture, GfxCubeFace face, u32 level);
// Stand-alone surfaces: a render target (multisampled or not), a depth
// stencil (D24S8, D24X8, D16) and a system-memory surface for read-back.
GfxSurface* GFX_CreateRenderTarget(u32 width, u32 height, GfxFormat format, GfxMultiSample samples, bool lockable);
GfxSurface* GFX_CreateDepthStencilSurface(u32 width, u32 height, GfxFormat format, GfxMultiSample samples,
                                          bool discard);
GfxSurface* GFX_CreateOffscreenPlainSurface(u32 width, u32 height, GfxFormat format, GfxPool pool);
bool GFX_GetSurfaceDesc(const GfxSurface* surface, GfxSurfaceDesc* desc);
// The texture a level surface belongs to (no new reference), or null.
GfxTexture* GFX_GetSurfaceTexture(const GfxSurface* surface);
// Locks a system-memory surface or a level surface of a managed texture.
bool GFX_LockSurface(GfxSurface* surface, GfxLockedRect* locked, const GfxRect* rect, u32 flags);
bool GFX_UnlockSurface(GfxSurface* surface);

// Drawing into a surface with a depth buffer of its own: Begin saves the
// device's render target, depth surface and viewport, sets the surface,
// this object's depth buffer and the viewport (the whole surface when
// null); End restores them and, when the surface's texture has more levels
// and mipFilter is not NONE, rebuilds its mip levels.
struct GfxRenderToSurface;
GfxRenderToSurface* GFX_CreateRenderToSurface(u32 width, u32 height, GfxFormat format, bool depthStencil,
                                              GfxFormat depthFormat);
bool GFX_RenderToSurfaceBegin(GfxRenderToSurface* rts, GfxSurface* surface, const GfxViewport* viewport);
bool GFX_RenderToSurfaceEnd(GfxRenderToSurface* rts, u32 mipFilter);

// Textures, surfaces and their OpenGL objects.
#include "gfx/gfx_internal.h"

#include <cstring>

// gfx_FormatBytes returning 0 marks a format the layer has no pixel size for, so creators refuse
// it.
static bool texture_format_ok(GfxFormat format) { return gfx_FormatBytes(format) != 0; }

static bool texture_size_ok(u32 width, u32 height) {
    // Both sides must lie in 1..16384; anything else makes the creators return null.
    return width != 0 && height != 0 && width <= 16384 && height <= 16384;
}

// Counts levels until both sides shift to zero. For 256 x 64: 256 >> 8 is still 1, so the loop
// stops at levels 9 (256 down to 1), and the shorter side does not end the chain early.
static u32 texture_full_chain(u32 width, u32 height) {
    u32 levels = 1;
    while ((width >> levels) || (height >> levels))
        levels++;
    return levels;
}

// Render-target usage is only allowed in the default pool. Other pools get a zero-filled CPU copy
// for every face and level, which locks write into and gfx_EnsureTexture uploads. The default pool
// keeps cpu empty, so locks, mip rebuilds and uploads all skip it.
static GfxTexture* texture_create(GfxTextureType type, u32 width, u32 height, u32 levels, u32 usage,
                                  GfxFormat format, GfxPool pool) {
    if (!texture_size_ok(width, height) || !texture_format_ok(format))
        return nullptr;
    if ((usage & GFX_USAGE_RENDERTARGET) && pool != GFX_POOL_DEFAULT)
        return nullptr;
    const u32 fullChain = texture_full_chain(width, height);
    GfxTexture* texture = new GfxTexture;
    texture->type = type;
    texture->format = format;
    texture->pool = pool;
    texture->usage = usage;
    texture->width = width;
    texture->height = height;
    // A level count of 0, or one past the full chain, becomes the full chain: 64 x 64 with levels
    // 0 or 20 gets 7.
    texture->levels = levels == 0 || levels > fullChain ? fullChain : levels;
    texture->faces = type == GFX_TEXTURE_CUBE ? 6 : 1;
    if (pool != GFX_POOL_DEFAULT) {
        // Copies are indexed face * levels + level, the same layout the surfaces cache and the
        // uploads use.
        texture->cpu.resize(texture->faces * texture->levels);
        for (u32 face = 0; face < texture->faces; face++)
            for (u32 level = 0; level < texture->levels; level++)
                texture->cpu[face * texture->levels + level].assign(
                    (size_t)texture->LevelWidth(level) * texture->LevelHeight(level) * gfx_FormatBytes(format), 0);
        texture->dirty = true;
    }
    return texture;
}

GfxTexture* GFX_CreateTexture(u32 width, u32 height, u32 levels, u32 usage, GfxFormat format, GfxPool pool) {
    return texture_create(GFX_TEXTURE_2D, width, height, levels, usage, format, pool);
}

GfxTexture* GFX_CreateCubeTexture(u32 edge, u32 levels, u32 usage, GfxFormat format, GfxPool pool) {
    return texture_create(GFX_TEXTURE_CUBE, edge, edge, levels, usage, format, pool);
}

GfxTextureType GFX_GetTextureType(const GfxTexture* texture) { return texture->type; }

u32 GFX_GetTextureGLName(const GfxTexture* texture) {
    // A GL name made under an earlier device generation belongs to a device that no longer exists,
    // so it reads as 0 until gfx_EnsureTexture makes a new one.
    return texture && GFX_HasDevice() && texture->generation == gfx_DeviceGeneration() ? texture->gl : 0;
}

u32 GFX_GetLevelCount(const GfxTexture* texture) { return texture ? texture->levels : 0; }

bool GFX_GetLevelDesc(const GfxTexture* texture, u32 level, GfxSurfaceDesc* desc) {
    // The multisample field of a level is always none.
    if (!texture || level >= texture->levels)
        return false;
    *desc = {texture->format, texture->usage, texture->pool, GFX_MULTISAMPLE_NONE, texture->LevelWidth(level),
             texture->LevelHeight(level)};
    return true;
}

// The locked bytes of a CPU copy, offset to the rectangle.
static bool texture_lock_bytes(std::vector<u8>& bytes, u32 width, u32 height, u32 pixelBytes, GfxLockedRect* locked,
                               const GfxRect* rect) {
    // An empty buffer is a default-pool texture or a surface with no CPU copy, which cannot be
    // locked.
    if (bytes.empty())
        return false;
    u32 x = 0, y = 0;
    if (rect) {
        // The rectangle uses exclusive right and bottom, must be non-empty and must lie inside the
        // level.
        if (rect->left < 0 || rect->top < 0 || rect->right > (i32)width || rect->bottom > (i32)height ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return false;
        x = (u32)rect->left;
        y = (u32)rect->top;
    }
    // Pitch is always the full level row, even for a sub-rectangle, so callers step rows by the
    // level width. For a 64-wide 4-byte level with left 16 and top 8, bits starts (8 x 64 + 16) x
    // 4 = 2112 bytes in and pitch is 256.
    locked->pitch = (i32)(width * pixelBytes);
    locked->bits = bytes.data() + (size_t)y * width * pixelBytes + (size_t)x * pixelBytes;
    return true;
}

bool GFX_LockCubeRect(GfxTexture* texture, GfxCubeFace face, u32 level, GfxLockedRect* locked, const GfxRect* rect,
                      u32 flags) {
    (void)flags;
    // For a 2D texture faces is 1, so only POSITIVE_X passes. flags are ignored.
    if (!texture || level >= texture->levels || (u32)face >= texture->faces || texture->cpu.empty())
        return false;
    return texture_lock_bytes(texture->cpu[face * texture->levels + level], texture->LevelWidth(level),
                              texture->LevelHeight(level), gfx_FormatBytes(texture->format), locked, rect);
}

bool GFX_UnlockCubeRect(GfxTexture* texture, GfxCubeFace face, u32 level) {
    if (!texture || level >= texture->levels || (u32)face >= texture->faces || texture->cpu.empty())
        return false;
    // Unlock does not check that a lock happened. The release store pairs with the acquire load in
    // gfx_EnsureTexture, so a thread that sees dirty also sees the bytes written before it was
    // set.
    texture->dirty.store(true, std::memory_order_release);
    return true;
}

bool GFX_LockRect(GfxTexture* texture, u32 level, GfxLockedRect* locked, const GfxRect* rect, u32 flags) {
    // The 2D entry points are face 0 of the cube paths.
    return GFX_LockCubeRect(texture, GFX_CUBEFACE_POSITIVE_X, level, locked, rect, flags);
}

bool GFX_UnlockRect(GfxTexture* texture, u32 level) {
    return GFX_UnlockCubeRect(texture, GFX_CUBEFACE_POSITIVE_X, level);
}

// Halves a 32-bit level by averaging 2 x 2 blocks (a lone row or column
// averages two pixels).
static void texture_box_filter(const u8* src, u32 srcWidth, u32 srcHeight, u8* dst, u32 dstWidth, u32 dstHeight,
                               GfxFormat format) {
    for (u32 y = 0; y < dstHeight; y++) {
        // When the source is one row high, y0 and y1 both collapse to row 0, so a 4 x 1 level
        // averages horizontal pairs, each pixel counted twice. Columns collapse the same way.
        const u32 y0 = srcHeight > 1 ? y * 2 : 0, y1 = srcHeight > 1 ? y * 2 + 1 : 0;
        for (u32 x = 0; x < dstWidth; x++) {
            const u32 x0 = srcWidth > 1 ? x * 2 : 0, x1 = srcWidth > 1 ? x * 2 + 1 : 0;
            const u8* p[4] = {src + ((size_t)y0 * srcWidth + x0) * 4, src + ((size_t)y0 * srcWidth + x1) * 4,
                              src + ((size_t)y1 * srcWidth + x0) * 4, src + ((size_t)y1 * srcWidth + x1) * 4};
            u8* out = dst + ((size_t)y * dstWidth + x) * 4;
            // R32F is averaged as floats, because averaging its bytes would mix the parts of the
            // float.
            if (format == GFX_FMT_R32F) {
                float v[4];
                for (int i = 0; i < 4; i++)
                    std::memcpy(&v[i], p[i], 4);
                const float mean = (v[0] + v[1] + v[2] + v[3]) * 0.25f;
                std::memcpy(out, &mean, 4);
                continue;
            }
            // Each byte channel is averaged with rounding: 10, 11, 11 and 12 give (44 + 2) / 4 =
            // 11.
            for (int c = 0; c < 4; c++)
                out[c] = (u8)((p[0][c] + p[1][c] + p[2][c] + p[3][c] + 2) / 4);
        }
    }
}

void GFX_GenerateMipSubLevels(GfxTexture* texture) {
    if (!texture || texture->cpu.empty())
        return;
    // Levels are rebuilt in rising order, so each one reads the level just rebuilt above it rather
    // than stale data.
    for (u32 face = 0; face < texture->faces; face++)
        for (u32 level = 1; level < texture->levels; level++)
            texture_box_filter(texture->cpu[face * texture->levels + level - 1].data(),
                               texture->LevelWidth(level - 1), texture->LevelHeight(level - 1),
                               texture->cpu[face * texture->levels + level].data(), texture->LevelWidth(level),
                               texture->LevelHeight(level), texture->format);
    // Marks every level for upload on the next use.
    texture->dirty.store(true, std::memory_order_release);
}

GfxSurface* GFX_GetCubeMapSurface(GfxTexture* texture, GfxCubeFace face, u32 level) {
    if (!texture || level >= texture->levels || (u32)face >= texture->faces)
        return nullptr;
    GfxSurface* surface;
    {
        // The lock makes concurrent requests for the same face and level create and share one
        // surface. The slot vector is sized on first use and keeps its surfaces for the texture's
        // life.
        std::lock_guard<std::mutex> guard(texture->surfaceLock);
        if (texture->surfaces.empty())
            texture->surfaces.assign(texture->faces * texture->levels, nullptr);
        GfxSurface*& slot = texture->surfaces[face * texture->levels + level];
        if (!slot) {
            slot = new GfxSurface;
            slot->surfaceKind = GFX_SURFACE_LEVEL;
            slot->texture = texture;
            slot->face = face;
            slot->level = level;
            slot->format = texture->format;
            slot->width = texture->LevelWidth(level);
            slot->height = texture->LevelHeight(level);
        }
        surface = slot;
    }
    // Every call hands the cached surface out with one more reference, which the caller must
    // release.
    GFX_AddRef(surface);
    return surface;
}

GfxSurface* GFX_GetSurfaceLevel(GfxTexture* texture, u32 level) {
    return GFX_GetCubeMapSurface(texture, GFX_CUBEFACE_POSITIVE_X, level);
}

static GfxSurface* surface_create(GfxSurfaceKind kind, u32 width, u32 height, GfxFormat format,
                                  GfxMultiSample samples) {
    // Only the size is checked here, so each caller checks the format itself.
    if (!texture_size_ok(width, height))
        return nullptr;
    GfxSurface* surface = new GfxSurface;
    surface->surfaceKind = kind;
    surface->width = width;
    surface->height = height;
    surface->format = format;
    surface->samples = samples;
    return surface;
}

GfxSurface* GFX_CreateRenderTarget(u32 width, u32 height, GfxFormat format, GfxMultiSample samples, bool lockable) {
    (void)lockable;
    if (!texture_format_ok(format))
        return nullptr;
    return surface_create(GFX_SURFACE_RENDERTARGET, width, height, format, samples);
}

GfxSurface* GFX_CreateDepthStencilSurface(u32 width, u32 height, GfxFormat format, GfxMultiSample samples,
                                          bool discard) {
    (void)discard;
    // Only these three depth formats are taken; discard is ignored.
    if (format != GFX_FMT_D24S8 && format != GFX_FMT_D24X8 && format != GFX_FMT_D16)
        return nullptr;
    return surface_create(GFX_SURFACE_DEPTHSTENCIL, width, height, format, samples);
}

GfxSurface* GFX_CreateOffscreenPlainSurface(u32 width, u32 height, GfxFormat format, GfxPool pool) {
    (void)pool;
    if (!texture_format_ok(format))
        return nullptr;
    GfxSurface* surface = surface_create(GFX_SURFACE_PLAIN, width, height, format, GFX_MULTISAMPLE_NONE);
    if (surface)
        surface->cpu.assign((size_t)width * height * gfx_FormatBytes(format), 0);
    return surface;
}

bool GFX_GetSurfaceDesc(const GfxSurface* surface, GfxSurfaceDesc* desc) {
    if (!surface)
        return false;
    u32 usage = 0;
    GfxPool pool = GFX_POOL_DEFAULT;
    // Usage and pool come from the kind. Level surfaces report their texture's, render targets and
    // back buffers report render-target usage, depth kinds report depth usage, and plain surfaces
    // report the system-memory pool with no usage. All but level and plain surfaces report the
    // default pool.
    switch (surface->surfaceKind) {
    case GFX_SURFACE_LEVEL:
        usage = surface->texture->usage;
        pool = surface->texture->pool;
        break;
    case GFX_SURFACE_RENDERTARGET:
    case GFX_SURFACE_BACKBUFFER:
        usage = GFX_USAGE_RENDERTARGET;
        break;
    case GFX_SURFACE_DEPTHSTENCIL:
    case GFX_SURFACE_AUTODEPTH:
        usage = GFX_USAGE_DEPTHSTENCIL;
        break;
    case GFX_SURFACE_PLAIN:
        pool = GFX_POOL_SYSTEMMEM;
        break;
    }
    *desc = {surface->format, usage, pool, surface->samples, surface->width, surface->height};
    return true;
}

GfxTexture* GFX_GetSurfaceTexture(const GfxSurface* surface) {
    // No reference is added to the returned texture.
    return surface && surface->surfaceKind == GFX_SURFACE_LEVEL ? surface->texture : nullptr;
}

bool GFX_LockSurface(GfxSurface* surface, GfxLockedRect* locked, const GfxRect* rect, u32 flags) {
    if (!surface)
        return false;
    // A level surface locks through its texture, so it fails for default-pool textures. Among the
    // other kinds, only plain surfaces have bytes to lock.
    if (surface->surfaceKind == GFX_SURFACE_LEVEL)
        return GFX_LockCubeRect(surface->texture, (GfxCubeFace)surface->face, surface->level, locked, rect, flags);
    if (surface->surfaceKind != GFX_SURFACE_PLAIN)
        return false;
    return texture_lock_bytes(surface->cpu, surface->width, surface->height, gfx_FormatBytes(surface->format), locked,
                              rect);
}

bool GFX_UnlockSurface(GfxSurface* surface) {
    if (!surface)
        return false;
    if (surface->surfaceKind == GFX_SURFACE_LEVEL)
        return GFX_UnlockCubeRect(surface->texture, (GfxCubeFace)surface->face, surface->level);
    // A plain surface has nothing to upload, so unlocking it just reports success.
    return surface->surfaceKind == GFX_SURFACE_PLAIN;
}

// OpenGL side.

struct GLFormat {
    GLenum internalFormat, format, type;
};

static GLFormat texture_gl_format(GfxFormat format) {
    switch (format) {
    case GFX_FMT_R32F:
        return {GL_R32F, GL_RED, GL_FLOAT};
    case GFX_FMT_D24S8:
    // D24X8 is stored like D24S8; gfx_AttachDepth attaches it as depth only.
    case GFX_FMT_D24X8:
        return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    case GFX_FMT_D16:
        return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT};
    default:
        // The bytes blue, green, red, alpha of the ARGB word.
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    }
}

static GLenum texture_target(const GfxTexture* texture) {
    return texture->type == GFX_TEXTURE_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

static GLenum texture_face_target(const GfxTexture* texture, u32 face) {
    // The six GL cube-face targets are consecutive from POSITIVE_X, so the face index is added
    // directly.
    return texture->type == GFX_TEXTURE_CUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
}

GLuint gfx_EnsureTexture(GfxTexture* texture) {
    const u32 generation = gfx_DeviceGeneration();
    // A texture is fresh when it has no GL name yet or its name came from an earlier device
    // generation. A texture that is neither fresh nor dirty returns at once.
    const bool fresh = texture->gl == 0 || texture->generation != generation;
    if (!fresh && !texture->dirty.load(std::memory_order_acquire))
        return texture->gl;
    const GLenum target = texture_target(texture);
    const GLFormat gl = texture_gl_format(texture->format);
    glActiveTexture(GL_TEXTURE0 + GFX_MAX_STAGES); // a unit the stages never use
    if (fresh) {
        glGenTextures(1, &texture->gl);
        texture->generation = generation;
        glBindTexture(target, texture->gl);
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        // Limiting the max level to the allocated levels keeps the texture complete: with levels 1
        // it is 0, and no mipmaps are needed.
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, (GLint)texture->levels - 1);
        // X8R8G8B8 is stored as RGBA8 with alpha read as 1, so the unused byte never shows. R32F
        // reads green, blue and alpha as 1.
        if (texture->format == GFX_FMT_X8R8G8B8)
            glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        if (texture->format == GFX_FMT_R32F) {
            glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, GL_ONE);
            glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, GL_ONE);
            glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        }
    } else {
        glBindTexture(target, texture->gl);
    }
    // The CPU copies are tightly packed rows, so alignment and row length are reset in case other
    // code changed them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const bool hasCpu = !texture->cpu.empty();
    // Dirty is cleared before the bytes are read. A lock and unlock on another thread during the
    // upload sets it again and gets a later upload instead of being lost.
    if (hasCpu)
        texture->dirty.store(false, std::memory_order_relaxed);
    for (u32 face = 0; face < texture->faces; face++)
        for (u32 level = 0; level < texture->levels; level++) {
            const void* pixels = hasCpu ? texture->cpu[face * texture->levels + level].data() : nullptr;
            // A fresh texture allocates every face and level, with null data in the default pool.
            // Later calls only re-upload CPU copies.
            if (fresh)
                glTexImage2D(texture_face_target(texture, face), (GLint)level, (GLint)gl.internalFormat,
                             (GLsizei)texture->LevelWidth(level), (GLsizei)texture->LevelHeight(level), 0, gl.format,
                             gl.type, pixels);
            else if (hasCpu)
                glTexSubImage2D(texture_face_target(texture, face), (GLint)level, 0, 0,
                                (GLsizei)texture->LevelWidth(level), (GLsizei)texture->LevelHeight(level), gl.format,
                                gl.type, pixels);
        }
    // Unbinding leaves the private unit holding nothing.
    glBindTexture(target, 0);
    return texture->gl;
}

GLuint gfx_EnsureRenderbuffer(GfxSurface* surface) {
    const u32 generation = gfx_DeviceGeneration();
    // A renderbuffer is only remade after a device change; its contents are not kept across that
    // change.
    if (surface->renderbuffer && surface->generation == generation)
        return surface->renderbuffer;
    glGenRenderbuffers(1, &surface->renderbuffer);
    surface->generation = generation;
    glBindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer);
    const GLFormat gl = texture_gl_format(surface->format);
    // More than one sample uses multisampled storage.
    if (surface->samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, (GLsizei)surface->samples, gl.internalFormat,
                                         (GLsizei)surface->width, (GLsizei)surface->height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, gl.internalFormat, (GLsizei)surface->width, (GLsizei)surface->height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return surface->renderbuffer;
}

void gfx_AttachColor(GfxSurface* surface) {
    // Null detaches color 0 from the draw framebuffer.
    if (!surface) {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        return;
    }
    // A level surface attaches its texture's face and level, making the GL texture first. Every
    // other kind is attached as a renderbuffer.
    if (surface->surfaceKind == GFX_SURFACE_LEVEL) {
        GfxTexture* texture = surface->texture;
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture_face_target(texture, surface->face),
                               gfx_EnsureTexture(texture), (GLint)surface->level);
    } else {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  gfx_EnsureRenderbuffer(surface));
    }
}

void gfx_AttachDepth(GfxSurface* surface) {
    // Only the DEPTHSTENCIL kind is attached here; any other surface, including null, leaves no
    // depth attachment.
    const bool usable = surface && surface->surfaceKind == GFX_SURFACE_DEPTHSTENCIL;
    const GLuint name = usable ? gfx_EnsureRenderbuffer(surface) : 0;
    const bool stencil = usable && surface->format == GFX_FMT_D24S8;
    // The combined attachment is cleared first, so the stencil of an earlier D24S8 does not remain
    // when a D24X8 or D16 attaches depth alone.
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (name)
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, name);
}

// Render-to-surface objects.

struct GfxRenderToSurface : GfxResource {
    GfxRenderToSurface() : GfxResource(GFX_RESOURCE_RENDERTOSURFACE) {}
    ~GfxRenderToSurface() override {
        GFX_SafeRelease(depth);
        GFX_SafeRelease(savedTarget);
        GFX_SafeRelease(savedDepth);
    }
    GfxSurface* depth = nullptr;
    GfxSurface* savedTarget = nullptr;
    GfxSurface* savedDepth = nullptr;
    GfxSurface* surface = nullptr;
    GfxViewport savedViewport{};
    bool active = false;
};

GFX_DEFINE_REFCOUNT(GfxRenderToSurface)

GfxRenderToSurface* GFX_CreateRenderToSurface(u32 width, u32 height, GfxFormat format, bool depthStencil,
                                              GfxFormat depthFormat) {
    // Width and height only size the depth surface. If that surface cannot be made, the whole
    // object is released and null returned.
    if (!texture_format_ok(format) || width == 0 || height == 0)
        return nullptr;
    GfxRenderToSurface* rts = new GfxRenderToSurface;
    if (depthStencil) {
        rts->depth = GFX_CreateDepthStencilSurface(width, height, depthFormat, GFX_MULTISAMPLE_NONE, true);
        if (!rts->depth) {
            GFX_Release(rts);
            return nullptr;
        }
    }
    return rts;
}

bool GFX_RenderToSurfaceBegin(GfxRenderToSurface* rts, GfxSurface* surface, const GfxViewport* viewport) {
    // Begin refuses a second Begin before End.
    if (!rts || !surface || rts->active || !GFX_HasDevice())
        return false;
    rts->savedTarget = GFX_GetRenderTarget(0);
    rts->savedDepth = GFX_GetDepthStencilSurface();
    GFX_GetViewport(&rts->savedViewport);
    // If the target cannot be set, the saved references are dropped and the device is left
    // unchanged.
    if (!GFX_SetRenderTarget(0, surface)) {
        GFX_SafeRelease(rts->savedTarget);
        GFX_SafeRelease(rts->savedDepth);
        return false;
    }
    // Without a depth surface of its own, rts->depth is null, so drawing runs without a depth
    // buffer.
    GFX_SetDepthStencilSurface(rts->depth);
    if (viewport)
        GFX_SetViewport(viewport);
    rts->surface = surface;
    rts->active = true;
    return true;
}

bool GFX_RenderToSurfaceEnd(GfxRenderToSurface* rts, u32 mipFilter) {
    if (!rts || !rts->active)
        return false;
    // Cleared first, so a later Begin is allowed even though End always restores.
    rts->active = false;
    GfxTexture* texture = GFX_GetSurfaceTexture(rts->surface);
    // The mips are rebuilt on the device by GL, not by the CPU box filter, and only for a
    // multi-level texture level surface.
    if (texture && texture->levels > 1 && mipFilter != GFX_FILTER_NONE) {
        const GLenum target = texture_target(texture);
        glActiveTexture(GL_TEXTURE0 + GFX_MAX_STAGES);
        glBindTexture(target, gfx_EnsureTexture(texture));
        glGenerateMipmap(target);
        glBindTexture(target, 0);
    }
    // The saved target, depth surface and viewport are restored, and then the references taken in
    // Begin are dropped.
    GFX_SetRenderTarget(0, rts->savedTarget);
    GFX_SetDepthStencilSurface(rts->savedDepth);
    GFX_SetViewport(&rts->savedViewport);
    GFX_SafeRelease(rts->savedTarget);
    GFX_SafeRelease(rts->savedDepth);
    rts->surface = nullptr;
    return true;
}

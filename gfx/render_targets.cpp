// Render targets, viewport and scissor, and the clears and copies between
// surfaces.
#include "gfx/gfx_internal.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Render targets

void device_set_target(GfxDevice& d, GfxSurface* surface) {
    // A new target gets a viewport over its whole surface with a depth range of 0 to 1. It is
    // bound to OpenGL only later, by device_bind_target.
    d.viewport = {0, 0, surface->width, surface->height, 0.0f, 1.0f};
    d.targetDirty = true;
    device_touch(GFX_UG_SCREEN);
    device_touch(GFX_UG_POINT);
}

bool GFX_SetRenderTarget(u32 index, GfxSurface* surface) {
    GfxDevice* d = gfx_device;
    // Only target 0 exists. Depth, auto-depth and plain surfaces cannot be drawn into.
    if (!d || index != 0 || !surface)
        return false;
    if (surface->surfaceKind == GFX_SURFACE_DEPTHSTENCIL || surface->surfaceKind == GFX_SURFACE_AUTODEPTH ||
        surface->surfaceKind == GFX_SURFACE_PLAIN)
        return false;
    // The back buffer's size is refreshed first, because device_set_target sizes the viewport from
    // it.
    if (surface == &d->backBuffer)
        device_back_buffer_size(*d);
    // AddRef comes before Release, so passing the current target again never drops its count to
    // zero in between.
    GFX_AddRef(surface);
    GFX_Release(d->target);
    d->target = surface;
    device_set_target(*d, surface);
    return true;
}

GfxSurface* GFX_GetRenderTarget(u32 index) {
    if (!gfx_device || index != 0)
        return nullptr;
    // The returned surface carries a reference that the caller must release.
    GFX_AddRef(gfx_device->target);
    return gfx_device->target;
}

void GFX_SetDepthStencilSurface(GfxSurface* surface) {
    GfxDevice* d = gfx_device;
    // Setting the same surface, or null again, does nothing. Null turns depth and stencil off at
    // the next bind.
    if (!d || d->depth == surface)
        return;
    GFX_AddRef(surface);
    GFX_Release(d->depth);
    d->depth = surface;
    d->targetDirty = true;
}

GfxSurface* GFX_GetDepthStencilSurface() {
    if (!gfx_device || !gfx_device->depth)
        return nullptr;
    GFX_AddRef(gfx_device->depth);
    return gfx_device->depth;
}

GfxSurface* GFX_GetBackBuffer() {
    if (!gfx_device)
        return nullptr;
    // Unlike the other getters here, this adds no reference.
    device_back_buffer_size(*gfx_device);
    return &gfx_device->backBuffer;
}

void GFX_SetViewport(const GfxViewport* viewport) {
    if (!gfx_device || !viewport)
        return;
    gfx_device->viewport = *viewport;
    device_touch(GFX_UG_SCREEN);
    device_touch(GFX_UG_POINT);
}

void GFX_GetViewport(GfxViewport* viewport) {
    if (gfx_device)
        *viewport = gfx_device->viewport;
}

void GFX_SetScissorRect(const GfxRect* rect) {
    // The rectangle is only recorded. device_apply_states turns it into an OpenGL box while the
    // scissor test is on.
    if (gfx_device && rect)
        gfx_device->scissor = *rect;
}

void GFX_GetScissorRect(GfxRect* rect) {
    if (gfx_device)
        *rect = gfx_device->scissor;
}

static u32 device_samples(const GfxSurface* surface) {
    return surface->samples > 1 ? (u32)surface->samples : 1u;
}

// Whether the depth surface can serve the target. OpenGL pairs the window's
// own depth buffer only with the window, and a depth surface of ours only
// with an off-screen target; as in Direct3D, the depth surface must also
// cover the target and have its sample count. No depth surface pairs with
// anything (depth and stencil are then off, as asked).
static bool device_pairs(const GfxSurface* target, const GfxSurface* depth, bool back) {
    if (!depth)
        return true;
    if (back)
        return depth->surfaceKind == GFX_SURFACE_AUTODEPTH;
    return depth->surfaceKind == GFX_SURFACE_DEPTHSTENCIL && depth->width >= target->width &&
           depth->height >= target->height && device_samples(depth) == device_samples(target);
}

// Binds the current targets to OpenGL when they changed.
void device_bind_target(GfxDevice& d) {
    // Off-screen targets draw through targetFbo, with the depth surface attached only when it
    // pairs. The back buffer uses the host framebuffer and the window's own depth buffer. A change
    // of flip or target height touches the clip uniform group.
    if (!d.targetDirty)
        return;
    d.targetDirty = false;
    const bool back = d.target == &d.backBuffer;
    const bool paired = device_pairs(d.target, d.depth, back);
    const bool depth = paired && d.depth != nullptr;
    if (back) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.hostFramebuffer);
    } else {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.targetFbo);
        gfx_AttachColor(d.target);
        gfx_AttachDepth(depth ? d.depth : nullptr);
    }
    if (d.flip != !back || d.targetHeight != d.target->height) {
        d.flip = !back;
        d.targetHeight = d.target->height;
        device_touch(GFX_UG_CLIP);
    }
    // An unpaired depth surface leaves depth and stencil off and is noted for device_depth_usable
    // and GFX_Clear. depthBits is 16 only for D16 and 24 otherwise, even with no depth surface.
    // Stencil exists only on D24S8.
    d.depthUnpaired = !paired;
    d.hasDepth = depth;
    d.hasStencil = depth && (d.depth->format == GFX_FMT_D24S8);
    d.depthBits = depth && d.depth->format == GFX_FMT_D16 ? 16 : 24;
    d.targetSamples = device_samples(d.target);
}

bool GFX_DepthServesTarget() {
    const GfxDevice* d = gfx_device;
    return d && d->target && device_pairs(d->target, d->depth, d->target == &d->backBuffer);
}

// A draw can go ahead with an unpaired depth surface only when neither depth nor stencil testing
// is asked for.
bool device_depth_usable(const GfxDevice& d) {
    return !d.depthUnpaired || (!d.rs[GFX_RS_ZENABLE] && !d.rs[GFX_RS_STENCILENABLE]);
}

// A top-left rectangle of the target as OpenGL's x, y, width, height.
void device_gl_box(const GfxDevice& d, i32 x, i32 y, i32 width, i32 height, i32 box[4]) {
    box[0] = x;
    // Off-screen targets are drawn flipped, so their y is kept as given. On the back buffer, rows
    // count up from the bottom: a 600-high target with y 100 and height 50 gives 600 - 150 = 450.
    // Negative sizes become 0.
    box[1] = d.flip ? y : (i32)d.targetHeight - (y + height);
    box[2] = std::max(width, 0);
    box[3] = std::max(height, 0);
}

// Clears and copies

bool GFX_Clear(u32 count, const GfxRect* rects, u32 flags, u32 color, float z, u32 stencil) {
    GfxDevice* d = gfx_device;
    if (!d)
        return false;
    // Binding first sets the depth flags, the flip and the height that the boxes below use.
    device_bind_target(*d);
    // A depth or stencil clear on an unpaired depth surface fails the whole clear, colour
    // included. When the target simply has no depth or stencil, that part is just dropped.
    if ((flags & (GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL)) && d->depthUnpaired)
        return false;
    device_apply_viewport(*d);
    GLbitfield mask = 0;
    GfxApplied& a = d->applied;
    if (flags & GFX_CLEAR_TARGET) {
        mask |= GL_COLOR_BUFFER_BIT;
        // Clears obey the write masks, so each mask is opened fully and recorded in d.applied. The
        // next device_apply_states then puts back the masks the render states ask for.
        if (a.colorMask != GFX_COLORWRITE_ALL) {
            a.colorMask = GFX_COLORWRITE_ALL;
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        // The colour is packed as alpha, red, green and blue from the high byte down. 0x80FF0000
        // clears to red 1.0, green and blue 0, and alpha 128/255, about 0.5.
        glClearColor((float)((color >> 16) & 0xff) / 255.0f, (float)((color >> 8) & 0xff) / 255.0f,
                     (float)(color & 0xff) / 255.0f, (float)(color >> 24) / 255.0f);
    }
    if ((flags & GFX_CLEAR_ZBUFFER) && d->hasDepth) {
        mask |= GL_DEPTH_BUFFER_BIT;
        if (a.depthWrite != 1) {
            a.depthWrite = 1;
            glDepthMask(GL_TRUE);
        }
        glClearDepth(z);
    }
    if ((flags & GFX_CLEAR_STENCIL) && d->hasStencil) {
        mask |= GL_STENCIL_BUFFER_BIT;
        if (a.stencilWriteMask != 0xFF) {
            a.stencilWriteMask = 0xFF;
            glStencilMask(0xFF);
        }
        glClearStencil((GLint)stencil);
    }
    if (!mask)
        return true;
    // Each rectangle is cleared through the scissor. The enable and box are recorded so the next
    // state apply restores the scissor the states ask for.
    if (a.scissor != 1) {
        a.scissor = 1;
        glEnable(GL_SCISSOR_TEST);
    }
    const GfxRect whole = {0, 0, (i32)d->viewport.width, (i32)d->viewport.height};
    // No rectangles means the whole viewport. Each rectangle is clipped to the viewport: with the
    // viewport at (10, 20) sized 100 by 50, {0, 0, 200, 200} becomes {10, 20, 110, 70}. Empty
    // rectangles are skipped.
    const u32 n = count ? count : 1;
    for (u32 i = 0; i < n; i++) {
        GfxRect r = count ? rects[i] : GfxRect{whole.left + (i32)d->viewport.x, whole.top + (i32)d->viewport.y,
                                                whole.right + (i32)d->viewport.x, whole.bottom + (i32)d->viewport.y};
        r.left = std::max(r.left, (i32)d->viewport.x);
        r.top = std::max(r.top, (i32)d->viewport.y);
        r.right = std::min(r.right, (i32)(d->viewport.x + d->viewport.width));
        r.bottom = std::min(r.bottom, (i32)(d->viewport.y + d->viewport.height));
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        i32 box[4];
        device_gl_box(*d, r.left, r.top, r.right - r.left, r.bottom - r.top, box);
        std::memcpy(a.scissorBox, box, sizeof box);
        glScissor(box[0], box[1], box[2], box[3]);
        glClear(mask);
    }
    return true;
}

// Binds a colour surface as the read (or draw) framebuffer's attachment.
static bool device_bind_surface(GfxDevice& d, GLenum binding, GfxSurface* surface) {
    // The back buffer is read from the host framebuffer's first attachment, or from GL_BACK when
    // the host framebuffer is 0. Otherwise only texture levels and render target surfaces can be
    // bound; a cube level attaches its face, counted from GL_TEXTURE_CUBE_MAP_POSITIVE_X.
    if (surface->surfaceKind == GFX_SURFACE_BACKBUFFER) {
        glBindFramebuffer(binding, d.hostFramebuffer);
        if (binding == GL_READ_FRAMEBUFFER)
            glReadBuffer(d.hostFramebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
        return true;
    }
    if (surface->surfaceKind != GFX_SURFACE_LEVEL && surface->surfaceKind != GFX_SURFACE_RENDERTARGET)
        return false;
    glBindFramebuffer(binding, binding == GL_READ_FRAMEBUFFER ? d.readFbo : d.drawFbo);
    if (surface->surfaceKind == GFX_SURFACE_LEVEL) {
        GfxTexture* texture = surface->texture;
        const GLenum target = texture->type == GFX_TEXTURE_CUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + surface->face
                                                                : GL_TEXTURE_2D;
        glFramebufferTexture2D(binding, GL_COLOR_ATTACHMENT0, target, gfx_EnsureTexture(texture),
                               (GLint)surface->level);
    } else {
        glFramebufferRenderbuffer(binding, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gfx_EnsureRenderbuffer(surface));
    }
    if (binding == GL_READ_FRAMEBUFFER)
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

// A top-left rectangle of a surface in OpenGL's rows: the back buffer's run
// bottom up (y0 > y1 marks the flip for the blit).
static void device_blit_box(const GfxSurface* surface, const GfxRect& r, GLint box[4]) {
    box[0] = r.left;
    box[2] = r.right;
    // On a 600-high back buffer, a top of 0 and a bottom of 100 give y0 = 600 and y1 = 500.
    if (surface->surfaceKind == GFX_SURFACE_BACKBUFFER) {
        box[1] = (GLint)surface->height - r.top;
        box[3] = (GLint)surface->height - r.bottom;
    } else {
        box[1] = r.top;
        box[3] = r.bottom;
    }
}

// Resolves the multisampled read framebuffer into the scratch target and
// leaves that bound for reading.
static void device_resolve(GfxDevice& d, const GfxSurface* source) {
    if (!d.resolveFbo)
        glGenFramebuffers(1, &d.resolveFbo);
    // The scratch buffer is kept between calls and re-created only when size or format change.
    // R32F resolves into GL_R32F, and every other format into GL_RGBA8.
    if (d.resolveWidth != source->width || d.resolveHeight != source->height || d.resolveFormat != source->format) {
        if (d.resolveBuffer)
            glDeleteRenderbuffers(1, &d.resolveBuffer);
        glGenRenderbuffers(1, &d.resolveBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, d.resolveBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, source->format == GFX_FMT_R32F ? GL_R32F : GL_RGBA8,
                              (GLsizei)source->width, (GLsizei)source->height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        d.resolveWidth = source->width;
        d.resolveHeight = source->height;
        d.resolveFormat = source->format;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolveFbo);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d.resolveBuffer);
    glBlitFramebuffer(0, 0, (GLint)source->width, (GLint)source->height, 0, 0, (GLint)source->width,
                      (GLint)source->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

// Turns the scissor test off for copies (they obey it in OpenGL).
static void device_no_scissor(GfxDevice& d) {
    if (d.applied.scissor != 0) {
        d.applied.scissor = 0;
        glDisable(GL_SCISSOR_TEST);
    }
}

bool GFX_StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* dest, const GfxRect* destRect,
                     GfxFilter filter) {
    GfxDevice* d = gfx_device;
    if (!d || !source || !dest)
        return false;
    const GfxRect sr = sourceRect ? *sourceRect : GfxRect{0, 0, (i32)source->width, (i32)source->height};
    const GfxRect dr = destRect ? *destRect : GfxRect{0, 0, (i32)dest->width, (i32)dest->height};
    if (!device_bind_surface(*d, GL_READ_FRAMEBUFFER, source))
        return false;
    device_no_scissor(*d);
    const bool sameSize = sr.right - sr.left == dr.right - dr.left && sr.bottom - sr.top == dr.bottom - dr.top;
    // OpenGL blits out of a multisampled framebuffer only between equal-sized rectangles. So a
    // stretch first resolves the whole source and blits from the resolved copy.
    if (source->samples > 1 && !sameSize)
        device_resolve(*d, source);
    if (!device_bind_surface(*d, GL_DRAW_FRAMEBUFFER, dest)) {
        // The framebuffer bindings no longer match the current target, so it is marked for
        // rebinding on both failure and success.
        d->targetDirty = true;
        return false;
    }
    GLint s[4], t[4];
    device_blit_box(source, sr, s);
    device_blit_box(dest, dr, t);
    // The point and none filters map to GL_NEAREST, and every other filter to GL_LINEAR.
    glBlitFramebuffer(s[0], s[1], s[2], s[3], t[0], t[1], t[2], t[3], GL_COLOR_BUFFER_BIT,
                      filter == GFX_FILTER_POINT || filter == GFX_FILTER_NONE ? GL_NEAREST : GL_LINEAR);
    d->targetDirty = true;
    return true;
}

bool gfx_ReadSurface(GfxSurface* surface, const GfxRect& rect, u8* out, u32 pitch) {
    GfxDevice* d = gfx_device;
    if (!d || !surface || !device_bind_surface(*d, GL_READ_FRAMEBUFFER, surface))
        return false;
    // Pixels cannot be read from a multisampled framebuffer, so those surfaces are resolved first.
    if (surface->samples > 1)
        device_resolve(*d, surface);
    const i32 width = rect.right - rect.left, height = rect.bottom - rect.top;
    const bool isFloat = surface->format == GFX_FMT_R32F;
    const bool back = surface->surfaceKind == GFX_SURFACE_BACKBUFFER;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // pitch is in bytes, and each pixel is 4 bytes (BGRA8 or one float), so pitch / 4 is the row
    // length in pixels. A pitch of 1024 places rows 256 pixels apart.
    glPixelStorei(GL_PACK_ROW_LENGTH, (GLint)(pitch / 4));
    // On the back buffer, the top-down rectangle starts at height - bottom in OpenGL's rows.
    const GLint y = back ? (GLint)surface->height - rect.bottom : rect.top;
    glReadPixels(rect.left, y, width, height, isFloat ? GL_RED : GL_BGRA,
                 isFloat ? GL_FLOAT : GL_UNSIGNED_INT_8_8_8_8_REV, out);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (back) {
        // OpenGL's rows run bottom up on the back buffer.
        std::vector<u8> row((size_t)width * 4);
        // Rows are swapped in pairs from the outside in. With a height of 5, row 0 swaps with 4,
        // row 1 with 3, and row 2 stays.
        for (i32 top = 0, bottom = height - 1; top < bottom; top++, bottom--) {
            std::memcpy(row.data(), out + (size_t)top * pitch, row.size());
            std::memcpy(out + (size_t)top * pitch, out + (size_t)bottom * pitch, row.size());
            std::memcpy(out + (size_t)bottom * pitch, row.data(), row.size());
        }
    }
    // The read framebuffer was rebound, and after a resolve the draw framebuffer too, so the
    // target must be bound again before the next draw.
    d->targetDirty = true;
    return true;
}

bool GFX_GetRenderTargetData(GfxSurface* renderTarget, GfxSurface* dest) {
    // The destination must be a plain surface of the same size with 4-byte pixels. Its rows are
    // filled width * 4 bytes apart.
    if (!renderTarget || !dest || dest->surfaceKind != GFX_SURFACE_PLAIN || dest->width != renderTarget->width ||
        dest->height != renderTarget->height || gfx_FormatBytes(dest->format) != 4)
        return false;
    const GfxRect whole = {0, 0, (i32)dest->width, (i32)dest->height};
    return gfx_ReadSurface(renderTarget, whole, dest->cpu.data(), dest->width * 4);
}

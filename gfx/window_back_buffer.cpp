// The back buffer of a windowed device whose window has taken another size
// than the back buffer's (a window manager or the player resized it): the
// back buffer keeps its size and lives in a framebuffer of the device's own,
// which presenting stretches over the window, as a windowed swap chain
// presents its frame scaled to the window's client area. While the window
// has the back buffer's size, the back buffer is the window's own.
#include "gfx/gfx_internal.h"

#include <SDL2/SDL.h>

// Windowed with a size of its own; full screen and a back buffer that
// follows the window draw into the window as it is.
static bool device_keeps_size(const GfxDevice& d) {
    return d.window && !d.params.fullscreen && d.params.width && d.params.height;
}

static void device_make_window_buffer(GfxDevice& d) {
    const u32 width = d.backBuffer.width, height = d.backBuffer.height;
    if (d.windowFbo && d.windowBufferWidth == width && d.windowBufferHeight == height)
        return;
    if (!d.windowFbo)
        glGenFramebuffers(1, &d.windowFbo);
    if (!d.windowColor)
        glGenRenderbuffers(1, &d.windowColor);
    if (!d.windowDepth)
        glGenRenderbuffers(1, &d.windowDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, d.windowColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, (GLsizei)width, (GLsizei)height);
    glBindRenderbuffer(GL_RENDERBUFFER, d.windowDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, (GLsizei)width, (GLsizei)height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.windowFbo);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d.windowColor);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, d.windowDepth);
    d.windowBufferWidth = width;
    d.windowBufferHeight = height;
    d.targetDirty = true;
}

void device_place_back_buffer(GfxDevice& d) {
    if (!d.window)
        return;
    GLuint framebuffer = 0;
    if (device_keeps_size(d)) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(d.window, &width, &height);
        if ((u32)width != d.backBuffer.width || (u32)height != d.backBuffer.height) {
            device_make_window_buffer(d);
            framebuffer = d.windowFbo;
        }
    }
    if (framebuffer != d.hostFramebuffer) {
        d.hostFramebuffer = framebuffer;
        d.targetDirty = true;
    }
}

void device_stretch_to_window(GfxDevice& d) {
    if (!d.window || !d.hostFramebuffer)
        return;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(d.window, &width, &height);
    if (width <= 0 || height <= 0)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.hostFramebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Copies obey the scissor test.
    if (d.applied.scissor != 0) {
        d.applied.scissor = 0;
        glDisable(GL_SCISSOR_TEST);
    }
    glBlitFramebuffer(0, 0, (GLint)d.backBuffer.width, (GLint)d.backBuffer.height, 0, 0, width, height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    d.targetDirty = true;
}

void device_release_window_buffer(GfxDevice& d) {
    glDeleteFramebuffers(1, &d.windowFbo);
    glDeleteRenderbuffers(1, &d.windowColor);
    glDeleteRenderbuffers(1, &d.windowDepth);
    d.windowFbo = d.windowColor = d.windowDepth = 0;
}

void GFX_WindowToBackBuffer(i32* x, i32* y) {
    const GfxDevice* d = gfx_device;
    if (!d || !device_keeps_size(*d))
        return;
    int width = 0, height = 0;
    SDL_GetWindowSize(d->window, &width, &height);
    if (width <= 0 || height <= 0)
        return;
    // The pixel of the picture that the window's pixel shows.
    *x = (i32)(((i64)*x * 2 + 1) * (i64)d->backBuffer.width / (2 * (i64)width));
    *y = (i32)(((i64)*y * 2 + 1) * (i64)d->backBuffer.height / (2 * (i64)height));
}

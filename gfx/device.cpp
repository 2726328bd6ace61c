// The device: creation on a window or on the host's context, destruction,
// reset, present, capabilities and statistics.
#include "gfx/gfx_internal.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

GfxDevice* gfx_device;
static std::atomic<bool> s_alive{false};
// Each device start increments this, so a buffer whose OpenGL name came from an earlier device
// sees a stale generation in gfx_EnsureBuffer and gets a new name.
static std::atomic<u32> s_generation{0};
static std::thread::id s_mainThread;
static u32 s_stampCounter;

u32 gfx_DeviceGeneration() { return s_generation.load(std::memory_order_acquire); }
bool GFX_HasDevice() { return s_alive.load(std::memory_order_acquire); }
// No thread counts as the main thread while no device is alive.
bool GFX_IsMainThread() { return GFX_HasDevice() && std::this_thread::get_id() == s_mainThread; }

// Each call gives the group a stamp higher than any given before, so a later stamp always marks a
// later change.
void device_touch(GfxUniformGroup group) { gfx_device->stamp[group] = ++s_stampCounter; }

static void device_default_states(GfxDevice& d) {
    u32* rs = d.rs;
    rs[GFX_RS_ZENABLE] = 1;
    rs[GFX_RS_ZWRITEENABLE] = 1;
    rs[GFX_RS_ZFUNC] = GFX_CMP_LESSEQUAL;
    rs[GFX_RS_ALPHABLENDENABLE] = 0;
    rs[GFX_RS_SRCBLEND] = GFX_BLEND_ONE;
    rs[GFX_RS_DESTBLEND] = GFX_BLEND_ZERO;
    rs[GFX_RS_BLENDOP] = GFX_BLENDOP_ADD;
    rs[GFX_RS_CULLMODE] = GFX_CULL_CCW;
    rs[GFX_RS_STENCILENABLE] = 0;
    rs[GFX_RS_STENCILFUNC] = GFX_CMP_ALWAYS;
    rs[GFX_RS_STENCILREF] = 0;
    rs[GFX_RS_STENCILMASK] = 0xFFFFFFFF;
    rs[GFX_RS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[GFX_RS_STENCILFAIL] = rs[GFX_RS_STENCILZFAIL] = rs[GFX_RS_STENCILPASS] = GFX_STENCILOP_KEEP;
    rs[GFX_RS_COLORWRITEENABLE] = GFX_COLORWRITE_ALL;
    rs[GFX_RS_SCISSORTESTENABLE] = 0;
    // Float-valued states hold the float's bit pattern, as GFX_SetRenderStateFloat stores it.
    rs[GFX_RS_DEPTHBIAS] = rs[GFX_RS_SLOPESCALEDEPTHBIAS] = device_bits(0.0f);
    rs[GFX_RS_MULTISAMPLEANTIALIAS] = 1;
    rs[GFX_RS_LIGHTING] = 0;
    rs[GFX_RS_POINTSPRITEENABLE] = rs[GFX_RS_POINTSCALEENABLE] = 0;
    rs[GFX_RS_POINTSIZE] = rs[GFX_RS_POINTSIZE_MIN] = device_bits(1.0f);
    rs[GFX_RS_POINTSIZE_MAX] = device_bits(64.0f);
    rs[GFX_RS_POINTSCALE_A] = device_bits(1.0f);
    rs[GFX_RS_POINTSCALE_B] = rs[GFX_RS_POINTSCALE_C] = device_bits(0.0f);
    for (u32 stage = 0; stage < GFX_MAX_STAGES; stage++) {
        u32* s = d.samp[stage];
        s[GFX_SAMP_ADDRESSU] = s[GFX_SAMP_ADDRESSV] = s[GFX_SAMP_ADDRESSW] = GFX_ADDRESS_WRAP;
        s[GFX_SAMP_MAGFILTER] = s[GFX_SAMP_MINFILTER] = GFX_FILTER_POINT;
        s[GFX_SAMP_MIPFILTER] = GFX_FILTER_NONE;
        s[GFX_SAMP_MAXANISOTROPY] = 1;
        // Marking every stage's sampler dirty makes its sampler object receive the defaults on
        // first use.
        d.samplerDirty[stage] = true;
        u32* t = d.tss[stage];
        t[GFX_TSS_COLOROP] = stage == 0 ? GFX_TOP_MODULATE : GFX_TOP_DISABLE;
        t[GFX_TSS_ALPHAOP] = stage == 0 ? GFX_TOP_SELECTARG1 : GFX_TOP_DISABLE;
        t[GFX_TSS_COLORARG1] = t[GFX_TSS_ALPHAARG1] = GFX_TA_TEXTURE;
        t[GFX_TSS_COLORARG2] = t[GFX_TSS_ALPHAARG2] = GFX_TA_CURRENT;
        t[GFX_TSS_TEXCOORDINDEX] = stage;
    }
    for (GfxMatrix& m : d.transforms)
        GFX_MatrixIdentity(&m);
    // Touching every uniform group gives each one a fresh stamp after the defaults are set.
    for (u32 g = 0; g < GFX_UG_COUNT; g++)
        device_touch((GfxUniformGroup)g);
}

// Device creation

void GFX_SetWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

void device_back_buffer_size(GfxDevice& d) {
    u32 width = d.params.width, height = d.params.height;
    // A zero width or height in params takes the window's drawable size. With no window, as on a
    // host context, a zero stays zero until it is raised to 1 below.
    if ((width == 0 || height == 0) && d.window) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(d.window, &w, &h);
        width = (u32)std::max(w, 1);
        height = (u32)std::max(h, 1);
    }
    d.backBuffer.width = d.autoDepth.width = std::max(width, 1u);
    d.backBuffer.height = d.autoDepth.height = std::max(height, 1u);
    device_place_back_buffer(d);
}

static bool device_init(GfxDevice& d, const GfxPresentParams& params, char* error, size_t capacity) {
    // epoxy_gl_version reports major * 10 + minor (33 for 3.3), hence the / 10 and % 10 in the
    // message.
    if (epoxy_gl_version() < 33) {
        std::snprintf(error, capacity, "GFX_CreateDevice: OpenGL 3.3 is needed, the context has %d.%d",
                      epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return false;
    }
    d.params = params;
    d.backBuffer.surfaceKind = GFX_SURFACE_BACKBUFFER;
    d.backBuffer.format = GFX_FMT_X8R8G8B8;
    d.autoDepth.surfaceKind = GFX_SURFACE_AUTODEPTH;
    d.autoDepth.format = GFX_FMT_D24S8;
    device_back_buffer_size(d);

    GfxCaps& caps = d.caps;
    // QUARN_GFX_NO_CLIP_CONTROL=1 takes the shader remap even where the
    // driver has clip control (to check that path on any machine).
    const char* noClipControl = SDL_getenv("QUARN_GFX_NO_CLIP_CONTROL");
    caps.clipControl = (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control")) &&
                       !(noClipControl && noClipControl[0] == '1');
    if (caps.clipControl)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    caps.maxAnisotropy = 1;
    if (epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
        GLfloat value = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &value);
        // A reported maximum below 1 is raised to 1, the value meaning no anisotropy.
        caps.maxAnisotropy = (u32)std::max(value, 1.0f);
    }
    GLint value = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &value);
    caps.maxSamples = (u32)std::max(value, 1);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    caps.maxTextureSize = (u32)value;
    const char* renderer = (const char*)glGetString(GL_RENDERER);
    std::snprintf(caps.adapterDescription, sizeof caps.adapterDescription, "%s", renderer ? renderer : "OpenGL");

    glGenVertexArrays(1, &d.vao);
    glBindVertexArray(d.vao);
    glGenFramebuffers(1, &d.targetFbo);
    glGenFramebuffers(1, &d.readFbo);
    glGenFramebuffers(1, &d.drawFbo);
    glGenSamplers(GFX_MAX_STAGES, d.samplers);
    for (u32 stage = 0; stage < GFX_MAX_STAGES; stage++)
        glBindSampler(stage, d.samplers[stage]);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    // Location 4 is the COLOR 0 attribute. This constant value applies whenever no colour array is
    // enabled.
    glVertexAttrib4f(4, 1.0f, 1.0f, 1.0f, 1.0f); // a vertex without colour is white
    glGenBuffers(1, &d.ring);
    glBindBuffer(GL_ARRAY_BUFFER, d.ring);
    // A 1 MiB stream buffer is allocated without data; only its storage is reserved here.
    d.ringSize = 1 << 20;
    glBufferData(GL_ARRAY_BUFFER, d.ringSize, nullptr, GL_STREAM_DRAW);

    std::memset(&d.applied, 0xFF, sizeof d.applied);
    std::memset(d.samplerApplied, 0xFF, sizeof d.samplerApplied);
    device_default_states(d);
    // The device's own back buffer and depth surface start as target and depth, a pairing that can
    // serve for depth.
    d.target = &d.backBuffer;
    d.depth = &d.autoDepth;
    device_set_target(d, d.target);

    std::string log;
    // The error carries the link log. A failure here leaves the partial device to the caller's
    // cleanup.
    if (!gfx_FixedVertexShader() || !gfx_FixedFragmentShader() ||
        !gfx_LinkProgram(gfx_FixedVertexShader(), gfx_FixedFragmentShader(), &d.fixedProgram, &log)) {
        std::snprintf(error, capacity, "GFX_CreateDevice: the fixed-function shaders do not build: %s", log.c_str());
        return false;
    }
    return true;
}

static bool device_start(SDL_Window* window, SDL_GLContext context, bool owns, const GfxPresentParams& params,
                         char* error, size_t capacity) {
    // Only one device can exist at a time; the existing device is left untouched.
    if (gfx_device) {
        std::snprintf(error, capacity, "GFX_CreateDevice: a device exists already");
        return false;
    }
    gfx_device = new GfxDevice();
    gfx_device->window = window;
    gfx_device->context = context;
    gfx_device->ownsContext = owns;
    // The main thread is recorded and the generation bumped before init, so GL objects made during
    // init already belong to this generation.
    s_mainThread = std::this_thread::get_id();
    s_generation.fetch_add(1, std::memory_order_acq_rel);
    s_alive.store(true, std::memory_order_release);
    // GFX_DestroyDevice tears down the partial device. For an owned context it also deletes that
    // context and sets gfx_device back to null.
    if (!device_init(*gfx_device, params, error, capacity)) {
        GFX_DestroyDevice();
        return false;
    }
    if (window)
        SDL_GL_SetSwapInterval(params.vsync ? 1 : 0);
    return true;
}

bool GFX_CreateDevice(void* sdlWindow, const GfxPresentParams& params, char* error, size_t errorCapacity) {
    SDL_Window* window = (SDL_Window*)sdlWindow;
    if (!window) {
        std::snprintf(error, errorCapacity, "GFX_CreateDevice: no window");
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::snprintf(error, errorCapacity, "GFX_CreateDevice: no OpenGL context: %s", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    if (params.fullscreen)
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
    if (!device_start(window, context, true, params, error, errorCapacity)) {
        // A null gfx_device means init failed and the destroy already deleted the new context. A
        // non-null one means another device existed, so the new context is still alive and is
        // deleted here.
        if (gfx_device == nullptr)
            return false;
        SDL_GL_DeleteContext(context);
        return false;
    }
    return true;
}

bool GFX_CreateDeviceOnCurrentContext(const GfxPresentParams& params, char* error, size_t errorCapacity) {
    // With no window and ownsContext false, destroying the device leaves the host's context alone
    // and presenting swaps nothing.
    return device_start(nullptr, nullptr, false, params, error, errorCapacity);
}

void GFX_SetHostFramebuffer(u32 framebuffer, u32 width, u32 height) {
    if (!gfx_device)
        return;
    gfx_device->hostFramebuffer = framebuffer;
    gfx_device->params.width = width;
    gfx_device->params.height = height;
    // The back buffer size is recomputed from the host's size, and targetDirty makes the next use
    // rebind the host framebuffer.
    device_back_buffer_size(*gfx_device);
    gfx_device->targetDirty = true;
}

void GFX_DestroyDevice() {
    GfxDevice* d = gfx_device;
    if (!d)
        return;
    // Bindings are released while the context is still current, before pending deletes run and the
    // device's own OpenGL objects go.
    for (u32 stage = 0; stage < GFX_MAX_STAGES; stage++)
        GFX_SafeRelease(d->textures[stage]);
    for (GfxStream& stream : d->streams)
        GFX_SafeRelease(stream.buffer);
    GFX_SafeRelease(d->indices);
    GFX_SafeRelease(d->declaration);
    GFX_Release(d->target);
    GFX_Release(d->depth);
    // An active query is ended first so the query is not left open when its reference drops.
    if (d->activeQuery) {
        glEndQuery(GL_SAMPLES_PASSED);
        GFX_SafeRelease(d->activeQuery);
    }
    gfx_RunPendingDeletes();
    gfx_ReleaseFixedShaders();
    if (d->fixedProgram.id)
        glDeleteProgram(d->fixedProgram.id);
    for (auto& variant : d->fixedVariants)
        glDeleteProgram(variant.second->id);
    glDeleteSamplers(GFX_MAX_STAGES, d->samplers);
    // resolveFbo and resolveBuffer may still be 0; OpenGL ignores the name 0 in these deletes.
    const GLuint fbos[4] = {d->targetFbo, d->readFbo, d->drawFbo, d->resolveFbo};
    glDeleteFramebuffers(4, fbos);
    glDeleteRenderbuffers(1, &d->resolveBuffer);
    device_release_window_buffer(*d);
    glDeleteBuffers(1, &d->ring);
    glDeleteVertexArrays(1, &d->vao);
    // The device stops counting as alive before its context is deleted.
    s_alive.store(false, std::memory_order_release);
    if (d->ownsContext)
        SDL_GL_DeleteContext(d->context);
    delete d;
    gfx_device = nullptr;
}

bool GFX_ResetDevice(const GfxPresentParams& params) {
    GfxDevice* d = gfx_device;
    if (!d)
        return false;
    d->params = params;
    if (d->window) {
        SDL_SetWindowFullscreen(d->window, params.fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
        // The window is resized only when windowed and when both dimensions are given; a zero
        // takes the drawable size below.
        if (params.width && params.height && !params.fullscreen)
            SDL_SetWindowSize(d->window, (int)params.width, (int)params.height);
        SDL_GL_SetSwapInterval(params.vsync ? 1 : 0);
    }
    device_back_buffer_size(*d);
    d->targetDirty = true;
    // Only the back buffer is rebound here; an off-screen target stays as it was.
    if (d->target == &d->backBuffer)
        device_set_target(*d, d->target);
    return true;
}

const GfxCaps& GFX_GetCaps() {
    // Without a device, a zeroed set of capabilities is returned.
    static const GfxCaps none{};
    return gfx_device ? gfx_device->caps : none;
}

bool GFX_CheckMultiSampleType(GfxFormat format, GfxMultiSample samples) {
    if (!gfx_device)
        return false;
    // One or no samples are always supported while a device exists.
    if (samples <= 1)
        return true;
    // Formats with no byte size other than the three depth formats are rejected.
    if (gfx_FormatBytes(format) == 0 && format != GFX_FMT_D24S8 && format != GFX_FMT_D24X8 && format != GFX_FMT_D16)
        return false;
    return (u32)samples <= gfx_device->caps.maxSamples;
}

bool GFX_Present() {
    if (!gfx_device)
        return false;
    if (gfx_device->window) {
        // The stretch runs before the swap, and the back buffer is placed again after it, since
        // the window's size may have changed.
        device_stretch_to_window(*gfx_device);
        SDL_GL_SwapWindow(gfx_device->window);
        // The next frame's back buffer where the window's size now wants it.
        device_place_back_buffer(*gfx_device);
    }
    // Pending deletes run on every present, including on a host-owned context where nothing is
    // swapped.
    gfx_RunPendingDeletes();
    return true;
}

void GFX_BeginScene() {}
void GFX_EndScene() {}

GfxStats GFX_GetStats() { return gfx_device ? gfx_device->stats : GfxStats{}; }

void GFX_ResetStats() {
    if (gfx_device)
        gfx_device->stats = {};
}

// The device: cached states applied to OpenGL at draw time, render targets,
// vertex input, draws, clears, blits, queries and present.
//
// Every Set call only records the value; the draw (or clear) compares what
// is recorded with what OpenGL was last given and makes only the calls that
// differ. So repeated or redundant state changes cost a compare, and the
// effects' save and restore is cheap.
#include "platform/gfx/gfx_internal.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <unordered_map>

namespace {

// What OpenGL was last given (0xFFFFFFFF: unknown, set on the next draw).
struct Applied {
    // Each field holds what was last passed to OpenGL and is compared against the recorded render
    // states in device_apply_states; device_init fills the whole struct with 0xFF bytes before the
    // first draw.
    u32 depthTest, depthWrite, depthFunc;
    u32 blend, srcBlend, destBlend, blendOp;
    u32 cull, frontFace;
    u32 stencil, stencilFunc, stencilRef, stencilMask, stencilWriteMask, stencilFail, stencilZFail, stencilPass;
    // Holds the render state masked with GFX_COLORWRITE_ALL; GFX_Clear also writes it when it
    // forces all channels on for a clear.
    u32 colorMask;
    // GFX_Clear turns the scissor test on and the copies turn it off, and both record that here,
    // so the next draw compares against what OpenGL really holds.
    u32 scissor;
    i32 scissorBox[4];
    u32 offset;
    // With every byte 0xFF these floats start as NaN, which compares unequal to any value, itself
    // included, so the first comparison that reaches them always makes the OpenGL call.
    float offsetFactor, offsetUnits;
    u32 multisample;
    i32 viewportBox[4];
    float depthRange[2];
    // Holds the enum last given to GL_POINT_SPRITE_COORD_ORIGIN, chosen by the target's flip.
    u32 spriteOrigin;
};

// Per-stage sampler-object parameters last set; this is also filled with 0xFF bytes at start, so
// the GLint fields begin at -1 and the anisotropy at NaN.
struct SamplerApplied {
    GLint minFilter, magFilter, wrap[3];
    float anisotropy;
};

// A stream source: the buffer holds a reference taken by GFX_SetStreamSource, offset is in bytes
// and stride is the byte distance between vertices.
struct Stream {
    GfxVertexBuffer* buffer;
    u32 offset, stride;
};

// The vertex input OpenGL holds: declaration, buffer name, offset, stride
// per stream.
struct InputKey {
    const GfxVertexDeclaration* declaration;
    GLuint buffers[GFX_MAX_STREAMS];
    u32 offsets[GFX_MAX_STREAMS], strides[GFX_MAX_STREAMS];
    // The arrays are compared bytewise, so unused streams must be zero in both keys;
    // device_stream_key and the UP draw start from an empty key.
    bool operator==(const InputKey& o) const {
        return declaration == o.declaration && std::memcmp(buffers, o.buffers, sizeof buffers) == 0 &&
               std::memcmp(offsets, o.offsets, sizeof offsets) == 0 &&
               std::memcmp(strides, o.strides, sizeof strides) == 0;
    }
};

// The one device, reached through s_device. Set calls write only the recorded members (rs, samp,
// tss, textures, transforms, target, streams); a draw compares them with the applied members and
// the per-program stamps and only then calls OpenGL.
struct Device {
    std::thread::id mainThread;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Only a context created by GFX_CreateDevice is deleted by GFX_DestroyDevice; one made current
    // by the host stays alive.
    bool ownsContext = false;
    GfxCaps caps{};
    GfxPresentParams params;
    // The framebuffer the back buffer stands for: 0 is the window's default framebuffer, and a
    // host may set its own with GFX_SetHostFramebuffer.
    GLuint hostFramebuffer = 0;
    GfxSurface backBuffer, autoDepth;

    // Render states are kept as raw u32 values; float states are stored as their bit patterns
    // (device_bits) and read back with device_float.
    u32 rs[GFX_RS_COUNT] = {};
    u32 samp[GFX_MAX_STAGES][GFX_SAMP_COUNT] = {};
    u32 tss[GFX_MAX_STAGES][GFX_TSS_COUNT] = {};
    // Marks a stage whose sampler states changed since device_apply_sampler last ran for it.
    bool samplerDirty[GFX_MAX_STAGES] = {};
    GfxTexture* textures[GFX_MAX_STAGES] = {};
    GfxMatrix transforms[GFX_TS_COUNT] = {};
    GfxSurface* target = nullptr;
    GfxSurface* depth = nullptr;
    GfxViewport viewport{};
    GfxRect scissor{};
    // Makes the next draw, clear or query bind the framebuffer again; copies and reads set it
    // because they change the framebuffer bindings themselves.
    bool targetDirty = true;
    // flip is true while an off-screen target is bound. hasDepth and hasStencil say whether the
    // binding has those buffers, and without them the depth and stencil tests are kept off.
    bool flip = false, hasDepth = false, hasStencil = false;
    u32 targetWidth = 0, targetHeight = 0, targetSamples = 1;

    GfxVertexDeclaration* declaration = nullptr; // set by SetVertexDeclaration (referenced)
    u32 fvf = 0;
    bool useFvf = false;
    Stream streams[GFX_MAX_STREAMS] = {};
    GfxIndexBuffer* indices = nullptr;
    // The element buffer last bound; there is one vertex array object, which keeps this binding
    // between draws.
    GLuint appliedIndices = 0;

    GLuint vao = 0, targetFbo = 0, readFbo = 0, drawFbo = 0, resolveFbo = 0, resolveBuffer = 0;
    u32 resolveWidth = 0, resolveHeight = 0;
    GfxFormat resolveFormat = GFX_FMT_UNKNOWN;
    GLuint samplers[GFX_MAX_STAGES] = {};
    // Stream buffer for GFX_DrawPrimitiveUP: ringPos is the next free byte and ringSize the size,
    // which starts at 1 MiB and doubles when a draw needs more.
    GLuint ring = 0;
    u32 ringSize = 0, ringPos = 0;
    GfxProgram fixedProgram; // stage settings as uniforms
    // Programs with the stage settings as constants, per combination.
    std::unordered_map<u64, std::unique_ptr<GfxProgram>> fixedVariants;
    GfxProgram* fixedCurrent = nullptr;
    // The STAGES and POINT stamps that fixedCurrent was chosen under.
    u32 fixedStamps[2] = {};
    // While an effect pass sets this, draws use it instead of a fixed-function program.
    GfxProgram* passProgram = nullptr;
    GLuint boundProgram = 0;
    GfxQuery* activeQuery = nullptr;

    Applied applied{};
    SamplerApplied samplerApplied[GFX_MAX_STAGES] = {};
    GLuint boundTextures[GFX_MAX_STAGES] = {};
    GLenum boundTargets[GFX_MAX_STAGES] = {};
    InputKey appliedInput{};
    u32 enabledAttributes = 0;

    // One stamp per uniform group, taken from the shared counter; a program uploads a group when
    // the stamp it saw differs from this.
    u32 stamp[GFX_UG_COUNT] = {};
    // Whether the current declaration has pretransformed positions; the flag is sent with the
    // screen map, so a change touches the SCREEN group.
    bool pretransformed = false;
    GfxStats stats{};
};

} // namespace

// The single device. Functions that find it null return at once or answer with a neutral value.
static Device* s_device;
// Atomics let other threads ask whether a device exists; GFX_IsMainThread compares the caller
// against the thread that created the device, recorded in s_mainThread.
static std::atomic<bool> s_alive{false};
// Counts device creations. Textures, buffers and queries store the generation their OpenGL name
// was made under, and a different generation makes the name be created again.
static std::atomic<u32> s_generation{0};
static std::thread::id s_mainThread;
// Shared by every uniform group and only incremented by device_touch.
static u32 s_stampCounter;

u32 gfx_DeviceGeneration() { return s_generation.load(std::memory_order_acquire); }
bool GFX_HasDevice() { return s_alive.load(std::memory_order_acquire); }
bool GFX_IsMainThread() { return GFX_HasDevice() && std::this_thread::get_id() == s_mainThread; }

// Gives the group a fresh stamp. For example, with the counter at 41, touching TRANSFORM sets its
// stamp to 42; that differs from every stamp a program has seen, so each program uploads the
// matrices on its next draw.
static void device_touch(GfxUniformGroup group) { s_device->stamp[group] = ++s_stampCounter; }

// The bits are copied rather than read through a cast pointer, so reading a float state stays
// defined C++.
static float device_float(u32 bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

static u32 device_bits(float value) {
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Sets the start-up state: depth test and writes on with less-or-equal, no blending,
// counter-clockwise culling, stencil off, all colour channels written, point size 1 to 64, and
// wrapping point-sampled textures without mips. Touching every group at the end makes each program
// load all its uniforms on first use.
static void device_default_states(Device& d) {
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
        d.samplerDirty[stage] = true;
        u32* t = d.tss[stage];
        // Stage 0 combines texture and current colour, and every later stage starts disabled, so
        // the fixed program uses only stage 0 until stage 1's colour op is set.
        t[GFX_TSS_COLOROP] = stage == 0 ? GFX_TOP_MODULATE : GFX_TOP_DISABLE;
        t[GFX_TSS_ALPHAOP] = stage == 0 ? GFX_TOP_SELECTARG1 : GFX_TOP_DISABLE;
        t[GFX_TSS_COLORARG1] = t[GFX_TSS_ALPHAARG1] = GFX_TA_TEXTURE;
        t[GFX_TSS_COLORARG2] = t[GFX_TSS_ALPHAARG2] = GFX_TA_CURRENT;
        // By default each stage reads the texture coordinate set of its own index.
        t[GFX_TSS_TEXCOORDINDEX] = stage;
    }
    for (GfxMatrix& m : d.transforms)
        GFX_MatrixIdentity(&m);
    for (u32 g = 0; g < GFX_UG_COUNT; g++)
        device_touch((GfxUniformGroup)g);
}

// Device creation

void GFX_SetWindowAttributes() {
    // SDL applies these attributes to contexts created afterwards, so this must run before
    // GFX_CreateDevice makes its context. The 24-bit depth and 8-bit stencil match the D24S8
    // format given to the automatic depth surface.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// A width or height of 0 in the parameters means the window's drawable size. For example, 0 x 0
// with a 1280 x 720 drawable gives 1280 x 720, while 0 x 0 with no window gives 1 x 1. The back
// buffer and the automatic depth surface always share the size.
static void device_back_buffer_size(Device& d) {
    u32 width = d.params.width, height = d.params.height;
    if ((width == 0 || height == 0) && d.window) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(d.window, &w, &h);
        width = (u32)std::max(w, 1);
        height = (u32)std::max(h, 1);
    }
    d.backBuffer.width = d.autoDepth.width = std::max(width, 1u);
    d.backBuffer.height = d.autoDepth.height = std::max(height, 1u);
}

static void device_set_target(Device& d, GfxSurface* surface);

static bool device_init(Device& d, const GfxPresentParams& params, char* error, size_t capacity) {
    // epoxy reports the version times ten, so 3.2 is 32, and the message splits it back with / 10
    // and % 10.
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
    // With clip control, clip-space depth runs from 0 to 1. Without it, the clip-fix uniform's
    // second component becomes 1 and the remap is left to the shader.
    caps.clipControl = (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control")) &&
                       !(noClipControl && noClipControl[0] == '1');
    if (caps.clipControl)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    caps.maxAnisotropy = 1;
    if (epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
        GLfloat value = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &value);
        // Without either extension the maximum stays 1, and device_apply_sampler then never sets
        // anisotropy.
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
    // One sampler object per stage, bound to its unit once here; device_apply_sampler writes
    // filter and wrap settings into these objects.
    glGenSamplers(GFX_MAX_STAGES, d.samplers);
    for (u32 stage = 0; stage < GFX_MAX_STAGES; stage++)
        glBindSampler(stage, d.samplers[stage]);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    // Location 4 is where device_attribute_location puts colour 0; when a declaration has no
    // colour that array stays disabled and the shader reads this constant.
    glVertexAttrib4f(4, 1.0f, 1.0f, 1.0f, 1.0f); // a vertex without colour is white
    glGenBuffers(1, &d.ring);
    glBindBuffer(GL_ARRAY_BUFFER, d.ring);
    d.ringSize = 1 << 20;
    glBufferData(GL_ARRAY_BUFFER, d.ringSize, nullptr, GL_STREAM_DRAW);

    // Every applied byte becomes 0xFF, so the first draw sets each piece of state whatever
    // OpenGL's defaults are.
    std::memset(&d.applied, 0xFF, sizeof d.applied);
    std::memset(d.samplerApplied, 0xFF, sizeof d.samplerApplied);
    device_default_states(d);
    d.target = &d.backBuffer;
    d.depth = &d.autoDepth;
    // Binding the back buffer sets the viewport to its full size and leaves targetDirty set for
    // the first draw.
    device_set_target(d, d.target);

    std::string log;
    // Both fixed shaders must build and link; the error text carries the link log.
    if (!gfx_FixedVertexShader() || !gfx_FixedFragmentShader() ||
        !gfx_LinkProgram(gfx_FixedVertexShader(), gfx_FixedFragmentShader(), &d.fixedProgram, &log)) {
        std::snprintf(error, capacity, "GFX_CreateDevice: the fixed-function shaders do not build: %s", log.c_str());
        return false;
    }
    return true;
}

static bool device_start(SDL_Window* window, SDL_GLContext context, bool owns, const GfxPresentParams& params,
                         char* error, size_t capacity) {
    // Only one device may exist; a second creation fails and leaves the existing one untouched.
    if (s_device) {
        std::snprintf(error, capacity, "GFX_CreateDevice: a device exists already");
        return false;
    }
    s_device = new Device();
    s_device->window = window;
    s_device->context = context;
    s_device->ownsContext = owns;
    s_mainThread = std::this_thread::get_id();
    // The generation moves before init, so any texture or buffer named under a previous device is
    // rebuilt on first use.
    s_generation.fetch_add(1, std::memory_order_acq_rel);
    s_alive.store(true, std::memory_order_release);
    // On failure GFX_DestroyDevice frees what init made, deletes an owned context and clears
    // s_device.
    if (!device_init(*s_device, params, error, capacity)) {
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
    // device_start fails in two ways. If init failed, GFX_DestroyDevice has already deleted this
    // context and s_device is null. If a device existed already, s_device is that device, and the
    // context just made is deleted here.
    if (!device_start(window, context, true, params, error, errorCapacity)) {
        if (s_device == nullptr)
            return false;
        SDL_GL_DeleteContext(context);
        return false;
    }
    return true;
}

// For a context the host made: with no window and ownsContext false, GFX_Present does not swap and
// GFX_DestroyDevice leaves the context alive. The host sets its framebuffer with
// GFX_SetHostFramebuffer.
bool GFX_CreateDeviceOnCurrentContext(const GfxPresentParams& params, char* error, size_t errorCapacity) {
    return device_start(nullptr, nullptr, false, params, error, errorCapacity);
}

// The host's framebuffer and size become the back buffer's. A size of 0 takes the drawable size
// only when there is a window, otherwise 1 x 1. targetDirty makes the next draw bind the new
// framebuffer.
void GFX_SetHostFramebuffer(u32 framebuffer, u32 width, u32 height) {
    if (!s_device)
        return;
    s_device->hostFramebuffer = framebuffer;
    s_device->params.width = width;
    s_device->params.height = height;
    device_back_buffer_size(*s_device);
    s_device->targetDirty = true;
}

// Held references are released first and pending deletes run while the context still exists; only
// then are the device's own objects and the owned context deleted. s_alive turns false before the
// context goes.
void GFX_DestroyDevice() {
    Device* d = s_device;
    if (!d)
        return;
    for (u32 stage = 0; stage < GFX_MAX_STAGES; stage++)
        GFX_SafeRelease(d->textures[stage]);
    for (Stream& stream : d->streams)
        GFX_SafeRelease(stream.buffer);
    GFX_SafeRelease(d->indices);
    GFX_SafeRelease(d->declaration);
    GFX_Release(d->target);
    GFX_Release(d->depth);
    gfx_RunPendingDeletes();
    gfx_ReleaseFixedShaders();
    if (d->fixedProgram.id)
        glDeleteProgram(d->fixedProgram.id);
    for (auto& variant : d->fixedVariants)
        glDeleteProgram(variant.second->id);
    glDeleteSamplers(GFX_MAX_STAGES, d->samplers);
    const GLuint fbos[4] = {d->targetFbo, d->readFbo, d->drawFbo, d->resolveFbo};
    glDeleteFramebuffers(4, fbos);
    glDeleteRenderbuffers(1, &d->resolveBuffer);
    glDeleteBuffers(1, &d->ring);
    glDeleteVertexArrays(1, &d->vao);
    s_alive.store(false, std::memory_order_release);
    if (d->ownsContext)
        SDL_GL_DeleteContext(d->context);
    delete d;
    s_device = nullptr;
}

// Reset keeps every OpenGL object and recorded state; only the window mode, size, swap interval
// and back buffer size change. The window size is set only when windowed and both dimensions are
// non-zero.
bool GFX_ResetDevice(const GfxPresentParams& params) {
    Device* d = s_device;
    if (!d)
        return false;
    d->params = params;
    if (d->window) {
        SDL_SetWindowFullscreen(d->window, params.fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
        if (params.width && params.height && !params.fullscreen)
            SDL_SetWindowSize(d->window, (int)params.width, (int)params.height);
        SDL_GL_SetSwapInterval(params.vsync ? 1 : 0);
    }
    device_back_buffer_size(*d);
    d->targetDirty = true;
    // With the back buffer bound, its viewport is reset to the new size; an off-screen target
    // keeps its viewport.
    if (d->target == &d->backBuffer)
        device_set_target(*d, d->target);
    return true;
}

const GfxCaps& GFX_GetCaps() {
    // Without a device the caps read as all zero.
    static const GfxCaps none{};
    return s_device ? s_device->caps : none;
}

bool GFX_CheckMultiSampleType(GfxFormat format, GfxMultiSample samples) {
    if (!s_device)
        return false;
    // One sample or none always passes. Formats with no byte size fail, except the three depth
    // formats; the rest pass up to caps.maxSamples, so with 8, a request for 4 passes and one for
    // 16 fails.
    if (samples <= 1)
        return true;
    if (gfx_FormatBytes(format) == 0 && format != GFX_FMT_D24S8 && format != GFX_FMT_D24X8 && format != GFX_FMT_D16)
        return false;
    return (u32)samples <= s_device->caps.maxSamples;
}

bool GFX_Present() {
    if (!s_device)
        return false;
    if (s_device->window)
        SDL_GL_SwapWindow(s_device->window);
    // Deletions queued during the frame run after the swap.
    gfx_RunPendingDeletes();
    return true;
}

// OpenGL needs no work at scene begin or end.
void GFX_BeginScene() {}
void GFX_EndScene() {}

GfxStats GFX_GetStats() { return s_device ? s_device->stats : GfxStats{}; }

void GFX_ResetStats() {
    if (s_device)
        s_device->stats = {};
}

// States

void GFX_SetRenderState(GfxRenderState state, u32 value) {
    Device* d = s_device;
    // Writing the value a state already has changes nothing and touches no group.
    if (!d || state >= GFX_RS_COUNT || d->rs[state] == value)
        return;
    d->rs[state] = value;
    // Point states are those from GFX_RS_POINTSPRITEENABLE on in the enumeration; they feed the
    // POINT uniforms and the fixed-program key, so a change marks that group stale.
    if (state >= GFX_RS_POINTSPRITEENABLE)
        device_touch(GFX_UG_POINT);
}

void GFX_SetRenderStateFloat(GfxRenderState state, float value) { GFX_SetRenderState(state, device_bits(value)); }

// Without a device, or for an out-of-range state, the answer is 0.
u32 GFX_GetRenderState(GfxRenderState state) { return s_device && state < GFX_RS_COUNT ? s_device->rs[state] : 0; }

void GFX_SetSamplerState(u32 stage, GfxSamplerState state, u32 value) {
    Device* d = s_device;
    if (!d || stage >= GFX_MAX_STAGES || state >= GFX_SAMP_COUNT || d->samp[stage][state] == value)
        return;
    d->samp[stage][state] = value;
    d->samplerDirty[stage] = true;
}

u32 GFX_GetSamplerState(u32 stage, GfxSamplerState state) {
    return s_device && stage < GFX_MAX_STAGES && state < GFX_SAMP_COUNT ? s_device->samp[stage][state] : 0;
}

void GFX_SetTextureStageState(u32 stage, GfxTextureStageState state, u32 value) {
    Device* d = s_device;
    if (!d || stage >= GFX_MAX_STAGES || state >= GFX_TSS_COUNT || d->tss[stage][state] == value)
        return;
    d->tss[stage][state] = value;
    // Only stages 0 and 1 reach the fixed-function program and its uniforms, so changes to higher
    // stages touch nothing.
    if (stage < 2)
        device_touch(GFX_UG_STAGES);
}

u32 GFX_GetTextureStageState(u32 stage, GfxTextureStageState state) {
    return s_device && stage < GFX_MAX_STAGES && state < GFX_TSS_COUNT ? s_device->tss[stage][state] : 0;
}

void GFX_SetTexture(u32 stage, GfxTexture* texture) {
    Device* d = s_device;
    if (!d || stage >= GFX_MAX_STAGES || d->textures[stage] == texture)
        return;
    // The stage uniforms and the fixed-program key hold only whether stages 0 and 1 have a
    // texture. Swapping one texture for another touches nothing; going from none to one, or back,
    // does.
    if (stage < 2 && (d->textures[stage] == nullptr) != (texture == nullptr))
        device_touch(GFX_UG_STAGES);
    // The new texture gains its reference before the old one is released.
    GFX_AddRef(texture);
    GFX_Release(d->textures[stage]);
    d->textures[stage] = texture;
}

GfxTexture* GFX_GetTexture(u32 stage) { return s_device && stage < GFX_MAX_STAGES ? s_device->textures[stage] : nullptr; }

void GFX_SetTransform(GfxTransformState state, const GfxMatrix* matrix) {
    if (!s_device || state >= GFX_TS_COUNT || !matrix)
        return;
    s_device->transforms[state] = *matrix;
    device_touch(GFX_UG_TRANSFORM);
}

void GFX_GetTransform(GfxTransformState state, GfxMatrix* matrix) {
    if (s_device && state < GFX_TS_COUNT)
        *matrix = s_device->transforms[state];
    else
        GFX_MatrixIdentity(matrix);
}

// A material is accepted and ignored.
void GFX_SetMaterial(const GfxMaterial* material) { (void)material; }

// Copies the recorded states, not what OpenGL currently holds.
void gfx_SaveStates(GfxStateBlock* block, bool samplers) {
    if (!s_device)
        return;
    std::memcpy(block->render, s_device->rs, sizeof block->render);
    if (samplers)
        std::memcpy(block->sampler, s_device->samp, sizeof block->sampler);
}

// Restoring goes through the setters, so only values that differ are written and mark groups
// stale; without a device each setter returns at once.
void gfx_RestoreStates(const GfxStateBlock* block, bool samplers) {
    for (u32 i = 0; i < GFX_RS_COUNT; i++)
        GFX_SetRenderState((GfxRenderState)i, block->render[i]);
    if (samplers)
        for (u32 stage = 0; stage < GFX_MAX_STAGES; stage++)
            for (u32 i = 0; i < GFX_SAMP_COUNT; i++)
                GFX_SetSamplerState(stage, (GfxSamplerState)i, block->sampler[stage][i]);
}

// Render targets

static void device_set_target(Device& d, GfxSurface* surface) {
    // A new target's viewport covers the whole surface with depth 0 to 1. The screen map and the
    // point scale both depend on the viewport, hence the two touches.
    d.viewport = {0, 0, surface->width, surface->height, 0.0f, 1.0f};
    d.targetDirty = true;
    device_touch(GFX_UG_SCREEN);
    device_touch(GFX_UG_POINT);
}

bool GFX_SetRenderTarget(u32 index, GfxSurface* surface) {
    Device* d = s_device;
    if (!d || index != 0 || !surface)
        return false;
    // Depth, automatic-depth and plain surfaces cannot be colour targets, and only index 0 exists;
    // a refused call leaves the current target as it was.
    if (surface->surfaceKind == GFX_SURFACE_DEPTHSTENCIL || surface->surfaceKind == GFX_SURFACE_AUTODEPTH ||
        surface->surfaceKind == GFX_SURFACE_PLAIN)
        return false;
    // The back buffer's size is refreshed first so the new viewport matches the drawable as it is
    // now.
    if (surface == &d->backBuffer)
        device_back_buffer_size(*d);
    GFX_AddRef(surface);
    GFX_Release(d->target);
    d->target = surface;
    device_set_target(*d, surface);
    return true;
}

GfxSurface* GFX_GetRenderTarget(u32 index) {
    if (!s_device || index != 0)
        return nullptr;
    // The caller receives a reference and must release it, as with GFX_GetDepthStencilSurface;
    // GFX_GetBackBuffer adds none.
    GFX_AddRef(s_device->target);
    return s_device->target;
}

void GFX_SetDepthStencilSurface(GfxSurface* surface) {
    Device* d = s_device;
    if (!d || d->depth == surface)
        return;
    GFX_AddRef(surface);
    GFX_Release(d->depth);
    d->depth = surface;
    // A new depth surface is bound on the next draw; the viewport is not reset.
    d->targetDirty = true;
}

GfxSurface* GFX_GetDepthStencilSurface() {
    if (!s_device || !s_device->depth)
        return nullptr;
    GFX_AddRef(s_device->depth);
    return s_device->depth;
}

// Refreshes the size to the current drawable before handing out the surface.
GfxSurface* GFX_GetBackBuffer() {
    if (!s_device)
        return nullptr;
    device_back_buffer_size(*s_device);
    return &s_device->backBuffer;
}

void GFX_SetViewport(const GfxViewport* viewport) {
    if (!s_device || !viewport)
        return;
    s_device->viewport = *viewport;
    device_touch(GFX_UG_SCREEN);
    device_touch(GFX_UG_POINT);
}

void GFX_GetViewport(GfxViewport* viewport) {
    if (s_device)
        *viewport = s_device->viewport;
}

void GFX_SetScissorRect(const GfxRect* rect) {
    // Only recorded here; the next draw converts it to OpenGL rows while the scissor test is on.
    if (s_device && rect)
        s_device->scissor = *rect;
}

void GFX_GetScissorRect(GfxRect* rect) {
    if (s_device)
        *rect = s_device->scissor;
}

// Binds the current targets to OpenGL when they changed.
static void device_bind_target(Device& d) {
    if (!d.targetDirty)
        return;
    d.targetDirty = false;
    // The back buffer has depth and stencil only while the automatic depth surface is set. An
    // off-screen target gets a depth attachment only from a DEPTHSTENCIL surface, and a stencil
    // only when that surface is D24S8.
    const bool back = d.target == &d.backBuffer;
    bool depth = false, stencil = false;
    if (back) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.hostFramebuffer);
        depth = stencil = d.depth == &d.autoDepth;
    } else {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.targetFbo);
        gfx_AttachColor(d.target);
        const bool own = d.depth && d.depth->surfaceKind == GFX_SURFACE_DEPTHSTENCIL;
        gfx_AttachDepth(own ? d.depth : nullptr);
        depth = own;
        stencil = own && d.depth->format == GFX_FMT_D24S8;
    }
    // Off-screen targets are drawn flipped; a change of flip touches CLIP, so each program gets
    // the new clip-fix sign.
    if (d.flip != !back) {
        d.flip = !back;
        device_touch(GFX_UG_CLIP);
    }
    d.hasDepth = depth;
    d.hasStencil = stencil;
    d.targetWidth = d.target->width;
    d.targetHeight = d.target->height;
    // A sample count below 2 counts as 1; occlusion queries divide by this count.
    d.targetSamples = d.target->samples > 1 ? (u32)d.target->samples : 1u;
}

// A top-left rectangle of the target as OpenGL's x, y, width, height.
static void device_gl_box(const Device& d, i32 x, i32 y, i32 width, i32 height, i32 box[4]) {
    // For example, take a target 600 high and a rectangle at y 100 that is 50 high. On the back
    // buffer OpenGL's bottom-left y is 600 - 150 = 450; on a flipped target it stays 100. Negative
    // sizes become 0.
    box[0] = x;
    box[1] = d.flip ? y : (i32)d.targetHeight - (y + height);
    box[2] = std::max(width, 0);
    box[3] = std::max(height, 0);
}

// State application

#define APPLY(field, value, call)                                                                                     \
    do {                                                                                                               \
        if (a.field != (value)) {                                                                                      \
            a.field = (value);                                                                                         \
            call;                                                                                                      \
            d.stats.stateChanges++;                                                                                    \
        }                                                                                                              \
    } while (0)

static GLenum device_compare(u32 value) {
    // Indexed by the compare value; 0 and anything from 9 up give GL_ALWAYS.
    static const GLenum table[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return value < 9 ? table[value] : GL_ALWAYS;
}

static GLenum device_blend(u32 value) {
    // Index 0 and values from 11 up give GL_ONE.
    static const GLenum table[] = {GL_ONE, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                   GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                   GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
    return value < 11 ? table[value] : GL_ONE;
}

static GLenum device_blend_op(u32 value) {
    // Index 0 and out-of-range values give addition.
    static const GLenum table[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN,
                                   GL_MAX};
    return value < 6 ? table[value] : GL_FUNC_ADD;
}

static GLenum device_stencil_op(u32 value) {
    // Out-of-range values give GL_KEEP.
    static const GLenum table[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR,
                                   GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return value < 9 ? table[value] : GL_KEEP;
}

static void device_enable(GLenum cap, u32 on) {
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// The box and the depth range are each compared as a whole and sent only on change, counting one
// state change each.
static void device_apply_viewport(Device& d) {
    Applied& a = d.applied;
    i32 box[4];
    device_gl_box(d, (i32)d.viewport.x, (i32)d.viewport.y, (i32)d.viewport.width, (i32)d.viewport.height, box);
    if (std::memcmp(a.viewportBox, box, sizeof box) != 0) {
        std::memcpy(a.viewportBox, box, sizeof box);
        glViewport(box[0], box[1], box[2], box[3]);
        d.stats.stateChanges++;
    }
    if (a.depthRange[0] != d.viewport.minZ || a.depthRange[1] != d.viewport.maxZ) {
        a.depthRange[0] = d.viewport.minZ;
        a.depthRange[1] = d.viewport.maxZ;
        glDepthRange(d.viewport.minZ, d.viewport.maxZ);
        d.stats.stateChanges++;
    }
}

static void device_apply_states(Device& d) {
    Applied& a = d.applied;
    const u32* rs = d.rs;
    // Depth test and writes are on only when the state asks for them and the bound target has
    // depth; a target without depth gets them off whatever the state says.
    APPLY(depthTest, (u32)(rs[GFX_RS_ZENABLE] && d.hasDepth), device_enable(GL_DEPTH_TEST, a.depthTest));
    APPLY(depthWrite, (u32)(rs[GFX_RS_ZWRITEENABLE] && d.hasDepth), glDepthMask(a.depthWrite ? GL_TRUE : GL_FALSE));
    APPLY(depthFunc, rs[GFX_RS_ZFUNC], glDepthFunc(device_compare(a.depthFunc)));
    APPLY(blend, (u32)(rs[GFX_RS_ALPHABLENDENABLE] != 0), device_enable(GL_BLEND, a.blend));
    // Source and destination factors go out in one glBlendFunc, so a change to either resends
    // both.
    if (a.srcBlend != rs[GFX_RS_SRCBLEND] || a.destBlend != rs[GFX_RS_DESTBLEND]) {
        a.srcBlend = rs[GFX_RS_SRCBLEND];
        a.destBlend = rs[GFX_RS_DESTBLEND];
        glBlendFunc(device_blend(a.srcBlend), device_blend(a.destBlend));
        d.stats.stateChanges++;
    }
    APPLY(blendOp, rs[GFX_RS_BLENDOP], glBlendEquation(device_blend_op(a.blendOp)));
    const u32 cullMode = rs[GFX_RS_CULLMODE];
    // Only CW and CCW enable culling; any other mode turns it off and leaves frontFace as last
    // set.
    APPLY(cull, (u32)(cullMode == GFX_CULL_CW || cullMode == GFX_CULL_CCW), device_enable(GL_CULL_FACE, a.cull));
    if (a.cull) {
        // Culled winding is the back face; the off-screen flip mirrors it.
        const bool cullClockwise = (cullMode == GFX_CULL_CW) != d.flip;
        // Take CCW culling as an example. On the back buffer cullClockwise is false and the front
        // face becomes GL_CW, so counter-clockwise triangles are culled. On a flipped target the
        // same state gives GL_CCW.
        APPLY(frontFace, (u32)(cullClockwise ? GL_CCW : GL_CW), glFrontFace(a.frontFace));
    }
    APPLY(stencil, (u32)(rs[GFX_RS_STENCILENABLE] && d.hasStencil), device_enable(GL_STENCIL_TEST, a.stencil));
    // Stencil settings are sent only while the test is on; changes made while it is off go out
    // when it is next enabled, because the applied values keep the old ones.
    if (a.stencil) {
        if (a.stencilFunc != rs[GFX_RS_STENCILFUNC] || a.stencilRef != rs[GFX_RS_STENCILREF] ||
            a.stencilMask != rs[GFX_RS_STENCILMASK]) {
            a.stencilFunc = rs[GFX_RS_STENCILFUNC];
            a.stencilRef = rs[GFX_RS_STENCILREF];
            a.stencilMask = rs[GFX_RS_STENCILMASK];
            glStencilFunc(device_compare(a.stencilFunc), (GLint)a.stencilRef, a.stencilMask);
            d.stats.stateChanges++;
        }
        if (a.stencilFail != rs[GFX_RS_STENCILFAIL] || a.stencilZFail != rs[GFX_RS_STENCILZFAIL] ||
            a.stencilPass != rs[GFX_RS_STENCILPASS]) {
            a.stencilFail = rs[GFX_RS_STENCILFAIL];
            a.stencilZFail = rs[GFX_RS_STENCILZFAIL];
            a.stencilPass = rs[GFX_RS_STENCILPASS];
            glStencilOp(device_stencil_op(a.stencilFail), device_stencil_op(a.stencilZFail),
                        device_stencil_op(a.stencilPass));
            d.stats.stateChanges++;
        }
        APPLY(stencilWriteMask, rs[GFX_RS_STENCILWRITEMASK], glStencilMask(a.stencilWriteMask));
    }
    // Bits outside the four channels are dropped before the comparison.
    const u32 mask = rs[GFX_RS_COLORWRITEENABLE] & GFX_COLORWRITE_ALL;
    APPLY(colorMask, mask,
          glColorMask((mask & GFX_COLORWRITE_RED) != 0, (mask & GFX_COLORWRITE_GREEN) != 0,
                      (mask & GFX_COLORWRITE_BLUE) != 0, (mask & GFX_COLORWRITE_ALPHA) != 0));
    APPLY(scissor, (u32)(rs[GFX_RS_SCISSORTESTENABLE] != 0), device_enable(GL_SCISSOR_TEST, a.scissor));
    // The box is recomputed on every draw because the recorded rectangle and the flip change
    // without a touch; OpenGL is called only when the box differs.
    if (a.scissor) {
        i32 box[4];
        device_gl_box(d, d.scissor.left, d.scissor.top, d.scissor.right - d.scissor.left,
                      d.scissor.bottom - d.scissor.top, box);
        if (std::memcmp(a.scissorBox, box, sizeof box) != 0) {
            std::memcpy(a.scissorBox, box, sizeof box);
            glScissor(box[0], box[1], box[2], box[3]);
            d.stats.stateChanges++;
        }
    }
    // The bias is in depth units; OpenGL's offset counts steps of 2^-24.
    const float bias = device_float(rs[GFX_RS_DEPTHBIAS]) * 16777216.0f;
    const float slope = device_float(rs[GFX_RS_SLOPESCALEDEPTHBIAS]);
    // For example, a bias of 0.0001 becomes about 1677.7 offset units. The offset is on when
    // either the bias or the slope is non-zero.
    APPLY(offset, (u32)(bias != 0.0f || slope != 0.0f), device_enable(GL_POLYGON_OFFSET_FILL, a.offset));
    if (a.offset && (a.offsetFactor != slope || a.offsetUnits != bias)) {
        a.offsetFactor = slope;
        a.offsetUnits = bias;
        glPolygonOffset(slope, bias);
        d.stats.stateChanges++;
    }
    APPLY(multisample, (u32)(rs[GFX_RS_MULTISAMPLEANTIALIAS] != 0), device_enable(GL_MULTISAMPLE, a.multisample));
    APPLY(spriteOrigin, (u32)(d.flip ? GL_LOWER_LEFT : GL_UPPER_LEFT),
          glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, (GLint)a.spriteOrigin));
    device_apply_viewport(d);
}

// Unknown address modes, and wrap itself, give GL_REPEAT.
static GLint device_wrap(u32 value) {
    switch (value) {
    case GFX_ADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case GFX_ADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case GFX_ADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// Builds the minification filter from the min and mip filters. Any min filter from
// GFX_FILTER_LINEAR up counts as linear, and the mip filter picks the mipmap mode: linear min with
// point mip gives GL_LINEAR_MIPMAP_NEAREST, and no mip filter gives plain GL_LINEAR. Each
// parameter goes to the stage's sampler object only when it differs from the one applied.
static void device_apply_sampler(Device& d, u32 stage) {
    d.samplerDirty[stage] = false;
    const u32* s = d.samp[stage];
    SamplerApplied& a = d.samplerApplied[stage];
    const GLuint sampler = d.samplers[stage];
    const bool minLinear = s[GFX_SAMP_MINFILTER] >= GFX_FILTER_LINEAR;
    GLint minFilter;
    switch (s[GFX_SAMP_MIPFILTER]) {
    case GFX_FILTER_POINT:
        minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        break;
    case GFX_FILTER_LINEAR:
    case GFX_FILTER_ANISOTROPIC:
        minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        break;
    default:
        minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        break;
    }
    const GLint magFilter = s[GFX_SAMP_MAGFILTER] >= GFX_FILTER_LINEAR ? GL_LINEAR : GL_NEAREST;
    if (a.minFilter != minFilter) {
        a.minFilter = minFilter;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
        d.stats.stateChanges++;
    }
    if (a.magFilter != magFilter) {
        a.magFilter = magFilter;
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magFilter);
        d.stats.stateChanges++;
    }
    static const GLenum wrapNames[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
    for (int i = 0; i < 3; i++) {
        const GLint wrap = device_wrap(s[GFX_SAMP_ADDRESSU + i]);
        if (a.wrap[i] != wrap) {
            a.wrap[i] = wrap;
            glSamplerParameteri(sampler, wrapNames[i], wrap);
            d.stats.stateChanges++;
        }
    }
    float anisotropy = 1.0f;
    // Anisotropy applies only with an anisotropic min filter and is clamped to 1 through
    // caps.maxAnisotropy: with a maximum of 16, a state of 0 gives 1 and 32 gives 16.
    if (s[GFX_SAMP_MINFILTER] == GFX_FILTER_ANISOTROPIC)
        anisotropy = (float)std::clamp(s[GFX_SAMP_MAXANISOTROPY], 1u, d.caps.maxAnisotropy);
    if (a.anisotropy != anisotropy && d.caps.maxAnisotropy > 1) {
        a.anisotropy = anisotropy;
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        d.stats.stateChanges++;
    }
}

static void device_apply_textures(Device& d) {
    for (u32 stage = 0; stage < GFX_MAX_STAGES; stage++) {
        if (d.samplerDirty[stage])
            device_apply_sampler(d, stage);
        GfxTexture* texture = d.textures[stage];
        GLuint name = 0;
        GLenum target = d.boundTargets[stage];
        if (texture) {
            // A texture counts as current when it has a name from this device's generation and is
            // not dirty; otherwise gfx_EnsureTexture makes or refreshes it and answers the name to
            // bind.
            const bool current = texture->gl && texture->generation == gfx_DeviceGeneration() &&
                                 !texture->dirty.load(std::memory_order_acquire);
            name = current ? texture->gl : gfx_EnsureTexture(texture);
            target = texture->type == GFX_TEXTURE_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        }
        // Nothing is bound when the name and target are unchanged, or when the stage had no
        // texture and still has none.
        if (d.boundTextures[stage] == name && (name == 0 || d.boundTargets[stage] == target))
            continue;
        glActiveTexture(GL_TEXTURE0 + stage);
        // Switching a unit between 2D and cube unbinds the old target first. For example, a cube
        // map on stage 1 replaced by a 2D texture unbinds the cube map, then binds the 2D one.
        // When a stage loses its texture, name 0 is bound on the old target.
        if (d.boundTextures[stage] && d.boundTargets[stage] != target)
            glBindTexture(d.boundTargets[stage], 0);
        if (name || d.boundTextures[stage])
            glBindTexture(target ? target : GL_TEXTURE_2D, name);
        d.boundTextures[stage] = name;
        d.boundTargets[stage] = target ? target : GL_TEXTURE_2D;
        d.stats.textureBinds++;
    }
}

// Uniforms of the layer's own that the program uses and has not seen yet.
static void device_apply_uniforms(Device& d, GfxProgram* p) {
    // Each program remembers, per group, the stamp it last uploaded. A group is sent only when its
    // stamp moved and the program has the uniform; CLIP is sent whenever it is stale.
    const GLint* loc = p->loc;
    if (p->seen[GFX_UG_CLIP] != d.stamp[GFX_UG_CLIP]) {
        p->seen[GFX_UG_CLIP] = d.stamp[GFX_UG_CLIP];
        // The first component is -1 on flipped off-screen targets; the second is 1 when the shader
        // must remap depth because clip control is missing.
        glUniform2f(loc[GFX_U_CLIPFIX], d.flip ? -1.0f : 1.0f, d.caps.clipControl ? 0.0f : 1.0f);
    }
    if (p->seen[GFX_UG_TRANSFORM] != d.stamp[GFX_UG_TRANSFORM] &&
        (loc[GFX_U_WORLDVIEWPROJ] >= 0 || loc[GFX_U_WORLDVIEW] >= 0)) {
        p->seen[GFX_UG_TRANSFORM] = d.stamp[GFX_UG_TRANSFORM];
        GfxMatrix worldView, worldViewProj;
        // World, then view, then projection, in that order of multiplication. Both matrices are
        // sent whenever either location exists, because OpenGL ignores a location of -1.
        GFX_MatrixMultiply(&worldView, &d.transforms[GFX_TS_WORLD], &d.transforms[GFX_TS_VIEW]);
        GFX_MatrixMultiply(&worldViewProj, &worldView, &d.transforms[GFX_TS_PROJECTION]);
        glUniformMatrix4fv(loc[GFX_U_WORLDVIEWPROJ], 1, GL_FALSE, &worldViewProj.m[0][0]);
        glUniformMatrix4fv(loc[GFX_U_WORLDVIEW], 1, GL_FALSE, &worldView.m[0][0]);
    }
    if (p->seen[GFX_UG_SCREEN] != d.stamp[GFX_UG_SCREEN] && loc[GFX_U_SCREENMAP] >= 0) {
        p->seen[GFX_UG_SCREEN] = d.stamp[GFX_UG_SCREEN];
        // Pixel centres on integers: x + 0.5 is the OpenGL window position.
        const float w = (float)std::max(d.viewport.width, 1u), h = (float)std::max(d.viewport.height, 1u);
        // Maps pixel positions with centres on integers to clip space: x becomes (x + 0.5 -
        // viewport x) x 2 / width - 1. For an 800 x 600 viewport at 0, 0 the four values are
        // 0.0025, about -0.00333, -0.99875 and about 0.99833.
        glUniform4f(loc[GFX_U_SCREENMAP], 2.0f / w, -2.0f / h, (0.5f - (float)d.viewport.x) * 2.0f / w - 1.0f,
                    1.0f - (0.5f - (float)d.viewport.y) * 2.0f / h);
        // The pretransformed flag goes out with the screen group, which is why device_prepare
        // touches SCREEN when it changes.
        glUniform1i(loc[GFX_U_PRETRANSFORMED], d.pretransformed ? 1 : 0);
    }
    if (p->seen[GFX_UG_POINT] != d.stamp[GFX_UG_POINT] && loc[GFX_U_POINTSIZE] >= 0) {
        p->seen[GFX_UG_POINT] = d.stamp[GFX_UG_POINT];
        const u32* rs = d.rs;
        glUniform4f(loc[GFX_U_POINTSIZE], device_float(rs[GFX_RS_POINTSIZE]), device_float(rs[GFX_RS_POINTSIZE_MIN]),
                    device_float(rs[GFX_RS_POINTSIZE_MAX]), rs[GFX_RS_POINTSCALEENABLE] ? 1.0f : 0.0f);
        // The fourth component carries the viewport height, which is why viewport changes also
        // touch POINT.
        glUniform4f(loc[GFX_U_POINTSCALE], device_float(rs[GFX_RS_POINTSCALE_A]),
                    device_float(rs[GFX_RS_POINTSCALE_B]), device_float(rs[GFX_RS_POINTSCALE_C]),
                    (float)d.viewport.height);
        glUniform1i(loc[GFX_U_POINTSPRITE], rs[GFX_RS_POINTSPRITEENABLE] ? 1 : 0);
    }
    if (p->seen[GFX_UG_STAGES] != d.stamp[GFX_UG_STAGES] && loc[GFX_U_STAGE0] >= 0) {
        p->seen[GFX_UG_STAGES] = d.stamp[GFX_UG_STAGES];
        const u32(*t)[GFX_TSS_COUNT] = d.tss;
        glUniform4i(loc[GFX_U_STAGE0], (GLint)t[0][GFX_TSS_COLOROP], (GLint)t[0][GFX_TSS_COLORARG1],
                    (GLint)t[0][GFX_TSS_COLORARG2], 0);
        glUniform4i(loc[GFX_U_STAGE0ALPHA], (GLint)t[0][GFX_TSS_ALPHAOP], (GLint)t[0][GFX_TSS_ALPHAARG1],
                    (GLint)t[0][GFX_TSS_ALPHAARG2], 0);
        glUniform4i(loc[GFX_U_STAGE1], (GLint)t[1][GFX_TSS_COLOROP], (GLint)t[1][GFX_TSS_COLORARG1],
                    (GLint)t[1][GFX_TSS_COLORARG2], 0);
        glUniform4i(loc[GFX_U_STAGE1ALPHA], (GLint)t[1][GFX_TSS_ALPHAOP], (GLint)t[1][GFX_TSS_ALPHAARG1],
                    (GLint)t[1][GFX_TSS_ALPHAARG2], 0);
        // Texture presence on stages 0 and 1, then each stage's coordinate set.
        glUniform4i(loc[GFX_U_STAGETEX], d.textures[0] != nullptr, d.textures[1] != nullptr,
                    (GLint)t[0][GFX_TSS_TEXCOORDINDEX], (GLint)t[1][GFX_TSS_TEXCOORDINDEX]);
    }
}

// glUseProgram is skipped when the program is already bound; the count in the stats covers real
// binds only.
void gfx_UseProgram(GLuint id) {
    if (s_device && s_device->boundProgram != id) {
        s_device->boundProgram = id;
        glUseProgram(id);
        s_device->stats.programBinds++;
    }
}

void gfx_SetPassProgram(GfxProgram* program) {
    if (s_device)
        s_device->passProgram = program;
}

bool gfx_InsideEffectPass() { return s_device && s_device->passProgram; }

// Vertex input

static GfxVertexDeclaration* device_declaration(Device& d) {
    // After GFX_SetFVF the declaration made for that FVF is used; after GFX_SetVertexDeclaration,
    // the one set.
    return d.useFvf ? gfx_DeclarationForFVF(d.fvf) : d.declaration;
}

void GFX_SetFVF(u32 fvf) {
    if (!s_device)
        return;
    s_device->fvf = fvf;
    s_device->useFvf = true;
}

void GFX_SetVertexDeclaration(GfxVertexDeclaration* declaration) {
    Device* d = s_device;
    if (!d)
        return;
    // Setting a declaration always ends FVF mode, even when it is the declaration already held.
    d->useFvf = false;
    if (d->declaration == declaration)
        return;
    GFX_AddRef(declaration);
    GFX_Release(d->declaration);
    d->declaration = declaration;
}

void GFX_SetStreamSource(u32 stream, GfxVertexBuffer* buffer, u32 offset, u32 stride) {
    Device* d = s_device;
    if (!d || stream >= GFX_MAX_STREAMS)
        return;
    Stream& s = d->streams[stream];
    if (s.buffer != buffer) {
        GFX_AddRef(buffer);
        GFX_Release(s.buffer);
        s.buffer = buffer;
    }
    // Offset and stride are stored even when the buffer is unchanged.
    s.offset = offset;
    s.stride = stride;
}

void GFX_SetIndices(GfxIndexBuffer* buffer) {
    Device* d = s_device;
    if (!d || d->indices == buffer)
        return;
    GFX_AddRef(buffer);
    GFX_Release(d->indices);
    d->indices = buffer;
}

// The same test as for textures: the name is reused unless it is missing, from another generation
// or dirty.
static GLuint device_buffer_name(GfxBuffer* buffer, GLenum target) {
    if (buffer->gl && buffer->generation == gfx_DeviceGeneration() && !buffer->dirty.load(std::memory_order_acquire))
        return buffer->gl;
    return gfx_EnsureBuffer(buffer, target);
}

// These are fixed locations: position 0, blend weight 1, blend indices 2, normal 3, colours 4 and
// 5, texture coordinates 6 to 13, tangent 14, binormal 15. A second position, a third colour or a
// ninth coordinate set gets -1 and is not fed.
static i32 device_attribute_location(const GfxVertexElement& e) {
    switch (e.usage) {
    case GFX_DECLUSAGE_POSITION:
    case GFX_DECLUSAGE_POSITIONT:
        return e.usageIndex == 0 ? 0 : -1;
    case GFX_DECLUSAGE_BLENDWEIGHT:
        return 1;
    case GFX_DECLUSAGE_BLENDINDICES:
        return 2;
    case GFX_DECLUSAGE_NORMAL:
        return 3;
    case GFX_DECLUSAGE_COLOR:
        return e.usageIndex < 2 ? 4 + e.usageIndex : -1;
    case GFX_DECLUSAGE_TEXCOORD:
        return e.usageIndex < 8 ? 6 + e.usageIndex : -1;
    case GFX_DECLUSAGE_TANGENT:
        return 14;
    case GFX_DECLUSAGE_BINORMAL:
        return 15;
    default:
        return -1;
    }
}

static void device_attribute_pointer(GLuint location, GfxDeclType type, GLsizei stride, size_t offset) {
    const void* pointer = (const void*)offset;
    switch (type) {
    case GFX_DECLTYPE_FLOAT1:
    case GFX_DECLTYPE_FLOAT2:
    case GFX_DECLTYPE_FLOAT3:
    case GFX_DECLTYPE_FLOAT4:
        // FLOAT1 gives one component and each following float type one more.
        glVertexAttribPointer(location, 1 + (GLint)type - GFX_DECLTYPE_FLOAT1, GL_FLOAT, GL_FALSE, stride, pointer);
        break;
    case GFX_DECLTYPE_COLOR:
        // GL_BGRA as the size reads the four bytes in blue, green, red, alpha order and normalises
        // them, matching the ARGB colour word in memory.
        glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer);
        break;
    case GFX_DECLTYPE_UBYTE4:
    case GFX_DECLTYPE_UBYTE4N:
        glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, type == GFX_DECLTYPE_UBYTE4N, stride, pointer);
        break;
    case GFX_DECLTYPE_SHORT2:
    case GFX_DECLTYPE_SHORT4:
        glVertexAttribPointer(location, type == GFX_DECLTYPE_SHORT2 ? 2 : 4, GL_SHORT, GL_FALSE, stride, pointer);
        break;
    }
}

// Points the attributes at the key's buffers when they changed.
static void device_apply_input(Device& d, const InputKey& key) {
    // Nothing is done when the key equals the one applied.
    if (d.appliedInput == key)
        return;
    d.appliedInput = key;
    const GfxVertexDeclaration* decl = key.declaration;
    u32 enabled = 0;
    GLuint bound = 0;
    for (u32 i = 0; i < decl->count; i++) {
        const GfxVertexElement& e = decl->elements[i];
        const i32 location = device_attribute_location(e);
        // An element whose location is unknown or already taken is skipped, so the first element
        // for a location wins.
        if (location < 0 || (enabled & (1u << location)))
            continue;
        // The array buffer is bound again only when the element's stream buffer differs from the
        // last one bound.
        if (key.buffers[e.stream] != bound) {
            bound = key.buffers[e.stream];
            glBindBuffer(GL_ARRAY_BUFFER, bound);
        }
        device_attribute_pointer((GLuint)location, e.type, (GLsizei)key.strides[e.stream],
                                 (size_t)key.offsets[e.stream] + e.offset);
        enabled |= 1u << location;
    }
    // Only locations whose enabled state changed are toggled: enabled 0b10001 against a previous
    // 0b00001 changes only location 4. The whole re-pointing counts as one state change.
    const u32 changed = enabled ^ d.enabledAttributes;
    for (u32 location = 0; location < 16; location++)
        if (changed & (1u << location)) {
            if (enabled & (1u << location))
                glEnableVertexAttribArray(location);
            else
                glDisableVertexAttribArray(location);
        }
    d.enabledAttributes = enabled;
    d.stats.stateChanges++;
}

// For example, 2 triangles in a strip or fan need 4 vertices, 2 in a list need 6, and 3 line-strip
// segments need 4. Unknown types give 0.
static u32 device_vertex_count(GfxPrimitiveType type, u32 primitives) {
    switch (type) {
    case GFX_PT_POINTLIST:
        return primitives;
    case GFX_PT_LINELIST:
        return primitives * 2;
    case GFX_PT_LINESTRIP:
        return primitives + 1;
    case GFX_PT_TRIANGLELIST:
        return primitives * 3;
    case GFX_PT_TRIANGLESTRIP:
    case GFX_PT_TRIANGLEFAN:
        return primitives + 2;
    }
    return 0;
}

static GLenum device_mode(GfxPrimitiveType type) {
    switch (type) {
    case GFX_PT_POINTLIST:
        return GL_POINTS;
    case GFX_PT_LINELIST:
        return GL_LINES;
    case GFX_PT_LINESTRIP:
        return GL_LINE_STRIP;
    case GFX_PT_TRIANGLELIST:
        return GL_TRIANGLES;
    case GFX_PT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case GFX_PT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// The fixed-function program for the current stage settings.
static GfxProgram* device_fixed_program(Device& d) {
    // The cached program stays valid until the STAGES or POINT stamp moves.
    if (d.fixedCurrent && d.fixedStamps[0] == d.stamp[GFX_UG_STAGES] && d.fixedStamps[1] == d.stamp[GFX_UG_POINT])
        return d.fixedCurrent;
    d.fixedStamps[0] = d.stamp[GFX_UG_STAGES];
    d.fixedStamps[1] = d.stamp[GFX_UG_POINT];
    i32 stages[2][6] = {};
    for (u32 stage = 0; stage < 2; stage++) {
        const u32* t = d.tss[stage];
        // A stage is reduced to DISABLE when its colour op is DISABLE or lower, and stage 1 also
        // when stage 0 is disabled, so settings that do nothing give no separate variant.
        if (t[GFX_TSS_COLOROP] <= GFX_TOP_DISABLE || (stage == 1 && stages[0][0] <= (i32)GFX_TOP_DISABLE)) {
            stages[stage][0] = GFX_TOP_DISABLE;
            continue;
        }
        const u32 values[6] = {t[GFX_TSS_COLOROP], t[GFX_TSS_COLORARG1], t[GFX_TSS_COLORARG2],
                               t[GFX_TSS_ALPHAOP], t[GFX_TSS_ALPHAARG1], t[GFX_TSS_ALPHAARG2]};
        // Values are capped at 15 so each fits a four-bit field of the key.
        for (int i = 0; i < 6; i++)
            stages[stage][i] = (i32)std::min(values[i], 15u);
    }
    const i32 textures[4] = {d.textures[0] != nullptr, d.textures[1] != nullptr,
                             d.tss[0][GFX_TSS_TEXCOORDINDEX] == 1, d.tss[1][GFX_TSS_TEXCOORDINDEX] == 1};
    const bool sprite = d.rs[GFX_RS_POINTSPRITEENABLE] != 0;
    // The key holds the sprite flag, then twelve four-bit stage values, then the four texture
    // bits: 53 bits in all, so each combination has its own entry.
    u64 key = sprite;
    for (int stage = 0; stage < 2; stage++)
        for (int i = 0; i < 6; i++)
            key = key << 4 | (u64)stages[stage][i];
    for (int i = 0; i < 4; i++)
        key = key << 1 | (u64)textures[i];
    // operator[] creates an empty slot on first use. A variant that fails to build keeps id 0 in
    // its slot, so it is not compiled again, and the general fixedProgram is used instead.
    std::unique_ptr<GfxProgram>& variant = d.fixedVariants[key];
    if (!variant) {
        variant = std::make_unique<GfxProgram>();
        const GLuint fragment = gfx_CompileFixedFragmentVariant(stages[0], stages[1], textures, sprite);
        std::string log;
        if (!fragment || !gfx_LinkProgram(gfx_FixedVertexShader(), fragment, variant.get(), &log))
            variant->id = 0; // the general program serves
        // The shader object is deleted after linking; a linked program keeps working without it.
        if (fragment)
            glDeleteShader(fragment);
    }
    d.fixedCurrent = variant->id ? variant.get() : &d.fixedProgram;
    return d.fixedCurrent;
}

// Everything a draw needs but the vertex input; null when it cannot draw.
static GfxVertexDeclaration* device_prepare(Device& d) {
    GfxVertexDeclaration* decl = device_declaration(d);
    if (!decl)
        return nullptr;
    // The target is bound first: that sets flip, hasDepth and hasStencil and may touch CLIP, all
    // of which the uniforms and states below read.
    device_bind_target(d);
    if (d.pretransformed != decl->pretransformed) {
        d.pretransformed = decl->pretransformed;
        device_touch(GFX_UG_SCREEN);
    }
    // The program is bound before its uniforms are sent, because glUniform writes to the bound
    // program.
    GfxProgram* program = d.passProgram ? d.passProgram : device_fixed_program(d);
    gfx_UseProgram(program->id);
    device_apply_uniforms(d, program);
    device_apply_states(d);
    device_apply_textures(d);
    return decl;
}

// Key of the bound stream sources; false when the declaration reads a
// stream without a buffer or past the end of one.
static bool device_stream_key(Device& d, const GfxVertexDeclaration* decl, u32 lastVertex, InputKey* key) {
    *key = {};
    key->declaration = decl;
    for (u32 i = 0; i < decl->count; i++) {
        const u32 stream = decl->elements[i].stream;
        const Stream& s = d.streams[stream];
        if (!s.buffer)
            return false;
        // The check uses 64 bits. lastVertex is one past the last vertex, so with offset 0, stride
        // 32 and lastVertex 100 the buffer must hold 3200 bytes.
        if ((u64)s.offset + (u64)lastVertex * s.stride > s.buffer->length)
            return false;
        key->buffers[stream] = device_buffer_name(s.buffer, GL_ARRAY_BUFFER);
        key->offsets[stream] = s.offset;
        key->strides[stream] = s.stride;
    }
    return true;
}

bool GFX_DrawPrimitive(GfxPrimitiveType type, u32 startVertex, u32 primitiveCount) {
    Device* d = s_device;
    // A draw of zero primitives does nothing and reports success when there is a device.
    if (!d || primitiveCount == 0)
        return d != nullptr;
    GfxVertexDeclaration* decl = device_prepare(*d);
    const u32 count = device_vertex_count(type, primitiveCount);
    InputKey key;
    // Preparation runs before the stream check, so a draw that fails here still leaves the
    // program, states and textures applied.
    if (!decl || !device_stream_key(*d, decl, startVertex + count, &key))
        return false;
    device_apply_input(*d, key);
    glDrawArrays(device_mode(type), (GLint)startVertex, (GLsizei)count);
    d->stats.drawCalls++;
    return true;
}

bool GFX_DrawIndexedPrimitive(GfxPrimitiveType type, i32 baseVertex, u32 minIndex, u32 vertexCount, u32 startIndex,
                              u32 primitiveCount) {
    Device* d = s_device;
    if (!d || primitiveCount == 0)
        return d != nullptr;
    if (!d->indices)
        return false;
    GfxVertexDeclaration* decl = device_prepare(*d);
    const u32 count = device_vertex_count(type, primitiveCount);
    // GFX_INDEX32 uses 4-byte indices; any other format uses 2.
    const u32 indexSize = d->indices->format == GFX_INDEX32 ? 4 : 2;
    InputKey key;
    // The indices must lie inside the index buffer, and the vertex range baseVertex + minIndex +
    // vertexCount, clamped to at least 0, must lie inside every stream.
    if (!decl || (u64)(startIndex + count) * indexSize > d->indices->length ||
        !device_stream_key(*d, decl, (u32)std::max<i64>(0, (i64)baseVertex + minIndex + vertexCount), &key))
        return false;
    device_apply_input(*d, key);
    const GLuint indexName = device_buffer_name(d->indices, GL_ELEMENT_ARRAY_BUFFER);
    // The element binding is cached together with the single vertex array.
    if (d->appliedIndices != indexName) {
        d->appliedIndices = indexName;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexName);
    }
    glDrawElementsBaseVertex(device_mode(type), (GLsizei)count, indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             (const void*)((size_t)startIndex * indexSize), baseVertex);
    d->stats.drawCalls++;
    return true;
}

bool GFX_DrawPrimitiveUP(GfxPrimitiveType type, u32 primitiveCount, const void* vertices, u32 stride) {
    Device* d = s_device;
    if (!d || !vertices || stride == 0)
        return false;
    // Stream 0 is cleared first, releasing any buffer it held, even when nothing is drawn.
    GFX_SetStreamSource(0, nullptr, 0, 0);
    if (primitiveCount == 0)
        return true;
    GfxVertexDeclaration* decl = device_prepare(*d);
    if (!decl)
        return false;
    const u32 count = device_vertex_count(type, primitiveCount);
    const u32 size = count * stride;
    // Stream buffer: vertices go to a position that is a multiple of the
    // stride, so the attributes stay put and the draw starts at a vertex.
    u32 position = (d->ringPos + stride - 1) / stride * stride;
    glBindBuffer(GL_ARRAY_BUFFER, d->ring);
    // When the data does not fit after the rounded position, the buffer is reallocated, doubling
    // until it holds the draw, and writing restarts at 0. For example, ringPos 100 with stride 24
    // rounds to 120, and a 480-byte draw then ends at 600.
    if (position + size > d->ringSize) {
        while (size > d->ringSize)
            d->ringSize *= 2;
        glBufferData(GL_ARRAY_BUFFER, d->ringSize, nullptr, GL_STREAM_DRAW);
        position = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, position, size, vertices);
    d->ringPos = position + size;
    // Every stream points at the ring with this stride and offset 0; the start vertex carries the
    // position, for example 120 / 24 = 5.
    InputKey key{};
    key.declaration = decl;
    for (u32 stream = 0; stream < GFX_MAX_STREAMS; stream++) {
        key.buffers[stream] = d->ring;
        key.strides[stream] = stride;
    }
    device_apply_input(*d, key);
    glDrawArrays(device_mode(type), (GLint)(position / stride), (GLsizei)count);
    d->stats.drawCalls++;
    return true;
}

// Clears and copies

bool GFX_Clear(u32 count, const GfxRect* rects, u32 flags, u32 color, float z, u32 stencil) {
    Device* d = s_device;
    if (!d)
        return false;
    // The target and viewport are bound first, so hasDepth, hasStencil and the box conversion
    // reflect the current target.
    device_bind_target(*d);
    device_apply_viewport(*d);
    GLbitfield mask = 0;
    Applied& a = d->applied;
    if (flags & GFX_CLEAR_TARGET) {
        mask |= GL_COLOR_BUFFER_BIT;
        // Write masks are forced open for the clear and recorded in applied, so the next draw
        // restores the masks the render states ask for.
        if (a.colorMask != GFX_COLORWRITE_ALL) {
            a.colorMask = GFX_COLORWRITE_ALL;
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        // The colour is ARGB: 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255.
        glClearColor((float)((color >> 16) & 0xff) / 255.0f, (float)((color >> 8) & 0xff) / 255.0f,
                     (float)(color & 0xff) / 255.0f, (float)(color >> 24) / 255.0f);
    }
    // Depth and stencil are cleared only when the target has them; when nothing is left to clear,
    // the call succeeds without touching OpenGL.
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
    // The scissor test confines each clear to its rectangle; the box is written into applied, so
    // the next draw's scissor comparison sees what OpenGL holds.
    if (a.scissor != 1) {
        a.scissor = 1;
        glEnable(GL_SCISSOR_TEST);
    }
    const GfxRect whole = {0, 0, (i32)d->viewport.width, (i32)d->viewport.height};
    const u32 n = count ? count : 1;
    for (u32 i = 0; i < n; i++) {
        // With no rectangles the whole viewport is cleared. Given rectangles are clipped to the
        // viewport and empty ones skipped: a rectangle from x 0 to 100 in a viewport starting at x
        // 50 clears 50 to 100.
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
static bool device_bind_surface(Device& d, GLenum binding, GfxSurface* surface) {
    // The back buffer is the host framebuffer; reading from the default framebuffer uses GL_BACK,
    // and from a host framebuffer its first colour attachment.
    if (surface->surfaceKind == GFX_SURFACE_BACKBUFFER) {
        glBindFramebuffer(binding, d.hostFramebuffer);
        if (binding == GL_READ_FRAMEBUFFER)
            glReadBuffer(d.hostFramebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
        return true;
    }
    // Only texture levels and render-target surfaces can be attached; any other kind fails.
    if (surface->surfaceKind != GFX_SURFACE_LEVEL && surface->surfaceKind != GFX_SURFACE_RENDERTARGET)
        return false;
    glBindFramebuffer(binding, binding == GL_READ_FRAMEBUFFER ? d.readFbo : d.drawFbo);
    if (surface->surfaceKind == GFX_SURFACE_LEVEL) {
        GfxTexture* texture = surface->texture;
        // A cube level attaches its face's target; a 2D level attaches GL_TEXTURE_2D.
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
    // For example, a 600-high back buffer and a rectangle from top 0 to bottom 100 give rows 600
    // down to 500, so the blit turns the rows over.
    box[0] = r.left;
    box[2] = r.right;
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
static void device_resolve(Device& d, const GfxSurface* source) {
    // The scratch framebuffer is made once, and its renderbuffer is made again only when the size
    // or format changes; R32F keeps a float target and every other format resolves to RGBA8.
    if (!d.resolveFbo)
        glGenFramebuffers(1, &d.resolveFbo);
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
    // The whole surface is resolved, so the copy that follows may read any rectangle of it.
    glBlitFramebuffer(0, 0, (GLint)source->width, (GLint)source->height, 0, 0, (GLint)source->width,
                      (GLint)source->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

// Turns the scissor test off for copies (they obey it in OpenGL).
static void device_no_scissor(Device& d) {
    if (d.applied.scissor != 0) {
        d.applied.scissor = 0;
        glDisable(GL_SCISSOR_TEST);
    }
}

bool GFX_StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* dest, const GfxRect* destRect,
                     GfxFilter filter) {
    Device* d = s_device;
    if (!d || !source || !dest)
        return false;
    const GfxRect sr = sourceRect ? *sourceRect : GfxRect{0, 0, (i32)source->width, (i32)source->height};
    const GfxRect dr = destRect ? *destRect : GfxRect{0, 0, (i32)dest->width, (i32)dest->height};
    if (!device_bind_surface(*d, GL_READ_FRAMEBUFFER, source))
        return false;
    device_no_scissor(*d);
    // OpenGL blits from a multisampled source only between rectangles of equal size, and such a
    // blit resolves by itself; any other size is resolved into the scratch target first.
    const bool sameSize = sr.right - sr.left == dr.right - dr.left && sr.bottom - sr.top == dr.bottom - dr.top;
    if (source->samples > 1 && !sameSize)
        device_resolve(*d, source);
    if (!device_bind_surface(*d, GL_DRAW_FRAMEBUFFER, dest)) {
        // The read binding has already changed, so even a failed copy marks the target for
        // rebinding.
        d->targetDirty = true;
        return false;
    }
    GLint s[4], t[4];
    device_blit_box(source, sr, s);
    device_blit_box(dest, dr, t);
    // Point or no filtering gives GL_NEAREST; any other filter gives GL_LINEAR.
    glBlitFramebuffer(s[0], s[1], s[2], s[3], t[0], t[1], t[2], t[3], GL_COLOR_BUFFER_BIT,
                      filter == GFX_FILTER_POINT || filter == GFX_FILTER_NONE ? GL_NEAREST : GL_LINEAR);
    d->targetDirty = true;
    return true;
}

bool gfx_ReadSurface(GfxSurface* surface, const GfxRect& rect, u8* out, u32 pitch) {
    Device* d = s_device;
    if (!d || !surface || !device_bind_surface(*d, GL_READ_FRAMEBUFFER, surface))
        return false;
    if (surface->samples > 1)
        device_resolve(*d, surface);
    const i32 width = rect.right - rect.left, height = rect.bottom - rect.top;
    const bool isFloat = surface->format == GFX_FMT_R32F;
    const bool back = surface->surfaceKind == GFX_SURFACE_BACKBUFFER;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The row length is in pixels, pitch / 4, because both formats read 4 bytes per pixel.
    glPixelStorei(GL_PACK_ROW_LENGTH, (GLint)(pitch / 4));
    // Back buffer rows are read from the bottom: with height 600 and a rectangle bottom of 100,
    // reading starts at row 500.
    const GLint y = back ? (GLint)surface->height - rect.bottom : rect.top;
    glReadPixels(rect.left, y, width, height, isFloat ? GL_RED : GL_BGRA,
                 isFloat ? GL_FLOAT : GL_UNSIGNED_INT_8_8_8_8_REV, out);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (back) {
        // OpenGL's rows run bottom up on the back buffer.
        std::vector<u8> row((size_t)width * 4);
        // Rows are swapped in pairs from both ends; with 3 rows, rows 0 and 2 swap and the middle
        // row stays.
        for (i32 top = 0, bottom = height - 1; top < bottom; top++, bottom--) {
            std::memcpy(row.data(), out + (size_t)top * pitch, row.size());
            std::memcpy(out + (size_t)top * pitch, out + (size_t)bottom * pitch, row.size());
            std::memcpy(out + (size_t)bottom * pitch, row.data(), row.size());
        }
    }
    d->targetDirty = true;
    return true;
}

bool GFX_GetRenderTargetData(GfxSurface* renderTarget, GfxSurface* dest) {
    // The destination must be a plain surface of the same size with 4-byte pixels, and is filled
    // with packed rows of width x 4 bytes.
    if (!renderTarget || !dest || dest->surfaceKind != GFX_SURFACE_PLAIN || dest->width != renderTarget->width ||
        dest->height != renderTarget->height || gfx_FormatBytes(dest->format) != 4)
        return false;
    const GfxRect whole = {0, 0, (i32)dest->width, (i32)dest->height};
    return gfx_ReadSurface(renderTarget, whole, dest->cpu.data(), dest->width * 4);
}

// Queries

GfxQuery* GFX_CreateQuery(GfxQueryType type) { return type == GFX_QUERY_OCCLUSION ? new GfxQuery : nullptr; }

void GFX_IssueQuery(GfxQuery* query, GfxIssue issue) {
    Device* d = s_device;
    if (!d || !query)
        return;
    if (issue == GFX_ISSUE_BEGIN) {
        // Only one occlusion query can run at a time; a second begin is ignored.
        if (d->activeQuery)
            return;
        // A name from an earlier device generation is replaced by a new one.
        if (!query->gl || query->generation != gfx_DeviceGeneration()) {
            glGenQueries(1, &query->gl);
            query->generation = gfx_DeviceGeneration();
        }
        device_bind_target(*d);
        // The target's sample count is kept so that the result can be reported in pixels.
        query->samples = d->targetSamples;
        query->state = 1;
        d->activeQuery = query;
        glBeginQuery(GL_SAMPLES_PASSED, query->gl);
    } else if (d->activeQuery == query) {
        glEndQuery(GL_SAMPLES_PASSED);
        d->activeQuery = nullptr;
        query->state = 2;
    }
}

GfxResult GFX_GetQueryData(GfxQuery* query, u32* pixels, bool flush) {
    if (!s_device || !query)
        return GFX_ERR_INVALID_CALL;
    // A query never issued, or one from an earlier device, reports 0 pixels; one begun but not
    // ended is an invalid call.
    if (query->state == 0 || query->generation != gfx_DeviceGeneration()) {
        *pixels = 0;
        return GFX_OK;
    }
    if (query->state == 1)
        return GFX_ERR_INVALID_CALL;
    GLuint available = 0;
    glGetQueryObjectuiv(query->gl, GL_QUERY_RESULT_AVAILABLE, &available);
    // When the result is not ready and flush is set, queued commands are sent so that the result
    // can arrive.
    if (!available) {
        if (flush)
            glFlush();
        return GFX_NOT_READY;
    }
    GLuint samples = 0;
    // The result is divided by the sample count, so 400 samples on a 4-sample target give 100
    // pixels.
    glGetQueryObjectuiv(query->gl, GL_QUERY_RESULT, &samples);
    *pixels = samples / std::max(query->samples, 1u);
    return GFX_OK;
}

// The layer's own records and the functions its modules share. Not for the
// layer's users: they include the public headers only.
#pragma once

#include "gfx/buffers.h"
#include "gfx/device.h"
#include "gfx/effect.h"
#include "gfx/texture.h"

#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// OpenGL objects belong to one context: each resource remembers the device
// generation its objects were made in, and names of an older generation are
// dropped, not deleted (their context is gone).
u32 gfx_DeviceGeneration();
// Defines the typed GFX_AddRef and GFX_Release of a resource type.
#define GFX_DEFINE_REFCOUNT(Type)                                                                                      \
    u32 GFX_AddRef(Type* resource) { return GFX_AddRef(static_cast<GfxResource*>(resource)); }                       \
    u32 GFX_Release(Type* resource) { return GFX_Release(static_cast<GfxResource*>(resource)); }

// Deletes an OpenGL object now on the main thread, or queues it for the main
// thread's next present.
enum GfxGLObject : u32 { GFX_GL_TEXTURE, GFX_GL_BUFFER, GFX_GL_RENDERBUFFER, GFX_GL_QUERY, GFX_GL_PROGRAM };
void gfx_DeleteGLObject(GfxGLObject type, GLuint name, u32 generation);
void gfx_RunPendingDeletes();

// A number never handed out before in this process (any thread).
u64 gfx_NextSerial();

// Bytes per pixel of a format (0 for depth formats and file-only formats).
u32 gfx_FormatBytes(GfxFormat format);

struct GfxTexture : GfxResource {
    GfxTexture() : GfxResource(GFX_RESOURCE_TEXTURE) {}
    ~GfxTexture() override;
    GfxTextureType type = GFX_TEXTURE_2D;
    GfxFormat format = GFX_FMT_UNKNOWN;
    GfxPool pool = GFX_POOL_MANAGED;
    u32 usage = 0;
    u32 width = 0, height = 0, levels = 1, faces = 1;
    // CPU copy of every face and level (index face * levels + level); empty
    // in the default pool.
    std::vector<std::vector<u8>> cpu;
    std::vector<GfxSurface*> surfaces; // level surfaces, made on demand
    std::mutex surfaceLock;
    std::atomic<bool> dirty{false};    // the CPU copy changed since the upload
    GLuint gl = 0;
    u32 generation = 0;
    u32 LevelWidth(u32 level) const { return width >> level ? width >> level : 1; }
    u32 LevelHeight(u32 level) const { return height >> level ? height >> level : 1; }
};

enum GfxSurfaceKind : u32 {
    GFX_SURFACE_LEVEL,        // a level (and face) of a texture
    GFX_SURFACE_RENDERTARGET, // stand-alone colour target (a renderbuffer)
    GFX_SURFACE_DEPTHSTENCIL, // stand-alone depth buffer (a renderbuffer)
    GFX_SURFACE_PLAIN,        // system memory
    GFX_SURFACE_BACKBUFFER,   // the device's back buffer
    GFX_SURFACE_AUTODEPTH,    // the back buffer's depth and stencil
};

struct GfxSurface : GfxResource {
    GfxSurface() : GfxResource(GFX_RESOURCE_SURFACE) {}
    ~GfxSurface() override;
    GfxSurfaceKind surfaceKind = GFX_SURFACE_PLAIN;
    GfxTexture* texture = nullptr; // level surfaces: the owner (references go to it)
    u32 face = 0, level = 0;
    GfxFormat format = GFX_FMT_UNKNOWN;
    u32 width = 0, height = 0;
    GfxMultiSample samples = GFX_MULTISAMPLE_NONE;
    std::vector<u8> cpu;           // plain surfaces
    GLuint renderbuffer = 0;
    u32 generation = 0;
};

struct GfxBuffer : GfxResource {
    explicit GfxBuffer(GfxResourceKind k) : GfxResource(k) {}
    ~GfxBuffer() override;
    u32 length = 0, usage = 0;
    GfxPool pool = GFX_POOL_MANAGED;
    std::vector<u8> cpu;
    // Locked ranges not yet uploaded, guarded by lock.
    std::mutex lock;
    u32 lockOffset = 0, lockSize = 0;
    u32 dirtyBegin = 0, dirtyEnd = 0;
    std::atomic<bool> dirty{false};
    GLuint gl = 0;
    u32 generation = 0;
};

struct GfxVertexBuffer : GfxBuffer {
    GfxVertexBuffer() : GfxBuffer(GFX_RESOURCE_VERTEXBUFFER) {}
    u32 fvf = 0;
};

struct GfxIndexBuffer : GfxBuffer {
    GfxIndexBuffer() : GfxBuffer(GFX_RESOURCE_INDEXBUFFER) {}
    GfxIndexFormat format = GFX_INDEX16;
};

constexpr u32 GFX_MAX_ELEMENTS = 16;

struct GfxVertexDeclaration : GfxResource {
    GfxVertexDeclaration() : GfxResource(GFX_RESOURCE_DECLARATION) {}
    // Told apart by this number, not by address: a new declaration may be
    // made where a released one was.
    const u64 serial = gfx_NextSerial();
    GfxVertexElement elements[GFX_MAX_ELEMENTS];
    u32 count = 0;
    bool pretransformed = false; // has POSITIONT (screen vertices)
};

struct GfxQuery : GfxResource {
    GfxQuery() : GfxResource(GFX_RESOURCE_QUERY) {}
    ~GfxQuery() override;
    GLuint gl = 0;
    u32 generation = 0;
    u32 state = 0; // 0 never issued, 1 begun, 2 ended
    u32 samples = 1;
};

// Uploads a texture's CPU copy (creating the OpenGL texture first) when
// needed; main thread. Returns its name.
GLuint gfx_EnsureTexture(GfxTexture* texture);
// The same for a buffer, bound to the target.
GLuint gfx_EnsureBuffer(GfxBuffer* buffer, GLenum target);
GLuint gfx_EnsureRenderbuffer(GfxSurface* surface);
// Attaches a surface to the bound draw framebuffer (null detaches).
void gfx_AttachColor(GfxSurface* surface);
void gfx_AttachDepth(GfxSurface* surface);
// The vertex elements of a flexible format, cached per format (main thread).
GfxVertexDeclaration* gfx_DeclarationForFVF(u32 fvf);

// Programs: the prelude and epilogue around every shader, compiling and
// linking, and the locations of the layer's own uniforms.
enum GfxProgramUniform : u32 {
    GFX_U_CLIPFIX,
    GFX_U_FRAGCOORD,
    GFX_U_WORLDVIEWPROJ,
    GFX_U_WORLDVIEW,
    GFX_U_PRETRANSFORMED,
    GFX_U_SCREENMAP,
    GFX_U_POINTSIZE,
    GFX_U_POINTSCALE,
    GFX_U_POINTSPRITE,
    GFX_U_STAGE0,
    GFX_U_STAGE0ALPHA,
    GFX_U_STAGE1,
    GFX_U_STAGE1ALPHA,
    GFX_U_STAGETEX,
    GFX_U_COUNT
};

// Groups of the layer's uniforms that change together; a program remembers
// which version of each group it holds.
enum GfxUniformGroup : u32 {
    GFX_UG_CLIP,
    GFX_UG_TRANSFORM,
    GFX_UG_SCREEN,
    GFX_UG_POINT,
    GFX_UG_STAGES,
    GFX_UG_COUNT
};

struct GfxProgram {
    GLuint id = 0;
    GLint loc[GFX_U_COUNT] = {};
    u32 seen[GFX_UG_COUNT] = {};
};

enum GfxShaderStage : u32 { GFX_SHADER_VERTEX, GFX_SHADER_FRAGMENT };

struct GfxSourceChunk {
    std::string text;
    int file = 0, line = 1; // where text begins (for #line)
};

// Compiles a shader from the chunks, with the prelude and epilogue. On
// failure returns 0 with the compiler's log.
GLuint gfx_CompileShader(GfxShaderStage stage, const std::vector<GfxSourceChunk>& chunks, std::string* log);
// Links the two shaders into program (and finds the layer's uniforms).
bool gfx_LinkProgram(GLuint vertexShader, GLuint fragmentShader, GfxProgram* program, std::string* log);
// The layer's fixed-function shaders (compiled once per device).
GLuint gfx_FixedVertexShader();
GLuint gfx_FixedFragmentShader();
void gfx_ReleaseFixedShaders();
// A fragment shader with the stage settings as constants: colour operation,
// arguments, alpha operation, arguments of stages 0 and 1; textured flags,
// coordinate sets and cube flags of both.
GLuint gfx_CompileFixedFragmentVariant(const i32 stage0[6], const i32 stage1[6], const i32 textures[6],
                                       bool pointSprite);

// Device hooks of the effects.
void gfx_SetPassProgram(GfxProgram* program); // null: fixed function
void gfx_UseProgram(GLuint id);
bool gfx_InsideEffectPass();

// The device's state blocks, for the effects' save and restore.
struct GfxStateBlock {
    u32 render[GFX_RS_COUNT];
    u32 sampler[GFX_MAX_STAGES][GFX_SAMP_COUNT];
};
void gfx_SaveStates(GfxStateBlock* block, bool samplers);
void gfx_RestoreStates(const GfxStateBlock* block, bool samplers);

// Device readback of a colour surface (a render target, a texture level or
// the back buffer) as 32-bit rows, top row first.
bool gfx_ReadSurface(GfxSurface* surface, const GfxRect& rect, u8* out, u32 pitch);

// Effects: what the parser (effect_parser.cpp) reads from the text, and the
// programs and parameters effect.cpp builds from it.
struct GfxPassProgram;

struct GfxEffectPass {
    std::string name, vertexShader, fragmentShader;
    std::vector<std::pair<u32, u32>> renderStates;
    struct SamplerSetting {
        u32 stage, state, value;
    };
    std::vector<SamplerSetting> samplerStates;
    GfxPassProgram* program = nullptr;
};

struct GfxEffectTechnique {
    std::string name;
    std::vector<GfxEffectPass> passes;
};

struct GfxEffectSampler {
    std::string name;
    u32 stage;
};

// Source text with includes expanded, line by line with where each line
// came from.
struct GfxEffectSourceLine {
    std::string text;
    int file, line;
};

struct GfxEffectSource {
    std::vector<GfxEffectSourceLine> lines;
    std::vector<std::string> files; // file 0 is the effect itself
    std::string text;               // all lines joined
    std::vector<size_t> starts;     // offset of each line in text
};

struct GfxEffectParser {
    GfxEffectSource source;
    size_t pos = 0;
    std::string error;
    std::vector<GfxSourceChunk> shared;
    std::unordered_map<std::string, std::vector<GfxSourceChunk>> vertexShaders, fragmentShaders;
    std::vector<GfxEffectSampler> samplers;
    std::vector<GfxEffectTechnique> techniques;
};

// Expands the #include lines of text (file: its number in source.files).
bool effect_expand(GfxEffectParser& p, const char* text, size_t length, int file, CGfxIncludeHandler* includes,
                   int depth);
// Joins the expanded lines into source.text, remembering where each starts.
void effect_join(GfxEffectSource& source);
// Reads the joined text; false with the message in p.error.
bool effect_parse(GfxEffectParser& p);

// The device record, shared by the device's files (device, render states,
// texture stages, render targets, draw, queries).
//
// Every Set call only records the value; the draw (or clear) compares what
// is recorded with what OpenGL was last given and makes only the calls that
// differ. So repeated or redundant state changes cost a compare, and the
// effects' save and restore is cheap.

// What OpenGL was last given (0xFFFFFFFF: unknown, set on the next draw).
struct GfxApplied {
    u32 depthTest, depthWrite, depthFunc;
    u32 blend, srcBlend, destBlend, blendOp;
    u32 cull, cullFace, frontFace;
    u32 stencil, stencilFunc, stencilRef, stencilMask, stencilWriteMask, stencilFail, stencilZFail, stencilPass;
    u32 colorMask;
    u32 scissor;
    i32 scissorBox[4];
    u32 offset;
    float offsetFactor, offsetUnits;
    u32 multisample;
    i32 viewportBox[4];
    float depthRange[2];
    u32 spriteOrigin;
};

struct GfxSamplerApplied {
    GLint minFilter, magFilter, wrap[3];
    float anisotropy;
};

struct GfxStream {
    GfxVertexBuffer* buffer;
    u32 offset, stride;
};

// The vertex input OpenGL holds: declaration, buffer name, offset, stride
// per stream.
struct GfxInputKey {
    const GfxVertexDeclaration* declaration;
    u64 declarationSerial;
    GLuint buffers[GFX_MAX_STREAMS];
    u32 offsets[GFX_MAX_STREAMS], strides[GFX_MAX_STREAMS];
    bool operator==(const GfxInputKey& o) const {
        return declarationSerial == o.declarationSerial && std::memcmp(buffers, o.buffers, sizeof buffers) == 0 &&
               std::memcmp(offsets, o.offsets, sizeof offsets) == 0 &&
               std::memcmp(strides, o.strides, sizeof strides) == 0;
    }
};

struct SDL_Window;
typedef void* SDL_GLContext; // as SDL declares it

struct GfxDevice {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool ownsContext = false;
    GfxCaps caps{};
    GfxPresentParams params;
    // Where the back buffer lives: 0 for the window's own framebuffer; a
    // host's framebuffer; or, for a window that has taken another size than
    // the back buffer's, the device's window framebuffer below.
    GLuint hostFramebuffer = 0;
    GfxSurface backBuffer, autoDepth;
    GLuint windowFbo = 0, windowColor = 0, windowDepth = 0;
    u32 windowBufferWidth = 0, windowBufferHeight = 0;

    u32 rs[GFX_RS_COUNT] = {};
    u32 samp[GFX_MAX_STAGES][GFX_SAMP_COUNT] = {};
    u32 tss[GFX_MAX_STAGES][GFX_TSS_COUNT] = {};
    bool samplerDirty[GFX_MAX_STAGES] = {};
    GfxTexture* textures[GFX_MAX_STAGES] = {};
    GfxMatrix transforms[GFX_TS_COUNT] = {};
    GfxSurface* target = nullptr;
    GfxSurface* depth = nullptr;
    GfxViewport viewport{};
    GfxRect scissor{};
    bool targetDirty = true;
    bool flip = false, hasDepth = false, hasStencil = false;
    // The depth surface set cannot serve the render target (see
    // device_bind_target): draws that test depth or stencil and clears of
    // them fail instead of running without it.
    bool depthUnpaired = false;
    u32 depthBits = 24;
    u32 targetHeight = 0, targetSamples = 1;

    GfxVertexDeclaration* declaration = nullptr; // set by SetVertexDeclaration (referenced)
    u32 fvf = 0;
    bool useFvf = false;
    GfxStream streams[GFX_MAX_STREAMS] = {};
    GfxIndexBuffer* indices = nullptr;
    GLuint appliedIndices = 0;

    GLuint vao = 0, targetFbo = 0, readFbo = 0, drawFbo = 0, resolveFbo = 0, resolveBuffer = 0;
    u32 resolveWidth = 0, resolveHeight = 0;
    GfxFormat resolveFormat = GFX_FMT_UNKNOWN;
    GLuint samplers[GFX_MAX_STAGES] = {};
    GLuint ring = 0;
    u32 ringSize = 0, ringPos = 0;
    GfxProgram fixedProgram; // stage settings as uniforms
    // Programs with the stage settings as constants, per combination.
    std::unordered_map<u64, std::unique_ptr<GfxProgram>> fixedVariants;
    GfxProgram* fixedCurrent = nullptr;
    u32 fixedStamps[2] = {};
    GfxProgram* passProgram = nullptr;
    GLuint boundProgram = 0;
    GfxQuery* activeQuery = nullptr;

    GfxApplied applied{};
    GfxSamplerApplied samplerApplied[GFX_MAX_STAGES] = {};
    GLuint boundTextures[GFX_MAX_STAGES] = {};
    GLenum boundTargets[GFX_MAX_STAGES] = {};
    GfxInputKey appliedInput{};
    u32 enabledAttributes = 0;

    u32 stamp[GFX_UG_COUNT] = {};
    bool pretransformed = false;
    GfxStats stats{};
};

extern GfxDevice* gfx_device; // null without a device

// device.cpp: marks a group of the layer's uniforms changed for every program.
void device_touch(GfxUniformGroup group);
void device_back_buffer_size(GfxDevice& d);
// window_back_buffer.cpp: for a windowed device whose back buffer keeps its
// size, the back buffer goes into the device's window framebuffer while the
// window's drawable has another size, and back into the window once it has
// the same; presenting stretches the window framebuffer over the window.
void device_place_back_buffer(GfxDevice& d);
void device_stretch_to_window(GfxDevice& d);
void device_release_window_buffer(GfxDevice& d);

inline float device_float(u32 bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

inline u32 device_bits(float value) {
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// render_targets.cpp
void device_set_target(GfxDevice& d, GfxSurface* surface);
void device_bind_target(GfxDevice& d);
// Whether a draw may run with the current targets and states: false when it
// would test depth or stencil against a depth surface that cannot be paired
// with the render target.
bool device_depth_usable(const GfxDevice& d);
void device_gl_box(const GfxDevice& d, i32 x, i32 y, i32 width, i32 height, i32 box[4]);
// render_states.cpp
void device_apply_viewport(GfxDevice& d);
void device_apply_states(GfxDevice& d);
void device_apply_textures(GfxDevice& d);
// texture_stages.cpp
void device_apply_uniforms(GfxDevice& d, GfxProgram* p);
GfxProgram* device_fixed_program(GfxDevice& d);

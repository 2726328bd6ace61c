// The device: one OpenGL context driven like a Direct3D 9 style device. It
// holds render states, sampler states and texture-stage states (all cached:
// setting a value the device already holds costs a compare), the bound
// textures, render target, depth surface, viewport, scissor and transforms,
// the vertex input (stream sources, index buffer, vertex format or
// declaration), and draws, clears and presents. Occlusion queries live here
// too.
//
// Drawing without an effect pass uses the layer's fixed-function shaders:
// transformed (XYZ) or pre-transformed (XYZRHW) vertices, a diffuse colour
// (white when the vertex has none), texture stages 0 and 1 with the colour
// and alpha operations below (a stage without a texture reads opaque white;
// a cube texture is sampled in the direction its coordinate set gives,
// declared FLOAT3), point sprites with distance scaling. Lighting is always
// off.
//
// All calls here run on the main thread (see types.h); they do nothing, or
// return false / null, without a device.
#pragma once

#include "gfx/matrix.h"
#include "gfx/types.h"

#include <vector>

struct GfxTexture;
struct GfxSurface;
struct GfxVertexBuffer;
struct GfxIndexBuffer;
struct GfxVertexDeclaration;

// Render states. Values are the enums below, 0/1 for switches, or float bits
// (GFX_SetRenderStateFloat) where noted.
enum GfxRenderState : u32 {
    GFX_RS_ZENABLE,             // default 1
    GFX_RS_ZWRITEENABLE,        // default 1
    GFX_RS_ZFUNC,               // GfxCompare, default LESSEQUAL
    GFX_RS_ALPHABLENDENABLE,    // default 0
    GFX_RS_SRCBLEND,            // GfxBlend, default ONE
    GFX_RS_DESTBLEND,           // GfxBlend, default ZERO
    GFX_RS_BLENDOP,             // GfxBlendOp, default ADD
    GFX_RS_CULLMODE,            // GfxCull, default CCW
    GFX_RS_STENCILENABLE,       // default 0
    GFX_RS_STENCILFUNC,         // GfxCompare, default ALWAYS
    GFX_RS_STENCILREF,          // default 0
    GFX_RS_STENCILMASK,         // default 0xFFFFFFFF
    GFX_RS_STENCILWRITEMASK,    // default 0xFFFFFFFF
    GFX_RS_STENCILFAIL,         // GfxStencilOp, default KEEP
    GFX_RS_STENCILZFAIL,        // GfxStencilOp, default KEEP
    GFX_RS_STENCILPASS,         // GfxStencilOp, default KEEP
    GFX_RS_COLORWRITEENABLE,    // GFX_COLORWRITE_* bits, default all four
    GFX_RS_SCISSORTESTENABLE,   // default 0
    GFX_RS_DEPTHBIAS,           // float bits: added to depth (in 0..1 units, any depth format), default 0
    GFX_RS_SLOPESCALEDEPTHBIAS, // float bits, default 0
    GFX_RS_MULTISAMPLEANTIALIAS,// default 1
    GFX_RS_LIGHTING,            // accepted and kept; lighting is always off
    GFX_RS_POINTSPRITEENABLE,   // default 0: points take texture coordinates from the vertex
    GFX_RS_POINTSCALEENABLE,    // default 0: point size in pixels
    GFX_RS_POINTSIZE,           // float bits, default 1
    GFX_RS_POINTSIZE_MIN,       // float bits, default 1
    GFX_RS_POINTSIZE_MAX,       // float bits, default 64
    GFX_RS_POINTSCALE_A,        // float bits, default 1
    GFX_RS_POINTSCALE_B,        // float bits, default 0
    GFX_RS_POINTSCALE_C,        // float bits, default 0
    GFX_RS_COUNT
};

enum GfxCompare : u32 {
    GFX_CMP_NEVER = 1,
    GFX_CMP_LESS,
    GFX_CMP_EQUAL,
    GFX_CMP_LESSEQUAL,
    GFX_CMP_GREATER,
    GFX_CMP_NOTEQUAL,
    GFX_CMP_GREATEREQUAL,
    GFX_CMP_ALWAYS,
};

enum GfxBlend : u32 {
    GFX_BLEND_ZERO = 1,
    GFX_BLEND_ONE,
    GFX_BLEND_SRCCOLOR,
    GFX_BLEND_INVSRCCOLOR,
    GFX_BLEND_SRCALPHA,
    GFX_BLEND_INVSRCALPHA,
    GFX_BLEND_DESTALPHA,
    GFX_BLEND_INVDESTALPHA,
    GFX_BLEND_DESTCOLOR,
    GFX_BLEND_INVDESTCOLOR,
};

enum GfxBlendOp : u32 {
    GFX_BLENDOP_ADD = 1,
    GFX_BLENDOP_SUBTRACT,
    GFX_BLENDOP_REVSUBTRACT,
    GFX_BLENDOP_MIN,
    GFX_BLENDOP_MAX,
};

// Which winding is culled, as the triangle appears on the final picture.
enum GfxCull : u32 {
    GFX_CULL_NONE = 1,
    GFX_CULL_CW,
    GFX_CULL_CCW,
};

enum GfxStencilOp : u32 {
    GFX_STENCILOP_KEEP = 1,
    GFX_STENCILOP_ZERO,
    GFX_STENCILOP_REPLACE,
    GFX_STENCILOP_INCRSAT,
    GFX_STENCILOP_DECRSAT,
    GFX_STENCILOP_INVERT,
    GFX_STENCILOP_INCR,
    GFX_STENCILOP_DECR,
};

enum GfxColorWrite : u32 {
    GFX_COLORWRITE_RED = 1,
    GFX_COLORWRITE_GREEN = 2,
    GFX_COLORWRITE_BLUE = 4,
    GFX_COLORWRITE_ALPHA = 8,
    GFX_COLORWRITE_ALL = 15,
};

// Sampler states, one set per stage (0-7).
enum GfxSamplerState : u32 {
    GFX_SAMP_ADDRESSU,      // GfxAddress, default WRAP
    GFX_SAMP_ADDRESSV,
    GFX_SAMP_ADDRESSW,
    GFX_SAMP_MAGFILTER,     // GfxFilter, default POINT
    GFX_SAMP_MINFILTER,     // default POINT
    GFX_SAMP_MIPFILTER,     // default NONE
    GFX_SAMP_MAXANISOTROPY, // default 1
    GFX_SAMP_COUNT
};

enum GfxAddress : u32 {
    GFX_ADDRESS_WRAP = 1,
    GFX_ADDRESS_MIRROR,
    GFX_ADDRESS_CLAMP,
    GFX_ADDRESS_BORDER, // black transparent border
};

enum GfxFilter : u32 {
    GFX_FILTER_NONE = 0,
    GFX_FILTER_POINT,
    GFX_FILTER_LINEAR,
    GFX_FILTER_ANISOTROPIC,
};

// Texture-stage states of the fixed-function drawing (stages 0 and 1 are
// evaluated; the states of all eight stages are kept).
enum GfxTextureStageState : u32 {
    GFX_TSS_COLOROP,       // GfxTextureOp; stage 0 MODULATE, others DISABLE
    GFX_TSS_COLORARG1,     // GfxTextureArg, default TEXTURE
    GFX_TSS_COLORARG2,     // default CURRENT
    GFX_TSS_ALPHAOP,       // stage 0 SELECTARG1, others DISABLE
    GFX_TSS_ALPHAARG1,     // default TEXTURE
    GFX_TSS_ALPHAARG2,     // default CURRENT
    GFX_TSS_TEXCOORDINDEX, // which texture coordinate set; default the stage number
    GFX_TSS_COUNT
};

enum GfxTextureOp : u32 {
    GFX_TOP_DISABLE = 1, // this stage and the following ones are off
    GFX_TOP_SELECTARG1,
    GFX_TOP_SELECTARG2,
    GFX_TOP_MODULATE,
    GFX_TOP_MODULATE2X,
    GFX_TOP_MODULATE4X,
    GFX_TOP_ADD,
};

enum GfxTextureArg : u32 {
    GFX_TA_DIFFUSE = 0,
    GFX_TA_CURRENT = 1, // the previous stage's result; the diffuse colour at stage 0
    GFX_TA_TEXTURE = 2,
};

enum GfxTransformState : u32 {
    GFX_TS_WORLD,
    GFX_TS_VIEW,
    GFX_TS_PROJECTION,
    GFX_TS_COUNT
};

enum GfxPrimitiveType : u32 {
    GFX_PT_POINTLIST = 1,
    GFX_PT_LINELIST,
    GFX_PT_LINESTRIP,
    GFX_PT_TRIANGLELIST,
    GFX_PT_TRIANGLESTRIP,
    GFX_PT_TRIANGLEFAN,
};

enum GfxClearFlags : u32 {
    GFX_CLEAR_TARGET = 1,
    GFX_CLEAR_ZBUFFER = 2,
    GFX_CLEAR_STENCIL = 4,
};

constexpr u32 GFX_MAX_STAGES = 8;
constexpr u32 GFX_MAX_STREAMS = 4;

// What the device is created or reset with.
struct GfxPresentParams {
    // Back buffer size; 0 takes the window's drawable size. Windowed, a size
    // of its own is kept when the window takes another, and presenting
    // stretches the back buffer over the window.
    u32 width = 0, height = 0;
    bool vsync = true;
    bool fullscreen = false;   // the window's full-screen state (SDL), at width x height
};

struct GfxCaps {
    u32 maxAnisotropy;     // 1 without anisotropic filtering
    u32 maxSamples;        // highest multisample count of render targets
    u32 maxTextureSize;
    bool clipControl;      // depth maps through glClipControl (else the shader remap)
    char adapterDescription[128];
};

// Counters of what reached OpenGL, for tests and profiling.
struct GfxStats {
    u32 drawCalls;
    u32 stateChanges; // OpenGL state calls made to apply render, sampler and stage states
    u32 textureBinds;
    u32 programBinds;
    u32 anisotropicDraws; // draws that sample a texture with an anisotropic minifying filter
};

// Sets the SDL OpenGL attributes the device needs (3.3 core, depth 24,
// stencil 8, double buffer). Call after SDL_Init and before creating the
// window that GFX_CreateDevice gets.
void GFX_SetWindowAttributes();

// Creates the device with a new OpenGL context on an SDL window made with
// SDL_WINDOW_OPENGL (passed as void* to keep SDL out of this header). The
// calling thread becomes the main thread. On failure returns false with the
// reason in error.
bool GFX_CreateDevice(void* sdlWindow, const GfxPresentParams& params, char* error, size_t errorCapacity);
// Creates the device on the OpenGL context current on this thread (a host
// such as a Qt OpenGL widget owns it); the back buffer is the framebuffer
// named by GFX_SetHostFramebuffer (0 until then).
bool GFX_CreateDeviceOnCurrentContext(const GfxPresentParams& params, char* error, size_t errorCapacity);
// Where the back buffer lives for a host-owned context: its framebuffer name
// and size. Call whenever the host's framebuffer changes.
void GFX_SetHostFramebuffer(u32 framebuffer, u32 width, u32 height);
// Releases the device's own objects and the context it created; resources
// still alive become CPU-only again.
void GFX_DestroyDevice();
bool GFX_HasDevice();
bool GFX_IsMainThread();
// Applies new present parameters (back buffer size, vsync, full screen).
// Resources survive; there is no lost device.
bool GFX_ResetDevice(const GfxPresentParams& params);
const GfxCaps& GFX_GetCaps();
// Whether render targets and depth surfaces of the format can have that many
// samples.
bool GFX_CheckMultiSampleType(GfxFormat format, GfxMultiSample samples);

// Shows the back buffer (nothing for a host-owned context), stretched over
// the window where the window has another size than a windowed back buffer
// of a size of its own, and deletes the OpenGL objects of resources released
// on other threads.
bool GFX_Present();
// A point of the device's window (in the window's coordinates, as its mouse
// events give them) turned into the back buffer's pixel that the window
// shows there: the same point unless presenting stretches the back buffer.
void GFX_WindowToBackBuffer(i32* x, i32* y);
// Kept for the renderer's frame structure; drawing needs neither.
void GFX_BeginScene();
void GFX_EndScene();

GfxStats GFX_GetStats();
void GFX_ResetStats();
// The filter stage 0 gives one draw: minification, magnification and mip
// filter, and the degree of anisotropy (1 unless it minifies
// anisotropically).
struct GfxDrawFilter {
    u32 min, mag, mip, degree;
    bool operator==(const GfxDrawFilter&) const = default;
};
// Appends the stage-0 filter of every draw to draws, once its states are
// applied (a test's look at what each draw samples with); with a section,
// only of the draws made while that profile section is open. Null stops.
void GFX_RecordDrawFilters(std::vector<GfxDrawFilter>* draws, const char* section = nullptr);

// States
void GFX_SetRenderState(GfxRenderState state, u32 value);
void GFX_SetRenderStateFloat(GfxRenderState state, float value);
u32 GFX_GetRenderState(GfxRenderState state);
void GFX_SetSamplerState(u32 stage, GfxSamplerState state, u32 value);
u32 GFX_GetSamplerState(u32 stage, GfxSamplerState state);
void GFX_SetTextureStageState(u32 stage, GfxTextureStageState state, u32 value);
u32 GFX_GetTextureStageState(u32 stage, GfxTextureStageState state);
// The render, sampler and texture-stage states together, as a drawing step
// found them or left them.
struct GfxDeviceStates {
    u32 rs[GFX_RS_COUNT];
    u32 samp[GFX_MAX_STAGES][GFX_SAMP_COUNT];
    u32 tss[GFX_MAX_STAGES][GFX_TSS_COUNT];
};
void GFX_GetDeviceStates(GfxDeviceStates* states);
void GFX_SetDeviceStates(const GfxDeviceStates& states);
// Names the first state in which found differs from expected, with both
// values ("stage 0 AlphaOp is SelectArg1, not Modulate"); false when they
// agree.
bool GFX_DescribeStateDifference(const GfxDeviceStates& found, const GfxDeviceStates& expected, char* text,
                                 size_t capacity);
// The texture (2D or cube) a stage samples; null for none. The device holds
// a reference while it is bound.
void GFX_SetTexture(u32 stage, GfxTexture* texture);
GfxTexture* GFX_GetTexture(u32 stage);
void GFX_SetTransform(GfxTransformState state, const GfxMatrix* matrix);
void GFX_GetTransform(GfxTransformState state, GfxMatrix* matrix);
// Kept for callers that set one; lighting is off, so it is not used.
struct GfxMaterial {
    GfxVector4 diffuse, ambient, specular, emissive;
    float power;
};
void GFX_SetMaterial(const GfxMaterial* material);

// Render targets. Setting render target 0 also sets the viewport to the
// whole target. The back buffer and the automatic depth surface come from
// the device; other surfaces from texture.h. With no depth surface, depth
// and stencil tests are off. A depth surface serves a target when both are
// the device's own (the back buffer and its depth), or when an off-screen
// target has a depth surface of texture.h at least as large and with the
// same sample count (OpenGL cannot pair the device's depth with another
// target, nor another depth with the back buffer). Otherwise draws that
// test depth or stencil, and clears of depth or stencil, fail and draw
// nothing; draws that test neither run.
bool GFX_SetRenderTarget(u32 index, GfxSurface* surface);
// The surface with a new reference (release it), or null.
GfxSurface* GFX_GetRenderTarget(u32 index);
void GFX_SetDepthStencilSurface(GfxSurface* surface);
GfxSurface* GFX_GetDepthStencilSurface();
// Whether the depth surface serves render target 0 as said above (true
// without one).
bool GFX_DepthServesTarget();
GfxSurface* GFX_GetBackBuffer();
void GFX_SetViewport(const GfxViewport* viewport);
void GFX_GetViewport(GfxViewport* viewport);
void GFX_SetScissorRect(const GfxRect* rect);
void GFX_GetScissorRect(GfxRect* rect);

// Clears the listed rectangles (all of the viewport when count is 0) of the
// current targets, clipped to the viewport. Write masks do not apply: the
// target, depth or stencil named by flags is cleared whatever the colour,
// depth or stencil write states say. False, clearing nothing, when flags
// name depth or stencil and the depth surface cannot serve the target.
bool GFX_Clear(u32 count, const GfxRect* rects, u32 flags, u32 color, float z, u32 stencil);

// Copies a rectangle between surfaces (null rectangles: whole surfaces),
// stretching with the filter (POINT or LINEAR). A multisampled source is
// resolved first; when the sizes differ it takes two blits (resolve, then
// scale) through a scratch target of the source's size.
bool GFX_StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* dest, const GfxRect* destRect,
                     GfxFilter filter);
// Reads a render target (or the back buffer) into a system-memory surface
// of the same size and format.
bool GFX_GetRenderTargetData(GfxSurface* renderTarget, GfxSurface* dest);

// Vertex input. Formats use the flexible vertex format bits of buffers.h
// (GFX_FVF_*); SetFVF and SetVertexDeclaration replace each other.
void GFX_SetFVF(u32 fvf);
void GFX_SetVertexDeclaration(GfxVertexDeclaration* declaration);
void GFX_SetStreamSource(u32 stream, GfxVertexBuffer* buffer, u32 offset, u32 stride);
void GFX_SetIndices(GfxIndexBuffer* buffer);

// Draws. Counts are primitives. False without a device, without a vertex
// format, when a buffer is missing or too small, or when the draw tests
// depth or stencil against a depth surface that cannot serve the target.
bool GFX_DrawPrimitive(GfxPrimitiveType type, u32 startVertex, u32 primitiveCount);
bool GFX_DrawIndexedPrimitive(GfxPrimitiveType type, i32 baseVertex, u32 minIndex, u32 vertexCount, u32 startIndex,
                              u32 primitiveCount);
// Vertices from memory, copied into a stream buffer of the device. Resets
// stream 0 to none, as a draw from memory does.
bool GFX_DrawPrimitiveUP(GfxPrimitiveType type, u32 primitiveCount, const void* vertices, u32 stride);

// Occlusion queries count the pixels that pass the depth and stencil tests
// between Begin and End (samples divided by the target's sample count).
struct GfxQuery;
enum GfxQueryType : u32 {
    GFX_QUERY_OCCLUSION = 9,
};
enum GfxIssue : u32 {
    GFX_ISSUE_END = 1,
    GFX_ISSUE_BEGIN = 2,
};
// Any thread; the OpenGL query is made at its first Begin.
GfxQuery* GFX_CreateQuery(GfxQueryType type);
// One query counts at a time: Begin while a query is active (this one or
// another) and End of a query that is not active do nothing and answer
// GFX_ERR_INVALID_CALL. The device holds a reference to the active query.
GfxResult GFX_IssueQuery(GfxQuery* query, GfxIssue issue);
// GFX_OK with the count, or GFX_NOT_READY (flush: also flush the commands so
// that the answer comes). A query never issued answers GFX_OK with 0.
GfxResult GFX_GetQueryData(GfxQuery* query, u32* pixels, bool flush);
// Blocks until the device has carried out every command given so far, so
// that a query ended before answers at once. The caller sleeps meanwhile
// instead of taking the processor that a software rasteriser's threads need.
void GFX_Finish();

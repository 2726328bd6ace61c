// The graphics layer's shared vocabulary: result codes, formats, pools and
// usages, rectangles and the resource base with its reference count.
//
// The layer stands where the renderer expects a Direct3D 9 style device and
// its utility library, over OpenGL 3.3 core (through libepoxy), with SDL2
// providing the context. Its conventions, fixed once for every module:
//
// Threads. Resources (textures, cube textures, surfaces, vertex and index
//   buffers, vertex declarations, queries) may be created, locked, filled and
//   released on any thread. Creation never touches OpenGL: a resource keeps
//   its data on the CPU and the main thread (the one that created the device)
//   creates and uploads the OpenGL object before the resource's first use.
//   Releasing the last reference off the main thread queues the OpenGL name;
//   the main thread deletes it at its next present. Everything else (drawing,
//   state, render targets, clears, present, reading back, effects, which
//   compile their GLSL when created) runs on the main thread only. Hand a
//   resource made on another thread to the main thread through your own
//   synchronisation (a join, a mutex or an atomic flag), as with any data.
//
// Depth. Matrices are Direct3D's: left-handed, row vectors, clip-space z in
//   [0, 1]. All maths and tests keep them. At draw time the layer maps to
//   OpenGL with glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE) where the driver
//   has it; otherwise the vertex stage rewrites z as 2z - w, so depth values
//   land the same either way. Viewport minimum and maximum depth map onto
//   glDepthRange. The depth bias render state is in those [0, 1] units
//   whatever the depth surface's format: the layer scales it by the 16 or 24
//   bits of the depth surface bound.
//
// Origin. Every picture the layer holds in memory keeps Direct3D's order:
//   row 0 is the top row. Image files upload top row first, and drawing into
//   a texture or an off-screen surface flips clip-space y, so the top of what
//   is drawn lands in row 0 as well. Hence texture coordinate v = 0 is the
//   top for loaded and rendered textures alike, locks and read-backs see top
//   rows first, and blits between off-screen surfaces need no flip. Only the
//   back buffer (the window, or the host's framebuffer) is drawn unflipped;
//   reading it back flips the rows. Because the flip mirrors the picture,
//   the front-face winding is inverted for off-screen targets, so that on
//   every target, and with culling off as well, front faces are Direct3D's:
//   clockwise as seen on the final picture (gl_FrontFacing is true for
//   them), and the cull modes name the winding culled as seen there.
//   Viewport and scissor rectangles are top-left based.
//
// Pixel centres. Pre-transformed (XYZRHW) vertices keep Direct3D's
//   convention that pixel centres lie on integer coordinates: the layer adds
//   half a pixel before mapping them, so a quad whose edges are shifted by
//   -0.5 covers whole pixels and samples texel centres, as the screen drawing
//   expects. In fragment shaders gl_FragCoord counts from the target's
//   top-left corner on the back buffer and off-screen targets alike (the
//   layer's own copy, see effect.h), with OpenGL's pixel centres at
//   half-integers: the top-left pixel is (0.5, 0.5), where Direct3D's VPOS
//   says (0, 0); VPOS is gl_FragCoord.xy - 0.5. Its z and w are OpenGL's.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

using u8 = uint8_t;
using u16 = uint16_t;
using u32 = uint32_t;
using i32 = int32_t;
using u64 = uint64_t;
using i64 = int64_t;

// Results of the calls whose failures callers tell apart.
enum GfxResult : i32 {
    GFX_OK = 0,
    GFX_NOT_READY = 1,          // a query without its answer yet
    GFX_ERR_INVALID_CALL = -1,
    GFX_ERR_INVALID_DATA = -2,  // an image or effect that cannot be read
    GFX_ERR_OUT_OF_MEMORY = -3,
    GFX_ERR_NOT_AVAILABLE = -4, // a format or feature the device lacks
    GFX_ERR_NO_DEVICE = -5,
};

// Pixel formats. Colour formats store 32-bit pixels as the bytes blue, green,
// red, alpha (the little-endian ARGB word), so a lock sees alpha as the fourth
// byte of each pixel.
enum GfxFormat : u32 {
    GFX_FMT_UNKNOWN = 0,
    GFX_FMT_A8R8G8B8,
    GFX_FMT_X8R8G8B8,   // alpha byte ignored: sampled as 1
    GFX_FMT_R32F,       // one float per pixel; sampled as (r, 1, 1, 1)
    GFX_FMT_D24S8,
    GFX_FMT_D24X8,
    GFX_FMT_D16,
    // Formats of image files only (GfxImageInfo::fileFormat): textures made
    // from such files hold A8R8G8B8 or X8R8G8B8.
    GFX_FMT_R8G8B8,
    GFX_FMT_R5G6B5,
    GFX_FMT_X1R5G5B5,
    GFX_FMT_A1R5G5B5,
    GFX_FMT_A4R4G4B4,
    GFX_FMT_L8,
    GFX_FMT_A8L8,
    GFX_FMT_P8,
};

enum GfxPool : u32 {
    GFX_POOL_DEFAULT = 0,   // device memory only (render targets)
    GFX_POOL_MANAGED,       // CPU copy plus device copy, uploaded when changed
    GFX_POOL_SYSTEMMEM,     // CPU only (read-back and staging)
};

enum GfxUsage : u32 {
    GFX_USAGE_RENDERTARGET = 0x1,
    GFX_USAGE_DEPTHSTENCIL = 0x2,
    GFX_USAGE_WRITEONLY = 0x8,
    GFX_USAGE_DYNAMIC = 0x200,
};

enum GfxLockFlags : u32 {
    GFX_LOCK_READONLY = 0x10,
    GFX_LOCK_NOOVERWRITE = 0x1000,
    GFX_LOCK_DISCARD = 0x2000,
};

enum GfxMultiSample : u32 {
    GFX_MULTISAMPLE_NONE = 0,
    GFX_MULTISAMPLE_2 = 2,
    GFX_MULTISAMPLE_4 = 4,
    GFX_MULTISAMPLE_8 = 8,
    GFX_MULTISAMPLE_16 = 16,
};

// Integer rectangle, right and bottom exclusive.
struct GfxRect {
    i32 left, top, right, bottom;
};

// Colours are 32-bit ARGB words (alpha in the top byte).
constexpr u32 GFX_ColorArgb(u32 a, u32 r, u32 g, u32 b) {
    return ((a & 0xff) << 24) | ((r & 0xff) << 16) | ((g & 0xff) << 8) | (b & 0xff);
}

// Every resource of the layer starts with this base: a reference count that
// GFX_AddRef and GFX_Release change from any thread.
enum GfxResourceKind : u32 {
    GFX_RESOURCE_TEXTURE,
    GFX_RESOURCE_SURFACE,
    GFX_RESOURCE_VERTEXBUFFER,
    GFX_RESOURCE_INDEXBUFFER,
    GFX_RESOURCE_DECLARATION,
    GFX_RESOURCE_QUERY,
    GFX_RESOURCE_EFFECT,
    GFX_RESOURCE_RENDERTOSURFACE,
    GFX_RESOURCE_MESH,
    GFX_RESOURCE_SKININFO,
    GFX_RESOURCE_BONECOMBINATIONS,
    GFX_RESOURCE_ANIMATIONSET,
    GFX_RESOURCE_ANIMATIONCONTROLLER,
};

struct GfxResource {
    explicit GfxResource(GfxResourceKind k) : kind(k) {}
    GfxResource(const GfxResource&) = delete;
    GfxResource& operator=(const GfxResource&) = delete;
    virtual ~GfxResource() = default;
    const GfxResourceKind kind;
    std::atomic<i32> refs{1};
};

// Adds a reference; returns the new count.
u32 GFX_AddRef(GfxResource* resource);
// Drops a reference (nothing for null); the resource is destroyed at zero.
// Returns the new count.
u32 GFX_Release(GfxResource* resource);

// The same for each resource type, whose definition users do not see.
struct GfxTexture;
struct GfxSurface;
struct GfxVertexBuffer;
struct GfxIndexBuffer;
struct GfxVertexDeclaration;
struct GfxQuery;
struct GfxEffect;
struct GfxRenderToSurface;
#define GFX_DECLARE_REFCOUNT(Type)                                                                                     \
    u32 GFX_AddRef(Type* resource);                                                                                    \
    u32 GFX_Release(Type* resource);
GFX_DECLARE_REFCOUNT(GfxTexture)
GFX_DECLARE_REFCOUNT(GfxSurface)
GFX_DECLARE_REFCOUNT(GfxVertexBuffer)
GFX_DECLARE_REFCOUNT(GfxIndexBuffer)
GFX_DECLARE_REFCOUNT(GfxVertexDeclaration)
GFX_DECLARE_REFCOUNT(GfxQuery)
GFX_DECLARE_REFCOUNT(GfxEffect)
GFX_DECLARE_REFCOUNT(GfxRenderToSurface)
#undef GFX_DECLARE_REFCOUNT
// Releases the resource and clears the pointer, if it is set.
template <typename T> inline void GFX_SafeRelease(T*& resource) {
    if (resource) {
        GFX_Release(resource);
        resource = nullptr;
    }
}

// Vertex and index buffers, flexible vertex formats and vertex declarations.
//
// Every buffer keeps a CPU copy: a lock returns a pointer into it, on any
// thread, and the locked range is uploaded before the buffer's next draw on
// the main thread. DISCARD and NOOVERWRITE are accepted (the CPU copy makes
// both safe).
//
// Vertex elements reach GLSL at fixed attribute locations, by usage:
// POSITION and POSITIONT 0, BLENDWEIGHT 1, BLENDINDICES 2, NORMAL 3, COLOR
// 4 (index 0) and 5 (index 1), TEXCOORD n at 6 + n (n < 8), TANGENT 14,
// BINORMAL 15. Effect shaders declare them with these names from the
// prelude, e.g. `layout(location = GFX_ATTR_TEXCOORD1) in vec2 lightmapUv;`.
// A COLOR element is the 32-bit ARGB word, seen in GLSL as (r, g, b, a) from
// 0 to 1; UBYTE4 arrives as four floats 0-255.
#pragma once

#include "gfx/types.h"

// Flexible vertex format bits; the fields follow each other in this order.
enum GfxFvf : u32 {
    GFX_FVF_XYZ = 0x002,    // position, 3 floats
    GFX_FVF_XYZRHW = 0x004, // pre-transformed screen x, y, z, rhw
    GFX_FVF_NORMAL = 0x010, // 3 floats
    GFX_FVF_PSIZE = 0x020,  // 1 float
    GFX_FVF_DIFFUSE = 0x040,// ARGB word
    GFX_FVF_SPECULAR = 0x080,
    GFX_FVF_TEX1 = 0x100,   // texture coordinate sets of 2 floats each
    GFX_FVF_TEX2 = 0x200,
    GFX_FVF_TEX3 = 0x300,
    GFX_FVF_TEX4 = 0x400,
};
constexpr u32 GFX_FVF_TEXCOUNT_MASK = 0xf00;
constexpr u32 GFX_FVF_TEXCOUNT_SHIFT = 8;

// Bytes per vertex of a flexible format.
u32 GFX_GetFVFVertexSize(u32 fvf);

enum GfxDeclType : u8 {
    GFX_DECLTYPE_FLOAT1,
    GFX_DECLTYPE_FLOAT2,
    GFX_DECLTYPE_FLOAT3,
    GFX_DECLTYPE_FLOAT4,
    GFX_DECLTYPE_COLOR,   // ARGB word
    GFX_DECLTYPE_UBYTE4,
    GFX_DECLTYPE_UBYTE4N,
    GFX_DECLTYPE_SHORT2,
    GFX_DECLTYPE_SHORT4,
};

enum GfxDeclUsage : u8 {
    GFX_DECLUSAGE_POSITION,
    GFX_DECLUSAGE_BLENDWEIGHT,
    GFX_DECLUSAGE_BLENDINDICES,
    GFX_DECLUSAGE_NORMAL,
    GFX_DECLUSAGE_PSIZE,
    GFX_DECLUSAGE_TEXCOORD,
    GFX_DECLUSAGE_TANGENT,
    GFX_DECLUSAGE_BINORMAL,
    GFX_DECLUSAGE_POSITIONT,
    GFX_DECLUSAGE_COLOR,
};

struct GfxVertexElement {
    u16 stream;
    u16 offset;
    GfxDeclType type;
    GfxDeclUsage usage;
    u8 usageIndex;
};

struct GfxVertexBuffer;
struct GfxIndexBuffer;
struct GfxVertexDeclaration;

enum GfxIndexFormat : u32 {
    GFX_INDEX16 = 16,
    GFX_INDEX32 = 32,
};

// Any thread. Null for a zero length.
GfxVertexBuffer* GFX_CreateVertexBuffer(u32 length, u32 usage, u32 fvf, GfxPool pool);
GfxIndexBuffer* GFX_CreateIndexBuffer(u32 length, u32 usage, GfxIndexFormat format, GfxPool pool);
// offset and size 0 lock the whole buffer. Null when the range is outside it.
void* GFX_LockVertexBuffer(GfxVertexBuffer* buffer, u32 offset, u32 size, u32 flags);
bool GFX_UnlockVertexBuffer(GfxVertexBuffer* buffer);
void* GFX_LockIndexBuffer(GfxIndexBuffer* buffer, u32 offset, u32 size, u32 flags);
bool GFX_UnlockIndexBuffer(GfxIndexBuffer* buffer);
u32 GFX_GetVertexBufferLength(const GfxVertexBuffer* buffer);
u32 GFX_GetVertexBufferFVF(const GfxVertexBuffer* buffer);
u32 GFX_GetIndexBufferLength(const GfxIndexBuffer* buffer);
GfxIndexFormat GFX_GetIndexBufferFormat(const GfxIndexBuffer* buffer);

// Bytes of an element's type; 0 for an unknown type.
u32 GFX_GetDeclTypeSize(GfxDeclType type);
// Any thread. Null when an element has an unknown type or usage, or more
// than 16 elements are given.
GfxVertexDeclaration* GFX_CreateVertexDeclaration(const GfxVertexElement* elements, u32 count);
// The elements of a flexible format, into out (up to 16); returns the count.
u32 GFX_DeclarationFromFVF(u32 fvf, GfxVertexElement* out);
u32 GFX_GetDeclaration(const GfxVertexDeclaration* declaration, GfxVertexElement* out);

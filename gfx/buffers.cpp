// Vertex and index buffers with their CPU copies, vertex declarations and
// flexible vertex formats.
#include "gfx/gfx_internal.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

// A zero length returns null before anything is allocated. Otherwise the CPU copy starts
// zero-filled and its whole range is marked dirty, so the buffer's first upload sends all of it.
template <typename T> static T* buffer_create(u32 length, u32 usage, GfxPool pool) {
    if (length == 0)
        return nullptr;
    T* buffer = new T;
    buffer->length = length;
    buffer->usage = usage;
    buffer->pool = pool;
    buffer->cpu.assign(length, 0);
    buffer->dirtyBegin = 0;
    buffer->dirtyEnd = length;
    buffer->dirty = true;
    return buffer;
}

GfxVertexBuffer* GFX_CreateVertexBuffer(u32 length, u32 usage, u32 fvf, GfxPool pool) {
    GfxVertexBuffer* buffer = buffer_create<GfxVertexBuffer>(length, usage, pool);
    if (buffer)
        buffer->fvf = fvf;
    return buffer;
}

GfxIndexBuffer* GFX_CreateIndexBuffer(u32 length, u32 usage, GfxIndexFormat format, GfxPool pool) {
    // Only the two index widths are accepted; any other format value returns null without
    // allocating a buffer.
    if (format != GFX_INDEX16 && format != GFX_INDEX32)
        return nullptr;
    GfxIndexBuffer* buffer = buffer_create<GfxIndexBuffer>(length, usage, pool);
    if (buffer)
        buffer->format = format;
    return buffer;
}

static void* buffer_lock(GfxBuffer* buffer, u32 offset, u32 size) {
    if (!buffer)
        return nullptr;
    // Offset 0 with size 0 means the whole buffer. A zero size with a nonzero offset stays zero,
    // so the matching unlock records no dirty range.
    if (offset == 0 && size == 0)
        size = buffer->length;
    // The size test compares against length - offset rather than offset + size, so it cannot
    // overflow; the offset test before it keeps that subtraction from wrapping. Example: length
    // 100, offset 90, size 20 gives 20 > 10, so the lock returns null.
    if (offset > buffer->length || size > buffer->length - offset)
        return nullptr;
    // The mutex guards only the recorded lock range. The caller writes through the returned
    // pointer after the guard is gone, and those writes count once unlock publishes them.
    std::lock_guard<std::mutex> guard(buffer->lock);
    buffer->lockOffset = offset;
    buffer->lockSize = size;
    return buffer->cpu.data() + offset;
}

static bool buffer_unlock(GfxBuffer* buffer) {
    if (!buffer)
        return false;
    std::lock_guard<std::mutex> guard(buffer->lock);
    if (buffer->lockSize == 0)
        return true;
    // When an upload is already pending, the dirty range grows to cover both ranges. Example:
    // pending [0, 16) and a lock of 64..96 give [0, 96), so the untouched bytes 16..64 are
    // uploaded again.
    const u32 begin = buffer->lockOffset, end = buffer->lockOffset + buffer->lockSize;
    if (buffer->dirty.load(std::memory_order_relaxed)) {
        buffer->dirtyBegin = std::min(buffer->dirtyBegin, begin);
        buffer->dirtyEnd = std::max(buffer->dirtyEnd, end);
    } else {
        buffer->dirtyBegin = begin;
        buffer->dirtyEnd = end;
    }
    // Clearing lockSize makes a second unlock without a lock return true and change nothing.
    buffer->lockSize = 0;
    // This release store pairs with the acquire load in gfx_EnsureBuffer, so a main thread that
    // sees dirty also sees the range and the bytes written before the unlock.
    buffer->dirty.store(true, std::memory_order_release);
    return true;
}

void* GFX_LockVertexBuffer(GfxVertexBuffer* buffer, u32 offset, u32 size, u32 flags) {
    (void)flags;
    return buffer_lock(buffer, offset, size);
}

bool GFX_UnlockVertexBuffer(GfxVertexBuffer* buffer) { return buffer_unlock(buffer); }

void* GFX_LockIndexBuffer(GfxIndexBuffer* buffer, u32 offset, u32 size, u32 flags) {
    (void)flags;
    return buffer_lock(buffer, offset, size);
}

bool GFX_UnlockIndexBuffer(GfxIndexBuffer* buffer) { return buffer_unlock(buffer); }

// A null buffer answers 0, and GFX_INDEX16 for the format.
u32 GFX_GetVertexBufferLength(const GfxVertexBuffer* buffer) { return buffer ? buffer->length : 0; }
u32 GFX_GetVertexBufferFVF(const GfxVertexBuffer* buffer) { return buffer ? buffer->fvf : 0; }
u32 GFX_GetIndexBufferLength(const GfxIndexBuffer* buffer) { return buffer ? buffer->length : 0; }
GfxIndexFormat GFX_GetIndexBufferFormat(const GfxIndexBuffer* buffer) {
    return buffer ? buffer->format : GFX_INDEX16;
}

// A buffer needs a new OpenGL name when it has none or its name comes from an earlier device
// generation. In that case the whole CPU copy goes up with glBufferData; otherwise only the dirty
// range goes up with glBufferSubData. Either way the buffer is left bound to target.
GLuint gfx_EnsureBuffer(GfxBuffer* buffer, GLenum target) {
    const u32 generation = gfx_DeviceGeneration();
    const bool fresh = buffer->gl == 0 || buffer->generation != generation;
    if (fresh) {
        glGenBuffers(1, &buffer->gl);
        buffer->generation = generation;
    }
    glBindBuffer(target, buffer->gl);
    // This fast path skips the mutex when the name is current and nothing was unlocked since the
    // last upload.
    if (!fresh && !buffer->dirty.load(std::memory_order_acquire))
        return buffer->gl;
    std::lock_guard<std::mutex> guard(buffer->lock);
    const GLenum use = (buffer->usage & GFX_USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    if (fresh)
        glBufferData(target, buffer->length, buffer->cpu.data(), use);
    else if (buffer->dirtyEnd > buffer->dirtyBegin)
        glBufferSubData(target, buffer->dirtyBegin, buffer->dirtyEnd - buffer->dirtyBegin,
                        buffer->cpu.data() + buffer->dirtyBegin);
    // Dirty is cleared while the mutex is still held, so an unlock cannot slip between the upload
    // and the clear and lose its range. The stale dirtyBegin and dirtyEnd left behind are
    // overwritten by the next unlock's non-dirty branch.
    buffer->dirty.store(false, std::memory_order_relaxed);
    return buffer->gl;
}

// Sizes are in bytes. Unknown types return 0, and GFX_CreateVertexDeclaration rejects a
// declaration on that.
u32 GFX_GetDeclTypeSize(GfxDeclType type) {
    switch (type) {
    case GFX_DECLTYPE_FLOAT1:
    case GFX_DECLTYPE_COLOR:
    case GFX_DECLTYPE_UBYTE4:
    case GFX_DECLTYPE_UBYTE4N:
    case GFX_DECLTYPE_SHORT2:
        return 4;
    case GFX_DECLTYPE_FLOAT2:
    case GFX_DECLTYPE_SHORT4:
        return 8;
    case GFX_DECLTYPE_FLOAT3:
        return 12;
    case GFX_DECLTYPE_FLOAT4:
        return 16;
    }
    return 0;
}

GfxVertexDeclaration* GFX_CreateVertexDeclaration(const GfxVertexElement* elements, u32 count) {
    if (count == 0 || count > GFX_MAX_ELEMENTS)
        return nullptr;
    // A usage past COLOR, the last enumerator, is rejected, and so is a stream at or above
    // GFX_MAX_STREAMS.
    for (u32 i = 0; i < count; i++)
        if (GFX_GetDeclTypeSize(elements[i].type) == 0 || elements[i].usage > GFX_DECLUSAGE_COLOR ||
            elements[i].stream >= GFX_MAX_STREAMS)
            return nullptr;
    GfxVertexDeclaration* declaration = new GfxVertexDeclaration;
    std::copy(elements, elements + count, declaration->elements);
    declaration->count = count;
    // A single POSITIONT element is enough to mark the whole declaration pretransformed.
    for (u32 i = 0; i < count; i++)
        if (elements[i].usage == GFX_DECLUSAGE_POSITIONT)
            declaration->pretransformed = true;
    return declaration;
}

// out must have room for the declaration's count of elements. A null declaration returns 0 and
// writes nothing.
u32 GFX_GetDeclaration(const GfxVertexDeclaration* declaration, GfxVertexElement* out) {
    if (!declaration)
        return 0;
    std::copy(declaration->elements, declaration->elements + declaration->count, out);
    return declaration->count;
}

u32 GFX_DeclarationFromFVF(u32 fvf, GfxVertexElement* out) {
    u32 count = 0;
    u16 offset = 0;
    // Every element goes on stream 0, packed in the order added. Example: XYZ | DIFFUSE | TEX1
    // puts position at 0 (12 bytes), the colour at 12 and texture set 0 at 16, so a vertex is 24
    // bytes.
    auto add = [&](GfxDeclType type, GfxDeclUsage usage, u8 index) {
        out[count++] = {0, offset, type, usage, index};
        offset = (u16)(offset + GFX_GetDeclTypeSize(type));
    };
    // XYZRHW takes precedence when both position bits are set.
    if (fvf & GFX_FVF_XYZRHW)
        add(GFX_DECLTYPE_FLOAT4, GFX_DECLUSAGE_POSITIONT, 0);
    else if (fvf & GFX_FVF_XYZ)
        add(GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0);
    if (fvf & GFX_FVF_NORMAL)
        add(GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0);
    if (fvf & GFX_FVF_PSIZE)
        add(GFX_DECLTYPE_FLOAT1, GFX_DECLUSAGE_PSIZE, 0);
    if (fvf & GFX_FVF_DIFFUSE)
        add(GFX_DECLTYPE_COLOR, GFX_DECLUSAGE_COLOR, 0);
    if (fvf & GFX_FVF_SPECULAR)
        add(GFX_DECLTYPE_COLOR, GFX_DECLUSAGE_COLOR, 1);
    // The texture-count field is capped at 8 sets. That makes at most 13 elements: position,
    // normal, point size, two colours and eight sets.
    const u32 sets = std::min<u32>((fvf & GFX_FVF_TEXCOUNT_MASK) >> GFX_FVF_TEXCOUNT_SHIFT, 8);
    for (u32 i = 0; i < sets; i++)
        add(GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, (u8)i);
    return count;
}

u32 GFX_GetFVFVertexSize(u32 fvf) {
    GfxVertexElement elements[GFX_MAX_ELEMENTS];
    const u32 count = GFX_DeclarationFromFVF(fvf, elements);
    // The vertex size is where the last element ends; a format with no elements gives 0.
    return count ? elements[count - 1].offset + GFX_GetDeclTypeSize(elements[count - 1].type) : 0;
}

// Flexible formats keep one declaration each for the life of the process
// (there are only a handful); main thread.
GfxVertexDeclaration* gfx_DeclarationForFVF(u32 fvf) {
    // Null results are cached too, so a format without elements is not rebuilt on every call.
    // Entries live until the process exits.
    static std::unordered_map<u32, std::unique_ptr<GfxVertexDeclaration>> cache;
    auto found = cache.find(fvf);
    if (found != cache.end())
        return found->second.get();
    GfxVertexElement elements[GFX_MAX_ELEMENTS];
    const u32 count = GFX_DeclarationFromFVF(fvf, elements);
    GfxVertexDeclaration* declaration = count ? GFX_CreateVertexDeclaration(elements, count) : nullptr;
    cache[fvf].reset(declaration);
    return declaration;
}

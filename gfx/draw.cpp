// Vertex input (declarations, stream sources, indices) and the draw calls.
#include "gfx/gfx_internal.h"
#include "gfx/profile.h"

#include <algorithm>
#include <cstring>
#include <string>

// Vertex input

static GfxVertexDeclaration* device_declaration(GfxDevice& d) {
    // With an FVF in use, the declaration is looked up from d.fvf on every draw. Otherwise it is
    // the one set by GFX_SetVertexDeclaration, which may be null, and then device_prepare refuses
    // to draw.
    return d.useFvf ? gfx_DeclarationForFVF(d.fvf) : d.declaration;
}

void GFX_SetFVF(u32 fvf) {
    if (!gfx_device)
        return;
    gfx_device->fvf = fvf;
    // The explicit declaration keeps its reference; only useFvf decides which of the two draws
    // use.
    gfx_device->useFvf = true;
}

void GFX_SetVertexDeclaration(GfxVertexDeclaration* declaration) {
    GfxDevice* d = gfx_device;
    if (!d)
        return;
    // useFvf is cleared before the equality check, so setting the same declaration again still
    // switches back from FVF.
    d->useFvf = false;
    if (d->declaration == declaration)
        return;
    // The device holds one reference on its declaration: the new one gains a reference before the
    // old one loses its own.
    GFX_AddRef(declaration);
    GFX_Release(d->declaration);
    d->declaration = declaration;
}

void GFX_SetStreamSource(u32 stream, GfxVertexBuffer* buffer, u32 offset, u32 stride) {
    GfxDevice* d = gfx_device;
    if (!d || stream >= GFX_MAX_STREAMS)
        return;
    GfxStream& s = d->streams[stream];
    // The reference changes only when the buffer differs; offset and stride are updated on every
    // call.
    if (s.buffer != buffer) {
        GFX_AddRef(buffer);
        GFX_Release(s.buffer);
        s.buffer = buffer;
    }
    s.offset = offset;
    s.stride = stride;
}

void GFX_SetIndices(GfxIndexBuffer* buffer) {
    GfxDevice* d = gfx_device;
    if (!d || d->indices == buffer)
        return;
    GFX_AddRef(buffer);
    GFX_Release(d->indices);
    d->indices = buffer;
}

static GLuint device_buffer_name(GfxBuffer* buffer, GLenum target) {
    // The cached GL name is reused only while it exists, belongs to the current device generation
    // and has no pending changes. Otherwise gfx_EnsureBuffer supplies the name.
    if (buffer->gl && buffer->generation == gfx_DeviceGeneration() && !buffer->dirty.load(std::memory_order_acquire))
        return buffer->gl;
    return gfx_EnsureBuffer(buffer, target);
}

// Fixed attribute slots: position 0, blend weight 1, blend indices 2, normal 3, colours 4-5,
// texcoords 6-13, tangent 14, binormal 15. For example, TEXCOORD usageIndex 3 gives 9. -1 makes
// device_apply_input skip the element.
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
        // Counts on FLOAT1..FLOAT4 being consecutive, so FLOAT3 gives 1 + 2 = 3 components.
        glVertexAttribPointer(location, 1 + (GLint)type - GFX_DECLTYPE_FLOAT1, GL_FLOAT, GL_FALSE, stride, pointer);
        break;
    case GFX_DECLTYPE_COLOR:
        // GL_BGRA as the size reads the four bytes in B,G,R,A order, normalised to 0..1.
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
static void device_apply_input(GfxDevice& d, const GfxInputKey& key) {
    // The key holds the declaration, its serial, and the buffer names, offsets and strides. An
    // identical key means the GL attribute state is already right, so no calls are made.
    if (d.appliedInput == key)
        return;
    d.appliedInput = key;
    const GfxVertexDeclaration* decl = key.declaration;
    u32 enabled = 0;
    GLuint bound = 0;
    for (u32 i = 0; i < decl->count; i++) {
        const GfxVertexElement& e = decl->elements[i];
        const i32 location = device_attribute_location(e);
        // A slot already filled by an earlier element is skipped, so the first element mapping to
        // a location wins. POSITION and POSITIONT both map to 0.
        if (location < 0 || (enabled & (1u << location)))
            continue;
        // glVertexAttribPointer takes the buffer bound at the time of the call, so GL_ARRAY_BUFFER
        // must be rebound whenever the element's stream uses a different buffer.
        if (key.buffers[e.stream] != bound) {
            bound = key.buffers[e.stream];
            glBindBuffer(GL_ARRAY_BUFFER, bound);
        }
        // The pointer is the stream's byte offset plus the element's offset inside one vertex.
        device_attribute_pointer((GLuint)location, e.type, (GLsizei)key.strides[e.stream],
                                 (size_t)key.offsets[e.stream] + e.offset);
        enabled |= 1u << location;
    }
    // Only slots whose state differs from the last draw are toggled. Previous 0b1011 and now
    // 0b0011 give changed 0b1000, so only location 3 is disabled.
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

// Lists multiply and strips and fans add. For example, 4 triangles take 12 vertices as a list and
// 6 as a strip. An unknown type gives 0.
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

static std::vector<GfxDrawFilter>* draw_filters = nullptr;
static std::string draw_filters_section;

// A non-null vector starts recording stage 0's filters at each draw. A null or empty section
// records in every profile section; otherwise only while that section is open.
void GFX_RecordDrawFilters(std::vector<GfxDrawFilter>* draws, const char* section) {
    draw_filters = draws;
    draw_filters_section = section ? section : "";
}

static void draw_RecordFilter() {
    if (!draw_filters_section.empty() && draw_filters_section != GFX_ProfileOpenSection())
        return;
    const u32 min = GFX_GetSamplerState(0, GFX_SAMP_MINFILTER);
    // Max anisotropy is read only when the min filter is anisotropic; otherwise 1 is stored.
    draw_filters->push_back({min, GFX_GetSamplerState(0, GFX_SAMP_MAGFILTER), GFX_GetSamplerState(0, GFX_SAMP_MIPFILTER),
                             min == GFX_FILTER_ANISOTROPIC ? GFX_GetSamplerState(0, GFX_SAMP_MAXANISOTROPY) : 1u});
}

// Everything a draw needs but the vertex input; null when it cannot draw.
static GfxVertexDeclaration* device_prepare(GfxDevice& d) {
    GfxVertexDeclaration* decl = device_declaration(d);
    if (!decl)
        return nullptr;
    device_bind_target(d);
    // The target is bound first, and the draw is abandoned when device_depth_usable fails.
    if (!device_depth_usable(d))
        return nullptr;
    // Switching between pretransformed and untransformed declarations marks the GFX_UG_SCREEN
    // group through device_touch, so the matching uniforms are applied next.
    if (d.pretransformed != decl->pretransformed) {
        d.pretransformed = decl->pretransformed;
        device_touch(GFX_UG_SCREEN);
    }
    // An active effect pass's program takes precedence over the fixed program built from device
    // state.
    GfxProgram* program = d.passProgram ? d.passProgram : device_fixed_program(d);
    gfx_UseProgram(program->id);
    device_apply_uniforms(d, program);
    device_apply_states(d);
    device_apply_textures(d);
    // Counts the draw at most once, however many bound stages use anisotropic min filtering.
    for (u32 stage = 0; stage < GFX_MAX_STAGES; stage++)
        if (d.textures[stage] && d.samp[stage][GFX_SAMP_MINFILTER] == GFX_FILTER_ANISOTROPIC) {
            d.stats.anisotropicDraws++;
            break;
        }
    if (draw_filters)
        draw_RecordFilter();
    return decl;
}

// Key of the bound stream sources; false when the declaration reads a
// stream without a buffer or past the end of one.
static bool device_stream_key(GfxDevice& d, const GfxVertexDeclaration* decl, u32 lastVertex, GfxInputKey* key) {
    *key = {};
    // The serial is part of the key, so a changed serial forces device_apply_input to reapply even
    // at the same address.
    key->declaration = decl;
    key->declarationSerial = decl->serial;
    for (u32 i = 0; i < decl->count; i++) {
        const u32 stream = decl->elements[i].stream;
        const GfxStream& s = d.streams[stream];
        if (!s.buffer)
            return false;
        // lastVertex is one past the last vertex read, and the sum is done in 64 bits. For
        // example, offset 0, stride 32 and vertices 10..18 need 19*32 = 608 bytes.
        if ((u64)s.offset + (u64)lastVertex * s.stride > s.buffer->length)
            return false;
        key->buffers[stream] = device_buffer_name(s.buffer, GL_ARRAY_BUFFER);
        key->offsets[stream] = s.offset;
        key->strides[stream] = s.stride;
    }
    return true;
}

bool GFX_DrawPrimitive(GfxPrimitiveType type, u32 startVertex, u32 primitiveCount) {
    GfxDevice* d = gfx_device;
    // A zero-primitive draw does nothing and still succeeds if a device exists.
    if (!d || primitiveCount == 0)
        return d != nullptr;
    // States, program and textures are applied before the stream check, so they stay applied even
    // when the draw then fails.
    GfxVertexDeclaration* decl = device_prepare(*d);
    const u32 count = device_vertex_count(type, primitiveCount);
    GfxInputKey key;
    if (!decl || !device_stream_key(*d, decl, startVertex + count, &key))
        return false;
    device_apply_input(*d, key);
    glDrawArrays(device_mode(type), (GLint)startVertex, (GLsizei)count);
    d->stats.drawCalls++;
    return true;
}

bool GFX_DrawIndexedPrimitive(GfxPrimitiveType type, i32 baseVertex, u32 minIndex, u32 vertexCount, u32 startIndex,
                              u32 primitiveCount) {
    GfxDevice* d = gfx_device;
    if (!d || primitiveCount == 0)
        return d != nullptr;
    if (!d->indices)
        return false;
    GfxVertexDeclaration* decl = device_prepare(*d);
    const u32 count = device_vertex_count(type, primitiveCount);
    const u32 indexSize = d->indices->format == GFX_INDEX32 ? 4 : 2;
    GfxInputKey key;
    // The indices read must fit inside the index buffer. For example, startIndex 6 with 3
    // triangles and 16-bit indices needs 30 bytes.
    if (!decl || (u64)(startIndex + count) * indexSize > d->indices->length ||
        !device_stream_key(*d, decl, (u32)std::max<i64>(0, (i64)baseVertex + minIndex + vertexCount), &key))
        return false;
    device_apply_input(*d, key);
    const GLuint indexName = device_buffer_name(d->indices, GL_ELEMENT_ARRAY_BUFFER);
    // The element-array binding is cached on the device and rebound only when the name changes.
    if (d->appliedIndices != indexName) {
        d->appliedIndices = indexName;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexName);
    }
    // The index pointer is a byte offset into the bound element buffer, and GL adds baseVertex to
    // every fetched index.
    glDrawElementsBaseVertex(device_mode(type), (GLsizei)count, indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             (const void*)((size_t)startIndex * indexSize), baseVertex);
    d->stats.drawCalls++;
    return true;
}

bool GFX_DrawPrimitiveUP(GfxPrimitiveType type, u32 primitiveCount, const void* vertices, u32 stride) {
    GfxDevice* d = gfx_device;
    if (!d || !vertices || stride == 0)
        return false;
    // Stream 0 is cleared, releasing its buffer, even for zero primitives; callers must set it
    // again before later buffer draws.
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
    // If the data does not fit after the position, the ring size doubles until the data fits by
    // itself. The buffer is then reallocated without contents and writing restarts at 0.
    if (position + size > d->ringSize) {
        while (size > d->ringSize)
            d->ringSize *= 2;
        glBufferData(GL_ARRAY_BUFFER, d->ringSize, nullptr, GL_STREAM_DRAW);
        position = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, position, size, vertices);
    d->ringPos = position + size;
    GfxInputKey key{};
    key.declaration = decl;
    key.declarationSerial = decl->serial;
    // Every stream points at the ring with this stride and offset 0, so any stream the declaration
    // names reads the uploaded vertices.
    for (u32 stream = 0; stream < GFX_MAX_STREAMS; stream++) {
        key.buffers[stream] = d->ring;
        key.strides[stream] = stride;
    }
    device_apply_input(*d, key);
    // The first vertex is position / stride, which is exact because position was rounded to the
    // stride.
    glDrawArrays(device_mode(type), (GLint)(position / stride), (GLsizei)count);
    d->stats.drawCalls++;
    return true;
}

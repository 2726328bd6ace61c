// Mesh objects: creation, locks, subsets, cloning, retyping and drawing.
#include "gfx/mesh.h"
#include "gfx/device.h"
#include "gfx/gfx_internal.h"

#include <algorithm>
#include <numeric>

// The size is the furthest end reached by any stream-0 element, not the sum of their sizes, so
// gaps and overlaps count as they stand. For example, an 8-byte element at offset 12 and a 12-byte
// element at offset 0 give max(20, 12) = 20. Other streams are ignored, and a count of zero gives
// 0.
u32 GFX_GetDeclVertexSize(const GfxVertexElement* declaration, u32 count) {
    u32 size = 0;
    for (u32 i = 0; i < count; i++)
        if (declaration[i].stream == 0)
            size = std::max(size, declaration[i].offset + GFX_GetDeclTypeSize(declaration[i].type));
    return size;
}

GfxMesh::GfxMesh() : GfxResource(GFX_RESOURCE_MESH) {}

GfxMesh::~GfxMesh() {
    GFX_SafeRelease(m_vertexBuffer);
    GFX_SafeRelease(m_indexBuffer);
    GFX_SafeRelease(m_declaration);
}

// Accepts 1 to GFX_MESH_MAX_ELEMENTS elements, all in stream 0, each of a type with a nonzero size
// and a usage no higher than GFX_DECLUSAGE_COLOR. CloneMesh's sources array relies on the upper
// bound.
static bool declaration_valid(const GfxVertexElement* declaration, u32 count) {
    if (count == 0 || count > GFX_MESH_MAX_ELEMENTS)
        return false;
    for (u32 i = 0; i < count; i++)
        if (declaration[i].stream != 0 || GFX_GetDeclTypeSize(declaration[i].type) == 0 ||
            declaration[i].usage > GFX_DECLUSAGE_COLOR)
            return false;
    return true;
}

// The new declaration is made before the old one is released, so on failure the mesh keeps its
// previous declaration and element copy. Callers validate the count first.
bool GfxMesh::SetDeclaration(const GfxVertexElement* declaration, u32 count) {
    GfxVertexDeclaration* made = GFX_CreateVertexDeclaration(declaration, count);
    if (!made)
        return false;
    GFX_SafeRelease(m_declaration);
    m_declaration = made;
    std::copy(declaration, declaration + count, m_elements);
    m_elementCount = count;
    return true;
}

GfxResult GFX_CreateMesh(u32 numFaces, u32 numVertices, u32 options, const GfxVertexElement* declaration, u32 count,
                         GfxMesh** mesh) {
    *mesh = nullptr;
    if (numFaces == 0 || numVertices == 0 || !declaration_valid(declaration, count))
        return GFX_ERR_INVALID_CALL;
    const bool wide = (options & GFX_MESH_32BIT) != 0;
    // 16-bit indices reach only 0xFFFF, so larger meshes need GFX_MESH_32BIT.
    if (numVertices > 0xFFFF && !wide)
        return GFX_ERR_INVALID_CALL;
    const u32 stride = GFX_GetDeclVertexSize(declaration, count);
    // Both sizes are computed in 64 bits so that a product past 32 bits is caught rather than
    // wrapped. For example, 0x60000000 faces with 16-bit indices need 0x240000000 bytes and are
    // refused.
    const u64 vertexBytes = (u64)numVertices * stride, indexBytes = (u64)numFaces * 3 * (wide ? 4 : 2);
    if (vertexBytes > 0xFFFFFFFFu || indexBytes > 0xFFFFFFFFu)
        return GFX_ERR_OUT_OF_MEMORY;
    // Every bit of GFX_MESH_SYSTEMMEM must be set for system memory; otherwise the pool is
    // managed.
    const GfxPool pool = (options & GFX_MESH_SYSTEMMEM) == GFX_MESH_SYSTEMMEM ? GFX_POOL_SYSTEMMEM : GFX_POOL_MANAGED;
    GfxMesh* made = new GfxMesh;
    made->m_options = options;
    made->m_numFaces = numFaces;
    made->m_numVertices = numVertices;
    made->m_stride = stride;
    made->m_vertexBuffer = GFX_CreateVertexBuffer((u32)vertexBytes, 0, 0, pool);
    made->m_indexBuffer = GFX_CreateIndexBuffer((u32)indexBytes, 0, wide ? GFX_INDEX32 : GFX_INDEX16, pool);
    // Every face starts with attribute 0, so DrawSubset(0) draws the whole mesh until attributes
    // are written.
    made->m_attributes.assign(numFaces, 0);
    // Any failure, including a buffer that could not be made, releases the partly built mesh and
    // reports GFX_ERR_INVALID_CALL.
    if (!made->SetDeclaration(declaration, count) || !made->m_vertexBuffer || !made->m_indexBuffer) {
        made->Release();
        return GFX_ERR_INVALID_CALL;
    }
    *mesh = made;
    return GFX_OK;
}

// out needs room for as many elements as the mesh holds; the return value is that count.
u32 GfxMesh::GetDeclaration(GfxVertexElement* out) const {
    std::copy(m_elements, m_elements + m_elementCount, out);
    return m_elementCount;
}

// Offset 0 and size 0 lock the whole buffer.
void* GfxMesh::LockVertexBuffer(u32 flags) { return GFX_LockVertexBuffer(m_vertexBuffer, 0, 0, flags); }
bool GfxMesh::UnlockVertexBuffer() { return GFX_UnlockVertexBuffer(m_vertexBuffer); }
void* GfxMesh::LockIndexBuffer(u32 flags) { return GFX_LockIndexBuffer(m_indexBuffer, 0, 0, flags); }
bool GfxMesh::UnlockIndexBuffer() { return GFX_UnlockIndexBuffer(m_indexBuffer); }
// The attribute buffer is the mesh's own per-face vector, one u32 per face. Locking ignores the
// flags and unlocking does nothing.
u32* GfxMesh::LockAttributeBuffer(u32) { return m_attributes.data(); }
bool GfxMesh::UnlockAttributeBuffer() { return true; }

// Reads the buffer's CPU copy directly, without a lock.
const u8* GfxMesh::GetVertexData() const { return m_vertexBuffer->cpu.data(); }

// corner is face * 3 + k and must be below numFaces * 3. The index width follows GFX_MESH_32BIT,
// and memcpy reads it whatever the alignment.
u32 GfxMesh::GetIndex(u32 corner) const {
    const u8* bytes = m_indexBuffer->cpu.data();
    if (m_options & GFX_MESH_32BIT) {
        u32 value;
        std::memcpy(&value, bytes + corner * 4, 4);
        return value;
    }
    u16 value;
    std::memcpy(&value, bytes + corner * 2, 2);
    return value;
}

// Calling with a null table gives the count, so a second call can pass room for that many ranges.
void GfxMesh::GetAttributeTable(GfxAttributeRange* table, u32* count) const {
    if (table)
        std::copy(m_attributeTable.begin(), m_attributeTable.end(), table);
    if (count)
        *count = (u32)m_attributeTable.size();
}

// Sums are taken in 64 bits, so faceStart 0xFFFFFFFF with faceCount 2 is rejected instead of
// wrapping to 1. Any bad entry leaves the current table unchanged.
GfxResult GfxMesh::SetAttributeTable(const GfxAttributeRange* table, u32 count) {
    for (u32 i = 0; i < count; i++)
        if ((u64)table[i].faceStart + table[i].faceCount > m_numFaces ||
            (u64)table[i].vertexStart + table[i].vertexCount > m_numVertices)
            return GFX_ERR_INVALID_CALL;
    m_attributeTable.assign(table, table + count);
    return GFX_OK;
}

// A stable sort keeps faces with equal attributes in their old order. For attributes {2,0,2,1} the
// order is {1,3,0,2}, giving {0,1,2,2} and the ranges (0: face 0, count 1), (1: face 1, count 1),
// (2: face 2, count 2). faceRemap receives, for each new face, its old face number.
void GfxMesh::SortByAttribute(u32* faceRemap) {
    std::vector<u32> order(m_numFaces);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](u32 a, u32 b) { return m_attributes[a] < m_attributes[b]; });
    const u32 indexBytes = (m_options & GFX_MESH_32BIT) ? 4 : 2;
    // Indices and attributes are copied before rewriting, because moving faces in place would
    // overwrite faces not yet moved.
    const std::vector<u8> oldIndices = m_indexBuffer->cpu;
    const std::vector<u32> oldAttributes = m_attributes;
    u8* indices = (u8*)LockIndexBuffer(0);
    for (u32 face = 0; face < m_numFaces; face++) {
        std::memcpy(indices + face * 3 * indexBytes, oldIndices.data() + order[face] * 3 * indexBytes, 3 * indexBytes);
        m_attributes[face] = oldAttributes[order[face]];
    }
    UnlockIndexBuffer();
    m_attributeTable.clear();
    // Each run of equal attributes becomes one range; its vertex range spans the lowest to highest
    // index its faces use.
    u32 lowest = 0, highest = 0;
    for (u32 face = 0; face < m_numFaces; face++) {
        if (m_attributeTable.empty() || m_attributeTable.back().attribId != m_attributes[face]) {
            m_attributeTable.push_back({m_attributes[face], face, 0, 0, 0});
            // Starting at the largest u32 lets the first min take the first index. Indices 4, 7
            // and 5 give vertexStart 4 and vertexCount 4.
            lowest = 0xFFFFFFFFu;
            highest = 0;
        }
        GfxAttributeRange& range = m_attributeTable.back();
        range.faceCount++;
        for (u32 corner = 0; corner < 3; corner++) {
            const u32 vertex = GetIndex(face * 3 + corner);
            lowest = std::min(lowest, vertex);
            highest = std::max(highest, vertex);
        }
        range.vertexStart = lowest;
        range.vertexCount = highest - lowest + 1;
    }
    if (faceRemap)
        std::copy(order.begin(), order.end(), faceRemap);
}

// Float elements convert into each other; 4-byte byte elements and the short
// pairs keep their bytes; anything else stays zero.
static void convert_element(GfxDeclType toType, u8* to, GfxDeclType fromType, const u8* from) {
    // Types up to GFX_DECLTYPE_FLOAT4 count as the enum value plus one floats; other types count
    // as 0.
    const auto floats = [](GfxDeclType type) -> u32 { return type <= GFX_DECLTYPE_FLOAT4 ? (u32)type + 1 : 0; };
    const auto byte4 = [](GfxDeclType type) {
        return type == GFX_DECLTYPE_COLOR || type == GFX_DECLTYPE_UBYTE4 || type == GFX_DECLTYPE_UBYTE4N;
    };
    const auto shorts = [](GfxDeclType type) -> u32 {
        return type == GFX_DECLTYPE_SHORT2 ? 2 : type == GFX_DECLTYPE_SHORT4 ? 4 : 0;
    };
    // Only the smaller count of components is copied, so FLOAT3 into FLOAT4 writes 12 bytes and
    // leaves w untouched, and SHORT4 into SHORT2 copies 4 bytes.
    if (floats(toType) && floats(fromType))
        std::memcpy(to, from, 4 * std::min(floats(toType), floats(fromType)));
    else if (byte4(toType) && byte4(fromType))
        std::memcpy(to, from, 4);
    else if (shorts(toType) && shorts(fromType))
        std::memcpy(to, from, 2 * std::min(shorts(toType), shorts(fromType)));
}

// The copy has the same face and vertex counts with the new options and layout. Each new element
// takes the first source element with the same usage and usageIndex; elements without one are left
// unwritten. Attributes and the attribute table are copied as they are.
GfxResult GfxMesh::CloneMesh(u32 options, const GfxVertexElement* declaration, u32 count, GfxMesh** clone) const {
    *clone = nullptr;
    GfxMesh* made = nullptr;
    const GfxResult created = GFX_CreateMesh(m_numFaces, m_numVertices, options, declaration, count, &made);
    if (created != GFX_OK)
        return created;
    // Which source element feeds each element of the copy.
    i32 sources[GFX_MESH_MAX_ELEMENTS];
    // GFX_CreateMesh has already checked count against GFX_MESH_MAX_ELEMENTS, so sources holds
    // every entry; -1 marks no source.
    for (u32 i = 0; i < count; i++) {
        sources[i] = -1;
        for (u32 j = 0; j < m_elementCount && sources[i] < 0; j++)
            if (m_elements[j].usage == declaration[i].usage && m_elements[j].usageIndex == declaration[i].usageIndex)
                sources[i] = (i32)j;
    }
    const u8* from = m_vertexBuffer->cpu.data();
    u8* to = (u8*)made->LockVertexBuffer(0);
    for (u32 vertex = 0; vertex < m_numVertices; vertex++) {
        const u8* source = from + (size_t)vertex * m_stride;
        u8* dest = to + (size_t)vertex * made->m_stride;
        for (u32 i = 0; i < count; i++)
            if (sources[i] >= 0)
                convert_element(declaration[i].type, dest + declaration[i].offset, m_elements[sources[i]].type,
                                source + m_elements[sources[i]].offset);
    }
    made->UnlockVertexBuffer();
    u8* indices = (u8*)made->LockIndexBuffer(0);
    const bool wide = (made->m_options & GFX_MESH_32BIT) != 0;
    for (u32 corner = 0; corner < m_numFaces * 3; corner++) {
        const u32 index = GetIndex(corner);
        if (wide)
            std::memcpy(indices + corner * 4, &index, 4);
        else {
            // GFX_CreateMesh refused 16-bit indices for more than 0xFFFF vertices, so indices
            // below numVertices fit in a u16.
            const u16 narrow = (u16)index;
            std::memcpy(indices + corner * 2, &narrow, 2);
        }
    }
    made->UnlockIndexBuffer();
    made->m_attributes = m_attributes;
    made->m_attributeTable = m_attributeTable;
    *clone = made;
    return GFX_OK;
}

// Only relabels the vertices: no bytes move and the stride stays, so the new layout must fit
// within it.
GfxResult GfxMesh::UpdateSemantics(const GfxVertexElement* declaration, u32 count) {
    if (!declaration_valid(declaration, count) || GFX_GetDeclVertexSize(declaration, count) > m_stride)
        return GFX_ERR_INVALID_CALL;
    return SetDeclaration(declaration, count) ? GFX_OK : GFX_ERR_INVALID_CALL;
}

// The declaration, stream and indices are bound on each call. Every range with the id is drawn,
// and a failed draw does not stop the later ones.
GfxResult GfxMesh::DrawSubset(u32 attribId) {
    if (!GFX_HasDevice())
        return GFX_ERR_NO_DEVICE;
    GFX_SetVertexDeclaration(m_declaration);
    GFX_SetStreamSource(0, m_vertexBuffer, 0, m_stride);
    GFX_SetIndices(m_indexBuffer);
    bool ok = true;
    if (!m_attributeTable.empty()) {
        for (const GfxAttributeRange& range : m_attributeTable)
            if (range.attribId == attribId && range.faceCount > 0)
                ok = GFX_DrawIndexedPrimitive(GFX_PT_TRIANGLELIST, 0, range.vertexStart, range.vertexCount,
                                              range.faceStart * 3, range.faceCount) &&
                     ok;
        return ok ? GFX_OK : GFX_ERR_INVALID_CALL;
    }
    // Without subsets: every run of faces with the attribute.
    for (u32 face = 0; face < m_numFaces;) {
        if (m_attributes[face] != attribId) {
            face++;
            continue;
        }
        u32 end = face;
        while (end < m_numFaces && m_attributes[end] == attribId)
            end++;
        ok = GFX_DrawIndexedPrimitive(GFX_PT_TRIANGLELIST, 0, 0, m_numVertices, face * 3, end - face) && ok;
        face = end;
    }
    return ok ? GFX_OK : GFX_ERR_INVALID_CALL;
}

// Mesh objects: a triangle list in a vertex buffer and an index buffer of
// the layer, described by a vertex declaration (one stream), with an
// attribute (material number) per face and an attribute table of subsets:
// the faces and vertex range of each attribute, faces sorted so that each
// subset is one run. Cloning into another declaration, retyping elements in
// place (UpdateSemantics), face adjacency, and drawing a subset.
//
// Threads: everything but DrawSubset may run on any thread (the map loading
// thread builds meshes); the buffers upload on the main thread before their
// first draw (buffers.h). One mesh is not to be changed by two threads at
// once. Meshes are counted references: GFX_Release (types.h) or Release().
#pragma once

#include "gfx/buffers.h"

#include <vector>

constexpr u32 GFX_MESH_MAX_ELEMENTS = 16;
// Adjacency entry of an edge without a neighbour.
constexpr u32 GFX_NO_NEIGHBOUR = 0xFFFFFFFFu;

// Mesh options.
enum GfxMeshOptions : u32 {
    GFX_MESH_32BIT = 0x001,     // 32-bit indices (forced when there are more than 65535 vertices)
    GFX_MESH_SYSTEMMEM = 0x110, // buffers in the system-memory pool (never drawn)
    GFX_MESH_MANAGED = 0x220,   // buffers in the managed pool (the default)
};

// One subset: the faces [faceStart, faceStart + faceCount) carry attribId and
// use the vertices [vertexStart, vertexStart + vertexCount).
struct GfxAttributeRange {
    u32 attribId;
    u32 faceStart, faceCount;
    u32 vertexStart, vertexCount;
};

class GfxMesh : public GfxResource {
public:
    ~GfxMesh() override;
    u32 AddRef() { return GFX_AddRef(this); }
    u32 Release() { return GFX_Release(this); }

    u32 GetNumFaces() const { return m_numFaces; }
    u32 GetNumVertices() const { return m_numVertices; }
    u32 GetNumBytesPerVertex() const { return m_stride; }
    u32 GetOptions() const { return m_options; }
    // The declaration's elements into out (GFX_MESH_MAX_ELEMENTS room); returns their count.
    u32 GetDeclaration(GfxVertexElement* out) const;
    // The buffers, without a new reference (they live as long as the mesh).
    GfxVertexBuffer* GetVertexBuffer() const { return m_vertexBuffer; }
    GfxIndexBuffer* GetIndexBuffer() const { return m_indexBuffer; }

    // The whole buffer; unlock to have the change uploaded. Indices are u16,
    // or u32 with GFX_MESH_32BIT.
    void* LockVertexBuffer(u32 flags);
    bool UnlockVertexBuffer();
    void* LockIndexBuffer(u32 flags);
    bool UnlockIndexBuffer();
    // One attribute per face.
    u32* LockAttributeBuffer(u32 flags);
    bool UnlockAttributeBuffer();

    // Read-only views for code that builds from a mesh: the vertex bytes,
    // the index of a corner (face * 3 + i) and the attributes.
    const u8* GetVertexData() const;
    u32 GetIndex(u32 corner) const;
    const u32* GetAttributes() const { return m_attributes.data(); }

    // The subsets into table (may be null to ask for the count).
    void GetAttributeTable(GfxAttributeRange* table, u32* count) const;
    // Replaces the subsets; GFX_ERR_INVALID_CALL when a range lies outside the mesh.
    GfxResult SetAttributeTable(const GfxAttributeRange* table, u32 count);
    // Sorts the faces by attribute (stable) and makes one subset per
    // attribute in use. faceRemap, when given (one entry per face), receives
    // for each new face the index it had before.
    void SortByAttribute(u32* faceRemap);

    // A copy in another vertex layout: elements are matched by usage and
    // usage index and converted between float types (missing components 0);
    // the 4-byte COLOR, UBYTE4 and UBYTE4N copy their bytes into each other;
    // elements without a source are zero. Faces, attributes and subsets are
    // copied. Fails when more than 65535 vertices are to get 16-bit indices.
    GfxResult CloneMesh(u32 options, const GfxVertexElement* declaration, u32 count, GfxMesh** clone) const;
    // Gives the vertices a new description of the same bytes: every element
    // must lie within the vertex size, on stream 0.
    GfxResult UpdateSemantics(const GfxVertexElement* declaration, u32 count);

    // Three entries per face: the face across the edge from corner i to
    // corner i + 1 (mod 3), or GFX_NO_NEIGHBOUR. Vertices whose positions lie
    // within epsilon of each other on every axis count as one point; an edge
    // is shared by faces that run it in opposite directions (the first such
    // face is taken where several do).
    GfxResult GenerateAdjacency(float epsilon, u32* adjacency) const;

    // Draws the faces of one attribute with the mesh's buffers and
    // declaration (stream 0, indices and declaration stay set). Main thread.
    GfxResult DrawSubset(u32 attribId);

private:
    friend GfxResult GFX_CreateMesh(u32, u32, u32, const GfxVertexElement*, u32, GfxMesh**);
    GfxMesh();
    bool SetDeclaration(const GfxVertexElement* declaration, u32 count);

    u32 m_options = 0;
    u32 m_numFaces = 0, m_numVertices = 0, m_stride = 0;
    GfxVertexElement m_elements[GFX_MESH_MAX_ELEMENTS];
    u32 m_elementCount = 0;
    GfxVertexDeclaration* m_declaration = nullptr;
    GfxVertexBuffer* m_vertexBuffer = nullptr;
    GfxIndexBuffer* m_indexBuffer = nullptr;
    std::vector<u32> m_attributes;
    std::vector<GfxAttributeRange> m_attributeTable;
};

// Bytes per vertex of a declaration (the end of its furthest element on stream 0).
u32 GFX_GetDeclVertexSize(const GfxVertexElement* declaration, u32 count);

// A mesh of numFaces triangles and numVertices vertices, all zero, without
// subsets. GFX_ERR_INVALID_CALL for no faces or vertices, a declaration that
// is empty, has elements off stream 0 or of unknown types, or more than
// 65535 vertices without GFX_MESH_32BIT.
GfxResult GFX_CreateMesh(u32 numFaces, u32 numVertices, u32 options, const GfxVertexElement* declaration, u32 count,
                         GfxMesh** mesh);

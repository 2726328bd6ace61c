// Mesh objects: creation, cloning into other layouts, retyping, adjacency
// and drawing subsets.
#include "gfx/mesh.h"
#include "tests/gfx/gfx_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Thirty-six bytes per vertex: position and normal of 12 bytes each at offsets 0 and 12, two
// floats of texture coordinate at 24, and four bytes of blend indices at 32. This is the stride
// the creation test expects.
const GfxVertexElement POSITION_NORMAL[] = {
    {0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
    {0, 12, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0},
    {0, 24, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0},
    {0, 32, GFX_DECLTYPE_UBYTE4, GFX_DECLUSAGE_BLENDINDICES, 0},
};

// Matches POSITION_NORMAL byte for byte (12 + 12 + 8 + 4 = 36), so MakeQuads can fill the locked
// vertex buffer through a cast pointer.
struct SourceVertex {
    float position[3], normal[3], uv[2];
    u8 indices[4];
};

// Builds `quads` unit squares in the z = 0 plane, quad q spanning x from q * spacing to q *
// spacing + 1. Each has four vertices and the two triangles (0,1,2) and (0,2,3). Both faces of
// quad q carry attribute q, so every quad becomes its own subset. With quads 3 and spacing 2, the
// squares start at x 0, 2 and 4. Indices are 16-bit, so quads * 4 vertices must fit in a u16.
GfxMesh* MakeQuads(u32 quads, float spacing) {
    GfxMesh* mesh = nullptr;
    EXPECT_EQ(GFX_CreateMesh(quads * 2, quads * 4, GFX_MESH_MANAGED, POSITION_NORMAL, 4, &mesh), GFX_OK);
    SourceVertex* v = (SourceVertex*)mesh->LockVertexBuffer(0);
    u16* index = (u16*)mesh->LockIndexBuffer(0);
    for (u32 q = 0; q < quads; q++) {
        const float x = q * spacing;
        // Corners go up the left side and then down the right, so corners 2 and 3 are the ones at
        // x + 1. Texture coordinates are (corner, quad), and the fourth blend index is the quad
        // number.
        const float corners[4][2] = {{x, 0}, {x, 1}, {x + 1, 1}, {x + 1, 0}};
        for (u32 c = 0; c < 4; c++)
            v[q * 4 + c] = {{corners[c][0], corners[c][1], 0}, {0, 0, -1}, {(float)c, (float)q}, {1, 2, 3, (u8)q}};
        const u16 base = (u16)(q * 4);
        // The two triangles are offset by four vertices per quad, so quad 1 gets 4,5,6 and 4,6,7.
        const u16 faces[6] = {base, (u16)(base + 1), (u16)(base + 2), base, (u16)(base + 2), (u16)(base + 3)};
        std::memcpy(index + q * 6, faces, sizeof(faces));
        mesh->LockAttributeBuffer(0)[q * 2] = q;
        mesh->LockAttributeBuffer(0)[q * 2 + 1] = q;
    }
    mesh->UnlockVertexBuffer();
    mesh->UnlockIndexBuffer();
    // Sorting groups the faces by attribute and builds the attribute table that GetAttributeTable
    // later counts.
    mesh->SortByAttribute(nullptr);
    return mesh;
}

// Each refused case must return GFX_ERR_INVALID_CALL and leave the output null. 70000 vertices are
// refused only because the 32-bit option is absent, and the last call supplies it.
TEST(MeshObject, CreationRefusesWhatCannotBeMade) {
    GfxMesh* mesh = nullptr;
    // Uses stream 1, which creation refuses; every accepted declaration here sits on stream 0.
    const GfxVertexElement offStream[] = {{1, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0}};
    struct Case {
        const char* what;
        u32 faces, vertices, options;
        const GfxVertexElement* declaration;
        u32 count;
    };
    const Case cases[] = {
        {"no faces", 0, 3, 0, POSITION_NORMAL, 4},
        {"no vertices", 1, 0, 0, POSITION_NORMAL, 4},
        {"no elements", 1, 3, 0, POSITION_NORMAL, 0},
        {"second stream", 1, 3, 0, offStream, 1},
        {"16-bit indices for 70000 vertices", 1, 70000, 0, POSITION_NORMAL, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GFX_CreateMesh(c.faces, c.vertices, c.options, c.declaration, c.count, &mesh), GFX_ERR_INVALID_CALL)
            << c.what;
        EXPECT_EQ(mesh, nullptr);
    }
    // The same counts succeed with GFX_MESH_32BIT, giving a 32-bit index buffer and the
    // declaration's 36-byte stride.
    ASSERT_EQ(GFX_CreateMesh(1, 70000, GFX_MESH_32BIT, POSITION_NORMAL, 4, &mesh), GFX_OK);
    EXPECT_EQ(GFX_GetIndexBufferFormat(mesh->GetIndexBuffer()), GFX_INDEX32);
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 36u);
    mesh->Release();
}

// The target layout is 52 bytes: 12 each for position, normal and the two three-float texture
// sets, then 4 for the colour. Float f[k] of a vertex is at byte 4k, so f[5] is the normal's z,
// f[6] to f[8] are the first set and f[9] to f[11] the second.
TEST(MeshObject, CloneConvertsElementsByUsage) {
    GfxMesh* source = MakeQuads(3, 2.0f);
    // The plain drawing layout: a second texture coordinate set of three
    // floats that the source lacks, and BLENDINDICES as a colour.
    const GfxVertexElement layout[] = {
        {0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
        {0, 12, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0},
        {0, 24, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_TEXCOORD, 0},
        {0, 36, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_TEXCOORD, 1},
        {0, 48, GFX_DECLTYPE_COLOR, GFX_DECLUSAGE_BLENDINDICES, 0},
    };
    GfxMesh* clone = nullptr;
    // Keeping the source's options keeps 16-bit indices, which the 12 vertices fit.
    ASSERT_EQ(source->CloneMesh(source->GetOptions(), layout, 5, &clone), GFX_OK);
    EXPECT_EQ(clone->GetNumBytesPerVertex(), 52u);
    EXPECT_EQ(clone->GetNumFaces(), 6u);
    const u8* bytes = clone->GetVertexData();
    for (u32 v = 0; v < 12; v++) {
        const float* f = (const float*)(bytes + v * 52);
        // Example: vertex 6 is quad 1, corner 2, so x = 1 * 2.0 + 1 = 3.
        EXPECT_EQ(f[0], (v / 4) * 2.0f + (v % 4 >= 2 ? 1 : 0)) << v;
        EXPECT_EQ(f[5], -1.0f);
        EXPECT_EQ(f[6], (float)(v % 4)); // FLOAT2 into FLOAT3: the third is 0
        EXPECT_EQ(f[8], 0.0f);
        EXPECT_EQ(f[9], 0.0f); // no source: zero
        EXPECT_EQ(f[11], 0.0f);
        // Only the first three colour bytes are checked; the source bytes 1, 2, 3 must arrive
        // unchanged at offset 48.
        EXPECT_EQ(std::memcmp(bytes + v * 52 + 48, "\x01\x02\x03", 3), 0);
    }
    // Six faces hold 18 indices, which the clone copies unchanged.
    for (u32 i = 0; i < 18; i++)
        EXPECT_EQ(clone->GetIndex(i), source->GetIndex(i));
    u32 subsets;
    clone->GetAttributeTable(nullptr, &subsets);
    // Three quads with three attributes give three subsets after the clone.
    EXPECT_EQ(subsets, 3u);
    clone->Release();
    // 16-bit indices cannot carry more than 65535 vertices.
    GfxMesh* big = nullptr;
    ASSERT_EQ(GFX_CreateMesh(1, 70000, GFX_MESH_32BIT, POSITION_NORMAL, 4, &big), GFX_OK);
    // Options 0 asks for 16-bit indices, which cannot address 70000 vertices, so the clone is
    // refused.
    EXPECT_EQ(big->CloneMesh(0, layout, 5, &clone), GFX_ERR_INVALID_CALL);
    big->Release();
    source->Release();
}

// Element 3 starts at byte 32 of the 36-byte vertex. A 4-byte COLOR fits there, but an 8-byte
// FLOAT2 would end at byte 40 and is refused. Retyping never changes the stride.
TEST(MeshObject, UpdateSemanticsRetypesWithinTheVertex) {
    GfxMesh* mesh = MakeQuads(1, 1.0f);
    GfxVertexElement elements[GFX_MESH_MAX_ELEMENTS];
    const u32 count = mesh->GetDeclaration(elements);
    ASSERT_EQ(count, 4u);
    elements[3].type = GFX_DECLTYPE_COLOR;
    EXPECT_EQ(mesh->UpdateSemantics(elements, count), GFX_OK);
    GfxVertexElement read[GFX_MESH_MAX_ELEMENTS];
    mesh->GetDeclaration(read);
    EXPECT_EQ(read[3].type, GFX_DECLTYPE_COLOR);
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 36u);
    // An element reaching past the vertex is refused and changes nothing.
    elements[3].type = GFX_DECLTYPE_FLOAT2;
    EXPECT_EQ(mesh->UpdateSemantics(elements, count), GFX_ERR_INVALID_CALL);
    mesh->GetDeclaration(read);
    EXPECT_EQ(read[3].type, GFX_DECLTYPE_COLOR);
    mesh->Release();
}

// Each face has three entries at face * 3 + edge, with edge e running from corner e to the next,
// so edge 2 of (0,1,2) is the 2-0 diagonal. Quad 0's right side at x 1 and quad 1's left side at x
// 1.0001 are 0.0001 apart. Epsilon 0 keeps them apart; 0.001 joins them.
TEST(MeshObject, AdjacencyJoinsPointsWithinEpsilon) {
    // Two quads 1.0001 apart along x: their facing edges meet only when the
    // epsilon covers the gap; inside a quad the diagonal always joins.
    GfxMesh* mesh = MakeQuads(2, 1.0001f);
    struct Case {
        float epsilon;
        bool joined;
    };
    for (const Case& c : {Case{0.0f, false}, Case{0.001f, true}}) {
        u32 adjacency[12];
        ASSERT_EQ(mesh->GenerateAdjacency(c.epsilon, adjacency), GFX_OK);
        // Face 0 (0,1,2): edge 2 is the diagonal to face 1; face 1 (0,2,3)
        // edge 1 (2-3) is the quad's right side, facing quad 2's left side
        // (face 2, edge 0: 4-5).
        EXPECT_EQ(adjacency[2], 1u);
        EXPECT_EQ(adjacency[3 + 0], 0u);
        EXPECT_EQ(adjacency[3 + 1], c.joined ? 2u : GFX_NO_NEIGHBOUR) << c.epsilon;
        EXPECT_EQ(adjacency[6 + 0], c.joined ? 1u : GFX_NO_NEIGHBOUR) << c.epsilon;
        // Edge 0 of face 0 is the left side of the first quad, which has no neighbour at either
        // epsilon.
        EXPECT_EQ(adjacency[0], GFX_NO_NEIGHBOUR);
    }
    mesh->Release();
}

// Draws only subset 1 into an 8 by 8 target and reads back one pixel from each quad's half.
TEST(MeshObject, DrawSubsetDrawsOneMaterial) {
    if (!TEST_EnsureDevice())
        TEST_SKIP_WITHOUT("OpenGL");
    // Two quads with vertex colours, each its own subset; subset 1 alone.
    const GfxVertexElement layout[] = {
        {0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
        {0, 12, GFX_DECLTYPE_COLOR, GFX_DECLUSAGE_COLOR, 0},
    };
    GfxMesh* mesh = nullptr;
    ASSERT_EQ(GFX_CreateMesh(4, 8, GFX_MESH_MANAGED, layout, 2, &mesh), GFX_OK);
    struct Vertex {
        float x, y, z;
        u32 color;
    };
    Vertex* v = (Vertex*)mesh->LockVertexBuffer(0);
    const float left[2] = {-1.0f, 0.0f};
    const u32 colors[2] = {0xFFFF0000u, 0xFF00FF00u};
    // Quad 0 covers x from -1 to 0 and quad 1 from 0 to 1. With identity transforms these are
    // clip-space positions, so each quad fills one half of the target.
    for (u32 q = 0; q < 2; q++) {
        const float x0 = left[q], x1 = left[q] + 1.0f;
        v[q * 4 + 0] = {x0, -1, 0.5f, colors[q]};
        v[q * 4 + 1] = {x0, 1, 0.5f, colors[q]};
        v[q * 4 + 2] = {x1, 1, 0.5f, colors[q]};
        v[q * 4 + 3] = {x1, -1, 0.5f, colors[q]};
    }
    mesh->UnlockVertexBuffer();
    u16* index = (u16*)mesh->LockIndexBuffer(0);
    const u16 indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    std::memcpy(index, indices, sizeof(indices));
    mesh->UnlockIndexBuffer();
    u32* attributes = mesh->LockAttributeBuffer(0);
    // The first two faces form quad 0 (subset 0); the last two form quad 1 (subset 1).
    const u32 ids[4] = {0, 0, 1, 1};
    std::memcpy(attributes, ids, sizeof(ids));
    mesh->UnlockAttributeBuffer();
    // Without this sort, DrawSubset has no attribute table in which to find subset 1.
    mesh->SortByAttribute(nullptr);

    TestTarget target(8, 8);
    GfxMatrix identity;
    GFX_MatrixIdentity(&identity);
    for (GfxTransformState state : {GFX_TS_WORLD, GFX_TS_VIEW, GFX_TS_PROJECTION})
        GFX_SetTransform(state, &identity);
    // Culling and depth testing are off, so neither winding nor depth decides which pixels are
    // drawn.
    GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    GFX_SetRenderState(GFX_RS_ZENABLE, 0);
    GFX_SetTexture(0, nullptr);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);
    GFX_SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG2);
    // Clears to the colour the undrawn half is expected to keep.
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    EXPECT_EQ(mesh->DrawSubset(1), GFX_OK);
    const std::vector<u32> pixels = TEST_ReadPixels(target.surface);
    EXPECT_EQ(TEST_Pixel(pixels, 8, 1, 4), 0xFF000000u); // subset 0 not drawn
    EXPECT_EQ(TEST_Pixel(pixels, 8, 6, 4), 0xFF00FF00u);
    // Puts stage 0 back to modulate and select-arg-1, so later tests on the same device start from
    // these settings.
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    mesh->Release();
}

} // namespace

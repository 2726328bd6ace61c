// The renderer's mesh loading (its CPU half): the two drawing layouts, the
// bone palette, materials, outline normals, bone links, bounds and what a
// refused file does.
#include "core/text.h"
#include "gfx/skin_info.h"
#include "gfx/xfile_writer.h"
#include "renderer/d3d_mesh.h"
#include "tests/gfx/mesh_test_support.h"
#include "tests/renderer/mesh_test_records.h"
#include "tests/renderer/renderer_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// Fixture for every test below: each test is skipped when TEST_Renderer gives no renderer, so
// nothing below runs without OpenGL.
class MeshLoading : public testing::Test {
protected:
    void SetUp() override
    {
        if (!TEST_Renderer())
            TEST_SKIP_WITHOUT("OpenGL");
    }
};

// Reads three floats (12 bytes) at byte offset `offset` inside vertex `vertex`, stepping by the
// mesh's own stride. The tests pass 32, which in the plain layout is texture coordinate set 1, the
// FLOAT3 slot that holds the outline normal.
GfxVector3 OutlineNormal(const GfxMesh* mesh, uint32_t vertex, uint32_t offset)
{
    GfxVector3 n;
    memcpy(&n, mesh->GetVertexData() + size_t(vertex) * mesh->GetNumBytesPerVertex() + offset, 12);
    return n;
}

// Position is the first element at offset 0 in both layouts, so the vertex's first 12 bytes are
// its x, y, z.
GfxVector3 Position(const GfxMesh* mesh, uint32_t vertex)
{
    GfxVector3 p;
    memcpy(&p, mesh->GetVertexData() + size_t(vertex) * mesh->GetNumBytesPerVertex(), 12);
    return p;
}

// A skinned tube plus a plain frame in one document must give two containers: the first with the
// skinned layout and the second with the plain one. The record counts as skinned if any container
// is.
TEST_F(MeshLoading, PlainAndSkinnedContainersTakeTheirDrawingLayouts)
{
    XFileDocument document = TEST_MakeSkinnedTube(4, 6, 3);
    XFileFrame plain;
    plain.name = "Plain";
    GFX_MatrixIdentity(&plain.transform);
    plain.meshes.push_back(TEST_FlatTriangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    document.frames.push_back(plain);
    TestMeshRecord loaded;
    loaded.Load(document);
    const std::vector<MeshContainer*> containers = TEST_Containers(loaded.record.frameRoot);
    ASSERT_EQ(containers.size(), 2u);
    EXPECT_EQ(loaded.record.skinned, 1);

    // One expected vertex element: usage, usage index, byte offset and type. The offsets must add
    // up to the stride, e.g. skinned 48 + 12 = 60 and plain 32 + 12 = 44.
    struct Expected {
        GfxDeclUsage usage;
        uint32_t usageIndex, offset;
        GfxDeclType type;
    };
    const struct {
        const MeshContainer* container;
        uint32_t stride;
        std::vector<Expected> elements;
    } cases[] = {
        {containers[0],
         RENDERER_SKINNED_STRIDE,
         {{GFX_DECLUSAGE_POSITION, 0, 0, GFX_DECLTYPE_FLOAT3},
          {GFX_DECLUSAGE_BLENDWEIGHT, 0, 12, GFX_DECLTYPE_FLOAT3},
          {GFX_DECLUSAGE_BLENDINDICES, 0, 24, GFX_DECLTYPE_COLOR},
          {GFX_DECLUSAGE_NORMAL, 0, 28, GFX_DECLTYPE_FLOAT3},
          {GFX_DECLUSAGE_TEXCOORD, 0, 40, GFX_DECLTYPE_FLOAT2},
          {GFX_DECLUSAGE_TEXCOORD, 1, 48, GFX_DECLTYPE_FLOAT3}}},
        {containers[1],
         RENDERER_PLAIN_STRIDE,
         {{GFX_DECLUSAGE_POSITION, 0, 0, GFX_DECLTYPE_FLOAT3},
          {GFX_DECLUSAGE_NORMAL, 0, 12, GFX_DECLTYPE_FLOAT3},
          {GFX_DECLUSAGE_TEXCOORD, 0, 24, GFX_DECLTYPE_FLOAT2},
          {GFX_DECLUSAGE_TEXCOORD, 1, 32, GFX_DECLTYPE_FLOAT3}}},
    };
    // Compares stride and the declaration element by element. The loaded container must also keep
    // no source mesh once its drawing mesh is built.
    for (const auto& c : cases) {
        const GfxMesh* mesh = c.container->meshData.mesh;
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetNumBytesPerVertex(), c.stride);
        GfxVertexElement elements[GFX_MESH_MAX_ELEMENTS];
        ASSERT_EQ(mesh->GetDeclaration(elements), c.elements.size());
        for (size_t i = 0; i < c.elements.size(); ++i) {
            EXPECT_EQ(elements[i].usage, c.elements[i].usage) << i;
            EXPECT_EQ(elements[i].usageIndex, c.elements[i].usageIndex) << i;
            EXPECT_EQ(elements[i].offset, c.elements[i].offset) << i;
            EXPECT_EQ(elements[i].type, c.elements[i].type) << i;
        }
        EXPECT_EQ(c.container->sourceMesh, nullptr);
    }
    // The skin's palette indices stay within its palette.
    const GfxMesh* skinned = containers[0]->meshData.mesh;
    // 60 is the skinned stride. The four blend-index bytes at offset 24 (a COLOR-typed element)
    // are each a palette slot and must be below paletteSize, or a draw would index past the
    // uploaded bones.
    for (uint32_t v = 0; v < skinned->GetNumVertices(); ++v)
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_LT(skinned->GetVertexData()[size_t(v) * 60 + 24 + i], containers[0]->paletteSize);
}

// Cases are (bones, expected palette size, whether more than two bone combinations arise). With
// two materials, 40 bones are 20 per material, which fits one palette of 26 each, giving two
// combinations. With 60 bones, 30 per material exceed 26, so some material needs a second palette.
// Fewer bones than 26 shrink the palette to the bone count (12 gives 12).
TEST_F(MeshLoading, APaletteHoldsAtMost26Bones)
{
    // The tube's two materials halve its bones: 60 bones need more than
    // one palette per material.
    const struct {
        uint32_t bones, palette;
        bool severalCombinations;
    } cases[] = {{40, 26, false}, {60, 26, true}, {12, 12, false}, {26, 26, false}};
    for (const auto& c : cases) {
        TestMeshRecord loaded;
        loaded.Load(TEST_MakeSkinnedTube(c.bones * 2, 6, c.bones));
        const std::vector<MeshContainer*> containers = TEST_Containers(loaded.record.frameRoot);
        ASSERT_EQ(containers.size(), 1u);
        const MeshContainer* container = containers[0];
        EXPECT_EQ(container->paletteSize, c.palette) << c.bones;
        EXPECT_EQ(container->numBoneCombinations > 2, c.severalCombinations) << c.bones;
        EXPECT_GE(container->maxVertexInfluences, 1u);
        EXPECT_LE(container->maxVertexInfluences, 4u);
        // Every bone of the tube names a frame, so none may fall back to the shared identity
        // matrix.
        for (uint32_t bone = 0; bone < c.bones; ++bone)
            EXPECT_NE(container->boneMatrixPointers[bone], MESH_GetIdentityMatrix()) << bone;
    }
}

// A mesh given no materials still gets exactly one material. It has no texture file and all bytes
// zero, so draws always have a material to bind.
TEST_F(MeshLoading, AContainerWithoutMaterialsGetsOneZeroedMaterial)
{
    XFileDocument document;
    XFileFrame frame;
    frame.name = "Bare";
    GFX_MatrixIdentity(&frame.transform);
    frame.meshes.push_back(TEST_FlatTriangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    document.frames.push_back(frame);
    TestMeshRecord loaded;
    loaded.Load(document);
    const MeshContainer* container = TEST_Containers(loaded.record.frameRoot).at(0);
    ASSERT_EQ(container->numMaterials, 1u);
    EXPECT_EQ(container->materials[0].textureFilename, nullptr);
    const GfxMaterial zero{};
    EXPECT_EQ(memcmp(&container->materials[0].material, &zero, sizeof(zero)), 0);
    // Without animation: no controller, no sets.
    EXPECT_EQ(loaded.record.animController, nullptr);
    EXPECT_EQ(loaded.record.animationSetCount, 0u);
    EXPECT_EQ(loaded.record.skinned, 0);
}

// Flat triangles share no vertices, so the six vertices are joined by position. P0 and P1 lie on
// both triangles and get the normalised sum of (0,0,1) and (0,1,0), namely (0, h, h) with h =
// sqrt(0.5). P2 lies only on A and keeps (0,0,1); P3 lies only on B and keeps (0,1,0).
TEST_F(MeshLoading, OutlineNormalsJoinTheNormalsAtOnePlaceAcrossSharedEdges)
{
    // Triangle A faces +z, triangle B (across their shared edge P0-P1)
    // faces +y; their other corners lie on border edges only.
    const GfxVector3 p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0}, p3{0, 0, 1};
    XFileDocument document;
    XFileFrame frame;
    frame.name = "Hinge";
    GFX_MatrixIdentity(&frame.transform);
    frame.meshes.push_back(TEST_FlatTriangles({p0, p1, p2, p1, p0, p3}));
    document.frames.push_back(frame);
    TestMeshRecord loaded;
    loaded.Load(document);
    const GfxMesh* mesh = TEST_Containers(loaded.record.frameRoot).at(0)->meshData.mesh;
    // Three unshared vertices per triangle; no welding happens at load.
    ASSERT_EQ(mesh->GetNumVertices(), 6u);
    const float h = std::sqrt(0.5f);
    for (uint32_t v = 0; v < 6; ++v) {
        const GfxVector3 at = Position(mesh, v), outline = OutlineNormal(mesh, v, 32);
        GfxVector3 expected{0, h, h};
        // y == 1 picks out P2 and z == 1 picks out P3; every other vertex is on the shared edge.
        if (at.y == 1)
            expected = {0, 0, 1};
        else if (at.z == 1)
            expected = {0, 1, 0};
        EXPECT_NEAR(outline.x, expected.x, 1e-5f) << v;
        EXPECT_NEAR(outline.y, expected.y, 1e-5f) << v;
        EXPECT_NEAR(outline.z, expected.z, 1e-5f) << v;
    }
}

// The box's 24 vertices are 8 corners of 3 vertices each. Each outline normal is the normalised
// sum of three axis normals, so every component is ±1/sqrt(3), its sign taken from the corner's
// side.
TEST_F(MeshLoading, AClosedBoxHasOneOutlineNormalPerCornerPointingOut)
{
    // The sample's bounding box: each corner is three vertices with the
    // three face normals; all three get the corner's diagonal.
    TestMeshRecord loaded;
    // The box spans x and z from -1 to 1 and y from 0 to 2 (see the bounds below). That is why y
    // is split at 1 while x and z are split at 0.
    loaded.Load(TEST_ReadFile(std::string(QUARN_TEST_BUILD_DIR) + "/generated/meshes/meshes/bounding.x"));
    const GfxMesh* mesh = TEST_Containers(loaded.record.frameRoot).at(0)->meshData.mesh;
    ASSERT_EQ(mesh->GetNumVertices(), 24u);
    for (uint32_t v = 0; v < 24; ++v) {
        const GfxVector3 at = Position(mesh, v), outline = OutlineNormal(mesh, v, 32);
        const float third = 1.0f / std::sqrt(3.0f);
        EXPECT_NEAR(outline.x, at.x > 0 ? third : -third, 1e-5f) << v;
        EXPECT_NEAR(outline.y, at.y > 1 ? third : -third, 1e-5f) << v;
        EXPECT_NEAR(outline.z, at.z > 0 ? third : -third, 1e-5f) << v;
    }
    // The box that object queries scale, in 16.16.
    const int32_t expected[6] = {-65536, 0, -65536, 65536, 131072, 65536};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(loaded.record.bounds[i], expected[i]) << i;
}

// Renaming skin weight 1's bone to a frame that does not exist makes only that bone follow the
// identity matrix. Bone 0 stays linked, the console line quotes the missing name, and the load
// still succeeds as skinned.
TEST_F(MeshLoading, ABoneWithoutFrameFollowsTheIdentityAndIsNamed)
{
    XFileDocument document = TEST_MakeSkinnedTube(4, 6, 3);
    document.frames[0].meshes[0].skinWeights[1].boneName = "Missing";
    TestMeshRecord loaded;
    loaded.Load(document);
    const MeshContainer* container = TEST_Containers(loaded.record.frameRoot).at(0);
    EXPECT_EQ(container->boneMatrixPointers[1], MESH_GetIdentityMatrix());
    EXPECT_NE(container->boneMatrixPointers[0], MESH_GetIdentityMatrix());
    EXPECT_NE(TEST_ConsoleLine().find("\"Missing\""), std::string::npos) << TEST_ConsoleLine();
    EXPECT_EQ(loaded.record.skinned, 1);
}

// The copied mesh in the same frame gives a second container. Both must have all three bones
// linked, not just the first mesh found in the frame.
TEST_F(MeshLoading, EverySkinnedMeshOfAFrameIsLinkedToItsBones)
{
    // Two meshes on one skeleton in the same frame.
    XFileDocument document = TEST_MakeSkinnedTube(4, 6, 3);
    document.frames[0].meshes.push_back(document.frames[0].meshes[0]);
    TestMeshRecord loaded;
    loaded.Load(document);
    const std::vector<MeshContainer*> containers = TEST_Containers(loaded.record.frameRoot);
    ASSERT_EQ(containers.size(), 2u);
    for (const MeshContainer* container : containers) {
        ASSERT_NE(container->boneMatrixPointers, nullptr);
        for (uint32_t bone = 0; bone < 3; ++bone)
            EXPECT_NE(container->boneMatrixPointers[bone], MESH_GetIdentityMatrix());
    }
}

// A text file of nested empty frames has no vertices, so all six bounds stay 0. Fitting a scale to
// that zero box must still give x a scale of 1.
TEST_F(MeshLoading, AHierarchyWithoutVerticesGetsAnEmptyBox)
{
    // Frames only: nothing to measure.
    TestMeshRecord loaded;
    loaded.Load(std::string("xof 0303txt 0032\nFrame Empty { Frame Inner { } }\n"));
    ASSERT_NE(loaded.record.frameRoot, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(loaded.record.bounds[i], 0) << i;
    float scale[3];
    TEST_Renderer()->SetupMeshScale(&loaded.record, 1, 1, 2, scale);
    EXPECT_EQ(scale[0], 1.0f);
}

// The catcher turns the fatal error into an exception. The message names the record's name, and a
// refused file leaves frameRoot null.
TEST_F(MeshLoading, ARefusedFileEndsTheGameNamingTheMesh)
{
    FatalErrorCatcher catcher;
    TestMeshRecord loaded;
    strcpy(loaded.record.name, "broken.x");
    try {
        loaded.Load(std::string("xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;; }\n"));
        FAIL() << "no error";
    } catch (const FatalErrorThrown& error) {
        EXPECT_STREQ(error.what(), "CD3DRenderer::LoadMesh: Failed to load mesh, broken.x!");
    }
    EXPECT_EQ(loaded.record.frameRoot, nullptr);
}

// The scale is the smallest ratio of wanted size to extent over the axes: x against 2·halfWidth, y
// against height, z against 2·halfDepth. In the first case the extents are 4, 2 and 1, giving 2/4,
// 10/2 and 20/1, so 0.5. Zero-extent axes are skipped, so the fourth case is 4/2 = 2. In the last
// case INT32_MAX − INT32_MIN overflows 32 bits; in wider arithmetic it is about 65536 units,
// matching 2·32768, so the scale is 1.
TEST_F(MeshLoading, TheMeshFitsIntoTheWantedSizeByItsTightestAxis)
{
    const struct {
        int32_t low[3], high[3];
        float halfWidth, halfDepth, height, scale;
    } cases[] = {
        {{0, 0, 0}, {4 << 16, 2 << 16, 1 << 16}, 1, 10, 10, 0.5f},   // x decides
        {{0, 0, 0}, {4 << 16, 2 << 16, 1 << 16}, 10, 10, 1, 0.5f},   // y decides
        {{0, 0, 0}, {4 << 16, 2 << 16, 1 << 16}, 10, 0.25f, 10, 0.5f}, // z decides
        {{0, 0, 0}, {0, 2 << 16, 0}, 1, 1, 4, 2.0f},                  // flat in x and z: y alone
        {{INT32_MIN, 0, 0}, {INT32_MAX, 1 << 16, 1 << 16}, 32768, 100, 100, 1.0f}, // wider than 32 bits
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(RENDERER_FitMeshScale(c.low, c.high, c.halfWidth, c.halfDepth, c.height), c.scale)
            << c.halfWidth << " " << c.height;
}

} // namespace

namespace {

// Other exporters' files through the renderer's load: each loads with its
// frames and skins drawn in the game's layouts, or is refused with the
// message.
TEST_F(MeshLoading, OtherExportersFilesLoadOrAreRefused)
{
    // The shared sample files are optional; without the folder the test is skipped rather than
    // failed.
    const std::filesystem::path folder = TEST_SharedDataFolder() / "x";
    if (!std::filesystem::is_directory(folder))
        TEST_SKIP_WITHOUT("the shared test data");
    const struct {
        const char* file;
        bool loads;
        uint32_t containers;
        // A containers value of 0 leaves the count unchecked, but the loaded file must still yield
        // at least one container. A palette value of 0 leaves the palette unchecked.
        uint32_t palette; // of the first skinned container; 0 for none
    } cases[] = {
        {"test_cube_text.x", true, 1, 0},
        {"test_cube_binary.x", true, 1, 0},
        {"test_cube_compressed.x", true, 1, 0},
        {"fromtruespace_bin32.x", true, 0, 0},
        {"kwxport_test_cubewithvcolors.x", true, 1, 0},
        {"test.x", true, 0, 0},
        {"anim_test.x", true, 0, 0},
        {"Testwuson.X", true, 0, 26},
        {"BCN_Epileptic.X", true, 3, 0},
        {"malformed_skinweights_oob.x", false, 0, 0},
        {"empty.x", false, 0, 0},
    };
    // One catcher serves every case, so a refused file throws here instead of ending the run.
    FatalErrorCatcher catcher;
    for (const auto& c : cases) {
        TestMeshRecord loaded;
        TEXT_Copy(loaded.record.name, c.file);
        try {
            loaded.Load(TEST_ReadFile(folder / c.file));
            EXPECT_TRUE(c.loads) << c.file;
        } catch (const FatalErrorThrown& error) {
            EXPECT_FALSE(c.loads) << c.file << ": " << error.what();
            EXPECT_EQ(std::string(error.what()),
                      std::string("CD3DRenderer::LoadMesh: Failed to load mesh, ") + c.file + "!");
            // A refused file has no containers to check, so the container checks are skipped for
            // it.
            continue;
        }
        const std::vector<MeshContainer*> containers = TEST_Containers(loaded.record.frameRoot);
        if (c.containers) {
            EXPECT_EQ(containers.size(), c.containers) << c.file;
        }
        EXPECT_FALSE(containers.empty()) << c.file;
        for (const MeshContainer* container : containers) {
            const uint32_t stride = container->meshData.mesh->GetNumBytesPerVertex();
            // The layout follows whether the container has skin info: the skinned stride with it,
            // the plain stride without.
            EXPECT_EQ(stride, container->skinInfo ? RENDERER_SKINNED_STRIDE : RENDERER_PLAIN_STRIDE) << c.file;
            if (container->skinInfo) {
                for (uint32_t bone = 0; bone < container->skinInfo->GetNumBones(); ++bone)
                    EXPECT_NE(container->boneMatrixPointers[bone], nullptr) << c.file;
                if (c.palette) {
                    EXPECT_EQ(container->paletteSize, c.palette) << c.file;
                }
            }
        }
    }
}

// Some of this file's skin bones have no frame. They must fall back to the identity matrix and be
// reported with "has no frame", while the file's animation sets still load.
TEST_F(MeshLoading, BonesMissingFromTheHierarchyStayInPlaceAndAreNamed)
{
    const std::filesystem::path file = TEST_SharedDataFolder() / "x" / "anim_test.x";
    if (!std::filesystem::exists(file))
        TEST_SKIP_WITHOUT("the shared test data");
    TestMeshRecord loaded;
    loaded.Load(TEST_ReadFile(file));
    ASSERT_NE(loaded.record.frameRoot, nullptr);
    EXPECT_EQ(loaded.record.skinned, 1);
    int identity = 0;
    for (const MeshContainer* container : TEST_Containers(loaded.record.frameRoot))
        if (container->skinInfo)
            for (uint32_t bone = 0; bone < container->skinInfo->GetNumBones(); ++bone)
                identity += container->boneMatrixPointers[bone] == MESH_GetIdentityMatrix();
    EXPECT_GT(identity, 0);
    EXPECT_NE(TEST_ConsoleLine().find("has no frame"), std::string::npos) << TEST_ConsoleLine();
    EXPECT_GT(loaded.record.animationSetCount, 0u);
}

} // namespace

namespace {

// The same 40-bone tube is written as text, binary and compressed binary. All three forms must
// give byte-identical bounds, the same set count, and the same vertices, faces and bone
// combinations per container.
TEST_F(MeshLoading, TextAndBinaryFormsOfOneMeshLoadAlike)
{
    XFileDocument document = TEST_MakeSkinnedTube(12, 8, 40);
    TestMeshRecord forms[3];
    const XFileFormat formats[3] = {XFILE_TEXT, XFILE_BINARY, XFILE_BINARY_COMPRESSED};
    for (int i = 0; i < 3; ++i) {
        document.format = formats[i];
        forms[i].Load(document);
    }
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(memcmp(forms[0].record.bounds, forms[i].record.bounds, sizeof(forms[0].record.bounds)), 0) << i;
        EXPECT_EQ(forms[0].record.animationSetCount, forms[i].record.animationSetCount);
        const std::vector<MeshContainer*> a = TEST_Containers(forms[0].record.frameRoot);
        const std::vector<MeshContainer*> b = TEST_Containers(forms[i].record.frameRoot);
        ASSERT_EQ(a.size(), b.size());
        for (size_t c = 0; c < a.size(); ++c) {
            const GfxMesh* x = a[c]->meshData.mesh;
            const GfxMesh* y = b[c]->meshData.mesh;
            ASSERT_EQ(x->GetNumVertices(), y->GetNumVertices());
            ASSERT_EQ(x->GetNumFaces(), y->GetNumFaces());
            // 60 is the skinned stride; the whole vertex buffer, palette indices included, must
            // match byte for byte.
            EXPECT_EQ(memcmp(x->GetVertexData(), y->GetVertexData(), size_t(x->GetNumVertices()) * 60), 0) << i;
            EXPECT_EQ(a[c]->numBoneCombinations, b[c]->numBoneCombinations);
        }
    }
}

} // namespace

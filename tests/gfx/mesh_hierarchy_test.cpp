// Loading frame hierarchies: other exporters' files, our own files in text
// and binary, the allocator's part, finding and destroying frames.
#include "gfx/xfile_writer.h"
#include "tests/gfx/mesh_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace {

// Returns an empty string when no shared data folder is set. The tests that need the files skip
// before getting here.
std::string TestData(const char* name) {
    const std::filesystem::path folder = TEST_SharedDataFolder();
    return folder.empty() ? std::string() : TEST_ReadFile(folder / "x" / name);
}

// Walks siblings in a loop and children by recursion. Skins are collected in depth-first file
// order, which is the order the bones vector in each case lists them.
void CollectBones(const GfxFrame* frame, std::vector<const GfxSkinInfo*>* skins) {
    for (; frame; frame = frame->sibling) {
        for (const GfxMeshContainer* c = frame->meshContainer; c; c = c->nextMeshContainer)
            if (c->skinInfo)
                skins->push_back(c->skinInfo);
        CollectBones(frame->firstChild, skins);
    }
}

struct TestDataCase {
    const char* file;
    const char* refusal;                 // null: the file loads
    u32 frames, containers, faces;       // faces of the first container
    std::vector<u32> bones;              // per skinned container
    // Bone names from the skins for which no frame of that exact name exists.
    std::vector<std::string> missingBones;
    // Animation set names, in the controller's index order.
    std::vector<std::string> sets;
};

TEST(MeshHierarchy, OtherExportersFilesLoadOrAreRefused) {
    if (TEST_SharedDataFolder().empty())
        TEST_SKIP_WITHOUT("the shared test data");
    const std::vector<std::string> none;
    // The expected frame, container and face counts are fixed for each file. A refusal text only
    // has to appear somewhere in the loader's error message.
    const TestDataCase cases[] = {
        {"test_cube_text.x", nullptr, 2, 1, 12, {1}, none, none},
        {"test_cube_binary.x", nullptr, 2, 1, 12, {1}, none, none},
        {"test_cube_compressed.x", nullptr, 2, 1, 12, {1}, none, none},
        {"test.x", nullptr, 1, 1, 12, {}, none, none},
        {"kwxport_test_cubewithvcolors.x", nullptr, 1, 1, 12, {}, none, none},
        {"fromtruespace_bin32.x", nullptr, 1, 1, 6656, {}, none, none},
        // Its skin names four bones, and only two of them are frames.
        {"anim_test.x", nullptr, 4, 1, 840, {4}, {"joint3", "joint4"}, {"cylinder_test"}},
        {"Testwuson.X", nullptr, 39, 1, 3732, {37}, none, {"Wuson_Run", "Wuson_Walk", "Wuson_Bind"}},
        {"BCN_Epileptic.X", nullptr, 57, 3, 1966, {24, 20, 10}, none, {"Epileptisch"}},
        {"malformed_skinweights_oob.x", "vertex index 1000000 past the 24 vertices", 0, 0, 0, {}, none, none},
        {"empty.x", "empty file", 0, 0, 0, {}, none, none},
    };
    for (const TestDataCase& c : cases) {
        SCOPED_TRACE(c.file);
        LoadedMesh mesh;
        const GfxResult result = mesh.Load(TestData(c.file));
        // A refused file must report invalid data with the expected reason, leave no root, and
        // return every frame and container the allocator handed out.
        if (c.refusal) {
            EXPECT_EQ(result, GFX_ERR_INVALID_DATA);
            EXPECT_NE(std::strstr(mesh.error, c.refusal), nullptr) << mesh.error;
            EXPECT_EQ(mesh.root, nullptr);
            EXPECT_EQ(mesh.allocator.frames + mesh.allocator.containers, 0);
            continue;
        }
        ASSERT_EQ(result, GFX_OK) << mesh.error;
        EXPECT_EQ(TEST_CountFrames(mesh.root), c.frames);
        EXPECT_EQ(TEST_CountContainers(mesh.root), c.containers);
        // Descends through first children, stepping to a sibling only at a frame with no child,
        // until it reaches a frame that holds a mesh.
        const GfxFrame* first = mesh.root;
        while (!first->meshContainer)
            first = first->firstChild ? first->firstChild : first->sibling;
        EXPECT_EQ(first->meshContainer->meshData.mesh->GetNumFaces(), c.faces);
        std::vector<const GfxSkinInfo*> skins;
        CollectBones(mesh.root, &skins);
        std::vector<u32> bones;
        std::vector<std::string> missing;
        // Every bone name of every skin is looked up by exact name among the loaded frames.
        for (const GfxSkinInfo* skin : skins) {
            bones.push_back(skin->GetNumBones());
            for (u32 b = 0; b < skin->GetNumBones(); b++)
                if (!GFX_FrameFind(mesh.root, skin->GetBoneName(b)))
                    missing.push_back(skin->GetBoneName(b));
        }
        EXPECT_EQ(bones, c.bones);
        EXPECT_EQ(missing, c.missingBones);
        std::vector<std::string> sets;
        // Without a controller, sets stays empty and must equal the case's empty list.
        if (mesh.controller)
            for (u32 i = 0; i < mesh.controller->GetNumAnimationSets(); i++) {
                GfxAnimationSet* set;
                mesh.controller->GetAnimationSet(i, &set);
                sets.push_back(set->GetName());
                EXPECT_GT(set->GetNumAnimations(), 0u);
                set->Release();
            }
        EXPECT_EQ(sets, c.sets);
    }
}

TEST(MeshHierarchy, ExportersFormsOfOneCubeLoadAlike) {
    // Three exports of the same skinned cube: text, binary and compressed.
    if (TEST_SharedDataFolder().empty())
        TEST_SKIP_WITHOUT("the shared test data");
    LoadedMesh text, binary, compressed;
    ASSERT_EQ(text.Load(TestData("test_cube_text.x")), GFX_OK);
    ASSERT_EQ(binary.Load(TestData("test_cube_binary.x")), GFX_OK);
    ASSERT_EQ(compressed.Load(TestData("test_cube_compressed.x")), GFX_OK);
    // The text export rounds its numbers to six decimals.
    EXPECT_EQ(TEST_CompareHierarchies(text, binary, 1e-5f), "");
    // The binary and compressed exports store the same values, so they are compared at the default
    // tolerance.
    EXPECT_EQ(TEST_CompareHierarchies(binary, compressed), "");
}

TEST(MeshHierarchy, RotationKeysReproduceTheirFramesMatrices) {
    // Wuson_Bind holds the rest pose: played at time 0 it must give each
    // frame back its own matrix, which shows the keys' rotations are read
    // the right way round.
    if (TEST_SharedDataFolder().empty())
        TEST_SKIP_WITHOUT("the shared test data");
    LoadedMesh mesh;
    ASSERT_EQ(mesh.Load(TestData("Testwuson.X")), GFX_OK);
    GfxAnimationSet* bind;
    ASSERT_EQ(mesh.controller->GetAnimationSetByName("Wuson_Bind", &bind), GFX_OK);
    u32 checked = 0;
    for (u32 i = 0; i < bind->GetNumAnimations(); i++) {
        const char* name;
        bind->GetAnimationNameByIndex(i, &name);
        const GfxFrame* frame = GFX_FrameFind(mesh.root, name);
        ASSERT_NE(frame, nullptr) << name;
        GfxVector3 s, t;
        GfxQuaternion r;
        // Sampling each animation at time 0 gives the bind set's first scale, rotation and
        // translation for that frame.
        bind->GetSRT(0.0, i, &s, &r, &t);
        GfxMatrix pose;
        GFX_MatrixFromSRT(&pose, &s, &r, &t);
        // Each of the 16 elements is checked against the matrix stored in the frame's own
        // FrameTransformMatrix.
        for (int k = 0; k < 16; k++)
            ASSERT_NEAR(pose.m[k / 4][k % 4], frame->transformationMatrix.m[k / 4][k % 4], 2e-4f)
                << name << " element " << k;
        checked++;
    }
    // Every one of Testwuson's 39 frames has a bind animation, so all 39 must have been checked.
    EXPECT_EQ(checked, 39u);
    bind->Release();
}

TEST(MeshHierarchy, OurTextAndBinaryFormsLoadIdentically) {
    XFileDocument tube = TEST_MakeSkinnedTube(16, 8, 40);
    std::string forms[4];
    // There are four forms: text, binary with 32-bit floats, binary with 64-bit floats (the
    // floatBits line picks index 2), and compressed text.
    const XFileFormat formats[4] = {XFILE_TEXT, XFILE_BINARY, XFILE_BINARY, XFILE_TEXT_COMPRESSED};
    for (int i = 0; i < 4; i++) {
        tube.format = formats[i];
        tube.floatBits = i == 2 ? 64 : 32;
        GFX_WriteXFile(tube, &forms[i]);
    }
    LoadedMesh loaded[4];
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(loaded[i].Load(forms[i]), GFX_OK) << loaded[i].error;
    // Every other form is compared with the plain text form.
    for (int i = 1; i < 4; i++)
        EXPECT_EQ(TEST_CompareHierarchies(loaded[0], loaded[i]), "") << "form " << i;
    // And what loaded is the tube: 41 frames, 40 bones, both sets.
    EXPECT_EQ(TEST_CountFrames(loaded[0].root), 41u);
    const GfxMeshContainer* body = loaded[0].root->meshContainer;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->skinInfo->GetNumBones(), 40u);
    // The tube yields 16*8 quads, each split into two triangles.
    EXPECT_EQ(body->meshData.mesh->GetNumFaces(), 16u * 8 * 2);
    EXPECT_EQ(body->numMaterials, 2u);
    EXPECT_STREQ(body->materials[1].textureFilename, "Upper.png");
    EXPECT_EQ(loaded[0].controller->GetNumAnimationSets(), 2u);
}

TEST(MeshHierarchy, VerticesSplitPerPositionAndNormal) {
    // A cube of 8 corners and 6 face normals: each corner meets three faces
    // of different normals, so 24 vertices; corners keep their numbers for
    // the first normal they meet. Quads become two triangles each, faces
    // sorted by material.
    const std::string cube = "xof 0303txt 0032\n"
                             "Mesh Cube {\n"
                             " 8; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 0;0;1;, 1;0;1;, 1;1;1;, 0;1;1;;\n"
                             " 6; 4;0,3,2,1;, 4;4,5,6,7;, 4;0,1,5,4;, 4;2,3,7,6;, 4;0,4,7,3;, 4;1,2,6,5;;\n"
                             " MeshNormals { 6; 0;0;-1;, 0;0;1;, 0;-1;0;, 0;1;0;, -1;0;0;, 1;0;0;;\n"
                             "  6; 4;0,0,0,0;, 4;1,1,1,1;, 4;2,2,2,2;, 4;3,3,3,3;, 4;4,4,4,4;, 4;5,5,5,5;; }\n"
                             " MeshMaterialList { 2; 6; 1,0,1,0,1,0;;\n"
                             "  Material A { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; }\n"
                             "  Material B { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; } }\n"
                             "}\n";
    LoadedMesh loaded;
    ASSERT_EQ(loaded.Load(cube), GFX_OK) << loaded.error;
    // A mesh outside any frame gets an unnamed frame of its own.
    EXPECT_EQ(loaded.root->name, nullptr);
    const GfxMeshContainer* container = loaded.root->meshContainer;
    const GfxMesh* mesh = container->meshData.mesh;
    EXPECT_EQ(mesh->GetNumVertices(), 24u);
    EXPECT_EQ(mesh->GetNumFaces(), 12u);
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 24u); // position and normal
    // Each vertex is six floats, position xyz then normal xyz, so index 5 is the normal's z.
    const float* v = (const float*)mesh->GetVertexData();
    // Corner 0's first face is the back (normal 0), corner 4's the front.
    EXPECT_EQ(v[0 * 6 + 5], -1.0f);
    EXPECT_EQ(v[4 * 6 + 5], 1.0f);
    // Every vertex has one of the six normals and each (position, normal)
    // pair appears once.
    std::set<std::vector<float>> pairs;
    // A set removes duplicates, so 24 distinct entries show that no (position, normal) pair was
    // stored twice.
    for (u32 i = 0; i < 24; i++)
        pairs.insert(std::vector<float>(v + i * 6, v + i * 6 + 6));
    EXPECT_EQ(pairs.size(), 24u);
    GfxAttributeRange table[4];
    u32 subsets;
    mesh->GetAttributeTable(table, &subsets);
    ASSERT_EQ(subsets, 2u);
    // The material list 1,0,1,0,1,0 gives three quads, or six triangles, per material. Sorting
    // puts material 0's six faces first, at 0..5.
    EXPECT_EQ(table[0].attribId, 0u);
    EXPECT_EQ(table[0].faceStart, 0u);
    EXPECT_EQ(table[0].faceCount, 6u);
    EXPECT_EQ(table[1].attribId, 1u);
    EXPECT_EQ(table[1].faceStart, 6u);
    for (u32 f = 0; f < 12; f++)
        EXPECT_EQ(mesh->GetAttributes()[f], f < 6 ? 0u : 1u);
    // The cube is closed: every edge has a neighbour across split vertices.
    for (u32 i = 0; i < 36; i++)
        EXPECT_NE(container->adjacency[i], GFX_NO_NEIGHBOUR) << i;
}

TEST(MeshHierarchy, MeshesPast65535VerticesGet32BitIndices) {
    // 1320 rings of 25 positions, each split in two by its side normals.
    XFileDocument tube = TEST_MakeSkinnedTube(1320, 25, 4);
    tube.format = XFILE_BINARY;
    std::string bytes;
    GFX_WriteXFile(tube, &bytes);
    LoadedMesh loaded;
    ASSERT_EQ(loaded.Load(bytes), GFX_OK) << loaded.error;
    const GfxMeshContainer* body = loaded.root->meshContainer;
    const GfxMesh* mesh = body->meshData.mesh;
    // More than 65535 vertices cannot all be reached by 16-bit indices, which forces the 32-bit
    // format.
    ASSERT_GT(mesh->GetNumVertices(), 65535u);
    EXPECT_EQ(GFX_GetIndexBufferFormat(mesh->GetIndexBuffer()), GFX_INDEX32);
    u32 highest = 0;
    // The largest index must reach the last vertex, so no index was cut to 16 bits.
    for (u32 i = 0; i < mesh->GetNumFaces() * 3; i++)
        highest = std::max(highest, mesh->GetIndex(i));
    EXPECT_EQ(highest, mesh->GetNumVertices() - 1);
    GfxMesh* blended = nullptr;
    GfxBoneCombinationTable* table = nullptr;
    u32 influences, combinations;
    // The blended copy made from this mesh must keep the 32-bit index format as well.
    ASSERT_EQ(body->skinInfo->ConvertToIndexedBlendedMesh(mesh, 0, 4, nullptr, nullptr, nullptr, nullptr, &influences,
                                                          &combinations, &table, &blended),
              GFX_OK);
    EXPECT_EQ(GFX_GetIndexBufferFormat(blended->GetIndexBuffer()), GFX_INDEX32);
    blended->Release();
    table->Release();
}

TEST(MeshHierarchy, AllocatorRefusalUndoesTheLoad) {
    const XFileDocument cube = TEST_MakeSkinnedTube(2, 3, 2);
    std::string bytes;
    GFX_WriteXFile(cube, &bytes);
    TestAllocateHierarchy allocator;
    // 0 makes the allocator refuse the very first mesh container.
    allocator.refuseContainerAfter = 0;
    // A non-null value that no load would produce, so the check below shows the loader wrote null
    // into root.
    GfxFrame* root = reinterpret_cast<GfxFrame*>(1);
    GfxAnimationController* controller = nullptr;
    char error[128];
    EXPECT_EQ(GFX_LoadMeshHierarchyFromXInMemory(bytes.data(), bytes.size(), 0, &allocator, &root, &controller,
                                                 error, sizeof(error)),
              GFX_ERR_INVALID_CALL);
    EXPECT_STREQ(error, "the allocator refused mesh \"Body\"");
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(controller, nullptr);
    // Frames created before the refusal must have been handed back, bringing both counters to 0.
    EXPECT_EQ(allocator.frames, 0);
    EXPECT_EQ(allocator.containers, 0);
}

TEST(MeshHierarchy, FilesWithoutFramesAndMeshesWithoutFaces) {
    struct Case {
        const char* text;
        GfxResult result;
        u32 containers;
    };
    // A file with only a header, or with only a tick rate, has no frames and is refused. An empty
    // frame loads. A face of two indices is a line, so that mesh gets no container.
    const Case cases[] = {
        {"xof 0303txt 0032\n", GFX_ERR_INVALID_DATA, 0},
        {"xof 0303txt 0032\nAnimTicksPerSecond { 30; }\n", GFX_ERR_INVALID_DATA, 0},
        {"xof 0303txt 0032\nFrame Empty { }\n", GFX_OK, 0},
        // A mesh of points and lines only draws nothing: no container.
        {"xof 0303txt 0032\nFrame F { Mesh { 2; 0;0;0;, 1;1;1;; 1; 2;0,1;; } }\n", GFX_OK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LoadedMesh loaded;
        EXPECT_EQ(loaded.Load(c.text), c.result) << loaded.error;
        EXPECT_EQ(TEST_CountContainers(loaded.root), c.containers);
    }
}

TEST(MeshHierarchy, FramesAreFoundByExactNameAndDestroyedWhole) {
    const std::string text = "xof 0303txt 0032\n"
                             "Frame A { Frame B { Frame C { } } Frame D { } }\n"
                             "Frame E { Frame F { } }\n";
    LoadedMesh loaded;
    ASSERT_EQ(loaded.Load(text), GFX_OK);
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
        const GfxFrame* frame = GFX_FrameFind(loaded.root, name);
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_STREQ(frame->name, name);
    }
    // The lookup is case sensitive: "a" does not find "A".
    EXPECT_EQ(GFX_FrameFind(loaded.root, "a"), nullptr);
    EXPECT_EQ(GFX_FrameFind(loaded.root, "G"), nullptr);
    // A null name finds nothing, even though a mesh outside any frame gets a frame with a null
    // name.
    EXPECT_EQ(GFX_FrameFind(loaded.root, nullptr), nullptr);
    // Siblings at the top follow the file: A then E.
    EXPECT_STREQ(loaded.root->sibling->name, "E");
    // All six frames are named, so all six count as named matrices.
    EXPECT_EQ(GFX_FrameNumNamedMatrices(loaded.root), 6u);
    EXPECT_EQ(loaded.allocator.frames, 6);
    // Destroying the root must free the whole tree through the allocator, siblings included, which
    // brings its frame count to 0.
    GFX_FrameDestroy(loaded.root, &loaded.allocator);
    loaded.root = nullptr;
    EXPECT_EQ(loaded.allocator.frames, 0);
}

TEST(MeshHierarchy, AnimationChannelsMissingFromAnimationsKeepTheFramePose) {
    // Bone has only rotation keys: its translation (0, 2, 0) and scale 3 stay.
    const std::string text = "xof 0303txt 0032\n"
                             "Frame Bone { FrameTransformMatrix { 3,0,0,0, 0,3,0,0, 0,0,3,0, 0,2,0,1;; } }\n"
                             "AnimTicksPerSecond { 10; }\n"
                             "AnimationSet Turn { Animation { {Bone} AnimationKey { 0; 2;\n"
                             "  0;4;1,0,0,0;;, 10;4;0.7071068,0,-0.7071068,0;;; } }\n"
                             "  Animation { {Nowhere} AnimationKey { 2; 1; 0;3;1,1,1;;; } } }\n";
    LoadedMesh loaded;
    // The load succeeds even though the second animation names a frame, Nowhere, that does not
    // exist.
    ASSERT_EQ(loaded.Load(text), GFX_OK) << loaded.error;
    ASSERT_NE(loaded.controller, nullptr);
    GfxAnimationSet* set;
    ASSERT_EQ(loaded.controller->GetAnimationSetByName("Turn", &set), GFX_OK);
    // The last key is at tick 10 and there are 10 ticks per second, so the period is 1 second.
    EXPECT_DOUBLE_EQ(set->GetPeriod(), 1.0);
    set->Release();
    // 0.5 s is tick 5, halfway between the identity key and the quarter-turn key.
    loaded.controller->SetTrackPosition(0, 0.5); // halfway: 45 degrees about y
    // Advancing by zero applies the pose at the current position without moving time.
    loaded.controller->AdvanceTime(0.0);
    const GfxMatrix& m = loaded.root->transformationMatrix;
    GfxMatrix expected, rotation, scaling, translation;
    GFX_MatrixScaling(&scaling, 3, 3, 3);
    GFX_MatrixRotationY(&rotation, 3.14159265f / 4);
    GFX_MatrixTranslation(&translation, 0, 2, 0);
    // The expected matrix is scale 3, then the 45° turn, then the frame's own translation (0, 2,
    // 0). The rotation-only animation must keep the scale and translation from the frame.
    GFX_MatrixMultiply(&expected, &scaling, &rotation);
    GFX_MatrixMultiply(&expected, &expected, &translation);
    for (int k = 0; k < 16; k++)
        EXPECT_NEAR(m.m[k / 4][k % 4], expected.m[k / 4][k % 4], 1e-5f) << k;
}

} // namespace

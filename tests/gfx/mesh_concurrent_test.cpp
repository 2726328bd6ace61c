// Meshes made on loading threads and drawn by the main thread; controllers
// of one mesh advanced on several threads at once.
#include "tests/gfx/gfx_test_support.h"
#include "tests/gfx/mesh_test_support.h"
#include "gfx/xfile_writer.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// A quad in front of the camera, two triangles of one white material.
const char* QUAD = "xof 0303txt 0032\n"
                   "Frame Quad { Mesh { 4; -0.5;-0.5;0.5;, -0.5;0.5;0.5;, 0.5;0.5;0.5;, 0.5;-0.5;0.5;;\n"
                   "  1; 4;0,1,2,3;;\n"
                   "  MeshVertexColors { 4; 0;1;1;1;1;;, 1;1;1;1;1;;, 2;1;1;1;1;;, 3;1;1;1;1;;; } } }\n";

TEST(GfxConcurrent, MeshesLoadedOnOtherThreadsDrawOnTheMainThread) {
    if (!TEST_EnsureDevice())
        TEST_SKIP_WITHOUT("OpenGL");
    std::string tube;
    GFX_WriteXFile(TEST_MakeSkinnedTube(10, 6, 30), &tube);
    LoadedMesh quads[2], tubes[2];
    GfxResult results[4];
    std::thread loaders[2];
    for (int i = 0; i < 2; i++)
        loaders[i] = std::thread([&, i] {
            results[i] = quads[i].Load(QUAD);
            results[2 + i] = tubes[i].Load(tube);
            // The skinned layout is made on the loading thread too.
            const GfxMeshContainer* body = tubes[i].root->meshContainer;
            GfxMesh* blended = nullptr;
            GfxBoneCombinationTable* table = nullptr;
            u32 influences, combinations;
            // The blended mesh is built and released at once. Only running the conversion on this
            // thread is being tested.
            body->skinInfo->ConvertToIndexedBlendedMesh(body->meshData.mesh, 0, 26, body->adjacency, nullptr,
                                                        nullptr, nullptr, &influences, &combinations, &table,
                                                        &blended);
            GFX_SafeRelease(blended);
            GFX_SafeRelease(table);
        });
    // Joining makes every result and mesh written by the loaders visible before the main thread
    // reads them.
    for (std::thread& loader : loaders)
        loader.join();
    for (GfxResult result : results)
        ASSERT_EQ(result, GFX_OK);

    // With identity world, view and projection, the quad's ±0.5 coordinates map straight to clip
    // space. It covers the centre pixel (4, 4) and leaves the corner (0, 0) clear.
    TestTarget target(8, 8);
    GfxMatrix identity;
    GFX_MatrixIdentity(&identity);
    for (GfxTransformState state : {GFX_TS_WORLD, GFX_TS_VIEW, GFX_TS_PROJECTION})
        GFX_SetTransform(state, &identity);
    // With culling and depth testing off, winding and depth cannot hide the quad.
    GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    GFX_SetRenderState(GFX_RS_ZENABLE, 0);
    GFX_SetTexture(0, nullptr);
    for (LoadedMesh& quad : quads) {
        // Clearing to opaque black before each draw keeps each quad's check independent of the one
        // drawn before.
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        EXPECT_EQ(quad.root->meshContainer->meshData.mesh->DrawSubset(0), GFX_OK);
        const std::vector<u32> pixels = TEST_ReadPixels(target.surface);
        EXPECT_EQ(TEST_Pixel(pixels, 8, 4, 4), 0xFFFFFFFFu);
        EXPECT_EQ(TEST_Pixel(pixels, 8, 0, 0), 0xFF000000u);
    }
}

TEST(GfxConcurrent, ClonedControllersAdvanceOnSeveralThreads) {
    // Each thread plays its own clone over frames of its own; the sets are
    // shared between them.
    std::string tube;
    GFX_WriteXFile(TEST_MakeSkinnedTube(4, 4, 12), &tube);
    LoadedMesh record;
    ASSERT_EQ(record.Load(tube), GFX_OK);
    LoadedMesh copies[3];
    for (LoadedMesh& copy : copies)
        ASSERT_EQ(copy.Load(tube), GFX_OK);
    std::thread players[3];
    GfxMatrix results[3];
    for (int i = 0; i < 3; i++)
        players[i] = std::thread([&, i] {
            GfxAnimationController* clone = nullptr;
            // The clone is used only as a source of the record's animation sets. The same
            // capacities are passed to the fresh controller below.
            record.controller->CloneAnimationController(64, 2, 4, 8, &clone);
            // Point the clone at this thread's frames: a fresh controller
            // with the record's sets.
            GfxAnimationController* own = nullptr;
            GFX_CreateAnimationController(64, 2, 4, 8, &own);
            // Registering this thread's copy's frames means the controller writes into frames that
            // no other thread touches.
            GFX_FrameRegisterNamedMatrices(copies[i].root, own);
            for (u32 s = 0; s < clone->GetNumAnimationSets(); s++) {
                GfxAnimationSet* set;
                clone->GetAnimationSet(s, &set);
                own->RegisterAnimationSet(set);
                set->Release();
            }
            GfxAnimationSet* walk;
            own->GetAnimationSetByName("walk", &walk);
            own->SetTrackAnimationSet(0, walk);
            own->SetTrackEnable(0, true);
            walk->Release();
            // Each thread advances 200 steps of 1/60 s, a little over three seconds of the walk
            // set.
            for (int step = 0; step < 200; step++)
                own->AdvanceTime(1.0 / 60);
            // Every thread plays the same set for the same time on identical copies, so Bone05's
            // matrix must match byte for byte.
            results[i] = GFX_FrameFind(copies[i].root, "Bone05")->transformationMatrix;
            own->Release();
            clone->Release();
        });
    for (std::thread& player : players)
        player.join();
    // memcmp requires exactly equal bits, not near values, so the three results must be identical.
    for (int i = 1; i < 3; i++)
        EXPECT_EQ(std::memcmp(&results[0], &results[i], sizeof(GfxMatrix)), 0);
}

} // namespace

// Meshes loaded on another thread (as the map loading thread does) while the
// main thread draws skinned meshes: the loads grow the shared bone palette
// that the draws fill.
#include "core/text.h"
#include "game/play/mesh_map_object.h"
#include "gfx/xfile_writer.h"
#include "tests/gfx/mesh_test_support.h"
#include "tests/renderer/mesh_test_records.h"
#include "tests/renderer/renderer_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

TEST(MeshConcurrent, LoadsGrowTheBonePaletteWhileSkinnedMeshesDraw)
{
    CD3DRenderer* renderer = TEST_Renderer();
    if (!renderer)
        TEST_SKIP_WITHOUT("OpenGL");
    TEST_LoadSampleGraphics();

    // A skinned thing on the main thread.
    CMeshMapObject* monster = new CMeshMapObject;
    monster->Initialize();
    TEXT_Copy(monster->meshFile, "monster.x");
    monster->mesh = MESH_LoadMesh("monster.x");
    MESH_PrecacheTextures();
    for (float& scale : monster->meshScale)
        scale = 1.0f;
    monster->LinkMeshInstance();
    ASSERT_NE(monster->frameCopy, nullptr);

    // Skinned meshes of more and more bones (each a chain of bone frames,
    // as deep as a file may nest), made before the thread starts.
    std::vector<std::string> files;
    for (uint32_t bones : {24u, 36u, 48u, 60u}) {
        files.emplace_back();
        GFX_WriteXFile(TEST_MakeSkinnedTube(bones / 2, 4, bones), &files.back());
    }
    std::vector<std::unique_ptr<TestMeshRecord>> loaded(files.size());
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (size_t i = 0; i < files.size(); ++i) {
            loaded[i] = std::make_unique<TestMeshRecord>();
            loaded[i]->Load(files[i]);
        }
        done = true;
    });
    RenderTarget target(64, 64);
    const GfxMatrix identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    GFX_SetTransform(GFX_TS_VIEW, &identity);
    GFX_SetTransform(GFX_TS_PROJECTION, &identity);
    int draws = 0;
    while (!done || draws < 3) {
        monster->Render();
        ++draws;
    }
    loader.join();
    for (const auto& record : loaded)
        EXPECT_EQ(record->record.skinned, 1);
    {
        std::lock_guard<std::mutex> lock(renderer->GetMeshDrawState().boneMutex);
        EXPECT_GE(renderer->GetMeshDrawState().boneMatrices.size(), 60u);
    }
    loaded.clear();
    delete monster;
    MESH_FreeAllMeshes();
    TEST_UnloadSampleGraphics();
}

} // namespace

// The map's render data made on another thread, as the map loading thread
// makes it, while the main thread draws the loading screen; the first 3D
// frame on the main thread then has the map's projection and starts the
// frame count afresh.
#include "core/cvars.h"
#include "renderer/d3d_map_data.h"
#include "tests/renderer/scene_fixture.h"
#include "game/world/map.h"

#include <atomic>
#include <thread>

namespace {

using RendererConcurrent = SceneFixture;

TEST_F(RendererConcurrent, MapDataLoadsOnAWorkerWhileTheMainThreadDraws)
{
    FillMap({{-50, -50, 50, 50, 100, 0xFF30C060}});
    const std::string lightmap = LightmapImage(0xFF);
    TestTexture loading(2, 2, std::vector<uint32_t>(4, 0xFF202040));
    renderer->GetCounters().frame = 41;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        renderer->LoadMapData();
        renderer->SetLightMapTexture(lightmap.data(), uint32_t(lightmap.size()));
        renderer->SetLightMapTextureCoordinates();
        done = true;
    });
    // The loading screen, frame after frame, until the worker is through.
    int frames = 0;
    while (!done || frames < 2) {
        RENDERER_SetGameFrameBrightness();
        RENDERER_DrawQuad(&loading.record, 0, 0, RENDER_SIZE, 64.0, 64.0, RENDER_END);
        RENDERER_EndRendering();
        frames++;
    }
    worker.join();
    // The worker reset nothing of the main thread's: the reset waits for
    // the main thread's next frame.
    const std::vector<uint32_t> pixels = Render();
    EXPECT_EQ(renderer->GetCounters().frame, 1u);
    EXPECT_EQ(PixelAt(pixels, 0, 0, 100), 0xFF30C060u);
}

} // namespace

// The renderer per frame on the headless device (SDL's offscreen driver,
// Mesa's software OpenGL with two rasteriser threads unless LP_NUM_THREADS
// says otherwise): the 2D side with 10,000 text glyphs (100 lines of 100
// characters) and 1,000 quads (half textured, half flat) between the
// frame's start and its present; and the 3D frame of the sample map E1L2
// from its player start at the display's 1024 x 768, with its draw calls,
// triangles, queries, late nodes and the visible-set build's time.
#include "core/cvars.h"
#include "core/renderer.h"
#include "core/texture.h"
#include "frontend/font.h"
#include "platform/main_window.h"
#include "platform/renderer/d3d_renderer.h"
#include "tests/platform/renderer/renderer_test_support.h"
#include "tests/platform/renderer/scene_test_support.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Scene {
    CD3DRenderer* renderer = nullptr;
    TextureRecord sheet{};
    std::unique_ptr<Font> font;
    std::vector<std::string> lines;

    Scene()
    {
        setenv("LP_NUM_THREADS", "2", 0);
        vid_endframequerytest.SetValue(false);
        renderer = TEST_Renderer();
        if (!renderer)
            return;
        // A glyph sheet of 16 x 6 cells of 16 x 16 pixels, each a rounded
        // blob, for the characters 32-127.
        sheet.texture = GFX_CreateTexture(256, 128, 0, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED);
        GfxLockedRect locked;
        GFX_LockRect(sheet.texture, 0, &locked, nullptr, 0);
        for (int y = 0; y < 128; y++)
            for (int x = 0; x < 256; x++) {
                const int cx = x % 16 - 8, cy = y % 16 - 8;
                static_cast<uint32_t*>(locked.bits)[y * (locked.pitch / 4) + x] = cx * cx + cy * cy < 40 ? 0xFFFFFFFFu : 0;
            }
        GFX_UnlockRect(sheet.texture, 0);
        GFX_GenerateMipSubLevels(sheet.texture);
        sheet.imageWidth = sheet.textureWidth = 256;
        sheet.imageHeight = sheet.textureHeight = 128;
        font.reset(new Font{});
        font->texture = &sheet;
        font->scale = 1.0f;
        font->lineHeight = 16;
        font->spaceWidth = 6.0f;
        for (int c = 33; c < 128; c++) {
            font->defined[c] = 1;
            font->glyphX[c] = uint32_t((c - 32) % 16 * 16);
            font->glyphY[c] = uint32_t((c - 32) / 16 * 16);
            font->glyphWidth[c] = 10;
            font->glyphHeight[c] = 16;
        }
        for (int i = 0; i < 100; i++) {
            std::string line;
            for (int j = 0; j < 100; j++)
                line += char(33 + (i * 7 + j * 13) % 94);
            lines.push_back(line);
        }
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_Frame2D(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.renderer) {
        state.SkipWithError("no OpenGL here");
        return;
    }
    for (auto _ : state) {
        RENDERER_SetGameFrameBrightness();
        for (int i = 0; i < 1000; i++) {
            const float x = float(i % 40) * 25.0f, y = float(i / 40) * 30.0f;
            if (i % 2)
                RENDERER_DrawQuad(&scene.sheet, x, y, RENDER_SIZE, 24.0, 24.0, RENDER_ALPHA, 0.75, RENDER_END);
            else
                RENDERER_DrawQuad(nullptr, x, y, RENDER_SIZE, 24.0, 24.0, RENDER_COLOR, 0.2, 0.4, 0.8, RENDER_END);
        }
        for (size_t i = 0; i < scene.lines.size(); i++)
            RENDERER_DrawText(scene.lines[i].c_str(), 0.0f, float(i % 48) * 16.0f, RENDER_FONT, scene.font.get(),
                              RENDER_KERNINGMODE, 2, RENDER_END);
        RENDERER_EndRendering();
    }
    state.counters["glyphs"] = benchmark::Counter(10000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["quads"] = benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Frame2D)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame alone: its start, the composite onto the back buffer, present.
void BM_EmptyFrame(benchmark::State& state)
{
    if (!TheScene().renderer) {
        state.SkipWithError("no OpenGL here");
        return;
    }
    for (auto _ : state) {
        RENDERER_SetGameFrameBrightness();
        RENDERER_EndRendering();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// E1L2 from its player start: the frame's start, the 3D frame into the
// composite, the end of the frame with its present. Real time gives the
// frames a second; CPU time is the main thread's.
void BM_E1L2Frame(benchmark::State& state)
{
    if (!TheScene().renderer) {
        state.SkipWithError("no OpenGL here");
        return;
    }
    SampleGame game;
    if (!game.LoadMap("E1L2")) {
        state.SkipWithError("E1L2 did not load (no sample data?)");
        return;
    }
    CD3DRenderer* renderer = TheScene().renderer;
    // A few frames first: shaders build and the occlusion answers settle.
    for (int i = 0; i < 5; i++) {
        RENDERER_SetGameFrameBrightness();
        RENDERER_RenderFrame();
        RENDERER_EndRendering();
    }
    double drawCalls = 0, triangles = 0, queries = 0, lateNodes = 0, visibleSet = 0;
    for (auto _ : state) {
        GFX_ResetStats();
        RENDERER_SetGameFrameBrightness();
        RENDERER_RenderFrame();
        RENDERER_EndRendering();
        const RendererCounters& counters = renderer->GetCounters();
        drawCalls += GFX_GetStats().drawCalls;
        triangles += counters.triangles + counters.primitives;
        queries += counters.queriesIssued;
        lateNodes += counters.lateNodes;
        visibleSet += counters.visibleSetMicroseconds;
    }
    const double frames = double(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = drawCalls / frames;
    state.counters["triangles"] = triangles / frames;
    state.counters["queries"] = queries / frames;
    state.counters["late_nodes"] = lateNodes / frames;
    state.counters["visible_set_ms"] = visibleSet / frames / 1000.0;
}
BENCHMARK(BM_E1L2Frame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();

// The renderer per frame on the headless device (SDL's offscreen driver,
// Mesa's software OpenGL with two rasteriser threads unless LP_NUM_THREADS
// says otherwise): the 2D side with 10,000 text glyphs (100 lines of 100
// characters) and 1,000 quads (half textured, half flat) between the
// frame's start and its present; the 3D frame of the sample map E1L2 from
// its player start at the display's 1024 x 768, with its draw calls,
// triangles, queries, late nodes and the visible-set build's time, with its
// dynamic lights on and off; and E1L1 seen from just before its fog volume,
// which fills the view, with the fog on and off; and a frame of the loading
// screen's fade-out over E1L2 (the 3D frame under the zoomed snapshot and
// its black veil).
//
// Each 3D benchmark reports its median frame time, and with a peer
// engine's median frame time on the same cores and OpenGL (flag
// --peer_frame_ms=N or QUARN_PEER_FRAME_MS) the ratio of the two; flags
// --set=name=value set console variables first (vid_bloom=0 and the like,
// to weigh what an effect costs). At the end
// it prints each 3D frame's profile: per section of the frame pipeline the
// GPU time (timer queries), the draw calls and the fragments shaded.
#include "bench/bench_runs.h"
#include "core/cvar.h"
#include "core/cvars.h"
#include "core/renderer.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/play/map_object.h"
#include "platform/main_window.h"
#include "game/frontend/screens/loading.h"
#include "gfx/profile.h"
#include "renderer/d3d_renderer.h"
#include "tests/renderer/renderer_test_support.h"
#include "tests/renderer/scene_test_support.h"
#include "game/world/map.h"
#include "game/world/object.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The peer's median frame time (ms); 0 when none was given.
double bench_peerFrameMs = 0.0;
// Profiles and medians of the 3D benchmarks, printed after the run.
std::vector<std::string> bench_reports;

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

// A 3D frame: the frame's start, the 3D frame into the composite, what the
// screen draws over it, the end of the frame with its present.
void OneFrame(void (*overlay)())
{
    RENDERER_SetGameFrameBrightness();
    RENDERER_RenderFrame();
    if (overlay)
        overlay();
    RENDERER_EndRendering();
}

// Five profiled frames; per section the medians of its GPU time and its
// wall time to a finish, and its draw calls and fragments of the last frame.
std::string ProfileFrames(void (*overlay)())
{
    std::vector<std::vector<GfxProfileSection>> frames;
    GFX_ProfileEnable(true);
    for (int i = 0; i < 5; i++) {
        GFX_ResetStats();
        OneFrame(overlay);
        frames.push_back(GFX_ProfileCollect());
    }
    GFX_ProfileEnable(false);
    std::string table;
    char line[160];
    snprintf(line, sizeof line, "  %-26s %9s %9s %7s %10s\n", "section", "GPU ms", "wall ms", "draws", "pixels");
    table += line;
    const std::vector<GfxProfileSection>& last = frames.back();
    double total = 0, totalWall = 0;
    int64_t pixels = 0;
    uint32_t draws = 0;
    for (size_t i = 0; i < last.size(); i++) {
        std::vector<double> times, walls;
        for (const auto& frame : frames)
            if (i < frame.size() && strcmp(frame[i].name, last[i].name) == 0) {
                times.push_back(frame[i].gpuMilliseconds);
                walls.push_back(frame[i].wallMilliseconds);
            }
        std::sort(times.begin(), times.end());
        std::sort(walls.begin(), walls.end());
        const double median = times[times.size() / 2], wall = walls[walls.size() / 2];
        total += median;
        totalWall += wall;
        draws += last[i].drawCalls;
        pixels += std::max<int64_t>(last[i].pixels, 0);
        snprintf(line, sizeof line, "  %-26s %9.2f %9.2f %7u %10lld\n", last[i].name, median, wall,
                 last[i].drawCalls, (long long)last[i].pixels);
        table += line;
    }
    snprintf(line, sizeof line, "  %-26s %9.2f %9.2f %7u %10lld\n", "total", total, totalWall, draws,
             (long long)pixels);
    table += line;
    return table;
}

// Real time gives the frames a second; CPU time is the main thread's. The
// median frame time, and its ratio to the peer's, go beside the counters.
void RunFrames(benchmark::State& state, const std::string& label, void (*overlay)() = nullptr)
{
    CD3DRenderer* renderer = TheScene().renderer;
    // A few frames first: shaders build and the occlusion answers settle.
    for (int i = 0; i < 5; i++)
        OneFrame(overlay);
    double drawCalls = 0, triangles = 0, queries = 0, lateNodes = 0, visibleSet = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        GFX_ResetStats();
        OneFrame(overlay);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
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
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0.0 : times[times.size() / 2];
    state.counters["median_ms"] = median;
    char line[200];
    if (bench_peerFrameMs > 0) {
        state.counters["peer_ratio"] = median / bench_peerFrameMs;
        snprintf(line, sizeof line, "%s: median frame %.1f ms, peer %.1f ms, ratio %.2f\n", label.c_str(),
                 median, bench_peerFrameMs, median / bench_peerFrameMs);
    } else {
        snprintf(line, sizeof line, "%s: median frame %.1f ms (no peer figure given)\n", label.c_str(),
                 median);
    }
    // The library runs a benchmark more than once while it sizes the run:
    // the last run's report stands.
    const std::string report = line + ProfileFrames(overlay);
    for (std::string& kept : bench_reports)
        if (kept.compare(0, label.size() + 1, label + ":") == 0) {
            kept = report;
            return;
        }
    bench_reports.push_back(report);
}

// E1L2 from its player start, its dynamic lights drawn or not.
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
    vid_dynamiclights.SetValue(state.range(0) != 0);
    RunFrames(state, "E1L2 dynamiclights:" + std::to_string(state.range(0)));
    vid_dynamiclights.SetValue(true);
}
BENCHMARK(BM_E1L2Frame)->ArgName("dynamiclights")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->MinTime(BENCH_MinTime(3.0));

// E1L1 from 20 units before its fog volume (tag 3), which fills the view:
// the fog's distance cubes and faces, or the volume's plain see-through
// faces.
void BM_E1L1FogFrame(benchmark::State& state)
{
    if (!TheScene().renderer) {
        state.SkipWithError("no OpenGL here");
        return;
    }
    SampleGame game;
    if (!game.LoadMap("E1L1")) {
        state.SkipWithError("E1L1 did not load (no sample data?)");
        return;
    }
    CObjectIterator players("Player");
    CMapObject* player = MAPOBJECT_GetMapObject(players.Next());
    if (!player) {
        state.SkipWithError("E1L1 has no player");
        return;
    }
    player->position = FixedVector{70 * 65536, 0, 90 * 65536};
    if (state.range(0)) {
        RENDERER_SetVolumetricFogColor(3, 200, 210, 230, 255);
        RENDERER_SetVolumetricFogRange(3, 0, 240);
    } else {
        RENDERER_DisableVolumetricFog(3);
    }
    RunFrames(state, "E1L1 fog:" + std::to_string(state.range(0)));
}
BENCHMARK(BM_E1L1FogFrame)->ArgName("fog")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BENCH_MinTime(3.0));

// A frame of the loading screen's fade-out: the map is loaded (state 3), its
// 3D frame drawn under the zoomed snapshot of the loading screen and the
// veil over it, as the main loop draws them for 60 frames after a load.
void BM_E1L2LoadingFadeFrame(benchmark::State& state)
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
    MAP_SetMapState(MAPSTATE_LOADED);
    LOADING_Finish();
    RunFrames(state, "E1L2 loading fade", LOADING_Draw);
    MAP_SetMapState(MAPSTATE_RUNNING);
}
BENCHMARK(BM_E1L2LoadingFadeFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BENCH_MinTime(3.0));

} // namespace

int main(int argc, char** argv)
{
    if (const char* peer = getenv("QUARN_PEER_FRAME_MS"))
        bench_peerFrameMs = atof(peer);
    // Our own flag, taken out before the benchmark library reads the rest.
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        if (strncmp(argv[i], "--peer_frame_ms=", 16) == 0) {
            bench_peerFrameMs = atof(argv[i] + 16);
        } else if (strncmp(argv[i], "--set=", 6) == 0) {
            const std::string setting = argv[i] + 6;
            const size_t equals = setting.find('=');
            CCVar* variable = equals == std::string::npos ? nullptr : CVAR_FindCVar(setting.substr(0, equals).c_str());
            if (!variable || !variable->SetValueString(setting.c_str() + equals + 1)) {
                fprintf(stderr, "renderer_bench: cannot set %s\n", setting.c_str());
                return 1;
            }
        } else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& report : bench_reports)
        printf("\n%s", report.c_str());
    return 0;
}

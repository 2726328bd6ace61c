// QuarnEd's renderer on the sample map E1L2 (a hall of 2880 pillar faces
// and five shadowed lights), under an X server (xvfb-run), its 3D view 1280
// x 720 at the map's camera: the renderer's start, File > Open to the first
// presented 3D frame, the unlit and lit frames, picking, and the face buffer
// and render lists rebuilt.
#include "bench/bench_runs.h"
#include "core/file.h"
#include "editor/app/app_main.h"
#include "editor/app/main_window.h"
#include "editor/renderer/d3d_renderer.h"
#include "editor/renderer/renderer.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "gfx/profile.h"
#include "tests/editor/app/editor_session.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Looks for the generated map under the build folder without regard to case and writes the path as
// found into the buffer; an empty path tells each benchmark to skip with an error.
fs::path SampleMap()
{
    char found[260];
    const std::string path = std::string(QUARN_BUILD_DIR) + "/generated/maps/maps/E1L2.map";
    return FILE_FindPathNoCase(path.c_str(), found) ? fs::path(found) : fs::path();
}

// The editor with a 1280 x 720 3D view and E1L2 open; false without the map.
bool Ready(benchmark::State& state)
{
    // Empty until the first call that finds the sample, so showing the window, copying the map
    // into the session folder, opening it and setting the split all happen once per process; later
    // calls only reopen the copy if no map is loaded.
    static fs::path map;
    if (map.empty()) {
        const fs::path sample = SampleMap();
        if (sample.empty()) {
            state.SkipWithError("the sample map E1L2.map is not in this build");
            return false;
        }
        EditorSession& session = EditorSession::Get();
        CMainWindow* main = session.Main();
        main->resize(1800, 1100);
        main->show();
        map = session.Folder() / "E1L2.map";
        fs::copy_file(sample, map, fs::copy_options::overwrite_existing);
        WINMAIN_OpenMap(map.c_str());
        // The vertical split point is offset by the 3D pane's own top, so it lands 722 pixels
        // below that pane rather than below the window's top.
        main->SetSplit(1282, 722 + main->View(PANE_3D)->y());
    }
    // Reopens the same copy when a later benchmark finds no map loaded.
    if (!MAP_IsMapLoaded())
        WINMAIN_OpenMap(map.c_str());
    // False when no renderer exists; every benchmark then returns before its loop.
    return editor::RENDERER_Exists();
}

const fs::path& OpenedMap()
{
    // The same path Ready copies the sample to, built once from the session folder, so the folder
    // must not change between the two calls.
    static const fs::path map = EditorSession::Get().Folder() / "E1L2.map";
    return map;
}

// Waits until the frame drawn is finished.
void Finish()
{
    // With no current OpenGL context this returns at once; with one, glFinish blocks until every
    // queued command has run, so the GPU's share of the frame falls inside the timed region.
    if (QOpenGLContext* context = QOpenGLContext::currentContext())
        context->functions()->glFinish();
}

void BM_RendererStart(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        // Shutdown runs untimed, so each iteration measures construction alone and leaves a
        // renderer in place at its end.
        state.PauseTiming();
        editor::RENDERER_Shutdown();
        state.ResumeTiming();
        editor::RENDERER_Construct(WININPUT_Get3DViewWindow());
    }
    // The last renderer constructed is given the map's faces and render lists again, so the
    // benchmarks after this one find it filled.
    editor::RENDERER_ResetFaces();
    editor::RENDERER_RebuildRenderLists();
}
// Five iterations for a measurement, one under QUARN_BENCH_QUICK.
BENCHMARK(BM_RendererStart)->Unit(benchmark::kMillisecond)->Iterations(BENCH_Iterations(5));

void BM_OpenToFirstFrame(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        // Each iteration reopens the same file, so its time covers the whole load plus one
        // rendered and finished frame.
        WINMAIN_OpenMap(OpenedMap().c_str());
        editor::RENDERER_RenderScene();
        Finish();
    }
    state.counters["faces"] = double(MAP_CountFaces());
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(BENCH_MinTime(2.0));

void BM_Frame(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const bool lit = state.range(0) != 0;
    // The argument picks lit or unlit; lighting is turned back off afterwards, so the next
    // benchmark starts unlit whichever this one ran.
    SETTINGS_SetEnableLighting(lit);
    // Taken before the loop for the label's size.
    const editor::SwapChain* chain = editor::RENDERER_GetD3D()->GetSwapChain(0);
    for (auto _ : state) {
        editor::RENDERER_RenderScene();
        Finish();
    }
    SETTINGS_SetEnableLighting(false);
    state.SetLabel(std::to_string(chain->width) + " x " + std::to_string(chain->height) + (lit ? ", lit" : ", unlit"));
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Where a frame's time goes: five profiled frames, and per section the
// median of its wall time to a finish, its draw calls and the fragments it
// shaded in the last frame, printed as a table.
void BM_FrameSections(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const bool lit = state.range(0) != 0;
    SETTINGS_SetEnableLighting(lit);
    std::vector<std::vector<GfxProfileSection>> frames;
    // Each iteration profiles five frames, and frames is cleared first, so only the last
    // iteration's five are left for the table.
    for (auto _ : state) {
        GFX_ProfileEnable(true);
        frames.clear();
        for (int i = 0; i < 5; ++i) {
            editor::RENDERER_RenderScene();
            frames.push_back(GFX_ProfileCollect());
        }
        GFX_ProfileEnable(false);
    }
    SETTINGS_SetEnableLighting(false);
    // Nothing to print when the loop ran no iteration.
    if (frames.empty())
        return;
    // Sections of one name (a light's, once per light) add up.
    struct Row {
        std::string name;
        std::vector<double> walls;
        uint32_t draws = 0;
        int64_t pixels = 0;
    };
    std::vector<Row> rows;
    for (size_t f = 0; f < frames.size(); ++f) {
        // Every row known so far gets a zero slot for frame f before this frame's sections add in,
        // so a section missing from a frame counts 0 ms there and every walls vector has f + 1
        // entries.
        for (Row& row : rows)
            row.walls.push_back(0.0);
        for (const GfxProfileSection& section : frames[f]) {
            auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.name == section.name; });
            if (row == rows.end()) {
                // A section first seen in frame f is back-filled with zeros: first seen in frame 2
                // it starts as {0, 0, 0}, and its last slot then takes this frame's time.
                rows.push_back({section.name, std::vector<double>(f + 1, 0.0)});
                row = rows.end() - 1;
            }
            row->walls.back() += section.wallMilliseconds;
            // Draw calls and pixels come from the last frame only, a negative pixel count adding
            // as 0.
            if (f + 1 == frames.size()) {
                row->draws += section.drawCalls;
                row->pixels += std::max<int64_t>(section.pixels, 0);
            }
        }
    }
    printf("%s\n  %-22s %9s %7s %10s\n", lit ? "lit" : "unlit", "section", "wall ms", "draws", "pixels");
    for (Row& row : rows) {
        // With five frames the median is walls[5 / 2], the third of the sorted times.
        std::sort(row.walls.begin(), row.walls.end());
        printf("  %-22s %9.2f %7u %10lld\n", row.name.c_str(), row.walls[row.walls.size() / 2], row.draws,
               (long long)row.pixels);
    }
}
// One iteration in either mode, since each already renders five frames.
BENCHMARK(BM_FrameSections)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(BENCH_Iterations(1));

void BM_Pick(benchmark::State& state)
{
    if (!Ready(state))
        return;
    // One frame is drawn first so picking works on a rendered scene; the pick point is the view's
    // centre, 640, 360 for a 1280 x 720 view.
    editor::RENDERER_RenderScene();
    const QWidget* view = WININPUT_Get3DViewWindow();
    const int x = view->width() / 2, y = view->height() / 2;
    const bool thing = state.range(0) != 0;
    for (auto _ : state) {
        if (thing)
            benchmark::DoNotOptimize(editor::RENDERER_PickThing(x, y));
        else
            benchmark::DoNotOptimize(editor::RENDERER_PickFace(x, y));
    }
    state.SetLabel(thing ? "PickThing" : "PickFace");
}
BENCHMARK(BM_Pick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RebuildFaces(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const bool lists = state.range(0) != 0;
    for (auto _ : state) {
        if (lists)
            editor::RENDERER_RebuildRenderLists();
        else
            editor::RENDERER_ResetFaces();
    }
    state.SetLabel(lists ? "ClearFaceLists" : "ResetFaces");
}
BENCHMARK(BM_RebuildFaces)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

// Order matters here: the renderer's preparation before the QApplication exists, every benchmark
// within its lifetime, and EDITOR_Shutdown before it goes out of scope.
int main(int argc, char** argv)
{
    editor::RENDERER_PrepareApplication();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EDITOR_Shutdown();
    return 0;
}

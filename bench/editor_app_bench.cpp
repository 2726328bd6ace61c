// QuarnEd on the sample map E1L2 (a hall of 2880 pillar faces), under an X
// server (xvfb-run): File > Open to four painted panes, and the paint of a
// 1280 x 720 Top view zoomed to the whole map (grid 64) and zoomed out to
// 0.05 (grid 1, every coordinate tested for a grid line).
#include "bench/bench_runs.h"
#include "core/file.h"
#include "editor/app/app_main.h"
#include "editor/app/main_window.h"
#include "editor/app/wingdi_paint.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/map.h"
#include "tests/editor/app/editor_session.h"
#include "editor/renderer/renderer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdio>

namespace fs = std::filesystem;

namespace {

fs::path SampleMap()
{
    char found[260];
    const std::string path = std::string(QUARN_BUILD_DIR) + "/generated/maps/maps/E1L2.map";
    return FILE_FindPathNoCase(path.c_str(), found) ? fs::path(found) : fs::path();
}

// Opens the map in the running editor and paints its four panes.
void OpenAndPaint(CMainWindow* main, const fs::path& map)
{
    WINMAIN_OpenMap(map.c_str());
    for (int pane : {PANE_TOP, PANE_FRONT, PANE_SIDE, PANE_3D})
        main->View(pane)->repaint();
}

void BM_OpenMapToFourPaintedPanes(benchmark::State& state)
{
    const fs::path sample = SampleMap();
    if (sample.empty()) {
        state.SkipWithError("the sample map E1L2.map is not in this build");
        return;
    }
    EditorSession& session = EditorSession::Get();
    CMainWindow* main = session.Main();
    main->resize(1600, 1000);
    main->show();
    const fs::path map = session.Folder() / "E1L2.map";
    fs::copy_file(sample, map, fs::copy_options::overwrite_existing);
    OpenAndPaint(main, map); // the panes and the caches exist from here on
    for (auto _ : state)
        OpenAndPaint(main, map);
    state.counters["faces"] = double(MAP_CountFaces());
}
BENCHMARK(BM_OpenMapToFourPaintedPanes)->Unit(benchmark::kMillisecond)->MinTime(BENCH_MinTime(2.0));

void BM_PaintTopView(benchmark::State& state)
{
    const fs::path sample = SampleMap();
    if (sample.empty()) {
        state.SkipWithError("the sample map E1L2.map is not in this build");
        return;
    }
    EditorSession& session = EditorSession::Get();
    if (!MAP_IsMapLoaded() || MAP_CountFaces() < 1000) {
        const fs::path map = session.Folder() / "E1L2.map";
        fs::copy_file(sample, map, fs::copy_options::overwrite_existing);
        WINMAIN_OpenMap(map.c_str());
    }
    QWidget window;
    window.resize(1280, 720);
    WINGDI_AddView(&window, VIEW_TOP);
    ViewRecord& view = *WINGDI_FindWindow(&window);
    const bool zoomedOut = state.range(0) != 0;
    WINGDI_ZoomAll();
    WINGDI_SetGridLevel(zoomedOut ? 10 : 4);
    if (zoomedOut)
        view.zoomIndex = 0;
    QImage image;
    for (auto _ : state) {
        WINGDI_RenderView(view, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(zoomedOut ? "zoom 0.05, grid 1" : "zoom all, grid 64");
    WINGDI_SetGridLevel(4);
    // The view goes with the window.
    WINMAIN_GetMainWindowObject()->DestroyChildWindows();
    WINMAIN_GetMainWindowObject()->CreateChildWindows();
}
BENCHMARK(BM_PaintTopView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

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

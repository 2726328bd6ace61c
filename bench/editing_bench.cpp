// The editor's drag of a face on the sample episode's benchmark map (E1L2, a
// hall of 2880 pillar faces and its lights): one step moves the face's
// vertices a grid step, refreshes the faces that use them and relights the
// map, as a mouse move with the left button held does.
#include "editor/model/editing/view_tools.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "bench/bench_support.h"

#include <benchmark/benchmark.h>

namespace {

// A Top view of zoom 1 whose pixels are world units (z upwards from 0).
int bench_view;

void BuildMap()
{
    BENCH_BuildSampleMap("E1L2");
    EditorHooks hooks = EDITOR_GetHooks();
    hooks.viewKind = [](void* window) { return window == &bench_view ? int(VIEWKIND_TOP) : -1; };
    hooks.screenToWorld = [](void*, bool vertical, int32_t pixel) { return vertical ? -pixel : pixel; };
    hooks.worldToScreen = [](void*, bool vertical, int32_t world) { return vertical ? -world : world; };
    hooks.snapToGrid = [](void*, int32_t value) { return (value + (value >= 0 ? 32 : -32)) / 64 * 64; };
    hooks.gridLevel = [] { return int32_t(4); };
    EDITOR_SetHooks(hooks);
}

void BM_FaceDragStep(benchmark::State& state)
{
    BuildMap();
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    // The face nearest the middle of the list: a pillar's side.
    uint32_t slot = uint32_t(MAP_GetNumFaces() / 2);
    while (!MAP_GetFace(slot))
        ++slot;
    EditorFace* face = MAP_GetFace(slot);
    face->selected = 1;
    MAP_SetHighlightedFace(face);
    const EditorVertex* anchor = MAP_GetVertex(face->vertices[0]);
    MAP_SetHighlightedVertex(int32_t(face->vertices[0]));
    const int32_t x = anchor->x, y = -anchor->z;
    MAP_HandleLeftButtonDown(&bench_view, x, y);
    bool out = false;
    for (auto _ : state) {
        out = !out;
        // One grid step out and back again, each a whole step.
        const int result =
            MAP_HandleMouseMove(&bench_view, ViewEvent{VIEWEVENT_MOUSEMOVE, VIEWEVENT_LEFT_HELD, out ? x + 64 : x, y});
        if (result != MAP_REDRAW)
            state.SkipWithError("the face did not move");
    }
    MAP_EndDrag();
    state.counters["faces"] = double(MAP_CountFaces());
}
BENCHMARK(BM_FaceDragStep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

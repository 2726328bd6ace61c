/*
 * Works out which world axes a 2D view's window shows, and sends pixel/world conversion, grid
 * snapping, the view centre and cursor queries through the editor's hooks. Each helper falls back
 * to a plain answer when its hook is unset. EDITVIEW_Get fills an EditView first, and the other
 * helpers take that view to read or write vertex coordinates by axis index. Vertex coordinates are
 * clamped to the int16 range they are stored in.
 */
#include "editor/model/editing/edit_view.h"

#include "editor/model/editor_services.h"
#include "editor/model/map_object.h"

#include <algorithm>

EditView EDITVIEW_Get(void* window)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    // With no viewKind hook the kind is -1, and that or any kind other than front and side keeps
    // the initial axes; front shows y vertically with z as depth, and side shows z across with x
    // as depth.
    EditView view{window, hooks.viewKind ? hooks.viewKind(window) : -1, 0, 2, 1};
    if (view.kind == VIEWKIND_FRONT) {
        view.vertical = 1;
        view.depth = 2;
    } else if (view.kind == VIEWKIND_SIDE) {
        view.horizontal = 2;
        view.vertical = 1;
        view.depth = 0;
    }
    return view;
}

// A pixel to world (or back) along one of the view's axes; without the
// application the two are the same.
static int32_t editview_Convert(const EditView& view, bool toWorld, bool vertical, int32_t value)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    auto convert = toWorld ? hooks.screenToWorld : hooks.worldToScreen;
    // Without the matching hook the value passes through unchanged.
    return convert ? convert(view.window, vertical, value) : value;
}

int32_t EDITVIEW_WorldH(const EditView& view, int32_t x) { return editview_Convert(view, true, false, x); }
int32_t EDITVIEW_WorldV(const EditView& view, int32_t y) { return editview_Convert(view, true, true, y); }
int32_t EDITVIEW_ScreenH(const EditView& view, int32_t world) { return editview_Convert(view, false, false, world); }
int32_t EDITVIEW_ScreenV(const EditView& view, int32_t world) { return editview_Convert(view, false, true, world); }

int32_t EDITVIEW_Snap(const EditView& view, int32_t value)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    return hooks.snapToGrid ? hooks.snapToGrid(view.window, value) : value;
}

int32_t EDITVIEW_GridSize()
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    // The grid level is clamped to 0..10 and defaults to 4, and the size halves with each level
    // from 1024: level 4 gives 64 and level 10 gives 1.
    const int32_t level = hooks.gridLevel ? std::clamp(hooks.gridLevel(), 0, 10) : 4;
    return 1024 >> level;
}

int32_t EDITVIEW_ViewCenter(int axis)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    return hooks.viewCenter ? hooks.viewCenter(axis) : 0;
}

bool EDITVIEW_Cursor(const EditView& view, int32_t& x, int32_t& y)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    // False when no cursor hook is set or the hook returns false.
    return hooks.cursorPosition && hooks.cursorPosition(view.window, x, y);
}

int16_t& EDITVIEW_Coord(EditorVertex& vertex, int axis)
{
    // Axis 0 is x, axis 1 is y, and any other value is z.
    return axis == 0 ? vertex.x : axis == 1 ? vertex.y : vertex.z;
}

int16_t EDITVIEW_Coord(const EditorVertex& vertex, int axis)
{
    return axis == 0 ? vertex.x : axis == 1 ? vertex.y : vertex.z;
}

int16_t EDITVIEW_Clamp(int64_t value)
{
    // e.g. 40000 becomes 32767 and -40000 becomes -32768.
    return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

void EDITVIEW_Move(const EditView& view, EditorVertex& vertex, int64_t dh, int64_t dv)
{
    int16_t& h = EDITVIEW_Coord(vertex, view.horizontal);
    int16_t& v = EDITVIEW_Coord(vertex, view.vertical);
    // The sum is formed in int64 and then clamped, so a move past the edge stops at the limit
    // rather than wrapping.
    h = EDITVIEW_Clamp(h + dh);
    v = EDITVIEW_Clamp(v + dv);
}

void EDITVIEW_Move(const EditView& view, CMapObject& thing, int64_t dh, int64_t dv)
{
    // Things hold float positions, and their moves are not clamped.
    float position[3] = {thing.position[0], thing.position[1], thing.position[2]};
    position[view.horizontal] += float(dh);
    position[view.vertical] += float(dv);
    thing.SetPosition(position[0], position[1], position[2]);
}

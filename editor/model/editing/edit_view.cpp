#include "editor/model/editing/edit_view.h"

#include "editor/model/editor_services.h"

#include <algorithm>

EditView EDITVIEW_Get(void* window)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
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

int32_t EDITVIEW_WorldH(const EditView& view, int32_t x)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    return hooks.screenToWorld ? hooks.screenToWorld(view.window, false, x) : x;
}

int32_t EDITVIEW_WorldV(const EditView& view, int32_t y)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    return hooks.screenToWorld ? hooks.screenToWorld(view.window, true, y) : y;
}

int32_t EDITVIEW_ScreenH(const EditView& view, int32_t world)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    return hooks.worldToScreen ? hooks.worldToScreen(view.window, false, world) : world;
}

int32_t EDITVIEW_ScreenV(const EditView& view, int32_t world)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    return hooks.worldToScreen ? hooks.worldToScreen(view.window, true, world) : world;
}

int32_t EDITVIEW_Snap(const EditView& view, int32_t value)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    return hooks.snapToGrid ? hooks.snapToGrid(view.window, value) : value;
}

int32_t EDITVIEW_GridSize()
{
    const EditorHooks& hooks = EDITOR_GetHooks();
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
    return hooks.cursorPosition && hooks.cursorPosition(view.window, x, y);
}

int16_t& EDITVIEW_Coord(EditorVertex& vertex, int axis)
{
    return axis == 0 ? vertex.x : axis == 1 ? vertex.y : vertex.z;
}

int16_t EDITVIEW_Coord(const EditorVertex& vertex, int axis)
{
    return axis == 0 ? vertex.x : axis == 1 ? vertex.y : vertex.z;
}

int16_t EDITVIEW_Clamp(int64_t value)
{
    return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

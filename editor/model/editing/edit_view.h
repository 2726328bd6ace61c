// The 2D view an editing tool works in, as the tools see it through the
// application's hooks: its kind, which world axis runs across it, up it and
// into it, the conversions of its pixels, grid snapping, and the creation
// points' coordinates by axis.
#pragma once

#include "mapfile/map_records.h"

#include <cstdint>

class CMapObject;

struct EditView {
    void* window;
    int kind;       // VIEWKIND_*, -1 for a window that is no view
    int horizontal; // world axis across the view: 0 x, 1 y, 2 z
    int vertical;   // world axis up the view
    int depth;      // world axis into the view
};

// The view of a window: Top X, Z and Y; Front X, Y and Z; Side Z, Y and X.
EditView EDITVIEW_Get(void* window);
// A pixel of the view in world units along its horizontal (x) or vertical
// (y) axis, and a world coordinate along them in pixels.
int32_t EDITVIEW_WorldH(const EditView& view, int32_t x);
int32_t EDITVIEW_WorldV(const EditView& view, int32_t y);
int32_t EDITVIEW_ScreenH(const EditView& view, int32_t world);
int32_t EDITVIEW_ScreenV(const EditView& view, int32_t world);
// The nearest multiple of the grid size (halfway goes down).
int32_t EDITVIEW_Snap(const EditView& view, int32_t value);
// 1024 >> grid level.
int32_t EDITVIEW_GridSize();
// The mean world coordinate along an axis at the centres of the views.
int32_t EDITVIEW_ViewCenter(int axis);
// The mouse cursor in the view's pixels; false when unknown.
bool EDITVIEW_Cursor(const EditView& view, int32_t& x, int32_t& y);

// A vertex coordinate by axis (0 x, 1 y, 2 z).
int16_t& EDITVIEW_Coord(EditorVertex& vertex, int axis);
int16_t EDITVIEW_Coord(const EditorVertex& vertex, int axis);
// A coordinate moved by a delta, held inside the 16-bit range.
int16_t EDITVIEW_Clamp(int64_t value);
// Moves a vertex, or a thing, by deltas along the view's horizontal and
// vertical axes (a vertex held inside the 16-bit range).
void EDITVIEW_Move(const EditView& view, EditorVertex& vertex, int64_t dh, int64_t dv);
void EDITVIEW_Move(const EditView& view, CMapObject& thing, int64_t dh, int64_t dv);

// The editor's four panes as the map tools see them: one record per view
// window (kind, zoom, scroll), the grid level shared by all views, the exact
// conversions between a view's client pixels and world coordinates, grid
// snapping, the view centres where new things go, and the commands that
// move the views (zoom all, centring, scroll keys, quick-move pan, wheel
// zoom). Conversions truncate toward zero and use single-precision zoom
// factors, so every tool rounds the same way.
#pragma once

#include "editor/model/editing/view_tools.h"

#include <cstdint>

class QWidget;

enum ViewKind : int32_t {
    VIEW_TOP = 0,   // X right, Z up
    VIEW_FRONT = 1, // X right, Y up
    VIEW_SIDE = 2,  // Z right, Y up
    VIEW_3D = 3,
};

struct ViewRecord {
    int32_t kind;
    QWidget* window;
    int32_t zoomIndex;         // into the zoom table, 0..13
    int32_t horizontalScroll;  // world coordinate at the left edge
    int32_t verticalScroll;    // world coordinate at the bottom edge
    const char* caption;
};

constexpr int WINGDI_NUM_ZOOMS = 14;
constexpr int WINGDI_START_ZOOM = 5; // 1.0
constexpr int WINGDI_START_GRID = 4; // 64 units

// The view input's answer when it used an event.
constexpr int WINGDI_HANDLED = 257;

// View input events are the map model's (VIEWEVENT_* of view_tools.h).

void WINGDI_AddView(QWidget* window, int32_t kind);
void WINGDI_ClearViews();
// The record of a view window; a window that is no view is fatal.
ViewRecord* WINGDI_FindWindow(const QWidget* window);
// The record of a view window, or null (no message).
ViewRecord* WINGDI_LookUpWindow(const QWidget* window);
float WINGDI_GetZoomFactor(int32_t zoomIndex);
int32_t WINGDI_GetGridLevel();
void WINGDI_SetGridLevel(int32_t level);
// Back to the start: grid level 4 and no views.
void WINGDI_ResetViewState();

// The client size used by the conversions (the window's size).
int32_t WINGDI_ClientWidth(const ViewRecord& view);
int32_t WINGDI_ClientHeight(const ViewRecord& view);

int32_t WINGDI_ScreenToWorldX(const QWidget* window, int32_t x);
int32_t WINGDI_ScreenToWorldY(const QWidget* window, int32_t y);
int32_t WINGDI_ScreenToWorldZ(const QWidget* window, int32_t s);
int32_t WINGDI_WorldToScreenX(const QWidget* window, int32_t x);
int32_t WINGDI_WorldToScreenY(const QWidget* window, int32_t y);
int32_t WINGDI_WorldToScreenZ(const QWidget* window, int32_t z);
// The same on a record (the drawing code).
int32_t WINGDI_ScreenToWorldX(const ViewRecord& view, int32_t x);
int32_t WINGDI_ScreenToWorldY(const ViewRecord& view, int32_t y);
int32_t WINGDI_ScreenToWorldZ(const ViewRecord& view, int32_t s);
int32_t WINGDI_WorldToScreenX(const ViewRecord& view, int32_t x);
int32_t WINGDI_WorldToScreenY(const ViewRecord& view, int32_t y);
int32_t WINGDI_WorldToScreenZ(const ViewRecord& view, int32_t z);
// The view's horizontal and vertical axes (Top X and Z, Front X and Y, Side
// Z and Y).
int32_t WINGDI_ScreenToWorldH(const ViewRecord& view, int32_t x);
int32_t WINGDI_ScreenToWorldV(const ViewRecord& view, int32_t y);
int32_t WINGDI_WorldToScreenH(const ViewRecord& view, int32_t h);
int32_t WINGDI_WorldToScreenV(const ViewRecord& view, int32_t v);

// The nearest multiple of the grid size; a value exactly halfway goes down.
int32_t WINGDI_SnapToGrid(const QWidget* window, int32_t value);

int32_t WINGDI_GetViewCenterX();
int32_t WINGDI_GetViewCenterY();
int32_t WINGDI_GetViewCenterZ();
void WINGDI_CenterViews(int32_t x, int32_t y, int32_t z);
void WINGDI_CenterViewsOnNewFace();
void WINGDI_CenterViewsOnNewPrism();
void WINGDI_ZoomAll();

// The view keys, quick-move pan and wheel zoom of a 2D view; WINGDI_HANDLED
// or 0.
int WINGDI_HandleViewInput(QWidget* window, int kind, int code, int x, int y);

// Moves a window (keeping its size) so that its middle lies on the main
// window's middle, but never past an edge of the main window's screen. A
// window not shown yet is first given the size its contents ask for, which
// it would take when shown.
void WINGDI_CenterWindow(QWidget* window);

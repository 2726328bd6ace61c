/*
 * Keeps the list of view records with their zoom and scroll, and converts between client pixels
 * and world coordinates for each kind of view. Every conversion, snap, centre query and input
 * handler finds its record through the window lookup and then reads the record's kind, zoom index
 * and scroll. The grid level and the quick-move pan position are shared by all views. Pointers to
 * records stay valid only until a view is added or the list is cleared, because the list is a
 * growing vector.
 */
#include "editor/app/wingdi_views.h"

#include "core/error.h"
#include "editor/app/app_main.h"
#include "editor/app/dialog_support.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

static std::vector<ViewRecord> wingdi_views;
static int32_t wingdi_gridLevel = WINGDI_START_GRID;
// Last cursor position of a quick-move pan; -1 means no pan is in progress, so the next held move
// only records the position.
static int32_t wingdi_panX = -1, wingdi_panY = -1;

// The factors rise with the index, so the wheel handler zooms in by incrementing the index and
// zoom all zooms out by decrementing it.
static const float wingdi_ZOOMS[WINGDI_NUM_ZOOMS] = {0.05f, 0.1f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f,
                                                     2.0f,  3.0f, 4.0f,  5.0f, 6.0f,  7.0f, 8.0f};

// Windows virtual-key codes of the view keys.
constexpr int wingdi_VK_TAB = 9;
constexpr int wingdi_VK_HOME = 36;
constexpr int wingdi_VK_LEFT = 37;
constexpr int wingdi_VK_UP = 38;
constexpr int wingdi_VK_RIGHT = 39;
constexpr int wingdi_VK_DOWN = 40;

void WINGDI_AddView(QWidget* window, int32_t kind)
{
    const char* caption = kind == VIEW_TOP ? "Top (XZ)" : kind == VIEW_SIDE ? "Side (ZY)" : "Front (XY)";
    wingdi_views.push_back({kind, window, WINGDI_START_ZOOM, 0, 0, caption});
}

void WINGDI_ClearViews()
{
    wingdi_views.clear();
}

// A linear search by window; the first record whose window matches is returned.
ViewRecord* WINGDI_LookUpWindow(const QWidget* window)
{
    for (ViewRecord& view : wingdi_views)
        if (view.window == window)
            return &view;
    return nullptr;
}

ViewRecord* WINGDI_FindWindow(const QWidget* window)
{
    ViewRecord* view = WINGDI_LookUpWindow(window);
    if (!view)
        ERROR_FatalError("%s: Couldn't find window that matches handle!", "WINGDI_FindWindow");
    return view;
}

float WINGDI_GetZoomFactor(int32_t zoomIndex)
{
    // An index outside the table gives 1.0, the same as the start zoom.
    return zoomIndex >= 0 && zoomIndex < WINGDI_NUM_ZOOMS ? wingdi_ZOOMS[zoomIndex] : 1.0f;
}

int32_t WINGDI_GetGridLevel()
{
    return wingdi_gridLevel;
}

void WINGDI_SetGridLevel(int32_t level)
{
    wingdi_gridLevel = level;
}

// Unlike clearing the views, this also restores the grid level and forgets any pan in progress.
void WINGDI_ResetViewState()
{
    wingdi_views.clear();
    wingdi_gridLevel = WINGDI_START_GRID;
    wingdi_panX = wingdi_panY = -1;
}

int32_t WINGDI_ClientWidth(const ViewRecord& view)
{
    return view.window ? view.window->width() : 0;
}

int32_t WINGDI_ClientHeight(const ViewRecord& view)
{
    return view.window ? view.window->height() : 0;
}

static double wingdi_Zoom(const ViewRecord& view)
{
    return WINGDI_GetZoomFactor(view.zoomIndex);
}

// A value truncated toward zero into 32 bits, held at the ends of the range.
// The zoom factors are single-precision, the arithmetic on them is not: a
// pixel of 7 at a zoom of 0.05 (stored a little above 0.05) is world 139.
static int32_t wingdi_Truncate(double value)
{
    // NaN is the only value that is unequal to itself, and it gives 0.
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return int32_t(value);
}

int32_t WINGDI_ScreenToWorldX(const ViewRecord& view, int32_t x)
{
    // Only the top and front views show X; for the other kinds the value passes through unchanged.
    if (view.kind != VIEW_TOP && view.kind != VIEW_FRONT)
        return x;
    return wingdi_Truncate(double(x) / wingdi_Zoom(view)) + view.horizontalScroll;
}

int32_t WINGDI_ScreenToWorldY(const ViewRecord& view, int32_t y)
{
    if (view.kind != VIEW_FRONT && view.kind != VIEW_SIDE)
        return y;
    // Screen y grows downward and world y upward, hence the flip. With height 400, zoom 1 and
    // vertical scroll 0, a pixel row of 100 is world 300.
    return wingdi_Truncate(double(WINGDI_ClientHeight(view) - y) / wingdi_Zoom(view)) + view.verticalScroll;
}

int32_t WINGDI_ScreenToWorldZ(const ViewRecord& view, int32_t s)
{
    if (view.kind == VIEW_TOP)
        return wingdi_Truncate(double(WINGDI_ClientHeight(view) - s) / wingdi_Zoom(view)) + view.verticalScroll;
    if (view.kind == VIEW_SIDE)
        return wingdi_Truncate(double(s) / wingdi_Zoom(view)) + view.horizontalScroll;
    return s;
}

int32_t WINGDI_WorldToScreenX(const ViewRecord& view, int32_t x)
{
    if (view.kind != VIEW_TOP && view.kind != VIEW_FRONT)
        return x;
    return wingdi_Truncate(double(x - view.horizontalScroll) * wingdi_Zoom(view));
}

int32_t WINGDI_WorldToScreenY(const ViewRecord& view, int32_t y)
{
    if (view.kind != VIEW_FRONT && view.kind != VIEW_SIDE)
        return y;
    return WINGDI_ClientHeight(view) - wingdi_Truncate(double(y - view.verticalScroll) * wingdi_Zoom(view));
}

int32_t WINGDI_WorldToScreenZ(const ViewRecord& view, int32_t z)
{
    if (view.kind == VIEW_TOP)
        return WINGDI_ClientHeight(view) - wingdi_Truncate(double(z - view.verticalScroll) * wingdi_Zoom(view));
    if (view.kind == VIEW_SIDE)
        return wingdi_Truncate(double(z - view.horizontalScroll) * wingdi_Zoom(view));
    return z;
}

int32_t WINGDI_ScreenToWorldX(const QWidget* window, int32_t x) { return WINGDI_ScreenToWorldX(*WINGDI_FindWindow(window), x); }
int32_t WINGDI_ScreenToWorldY(const QWidget* window, int32_t y) { return WINGDI_ScreenToWorldY(*WINGDI_FindWindow(window), y); }
int32_t WINGDI_ScreenToWorldZ(const QWidget* window, int32_t s) { return WINGDI_ScreenToWorldZ(*WINGDI_FindWindow(window), s); }
int32_t WINGDI_WorldToScreenX(const QWidget* window, int32_t x) { return WINGDI_WorldToScreenX(*WINGDI_FindWindow(window), x); }
int32_t WINGDI_WorldToScreenY(const QWidget* window, int32_t y) { return WINGDI_WorldToScreenY(*WINGDI_FindWindow(window), y); }
int32_t WINGDI_WorldToScreenZ(const QWidget* window, int32_t z) { return WINGDI_WorldToScreenZ(*WINGDI_FindWindow(window), z); }

int32_t WINGDI_ScreenToWorldH(const ViewRecord& view, int32_t x)
{
    return view.kind == VIEW_SIDE ? WINGDI_ScreenToWorldZ(view, x) : WINGDI_ScreenToWorldX(view, x);
}

int32_t WINGDI_ScreenToWorldV(const ViewRecord& view, int32_t y)
{
    return view.kind == VIEW_TOP ? WINGDI_ScreenToWorldZ(view, y) : WINGDI_ScreenToWorldY(view, y);
}

int32_t WINGDI_WorldToScreenH(const ViewRecord& view, int32_t h)
{
    return view.kind == VIEW_SIDE ? WINGDI_WorldToScreenZ(view, h) : WINGDI_WorldToScreenX(view, h);
}

int32_t WINGDI_WorldToScreenV(const ViewRecord& view, int32_t v)
{
    return view.kind == VIEW_TOP ? WINGDI_WorldToScreenZ(view, v) : WINGDI_WorldToScreenY(view, v);
}

int32_t WINGDI_SnapToGrid(const QWidget* window, int32_t value)
{
    // Called only so that a window which is not a view stops with a fatal error.
    WINGDI_FindWindow(window);
    // Level 4 gives 64 units, and each further level halves the size.
    const int32_t grid = 1024 >> wingdi_gridLevel;
    const int32_t remainder = value % grid;
    // C++ keeps the sign of the dividend in the remainder, so a negative remainder is moved into
    // 0..1. For -10 on a grid of 64 that is 0.84, which rounds up to 0; for -40 it is 0.375, which
    // rounds down to -64.
    float fraction = float(remainder) / float(grid);
    if (fraction < 0.0f)
        fraction += 1.0f;
    if (fraction <= 0.5f) {
        if (remainder == 0)
            return value;
        // The value steps one unit at a time to the multiple, so with a grid of 64, 100 reaches
        // 128 and 96 reaches 64.
        while (value % grid != 0)
            --value;
        return value;
    }
    while (value % grid != 0)
        ++value;
    return value;
}

int32_t WINGDI_GetViewCenterX()
{
    int32_t sum = 0;
    for (const ViewRecord& view : wingdi_views)
        if (view.kind == VIEW_TOP || view.kind == VIEW_FRONT)
            sum += WINGDI_ScreenToWorldX(view, WINGDI_ClientWidth(view) / 2);
    // The two contributions are halved, so the result is their mean only when exactly one top view
    // and one front view exist.
    return sum / 2;
}

int32_t WINGDI_GetViewCenterY()
{
    int32_t sum = 0;
    for (const ViewRecord& view : wingdi_views)
        if (view.kind == VIEW_FRONT || view.kind == VIEW_SIDE)
            sum += WINGDI_ScreenToWorldY(view, WINGDI_ClientHeight(view) / 2);
    return sum / 2;
}

int32_t WINGDI_GetViewCenterZ()
{
    int32_t sum = 0;
    for (const ViewRecord& view : wingdi_views) {
        if (view.kind == VIEW_TOP)
            sum += WINGDI_ScreenToWorldZ(view, WINGDI_ClientHeight(view) / 2);
        else if (view.kind == VIEW_SIDE)
            sum += WINGDI_ScreenToWorldZ(view, WINGDI_ClientWidth(view) / 2);
    }
    return sum / 2;
}

// Scrolls one 2D view so that the point (on its two axes) is at its centre.
static void wingdi_Center(ViewRecord& view, double x, double y, double z)
{
    const double zoom = wingdi_Zoom(view);
    // The client size is halved in integers before the division, so a width of 801 at zoom 2 gives
    // 200 world units.
    const double halfWidth = double(WINGDI_ClientWidth(view) / 2) / zoom;
    const double halfHeight = double(WINGDI_ClientHeight(view) / 2) / zoom;
    switch (view.kind) {
    case VIEW_TOP:
        view.horizontalScroll = wingdi_Truncate(x - halfWidth);
        view.verticalScroll = wingdi_Truncate(z - halfHeight);
        break;
    case VIEW_FRONT:
        view.horizontalScroll = wingdi_Truncate(x - halfWidth);
        view.verticalScroll = wingdi_Truncate(y - halfHeight);
        break;
    case VIEW_SIDE:
        view.horizontalScroll = wingdi_Truncate(z - halfWidth);
        view.verticalScroll = wingdi_Truncate(y - halfHeight);
        break;
    default:
        break;
    }
}

void WINGDI_CenterViews(int32_t x, int32_t y, int32_t z)
{
    for (ViewRecord& view : wingdi_views)
        wingdi_Center(view, x, y, z);
}

static void wingdi_CenterOnPoints(const std::vector<EditorVertex>& points)
{
    if (points.empty())
        return;
    // The average is taken in single precision, and an empty list leaves every view where it was.
    float x = 0.0f, y = 0.0f, z = 0.0f;
    for (const EditorVertex& point : points) {
        x += float(point.x);
        y += float(point.y);
        z += float(point.z);
    }
    const float scale = 1.0f / float(points.size());
    for (ViewRecord& view : wingdi_views)
        wingdi_Center(view, x * scale, y * scale, z * scale);
}

void WINGDI_CenterViewsOnNewFace()
{
    wingdi_CenterOnPoints(MAP_GetNewFacePoints());
}

void WINGDI_CenterViewsOnNewPrism()
{
    wingdi_CenterOnPoints(MAP_GetPrismPoints(0));
}

void WINGDI_ZoomAll()
{
    int32_t minimum[3] = {0, 0, 0}, maximum[3] = {0, 0, 0};
    // With no faces the bounds stay at zero, so every view is centred on the origin at the start
    // zoom.
    if (MAP_GetNumFaces() > 0) {
        for (int i = 0; i < 3; ++i) {
            minimum[i] = 32767;
            maximum[i] = -32768;
        }
        for (size_t i = 0; i < MAP_GetNumFaces(); ++i) {
            const EditorFace* face = MAP_GetFace(i);
            if (!face)
                continue;
            for (int axis = 0; axis < 3; ++axis) {
                minimum[axis] = std::min<int32_t>(minimum[axis], face->box[axis]);
                // Each face's box holds its minimum corner in entries 0..2 and its maximum corner
                // in 3..5.
                maximum[axis] = std::max<int32_t>(maximum[axis], face->box[3 + axis]);
            }
        }
    }
    int32_t center[3], extent[3];
    for (int axis = 0; axis < 3; ++axis) {
        center[axis] = (minimum[axis] + maximum[axis]) / 2;
        extent[axis] = maximum[axis] - minimum[axis];
    }
    for (ViewRecord& view : wingdi_views) {
        // The zoom search always starts from 1.0, so zoom all never zooms in further than that. A
        // 3D view gets this zoom but no centring.
        view.zoomIndex = WINGDI_START_ZOOM;
        if (view.kind == VIEW_3D)
            continue;
        const int32_t horizontal = extent[view.kind == VIEW_SIDE ? 2 : 0];
        const int32_t vertical = extent[view.kind == VIEW_TOP ? 2 : 1];
        const double width = WINGDI_ClientWidth(view), height = WINGDI_ClientHeight(view);
        // Zooms out until the extent fits strictly inside the client area, or stops at the
        // smallest factor. An extent of 1000 in a width of 800 fails at 1.0 and fits at 0.75
        // (750), provided the height fits too.
        while (view.zoomIndex > 0) {
            const double zoom = wingdi_Zoom(view);
            if (width > double(horizontal) * zoom && height > double(vertical) * zoom)
                break;
            --view.zoomIndex;
        }
        wingdi_Center(view, center[0], center[1], center[2]);
    }
}

int WINGDI_HandleViewInput(QWidget* window, int kind, int code, int x, int y)
{
    ViewRecord& view = *WINGDI_FindWindow(window);
    switch (kind) {
    case VIEWEVENT_KEYDOWN: {
        // Codes outside Tab..Down leave quickly; codes inside that range but not listed below
        // reach the default and are not handled either.
        if (code < wingdi_VK_TAB || code > wingdi_VK_DOWN)
            return 0;
        const double zoom = wingdi_Zoom(view);
        switch (code) {
        case wingdi_VK_TAB:
            // The edit mode cycles and wraps back to the first one after the last.
            WINGDI_SetEditMode((WINGDI_GetEditMode() + 1) % EDITMODE_COUNT, window, false);
            return WINGDI_HANDLED;
        case wingdi_VK_HOME:
            view.horizontalScroll = view.verticalScroll = 0;
            return WINGDI_HANDLED;
        case wingdi_VK_LEFT:
            MAP_EndDrag();
            // Each arrow scrolls 64 pixels' worth of world, so 128 units at zoom 0.5. Any drag is
            // ended first, before the scroll changes under it.
            view.horizontalScroll += wingdi_Truncate(-64.0 / zoom);
            return WINGDI_HANDLED;
        case wingdi_VK_UP:
            MAP_EndDrag();
            // The vertical scroll is the world coordinate at the bottom edge, so raising it shows
            // higher parts of the world.
            view.verticalScroll += wingdi_Truncate(64.0 / zoom);
            return WINGDI_HANDLED;
        case wingdi_VK_RIGHT:
            MAP_EndDrag();
            view.horizontalScroll += wingdi_Truncate(64.0 / zoom);
            return WINGDI_HANDLED;
        case wingdi_VK_DOWN:
            MAP_EndDrag();
            view.verticalScroll += wingdi_Truncate(-64.0 / zoom);
            return WINGDI_HANDLED;
        default:
            return 0;
        }
    }
    case VIEWEVENT_MOUSEMOVE: {
        const EditorHooks& hooks = EDITOR_GetHooks();
        // A missing key hook counts as the key not being held, which also ends any pan.
        if (!hooks.isKeyHeld || !hooks.isKeyHeld(SETTINGS_GetQuickMoveKey())) {
            wingdi_panX = wingdi_panY = -1;
            return 0;
        }
        MAP_EndDrag();
        if (wingdi_panX != -1 && wingdi_panY != -1) {
            // The world offset between the last and the current cursor position is added to the
            // scroll, so the world point under the cursor follows it.
            const int32_t dh = WINGDI_ScreenToWorldH(view, wingdi_panX) - WINGDI_ScreenToWorldH(view, x);
            const int32_t dv = WINGDI_ScreenToWorldV(view, wingdi_panY) - WINGDI_ScreenToWorldV(view, y);
            view.horizontalScroll += dh;
            view.verticalScroll += dv;
        }
        wingdi_panX = x;
        wingdi_panY = y;
        return WINGDI_HANDLED;
    }
    case VIEWEVENT_MOUSEWHEEL: {
        MAP_EndDrag();
        // The world point under the cursor is noted before the zoom changes, so the scroll can be
        // corrected to keep it under the cursor. In a top view at scroll 0 with cursor x 300,
        // going from 1.0 to 1.5 gives 200 under the cursor, and the scroll grows by 100.
        const int32_t a = WINGDI_ScreenToWorldH(view, x), b = WINGDI_ScreenToWorldV(view, y);
        // A positive code zooms in; a zero or negative code zooms out. Both directions stop at the
        // ends of the table.
        if (code > 0) {
            if (view.zoomIndex < WINGDI_NUM_ZOOMS - 1)
                ++view.zoomIndex;
        } else if (view.zoomIndex >= 1) {
            --view.zoomIndex;
        }
        view.horizontalScroll += a - WINGDI_ScreenToWorldH(view, x);
        view.verticalScroll += b - WINGDI_ScreenToWorldV(view, y);
        EDITOR_MainWindowMessage(EDITOR_MESSAGE_STATUS, window, 64);
        return WINGDI_HANDLED;
    }
    default:
        return 0;
    }
}

void WINGDI_CenterWindow(QWidget* window)
{
    const QWidget* main = WINMAIN_GetMainWindow();
    if (!window || !main)
        return;
    if (!window->isVisible())
        window->adjustSize();
    // The main window's middle in screen coordinates: its left and top edges
    // count, or a main window away from the screen's corner would put the
    // window towards that corner.
    const QRect frame = main->frameGeometry();
    // Only the size of the frame is kept; it is centred on the main window's frame and then moved
    // by its top-left corner.
    QRect placed(QPoint(0, 0), window->frameGeometry().size());
    placed.moveCenter(frame.center());
    window->move(placed.topLeft());
    // The on-screen adjustment comes last so it acts on the final centred position.
    DLG_KeepOnScreen(window);
}

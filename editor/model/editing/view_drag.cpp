// Mouse presses and moves in the 2D views: what a press selects, drags of
// vertices, faces, groups, things and the prism being built in whole grid
// steps counted from the press point, the rubber band, and the end of a drag
// and of an edit mode, where moved vertices are posted to undo.
#include "editor/model/editing/edit_view.h"
#include "editor/model/editing/editing_internal.h"
#include "editor/model/editing/view_tools.h"

#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/map_geometry.h"
#include "editor/model/map_object.h"
#include "editor/model/undo_redo.h"

#include <algorithm>

static int32_t drag_origin[2] = {-1, -1};
static int32_t drag_applied[2] = {0, 0};
// The world point under the press point, in the view where the drag started:
// a zoom or a scroll meanwhile moves that pixel, not the point the drag
// counts its steps from.
static void* drag_window = nullptr;
static int32_t drag_world[2] = {0, 0};

int32_t* MAP_GetDragAnchor()
{
    return drag_origin;
}

int32_t* MAP_GetAppliedSteps()
{
    return drag_applied;
}

void MAP_StartDrag(void* window, int32_t x, int32_t y)
{
    drag_origin[0] = x;
    drag_origin[1] = y;
    drag_applied[0] = drag_applied[1] = 0;
    const EditView view = EDITVIEW_Get(window);
    drag_window = window;
    drag_world[0] = EDITVIEW_WorldH(view, x);
    drag_world[1] = EDITVIEW_WorldV(view, y);
}

// (R((world(pointer) - world(origin)) / grid) - steps applied) * grid, R the
// nearest integer with halves away from zero.
static int32_t drag_Step(int32_t world, int32_t origin, int32_t applied)
{
    const int32_t grid = EDITVIEW_GridSize();
    const double quotient = double(int64_t(world) - origin) / grid;
    const int64_t steps = int64_t(quotient > 0 ? quotient + 0.5 : quotient - 0.5);
    return int32_t(std::clamp<int64_t>((steps - applied) * grid, INT32_MIN / 2, INT32_MAX / 2));
}

int32_t MAP_GetDragStepX(void* window, int32_t x)
{
    const EditView view = EDITVIEW_Get(window);
    const int32_t origin = window == drag_window ? drag_world[0] : EDITVIEW_WorldH(view, drag_origin[0]);
    return drag_Step(EDITVIEW_WorldH(view, x), origin, drag_applied[0]);
}

int32_t MAP_GetDragStepY(void* window, int32_t y)
{
    const EditView view = EDITVIEW_Get(window);
    const int32_t origin = window == drag_window ? drag_world[1] : EDITVIEW_WorldV(view, drag_origin[1]);
    return drag_Step(EDITVIEW_WorldV(view, y), origin, drag_applied[1]);
}

void MAP_MoveVertexOnce(void* window, uint32_t slot, int32_t dx, int32_t dy)
{
    EditorVertex* vertex = MAP_GetVertex(slot);
    if (!vertex || vertex->stepFlag)
        return;
    if (!vertex->moved && !MAP_GetDragCopies() && editing_IsVertexMode(WINGDI_GetEditMode()))
        UNDOREDO_PreMoveVertex(slot);
    EDITVIEW_Move(EDITVIEW_Get(window), *vertex, dx, dy);
    vertex->moved = 1;
    vertex->stepFlag = 1;
}

void MAP_MoveDraggedVertices(void* window, int32_t dx, int32_t dy)
{
    for (uint32_t slot : MAP_GetDragVertexList())
        MAP_MoveVertexOnce(window, slot, dx, dy);
}

// ---------------------------------------------------------------------------
// The left button's press.

// Selects the highlighted element of the mode alone unless it already is;
// false when none is highlighted. A line is its face and its start vertex.
static bool drag_SelectHighlighted(int mode)
{
    if (mode != EDITMODE_LINES) {
        const HighlightedElement highlighted = editing_Highlighted(mode);
        if (highlighted)
            highlighted.SelectAlone();
        return bool(highlighted);
    }
    const HighlightedLine line = *MAP_GetHighlightedLine();
    EditorFace* face = line.face >= 0 ? MAP_GetFace(size_t(line.face)) : nullptr;
    EditorVertex* start = line.vertex >= 0 ? MAP_GetVertex(size_t(line.vertex)) : nullptr;
    if (!face || !start)
        return false;
    if (!start->selected || !face->selected) {
        MAP_DeselectAllVertices();
        face->selected = 1;
        start->selected = 1;
    }
    return true;
}

static bool drag_HasHighlighted(int mode)
{
    if (mode == EDITMODE_LINES)
        return MAP_GetHighlightedLine()->face >= 0 && MAP_GetHighlightedLine()->vertex >= 0;
    return bool(editing_Highlighted(mode));
}

int MAP_HandleLeftButtonDown(void* window, int32_t x, int32_t y)
{
    const int mode = WINGDI_GetEditMode();
    if (mode == EDITMODE_CREATE_FACES || mode == EDITMODE_CREATE_PRISMS)
        return MAP_CreationLeftButtonDown(window, x, y);
    if (MAP_GetDragCopies())
        return 0;
    if (mode != EDITMODE_ZONES)
        MAP_StartDrag(window, x, y);
    const bool highlighted = EDITOR_IsControlHeld() ? drag_HasHighlighted(mode) : drag_SelectHighlighted(mode);
    if (!highlighted) {
        SelectionBox* box = MAP_GetSelectionBox();
        *box = {window, x, y, x, y};
    }
    return MAP_REDRAW;
}

// ---------------------------------------------------------------------------
// Moves with the left button held, or while pasted copies follow the
// pointer.

// The point a drag moves in whole grid steps, on the view's axes; false when
// there is none.
static bool drag_Anchor(const EditView& view, int mode, int32_t& h, int32_t& v)
{
    const EditorVertex* vertex = nullptr;
    switch (mode) {
    case EDITMODE_VERTICES:
        vertex = MAP_GetHighlightedVertex() >= 0 ? MAP_GetVertex(size_t(MAP_GetHighlightedVertex())) : nullptr;
        break;
    case EDITMODE_LINES:
        vertex = MAP_GetHighlightedLine()->vertex >= 0 ? MAP_GetVertex(size_t(MAP_GetHighlightedLine()->vertex)) : nullptr;
        break;
    case EDITMODE_FACES:
    case EDITMODE_GROUPS: {
        const bool container = mode == EDITMODE_FACES ? MAP_GetHighlightedFace() != nullptr : MAP_GetHighlightedGroup() != nullptr;
        if (container && MAP_GetHighlightedVertex() >= 0)
            vertex = MAP_GetVertex(size_t(MAP_GetHighlightedVertex()));
        break;
    }
    case EDITMODE_THINGS:
        if (const CMapObject* thing = MAP_GetHighlightedThing()) {
            h = MAPOBJECT_ToInt32(thing->position[view.horizontal]);
            v = MAPOBJECT_ToInt32(thing->position[view.vertical]);
            return true;
        }
        return false;
    default:
        return false;
    }
    if (!vertex)
        return false;
    h = EDITVIEW_Coord(*vertex, view.horizontal);
    v = EDITVIEW_Coord(*vertex, view.vertical);
    return true;
}

// The deltas of one step: whole grid steps from the press point, or, while
// none has been crossed, the anchor onto the grid. False when both are 0.
static bool drag_Deltas(const EditView& view, int32_t x, int32_t y, int32_t h, int32_t v, int32_t& dx, int32_t& dy)
{
    dx = MAP_GetDragStepX(view.window, x);
    dy = MAP_GetDragStepY(view.window, y);
    if (dx == 0 && dy == 0) {
        dx = EDITVIEW_Snap(view, h) - h;
        dy = EDITVIEW_Snap(view, v) - v;
    }
    return dx != 0 || dy != 0;
}

static void drag_Applied(int32_t dx, int32_t dy)
{
    const int32_t grid = EDITVIEW_GridSize();
    drag_applied[0] += dx / grid;
    drag_applied[1] += dy / grid;
}

// While Ctrl is held every step adds the highlighted element.
static void drag_MarkHighlighted(int mode)
{
    if (mode != EDITMODE_LINES) {
        if (const HighlightedElement highlighted = editing_Highlighted(mode))
            highlighted.setSelected(true);
        return;
    }
    const HighlightedLine line = *MAP_GetHighlightedLine();
    if (EditorFace* face = line.face >= 0 ? MAP_GetFace(size_t(line.face)) : nullptr)
        face->selected = 1;
    if (EditorVertex* vertex = line.vertex >= 0 ? MAP_GetVertex(size_t(line.vertex)) : nullptr)
        vertex->selected = 1;
}

static bool drag_UsesStepped(const EditorFace* face)
{
    for (uint32_t slot : face->vertices)
        if (const EditorVertex* vertex = MAP_GetVertex(slot); vertex && vertex->stepFlag)
            return true;
    return false;
}

static void drag_RefreshStepped(EditorFace* face, int mode)
{
    if (!face || !drag_UsesStepped(face))
        return;
    MAP_RefreshFace(face, false);
    if (mode != EDITMODE_VERTICES)
        face->dragCreated = 1;
}

static int drag_Vertices(const EditView& view, int mode, int32_t dx, int32_t dy)
{
    MAP_BuildDragVertexList();
    MAP_MoveDraggedVertices(view.window, dx, dy);
    if (mode == EDITMODE_GROUPS) {
        for (size_t g = 0; g < MAP_GetNumGroups(); ++g)
            if (const EditorGroup* group = MAP_GetGroup(g))
                for (uint32_t slot : group->faces)
                    drag_RefreshStepped(MAP_GetFace(slot), mode);
    } else {
        for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
            drag_RefreshStepped(MAP_GetFace(f), mode);
    }
    EDITOR_ResetFaces();
    drag_Applied(dx, dy);
    if (mode == EDITMODE_GROUPS) {
        for (size_t v = 0; v < MAP_GetNumVertices(); ++v)
            if (EditorVertex* vertex = MAP_GetVertex(v))
                vertex->stepFlag = 0;
    } else {
        for (uint32_t slot : MAP_GetDragVertexList())
            if (EditorVertex* vertex = MAP_GetVertex(slot))
                vertex->stepFlag = 0;
        MAP_RelightFaces(false);
    }
    return MAP_REDRAW;
}

// Pasted things that follow the pointer change the map only once placed
// (MAP_FinishPlacement); until then taking them back leaves it as it was.
static int drag_Things(const EditView& view, int32_t dx, int32_t dy)
{
    const bool placed = !MAP_GetDragCopies();
    for (CMapObject* thing : editing_MapObjects()) {
        if (!thing->selected)
            continue;
        EDITVIEW_Move(view, *thing, dx, dy);
        thing->moved = 1;
        thing->dragging = 1;
        if (placed && editing_IsLight(thing))
            WINMAIN_SetLightMapOutOfDate(true);
    }
    drag_Applied(dx, dy);
    MAP_RelightFaces(false);
    if (placed)
        WINMAIN_SetMapModified(true);
    return MAP_REDRAW;
}

static int drag_Prism(const EditView& view, int32_t x, int32_t y)
{
    const PrismHover& hover = *MAP_GetPrismHover();
    std::vector<EditorVertex>& top = MAP_GetPrismPoints(1);
    if ((!hover.inside && !hover.onEdge) || hover.nearest < 0 || size_t(hover.nearest) >= top.size() ||
        drag_origin[0] == -1)
        return 1;
    const EditorVertex& anchor = top[size_t(hover.nearest)];
    int32_t dx, dy;
    if (!drag_Deltas(view, x, y, EDITVIEW_Coord(anchor, view.horizontal), EDITVIEW_Coord(anchor, view.vertical), dx, dy))
        return 0;
    auto move = [&](std::vector<EditorVertex>& points) {
        for (EditorVertex& point : points)
            EDITVIEW_Move(view, point, dx, dy);
    };
    move(top);
    if (hover.onEdge)
        move(MAP_GetPrismPoints(0));
    drag_Applied(dx, dy);
    return MAP_REDRAW;
}

static int drag_Hover(void* window, int mode, int32_t x, int32_t y)
{
    switch (mode) {
    case EDITMODE_VERTICES:
        return MAP_HoverVertex(window, x, y);
    case EDITMODE_LINES:
        return MAP_HoverLine(window, x, y);
    case EDITMODE_FACES:
        return MAP_HoverFace(window, x, y);
    case EDITMODE_ZONES:
        return MAP_HoverZone(window, x, y);
    case EDITMODE_GROUPS:
        return MAP_HoverGroup(window, x, y);
    case EDITMODE_THINGS:
        return MAP_HoverThing(window, x, y);
    case EDITMODE_CREATE_FACES:
        return MAP_CreationFollow(window, x, y);
    case EDITMODE_CREATE_PRISMS:
        if (MAP_GetPrismPoints(1).empty())
            return MAP_CreationFollow(window, x, y);
        return MAP_HoverPrism(window, x, y);
    default:
        return 0;
    }
}

int MAP_HandleMouseMove(void* window, const ViewEvent& event)
{
    const int mode = WINGDI_GetEditMode();
    if (!(event.parameter & VIEWEVENT_LEFT_HELD) && !MAP_GetDragCopies())
        return drag_Hover(window, mode, event.x, event.y);
    const EditView view = EDITVIEW_Get(window);
    if (mode == EDITMODE_CREATE_FACES)
        return 0;
    if (mode == EDITMODE_CREATE_PRISMS)
        return drag_Prism(view, event.x, event.y);
    int32_t h = 0, v = 0;
    if (drag_origin[0] != -1 && mode != EDITMODE_ZONES && drag_Anchor(view, mode, h, v)) {
        int32_t dx, dy;
        if (!drag_Deltas(view, event.x, event.y, h, v, dx, dy))
            return 0;
        // Pasted copies that follow the pointer drag alone: an element added
        // to them would move unrecorded and stay moved when they are taken
        // back.
        if (EDITOR_IsControlHeld() && !MAP_GetDragCopies())
            drag_MarkHighlighted(mode);
        return mode == EDITMODE_THINGS ? drag_Things(view, dx, dy) : drag_Vertices(view, mode, dx, dy);
    }
    SelectionBox* box = MAP_GetSelectionBox();
    if (!box->window || box->window != window)
        return 1;
    box->x2 = event.x;
    box->y2 = event.y;
    return MAP_REDRAW;
}

// ---------------------------------------------------------------------------
// The end of a drag and of an edit mode.

int MAP_EndDrag()
{
    const int mode = WINGDI_GetEditMode();
    drag_origin[0] = drag_origin[1] = -1;
    MAP_ClearSelectionBox();
    MAP_GetDragVertexList().clear();
    if (MAP_GetDragCopies()) {
        MAP_FinishPlacement(mode);
        return 0;
    }
    map_EndDragFlags(mode);
    return MAP_REDRAW;
}

void MAP_CommitMovedVertices(int oldMode, int newMode)
{
    (void)newMode;
    if (MAP_GetDragCopies()) {
        MAP_FinishPlacement(oldMode);
    } else {
        for (size_t i = 0; i < MAP_GetNumVertices(); ++i) {
            EditorVertex* vertex = MAP_GetVertex(i);
            if (!vertex || !vertex->moved)
                continue;
            vertex->moved = 0;
            if (editing_IsVertexMode(oldMode))
                UNDOREDO_PostMoveVertex(uint32_t(i));
        }
    }
    editing_ClearDragCreated();
    MAP_SetDragCopies(false);
}

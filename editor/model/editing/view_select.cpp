// Selection in the 2D views on the left button's release: the highlighted
// element alone or toggled with Ctrl, else what the selection box holds; the
// end of a drag's undo posts.
#include "editor/model/editing/edit_view.h"
#include "editor/model/editing/editing_internal.h"
#include "editor/model/editing/view_tools.h"

#include "editor/model/editor_services.h"
#include "editor/model/map_object.h"
#include "editor/model/undo_redo.h"

#include <algorithm>

namespace {

// The selection box in world units on the view's axes.
struct WorldBox {
    // Inside counts the border and StrictlyInside does not; select_Box always builds the box with
    // each min no greater than its max.
    int32_t minH, minV, maxH, maxV;
    bool Inside(int32_t h, int32_t v) const { return h >= minH && h <= maxH && v >= minV && v <= maxV; }
    bool StrictlyInside(double h, double v) const { return h > minH && h < maxH && v > minV && v < maxV; }
};

// The two corner pixels are mapped to world units and ordered per axis, because the box may be
// dragged in any direction: corners at world h 512 and -256 give minH -256 and maxH 512.
WorldBox select_Box(const EditView& view)
{
    const SelectionBox& box = *MAP_GetSelectionBox();
    const int32_t h1 = EDITVIEW_WorldH(view, box.x1), h2 = EDITVIEW_WorldH(view, box.x2);
    const int32_t v1 = EDITVIEW_WorldV(view, box.y1), v2 = EDITVIEW_WorldV(view, box.y2);
    return {std::min(h1, h2), std::min(v1, v2), std::max(h1, h2), std::max(v1, v2)};
}

// A slot with no vertex counts as outside, so any face or edge that uses it fails the test.
bool select_VertexInside(const EditView& view, const WorldBox& box, uint32_t slot)
{
    const EditorVertex* vertex = MAP_GetVertex(slot);
    return vertex && box.Inside(EDITVIEW_Coord(*vertex, view.horizontal), EDITVIEW_Coord(*vertex, view.vertical));
}

bool select_FaceInside(const EditView& view, const WorldBox& box, const EditorFace* face)
{
    return std::all_of(face->vertices.begin(), face->vertices.end(),
                       [&](uint32_t slot) { return select_VertexInside(view, box, slot); });
}

bool select_FacesInside(const EditView& view, const WorldBox& box, const std::vector<uint32_t>& faces)
{
    // An element with an empty face list passes, since all_of over nothing is true; a face slot
    // with no face fails the whole element.
    return std::all_of(faces.begin(), faces.end(), [&](uint32_t slot) {
        const EditorFace* face = MAP_GetFace(slot);
        return face && select_FaceInside(view, box, face);
    });
}

// Box selection happens in the view that drew the box.
bool select_OwnBox(void* window)
{
    // A null window never matches, so a box that no view owns selects nothing.
    return MAP_GetSelectionBox()->window && MAP_GetSelectionBox()->window == window;
}

} // namespace

// Only vertices already shown (active) can be picked, and one lying on the box's edge is not
// taken; earlier selections are kept, never cleared.
void MAP_BoxSelectVertices(void* window)
{
    const EditView view = EDITVIEW_Get(window);
    const WorldBox box = select_Box(view);
    for (size_t v = 0; v < MAP_GetNumVertices(); ++v)
        if (EditorVertex* vertex = MAP_GetVertex(v);
            vertex && vertex->active &&
            box.StrictlyInside(EDITVIEW_Coord(*vertex, view.horizontal), EDITVIEW_Coord(*vertex, view.vertical)))
            vertex->selected = 1;
}

void MAP_BoxSelectLines(void* window)
{
    const EditView view = EDITVIEW_Get(window);
    const WorldBox box = select_Box(view);
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f) {
        const EditorFace* face = MAP_GetFace(f);
        // Only edges of faces that are selected and not hidden are looked at. An edge counts when
        // both its ends are inside, and it is marked by selecting its start vertex.
        if (!face || !face->selected || face->hidden)
            continue;
        const size_t n = face->vertices.size();
        // The index wraps so that the closing edge is tested too: with four vertices, i = 3 pairs
        // vertices[3] with vertices[0].
        for (size_t i = 0; i < n; ++i)
            if (select_VertexInside(view, box, face->vertices[i]) &&
                select_VertexInside(view, box, face->vertices[(i + 1) % n]))
                MAP_GetVertex(face->vertices[i])->selected = 1;
    }
}

void MAP_BoxSelectFaces(void* window)
{
    const EditView view = EDITVIEW_Get(window);
    const WorldBox box = select_Box(view);
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
        if (EditorFace* face = MAP_GetFace(f); face && !face->hidden && select_FaceInside(view, box, face))
            face->selected = 1;
}

void MAP_BoxSelectZones(void* window)
{
    const EditView view = EDITVIEW_Get(window);
    const WorldBox box = select_Box(view);
    for (size_t z = 0; z < MAP_GetNumZones(); ++z)
        if (EditorZone* zone = MAP_GetZone(z); zone && select_FacesInside(view, box, zone->faces))
            zone->selected = 1;
}

void MAP_BoxSelectGroups(void* window)
{
    const EditView view = EDITVIEW_Get(window);
    const WorldBox box = select_Box(view);
    for (size_t g = 0; g < MAP_GetNumGroups(); ++g)
        if (EditorGroup* group = MAP_GetGroup(g); group && select_FacesInside(view, box, group->faces))
            group->selected = 1;
}

void MAP_BoxSelectThings(void* window)
{
    const EditView view = EDITVIEW_Get(window);
    const WorldBox box = select_Box(view);
    // Things are tested by their position alone, strictly inside, as vertices are.
    for (CMapObject* thing : editing_MapObjects())
        if (box.StrictlyInside(thing->position[view.horizontal], thing->position[view.vertical]))
            thing->selected = 1;
}

// The release in Vertices, Faces (edit) and Things mode: the highlighted
// element (not one the drag moved or made) alone, or toggled with Ctrl;
// without one and without Ctrl, none; with Ctrl or without one, what the
// box holds is added.
template <class T>
static void select_Release(void* window, T* element, bool dragged, bool ctrl, bool (*deselectAll)(),
                           void (*boxSelect)(void*))
{
    // An element that was dragged keeps its state, so releasing after a drag does not shrink the
    // selection to that one element.
    if (element && !dragged) {
        if (ctrl) {
            element->selected = !element->selected;
        } else {
            deselectAll();
            element->selected = 1;
        }
    } else if (!element && !ctrl) {
        deselectAll();
    }
    // The box adds to what the click left: after a Ctrl toggle, or after everything was cleared
    // because nothing was highlighted.
    if ((ctrl || !element) && select_OwnBox(window))
        boxSelect(window);
}

// Step 3 of the release: the highlighted element alone, toggled with Ctrl,
// then what the box holds.
static void select_ByMode(void* window, int mode)
{
    const bool ctrl = EDITOR_IsControlHeld();
    const bool box = select_OwnBox(window);
    switch (mode) {
    case EDITMODE_VERTICES: {
        const int32_t slot = MAP_GetHighlightedVertex();
        EditorVertex* vertex = slot >= 0 ? MAP_GetVertex(size_t(slot)) : nullptr;
        // A vertex counts as dragged while its moved flag is set. map_EndDragFlags clears that
        // flag only after this runs.
        select_Release(window, vertex, vertex && vertex->moved, ctrl, MAP_DeselectAllVertices, MAP_BoxSelectVertices);
        break;
    }
    case EDITMODE_LINES: {
        const HighlightedLine line = *MAP_GetHighlightedLine();
        EditorFace* face = line.face >= 0 ? MAP_GetFace(size_t(line.face)) : nullptr;
        EditorVertex* start = line.vertex >= 0 ? MAP_GetVertex(size_t(line.vertex)) : nullptr;
        // A line counts as highlighted only when both its face and its start vertex exist; the
        // start vertex stands for the line in the selection.
        const bool highlighted = face && start;
        if (highlighted && !face->dragCreated) {
            if (ctrl) {
                start->selected = !start->selected;
            } else {
                MAP_DeselectAllVertices();
                face->selected = 1;
                start->selected = 1;
            }
        } else if (!highlighted && !ctrl) {
            MAP_DeselectAllVertices();
        }
        if ((ctrl || !highlighted) && box)
            MAP_BoxSelectLines(window);
        break;
    }
    case EDITMODE_FACES: {
        // While a new face is being drawn, the release selects nothing, but the selection box is
        // still cleared below.
        if (!MAP_GetNewFacePoints().empty())
            break;
        EditorFace* face = MAP_GetHighlightedFace();
        select_Release(window, face, face && face->dragCreated, ctrl, MAP_DeselectAllFaces, MAP_BoxSelectFaces);
        break;
    }
    case EDITMODE_ZONES:
    case EDITMODE_GROUPS: {
        // Zones and groups are never dragged themselves.
        const HighlightedElement highlighted = editing_Highlighted(mode);
        if (highlighted && ctrl)
            highlighted.Toggle();
        else if (highlighted)
            highlighted.SelectAlone();
        else if (!ctrl)
            (mode == EDITMODE_ZONES ? MAP_DeselectAllZones : MAP_DeselectAllGroups)();
        if ((ctrl || !highlighted) && box)
            (mode == EDITMODE_ZONES ? MAP_BoxSelectZones : MAP_BoxSelectGroups)(window);
        break;
    }
    case EDITMODE_THINGS: {
        CMapObject* thing = MAP_GetHighlightedThing();
        select_Release(window, thing, thing && thing->dragging, ctrl, MAP_DeselectAllThings, MAP_BoxSelectThings);
        break;
    }
    default:
        break;
    }
    // The box is cleared in every mode, so a later release that draws no new box adds nothing.
    MAP_ClearSelectionBox();
}

// The drag is over: moved vertices are posted to undo, the faces lose their
// drag-created mark, things stop dragging.
void map_EndDragFlags(int mode)
{
    // Vertices are walked only in the modes that editing_IsVertexMode accepts. Each one loses its
    // dragging flag, and each moved one gets one undo post by its slot.
    if (editing_IsVertexMode(mode)) {
        for (size_t v = 0; v < MAP_GetNumVertices(); ++v) {
            EditorVertex* vertex = MAP_GetVertex(v);
            if (!vertex)
                continue;
            vertex->dragging = 0;
            if (vertex->moved) {
                vertex->moved = 0;
                UNDOREDO_PostMoveVertex(uint32_t(v));
            }
        }
        // Vertices mode keeps the faces' drag-created marks; the other vertex modes drop them.
        if (mode != EDITMODE_VERTICES)
            editing_ClearDragCreated();
    } else if (mode == EDITMODE_THINGS) {
        editing_StopThings();
    }
}

int MAP_Select2DOnRelease(void* window, int32_t, int32_t)
{
    // The drag's vertex list is emptied on every release, including the releases that return early
    // below.
    MAP_GetDragVertexList().clear();
    const int mode = WINGDI_GetEditMode();
    // Pasted copies still following the pointer are placed here. The release then answers 0 and
    // neither selects nor ends the drag flags.
    if (MAP_GetDragCopies()) {
        MAP_FinishPlacement(mode);
        return 0;
    }
    // A suppressed click is used up once and leaves the selection and the drag flags untouched.
    if (MAP_TakeSuppressedClick())
        return 0;
    // The creation modes only ask for a redraw; their selection box and drag flags are left as
    // they are.
    if (mode == EDITMODE_CREATE_FACES || mode == EDITMODE_CREATE_PRISMS)
        return MAP_REDRAW;
    // Selection must come before the drag flags are ended, because it reads moved, dragCreated and
    // dragging to tell a drag from a click.
    select_ByMode(window, mode);
    map_EndDragFlags(mode);
    return MAP_REDRAW;
}

// Mirror and flip: the selection mirrored about its own centre along one
// axis of a 2D view, and selected faces turned over.
#include "editor/model/editing/edit_commands.h"
#include "editor/model/editing/edit_view.h"
#include "editor/model/editing/editing_internal.h"

#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/map_geometry.h"
#include "editor/model/map_object.h"
#include "editor/model/undo_redo.h"

#include <algorithm>

// The faces of the selected groups, each once, in slot order.
static std::vector<uint32_t> flip_GroupFaces()
{
    std::vector<uint32_t> faces;
    for (size_t g = 0; g < MAP_GetNumGroups(); ++g)
        if (const EditorGroup* group = MAP_GetGroup(g); group && group->selected)
            for (uint32_t slot : group->faces)
                if (MAP_GetFace(slot))
                    faces.push_back(slot);
    // A face listed by several selected groups is collected once for each group; sorting and then
    // unique leave a single entry, so it is mirrored only once.
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    return faces;
}

// Slot order comes from the index walk; free slots and unselected faces are skipped.
static std::vector<uint32_t> flip_SelectedFaces()
{
    std::vector<uint32_t> faces;
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
        if (const EditorFace* face = MAP_GetFace(f); face && face->selected)
            faces.push_back(uint32_t(f));
    return faces;
}

// Finds the extent of the selection along one world axis of the view, then reflects each selected
// vertex, face or thing about the middle of that extent. Vertical picks the view's up axis,
// otherwise its across axis. Modes other than Vertices, Faces, Groups and Things do nothing.
static void flip_Mirror(void* window, bool vertical)
{
    const EditView view = EDITVIEW_Get(window);
    const int axis = vertical ? view.vertical : view.horizontal;
    const int mode = WINGDI_GetEditMode();
    // Held in 64 bits and started inverted, so an empty selection leaves minimum above maximum and
    // is caught below.
    int64_t minimum = INT32_MAX, maximum = INT32_MIN;
    auto extend = [&](int64_t low, int64_t high) {
        minimum = std::min(minimum, low);
        maximum = std::max(maximum, high);
    };
    // Faces mode works on the selected faces, Groups mode on the faces of the selected groups.
    std::vector<uint32_t> faces = mode == EDITMODE_FACES ? flip_SelectedFaces() : flip_GroupFaces();
    switch (mode) {
    case EDITMODE_VERTICES:
        for (size_t v = 0; v < MAP_GetNumVertices(); ++v)
            if (const EditorVertex* vertex = MAP_GetVertex(v); vertex && vertex->selected)
                extend(EDITVIEW_Coord(*vertex, axis), EDITVIEW_Coord(*vertex, axis));
        break;
    case EDITMODE_FACES:
    case EDITMODE_GROUPS:
        for (uint32_t slot : faces)
            extend(MAP_GetFace(slot)->box[axis], MAP_GetFace(slot)->box[axis + 3]);
        break;
    case EDITMODE_THINGS:
        for (CMapObject* thing : editing_MapObjects())
            if (thing->selected)
                extend(MAPOBJECT_ToInt32(thing->position[axis]), MAPOBJECT_ToInt32(thing->position[axis]));
        break;
    default:
        return;
    }
    if (minimum > maximum)
        return;
    // Integer division truncates toward zero: -3 to 0 gives centre -1, and 1 to 4 gives 2. A span
    // of odd length is mirrored about a point half a unit from its true middle.
    const int64_t centre = (minimum + maximum) / 2;
    auto mirror = [&](EditorVertex& vertex) {
        int16_t& a = EDITVIEW_Coord(vertex, axis);
        // Reflection about the centre: 10 about centre 2 becomes -6. The result is clamped to 16
        // bits, so a coordinate near the range's edge can stop at the limit.
        a = EDITVIEW_Clamp(2 * centre - a);
    };
    if (mode == EDITMODE_VERTICES) {
        std::vector<uint32_t> moved;
        for (size_t v = 0; v < MAP_GetNumVertices(); ++v) {
            EditorVertex* vertex = MAP_GetVertex(v);
            if (!vertex || !vertex->selected)
                continue;
            // Each vertex is bracketed by its own pre and post move records.
            UNDOREDO_PreMoveVertex(uint32_t(v));
            mirror(*vertex);
            UNDOREDO_PostMoveVertex(uint32_t(v));
            moved.push_back(uint32_t(v));
        }
        // The faces holding them change shape (and turn over when all their
        // corners went): their plane, box and texture coordinates follow.
        MAP_RefreshFacesOfVertices(moved, false);
    } else if (mode == EDITMODE_THINGS) {
        for (CMapObject* thing : editing_MapObjects()) {
            if (!thing->selected)
                continue;
            float position[3] = {thing->position[0], thing->position[1], thing->position[2]};
            // Things are mirrored in floating point about the same integer centre: 5.5 about
            // centre 2 goes to -1.5.
            position[axis] = float(centre) - (position[axis] - float(centre));
            thing->SetPosition(position[0], position[1], position[2]);
            // Only a moved light makes the light map stale; the relighting below runs whichever
            // things moved.
            if (editing_IsLight(thing))
                WINMAIN_SetLightMapOutOfDate(true);
        }
        // This branch returns early and skips the reset at the end, so it resets the faces itself.
        MAP_RelightFaces(false);
        WINMAIN_SetMapModified(true);
        EDITOR_ResetFaces();
        return;
    } else {
        for (uint32_t slot : faces) {
            EditorFace* face = MAP_GetFace(slot);
            // Undo records the face as a whole, before and after its vertices move.
            UNDOREDO_PreEditFace(slot);
            for (uint32_t v : face->vertices)
                if (EditorVertex* vertex = MAP_GetVertex(v))
                    mirror(*vertex);
            UNDOREDO_PostEditFace(slot);
            MAP_RefreshFace(face, false);
        }
    }
    EDITOR_ResetFaces();
}

void MAP_FlipHorizontally(void* window)
{
    flip_Mirror(window, false);
}

void MAP_FlipVertically(void* window)
{
    flip_Mirror(window, true);
}

// Reversing the corner order keeps the outline but reverses its winding, which turns the face
// over; a free slot is ignored.
void MAP_ReverseFaceWinding(uint32_t slot)
{
    EditorFace* face = MAP_GetFace(slot);
    if (!face)
        return;
    std::reverse(face->vertices.begin(), face->vertices.end());
    MAP_RefreshFace(face, true);
}

void MAP_FlipFaces()
{
    // Each face is recorded for undo around its reversal, one face at a time in slot order.
    for (uint32_t slot : flip_SelectedFaces()) {
        UNDOREDO_PreEditFace(slot);
        MAP_ReverseFaceWinding(slot);
        UNDOREDO_PostEditFace(slot);
        MAP_RefreshFace(MAP_GetFace(slot), false);
    }
    EDITOR_ResetFaces();
}

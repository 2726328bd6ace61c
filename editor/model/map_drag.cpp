// The end of a mouse drag in the views and of an edit mode: the vertex moves
// that a drag made are posted to undo once the drag is over.
#include "editor/model/map_internal.h"

#include "editor/model/editor_services.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/undo_redo.h"

// Both cells hold -1 while no anchor is set, and MAP_EndDrag puts them back to -1.
// MAP_GetDragAnchor returns the array itself, so callers write the anchor through that pointer.
static int32_t map_dragAnchor[2] = {-1, -1};

int32_t* MAP_GetDragAnchor()
{
    return map_dragAnchor;
}

static bool map_IsVertexMode(int mode)
{
    return mode == EDITMODE_VERTICES || mode == EDITMODE_LINES || mode == EDITMODE_FACES || mode == EDITMODE_GROUPS;
}

static void map_StopThings()
{
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
        if (CMapObject* thing = dynamic_cast<CMapObject*>(OBJECT_GetObject(i)))
            thing->dragging = 0;
}

static void map_ClearDragCreated()
{
    for (EditorFace* face : map_faces.slots)
        if (face)
            face->dragCreated = 0;
}

void MAP_PostDragCreatedFaces(int mode)
{
    if (mode != EDITMODE_FACES)
        return;
    // Faces are posted by slot index. Empty slots are skipped, and a face is posted only while its
    // dragCreated flag is still set.
    for (size_t i = 0; i < map_faces.slots.size(); ++i)
        if (map_faces.slots[i] && map_faces.slots[i]->dragCreated)
            UNDOREDO_AddCreateFace(uint32_t(i));
}

int MAP_EndDrag()
{
    const int mode = WINGDI_GetEditMode();
    map_dragAnchor[0] = map_dragAnchor[1] = -1;
    MAP_ClearSelectionBox();
    map_dragVertices.clear();
    MAP_SetPasteFlag(false);
    // A drag that made copies posts no vertex moves. The dragging and moved flags are cleared,
    // only the faces the drag created are posted, and the call returns 0 rather than MAP_REDRAW.
    if (map_dragCopies) {
        map_dragCopies = false;
        if (map_IsVertexMode(mode)) {
            for (EditorVertex* vertex : map_vertices.slots)
                if (vertex)
                    vertex->dragging = vertex->moved = 0;
        } else if (mode == EDITMODE_THINGS) {
            map_StopThings();
        }
        MAP_PostDragCreatedFaces(mode);
        // In vertex mode the dragCreated flags stay set; every other mode clears them after
        // posting.
        if (mode != EDITMODE_VERTICES)
            map_ClearDragCreated();
        return 0;
    }
    if (map_IsVertexMode(mode)) {
        for (size_t i = 0; i < map_vertices.slots.size(); ++i) {
            EditorVertex* vertex = map_vertices.slots[i];
            if (!vertex)
                continue;
            vertex->dragging = 0;
            // Only vertices whose moved flag is set get an undo move entry, keyed by slot. The
            // flag is cleared first, so a second call posts nothing.
            if (vertex->moved) {
                vertex->moved = 0;
                UNDOREDO_PostMoveVertex(uint32_t(i));
            }
        }
        if (mode != EDITMODE_VERTICES)
            map_ClearDragCreated();
    } else if (mode == EDITMODE_THINGS) {
        map_StopThings();
    }
    return MAP_REDRAW;
}

// newMode is not used. Undo moves are posted only when the mode being left is a vertex mode, but
// the moved flags are cleared whatever the mode.
void MAP_CommitMovedVertices(int oldMode, int newMode)
{
    (void)newMode;
    MAP_SetPasteFlag(false);
    if (map_dragCopies) {
        MAP_PostDragCreatedFaces(oldMode);
        for (EditorVertex* vertex : map_vertices.slots)
            if (vertex)
                vertex->moved = 0;
    } else {
        for (size_t i = 0; i < map_vertices.slots.size(); ++i) {
            EditorVertex* vertex = map_vertices.slots[i];
            if (!vertex || !vertex->moved)
                continue;
            vertex->moved = 0;
            if (map_IsVertexMode(oldMode))
                UNDOREDO_PostMoveVertex(uint32_t(i));
        }
    }
    map_ClearDragCreated();
    map_dragCopies = false;
}

// Delete: the selected vertices, faces or things of the current mode, each
// vertex and face with its undo record posted first.
#include "editor/model/editing/edit_commands.h"
#include "editor/model/editing/editing_internal.h"

#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/undo_redo.h"

void MAP_DeleteSelection(void* window)
{
    // mask goes with the status message at the end, and each handled mode sets its own value; any
    // other mode returns before relighting or redrawing.
    int mask = 0;
    switch (WINGDI_GetEditMode()) {
    case EDITMODE_VERTICES:
        // The count is read again on every pass, and empty slots are skipped; only selected
        // vertices are deleted.
        for (size_t v = 0; v < MAP_GetNumVertices(); ++v)
            if (const EditorVertex* vertex = MAP_GetVertex(v); vertex && vertex->selected) {
                UNDOREDO_AddDeleteVertex(uint32_t(v));
                MAP_DeleteVertex(uint32_t(v), true);
            }
        MAP_ClearHighlightedVertex();
        mask = 1;
        break;
    case EDITMODE_FACES:
        for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
            if (const EditorFace* face = MAP_GetFace(f); face && face->selected) {
                UNDOREDO_AddDeleteFace(uint32_t(f), false);
                MAP_DeleteFace(uint32_t(f), true, true);
            }
        MAP_ClearHighlightedFace();
        mask = 15;
        break;
    case EDITMODE_THINGS: {
        for (CMapObject* thing : editing_MapObjects()) {
            if (!thing->selected)
                continue;
            // A deleted light marks the light map out of date, and the highlight is cleared before
            // the thing is destroyed so that it does not name a destroyed thing.
            if (editing_IsLight(thing))
                WINMAIN_SetLightMapOutOfDate(true);
            if (MAP_IsHighlightedThing(thing))
                MAP_SetHighlightedThing(nullptr);
            OBJECT_Destroy(thing);
        }
        WINMAIN_SetMapModified(true);
        MAP_SetHighlightedThing(nullptr);
        mask = 16;
        break;
    }
    default:
        return;
    }
    MAP_RelightFaces(false);
    // The things branch skips resetting faces, since it changes none.
    if (mask != 16)
        EDITOR_ResetFaces();
    EDITOR_RebuildRenderLists();
    EDITOR_MainWindowMessage(EDITOR_MESSAGE_STATUS, window, mask);
    editing_Redraw();
}

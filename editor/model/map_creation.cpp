// The creation tools' point lists and the list of vertices a drag moves.
#include "editor/model/map_internal.h"

#include "editor/model/editor_services.h"

#include <algorithm>

// The points the face tool has placed so far; they are stand-alone EditorVertex values, not map
// vertices.
static std::vector<EditorVertex> map_newFacePoints;
// For the prism tool, list 0 is the base outline and list 1 the top. MAP_GetPrismPoints maps any
// nonzero list number to 1.
static std::vector<EditorVertex> map_prismPoints[2];
// Reset to 0 whenever both prism lists are emptied.
static uint16_t map_prismStage = 0;
static PrismHover map_prismHover = {-1, false, false};
// The vertex slots a drag moves, with no duplicates. MAP_BuildDragVertexList fills it only while
// it is empty.
std::vector<uint32_t> map_dragVertices;

std::vector<EditorVertex>& MAP_GetNewFacePoints() { return map_newFacePoints; }
std::vector<EditorVertex>& MAP_GetPrismPoints(int list) { return map_prismPoints[list ? 1 : 0]; }
PrismHover* MAP_GetPrismHover() { return &map_prismHover; }

void MAP_ClearAllCreationPoints()
{
    map_newFacePoints.clear();
    map_prismPoints[0].clear();
    map_prismPoints[1].clear();
    map_prismStage = 0;
    map_prismHover = {-1, false, false};
}

int MAP_CancelCreation()
{
    bool changed = false;
    if (WINGDI_GetEditMode() == EDITMODE_CREATE_FACES) {
        // A change is reported only when points were discarded, so callers can skip the redraw
        // otherwise.
        changed = !map_newFacePoints.empty();
        map_newFacePoints.clear();
    } else if (WINGDI_GetEditMode() == EDITMODE_CREATE_PRISMS) {
        // Once a top outline exists, cancelling keeps both lists and only resets the hover state.
        // Otherwise the base outline is discarded.
        if (map_prismPoints[1].empty()) {
            changed = !map_prismPoints[0].empty();
            map_prismPoints[0].clear();
        }
        map_prismHover = {-1, false, false};
    }
    return changed ? MAP_REDRAW : 0;
}

int MAP_ClearCreationPoints()
{
    // Empties only the prism lists, whatever the edit mode: the face tool's points stay.
    const bool changed = !map_prismPoints[0].empty() || !map_prismPoints[1].empty();
    map_prismPoints[0].clear();
    map_prismPoints[1].clear();
    map_prismStage = 0;
    map_prismHover = {-1, false, false};
    return changed ? MAP_REDRAW : 0;
}

// Removes the last point, and the one before it when it would be left alone.
static bool map_DropLastPoint(std::vector<EditorVertex>& points)
{
    if (points.empty())
        return false;
    points.pop_back();
    // For example, [A, B] becomes empty and [A, B, C] becomes [A, B].
    if (points.size() == 1)
        points.clear();
    return true;
}

int MAP_RemoveLastCreationPoint()
{
    bool changed = false;
    if (WINGDI_GetEditMode() == EDITMODE_CREATE_FACES) {
        changed = map_DropLastPoint(map_newFacePoints);
    } else if (WINGDI_GetEditMode() == EDITMODE_CREATE_PRISMS) {
        // Once a top outline has been started, one step back discards the whole prism, both lists.
        if (!map_prismPoints[1].empty())
            changed = MAP_ClearCreationPoints() != 0;
        else
            changed = map_DropLastPoint(map_prismPoints[0]);
    }
    return changed ? MAP_REDRAW : 0;
}

bool MAP_EscapeTakesPasteBack(int mode)
{
    return mode == EDITMODE_VERTICES || mode == EDITMODE_FACES;
}

int MAP_CancelDragOrCreation()
{
    const int mode = WINGDI_GetEditMode();
    if (MAP_GetDragCopies()) {
        // The pasted copies are exactly the selection: in the Vertices mode
        // its vertices, in the Faces mode its faces, which go again.
        if (MAP_EscapeTakesPasteBack(mode))
            MAP_RemovePastedCopies();
        else
            MAP_FinishPlacement(mode);
        EDITOR_ResetFaces();
        EDITOR_RebuildRenderLists();
        return MAP_REDRAW;
    }
    if (mode != EDITMODE_CREATE_FACES && mode != EDITMODE_CREATE_PRISMS)
        return 0;
    // Leftover points in either tool's lists count, whichever of the two creation modes is active.
    const bool hadPoints = !map_newFacePoints.empty() || !map_prismPoints[0].empty() || !map_prismPoints[1].empty();
    MAP_ClearAllCreationPoints();
    return hadPoints ? MAP_REDRAW : 0;
}

static void map_AddDragVertex(uint32_t slot)
{
    if (MAP_GetVertex(slot) && std::find(map_dragVertices.begin(), map_dragVertices.end(), slot) == map_dragVertices.end())
        map_dragVertices.push_back(slot);
}

bool MAP_BuildDragVertexList()
{
    // A non-empty list means a drag is already under way, and false tells the caller the list was
    // not rebuilt.
    if (!map_dragVertices.empty())
        return false;
    switch (WINGDI_GetEditMode()) {
    case EDITMODE_VERTICES:
        for (size_t v = 0; v < map_vertices.slots.size(); ++v)
            if (map_vertices.slots[v] && map_vertices.slots[v]->selected)
                map_AddDragVertex(uint32_t(v));
        break;
    case EDITMODE_LINES:
        for (const EditorFace* face : map_faces.slots) {
            if (!face || !face->selected)
                continue;
            // In Lines mode a selected vertex stands for the edge that starts at it, so both of
            // the edge's ends move. The modulo wraps the last edge back to the first corner: with
            // 4 corners, i = 3 pairs with corner 0.
            for (size_t i = 0; i < face->vertices.size(); ++i) {
                const EditorVertex* vertex = MAP_GetVertex(face->vertices[i]);
                if (vertex && vertex->selected) {
                    map_AddDragVertex(face->vertices[i]);
                    map_AddDragVertex(face->vertices[(i + 1) % face->vertices.size()]);
                }
            }
        }
        break;
    case EDITMODE_FACES:
        for (const EditorFace* face : map_faces.slots)
            if (face && face->selected)
                for (uint32_t vertex : face->vertices)
                    map_AddDragVertex(vertex);
        break;
    case EDITMODE_GROUPS:
        // In Groups mode, every corner of every face a selected group lists moves with it.
        for (const EditorGroup* group : map_groups.slots)
            if (group && group->selected)
                for (uint32_t slot : group->faces)
                    if (const EditorFace* face = MAP_GetFace(slot))
                        for (uint32_t vertex : face->vertices)
                            map_AddDragVertex(vertex);
        break;
    default:
        break;
    }
    // Pasted copies that follow the pointer take no corner of the map along:
    // those would move without undo records, and stay moved when the copies
    // are taken back.
    if (SETTINGS_GetConnectVertices() && !MAP_GetDragCopies()) {
        // The scan is limited to the vertices listed before this pass, so coincident vertices it
        // appends are not scanned in turn.
        const size_t listed = map_dragVertices.size();
        for (size_t i = 0; i < listed; ++i) {
            const EditorVertex* moving = MAP_GetVertex(map_dragVertices[i]);
            for (size_t v = 0; v < map_vertices.slots.size(); ++v)
                if (map_SamePosition(moving, map_vertices.slots[v]))
                    map_AddDragVertex(uint32_t(v));
        }
    }
    return true;
}

std::vector<uint32_t>& MAP_GetDragVertexList()
{
    return map_dragVertices;
}

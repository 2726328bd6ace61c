// Split line(s) and Split face planes: new corners in the middle of edges,
// and non-planar faces turned into fans of triangles.
#include "editor/model/editing/edit_commands.h"
#include "editor/model/editing/editing_internal.h"

#include "editor/model/editor_services.h"
#include "editor/model/map_geometry.h"
#include "editor/model/undo_redo.h"

#include <algorithm>

// Inserts the midpoint of the edge from corner k to the next corner (the last corner's edge wraps
// to corner 0) right after k, so the midpoint becomes corner k+1. Coordinates are halved by
// integer division: x values 1 and 4 give 2. Nothing changes when the face, the corner or either
// end vertex is missing, or when editing_CornersFit refuses one more corner.
void MAP_SplitFaceEdge(uint32_t slot, uint32_t k)
{
    EditorFace* face = MAP_GetFace(slot);
    if (!face || k >= face->vertices.size() ||
        !editing_CornersFit(face->vertices.size() + 1, "MAP_SplitFaceEdge"))
        return;
    const EditorVertex* a = MAP_GetVertex(face->vertices[k]);
    const EditorVertex* b = MAP_GetVertex(face->vertices[(k + 1) % face->vertices.size()]);
    if (!a || !b)
        return;
    const uint32_t vertex = editing_NewVertex((a->x + b->x) / 2, (a->y + b->y) / 2, (a->z + b->z) / 2);
    face->vertices.insert(face->vertices.begin() + k + 1, vertex);
    UNDOREDO_AddCreateVertex(vertex);
    MAP_RefreshFace(face, true);
}

// In Groups mode this is the faces of every selected group, each slot taken once even when several
// groups list it, and only while the slot holds a face. In the other modes it is the selected
// faces in slot order.
static std::vector<uint32_t> split_Faces(int mode)
{
    std::vector<uint32_t> faces;
    if (mode == EDITMODE_GROUPS) {
        for (size_t g = 0; g < MAP_GetNumGroups(); ++g)
            if (const EditorGroup* group = MAP_GetGroup(g); group && group->selected)
                for (uint32_t slot : group->faces)
                    if (std::find(faces.begin(), faces.end(), slot) == faces.end() && MAP_GetFace(slot))
                        faces.push_back(slot);
    } else {
        for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
            if (const EditorFace* face = MAP_GetFace(f); face && face->selected)
                faces.push_back(uint32_t(f));
    }
    return faces;
}

void MAP_SplitLines()
{
    const int mode = WINGDI_GetEditMode();
    if (mode != EDITMODE_LINES && mode != EDITMODE_FACES && mode != EDITMODE_GROUPS)
        return;
    bool split = false;
    for (uint32_t slot : split_Faces(mode)) {
        const EditorFace* face = MAP_GetFace(slot);
        if (mode == EDITMODE_LINES) {
            // The face ends up with one more corner for each selected corner, so that total is
            // checked before any split is made.
            size_t corners = face->vertices.size();
            for (uint32_t v : face->vertices)
                if (const EditorVertex* vertex = MAP_GetVertex(v); vertex && vertex->selected)
                    ++corners;
            if (!editing_CornersFit(corners, "MAP_SplitLines"))
                continue;
            // The inserted corners are not selected and are passed over.
            for (size_t k = 0; k < MAP_GetFace(slot)->vertices.size(); ++k) {
                const EditorVertex* vertex = MAP_GetVertex(MAP_GetFace(slot)->vertices[k]);
                // A selected corner k splits the edge leading to corner k+1; the size is read
                // again on each pass because every split lengthens the list.
                if (vertex && vertex->selected) {
                    MAP_SplitFaceEdge(slot, uint32_t(k));
                    split = true;
                }
            }
        } else {
            if (!editing_CornersFit(2 * face->vertices.size(), "MAP_SplitLines"))
                continue;
            // Every original edge is split. Each split puts one corner after k, so the next
            // original corner sits at k+2. A square is split at k=0, 2, 4 and 6 and ends with
            // eight corners, the 2*n that was checked.
            for (size_t k = 0; k < MAP_GetFace(slot)->vertices.size(); k += 2)
                MAP_SplitFaceEdge(slot, uint32_t(k));
            split = true;
        }
    }
    // The undo step is named only when some face was split.
    if (split)
        UNDOREDO_NameAction("split lines");
}

// A face of three corners or fewer is always planar. A missing vertex among the first three also
// counts as planar, and a missing later corner is not tested.
static bool split_IsPlanar(const EditorFace* face)
{
    const size_t n = face->vertices.size();
    if (n <= 3)
        return true;
    const EditorVertex* p[3] = {editing_FaceVertex(face, 0), editing_FaceVertex(face, 1), editing_FaceVertex(face, 2)};
    if (!p[0] || !p[1] || !p[2])
        return true;
    for (size_t k = 3; k < n; ++k)
        if (const EditorVertex* vertex = editing_FaceVertex(face, k);
            vertex && MAP_TripleProduct(*vertex, *p[2], *p[1], *p[0]) != 0.0f)
            return false;
    return true;
}

bool MAP_SplitFacePlanes()
{
    const int mode = WINGDI_GetEditMode();
    if (mode != EDITMODE_FACES && mode != EDITMODE_GROUPS)
        return false;
    bool split = false;
    for (uint32_t slot : split_Faces(mode)) {
        const EditorFace* face = MAP_GetFace(slot);
        if (!face || split_IsPlanar(face))
            continue;
        // The corners are copied by value, so the fan reads stable coordinates while new faces are
        // added.
        std::vector<EditorVertex> corners;
        for (uint32_t v : face->vertices)
            corners.push_back(*MAP_GetVertex(v));
        // The triangles are the face in pieces: they keep its texture, its
        // mapping and every other property it had. (Copied before new faces
        // are made, which may move the face's record.)
        const FaceProperties props = face->props;
        // The fan spreads out from corner 0: triangle k is (0, k-1, k), so a pentagon gives three
        // triangles. Each triangle takes the old face's properties and gets its texture
        // coordinates set again.
        for (size_t k = 2; k < corners.size(); ++k) {
            const uint32_t triangle = editing_FaceFromPoints({corners[0], corners[k - 1], corners[k]}, props.texture);
            EditorFace* piece = MAP_GetFace(triangle);
            piece->props = props;
            MAP_SetFaceTextureCoordinates(piece);
            editing_JoinHoldersOf(triangle, slot);
            for (uint32_t v : piece->vertices)
                MAP_GetVertex(v)->selected = MAP_GetVertex(v)->moved = MAP_GetVertex(v)->dragging = 0;
        }
        // The old face is deleted only after all its triangles exist and the face lists have been
        // reset and rebuilt.
        EDITOR_ResetFaces();
        EDITOR_RebuildRenderLists();
        MAP_DeleteFace(slot, true, false);
        split = true;
    }
    if (split) {
        // No records describe the change: older ones could re-create an
        // element over a slot it reused.
        UNDOREDO_ClearStacks();
        WINMAIN_SetMapModified(true);
        WINMAIN_SetLightMapOutOfDate(true);
    }
    return split;
}

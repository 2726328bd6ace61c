// Fix seams: wherever a corner of a rendered face lies inside an edge of
// another (a T-junction), the edge gets a vertex there, so that the two faces
// share the point and no crack shows between them.
#include "editor/model/editing/edit_commands.h"
#include "editor/model/editing/editing_internal.h"

#include "editor/model/editor_services.h"
#include "editor/model/map_geometry.h"
#include "editor/model/undo_redo.h"
#include "geometry/collision_segment.h"

#include <algorithm>

namespace {

FixedVector seams_Fixed(const EditorVertex& vertex)
{
    return {int32_t(uint32_t(int32_t(vertex.x)) << 16), int32_t(uint32_t(int32_t(vertex.y)) << 16),
            int32_t(uint32_t(int32_t(vertex.z)) << 16)};
}

Box seams_Box(const EditorFace* face)
{
    const int32_t* b = face->fixedBox;
    return {b[0], b[1], b[2], b[3], b[4], b[5]};
}

bool seams_Rendered(const EditorFace* face)
{
    return face && !(face->props.flags & FACE_DONT_RENDER);
}

bool seams_SameDirection(const CollisionSegment& a, const CollisionSegment& b)
{
    return a.direction.x == b.direction.x && a.direction.y == b.direction.y && a.direction.z == b.direction.z;
}

// Inserts B's corners into A's edges; false when A could hold no more.
bool seams_FixPair(uint32_t aSlot, uint32_t bSlot, bool& changed)
{
    for (size_t k = 0; k < MAP_GetFace(aSlot)->vertices.size(); ++k) {
        EditorFace* a = MAP_GetFace(aSlot);
        const size_t n = a->vertices.size();
        const EditorVertex* p = MAP_GetVertex(a->vertices[k]);
        const EditorVertex* q = MAP_GetVertex(a->vertices[(k + 1) % n]);
        if (!p || !q)
            continue;
        CollisionSegment edge;
        COLLISION_SetupSegment(edge, seams_Fixed(*p), seams_Fixed(*q));
        const Box box = seams_Box(a);
        const EditorFace* b = MAP_GetFace(bSlot);
        for (size_t i = 0; i < b->vertices.size(); ++i) {
            const EditorVertex* v = MAP_GetVertex(b->vertices[i]);
            if (!v || !COLLISION_PointInBox(seams_Fixed(*v), box))
                continue;
            CollisionSegment part;
            COLLISION_SetupSegment(part, seams_Fixed(*p), seams_Fixed(*v));
            if (!seams_SameDirection(part, edge) || part.length >= edge.length)
                continue;
            if (!editing_CornersFit(n + 1, "MAP_FixSeams"))
                return false;
            const uint32_t vertex = editing_NewVertex(v->x, v->y, v->z);
            a->vertices.push_back(vertex);
            std::rotate(a->vertices.begin() + ptrdiff_t(k) + 1, a->vertices.end() - 1, a->vertices.end());
            MAP_RefreshFace(a, true);
            changed = true;
            --k; // the shorter edge P -> new is examined again
            break;
        }
    }
    return true;
}

// A changed face must start with three corners that are not on one line:
// its plane comes from them.
void seams_Restart(uint32_t slot)
{
    EditorFace* face = MAP_GetFace(slot);
    for (int rotations = 0;; ++rotations) {
        const EditorVertex* c[3] = {editing_FaceVertex(face, 0), editing_FaceVertex(face, 1),
                                    editing_FaceVertex(face, 2)};
        if (!c[0] || !c[1] || !c[2])
            break;
        if (MAP_TripleProduct(editing_Lift(*c[0], face->normal), *c[2], *c[1], *c[0]) != 0.0f)
            break;
        if (rotations == 500) {
            ERROR_NonFatalError("%s: Face %d is entirely colinear. Could not fix seams.", "MAP_FixSeams", int(slot));
            break;
        }
        std::rotate(face->vertices.begin(), face->vertices.begin() + 1, face->vertices.end());
    }
    MAP_RefreshFace(face, true);
}

} // namespace

void MAP_FixSeams()
{
    bool any = false;
    for (size_t a = 0; a < MAP_GetNumFaces(); ++a) {
        if (!seams_Rendered(MAP_GetFace(a)))
            continue;
        bool changed = false;
        for (size_t b = 0; b < MAP_GetNumFaces(); ++b) {
            const EditorFace* face = MAP_GetFace(b);
            if (!seams_Rendered(face) || !COLLISION_BoxesIntersect(seams_Box(face), seams_Box(MAP_GetFace(a))))
                continue;
            if (!seams_FixPair(uint32_t(a), uint32_t(b), changed))
                break;
        }
        if (changed) {
            seams_Restart(uint32_t(a));
            any = true;
        }
    }
    if (any) {
        // No records describe the new corners: older ones could re-create
        // an element over a slot they took.
        UNDOREDO_ClearStacks();
        WINMAIN_SetMapModified(true);
        WINMAIN_SetLightMapOutOfDate(true);
    }
}

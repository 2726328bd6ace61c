// Face checks of the model: whether two faces overlap, and repeated corners
// of a face.
#include "editor/model/map_internal.h"

#include "editor/model/map_geometry.h"

#include <array>
#include <cstdlib>

// Each box holds the three minima and then the three maxima. Boxes that only touch, where one
// maximum equals the other's minimum, count as overlapping.
static bool map_BoxesOverlap(const int16_t a[6], const int16_t b[6])
{
    for (int axis = 0; axis < 3; ++axis)
        if (a[axis] > b[axis + 3] || b[axis] > a[axis + 3])
            return false;
    return true;
}

// The fan normals of a face: normalise((v[k-1] - v[0]) x (v[k] - v[k-1])).
static std::vector<std::array<int32_t, 3>> map_FanNormals(const EditorFace* face)
{
    std::vector<std::array<int32_t, 3>> normals;
    const EditorVertex* v0 = MAP_GetVertex(face->vertices[0]);
    // One normal is made per fan triangle (v0, v[k-1], v[k]). A triangle with a missing vertex
    // adds nothing, and a degenerate triangle adds a zero normal.
    for (size_t k = 2; k < face->vertices.size(); ++k) {
        const EditorVertex* a = MAP_GetVertex(face->vertices[k - 1]);
        const EditorVertex* b = MAP_GetVertex(face->vertices[k]);
        if (!v0 || !a || !b)
            continue;
        const int64_t e1[3] = {a->x - v0->x, a->y - v0->y, a->z - v0->z};
        const int64_t e2[3] = {b->x - a->x, b->y - a->y, b->z - a->z};
        const int64_t cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                  e1[0] * e2[1] - e1[1] * e2[0]};
        std::array<int32_t, 3> normal{};
        if (cross[0] || cross[1] || cross[2])
            MAP_NormalizeFixedVector64(cross[0], cross[1], cross[2], normal.data());
        normals.push_back(normal);
    }
    return normals;
}

// Fan normals match when their components are equal in absolute value, so normals that point
// opposite ways also match. Parallel faces then count as coplanar only if b's first vertex gives
// exactly zero against a's stored 16.16 normal and planeDistance.
static bool map_FacesCoplanar(const EditorFace* a, const EditorFace* b)
{
    bool parallel = false;
    for (const auto& na : map_FanNormals(a))
        for (const auto& nb : map_FanNormals(b))
            parallel = parallel || (std::abs(na[0]) == std::abs(nb[0]) && std::abs(na[1]) == std::abs(nb[1]) &&
                                    std::abs(na[2]) == std::abs(nb[2]));
    if (!parallel)
        return false;
    const EditorVertex* first = MAP_GetVertex(b->vertices[0]);
    if (!first)
        return false;
    const int64_t distance = int64_t(a->fixedNormal[0]) * first->x + int64_t(a->fixedNormal[1]) * first->y +
                             int64_t(a->fixedNormal[2]) * first->z + a->planeDistance;
    return distance == 0;
}

// Only faces that are coplanar can intersect. They intersect when any edge of a crosses any edge
// of b, or when one face lies wholly inside the other. Empty slots, faces with fewer than three
// corners, and faces whose boxes do not overlap return false early.
bool MAP_FacesIntersect(uint32_t slotA, uint32_t slotB)
{
    const EditorFace* a = MAP_GetFace(slotA);
    const EditorFace* b = MAP_GetFace(slotB);
    if (!a || !b || a->vertices.size() < 3 || b->vertices.size() < 3 || !map_BoxesOverlap(a->box, b->box))
        return false;
    if (!map_FacesCoplanar(a, b))
        return false;
    const size_t na = a->vertices.size(), nb = b->vertices.size();
    for (size_t i = 0; i < na; ++i) {
        const EditorVertex* a0 = MAP_GetVertex(a->vertices[i]);
        const EditorVertex* a1 = MAP_GetVertex(a->vertices[(i + 1) % na]);
        // Putting a0 && a1 in the loop condition skips every comparison for an edge of a that has
        // a missing end vertex.
        for (size_t j = 0; a0 && a1 && j < nb; ++j) {
            const EditorVertex* b0 = MAP_GetVertex(b->vertices[j]);
            const EditorVertex* b1 = MAP_GetVertex(b->vertices[(j + 1) % nb]);
            if (b0 && b1 && MAP_SegmentsCross(*a0, *a1, *b0, *b1))
                return true;
        }
    }
    return MAP_FaceInsideFace(a, b) || MAP_FaceInsideFace(b, a);
}

bool map_SamePosition(const EditorVertex* a, const EditorVertex* b)
{
    return a && b && a->x == b->x && a->y == b->y && a->z == b->z;
}

// Returns true when the face survives, which includes a face with no repeated corners. Returns
// false for an empty slot, or once a corner was deleted from a face that had fewer than four
// corners.
bool MAP_RemoveDuplicateVertices(uint32_t slot)
{
    EditorFace* face = MAP_GetFace(slot);
    if (!face)
        return false;
    for (size_t i = 0; i < face->vertices.size(); ++i) {
        const EditorVertex* vertex = MAP_GetVertex(face->vertices[i]);
        for (size_t j = 0; j < face->vertices.size(); ++j) {
            if (j == i || !map_SamePosition(vertex, MAP_GetVertex(face->vertices[j])))
                continue;
            // The corner count is taken before the delete. A three-corner face would drop below
            // three corners, so the walk stops there. With more corners the vertex list has
            // changed, so the walk restarts.
            const bool faceGoes = face->vertices.size() < 4;
            MAP_DeleteVertex(face->vertices[j], false);
            if (faceGoes)
                return false;
            i = 0; // the walk starts again at the second vertex
            break;
        }
    }
    return true;
}

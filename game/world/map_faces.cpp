// The derived data of the map's faces: bounds, plane, horizontal direction,
// collinear vertex marks, and the edge and clip planes that the collision
// tests clip against.
#include "game/world/map.h"

#include "game/world/collision_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The loader refuses vertex indices outside the array; should one get
// through, it reads as the origin and marks nothing.
static FixedVector map_Position(uint32_t vertexIndex)
{
    const MapVertex* vertex = MAP_GetVertex(vertexIndex);
    return vertex ? FixedVector{vertex->x, vertex->y, vertex->z} : FixedVector{0, 0, 0};
}

// The difference of two points in whole units.
static void map_WholeUnitDelta(const FixedVector& from, const FixedVector& to, int64_t delta[3])
{
    delta[0] = (int64_t(to.x) - from.x) >> 16;
    delta[1] = (int64_t(to.y) - from.y) >> 16;
    delta[2] = (int64_t(to.z) - from.z) >> 16;
}

static void map_Cross(const int64_t a[3], const int64_t b[3], int64_t out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The unit direction from one point to another, measured in whole units.
static void map_UnitDirection(const FixedVector& from, const FixedVector& to, int32_t unit[3])
{
    int64_t delta[3];
    map_WholeUnitDelta(from, to, delta);
    COLLISION_NormalizeVector64(delta, unit);
}

void MAP_BuildFaceEdgePlanes(uint32_t faceIndex)
{
    MapFace* face = MAP_GetFace(faceIndex);
    if (!face)
        return;
    face->clipPlanes.clear();
    face->edgePlanes.clear();
    const Plane& n = face->plane;
    const Box& b = face->bounds;
    // The box planes, less those the face's own plane coincides with.
    if (n.a != -65536)
        face->clipPlanes.push_back({-65536, 0, 0, b.minX});
    if (n.a != 65536)
        face->clipPlanes.push_back({65536, 0, 0, int32_t(-int64_t(b.maxX))});
    if (n.c != -65536)
        face->clipPlanes.push_back({0, 0, -65536, b.minZ});
    if (n.c != 65536)
        face->clipPlanes.push_back({0, 0, 65536, int32_t(-int64_t(b.maxZ))});
    if (n.b != -65536)
        face->clipPlanes.push_back({0, -65536, 0, b.minY});
    if (n.b != 65536)
        face->clipPlanes.push_back({0, 65536, 0, int32_t(-int64_t(b.maxY))});

    const size_t count = face->vertexIndices.size();
    for (size_t k = 1; k <= count; ++k) {
        const FixedVector from = map_Position(face->vertexIndices[k - 1]);
        const FixedVector to = map_Position(face->vertexIndices[k % count]);
        int64_t e[3], p[3];
        map_WholeUnitDelta(from, to, e);
        const int64_t m[3] = {n.a + e[0], n.b + e[1], n.c + e[2]};
        // Perpendicular to the edge and to the face normal.
        map_Cross(e, m, p);
        int32_t unit[3];
        COLLISION_NormalizeVector64(p, unit);
        Plane plane = {unit[0], unit[1], unit[2], 0};
        PLANE_SetPoint(plane, from);
        if (std::abs(plane.a) == std::abs(n.a) && std::abs(plane.b) == std::abs(n.b) &&
            std::abs(plane.c) == std::abs(n.c))
            continue;
        bool known = false;
        for (const Plane& edge : face->edgePlanes)
            known = known || PLANE_Same(edge, plane);
        if (!known)
            face->edgePlanes.push_back(plane);
        // A slanted edge clips what the box planes cannot.
        if (std::abs(plane.a) != 65536 && std::abs(plane.b) != 65536 && std::abs(plane.c) != 65536)
            face->clipPlanes.push_back(plane);
    }
}

static void map_CalculateFace(uint32_t faceIndex)
{
    MapFace& face = *MAP_GetFace(faceIndex);
    const std::vector<uint32_t>& indices = face.vertexIndices;
    const size_t count = indices.size();

    Box bounds = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN};
    for (uint32_t index : indices) {
        MapVertex* vertex = MAP_GetVertex(index);
        if (!vertex)
            continue;
        vertex->collinear = 0;
        bounds.minX = std::min(bounds.minX, vertex->x);
        bounds.minY = std::min(bounds.minY, vertex->y);
        bounds.minZ = std::min(bounds.minZ, vertex->z);
        bounds.maxX = std::max(bounds.maxX, vertex->x);
        bounds.maxY = std::max(bounds.maxY, vertex->y);
        bounds.maxZ = std::max(bounds.maxZ, vertex->z);
    }
    face.bounds = bounds;

    // The normal of the first three vertices, from edges in whole units.
    face.plane = {};
    if (count >= 3) {
        const FixedVector p0 = map_Position(indices[0]), p1 = map_Position(indices[1]), p2 = map_Position(indices[2]);
        int64_t a[3], b[3], n[3];
        map_WholeUnitDelta(p0, p1, a);
        map_WholeUnitDelta(p1, p2, b);
        map_Cross(a, b, n);
        int32_t unit[3];
        COLLISION_NormalizeVector64(n, unit);
        face.plane = {unit[0], unit[1], unit[2], 0};
    }

    // A face with no horizontal normal part has no horizontal direction.
    const double nx = face.plane.a, nz = face.plane.c;
    const double length = std::sqrt(nx * nx + nz * nz);
    if (length == 0) {
        face.xzDirection[0] = face.xzDirection[1] = INT32_MIN;
    } else {
        const double x = nx / length * 65536.0, z = nz / length * 65536.0;
        face.xzDirection[0] = int32_t(x < 0 ? x - 0.5 : x + 0.5);
        face.xzDirection[1] = int32_t(z < 0 ? z - 0.5 : z + 0.5);
    }

    if (count > 0)
        PLANE_SetPoint(face.plane, map_Position(indices[0]));

    for (size_t k = 2; k < count; ++k) {
        int32_t before[3], after[3];
        map_UnitDirection(map_Position(indices[k - 2]), map_Position(indices[k - 1]), before);
        map_UnitDirection(map_Position(indices[k - 1]), map_Position(indices[k]), after);
        MapVertex* middle = MAP_GetVertex(indices[k - 1]);
        if (middle && before[0] == after[0] && before[1] == after[1] && before[2] == after[2])
            middle->collinear = 1;
    }

    MAP_BuildFaceEdgePlanes(faceIndex);
}

void MAP_CalculateFaceProperties()
{
    const uint32_t count = MAP_GetNumFaces();
    for (uint32_t i = 0; i < count; ++i)
        map_CalculateFace(i);
}

void MAP_TranslateFace(uint32_t faceIndex, const FixedVector& offset)
{
    MapFace* face = MAP_GetFace(faceIndex);
    if (!face)
        return;
    Box& b = face->bounds;
    b.minX = int32_t(int64_t(b.minX) + offset.x);
    b.minY = int32_t(int64_t(b.minY) + offset.y);
    b.minZ = int32_t(int64_t(b.minZ) + offset.z);
    b.maxX = int32_t(int64_t(b.maxX) + offset.x);
    b.maxY = int32_t(int64_t(b.maxY) + offset.y);
    b.maxZ = int32_t(int64_t(b.maxZ) + offset.z);
    if (!face->vertexIndices.empty())
        PLANE_SetPoint(face->plane, map_Position(face->vertexIndices[0]));
    MAP_BuildFaceEdgePlanes(faceIndex);
}

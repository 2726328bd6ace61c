#include "editor/model/lightmap/shadow_rays.h"

#include "editor/model/map.h"
#include "editor/model/octree.h"

static int64_t shadowrays_Distance(const int32_t normal[3], int32_t d, const FixedVector& point)
{
    const int64_t dot = int64_t(normal[0]) * point.x + int64_t(normal[1]) * point.y + int64_t(normal[2]) * point.z;
    return dot / 65536 + d;
}

int64_t MAP_FacePlaneDistance(const EditorFace& face, const FixedVector& point)
{
    return shadowrays_Distance(face.fixedNormal, face.planeDistance, point);
}

static Box shadowrays_Box(const int32_t box[6])
{
    return {box[0], box[1], box[2], box[3], box[4], box[5]};
}

bool MAP_SegmentHitsFace(const EditorFace* face, const CollisionSegment& segment)
{
    if (!face || (face->props.flags & FACE_LIGHT_CROSS) ||
        !COLLISION_BoxesIntersect(shadowrays_Box(face->fixedBox), segment.bounds))
        return false;
    const Plane plane = {face->fixedNormal[0], face->fixedNormal[1], face->fixedNormal[2], face->planeDistance};
    const int64_t denom = COLLISION_PlaneApproach(plane, segment.direction);
    const int64_t s = MAP_FacePlaneDistance(*face, segment.start);
    // Parallel, starting on the plane, or running away from it.
    if (denom == 0 || s == 0 || (denom < 0) != (s > 0))
        return false;
    // |s| over |denom|: a 16.16 distance over a 32.32 cosine, in 128 bits so
    // that a nearly parallel segment does not overflow.
    using Wide = unsigned __int128;
    const Wide magnitude = Wide(uint64_t(s < 0 ? -s : s)) << 32;
    const Wide t = magnitude / uint64_t(denom < 0 ? -denom : denom);
    if (segment.length < 0 || t > Wide(uint64_t(segment.length)))
        return false;
    FixedVector point = segment.start;
    int64_t tolerance = 0;
    if (t >= 1) {
        // The crossing point may miss the plane by rounding; the edge planes
        // allow the same error.
        point = COLLISION_PointAlong(segment.start, segment.direction, int64_t(t));
        tolerance = MAP_FacePlaneDistance(*face, point);
        if (tolerance < 0)
            tolerance = -tolerance;
    }
    for (const FacePlane& edge : face->boundingPlanes)
        if (shadowrays_Distance(edge.normal, edge.d, point) > tolerance)
            return false;
    return true;
}

bool MAP_SegmentBlockedInNode(const editor::OctreeNode* node, const CollisionSegment& segment, int32_t ignored1,
                              int32_t ignored2)
{
    if (!node)
        return false;
    const Box box = shadowrays_Box(node->box);
    // The segment's own box first: the ray test alone also meets boxes past
    // the segment's end.
    if (!COLLISION_BoxesIntersect(box, segment.bounds) || !COLLISION_SegmentTouchesBox(segment, box))
        return false;
    if (!node->children.empty()) {
        for (const editor::OctreeNode& child : node->children)
            if (MAP_SegmentBlockedInNode(&child, segment, ignored1, ignored2))
                return true;
        return false;
    }
    for (uint32_t slot : node->faces) {
        if (int64_t(slot) == ignored1 || int64_t(slot) == ignored2)
            continue;
        if (MAP_SegmentHitsFace(MAP_GetFace(slot), segment))
            return true;
    }
    return false;
}

bool MAP_IsSegmentClear(const CollisionSegment& segment, int32_t ignored1, int32_t ignored2)
{
    return !MAP_SegmentBlockedInNode(OCTREE_GetRoot(), segment, ignored1, ignored2);
}

/*
 * Answers collision questions about map faces: whether a segment crosses a face's polygon, which
 * face a segment hits nearest, whether a box reaches or touches a face, and where a box moving
 * along a direction first meets a face's planes or an object's box sides. A face takes part only
 * when its flags share no bit with the pass-table entry for the query's mask. The segment tests
 * share collision_SegmentFaceHit. Both sweeps call collision_SweepPlane once per plane, and each
 * call overwrites the TraceResult only with a strictly nearer hit. The nearest-face test reads the
 * mask stored by COLLISION_SetPassMask, so that must be set first.
 */
#include "game/world/collision_geometry.h"

#include "game/world/map.h"
#include "game/world/map_object_base.h"

#include <algorithm>
#include <cstdlib>

// Zero until COLLISION_SetPassMask runs; with mask 0 the table entry is 0, so no face lets the
// segment pass.
static uint32_t collision_passMask;

// Each pass-mask bit and the face flag that lets such a mover through.
struct PassPairs {
    uint32_t faceFlags[128]; // by the mask's low seven bits: every flag that lets it pass
    // Fills the table at compile time: each entry ORs the face flags of every pair whose mask bit
    // is set, e.g. mask 0x09 gets 0x001 | 0x100 = 0x101.
    constexpr PassPairs() : faceFlags{}
    {
        constexpr uint32_t pairs[7][2] = {{0x01, 0x001}, {0x02, 0x002}, {0x04, 0x004}, {0x08, 0x100},
                                          {0x10, 0x080}, {0x20, 0x200}, {0x40, 0x800}};
        for (uint32_t mask = 0; mask < 128; ++mask)
            for (const auto& pair : pairs)
                if (mask & pair[0])
                    faceFlags[mask] |= pair[1];
    }
};
static constexpr PassPairs collision_passPairs;

bool COLLISION_FaceLetsPass(const MapFace& face, uint32_t passMask)
{
    // Only the low seven mask bits count, and one shared flag is enough: mask 0x02 lets through
    // any face carrying flag 0x002, whatever else it carries.
    return (face.flags & collision_passPairs.faceFlags[passMask & 0x7F]) != 0;
}

void COLLISION_SetPassMask(uint32_t passMask)
{
    // Overwrites the mask for every later nearest-face test until set again.
    collision_passMask = passMask;
}

// The distance at which the segment passes through the face's polygon from
// its front, when that is below the limit; -1 otherwise.
static int64_t collision_SegmentFaceHit(const MapFace& face, const CollisionSegment& segment, uint32_t passMask,
                                        int64_t limit)
{
    // Faces the mask lets through, and faces whose bounds the segment's bounds miss, return -1
    // before any plane maths.
    if (COLLISION_FaceLetsPass(face, passMask) || !COLLISION_BoxesIntersect(face.bounds, segment.bounds))
        return -1;
    const int64_t approach = COLLISION_PlaneApproach(face.plane, segment.direction);
    const int64_t distance = PLANE_Distance(face.plane, segment.start);
    // A direction not pointing against the normal, or a start behind the plane, cannot enter from
    // the front; a start on the plane (distance 0) still counts.
    if (approach >= 0 || distance < 0)
        return -1;
    const int64_t t = COLLISION_DistanceAlong(distance, approach);
    // The limit is exclusive but the segment length is inclusive, so a hit exactly at the
    // segment's end still counts.
    if (t >= limit || t > segment.length)
        return -1;
    // The hit point may miss the plane by rounding; the clip planes allow
    // the same error.
    FixedVector point = segment.start;
    int64_t tolerance = 0;
    // At t == 0 the point stays at the start and the tolerance stays 0; otherwise the point moves
    // along the segment, and the size of the returned value widens each clip test.
    if (t > 0)
        tolerance = std::abs(COLLISION_PointAlongSegment(point, segment, face.plane, t));
    for (const Plane& clip : face.clipPlanes)
        if (PLANE_Distance(clip, point) > tolerance)
            return -1;
    return t;
}

bool COLLISION_SegmentCrossesFace(uint32_t faceIndex, const CollisionSegment& segment, uint32_t passMask)
{
    const MapFace* face = MAP_GetFace(faceIndex);
    // An index for which MAP_GetFace returns null counts as no crossing.
    return face && COLLISION_SegmentCrossesFace(*face, segment, passMask);
}

bool COLLISION_SegmentCrossesFace(const MapFace& face, const CollisionSegment& segment, uint32_t passMask)
{
    // INT64_MAX turns off the distance cut, leaving only the segment's length as a bound.
    return collision_SegmentFaceHit(face, segment, passMask, INT64_MAX) != -1;
}

void COLLISION_SegmentNearestFace(uint32_t faceIndex, const CollisionSegment& segment, TraceResult& result)
{
    if (const MapFace* face = MAP_GetFace(faceIndex))
        COLLISION_SegmentNearestFace(faceIndex, *face, segment, result);
}

void COLLISION_SegmentNearestFace(uint32_t faceIndex, const MapFace& face, const CollisionSegment& segment,
                                  TraceResult& result)
{
    // The result's current distance is the limit, so a face replaces the recorded hit only when
    // strictly nearer; on a tie the earlier face stays.
    const int64_t t = collision_SegmentFaceHit(face, segment, collision_passMask, result.distance);
    if (t == -1)
        return;
    result.hit = 1;
    result.distance = int32_t(t);
    result.plane = face.plane;
    result.face = int32_t(faceIndex);
}

bool COLLISION_BoxReachesFace(const Box& box, const MapFace& face)
{
    // The cheap bounds test comes first. Then the box's low corner must be at or behind the face
    // plane and its high corner at or in front, so a box lying exactly on the plane counts.
    if (!COLLISION_BoxesIntersect(box, face.bounds))
        return false;
    if (PLANE_Distance(face.plane, PLANE_LowCorner(box, face.plane)) > 0 ||
        PLANE_Distance(face.plane, PLANE_HighCorner(box, face.plane)) < 0)
        return false;
    // One clip plane with the box's low corner outside it rules the face out.
    for (const Plane& clip : face.clipPlanes)
        if (PLANE_Distance(clip, PLANE_LowCorner(box, clip)) > 0)
            return false;
    return true;
}

bool COLLISION_BoxTouchesFace(const Box& box, const MapFace& face)
{
    if (!COLLISION_BoxesIntersect(box, face.bounds))
        return false;
    // Same as COLLISION_BoxReachesFace with strict comparisons: a box that only meets the plane or
    // a clip plane at distance 0 is rejected.
    if (PLANE_Distance(face.plane, PLANE_LowCorner(box, face.plane)) >= 0 ||
        PLANE_Distance(face.plane, PLANE_HighCorner(box, face.plane)) <= 0)
        return false;
    for (const Plane& clip : face.clipPlanes)
        if (PLANE_Distance(clip, PLANE_LowCorner(box, clip)) >= 0)
            return false;
    return true;
}

// What a swept box is tested against: a face (its own plane or one of its
// clip planes) or a map object's box.
struct SweepTarget {
    // Null for an object target; this choice decides which tests collision_SweepPlane runs and
    // which result fields it fills.
    const MapFace* face;
    int32_t faceIndex;
    // Copied to result.onFacePlane on a face hit: 1 for the face's own plane, 0 for a clip plane.
    uint8_t onFacePlane;
    CMapObjectBase* object;
    // Read only when face is null.
    const Box* objectBox;
};

// Axis 0, 1 and 2 select X, Y and Z; max picks the max side, otherwise the min side.
static int32_t* collision_Axis(Box& box, int axis, bool max)
{
    int32_t* const mins[3] = {&box.minX, &box.minY, &box.minZ};
    int32_t* const maxs[3] = {&box.maxX, &box.maxY, &box.maxZ};
    return max ? maxs[axis] : mins[axis];
}

// Moves one side of the box by the amount, staying within 32 bits.
static void collision_MoveSide(Box& box, int axis, bool max, int64_t amount)
{
    // The sum is formed in 64 bits before COLLISION_Clamp32 brings it back to a 32-bit side.
    int32_t* side = collision_Axis(box, axis, max);
    *side = COLLISION_Clamp32(*side + amount);
}

static void collision_SweepPlane(TraceResult& result, const Box& box, const FixedVector& direction, const Plane& plane,
                                 const SweepTarget& target)
{
    const int64_t approach = COLLISION_PlaneApproach(plane, direction);
    // A plane can be hit only if the box moves against it and the box's low corner is not already
    // behind it.
    if (approach >= 0)
        return;
    const int64_t distance = PLANE_Distance(plane, PLANE_LowCorner(box, plane));
    if (distance < 0)
        return;
    int64_t t = COLLISION_DistanceAlong(distance, approach);
    // A hit must be strictly nearer than the recorded one, or this plane is skipped without
    // further tests.
    if (t >= result.distance)
        return;

    const int32_t components[3] = {direction.x, direction.y, direction.z};
    Box moved = box;
    // The coarse-test margin stays 8 when the box does not move (t == 0).
    int64_t pad = 8;
    if (t > 0) {
        for (int axis = 0; axis < 3; ++axis) {
            // Moves the whole box to the contact position, with t capped at COLLISION_FAR before
            // the multiply.
            const int64_t step = COLLISION_Round(components[axis] * std::min(t, COLLISION_FAR));
            collision_MoveSide(moved, axis, false, step);
            collision_MoveSide(moved, axis, true, step);
        }
        int64_t error = PLANE_Distance(plane, PLANE_LowCorner(moved, plane));
        // A negative error means the moved box has gone past the plane, so t is pulled back by
        // twice the overshoot. The margin is the error's size, at least 8: error -5 gives t - 10
        // and pad 8, error 20 gives pad 20.
        if (error < 0) {
            t += 2 * error;
            error = -error;
        }
        pad = std::max<int64_t>(error, 8);
    }
    // The box grows by the margin only on axes it moves along, for the inclusive coarse test
    // below.
    for (int axis = 0; axis < 3; ++axis) {
        if (components[axis] != 0) {
            collision_MoveSide(moved, axis, false, -pad);
            collision_MoveSide(moved, axis, true, pad);
        }
    }
    // A face target gets the bounds-inclusive reach test, an object target the box intersection;
    // failing either leaves the result unchanged.
    if (target.face ? !COLLISION_BoxReachesFace(moved, *target.face)
                    : !COLLISION_BoxesIntersect(moved, *target.objectBox))
        return;

    // Back to the box's size, leaning into the movement by at most half its
    // width and at most one unit.
    for (int axis = 0; axis < 3; ++axis) {
        const int64_t k = components[axis];
        if (k == 0)
            continue;
        collision_MoveSide(moved, axis, false, pad);
        collision_MoveSide(moved, axis, true, -pad);
        // E.g. on an axis 20 wide, k = 5 extends the max side by 5, while k = -30 moves the min
        // side by only -10, half the width.
        const int64_t half = (int64_t(*collision_Axis(moved, axis, true)) - *collision_Axis(moved, axis, false)) / 2;
        if (k > 0)
            collision_MoveSide(moved, axis, true, std::min(k, half));
        else
            collision_MoveSide(moved, axis, false, -std::min(-k, half));
    }

    // The final test is strict: the face must be crossed inside its clip planes, and an object box
    // must overlap, not just meet.
    if (target.face) {
        if (!COLLISION_BoxTouchesFace(moved, *target.face))
            return;
        result.onFacePlane = target.onFacePlane;
        // A face hit clears any object left by an earlier plane; an object hit sets face to -1.
        result.object = nullptr;
        result.face = target.faceIndex;
    } else {
        if (!COLLISION_BoxesOverlap(moved, *target.objectBox))
            return;
        result.object = target.object;
        result.face = -1;
    }
    result.hit = 1;
    result.distance = int32_t(t);
    result.plane = plane;
}

void COLLISION_SweepBoxFace(TraceResult& result, const Box& box, const CollisionSegment& movement, uint32_t faceIndex)
{
    // Cleared first, so a missing face returns a cleared result.
    COLLISION_ClearResult(result);
    const MapFace* face = MAP_GetFace(faceIndex);
    if (!face)
        return;
    // A later plane must be strictly nearer: the face's own plane wins a tie.
    SweepTarget target = {face, int32_t(faceIndex), 1, nullptr, nullptr};
    collision_SweepPlane(result, box, movement.direction, face->plane, target);
    // Hits on clip planes are reported with onFacePlane 0.
    target.onFacePlane = 0;
    for (const Plane& clip : face->clipPlanes)
        collision_SweepPlane(result, box, movement.direction, clip, target);
}

void COLLISION_SweepBoxObject(TraceResult& result, const Box& box, const CollisionSegment& movement,
                              CMapObjectBase* object)
{
    // Cleared first, so a null object returns a cleared result.
    COLLISION_ClearResult(result);
    if (!object)
        return;
    const Box* objectBox = &object->box;
    Plane sides[6];
    // The six side planes of the object's box; the target's null face makes every sweep use the
    // object tests.
    COLLISION_BoxSides(*objectBox, sides);
    const SweepTarget target = {nullptr, -1, 0, object, objectBox};
    for (const Plane& side : sides)
        collision_SweepPlane(result, box, movement.direction, side, target);
}

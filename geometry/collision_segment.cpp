/*
 * Builds segments and rays in 16.16 fixed point and finds where they enter planes and boxes.
 * Setting up a segment fixes its unit direction, length and bounds once; the plane hit walks its
 * ray with COLLISION_PointAlong, and the box tests run that hit against the six sides from
 * COLLISION_BoxSides, keeping a point only when it lies on the box. Normalisation runs in doubles
 * so that lengths beyond 32 bits survive.
 */
#include "geometry/collision_segment.h"

#include <algorithm>
#include <cmath>

int64_t COLLISION_NormalizeVector64(const int64_t vector[3], int32_t unit[3])
{
    const double x = double(vector[0]), y = double(vector[1]), z = double(vector[2]);
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) {
        // A zero vector has no direction: it stays zero rather than divide
        // by zero, and a segment along it never hits anything.
        unit[0] = unit[1] = unit[2] = 0;
        return 0;
    }
    for (int i = 0; i < 3; ++i) {
        // Example: vector (3, 4, 0) has length 5; x becomes 3 / 5 · 65536 = 39321.6, rounded to
        // 39322, and y 52428.8, rounded to 52429.
        const double scaled = double(vector[i]) / length * 65536.0;
        unit[i] = int32_t(vector[i] < 0 ? scaled - 0.5 : scaled + 0.5);
    }
    return int64_t(length);
}

int64_t COLLISION_NormalizeVector(int32_t vector[3])
{
    const int64_t wide[3] = {vector[0], vector[1], vector[2]};
    return COLLISION_NormalizeVector64(wide, vector);
}

static void collision_SetBounds(CollisionSegment& segment)
{
    const FixedVector& s = segment.start;
    const FixedVector& e = segment.end;
    segment.bounds = {std::min(s.x, e.x), std::min(s.y, e.y), std::min(s.z, e.z),
                      std::max(s.x, e.x), std::max(s.y, e.y), std::max(s.z, e.z)};
}

void COLLISION_SetupSegment(CollisionSegment& segment, const FixedVector& start, const FixedVector& end)
{
    segment.start = start;
    segment.end = end;
    // Differences are taken in 64 bits because two 32-bit coordinates can lie further apart than
    // an int32 holds.
    const int64_t delta[3] = {int64_t(end.x) - start.x, int64_t(end.y) - start.y, int64_t(end.z) - start.z};
    int32_t unit[3];
    segment.length = int32_t(COLLISION_NormalizeVector64(delta, unit));
    segment.direction = {unit[0], unit[1], unit[2]};
    collision_SetBounds(segment);
}

void COLLISION_SetupRay(CollisionSegment& segment, const FixedVector& start, const FixedVector& direction,
                        int32_t length)
{
    segment.start = start;
    segment.direction = direction;
    segment.length = length;
    // The end follows from start, direction and length, each coordinate held to 32 bits.
    segment.end = COLLISION_PointAlong(start, direction, length);
    collision_SetBounds(segment);
}

int64_t COLLISION_PointAlongSegment(FixedVector& point, const CollisionSegment& segment, const Plane& plane, int64_t t)
{
    point = COLLISION_PointAlong(segment.start, segment.direction, t);
    return PLANE_Distance(plane, point);
}

// s / (-n · 2^-32): a 16.16 distance over a 32.32 approach speed, truncated.
int64_t COLLISION_DistanceAlong(int64_t distance, int64_t approach)
{
    // approach is 32.32, so dividing it by 2^32 gives the speed per unit of t. Example: distance
    // 65536 (1.0) met head-on, approach -65536 · 65536: the speed is 1 and t = 65536, that is 1.0.
    const double t = double(distance) / (double(-approach) / 4294967296.0);
    return int64_t(std::min(t, double(COLLISION_FAR)));
}

int64_t COLLISION_SegmentPlaneHit(const Plane& plane, const CollisionSegment& segment, FixedVector& point)
{
    const int64_t approach = COLLISION_PlaneApproach(plane, segment.direction);
    // An approach of 0 or more means parallel or moving towards the back side, so there is no
    // entry.
    if (approach >= 0)
        return -1;
    const int64_t distance = PLANE_Distance(plane, segment.start);
    // A start behind the plane is already through it.
    if (distance < 0)
        return -1;
    int64_t t = COLLISION_DistanceAlong(distance, approach);
    // Rounding may leave the point in front of the plane: push it through.
    const int64_t error = COLLISION_PointAlongSegment(point, segment, plane, t);
    if (error > 0) {
        // t grows by twice the leftover distance and the point is recomputed there; the new
        // distance is not checked again.
        t += 2 * error;
        COLLISION_PointAlongSegment(point, segment, plane, t);
    }
    return t;
}

void COLLISION_BoxSides(const Box& box, Plane sides[6])
{
    sides[0] = {-65536, 0, 0, box.minX};
    // Each side has a unit normal (65536) on one axis; the max sides negate their coordinate in 64
    // bits before narrowing.
    sides[1] = {65536, 0, 0, int32_t(-int64_t(box.maxX))};
    sides[2] = {0, 0, -65536, box.minZ};
    sides[3] = {0, 0, 65536, int32_t(-int64_t(box.maxZ))};
    sides[4] = {0, -65536, 0, box.minY};
    sides[5] = {0, 65536, 0, int32_t(-int64_t(box.maxY))};
}

bool COLLISION_SegmentTouchesBox(const CollisionSegment& segment, const Box& box)
{
    // An end inside the box counts as touching without testing the sides.
    if (COLLISION_PointInBox(segment.start, box) || COLLISION_PointInBox(segment.end, box))
        return true;
    Plane sides[6];
    COLLISION_BoxSides(box, sides);
    for (const Plane& side : sides) {
        FixedVector point;
        // A side hit counts only when the entry point lies on the box, since each side plane
        // extends past it.
        if (COLLISION_SegmentPlaneHit(side, segment, point) != -1 && COLLISION_PointInBox(point, box))
            return true;
    }
    return false;
}

void COLLISION_ClearResult(TraceResult& result)
{
    result = {};
    result.distance = COLLISION_NO_DISTANCE;
    result.face = -1;
}

void COLLISION_SegmentHitsBox(TraceResult& result, const CollisionSegment& segment, const Box& box)
{
    COLLISION_ClearResult(result);
    // Starting inside leaves the empty result, so a box the segment starts in never blocks it
    // here.
    if (COLLISION_PointInBox(segment.start, box))
        return;
    Plane sides[6];
    COLLISION_BoxSides(box, sides);
    for (const Plane& side : sides) {
        FixedVector point;
        const int64_t t = COLLISION_SegmentPlaneHit(side, segment, point);
        // Keeps the nearest of the six sides; since distance starts at COLLISION_NO_DISTANCE, a t
        // at or beyond it is never kept.
        if (t != -1 && t < result.distance && COLLISION_PointInBox(point, box)) {
            result.hit = 1;
            result.distance = int32_t(t);
            result.plane = side;
        }
    }
}

// Segments, rays and boxes in 16.16 fixed point: the plain arithmetic that
// the collision queries, the movement sweep, the editor's seam fixing and
// its lightmap rays share. Nothing here reads a map or an object, so the
// editor links it beside its own map model. Products of two 32-bit values
// are formed and summed in 64 bits, right shifts are arithmetic.
#pragma once

#include "geometry/plane.h"

#include <algorithm>
#include <cstdint>

class CMapObjectBase;

// No hit: the distance of an empty result.
constexpr int32_t COLLISION_NO_DISTANCE = 0x7fffffff;

// Distances beyond this are far outside any map; clamping to it keeps the
// 64-bit products of a distance and a direction component from overflowing.
constexpr int64_t COLLISION_FAR = int64_t(1) << 46;

struct CollisionSegment {
    FixedVector start;
    FixedVector end;
    FixedVector direction; // a 16.16 unit vector; zero for a segment whose start is its end
    int32_t length;
    Box bounds;            // the component-wise minimum and maximum of start and end
};

struct TraceResult {
    uint8_t hit;
    int32_t distance;   // along the segment or movement, 16.16; COLLISION_NO_DISTANCE for none
    int32_t face;       // index of the face hit, -1 for none
    CMapObjectBase* object; // the map object hit, or null
    Plane plane;        // the surface met
    uint8_t onFacePlane; // 1 when the contact is with the face's own plane
};

// Makes the vector a 16.16 unit vector (components rounded half away from
// zero) and returns its length, truncated. A zero vector stays zero and has
// length 0.
int64_t COLLISION_NormalizeVector(int32_t vector[3]);
// The same for components that may exceed 32 bits (cross products of edges);
// writes the unit vector into unit.
int64_t COLLISION_NormalizeVector64(const int64_t vector[3], int32_t unit[3]);

// The box tests run for every node, face and object a walk meets: they are
// defined here so that each call site compiles them in.
inline bool COLLISION_PointInBox(const FixedVector& p, const Box& box)
{
    return p.x >= box.minX && p.x <= box.maxX && p.z >= box.minZ && p.z <= box.maxZ && p.y >= box.minY &&
           p.y <= box.maxY;
}
// Overlap or touch.
inline bool COLLISION_BoxesIntersect(const Box& a, const Box& b)
{
    return !(a.minX > b.maxX || a.maxX < b.minX || a.minZ > b.maxZ || a.maxZ < b.minZ || a.minY > b.maxY ||
             a.maxY < b.minY);
}
// Overlap with positive volume.
inline bool COLLISION_BoxesOverlap(const Box& a, const Box& b)
{
    return !(a.minX >= b.maxX || a.maxX <= b.minX || a.minZ >= b.maxZ || a.maxZ <= b.minZ || a.minY >= b.maxY ||
             a.maxY <= b.minY);
}

void COLLISION_SetupSegment(CollisionSegment& segment, const FixedVector& start, const FixedVector& end);
void COLLISION_SetupRay(CollisionSegment& segment, const FixedVector& start, const FixedVector& direction,
                        int32_t length);
// start + direction · t, each coordinate rounded to the nearest 16.16 value
// and held to 32 bits.
inline FixedVector COLLISION_PointAlong(const FixedVector& start, const FixedVector& direction, int64_t t);
// The point at distance t along the segment; returns its distance from the
// plane.
int64_t COLLISION_PointAlongSegment(FixedVector& point, const CollisionSegment& segment, const Plane& plane,
                                    int64_t t);
// The distance along the segment's ray at which it enters the plane's front
// side, with the point there; -1 when it runs parallel or away, or starts
// behind the plane.
int64_t COLLISION_SegmentPlaneHit(const Plane& plane, const CollisionSegment& segment, FixedVector& point);
// True when the segment's ray meets the box (the cheap node test).
bool COLLISION_SegmentTouchesBox(const CollisionSegment& segment, const Box& box);
// The nearest entry into the box; a segment that starts inside never hits.
void COLLISION_SegmentHitsBox(TraceResult& result, const CollisionSegment& segment, const Box& box);

// ---------------------------------------------------------------------------
// The arithmetic under the tests above, shared with the face and sweep tests.

// A 64-bit value held at the ends of the 32-bit range.
inline int32_t COLLISION_Clamp32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
// The nearest integer of a 16.16 value, halves away from zero, in 64 bits.
inline int64_t COLLISION_Round(int64_t value)
{
    return value >= 0 ? (value + 0x8000) >> 16 : (value + 0x7FFF) >> 16;
}
// The plane normal's dot product with a direction (32.32): negative when the
// direction runs towards the plane's front side.
inline int64_t COLLISION_PlaneApproach(const Plane& plane, const FixedVector& direction)
{
    return int64_t(plane.a) * direction.x + int64_t(plane.b) * direction.y + int64_t(plane.c) * direction.z;
}

inline FixedVector COLLISION_PointAlong(const FixedVector& start, const FixedVector& direction, int64_t t)
{
    t = std::clamp(t, -COLLISION_FAR, COLLISION_FAR);
    return {COLLISION_Clamp32(start.x + COLLISION_Round(direction.x * t)),
            COLLISION_Clamp32(start.y + COLLISION_Round(direction.y * t)),
            COLLISION_Clamp32(start.z + COLLISION_Round(direction.z * t))};
}
// The distance along a direction that covers a 16.16 distance from a plane at
// that approach, truncated and held at COLLISION_FAR.
int64_t COLLISION_DistanceAlong(int64_t distance, int64_t approach);
// The six sides of a box, outward: -x, +x, -z, +z, -y, +y.
void COLLISION_BoxSides(const Box& box, Plane sides[6]);
// An empty result: no hit, no distance, no face.
void COLLISION_ClearResult(TraceResult& result);

// Segments, rays and boxes in 16.16 fixed point: the plain arithmetic under
// the collision queries, kept apart from the map and its objects so that the
// editor (which has a map model of its own) traces its rays with the same
// steps. Products of two 32-bit values are formed and summed in 64 bits,
// right shifts are arithmetic.
#pragma once

#include "world/plane.h"

#include <cstdint>

struct CollisionSegment {
    FixedVector start;
    FixedVector end;
    FixedVector direction; // a 16.16 unit vector; zero for a segment whose start is its end
    int32_t length;
    Box bounds;            // the component-wise minimum and maximum of start and end
};

// Distances beyond this are far outside any map; clamping to it keeps the
// 64-bit products of a distance and a direction component from overflowing.
constexpr int64_t COLLISION_FAR = int64_t(1) << 46;

// Makes the vector a 16.16 unit vector (components rounded half away from
// zero) and returns its length, truncated. A zero vector stays zero and has
// length 0.
int64_t COLLISION_NormalizeVector(int32_t vector[3]);
// The same for components that may exceed 32 bits (cross products of edges);
// writes the unit vector into unit.
int64_t COLLISION_NormalizeVector64(const int64_t vector[3], int32_t unit[3]);

// A 32.32 value rounded to the nearest 16.16 value, halves away from zero.
int64_t COLLISION_RoundFixed(int64_t value);
// The value held to the 32-bit range.
int32_t COLLISION_Clamp32(int64_t value);

bool COLLISION_PointInBox(const FixedVector& point, const Box& box);
// Overlap or touch.
bool COLLISION_BoxesIntersect(const Box& a, const Box& b);
// Overlap with positive volume.
bool COLLISION_BoxesOverlap(const Box& a, const Box& b);
// The six sides of a box as outward planes: -x, +x, -z, +z, -y, +y.
void COLLISION_BoxSides(const Box& box, Plane sides[6]);

void COLLISION_SetupSegment(CollisionSegment& segment, const FixedVector& start, const FixedVector& end);
void COLLISION_SetupRay(CollisionSegment& segment, const FixedVector& start, const FixedVector& direction,
                        int32_t length);
// start + direction · t, each coordinate rounded to the nearest 16.16 value
// and held to 32 bits.
FixedVector COLLISION_PointAlong(const FixedVector& start, const FixedVector& direction, int64_t t);
// The point at distance t along the segment; returns its distance from the
// plane.
int64_t COLLISION_PointAlongSegment(FixedVector& point, const CollisionSegment& segment, const Plane& plane,
                                    int64_t t);
// The plane's normal · a 16.16 direction: a 32.32 value, negative when the
// direction runs against the normal.
int64_t COLLISION_PlaneDot(const Plane& plane, const FixedVector& direction);
// A 16.16 distance over a negative 32.32 approach (COLLISION_PlaneDot): the
// 16.16 distance along the direction, truncated and at most COLLISION_FAR.
int64_t COLLISION_DistanceAlong(int64_t distance, int64_t approach);
// The distance along the segment's ray at which it enters the plane's front
// side, with the point there; -1 when it runs parallel or away, or starts
// behind the plane.
int64_t COLLISION_SegmentPlaneHit(const Plane& plane, const CollisionSegment& segment, FixedVector& point);
// True when the segment's ray meets the box (the cheap node test).
bool COLLISION_SegmentTouchesBox(const CollisionSegment& segment, const Box& box);

// The geometric tests that the collision queries and the movement sweep are
// made of: planes, boxes and segments in 16.16 fixed point, a segment's
// entry into a plane with its rounding nudge, segments and boxes against map
// faces (their plane and clip planes), and swept boxes against faces and
// object boxes. Pure arithmetic on the values handed in; products of two
// 32-bit values are formed and summed in 64 bits, right shifts are
// arithmetic.
#pragma once

#include "world/map_records.h"
#include "world/plane.h"

#include <cstdint>

class CMapObjectBase;

// No hit: the distance of an empty result.
constexpr int32_t COLLISION_NO_DISTANCE = 0x7fffffff;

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

bool COLLISION_PointInBox(const FixedVector& point, const Box& box);
// Overlap or touch.
bool COLLISION_BoxesIntersect(const Box& a, const Box& b);
// Overlap with positive volume.
bool COLLISION_BoxesOverlap(const Box& a, const Box& b);

void COLLISION_SetupSegment(CollisionSegment& segment, const FixedVector& start, const FixedVector& end);
void COLLISION_SetupRay(CollisionSegment& segment, const FixedVector& start, const FixedVector& direction,
                        int32_t length);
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

// The pass test: true when the face lets a query with this pass mask
// through (it is not solid for it).
bool COLLISION_FaceLetsPass(const MapFace& face, uint32_t passMask);
// The pass mask of the running collision query, read by the nearest-face
// test.
void COLLISION_SetPassMask(uint32_t passMask);
uint32_t COLLISION_GetPassMask();

// True when the segment passes through the face's polygon from its front.
bool COLLISION_SegmentCrossesFace(uint32_t faceIndex, const CollisionSegment& segment, uint32_t passMask);
// Records the face in the result when the segment hits it nearer than the
// result's distance (pass mask: the running query's).
void COLLISION_SegmentNearestFace(uint32_t faceIndex, const CollisionSegment& segment, TraceResult& result);

// True when the box touches or crosses the face, bounds included.
bool COLLISION_BoxReachesFace(const Box& box, const MapFace& face);
// True when the box strictly crosses the face's plane inside all its clip
// planes.
bool COLLISION_BoxTouchesFace(const Box& box, const MapFace& face);

// The nearest contact of the box, moving along the segment's direction, with
// the face's plane or one of its clip planes.
void COLLISION_SweepBoxFace(TraceResult& result, const Box& box, const CollisionSegment& movement, uint32_t faceIndex);
// The nearest contact of the moving box with the six sides of the map
// object's collision box.
void COLLISION_SweepBoxObject(TraceResult& result, const Box& box, const CollisionSegment& movement,
                              CMapObjectBase* object);

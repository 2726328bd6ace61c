// The geometric tests that the collision queries and the movement sweep are
// made of, beyond the plain segment and box tests of collision_segment.h:
// segments and boxes against map faces (their plane and clip planes), and
// swept boxes against faces and object boxes. Pure arithmetic on the values
// handed in.
#pragma once

#include "geometry/collision_segment.h"
#include "game/world/map_records.h"
#include "geometry/plane.h"

#include <cstdint>

class CMapObjectBase;

// The pass test: true when the face lets a query with this pass mask
// through (it is not solid for it).
bool COLLISION_FaceLetsPass(const MapFace& face, uint32_t passMask);
// The pass mask of the running collision query, read by the nearest-face
// test.
void COLLISION_SetPassMask(uint32_t passMask);

// True when the segment passes through the face's polygon from its front.
bool COLLISION_SegmentCrossesFace(uint32_t faceIndex, const CollisionSegment& segment, uint32_t passMask);
bool COLLISION_SegmentCrossesFace(const MapFace& face, const CollisionSegment& segment, uint32_t passMask);
// Records the face in the result when the segment hits it nearer than the
// result's distance (pass mask: the running query's).
void COLLISION_SegmentNearestFace(uint32_t faceIndex, const CollisionSegment& segment, TraceResult& result);
void COLLISION_SegmentNearestFace(uint32_t faceIndex, const MapFace& face, const CollisionSegment& segment,
                                  TraceResult& result);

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

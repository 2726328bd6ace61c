// The collision queries: line of sight, the nearest face or object along a
// segment, whether a box may stand where it is, what an object stands on,
// the objects within a radius, the faces near a point, whether an object
// stands on a see-through face, and the movement sweep. Faces are found
// through the collision octree, map objects through the quadtree; which of
// them are solid is decided by the query's pass mask and their flags.
//
// The queries keep their working state in module globals and run one at a
// time, on the main thread (or on the map loading thread while it owns the
// map); each public query clears the visit marks it set before it returns.
#pragma once

#include "game/world/collision_geometry.h"

#include <cstdint>
#include <vector>

class CMapObjectBase;

// Pass mask bits, each letting a query through the faces whose flag word
// has the matching bit.
constexpr uint32_t PASS_PLAYER = 0x01;      // face flag 0x001
constexpr uint32_t PASS_MONSTER = 0x02;     // face flag 0x002
constexpr uint32_t PASS_PROJECTILE = 0x04;  // face flag 0x004
constexpr uint32_t PASS_WEAPON = 0x08;      // face flag 0x100
constexpr uint32_t PASS_LIGHT = 0x10;       // face flag 0x080
constexpr uint32_t PASS_SIGHT = 0x20;       // face flag 0x200
constexpr uint32_t PASS_SOUND = 0x40;       // face flag 0x800
constexpr uint32_t PASS_LIST_OBJECTS = 0x80;   // traces list the objects met instead of stopping
constexpr uint32_t PASS_COLLECT = 0x100;       // movement: the mover collects items
constexpr uint32_t PASS_THROUGH_OBJECTS = 0x200; // movement: the mover passes through objects

// True when no face solid for the mask lies across the segment (faces
// only). Sets the current pass mask and skips the ignore face.
bool COLLISION_LineOfSight(const CollisionSegment& segment, uint32_t passMask);
// The same without touching the current mask, the ignore face or the marks.
bool COLLISION_SegmentClearOfFaces(const CollisionSegment& segment, uint32_t passMask);

// A face that blocked a segment, and the way down the collision octree to
// the leaf whose list held it: a segment drawn again between points that
// have moved a little is most often blocked by the same face.
struct FaceBlocker {
    static constexpr uint32_t NONE = 0xFFFFFFFF;
    static constexpr uint32_t MAX_DEPTH = 21; // three bits a step in the path
    uint32_t face = NONE;
    uint32_t slot = 0;  // the face's place in the leaf's list
    uint32_t depth = 0; // the leaf's depth below the root
    uint64_t path = 0;  // the child taken at each depth, three bits each, the root's lowest
};
// COLLISION_SegmentClearOfFaces, told the face that blocked an earlier
// segment: when the walk would meet that face where it met it before and the
// face blocks this segment too, the answer is known without the walk;
// otherwise the walk runs and the blocker becomes the face it stopped at, or
// none. The blocker is the caller's own: several threads may each query with
// theirs at once.
bool COLLISION_SegmentClearOfFacesFrom(const CollisionSegment& segment, uint32_t passMask, FaceBlocker& blocker);
// The nearest solid face or object along the segment; refills the list of
// objects passed through.
void COLLISION_TraceSegment(TraceResult& result, const CollisionSegment& segment, uint32_t passMask);
const std::vector<CMapObjectBase*>& COLLISION_GetHitObjects();
// True when the box overlaps a face or object that is solid for the
// object's mover mask; false for an object that takes no part in collision.
bool COLLISION_SegmentBlocked(const CMapObjectBase* object, const Box& box);
// What the object stands on: the face or object and the contact plane.
void COLLISION_CheckObjectPosition(TraceResult& result, const CMapObjectBase* object);
// Appends every object whose box meets the cube of half-size radius around
// the point; with sight, only those the point can see.
void COLLISION_ForEachObjectInRadius(const FixedVector& point, int32_t radius, std::vector<CMapObjectBase*>& list,
                                     uint8_t sight);
// Appends every face whose bounds meet the cube around the point, each once.
void COLLISION_GetFacesNearPoint(const FixedVector& point, int32_t radius, std::vector<uint32_t>& faces);
// True when a face under the object's feet is see-through.
bool COLLISION_TouchesTransparentFace(const CMapObjectBase* object);

// The face the queries skip (-1: none), set by movers to the face they
// stand on for the length of a movement or probe.
void COLLISION_SetIgnoreFace(int32_t faceIndex);
// Objects the box, trace, ground and movement queries skip. An object is
// added only when it is listed in a quadtree leaf.
void COLLISION_IgnoreObject(CMapObjectBase* object);
void COLLISION_ClearIgnoreList();

// The faces whose actions a ground test or a movement may start: starts
// each one that the toucher may activate (a face listed twice starts once)
// and empties the list; or only empties it.
void COLLISION_ActivateTouchedFaces(CMapObjectBase* toucher);
void COLLISION_ClearTouchedFaces();
const std::vector<uint32_t>& COLLISION_GetTouchedFaces();

// Sweeps the object's box along the movement and answers the nearest
// contact with a face or object (hit 0 and no distance when the way is
// free). Lists the faces it crossed or touched, delivers "picked up",
// "struck object" and "struck by object" to the objects' scripts, and
// records contacts.
void COLLISION_MoveObject(TraceResult& result, CMapObjectBase* mover, const CollisionSegment& movement);

// The mover mask of an object: the player's, a projectile's or a monster's
// face bits, and for movement the collecting and ripping bits.
uint32_t COLLISION_MoverMask(const CMapObjectBase* object, bool movement);

// Shadow rays of the lightmap builder: whether a segment crosses a face of
// the editor's map, and whether any face blocks it, found through the
// editor's octree (octree.h). Exact integer tests in 16.16 fixed point over
// the segment set-up of geometry/collision_segment.h. The octree and the faces
// are only read, so any number of threads may trace at once.
#pragma once

#include "mapfile/octree_node.h"
#include "geometry/collision_segment.h"

#include <cstdint>

struct EditorFace;

// The distance of a 16.16 point from the face's plane, 16.16:
// (normal . point) / 65536 + d in 64 bits, the division truncating.
int64_t MAP_FacePlaneDistance(const EditorFace& face, const FixedVector& point);

// True when the segment crosses the face, from either side. A face that
// light can cross never blocks; nor does one whose plane the segment lies
// in, starts on, or ends before.
bool MAP_SegmentHitsFace(const EditorFace* face, const CollisionSegment& segment);

// True when a face of the node's subtree other than the two ignored ones
// (face slots, -1 for none) blocks the segment.
bool MAP_SegmentBlockedInNode(const editor::OctreeNode* node, const CollisionSegment& segment, int32_t ignored1,
                              int32_t ignored2);

// True when no face of the editor's octree other than the two ignored ones
// blocks the segment (all is clear without an octree).
bool MAP_IsSegmentClear(const CollisionSegment& segment, int32_t ignored1, int32_t ignored2);

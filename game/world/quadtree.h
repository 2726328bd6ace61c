// The quadtree of map objects: the map's horizontal extent (x and z; y is
// unbounded) divided into leaves of at most 1024 map units a side, each
// listing the map objects whose boxes touch it, while every object keeps
// the list of leaves it is in. Collision queries and the movement sweep find
// their candidate objects through it. Built once per map load after the
// faces, octree and objects exist; emptied at map unload.
#pragma once

#include "geometry/plane.h"

#include <cstdint>
#include <vector>

class CMapObjectBase;

struct QuadtreeNode {
    Box box = {};                          // min y and max y span the whole range
    FixedVector centre = {};               // midpoints on x and z; y 0
    std::vector<CMapObjectBase*> objects;  // leaves only; not owned
    std::vector<QuadtreeNode> children;    // none, or four
    QuadtreeNode* parent = nullptr;
};

// A node whose x and z extents are both at most this is a leaf.
constexpr int64_t QUADTREE_LEAF_EXTENT = 0x4000000;

QuadtreeNode* QUADTREE_GetQuadtree();
// Builds the tree over the loaded map's faces, prints the build time and
// lists every live map object that belongs in it.
void QUADTREE_Construct();
// Lists the object in every leaf under the node that its box meets. The
// object must not be listed already.
void QUADTREE_InsertObject(QuadtreeNode* node, CMapObjectBase* object);
void QUADTREE_RemoveObject(CMapObjectBase* object);
// Empties the tree; the root's box stays.
void QUADTREE_Clear();

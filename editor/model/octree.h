// The editor's octree over the map's untagged faces: built before every save
// (the map file stores it, so the game need not build its own) and before a
// lightmap build.
#pragma once

#include "mapfile/octree_node.h"

#include <cstddef>

using editor::OctreeNode;

class MapReader;
class MapWriter;

// Builds the tree from the current faces (their geometry must be current),
// printing "Building octree..." and the time it took.
void OCTREE_Construct();
// Writes the octree block of the map file; face indices are compacted.
void OCTREE_Write(MapWriter& stream);
// Reads an octree block into the tree (a block without a tree leaves none);
// false when the block is damaged, which fails the reader.
bool OCTREE_Read(MapReader& stream, uint32_t faceCount);
void OCTREE_Free();
// The root, or null when there is no tree.
const OctreeNode* OCTREE_GetRoot();

// Faces that reach this many in a node split it.
constexpr size_t OCTREE_SPLIT_THRESHOLD = 64;
// The deepest node the build makes: leaves of at least 16 map units in the
// largest map.
constexpr int OCTREE_BUILD_MAX_DEPTH = 12;

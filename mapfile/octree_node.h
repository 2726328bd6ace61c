// The editor octree's node and the box rule that the build and the map file
// reader share: only the root's box is stored, every child box is computed.
#pragma once

#include <cstdint>
#include <vector>

// In a namespace of its own: the game links the map file codec and has an
// octree node of its own.
namespace editor {
struct OctreeNode {
    int32_t box[6];    // min x, y, z, max x, y, z in 16.16
    int32_t center[3]; // half way between minimum and maximum
    std::vector<uint32_t> faces;        // face slots (compacted indices while in a file)
    std::vector<OctreeNode> children;   // none, or eight
    uint32_t renderValues[2];           // kept for the renderer, not stored
};
} // namespace editor

// The deepest octree that a 16.16 box allows (32 halvings) with room to spare.
constexpr int OCTREE_MAX_DEPTH = 40;

// Sets the box and its centre.
void OCTREE_SetNodeBox(editor::OctreeNode& node, const int32_t box[6]);

// Child i (0..7) takes the lower half of x when bit 0 is clear and the upper
// half when it is set, likewise y by bit 1 and z by bit 2; halves are
// integer halvings of the parent box.
void OCTREE_ChildBox(const int32_t parent[6], int child, int32_t out[6]);

// A box can be split while halving it still gives a non-empty step on some
// axis; beyond that the children would equal their parent.
bool OCTREE_CanSplit(const int32_t box[6]);

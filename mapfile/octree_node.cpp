#include "mapfile/octree_node.h"

// Integer division truncating toward zero, in 64 bits so that boxes spanning
// the whole 16.16 range do not overflow.
static int64_t octreenode_Half(int32_t minimum, int32_t maximum)
{
    return (int64_t(maximum) - int64_t(minimum)) / 2;
}

static int64_t octreenode_Middle(int32_t minimum, int32_t maximum)
{
    return (int64_t(minimum) + int64_t(maximum)) / 2;
}

void OCTREE_SetNodeBox(editor::OctreeNode& node, const int32_t box[6])
{
    for (int i = 0; i < 6; ++i)
        node.box[i] = box[i];
    for (int axis = 0; axis < 3; ++axis)
        node.center[axis] = int32_t(octreenode_Middle(box[axis], box[axis + 3]));
}

void OCTREE_ChildBox(const int32_t parent[6], int child, int32_t out[6])
{
    for (int axis = 0; axis < 3; ++axis) {
        const int64_t half = octreenode_Half(parent[axis], parent[axis + 3]);
        const int64_t start = (child >> axis & 1) ? octreenode_Middle(parent[axis], parent[axis + 3]) : parent[axis];
        out[axis] = int32_t(start);
        out[axis + 3] = int32_t(start + half);
    }
}

bool OCTREE_CanSplit(const int32_t box[6])
{
    bool halvable = false;
    for (int axis = 0; axis < 3; ++axis) {
        const int64_t half = octreenode_Half(box[axis], box[axis + 3]);
        if (half < 0)
            return false; // the empty box of a tree without faces
        halvable = halvable || half > 0;
    }
    return halvable;
}

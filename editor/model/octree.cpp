#include "editor/model/octree.h"

#include "editor/model/map.h"
#include "mapfile/map_file.h"
#include "mapfile/map_stream.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

static std::unique_ptr<OctreeNode> octree_root;

static bool octree_Overlaps(const int32_t a[6], const int32_t b[6])
{
    for (int axis = 0; axis < 3; ++axis)
        if (a[axis] > b[axis + 3] || b[axis] > a[axis + 3])
            return false;
    return true;
}

// Splits a node that holds enough faces into eight children, each listing
// the node's faces that touch its box, and splits them in turn. The split
// stops where a box can no longer be halved, at the build's depth limit, and
// where no child would hold fewer faces than the node: faces that all cover
// the node's whole box (copies of one face, say) can never be separated, and
// splitting them further would only multiply nodes.
static void octree_Split(OctreeNode& node, int depth)
{
    if (node.faces.size() < OCTREE_SPLIT_THRESHOLD || depth >= OCTREE_BUILD_MAX_DEPTH || !OCTREE_CanSplit(node.box))
        return;
    std::vector<OctreeNode> children(8);
    bool separates = false;
    for (int i = 0; i < 8; ++i) {
        OctreeNode& child = children[size_t(i)];
        int32_t box[6];
        OCTREE_ChildBox(node.box, i, box);
        OCTREE_SetNodeBox(child, box);
        for (uint32_t slot : node.faces) {
            const EditorFace* face = MAP_GetFace(slot);
            if (face && face->props.tag == 0 && octree_Overlaps(face->fixedBox, child.box))
                child.faces.push_back(slot);
        }
        separates = separates || child.faces.size() < node.faces.size();
    }
    if (!separates)
        return;
    node.children = std::move(children);
    node.faces.clear();
    node.faces.shrink_to_fit();
    for (OctreeNode& child : node.children)
        octree_Split(child, depth + 1);
}

void OCTREE_Construct()
{
    printf("Building octree...\n");
    const auto start = std::chrono::steady_clock::now();
    OCTREE_Free();
    octree_root = std::make_unique<OctreeNode>();
    int32_t box[6] = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN};
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot) {
        const EditorFace* face = MAP_GetFace(slot);
        if (!face || face->props.tag != 0)
            continue;
        for (int axis = 0; axis < 3; ++axis) {
            box[axis] = std::min(box[axis], face->fixedBox[axis]);
            box[axis + 3] = std::max(box[axis + 3], face->fixedBox[axis + 3]);
        }
        octree_root->faces.push_back(uint32_t(slot));
    }
    OCTREE_SetNodeBox(*octree_root, box);
    octree_Split(*octree_root, 0);
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    printf("Octree constructed in %d.%03d seconds\n", int(ms / 1000), int(ms % 1000));
}

static void octree_WriteNode(MapWriter& stream, const OctreeNode& node)
{
    stream.U32(uint32_t(node.faces.size()));
    for (uint32_t slot : node.faces)
        stream.U32(MAP_GetCompactedFaceIndex(slot));
    stream.U8(node.children.empty() ? 0 : 1);
    for (const OctreeNode& child : node.children)
        octree_WriteNode(stream, child);
}

void OCTREE_Write(MapWriter& stream)
{
    if (!octree_root) {
        stream.U8(0);
        return;
    }
    stream.U8(1);
    for (int32_t value : octree_root->box)
        stream.I32(value);
    octree_WriteNode(stream, *octree_root);
}

bool OCTREE_Read(MapReader& stream, uint32_t faceCount)
{
    OCTREE_Free();
    auto root = std::make_unique<OctreeNode>();
    bool present = false;
    if (!MAPFILE_ReadOctree(stream, faceCount, root.get(), &present))
        return false;
    if (present)
        octree_root = std::move(root);
    return true;
}

void OCTREE_Free()
{
    octree_root.reset();
}

const OctreeNode* OCTREE_GetRoot()
{
    return octree_root.get();
}

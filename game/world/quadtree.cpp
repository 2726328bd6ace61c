/*
 * Divides the map's horizontal extent into a tree of boxes of full height and lists map objects in
 * the leaves their boxes meet. QUADTREE_Construct sizes the root to the faces' X and Z bounds and
 * halves every node four ways until both extents are at most QUADTREE_LEAF_EXTENT. It then lists
 * again each map object whose IsInQuadtree answers true. An object keeps its leaves in
 * quadtreeLeaves and each leaf keeps its objects, so insertion, removal and clearing change both
 * sides together.
 */
#include "game/world/quadtree.h"

#include "core/console.h"
#include "core/timer.h"
#include "game/world/collision_geometry.h"
#include "game/world/map.h"
#include "game/world/map_object_base.h"

#include <algorithm>

static QuadtreeNode quadtree_root;

QuadtreeNode* QUADTREE_GetQuadtree()
{
    return &quadtree_root;
}

static void quadtree_SetChild(QuadtreeNode& child, QuadtreeNode* parent, int64_t minX, int64_t maxX, int64_t minZ,
                              int64_t maxZ)
{
    child.box = Box{int32_t(minX), INT32_MIN, int32_t(minZ), int32_t(maxX), INT32_MAX, int32_t(maxZ)};
    child.centre = FixedVector{int32_t((minX + maxX) / 2), 0, int32_t((minZ + maxZ) / 2)};
    child.parent = parent;
}

// Extents and midpoints in 64 bits: a map wider than 32767 units would
// overflow them in 32.
static void quadtree_Subdivide(QuadtreeNode& node)
{
    const int64_t extentX = int64_t(node.box.maxX) - node.box.minX;
    const int64_t extentZ = int64_t(node.box.maxZ) - node.box.minZ;
    // A map without faces leaves the root inverted, with negative extents, so it stays a leaf.
    if (extentX <= QUADTREE_LEAF_EXTENT && extentZ <= QUADTREE_LEAF_EXTENT)
        return;
    // Lower halves run [min, min + h] and upper ones [m, m + h]: for minX 0 and maxX 10, h and m
    // are both 5, giving [0, 5] and [5, 10]. Children 1 and 3 take the upper X half, 2 and 3 the
    // upper Z half.
    const int64_t hx = extentX / 2, hz = extentZ / 2;
    const int64_t mx = (int64_t(node.box.minX) + node.box.maxX) / 2;
    const int64_t mz = (int64_t(node.box.minZ) + node.box.maxZ) / 2;
    const int64_t minX = node.box.minX, minZ = node.box.minZ;
    // The children are sized once, before their parent pointers are taken, and the vector is not
    // resized again, so parent and leaf pointers into it stay valid.
    node.children.resize(4);
    quadtree_SetChild(node.children[0], &node, minX, minX + hx, minZ, minZ + hz);
    quadtree_SetChild(node.children[1], &node, mx, mx + hx, minZ, minZ + hz);
    quadtree_SetChild(node.children[2], &node, minX, minX + hx, mz, mz + hz);
    quadtree_SetChild(node.children[3], &node, mx, mx + hx, mz, mz + hz);
    for (QuadtreeNode& child : node.children)
        quadtree_Subdivide(child);
}

void QUADTREE_Construct()
{
    uint32_t watch;
    TIMER_StartStopwatch(&watch);
    // Objects that a relink listed before the tree was built leave it first.
    while (!quadtree_root.objects.empty())
        QUADTREE_RemoveObject(quadtree_root.objects.back());
    // X and Z start inverted so the first face sets each bound; Y is the full range, and the loop
    // leaves it alone.
    Box box = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i) {
        const Box& b = MAP_GetFace(i)->bounds;
        box.minX = std::min(box.minX, b.minX);
        box.minZ = std::min(box.minZ, b.minZ);
        box.maxX = std::max(box.maxX, b.maxX);
        box.maxZ = std::max(box.maxZ, b.maxZ);
    }
    quadtree_root.box = box;
    quadtree_root.parent = nullptr;
    quadtree_Subdivide(quadtree_root);
    TIMER_StopStopwatch(&watch);
    CONSOLE_Printf(0, "Quadtree constructed in %d.%03d seconds\n", int(watch / 1000), int(watch % 1000));
    CObjectIterator it("MapObject");
    for (CObject* next = it.Next(); next; next = it.Next()) {
        CMapObjectBase* object = MAPOBJECT_Get(next);
        if (object && object->IsInQuadtree()) {
            // Removing first drops any leaves the object still holds, so it ends up listed once in
            // each leaf of the new tree that it meets.
            QUADTREE_RemoveObject(object);
            QUADTREE_InsertObject(&quadtree_root, object);
        }
    }
}

void QUADTREE_InsertObject(QuadtreeNode* node, CMapObjectBase* object)
{
    // An object goes into every leaf its box meets, so it may be listed in several.
    if (!COLLISION_BoxesIntersect(node->box, object->box))
        return;
    if (!node->children.empty()) {
        for (QuadtreeNode& child : node->children)
            QUADTREE_InsertObject(&child, object);
        return;
    }
    object->quadtreeLeaves.push_back(node);
    node->objects.push_back(object);
}

void QUADTREE_RemoveObject(CMapObjectBase* object)
{
    for (QuadtreeNode* leaf : object->quadtreeLeaves) {
        const auto found = std::find(leaf->objects.begin(), leaf->objects.end(), object);
        // Only the first match in each leaf is erased.
        if (found != leaf->objects.end())
            leaf->objects.erase(found);
    }
    object->quadtreeLeaves.clear();
}

static void quadtree_ClearNode(QuadtreeNode& node)
{
    // Children are cleared first, so their objects forget those leaves before the vectors holding
    // them are released.
    for (QuadtreeNode& child : node.children)
        quadtree_ClearNode(child);
    // Objects outliving the tree forget its leaves.
    for (CMapObjectBase* object : node.objects)
        object->quadtreeLeaves.clear();
    std::vector<QuadtreeNode>().swap(node.children);
    std::vector<CMapObjectBase*>().swap(node.objects);
}

void QUADTREE_Clear()
{
    quadtree_ClearNode(quadtree_root);
}

#include "game/world/octree.h"

#include "core/console.h"
#include "core/error.h"
#include "core/renderer.h"
#include "core/surface.h"
#include "core/text.h"
#include "core/texture.h"
#include "core/timer.h"
#include "gfx/buffers.h"
#include "gfx/types.h"
#include "game/world/collision_geometry.h"
#include "game/world/face_marks.h"
#include "game/world/map.h"
#include "game/world/map_object_base.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

static OctreeNode octree_roots[2];

OctreeNode* OCTREE_GetOctree(int which)
{
    return &octree_roots[which == OCTREE_COLLISION ? 0 : 1];
}

void OCTREE_Init()
{
    for (OctreeNode& root : octree_roots) {
        root.occlusionQuery = nullptr;
        root.boxVertexBuffer = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Boxes.

Box OCTREE_GetChildBox(const Box& parent, int child)
{
    const int32_t minimum[3] = {parent.minX, parent.minY, parent.minZ};
    const int32_t maximum[3] = {parent.maxX, parent.maxY, parent.maxZ};
    int32_t low[3], high[3];
    for (int axis = 0; axis < 3; ++axis) {
        // 64 bits, so that a box spanning the whole range does not overflow.
        const int64_t half = (int64_t(maximum[axis]) - minimum[axis]) / 2;
        const int64_t start = (child >> axis & 1) ? (int64_t(minimum[axis]) + maximum[axis]) / 2 : minimum[axis];
        low[axis] = int32_t(start);
        high[axis] = int32_t(start + half);
    }
    return Box{low[0], low[1], low[2], high[0], high[1], high[2]};
}

bool OCTREE_CanHalve(const Box& box)
{
    const int64_t extents[3] = {int64_t(box.maxX) - box.minX, int64_t(box.maxY) - box.minY,
                                int64_t(box.maxZ) - box.minZ};
    bool halvable = false;
    for (int64_t extent : extents) {
        if (extent < 0)
            return false; // the inverted box of a map without faces
        halvable = halvable || extent / 2 > 0;
    }
    return halvable;
}

static FixedVector octree_Centre(const Box& box)
{
    return FixedVector{int32_t((int64_t(box.minX) + box.maxX) / 2), int32_t((int64_t(box.minY) + box.maxY) / 2),
                       int32_t((int64_t(box.minZ) + box.maxZ) / 2)};
}

static void octree_MakeChildren(OctreeNode& node)
{
    node.children.resize(8);
    for (int i = 0; i < 8; ++i) {
        OctreeNode& child = node.children[size_t(i)];
        child.box = OCTREE_GetChildBox(node.box, i);
        child.centre = octree_Centre(child.box);
    }
}

// ---------------------------------------------------------------------------
// Building.

static int octree_building;
static uint32_t octree_leafLimit;
// The nodes the build may still make. Many faces sharing an area that no
// halving parts (the same face over and over) would split every node down
// to the smallest boxes, eight children at a time; the budget ends that long
// before memory does, while ordinary maps stay far below it.
static size_t octree_nodesLeft;
// The face listings (over all nodes, inner ones too) the build may still
// make. Faces that span most of the map (a damaged file's vertices flung
// across the whole range) are each listed again in nearly every node, so
// that even within the node budget the listings, their scans and the render
// leaves' sorting grow as faces times nodes; ordinary maps list each face a
// few times.
static size_t octree_listingsLeft;

// The render octree's box buffer: the six sides of the node's box, four
// corners each, with their outward normals.
static void octree_FillBoxBuffer(OctreeNode& node)
{
    RENDERER_CreateOctreeNodeQuery(&node);
    RENDERER_CreateOctreeNodeVertexBuffer(OCTREE_BOX_BUFFER_LENGTH, &node);
    if (!node.boxVertexBuffer)
        return;
    const float s = 1.5258789e-05f;
    const float x0 = float(node.box.minX) * s, y0 = float(node.box.minY) * s, z0 = float(node.box.minZ) * s;
    const float x1 = float(node.box.maxX) * s, y1 = float(node.box.maxY) * s, z1 = float(node.box.maxZ) * s;
    const float corners[24][3] = {
        {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1},
        {x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
        {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}};
    const float normals[6][3] = {{-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}};
    uint8_t bytes[OCTREE_BOX_BUFFER_LENGTH] = {};
    for (int v = 0; v < 24; ++v) {
        float vertex[11] = {corners[v][0], corners[v][1], corners[v][2], normals[v / 4][0], normals[v / 4][1],
                            normals[v / 4][2]};
        const uint32_t white = 0xFFFFFFFF;
        memcpy(&vertex[6], &white, 4);
        memcpy(bytes + v * OCTREE_BOX_VERTEX_SIZE, vertex, OCTREE_BOX_VERTEX_SIZE);
    }
    void* locked = GFX_LockVertexBuffer(node.boxVertexBuffer, 0, 0, 0);
    if (!locked) {
        ERROR_FatalError("%s: Failed to lock memory for index buffer", "octree_BuildOctreeNode");
        return;
    }
    memcpy(locked, bytes, sizeof(bytes));
    GFX_UnlockVertexBuffer(node.boxVertexBuffer);
}

// The faces of the list (ascending face indices) whose bounds meet the box.
static std::vector<uint32_t> octree_FacesMeeting(const std::vector<uint32_t>& list, const Box& box)
{
    std::vector<uint32_t> faces;
    for (uint32_t index : list)
        if (COLLISION_BoxesIntersect(MAP_GetFace(index)->bounds, box))
            faces.push_back(index);
    return faces;
}

// The node's faces are the untagged faces that meet its box; as soon as
// more than the leaf limit do, the node splits and each child takes its
// faces from the node's. A face that meets a child's box meets its
// parent's, so a child scanning its parent's faces lists what a scan of the
// whole map would. A box that cannot be halved any more stays a leaf,
// however many faces it holds, and so does every node once a budget cannot
// pay for the split: eight nodes, and eight lists each as long as the node's
// at most.
static void octree_BuildOctreeNode(OctreeNode& node, std::vector<uint32_t> faces)
{
    if (octree_building == OCTREE_RENDER) {
        octree_FillBoxBuffer(node);
    } else {
        node.occlusionQuery = nullptr;
        node.boxVertexBuffer = nullptr;
    }
    if (faces.size() > octree_leafLimit && OCTREE_CanHalve(node.box) && octree_nodesLeft >= 8 &&
        octree_listingsLeft / 8 >= faces.size()) {
        octree_nodesLeft -= 8;
        octree_MakeChildren(node);
        std::vector<uint32_t> lists[8];
        for (int i = 0; i < 8; ++i) {
            lists[i] = octree_FacesMeeting(faces, node.children[size_t(i)].box);
            octree_listingsLeft -= lists[i].size();
        }
        std::vector<uint32_t>().swap(faces);
        for (int i = 0; i < 8; ++i)
            octree_BuildOctreeNode(node.children[size_t(i)], std::move(lists[i]));
        return;
    }
    node.faces = std::move(faces);
}

// Every face learns the collision-octree leaves that list it, so that the
// walks test a face met in several leaves once.
static void octree_LinkFaces(OctreeNode& node)
{
    for (OctreeNode& child : node.children)
        octree_LinkFaces(child);
    for (uint32_t index : node.faces)
        if (MapFace* face = MAP_GetFace(index))
            face->octreeLeaves.push_back(&node);
}

static void octree_UnlinkFaces()
{
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
        MAP_GetFace(i)->octreeLeaves.clear();
}

void OCTREE_Construct(int which)
{
    uint32_t watch;
    TIMER_StartStopwatch(&watch);
    OctreeNode& root = *OCTREE_GetOctree(which);
    root.renderWord = 0;
    Box bounds = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN, INT32_MIN};
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i) {
        const Box& b = MAP_GetFace(i)->bounds;
        bounds.minX = std::min(bounds.minX, b.minX);
        bounds.minY = std::min(bounds.minY, b.minY);
        bounds.minZ = std::min(bounds.minZ, b.minZ);
        bounds.maxX = std::max(bounds.maxX, b.maxX);
        bounds.maxY = std::max(bounds.maxY, b.maxY);
        bounds.maxZ = std::max(bounds.maxZ, b.maxZ);
    }
    root.box = bounds;
    octree_building = which == OCTREE_COLLISION ? OCTREE_COLLISION : OCTREE_RENDER;
    octree_leafLimit = octree_building == OCTREE_COLLISION ? OCTREE_COLLISION_LEAF_FACES : OCTREE_RENDER_LEAF_FACES;
    octree_nodesLeft = OCTREE_BASE_NODES + size_t(MAP_GetNumFaces()) * 2;
    octree_listingsLeft = OCTREE_BASE_LISTINGS + size_t(MAP_GetNumFaces()) * OCTREE_LISTINGS_PER_FACE;
    std::vector<uint32_t> untagged;
    untagged.reserve(MAP_GetNumFaces());
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
        if (!MAP_GetFace(i)->tag)
            untagged.push_back(i);
    if (octree_building == OCTREE_COLLISION)
        octree_UnlinkFaces();
    std::vector<uint32_t> faces = octree_FacesMeeting(untagged, root.box);
    octree_listingsLeft -= std::min(octree_listingsLeft, faces.size());
    octree_BuildOctreeNode(root, std::move(faces));
    if (octree_building == OCTREE_RENDER)
        OCTREE_SortLeafFaces(&root);
    else
        octree_LinkFaces(root);
    TIMER_StopStopwatch(&watch);
    CONSOLE_Printf(0, "Octree constructed in %d.%03d seconds\n", int(watch / 1000), int(watch % 1000));
}

// ---------------------------------------------------------------------------
// The stored collision octree.

namespace {

struct OctreeReader {
    CMemoryFile& stream;
    const char* function;
    const char* mapName;

    [[noreturn]] void Refuse(const char* what) const
    {
        ERROR_ThrowError("%s: The octree of map %s is damaged (%s)!", function, mapName, what);
    }

    void ReadNode(OctreeNode& node, int depth)
    {
        node.occlusionQuery = nullptr;
        node.boxVertexBuffer = nullptr;
        const uint32_t count = STREAM_ReadU32(stream);
        if (count > STREAM_BytesLeft(stream) / 4)
            Refuse("a node lists more faces than the file holds");
        node.faces.resize(count);
        const uint32_t faces = MAP_GetNumFaces();
        for (uint32_t& index : node.faces) {
            index = STREAM_ReadU32(stream);
            if (index >= faces)
                Refuse("a node lists a face the map does not have");
        }
        if (!STREAM_BytesLeft(stream))
            Refuse("the file ends inside a node");
        const uint8_t hasChildren = STREAM_ReadU8(stream);
        if (!hasChildren)
            return;
        if (!OCTREE_CanHalve(node.box) || depth >= 64)
            Refuse("a node is split although its box cannot be halved");
        octree_MakeChildren(node);
        for (OctreeNode& child : node.children)
            ReadNode(child, depth + 1);
    }
};

} // namespace

bool OCTREE_LoadOrBuild(CMemoryFile& stream, const char* function, const char* mapName)
{
    const uint8_t present = STREAM_ReadU8(stream);
    if (present) {
        OctreeNode& root = *OCTREE_GetOctree(OCTREE_COLLISION);
        root.renderWord = 0;
        if (STREAM_BytesLeft(stream) < 24)
            ERROR_ThrowError("%s: The octree of map %s is damaged (%s)!", function, mapName,
                             "the file ends inside the root box");
        for (int32_t* value : {&root.box.minX, &root.box.minY, &root.box.minZ, &root.box.maxX, &root.box.maxY,
                               &root.box.maxZ})
            *value = int32_t(STREAM_ReadU32(stream));
        OctreeReader reader{stream, function, mapName};
        octree_UnlinkFaces();
        reader.ReadNode(root, 0);
        octree_LinkFaces(root);
        OCTREE_Construct(OCTREE_RENDER);
        return true;
    }
    OCTREE_Construct(OCTREE_RENDER);
    OCTREE_Construct(OCTREE_COLLISION);
    return false;
}

// ---------------------------------------------------------------------------
// Objects and face tag groups.

// A leaf lists its lights a second time, apart and in the same order, for
// the lit objects that look for them among many objects of other kinds.
static bool octree_IsLight(const CMapObjectBase* object)
{
    return OBJECTTYPE_IsKindOf(object->type, OBJECTTYPE_GetBuiltinType(BUILTIN_LIGHTOBJECT));
}

// The object's bounding box is read once, not at every node: nothing in the
// descent changes it.
static void octree_InsertObject(OctreeNode* node, CMapObjectBase* object, const Box& box)
{
    if (!COLLISION_BoxesIntersect(box, node->box))
        return;
    if (!node->children.empty()) {
        for (OctreeNode& child : node->children)
            octree_InsertObject(&child, object, box);
        return;
    }
    object->octreeLeaves.push_back(node);
    node->objects.push_back(object);
    if (octree_IsLight(object))
        node->lights.push_back(object);
}

void OCTREE_InsertObject(OctreeNode* node, CMapObjectBase* object)
{
    const Box box = *object->GetBoundingBox();
    octree_InsertObject(node, object, box);
}

void OCTREE_RemoveObject(CMapObjectBase* object)
{
    // The type is not asked again: an object may be unlisted as it is
    // destroyed, after its type.
    for (OctreeNode* leaf : object->octreeLeaves) {
        const auto found = std::find(leaf->objects.begin(), leaf->objects.end(), object);
        if (found != leaf->objects.end())
            leaf->objects.erase(found);
        const auto listed = std::find(leaf->lights.begin(), leaf->lights.end(), object);
        if (listed != leaf->lights.end())
            leaf->lights.erase(listed);
    }
    object->octreeLeaves.clear();
}

static void octree_InsertGroup(OctreeNode* node, FaceTagGroup& group, uint32_t groupIndex)
{
    if (!COLLISION_BoxesIntersect(group.bounds, node->box))
        return;
    if (!node->children.empty()) {
        for (OctreeNode& child : node->children)
            octree_InsertGroup(&child, group, groupIndex);
        return;
    }
    group.octreeLeaves.push_back(node);
    node->tagGroups.push_back(groupIndex);
}

void OCTREE_InsertFaceTagGroup(OctreeNode* node, uint32_t groupIndex)
{
    if (FaceTagGroup* group = MAP_GetFaceTagGroup(groupIndex))
        octree_InsertGroup(node, *group, groupIndex);
}

void OCTREE_RemoveFaceTagGroup(uint32_t groupIndex)
{
    FaceTagGroup* group = MAP_GetFaceTagGroup(groupIndex);
    if (!group)
        return;
    for (OctreeNode* leaf : group->octreeLeaves) {
        const auto found = std::find(leaf->tagGroups.begin(), leaf->tagGroups.end(), groupIndex);
        if (found != leaf->tagGroups.end())
            leaf->tagGroups.erase(found);
    }
    group->octreeLeaves.clear();
}

// ---------------------------------------------------------------------------
// Light gathering.

static int32_t octree_Truncate(float value)
{
    const double scaled = double(value) * 65536.0;
    if (!(scaled > -2147483648.0))
        return INT32_MIN;
    if (!(scaled < 2147483647.0))
        return INT32_MAX;
    return int32_t(scaled);
}

static void octree_GatherLightFaces(const OctreeNode* node, LightGather& gather, FaceMarks& marks)
{
    if (!COLLISION_BoxesOverlap(node->box, gather.box))
        return;
    if (!node->children.empty()) {
        for (const OctreeNode& child : node->children)
            octree_GatherLightFaces(&child, gather, marks);
        return;
    }
    const int64_t dx = octree_Truncate(-gather.direction[0]);
    const int64_t dy = octree_Truncate(-gather.direction[1]);
    const int64_t dz = octree_Truncate(-gather.direction[2]);
    // A face met in an earlier leaf was taken or turned away there, and
    // would be the same here: it is passed over before it is read. Then the
    // bounds: most faces of a leaf lie outside the box, and the bounds lie
    // beside the plane, which the faces within it read next. The faces are
    // one array: a leaf's indices are looked up there directly.
    const uint32_t faceCount = MAP_GetNumFaces();
    const MapFace* const faces = faceCount ? MAP_GetFace(0) : nullptr;
    for (uint32_t index : node->faces) {
        if (index >= faceCount || !FACEMARKS_Visit(marks, index))
            continue;
        const MapFace* face = &faces[index];
        if (!COLLISION_BoxesOverlap(face->bounds, gather.box) || face->tag || face->alpha != 255 ||
            (face->texture && face->texture->hasAlpha) || (face->flags & FACE_NOT_RENDERED) ||
            (face->surface != -1 && (SURFACE_GetFlags(face->surface) & SURFACE_NODYNAMICSHADOW)))
            continue;
        const int64_t s = face->plane.a * dx + face->plane.b * dy + face->plane.c * dz;
        if (s < 0)
            gather.faces.push_back(index);
    }
    for (uint32_t group : node->tagGroups)
        if (COLLISION_BoxesOverlap(MAP_GetFaceTagGroup(group)->bounds, gather.box))
            gather.groups.push_back(group);
}

void OCTREE_GatherLightFaces(const OctreeNode* node, LightGather& gather)
{
    FaceMarks marks = FACEMARKS_Start();
    octree_GatherLightFaces(node, gather, marks);
}

// ---------------------------------------------------------------------------
// Sorting, device resources, freeing.

// Every face's texture name as a rank among the map's names: faces whose
// names are equal but for case share a rank, and ranks order as the names
// do. Comparing ranks answers every comparison as comparing the names
// would, so a leaf sorts into the same order without reading names again
// for each of the many comparisons of its sort.
static std::vector<uint32_t> octree_TextureRanks()
{
    struct NoCaseLess {
        bool operator()(const char* a, const char* b) const { return TEXT_CompareNoCase(a, b) < 0; }
    };
    using Names = std::map<const char*, uint32_t, NoCaseLess>;
    Names names;
    std::vector<Names::iterator> named(MAP_GetNumFaces());
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
        named[i] = names.emplace(MAP_GetFace(i)->textureName, 0).first;
    uint32_t rank = 0;
    for (auto& name : names)
        name.second = rank++;
    std::vector<uint32_t> ranks(named.size());
    for (size_t i = 0; i < named.size(); ++i)
        ranks[i] = named[i]->second;
    return ranks;
}

static void octree_SortLeafFaces(OctreeNode& node, const std::vector<uint32_t>& ranks)
{
    if (!node.children.empty()) {
        for (OctreeNode& child : node.children)
            octree_SortLeafFaces(child, ranks);
        return;
    }
    std::sort(node.faces.begin(), node.faces.end(), [&](uint32_t a, uint32_t b) { return ranks[a] < ranks[b]; });
}

void OCTREE_SortLeafFaces(OctreeNode* node)
{
    octree_SortLeafFaces(*node, octree_TextureRanks());
}

void OCTREE_ReleaseQueries(OctreeNode* node)
{
    GFX_SafeRelease(node->occlusionQuery);
    for (OctreeNode& child : node->children)
        OCTREE_ReleaseQueries(&child);
}

void OCTREE_RestoreQueries(OctreeNode* node)
{
    RENDERER_CreateOctreeNodeQuery(node);
    for (OctreeNode& child : node->children)
        OCTREE_RestoreQueries(&child);
}

void OCTREE_ReleaseBoxVertexBuffers(OctreeNode* node)
{
    GFX_SafeRelease(node->boxVertexBuffer);
    for (OctreeNode& child : node->children)
        OCTREE_ReleaseBoxVertexBuffers(&child);
}

void OCTREE_FreeNode(OctreeNode* node)
{
    for (OctreeNode& child : node->children)
        OCTREE_FreeNode(&child);
    // Objects and groups outlive the tree: they forget its leaves.
    for (CMapObjectBase* object : node->objects)
        object->octreeLeaves.clear();
    for (uint32_t group : node->tagGroups)
        if (FaceTagGroup* tagGroup = MAP_GetFaceTagGroup(group))
            tagGroup->octreeLeaves.clear();
    GFX_SafeRelease(node->occlusionQuery);
    GFX_SafeRelease(node->boxVertexBuffer);
    node->occlusionState = 0;
    std::vector<OctreeNode>().swap(node->children);
    std::vector<uint32_t>().swap(node->faces);
    std::vector<uint32_t>().swap(node->tagGroups);
    std::vector<CMapObjectBase*>().swap(node->objects);
    std::vector<CMapObjectBase*>().swap(node->lights);
}

void OCTREE_Free()
{
    octree_UnlinkFaces();
    OCTREE_FreeNode(OCTREE_GetOctree(OCTREE_COLLISION));
    OCTREE_FreeNode(OCTREE_GetOctree(OCTREE_RENDER));
}

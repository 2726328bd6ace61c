// The two octrees over the loaded map's faces. Octree 0, the collision
// octree, lists the untagged faces (at most 64 per leaf) and the face tag
// groups; the collision queries walk it. Octree 1, the render octree, lists
// the untagged faces (at most 512 per leaf, sorted by texture name) and the
// map objects, and carries per node an occlusion query and a box-shaped
// vertex buffer for the renderer's occlusion culling.
//
// Both are built (octree 0 may instead be read from the map file) on the map
// loading thread and freed at map unload; while a map runs the main thread
// moves objects and groups, and the object tick's workers read octree 0.
#pragma once

#include "geometry/plane.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CMemoryFile;
class CMapObjectBase;
struct GfxQuery;
struct GfxVertexBuffer;

struct OctreeNode {
    Box box = {};
    FixedVector centre = {};                 // the box's midpoint; a root's stays 0
    std::vector<uint32_t> faces;             // map face indices; leaves only
    std::vector<uint32_t> tagGroups;         // face tag group indices (collision octree)
    std::vector<OctreeNode> children;        // none, or eight (bit 0 upper x, bit 1 upper y, bit 2 upper z)
    std::vector<CMapObjectBase*> objects;    // render octree; not owned
    std::vector<CMapObjectBase*> lights;     // render octree: those of the objects that are lights, in their order
    GfxQuery* occlusionQuery = nullptr;      // render octree; owned
    uint32_t occlusionState = 0;             // kept by the renderer
    GfxVertexBuffer* boxVertexBuffer = nullptr; // render octree; owned
    uint32_t renderWord = 0;                 // kept by the renderer
};

constexpr int OCTREE_COLLISION = 0;
constexpr int OCTREE_RENDER = 1;
// A leaf holds at most this many faces; one more splits it.
constexpr uint32_t OCTREE_COLLISION_LEAF_FACES = 64;
constexpr uint32_t OCTREE_RENDER_LEAF_FACES = 512;
// The most nodes a build makes: this many, and two more per face (ordinary
// maps need a tenth of a node per face); a node past them stays a leaf.
constexpr size_t OCTREE_BASE_NODES = 8192;
// The most face listings a build makes over all its nodes: this many, and
// 32 more per face (ordinary maps list a face in a handful of nodes); a node
// whose eight children could take more stays a leaf.
constexpr size_t OCTREE_BASE_LISTINGS = 65536;
constexpr size_t OCTREE_LISTINGS_PER_FACE = 32;
// The box vertex buffer: 24 vertices of 44 bytes.
constexpr uint32_t OCTREE_BOX_BUFFER_LENGTH = 1056;
constexpr uint32_t OCTREE_BOX_VERTEX_SIZE = 44;

// Start-up: clears the occlusion query and box buffer of both roots.
void OCTREE_Init();
// 0: the collision root; any other value: the render root.
OctreeNode* OCTREE_GetOctree(int which);

// The octree section of a map file: a present byte, then the stored
// collision octree. Reads it (and builds the render octree), or builds both.
// True when the collision octree was read. A stored octree whose counts,
// face indices or depth do not fit the map is refused with a recoverable
// error naming function and the map.
bool OCTREE_LoadOrBuild(CMemoryFile& stream, const char* function, const char* mapName);
// Builds the octree from the loaded map's faces and prints its build time.
void OCTREE_Construct(int which);

// Lists the object in every leaf under the node that its bounding box meets;
// removal unlists it from every leaf it is in.
void OCTREE_InsertObject(OctreeNode* node, CMapObjectBase* object);
void OCTREE_RemoveObject(CMapObjectBase* object);
// The same for face tag groups in the collision octree.
void OCTREE_InsertFaceTagGroup(OctreeNode* node, uint32_t groupIndex);
void OCTREE_RemoveFaceTagGroup(uint32_t groupIndex);

// What an object's dynamic lighting gathers: the untagged, opaque,
// rendered faces within its box that face the light direction (vx, vy,
// vz in map units), and the face tag groups within its box. A face is
// appended once, where the walk first meets it; a group once per leaf that
// lists it, and the caller removes duplicates.
struct LightGather {
    Box box;
    float direction[3];
    std::vector<uint32_t> faces;
    std::vector<uint32_t> groups;
};
void OCTREE_GatherLightFaces(const OctreeNode* node, LightGather& gather);

// Sorts every leaf's faces by texture name, ignoring case.
void OCTREE_SortLeafFaces(OctreeNode* node);

// Device reset and shutdown: release or recreate the nodes' occlusion
// queries, release their box buffers.
void OCTREE_ReleaseQueries(OctreeNode* node);
void OCTREE_RestoreQueries(OctreeNode* node);
void OCTREE_ReleaseBoxVertexBuffers(OctreeNode* node);

// Frees a tree's children and lists; OCTREE_Free frees both trees (map
// unload).
void OCTREE_FreeNode(OctreeNode* node);
void OCTREE_Free();

// The box of child 0 to 7 of a node: per axis the lower half [min, min + h]
// or the upper half [m, m + h] with h = (max - min) / 2, m = (min + max) / 2.
Box OCTREE_GetChildBox(const Box& parent, int child);
// False where halving the box gives no smaller step on any axis (and for the
// inverted box of a map without faces): such a node stays a leaf.
bool OCTREE_CanHalve(const Box& box);

// Frame hierarchies of .x meshes: frames (a name, a transformation relative
// to the parent, mesh containers, a sibling and a first child) and mesh
// containers (a mesh with its materials, face adjacency and skin), made
// through an allocate-hierarchy object that the caller implements, so that
// its frames and containers can carry fields of its own after these.
//
// GFX_LoadMeshHierarchyFromXInMemory reads a .x file image (xfile.h) and
// calls the allocator for each frame and mesh in file order. For each mesh
// it builds a GfxMesh: polygons become triangle fans; a vertex is made for
// each distinct pair of position and normal the faces use (a position with
// two normals becomes two vertices, so hard edges stay hard), positions
// keeping their numbers for their first normal and the extra pairs added
// after them; the layout is POSITION (FLOAT3), NORMAL (FLOAT3) when the
// file gives normals, COLOR when it gives vertex colours, TEXCOORD0 (FLOAT2)
// when it gives coordinates, then the DeclData elements of types and usages
// the layer knows (others are left out, as are usages already present);
// faces are sorted by material with one subset per material; 32-bit indices
// when there are more than 65535 vertices. Adjacency is generated with
// exact positions. A mesh with skin weights gets a GfxSkinInfo: one bone
// per SkinWeights object, in file order, with its frame name, offset matrix
// and weights (every vertex made from a weighted position carries its
// weights). Materials come as GfxMeshMaterial (diffuse from the face colour,
// specular, emissive, power; no ambient) with the texture file name as
// written, or none at all when the mesh has no material list.
//
// With animation sets in the file, a controller is made: outputs are the
// transformation matrices of all named frames; one key-framed set per
// AnimationSet (rotation keys as the file's quaternions conjugated, so that
// GFX_MatrixRotationQuaternion gives the frame's matrix; matrix keys split
// into scale, rotation and translation; a channel the animation leaves out
// taken from its frame's own matrix, or none when the frame is missing);
// tracks GFX_LOADED_TRACKS with set 0 on track 0, enabled at weight 1;
// GFX_LOADED_EVENTS events. Without sets there is no controller.
//
// Threads: loading runs on any thread (no OpenGL is touched; see mesh.h).
#pragma once

#include "gfx/animation_controller.h"
#include "gfx/device.h"
#include "gfx/mesh.h"
#include "gfx/skin_info.h"

#include <cstddef>

constexpr u32 GFX_LOADED_TRACKS = 2;
constexpr u32 GFX_LOADED_EVENTS = 30;

struct GfxMeshContainer;

struct GfxFrame {
    char* name; // null or a string the allocator made
    GfxMatrix transformationMatrix;
    GfxMeshContainer* meshContainer;
    GfxFrame* sibling;
    GfxFrame* firstChild;
};

enum GfxMeshDataType : u32 {
    GFX_MESHDATA_MESH = 1,
};

struct GfxMeshData {
    GfxMeshDataType type;
    GfxMesh* mesh;
};

// A material with the texture file it names (null for none).
struct GfxMeshMaterial {
    GfxMaterial material;
    char* textureFilename;
};

struct GfxMeshContainer {
    char* name;
    GfxMeshData meshData;
    GfxMeshMaterial* materials;
    u32 numMaterials;
    u32* adjacency;            // three words per face
    GfxSkinInfo* skinInfo;     // null without skin
    GfxMeshContainer* nextMeshContainer;
};

// What the loader calls; the implementation owns what it makes. The
// arguments of CreateMeshContainer belong to the loader: keep a reference
// (AddRef) to the mesh and skin you store and copy the rest. A result other
// than GFX_OK fails the load, which then destroys what was made so far
// through DestroyFrame and DestroyMeshContainer.
class CGfxAllocateHierarchy {
public:
    virtual ~CGfxAllocateHierarchy() = default;
    // A frame named name ("" for an unnamed one) with null links; the loader
    // sets its matrix and links afterwards.
    virtual GfxResult CreateFrame(const char* name, GfxFrame** newFrame) = 0;
    // materials: numMaterials entries (0 and null when the mesh has none);
    // adjacency: three words per face of meshData->mesh; skinInfo: null
    // without skin.
    virtual GfxResult CreateMeshContainer(const char* name, const GfxMeshData* meshData,
                                          const GfxMeshMaterial* materials, u32 numMaterials, const u32* adjacency,
                                          GfxSkinInfo* skinInfo, GfxMeshContainer** newMeshContainer) = 0;
    virtual GfxResult DestroyFrame(GfxFrame* frame) = 0;
    virtual GfxResult DestroyMeshContainer(GfxMeshContainer* meshContainer) = 0;
};

// Loads a .x file image. frameRoot receives the first top-level frame (the
// others are its siblings); controller (may be null when not wanted)
// receives the controller or null. On failure (GFX_ERR_INVALID_DATA for a
// file refused, or the allocator's result) nothing is left allocated and the
// reason (for a console line) is in error; the caller reports the refusal.
// A file without any frame or mesh is refused.
GfxResult GFX_LoadMeshHierarchyFromXInMemory(const void* data, size_t size, u32 options,
                                             CGfxAllocateHierarchy* allocator, GfxFrame** frameRoot,
                                             GfxAnimationController** controller, char* error,
                                             size_t errorCapacity);

// The frame of that name (exact match) in the tree below root: root, its
// siblings and all their descendants; null when none or name is null.
GfxFrame* GFX_FrameFind(const GfxFrame* root, const char* name);
// Destroys the tree below root (siblings included): each frame's containers
// in chain order, then its children, through the allocator.
GfxResult GFX_FrameDestroy(GfxFrame* root, CGfxAllocateHierarchy* allocator);
// The number of named frames in the tree below root.
u32 GFX_FrameNumNamedMatrices(const GfxFrame* root);
// Registers every named frame's transformation matrix as an output of the
// controller, in tree order (a frame, its children, then its siblings); a
// name met a second time keeps its first frame.
GfxResult GFX_FrameRegisterNamedMatrices(GfxFrame* root, GfxAnimationController* controller);

// The mesh module: one shared record per .x mesh file, loaded once through
// the renderer (which builds the frame hierarchy and the animation
// controller), found again by file name, its textures resolved before play,
// and all records freed at map unload and shutdown. Every object that shows
// a mesh works on its own copy of the frame tree (mesh_frame.cpp), advances
// its own clone of the controller and has the combined matrices worked out
// on the record's shared tree and copied into its copy.
//
// Records stay at one address from load to MESH_FreeAllMeshes, however many
// meshes load after them, so that the pointers objects and the renderer
// keep never dangle.
//
// Threads: the map loading thread loads meshes while the main thread draws
// only the loading screen; during play everything runs on the main thread.
#pragma once

#include "gfx/frame_hierarchy.h"

#include <cstdint>
#include <vector>

struct TextureRecord;

constexpr int MESH_NAME_SIZE = 128;

// One frame: the layer's frame (name, local matrix, first container,
// sibling, first child) and the game's matrices and per-material arrays.
struct MeshFrame : GfxFrame {
    GfxMatrix combinedMatrix;       // local x animation x the parent's combined; bones point here
    GfxMatrix blendMatrices[3];     // stored transforms of the look-delta blend
    GfxMatrix animationMatrix;      // applied between local and parent
    // One entry per material of the frame's containers (as many as the
    // largest container has), shared by every copy of the frame.
    TextureRecord** textures;
    uint8_t* muzzleFlags;           // 1 for materials whose texture file begins with "muzz"
    uint8_t* materialEnabled;       // 1 = drawn
    uint32_t materialSlots;         // entries of the three arrays
};

// One mesh container: the layer's container (name, mesh, materials,
// adjacency, skin, next) and what drawing needs of it.
struct MeshContainer : GfxMeshContainer {
    float boundsMin[3], boundsMax[3];      // of the untransformed vertices
    GfxMesh* sourceMesh;                   // held only while the skin is set up
    GfxMatrix* boneOffsetMatrices;         // one per bone
    const GfxMatrix** boneMatrixPointers;  // one per bone: the combined matrix of the bone's frame
    GfxBoneCombinationTable* boneCombinations;
    uint32_t paletteSize;
    uint32_t numBoneCombinations;
    uint32_t maxVertexInfluences;
};

struct MeshTextureName {
    char name[MESH_NAME_SIZE];
};

struct MeshRecord {
    char name[MESH_NAME_SIZE] = "";             // as requested, the key of MESH_FindMesh
    GfxResource* extraObject = nullptr;         // released with the record
    std::vector<TextureRecord*> textures;       // resolved from textureNames (may hold nulls)
    std::vector<MeshTextureName> textureNames;  // empty: the materials name the textures
    std::vector<GfxMaterial> materials;
    MeshFrame* frameRoot = nullptr;
    GfxAnimationController* animController = nullptr;
    int32_t bounds[6] = {};                     // min x, y, z, max x, y, z (16.16)
    uint32_t animationSetCount = 0;
    uint8_t skinned = 0;
};

// Null for a null or empty name; the record already loaded under the name
// (ignoring case); otherwise reads the file (fatal when it is missing) and
// has the renderer load it (fatal when it cannot be parsed).
MeshRecord* MESH_LoadMesh(const char* name);
// The loaded record of that name (ignoring case, first loaded first), or null.
MeshRecord* MESH_FindMesh(const char* name);
// Resolves the textures of every loaded record: loads them, sorts the mesh
// texture category, and takes the pointers again from the sorted category.
void MESH_PrecacheTextures();
// Frees every record and the mesh textures.
void MESH_FreeAllMeshes();
uint32_t MESH_GetNumMeshes();

// Frames and containers of a loaded hierarchy are made by the renderer's
// allocate-hierarchy object with new (names and arrays with new[]); these
// free one with everything it owns, and are what that object's Destroy
// operations call.
void MESH_FreeFrame(MeshFrame* frame);
void MESH_FreeMeshContainer(MeshContainer* container);
// The Destroy operations of an allocate-hierarchy object whose frames and
// containers are MeshFrame and MeshContainer; the loaders derive from it
// and make them.
class CMeshHierarchyAllocator : public CGfxAllocateHierarchy {
public:
    GfxResult DestroyFrame(GfxFrame* frame) override;
    GfxResult DestroyMeshContainer(GfxMeshContainer* container) override;
};
// A heap copy of a name (null for a null or empty name); fatal, naming
// function, when it cannot be allocated.
char* MESH_CopyName(const char* name, const char* function);

// The matrix a bone follows when its frame is missing from the tree.
const GfxMatrix* MESH_GetIdentityMatrix();

// Instances and frame matrices. Every walk covers the tree below the frame
// given: the frame, its siblings and all their descendants.
//
// A copy of the tree for one object: frames and containers (and each
// container's bone offset and bone pointer arrays) of its own; names,
// meshes, materials, adjacency, skins and the per-material arrays shared
// with the source. Its blend and animation matrices start as identity.
void MESH_CloneFrame(const MeshFrame* source, MeshFrame** copy);
void MESH_FreeClonedFrame(MeshFrame* copy);
// Points the bone matrix pointers of every skinned container under frame at
// the combined matrices of the bones' frames found from root; a bone whose
// frame is missing follows the identity matrix.
void MESH_SetupBoneMatrixPointers(MeshFrame* root, MeshFrame* frame);
// An object's own controller: the source's limits, exactly 4 tracks (0 and
// 1 high priority, 2 and 3 low), each at speed 1 and weight 1 and enabled.
void MESH_CloneAnimationController(const GfxAnimationController* source, GfxAnimationController** copy);
// combined = local x animation x parent.
void MESH_UpdateFrameMatrices(MeshFrame* frame, const GfxMatrix* parentMatrix);
// Between two trees of the same shape: the combined matrices, or the three
// blend matrices.
void MESH_CopyCombinedMatrices(const MeshFrame* source, MeshFrame* destination);
void MESH_CopyFrameMatrices(const MeshFrame* source, MeshFrame* destination);
// The look-delta walks: animation matrices to identity; the local matrix
// with its scale taken off the diagonal into blend matrix slot (0-2; any
// other slot stores nothing); the blend from transform 0 toward transform 1
// (towardsFirst) or 2 by factor, normalised, as the animation matrix.
void MESH_ResetAnimationMatrices(MeshFrame* frame);
void MESH_DecomposeFrameMatrices(MeshFrame* frame, uint32_t slot);
void MESH_BlendFrameMatrices(MeshFrame* frame, bool towardsFirst, float factor);

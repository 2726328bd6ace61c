// The renderer's meshes: the allocate-hierarchy object that gives every
// frame the game's matrices and every container the drawing layouts, and
// the outline normals both layouts carry.
//
// Plain meshes are cloned into the 44-byte layout (position, normal, one
// texture coordinate, the outline normal as TEXCOORD1); skinned meshes are
// converted for palette skinning (at most 26 bones per draw) and cloned into
// the 60-byte layout (position, three blend weights, four palette indices
// stored as a colour, normal, texture coordinate, outline normal).
//
// Any thread: the map loading thread loads meshes.
#pragma once

#include "gfx/frame_hierarchy.h"
#include "game/world/mesh.h"

constexpr uint32_t RENDERER_MAX_PALETTE = 26;
constexpr uint32_t RENDERER_PLAIN_STRIDE = 44;
constexpr uint32_t RENDERER_SKINNED_STRIDE = 60;

class CD3DAllocateHierarchy : public CMeshHierarchyAllocator {
public:
    GfxResult CreateFrame(const char* name, GfxFrame** newFrame) override;
    // Refuses mesh data that is not a plain mesh; a failure fails the load.
    GfxResult CreateMeshContainer(const char* name, const GfxMeshData* meshData, const GfxMeshMaterial* materials,
                                  u32 numMaterials, const u32* adjacency, GfxSkinInfo* skinInfo,
                                  GfxMeshContainer** newMeshContainer) override;
};

// On a software rasteriser, stage 0 minifies a mesh's textures
// trilinearly while the mesh is drawn, where it filtered anisotropically;
// returns the filter it found, which RENDERER_EndMeshFiltering puts back.
// Mesa's software rasteriser takes seconds over a mesh triangle seen nearly
// edge-on with anisotropic filtering (a grunt's bolt striking the player at
// E1L1's start, its fins toward the eye: 8 to 10 s for one draw of 68
// triangles, whatever the anisotropy's degree), where trilinear filtering
// costs what it always does. A graphics card filters the mesh as the
// settings ask, at no such cost.
uint32_t RENDERER_BeginMeshFiltering();
void RENDERER_EndMeshFiltering(uint32_t filter);

// Writes at the offset of TEXCOORD1 of every vertex the normalised sum of
// the normals (at normalOffset) of every vertex at the same position that
// is reached from it across shared edges, going round the position face by
// face both ways. Vertices split for hard edges thus share one outline
// normal, and the outline stays closed there. adjacency: the mesh's face
// adjacency by exact positions when the caller has it (three words per
// face), else null to have it generated.
void D3DRENDERER_CalcCelOutlineNormals(GfxMesh* mesh, uint32_t normalOffset, uint32_t outlineOffset,
                                       const u32* adjacency = nullptr);

// The slot of the owner's movement history that lies ticksBack ticks before
// the counter's slot (the history is a ring of the last 30 ticks).
uint32_t D3DRENDERER_HistorySlot(uint32_t counter, uint32_t ticksBack);

// Building the layer's objects from a read .x document: a mesh with its
// skin, materials and adjacency, and the animation sets. Part of the
// hierarchy loader only.
#pragma once

#include "gfx/frame_hierarchy.h"
#include "gfx/xfile.h"

#include <string>
#include <vector>

struct GfxBuiltMesh {
    GfxBuiltMesh() = default;
    GfxBuiltMesh(const GfxBuiltMesh&) = delete;
    GfxBuiltMesh& operator=(const GfxBuiltMesh&) = delete;
    ~GfxBuiltMesh();
    GfxMesh* mesh = nullptr;       // null for a mesh without faces
    GfxSkinInfo* skin = nullptr;
    std::vector<u32> adjacency;
    std::vector<GfxMeshMaterial> materials; // texture names point into textureNames
    std::vector<std::string> textureNames;
};

// False with the reason when the mesh cannot be made.
bool gfx_BuildMesh(const XFileMesh& source, u32 options, GfxBuiltMesh* out, std::string* error);

// The key-framed set of an AnimationSet, its channels completed from the
// frames of the tree below root.
GfxAnimationSet* gfx_BuildAnimationSet(const XFileAnimationSet& source, const GfxFrame* root);

// Skin information of a mesh: its bones (the name of the frame each follows
// and the offset matrix from mesh space into the bone's space) and, per
// bone, the vertices it moves with their weights. ConvertToIndexedBlendedMesh
// turns a mesh and its skin into the form a vertex shader skins with a
// palette of bone matrices.
//
// Any thread; counted references like meshes (mesh.h).
#pragma once

#include "gfx/matrix.h"
#include "gfx/mesh.h"

#include <string>
#include <vector>

// Palette entry without a bone.
constexpr u32 GFX_NO_BONE = 0xFFFFFFFFu;
// Influences a vertex keeps after conversion.
constexpr u32 GFX_MAX_VERTEX_INFLUENCES = 4;

// One subset of a converted mesh: faces of one material (attribId) whose
// bones all fit the palette; boneId[k] is the bone of palette entry k
// (GFX_NO_BONE where unused). Subset i of the converted mesh is
// combination i.
struct GfxBoneCombination {
    u32 attribId;
    u32 faceStart, faceCount;
    u32 vertexStart, vertexCount;
    u32* boneId;
};

class GfxBoneCombinationTable : public GfxResource {
public:
    GfxBoneCombinationTable() : GfxResource(GFX_RESOURCE_BONECOMBINATIONS) {}
    u32 AddRef() { return GFX_AddRef(this); }
    u32 Release() { return GFX_Release(this); }
    u32 GetNumCombinations() const { return (u32)combinations.size(); }
    GfxBoneCombination* GetCombinations() { return combinations.data(); }
    u32 GetPaletteSize() const { return paletteSize; }

    std::vector<GfxBoneCombination> combinations;
    std::vector<u32> boneIds; // paletteSize per combination; the combinations point here
    u32 paletteSize = 0;
};

class GfxSkinInfo : public GfxResource {
public:
    GfxSkinInfo(u32 numVertices, u32 numBones);
    u32 AddRef() { return GFX_AddRef(this); }
    u32 Release() { return GFX_Release(this); }

    u32 GetNumBones() const { return (u32)m_bones.size(); }
    u32 GetNumVertices() const { return m_numVertices; }
    // Null past the last bone.
    const char* GetBoneName(u32 bone) const;
    GfxResult SetBoneName(u32 bone, const char* name);
    // Null past the last bone.
    const GfxMatrix* GetBoneOffsetMatrix(u32 bone) const;
    GfxResult SetBoneOffsetMatrix(u32 bone, const GfxMatrix* offset);
    u32 GetNumBoneInfluences(u32 bone) const;
    // The bone's vertices and weights (each array GetNumBoneInfluences long).
    GfxResult GetBoneInfluence(u32 bone, u32* vertices, float* weights) const;
    // GFX_ERR_INVALID_CALL for a vertex past GetNumVertices.
    GfxResult SetBoneInfluence(u32 bone, u32 count, const u32* vertices, const float* weights);
    // The most bones any one vertex has, as the skin states them.
    u32 GetMaxVertexInfluences() const;

    // A copy of the mesh for palette skinning. Each vertex keeps its (at
    // most four) largest positive influences, one bone counted once, with
    // the weights scaled to add up to 1. Faces are grouped, material by
    // material, into bone combinations of at most paletteSize bones each
    // (a face goes into the first combination of its material that still
    // has room for its bones); vertices that two combinations share are
    // copied. The new mesh: POSITION, then BLENDWEIGHT (FLOAT1 to FLOAT3: the
    // first maxVertexInfluences - 1 weights; the last weight is 1 minus
    // them; absent when every vertex has one bone), then BLENDINDICES
    // (UBYTE4, palette entries), then the source's other elements; its
    // subsets are the combinations. A vertex without influences takes
    // palette entry 0 with weight 1.
    //   The new mesh has the source's faces in another order and more
    //   vertices. adjacencyIn (optional, three words per face) comes out
    //   remapped to the new faces in adjacencyOut (optional, as long);
    //   faceRemap and vertexRemap (optional) receive, for each new face and
    //   vertex, the source's. The new mesh has 32-bit indices when the
    //   source has or when its vertices pass 65535.
    //   maxVertexInfluences: the most influences a vertex kept (at least 1).
    // GFX_ERR_INVALID_CALL when the mesh's vertex count differs from the
    // skin's, paletteSize is 0 or above 256 (entries are bytes), a face needs
    // more bones than the palette holds, or the mesh's layout has no room
    // for two more elements.
    GfxResult ConvertToIndexedBlendedMesh(const GfxMesh* mesh, u32 options, u32 paletteSize, const u32* adjacencyIn,
                                          u32* adjacencyOut, std::vector<u32>* faceRemap,
                                          std::vector<u32>* vertexRemap, u32* maxVertexInfluences,
                                          u32* numBoneCombinations, GfxBoneCombinationTable** boneCombinations,
                                          GfxMesh** newMesh) const;

private:
    struct Bone {
        std::string name;
        GfxMatrix offset;
        std::vector<u32> vertices;
        std::vector<float> weights;
    };
    u32 m_numVertices;
    std::vector<Bone> m_bones;
};

// A skin of numVertices vertices and numBones bones without names,
// identity offsets and no influences.
GfxResult GFX_CreateSkinInfo(u32 numVertices, u32 numBones, GfxSkinInfo** skin);

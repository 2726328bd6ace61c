// Skin information: bones, offsets and influences.
#include "gfx/skin_info.h"

#include <algorithm>

// m_bones(numBones) value-initialises every bone with an empty name and no influences; the loop
// then gives each offset the identity.
GfxSkinInfo::GfxSkinInfo(u32 numVertices, u32 numBones)
    : GfxResource(GFX_RESOURCE_SKININFO), m_numVertices(numVertices), m_bones(numBones) {
    for (Bone& bone : m_bones)
        GFX_MatrixIdentity(&bone.offset);
}

GfxResult GFX_CreateSkinInfo(u32 numVertices, u32 numBones, GfxSkinInfo** skin) {
    *skin = new GfxSkinInfo(numVertices, numBones);
    return GFX_OK;
}

// The pointer refers into the bone's std::string, so it stays valid only until SetBoneName changes
// that bone or the skin is destroyed.
const char* GfxSkinInfo::GetBoneName(u32 bone) const {
    return bone < m_bones.size() ? m_bones[bone].name.c_str() : nullptr;
}

GfxResult GfxSkinInfo::SetBoneName(u32 bone, const char* name) {
    if (bone >= m_bones.size() || !name)
        return GFX_ERR_INVALID_CALL;
    m_bones[bone].name = name;
    return GFX_OK;
}

const GfxMatrix* GfxSkinInfo::GetBoneOffsetMatrix(u32 bone) const {
    return bone < m_bones.size() ? &m_bones[bone].offset : nullptr;
}

GfxResult GfxSkinInfo::SetBoneOffsetMatrix(u32 bone, const GfxMatrix* offset) {
    if (bone >= m_bones.size() || !offset)
        return GFX_ERR_INVALID_CALL;
    m_bones[bone].offset = *offset;
    return GFX_OK;
}

u32 GfxSkinInfo::GetNumBoneInfluences(u32 bone) const {
    return bone < m_bones.size() ? (u32)m_bones[bone].vertices.size() : 0;
}

// Copies with no length check: the caller sizes both arrays from GetNumBoneInfluences first; a
// bone with no influences copies nothing.
GfxResult GfxSkinInfo::GetBoneInfluence(u32 bone, u32* vertices, float* weights) const {
    if (bone >= m_bones.size())
        return GFX_ERR_INVALID_CALL;
    std::copy(m_bones[bone].vertices.begin(), m_bones[bone].vertices.end(), vertices);
    std::copy(m_bones[bone].weights.begin(), m_bones[bone].weights.end(), weights);
    return GFX_OK;
}

// Every vertex is checked before anything is stored, so a refused call leaves the bone's
// influences as they were; weights are kept as given, and count 0 clears the bone.
GfxResult GfxSkinInfo::SetBoneInfluence(u32 bone, u32 count, const u32* vertices, const float* weights) {
    if (bone >= m_bones.size())
        return GFX_ERR_INVALID_CALL;
    for (u32 i = 0; i < count; i++)
        if (vertices[i] >= m_numVertices)
            return GFX_ERR_INVALID_CALL;
    m_bones[bone].vertices.assign(vertices, vertices + count);
    m_bones[bone].weights.assign(weights, weights + count);
    return GFX_OK;
}

// Counts how many bone entries name each vertex. Example: bone 0 lists vertices 1 and 2, bone 1
// lists vertex 2; counts become {0,1,2}, so 2.
u32 GfxSkinInfo::GetMaxVertexInfluences() const {
    std::vector<u32> counts(m_numVertices, 0);
    u32 most = 0;
    for (const Bone& bone : m_bones)
        for (u32 vertex : bone.vertices)
            most = std::max(most, ++counts[vertex]);
    return most;
}

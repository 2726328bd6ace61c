// Walks over a mesh's frame tree: the position of a named frame, material
// visibility and texture switches, the shadow-map draw of a mesh object,
// and the weapon's sway matrix.
#include "renderer/d3d_mesh.h"
#include "renderer/d3d_renderer.h"

#include "core/angle.h"
#include "core/texture.h"
#include "game/play/mesh_map_object.h"
#include "game/play/player.h"
#include "game/play/weapon_object.h"
#include "gfx/effect.h"
#include "gfx/skin_info.h"

#include <cmath>
#include <cstring>

bool CD3DRenderer::GetFramePosition(MeshFrame* root, const char* frameName, int32_t position[3])
{
    const MeshFrame* frame = static_cast<const MeshFrame*>(GFX_FrameFind(root, frameName));
    if (!frame)
        return false;
    // The translation row of the combined matrix becomes 16.16 by truncation: 1.5 gives 98304.
    for (int axis = 0; axis < 3; ++axis)
        position[axis] = int32_t(frame->combinedMatrix.m[3][axis] * 65536.0f);
    return true;
}

// The frame tree an object draws: its own copy, or the mesh's until it has one.
static MeshFrame* renderer_ObjectFrames(CMapObject* object)
{
    const CMeshMapObject* meshObject = MESHMAPOBJECT_Get(object);
    if (!meshObject)
        return nullptr;
    // A per-object copy, once it exists, takes the changes; until then they go to the mesh's own
    // frame tree.
    if (meshObject->frameCopy)
        return meshObject->frameCopy;
    return meshObject->mesh ? meshObject->mesh->frameRoot : nullptr;
}

void CD3DRenderer::SetMaterialVisibility(CMapObject* object, const char* material, bool visible)
{
    SetFrameMaterialVisibility(renderer_ObjectFrames(object), material, visible);
}

void CD3DRenderer::SetMaterialTexture(CMapObject* object, const char* material, const char* texture)
{
    SetFrameMaterialTexture(renderer_ObjectFrames(object), material, texture);
}

// Calls visit(frame, material index) for every material of the tree whose
// texture file name is exactly the name.
template <class Visit> static void renderer_ForEachNamedMaterial(MeshFrame* frame, const char* name, Visit visit)
{
    // The same sibling-and-child walk as the draw; indices stay below both numMaterials and
    // materialSlots so visit may index the frame's arrays, and a null name matches nothing.
    for (; frame; frame = static_cast<MeshFrame*>(frame->sibling)) {
        for (const GfxMeshContainer* c = frame->meshContainer; c; c = c->nextMeshContainer)
            for (uint32_t i = 0; i < c->numMaterials && i < frame->materialSlots; ++i) {
                const char* file = c->materials[i].textureFilename;
                if (file && name && strcmp(file, name) == 0)
                    visit(frame, i);
            }
        renderer_ForEachNamedMaterial(static_cast<MeshFrame*>(frame->firstChild), name, visit);
    }
}

void CD3DRenderer::SetFrameMaterialVisibility(MeshFrame* frame, const char* material, bool visible)
{
    // renderer_MaterialShown reads this flag on the next draw.
    renderer_ForEachNamedMaterial(frame, material,
                                  [visible](MeshFrame* f, uint32_t i) { f->materialEnabled[i] = visible ? 1 : 0; });
}

void CD3DRenderer::SetFrameMaterialTexture(MeshFrame* frame, const char* material, const char* texture)
{
    // The record is looked up once, and every matching material receives that same record.
    TextureRecord* record = TEXTURE_FindTexture(texture, TEXTURE_MESH);
    renderer_ForEachNamedMaterial(frame, material, [record](MeshFrame* f, uint32_t i) { f->textures[i] = record; });
}

void CD3DRenderer::SetShadowMapTechnique(CMapObject* object, const GfxMatrix* view, const GfxMatrix* projection)
{
    CMeshMapObject* meshObject = MESHMAPOBJECT_Get(object);
    if (!meshObject || !m_effect)
        return;
    const bool skinned = meshObject->mesh && meshObject->mesh->skinned;
    // The technique is set even when there is no frame copy to draw.
    GFX_EffectSetTechnique(m_effect, skinned ? "Thing_ShadowMap_Skinned" : "Thing_ShadowMap");
    if (!meshObject->frameCopy)
        return;
    if (meshObject->animationAdvanced)
        meshObject->UpdateAnimation();
    uint32_t passes = 0;
    GFX_EffectBegin(m_effect, &passes, GFX_FX_DONOTSAVESAMPLERSTATE);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        GFX_EffectBeginPass(m_effect, pass);
        // Every pass walks the whole tree.
        RenderFrameHierarchyShadow(meshObject->frameCopy, view, projection);
        GFX_EffectEndPass(m_effect);
    }
    GFX_EffectEnd(m_effect);
}

void CD3DRenderer::RenderFrameHierarchyShadow(MeshFrame* frame, const GfxMatrix* view, const GfxMatrix* projection)
{
    for (; frame; frame = static_cast<MeshFrame*>(frame->sibling)) {
        for (GfxMeshContainer* c = frame->meshContainer; c; c = c->nextMeshContainer)
            RenderMeshContainerShadow(static_cast<MeshContainer*>(c), frame, view, projection);
        RenderFrameHierarchyShadow(static_cast<MeshFrame*>(frame->firstChild), view, projection);
    }
}

void CD3DRenderer::RenderMeshContainerShadow(MeshContainer* container, MeshFrame* frame, const GfxMatrix* view,
                                             const GfxMatrix* projection)
{
    GfxMesh* mesh = container->meshData.mesh;
    if (!mesh || !m_effect)
        return;
    const uint32_t filter = RENDERER_BeginMeshFiltering();
    // Plain containers take the given view and projection rather than the device's, and draw every
    // subset regardless of visibility or textures.
    if (!container->skinInfo) {
        const GfxMatrix& combined = frame->combinedMatrix;
        GFX_SetTransform(GFX_TS_WORLD, &combined);
        GfxMatrix worldView, worldViewProjection;
        GFX_MatrixMultiply(&worldView, &combined, view);
        GFX_MatrixMultiply(&worldViewProjection, &worldView, projection);
        GFX_EffectSetMatrix(m_effect, "matWorldViewProjection", &worldViewProjection);
        GFX_EffectSetMatrix(m_effect, "matWorld", &combined);
        GFX_EffectSetMatrix(m_effect, "matWorldView", &worldView);
        // matWorldView is set here as well as the world-view-projection.
        GFX_EffectCommitChanges(m_effect);
        for (uint32_t subset = 0; subset < container->numMaterials; ++subset)
            mesh->DrawSubset(subset);
    } else {
        // Skinned containers draw per bone group, with its palette loaded first as in the main
        // draw.
        for (uint32_t g = 0; g < container->numBoneCombinations; ++g) {
            SetBonePalette(container, g);
            mesh->DrawSubset(g);
        }
    }
    RENDERER_EndMeshFiltering(filter);
    m_counters.primitives += mesh->GetNumFaces();
}

void CD3DRenderer::SetBonePalette(const MeshContainer* container, uint32_t combination)
{
    // Palette entry j is bone j's offset matrix times that bone's current matrix, or times
    // identity when the container holds no bone matrix pointers.
    const GfxBoneCombination& bones = container->boneCombinations->GetCombinations()[combination];
    const uint32_t boneCount = container->skinInfo->GetNumBones();
    std::lock_guard<std::mutex> lock(m_meshDraw.boneMutex);
    std::vector<GfxMatrix>& palette = m_meshDraw.boneMatrices;
    // The palette only grows, so it fits the largest container seen since the last free.
    if (palette.size() < container->paletteSize)
        palette.resize(container->paletteSize);
    for (uint32_t entry = 0; entry < container->paletteSize; ++entry) {
        const uint32_t bone = bones.boneId[entry];
        // An unused entry, or a bone past the skin's count, keeps whatever the palette held
        // before.
        if (bone == GFX_NO_BONE || bone >= boneCount)
            continue;
        GFX_MatrixMultiply(&palette[entry], &container->boneOffsetMatrices[bone],
                           container->boneMatrixPointers ? container->boneMatrixPointers[bone]
                                                         : MESH_GetIdentityMatrix());
    }
    GFX_EffectSetMatrixArray(m_effect, "matWorldArray", palette.data(), container->paletteSize);
    // The shader receives influences minus one: four influences give 3.
    GFX_EffectSetInt(m_effect, "g_iCurNumBones", int32_t(container->maxVertexInfluences) - 1);
    GFX_EffectCommitChanges(m_effect);
}

uint32_t D3DRENDERER_HistorySlot(uint32_t counter, uint32_t ticksBack)
{
    // Signed arithmetic keeps a negative difference from wrapping: counter 2, ticksBack 5 gives
    // -3, moved up by PLAYER_HISTORY_TICKS to 27 when that is 30.
    const int64_t slot = (int64_t(counter) - int64_t(ticksBack)) % int64_t(PLAYER_HISTORY_TICKS);
    return uint32_t(slot < 0 ? slot + PLAYER_HISTORY_TICKS : slot);
}

void CD3DRenderer::GetWeaponSwayMatrix(const CMeshWeaponObject* weapon, GfxMatrix* out) const
{
    GFX_MatrixIdentity(out);
    const CPlayer* owner = dynamic_cast<const CPlayer*>(weapon->owner);
    if (!owner)
        return;
    // The cosine of the third angle scales the shift along x and every rotation.
    const float c = ANGLE_Cos(owner->angles[2]);
    GfxVector3 moved{0, 0, 0}, turned{0, 0, 0};
    for (int32_t k = int32_t(PLAYER_HISTORY_TICKS); k >= 0; --k) {
        // Each history slot is weighted by a Gaussian of its age k with width 8.
        const float w = ANGLE_GaussianWeight(k, 8.0f);
        const uint32_t slot = D3DRENDERER_HistorySlot(owner->tickCounter, uint32_t(k));
        const int32_t* move = owner->moveHistory[slot];
        const int32_t* turn = owner->turnHistory[slot];
        moved = moved + GfxVector3{float(move[0]), float(move[1]), float(move[2])} * (w / 524288.0f);
        turned = turned + GfxVector3{float(turn[0]), float(turn[1]), float(turn[2])} * (w / 33554432.0f);
    }
    const float t = weapon->lagPositionOffset, r = weapon->lagAngleOffset;
    constexpr float degrees = 3.14159265358979f / 180.0f;
    GfxMatrix shift, aboutX, aboutY, aboutZ;
    GFX_MatrixTranslation(&shift, 2 * moved.x * c * t, 2 * moved.y * t, 2 * moved.z * t);
    GFX_MatrixRotationX(&aboutX, -(2 * turned.y * c * r) * degrees);
    GFX_MatrixRotationY(&aboutY, 2 * turned.x * c * r * degrees);
    GFX_MatrixRotationZ(&aboutZ, 2 * turned.z * c * r * degrees);
    GfxMatrix turn;
    // The rotation is about Z, then X, then Y.
    GFX_MatrixMultiply(&turn, &aboutZ, &aboutX);
    GFX_MatrixMultiply(&turn, &turn, &aboutY);
    const MeshFrame* pivot = static_cast<const MeshFrame*>(GFX_FrameFind(weapon->frameCopy, weapon->pivotBone));
    // With the pivot bone found, the rotation is carried to it: move the pivot to the origin,
    // rotate, move back; without it, the weapon turns about its own origin.
    if (pivot) {
        const GfxMatrix& at = pivot->combinedMatrix;
        GfxMatrix to, back;
        GFX_MatrixTranslation(&to, -at.m[3][0], -at.m[3][1], -at.m[3][2]);
        GFX_MatrixTranslation(&back, at.m[3][0], at.m[3][1], at.m[3][2]);
        GFX_MatrixMultiply(&turn, &to, &turn);
        GFX_MatrixMultiply(&turn, &turn, &back);
    }
    // The sway turns first and then shifts by the accumulated movement.
    GFX_MatrixMultiply(out, &turn, &shift);
}

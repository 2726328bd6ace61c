// Mesh objects: the draw of a mesh map object (tint, lighting, technique,
// outline pass and draw pass), the walk over its frame tree, and the two
// container draws every mesh draw ends in, plain and skinned.
#include "renderer/d3d_mesh.h"
#include "renderer/d3d_renderer.h"

#include "core/game.h"
#include "core/texture.h"
#include "game/play/mesh_map_object.h"
#include "gfx/adapter.h"
#include "gfx/effect.h"
#include "gfx/skin_info.h"

#include <algorithm>

// Whether a material of the frame is drawn in the mode: shown, and muzzle
// marked for mode 1, unmarked for mode 2. A frame whose arrays were never
// made shows every material as unmarked.
static bool renderer_MaterialShown(const MeshFrame* frame, uint32_t material, uint32_t mode)
{
    // The flag arrays are read only when materialEnabled exists and the index is below
    // materialSlots; otherwise the material counts as enabled and unmarked.
    const bool arrays = frame->materialEnabled && material < frame->materialSlots;
    if (arrays && !frame->materialEnabled[material])
        return false;
    const bool muzzle = arrays && frame->muzzleFlags && frame->muzzleFlags[material];
    // MESHDRAW_ALL passes every shown material; any other mode must agree with the muzzle mark, so
    // MESHDRAW_MUZZLE draws only marked materials and other modes only unmarked ones.
    return mode == MESHDRAW_ALL || (mode == MESHDRAW_MUZZLE) == muzzle;
}

uint32_t RENDERER_BeginMeshFiltering()
{
    // The filter is returned even when it is left unchanged, because RENDERER_EndMeshFiltering
    // always writes it back.
    const uint32_t filter = GFX_GetSamplerState(0, GFX_SAMP_MINFILTER);
    if (filter == GFX_FILTER_ANISOTROPIC && GFX_IsSoftwareRasteriser())
        GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_FILTER_LINEAR);
    return filter;
}

void RENDERER_EndMeshFiltering(uint32_t filter)
{
    // Writes back exactly what the matching Begin call returned, so a Begin/End pair leaves stage
    // 0 as it found it.
    GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, filter);
}

bool CD3DRenderer::BindMaterialTextures(MeshFrame* frame, uint32_t material, const TextureList* replaced,
                                        const TextureList* replacements, bool bloomOnly)
{
    // The slot's address is kept, not just its texture, so the bloom list can record where the
    // material's texture lives; without a textures array, or past materialSlots, there is no slot
    // and stage 0 gets no texture.
    TextureRecord** slot =
        frame->textures && material < frame->materialSlots ? &frame->textures[material] : nullptr;
    const TextureRecord* texture = slot ? *slot : nullptr;
    // The texture's position in the replaced list picks the texture at the same position in
    // replacements; a texture not in the list, or found at index 2 when replacements has only 2
    // entries, is kept.
    if (texture && replaced && replacements) {
        const auto found = std::find(replaced->begin(), replaced->end(), texture);
        const size_t index = size_t(found - replaced->begin());
        if (found != replaced->end() && index < replacements->size())
            texture = (*replacements)[index];
    }
    // extras[0] serves as the material's bloom texture and goes to stage 2.
    const TextureRecord* bloom = texture ? texture->extras[0] : nullptr;
    // Returning false makes both callers skip DrawSubset, so a bloom-only draw leaves out every
    // material without a bloom texture.
    if (bloomOnly && !bloom)
        return false;
    // A record whose GfxTexture is not loaded binds the fallback instead.
    const auto stageTexture = [](const TextureRecord* record, GfxTexture* fallback) {
        return record && record->texture ? record->texture : fallback;
    };
    GFX_SetTexture(0, stageTexture(texture, nullptr));
    GFX_SetTexture(2, stageTexture(bloom, nullptr));
    // Extra n goes to stage 2 + n, so extra 3 lands on stage 5; extras 1 and 2 fall back to no
    // texture, later extras to m_nullTexture.
    for (uint32_t extra = 1; extra < TEXTURE_NUM_EXTRAS; ++extra)
        GFX_SetTexture(2 + extra, stageTexture(texture ? texture->extras[extra] : nullptr,
                                               extra < 3 ? nullptr : m_nullTexture));
    // Ordinary draws collect the slots of bloom materials; each pass adds them again, and
    // RenderMeshMapObject clears the list after its effect ends.
    if (!bloomOnly && bloom && slot)
        m_meshDraw.bloomMaterials.push_back(slot);
    return true;
}

void CD3DRenderer::SetMeshWorldMatrices(MeshContainer* container, MeshFrame* frame, const TextureList* replaced,
                                        const TextureList* replacements, bool bloomOnly, uint32_t mode)
{
    GfxMesh* mesh = container->meshData.mesh;
    // Without a mesh or an effect nothing is drawn and no primitives are counted.
    if (!mesh || !m_effect)
        return;
    const GfxMatrix& combined = frame->combinedMatrix;
    GFX_SetTransform(GFX_TS_WORLD, &combined);
    GfxMatrix view, projection, worldViewProjection, inverse, rotation;
    GFX_GetTransform(GFX_TS_VIEW, &view);
    GFX_GetTransform(GFX_TS_PROJECTION, &projection);
    // World times view times projection, read back from the device after the world transform is
    // set, gives the matrix the effect projects with.
    GFX_MatrixMultiply(&worldViewProjection, &combined, &view);
    GFX_MatrixMultiply(&worldViewProjection, &worldViewProjection, &projection);
    // The normals are transformed by the inverse transpose of the world matrix; a singular world
    // matrix falls back to identity.
    if (GFX_MatrixInverse(&inverse, nullptr, &combined))
        GFX_MatrixTranspose(&rotation, &inverse);
    else
        GFX_MatrixIdentity(&rotation);
    GFX_EffectSetMatrix(m_effect, "matWorldViewProjection", &worldViewProjection);
    GFX_EffectSetMatrix(m_effect, "matWorld", &combined);
    GFX_EffectSetMatrix(m_effect, "matWorldRotation", &rotation);
    // One commit for the shared matrices, then one per material after its diffuse colour, so each
    // DrawSubset sees its own material.
    GFX_EffectCommitChanges(m_effect);
    const uint32_t filter = RENDERER_BeginMeshFiltering();
    for (uint32_t material = 0; material < container->numMaterials; ++material) {
        if (!renderer_MaterialShown(frame, material, mode))
            continue;
        const GfxMaterial& colour = container->materials[material].material;
        GFX_SetMaterial(&colour);
        GFX_EffectSetVector(m_effect, "g_v4dMaterialDiffuse", &colour.diffuse);
        GFX_EffectCommitChanges(m_effect);
        if (!BindMaterialTextures(frame, material, replaced, replacements, bloomOnly))
            continue;
        // A plain mesh's subsets are numbered by material, so subset i draws material i.
        mesh->DrawSubset(material);
    }
    RENDERER_EndMeshFiltering(filter);
    // Every face of the mesh is counted, even when materials were hidden or skipped.
    m_counters.primitives += mesh->GetNumFaces();
}

void CD3DRenderer::SetSkinnedMeshWorldMatrices(MeshContainer* container, MeshFrame* frame,
                                               const TextureList* replaced, const TextureList* replacements,
                                               bool bloomOnly, uint32_t mode)
{
    GfxMesh* mesh = container->meshData.mesh;
    // The bone combination table is required because a skinned mesh's subsets are numbered by
    // group, not by material.
    if (!mesh || !m_effect || !container->boneCombinations)
        return;
    const GfxBoneCombination* combinations = container->boneCombinations->GetCombinations();
    const uint32_t filter = RENDERER_BeginMeshFiltering();
    for (uint32_t g = 0; g < container->numBoneCombinations; ++g) {
        // Each group names its material in attribId; visibility and textures follow that material,
        // while the draw uses the group index, and several groups may share one material.
        const uint32_t material = combinations[g].attribId;
        if (!renderer_MaterialShown(frame, material, mode))
            continue;
        if (!BindMaterialTextures(frame, material, replaced, replacements, bloomOnly))
            continue;
        // Each group has its own bones, so the palette is loaded just before that group's subset
        // is drawn.
        SetBonePalette(container, g);
        mesh->DrawSubset(g);
    }
    RENDERER_EndMeshFiltering(filter);
    m_counters.primitives += mesh->GetNumFaces();
}

void CD3DRenderer::RenderFrameHierarchy(MeshFrame* frame, const TextureList* replaced,
                                        const TextureList* replacements, bool bloomOnly, uint32_t mode)
{
    // Depth-first walk: siblings in the loop, children by recursion, so the argument's siblings
    // are drawn too; a container with skin info takes the skinned draw.
    for (; frame; frame = static_cast<MeshFrame*>(frame->sibling)) {
        for (GfxMeshContainer* c = frame->meshContainer; c; c = c->nextMeshContainer) {
            MeshContainer* container = static_cast<MeshContainer*>(c);
            if (container->skinInfo)
                SetSkinnedMeshWorldMatrices(container, frame, replaced, replacements, bloomOnly, mode);
            else
                SetMeshWorldMatrices(container, frame, replaced, replacements, bloomOnly, mode);
        }
        RenderFrameHierarchy(static_cast<MeshFrame*>(frame->firstChild), replaced, replacements, bloomOnly, mode);
    }
}

// The tint of a thing, first rule that applies: none for the dead, orange
// for the damage blink, a red blink of 6 ticks a second below critical
// health, yellow-green for the second counter.
static GfxVector4 renderer_ThingTint(const CMeshMapObject* object)
{
    if (object->health < 1)
        return {1, 1, 1, 1};
    if (object->countdownA)
        return {1, 0.5f, 0, 1};
    // Red only while the tick modulo 60 is 0 to 5: tick 125 gives 5 and turns red, tick 126 gives
    // 6 and falls through.
    if (object->health < object->criticalHealth && GAME_GetTicks() % 60 <= 5)
        return {1, 0, 0, 1};
    if (object->countdownB)
        return {0.6f, 1, 0, 1};
    return {1, 1, 1, 1};
}

bool CD3DRenderer::SetPowerupTechnique(const char* name, bool skinned)
{
    // False sends the caller back to the thing's own technique.
    if (!name || !name[0] || !m_effect)
        return false;
    // A skinned mesh tries the name with "_Skinned" appended first, and the plain name only when
    // the effect lacks that.
    if (skinned && GFX_EffectSetTechnique(m_effect, (std::string(name) + "_Skinned").c_str()))
        return true;
    return GFX_EffectSetTechnique(m_effect, name);
}

void CD3DRenderer::RenderMeshMapObject(CMapObject* object)
{
    CMeshMapObject* thing = MESHMAPOBJECT_Get(object);
    if (!thing || !m_effect)
        return;
    GfxViewport viewport{};
    const bool fixZFighting = thing->flags2 & MAPOBJECT2_FIXZFIGHTING;
    // Each flagged draw pulls maxZ in by one more step: the first by 1/2097152, the third by
    // 3/2097152, so later flagged objects win depth ties; the viewport is put back at the end.
    if (fixZFighting) {
        GFX_GetViewport(&viewport);
        GfxViewport nearer = viewport;
        nearer.maxZ -= float(++m_meshDraw.zFighting) / 2097152.0f;
        GFX_SetViewport(&nearer);
    }
    const GfxVector4 tint = renderer_ThingTint(thing);
    GFX_EffectSetVector(m_effect, "g_v4dThingColorBlend", &tint);
    // Alpha 0..255 maps to 0..1; 128 gives about 0.502.
    GFX_EffectSetFloat(m_effect, "g_fFaceAlpha", float(thing->alpha) / 255.0f);
    GFX_EffectSetFloatArray(m_effect, "g_v4dLightDirection", thing->lightDirection, 4);
    GFX_EffectSetFloatArray(m_effect, "g_v4dLightColor", thing->lightColor, 4);
    GFX_EffectSetFloat(m_effect, "g_fOutlineThickness", thing->outlineThickness);
    // The fourth value stays what the face light passes left.
    float light[4] = {0, 0, 0, 0};
    // Reading the array first keeps its fourth value; only the position is then overwritten.
    GFX_EffectGetFloatArray(m_effect, "g_v4dLightPositionIntensity", light, 4);
    // The light sits two radii toward negative x and height plus radius above the object,
    // converted from 16.16; 64-bit sums keep the offsets from overflowing. Position x 655360
    // (10.0) with radius 65536 (1.0) gives 8.0.
    light[0] = float(int64_t(thing->position.x) - 2 * int64_t(thing->radius)) / 65536.0f;
    light[1] = float(int64_t(thing->position.y) + thing->GetHeight() + thing->radius) / 65536.0f;
    light[2] = float(thing->position.z) / 65536.0f;
    GFX_EffectSetFloatArray(m_effect, "g_v4dLightPositionIntensity", light, 4);

    // Priority: infrared, then a custom technique, then no dynamic lighting, then skinned, else
    // cel-shaded.
    const char* technique = "Thing_CelShaded";
    if (m_meshDraw.infrared)
        technique = "Thing_Infrared";
    else if (thing->customShaderTechnique[0])
        technique = thing->customShaderTechnique;
    else if (thing->flags2 & MAPOBJECT2_NODYNAMICLIGHTING)
        technique = "Thing_NoShading";
    else if (thing->mesh && thing->mesh->skinned)
        technique = "Thing_Main_Skinned";
    // With the flag set and a mesh object as parent, the parent's texture lists drive the
    // replacements.
    const CMeshMapObject* overrides = thing;
    if (thing->flags2 & MAPOBJECT2_USESOURCETEXTUREOVERRIDES)
        if (const CMeshMapObject* source = MESHMAPOBJECT_Get(thing->parent))
            overrides = source;

    // A power-up's look, while it runs, stands in for the thing's own.
    const bool powerup = !m_meshDraw.infrared && thing->frameCopy &&
                         SetPowerupTechnique(m_meshDraw.thingTechnique, thing->mesh && thing->mesh->skinned);
    // Nothing is drawn without a frame copy or when the effect lacks the chosen technique.
    if (thing->frameCopy && (powerup || GFX_EffectSetTechnique(m_effect, technique))) {
        // The animation is brought up to date first so the combined matrices match the current
        // pose.
        if (thing->animationAdvanced)
            thing->UpdateAnimation();
        const bool translucent = thing->alpha != 255;
        // A translucent thing writes no depth so what lies behind it still draws; depth writes are
        // then set back on.
        if (translucent)
            GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 0);
        uint32_t passes = 0;
        GFX_EffectBegin(m_effect, &passes, GFX_FX_DONOTSAVESAMPLERSTATE);
        for (uint32_t pass = 0; pass < passes; ++pass) {
            // Pass 0 is left out for things flagged with no cel outline.
            if (pass == 0 && (thing->flags2 & MAPOBJECT2_NOCELOUTLINE))
                continue;
            GFX_EffectBeginPass(m_effect, pass);
            RenderFrameHierarchy(thing->frameCopy, &overrides->firstNameTextures, &overrides->secondNameTextures,
                                 false, MESHDRAW_PLAIN);
            // Pass 0 draws only unmarked materials; later passes also draw the muzzle-marked ones,
            // so those never get the pass 0 draw.
            if (pass > 0)
                RenderFrameHierarchy(thing->frameCopy, &overrides->firstNameTextures,
                                     &overrides->secondNameTextures, false, MESHDRAW_MUZZLE);
            GFX_EffectEndPass(m_effect);
        }
        GFX_EffectEnd(m_effect);
        m_meshDraw.bloomMaterials.clear();
        if (translucent)
            GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 1);
    }
    if (fixZFighting)
        GFX_SetViewport(&viewport);
}

void CD3DRenderer::FreeMeshDrawState()
{
    // The lock is shared with SetBonePalette, which resizes the same vector; shrink_to_fit
    // releases its memory instead of only emptying it.
    std::lock_guard<std::mutex> lock(m_meshDraw.boneMutex);
    m_meshDraw.boneMatrices.clear();
    m_meshDraw.boneMatrices.shrink_to_fit();
    m_meshDraw.bloomMaterials.clear();
    m_meshDraw.weaponParticles.clear();
}

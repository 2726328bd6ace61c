// The map faces' drawing: one face with its textures (and its decals), the
// bloom-mapped face, the fog parameters, and the technique passes of the
// opaque scene, each walking its frame lists and picking the faces its
// technique is for.
#include "renderer/d3d_map_data.h"

#include "core/cvars.h"
#include "core/error.h"
#include "core/texture.h"
#include "gfx/buffers.h"
#include "gfx/effect.h"
#include "renderer/d3d_renderer.h"
#include "game/world/map.h"

#include <cstring>

// Null means no logging. The caller owns the vector and gets one record per face drawn, with
// decals marked separately.
static std::vector<FaceDrawRecord>* renderer_faceDrawLog;
// The technique of the effect cycle in progress, for the draw log.
static const char* renderer_technique = "";

void renderer_SetFaceDrawLog(std::vector<FaceDrawRecord>* log)
{
    renderer_faceDrawLog = log;
}

std::vector<FaceDrawRecord>* renderer_GetFaceDrawLog()
{
    return renderer_faceDrawLog;
}

bool CD3DRenderer::BeginTechnique(const char* technique, uint32_t* passes)
{
    *passes = 0;
    // passes is zeroed first, so a caller's pass loop runs no times when the technique is missing.
    // The name pointer is kept for the log until EndTechnique, so it must stay valid that long.
    if (!m_effect || !technique || !GFX_EffectSetTechnique(m_effect, technique))
        return false;
    renderer_technique = technique;
    // The effect does not save sampler states, so whatever the passes set stays bound afterwards.
    GFX_EffectBegin(m_effect, passes, GFX_FX_DONOTSAVESAMPLERSTATE);
    return true;
}

void CD3DRenderer::EndTechnique()
{
    // Pairs with a BeginTechnique that returned true.
    GFX_EffectEnd(m_effect);
    renderer_technique = "";
}

void CD3DRenderer::SetWorldViewProjection(const GfxMatrix* world)
{
    if (!m_effect)
        return;
    GfxMatrix matrix;
    // Row-vector order world × view × projection, where a null world stands for m_world. The
    // commit also sends any effect values set since the last commit.
    GFX_MatrixMultiply(&matrix, world ? world : &m_world, &renderer_GetFrameView().viewMatrix);
    GFX_MatrixMultiply(&matrix, &matrix, &m_projection);
    GFX_EffectSetMatrix(m_effect, "matWorldViewProjection", &matrix);
    GFX_EffectSetMatrix(m_effect, "matWorld", world ? world : &m_world);
    GFX_EffectCommitChanges(m_effect);
}

GfxMatrix CD3DRenderer::TagGroupTransform(uint32_t group) const
{
    GfxMatrix matrix;
    const FaceTagGroup* record = MAP_GetFaceTagGroup(group);
    if (record)
        memcpy(matrix.m, record->transform, sizeof(matrix.m));
    if (!record || GFX_MatrixIsIdentity(&matrix) || matrix.m[3][3] == 0.0f)
        GFX_MatrixIdentity(&matrix);
    return matrix;
}

void CD3DRenderer::DrawFace(uint32_t face, const char* function)
{
    const RenderMapData& map = renderer_GetMapData();
    const RenderFaceRecord& record = map.faces[face];
    // A face of fewer than three vertices has no triangle to draw.
    if (record.vertexCount < 3)
        return;
    // Draws a fan from the face's first index in the shared map buffer, with the whole buffer
    // given as the vertex range. Four vertices make two triangles.
    if (!GFX_DrawIndexedPrimitive(GFX_PT_TRIANGLEFAN, 0, 0, uint32_t(map.vertices.size()), record.firstIndex,
                                  record.vertexCount - 2)) {
        // Reports under the caller's name passed in function. The triangle count and the log are
        // left untouched.
        ERROR_FatalError("%s: Failed to draw indexed primitive", function);
        return;
    }
    m_counters.triangles += record.vertexCount - 2;
    if (renderer_faceDrawLog)
        renderer_faceDrawLog->push_back({renderer_technique, face, false});
}

void CD3DRenderer::BindExtraTextures(const TextureRecord* texture)
{
    // Stages 3 and 4 take extras 1 and 2, or nothing. Stages 5 to 7 take extras 3 to 5, with
    // m_nullTexture where one is missing.
    GfxTexture* normal = texture && texture->extras[1] ? texture->extras[1]->texture : nullptr;
    GfxTexture* bump = texture && texture->extras[2] ? texture->extras[2]->texture : nullptr;
    GFX_SetTexture(3, normal);
    GFX_SetTexture(4, bump);
    GfxTexture* extras[3];
    for (int k = 0; k < 3; k++) {
        const TextureRecord* extra = texture ? texture->extras[3 + k] : nullptr;
        extras[k] = extra && extra->texture ? extra->texture : m_nullTexture;
        GFX_SetTexture(uint32_t(5 + k), extras[k]);
    }
    // Without either map the face shaders skip the relief (same result);
    // with one texture on the three extra stages (whose sampling no pass
    // changes) they read it once.
    if (m_effect) {
        // Both values are set before the single commit, which runs if either set reports success.
        const bool flat = GFX_EffectSetFloat(m_effect, "g_fFaceFlat", normal || bump ? 0.0f : 1.0f);
        const bool alike =
            GFX_EffectSetFloat(m_effect, "g_fFaceExtrasAlike",
                               extras[0] == extras[1] && extras[1] == extras[2] ? 1.0f : 0.0f);
        if (flat || alike)
            GFX_EffectCommitChanges(m_effect);
    }
}

void CD3DRenderer::RenderFace(uint32_t face, bool drawDecals)
{
    const RenderFaceRecord& record = renderer_GetMapData().faces[face];
    // Camera textures alternate by frame: odd frames bind index 0 and even frames bind index 1.
    if (record.cameraTexture[0])
        GFX_SetTexture(0, record.cameraTexture[(m_counters.frame & 1) ? 0 : 1]);
    else
        GFX_SetTexture(0, record.texture ? record.texture->texture : nullptr);
    BindExtraTextures(record.texture);
    DrawFace(face, "CD3DRenderer::RenderFace");
    // Decals come only after their face, and only with the cvar on and a stored strip.
    if (drawDecals && vid_decals.GetValue() && record.decalVertexCount) {
        DrawFaceDecals(face);
        if (renderer_faceDrawLog)
            renderer_faceDrawLog->push_back({renderer_technique, face, true});
    }
}

void CD3DRenderer::RenderBloomMappedFace(uint32_t face)
{
    const RenderFaceRecord& record = renderer_GetMapData().faces[face];
    const TextureRecord* texture = record.texture;
    GFX_SetTexture(0, texture ? texture->texture : nullptr);
    // Stage 2 gets extras 0; no decals are drawn on this path.
    GFX_SetTexture(2, texture && texture->extras[0] ? texture->extras[0]->texture : nullptr);
    BindExtraTextures(texture);
    DrawFace(face, "CD3DRenderer::RenderBloomMappedFace");
}

static void renderer_SetFog(GfxEffect* effect, uint32_t colour, float start, float end)
{
    // Bits 16-23 are red, 8-15 green and 0-7 blue. The top byte is ignored and alpha is always 1.
    // Example: 0x00FF8000 gives (1, 128/255, 0, 1).
    const GfxVector4 fog{float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                         float(colour & 0xFF) / 255.0f, 1.0f};
    const float range[2] = {start, end};
    GFX_EffectSetVector(effect, "g_v4dFogColor", &fog);
    GFX_EffectSetFloatArray(effect, "g_v2dEffectRange", range, 2);
    GFX_EffectCommitChanges(effect);
}

void CD3DRenderer::SetFaceFogParameters(uint32_t face)
{
    const MapFace* mapFace = MAP_GetFace(face);
    if (m_effect && mapFace)
        renderer_SetFog(m_effect, mapFace->fogColour, mapFace->fogStart, mapFace->fogEnd);
}

bool CD3DRenderer::SetMapFogParameters()
{
    const MapListEntry* entry = MAP_GetMapInfo();
    // False when the map has no info or fog is off. Otherwise true even without an effect, which
    // the caller checks on its own.
    if (!entry || !entry->info.fogEnabled)
        return false;
    if (m_effect)
        renderer_SetFog(m_effect, entry->info.fogColor, entry->info.fogStart, entry->info.fogEnd);
    return true;
}

// ---------------------------------------------------------------------------
// The technique passes.

static bool renderer_Rendered(uint32_t face)
{
    const MapFace* mapFace = MAP_GetFace(face);
    // An unknown face counts as not rendered.
    return mapFace && !(mapFace->flags & FACE_NOT_RENDERED);
}

static uint32_t renderer_Effects(uint32_t face)
{
    const MapFace* mapFace = MAP_GetFace(face);
    // An unknown face has no effect bits.
    return mapFace ? mapFace->shaderEffects : 0;
}

template <typename StaticFace, typename GroupFace, typename Draw>
void CD3DRenderer::RunFacePass(const char* technique, const std::vector<uint32_t>& staticFaces,
                               std::initializer_list<const std::vector<uint32_t>*> groupLists, StaticFace staticFace,
                               GroupFace groupFace, Draw draw)
{
    // Set once before the technique. The group lists then reset it per group through
    // TagGroupTransform.
    SetWorldViewProjection(nullptr);
    uint32_t passes;
    if (!BeginTechnique(technique, &passes))
        return;
    const std::vector<FaceTagRenderRecord>& groups = renderer_GetMapData().tagGroups;
    for (uint32_t pass = 0; pass < passes; pass++) {
        // Per pass: the static faces that staticFace accepts, then each group's faces that are
        // rendered and that groupFace accepts.
        GFX_EffectBeginPass(m_effect, pass);
        for (uint32_t face : staticFaces)
            if (staticFace(face))
                draw(face);
        for (const std::vector<uint32_t>* list : groupLists)
            for (uint32_t group : *list) {
                // Group indices past the map's tag groups are skipped.
                if (group >= groups.size())
                    continue;
                const GfxMatrix transform = TagGroupTransform(group);
                SetWorldViewProjection(&transform);
                for (uint32_t face : groups[group].faces)
                    if (renderer_Rendered(face) && groupFace(face))
                        draw(face);
            }
        GFX_EffectEndPass(m_effect);
    }
    EndTechnique();
}

void CD3DRenderer::RenderLightMapPass(const char* technique)
{
    const FrameLists& lists = renderer_GetFrameLists();
    // Lightmap only: stage 0 gets m_noTexture and faces go through DrawFace, so no face textures
    // and no decals are bound.
    GFX_SetTexture(0, m_noTexture);
    auto all = [](uint32_t) { return true; };
    RunFacePass(technique, lists.litFaces, {&lists.litTagGroups, &lists.gradientFogTagGroups}, all, all,
                [this](uint32_t face) { DrawFace(face, "CD3DRenderer::RenderFaceLean"); });
}

// Each opaque face once: the lean call's lightmap faces, then the late
// lightmap faces and every lit face. The technique's passes blend as they
// say over what the faces' own passes drew.
void CD3DRenderer::RenderPowerupMapPass(bool lean)
{
    const char* technique = renderer_GetFrameView().view.mapTechnique;
    if (!technique || !technique[0])
        return;
    const FrameLists& lists = renderer_GetFrameLists();
    auto all = [](uint32_t) { return true; };
    auto draw = [this](uint32_t face) { RenderFace(face, false); };
    RunFacePass(technique, lists.lightmapFaces, {&lists.lightmapTagGroups}, all, all, draw);
    if (!lean)
        RunFacePass(technique, lists.litFaces, {&lists.litTagGroups, &lists.gradientFogTagGroups}, all, all, draw);
}

void CD3DRenderer::RenderWaterPass()
{
    const FrameLists& lists = renderer_GetFrameLists();
    RunFacePass(
        "Face_WaterTexturing", lists.litFaces, {&lists.litTagGroups},
        [](uint32_t face) {
            const uint32_t effects = renderer_Effects(face);
            return (effects & FACEEFFECT_WATER_BIT) && !(effects & FACEEFFECT_BLUR_BIT);
        },
        [](uint32_t face) { return (renderer_Effects(face) & FACEEFFECT_WATER_BIT) != 0; },
        [this](uint32_t face) { RenderFace(face, false); });
}

void CD3DRenderer::RenderScrollPass()
{
    const FrameLists& lists = renderer_GetFrameLists();
    // No static faces here. Scroll faces in the static list go through RenderRegularPass instead,
    // since its static filter ignores the scroll bit.
    static const std::vector<uint32_t> none;
    RunFacePass(
        "Face_ScrollTexturing", none, {&lists.litTagGroups}, [](uint32_t) { return false; },
        [](uint32_t face) { return (renderer_Effects(face) & FACEEFFECT_SCROLL_BIT) != 0; },
        [this](uint32_t face) {
            const MapFace* mapFace = MAP_GetFace(face);
            float scroll[2];
            // The face's first two effect values are the scroll, committed before the face is
            // drawn.
            memcpy(scroll, mapFace->effectValues, sizeof(scroll));
            GFX_EffectSetFloatArray(m_effect, "g_v2dTextureScroll", scroll, 2);
            GFX_EffectCommitChanges(m_effect);
            RenderFace(face, false);
        });
}

void CD3DRenderer::RenderBlurPass()
{
    const FrameLists& lists = renderer_GetFrameLists();
    RunFacePass(
        "Face_BlurTexturing", lists.litFaces, {&lists.litTagGroups},
        [](uint32_t face) {
            const uint32_t effects = renderer_Effects(face);
            return (effects & FACEEFFECT_BLUR_BIT) && !(effects & FACEEFFECT_WATER_BIT);
        },
        [](uint32_t face) { return (renderer_Effects(face) & FACEEFFECT_BLUR_BIT) != 0; },
        [this](uint32_t face) {
            const MapFace* mapFace = MAP_GetFace(face);
            // Blur reuses the face's fog start and end as its effect range.
            const float range[2] = {mapFace->fogStart, mapFace->fogEnd};
            GFX_EffectSetFloatArray(m_effect, "g_v2dEffectRange", range, 2);
            GFX_EffectCommitChanges(m_effect);
            RenderFace(face, false);
        });
}

void CD3DRenderer::RenderRegularPass()
{
    const FrameLists& lists = renderer_GetFrameLists();
    RunFacePass(
        "Face_RegularTexturing", lists.litFaces, {&lists.litTagGroups},
        [](uint32_t face) { return !(renderer_Effects(face) & (FACEEFFECT_WATER_BIT | FACEEFFECT_BLUR_BIT)); },
        [](uint32_t face) {
            return !(renderer_Effects(face) & (FACEEFFECT_WATER_BIT | FACEEFFECT_BLUR_BIT | FACEEFFECT_SCROLL_BIT));
        },
        [this](uint32_t face) { RenderFace(face, true); });
}

const char* RENDERER_GradientFogTechnique(int32_t direction)
{
    // Any other direction gives nullptr, which RenderGradientFogPass treats as no fog.
    switch (direction) {
    case GRADIENTFOG_POSX:
        return "Face_GradientFog_PosX";
    case GRADIENTFOG_NEGX:
        return "Face_GradientFog_NegX";
    case GRADIENTFOG_POSY:
        return "Face_GradientFog_PosY";
    case GRADIENTFOG_NEGY:
        return "Face_GradientFog_NegY";
    case GRADIENTFOG_POSZ:
        return "Face_GradientFog_PosZ";
    case GRADIENTFOG_NEGZ:
        return "Face_GradientFog_NegZ";
    default:
        return nullptr;
    }
}

void CD3DRenderer::RenderGradientFogPass()
{
    const FrameLists& lists = renderer_GetFrameLists();
    const std::vector<FaceTagRenderRecord>& groups = renderer_GetMapData().tagGroups;
    for (uint32_t group : lists.gradientFogTagGroups) {
        if (group >= groups.size() || !m_effect)
            continue;
        const FaceTagRenderRecord& record = groups[group];
        // A direction other than the six has no technique: no fog, rather
        // than whichever technique ran before.
        const char* technique = RENDERER_GradientFogTechnique(record.gradientDirection);
        if (!technique)
            continue;
        const GfxMatrix transform = TagGroupTransform(group);
        // Unlike renderer_SetFog, the colour keeps the group's own alpha.
        const GfxVector4 colour{record.fogColour[0], record.fogColour[1], record.fogColour[2], record.fogColour[3]};
        GFX_EffectSetVector(m_effect, "g_v4dFogColor", &colour);
        GFX_EffectSetFloatArray(m_effect, "g_v2dEffectRange", record.fogRange, 2);
        // SetWorldViewProjection commits, so the colour and range set above go out with the group
        // transform.
        SetWorldViewProjection(&transform);
        uint32_t passes;
        if (!BeginTechnique(technique, &passes))
            continue;
        for (uint32_t pass = 0; pass < passes; pass++) {
            GFX_EffectBeginPass(m_effect, pass);
            // Every rendered face of the group is drawn once per pass, decals included.
            for (uint32_t face : record.faces)
                if (renderer_Rendered(face))
                    RenderFace(face, true);
            GFX_EffectEndPass(m_effect);
        }
        EndTechnique();
    }
}

// Map fog is none at all nearer than its start (it blends its colour at
// nought over the face), and a face's farthest point from the eye is one
// of its corners: a static face with every corner (and every corner of its
// decals) well short of the start would be drawn for no change.
static bool renderer_BeforeFog(uint32_t face, const float eye[3], float start)
{
    const MapFace* mapFace = MAP_GetFace(face);
    const RenderMapData& map = renderer_GetMapData();
    // Tagged faces, faces with no vertices and faces without a render record are never skipped.
    if (!mapFace || mapFace->tag || mapFace->vertexIndices.empty() || face >= map.faces.size())
        return false;
    // A margin of four units short of the start, so a start of 4 or less never skips a face.
    // Example: a start of 100 gives a reach of 96, so every corner must lie within 96 units of the
    // eye.
    const float reach = start - 4.0f;
    if (reach <= 0.0f)
        return false;
    auto near = [&](float x, float y, float z) {
        const float d[3] = {x - eye[0], y - eye[1], z - eye[2]};
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < reach * reach;
    };
    for (uint32_t index : mapFace->vertexIndices) {
        const MapVertex* vertex = MAP_GetVertex(index);
        // Map vertices are 16.16 and are converted. The decal vertices below are already floats in
        // world units and are compared as they are.
        if (!vertex || !near(float(vertex->x) / 65536.0f, float(vertex->y) / 65536.0f, float(vertex->z) / 65536.0f))
            return false;
    }
    const RenderFaceRecord& record = map.faces[face];
    for (uint32_t i = 0; i < record.decalVertexCount; i++)
        if (!near(record.decalVertices[i].x, record.decalVertices[i].y, record.decalVertices[i].z))
            return false;
    return true;
}

void CD3DRenderer::RenderFogPass()
{
    const FrameLists& lists = renderer_GetFrameLists();
    // First part: each face with its own fog gets its own colour and range before it is drawn.
    if (!lists.fogFaces.empty() && m_effect) {
        SetWorldViewProjection(nullptr);
        uint32_t passes;
        if (BeginTechnique("Face_Fog", &passes)) {
            for (uint32_t pass = 0; pass < passes; pass++) {
                GFX_EffectBeginPass(m_effect, pass);
                for (uint32_t face : lists.fogFaces) {
                    SetFaceFogParameters(face);
                    RenderFace(face, true);
                }
                GFX_EffectEndPass(m_effect);
            }
            EndTechnique();
        }
    }
    // Map fog reaches every opaque static face of the frame, the faces the
    // first call drew too: they wait in the frame's fogged list.
    if (!SetMapFogParameters() || !m_effect)
        return;
    SetWorldViewProjection(nullptr);
    uint32_t passes;
    if (!BeginTechnique("Face_Fog", &passes))
        return;
    const MapListEntry* entry = MAP_GetMapInfo();
    // Without map info the start is 0, so renderer_BeforeFog skips nothing.
    const float fogStart = entry ? entry->info.fogStart : 0.0f;
    const float* eye = renderer_GetFrameView().eye;
    for (uint32_t pass = 0; pass < passes; pass++) {
        GFX_EffectBeginPass(m_effect, pass);
        for (const std::vector<uint32_t>* list : {&lists.earlyLightmapFaces, &lists.lightmapFaces, &lists.litFaces})
            for (uint32_t face : *list)
                if (!(renderer_Effects(face) & FACEEFFECT_FOG_BIT) && !renderer_BeforeFog(face, eye, fogStart))
                    RenderFace(face, true);
        GFX_EffectEndPass(m_effect);
    }
    EndTechnique();
}

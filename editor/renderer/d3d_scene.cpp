// The 3D view's frame: things, opaque faces, lights with their cube
// shadows, and the translucent faces back to front; the drawing of one face
// and of one thing.
#include "core/angle.h"
#include "core/error.h"
#include "core/shader.h"
#include "core/text.h"
#include "editor/renderer/d3d_renderer.h"
#include "editor/renderer/editor_shaders.h"
#include "editor/renderer/light_reach.h"
#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/map.h"
#include "editor/model/map_object.h"
#include "editor/model/mesh_list.h"
#include "editor/model/object_type.h"
#include "editor/model/sheet_state.h"
#include "editor/model/texture_catalogue.h"
#include "gfx/device.h"
#include "gfx/effect.h"
#include "gfx/mesh.h"
#include "gfx/profile.h"
#include "gfx/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace editor {

// Highlighted things blend with orange (1, 0.5, 0), the same colour RENDERER_HighlightColor gives
// for any mode it does not list.
static const GfxVector4 renderer_HIGHLIGHTED_THING = {1.0f, 0.5f, 0.0f, 1.0f};
// Selected things and the selected faces of the lit view blend with pure red.
static const GfxVector4 renderer_SELECTED = {1.0f, 0.0f, 0.0f, 1.0f};
// White blend leaves a thing's own colours unchanged; it is the fallback in SetThingParameters.
static const GfxVector4 renderer_WHITE = {1.0f, 1.0f, 1.0f, 1.0f};

// The light vectors keep their values from light to light and frame to frame.
static GfxVector4 renderer_lightPositionIntensity, renderer_lightAttenuation, renderer_lightColorRadius,
    renderer_lightDirectionFadeOutType, renderer_lightTypePhiTheta;

// Orders by the pair's float only, largest first, so (7, 9.0) sorts before (3, 4.0); equal
// distances compare false both ways, which keeps this a valid strict weak order for std::sort and
// std::stable_sort.
bool RENDERER_SortPairFarthestFirst(const std::pair<uint32_t, float>& a, const std::pair<uint32_t, float>& b)
{
    return a.second > b.second;
}

// Each listed edit mode gets its own colour; any other mode, unknown values included, falls to
// orange.
GfxVector4 RENDERER_HighlightColor(int mode)
{
    switch (mode) {
    case EDITMODE_VERTICES:
        return {0.5f, 1.0f, 0.0f, 1.0f};
    case EDITMODE_LINES:
        return {1.0f, 1.0f, 0.0f, 1.0f};
    case EDITMODE_ZONES:
        return {0.0f, 1.0f, 1.0f, 1.0f};
    case EDITMODE_GROUPS:
        return {1.0f, 0.0f, 1.0f, 1.0f};
    default:
        return {1.0f, 0.5f, 0.0f, 1.0f};
    }
}

// Looked up on each call: null when the mesh list has no "cube.x" or when that entry has no
// renderer mesh, so callers can test one pointer for both cases.
static const EditorMesh* renderer_Cube()
{
    const EditorMesh* cube = MESH_FindMesh("cube.x");
    return cube && cube->rendererMesh ? cube : nullptr;
}

// ---------------------------------------------------------------------------
// Faces.

const FaceDrawInfo* CD3DRenderer::GetFaceInfo(uint32_t face) const
{
    // Out-of-range slots, such as faces added since the buffer was last filled, give null rather
    // than reading past m_faceInfo.
    return face < m_faceInfo.size() ? &m_faceInfo[face] : nullptr;
}

// A fan of count vertices makes count - 2 triangles, so 5 vertices draw 3; callers must check
// count >= 3 first, since a smaller count would underflow the unsigned triangle count. A failed
// draw is fatal, not skipped.
void CD3DRenderer::DrawFaceFan(uint32_t first, uint32_t count, const char* function)
{
    if (!GFX_DrawPrimitive(GFX_PT_TRIANGLEFAN, first, count - 2))
        ERROR_FatalError("%s: Failed to draw primitive", function);
}

// Draws the face's fan with whatever texture and effect state is already bound; the shadow,
// ambient, marked and light passes use this form.
void CD3DRenderer::RenderFaceLean(uint32_t face)
{
    // A face that is not in the buffer (added since its last fill) waits
    // for the next fill.
    const FaceDrawInfo* info = GetFaceInfo(face);
    if (info && info->count >= 3)
        DrawFaceFan(info->first, info->count, "CD3DRenderer::RenderFaceLean");
}

// Stage 0 texture for a face: the face's own catalogue entry, replaced by the sheet's texture
// under the conditions below, with m_noTexture when neither yields a texture.
GfxTexture* CD3DRenderer::FaceTexture(uint32_t slot, const EditorFace& face)
{
    const TextureEntry* entry = face.texture;
    // The open face sheet's texture shows at once on the faces it edits.
    AppearanceValues values;
    // All four must hold: a window of kind 1 exists, the face is highlighted or selected, a face
    // sheet is open, and its texture value is set; otherwise the face's own entry stands.
    if (GetWindow(1) && (MAP_IsFaceHighlighted(slot) || MAP_IsFaceSelected(slot)) && RENDERER_FaceSheetAppearance(values) &&
        values.texture.set) {
        // The sheet's value goes through a 32-char buffer before the catalogue lookup; a name the
        // catalogue lacks gives a null entry and so m_noTexture.
        char name[32];
        TEXT_Copy(name, values.texture.value);
        entry = TEXTURE_FindTexture(name);
    }
    // An entry whose picture could not be made shows as a missing one.
    GfxTexture* texture = entry ? static_cast<GfxTexture*>(entry->rendererTexture) : nullptr;
    return texture ? texture : m_noTexture;
}

// Binds the face texture and draws the front fan; with back faces shown and a back fan stored,
// draws the reversed fan again with m_backTexture, which leaves m_backTexture bound at stage 0
// afterwards.
void CD3DRenderer::RenderFace(uint32_t slot)
{
    const FaceDrawInfo* info = GetFaceInfo(slot);
    const EditorFace* face = MAP_GetFace(slot);
    if (!info || info->count < 3 || !face)
        return;
    GFX_SetTexture(0, FaceTexture(slot, *face));
    DrawFaceFan(info->first, info->count, "CD3DRenderer::RenderFace");
    if (SETTINGS_GetDisplayBackFaces() && info->hasBack) {
        GFX_SetTexture(0, m_backTexture);
        DrawFaceFan(info->backFirst, info->count, "CD3DRenderer::RenderFace");
    }
}

// ---------------------------------------------------------------------------
// Things.

void CD3DRenderer::SetThingParameters(const GfxMatrix& world, const CMapObject* object, bool meshThing)
{
    // Sets the fixed-function world transform as well as the effect's combined matrix, so both
    // pipelines see the same placement.
    GFX_SetTransform(GFX_TS_WORLD, &world);
    GfxMatrix worldView, worldViewProjection;
    // Row-vector order world × view × projection, matching how RenderScene combines view and
    // projection.
    GFX_MatrixMultiply(&worldView, &world, &m_view);
    GFX_MatrixMultiply(&worldViewProjection, &worldView, &m_projection);
    GFX_EffectSetMatrix(m_effect, "matWorldViewProjection", &worldViewProjection);
    // Priority: highlighted beats selected, which beats the type colour, which beats white; mesh
    // things never take the type colour.
    GfxVector4 blend = renderer_WHITE;
    if (MAP_IsHighlightedThing(object)) {
        blend = renderer_HIGHLIGHTED_THING;
    } else if (object->selected) {
        blend = renderer_SELECTED;
    } else if (!meshThing && object->type) {
        const uint32_t color = object->type->color;
        blend = {float(color >> 16 & 0xFF) / 255.0f, float(color >> 8 & 0xFF) / 255.0f, float(color & 0xFF) / 255.0f,
                 1.0f};
    }
    GFX_EffectSetVector(m_effect, "g_v4dThingColorBlend", &blend);
    // Commit is required because this runs inside an effect pass, where changed parameters are not
    // sent to the device until committed.
    GFX_EffectCommitChanges(m_effect);
}

// Each subset with its material and texture: a mesh texture the thing's
// type replaces shows its replacement; none shows the no-texture texture.
void CD3DRenderer::DrawMeshSubsets(const EditorMesh* mesh, const CMeshMapObject* object, const char* function)
{
    GfxMesh* renderMesh = mesh->rendererMesh;
    u32 count = 0;
    // Two-call pattern: the first call with null only reports the range count, the second fills
    // the sized table.
    renderMesh->GetAttributeTable(nullptr, &count);
    std::vector<GfxAttributeRange> table(count);
    renderMesh->GetAttributeTable(table.data(), &count);
    for (const GfxAttributeRange& range : table) {
        const u32 id = range.attribId;
        // A material id with no texture slot, or a null slot, draws with m_noTexture.
        const TextureEntry* entry = id < mesh->materialTextures.size() ? mesh->materialTextures[id] : nullptr;
        if (object && entry) {
            // Only pairs up to the shorter of the two lists are checked, and the first matching
            // replacee wins.
            for (size_t i = 0; i < object->replaceeTextures.size() && i < object->replacementTextures.size(); ++i)
                if (object->replaceeTextures[i] == entry) {
                    entry = object->replacementTextures[i];
                    break;
                }
        }
        GfxTexture* texture = entry ? static_cast<GfxTexture*>(entry->rendererTexture) : nullptr;
        if (id < mesh->materials.size()) {
            GfxMaterial material{};
            // The mesh material's bytes fill the front of a zeroed GfxMaterial; any further fields
            // stay zero. Subsets whose id has no material keep the previously set material.
            memcpy(&material, &mesh->materials[id], sizeof(EditorMeshMaterial));
            GFX_SetMaterial(&material);
        }
        GFX_SetTexture(0, texture ? texture : m_noTexture);
        if (renderMesh->DrawSubset(id) != GFX_OK)
            ERROR_FatalError("%s: Failed to draw primitive", function);
    }
}

// Things without a mesh of their own: the shared cube at the thing's position, unrotated and
// unscaled, every subset textured with m_missingTexture.
void CD3DRenderer::RenderMapObject(CMapObject* object)
{
    const EditorMesh* cube = renderer_Cube();
    // Nothing draws when the cube is missing or no effect is current, since SetThingParameters
    // writes into m_effect.
    if (!object || !cube || !m_effect)
        return;
    const float angles[3] = {}, scale[3] = {1.0f, 1.0f, 1.0f};
    GfxMatrix world;
    BuildWorldMatrix(&world, angles, scale, object->position);
    SetThingParameters(world, object, false);
    GfxMesh* mesh = cube->rendererMesh;
    u32 count = 0;
    mesh->GetAttributeTable(nullptr, &count);
    std::vector<GfxAttributeRange> table(count);
    mesh->GetAttributeTable(table.data(), &count);
    for (const GfxAttributeRange& range : table) {
        if (range.attribId < cube->materials.size()) {
            GfxMaterial material{};
            memcpy(&material, &cube->materials[range.attribId], sizeof(EditorMeshMaterial));
            GFX_SetMaterial(&material);
        }
        GFX_SetTexture(0, m_missingTexture);
        if (mesh->DrawSubset(range.attribId) != GFX_OK)
            ERROR_FatalError("%s: Failed to draw primitive", "CD3DRenderer::RenderMapObject");
    }
}

const EditorMesh* RENDERER_MeshThingMesh(const CMeshMapObject* object, float scale[3])
{
    // Scale is filled even when falling back to the cube; the fitted scale multiplies in only for
    // a thing's own mesh. Scale 2 with fitted 0.5 gives 1; the cube keeps 2.
    const bool own = object->meshRecord && object->meshRecord->rendererMesh;
    for (int axis = 0; axis < 3; ++axis) {
        scale[axis] = object->scale[axis];
        if (own && !(object->typeFlags & MAPOBJECT_TYPE_NOAUTOSCALE))
            scale[axis] *= object->fittedScale[axis];
    }
    // Returns null only when the thing has no usable mesh and the cube is also unavailable.
    return own ? object->meshRecord : renderer_Cube();
}

void CD3DRenderer::RenderMeshMapObject(CMeshMapObject* object)
{
    if (!object || !m_effect)
        return;
    float scale[3];
    const EditorMesh* mesh = RENDERER_MeshThingMesh(object, scale);
    if (!mesh)
        return;
    // Yaw is a 32-bit fraction of a turn: 0x40000000 gives 90 degrees. Only yaw is applied; the
    // other angles stay zero.
    const float angles[3] = {float(double(object->yaw) / 4294967296.0 * 360.0), 0.0f, 0.0f};
    GfxMatrix world;
    BuildWorldMatrix(&world, angles, scale, object->position);
    SetThingParameters(world, object, true);
    DrawMeshSubsets(mesh, object, "CD3DRenderer::RenderMeshMapObject");
}

void CD3DRenderer::SetSceneEffectParameters()
{
    // Post-increment: the first frame sends 0, and the counter advances once per scene with an
    // effect, which GetFrameCounter exposes.
    const GfxVector4 brightness = {float(m_frameCounter++), 1.0f, 0.0f, 0.0f};
    GFX_EffectSetVector(m_effect, "g_v4dGameFrameBrightness", &brightness);
    GFX_EffectSetFloat(m_effect, "g_fFaceAlpha", 1.0f);
    GFX_EffectSetInt(m_effect, "g_iEditMode", WINGDI_GetEditMode());
}

// ---------------------------------------------------------------------------
// The frame.

void CD3DRenderer::RenderScene()
{
    GFX_ProfileSection("clear");
    // Without the 3D view's chain, or when BeginPicture fails, the frame is abandoned before any
    // state is set and nothing is presented; the profile section is closed on that path too.
    if (!m_implicitSwapChain || !BeginPicture(*m_implicitSwapChain, 0xFF404040)) {
        GFX_ProfileSection(nullptr);
        return;
    }
    // The projection is rebuilt each frame from a fixed 640 by 480 size and the orthographic
    // setting, then stored in m_projection for the thing and light passes.
    SetProjectionMatrix(&m_projection, SETTINGS_GetOrthogonalRendering(), 640.0f, 480.0f);
    GFX_SetTransform(GFX_TS_PROJECTION, &m_projection);
    float position[3] = {}, angles[2] = {};
    if (const CEditorCamera* camera = PLAYER_GetEditorCamera()) {
        for (int i = 0; i < 3; ++i)
            position[i] = camera->position[i];
        // Yaw is converted unsigned (0xC0000000 is 270 degrees) while pitch goes through int32_t
        // first, so the same value is -90 degrees and looking down stays negative.
        angles[0] = float(double(camera->yaw) * 360.0 / 4294967296.0);
        angles[1] = float(double(int32_t(camera->pitch)) * 360.0 / 4294967296.0);
    }
    // With no editor camera the view sits at the origin with zero angles.
    BuildViewMatrix(&m_view, position, angles);
    GFX_SetTransform(GFX_TS_VIEW, &m_view);
    GfxMatrix viewProjection;
    GFX_MatrixMultiply(&viewProjection, &m_view, &m_projection);
    // Frustum planes come from this frame's view-projection and are what IsBoxInFrustum tests
    // things and lights against later in the frame.
    ExtractFrustumPlanes(&viewProjection);
    GfxMatrix identity;
    GFX_MatrixIdentity(&identity);
    GFX_SetTransform(GFX_TS_WORLD, &identity);
    if (const ShaderRecord* shader = SHADER_GetCurrentShader()) {
        // m_effect follows the current shader each frame and may be null when the shader's effect
        // failed to compile; later drawing checks it.
        m_effect = shader->effect;
        if (m_effect) {
            GFX_EffectSetMatrix(m_effect, "matWorldViewProjection", &viewProjection);
            SetSceneEffectParameters();
        }
    } else {
        m_effect = nullptr;
    }
    RenderWorld();
    // Translucent faces go last, after every opaque pass, and are ordered by distance from the
    // camera position used for the view.
    if (!m_alphaFaces.empty() && m_effect) {
        GFX_ProfileSection("translucent faces");
        RenderAlphaFaces(position);
    }
    GFX_ProfileSection(nullptr);
    Present(*m_implicitSwapChain, "CD3DRenderer::RenderScene");
}

// Which faces a pass of the face techniques draws: pass 1 the highlighted,
// pass 2 the selected that are not highlighted, every other pass all.
static bool renderer_InPass(uint32_t pass, uint32_t face)
{
    // Pass 1 takes highlighted faces and pass 2 selected ones that are not highlighted, so no face
    // is drawn by both; passes 0 and 3 onward take all faces.
    if (pass == 1)
        return MAP_IsFaceHighlighted(face);
    if (pass == 2)
        return MAP_IsFaceSelected(face) && !MAP_IsFaceHighlighted(face);
    return true;
}

// Resets world to identity on both the device and the effect, since the thing passes leave the
// last thing's world matrix set.
static void renderer_SetWorldParameters(GfxEffect* effect, const GfxMatrix& view, const GfxMatrix& projection)
{
    GfxMatrix identity, viewProjection;
    GFX_MatrixIdentity(&identity);
    GFX_SetTransform(GFX_TS_WORLD, &identity);
    GFX_MatrixMultiply(&viewProjection, &view, &projection);
    GFX_EffectSetMatrix(effect, "matWorldViewProjection", &viewProjection);
    GFX_EffectSetMatrix(effect, "matWorld", &identity);
    GFX_EffectCommitChanges(effect);
}

// Order matters: things first, then faces, and in the lit path the ambient and marked passes lay
// down depth before the light and texture passes draw over it with depth writes off.
void CD3DRenderer::RenderWorld()
{
    if (!SHADER_GetCurrentShader() || !m_effect)
        return;
    u32 passes = 0;
    GFX_ProfileSection("things");
    GFX_SetVertexDeclaration(m_declaration);
    GFX_EffectSetTechnique(m_effect, "Thing_Main");
    GFX_EffectBegin(m_effect, &passes, GFX_FX_DONOTSAVESAMPLERSTATE);
    for (u32 pass = 0; pass < passes; ++pass) {
        GFX_EffectBeginPass(m_effect, pass);
        for (uint32_t index : m_thingList) {
            // Indices that no longer name a map object are skipped, and a thing whose box lies
            // outside the frustum is not drawn in any pass.
            auto* object = dynamic_cast<CMapObject*>(OBJECT_GetObject(index));
            if (!object || !IsBoxInFrustum(object->GetBoundingBox()))
                continue;
            // The thing's own drawing: its mesh, or the cube.
            if (auto* mesh = dynamic_cast<CMeshMapObject*>(object))
                RenderMeshMapObject(mesh);
            else
                RenderMapObject(object);
        }
        GFX_EffectEndPass(m_effect);
    }
    GFX_EffectEnd(m_effect);

    renderer_SetWorldParameters(m_effect, m_view, m_projection);
    // The face passes draw from the map vertex buffer; the thing passes set their own mesh
    // streams, so the stream and format must be set again here.
    GFX_SetStreamSource(0, m_mapVertexBuffer, 0, sizeof(EditorRenderVertex));
    GFX_SetFVF(RENDERER_EDITOR_FVF);

    // Unlit view: an optional depth-only pass when the flat faces hide what is behind them, then
    // one technique whose passes split faces by renderer_InPass.
    if (!SETTINGS_GetEnableLighting()) {
        if (FlatFacesCoverWhatIsBehind()) {
            GFX_ProfileSection("faces: depth");
            RenderOpaqueFaceDepths();
        }
        GFX_ProfileSection("faces");
        GFX_EffectSetTechnique(m_effect, "Editor_Face_NoEffects");
        GFX_EffectBegin(m_effect, &passes, GFX_FX_DONOTSAVESAMPLERSTATE);
        for (u32 pass = 0; pass < passes; ++pass) {
            GFX_EffectBeginPass(m_effect, pass);
            for (uint32_t face : m_opaqueFaces)
                if (renderer_InPass(pass, face))
                    RenderFace(face);
            GFX_EffectEndPass(m_effect);
        }
        GFX_EffectEnd(m_effect);
        return;
    }

    GFX_ProfileSection("faces: ambient");
    GFX_EffectSetTechnique(m_effect, "Main_Face_Ambient");
    GFX_EffectBegin(m_effect, &passes, GFX_FX_DONOTSAVESAMPLERSTATE);
    for (u32 pass = 0; pass < passes; ++pass) {
        GFX_EffectBeginPass(m_effect, pass);
        // Marked faces are left out here; the next technique draws them with their highlight or
        // selection colour.
        for (uint32_t face : m_opaqueFaces)
            if (!MAP_IsFaceSelected(face) && !MAP_IsFaceHighlighted(face))
                RenderFaceLean(face);
        GFX_EffectEndPass(m_effect);
    }
    GFX_EffectEnd(m_effect);

    GFX_ProfileSection("faces: marked");
    // Marked faces are drawn with the thing technique and the missing texture, tinted by the edit
    // mode's highlight or by red for selection.
    GFX_SetTexture(0, m_missingTexture);
    const GfxVector4 highlight = RENDERER_HighlightColor(WINGDI_GetEditMode());
    GFX_EffectSetTechnique(m_effect, "Thing_Main");
    GFX_EffectBegin(m_effect, &passes, GFX_FX_DONOTSAVESAMPLERSTATE);
    for (u32 pass = 0; pass < passes; ++pass) {
        GFX_EffectBeginPass(m_effect, pass);
        for (uint32_t face : m_opaqueFaces) {
            if (MAP_IsFaceHighlighted(face))
                GFX_EffectSetVector(m_effect, "g_v4dThingColorBlend", &highlight);
            else if (MAP_IsFaceSelected(face))
                GFX_EffectSetVector(m_effect, "g_v4dThingColorBlend", &renderer_SELECTED);
            else
                continue;
            // The colour change is committed per face because it is set inside an open pass.
            GFX_EffectCommitChanges(m_effect);
            RenderFaceLean(face);
        }
        GFX_EffectEndPass(m_effect);
    }
    GFX_EffectEnd(m_effect);

    // Depth writes stay off for the lights and the texture pass so they reuse the depth of the
    // ambient and marked passes; they are turned back on at the end.
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    RenderLights();
    GFX_ProfileSection("faces: textures");
    // RenderLights leaves the last light's settings and matrices on the effect, so the world
    // parameters are set again before texturing.
    renderer_SetWorldParameters(m_effect, m_view, m_projection);
    GFX_EffectSetTechnique(m_effect, "Main_Face_Texture");
    GFX_EffectBegin(m_effect, &passes, GFX_FX_DONOTSAVESAMPLERSTATE);
    for (u32 pass = 0; pass < passes; ++pass) {
        GFX_EffectBeginPass(m_effect, pass);
        for (uint32_t face : m_opaqueFaces)
            RenderFace(face);
        GFX_EffectEndPass(m_effect);
    }
    GFX_EffectEnd(m_effect);
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 1);
}

// The six faces of the shadow cube, in drawing order, with the view angles
// (yaw, pitch in degrees) that look through each, and the axis and direction
// each looks along.
struct ShadowCubeFace {
    // Cube-map face the entry renders into.
    GfxCubeFace face;
    // Yaw and pitch in degrees for BuildViewMatrix, from the light's position.
    float angles[2];
    // Axis index 0, 1 or 2 for x, y or z, passed to LIGHTREACH_FanMayShowInCubeFace.
    int axis;
    // -1 or +1: which way along the axis this face looks.
    float sign;
};
// Together with the 90 degree, square shadow projection, each entry covers one sixth of the
// directions around a light.
static const ShadowCubeFace renderer_CUBE_FACES[6] = {
    {GFX_CUBEFACE_NEGATIVE_X, {270.0f, 0.0f}, 0, -1.0f}, {GFX_CUBEFACE_POSITIVE_X, {90.0f, 0.0f}, 0, 1.0f},
    {GFX_CUBEFACE_NEGATIVE_Y, {0.0f, -90.0f}, 1, -1.0f}, {GFX_CUBEFACE_POSITIVE_Y, {0.0f, 90.0f}, 1, 1.0f},
    {GFX_CUBEFACE_NEGATIVE_Z, {180.0f, 0.0f}, 2, -1.0f}, {GFX_CUBEFACE_POSITIVE_Z, {0.0f, 0.0f}, 2, 1.0f},
};

static void renderer_SetLightVectors(GfxEffect* effect, const CLightObject& light)
{
    // Point lights and spot lights share this; only a spot light rewrites the phi/theta vector,
    // which otherwise keeps its last value.
    const auto* spot = dynamic_cast<const CSpotLight*>(&light);
    renderer_lightPositionIntensity = {light.position[0], light.position[1], light.position[2], 0.0f};
    const int32_t type = light.fadeType;
    // The intensity goes into the slot chosen by the fade type and the other two are zero: fade
    // type 1 with intensity 3 gives (0, 3, 0, 1).
    renderer_lightAttenuation = {type == 0 ? light.intensity : 0.0f, type == 1 ? light.intensity : 0.0f,
                                 type == 2 ? light.intensity : 0.0f, 1.0f};
    renderer_lightColorRadius = {light.red, light.green, light.blue, light.lightRadius};
    const float cosPitch = ANGLE_Cos(light.pitch);
    // A unit direction from yaw and pitch, since cos²p·(sin²y + cos²y) + sin²p is 1; its w carries
    // the fade type.
    renderer_lightDirectionFadeOutType = {cosPitch * ANGLE_Sin(light.yaw), ANGLE_Sin(light.pitch),
                                          cosPitch * ANGLE_Cos(light.yaw), float(type)};
    if (spot)
        renderer_lightTypePhiTheta = {1.0f, spot->inner, spot->outer, 0.0f};
    GFX_EffectSetVector(effect, "g_v4dLightPositionIntensity", &renderer_lightPositionIntensity);
    GFX_EffectSetVector(effect, "g_v4dLightAttenuation", &renderer_lightAttenuation);
    GFX_EffectSetVector(effect, "g_v4dLightColorRadius", &renderer_lightColorRadius);
    GFX_EffectSetVector(effect, "g_v4dLightDirectionFadeOutType", &renderer_lightDirectionFadeOutType);
    GFX_EffectSetVector(effect, "g_v4dLightTypePhiTheta", &renderer_lightTypePhiTheta);
}

bool CD3DRenderer::FaceMayShowInCubeFace(uint32_t slot, const float light[3], int axis, float sign) const
{
    const FaceDrawInfo* info = GetFaceInfo(slot);
    // Without stored vertices the face is kept, since RenderFaceLean will then draw nothing
    // anyway.
    return !info || info->count < 3 ||
           LIGHTREACH_FanMayShowInCubeFace(&m_faceVertices[info->first], info->count, light, axis, sign);
}

// A face the light lies behind meets it at no angle and is lit by nothing.
bool CD3DRenderer::LightIsBehindFace(uint32_t slot, const float light[3]) const
{
    const FaceDrawInfo* info = GetFaceInfo(slot);
    // Faces without stored vertices are not counted as behind the light.
    return info && info->count >= 3 && LIGHTREACH_IsBehindFan(&m_faceVertices[info->first], info->count, light);
}

bool CD3DRenderer::FaceOffPicture(uint32_t slot, const GfxMatrix& viewProjection) const
{
    const FaceDrawInfo* info = GetFaceInfo(slot);
    // Faces without stored vertices are not counted as off the picture.
    return info && info->count >= 3 &&
           LIGHTREACH_FanOffPicture(viewProjection, &m_faceVertices[info->first], info->count);
}

void CD3DRenderer::RenderLights()
{
    GfxMatrix shadowProjection;
    // A 90 degree field of view with aspect 1 matches one cube face exactly.
    GFX_MatrixPerspectiveFovLH(&shadowProjection, 1.5707964f, 1.0f, 0.01f, 65536.0f);
    const EditorObjectType* lightType = OBJECTTYPE_GetBuiltinType(BUILTIN_LIGHTOBJECT);
    const EditorObjectType* spotType = OBJECTTYPE_GetBuiltinType(BUILTIN_SPOTLIGHT);
    GfxMatrix viewProjection;
    GFX_MatrixMultiply(&viewProjection, &m_view, &m_projection);
    std::vector<std::pair<uint32_t, float>> sorted;
    std::vector<uint32_t> receivers;
    // Every object is scanned; only light types with assigned faces and a box inside the camera
    // frustum get shadow and light passes.
    for (size_t index = 0; index < OBJECT_GetNumObjects(); ++index) {
        CObject* object = OBJECT_GetObject(index);
        auto* light = object && object->IsKindOf(lightType) ? dynamic_cast<CLightObject*>(object) : nullptr;
        if (!light || light->faces.empty() || !IsBoxInFrustum(light->GetBoundingBox()))
            continue;
        // The light's faces, farthest first.
        sorted.clear();
        for (uint32_t slot : light->faces) {
            const EditorFace* face = MAP_GetFace(slot);
            if (!face)
                continue;
            const float dx = face->center[0] - light->position[0], dy = face->center[1] - light->position[1],
                        dz = face->center[2] - light->position[2];
            // Squared distance is enough here since only the order is used; stable_sort keeps the
            // light's own order for equal distances.
            sorted.emplace_back(slot, dx * dx + dy * dy + dz * dz);
        }
        std::stable_sort(sorted.begin(), sorted.end(), RENDERER_SortPairFarthestFirst);

        GFX_ProfileSection("light: shadow cube");
        // The current target and depth surface are saved so the view's picture can be restored
        // after the six cube faces.
        GfxSurface* target = GFX_GetRenderTarget(0);
        GfxSurface* depth = GFX_GetDepthStencilSurface();
        GFX_SetDepthStencilSurface(m_shadowDepth);
        renderer_SetLightVectors(m_effect, *light);
        // Colour writes, blending and stage 0 colour are off while the cube faces are drawn, and
        // set back to all, on and SELECTARG1 afterwards.
        GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, 0);
        GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
        GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
        for (const ShadowCubeFace& cubeFace : renderer_CUBE_FACES) {
            GfxSurface* surface = GFX_GetCubeMapSurface(m_shadowCube, cubeFace.face, 0);
            GFX_SetRenderTarget(0, surface);
            // Each cube face starts cleared: colour 0xFF000000, depth 1.0, stencil 0.
            GFX_Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0xFF000000, 1.0f, 0);
            GfxMatrix view, cubeViewProjection;
            BuildViewMatrix(&view, light->position, cubeFace.angles);
            GFX_MatrixMultiply(&cubeViewProjection, &view, &shadowProjection);
            GFX_EffectSetMatrix(m_effect, "matWorldViewProjection", &cubeViewProjection);
            GFX_EffectCommitChanges(m_effect);
            u32 passes = 0;
            GFX_EffectSetTechnique(m_effect, "BuildShadowMap");
            GFX_EffectBegin(m_effect, &passes, GFX_FX_DONOTSAVESAMPLERSTATE);
            for (u32 pass = 0; pass < passes; ++pass) {
                GFX_EffectBeginPass(m_effect, pass);
                // Faces flagged FACE_LIGHT_CROSS never enter the shadow cube, and faces that
                // cannot appear in this cube face are skipped per face; the sorted list holds only
                // existing faces.
                for (const auto& entry : sorted)
                    if (!(MAP_GetFace(entry.first)->props.flags & FACE_LIGHT_CROSS) &&
                        FaceMayShowInCubeFace(entry.first, light->position, cubeFace.axis, cubeFace.sign))
                        RenderFaceLean(entry.first);
                GFX_EffectEndPass(m_effect);
            }
            GFX_EffectEnd(m_effect);
            // The cube surface reference is released after each face's drawing.
            GFX_Release(surface);
        }
        GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, GFX_COLORWRITE_ALL);
        GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
        GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        GFX_SetRenderTarget(0, target);
        GFX_SetDepthStencilSurface(depth);
        // The saved surfaces are released once restored, balancing the references the getters
        // returned.
        GFX_SafeRelease(target);
        GFX_SafeRelease(depth);

        GFX_ProfileSection("light: faces");
        // The faces the light adds to, where the picture shows them.
        receivers.clear();
        // Receivers leave out marked faces, faces flagged FACE_NO_DYNAMIC_LIGHTING, faces the
        // light is behind and faces outside the picture, in the same farthest-first order.
        for (const auto& entry : sorted)
            if (!MAP_IsFaceSelected(entry.first) && !MAP_IsFaceHighlighted(entry.first) &&
                !(MAP_GetFace(entry.first)->props.flags & FACE_NO_DYNAMIC_LIGHTING) &&
                !LightIsBehindFace(entry.first, light->position) && !FaceOffPicture(entry.first, viewProjection))
                receivers.push_back(entry.first);
        GFX_EffectSetMatrix(m_effect, "matWorldViewProjection", &viewProjection);
        GFX_EffectCommitChanges(m_effect);
        // The shadow cube is bound at stage 1 for the shadow techniques and unbound after them.
        GFX_SetTexture(1, m_shadowCube);
        // Beyond its radius the light adds nothing: only the pixels that
        // can show a point within it are drawn.
        GfxRect reach{};
        const GfxViewport picture{0, 0, m_implicitSwapChain->width, m_implicitSwapChain->height, 0.0f, 1.0f};
        // Radius is at least 1, so a light of radius 0.5 clips as if 1; when no clip rectangle
        // results, the whole picture is drawn.
        const bool clipped =
            GFX_SphereScreenRect(viewProjection, light->position, std::max(light->lightRadius, 1.0f), picture, &reach);
        if (clipped) {
            GFX_SetScissorRect(&reach);
            GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, 1);
        }
        u32 passes = 0;
        // The spot technique is used only for the built-in spot-light type; every other light uses
        // the point-light technique.
        GFX_EffectSetTechnique(m_effect, light->IsKindOf(spotType) ? "SpotLight_Shadow" : "PointLight_Shadow");
        GFX_EffectBegin(m_effect, &passes, GFX_FX_DONOTSAVESAMPLERSTATE);
        for (u32 pass = 0; pass < passes; ++pass) {
            GFX_EffectBeginPass(m_effect, pass);
            for (uint32_t slot : receivers)
                RenderFaceLean(slot);
            GFX_EffectEndPass(m_effect);
        }
        GFX_EffectEnd(m_effect);
        if (clipped)
            GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, 0);
        GFX_SetTexture(1, nullptr);
    }
}

void CD3DRenderer::RenderAlphaFaces(const float camera[3])
{
    // Distances are true distances, recomputed every frame from the current camera, so a moved
    // camera re-sorts the faces.
    for (auto& entry : m_alphaFaces) {
        const EditorFace* face = MAP_GetFace(entry.first);
        if (!face)
            continue;
        const float dx = face->center[0] - camera[0], dy = face->center[1] - camera[1],
                    dz = face->center[2] - camera[2];
        entry.second = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Farthest first so nearer translucent faces blend over farther ones; equal distances may swap
    // between frames.
    std::sort(m_alphaFaces.begin(), m_alphaFaces.end(), RENDERER_SortPairFarthestFirst);
    GFX_SetFVF(RENDERER_EDITOR_FVF);
    GFX_SetStreamSource(0, m_mapVertexBuffer, 0, sizeof(EditorRenderVertex));
    // The lit and unlit views use different techniques; both go through the renderer_InPass split
    // below.
    GFX_EffectSetTechnique(m_effect,
                           SETTINGS_GetEnableLighting() ? "Editor_Face_AmbientTexture_Alpha" : "Editor_Face_NoEffects");
    u32 passes = 0;
    GFX_EffectBegin(m_effect, &passes, GFX_FX_DONOTSAVESAMPLERSTATE);
    for (u32 pass = 0; pass < passes; ++pass) {
        GFX_EffectBeginPass(m_effect, pass);
        for (const auto& entry : m_alphaFaces) {
            const EditorFace* face = MAP_GetFace(entry.first);
            // An entry holding UINT32_MAX in place of a face index is skipped, as is a face that
            // no longer exists.
            if (entry.first == UINT32_MAX || !face || !renderer_InPass(pass, entry.first))
                continue;
            if (face->props.flags & FACE_ADDITIVE) {
                // Additive faces add onto what is behind them, then INVSRCALPHA is set again for
                // the next face.
                GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_ONE);
                RenderFace(entry.first);
                GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
            } else {
                RenderFace(entry.first);
            }
        }
        GFX_EffectEndPass(m_effect);
    }
    GFX_EffectEnd(m_effect);
}

} // namespace editor

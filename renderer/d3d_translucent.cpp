// The translucent items of a frame, drawn back to front over the opaque
// scene: see-through and additive faces, see-through face tag groups (their
// faces sorted within), fog volumes, laser beams, see-through mesh objects
// and particles. A fog volume first renders the distances from the eye to
// its back faces and to its front faces into two cube maps; its faces then
// fog by the thickness between the two along each line of sight.
#include "renderer/d3d_lights.h"

#include "core/cvars.h"
#include "core/texture.h"
#include "game/play/laser_object.h"
#include "game/play/map_object.h"
#include "game/play/particles.h"
#include "gfx/buffers.h"
#include "gfx/effect.h"
#include "renderer/d3d_map_data.h"
#include "renderer/d3d_renderer.h"
#include "game/world/collision_geometry.h"
#include "game/world/map.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Each cube face's view looks along that face's own axis, with the cube
// map's up for it: yaw 270 for negative x, 90 for positive x, pitch -90
// for negative y, 90 for positive y, yaw 180 for negative z, none for
// positive z.
static const FogCubeView renderer_fogCubeViews[6] = {
    {GFX_CUBEFACE_NEGATIVE_X, {270.0f, 0.0f, 0.0f}}, {GFX_CUBEFACE_POSITIVE_X, {90.0f, 0.0f, 0.0f}},
    {GFX_CUBEFACE_NEGATIVE_Y, {0.0f, -90.0f, 0.0f}}, {GFX_CUBEFACE_POSITIVE_Y, {0.0f, 90.0f, 0.0f}},
    {GFX_CUBEFACE_NEGATIVE_Z, {180.0f, 0.0f, 0.0f}}, {GFX_CUBEFACE_POSITIVE_Z, {0.0f, 0.0f, 0.0f}},
};

const FogCubeView& RENDERER_FogCubeView(int index)
{
    // The index is clamped: -1 gives the negative x view and 9 gives the positive z view.
    return renderer_fogCubeViews[std::clamp(index, 0, 5)];
}

// Squared distances keep the same order as distances, so sorting needs no square root.
static float renderer_DistanceSquared(const float eye[3], float x, float y, float z)
{
    const float dx = x - eye[0], dy = y - eye[1], dz = z - eye[2];
    return dx * dx + dy * dy + dz * dz;
}

static float renderer_ObjectDistanceSquared(const float eye[3], const CMapObject* object)
{
    // Positions are fixed point with 65536 per unit, so 0x18000 becomes 1.5.
    return renderer_DistanceSquared(eye, float(object->position.x) / 65536.0f, float(object->position.y) / 65536.0f,
                                    float(object->position.z) / 65536.0f);
}

// Farthest first; equal distances in no set order.
static void renderer_SortFarthestFirst(std::vector<AlphaItem>& items)
{
    // Descending order draws the farthest item first, so nearer items blend over it.
    std::sort(items.begin(), items.end(),
              [](const AlphaItem& a, const AlphaItem& b) { return a.distanceSquared > b.distanceSquared; });
}

static bool renderer_HasEffect(uint32_t face, uint32_t bit)
{
    const MapFace* mapFace = MAP_GetFace(face);
    // A missing face has no effects.
    return mapFace && (mapFace->shaderEffects & bit);
}

static void renderer_SetFaceAlpha(GfxEffect* effect, uint32_t face)
{
    const MapFace* mapFace = MAP_GetFace(face);
    // Alpha 0..255 maps to 0..1, so 128 gives about 0.502. A missing face counts as 255, which is
    // fully opaque.
    GFX_EffectSetFloat(effect, "g_fFaceAlpha", float(mapFace ? mapFace->alpha : 255) / 255.0f);
}

void CD3DRenderer::RenderTranslucentPass(const float eye[3])
{
    FrameLists& lists = renderer_GetFrameLists();
    const RenderMapData& map = renderer_GetMapData();
    // Kinds are tried in order: face, tag group, laser, mesh, particle. A face index past the map
    // falls through to the later tests. An item matching none keeps its previous distance.
    for (AlphaItem& item : lists.alpha) {
        if (item.face >= 0 && size_t(item.face) < map.faces.size()) {
            const float* centre = map.faces[item.face].centre;
            item.distanceSquared = renderer_DistanceSquared(eye, centre[0], centre[1], centre[2]);
        } else if (item.tagGroup >= 0) {
            const FaceTagGroup* group = MAP_GetFaceTagGroup(uint32_t(item.tagGroup));
            const Box box = group ? group->bounds : Box{};
            // The box centre is summed in 64 bits so that two large corners cannot overflow. For
            // example, minX -0x20000 and maxX 0x60000 give 0x20000, which is 2.0. A missing group
            // measures from an empty box.
            item.distanceSquared = renderer_DistanceSquared(eye, float((int64_t(box.minX) + box.maxX) / 2) / 65536.0f,
                                                            float((int64_t(box.minY) + box.maxY) / 2) / 65536.0f,
                                                            float((int64_t(box.minZ) + box.maxZ) / 2) / 65536.0f);
        } else if (item.laser) {
            const FixedVector& p = item.laser->origin;
            item.distanceSquared = renderer_DistanceSquared(eye, float(p.x) / 65536.0f, float(p.y) / 65536.0f,
                                                            float(p.z) / 65536.0f);
        } else if (item.mesh) {
            item.distanceSquared = renderer_ObjectDistanceSquared(eye, item.mesh);
        } else if (item.particle) {
            const int32_t* p = item.particle->state.position;
            item.distanceSquared = renderer_DistanceSquared(eye, float(p[0]) / 65536.0f, float(p[1]) / 65536.0f,
                                                            float(p[2]) / 65536.0f);
        }
    }
    renderer_SortFarthestFirst(lists.alpha);
    // Face items set the matrix again, since laser and mesh items change the world transform.
    SetWorldViewProjection(nullptr);

    for (const AlphaItem& item : lists.alpha) {
        if (item.face >= 0) {
            // Faces past the map, or any face while no effect is loaded, are skipped.
            if (size_t(item.face) >= map.faces.size() || !m_effect)
                continue;
            const uint32_t face = uint32_t(item.face);
            // The light map and map geometry are bound again per face because a laser, mesh or
            // particle item before it changes textures and the vertex format.
            GFX_SetTexture(1, map.lightMap);
            BindMapGeometry();
            SetWorldViewProjection(nullptr);
            renderer_SetFaceAlpha(m_effect, face);
            GFX_EffectCommitChanges(m_effect);
            const bool water = renderer_HasEffect(face, FACEEFFECT_WATER_BIT);
            const MapFace* mapFace = MAP_GetFace(face);
            const bool additive = mapFace && (mapFace->flags & FACE_ADDITIVE);
            // Additive faces add to the destination with blend ONE. INVSRCALPHA is set back right
            // after.
            if (additive)
                GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_ONE);
            uint32_t passes;
            if (BeginTechnique(water ? "Main_Face_Alpha_Water" : "Main_Face_Alpha", &passes)) {
                for (uint32_t pass = 0; pass < passes; pass++) {
                    GFX_EffectBeginPass(m_effect, pass);
                    RenderFace(face, !water);
                    GFX_EffectEndPass(m_effect);
                }
                EndTechnique();
            }
            if (additive)
                GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
        } else if (item.tagGroup >= 0) {
            // Tag group items are drawn only while vid_taggedtest is set.
            if (!vid_taggedtest.GetValue() || size_t(item.tagGroup) >= map.tagGroups.size())
                continue;
            GFX_SetTexture(1, map.lightMap);
            BindMapGeometry();
            DrawTagGroupAlpha(uint32_t(item.tagGroup), eye);
        } else if (item.laser) {
            GFX_SetTexture(1, nullptr);
            GFX_SetFVF(0x252);
            RenderLaserBeam(item.laser);
            // The world transform goes back to the map's after each laser or mesh item.
            GFX_SetTransform(GFX_TS_WORLD, &m_world);
        } else if (item.mesh) {
            GFX_SetTexture(1, m_shadingTexture);
            item.mesh->Render();
            GFX_SetTransform(GFX_TS_WORLD, &m_world);
        } else if (item.particle) {
            GFX_SetTexture(1, nullptr);
            GFX_SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
            RenderParticle(item.particle);
            CheckStates("particles");
        }
    }
}

void CD3DRenderer::DrawTagGroupAlpha(uint32_t group, const float eye[3])
{
    const RenderMapData& map = renderer_GetMapData();
    // This indexes the group before any check, so callers must pass an index below the map's tag
    // group count.
    const FaceTagRenderRecord& record = map.tagGroups[group];
    if (!m_effect)
        return;
    const GfxMatrix transform = TagGroupTransform(group);
    SetWorldViewProjection(&transform);

    // The group's faces, farthest first.
    std::vector<AlphaItem> faces;
    faces.reserve(record.faces.size());
    for (uint32_t face : record.faces) {
        if (face >= map.faces.size())
            continue;
        // Centres are moved by the group's transform, so a moved group sorts by where it is now.
        GfxVector3 centre{map.faces[face].centre[0], map.faces[face].centre[1], map.faces[face].centre[2]};
        GFX_Vec3TransformCoord(&centre, &centre, &transform);
        faces.push_back(AlphaItem{int32_t(face), -1, nullptr, nullptr, nullptr,
                                  renderer_DistanceSquared(eye, centre.x, centre.y, centre.z)});
    }
    renderer_SortFarthestFirst(faces);

    // A group without volumetric fog picks one technique per face: water first, then scroll, then
    // plain.
    if (!record.volumetricFog) {
        for (const AlphaItem& item : faces) {
            const uint32_t face = uint32_t(item.face);
            const MapFace* mapFace = MAP_GetFace(face);
            if (!mapFace || (mapFace->flags & FACE_NOT_RENDERED))
                continue;
            const bool water = mapFace->shaderEffects & FACEEFFECT_WATER_BIT;
            const bool scroll = mapFace->shaderEffects & FACEEFFECT_SCROLL_BIT;
            // Scroll offsets are the first two floats of effectValues and are set only for faces
            // that are not water.
            if (scroll && !water) {
                float offsets[2];
                memcpy(offsets, mapFace->effectValues, sizeof(offsets));
                GFX_EffectSetFloatArray(m_effect, "g_v2dTextureScroll", offsets, 2);
            }
            renderer_SetFaceAlpha(m_effect, face);
            GFX_EffectCommitChanges(m_effect);
            uint32_t passes;
            if (!BeginTechnique(water ? "Main_Face_Alpha_Water" : scroll ? "Main_Face_Alpha_Scroll" : "Main_Face_Alpha",
                                &passes))
                continue;
            for (uint32_t pass = 0; pass < passes; pass++) {
                GFX_EffectBeginPass(m_effect, pass);
                RenderFace(face, !water && !scroll);
                GFX_EffectEndPass(m_effect);
            }
            EndTechnique();
        }
        return;
    }

    // Inside the volume (the box of one unit round the camera touches it)
    // its faces are drawn whatever lies in front, from their back sides.
    const RenderView& view = renderer_GetFrameView().view;
    const FaceTagGroup* tagGroup = MAP_GetFaceTagGroup(group);
    // The sum is clamped to int32, so a camera near the limit cannot wrap. For example, 0x7FFFF000
    // + 0x10000 becomes INT32_MAX.
    auto widen = [](int32_t value, int64_t by) {
        return int32_t(std::clamp<int64_t>(int64_t(value) + by, INT32_MIN, INT32_MAX));
    };
    const Box camera{widen(view.cameraPosition[0], -0x10000), widen(view.cameraPosition[1], -0x10000),
                     widen(view.cameraPosition[2], -0x10000), widen(view.cameraPosition[0], 0x10000),
                     widen(view.cameraPosition[1], 0x10000), widen(view.cameraPosition[2], 0x10000)};
    const bool inside = tagGroup && COLLISION_BoxesIntersect(camera, tagGroup->bounds);

    // The distance cubes are drawn before the fog faces, which read them from stages 2 and 3.
    RenderFogDistances(record, eye);

    if (inside) {
        // Inside the volume, every fog face passes the depth test and clockwise faces are culled,
        // so the far sides show.
        GFX_SetRenderState(GFX_RS_ZFUNC, GFX_CMP_ALWAYS);
        GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_CW);
    } else {
        GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_CCW);
    }
    SetWorldViewProjection(&transform);
    const GfxVector4 colour{record.fogColour[0], record.fogColour[1], record.fogColour[2], record.fogColour[3]};
    GFX_EffectSetVector(m_effect, "g_v4dFogColor", &colour);
    GFX_EffectSetFloatArray(m_effect, "g_v2dEffectRange", record.fogRange, 2);
    GFX_EffectCommitChanges(m_effect);
    GFX_SetTexture(1, map.lightMap);
    GFX_SetTexture(2, m_volumetricFog[0]);
    GFX_SetTexture(3, m_volumetricFog[1]);
    for (const AlphaItem& item : faces) {
        const MapFace* mapFace = MAP_GetFace(uint32_t(item.face));
        // Fully opaque faces (alpha 255) and missing faces are skipped.
        if (!mapFace || mapFace->alpha == 255)
            continue;
        uint32_t passes;
        // A failed technique ends the loop, but the stages and states below are still set back.
        if (!BeginTechnique("VolumetricFog", &passes))
            break;
        for (uint32_t pass = 0; pass < passes; pass++) {
            GFX_EffectBeginPass(m_effect, pass);
            DrawFace(uint32_t(item.face), "CD3DRenderer::RenderFace");
            GFX_EffectEndPass(m_effect);
        }
        EndTechnique();
    }
    // The cubes leave their stages: the face passes bind 2D textures there.
    GFX_SetTexture(2, nullptr);
    GFX_SetTexture(3, nullptr);
    // The depth test goes back to LESSEQUAL, not to a saved value, and only when inside changed
    // it.
    if (inside)
        GFX_SetRenderState(GFX_RS_ZFUNC, GFX_CMP_LESSEQUAL);
    GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_CCW);
}

void CD3DRenderer::RenderFogDistances(const FaceTagRenderRecord& record, const float eye[3])
{
    // Without both cubes and their depth surface, nothing is set or drawn.
    if (!m_volumetricFog[0] || !m_volumetricFog[1] || !m_volumetricFogDepth)
        return;
    GfxMatrix fogProjection;
    GFX_MatrixPerspectiveFovLH(&fogProjection, float(M_PI) / 2.0f, 1.0f, 0.01f, 65536.0f);
    GfxSurface* savedTarget = GFX_GetRenderTarget(0);
    GfxSurface* savedDepth = GFX_GetDepthStencilSurface();
    GFX_SetDepthStencilSurface(m_volumetricFogDepth);
    LightParameters& staged = renderer_GetLightParameters();
    // Only x, y and z are set, to the eye; w keeps whatever the staged parameters held.
    staged.positionIntensity.x = eye[0];
    staged.positionIntensity.y = eye[1];
    staged.positionIntensity.z = eye[2];
    GFX_EffectSetVector(m_effect, "g_v4dLightPositionIntensity", &staged.positionIntensity);
    // Only the red channel is written into the cube faces.
    GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, GFX_COLORWRITE_RED);
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    GfxMatrix identity;
    GFX_MatrixIdentity(&identity);
    GFX_EffectSetMatrix(m_effect, "matWorld", &identity);
    uint32_t passes;
    if (BeginTechnique("VolumetricFog_Distance", &passes)) {
        // Back faces into the first cube, front faces into the second.
        for (int cube = 0; cube < 2; cube++) {
            // Cube 0 culls clockwise and cube 1 counter-clockwise, so each keeps one side of the
            // volume's faces.
            GFX_SetRenderState(GFX_RS_CULLMODE, cube == 0 ? GFX_CULL_CW : GFX_CULL_CCW);
            for (int side = 0; side < 6; side++) {
                const FogCubeView& cubeView = renderer_fogCubeViews[side];
                // Each side surface is taken, cleared to 0 and depth 1, drawn into with its own
                // view, then released.
                GfxSurface* surface = GFX_GetCubeMapSurface(m_volumetricFog[cube], cubeView.face, 0);
                GFX_SetRenderTarget(0, surface);
                GFX_Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);
                GfxMatrix sideView, viewProjection;
                SetViewMatrix(&sideView, eye, cubeView.angles);
                // The 90 degree square projection makes the six side views together cover every
                // direction from the eye.
                GFX_MatrixMultiply(&viewProjection, &sideView, &fogProjection);
                GFX_EffectSetMatrix(m_effect, "matWorldViewProjection", &viewProjection);
                GFX_EffectCommitChanges(m_effect);
                for (uint32_t pass = 0; pass < passes; pass++) {
                    GFX_EffectBeginPass(m_effect, pass);
                    for (uint32_t face : record.faces)
                        DrawFace(face, "CD3DRenderer::RenderFace");
                    GFX_EffectEndPass(m_effect);
                }
                GFX_Release(surface);
            }
        }
        EndTechnique();
    }
    // Culling, colour writes, depth writes and both targets are set back. The saved surfaces are
    // released after being set.
    GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_CCW);
    GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, GFX_COLORWRITE_ALL);
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 1);
    GFX_SetRenderTarget(0, savedTarget);
    GFX_SetDepthStencilSurface(savedDepth);
    GFX_Release(savedTarget);
    GFX_Release(savedDepth);
}

void CD3DRenderer::RenderLaserBeam(const CLaserObject* laser)
{
    const RenderView& view = renderer_GetFrameView().view;
    const GfxVector3 eye{float(view.cameraPosition[0]) / 65536.0f, float(view.cameraPosition[1]) / 65536.0f,
                         float(view.cameraPosition[2]) / 65536.0f};
    const GfxVector3 p{float(laser->origin.x) / 65536.0f, float(laser->origin.y) / 65536.0f,
                       float(laser->origin.z) / 65536.0f};
    // e is the unit vector from the camera to the beam's origin.
    GfxVector3 e = p - eye;
    GFX_Vec3Normalize(&e, &e);
    // A full turn is 2^32. For example, 0x40000000 gives 90 degrees, which times 0.017453292 is
    // about 1.5708 radians.
    auto radians = [](uint32_t angle) { return float(double(angle) / 4294967296.0 * 360.0 * 0.017453292); };
    GfxMatrix yaw, pitch;
    // Yaw turns the x and z axes about Y. Pitch then turns the forward axis f about the turned
    // side axis s.
    GFX_MatrixRotationY(&yaw, radians(laser->angles[0]));
    GfxVector3 s{1, 0, 0}, f{0, 0, 1};
    GFX_Vec3TransformCoord(&s, &s, &yaw);
    GFX_Vec3TransformCoord(&f, &f, &yaw);
    GFX_MatrixRotationAxis(&pitch, &s, -radians(laser->angles[1]));
    GFX_Vec3TransformCoord(&f, &f, &pitch);
    GfxVector3 w;
    // w is perpendicular to both the eye direction and the beam, so the quad spans the beam toward
    // the camera.
    GFX_Vec3Cross(&w, &e, &f);
    GFX_Vec3Normalize(&w, &w);
    // The rows map local x to s, y to w and z to f, with p as the translation.
    const GfxMatrix world{{{s.x, s.y, s.z, 0}, {w.x, w.y, w.z, 0}, {f.x, f.y, f.z, 0}, {p.x, p.y, p.z, 1}}};
    GFX_SetTransform(GFX_TS_WORLD, &world);

    // The thickness is fixed point, so 0x20000 gives h 1.0. length is used as given, without the
    // 65536 scale.
    const float h = float(laser->thickness / 2) / 65536.0f, length = laser->length;
    const uint32_t c = laser->colour;
    // The four corners lie at y = -h or h and z = 0 or length, in fan order.
    const MapRenderVertex quad[4] = {{0, -h, 0, 0, 0, 0, c, 0, 1, 0, 0},
                                     {0, h, 0, 0, 0, 0, c, 0, 0, 0, 0},
                                     {0, h, length, 0, 0, 0, c, 1, 0, 0, 0},
                                     {0, -h, length, 0, 0, 0, c, 1, 1, 0, 0}};
    GFX_SetTexture(0, laser->texture ? laser->texture->texture : nullptr);
    // The beam's colour tints its texture, whatever stage 0 was left doing.
    const uint32_t colourOp = GFX_GetTextureStageState(0, GFX_TSS_COLOROP);
    const uint32_t alphaOp = GFX_GetTextureStageState(0, GFX_TSS_ALPHAOP);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    GFX_DrawPrimitiveUP(GFX_PT_TRIANGLEFAN, 2, quad, sizeof(MapRenderVertex));
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, colourOp);
    GFX_SetTextureStageState(0, GFX_TSS_ALPHAOP, alphaOp);
}

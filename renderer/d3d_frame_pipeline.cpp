// The 3D frame: the view, the sky, the visible set, the opaque scene in two
// calls around the occlusion queries, the sky portals, the translucent
// items, coronas and bloom, the weapon, and the final full-screen pass from
// this frame's scene copy onto the target the frame was asked for.
#include "renderer/d3d_map_data.h"

#include "core/angle.h"
#include "core/cvars.h"
#include "core/game.h"
#include "game/play/camera_texture_object.h"
#include "game/play/mesh_map_object.h"
#include "game/play/particles.h"
#include "game/play/render_view.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "gfx/buffers.h"
#include "gfx/effect.h"
#include "gfx/profile.h"
#include "renderer/d3d_renderer.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/octree.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>

// Turns a 32-bit angle into degrees, with the full 2^32 range standing for one turn: 0x40000000
// gives 90.0 and 0x80000000 gives 180.0. The division is done in double so that large angles keep
// their precision before the result is narrowed to float.
static float renderer_Degrees(uint32_t angle)
{
    return float(double(angle) / 4294967296.0 * 360.0);
}

// Fills the shared frame view that later passes read, such as the eye, the frustum and the view
// box. It builds the view matrix from the camera and the view offset, rebuilds the projection only
// when the view flags a change, and derives the view-projection, the frustum and the effect
// constants from the combined matrix.
void CD3DRenderer::SetupFrameView()
{
    FrameView& frame = renderer_GetFrameView();
    renderer_ReadView(frame.view);
    const RenderView& view = frame.view;
    frame.infrared = view.infraredVision;

    // Camera positions are 16.16 fixed point, so 655360 becomes 10.0 in the float units that the
    // matrices use.
    const float position[3] = {float(view.cameraPosition[0]) / 65536.0f, float(view.cameraPosition[1]) / 65536.0f,
                               float(view.cameraPosition[2]) / 65536.0f};
    const float angles[3] = {renderer_Degrees(view.cameraAngles[0]), renderer_Degrees(view.cameraAngles[1]),
                             renderer_Degrees(view.cameraAngles[2])};
    GfxMatrix viewMatrix;
    SetViewMatrix(&viewMatrix, position, angles);
    // From here on, the device, the eye and the frustum all use the matrix that includes the view
    // offset, not the bare camera matrix.
    GFX_MatrixMultiply(&frame.viewMatrix, &viewMatrix, &view.viewOffset);
    GFX_SetTransform(GFX_TS_VIEW, &frame.viewMatrix);
    GfxMatrix inverse;
    // The eye is read from the translation row of the inverted combined matrix, so it includes the
    // offset. If the matrix cannot be inverted, the raw camera position is used and the offset is
    // ignored.
    if (GFX_MatrixInverse(&inverse, nullptr, &frame.viewMatrix)) {
        frame.eye[0] = inverse.m[3][0];
        frame.eye[1] = inverse.m[3][1];
        frame.eye[2] = inverse.m[3][2];
    } else {
        std::copy(position, position + 3, frame.eye);
    }

    // m_projection persists between frames and is rebuilt only on request. Clearing the flag
    // afterwards lets later frames reuse it. A map without an info entry gets a perspective
    // projection.
    if (view.projectionChanged) {
        const MapListEntry* entry = MAP_GetMapInfo();
        SetProjectionMatrix(&m_projection, entry && (entry->info.flags & MAPINFO_ORTHOGRAPHIC));
        GFX_SetTransform(GFX_TS_PROJECTION, &m_projection);
        if (m_effect)
            GFX_EffectSetMatrix(m_effect, "matProjection", &m_projection);
        RENDERVIEW_ClearProjectionChanged();
    }

    // This is recomputed every frame because the view matrix changes every frame even when the
    // projection does not.
    GFX_MatrixMultiply(&frame.viewProjection, &frame.viewMatrix, &m_projection);
    RENDERER_BuildFrustum(frame.viewProjection, frame.frustum);
    if (m_effect) {
        GFX_EffectSetMatrix(m_effect, "matViewProjection", &frame.viewProjection);
        const GfxVector4 eye{frame.eye[0], frame.eye[1], frame.eye[2], 1.0f};
        GFX_EffectSetVector(m_effect, "g_v4dCameraPosition", &eye);
    }
    // 0x200000 is 32 whole units in 16.16. The sums are done in 64 bits and then clamped, so a
    // camera near the int32 limits gets a box that saturates instead of wrapping. For example,
    // INT32_MAX - 10 plus the reach clamps to INT32_MAX.
    const int64_t reach = 0x200000;
    auto clamp = [](int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); };
    frame.viewBox = Box{clamp(view.cameraPosition[0] - reach), clamp(view.cameraPosition[1] - reach),
                        clamp(view.cameraPosition[2] - reach), clamp(view.cameraPosition[0] + reach),
                        clamp(view.cameraPosition[1] + reach), clamp(view.cameraPosition[2] + reach)};
}

// Draws the occlusion proxies with colour writes, depth writes and blending off, so they only test
// against the depth laid down by the first opaque half and the sky box. It then restores those
// states and resolves the answers. Node queries are resolved in list order.
void CD3DRenderer::RunQueries()
{
    FrameLists& lists = renderer_GetFrameLists();
    const FrameView& frame = renderer_GetFrameView();
    GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, 0);
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
    GFX_SetFVF(0x252);
    GFX_SetTransform(GFX_TS_WORLD, &m_world);
    for (OctreeNode* node : lists.queryNodes)
        IssueNodeQuery(node);
    // A debug aid: only the mesh body proxies become visible, and colour writes are turned off
    // again before the shadow proxies are drawn.
    if (vid_renderboundingboxes.GetValue())
        GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, GFX_COLORWRITE_ALL);
    for (CMeshMapObject* object : lists.pendingMeshQueries)
        IssueBodyQuery(object);
    GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, 0);
    for (CMeshMapObject* object : lists.pendingShadowQueries)
        IssueShadowQuery(object);
    // The states are set back to fixed values, not to the ones found on entry. The passes that
    // follow rely on blending being on and stage 0 selecting its first argument.
    GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, GFX_COLORWRITE_ALL);
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 1);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    // The nodes' answers are waited for; the objects' are taken as they come.
    for (size_t i = 0; i < lists.queryNodes.size(); i++)
        ResolveNodeQuery(lists.queryNodes[i], frame.eye, frame.viewBox);
    ResolveObjectQueries(frame.viewBox);
}

// Draws one 3D frame into this frame's scene texture, then runs the final pass onto whatever
// render target was current on entry. The frame counter advances before any early return, so the
// scene texture rotation moves on even for frames that draw nothing. The per-frame lists are
// emptied as each pass finishes with them, so BuildVisibleSet starts the next frame from empty
// lists.
void CD3DRenderer::RenderFrame()
{
    if (!m_initialized)
        return;
    ApplyPendingMapLoad();
    m_counters.frame++;
    if (!vid_renderscene.GetValue() || RENDERER_IsSceneCovered())
        return;
    const uint32_t intermission = INTERMISSION_GetState();
    // In these intermission and game-over states no scene is drawn.
    if ((intermission > 2 && intermission < 23) || GAMEOVER_GetState() > 2)
        return;
    RenderMapData& map = renderer_GetMapData();
    FrameLists& lists = renderer_GetFrameLists();
    if (!map.vertexBuffer || !m_sceneRenderTarget)
        return;

    GFX_ProfileSection("scene clear");
    GfxSurface* saved = GFX_GetRenderTarget(0);
    // The 2D drawn over the frame keeps the depth and stencil it had: the
    // main menu's backdrop clips its panels through the stencil.
    GfxSurface* savedDepth = GFX_GetDepthStencilSurface();
    // Four scene textures are chosen in turn by the low two bits of the frame counter; frame 6
    // uses texture 2. This reference and the saved target are released after the scene copy.
    GfxSurface* sceneCopy = GFX_GetSurfaceLevel(m_sceneTextures[m_counters.frame & 3], 0);
    // Without multisampling the frame is drawn straight into this frame's
    // scene texture: the copy from the scene target would move its pixels
    // unchanged.
    GfxSurface* sceneTarget = m_multiSample == GFX_MULTISAMPLE_NONE && sceneCopy ? sceneCopy : m_sceneRenderTarget;
    GFX_SetRenderTarget(0, sceneTarget);
    GFX_SetDepthStencilSurface(m_depthStencil);
    // Depth is cleared to 1 and stencil to 0 so that every pass starts from an empty depth buffer.
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0xFFFF0000u, 1.0f, 0);

    SetupFrameView();
    const FrameView& frame = renderer_GetFrameView();
    // What the mesh draws read of this frame: the infrared view, and the
    // "fixzfighting" objects counted from the first again.
    m_meshDraw.infrared = frame.infrared;
    m_meshDraw.thingTechnique = frame.view.thingTechnique;
    m_meshDraw.zFighting = 0;
    // These counters report on this frame only and are zeroed before anything adds to them.
    m_counters.triangles = m_counters.queriesIssued = m_counters.lateNodes = m_counters.lateObjects = 0;
    m_counters.queryPolls = 0;
    m_counters.unanswered = 0;
    m_counters.primitives = 0;

    // Only BuildVisibleSet is timed, measured in microseconds on the steady clock.
    const auto start = std::chrono::steady_clock::now();
    BuildVisibleSet(frame.eye);
    m_counters.visibleSetMicroseconds = uint32_t(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());

    GFX_ProfileSection("opaque, first half");
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    // Blending stays off only around the opaque faces, because the passes that follow expect it
    // on.
    RenderFaceLean(true);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    CheckStates("opaque faces");
    GFX_ProfileSection("sky box");
    GFX_SetTexture(1, nullptr);
    RenderSkyBox(true);
    CheckStates("sky box");
    GFX_SetTransform(GFX_TS_WORLD, &m_world);
    // The first half's lightmap faces are moved aside, so the second half's list starts empty.
    // Both lists are cleared once the opaque work is done.
    lists.earlyLightmapFaces.swap(lists.lightmapFaces);
    lists.lightmapFaces.clear();
    lists.lightmapTagGroups.clear();

    GFX_ProfileSection("occlusion queries");
    // The queries are skipped while the device is lost, but the query lists are cleared either way
    // so that they do not carry over into the next frame.
    if (vid_occlusiontest.GetValue() && !m_deviceLost)
        RunQueries();
    CheckStates("occlusion queries");
    lists.queryNodes.clear();
    lists.pendingMeshQueries.clear();
    lists.pendingShadowQueries.clear();

    GFX_ProfileSection("opaque, second half");
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    RenderFaceLean(false);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    CheckStates("lit faces");
    GFX_ProfileSection("directional shadows");
    if (vid_directionalshadows.GetValue())
        RenderDirectionalShadowPass(frame.viewBox);
    CheckStates("directional shadows");
    // Each face, tag-group, mesh and light list is refilled by the next visible set, so all of
    // them are emptied here, after the directional shadows, which are the last pass that reads
    // them.
    for (std::vector<uint32_t>* list :
         {&lists.lightmapFaces, &lists.earlyLightmapFaces, &lists.lightmapTagGroups, &lists.litFaces,
          &lists.litTagGroups, &lists.gradientFogTagGroups, &lists.fogFaces, &lists.blobShadowFaces,
          &lists.blobShadowTagGroups})
        list->clear();
    lists.meshObjects.clear();
    lists.shadowCasters.clear();
    lists.pointLights.clear();
    lists.spotLights.clear();

    GFX_ProfileSection("corona queries");
    // Corona queries are issued here, but the corona list is kept until RenderCoronas has drawn
    // from it later in the frame.
    if (!lists.coronas.empty() && !m_deviceLost)
        RenderCoronaQueries();
    CheckStates("corona queries");

    GFX_SetTexture(1, nullptr);
    GFX_ProfileSection("sky portals");
    RenderSkyPortals();
    CheckStates("sky portals");
    lists.skyPortalFaces.clear();
    GFX_SetTransform(GFX_TS_WORLD, &m_world);

    if (vid_renderparticles.GetValue()) {
        // Weapon particles are held in m_meshDraw for the weapon draw and cleared after it. Every
        // other live particle joins the translucent items.
        for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
            CParticleObject* particle = PARTICLE_GetParticle(OBJECT_GetObject(i));
            if (!particle || (particle->flags & OBJECT_FLAG_REMOVED))
                continue;
            if (particle->state.flags & PARTICLE_FLAG_WEAPON)
                m_meshDraw.weaponParticles.push_back(particle);
            else
                lists.alpha.push_back(AlphaItem{-1, -1, nullptr, nullptr, particle});
        }
    }
    if (vid_renderlasers.GetValue())
        for (const CLaserObject* laser : lists.lasers)
            lists.alpha.push_back(AlphaItem{-1, -1, laser});
    GFX_ProfileSection("translucent");
    // The translucent list is cleared even when vid_alphatest skips the pass, so items cannot pile
    // up from frame to frame.
    if (!lists.alpha.empty()) {
        if (vid_alphatest.GetValue())
            RenderTranslucentPass(frame.eye);
        lists.alpha.clear();
    }
    CheckStates("translucent items");
    GFX_SetTexture(1, nullptr);
    GFX_ProfileSection("coronas");
    if (!lists.coronas.empty()) {
        RenderCoronas();
        lists.coronas.clear();
    }
    CheckStates("coronas");
    // The glow lists, lasers included, are cleared whenever any of them is non-empty, whether or
    // not vid_bloom draws the bloom.
    if (!lists.bloomFaces.empty() || !lists.glowTextureFaces.empty() || !lists.glowTagGroups.empty() ||
        !lists.glowMeshObjects.empty() || !lists.lasers.empty()) {
        GFX_ProfileSection("bloom");
        if (vid_bloom.GetValue())
            RenderSceneBloom();
        CheckStates("bloom");
        lists.bloomFaces.clear();
        lists.glowTextureFaces.clear();
        lists.glowTagGroups.clear();
        lists.glowMeshObjects.clear();
        lists.lasers.clear();
    }
    // Clearing the gathered marks lets the next visible set gather these faces and objects again.
    // A face index that no longer resolves is skipped.
    for (uint32_t face : lists.markedFaces)
        if (MapFace* mapFace = MAP_GetFace(face))
            mapFace->gathered = 0;
    for (CMapObjectBase* object : lists.gatheredObjects)
        object->gathered = 0;
    lists.markedFaces.clear();
    lists.gatheredObjects.clear();

    GFX_ProfileSection("weapon");
    if (vid_renderweapon.GetValue() && frame.view.hasWeapon && frame.view.cameraOnPlayer)
        RENDERVIEW_RenderPlayerWeapon();
    CheckStates("weapon");
    m_meshDraw.weaponParticles.clear();

    GFX_ProfileSection("scene copy");
    // A copy is needed only when the frame was drawn into the separate scene target. When the
    // frame was drawn straight into the scene texture, the two surfaces are the same.
    if (sceneTarget != sceneCopy)
        GFX_StretchRect(m_sceneRenderTarget, nullptr, sceneCopy, nullptr, GFX_FILTER_LINEAR);
    // The target found on entry is restored. With depth detached, the final pass draws without a
    // depth test on the scene's buffer.
    GFX_SetRenderTarget(0, saved);
    GFX_SetDepthStencilSurface(nullptr);
    GFX_Release(saved);
    GFX_Release(sceneCopy);

    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    if (m_effect) {
        // The damage blend is committed before the final pass so that the effect's damage
        // technique reads this frame's value.
        GFX_EffectSetFloat(m_effect, "g_fDamageBlendPercentage", RENDERER_DamageBlend(frame.view, GAME_GetTicks()));
        GFX_EffectCommitChanges(m_effect);
    }
    GFX_ProfileSection("final pass");
    RenderFinalPass(frame.view);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    // The depth and stencil surface found on entry comes back for the 2D drawn over the frame.
    GFX_SetDepthStencilSurface(savedDepth);
    GFX_SafeRelease(savedDepth);
    CheckStates("final pass");
    GFX_ProfileSection("2D over the frame");
}

// Returns how strongly the damage tint covers the screen, from 0 upward. Blast guard takes
// priority: a value of 5 gives 0.5, and 10 or more caps at 0.667. Otherwise a damage flash of 60
// gives 0.5, capped at 0.8. Health from 1 to 25 raises the result to at least a pulse of 0.5 times
// |sin|, driven by the tick count. A health of 0 does not count as low.
float RENDERER_DamageBlend(const RenderView& view, uint32_t ticks)
{
    if (!view.hasPlayer)
        return 0.0f;
    if (view.blastGuard)
        return std::min(float(view.blastGuard) / 10.0f, 0.667f);
    const bool low = view.health >= 1 && view.health <= 25;
    if (view.damageFlash == 0 && !low)
        return 0.0f;
    float blend = std::min(0.8f, float(view.damageFlash) / 120.0f);
    if (low)
        blend = std::max(blend, 0.5f * std::fabs(ANGLE_Sin(ticks * 0x2D82D80u)));
    return blend;
}

// Returns the sampler's current minification filter so the caller can restore it after drawing.
// When that filter is anisotropic and the texture's top level fits within the drawn area, or has
// the same proportions when whole is set, the filter is switched to linear for the draw. For
// example, a 1920x1080 texture drawn at 1280x720 with whole set gives 1920*720 == 1080*1280, so
// linear is used.
uint32_t renderer_TexelFiltering(GfxTexture* texture, uint32_t width, uint32_t height, bool whole)
{
    const uint32_t filter = GFX_GetSamplerState(0, GFX_SAMP_MINFILTER);
    GfxSurfaceDesc desc;
    if (filter != GFX_FILTER_ANISOTROPIC || !texture || !GFX_GetLevelDesc(texture, 0, &desc))
        return filter;
    const bool magnified = desc.width <= width && desc.height <= height;
    // The products are taken in 64 bits so that large sizes cannot overflow the comparison.
    const bool even = whole && uint64_t(desc.width) * height == uint64_t(desc.height) * width;
    if (magnified || even)
        GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_FILTER_LINEAR);
    return filter;
}

// The quad of a full-screen pass covers the target it draws into, so that a
// camera texture smaller than the screen gets the whole picture.
void CD3DRenderer::DrawTargetQuad(GfxTexture* texture)
{
    GfxViewport viewport;
    GFX_GetViewport(&viewport);
    const uint32_t filter = renderer_TexelFiltering(texture, viewport.width, viewport.height);
    // Moving the corners by half a pixel lines texel centres up with pixel centres for
    // pre-transformed vertices. Texture coordinates 0 to 1 then map the texture exactly across the
    // viewport.
    const float right = float(viewport.width) - 0.5f, bottom = float(viewport.height) - 0.5f;
    const ScreenVertex quad[4] = {{right, bottom, 0, 1, 0xFFFFFFFFu, 1, 1},
                                  {-0.5f, bottom, 0, 1, 0xFFFFFFFFu, 0, 1},
                                  {right, -0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
                                  {-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0}};
    GFX_SetTexture(0, texture);
    GFX_SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, filter);
}

// Returns false without drawing when BeginTechnique refuses the technique, which lets
// RenderFinalPass fall through to its next rule. Otherwise it draws the scene quad once per pass
// of the technique.
bool CD3DRenderer::RunFullScreenTechnique(const char* technique, GfxTexture* texture)
{
    uint32_t passes;
    if (!BeginTechnique(technique, &passes))
        return false;
    for (uint32_t pass = 0; pass < passes; pass++) {
        GFX_EffectBeginPass(m_effect, pass);
        DrawTargetQuad(texture);
        GFX_EffectEndPass(m_effect);
    }
    EndTechnique();
    return true;
}

void CD3DRenderer::RenderFinalPass(const RenderView& view)
{
    // This is the same texture that this frame's scene was drawn or copied into, chosen by the
    // same index.
    GfxTexture* scene = m_sceneTextures[m_counters.frame & 3];
    // The first rule whose technique the effect has; a plain copy at last.
    if (view.postProcessTechnique && RunFullScreenTechnique(view.postProcessTechnique, scene))
        return;
    // Blur takes precedence over blast guard and damage. It combines over the whole viewport and
    // does not draw the scene quad.
    if (view.blurActive && m_effect && GFX_EffectSetTechnique(m_effect, "Bloom_Combine")) {
        GfxViewport viewport;
        GFX_GetViewport(&viewport);
        BloomCombine(GfxRect{0, 0, int32_t(viewport.width), int32_t(viewport.height)});
        return;
    }
    if (view.blastGuard && RunFullScreenTechnique("FullScreen_BlastGuard", scene))
        return;
    // This mirrors the conditions under which RENDERER_DamageBlend returns a nonzero value when
    // blast guard is off.
    if ((view.damageFlash || (view.health >= 1 && view.health <= 25)) && view.hasPlayer &&
        RunFullScreenTechnique("FullScreen_Damage", scene))
        return;
    if (vid_antialiasing.GetValue() && RunFullScreenTechnique("FullScreen_FXAA", scene))
        return;
    DrawTargetQuad(scene);
}

// ---------------------------------------------------------------------------
// Camera textures: the frame again from each camera-texture object, into
// the texture its faces show next.

// Whether any of the faces may lie in the view, by the box of its corners
// where they stand this frame (a tagged face moved by its group's
// transform, which nothing changes between this and the frame's own draw).
bool CD3DRenderer::FacesMayShow(const std::vector<uint32_t>& faces, const FrustumPlane frustum[5]) const
{
    // Returns true as soon as any face's box touches the frustum. It also returns true whenever a
    // face cannot be evaluated, for example a missing face, a face with no vertices, an unknown
    // tag group or a missing vertex, so a camera is skipped only when every face is known to be
    // out of view.
    for (uint32_t index : faces) {
        const MapFace* face = MAP_GetFace(index);
        if (!face || face->vertexIndices.empty())
            return true;
        GfxMatrix transform;
        GFX_MatrixIdentity(&transform);
        if (face->tag) {
            const int32_t group = MAP_FindFaceTagGroup(face->tag);
            if (group < 0)
                return true;
            transform = TagGroupTransform(uint32_t(group));
        }
        float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (uint32_t vertexIndex : face->vertexIndices) {
            const MapVertex* vertex = MAP_GetVertex(vertexIndex);
            if (!vertex)
                return true;
            const GfxVector3 point{float(vertex->x) / 65536.0f, float(vertex->y) / 65536.0f,
                                   float(vertex->z) / 65536.0f};
            GfxVector3 moved;
            GFX_Vec3TransformCoord(&moved, &point, &transform);
            const float at[3] = {moved.x, moved.y, moved.z};
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], at[axis]);
                high[axis] = std::max(high[axis], at[axis]);
            }
        }
        // A unit to spare each way for the rounding to fixed point.
        auto fixed = [](float value) {
            // The result is floored in double and clamped, so a float coordinate outside the int32
            // range of 16.16 saturates instead of overflowing the conversion.
            return int32_t(std::clamp<double>(std::floor(double(value) * 65536.0), INT32_MIN, INT32_MAX));
        };
        const Box box{fixed(low[0] - 1.0f),  fixed(low[1] - 1.0f),  fixed(low[2] - 1.0f),
                      fixed(high[0] + 1.0f), fixed(high[1] + 1.0f), fixed(high[2] + 1.0f)};
        if (RENDERER_BoxInFrustum(frustum, box))
            return true;
    }
    return false;
}

// Redraws the whole frame once for each camera-texture object, into the texture that its first
// face uses for this frame's parity. The camera's position and angles go into the shared frame
// view, and the nested RenderFrame draws from that camera. Its final pass lands on the camera
// surface, because RenderFrame restores whatever target it found on entry.
void CD3DRenderer::RenderCameraTextures()
{
    CObjectIterator objects("CameraTextureObject");
    CObject* object = objects.Next();
    if (!object)
        return;
    GfxSurface* saved = GFX_GetRenderTarget(0);
    FrameView& frame = renderer_GetFrameView();
    const RenderMapData& map = renderer_GetMapData();
    // A lone camera's picture shows this frame only on its faces: with none
    // of them in the view, drawing it would change no pixel. (With more
    // cameras one may show another's faces, so all are drawn.)
    CObjectIterator others("CameraTextureObject");
    // A second iterator is advanced twice to tell whether there is exactly one camera.
    others.Next();
    const bool alone = !others.Next();
    // The frustum is built from the player's view only for the lone-camera visibility test.
    if (alone)
        SetupFrameView();
    for (; object; object = objects.Next()) {
        CCameraTextureObject* camera = dynamic_cast<CCameraTextureObject*>(object);
        if (!camera || camera->faces.empty() || camera->faces[0] >= map.faces.size())
            continue;
        if (alone && !FacesMayShow(camera->faces, frame.frustum))
            continue;
        // Each face has two camera textures, chosen by frame parity: odd frames write texture 1
        // and even frames write texture 0.
        GfxTexture* texture = map.faces[camera->faces[0]].cameraTexture[(m_counters.frame & 1) ? 1 : 0];
        GfxSurface* surface = texture ? GFX_GetSurfaceLevel(texture, 0) : nullptr;
        if (!surface)
            continue;
        GFX_SetRenderTarget(0, surface);
        frame.cameraOverride = true;
        frame.overridePosition[0] = camera->position.x;
        frame.overridePosition[1] = camera->position.y;
        frame.overridePosition[2] = camera->position.z;
        frame.overrideAngles[0] = camera->angles[0];
        frame.overrideAngles[1] = camera->angles[1];
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
        GFX_BeginScene();
        // RenderFrame increments the counter itself, so this decrement keeps the nested draw on
        // the current frame number. On frame 7 it becomes 6, RenderFrame raises it back to 7, and
        // scene texture 3 is used just as the main frame uses it.
        m_counters.frame--;
        RenderFrame();
        GFX_EndScene();
        frame.cameraOverride = false;
        GFX_Release(surface);
    }
    GFX_SetRenderTarget(0, saved);
    GFX_Release(saved);
}

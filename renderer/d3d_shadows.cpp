// Shadows on the map's faces: the player's blob shadow, a dark disc under
// the player on the faces below, and the directional shadows of mesh
// objects, each caster drawn into the shadow map from its light and the
// faces that receive its shadow darkened where the map hides them from it.
#include "renderer/d3d_lights.h"

#include "game/play/mesh_map_object.h"
#include "gfx/effect.h"
#include "gfx/texture.h"
#include "renderer/d3d_map_data.h"
#include "renderer/d3d_renderer.h"
#include "renderer/d3d_reach.h"
#include "game/world/map.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// Draws slightly in front of the faces it darkens.
static GfxViewport renderer_RaisedViewport(const GfxViewport& viewport)
{
    // Only maxZ moves, so with minZ 0 a depth z maps to z times (1 - 1/65536). Near depths barely
    // change, while depths near 1 move toward the eye by up to 1/65536.
    GfxViewport raised = viewport;
    raised.maxZ -= 1.0f / 65536.0f;
    return raised;
}

// Without a loaded effect the pass returns before touching the viewport.
void CD3DRenderer::RenderShadowBlurbPass()
{
    if (!m_effect)
        return;
    const FrameLists& lists = renderer_GetFrameLists();
    const RenderMapData& map = renderer_GetMapData();
    const RenderView& view = renderer_GetFrameView().view;
    // This name is handed to DrawFace with every face drawn in this pass.
    static const char* const function = "CD3DRenderer::RenderFaceLean";

    // The viewport saved here is set back after the technique ends, whether or not BeginTechnique
    // succeeds.
    GfxViewport saved;
    GFX_GetViewport(&saved);
    const GfxViewport raised = renderer_RaisedViewport(saved);
    GFX_SetViewport(&raised);
    // Position and radius are fixed point with 65536 per unit, and the height is left out. For
    // example, playerRadius 0x100000 (16 units) gives a blob radius of 16 - 8 = 8. The vector is
    // written into the shared light parameters as well as set on the effect.
    GfxVector4& blurb = renderer_GetLightParameters().shadowBlurbPosRadius;
    blurb = GfxVector4{float(view.playerPosition[0]) / 65536.0f, float(view.playerPosition[2]) / 65536.0f,
                       float(view.playerRadius) / 65536.0f - 8.0f, 0.0f};
    GFX_EffectSetVector(m_effect, "g_v4dShadowBlurbPosRadius", &blurb);

    uint32_t passes;
    if (BeginTechnique("ShadowBlurb", &passes)) {
        for (uint32_t pass = 0; pass < passes; pass++) {
            GFX_EffectBeginPass(m_effect, pass);
            // Faces of the frame's blob list are drawn with no transform passed. Each tag group
            // below then sets its own transform before its faces.
            SetWorldViewProjection(nullptr);
            for (uint32_t face : lists.blobShadowFaces)
                DrawFace(face, function);
            for (uint32_t group : lists.blobShadowTagGroups) {
                // Group indices past the map's tag groups are skipped rather than indexed.
                if (group >= map.tagGroups.size())
                    continue;
                const GfxMatrix transform = TagGroupTransform(group);
                SetWorldViewProjection(&transform);
                for (uint32_t face : map.tagGroups[group].faces) {
                    const MapFace* mapFace = MAP_GetFace(face);
                    // Missing faces and faces flagged as not rendered are never darkened.
                    if (!mapFace || (mapFace->flags & FACE_NOT_RENDERED))
                        continue;
                    // Faces below the player: up, or down while it walks on
                    // the ceiling.
                    if (view.gravityState == 2 ? mapFace->plane.b < 0 : mapFace->plane.b > 0)
                        DrawFace(face, function);
                }
            }
            GFX_EffectEndPass(m_effect);
        }
        EndTechnique();
    }
    GFX_SetViewport(&saved);
}

void CD3DRenderer::RenderDirectionalShadowPass(const Box&)
{
    const FrameLists& lists = renderer_GetFrameLists();
    // Nothing happens without the effect, the shadow map, its depth surface and at least one
    // caster. Here no device state has been changed yet.
    if (!m_effect || !m_shadowMap || !m_shadowMapDepth || lists.shadowCasters.empty())
        return;
    const RenderMapData& map = renderer_GetMapData();
    const FrameView& frame = renderer_GetFrameView();
    LightParameters& staged = renderer_GetLightParameters();
    static const char* const function = "CD3DRenderer::RenderFaceLean";

    GfxMatrix shadowProjection;
    // A 90 degree square frustum from 0.01 to 65536 units is shared by every caster and combined
    // with each caster's own shadowView.
    GFX_MatrixPerspectiveFovLH(&shadowProjection, float(M_PI) / 2.0f, 1.0f, 0.01f, 65536.0f);
    GfxViewport saved;
    GFX_GetViewport(&saved);
    const GfxViewport shadowViewport = renderer_RaisedViewport(saved);
    GfxMatrix inverseView;
    // If the view matrix has no inverse, identity is used, so the view-to-light matrix below
    // reduces to the light's view and projection.
    if (!GFX_MatrixInverse(&inverseView, nullptr, &frame.viewMatrix))
        GFX_MatrixIdentity(&inverseView);
    GfxRect savedScissor;
    GFX_GetScissorRect(&savedScissor);
    // Three texels to spare round the caster's rectangle (two units of clip
    // space span the map).
    GfxSurfaceDesc mapDesc{};
    // This returns before the viewport or scissor is changed, so there is nothing to restore.
    if (!GFX_GetLevelDesc(m_shadowMap, 0, &mapDesc))
        return;
    // For a 1024 texel map, 6/1024 is about 0.0059 clip units, which is three texels, since two
    // clip units span 1024 texels. The max keeps a zero width from dividing by zero.
    const float margin = 6.0f / float(std::max(mapDesc.width, 1u));
    std::vector<uint32_t> staticReceivers;
    // Pairs are pushed group by group, so each group's faces stay contiguous. The drawing loop
    // relies on this to set matWorldView once per run.
    std::vector<std::pair<uint32_t, uint32_t>> groupReceivers; // tag group, face

    GfxMatrix worldView, viewProjection;
    // worldView is the matrix static receivers are drawn with. viewProjection is what
    // RENDERER_FaceReach gets to find screen pixels.
    GFX_MatrixMultiply(&worldView, &m_world, &frame.viewMatrix);
    GFX_MatrixMultiply(&viewProjection, &frame.viewMatrix, &m_projection);
    // What the casters drew and no clear has taken away since; what the map
    // held before this frame is not known.
    const GfxRect wholeMap{0, 0, int32_t(mapDesc.width), int32_t(mapDesc.height)};
    // The first caster therefore clears the whole map.
    GfxRect dirty = wholeMap;

    for (CMeshMapObject* caster : lists.shadowCasters) {
        const GfxVector4 light{caster->shadowLight[0], caster->shadowLight[1], caster->shadowLight[2],
                               caster->shadowLight[3]};
        const GfxVector4 direction{-caster->shadowDirection[0], -caster->shadowDirection[1],
                                   -caster->shadowDirection[2], 0.0f};
        GfxMatrix lightViewProjection;
        GFX_MatrixMultiply(&lightViewProjection, &caster->shadowView, &shadowProjection);

        // The receivers that can meet the caster's part of the map, the
        // pixels where they can, and the part of the map they read there.
        if (caster->frameCopy && caster->animationAdvanced)
            caster->UpdateAnimation();
        // reach is the caster's rectangle in the light's clip space. When there is no bound, every
        // listed face receives, the whole map is drawn and no scissor limits the receivers.
        // RENDERER_FaceReach grows window and read for each face it accepts.
        ClipRect reach, read;
        const bool bounded = RENDERER_MeshClipRect(caster->frameCopy, lightViewProjection, margin, &reach);
        // A caster that draws nothing leaves the map clear: nothing is shadowed.
        const bool drawsNothing = bounded && reach.low[0] > reach.high[0];
        GfxRect window{0, 0, 0, 0};
        staticReceivers.clear();
        groupReceivers.clear();
        // The static empty list lets the range-for take either list without a copy.
        static const std::vector<uint32_t> none;
        for (uint32_t face : drawsNothing ? none : caster->shadowFaces)
            if (face < map.faces.size() && (!bounded || RENDERER_FaceReach(map, face, m_world, lightViewProjection,
                                                                           viewProjection, reach, saved, &window,
                                                                           &read)))
                staticReceivers.push_back(face);
        // Group faces must have no flags at all and a normal with a positive dot product with
        // shadowDirection. That is the negation of the direction given to the shader.
        for (uint32_t group : caster->shadowTagGroups) {
            if (group >= map.tagGroups.size() || drawsNothing)
                continue;
            const GfxMatrix transform = TagGroupTransform(group);
            for (uint32_t face : map.tagGroups[group].faces) {
                const MapFace* mapFace = MAP_GetFace(face);
                const float* n = map.faces[face].normal;
                const float* d = caster->shadowDirection;
                // Faces turned toward the light, with no flag at all.
                if (mapFace && mapFace->flags == 0 && n[0] * d[0] + n[1] * d[1] + n[2] * d[2] > 0.0f &&
                    (!bounded || RENDERER_FaceReach(map, face, transform, lightViewProjection, viewProjection, reach,
                                                    saved, &window, &read)))
                    groupReceivers.push_back({group, face});
            }
        }
        // Only the texels the receivers read need the caster.
        GfxRect drawn = wholeMap;
        if (bounded) {
            for (int axis = 0; axis < 2; ++axis) {
                // read is widened by margin, then held inside reach on each axis. For example,
                // read.low 0.1 minus 0.0059 would be 0.094, but with reach.low 0.2 it becomes 0.2.
                read.low[axis] = std::max(read.low[axis] - margin, reach.low[axis]);
                read.high[axis] = std::min(read.high[axis] + margin, reach.high[axis]);
            }
            // An empty read yields a zero rectangle, so receives below is false.
            drawn = read.low[0] <= read.high[0] && read.low[1] <= read.high[1]
                        ? RENDERER_ClipRectPixels(read, mapDesc.width, mapDesc.width, 1)
                        : GfxRect{0, 0, 0, 0};
        }
        // Drawing needs at least one receiver and a drawn rectangle of positive width and height.
        const bool receives = (!staticReceivers.empty() || !groupReceivers.empty()) && drawn.right > drawn.left &&
                              drawn.bottom > drawn.top;

        // The caster from its light into the shadow map, where it is read;
        // the rest of the map stays clear.
        GfxSurface* savedTarget = GFX_GetRenderTarget(0);
        // The saved target and depth surfaces are released only after being set back, at the end
        // of this block.
        GfxSurface* savedDepth = GFX_GetDepthStencilSurface();
        GfxSurface* shadowSurface = GFX_GetSurfaceLevel(m_shadowMap, 0);
        GFX_SetRenderTarget(0, shadowSurface);
        GFX_SetDepthStencilSurface(m_shadowMapDepth);
        // Only what the previous caster drew is cleared, to white and depth 1. The first caster
        // clears the whole map.
        if (dirty.right > dirty.left)
            GFX_Clear(1, &dirty, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0xFFFFFFFFu, 1.0f, 0);
        // dirty becomes the drawn rectangle only if this caster draws. A caster without receivers
        // leaves the map cleared for the next one.
        dirty = GfxRect{0, 0, 0, 0};
        GFX_EffectSetMatrix(m_effect, "matViewProjection", &lightViewProjection);
        // Stage 1 is emptied while the map is the render target, since the receiver pass binds the
        // map there.
        GFX_SetTexture(1, nullptr);
        if (receives) {
            // The scissor keeps the caster's drawing to the texels the receivers read.
            GFX_SetScissorRect(&drawn);
            GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, 1);
            SetShadowMapTechnique(caster, &caster->shadowView, &shadowProjection);
            GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, 0);
            dirty = drawn;
        }
        // The level surface is released before the previous targets are set back.
        GFX_Release(shadowSurface);
        GFX_SetRenderTarget(0, savedTarget);
        GFX_SetDepthStencilSurface(savedDepth);
        GFX_Release(savedTarget);
        GFX_Release(savedDepth);

        // The receivers, in view space.
        GFX_Vec4Transform(&staged.positionIntensity, &light, &frame.viewMatrix);
        // The direction has w 0, so the view matrix's translation does not move it. The light's w
        // comes from shadowLight[3].
        GFX_Vec4Transform(&staged.directionFadeOutType, &direction, &frame.viewMatrix);
        GFX_EffectSetVector(m_effect, "g_v4dLightPositionIntensity", &staged.positionIntensity);
        GFX_EffectSetVector(m_effect, "g_v4dLightDirectionFadeOutType", &staged.directionFadeOutType);
        GFX_EffectSetMatrix(m_effect, "matProjection", &m_projection);
        GFX_EffectSetMatrix(m_effect, "matWorldView", &worldView);
        GFX_EffectSetMatrix(m_effect, "matViewProjection", &viewProjection);
        GFX_EffectSetFloat(m_effect, "g_fDirectionalShadowIntensity", caster->shadowIntensity);
        GfxMatrix viewToLight;
        // View space is taken back to world by the inverse view, then into the light's clip space
        // where the map was drawn.
        GFX_MatrixMultiply(&viewToLight, &inverseView, &caster->shadowView);
        GFX_MatrixMultiply(&viewToLight, &viewToLight, &shadowProjection);
        GFX_EffectSetMatrix(m_effect, "matViewToLightProjection", &viewToLight);
        // Constants are committed even for a caster without receivers, before the continue below
        // skips its drawing.
        GFX_EffectCommitChanges(m_effect);
        if (!receives)
            continue;

        // The receivers are drawn through the raised viewport so that they lie just in front of
        // the faces already drawn.
        GFX_SetViewport(&shadowViewport);
        BindMapGeometry();
        GFX_SetTexture(1, m_shadowMap);
        // With a bound, window limits the darkening to the screen pixels the accepted receivers
        // can cover.
        if (bounded) {
            GFX_SetScissorRect(&window);
            GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, 1);
        }
        uint32_t passes;
        if (BeginTechnique("Face_ShadowMap", &passes)) {
            for (uint32_t pass = 0; pass < passes; pass++) {
                GFX_EffectBeginPass(m_effect, pass);
                for (uint32_t face : staticReceivers)
                    DrawFace(face, function);
                for (size_t i = 0; i < groupReceivers.size(); i++) {
                    const uint32_t group = groupReceivers[i].first;
                    // At the start of each group's run, matWorldView takes that group's transform.
                    if (i == 0 || groupReceivers[i - 1].first != group) {
                        const GfxMatrix transform = TagGroupTransform(group);
                        GfxMatrix groupView;
                        GFX_MatrixMultiply(&groupView, &transform, &frame.viewMatrix);
                        GFX_EffectSetMatrix(m_effect, "matWorldView", &groupView);
                        GFX_EffectCommitChanges(m_effect);
                    }
                    DrawFace(groupReceivers[i].second, function);
                    // At the end of each run, matWorldView is set back to the map's, so the next
                    // pass's static faces use it.
                    if (i + 1 == groupReceivers.size() || groupReceivers[i + 1].first != group) {
                        GFX_EffectSetMatrix(m_effect, "matWorldView", &worldView);
                        GFX_EffectCommitChanges(m_effect);
                    }
                }
                GFX_EffectEndPass(m_effect);
            }
            EndTechnique();
        }
        // The scissor test is turned off per caster; the saved rectangle is set back once after
        // the loop.
        GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, 0);
        GFX_SetViewport(&saved);
    }
    GFX_SetScissorRect(&savedScissor);

    // After the loop, the light map, world transform, frame matrix and map geometry are bound
    // again for the drawing that follows.
    GFX_SetTexture(1, map.lightMap);
    GFX_SetTransform(GFX_TS_WORLD, &m_world);
    GFX_EffectSetMatrix(m_effect, "matWorldViewProjection", &frame.viewProjection);
    GFX_EffectCommitChanges(m_effect);
    BindMapGeometry();
}

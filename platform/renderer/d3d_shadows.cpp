// Shadows on the map's faces: the player's blob shadow, a dark disc under
// the player on the faces below, and the directional shadows of mesh
// objects, each caster drawn into the shadow map from its light and the
// faces that receive its shadow darkened where the map hides them from it.
#include "platform/renderer/d3d_lights.h"

#include "game/mesh_map_object.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/texture.h"
#include "platform/renderer/d3d_map_data.h"
#include "platform/renderer/d3d_renderer.h"
#include "world/map.h"

#include <cmath>

// Draws slightly in front of the faces it darkens.
static GfxViewport renderer_RaisedViewport(const GfxViewport& viewport)
{
    GfxViewport raised = viewport;
    // Lowering the far depth bound scales every depth a little toward the near one, so a face
    // drawn again lands just nearer than the depth already stored for it; with minZ 0 and maxZ 1,
    // a depth of 0.5 becomes 0.5 × (1 − 1/65536).
    raised.maxZ -= 1.0f / 65536.0f;
    return raised;
}

void CD3DRenderer::RenderShadowBlurbPass()
{
    // Without an effect nothing is drawn, and the viewport is left as it was.
    if (!m_effect)
        return;
    const FrameLists& lists = renderer_GetFrameLists();
    const RenderMapData& map = renderer_GetMapData();
    const RenderView& view = renderer_GetFrameView().view;
    static const char* const function = "CD3DRenderer::RenderFaceLean";

    // The viewport in use is kept here and put back at the end of the pass, whether or not the
    // technique began.
    GfxViewport saved;
    GFX_GetViewport(&saved);
    const GfxViewport raised = renderer_RaisedViewport(saved);
    GFX_SetViewport(&raised);
    GfxVector4& blurb = renderer_GetLightParameters().shadowBlurbPosRadius;
    // Positions and the radius are divided by 65536 into the units the shader takes; only x and z
    // (indices 0 and 2) are sent, and the radius is shrunk by 8, so a radius of 2097152 (32 ×
    // 65536) gives 24.
    blurb = GfxVector4{float(view.playerPosition[0]) / 65536.0f, float(view.playerPosition[2]) / 65536.0f,
                       float(view.playerRadius) / 65536.0f - 8.0f, 0.0f};
    GFX_EffectSetVector(m_effect, "g_v4dShadowBlurbPosRadius", &blurb);

    uint32_t passes;
    if (BeginTechnique("ShadowBlurb", &passes)) {
        for (uint32_t pass = 0; pass < passes; pass++) {
            GFX_EffectBeginPass(m_effect, pass);
            // Reset at the start of each pass because the tag groups below leave their own
            // transform set.
            SetWorldViewProjection(nullptr);
            for (uint32_t face : lists.blobShadowFaces)
                DrawFace(face, function);
            for (uint32_t group : lists.blobShadowTagGroups) {
                // Group indices outside the map's tag groups are skipped rather than read.
                if (group >= map.tagGroups.size())
                    continue;
                const GfxMatrix transform = TagGroupTransform(group);
                SetWorldViewProjection(&transform);
                for (uint32_t face : map.tagGroups[group].faces) {
                    const MapFace* mapFace = MAP_GetFace(face);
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
    // The pass needs the effect, the shadow map, its depth surface and at least one caster.
    if (!m_effect || !m_shadowMap || !m_shadowMapDepth || lists.shadowCasters.empty())
        return;
    const RenderMapData& map = renderer_GetMapData();
    const FrameView& frame = renderer_GetFrameView();
    LightParameters& staged = renderer_GetLightParameters();
    static const char* const function = "CD3DRenderer::RenderFaceLean";

    GfxMatrix shadowProjection;
    // A 90° field of view with aspect 1 suits the square shadow map; near 0.01, far 65536.
    GFX_MatrixPerspectiveFovLH(&shadowProjection, float(M_PI) / 2.0f, 1.0f, 0.01f, 65536.0f);
    GfxViewport saved;
    GFX_GetViewport(&saved);
    const GfxViewport shadowViewport = renderer_RaisedViewport(saved);
    GfxMatrix inverseView;
    // When the view matrix cannot be inverted, the identity stands in, so view space is taken as
    // world space in the view-to-light matrix below.
    if (!GFX_MatrixInverse(&inverseView, nullptr, &frame.viewMatrix))
        GFX_MatrixIdentity(&inverseView);

    for (CMeshMapObject* caster : lists.shadowCasters) {
        const GfxVector4 light{caster->shadowLight[0], caster->shadowLight[1], caster->shadowLight[2],
                               caster->shadowLight[3]};
        // The direction is negated and given w = 0, so the view matrix turns it without moving it,
        // while the light's position keeps its own w.
        const GfxVector4 direction{-caster->shadowDirection[0], -caster->shadowDirection[1],
                                   -caster->shadowDirection[2], 0.0f};

        // The caster from its light into the shadow map.
        GfxSurface* savedTarget = GFX_GetRenderTarget(0);
        GfxSurface* savedDepth = GFX_GetDepthStencilSurface();
        // The shadow map's top level becomes the target with its own depth surface, cleared to
        // white and the far depth; the old target and depth surface are bound again and released
        // once the caster is drawn.
        GfxSurface* shadowSurface = GFX_GetSurfaceLevel(m_shadowMap, 0);
        GFX_SetRenderTarget(0, shadowSurface);
        GFX_SetDepthStencilSurface(m_shadowMapDepth);
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0xFFFFFFFFu, 1.0f, 0);
        GfxMatrix lightViewProjection;
        GFX_MatrixMultiply(&lightViewProjection, &caster->shadowView, &shadowProjection);
        GFX_EffectSetMatrix(m_effect, "matViewProjection", &lightViewProjection);
        GFX_SetTexture(1, nullptr);
        SetShadowMapTechnique(caster, &caster->shadowView, &shadowProjection);
        GFX_Release(shadowSurface);
        GFX_SetRenderTarget(0, savedTarget);
        GFX_SetDepthStencilSurface(savedDepth);
        GFX_Release(savedTarget);
        GFX_Release(savedDepth);

        // The receivers, in view space.
        GFX_Vec4Transform(&staged.positionIntensity, &light, &frame.viewMatrix);
        GFX_Vec4Transform(&staged.directionFadeOutType, &direction, &frame.viewMatrix);
        GFX_EffectSetVector(m_effect, "g_v4dLightPositionIntensity", &staged.positionIntensity);
        GFX_EffectSetVector(m_effect, "g_v4dLightDirectionFadeOutType", &staged.directionFadeOutType);
        GFX_EffectSetMatrix(m_effect, "matProjection", &m_projection);
        GfxMatrix worldView, viewProjection, viewToLight;
        GFX_MatrixMultiply(&worldView, &m_world, &frame.viewMatrix);
        GFX_EffectSetMatrix(m_effect, "matWorldView", &worldView);
        GFX_MatrixMultiply(&viewProjection, &frame.viewMatrix, &m_projection);
        GFX_EffectSetMatrix(m_effect, "matViewProjection", &viewProjection);
        GFX_EffectSetFloat(m_effect, "g_fDirectionalShadowIntensity", caster->shadowIntensity);
        // View space back to world, then into the light's view and projection, so each receiver's
        // view-space point finds its place in the shadow map.
        GFX_MatrixMultiply(&viewToLight, &inverseView, &caster->shadowView);
        GFX_MatrixMultiply(&viewToLight, &viewToLight, &shadowProjection);
        GFX_EffectSetMatrix(m_effect, "matViewToLightProjection", &viewToLight);
        GFX_EffectCommitChanges(m_effect);

        // Receivers use the raised viewport for this caster only; the saved one returns at the end
        // of each caster.
        GFX_SetViewport(&shadowViewport);
        BindMapGeometry();
        GFX_SetTexture(1, m_shadowMap);
        uint32_t passes;
        if (BeginTechnique("Face_ShadowMap", &passes)) {
            for (uint32_t pass = 0; pass < passes; pass++) {
                GFX_EffectBeginPass(m_effect, pass);
                for (uint32_t face : caster->shadowFaces)
                    if (face < map.faces.size())
                        DrawFace(face, function);
                for (uint32_t group : caster->shadowTagGroups) {
                    if (group >= map.tagGroups.size())
                        continue;
                    const GfxMatrix transform = TagGroupTransform(group);
                    GfxMatrix groupView;
                    // The group's own transform comes before the view, so its moved faces are
                    // placed where they now stand.
                    GFX_MatrixMultiply(&groupView, &transform, &frame.viewMatrix);
                    GFX_EffectSetMatrix(m_effect, "matWorldView", &groupView);
                    GFX_EffectCommitChanges(m_effect);
                    for (uint32_t face : map.tagGroups[group].faces) {
                        const MapFace* mapFace = MAP_GetFace(face);
                        const float* n = map.faces[face].normal;
                        const float* d = caster->shadowDirection;
                        // Faces turned toward the light, with no flag at all.
                        if (mapFace && mapFace->flags == 0 && n[0] * d[0] + n[1] * d[1] + n[2] * d[2] > 0.0f)
                            DrawFace(face, function);
                    }
                    // Put back so the next group, and the plain faces of the next pass, use the
                    // untransformed world-view matrix.
                    GFX_EffectSetMatrix(m_effect, "matWorldView", &worldView);
                    GFX_EffectCommitChanges(m_effect);
                }
                GFX_EffectEndPass(m_effect);
            }
            EndTechnique();
        }
        GFX_SetViewport(&saved);
    }

    // After the last caster, stage 1 gets the light map back and the world and
    // world-view-projection are set again, so later passes on map faces draw as before.
    GFX_SetTexture(1, map.lightMap);
    GFX_SetTransform(GFX_TS_WORLD, &m_world);
    GFX_EffectSetMatrix(m_effect, "matWorldViewProjection", &frame.viewProjection);
    GFX_EffectCommitChanges(m_effect);
    BindMapGeometry();
}

// The weapon view model: drawn last over the scene from its own camera (the
// view bone, the sway and a field of view of its own), with a black edge
// taken from a slightly wider mask of the weapon, its muzzle flashes unlit,
// its muzzle particles and the bloom of its bloom-mapped materials; and one
// particle as a camera-facing quad.
#include "renderer/d3d_mesh.h"
#include "renderer/d3d_map_data.h"
#include "renderer/d3d_reach.h"
#include "renderer/d3d_renderer.h"

#include "core/cvars.h"
#include "core/error.h"
#include "core/texture.h"
#include "game/play/particles.h"
#include "game/play/player.h"
#include "game/play/weapon_object.h"
#include "gfx/buffers.h"
#include "gfx/effect.h"

#include <cmath>

static const float renderer_BASE_FOV = 2.0f * std::atan(0.75f);

// The weapon's projection at field of view f (degrees; 90 is the game's
// base view).
static void renderer_WeaponProjection(GfxMatrix* out, float fov, float aspect)
{
    GFX_MatrixPerspectiveFovLH(out, fov / 90.0f * renderer_BASE_FOV, aspect, 1.0f, 65536.0f);
}

// The field of view of the weapon: 90, or on the way to the zoomed one.
static float renderer_WeaponFov(const CPlayer* player)
{
    if (!player || !player->zoomState || !player->zoomDuration)
        return 90.0f;
    const float t = float(player->zoomElapsed) / float(player->zoomDuration);
    return (1.0f - t) * 90.0f + t * player->zoomAngle;
}

// The view of the weapon's camera: the view bone without its scale,
// inverted, after the inverted sway.
static void renderer_WeaponView(GfxMatrix* out, const CPlayer* player, const GfxMatrix& sway)
{
    GfxMatrix bone;
    GFX_MatrixIdentity(&bone);
    if (player && player->weaponBoneMatrix) {
        GfxVector3 scale, translation;
        GfxQuaternion rotation;
        GFX_MatrixDecompose(&scale, &rotation, &translation, player->weaponBoneMatrix);
        GfxMatrix turned, moved, rebuilt;
        GFX_MatrixRotationQuaternion(&turned, &rotation);
        GFX_MatrixTranslation(&moved, translation.x, translation.y, translation.z);
        GFX_MatrixMultiply(&rebuilt, &turned, &moved);
        if (!GFX_MatrixInverse(&bone, nullptr, &rebuilt))
            GFX_MatrixIdentity(&bone);
    }
    GfxMatrix inverseSway;
    if (!GFX_MatrixInverse(&inverseSway, nullptr, &sway))
        GFX_MatrixIdentity(&inverseSway);
    GFX_MatrixMultiply(out, &inverseSway, &bone);
}

// Draws through every pass from the first one given. The sampler states a
// pass sets stay after it unless the technique is begun with flags 0, which
// puts them back at its end.
template <class Draw>
static void renderer_EachPass(GfxEffect* effect, uint32_t firstPass, Draw draw,
                              uint32_t flags = GFX_FX_DONOTSAVESAMPLERSTATE)
{
    uint32_t passes = 0;
    GFX_EffectBegin(effect, &passes, flags);
    for (uint32_t pass = firstPass; pass < passes; ++pass) {
        GFX_EffectBeginPass(effect, pass);
        draw();
        GFX_EffectEndPass(effect);
    }
    GFX_EffectEnd(effect);
}

void CD3DRenderer::RenderMeshWeaponObject(CObject* object)
{
    CMeshWeaponObject* weapon = MESHWEAPON_Get(object);
    if (!weapon || !m_effect || !weapon->frameCopy)
        return;
    const CPlayer* player = dynamic_cast<const CPlayer*>(weapon->owner);
    if (!player)
        player = PLAYER_GetPlayer();
    const bool skinned = weapon->mesh && weapon->mesh->skinned;
    const TextureList* replaced = &weapon->firstNameTextures;
    const TextureList* replacements = &weapon->secondNameTextures;

    // 1. What the whole weapon shares.
    const GfxVector4 white{1, 1, 1, 1};
    GFX_EffectSetVector(m_effect, "g_v4dThingColorBlend", &white);
    GFX_EffectSetFloat(m_effect, "g_fFaceAlpha", 1.0f);
    if (player) {
        float light[4] = {0, 0, 0, 0};
        GFX_EffectGetFloatArray(m_effect, "g_v4dLightPositionIntensity", light, 4);
        light[0] = float(int64_t(player->position.x) - 2 * int64_t(player->radius)) / 65536.0f;
        light[1] = float(int64_t(player->position.y) + player->GetHeight() + player->radius) / 65536.0f;
        light[2] = float(player->position.z) / 65536.0f;
        GFX_EffectSetFloatArray(m_effect, "g_v4dLightPositionIntensity", light, 4);
        constexpr double toRadians = 6.283185307179586 / 4294967296.0;
        GfxMatrix unturn;
        GFX_MatrixRotationYawPitchRoll(&unturn, -float(player->angles[0] * toRadians),
                                       -float(player->angles[1] * toRadians), -float(player->angles[2] * toRadians));
        const GfxVector3 direction{player->lightDirection[0], player->lightDirection[1], player->lightDirection[2]};
        GfxVector4 turned;
        GFX_Vec3Transform(&turned, &direction, &unturn);
        GFX_EffectSetVector(m_effect, "g_v4dLightDirection", &turned);
        GFX_EffectSetFloatArray(m_effect, "g_v4dLightColor", player->lightColor, 4);
    }

    // 2. The weapon's camera. The view model's frames are in its own space,
    // so the device's view becomes the weapon's for its draws.
    GfxMatrix sway, view, sceneView;
    GetWeaponSwayMatrix(weapon, &sway);
    renderer_WeaponView(&view, player, sway);
    GFX_GetTransform(GFX_TS_VIEW, &sceneView);
    GFX_SetTransform(GFX_TS_VIEW, &view);
    const float fov = renderer_WeaponFov(player);
    const uint32_t width = Width(), height = Height();

    // 3. The outline mask: the weapon in white, seen a little wider.
    GfxSurface* savedTarget = GFX_GetRenderTarget(0);
    GfxSurface* savedDepth = GFX_GetDepthStencilSurface();
    GfxMatrix projection, viewProjection;
    GfxSurface* outline = m_weaponOutline ? GFX_GetSurfaceLevel(m_weaponOutline, 0) : nullptr;
    GfxVector4 p1{0, -48, 64, 1}, p2 = p1;
    GfxRect edges{0, 0, int32_t(width), int32_t(height)};
    bool bounded = false;
    GfxRect savedScissor;
    GFX_GetScissorRect(&savedScissor);
    if (outline) {
        GFX_SetRenderTarget(0, outline);
        GFX_SetDepthStencilSurface(nullptr);
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        renderer_WeaponProjection(&projection, fov + 1.25f, m_aspectRatio);
        GFX_SetTransform(GFX_TS_PROJECTION, &projection);
        GFX_MatrixMultiply(&viewProjection, &view, &projection);
        GFX_EffectSetMatrix(m_effect, "matViewProjection", &viewProjection);
        if (GFX_EffectSetTechnique(m_effect, skinned ? "Weapon_Outline_Skinned" : "Weapon_Outline")) {
            GFX_SetTexture(1, m_shadingTexture);
            renderer_EachPass(m_effect, 0, [&] {
                RenderFrameHierarchy(weapon->frameCopy, nullptr, nullptr, false, MESHDRAW_PLAIN);
            });
        }
        m_meshDraw.bloomMaterials.clear();
        const GfxVector4 point = p1;
        GFX_Vec4Transform(&p1, &point, &projection);
        GFX_Release(outline);
        // The mask's white, as the weapon stands now that it is drawn: its
        // edges lie within the edge pass's reach (two texels) of it, and the
        // rest of the edge texture keeps its clear, which the edge pass would
        // write there too and which the overlay blends as nothing at all.
        ClipRect mask;
        if (RENDERER_MeshClipRect(weapon->frameCopy, viewProjection, 0.0f, &mask)) {
            edges = RENDERER_ClipRectPixels(mask, width, height, 3);
            bounded = true;
        }
    }

    // 4. Its edges, into the edge texture (a weapon that draws no mask has
    // none, and its edge texture keeps its clear).
    const bool hasEdges = edges.right > edges.left && edges.bottom > edges.top;
    renderer_WeaponProjection(&projection, fov, m_aspectRatio);
    {
        const GfxVector4 point = p2;
        GFX_Vec4Transform(&p2, &point, &projection);
    }
    GFX_MatrixMultiply(&viewProjection, &view, &projection);
    GFX_EffectSetMatrix(m_effect, "matViewProjection", &viewProjection);
    GfxSurface* edge = m_weaponEdge ? GFX_GetSurfaceLevel(m_weaponEdge, 0) : nullptr;
    if (edge && outline) {
        GFX_SetRenderTarget(0, edge);
        GFX_SetDepthStencilSurface(nullptr);
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0, 1.0f, 0);
        // Its pass samples the mask with point filtering and clamped
        // addressing; those states are put back, or every texture of the
        // next frame would be sampled so.
        GFX_SetScissorRect(&edges);
        GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, bounded ? 1 : 0);
        if (hasEdges && GFX_EffectSetTechnique(m_effect, "Weapon_EdgeDetection"))
            renderer_EachPass(m_effect, 0, [&] { DrawFullScreenQuad(m_weaponOutline, false); }, 0);
        GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, 0);
    }
    GFX_Release(edge);
    GFX_SetRenderTarget(0, savedTarget);
    GFX_SetDepthStencilSurface(savedDepth);
    GFX_Release(savedTarget);
    GFX_Release(savedDepth);

    // 5. The edges over the scene, scaled to the normal view's size.
    if (edge && outline && p1.y != 0 && hasEdges) {
        const float s = p2.y / p1.y;
        const float cx = float(width) / 2.0f, cy = float(height) / 2.0f;
        const float hw = s * float(width) / 2.0f, hh = s * float(height) / 2.0f;
        const ScreenVertex quad[4] = {{cx + hw - 0.5f, cy + hh - 0.5f, 0, 1, 0xFFFFFFFFu, 1, 1},
                                      {cx - hw - 0.5f, cy + hh - 0.5f, 0, 1, 0xFFFFFFFFu, 0, 1},
                                      {cx + hw - 0.5f, cy - hh - 0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
                                      {cx - hw - 0.5f, cy - hh - 0.5f, 0, 1, 0xFFFFFFFFu, 0, 0}};
        GFX_SetTexture(0, m_weaponEdge);
        GFX_SetTexture(1, nullptr);
        GFX_SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
        // The edges are one pixel wide and the texture has one level:
        // sampled point by point, clamped, without mip filtering, and the
        // stage's sampling put back afterwards.
        const struct {
            GfxSamplerState state;
            u32 value;
        } sampling[] = {{GFX_SAMP_ADDRESSU, GFX_ADDRESS_CLAMP}, {GFX_SAMP_ADDRESSV, GFX_ADDRESS_CLAMP},
                        {GFX_SAMP_MAGFILTER, GFX_FILTER_POINT},  {GFX_SAMP_MINFILTER, GFX_FILTER_POINT},
                        {GFX_SAMP_MIPFILTER, GFX_FILTER_NONE}};
        u32 saved[5];
        for (int i = 0; i < 5; ++i) {
            saved[i] = GFX_GetSamplerState(0, sampling[i].state);
            GFX_SetSamplerState(0, sampling[i].state, sampling[i].value);
        }
        // The edge texture's part that can hold an edge, where the quad
        // stretches it over the screen, with two pixels to spare.
        const float left = cx - hw, top = cy - hh, across = 2.0f * hw / float(width), down = 2.0f * hh / float(height);
        auto pixel = [](float value, float highest) { return int32_t(std::clamp(value, 0.0f, highest)); };
        const GfxRect overlay{pixel(std::floor(left + float(edges.left) * across) - 2.0f, float(width)),
                              pixel(std::floor(top + float(edges.top) * down) - 2.0f, float(height)),
                              pixel(std::ceil(left + float(edges.right) * across) + 2.0f, float(width)),
                              pixel(std::ceil(top + float(edges.bottom) * down) + 2.0f, float(height))};
        GFX_SetScissorRect(&overlay);
        GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, bounded ? 1 : 0);
        GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
        GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, 0);
        for (int i = 0; i < 5; ++i)
            GFX_SetSamplerState(0, sampling[i].state, saved[i]);
    }
    GFX_SetScissorRect(&savedScissor);
    GFX_Clear(0, nullptr, GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);

    // 6. The weapon, from the draw pass on.
    GFX_SetTransform(GFX_TS_PROJECTION, &projection);
    GFX_SetTexture(1, m_shadingTexture);
    if (SetPowerupTechnique(renderer_GetFrameView().view.weaponTechnique, skinned) ||
        GFX_EffectSetTechnique(m_effect, skinned ? "Weapon_CelShaded_Skinned" : "Weapon_CelShaded"))
        renderer_EachPass(m_effect, 1, [&] {
            RenderFrameHierarchy(weapon->frameCopy, replaced, replacements, false, MESHDRAW_PLAIN);
        });
    // 7. Its muzzle flashes, unlit.
    if (GFX_EffectSetTechnique(m_effect, skinned ? "Thing_NoShading_Skinned" : "Thing_NoShading"))
        renderer_EachPass(m_effect, 1, [&] {
            RenderFrameHierarchy(weapon->frameCopy, replaced, replacements, false, MESHDRAW_MUZZLE);
        });

    // 8. Particles at the muzzle, placed in the weapon's view space.
    if (!m_meshDraw.weaponParticles.empty()) {
        GFX_SetTexture(1, nullptr);
        const MeshFrame* muzzle = static_cast<const MeshFrame*>(GFX_FrameFind(weapon->frameCopy, weapon->muzzleBone));
        if (!muzzle) {
            GFX_SetTransform(GFX_TS_VIEW, &sceneView);
            ERROR_FatalError("%s: Muzzle bone \"%s\" not found!", "CD3DRenderer::RenderMeshWeaponObject",
                             weapon->muzzleBone);
            return;
        }
        GfxMatrix identity, atMuzzle, placed;
        GFX_MatrixIdentity(&identity);
        GFX_SetTransform(GFX_TS_VIEW, &identity);
        GFX_MatrixMultiply(&placed, &muzzle->combinedMatrix, &view);
        GFX_MatrixTranslation(&atMuzzle, placed.m[3][0], placed.m[3][1], placed.m[3][2]);
        GFX_SetTransform(GFX_TS_WORLD, &atMuzzle);
        for (CParticleObject* particle : m_meshDraw.weaponParticles)
            RenderParticle(particle);
        GFX_SetTransform(GFX_TS_WORLD, &identity);
    }

    // 9. The bloom of its bloom-mapped materials.
    if (!m_meshDraw.bloomMaterials.empty() && vid_bloom.GetValue())
        RenderWeaponBloom(weapon->frameCopy, replaced, replacements, skinned);

    // 10. The scene's camera back.
    m_meshDraw.bloomMaterials.clear();
    GFX_SetTransform(GFX_TS_VIEW, &sceneView);
    GFX_SetTransform(GFX_TS_PROJECTION, &m_projection);
    GFX_MatrixMultiply(&viewProjection, &sceneView, &m_projection);
    GFX_EffectSetMatrix(m_effect, "matViewProjection", &viewProjection);
    GFX_SetTexture(1, nullptr);
    const float W = float(width), H = float(height);
    const GfxVector4 viewportSize{W, H, 1024, 576};
    const GfxVector4 inverseSize{1.0f / W, 1.0f / H, 1.0f / float(width >> 1 ? width >> 1 : 1),
                                 1.0f / float(height >> 1 ? height >> 1 : 1)};
    GFX_EffectSetVector(m_effect, "g_v4dViewportSize", &viewportSize);
    GFX_EffectSetVector(m_effect, "g_v4dInverseViewportSize", &inverseSize);
    GFX_EffectSetFloat(m_effect, "g_fFloat4", 1.0f);
    GFX_EffectCommitChanges(m_effect);
}

void CD3DRenderer::RenderWeaponBloom(MeshFrame* root, const TextureList* replaced, const TextureList* replacements,
                                     bool skinned)
{
    if (!m_bloomRenderTarget || !m_downsizedBloomRenderTarget || !m_baseBloom || !m_horizontalBloom ||
        !m_verticalBloom)
        return;
    GfxSurface* savedTarget = GFX_GetRenderTarget(0);
    GfxSurface* savedDepth = GFX_GetDepthStencilSurface();
    GFX_SetRenderTarget(0, m_bloomRenderTarget);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    GFX_SetRenderStateFloat(GFX_RS_DEPTHBIAS, -1.0f);
    if (GFX_EffectSetTechnique(m_effect, skinned ? "Thing_BloomMap_Skinned" : "Thing_BloomMap")) {
        const size_t entries = m_meshDraw.bloomMaterials.size();
        for (size_t entry = 0; entry < entries; ++entry)
            renderer_EachPass(m_effect, 0, [&] {
                RenderFrameHierarchy(root, replaced, replacements, true, MESHDRAW_PLAIN);
            });
    }
    GFX_SetRenderStateFloat(GFX_RS_DEPTHBIAS, 0.0f);
    GfxSurface* base = GFX_GetSurfaceLevel(m_baseBloom, 0);
    GFX_StretchRect(m_bloomRenderTarget, nullptr, base, nullptr, GFX_FILTER_LINEAR);
    GFX_Release(base);

    // Blurred across, then down, at half size.
    const uint32_t halfWidth = Width() >> 1, halfHeight = Height() >> 1;
    const GfxVector4 viewportSize{float(halfWidth), float(halfHeight), 512, 288};
    const GfxVector4 inverseSize{1.0f / float(halfWidth ? halfWidth : 1), 1.0f / float(halfHeight ? halfHeight : 1), 0,
                                 0};
    GFX_EffectSetVector(m_effect, "g_v4dViewportSize", &viewportSize);
    GFX_EffectSetVector(m_effect, "g_v4dInverseViewportSize", &inverseSize);
    GFX_EffectSetFloat(m_effect, "g_fFloat4", 1.25f);
    GFX_EffectCommitChanges(m_effect);
    const float right = float(halfWidth) - 0.5f, bottom = float(halfHeight) - 0.5f;
    const ScreenVertex quad[4] = {{right, bottom, 0, 1, 0xFFFFFFFFu, 1, 1},
                                  {-0.5f, bottom, 0, 1, 0xFFFFFFFFu, 0, 1},
                                  {right, -0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
                                  {-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0}};
    const struct {
        GfxTexture* from;
        const char* technique;
        GfxTexture* to;
    } blurs[2] = {{m_baseBloom, "Blur_Horizontal", m_horizontalBloom},
                  {m_horizontalBloom, "Blur_Vertical", m_verticalBloom}};
    for (const auto& blur : blurs) {
        GFX_SetRenderTarget(0, m_downsizedBloomRenderTarget);
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0, 1.0f, 0);
        GFX_SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
        GFX_SetTexture(0, blur.from);
        const uint32_t filter = renderer_TexelFiltering(blur.from, halfWidth, halfHeight);
        if (GFX_EffectSetTechnique(m_effect, blur.technique))
            renderer_EachPass(m_effect, 0, [&] {
                GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
            });
        GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, filter);
        GfxSurface* to = GFX_GetSurfaceLevel(blur.to, 0);
        GFX_StretchRect(m_downsizedBloomRenderTarget, nullptr, to, nullptr, GFX_FILTER_NONE);
        GFX_Release(to);
    }
    GFX_SetRenderTarget(0, savedTarget);
    GFX_SetDepthStencilSurface(savedDepth);
    GFX_Release(savedTarget);
    GFX_Release(savedDepth);

    // Added over the screen.
    GFX_SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_ONE);
    GFX_SetTexture(1, nullptr);
    DrawFullScreenQuad(m_verticalBloom, false);
    GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
}

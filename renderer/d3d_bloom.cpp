// Bloom: what glows in the frame drawn into the bloom target, blurred at
// half size and added over the scene; the combine of the last four scene
// copies; and the frame captured through full-screen techniques into a
// texture.
#include "renderer/d3d_map_data.h"

#include "core/cvars.h"
#include "core/texture.h"
#include "game/play/mesh_map_object.h"
#include "gfx/buffers.h"
#include "gfx/effect.h"
#include "renderer/d3d_renderer.h"
#include "game/world/map.h"

#include <algorithm>
#include <cmath>

// False for a null record, a missing first extra, or an extra whose texture is not loaded.
static bool renderer_HasBloomMap(const TextureRecord* texture)
{
    return texture && texture->extras[0] && texture->extras[0]->texture;
}

// With half set, the size is half the screen with 512 and 288 in z and w, and the inverse holds
// 1/half. Otherwise the size is the full screen with 1024 and 576, and the inverse holds 1/full
// and then 1/half. Halves are clamped to at least 1, so a width of 1 gives hw = 1 rather than a
// division by zero. Because the size uses W/2 while the inverse uses w >> 1, a width of 1281 gives
// a size of 640.5 but an inverse of 1/640.
void CD3DRenderer::SetBlurConstants(bool half)
{
    if (!m_effect)
        return;
    const uint32_t w = Width(), h = Height();
    const float W = float(w), H = float(h);
    const float hw = float(w >> 1 ? w >> 1 : 1), hh = float(h >> 1 ? h >> 1 : 1);
    const GfxVector4 size = half ? GfxVector4{W / 2.0f, H / 2.0f, 512.0f, 288.0f} : GfxVector4{W, H, 1024.0f, 576.0f};
    const GfxVector4 inverse =
        half ? GfxVector4{1.0f / hw, 1.0f / hh, 0.0f, 0.0f} : GfxVector4{1.0f / W, 1.0f / H, 1.0f / hw, 1.0f / hh};
    GFX_EffectSetVector(m_effect, "g_v4dViewportSize", &size);
    GFX_EffectSetVector(m_effect, "g_v4dInverseViewportSize", &inverse);
    // RenderSceneBloom sets 1.25 for the blurs and puts back 1.0 with its last call.
    GFX_EffectSetFloat(m_effect, "g_fFloat4", half ? 1.25f : 1.0f);
    // Commits so the new values reach the next pass begun on the effect.
    GFX_EffectCommitChanges(m_effect);
}

// The screen box (pixels of the viewport) of the corners of the faces and
// their decals under the transform; false when a corner lies behind the eye.
static bool renderer_GrowGlowArea(const std::vector<uint32_t>& faces, const GfxMatrix& transform,
                                  const GfxMatrix& viewProjection, const GfxViewport& viewport, float area[4])
{
    const RenderMapData& map = renderer_GetMapData();
    GfxMatrix toClip;
    // The transform and view-projection are multiplied once, so each corner needs one product into
    // clip space.
    GFX_MatrixMultiply(&toClip, &transform, &viewProjection);
    auto grow = [&](float x, float y, float z) {
        float clip[4];
        // Row-vector convention: clip = (x, y, z, 1) * toClip.
        for (int k = 0; k < 4; k++)
            clip[k] = x * toClip.m[0][k] + y * toClip.m[1][k] + z * toClip.m[2][k] + toClip.m[3][k];
        // A corner whose w does not exceed 0.001 has no usable projection, so the whole box fails.
        // The negated test also fails on NaN.
        if (!(clip[3] > 0.001f))
            return false;
        // NDC becomes viewport pixels, with y flipped because screen y grows downward: in a
        // 1280x720 viewport at 0,0, NDC (0, 0) lands on (640, 360) and NDC (1, 1) on (1280, 0).
        const float sx = float(viewport.x) + (clip[0] / clip[3] + 1.0f) * 0.5f * float(viewport.width);
        const float sy = float(viewport.y) + (1.0f - clip[1] / clip[3]) * 0.5f * float(viewport.height);
        // The box is min x, min y, max x, max y, grown in place, so successive calls add to one
        // shared box.
        area[0] = std::min(area[0], sx);
        area[1] = std::min(area[1], sy);
        area[2] = std::max(area[2], sx);
        area[3] = std::max(area[3], sy);
        return true;
    };
    for (uint32_t face : faces) {
        // A face index past the map is skipped, but a vertex index past the map fails the whole
        // box.
        if (face >= map.faces.size())
            continue;
        const RenderFaceRecord& record = map.faces[face];
        for (uint32_t vertex : record.vertices)
            if (vertex >= map.vertices.size() ||
                !grow(map.vertices[vertex].x, map.vertices[vertex].y, map.vertices[vertex].z))
                return false;
        // The face's decal corners widen the box as well.
        for (uint32_t i = 0; i < record.decalVertexCount; i++)
            if (!grow(record.decalVertices[i].x, record.decalVertices[i].y, record.decalVertices[i].z))
                return false;
    }
    // With no faces the box is left untouched and the result is still true.
    return true;
}

// What glows this frame covers a box of the screen; outside it the bloom
// target keeps its black, whose blur is black and adds nothing. The box,
// widened past the blur's reach (some 14 pixels), within the viewport;
// false when it cannot be told (a glowing mesh, a corner behind the eye).
bool CD3DRenderer::GlowArea(const GfxViewport& viewport, GfxRect* rect)
{
    const RenderMapData& map = renderer_GetMapData();
    const FrameLists& lists = renderer_GetFrameLists();
    // The corners of glowing meshes are not gathered, so any such mesh makes the box unknown.
    if (!lists.glowMeshObjects.empty())
        return false;
    const GfxMatrix& viewProjection = renderer_GetFrameView().viewProjection;
    // The box starts inverted, so the first corner sets it. If nothing glows it stays inverted,
    // and the clamps below put left at the viewport's right edge and right at its left edge.
    float area[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    if (!renderer_GrowGlowArea(lists.bloomFaces, m_world, viewProjection, viewport, area) ||
        !renderer_GrowGlowArea(lists.glowTextureFaces, m_world, viewProjection, viewport, area))
        return false;
    // Tag groups are measured under their own transform; an index past the map's groups is
    // skipped.
    for (uint32_t group : lists.glowTagGroups)
        if (group < map.tagGroups.size() &&
            !renderer_GrowGlowArea(map.tagGroups[group].faces, TagGroupTransform(group), viewProjection, viewport,
                                   area))
            return false;
    // The box is widened by 24 pixels on each side, more than the blur's reach.
    const float reach = 24.0f;
    // Clamps to [low, high], then truncates to int. For a viewport at 0 that is 1280 wide, a min x
    // of 10.3 becomes floor(-13.7) = -14, clamped to 0, and a max x of 1270.2 becomes ceil(1294.2)
    // = 1295, clamped to 1280.
    auto within = [](float value, uint32_t low, uint32_t high) {
        return int32_t(std::clamp(value, float(low), float(high)));
    };
    *rect = GfxRect{within(std::floor(area[0] - reach), viewport.x, viewport.x + viewport.width),
                    within(std::floor(area[1] - reach), viewport.y, viewport.y + viewport.height),
                    within(std::ceil(area[2] + reach), viewport.x, viewport.x + viewport.width),
                    within(std::ceil(area[3] + reach), viewport.y, viewport.y + viewport.height)};
    return true;
}

void CD3DRenderer::RenderSceneBloom()
{
    // Without both targets no bloom is drawn at all.
    if (!m_bloomRenderTarget || !m_downsizedBloomRenderTarget)
        return;
    const RenderMapData& map = renderer_GetMapData();
    const FrameLists& lists = renderer_GetFrameLists();
    // The scene's target and depth surface are put back and released at the end.
    GfxSurface* savedTarget = GFX_GetRenderTarget(0);
    GfxSurface* savedDepth = GFX_GetDepthStencilSurface();
    GFX_SetRenderTarget(0, m_bloomRenderTarget);
    GfxViewport saved, lowered;
    GFX_GetViewport(&saved);
    lowered = saved;
    // Lowering maxZ by 1/65536 maps every depth drawn here slightly nearer, so scene faces drawn
    // again come out just in front of the depths they left in the buffer.
    lowered.maxZ = saved.maxZ - 1.0f / 65536.0f;
    GFX_SetViewport(&lowered);
    // Cleared to opaque black, which blurs to black and adds nothing to the scene.
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);

    // Glowing faces show their glow texture; faces of the bloom effect
    // without one glow whole, as they look in the scene.
    BindMapGeometry();
    // Bloom faces are drawn under the world transform with the lightmap on stage 1.
    GFX_SetTransform(GFX_TS_WORLD, &m_world);
    GFX_SetTexture(1, map.lightMap);
    for (uint32_t face : lists.bloomFaces)
        RenderFace(face, true);
    uint32_t passes;
    // Glow-textured faces are drawn through the effect, so its world-view-projection is set first.
    if (!lists.glowTextureFaces.empty()) {
        SetWorldViewProjection(nullptr);
        if (BeginTechnique("Face_BloomMap", &passes)) {
            for (uint32_t pass = 0; pass < passes; pass++) {
                GFX_EffectBeginPass(m_effect, pass);
                for (uint32_t face : lists.glowTextureFaces)
                    RenderBloomMappedFace(face);
                GFX_EffectEndPass(m_effect);
            }
            EndTechnique();
        }
    }
    // Each tag group sets its transform both for the effect and for fixed-function drawing.
    for (uint32_t group : lists.glowTagGroups) {
        if (group >= map.tagGroups.size())
            continue;
        const GfxMatrix transform = TagGroupTransform(group);
        SetWorldViewProjection(&transform);
        GFX_SetTransform(GFX_TS_WORLD, &transform);
        for (uint32_t face : map.tagGroups[group].faces) {
            const MapFace* mapFace = MAP_GetFace(face);
            // Faces flagged as not rendered add no glow.
            if (mapFace->flags & FACE_NOT_RENDERED)
                continue;
            const bool bloomMap = renderer_HasBloomMap(map.faces[face].texture);
            // Faces with that file flag, and bloom-effect faces without a bloom map, are drawn
            // whole with the lightmap; the flag wins even when a bloom map exists. Faces with a
            // bloom map go through Face_BloomMap with stage 1 cleared. Any other face adds
            // nothing.
            if ((mapFace->fileValue & 4) || (!bloomMap && (mapFace->shaderEffects & FACEEFFECT_BLOOM_BIT))) {
                GFX_SetTexture(1, map.lightMap);
                RenderFace(face, false);
            } else if (bloomMap && BeginTechnique("Face_BloomMap", &passes)) {
                GFX_SetTexture(1, nullptr);
                for (uint32_t pass = 0; pass < passes; pass++) {
                    GFX_EffectBeginPass(m_effect, pass);
                    RenderBloomMappedFace(face);
                    GFX_EffectEndPass(m_effect);
                }
                EndTechnique();
            }
        }
    }
    // Transforms go back to the world for glowing meshes, which draw with the shading texture on
    // stage 1.
    GFX_SetTransform(GFX_TS_WORLD, &m_world);
    SetWorldViewProjection(nullptr);
    GFX_SetTexture(1, m_shadingTexture);
    for (CMeshMapObject* object : lists.glowMeshObjects)
        object->Render();
    GFX_SetTexture(1, nullptr);

    // The viewport is restored, then the bloom target is copied, point-filtered, into level 0 of
    // the base bloom texture.
    GFX_SetViewport(&saved);
    GfxSurface* base = GFX_GetSurfaceLevel(m_baseBloom, 0);
    GFX_StretchRect(m_bloomRenderTarget, nullptr, base, nullptr, GFX_FILTER_POINT);
    GFX_Release(base);

    // Half size, blurred across and then down.
    const uint32_t halfWidth = Width() >> 1, halfHeight = Height() >> 1;
    SetBlurConstants(true);
    // The -0.5 offsets line texels up with pixels, and the strip covers the whole half-size target
    // with texture coordinates 0 to 1.
    const float right = float(halfWidth) - 0.5f, bottom = float(halfHeight) - 0.5f;
    const ScreenVertex quad[4] = {{right, bottom, 0, 1, 0xFFFFFFFFu, 1, 1},
                                  {-0.5f, bottom, 0, 1, 0xFFFFFFFFu, 0, 1},
                                  {right, -0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
                                  {-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0}};
    // The horizontal blur writes the texture the vertical blur reads, so the two steps must stay
    // in this order.
    const struct {
        const char* technique;
        GfxTexture* from;
        GfxTexture* to;
    } steps[2] = {{"Blur_Horizontal", m_baseBloom, m_horizontalBloom}, {"Blur_Vertical", m_horizontalBloom, m_verticalBloom}};
    // The whole screen is used if GlowArea fails; in that case the scissor test stays off.
    GfxRect glow{0, 0, int32_t(Width()), int32_t(Height())};
    const bool bounded = GlowArea(saved, &glow);
    GfxRect savedScissor;
    GFX_GetScissorRect(&savedScissor);
    const uint32_t savedScissorTest = GFX_GetRenderState(GFX_RS_SCISSORTESTENABLE);
    // Left and top are halved rounding down, right and bottom rounding up, so an odd edge stays
    // covered: {101, 50, 301, 201} gives {50, 25, 151, 101}.
    const GfxRect halfGlow{glow.left / 2, glow.top / 2, (glow.right + 1) / 2, (glow.bottom + 1) / 2};
    // Without multisampling each blur draws straight into its texture: the
    // copy from the downsized target would move its pixels unchanged.
    const bool direct = m_multiSample == GFX_MULTISAMPLE_NONE;
    for (const auto& step : steps) {
        GfxSurface* to = GFX_GetSurfaceLevel(step.to, 0);
        // A texture with no surface level falls back to the downsized target.
        GFX_SetRenderTarget(0, direct && to ? to : m_downsizedBloomRenderTarget);
        // Cleared to 0, so whatever lies outside the scissor box stays black.
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0, 1.0f, 0);
        GFX_SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
        GFX_SetTexture(0, step.from);
        GFX_SetScissorRect(&halfGlow);
        GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, bounded ? 1 : 0);
        if (BeginTechnique(step.technique, &passes)) {
            // This value is set back as stage 0's min filter once the passes end.
            const uint32_t filter = renderer_TexelFiltering(step.from, halfWidth, halfHeight);
            for (uint32_t pass = 0; pass < passes; pass++) {
                GFX_EffectBeginPass(m_effect, pass);
                GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
                GFX_EffectEndPass(m_effect);
            }
            GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, filter);
            EndTechnique();
        }
        // When the blur was drawn into the downsized target, it is copied into the step's texture
        // here.
        if (!direct || !to)
            GFX_StretchRect(m_downsizedBloomRenderTarget, nullptr, to, nullptr, GFX_FILTER_POINT);
        GFX_Release(to);
    }

    GFX_SetRenderTarget(0, savedTarget);
    GFX_SetDepthStencilSurface(savedDepth);
    GFX_Release(savedTarget);
    GFX_Release(savedDepth);
    // Blending is additive (source alpha, destination one) with clamped addressing, so the blurred
    // glow adds onto the scene. Normal alpha blending and wrap addressing are restored after the
    // draw.
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_ADDRESS_CLAMP);
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSV, GFX_ADDRESS_CLAMP);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    GFX_SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_ONE);
    GFX_SetTexture(1, nullptr);
    // The add is limited to the full-size glow box.
    GFX_SetScissorRect(&glow);
    GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, bounded ? 1 : 0);
    DrawTargetQuad(m_verticalBloom);
    GFX_SetScissorRect(&savedScissor);
    GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, savedScissorTest);
    GFX_SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_ADDRESS_WRAP);
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSV, GFX_ADDRESS_WRAP);
    // The full-size constants are restored for the full-screen passes that follow.
    SetBlurConstants(false);
}

void CD3DRenderer::BloomCombine(const GfxRect& area)
{
    if (!m_effect)
        return;
    // The four weights sum to 1: 0.375 + 0.3125 + 0.1875 + 0.125.
    const GfxVector4 factors{0.375f, 0.3125f, 0.1875f, 0.125f};
    GFX_EffectSetVector(m_effect, "g_v4dBloomFactor", &factors);
    GFX_EffectCommitChanges(m_effect);
    GFX_SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    const uint32_t frame = m_counters.frame;
    // The scene textures form a ring of four indexed by frame & 3. Stage 0 gets the current frame,
    // then the one before and the one two back; (frame + 1) & 3 equals (frame - 3) & 3, the
    // oldest. At frame 6 the stages get 2, 1, 0, 3.
    const uint32_t ring[4] = {frame & 3, (frame - 1) & 3, (frame - 2) & 3, (frame + 1) & 3};
    for (uint32_t stage = 0; stage < 4; stage++)
        GFX_SetTexture(stage, m_sceneTextures[ring[stage]]);
    // The area is split at xc into two halves, each a strip of four triangles. Only the centre
    // vertex at yc carries alpha 0x40; every other vertex is opaque white. For an area from 0 to
    // 1280, x0 = -0.5, x1 = 1279.5 and xc = 639.5, the midpoint of x0 and x1.
    const float x0 = float(area.left) - 0.5f, x1 = float(area.right) - 0.5f;
    const float xc = (float(area.right - area.left) - 1.0f) / 2.0f + float(area.left);
    const float y0 = float(area.top) - 0.5f, y1 = float(area.bottom) - 0.5f, yc = (y0 + y1) / 2.0f;
    const uint32_t white = 0xFFFFFFFFu, centre = 0x40FFFFFFu;
    const ScreenVertex right[6] = {{x1, y1, 0, 1, white, 1, 1},     {xc, y1, 0, 1, white, 0.5f, 1},
                                   {x1, yc, 0, 1, white, 1, 0.5f},  {xc, yc, 0, 1, centre, 0.5f, 0.5f},
                                   {x1, y0, 0, 1, white, 1, 0},     {xc, y0, 0, 1, white, 0.5f, 0}};
    const ScreenVertex left[6] = {{xc, y1, 0, 1, white, 0.5f, 1},     {x0, y1, 0, 1, white, 0, 1},
                                  {xc, yc, 0, 1, centre, 0.5f, 0.5f}, {x0, yc, 0, 1, white, 0, 0.5f},
                                  {xc, y0, 0, 1, white, 0.5f, 0},     {x0, y0, 0, 1, white, 0, 0}};
    uint32_t passes;
    if (BeginTechnique("Bloom_Combine", &passes)) {
        // The value is set back as stage 0's min filter after the passes.
        const uint32_t filter = renderer_TexelFiltering(m_sceneTextures[ring[0]], uint32_t(area.right - area.left),
                                                        uint32_t(area.bottom - area.top));
        for (uint32_t pass = 0; pass < passes; pass++) {
            GFX_EffectBeginPass(m_effect, pass);
            GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 4, right, sizeof(ScreenVertex));
            GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 4, left, sizeof(ScreenVertex));
            GFX_EffectEndPass(m_effect);
        }
        GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, filter);
        EndTechnique();
    }
    // Stages 1 to 3 are unbound; stage 0 keeps the current frame.
    for (uint32_t stage = 1; stage < 4; stage++)
        GFX_SetTexture(stage, nullptr);
}

// Draws the texture into the full-screen target through the technique, or
// copies it when there is none.
void CD3DRenderer::CaptureInto(RenderTargetTexture& target, GfxTexture* source, const char* technique)
{
    // Without a render-to-surface helper or a surface nothing is drawn, and the target keeps its
    // old contents.
    if (!target.renderToSurface || !target.surface)
        return;
    GFX_RenderToSurfaceBegin(target.renderToSurface, target.surface, nullptr);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    GFX_BeginScene();
    // Blending is turned off so the capture replaces the target's pixels; the previous state is
    // put back afterward.
    const u32 blend = GFX_GetRenderState(GFX_RS_ALPHABLENDENABLE);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    // A technique that fails to run falls back to a plain copy.
    if (!technique || !RunFullScreenTechnique(technique, source))
        DrawTargetQuad(source);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, blend);
    GFX_EndScene();
    GFX_RenderToSurfaceEnd(target.renderToSurface, GFX_FILTER_NONE);
}

TextureRecord CD3DRenderer::RenderFrameToTexture(const char* first, const char* second)
{
    // The record always describes a screen-sized image in m_fullscreen[0]'s texture, even when the
    // early return leaves that texture undrawn.
    TextureRecord record{};
    record.imageWidth = record.textureWidth = uint32_t(m_screenRect.right - m_screenRect.left);
    record.imageHeight = record.textureHeight = uint32_t(m_screenRect.bottom - m_screenRect.top);
    record.texture = m_fullscreen[0].texture;
    GfxTexture* source = m_sceneTextures[m_counters.frame & 3];
    if (!m_initialized || !source)
        return record;
    // A technique the effect lacks falls to the next form: the second alone
    // is dropped, a missing first gives a plain copy.
    const bool hasFirst = first && m_effect && GFX_EffectSetTechnique(m_effect, first);
    const bool hasSecond = hasFirst && second && GFX_EffectSetTechnique(m_effect, second);
    // With both techniques, the first renders into m_fullscreen[1] and the second renders that
    // into m_fullscreen[0], so the result always ends in the texture the record names.
    if (hasSecond) {
        CaptureInto(m_fullscreen[1], source, first);
        CaptureInto(m_fullscreen[0], m_fullscreen[1].texture, second);
    } else {
        CaptureInto(m_fullscreen[0], source, hasFirst ? first : nullptr);
    }
    return record;
}

// The frame's frame: its start (pacing, letterbox bars, drawing into the
// composite texture, per-frame effect values), its end (the composite onto
// the back buffer through the brightness pass, present), drawing a callback
// into a texture, and the sky box's vertex data.
#include "renderer/d3d_renderer.h"

#include "core/angle.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/game.h"
#include "core/texture.h"
#include "gfx/buffers.h"
#include "gfx/effect.h"
#include "gfx/profile.h"
#include "renderer/d3d_map_data.h"
#include "game/world/map.h"

#include <cstring>
#include <thread>

// Every wait on a query in one frame polls at most this often.
constexpr uint32_t renderer_MAX_QUERY_POLLS = 50000;

void CD3DRenderer::SetGameFrameBrightness()
{
    if (!m_initialized)
        return;
    ApplyPendingMapLoad();
    m_counters.queryPolls = 0;
    if (vid_endframequerytest.GetValue() && m_endFrameQuery && (!vid_fullscreen.GetValue() || !m_deviceLost)) {
        GFX_IssueQuery(m_endFrameQuery, GFX_ISSUE_BEGIN);
        GFX_IssueQuery(m_endFrameQuery, GFX_ISSUE_END);
        uint32_t pixels;
        while (GFX_GetQueryData(m_endFrameQuery, &pixels, true) != GFX_OK &&
               ++m_counters.queryPolls < renderer_MAX_QUERY_POLLS)
            std::this_thread::yield();
    }
    const uint32_t mapState = MAP_GetMapState();
    GFX_ProfileSection("camera textures");
    if ((mapState == MAPSTATE_LOADED && !RENDERER_IsSceneCovered()) || mapState == MAPSTATE_RUNNING)
        RenderCameraTextures();
    GFX_ProfileSection("frame start");
    if (vid_fullscreen.GetValue() && Height() != ScreenHeight())
        GFX_Clear(2, m_letterbox, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    if (m_composite.renderToSurface && m_composite.surface) {
        GFX_RenderToSurfaceBegin(m_composite.renderToSurface, m_composite.surface, nullptr);
        m_compositeOpen = true;
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, GFX_ColorArgb(255, 20, 0, 0), 1.0f, 0);
    }
    RenderView view;
    renderer_ReadView(view);
    if (m_effect && view.hasPlayer) {
        // The screen effect's pulse: its strength grows with the ticks it
        // has run and swings with its phase.
        const uint32_t phase = uint32_t(int64_t(double(view.effectPhase) * 4294967296.0 / 60.0));
        float pulse = float(view.effectTicks / 60) * 0.0625f * (1.0f + ANGLE_Sin(phase));
        if (!view.effectStrong)
            pulse *= 0.25f;
        GFX_EffectSetFloat(m_effect, "g_fFloat1", pulse);
    }
    if (m_effect) {
        const GfxVector4 brightness{float(GAME_GetTicks()), vid_brightness.GetValue(), 0.0f, 0.0f};
        GFX_EffectSetVector(m_effect, "g_v4dGameFrameBrightness", &brightness);
    }
    // What is drawn before the scene, or without one (menus, storyboards,
    // the loading screen), is a section of its own.
    GFX_ProfileSection("2D without a scene");
}

void CD3DRenderer::DrawFullScreenQuad(GfxTexture* texture, bool letterbox)
{
    GfxRect area{0, 0, int32_t(Width()), int32_t(Height())};
    if (letterbox)
        area = GetPictureArea();
    const uint32_t filter =
        renderer_TexelFiltering(texture, uint32_t(area.right - area.left), uint32_t(area.bottom - area.top));
    const float left = -0.5f, right = float(area.right) - 0.5f;
    const float top = float(area.top) - 0.5f, bottom = float(area.bottom) - 0.5f;
    const ScreenVertex quad[4] = {{right, bottom, 0, 1, 0xFFFFFFFFu, 1, 1},
                                  {left, bottom, 0, 1, 0xFFFFFFFFu, 0, 1},
                                  {right, top, 0, 1, 0xFFFFFFFFu, 1, 0},
                                  {left, top, 0, 1, 0xFFFFFFFFu, 0, 0}};
    GFX_SetTexture(0, texture);
    GFX_SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, filter);
}

// What a texture stage of the fixed-function path gives for a quad of white
// vertices: exactly one, the composite's texel, or something else.
enum class renderer_StageValue { ONE, TEXEL, OTHER };

static renderer_StageValue renderer_StageArgument(uint32_t stage, uint32_t argument, renderer_StageValue current)
{
    if (argument == GFX_TA_DIFFUSE)
        return renderer_StageValue::ONE;
    if (argument == GFX_TA_CURRENT)
        return current;
    if (argument != GFX_TA_TEXTURE)
        return renderer_StageValue::OTHER;
    // Stage 0 samples the composite; a later stage without a texture reads one.
    if (stage == 0)
        return renderer_StageValue::TEXEL;
    return GFX_GetTexture(stage) ? renderer_StageValue::OTHER : renderer_StageValue::ONE;
}

static renderer_StageValue renderer_StageResult(uint32_t stage, GfxTextureStageState op, GfxTextureStageState arg1,
                                                GfxTextureStageState arg2, renderer_StageValue current)
{
    const renderer_StageValue a = renderer_StageArgument(stage, GFX_GetTextureStageState(stage, arg1), current);
    const renderer_StageValue b = renderer_StageArgument(stage, GFX_GetTextureStageState(stage, arg2), current);
    switch (GFX_GetTextureStageState(stage, op)) {
    case GFX_TOP_SELECTARG1:
        return a;
    case GFX_TOP_SELECTARG2:
        return b;
    case GFX_TOP_MODULATE: // a product with one is the other factor
        return a == renderer_StageValue::ONE ? b : b == renderer_StageValue::ONE ? a : renderer_StageValue::OTHER;
    default:
        return renderer_StageValue::OTHER;
    }
}

// Whether the plain composite quad would copy every texel unchanged onto
// the pixel under it in the target: a composite of the target's size
// filling it (no bars) through the whole viewport, the stages giving the
// texel itself (the white vertex colour and a stage without a texture
// multiply by one), nothing blended, masked or clipped, and the quad
// neither refused for a depth surface that does not serve the target nor
// failing the depth test.
static bool renderer_CompositeCopies(GfxTexture* composite, GfxSurface* target, const GfxRect& area)
{
    GfxSurfaceDesc texture, screen;
    if (!composite || !target || GFX_GetSurfaceTexture(target) == composite ||
        !GFX_GetLevelDesc(composite, 0, &texture) || !GFX_GetSurfaceDesc(target, &screen))
        return false;
    if (texture.width != screen.width || texture.height != screen.height ||
        screen.multiSample != GFX_MULTISAMPLE_NONE || area.left != 0 || area.top != 0 ||
        area.right != int32_t(screen.width) || area.bottom != int32_t(screen.height))
        return false;
    GfxViewport viewport;
    GFX_GetViewport(&viewport);
    if (viewport.x != 0 || viewport.y != 0 || viewport.width != screen.width || viewport.height != screen.height)
        return false;
    if (GFX_GetTextureStageState(0, GFX_TSS_COLOROP) == GFX_TOP_DISABLE)
        return false;
    renderer_StageValue colour = renderer_StageValue::ONE, alpha = renderer_StageValue::ONE;
    for (uint32_t stage = 0; stage < 2 && GFX_GetTextureStageState(stage, GFX_TSS_COLOROP) != GFX_TOP_DISABLE;
         stage++) {
        const renderer_StageValue before = colour;
        colour = renderer_StageResult(stage, GFX_TSS_COLOROP, GFX_TSS_COLORARG1, GFX_TSS_COLORARG2, before);
        if (GFX_GetTextureStageState(stage, GFX_TSS_ALPHAOP) != GFX_TOP_DISABLE)
            alpha = renderer_StageResult(stage, GFX_TSS_ALPHAOP, GFX_TSS_ALPHAARG1, GFX_TSS_ALPHAARG2, alpha);
    }
    // With depth or stencil on, a depth surface that does not serve the
    // target has the quad refused; one that does was just cleared to 1,
    // which the quad's depth of 0 passes (a stencil test is left to it).
    GfxSurface* depth = GFX_GetDepthStencilSurface();
    const uint32_t depthTest = GFX_GetRenderState(GFX_RS_ZFUNC);
    const bool depthPasses = !GFX_GetRenderState(GFX_RS_ZENABLE) || depthTest == GFX_CMP_LESS ||
                             depthTest == GFX_CMP_LESSEQUAL || depthTest == GFX_CMP_ALWAYS;
    const bool tested = depth && (GFX_GetRenderState(GFX_RS_ZENABLE) || GFX_GetRenderState(GFX_RS_STENCILENABLE));
    GFX_Release(depth);
    if (tested && (!GFX_DepthServesTarget() || GFX_GetRenderState(GFX_RS_STENCILENABLE) || !depthPasses))
        return false;
    return colour == renderer_StageValue::TEXEL && alpha == renderer_StageValue::TEXEL &&
           !GFX_GetRenderState(GFX_RS_ALPHABLENDENABLE) && !GFX_GetRenderState(GFX_RS_SCISSORTESTENABLE) &&
           GFX_GetRenderState(GFX_RS_COLORWRITEENABLE) == GFX_COLORWRITE_ALL;
}

void CD3DRenderer::CompositeToBackBuffer()
{
    GFX_BeginScene();
    GFX_Clear(0, nullptr, GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    if (!m_effect || vid_brightness.GetValue() == 1.0f) {
        // Where the quad would copy texel for pixel, a blit copies the same
        // pixels without running a shader over the screen.
        GfxSurface* target = GFX_GetRenderTarget(0);
        if (!m_composite.surface || !renderer_CompositeCopies(m_composite.texture, target, GetPictureArea()) ||
            !GFX_StretchRect(m_composite.surface, nullptr, target, nullptr, GFX_FILTER_POINT))
            DrawFullScreenQuad(m_composite.texture, true);
        GFX_Release(target);
    } else {
        GFX_EffectSetTechnique(m_effect, "FullScreen");
        uint32_t passes = 0;
        GFX_EffectBegin(m_effect, &passes, GFX_FX_DONOTSAVESAMPLERSTATE);
        for (uint32_t pass = 0; pass < passes; pass++) {
            GFX_EffectBeginPass(m_effect, pass);
            DrawFullScreenQuad(m_composite.texture, true);
            GFX_EffectEndPass(m_effect);
        }
        GFX_EffectEnd(m_effect);
    }
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    GFX_EndScene();
}

void CD3DRenderer::EndRendering()
{
    if (!m_initialized)
        return;
    GFX_ProfileSection("composite to back buffer");
    if (m_compositeOpen) {
        GFX_RenderToSurfaceEnd(m_composite.renderToSurface, GFX_FILTER_NONE);
        m_compositeOpen = false;
    }
    CompositeToBackBuffer();
    WritePendingScreenShots();
    m_deviceLost = false;
    GFX_ProfileSection("present");
    GFX_Present();
}

TextureRecord CD3DRenderer::RenderCallbackToTexture(const RenderCallback* callback)
{
    TextureRecord record{};
    record.imageWidth = record.textureWidth = uint32_t(m_screenRect.right - m_screenRect.left);
    record.imageHeight = record.textureHeight = uint32_t(m_screenRect.bottom - m_screenRect.top);
    RenderTargetTexture& target = m_fullscreen[0];
    record.texture = target.texture;
    if (!target.renderToSurface || !target.surface)
        return record;
    GFX_RenderToSurfaceBegin(target.renderToSurface, target.surface, nullptr);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    if (callback && callback->function)
        callback->function();
    GFX_RenderToSurfaceEnd(target.renderToSurface, GFX_FILTER_NONE);
    return record;
}

// A map vertex: position, normal, colour, two texture coordinates.
struct SkyVertex {
    float x, y, z, nx, ny, nz;
    uint32_t color;
    float u, v, u2, v2;
};
static_assert(sizeof(SkyVertex) == 44, "map vertex layout");

// Six faces of a cube of half size 8192 around the viewer, normals
// inward, in the order top, bottom, north, south, east, west.
static const SkyVertex renderer_SKY_BOX[24] = {
    {8192, 8192, -8192, 0, -1, 0, 0xFFFFFFFF, 0, 0, 0, 0},
    {8192, 8192, 8192, 0, -1, 0, 0xFFFFFFFF, 1, 0, 0, 0},
    {-8192, 8192, 8192, 0, -1, 0, 0xFFFFFFFF, 1, 1, 0, 0},
    {-8192, 8192, -8192, 0, -1, 0, 0xFFFFFFFF, 0, 1, 0, 0},
    {-8192, -8192, -8192, 0, 1, 0, 0xFFFFFFFF, 0, 0, 0, 0},
    {-8192, -8192, 8192, 0, 1, 0, 0xFFFFFFFF, 1, 0, 0, 0},
    {8192, -8192, 8192, 0, 1, 0, 0xFFFFFFFF, 1, 1, 0, 0},
    {8192, -8192, -8192, 0, 1, 0, 0xFFFFFFFF, 0, 1, 0, 0},
    {-8192, -8192, 8192, 0, 0, -1, 0xFFFFFFFF, 0, 1, 0, 0},
    {-8192, 8192, 8192, 0, 0, -1, 0xFFFFFFFF, 0, 0, 0, 0},
    {8192, 8192, 8192, 0, 0, -1, 0xFFFFFFFF, 1, 0, 0, 0},
    {8192, -8192, 8192, 0, 0, -1, 0xFFFFFFFF, 1, 1, 0, 0},
    {8192, -8192, -8192, 0, 0, 1, 0xFFFFFFFF, 0, 1, 0, 0},
    {8192, 8192, -8192, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0},
    {-8192, 8192, -8192, 0, 0, 1, 0xFFFFFFFF, 1, 0, 0, 0},
    {-8192, -8192, -8192, 0, 0, 1, 0xFFFFFFFF, 1, 1, 0, 0},
    {8192, -8192, 8192, -1, 0, 0, 0xFFFFFFFF, 0, 1, 0, 0},
    {8192, 8192, 8192, -1, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0},
    {8192, 8192, -8192, -1, 0, 0, 0xFFFFFFFF, 1, 0, 0, 0},
    {8192, -8192, -8192, -1, 0, 0, 0xFFFFFFFF, 1, 1, 0, 0},
    {-8192, -8192, -8192, 1, 0, 0, 0xFFFFFFFF, 0, 1, 0, 0},
    {-8192, 8192, -8192, 1, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0},
    {-8192, 8192, 8192, 1, 0, 0, 0xFFFFFFFF, 1, 0, 0, 0},
    {-8192, -8192, 8192, 1, 0, 0, 0xFFFFFFFF, 1, 1, 0, 0},
};

void CD3DRenderer::SetupSkyBox()
{
    if (!m_skyBox)
        return;
    void* bits = GFX_LockVertexBuffer(m_skyBox, 0, 0, GFX_LOCK_DISCARD);
    if (!bits) {
        ERROR_FatalError("%s: Failed to lock memory for index buffer", "CD3DRenderer::SetupSkyBox");
        return;
    }
    memcpy(bits, renderer_SKY_BOX, sizeof(renderer_SKY_BOX));
    GFX_UnlockVertexBuffer(m_skyBox);
}

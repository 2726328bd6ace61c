// A frame of screen drawing through the graphics layer into an off-screen
// 1024 x 768 target: 10,000 glyph-sized textured quads (8 x 12 pixels, one
// draw each, as text is drawn) and 1,000 larger ones (64 x 64), then the
// end-of-frame query waited for, so the time covers the software
// rasteriser's work too. Once with the fixed-function stages, once through
// an effect pass.
#include "gfx/effect.h"
#include "tests/gfx/gfx_test_support.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Counts of the two kinds of quad drawn per frame.
constexpr u32 kGlyphs = 10000, kLarge = 1000;

// Texture times vertex colour times g_fFloat1, with alpha blending; DrawFrame sets g_fFloat1 to
// 1.0, so the pass shades the same product the fixed-function modulate stages do.
const char* const EFFECT = R"(
sampler2D baseMap = 0;
glsl { uniform float g_fFloat1; }
fragmentshader PS_Glyph {
    in vec4 gfx_Color;
    in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() { color = texture(baseMap, gfx_TexCoord0) * gfx_Color * g_fFloat1; }
}
technique Glyph { pass { FragmentShader = PS_Glyph; AlphaBlendEnable = true; } }
)";

struct Scene {
    GfxTexture* glyphs = nullptr;
    GfxTexture* picture = nullptr;
    GfxTexture* target = nullptr;
    GfxSurface* surface = nullptr;
    GfxQuery* query = nullptr;
    GfxEffect* effect = nullptr;

    // False with no device, and otherwise true only when the effect compiles.
    bool Create() {
        if (!TEST_EnsureDevice())
            return false;
        glyphs = Fill(GFX_CreateTexture(256, 256, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED), 7);
        picture = Fill(GFX_CreateTexture(64, 64, 0, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED), 13);
        target = GFX_CreateTexture(1024, 768, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT);
        surface = GFX_GetSurfaceLevel(target, 0);
        query = GFX_CreateQuery(GFX_QUERY_OCCLUSION);
        char errors[2048];
        return GFX_CreateEffect(EFFECT, (u32)std::strlen(EFFECT), nullptr, &effect, errors, sizeof errors) == GFX_OK;
    }

    // Each texel is white with alpha ((x * seed + y) & 0xff), so the blend sees varied alpha: seed
    // 7 at x 3, y 1 gives alpha 22. Rows are addressed by the locked pitch in bytes, not by the
    // width, and the mip levels are regenerated after the unlock.
    static GfxTexture* Fill(GfxTexture* texture, u32 seed) {
        GfxSurfaceDesc desc;
        GFX_GetLevelDesc(texture, 0, &desc);
        GfxLockedRect locked;
        GFX_LockRect(texture, 0, &locked, nullptr, 0);
        for (u32 y = 0; y < desc.height; y++)
            for (u32 x = 0; x < desc.width; x++)
                ((u32*)((u8*)locked.bits + y * locked.pitch))[x] = ((x * seed + y) & 0xff) << 24 | 0xFFFFFF;
        GFX_UnlockRect(texture, 0);
        GFX_GenerateMipSubLevels(texture);
        return texture;
    }

    // Released in reverse order of creation, the surface before the target it came from.
    ~Scene() {
        GFX_Release(effect);
        GFX_Release(query);
        GFX_Release(surface);
        GFX_Release(target);
        GFX_Release(picture);
        GFX_Release(glyphs);
    }
};

void DrawQuads(u32 count, float width, float height, u32 columns, float uvSize) {
    for (u32 i = 0; i < count; i++) {
        // Quads step half their own size, so neighbours overlap: glyph i sits at column i % 250
        // and row (i / 250) % 64, and glyph 251 lands at x 4, y 6.
        const float x = (float)(i % columns) * width * 0.5f, y = (float)((i / columns) % 64) * height * 0.5f;
        // i % 32 and (i / 32) % 32 pick a cell of the texture, uvSize being the cell's size: 1/32
        // of the glyph sheet, or the whole picture.
        const float u = (float)(i % 32) * uvSize, v = (float)((i / 32) % 32) * uvSize;
        // The colour's low byte varies with i, so consecutive quads differ in colour.
        TEST_DrawScreenQuad(x, y, x + width, y + height, 0xFFFFFFFF - (i & 0xff), u, v, u + uvSize, v + uvSize);
    }
}

void DrawFrame(Scene& scene, bool throughEffect) {
    GFX_SetRenderTarget(0, scene.surface);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The query brackets all of the frame's drawing, so waiting for its result waits for the
    // rasteriser to finish every quad.
    GFX_IssueQuery(scene.query, GFX_ISSUE_BEGIN);
    GFX_SetRenderState(GFX_RS_ZENABLE, 0);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    GFX_SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    GFX_SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_FILTER_LINEAR);
    GFX_SetSamplerState(0, GFX_SAMP_MAGFILTER, GFX_FILTER_LINEAR);
    u32 passes = 0;
    // The effect pass is begun after the fixed-function states are set and ended before the query
    // closes; only pass 0 is used.
    if (throughEffect) {
        GFX_EffectSetFloat(scene.effect, "g_fFloat1", 1.0f);
        GFX_EffectBegin(scene.effect, &passes, 0);
        GFX_EffectBeginPass(scene.effect, 0);
    }
    GFX_SetTexture(0, scene.glyphs);
    DrawQuads(kGlyphs, 8, 12, 250, 1.0f / 32);
    GFX_SetTexture(0, scene.picture);
    DrawQuads(kLarge, 64, 64, 30, 1.0f);
    if (throughEffect) {
        GFX_EffectEndPass(scene.effect);
        GFX_EffectEnd(scene.effect);
    }
    GFX_IssueQuery(scene.query, GFX_ISSUE_END);
    u32 pixels = 0;
    // Busy-waits with flush set until the result is ready; the pixel count itself is not used.
    while (GFX_GetQueryData(scene.query, &pixels, true) == GFX_NOT_READY) {
    }
    GFX_SetTexture(0, nullptr);
    GFX_Present();
}

void BM_ScreenQuads(benchmark::State& state) {
    Scene scene;
    if (!scene.Create()) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const bool throughEffect = state.range(0) != 0;
    // One frame drawn before timing, so first-use costs stay out of the measurement.
    DrawFrame(scene, throughEffect);
    for (auto _ : state)
        DrawFrame(scene, throughEffect);
    // Quads per second: 11,000 per iteration over the run's elapsed time.
    state.counters["quads/s"] =
        benchmark::Counter((double)(kGlyphs + kLarge) * (double)state.iterations(), benchmark::Counter::kIsRate);
    state.SetLabel(throughEffect ? "effect pass" : "fixed function");
}
// Real time, since the frame's time is spent waiting on the query rather than in this thread's own
// CPU work.
BENCHMARK(BM_ScreenQuads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// The layer's conventions that shaders and the 3D passes rely on, the same
// on the back buffer and on off-screen targets: gl_FragCoord, front faces,
// depth bias per depth format, depth surfaces that cannot serve a target,
// cube textures in the fixed-function stages, one occlusion query at a time.
#include "gfx/effect.h"
#include "tests/gfx/gfx_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// SetUp puts the device in a known plain state: no culling, no depth or stencil test, no depth
// surface, and stage 0 passing the vertex colour. TearDown releases the effect made by MakeEffect
// and unbinds the textures of stages 0 and 1.
class GfxConventions : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TEST_EnsureDevice())
            TEST_SKIP_WITHOUT("OpenGL");
        GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
        GFX_SetRenderState(GFX_RS_ZENABLE, 0);
        GFX_SetRenderState(GFX_RS_STENCILENABLE, 0);
        GFX_SetDepthStencilSurface(nullptr);
        GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
    }
    void TearDown() override {
        GFX_Release(effect);
        GFX_SetTexture(0, nullptr);
        GFX_SetTexture(1, nullptr);
    }
    // An effect of one technique "T" with one pass of the fragment shader.
    void MakeEffect(const char* fragmentShader) {
        // The given GLSL becomes the body of fragment shader PS, which the single pass of
        // technique T uses.
        std::string source = std::string("fragmentshader PS {\n") + fragmentShader +
                             "\n}\ntechnique T { pass { FragmentShader = PS; } }\n";
        // GFX_CreateEffect fills this on failure, and the assertion prints it.
        char errors[2048];
        ASSERT_EQ(GFX_CreateEffect(source.c_str(), (u32)source.size(), nullptr, &effect, errors, sizeof errors),
                  GFX_OK)
            << errors;
    }
    // Selects pass 0, the only pass that MakeEffect's technique has, so the pass count is not
    // needed.
    void BeginEffect() {
        u32 passes = 0;
        GFX_EffectBegin(effect, &passes, 0);
        GFX_EffectBeginPass(effect, 0);
    }
    // Ends the pass before the effect, the reverse order of BeginEffect.
    void EndEffect() {
        GFX_EffectEndPass(effect);
        GFX_EffectEnd(effect);
    }
    GfxEffect* effect = nullptr;
};

// The back buffer (64 x 64) or an off-screen target of that size, set
// with no depth surface.
struct EitherTarget {
    // The off-screen target is always built as a member. The render target is then set to the
    // chosen surface and cleared black, so each case starts from the same picture.
    explicit EitherTarget(bool backBuffer) : offscreen(64, 64) {
        surface = backBuffer ? GFX_GetBackBuffer() : offscreen.surface;
        GFX_SetRenderTarget(0, surface);
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    }
    TestTarget offscreen;
    GfxSurface* surface;
};

// The shader writes the whole pixel coordinates into red and green and the fraction of y into
// blue, so each read-back pixel shows where gl_FragCoord was. Both targets must agree, with y
// counting down from the top.
TEST_F(GfxConventions, FragCoordCountsFromTheTopLeftWithHalfPixelCentresOnEveryTarget) {
    MakeEffect(R"(out vec4 color;
void main() {
    color = vec4(floor(gl_FragCoord.xy) / 255.0, fract(gl_FragCoord.y), 1.0);
})");
    for (bool backBuffer : {false, true}) {
        SCOPED_TRACE(backBuffer ? "back buffer" : "off-screen target");
        EitherTarget target(backBuffer);
        BeginEffect();
        TEST_DrawScreenQuad(0, 0, 64, 64, WHITE);
        EndEffect();
        const std::vector<u32> pixels = TEST_ReadPixels(target.surface);
        // A grid of every fifth column and every seventh row samples the picture without checking
        // all 4096 pixels.
        for (u32 y = 0; y < 64; y += 7)
            for (u32 x = 0; x < 64; x += 5) {
                const u32 pixel = TEST_Pixel(pixels, 64, x, y);
                // Red holds x and green holds y. At pixel (5, 14), red is 5 and green is 14, so
                // bits 8 to 23 read 0x050E.
                ASSERT_EQ(pixel >> 8 & 0xFFFF, x << 8 | y) << "pixel " << x << ", " << y;
                // A centre at y + 0.5 has a fraction of 0.5, stored as about 128 of 255; an
                // integer centre would give 0.
                ASSERT_NEAR((int)(pixel & 0xFF), 128, 1) << "pixel " << x << ", " << y;
            }
    }
}

// The layout of GFX_FVF_XYZ | GFX_FVF_DIFFUSE: position, then colour.
struct WorldVertex {
    float x, y, z;
    u32 color;
};

// A triangle over the picture's top-left half, clockwise or not as seen.
void DrawTopLeftTriangle(bool clockwise) {
    // Identity world, view and projection matrices make the positions clip coordinates.
    GfxMatrix identity;
    GFX_MatrixIdentity(&identity);
    for (GfxTransformState state : {GFX_TS_WORLD, GFX_TS_VIEW, GFX_TS_PROJECTION})
        GFX_SetTransform(state, &identity);
    // a is the top-left corner, b the top-right and c the bottom-left, so a, b, c runs clockwise
    // on the picture and covers its top-left half.
    const WorldVertex a = {-1, 1, 0.5f, WHITE}, b = {1, 1, 0.5f, WHITE}, c = {-1, -1, 0.5f, WHITE};
    // Swapping b and c reverses the winding without moving the triangle.
    const WorldVertex triangle[3] = {a, clockwise ? b : c, clockwise ? c : b};
    GFX_SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
    GFX_DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, triangle, sizeof(WorldVertex));
}

TEST_F(GfxConventions, FrontFacesAreClockwiseOnThePictureAlsoWithCullingOff) {
    MakeEffect(R"(out vec4 color;
void main() { color = gl_FrontFacing ? vec4(0.0, 1.0, 0.0, 1.0) : vec4(1.0, 0.0, 0.0, 1.0); })");
    // Every cull mode on both targets with both windings makes twelve draws.
    for (u32 cull : {GFX_CULL_CW, GFX_CULL_NONE, GFX_CULL_CCW})
        for (bool backBuffer : {false, true})
            for (bool clockwise : {true, false}) {
                EitherTarget target(backBuffer);
                GFX_SetRenderState(GFX_RS_CULLMODE, cull);
                BeginEffect();
                DrawTopLeftTriangle(clockwise);
                EndEffect();
                // Clockwise is the front face; CW culls it, CCW the other.
                const bool culled = cull == (clockwise ? GFX_CULL_CW : GFX_CULL_CCW);
                // Index 64 + 1 is pixel (1, 1) of the 64-wide picture, inside the triangle. The
                // shader writes green for a front face and red for a back face; black means
                // nothing was drawn.
                EXPECT_EQ(TEST_ReadPixels(target.surface)[64 + 1], culled ? BLACK : clockwise ? GREEN : RED)
                    << (backBuffer ? "back buffer" : "off-screen target") << ", cull " << cull
                    << (clockwise ? ", clockwise" : ", counter-clockwise");
            }
    GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
}

// A screen quad over one pixel of row 0 at depth z.
bool DrawPixelAtDepth(u32 x, float z, u32 color) {
    // The quad spans x - 0.5 to x + 0.5 and y -0.5 to 0.5, so it covers pixel (x, 0) alone.
    const float left = (float)x - 0.5f, right = left + 1.0f;
    const ScreenVertex quad[4] = {{left, -0.5f, z, 1, color, 0, 0},
                                  {right, -0.5f, z, 1, color, 0, 0},
                                  {left, 0.5f, z, 1, color, 0, 0},
                                  {right, 0.5f, z, 1, color, 0, 0}};
    GFX_SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    // Returns whether the draw was accepted, which the depth surface test checks.
    return GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

// Each depth format gets its own 2 x 1 target and depth surface. The same two pixels must come out
// for 16- and 24-bit formats alike, so the bias must not depend on the format's bits.
TEST_F(GfxConventions, DepthBiasIsInDepthUnitsWhateverTheDepthFormat) {
    for (GfxFormat format : {GFX_FMT_D16, GFX_FMT_D24X8, GFX_FMT_D24S8}) {
        SCOPED_TRACE(format);
        TestTarget target(2, 1);
        GfxSurface* depth = GFX_CreateDepthStencilSurface(2, 1, format, GFX_MULTISAMPLE_NONE, true);
        GFX_SetDepthStencilSurface(depth);
        GFX_SetRenderState(GFX_RS_ZENABLE, 1);
        // Depth is cleared to 1.0, the far end, so the first draws pass the depth test.
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, BLACK, 1.0f, 0);
        // Green at 0.5 pulled nearer by 0.003 lands at 0.497: in front of
        // red at 0.499, behind blue at 0.49.
        GFX_SetRenderStateFloat(GFX_RS_DEPTHBIAS, -0.003f);
        DrawPixelAtDepth(0, 0.5f, GREEN);
        DrawPixelAtDepth(1, 0.5f, GREEN);
        // The bias is reset, so only the green draws are moved.
        GFX_SetRenderStateFloat(GFX_RS_DEPTHBIAS, 0.0f);
        DrawPixelAtDepth(0, 0.499f, RED);
        DrawPixelAtDepth(1, 0.49f, BLUE);
        // Pixel 0: green at 0.497 is in front of red at 0.499. Pixel 1: blue at 0.49 is in front
        // of green at 0.497.
        EXPECT_EQ(TEST_ReadPixels(target.surface), (std::vector<u32>{GREEN, BLUE}));
        GFX_SetRenderState(GFX_RS_ZENABLE, 0);
        GFX_SetDepthStencilSurface(nullptr);
        GFX_Release(depth);
    }
}

// Only three pairings in the table work: the window's own depth under the back buffer, and a
// created depth surface of the same sample count that is the size of an off-screen target or
// larger. Every other pairing must refuse depth and stencil use but still allow colour work.
TEST_F(GfxConventions, ADepthSurfaceThatCannotServeTheTargetFailsDrawsAndClears) {
    // The multisampled-target case is skipped where 4 samples aren't supported.
    const bool multisample = GFX_CheckMultiSampleType(GFX_FMT_A8R8G8B8, GFX_MULTISAMPLE_4);
    struct Case {
        const char* what;
        bool backBuffer;
        u32 depthSize; // 0: the back buffer's own depth
        bool multisampledTarget;
        bool pairs;
    } cases[] = {
        {"the window's depth under an off-screen target", false, 0, false, false},
        {"a depth surface under the back buffer", true, 64, false, false},
        {"a smaller depth surface", false, 32, false, false},
        {"a depth surface of another sample count", false, 64, true, false},
        {"a larger depth surface", false, 128, false, true},
        {"a depth surface of the target's size", false, 64, false, true},
        {"the window's depth under the back buffer", true, 0, false, true},
    };
    for (const Case& c : cases) {
        if (c.multisampledTarget && !multisample)
            continue;
        SCOPED_TRACE(c.what);
        // Either the back buffer or a new 64 x 64 target, with or without 4 samples.
        GfxSurface* colour = c.backBuffer ? GFX_GetBackBuffer()
                             : c.multisampledTarget
                                 ? GFX_CreateRenderTarget(64, 64, GFX_FMT_A8R8G8B8, GFX_MULTISAMPLE_4, false)
                                 : GFX_CreateRenderTarget(64, 64, GFX_FMT_A8R8G8B8, GFX_MULTISAMPLE_NONE, false);
        // A square D24S8 surface of side depthSize, or none when the case uses the window's depth.
        GfxSurface* depth = c.depthSize ? GFX_CreateDepthStencilSurface(c.depthSize, c.depthSize, GFX_FMT_D24S8,
                                                                        GFX_MULTISAMPLE_NONE, true)
                                        : nullptr;
        GFX_SetRenderTarget(0, colour);
        GFX_SetDepthStencilSurface(depth ? depth : TEST_AutoDepth());
        // Clearing colour alone works for every pairing.
        EXPECT_TRUE(GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0));
        // Clearing depth and stencil succeeds only when the pair can be used together.
        EXPECT_EQ(GFX_Clear(0, nullptr, GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0, 1.0f, 0), c.pairs);
        // Testing depth or stencil needs the pair; drawing without does not.
        GFX_SetRenderState(GFX_RS_ZENABLE, 1);
        // With the depth test on, the draw is refused unless the pair works; the stencil test
        // below behaves the same way.
        EXPECT_EQ(DrawPixelAtDepth(0, 0.5f, RED), c.pairs) << "depth test";
        GFX_SetRenderState(GFX_RS_ZENABLE, 0);
        GFX_SetRenderState(GFX_RS_STENCILENABLE, 1);
        EXPECT_EQ(DrawPixelAtDepth(0, 0.5f, RED), c.pairs) << "stencil test";
        GFX_SetRenderState(GFX_RS_STENCILENABLE, 0);
        // Without either test the draw works for every pairing.
        EXPECT_TRUE(DrawPixelAtDepth(1, 0.5f, GREEN));
        const std::vector<u32> pixels = TEST_ReadPixels(colour);
        // Pixel 0 is red only when the tested draws went through.
        EXPECT_EQ(pixels[0], c.pairs ? RED : BLACK);
        EXPECT_EQ(pixels[1], GREEN);
        // The back buffer is put back in place before the case's surfaces are released, and only
        // surfaces this loop created are released.
        GFX_SetRenderTarget(0, GFX_GetBackBuffer());
        GFX_SetDepthStencilSurface(nullptr);
        GFX_Release(depth);
        if (!c.backBuffer)
            GFX_Release(colour);
    }
}

// A pretransformed position, a colour, then a three-component texture coordinate, at byte offsets
// 0, 16 and 20 as the declaration below says.
struct CubeVertex {
    float x, y, z, rhw;
    u32 color;
    float u, v, w;
};

// Each face of a 4 x 4 cube texture is cleared to its own colour. One pixel per face is then drawn
// with a texture direction pointing at that face, first with the cube on stage 0 and then on stage
// 1.
TEST_F(GfxConventions, FixedFunctionStagesSampleCubeTexturesByDirection) {
    GfxTexture* cube = GFX_CreateCubeTexture(4, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT);
    // Each face has a distinct colour, so a pixel that reads the wrong face shows it.
    const u32 colours[6] = {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000, 0xFF500000, 0xFF600000};
    for (u32 face = 0; face < 6; face++) {
        GfxSurface* surface = GFX_GetCubeMapSurface(cube, (GfxCubeFace)face, 0);
        GFX_SetRenderTarget(0, surface);
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, colours[face], 1.0f, 0);
        // The face surface is only needed for the clear.
        GFX_Release(surface);
    }
    static const GfxVertexElement elements[] = {
        {0, 0, GFX_DECLTYPE_FLOAT4, GFX_DECLUSAGE_POSITIONT, 0},
        {0, 16, GFX_DECLTYPE_COLOR, GFX_DECLUSAGE_COLOR, 0},
        {0, 20, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_TEXCOORD, 0},
    };
    GfxVertexDeclaration* declaration = GFX_CreateVertexDeclaration(elements, 3);
    // directions[face] must point at the face that was cleared with colours[face], in the order
    // +X, -X, +Y, -Y, +Z, -Z.
    const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    GfxTexture* texel = GFX_CreateTexture(1, 1, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED);
    GfxLockedRect locked;
    GFX_LockRect(texel, 0, &locked, nullptr, 0);
    // BLUE's four bytes become the single texel.
    std::memcpy(locked.bits, &BLUE, 4);
    GFX_UnlockRect(texel, 0);
    for (u32 stage : {0u, 1u}) {
        SCOPED_TRACE(stage);
        TestTarget target(7, 1);
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
        // The cube's stage selects the texture, the other passes the colour.
        GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, stage == 0 ? GFX_TA_TEXTURE : GFX_TA_DIFFUSE);
        GFX_SetTextureStageState(1, GFX_TSS_COLOROP, stage == 1 ? GFX_TOP_SELECTARG1 : GFX_TOP_DISABLE);
        GFX_SetTextureStageState(1, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        // The vertices carry one coordinate set, so stage 1 reads set 0; this is set back to 1
        // after the loop.
        GFX_SetTextureStageState(1, GFX_TSS_TEXCOORDINDEX, 0);
        GFX_SetTexture(stage, cube);
        GFX_SetVertexDeclaration(declaration);
        for (u32 face = 0; face < 6; face++) {
            // Pixel face of row 0, the same one-pixel quad as DrawPixelAtDepth.
            const float left = (float)face - 0.5f, right = left + 1.0f;
            const float* d = directions[face];
            // All four corners share one direction, so the whole pixel samples the middle of one
            // face.
            const CubeVertex quad[4] = {{left, -0.5f, 0, 1, WHITE, d[0], d[1], d[2]},
                                        {right, -0.5f, 0, 1, WHITE, d[0], d[1], d[2]},
                                        {left, 0.5f, 0, 1, WHITE, d[0], d[1], d[2]},
                                        {right, 0.5f, 0, 1, WHITE, d[0], d[1], d[2]}};
            EXPECT_TRUE(GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(CubeVertex)));
        }
        // A flat texture at the same stage afterwards samples as before.
        GFX_SetTexture(stage, texel);
        // Pixel 6: the 1 x 1 texture gives BLUE at any coordinate.
        TEST_DrawScreenQuad(6, 0, 7, 1, WHITE);
        GFX_SetTexture(stage, nullptr);
        const std::vector<u32> pixels = TEST_ReadPixels(target.surface);
        EXPECT_EQ(std::vector<u32>(pixels.begin(), pixels.begin() + 6), std::vector<u32>(colours, colours + 6));
        EXPECT_EQ(pixels[6], BLUE);
    }
    // Stage 1's states and the declaration are restored for later tests.
    GFX_SetTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
    GFX_SetTextureStageState(1, GFX_TSS_TEXCOORDINDEX, 1);
    GFX_SetVertexDeclaration(nullptr);
    GFX_Release(declaration);
    GFX_Release(texel);
    GFX_Release(cube);
}

// Only one occlusion query may be active at a time. Beginning any query while one runs, or ending
// a query that isn't running, is an invalid call.
TEST_F(GfxConventions, AnOcclusionQueryBegunWhileAnotherIsActiveIsRefused) {
    TestTarget target(16, 16);
    GfxQuery* first = GFX_CreateQuery(GFX_QUERY_OCCLUSION);
    GfxQuery* second = GFX_CreateQuery(GFX_QUERY_OCCLUSION);
    EXPECT_EQ(GFX_IssueQuery(first, GFX_ISSUE_END), GFX_ERR_INVALID_CALL) << "not begun";
    EXPECT_EQ(GFX_IssueQuery(first, GFX_ISSUE_BEGIN), GFX_OK);
    // The second query can't begin while the first is active.
    EXPECT_EQ(GFX_IssueQuery(second, GFX_ISSUE_BEGIN), GFX_ERR_INVALID_CALL);
    // The active query can't begin again either.
    EXPECT_EQ(GFX_IssueQuery(first, GFX_ISSUE_BEGIN), GFX_ERR_INVALID_CALL);
    // A 3 x 2 quad, whose 6 pixels the count below expects.
    TEST_DrawColorQuad(0, 0, 3, 2, WHITE);
    // Ending a query that isn't the active one is refused.
    EXPECT_EQ(GFX_IssueQuery(second, GFX_ISSUE_END), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(GFX_IssueQuery(first, GFX_ISSUE_END), GFX_OK);
    u32 pixels = 0;
    GfxResult result;
    while ((result = GFX_GetQueryData(first, &pixels, true)) == GFX_NOT_READY) {
    }
    EXPECT_EQ(result, GFX_OK);
    EXPECT_EQ(pixels, 6u);
    // A query that was never issued reports ready at once with a count of 0.
    EXPECT_EQ(GFX_GetQueryData(second, &pixels, true), GFX_OK);
    EXPECT_EQ(pixels, 0u) << "never issued";
    // The device keeps the active query alive until it ends.
    EXPECT_EQ(GFX_IssueQuery(second, GFX_ISSUE_BEGIN), GFX_OK);
    // The count of 1 that remains is the device's hold on the active query, so the END that
    // follows still finds the query.
    EXPECT_EQ(GFX_Release(second), 1u);
    EXPECT_EQ(GFX_IssueQuery(second, GFX_ISSUE_END), GFX_OK);
    GFX_Release(first);
}

} // namespace

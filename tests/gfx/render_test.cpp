// Drawing into render targets and reading the pixels back: screen quads on
// exact pixels, texture orientation, culling, depth, stencil, clears,
// viewport, multisample resolve, occlusion queries and the state cache.
#include "gfx/effect.h"
#include "tests/gfx/gfx_test_support.h"
#include "tests/support/test_support.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Fixture that puts the device into one baseline before each test, whatever earlier tests left: no
// texture on stages 0 and 1, no culling, depth, blending or stencil, all colour channels written
// and no depth-stencil surface. Tests that change other stage or sampler states set them back
// themselves.
class GfxRender : public ::testing::Test {
protected:
    // Two tests also call this directly after making a new device, so that device starts from the
    // same baseline.
    void SetUp() override {
        if (!TEST_EnsureDevice())
            TEST_SKIP_WITHOUT("OpenGL");
        GFX_SetTexture(0, nullptr);
        GFX_SetTexture(1, nullptr);
        GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
        GFX_SetRenderState(GFX_RS_ZENABLE, 0);
        GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
        GFX_SetRenderState(GFX_RS_STENCILENABLE, 0);
        GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, GFX_COLORWRITE_ALL);
        // Detaching the depth-stencil surface keeps one left by an earlier test from applying to
        // this test's draws.
        GFX_SetDepthStencilSurface(nullptr);
    }
};

// Counts the pixels of one colour and checks they form the rectangle.
void ExpectRect(const std::vector<u32>& pixels, u32 width, u32 height, GfxRect rect, u32 inside, u32 outside) {
    for (u32 y = 0; y < height; y++)
        for (u32 x = 0; x < width; x++) {
            // x and y are cast to i32 so they are compared with the rectangle's edges as signed
            // numbers.
            const bool in = (i32)x >= rect.left && (i32)x < rect.right && (i32)y >= rect.top && (i32)y < rect.bottom;
            ASSERT_EQ(TEST_Pixel(pixels, width, x, y), in ? inside : outside) << "pixel " << x << ", " << y;
        }
}

// Takes argb row-major with the top row first and at least width * height entries. Rows are copied
// one at a time because the locked pitch may be wider than width * 4 bytes.
GfxTexture* MakeTexture(u32 width, u32 height, const std::vector<u32>& argb) {
    GfxTexture* texture = GFX_CreateTexture(width, height, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED);
    GfxLockedRect locked;
    GFX_LockRect(texture, 0, &locked, nullptr, 0);
    for (u32 y = 0; y < height; y++)
        std::memcpy((u8*)locked.bits + y * locked.pitch, &argb[y * width], width * 4);
    GFX_UnlockRect(texture, 0);
    return texture;
}

TEST_F(GfxRender, ScreenQuadsCoverExactPixelsInTargetsAndBackBuffer) {
    // Quad edges shifted by -0.5 land on whole pixels, on an off-screen
    // target and on the back buffer alike (rows counted from the top).
    for (bool backBuffer : {false, true}) {
        SCOPED_TRACE(backBuffer ? "back buffer" : "render target");
        TestTarget target(64, 64);
        GfxSurface* surface = target.surface;
        if (backBuffer) {
            // The TestTarget is still made, but the back buffer replaces it as render target 0 and
            // is what gets read back.
            surface = GFX_GetBackBuffer();
            GFX_SetRenderTarget(0, surface);
        }
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
        // Covers columns 5 to 16 and rows 3 to 10, so ExpectRect below finds exactly that 12 x 8
        // block red.
        TEST_DrawColorQuad(5, 3, 17, 11, RED);
        ExpectRect(TEST_ReadPixels(surface), 64, 64, {5, 3, 17, 11}, RED, BLACK);
    }
}

TEST_F(GfxRender, TexturesSampleTopRowAtVZeroAlsoAfterRenderingIntoThem) {
    // A 4 x 2 texture drawn 1:1 lands texel for pixel, top row on top.
    const std::vector<u32> texels = {RED, GREEN, BLUE, WHITE, 0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    // The texels' top row is RED, GREEN, BLUE, WHITE; the bottom row holds the four other colours.
    GfxTexture* texture = MakeTexture(4, 2, texels);
    TestTarget first(16, 16);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    GFX_SetTexture(0, texture);
    // With SELECTARG1 and the texture as argument 1, the pixel is the texel alone and the white
    // diffuse plays no part.
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    // The quad maps texel centres onto pixel centres, so linear filtering must return exactly the
    // same texels as point filtering.
    for (u32 filter : {GFX_FILTER_POINT, GFX_FILTER_LINEAR}) {
        GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, filter);
        GFX_SetSamplerState(0, GFX_SAMP_MAGFILTER, filter);
        // A 4 x 2 quad at (2, 1), so pixel (2 + x, 1 + y) must hold texel y * 4 + x.
        TEST_DrawScreenQuad(2, 1, 6, 3, WHITE);
        const std::vector<u32> pixels = TEST_ReadPixels(first.surface);
        for (u32 y = 0; y < 2; y++)
            for (u32 x = 0; x < 4; x++)
                ASSERT_EQ(TEST_Pixel(pixels, 16, 2 + x, 1 + y), texels[y * 4 + x]) << "filter " << filter;
    }
    // Sampling the rendered texture keeps the same orientation.
    TestTarget second(16, 16);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    // The texture just rendered into by the first target is now sampled, to check rendered
    // textures keep the same orientation.
    GFX_SetTexture(0, first.texture);
    GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_FILTER_POINT);
    GFX_SetSamplerState(0, GFX_SAMP_MAGFILTER, GFX_FILTER_POINT);
    // Covering all 16 x 16 pixels makes the second target a pixel-for-pixel copy of the first.
    TEST_DrawScreenQuad(0, 0, 16, 16, WHITE);
    const std::vector<u32> copy = TEST_ReadPixels(second.surface);
    // Pixel (2, 1) holds the first texture's top-left texel; if rendered rows were stored upside
    // down, RED would turn up in another row.
    EXPECT_EQ(TEST_Pixel(copy, 16, 2, 1), RED);
    // Pixel (5, 2) is texel (3, 1), the last texel of the bottom row.
    EXPECT_EQ(TEST_Pixel(copy, 16, 5, 2), 0xFFA0B0C0u);
    GFX_SetTexture(0, nullptr);
    GFX_Release(texture);
}

TEST_F(GfxRender, StagesModulateTextureAndDiffuseAndNullTextureIsWhite) {
    // A single texel with alpha 0x80, red 0xFF, green 0x80 and blue 0x40.
    GfxTexture* texture = MakeTexture(1, 1, {0x80FF8040});
    TestTarget target(8, 8);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    GFX_SetTexture(0, texture);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    GFX_SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    // Modulating with diffuse 0xFF808080 halves each colour channel and keeps alpha: red 0xFF to
    // 0x80, green 0x80 to 0x40, blue 0x40 to 0x20, alpha 0x80 * 0xFF to 0x80, giving the
    // 0x80804020 checked below.
    TEST_DrawScreenQuad(0, 0, 4, 8, 0xFF808080);
    // Stage 1 modulates with CURRENT and an absent texture reads white.
    GFX_SetTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(1, GFX_TSS_COLORARG1, GFX_TA_CURRENT);
    GFX_SetTextureStageState(1, GFX_TSS_COLORARG2, GFX_TA_TEXTURE);
    // White diffuse leaves stage 0's output equal to the texel; stage 1 has no texture, so its
    // white texture leaves the texel unchanged at 0x80FF8040.
    TEST_DrawScreenQuad(4, 0, 8, 8, 0xFFFFFFFF);
    // Stage 1 is disabled again so later draws use stage 0 alone.
    GFX_SetTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
    const std::vector<u32> pixels = TEST_ReadPixels(target.surface);
    // Alpha 0x80 is written unchanged because SetUp turned blending off.
    EXPECT_EQ(TEST_Pixel(pixels, 8, 1, 1), 0x80804020u);
    EXPECT_EQ(TEST_Pixel(pixels, 8, 5, 1), 0x80FF8040u);
    // Stage 0 goes back to SELECTARG1 for both colour and alpha, the ops the other tests expect.
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GFX_SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    GFX_SetTexture(0, nullptr);
    GFX_Release(texture);
}

// Laid out to match GFX_FVF_XYZ | GFX_FVF_DIFFUSE: three floats for position, then the packed
// colour.
struct WorldVertex {
    float x, y, z;
    u32 color;
};

// One triangle, clockwise as seen on the picture (screen y grows down).
void DrawClockwiseTriangle(u32 color) {
    // With all three transforms set to identity, vertex positions act as clip coordinates: x and y
    // span [-1, 1], and z 0.5 lies inside the depth range.
    GfxMatrix identity;
    GFX_MatrixIdentity(&identity);
    GFX_SetTransform(GFX_TS_WORLD, &identity);
    GFX_SetTransform(GFX_TS_VIEW, &identity);
    GFX_SetTransform(GFX_TS_PROJECTION, &identity);
    // Top-left, top-right, bottom-left on the picture, since clip y = 1 is the top row. Going
    // right, then down and back left is clockwise on screen, and the triangle covers the
    // upper-left half of the target.
    const WorldVertex triangle[3] = {{-1, 1, 0.5f, color}, {1, 1, 0.5f, color}, {-1, -1, 0.5f, color}};
    GFX_SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
    GFX_DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, triangle, sizeof(WorldVertex));
}

TEST_F(GfxRender, CullModesNameTheWindingSeenOnThePicture) {
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
    struct Case {
        u32 cull;
        bool drawn;
    } cases[] = {{GFX_CULL_NONE, true}, {GFX_CULL_CCW, true}, {GFX_CULL_CW, false}};
    for (bool backBuffer : {false, true})
        for (const Case& c : cases) {
            TestTarget target(16, 16);
            // In the back-buffer case the TestTarget is made but not drawn to.
            GfxSurface* surface = backBuffer ? GFX_GetBackBuffer() : target.surface;
            GFX_SetRenderTarget(0, surface);
            GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
            GFX_SetRenderState(GFX_RS_CULLMODE, c.cull);
            DrawClockwiseTriangle(GREEN);
            // The top-left corner is inside the triangle.
            EXPECT_EQ(TEST_ReadPixels(surface)[1 * 64 * backBuffer + 1 * 16 * !backBuffer + 1],
                      c.drawn ? GREEN : BLACK)
                << "cull " << c.cull << (backBuffer ? " back buffer" : " target");
        }
    // Culling and stage 0's argument 1 are put back to what SetUp and the other tests expect.
    GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
}

// Two quads through a perspective projection: the nearer wins whatever
// the order, with depth in Direct3D's [0, 1].
std::vector<u32> DrawDepthScene() {
    TestTarget target(32, 32);
    // The depth-stencil surface is the same 32 x 32 size as the target it is used with.
    GfxSurface* depth = GFX_CreateDepthStencilSurface(32, 32, GFX_FMT_D24S8, GFX_MULTISAMPLE_NONE, true);
    GFX_SetDepthStencilSurface(depth);
    GFX_SetRenderState(GFX_RS_ZENABLE, 1);
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 1);
    // Depth is cleared to 1.0, the far end of [0, 1], so the first quad drawn at any pixel passes.
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, BLACK, 1.0f, 0);
    GfxMatrix world, view, projection;
    GFX_MatrixIdentity(&world);
    const GfxVector3 eye = {0, 0, -10}, at = {0, 0, 0}, up = {0, 1, 0};
    // The eye is at z = -10 looking along +z, so a quad at z = 0 is 10 units away.
    GFX_MatrixLookAtLH(&view, &eye, &at, &up);
    // A 90-degree field of view with aspect 1: at distance d the view spans plus and minus d. The
    // near plane is at 1 and the far plane at 100.
    GFX_MatrixPerspectiveFovLH(&projection, 1.5707963f, 1.0f, 1.0f, 100.0f);
    GFX_SetTransform(GFX_TS_WORLD, &world);
    GFX_SetTransform(GFX_TS_VIEW, &view);
    GFX_SetTransform(GFX_TS_PROJECTION, &projection);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
    GFX_SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
    auto quad = [](float half, float z, u32 color) {
        const WorldVertex v[4] = {{-half, half, z, color}, {half, half, z, color}, {-half, -half, z, color},
                                  {half, -half, z, color}};
        GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(WorldVertex));
    };
    // At distance 10, half-size 2 spans ±0.2 of the view, which is pixels 12.8 to 19.2, so pixel
    // (16, 16) is red.
    quad(2.0f, 0.0f, RED);    // near, small
    // At distance 50, half-size 50 spans the whole view, so pixel (1, 1) is green. Here in the
    // centre it is drawn after the red quad and must fail the depth test there.
    quad(50.0f, 40.0f, GREEN); // far, covers everything, drawn later
    quad(1.0f, 80.0f, BLUE);  // beyond the far plane: clipped
    // Pixels are read before the depth surface is detached and released.
    std::vector<u32> pixels = TEST_ReadPixels(target.surface);
    // Clean-up: detaching the depth surface before releasing it, then Z testing off and stage 0's
    // argument 1 back to the texture.
    GFX_SetDepthStencilSurface(nullptr);
    GFX_Release(depth);
    GFX_SetRenderState(GFX_RS_ZENABLE, 0);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    return pixels;
}

TEST_F(GfxRender, DepthTestKeepsTheNearerWithAndWithoutClipControl) {
    // First picture on the device as made by default.
    const std::vector<u32> withClipControl = DrawDepthScene();
    EXPECT_EQ(TEST_Pixel(withClipControl, 32, 16, 16), RED);
    EXPECT_EQ(TEST_Pixel(withClipControl, 32, 1, 1), GREEN);
    // The same picture through the shader's depth remap.
    TEST_DestroyDevice();
    setenv("QUARN_GFX_NO_CLIP_CONTROL", "1", 1);
    ASSERT_TRUE(TEST_EnsureDevice());
    // The variable must turn clip control off; otherwise the second picture would test nothing
    // new.
    EXPECT_FALSE(GFX_GetCaps().clipControl);
    // The new device gets the fixture's baseline before drawing.
    SetUp();
    const std::vector<u32> withRemap = DrawDepthScene();
    // Unset before the next device is made, so the device left for later tests uses clip control
    // again.
    unsetenv("QUARN_GFX_NO_CLIP_CONTROL");
    TEST_DestroyDevice();
    ASSERT_TRUE(TEST_EnsureDevice());
    // Both depth paths must give pixel-for-pixel the same picture.
    EXPECT_EQ(withRemap, withClipControl);
}

TEST_F(GfxRender, StencilMaskLimitsAQuadAndClearsIgnoreWriteMasks) {
    TestTarget target(16, 16);
    GfxSurface* depth = GFX_CreateDepthStencilSurface(16, 16, GFX_FMT_D24S8, GFX_MULTISAMPLE_NONE, true);
    GFX_SetDepthStencilSurface(depth);
    // Colour writes off: the clear still clears.
    GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, 0);
    GFX_SetRenderState(GFX_RS_STENCILWRITEMASK, 0);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_STENCIL, BLUE, 1.0f, 0);
    // The write mask is opened again so the mask pass can write stencil values.
    GFX_SetRenderState(GFX_RS_STENCILWRITEMASK, 0xFFFFFFFF);
    // Mask strip: stencil 1 where it is drawn, no colour.
    GFX_SetRenderState(GFX_RS_STENCILENABLE, 1);
    // ALWAYS passes every pixel and REPLACE writes the reference 1 into the stencil over (4, 4) to
    // (8, 8). Colour writes are still off, so the red never reaches the target.
    GFX_SetRenderState(GFX_RS_STENCILREF, 1);
    GFX_SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_ALWAYS);
    GFX_SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_REPLACE);
    TEST_DrawColorQuad(4, 4, 8, 8, RED);
    GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, GFX_COLORWRITE_ALL);
    // The reference is compared against the stored value: 1 <= 1 passes inside the mask, and 1 <=
    // 0 fails outside it.
    GFX_SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_LESSEQUAL);
    GFX_SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_KEEP);
    TEST_DrawColorQuad(0, 0, 16, 16, GREEN);
    GFX_SetRenderState(GFX_RS_STENCILENABLE, 0);
    // Green only inside the mask; the cleared blue stays everywhere else.
    ExpectRect(TEST_ReadPixels(target.surface), 16, 16, {4, 4, 8, 8}, GREEN, BLUE);
    GFX_SetDepthStencilSurface(nullptr);
    GFX_Release(depth);
}

TEST_F(GfxRender, ClearsAndScreenQuadsFollowTheViewport) {
    TestTarget target(32, 32);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    // Origin (8, 4), size 16 x 8, depth range 0 to 1.
    const GfxViewport viewport = {8, 4, 16, 8, 0.0f, 1.0f};
    GFX_SetViewport(&viewport);
    // With no rectangles the clear fills only the viewport, pixels (8, 4) to (24, 12).
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLUE, 1.0f, 0);
    ExpectRect(TEST_ReadPixels(target.surface), 32, 32, {8, 4, 24, 12}, BLUE, BLACK);
    // Rectangles are clipped to the viewport; screen positions stay those
    // of the target.
    const GfxRect rects[2] = {{0, 0, 10, 5}, {20, 10, 32, 32}};
    GFX_Clear(2, rects, GFX_CLEAR_TARGET, RED, 1.0f, 0);
    // Quad coordinates are target pixels, not offsets from the viewport's origin: it covers (12,
    // 6) to (14, 8), as the checks at (12, 6), (13, 7) and (14, 8) show.
    TEST_DrawColorQuad(12, 6, 14, 8, GREEN);
    const std::vector<u32> pixels = TEST_ReadPixels(target.surface);
    EXPECT_EQ(TEST_Pixel(pixels, 32, 8, 4), RED);
    // Column 10 is the first column past the first rectangle's right edge.
    EXPECT_EQ(TEST_Pixel(pixels, 32, 10, 4), BLUE);
    EXPECT_EQ(TEST_Pixel(pixels, 32, 23, 11), RED);
    EXPECT_EQ(TEST_Pixel(pixels, 32, 19, 11), BLUE);
    EXPECT_EQ(TEST_Pixel(pixels, 32, 12, 6), GREEN);
    EXPECT_EQ(TEST_Pixel(pixels, 32, 13, 7), GREEN);
    EXPECT_EQ(TEST_Pixel(pixels, 32, 14, 8), BLUE);
    // (0, 0) lies inside the first rectangle but outside the viewport, so it stays black.
    EXPECT_EQ(TEST_Pixel(pixels, 32, 0, 0), BLACK);
}

TEST_F(GfxRender, ScissorLimitsDrawingButNotClears) {
    TestTarget target(16, 16);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    // Left 2, top 3, right 9, bottom 5: a 7 x 2 block of pixels.
    const GfxRect scissor = {2, 3, 9, 5};
    GFX_SetScissorRect(&scissor);
    GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, 1);
    TEST_DrawColorQuad(0, 0, 16, 16, GREEN);
    ExpectRect(TEST_ReadPixels(target.surface), 16, 16, scissor, GREEN, BLACK);
    // The clear is made with the scissor test still on, and must still fill the whole target.
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLUE, 1.0f, 0);
    GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, 0);
    ExpectRect(TEST_ReadPixels(target.surface), 16, 16, {0, 0, 16, 16}, BLUE, BLACK);
}

TEST_F(GfxRender, CubeFacesKeepTheirDirectionsAndTopRows) {
    // Each face cleared to its own colour, and the top half of +Z drawn
    // white; directions sampled through an effect land on those colours.
    GfxTexture* cube = GFX_CreateCubeTexture(8, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT);
    // Each face gets a colour that differs only in its red channel, so a sample from the wrong
    // face shows a different value.
    const u32 colours[6] = {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000, 0xFF500000, 0xFF600000};
    for (u32 face = 0; face < 6; face++) {
        // Faces are taken by index. The shader's first six directions are listed in that same
        // order, so pixel i must show colours[i].
        GfxSurface* surface = GFX_GetCubeMapSurface(cube, (GfxCubeFace)face, 0);
        GFX_SetRenderTarget(0, surface);
        GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, colours[face], 1.0f, 0);
        if (face == GFX_CUBEFACE_POSITIVE_Z)
            TEST_DrawColorQuad(0, 0, 8, 4, WHITE);
        // The surface reference from GFX_GetCubeMapSurface is released once the face has been
        // drawn.
        GFX_Release(surface);
    }
    // The shader turns the pixel column into i = int(u * 8), with u running 0 to 1 across the
    // 8-wide quad; column 3 has u = 3.5 / 8, so i = 3. Directions 6 and 7 point at the upper and
    // lower halves of +Z.
    const char* source = R"(
samplerCube cube = 2;
fragmentshader PS {
    in vec2 gfx_TexCoord0;
    out vec4 color;
    void main() {
        int i = int(gfx_TexCoord0.x * 8.0);
        vec3 directions[8] = vec3[8](vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, -1, 0),
                                     vec3(0, 0, 1), vec3(0, 0, -1), vec3(0, 0.5, 1), vec3(0, -0.5, 1));
        color = texture(cube, directions[i]);
    }
}
technique Sample { pass { FragmentShader = PS; } }
)";
    GfxEffect* effect = nullptr;
    char errors[2048];
    // On failure the compiler's messages in errors are printed with the assertion.
    ASSERT_EQ(GFX_CreateEffect(source, (u32)std::strlen(source), nullptr, &effect, errors, sizeof errors), GFX_OK)
        << errors;
    TestTarget target(8, 1);
    // Stage 2 matches the sampler's binding `= 2` in the effect source.
    GFX_SetTexture(2, cube);
    u32 passes = 0;
    // Begin, BeginPass, draw, EndPass and End run in that order around the single pass.
    GFX_EffectBegin(effect, &passes, 0);
    GFX_EffectBeginPass(effect, 0);
    TEST_DrawScreenQuad(0, 0, 8, 1, WHITE);
    GFX_EffectEndPass(effect);
    GFX_EffectEnd(effect);
    const std::vector<u32> pixels = TEST_ReadPixels(target.surface);
    for (u32 face = 0; face < 6; face++) {
        // Direction +Z hits the middle of the face, right on the line between the white rows 0 to
        // 3 and the coloured rows 4 to 7, so either colour may come back.
        if (face != GFX_CUBEFACE_POSITIVE_Z) { // its centre lies on the white edge
            EXPECT_EQ(pixels[face], colours[face]) << "face " << face;
        }
    }
    // (0, 0.5, 1) hits +Z above its middle, which must be the white rows drawn at the top.
    EXPECT_EQ(pixels[6], WHITE) << "up on +Z is its top rows";
    EXPECT_EQ(pixels[7], colours[GFX_CUBEFACE_POSITIVE_Z]);
    GFX_SetTexture(2, nullptr);
    GFX_Release(effect);
    GFX_Release(cube);
}

TEST_F(GfxRender, MultisampledTargetResolvesIntoASmallerTexture) {
    // The test is skipped on devices that report no 4x multisampling for this format.
    if (!GFX_CheckMultiSampleType(GFX_FMT_A8R8G8B8, GFX_MULTISAMPLE_4))
        TEST_SKIP_WITHOUT("4x multisampling");
    GfxSurface* scene = GFX_CreateRenderTarget(32, 32, GFX_FMT_A8R8G8B8, GFX_MULTISAMPLE_4, false);
    GFX_SetRenderTarget(0, scene);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    // The left half of the multisampled target is white; the right half stays black.
    TEST_DrawColorQuad(0, 0, 16, 32, WHITE);
    // Same size: one resolving blit; half size: resolve, then scale.
    GfxTexture* full = GFX_CreateTexture(32, 32, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT);
    GfxTexture* half = GFX_CreateTexture(16, 16, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT);
    GfxSurface* fullSurface = GFX_GetSurfaceLevel(full, 0);
    GfxSurface* halfSurface = GFX_GetSurfaceLevel(half, 0);
    // Same size with no filtering: a plain resolve.
    EXPECT_TRUE(GFX_StretchRect(scene, nullptr, fullSurface, nullptr, GFX_FILTER_NONE));
    // At half size the white edge at x = 16 falls on x = 8 exactly, so each small pixel averages
    // four pixels of one colour and no blended column appears.
    EXPECT_TRUE(GFX_StretchRect(scene, nullptr, halfSurface, nullptr, GFX_FILTER_LINEAR));
    ExpectRect(TEST_ReadPixels(fullSurface), 32, 32, {0, 0, 16, 32}, WHITE, BLACK);
    ExpectRect(TEST_ReadPixels(halfSurface), 16, 16, {0, 0, 8, 16}, WHITE, BLACK);
    // The back buffer becomes the target again before the multisampled surface is released.
    GFX_SetRenderTarget(0, GFX_GetBackBuffer());
    // Surfaces are released before the textures they came from.
    GFX_Release(fullSurface);
    GFX_Release(halfSurface);
    GFX_Release(full);
    GFX_Release(half);
    GFX_Release(scene);
}

TEST_F(GfxRender, OcclusionQueryCountsDrawnPixels) {
    TestTarget target(32, 32);
    GfxQuery* query = GFX_CreateQuery(GFX_QUERY_OCCLUSION);
    // 99 is a sentinel: a query that leaves the value untouched would show 99 rather than a count.
    u32 pixels = 99;
    // A query never issued must answer OK with zero pixels.
    EXPECT_EQ(GFX_GetQueryData(query, &pixels, true), GFX_OK) << "never issued";
    EXPECT_EQ(pixels, 0u);
    // With colour writes off nothing reaches the target, but the fragments still count toward the
    // query.
    GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, 0);
    GFX_IssueQuery(query, GFX_ISSUE_BEGIN);
    // A 10 x 5 quad: the 50 pixels checked below.
    TEST_DrawScreenQuad(2, 2, 12, 7, WHITE);
    GFX_IssueQuery(query, GFX_ISSUE_END);
    GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, GFX_COLORWRITE_ALL);
    GfxResult result;
    int polls = 0;
    // Polls until the answer is ready, capped at a million tries so a query that never completes
    // fails the test instead of hanging it.
    while ((result = GFX_GetQueryData(query, &pixels, true)) == GFX_NOT_READY && polls < 1000000)
        polls++;
    EXPECT_EQ(result, GFX_OK);
    EXPECT_EQ(pixels, 50u);
    GFX_Release(query);
}

TEST_F(GfxRender, RedundantStateChangesReachNoOpenGLCall) {
    TestTarget target(8, 8);
    // The states are set and drawn once, so the values that follow are already in effect.
    GfxTexture* texture = MakeTexture(1, 1, {WHITE});
    GFX_SetTexture(0, texture);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    GFX_SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_ADDRESS_CLAMP);
    TEST_DrawScreenQuad(0, 0, 4, 4, WHITE);
    // Counts start from here, so only the calls below are measured.
    GFX_ResetStats();
    // The same values again, and changes undone before the draw.
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    GFX_SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_ONE);
    GFX_SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_ADDRESS_WRAP);
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_ADDRESS_CLAMP);
    GFX_SetTexture(0, texture);
    TEST_DrawScreenQuad(0, 0, 4, 4, WHITE);
    GfxStats stats = GFX_GetStats();
    // No state, texture or program call may reach OpenGL: the cache compares what is wanted at the
    // draw with what was last applied.
    EXPECT_EQ(stats.stateChanges, 0u);
    EXPECT_EQ(stats.textureBinds, 0u);
    EXPECT_EQ(stats.programBinds, 0u);
    // The draw itself is the only call counted.
    EXPECT_EQ(stats.drawCalls, 1u);
    // A real change costs its call and no more.
    GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_ONE);
    TEST_DrawScreenQuad(0, 0, 4, 4, WHITE);
    EXPECT_EQ(GFX_GetStats().stateChanges, 1u);
    // Blending and the texture are turned off before the texture is released.
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    GFX_SetTexture(0, nullptr);
    GFX_Release(texture);
}

TEST_F(GfxRender, IndexedFansDrawFromSharedBuffers) {
    // Two quads as fans out of one vertex and one 32-bit index buffer, as
    // the map faces are drawn.
    TestTarget target(16, 16);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    // The first four vertices make a red 4 x 4 square over pixels 0 to 3. The last four make a
    // green 2 x 2 square over pixels 8 and 9. Edges are shifted by -0.5 to land on whole pixels.
    const ScreenVertex vertices[8] = {
        {-0.5f, -0.5f, 0, 1, RED, 0, 0},  {3.5f, -0.5f, 0, 1, RED, 0, 0},  {3.5f, 3.5f, 0, 1, RED, 0, 0},
        {-0.5f, 3.5f, 0, 1, RED, 0, 0},   {7.5f, 7.5f, 0, 1, GREEN, 0, 0}, {9.5f, 7.5f, 0, 1, GREEN, 0, 0},
        {9.5f, 9.5f, 0, 1, GREEN, 0, 0}, {7.5f, 9.5f, 0, 1, GREEN, 0, 0},
    };
    GfxVertexBuffer* vb = GFX_CreateVertexBuffer(sizeof vertices, 0, 0x144, GFX_POOL_MANAGED);
    std::memcpy(GFX_LockVertexBuffer(vb, 0, 0, 0), vertices, sizeof vertices);
    GFX_UnlockVertexBuffer(vb);
    // Eight 32-bit indices, 4 bytes each.
    GfxIndexBuffer* ib = GFX_CreateIndexBuffer(8 * 4, GFX_USAGE_WRITEONLY, GFX_INDEX32, GFX_POOL_MANAGED);
    u32* indices = (u32*)GFX_LockIndexBuffer(ib, 0, 0, 0);
    // The indices name the vertices in order, so index i is vertex i.
    for (u32 i = 0; i < 8; i++)
        indices[i] = i;
    GFX_UnlockIndexBuffer(ib);
    GFX_SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    GFX_SetIndices(ib);
    GFX_SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
    // Two fan triangles starting at index 0 draw vertices 0 to 3, the red square.
    EXPECT_TRUE(GFX_DrawIndexedPrimitive(GFX_PT_TRIANGLEFAN, 0, 0, 8, 0, 2));
    // Starting at index 4 draws vertices 4 to 7, the green square.
    EXPECT_TRUE(GFX_DrawIndexedPrimitive(GFX_PT_TRIANGLEFAN, 0, 0, 8, 4, 2));
    // Two fan triangles from index 7 need indices 7 to 10, past the buffer's 8 entries, so the
    // draw is refused and returns false.
    EXPECT_FALSE(GFX_DrawIndexedPrimitive(GFX_PT_TRIANGLEFAN, 0, 0, 8, 7, 2)) << "past the index buffer";
    // A later lock reaches the next draw.
    ScreenVertex* locked = (ScreenVertex*)GFX_LockVertexBuffer(vb, 0, 4 * sizeof(ScreenVertex), 0);
    for (int i = 0; i < 4; i++)
        locked[i].color = BLUE;
    GFX_UnlockVertexBuffer(vb);
    // Redrawing the first square must pick up the new colours.
    EXPECT_TRUE(GFX_DrawIndexedPrimitive(GFX_PT_TRIANGLEFAN, 0, 0, 8, 0, 2));
    const std::vector<u32> pixels = TEST_ReadPixels(target.surface);
    EXPECT_EQ(TEST_Pixel(pixels, 16, 0, 0), BLUE);
    EXPECT_EQ(TEST_Pixel(pixels, 16, 3, 3), BLUE);
    // (4, 4) lies between the two squares and stays black.
    EXPECT_EQ(TEST_Pixel(pixels, 16, 4, 4), BLACK);
    EXPECT_EQ(TEST_Pixel(pixels, 16, 8, 8), GREEN);
    // Stream and indices are unbound before the buffers are released.
    GFX_SetStreamSource(0, nullptr, 0, 0);
    GFX_SetIndices(nullptr);
    GFX_Release(vb);
    GFX_Release(ib);
    // Stage 0's argument 1 goes back to the texture for the tests that follow.
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
}

TEST_F(GfxRender, RenderToSurfaceUsesItsOwnDepthAndRestoresTheTarget) {
    TestTarget outer(8, 8);
    // A 16 x 16 render-target texture, twice the outer target's size, so a viewport that is not
    // restored would show.
    GfxTexture* texture = GFX_CreateTexture(16, 16, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT);
    GfxSurface* surface = GFX_GetSurfaceLevel(texture, 0);
    // The true argument gives the helper a depth-stencil surface of its own, in D24S8.
    GfxRenderToSurface* rts = GFX_CreateRenderToSurface(16, 16, GFX_FMT_A8R8G8B8, true, GFX_FMT_D24S8);
    // Begin makes the surface the render target and sets the viewport to its 16-pixel width.
    ASSERT_TRUE(GFX_RenderToSurfaceBegin(rts, surface, nullptr));
    GfxViewport viewport;
    GFX_GetViewport(&viewport);
    EXPECT_EQ(viewport.width, 16u);
    // Clearing Z works because the helper brings its own depth surface; SetUp left none attached.
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, GREEN, 1.0f, 0);
    EXPECT_TRUE(GFX_RenderToSurfaceEnd(rts, GFX_FILTER_NONE));
    // End must put the outer target back. GFX_GetRenderTarget returns a reference, released below.
    GfxSurface* current = GFX_GetRenderTarget(0);
    EXPECT_EQ(current, outer.surface);
    GFX_Release(current);
    GFX_GetViewport(&viewport);
    EXPECT_EQ(viewport.width, 8u);
    // Index 5 is pixel (5, 0) of the 16-wide surface, which the clear made green.
    EXPECT_EQ(TEST_ReadPixels(surface)[5], GREEN);
    GFX_Release(rts);
    GFX_Release(surface);
    GFX_Release(texture);
}

TEST_F(GfxRender, AHostsContextAndFramebufferServeAsTheBackBuffer) {
    // As a Qt OpenGL widget hands its context and framebuffer over.
    TEST_DestroyDevice();
    SDL_Window* window = (SDL_Window*)TEST_Window();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr);
    SDL_GL_MakeCurrent(window, context);
    // A framebuffer with a 32 x 24 RGBA8 renderbuffer as its colour stands in for the host's.
    GLuint framebuffer = 0, colour = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 32, 24);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    char error[256];
    // The device is created on the context that is current, with default present parameters.
    ASSERT_TRUE(GFX_CreateDeviceOnCurrentContext(GfxPresentParams{}, error, sizeof error)) << error;
    // The host framebuffer becomes the back buffer, at the size given.
    GFX_SetHostFramebuffer(framebuffer, 32, 24);
    SetUp();
    GfxSurface* back = GFX_GetBackBuffer();
    GFX_SetRenderTarget(0, back);
    GfxSurfaceDesc desc;
    // The back buffer must report the host framebuffer's 32 x 24 size.
    GFX_GetSurfaceDesc(back, &desc);
    EXPECT_EQ(desc.width, 32u);
    EXPECT_EQ(desc.height, 24u);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    TEST_DrawColorQuad(2, 1, 6, 3, RED);
    // Read through the device, rows count from the top like on every other target.
    ExpectRect(TEST_ReadPixels(back), 32, 24, {2, 1, 6, 3}, RED, BLACK);
    // The host's framebuffer keeps OpenGL's rows: the quad is near its top.
    std::vector<u32> rows(32 * 24);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // glReadPixels returns rows bottom first; BGRA with 8_8_8_8_REV packs each pixel in the same
    // A8R8G8B8 layout as the colour constants.
    glReadPixels(0, 0, 32, 24, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    // Picture row 1 is OpenGL row 24 - 1 - 1 = 22, so pixel (2, 1) is at index 22 * 32 + 2.
    EXPECT_EQ(rows[(24 - 1 - 1) * 32 + 2], RED);
    // The device is destroyed before the OpenGL objects and the context it was built on are
    // deleted.
    TEST_DestroyDevice();
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    SDL_GL_DeleteContext(context);
    // A fresh test device is left for the tests that follow.
    ASSERT_TRUE(TEST_EnsureDevice());
}

TEST_F(GfxRender, AStateLeftChangedIsNamedWithBothValues) {
    // These five values are set first, then snapshotted below as the reference each case is
    // compared with.
    GFX_SetRenderStateFloat(GFX_RS_POINTSIZE_MIN, 1.0f);
    GFX_SetRenderState(GFX_RS_ZENABLE, 1);
    GFX_SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_CURRENT);
    GFX_SetSamplerState(1, GFX_SAMP_MINFILTER, GFX_FILTER_POINT);
    GfxDeviceStates defaults;
    GFX_GetDeviceStates(&defaults);
    char text[160];
    // Identical state sets must describe no difference and return false.
    EXPECT_FALSE(GFX_DescribeStateDifference(defaults, defaults, text, sizeof text));
    struct Case {
        void (*change)();
        const char* named;
    } cases[] = {
        {[] { GFX_SetRenderStateFloat(GFX_RS_POINTSIZE_MIN, 0.0f); }, "render state PointSize_Min is 0, not 1"},
        {[] { GFX_SetRenderState(GFX_RS_ZENABLE, 0); }, "render state ZEnable is false, not true"},
        {[] { GFX_SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE); },
         "stage 0 AlphaOp is Modulate, not SelectArg1"},
        {[] { GFX_SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE); },
         "stage 0 ColorArg2 is Diffuse, not Current"},
        {[] { GFX_SetSamplerState(1, GFX_SAMP_MINFILTER, GFX_FILTER_LINEAR); }, "sampler 1 MinFilter is Linear, not Point"},
    };
    for (const Case& c : cases) {
        // Each case changes exactly one state away from the snapshot.
        c.change();
        GfxDeviceStates changed;
        GFX_GetDeviceStates(&changed);
        // The changed set comes first and the reference second, giving text of the form "is new,
        // not old". The text must fit in the 160-byte buffer.
        ASSERT_TRUE(GFX_DescribeStateDifference(changed, defaults, text, sizeof text)) << c.named;
        EXPECT_STREQ(text, c.named);
        // Setting them all back leaves nothing to name.
        GFX_SetDeviceStates(defaults);
        GFX_GetDeviceStates(&changed);
        // If anything stayed changed, the text naming it is printed.
        EXPECT_FALSE(GFX_DescribeStateDifference(changed, defaults, text, sizeof text)) << text;
    }
}

} // namespace

// Resources made, filled and released on other threads, as the map loading
// thread does: they are uploaded by the main thread before their first use.
#include "tests/gfx/gfx_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// The five kinds of resource one loading pass makes; LoadOnThisThread fills it, and the tests draw
// it or release every member.
struct Loaded {
    GfxTexture* texture = nullptr;
    GfxVertexBuffer* vertices = nullptr;
    GfxIndexBuffer* indices = nullptr;
    GfxVertexDeclaration* declaration = nullptr;
    GfxQuery* query = nullptr;
};

// Sixteen bytes, four per texel, of the 2 x 2 image that LoadOnThisThread encodes as a PNG.
const u8 TEXELS[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// Writes four screen-space vertices at pixel coordinates 1.5 to 3.5 with texture coordinates 0 to
// 1. The tests expect them to cover only pixels 2 and 3 on each axis of a 4 x 4 target, so four
// pixels pass the occlusion query and each shows one texel.
void FillQuad(ScreenVertex* v, u32 color) {
    const ScreenVertex quad[4] = {{1.5f, 1.5f, 0, 1, color, 0, 0},
                                  {3.5f, 1.5f, 0, 1, color, 1, 0},
                                  {3.5f, 3.5f, 0, 1, color, 1, 1},
                                  {1.5f, 3.5f, 0, 1, color, 0, 1}};
    // v must have room for four vertices, which is exactly the size of the vertex buffer that
    // LoadOnThisThread creates.
    std::memcpy(v, quad, sizeof quad);
}

// What the loading thread does: every kind of resource, made and filled.
void LoadOnThisThread(Loaded* out) {
    // The texture is made by decoding a PNG in memory, so decoding also runs on this thread.
    const std::string png = TEST_EncodeImage(GFX_IFF_PNG, 2, 2, 4, TEXELS);
    GFX_CreateTextureFromFileInMemory(png.data(), (u32)png.size(), &out->texture);
    // Room for exactly the four vertices FillQuad writes; this FVF must match the one the
    // declaration is built from below.
    out->vertices = GFX_CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, 0x144, GFX_POOL_MANAGED);
    FillQuad((ScreenVertex*)GFX_LockVertexBuffer(out->vertices, 0, 0, 0), 0xFFFFFFFF);
    GFX_UnlockVertexBuffer(out->vertices);
    // Four 16-bit indices: 4 * 2 bytes matches GFX_INDEX16.
    out->indices = GFX_CreateIndexBuffer(4 * 2, GFX_USAGE_WRITEONLY, GFX_INDEX16, GFX_POOL_MANAGED);
    u16* indices = (u16*)GFX_LockIndexBuffer(out->indices, 0, 0, 0);
    // Indices 0 to 3 in order, so the indexed fan visits the vertices as FillQuad laid them out.
    for (u16 i = 0; i < 4; i++)
        indices[i] = i;
    GFX_UnlockIndexBuffer(out->indices);
    GfxVertexElement elements[16];
    // elements receives the entries for this FVF and count says how many were written, so the
    // declaration describes the vertex buffer's layout.
    const u32 count = GFX_DeclarationFromFVF(0x144, elements);
    out->declaration = GFX_CreateVertexDeclaration(elements, count);
    out->query = GFX_CreateQuery(GFX_QUERY_OCCLUSION);
}

// Draws the loaded quad onto a fresh 4 x 4 target cleared to opaque black, textured and modulated
// by the vertex colour. It counts the quad's pixels with the loaded query, reads the target back
// and unbinds every loaded resource, so a later release leaves nothing bound.
std::vector<u32> DrawLoaded(const Loaded& loaded, u32* pixelsPassed) {
    TestTarget target(4, 4);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    GFX_SetTexture(0, loaded.texture);
    // Point sampling without mipmaps gives each covered pixel exactly one texel, which the exact
    // pixel checks rely on.
    GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_FILTER_POINT);
    GFX_SetSamplerState(0, GFX_SAMP_MAGFILTER, GFX_FILTER_POINT);
    GFX_SetSamplerState(0, GFX_SAMP_MIPFILTER, GFX_FILTER_NONE);
    // Texture times vertex colour: a white vertex colour shows the texels unchanged, while another
    // colour scales them.
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    GFX_SetVertexDeclaration(loaded.declaration);
    GFX_SetStreamSource(0, loaded.vertices, 0, sizeof(ScreenVertex));
    GFX_SetIndices(loaded.indices);
    // The query brackets only the draw, so its count is the quad's covered pixels.
    GFX_IssueQuery(loaded.query, GFX_ISSUE_BEGIN);
    EXPECT_TRUE(GFX_DrawIndexedPrimitive(GFX_PT_TRIANGLEFAN, 0, 0, 4, 0, 2));
    GFX_IssueQuery(loaded.query, GFX_ISSUE_END);
    // Spins until the count is ready; pixelsPassed then holds it.
    while (GFX_GetQueryData(loaded.query, pixelsPassed, true) == GFX_NOT_READY) {
    }
    std::vector<u32> pixels = TEST_ReadPixels(target.surface);
    GFX_SetTexture(0, nullptr);
    GFX_SetStreamSource(0, nullptr, 0, 0);
    GFX_SetIndices(nullptr);
    GFX_SetVertexDeclaration(nullptr);
    // Stage 0 goes back to selecting its first argument, so later draws aren't modulated by a
    // texture.
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    return pixels;
}

TEST(GfxConcurrent, ResourcesFromAnotherThreadUploadOnFirstUse) {
    if (!TEST_EnsureDevice())
        TEST_SKIP_WITHOUT("OpenGL");
    Loaded loaded;
    // The join makes the loader finish before the main thread touches any resource, so the draw
    // below is the first use on the main thread.
    std::thread loader(LoadOnThisThread, &loaded);
    loader.join();
    ASSERT_NE(loaded.texture, nullptr);
    u32 passed = 0;
    std::vector<u32> pixels = DrawLoaded(loaded, &passed);
    // The quad covers two by two pixels.
    EXPECT_EQ(passed, 4u);
    EXPECT_EQ(TEST_Pixel(pixels, 4, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(TEST_Pixel(pixels, 4, 3, 2), 0xFF00FF00u);
    EXPECT_EQ(TEST_Pixel(pixels, 4, 2, 3), 0xFF0000FFu);
    EXPECT_EQ(TEST_Pixel(pixels, 4, 3, 3), 0xFFFFFFFFu);
    // Outside the quad the clear colour stays.
    EXPECT_EQ(TEST_Pixel(pixels, 4, 1, 1), 0xFF000000u);

    // Relocked on another thread after the upload: the change is uploaded.
    std::thread relock([&] {
        // Locked and filled again after the buffer has been drawn on the main thread, this time
        // with a grey vertex colour.
        FillQuad((ScreenVertex*)GFX_LockVertexBuffer(loaded.vertices, 0, 0, 0), 0xFF808080);
        GFX_UnlockVertexBuffer(loaded.vertices);
    });
    relock.join();
    pixels = DrawLoaded(loaded, &passed);
    // The texel at (3, 3) modulated by the grey vertex colour gives this value only if the
    // relocked data reached the draw.
    EXPECT_EQ(TEST_Pixel(pixels, 4, 3, 3), 0xFF808080u);

    // Released on another thread: the OpenGL objects go at the next present.
    std::thread releaser([&] {
        GFX_Release(loaded.texture);
        GFX_Release(loaded.vertices);
        GFX_Release(loaded.indices);
        GFX_Release(loaded.declaration);
        GFX_Release(loaded.query);
    });
    releaser.join();
    // Present must still succeed once it deletes the objects that those releases queued.
    EXPECT_TRUE(GFX_Present());
}

// A loader thread makes, fills and releases whole resource sets in a loop while the main thread
// draws its own set and presents; every frame must still show the right texel.
TEST(GfxConcurrent, LoadingWhileTheMainThreadDraws) {
    if (!TEST_EnsureDevice())
        TEST_SKIP_WITHOUT("OpenGL");
    std::atomic<bool> stop{false};
    std::atomic<int> made{0};
    std::thread loader([&] {
        while (!stop.load()) {
            Loaded loaded;
            LoadOnThisThread(&loaded);
            GFX_Release(loaded.texture);
            GFX_Release(loaded.vertices);
            GFX_Release(loaded.indices);
            GFX_Release(loaded.declaration);
            GFX_Release(loaded.query);
            made++;
        }
    });
    Loaded mine;
    LoadOnThisThread(&mine);
    u32 passed = 0;
    // Runs at least 20 frames and keeps going until the loader has finished 5 sets, so the two
    // threads overlap even when loading is slow.
    for (int frame = 0; frame < 20 || made.load() < 5; frame++) {
        const std::vector<u32> pixels = DrawLoaded(mine, &passed);
        ASSERT_EQ(TEST_Pixel(pixels, 4, 2, 2), 0xFFFF0000u);
        GFX_Present();
    }
    // The loader is stopped and joined before this thread's set is released.
    stop = true;
    loader.join();
    GFX_Release(mine.texture);
    GFX_Release(mine.vertices);
    GFX_Release(mine.indices);
    GFX_Release(mine.declaration);
    GFX_Release(mine.query);
    // A last present so that the releases made here take effect.
    GFX_Present();
}

TEST(GfxDisplayModes, ModesComeFromTheScreen) {
    if (!TEST_EnsureDevice())
        TEST_SKIP_WITHOUT("OpenGL");
    const u32 count = GFX_GetAdapterModeCount();
    GfxDisplayMode mode;
    for (u32 i = 0; i < count; i++)
        if (GFX_EnumAdapterMode(i, &mode)) {
            EXPECT_GT(mode.width, 0u);
            EXPECT_EQ(mode.format, GFX_FMT_X8R8G8B8);
        }
    // The index equal to the count is one past the end and must fail.
    EXPECT_FALSE(GFX_EnumAdapterMode(count, &mode));
}

} // namespace

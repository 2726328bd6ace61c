// Screen quads and text drawn by the game's renderer into a render target,
// compared with the pixels they must cover: exact where the maths is exact
// (edges on whole pixels, point-sampled texels, full colours), within one
// step of 255 where a colour is a product.
#include "core/cvars.h"
#include "core/renderer.h"
#include "game/play/content_tables.h"
#include "gfx/adapter.h"
#include "gfx/profile.h"
#include "gfx/surface_pixels.h"
#include "renderer/d3d_renderer.h"
#include "tests/renderer/renderer_test_support.h"
#include "tests/support/test_game.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr uint32_t BLACK = 0xFF000000u;

class ScreenQuads : public testing::Test {
protected:
    void SetUp() override
    {
        if (!TEST_Renderer())
            TEST_SKIP_WITHOUT("OpenGL");
    }
    void TearDown() override { COLORCODE_Destruct(); }
    // Every pixel inside the rectangle has the colour, every other one the
    // background.
    static void ExpectRectangle(const RenderTarget& target, int left, int top, int right, int bottom, uint32_t color,
                                uint32_t background = BLACK)
    {
        const std::vector<uint32_t> pixels = target.Pixels();
        int wrong = 0;
        for (int y = 0; y < int(target.height); y++)
            for (int x = 0; x < int(target.width); x++) {
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                const uint32_t expected = inside ? color : background;
                if (pixels[size_t(y) * target.width + size_t(x)] != expected && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex
                                  << pixels[size_t(y) * target.width + size_t(x)] << ", expected " << expected;
            }
        EXPECT_EQ(wrong, 0);
    }
    static bool Near(uint32_t a, uint32_t b)
    {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1)
                return false;
        return true;
    }
};

TEST_F(ScreenQuads, AnUntexturedQuadCoversWholePixelsInItsColour)
{
    RenderTarget target(64, 48);
    // Red 1, green 0.5, blue 0.25 pack as ff ff 80 40.
    RENDERER_DrawQuad(nullptr, 10, 20, RENDER_SIZE, 16.0, 8.0, RENDER_COLOR, 1.0, 0.5, 0.25, RENDER_ALPHABLEND, 0,
                      RENDER_END);
    ExpectRectangle(target, 10, 20, 26, 28, 0xFFFF8040u);
    // No texture and no size: nothing is drawn.
    RENDERER_DrawQuad(nullptr, 30, 30, RENDER_END);
    ExpectRectangle(target, 10, 20, 26, 28, 0xFFFF8040u);
    // The scale multiplies the size.
    RENDERER_DrawQuad(nullptr, 40, 2, RENDER_SIZE, 4.0, 3.0, RENDER_SCALE, 2.0, RENDER_END);
    EXPECT_EQ(target.Pixels()[size_t(7) * 64 + 47], 0xFFFFFFFFu);
    EXPECT_EQ(target.Pixels()[size_t(8) * 64 + 48], BLACK);
    RENDERER_DrawQuad(nullptr, 0, 0, RENDER_ALPHABLEND, 1, RENDER_END);
}

TEST_F(ScreenQuads, TheFrameReachesTheScreenTexelForTexelWithoutADraw)
{
    CD3DRenderer* renderer = TEST_Renderer();
    const float brightness = vid_brightness.GetValue();
    vid_brightness.SetValue(1.0f);
    RENDERER_SetGameFrameBrightness();
    for (int i = 0; i < 64; i++)
        RENDERER_DrawQuad(nullptr, float(i % 8) * 100.0f + 3.0f, float(i / 8) * 70.0f + 5.0f, RENDER_SIZE, 97.0, 61.0,
                          RENDER_COLOR, double(i % 4) / 3.0, double(i % 7) / 6.0, double(i % 5) / 4.0, RENDER_END);
    const std::filesystem::path folder = std::filesystem::path(QUARN_TEST_BUILD_DIR) / "tests";
    std::filesystem::create_directories(folder);
    std::filesystem::remove(folder / "composite.png");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    renderer->ScreenShot("composite.png");
    GFX_ProfileEnable(true);
    RENDERER_EndRendering();
    const std::vector<GfxProfileSection> sections = GFX_ProfileCollect();
    GFX_ProfileEnable(false);
    std::filesystem::current_path(before);
    vid_brightness.SetValue(brightness);

    auto composite = std::find_if(sections.begin(), sections.end(), [](const GfxProfileSection& section) {
        return std::string(section.name) == "composite to back buffer";
    });
    ASSERT_NE(composite, sections.end());
    EXPECT_EQ(composite->drawCalls, 0u);
    std::vector<uint32_t> drawn;
    uint32_t width = 0, height = 0, shotWidth = 0, shotHeight = 0;
    ASSERT_TRUE(GFX_ReadSurfacePixels(renderer->GetCompositeTexture().surface, drawn, &width, &height));
    const std::vector<uint32_t> shown =
        TEST_DecodeImage(TEST_ReadFile(folder / "composite.png"), shotWidth, shotHeight);
    ASSERT_EQ(shotWidth, width);
    ASSERT_EQ(shotHeight, height);
    ASSERT_EQ(shown.size(), drawn.size());
    size_t wrong = 0;
    for (size_t i = 0; i < drawn.size(); i++)
        wrong += (shown[i] & 0xFFFFFFu) != (drawn[i] & 0xFFFFFFu);
    EXPECT_EQ(wrong, 0u);
}

TEST_F(ScreenQuads, VirtualCoordinatesMapToTheLargest43Area)
{
    CD3DRenderer* renderer = TEST_Renderer();
    const std::vector<DisplayMode> modes = renderer->GetDisplayModes();
    const int32_t width = vid_screenwidth.GetValue(), height = vid_screenheight.GetValue();
    renderer->ClearDisplayModes();
    renderer->AddDisplayMode(96, 48);
    vid_screenwidth.SetValue(96);
    vid_screenheight.SetValue(48);
    renderer->SelectDisplayMode();
    {
        RenderTarget target(96, 48);
        // W43 = 64, offset 16: (0, 0)-(1024, 768) covers (16, 0)-(80, 48).
        RENDERER_DrawQuad(nullptr, 0, 0, RENDER_SIZE, 1024.0, 768.0, RENDER_4_3, RENDER_END);
        ExpectRectangle(target, 16, 0, 80, 48, 0xFFFFFFFFu);
    }
    renderer->ClearDisplayModes();
    for (const DisplayMode& mode : modes)
        renderer->AddDisplayMode(mode.width, mode.screenHeight);
    vid_screenwidth.SetValue(width);
    vid_screenheight.SetValue(height);
    renderer->SelectDisplayMode();
}

TEST_F(ScreenQuads, TexturedQuadsSampleTexelCentresAndMirror)
{
    ExactSampling exact;
    TestTexture texture(4, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    RenderTarget target(16, 4);
    RENDERER_DrawQuad(&texture.record, 2, 1, RENDER_END);
    RENDERER_DrawQuad(&texture.record, 8, 2, RENDER_MIRROR, RENDER_END);
    RENDERER_DrawQuad(&texture.record, 12, 3, RENDER_COLOR, 1.0, 0.5, 0.5, RENDER_END);
    const std::vector<uint32_t> pixels = target.Pixels();
    const uint32_t expected[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(pixels[size_t(16 + 2 + i)], expected[i]) << i;
        EXPECT_EQ(pixels[size_t(32 + 8 + i)], expected[3 - i]) << i;
    }
    EXPECT_EQ(pixels[16 + 6], BLACK);
    EXPECT_TRUE(Near(pixels[48 + 15], 0xFFFF8080u)) << std::hex << pixels[48 + 15];
    EXPECT_TRUE(Near(pixels[48 + 12], 0xFFFF0000u)) << std::hex << pixels[48 + 12];
}

TEST_F(ScreenQuads, AQuadNotSmallerThanItsImageLooksAlikeWithAndWithoutAnisotropy)
{
    // A quad not smaller than its image magnifies it, where OpenGL takes
    // the magnification filter: the game's anisotropic filtering of stage 0
    // must give the pixels plain filtering gives.
    std::vector<uint32_t> checker(64);
    for (int i = 0; i < 64; i++)
        checker[size_t(i)] = (i % 8 + i / 8) % 2 ? 0xFFFFFFFFu : 0xFF000080u;
    TestTexture texture(8, 8, checker);
    const int32_t saved = vid_anisotropicfiltering.GetValue();
    std::vector<uint32_t> pictures[2];
    for (int anisotropy : {1, 5}) {
        vid_anisotropicfiltering.SetValue(anisotropy);
        TEST_Renderer()->SetTextureFiltering();
        RenderTarget target(32, 32);
        RENDERER_DrawQuad(&texture.record, 2, 2, RENDER_END);
        RENDERER_DrawQuad(&texture.record, 12, 12, RENDER_SIZE, 16.0, 12.0, RENDER_END);
        pictures[anisotropy == 5] = target.Pixels();
    }
    vid_anisotropicfiltering.SetValue(saved);
    TEST_Renderer()->SetTextureFiltering();
    EXPECT_EQ(pictures[1], pictures[0]);
}

TEST_F(ScreenQuads, APictureShrunkAlikeBothWaysIsSampledWithoutAnisotropyOnASoftwareRasteriserOnly)
{
    // A software rasteriser reads many texels for every pixel it filters
    // anisotropically: the menus' pictures, shrunk alike both ways to the
    // screen, took half of a menu's frame there. Their footprint is round,
    // or nearly, where plain filtering draws them there; one squeezed one
    // way keeps its anisotropic filtering. A graphics card filters both as
    // the settings ask.
    std::vector<uint32_t> checker(size_t(64) * 32);
    for (size_t i = 0; i < checker.size(); i++)
        checker[i] = (i % 64 / 4 + i / 64 / 4) % 2 ? 0xFFFFFFFFu : 0xFF000080u;
    TestTexture texture(64, 32, checker);
    const int32_t saved = vid_anisotropicfiltering.GetValue();
    const std::string own = GFX_GetCaps().adapterDescription;
    vid_anisotropicfiltering.SetValue(5);
    TEST_Renderer()->SetTextureFiltering();
    const struct {
        const char* adapter;
        u32 alikeAnisotropic;
    } adapters[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", 0}, {"NVIDIA GeForce RTX 3060/PCIe/SSE2", 2}};
    for (const auto& adapter : adapters) {
        GFX_SetAdapterDescription(adapter.adapter);
        RenderTarget target(64, 64);
        GFX_ProfileEnable(true);
        GFX_ProfileSection("alike");
        RENDERER_DrawQuad(&texture.record, 0, 0, RENDER_SIZE, 48.0, 24.0, RENDER_END);
        RENDERER_DrawQuad(&texture.record, 0, 30, RENDER_SIZE, 33.0, 16.0, RENDER_END); // within a pixel
        GFX_ProfileSection("squeezed");
        RENDERER_DrawQuad(&texture.record, 0, 50, RENDER_SIZE, 60.0, 8.0, RENDER_END);
        const std::vector<GfxProfileSection> sections = GFX_ProfileCollect();
        GFX_ProfileEnable(false);
        ASSERT_EQ(sections.size(), 2u);
        EXPECT_EQ(sections[0].drawCalls, 2u);
        EXPECT_EQ(sections[0].anisotropicDraws, adapter.alikeAnisotropic)
            << adapter.adapter << ": pictures shrunk alike both ways";
        EXPECT_EQ(sections[1].anisotropicDraws, 1u)
            << adapter.adapter << ": a picture squeezed one way lost its anisotropic filtering";
    }
    GFX_SetAdapterDescription(own.c_str());
    vid_anisotropicfiltering.SetValue(saved);
    TEST_Renderer()->SetTextureFiltering();
}

TEST_F(ScreenQuads, AMaskStripLimitsTheQuad)
{
    RenderTarget target(32, 16);
    // The left half, as a strip of four screen vertices.
    const ScreenVertex mask[4] = {{-0.5f, -0.5f, 0, 1, 0, 0, 0},
                                  {15.5f, -0.5f, 0, 1, 0, 0, 0},
                                  {-0.5f, 15.5f, 0, 1, 0, 0, 0},
                                  {15.5f, 15.5f, 0, 1, 0, 0, 0}};
    RENDERER_DrawQuad(nullptr, 0, 0, RENDER_SIZE, 32.0, 16.0, RENDER_COLOR, 0.0, 1.0, 0.0, RENDER_MASK, mask,
                      RENDER_MASKCOUNT, 4, RENDER_END);
    ExpectRectangle(target, 0, 0, 16, 16, 0xFF00FF00u);
}

// A sheet of 16 x 16: 'A' a 4 x 8 block at (0, 0), 'b' a 4 x 4 block at
// (8, 0); line height 8.
struct TestFont {
    TestFont()
        : sheet(16, 16, Sheet())
    {
        font.reset(new Font{});
        font->texture = &sheet.record;
        font->scale = 1.0f;
        font->lineHeight = 8;
        font->spaceWidth = 3.0f;
        Glyph('A', 0, 0, 4, 8);
        Glyph('b', 8, 0, 4, 4);
    }
    static std::vector<uint32_t> Sheet()
    {
        std::vector<uint32_t> pixels(256, 0);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 4; x++)
                pixels[size_t(y * 16 + x)] = 0xFFFFFFFFu;
        for (int y = 0; y < 4; y++)
            for (int x = 8; x < 12; x++)
                pixels[size_t(y * 16 + x)] = 0xFFFFFFFFu;
        return pixels;
    }
    void Glyph(uint8_t c, uint32_t x, uint32_t y, uint32_t w, uint32_t h)
    {
        font->defined[c] = 1;
        font->glyphX[c] = x, font->glyphY[c] = y, font->glyphWidth[c] = w, font->glyphHeight[c] = h;
    }
    TestTexture sheet;
    std::unique_ptr<Font> font;
};

TEST_F(ScreenQuads, TextStandsOnTheBaselineWithKerningScaleAndColourCodes)
{
    ExactSampling exact;
    TestFont test;
    {
        RenderTarget target(32, 24);
        RENDERER_DrawText("Ab", 2, 3, RENDER_FONT, test.font.get(), RENDER_KERNINGMODE, 1, RENDER_END);
        const std::vector<uint32_t> pixels = target.Pixels();
        EXPECT_EQ(pixels[size_t(3 * 32 + 2)], 0xFFFFFFFFu);  // A's top-left
        EXPECT_EQ(pixels[size_t(10 * 32 + 5)], 0xFFFFFFFFu); // A's bottom-right
        EXPECT_EQ(pixels[size_t(6 * 32 + 6)], BLACK);        // above the short b
        EXPECT_EQ(pixels[size_t(7 * 32 + 6)], 0xFFFFFFFFu);  // b stands on the baseline
        EXPECT_EQ(pixels[size_t(10 * 32 + 9)], 0xFFFFFFFFu);
        EXPECT_EQ(pixels[size_t(10 * 32 + 10)], BLACK);
        EXPECT_EQ(pixels[size_t(11 * 32 + 5)], BLACK);
    }
    {
        // Kerning 1 pulls b one pixel left (mode 0); a space, bytes past 127
        // and undefined glyphs: space width, nothing, nothing.
        test.font->kerning['A']['b'] = 1.0f;
        RenderTarget target(32, 24);
        RENDERER_DrawText("Ab", 0, 0, RENDER_FONT, test.font.get(), RENDER_END);
        RENDERER_DrawText("A\xc8z b", 0, 12, RENDER_FONT, test.font.get(), RENDER_END);
        const std::vector<uint32_t> pixels = target.Pixels();
        EXPECT_EQ(pixels[size_t(7 * 32 + 3)], 0xFFFFFFFFu);
        EXPECT_EQ(pixels[size_t(7 * 32 + 6)], 0xFFFFFFFFu);
        EXPECT_EQ(pixels[size_t(7 * 32 + 7)], BLACK);
        EXPECT_EQ(pixels[size_t(19 * 32 + 3)], 0xFFFFFFFFu);
        EXPECT_EQ(pixels[size_t(19 * 32 + 6)], BLACK);
        EXPECT_EQ(pixels[size_t(19 * 32 + 7)], 0xFFFFFFFFu); // 4 + space 3
    }
    {
        // Colour codes switch to the code's colour keeping the call's alpha;
        // a mark before a character that is no code is a glyph (undefined
        // here, so skipped); scale 2 doubles glyphs and advances.
        {
            MountedGame colors(
                std::vector<ZipMember>{{"colorcodedef/c.txt", "{ char = r blendcolor = { 255, 0, 0 } }\n"}});
            COLORCODE_Construct();
        }
        test.font->kerning['A']['b'] = 0.0f;
        RenderTarget target(32, 24);
        RENDERER_DrawText("A\x1crb\x1c-A", 0, 0, RENDER_FONT, test.font.get(), RENDER_COLOR, 0.0, 1.0, 0.0,
                          RENDER_SCALE, 2.0, RENDER_ALPHABLEND, 0, RENDER_END);
        const std::vector<uint32_t> pixels = target.Pixels();
        EXPECT_EQ(pixels[size_t(15 * 32 + 0)], 0xFF00FF00u);
        EXPECT_EQ(pixels[size_t(15 * 32 + 8)], 0xFFFF0000u);
        EXPECT_EQ(pixels[size_t(7 * 32 + 8)], BLACK); // b is 8 high at scale 2
        EXPECT_EQ(pixels[size_t(15 * 32 + 16)], 0xFF00FF00u);
        RENDERER_DrawQuad(nullptr, 0, 0, RENDER_ALPHABLEND, 1, RENDER_END);
    }
}

// An outlined text over a white ground: every glyph has a black rim of the
// outline's width (times the scale) round it, drawn under all the glyphs,
// so a rim never covers the glyph beside it.
TEST_F(ScreenQuads, AnOutlineRimsEveryGlyphInDarkUnderTheGlyphs)
{
    ExactSampling exact;
    TestFont test;
    constexpr uint32_t WHITE = 0xFFFFFFFFu;
    const struct {
        double outline, scale;
        int rim; // in pixels
    } cases[] = {{1.0, 1.0, 1}, {1.0, 2.0, 2}, {0.0, 1.0, 0}};
    for (const auto& c : cases) {
        RenderTarget target(32, 32);
        RENDERER_DrawQuad(nullptr, 0, 0, RENDER_SIZE, 32.0, 32.0, RENDER_END);
        RENDERER_DrawText("Ab", 4, 4, RENDER_FONT, test.font.get(), RENDER_KERNINGMODE, 1, RENDER_SCALE, c.scale,
                          RENDER_OUTLINE, c.outline, RENDER_END);
        const std::vector<uint32_t> pixels = target.Pixels();
        const auto at = [&](int x, int y) { return pixels[size_t(y) * 32 + size_t(x)]; };
        const int k = int(c.scale);
        // "A" covers (4, 4)-(4 + 4k, 4 + 8k); "b" stands beside it on the
        // baseline, 4k by 4k.
        const int aRight = 4 + 4 * k, bottom = 4 + 8 * k, bRight = aRight + 4 * k, bTop = bottom - 4 * k;
        EXPECT_EQ(at(4, 4), WHITE) << c.scale;
        EXPECT_EQ(at(aRight - 1, bottom - 1), WHITE) << c.scale << ": b's rim is under A";
        EXPECT_EQ(at(aRight, bottom - 1), WHITE) << c.scale;
        EXPECT_EQ(at(bRight - 1, bTop), WHITE) << c.scale;
        for (int r = 1; r <= c.rim; r++) {
            EXPECT_EQ(at(4 - r, 8), BLACK) << c.scale << ": left of A, " << r;
            EXPECT_EQ(at(5, 4 - r), BLACK) << c.scale << ": above A, " << r;
            EXPECT_EQ(at(4 - r, 4 - r), BLACK) << c.scale << ": A's corner, " << r;
            EXPECT_EQ(at(bRight - 1 + r, bottom - 1), BLACK) << c.scale << ": right of b, " << r;
            EXPECT_EQ(at(bRight - 1, bTop - r), BLACK) << c.scale << ": above b, " << r;
        }
        EXPECT_EQ(at(3 - c.rim, 8), WHITE) << c.scale << ": the ground past the rim";
        EXPECT_EQ(at(bRight + c.rim, bottom - 1), WHITE) << c.scale;
    }
}

TEST_F(ScreenQuads, UnknownOptionsAreFatal)
{
    FatalErrorCatcher catcher;
    try {
        RENDERER_DrawQuad(nullptr, 0, 0, RENDER_FONT, nullptr, RENDER_END);
        ADD_FAILURE();
    } catch (const FatalErrorThrown& error) {
        EXPECT_STREQ(error.what(), "CD3DRenderer::DrawQuad: Unknown argument, 13!");
    }
    try {
        RENDERER_DrawQuad(nullptr, 0, 0, RENDER_OUTLINE, 1.0, RENDER_END);
        ADD_FAILURE();
    } catch (const FatalErrorThrown& error) {
        EXPECT_STREQ(error.what(), "CD3DRenderer::DrawQuad: Unknown argument, 21!");
    }
    try {
        RENDERER_DrawText("x", 0, 0, RENDER_MIRROR, RENDER_END);
        ADD_FAILURE();
    } catch (const FatalErrorThrown& error) {
        EXPECT_STREQ(error.what(), "CD3DRenderer::DrawTextA: Unknown argument, 20!");
    }
}

TEST_F(ScreenQuads, KerningIsMeasuredFromTheGlyphPixelsWithinTheTexture)
{
    // Glyph rows of 6 columns: 'A' inked in columns 0-3 (row 3 to column 4),
    // 'B' inked from column 2 (row 1 from column 1).
    std::vector<uint32_t> pixels(32 * 8, 0);
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < (y == 3 ? 5 : 4); x++)
            pixels[size_t(y * 32 + x)] = 0xFF000000u;
        for (int x = (y == 1 ? 1 : 2); x < 6; x++)
            pixels[size_t(y * 32 + 8 + x)] = 0xFF000000u;
    }
    TestTexture sheet(32, 8, pixels);
    Font font{};
    font.texture = &sheet.record;
    font.lineHeight = 4;
    font.baseKerning = 1;
    auto glyph = [&](uint8_t c, uint32_t x, uint32_t y, uint32_t w, uint32_t h, bool kern) {
        font.defined[c] = 1, font.kernFlag[c] = kern ? 1 : 0;
        font.glyphX[c] = x, font.glyphY[c] = y, font.glyphWidth[c] = w, font.glyphHeight[c] = h;
    };
    glyph('A', 0, 0, 6, 4, true);
    glyph('B', 8, 0, 6, 4, true);
    glyph('C', 8, 0, 6, 3, true);
    glyph('D', 8, 0, 6, 4, false);
    // Row 1: 2 + 1, row 3: 1 + 2; the smallest is 3, less the base 1.
    EXPECT_EQ(RENDERER_GetKerningAmount(&font, 'A', 'B'), 2);
    EXPECT_EQ(RENDERER_GetKerningAmount(&font, 'A', 'C'), 0); // heights differ
    EXPECT_EQ(RENDERER_GetKerningAmount(&font, 'A', 'D'), 0); // not kerned
    // Rectangles past the texture (from a mod's fontdef) are read only
    // inside it: columns outside count as empty, rows outside are skipped.
    glyph('E', 28, 6, 10, 4, true);
    glyph('F', 0xFFFFFFF0u, 0xFFFFFFF0u, 1000, 4, true);
    EXPECT_EQ(RENDERER_GetKerningAmount(&font, 'E', 'E'), 20 - 1);
    EXPECT_EQ(RENDERER_GetKerningAmount(&font, 'A', 'F'), 6 + 1000 - 1);
}

} // namespace

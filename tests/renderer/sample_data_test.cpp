// The graphics side of start-up on the built sample data: the precache, the
// main effect and the fonts load, and a console-like frame (the console
// background with lines of the default font over it) is drawn, written as a
// screenshot (tests/sample_2d.png in the build folder) and checked.
#include "core/cvars.h"
#include "tests/renderer/renderer_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(SampleData, StartUpGraphicsDrawTheConsoleBackgroundAndText)
{
    CD3DRenderer* renderer = TEST_Renderer();
    if (!renderer)
        TEST_SKIP_WITHOUT("OpenGL");
    TEST_LoadSampleGraphics();
    FONT_Construct();

    const TextureRecord* background = TEXTURE_FindTexture("console_background.png", TEXTURE_GENERAL);
    ASSERT_NE(background, nullptr);
    ASSERT_NE(FONT_GetDefaultFont(), nullptr);
    ASSERT_NE(FONT_GetDefaultFont()->texture, nullptr);
    for (int slot = 0; slot < FONT_NUM_SLOTS; slot++)
        EXPECT_NE(FONT_GetFont(slot), nullptr) << slot;
    ASSERT_NE(renderer->GetMainEffect(), nullptr);

    // The console open to half the screen, as its draw lays it out.
    const float width = float(RENDERER_GetDisplayWidth()), height = float(RENDERER_GetDisplayHeight());
    const float offset = height / 2.0f, line = float(FONT_GetDefaultFont()->lineHeight);
    RENDERER_SetGameFrameBrightness();
    RENDERER_DrawQuad(background, 0, offset - height, RENDER_SIZE, double(width), double(height), RENDER_END);
    RENDERER_DrawText("] map e1l1_", 2, offset - line - 2, RENDER_END);
    const char* const log[] = {"Initializing Direct3D renderer.", "New resolution: 1024x768.",
                               "Kerning: AV To Wa Yo -- digits 0123456789 stay even.",
                               "The quick brown fox jumps over the lazy dog."};
    for (int i = 0; i < 4; i++)
        RENDERER_DrawText(log[3 - i], 2, offset - 2 * line - 4 - float(i) * (line + 2), RENDER_END);
    RENDERER_DrawText("FPS: 60 (16 ms)", 0, height - line, RENDER_KERNINGMODE, 2, RENDER_END);
    const std::string shot = std::string(QUARN_TEST_BUILD_DIR) + "/tests/sample_2d.png";
    std::filesystem::remove(shot);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(std::string(QUARN_TEST_BUILD_DIR) + "/tests");
    renderer->ScreenShot("sample_2d.png");
    RENDERER_EndRendering();
    std::filesystem::current_path(before);

    uint32_t shotWidth, shotHeight;
    const std::vector<uint32_t> pixels = TEST_DecodeImage(TEST_ReadFile(shot), shotWidth, shotHeight);
    ASSERT_EQ(shotWidth, RENDERER_GetDisplayWidth());
    auto pixel = [&](uint32_t x, uint32_t y) { return pixels[size_t(y) * shotWidth + x]; };
    // The background's blue-grey over the console's half, the frame's clear
    // colour below it, white (smoothed) glyphs on the prompt's line.
    const uint32_t console = pixel(300, uint32_t(offset) / 3);
    EXPECT_GT(console & 0xFF, (console >> 16) & 0xFF) << std::hex << console;
    EXPECT_EQ(pixel(600, uint32_t(offset) + 100) & 0xFFFFFFu, 0x140000u);
    bool white = false;
    for (uint32_t x = 2; x < 120 && !white; x++)
        for (uint32_t y = uint32_t(offset - line); y < uint32_t(offset - 2) && !white; y++)
            white = (pixel(x, y) & 0xFF) > 220 && ((pixel(x, y) >> 8) & 0xFF) > 220 && ((pixel(x, y) >> 16) & 0xFF) > 220;
    EXPECT_TRUE(white);

    FONT_Destruct();
    TEST_UnloadSampleGraphics();
}

} // namespace

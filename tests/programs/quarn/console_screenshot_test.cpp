#include "tests/support/game_start.h"
#include "core/args.h"
#include "core/command.h"
#include "core/console.h"
#include "programs/quarn/main.h"
#include "platform/main_window.h"
#include "services/services.h"
#include "tests/support/test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

// The whole start-up on the built sample data, then the console opened by its
// key and a screenshot taken with the console command: the picture shows the
// console background over the top half, the console's text in the default
// font, and the frame-rate readout.
TEST(ConsoleOnScreen, OpenConsoleAppearsInTheScreenshot)
{
    const char* build = QUARN_BUILD_DIR;
    TempFolder home;
    GameStart start;
    start.title = false;
    const GameStarted started = TEST_StartGame(home.Path(), {"+vid_displayfps", "1"}, start);
    ASSERT_TRUE(started.windowClass);
    ASSERT_TRUE(started.services);
    ARGS_QueueCommands();

    auto pass = [] {
        MAIN_ProcessInput();
        MAIN_Tick();
        MAIN_Render();
    };
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.text[0] = '`';
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    for (int tick = 0; tick < 40; ++tick)
        pass();
    ASSERT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_OPEN));
    CONSOLE_Printf(0, "The console's own text");
    COMMAND_QueueCommands("vid_screenshot");
    pass();
    pass();

    const fs::path shot = home.Path() / "Quarn/screenshots/Quarn_screenshot_0000.png";
    uint32_t width, height;
    const std::vector<uint32_t> pixels = TEST_DecodeImage(TEST_ReadFile(shot), width, height);
    ASSERT_FALSE(pixels.empty()) << shot;
    const uint32_t clear = 0x140000;
    auto differs = [&](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, auto test) {
        int count = 0;
        for (uint32_t y = y0; y < y1; y++)
            for (uint32_t x = x0; x < x1; x++)
                count += test(pixels[size_t(y) * width + x] & 0xFFFFFF);
        return count;
    };
    // The background covers the top half and stops there.
    const int covered = differs(0, 0, width, height / 2 - 8, [&](uint32_t p) { return p != clear; });
    EXPECT_GT(covered, int(width * (height / 2 - 8)) * 9 / 10);
    EXPECT_EQ(differs(0, height / 2 + 8, width, height - 40, [&](uint32_t p) { return p != clear; }), 0);
    // Bright text: the console's lines just above its lower edge, and the
    // frame-rate readout at the bottom left.
    auto bright = [](uint32_t p) { return (p & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200; };
    EXPECT_GT(differs(0, height / 2 - 60, 400, height / 2, bright), 50);
    EXPECT_GT(differs(0, height - 24, 200, height, bright), 50);
    fs::copy_file(shot, fs::path(build) / "tests" / "console_screenshot.png", fs::copy_options::overwrite_existing);
}

// The game started windowed at 640 x 480 on SDL's offscreen screen, which
// lists 1024 x 768 alone: the window takes the size of the mode the renderer
// lays the picture out for, so the back buffer is the window's size and the
// crosshair sits in the middle of both.
#include "tests/journeys/harness/game_journey.h"
#include "tests/support/test_support.h"

#include "core/config_file.h"
#include "core/renderer.h"
#include "game/play/content_tables.h"
#include "platform/main_window.h"
#include "game/script/game_script.h"
#include "game/world/map.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

TEST(DisplayModeJourney, AnUnlistedWindowSizeShowsTheWholePicture)
{
    // The size is the player's setting, kept in the configuration file: the
    // window and the renderer are made before any "+" command runs.
    TempFolder home;
    char user[260];
    CONFIGFILE_GetUserName(user);
    home.Write("Quarn/Quarn-" + std::string(user) + ".ini",
               "[ConsoleVariables]\r\nvid_screenwidth=640\r\nvid_screenheight=480\r\n");
    GAMEJOURNEY_Start(home.Path(), {"+map", "E1L1"});
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("display-mode", game);
    GAMEJOURNEY_SetTicksPerPass(4);
    journey.WaitUntil("E1L1 runs with the player free", [] {
        return MAP_GetMapState() == MAPSTATE_RUNNING && GAMESCRIPT_GetFreezeAction() == 0;
    }, 20000);
    journey.SaveScreen("E1L1 at 640x480");

    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(WIN32_GetWindowHandle(), &windowWidth, &windowHeight);
    EXPECT_EQ(uint32_t(windowWidth), RENDERER_GetDisplayWidth());
    EXPECT_EQ(uint32_t(windowHeight), RENDERER_GetDisplayHeight());

    // The crosshair is what changes when it is taken away.
    JourneyImage with, without;
    ASSERT_TRUE(game.Screen(with));
    ASSERT_NE(CROSSHAIR_GetCrosshair(), nullptr);
    CROSSHAIR_SetCrosshair(nullptr);
    ASSERT_TRUE(game.Screen(without));
    CROSSHAIR_SetCrosshair("Cross 1");
    EXPECT_EQ(with.width, uint32_t(windowWidth));
    EXPECT_EQ(with.height, uint32_t(windowHeight));
    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.height, without.height);
    uint32_t left = with.width, top = with.height, right = 0, bottom = 0;
    for (uint32_t y = 0; y < with.height; ++y)
        for (uint32_t x = 0; x < with.width; ++x)
            if (with.pixels[size_t(y) * with.width + x] != without.pixels[size_t(y) * with.width + x]) {
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
    ASSERT_LT(left, right) << "no crosshair drawn";
    EXPECT_NEAR((left + right) / 2.0, with.width / 2.0, 1.0) << left << ".." << right;
    EXPECT_NEAR((top + bottom) / 2.0, with.height / 2.0, 1.0) << top << ".." << bottom;
    EXPECT_FALSE(journey.Failed()) << journey.FailedStep();
    GAMEJOURNEY_Stop();
}

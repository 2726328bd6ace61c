/*
 * Checks through a second X client that the X server's screen is 800 x 600, and syncs the game's
 * own X connection when its window runs on X11.
 */
#include "tests/journeys/display_mode/x_screen.h"

#include "platform/main_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <gtest/gtest.h>

void DISPLAYMODE_ExpectScreen(CXClient& x)
{
    ASSERT_TRUE(x.Usable()) << "no X server with XTest and XFixes (run under xvfb-run)";
    int screenWidth = 0, screenHeight = 0;
    x.ScreenSize(screenWidth, screenHeight);
    ASSERT_EQ(screenWidth, 800);
    ASSERT_EQ(screenHeight, 600);
}

void DISPLAYMODE_SyncGame()
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the caller's SDL version filled in before it answers.
    SDL_VERSION(&info.version);
    // Any other windowing subsystem skips the sync.
    if (SDL_GetWindowWMInfo(WIN32_GetWindowHandle(), &info) && info.subsystem == SDL_SYSWM_X11)
        CXClient::SyncOther(info.info.x11.display);
}

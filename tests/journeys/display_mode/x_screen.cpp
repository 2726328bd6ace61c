#include "tests/journeys/display_mode/x_screen.h"

#include <gtest/gtest.h>

void DISPLAYMODE_ExpectScreen(CXClient& x)
{
    ASSERT_TRUE(x.Usable()) << "no X server with XTest and XFixes (run under xvfb-run)";
    int screenWidth = 0, screenHeight = 0;
    x.ScreenSize(screenWidth, screenHeight);
    ASSERT_EQ(screenWidth, 800);
    ASSERT_EQ(screenHeight, 600);
}

// The game on an X server of 800 x 600 with no window manager (the journey
// runs under xvfb-run), driven through the X server's keyboard: started
// windowed by its configuration file and full screen by its command line,
// then through the Video menu to each mode it offers, windowed and full
// screen in turn. After each change the window the X server shows has the
// size and place the player chose, the frame drawn is the window's size,
// and the VIDEO title stands whole at the top of the window on the screen.
#include "tests/journeys/display_mode/x_screen.h"
#include "tests/journeys/harness/game_journey.h"
#include "tests/journeys/harness/game_steps.h"
#include "tests/support/test_support.h"

#include "core/config_file.h"
#include "core/cvars.h"
#include "core/renderer.h"

#include <SDL.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

CXClient* g_x;

// A key pressed on the keyboard the X server serves.
void PressOnX(int scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_DOWN:
        g_x->Tap(XK_Down);
        break;
    case SDL_SCANCODE_LEFT:
        g_x->Tap(XK_Left);
        break;
    case SDL_SCANCODE_RIGHT:
        g_x->Tap(XK_Right);
        break;
    case SDL_SCANCODE_RETURN:
        g_x->Tap(XK_Return);
        break;
    default:
        ADD_FAILURE() << "no X key for scancode " << scancode;
    }
}

// The game, whose screen is what the X server shows.
class CGameOnX : public CGameJourneyProgram {
public:
    bool Screen(JourneyImage& image) override { return g_x->Capture(image.width, image.height, image.pixels); }
};

struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
};

// A choice on the Video menu, and where the window must then stand on the
// 800 x 600 screen: full screen covers it, a window is centred on it.
struct VideoChoice {
    const char* name;
    bool fullscreen;
    uint32_t width, height;
    WindowPlace window;
};

const VideoChoice video_CHOICES[] = {
    {"windowed 800 x 450", false, 800, 450, {0, 75, 800, 450}},
    {"full screen 800 x 600 from windowed", true, 800, 600, {0, 0, 800, 600}},
    {"full screen 800 x 450 letterboxed", true, 800, 450, {0, 0, 800, 600}},
    {"windowed 800 x 600 from full screen", false, 800, 600, {0, 0, 800, 600}},
    {"windowed 800 x 450 from windowed 800 x 600", false, 800, 450, {0, 75, 800, 450}},
};

// The rows of the screen's picture, inside the window's middle quarter of
// its width, that hold the orange of the menu's title: a few such pixels in
// a row.
std::vector<int> TitleRows(const JourneyImage& screen, const WindowPlace& window)
{
    std::vector<int> rows;
    for (int y = window.y; y < window.y + window.height && y < int(screen.height); ++y) {
        int orange = 0;
        for (int x = window.x + window.width * 3 / 8; x < window.x + window.width * 5 / 8; ++x) {
            const uint32_t pixel = screen.pixels[size_t(y) * screen.width + size_t(x)];
            const int red = int(pixel >> 16 & 0xFF), green = int(pixel >> 8 & 0xFF), blue = int(pixel & 0xFF);
            orange += red >= 160 && green >= 60 && red - green >= 50 && blue <= 110;
        }
        if (orange >= 3)
            rows.push_back(y);
    }
    return rows;
}

// The window the X server shows has the place, the frame is its size, and
// (on the Video menu) the title stands whole in the window's top third.
void ExpectWholePicture(CJourney& journey, const char* moment, const WindowPlace& expected, bool videoMenu)
{
    journey.Step((std::string("the whole picture shows ") + moment).c_str(), [&] {
        const unsigned long window = g_x->TopLevelTitled("Quarn");
        ASSERT_NE(window, 0u) << "no window titled Quarn on the screen";
        WindowPlace shown;
        ASSERT_TRUE(g_x->Place(window, shown.x, shown.y, shown.width, shown.height));
        EXPECT_EQ(shown.x, expected.x);
        EXPECT_EQ(shown.y, expected.y);
        EXPECT_EQ(shown.width, expected.width);
        EXPECT_EQ(shown.height, expected.height);
        JourneyImage frame;
        ASSERT_TRUE(GAMEJOURNEY_DrawFrame(frame, false, true));
        EXPECT_EQ(int(frame.width), shown.width) << "the frame drawn is not the window's size";
        EXPECT_EQ(int(frame.height), shown.height) << "the frame drawn is not the window's size";
        journey.Pump(2);
        const std::filesystem::path picture = journey.SaveScreen(moment);
        if (!videoMenu)
            return;
        JourneyImage screen;
        ASSERT_TRUE(g_x->Capture(screen.width, screen.height, screen.pixels));
        const std::vector<int> rows = TitleRows(screen, shown);
        ASSERT_FALSE(rows.empty()) << "no VIDEO title in the window: " << picture;
        EXPECT_GT(rows.front(), shown.y) << "the title is cut at the window's top: " << picture;
        EXPECT_LT(rows.back(), shown.y + shown.height / 3) << picture;
    });
}

// Down on the X server's keyboard until the row of that label is selected.
void DownToRow(CJourney& journey, const char* label)
{
    for (int i = 0; i < 8 && SelectedLabel() != label; ++i) {
        PressOnX(SDL_SCANCODE_DOWN);
        journey.Pump(4);
    }
    ASSERT_EQ(SelectedLabel(), label) << "no row " << label;
}

// On the menu, once it is open, down to the row, then Enter.
void ChooseOnX(CJourney& journey, const char* menu, const char* label)
{
    WaitForMenu(journey, menu);
    journey.Step((std::string("choose ") + label + " on the " + menu).c_str(), [&] {
        DownToRow(journey, label);
        PressOnX(SDL_SCANCODE_RETURN);
    });
}

// Down to the row, then Left or Right until it reads what is wanted.
void SetRow(CJourney& journey, const char* label, const std::function<int()>& stepsToWanted)
{
    journey.Step((std::string("set ") + label).c_str(), [&] {
        ASSERT_NO_FATAL_FAILURE(DownToRow(journey, label));
        for (int i = 0; i < 8 && stepsToWanted() != 0; ++i) {
            PressOnX(stepsToWanted() > 0 ? SDL_SCANCODE_RIGHT : SDL_SCANCODE_LEFT);
            journey.Pump(4);
        }
        ASSERT_EQ(stepsToWanted(), 0) << "the row does not reach the value";
    });
}

} // namespace

TEST(DisplayModeJourney, EveryVideoModeChangeShowsTheWholeMenu)
{
    CXClient x;
    DISPLAYMODE_ExpectScreen(x);
    if (testing::Test::HasFatalFailure())
        return;
    g_x = &x;

    // Windowed at 800 x 450 by the configuration file, full screen by the
    // command line, which runs once the window is up.
    TempFolder home;
    char user[260];
    CONFIGFILE_GetUserName(user);
    home.Write("Quarn/Quarn-" + std::string(user) + ".ini",
               "[ConsoleVariables]\r\nvid_fullscreen=0\r\nvid_screenwidth=800\r\nvid_screenheight=450\r\n");
    GAMEJOURNEY_Start(home.Path(), {"+vid_fullscreen", "1"}, TEST_GAME_SOUND_RATE, true);
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameOnX game;
    CJourney journey("display-mode-on-x", game);
    journey.WaitUntil("the title screen shows", [] { return TITLE_GetState() == TITLESTATE_TITLE; }, 3000);
    GAMEJOURNEY_SetTicksPerPass(4);
    journey.Step("press Enter at the title", [] { PressOnX(SDL_SCANCODE_RETURN); });
    WaitForMenu(journey, "Main menu");
    ExpectWholePicture(journey, "full screen from the command line", WindowPlace{0, 0, 800, 600}, false);
    ChooseOnX(journey, "Main menu", "menuitem_settings");
    ChooseOnX(journey, "Settings menu", "Video Settings");
    WaitForMenu(journey, "Video menu");
    ExpectWholePicture(journey, "the video menu in full screen from the command line", WindowPlace{0, 0, 800, 600},
                       true);

    for (const VideoChoice& choice : video_CHOICES) {
        SetRow(journey, "Fullscreen", [&] { return choice.fullscreen == menu_displayfullscreen.GetValue() ? 0 : 1; });
        SetRow(journey, "Video Mode", [&] {
            const int32_t shown = menu_displayvideomode.GetValue();
            for (uint32_t index = 0; index < RENDERER_GetNumDisplayModes(); ++index) {
                const DisplayMode mode = RENDERER_GetDisplayMode(index);
                if (mode.width == choice.width && mode.height == choice.height)
                    return int(index) - shown;
            }
            ADD_FAILURE() << "the screen offers no mode " << choice.width << " x " << choice.height;
            return 0;
        });
        ChooseOnX(journey, "Video menu", "Apply");
        WaitForMenu(journey, "Video menu");
        journey.Pump(8);
        ExpectWholePicture(journey, choice.name, choice.window, true);
    }
    EXPECT_FALSE(journey.Failed()) << journey.FailedStep();
    GAMEJOURNEY_Stop();
}

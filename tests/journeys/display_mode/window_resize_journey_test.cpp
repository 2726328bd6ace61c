// The game windowed at 800 x 600 on an X server of 800 x 600, its window then
// resized from outside: by another X client as a person's tools do
// (xdotool windowsize), without a window manager and with one (openbox,
// which also resizes it as a pager asks). Judged by what the X server shows
// in the window: the whole main menu, down to QUIT GAME, shrunk or
// stretched to the window; the pointer on a row of that picture choosing
// that row, and a click on CREDITS starting the credits.
#include "tests/journeys/display_mode/x_screen.h"
#include "tests/journeys/harness/game_journey.h"
#include "tests/journeys/harness/game_picture.h"
#include "tests/journeys/harness/game_steps.h"
#include "tests/support/test_support.h"

#include "core/config_file.h"
#include "core/cvars.h"
#include "platform/main_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

CXClient* g_x;

// The picture the game lays out: the mode it starts windowed in.
constexpr int resize_PICTURE_WIDTH = 800, resize_PICTURE_HEIGHT = 600;

struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
};

unsigned long GameWindow()
{
    return g_x->WindowTitled("Quarn");
}

// Where the X server shows the game window's inside.
WindowPlace Shown()
{
    WindowPlace place;
    const unsigned long window = GameWindow();
    if (!window || !g_x->Place(window, place.x, place.y, place.width, place.height))
        return {};
    return place;
}

// Waits until the X server has drawn what the game sent it.
void SyncGame()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(WIN32_GetWindowHandle(), &info) && info.subsystem == SDL_SYSWM_X11)
        CXClient::SyncOther(info.info.x11.display);
}

// What the X server shows inside the game window: the part of it on the
// screen.
bool CaptureWindow(JourneyImage& image)
{
    const WindowPlace place = Shown();
    if (place.width <= 0)
        return false;
    SyncGame();
    JourneyImage screen;
    if (!g_x->Capture(screen.width, screen.height, screen.pixels))
        return false;
    const int left = std::max(place.x, 0), top = std::max(place.y, 0);
    const int right = std::min(place.x + place.width, int(screen.width));
    const int bottom = std::min(place.y + place.height, int(screen.height));
    if (right <= left || bottom <= top)
        return false;
    image.width = uint32_t(right - left), image.height = uint32_t(bottom - top);
    image.pixels.resize(size_t(image.width) * image.height);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            image.pixels[size_t(y - top) * image.width + size_t(x - left)] =
                screen.pixels[size_t(y) * screen.width + size_t(x)];
    return true;
}

// The game; its screen is the inside of its window as the X server shows it,
// with the frame drawn anew (no tick runs), so that what the frame draws can
// be looked at too.
class CGameWindowOnX : public CGameJourneyProgram {
public:
    bool Screen(JourneyImage& image) override { return CGameJourneyProgram::Screen(image) && CaptureWindow(image); }
};

// A row of the main menu where the pointer chooses it, in the picture's
// pixels: from top to bottom at the column x.
struct RowBand {
    int x = 0, top = -1, bottom = -1;
    int Middle() const { return (top + bottom) / 2; }
};
using MenuRows = std::map<std::string, RowBand>;

// A point of the picture, where the window shows it on the screen.
void PointAt(const WindowPlace& window, int pictureX, int pictureY)
{
    g_x->MoveTo(window.x + (2 * pictureX + 1) * window.width / (2 * resize_PICTURE_WIDTH),
                window.y + (2 * pictureY + 1) * window.height / (2 * resize_PICTURE_HEIGHT));
}

// The main menu's rows as the pointer finds them, moved down and then up a
// column of the window while it shows the picture at its own size: a row
// is chosen where the pointer comes onto it, and stays chosen off it. Each
// way starts from a row in the middle, so that the first row met is a new
// choice too.
MenuRows RowsUnderPointer(CJourney& journey, const WindowPlace& window)
{
    MenuRows rows;
    journey.Step("find the main menu's rows with the pointer", [&] {
        // What the pointer chooses needs no frame drawn.
        GAMEJOURNEY_DrawFrames(false);
        int screenWidth = 0, screenHeight = 0;
        g_x->ScreenSize(screenWidth, screenHeight);
        const int x = resize_PICTURE_WIDTH / 8, height = std::min(window.height, screenHeight - window.y);
        for (const int direction : {+1, -1}) {
            g_x->MoveTo(window.x + x, window.y + height / 2);
            journey.Pump(1);
            std::string chosen = SelectedLabel();
            for (int step = 0; step < height / 3; ++step) {
                const int y = direction > 0 ? step * 3 : height - 1 - step * 3;
                g_x->MoveTo(window.x + x, window.y + y);
                journey.Pump(1);
                if (SelectedLabel() == chosen)
                    continue;
                chosen = SelectedLabel();
                RowBand& row = rows[chosen];
                row.x = x;
                (direction > 0 ? row.top : row.bottom) = y;
            }
        }
        GAMEJOURNEY_DrawFrames(true);
        for (const char* label : {"menuitem_newgame", "menuitem_settings", "menuitem_credits", "menuitem_quitgame"})
            ASSERT_TRUE(rows.count(label) && rows[label].top >= 0 && rows[label].bottom >= 0)
                << "the pointer finds no row " << label;
    });
    return rows;
}

// Resized from outside, and seen so by the X server and the game.
void ResizeTo(CJourney& journey, int width, int height, bool throughWindowManager)
{
    const std::string step = "resize the window to " + std::to_string(width) + " x " + std::to_string(height) +
                             (throughWindowManager ? " through the window manager" : "");
    journey.Step(step.c_str(), [&] {
        if (throughWindowManager)
            g_x->AskWindowManagerToResize(GameWindow(), width, height);
        else
            g_x->Resize(GameWindow(), width, height);
    });
    journey.WaitUntil("the window has the size", [&] {
        const WindowPlace shown = Shown();
        int gameWidth = 0, gameHeight = 0;
        SDL_GetWindowSize(WIN32_GetWindowHandle(), &gameWidth, &gameHeight);
        return shown.width == width && shown.height == height && gameWidth == width && gameHeight == height;
    }, 200);
    journey.Pump(2);
}

// The colour of a picture's rectangle, as its mean of each channel.
struct Mean {
    double red = 0, green = 0, blue = 0;
};
Mean MeanOf(const JourneyImage& image, int left, int top, int right, int bottom)
{
    Mean mean;
    const double count = double(right - left) * double(bottom - top);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t pixel = image.pixels[size_t(y) * image.width + size_t(x)];
            mean.red += double(pixel >> 16 & 0xFF) / count;
            mean.green += double(pixel >> 8 & 0xFF) / count;
            mean.blue += double(pixel & 0xFF) / count;
        }
    return mean;
}

// The image's top left part as large as the other image, where that is
// smaller.
JourneyImage TopLeft(const JourneyImage& image, const JourneyImage& other)
{
    JourneyImage part;
    part.width = std::min(image.width, other.width), part.height = std::min(image.height, other.height);
    for (uint32_t y = 0; y < part.height; ++y)
        part.pixels.insert(part.pixels.end(), image.pixels.begin() + ptrdiff_t(y * image.width),
                           image.pixels.begin() + ptrdiff_t(y * image.width + part.width));
    return part;
}

// The window shows the whole picture shrunk or stretched to its size: each
// of a grid of patches of the picture seen at its own size has the colour
// of the window's patch that shows it (the part on the screen). Patches
// that differ are named by the menu rows on their line.
void ExpectWholePicture(const JourneyImage& picture, const JourneyImage& seen, const WindowPlace& window,
                        const MenuRows& rows, const std::string& picturePath)
{
    constexpr int columns = 20, lines = 20;
    constexpr double faint = 6.0; // of 255, in the mean of a channel
    const int visibleLeft = std::max(window.x, 0) - window.x, visibleTop = std::max(window.y, 0) - window.y;
    int compared = 0, differing = 0;
    double worst = 0;
    std::string worstAt, rowsCut;
    for (int line = 0; line < lines; ++line)
        for (int column = 0; column < columns; ++column) {
            const int left = column * window.width / columns, right = (column + 1) * window.width / columns;
            const int top = line * window.height / lines, bottom = (line + 1) * window.height / lines;
            if (left < visibleLeft || top < visibleTop || right - visibleLeft > int(seen.width) ||
                bottom - visibleTop > int(seen.height))
                continue;
            const int pictureLeft = column * resize_PICTURE_WIDTH / columns;
            const int pictureRight = (column + 1) * resize_PICTURE_WIDTH / columns;
            const int pictureTop = line * resize_PICTURE_HEIGHT / lines;
            const int pictureBottom = (line + 1) * resize_PICTURE_HEIGHT / lines;
            if (pictureBottom > int(picture.height))
                continue;
            const Mean want = MeanOf(picture, pictureLeft, pictureTop, pictureRight, pictureBottom);
            const Mean got = MeanOf(seen, left - visibleLeft, top - visibleTop, right - visibleLeft,
                                    bottom - visibleTop);
            const double difference = std::max({std::abs(want.red - got.red), std::abs(want.green - got.green),
                                                std::abs(want.blue - got.blue)});
            ++compared;
            if (difference > worst) {
                worst = difference;
                worstAt = std::to_string(pictureLeft) + ", " + std::to_string(pictureTop);
            }
            if (difference <= faint)
                continue;
            ++differing;
            for (const auto& [label, band] : rows)
                if (band.top < pictureBottom && pictureTop <= band.bottom &&
                    rowsCut.find(label) == std::string::npos)
                    rowsCut += " " + label;
        }
    EXPECT_EQ(differing, 0) << differing << " of " << compared << " patches of the picture are not where the window "
                            << "shows them, the worst (at " << worstAt << " of the picture) by " << worst
                            << "; the menu rows on their lines:" << rowsCut << "; in " << picturePath;
    EXPECT_GT(compared, columns * lines / 2) << "the window shows too little of itself on the screen";
    // At the picture's own size, pixel for pixel, as far as both are on the
    // screen.
    if (window.width == resize_PICTURE_WIDTH && window.height == resize_PICTURE_HEIGHT && window.x >= 0 &&
        window.y >= 0) {
        JourneyImage difference;
        EXPECT_LT(GAMEPICTURE_DifferentShare(TopLeft(picture, seen), TopLeft(seen, picture), difference), 0.002)
            << "the window at the picture's size does not show it as it is: " << picturePath;
    }
}

// The pointer on the row where the window shows it chooses it.
void ExpectPointerChooses(CJourney& journey, const WindowPlace& window, const MenuRows& rows, const char* label)
{
    journey.Step((std::string("point at ") + label).c_str(), [&] {
        const RowBand& band = rows.at(label);
        PointAt(window, band.x, band.Middle());
        journey.Pump(2);
        EXPECT_EQ(SelectedLabel(), label) << "the pointer on the row in the window chooses another";
    });
}

// The main menu seen in the window at its size, settled at the phase of its
// animation the picture was taken at: the whole of it, and the pointer
// choosing the rows where they are shown.
void LookAtMenu(CJourney& journey, const char* moment, const JourneyImage& picture, const MenuRows& rows,
                uint32_t& phase)
{
    const WindowPlace window = Shown();
    const std::string seenAt = "at " + std::to_string(window.width) + "x" + std::to_string(window.height) + " " +
                               moment;
    ExpectPointerChooses(journey, window, rows, "menuitem_quitgame");
    ExpectPointerChooses(journey, window, rows, "menuitem_settings");
    const JourneyImage seen = GAMEPICTURE_SettledMainMenu(journey, seenAt.c_str(), phase);
    journey.Step(("the whole main menu shows " + seenAt).c_str(), [&] {
        // Where GAMEPICTURE_SettledMainMenu saved it.
        const std::filesystem::path saved =
            JOURNEY_Folder() / (JOURNEY_FileName(journey.Name()) + "-" + JOURNEY_FileName("main menu " + seenAt) + ".png");
        ExpectWholePicture(picture, seen, window, rows, saved.string());
    });
}

// Alt+Enter on the X server's keyboard, and the window as the game's mode
// wants it: covering the screen, or windowed at the picture's size.
void ToggleFullScreen(CJourney& journey, bool fullscreen)
{
    journey.Step(fullscreen ? "Alt+Enter to full screen" : "Alt+Enter back to a window", [] {
        g_x->Key(XK_Alt_L, true);
        g_x->Tap(XK_Return);
        g_x->Key(XK_Alt_L, false);
    });
    journey.WaitUntil(fullscreen ? "the window covers the screen" : "the window has the picture's size", [&] {
        const WindowPlace shown = Shown();
        return vid_fullscreen.GetValue() == fullscreen && shown.width == resize_PICTURE_WIDTH &&
               shown.height == resize_PICTURE_HEIGHT && (!fullscreen || (shown.x == 0 && shown.y == 0));
    }, 200);
    // The Enter reaches the menu as well and opens the row chosen
    // (SETTINGS); Escape comes back from it.
    journey.Pump(4);
    if (MENU_GetTopMenu() && std::string(MENU_GetTopMenu()->GetName()) != "Main menu") {
        WaitForMenu(journey, MENU_GetTopMenu()->GetName());
        journey.Step("Escape back to the main menu", [] { g_x->Tap(XK_Escape); });
    }
    WaitForMenu(journey, "Main menu");
}

void RunResizeJourney(bool withWindowManager)
{
    CXClient x;
    DISPLAYMODE_ExpectScreen(x);
    if (testing::Test::HasFatalFailure())
        return;
    g_x = &x;
    CXWindowManager manager(x, withWindowManager ? "openbox" : nullptr);
    if (withWindowManager) {
        ASSERT_TRUE(manager.Runs()) << "openbox does not start (scripts/install-deps.sh installs it)";
    }

    TempFolder home;
    char user[260];
    CONFIGFILE_GetUserName(user);
    home.Write("Quarn/Quarn-" + std::string(user) + ".ini",
               "[ConsoleVariables]\r\nvid_fullscreen=0\r\nvid_screenwidth=800\r\nvid_screenheight=600\r\n");
    GAMEJOURNEY_Start(home.Path(), {}, TEST_GAME_SOUND_RATE, true);
    if (testing::Test::HasFatalFailure() || testing::Test::IsSkipped())
        return;
    CGameWindowOnX game;
    CJourney journey(withWindowManager ? "window-resize-openbox" : "window-resize", game);
    journey.WaitUntil("the title screen shows", [] { return TITLE_GetState() == TITLESTATE_TITLE; }, 3000);
    GAMEJOURNEY_SetTicksPerPass(4);
    journey.Step("press Enter at the title", [] { g_x->Tap(XK_Return); });
    WaitForMenu(journey, "Main menu");

    // The window at the picture's size shows it as it is: the picture the
    // resized windows are held against.
    const WindowPlace start = Shown();
    journey.Step("the window shows the picture at its own size", [&] {
        if (withWindowManager) {
            ASSERT_EQ(g_x->TopLevelTitled("Quarn"), 0u) << "openbox has not put the window in a frame of its own";
        }
        ASSERT_EQ(start.width, resize_PICTURE_WIDTH);
        ASSERT_EQ(start.height, resize_PICTURE_HEIGHT);
        ASSERT_GE(start.x, 0);
        ASSERT_GE(start.y, 0);
    });
    const MenuRows rows = RowsUnderPointer(journey, start);
    uint32_t phase = GAMEPICTURE_ANY_PHASE;
    ExpectPointerChooses(journey, start, rows, "menuitem_settings");
    const JourneyImage picture = GAMEPICTURE_SettledMainMenu(journey, "at 800x600", phase);

    ResizeTo(journey, 780, 560, withWindowManager);
    LookAtMenu(journey, "resized", picture, rows, phase);
    if (!withWindowManager) {
        // Larger than the picture: stretched, and partly past the screen.
        ResizeTo(journey, 1000, 750, false);
        LookAtMenu(journey, "resized", picture, rows, phase);
    }
    // Back at the picture's size: shown as it is again.
    ResizeTo(journey, 800, 600, withWindowManager);
    LookAtMenu(journey, "resized back", picture, rows, phase);
    ResizeTo(journey, 640, 360, false);
    LookAtMenu(journey, "resized", picture, rows, phase);
    // Full screen shows the picture as it is, and a window again has the
    // picture's size.
    ToggleFullScreen(journey, true);
    LookAtMenu(journey, "full screen", picture, rows, phase);
    ToggleFullScreen(journey, false);
    LookAtMenu(journey, "windowed again", picture, rows, phase);

    ResizeTo(journey, 640, 360, false);
    journey.Step("click CREDITS where the window shows it", [&] {
        const WindowPlace window = Shown();
        const RowBand& band = rows.at("menuitem_credits");
        PointAt(window, band.x, band.Middle());
        journey.Pump(2);
        g_x->Button(1, true);
        journey.Pump(1);
        g_x->Button(1, false);
    });
    journey.WaitUntil("the credits roll", [] { return CREDITS_IsActive(); }, 200);
    journey.Pump(15);
    journey.SaveScreen("credits at 640x360");
    EXPECT_FALSE(journey.Failed()) << journey.FailedStep();
    GAMEJOURNEY_Stop();
}

} // namespace

TEST(WindowResizeJourney, AResizedWindowShowsTheWholeMenu)
{
    RunResizeJourney(false);
}

TEST(WindowResizeJourney, AWindowResizedByTheWindowManagerShowsTheWholeMenu)
{
    RunResizeJourney(true);
}

// The game windowed at 800 x 600 on an X server of 800 x 600, its window then
// resized from outside: by another X client as a person's tools do
// (xdotool windowsize), without a window manager and with one (openbox,
// which also resizes it as a pager asks). Judged by what the X server shows
// in the window: the whole main menu, down to QUIT GAME, shrunk or
// stretched to the window; the pointer on a row of that picture choosing
// that row, and a click on CREDITS starting the credits. Then what a player
// does in a resized window: another video mode applied with the mouse (the
// window takes the mode's size), full screen (letterboxed) and back, a
// setting that resets the device; with openbox, the window maximised (the
// menu stretched over it; a mode applied in it gives the window the mode's
// size); without it, the question on leaving the main menu, the title's
// click, the gallery, and on E1L1 the pause menu, the turn a move of the
// mouse gives (as at the picture's own size) and the screenshot key (the
// whole picture, at the mode's size).
#include "tests/journeys/display_mode/x_screen.h"
#include "tests/journeys/harness/game_journey.h"
#include "tests/journeys/harness/game_picture.h"
#include "tests/journeys/harness/game_steps.h"
#include "tests/support/test_support.h"

#include "core/config_file.h"
#include "core/console.h"
#include "core/cvars.h"
#include "core/renderer.h"
#include "game/frontend/screen_flash.h"
#include "platform/main_window.h"

#include <SDL.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

CXClient* g_x;

// The picture the game lays out: the mode it starts windowed in, and the
// mode the player chose since.
constexpr int resize_PICTURE_WIDTH = 800, resize_PICTURE_HEIGHT = 600;
struct PictureSize {
    int width = resize_PICTURE_WIDTH, height = resize_PICTURE_HEIGHT;
};
PictureSize g_picture;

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

// What the screen shows at a place, as far as it is on the screen.
bool CaptureArea(const WindowPlace& place, JourneyImage& image)
{
    DISPLAYMODE_SyncGame();
    JourneyImage screen;
    if (!g_x->Capture(screen.width, screen.height, screen.pixels))
        return false;
    const int left = std::max(place.x, 0), top = std::max(place.y, 0);
    const int right = std::min(place.x + place.width, int(screen.width));
    const int bottom = std::min(place.y + place.height, int(screen.height));
    if (right <= left || bottom <= top)
        return false;
    image.width = uint32_t(right - left), image.height = uint32_t(bottom - top);
    image.pixels.clear();
    for (int y = top; y < bottom; ++y)
        image.pixels.insert(image.pixels.end(), screen.pixels.begin() + ptrdiff_t(y * int(screen.width) + left),
                            screen.pixels.begin() + ptrdiff_t(y * int(screen.width) + right));
    return true;
}

// What the X server shows inside the game window: the part of it on the
// screen.
bool CaptureWindow(JourneyImage& image)
{
    const WindowPlace place = Shown();
    return place.width > 0 && CaptureArea(place, image);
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
    g_x->MoveTo(window.x + (2 * pictureX + 1) * window.width / (2 * g_picture.width),
                window.y + (2 * pictureY + 1) * window.height / (2 * g_picture.height));
}

// The open menu's rows as the pointer finds them, moved down and then up
// the column x of the window while it shows the picture at its own size: a
// row is chosen where the pointer comes onto it, and stays chosen off it.
// Each way starts from a row in the middle, so that the first row met is a
// new choice too. The rows named must be among them.
MenuRows RowsUnderPointer(CJourney& journey, const WindowPlace& window, int x,
                          const std::vector<const char*>& named,
                          const std::function<void(int direction)>& beforeEachWay = nullptr)
{
    MenuRows rows;
    journey.Step("find the menu's rows with the pointer", [&] {
        // What the pointer chooses needs no frame drawn.
        GAMEJOURNEY_DrawFrames(false);
        int screenWidth = 0, screenHeight = 0;
        g_x->ScreenSize(screenWidth, screenHeight);
        const int height = std::min(window.height, screenHeight - window.y);
        for (const int direction : {+1, -1}) {
            // Without the keyboard's help, from the middle; with it, from
            // the end the way starts at.
            const int startY = !beforeEachWay ? height / 2 : direction > 0 ? 0 : height - 1;
            g_x->MoveTo(window.x + x, window.y + startY);
            journey.Pump(1);
            if (beforeEachWay)
                beforeEachWay(direction);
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
        for (const char* label : named)
            ASSERT_TRUE(rows.count(label) && rows[label].top >= 0 && rows[label].bottom >= 0)
                << "the pointer finds no row " << label << "; it finds" << [&] {
                       std::string found;
                       for (const auto& [name, band] : rows)
                           found += " \"" + name + "\" (" + std::to_string(band.top) + " to " +
                                    std::to_string(band.bottom) + ")";
                       return found;
                   }();
    });
    return rows;
}

MenuRows MainMenuRows(CJourney& journey, const WindowPlace& window)
{
    return RowsUnderPointer(journey, window, resize_PICTURE_WIDTH / 8,
                            {"menuitem_newgame", "menuitem_settings", "menuitem_credits", "menuitem_quitgame"});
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
                        const MenuRows& rows, const std::string& picturePath, int comparedColumns = 20)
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
            const int pictureLeft = column * g_picture.width / columns;
            const int pictureRight = (column + 1) * g_picture.width / columns;
            const int pictureTop = line * g_picture.height / lines;
            const int pictureBottom = (line + 1) * g_picture.height / lines;
            if (pictureBottom > int(picture.height) || column >= comparedColumns)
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
    EXPECT_GT(compared, comparedColumns * lines / 2) << "the window shows too little of itself on the screen";
    // At the picture's own size, pixel for pixel, as far as both are on the
    // screen.
    if (window.width == g_picture.width && window.height == g_picture.height && window.x >= 0 &&
        window.y >= 0 && comparedColumns == columns) {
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

// ---------------------------------------------------------------- what a player does in a resized window

// A key on the X server's keyboard, and the turns the game takes to see it.
void TapOnX(CJourney& journey, unsigned long keysym)
{
    g_x->Tap(keysym);
    journey.Pump(4);
}

// Down on the X server's keyboard until the row of that label is selected.
void DownToRow(CJourney& journey, const char* label)
{
    for (int i = 0; i < 10 && SelectedLabel() != label; ++i)
        TapOnX(journey, XK_Down);
    ASSERT_EQ(SelectedLabel(), label) << "no row " << label;
}

// On the menu, once it is open, down to the row, then Enter.
void ChooseOnX(CJourney& journey, const char* menu, const char* label)
{
    WaitForMenu(journey, menu);
    journey.Step((std::string("choose ") + label + " on the " + menu).c_str(), [&] {
        ASSERT_NO_FATAL_FAILURE(DownToRow(journey, label));
        g_x->Tap(XK_Return);
    });
}

// The Video menu's Video Mode row stepped with Left and Right until it reads
// the mode.
void SetVideoModeRow(CJourney& journey, int width, int height)
{
    const std::string wanted = std::to_string(width) + "x" + std::to_string(height);
    journey.Step(("set the Video Mode row to " + wanted).c_str(), [&] {
        ASSERT_NO_FATAL_FAILURE(DownToRow(journey, "Video Mode"));
        const auto steps = [&] {
            const int32_t shown = menu_displayvideomode.GetValue();
            for (uint32_t index = 0; index < RENDERER_GetNumDisplayModes(); ++index) {
                const DisplayMode mode = RENDERER_GetDisplayMode(index);
                if (int(mode.width) == width && int(mode.height) == height)
                    return int(index) - shown;
            }
            ADD_FAILURE() << "the screen offers no mode " << wanted;
            return 0;
        };
        for (int i = 0; i < 8 && steps() != 0; ++i)
            TapOnX(journey, steps() > 0 ? XK_Right : XK_Left);
        ASSERT_EQ(steps(), 0) << "the row does not reach " << wanted;
    });
}

// For a menu whose rows lie together off the window's middle: each way of
// the pointer starts with the selection a row away from the end where it
// starts (the first row going down, the last going up, is where the other
// way left it), so that the first row met is a new choice.
std::function<void(int)> OffTheEndChosen(CJourney& journey)
{
    return [&journey](int direction) { TapOnX(journey, direction > 0 ? XK_Down : XK_Up); };
}

// A left click where the window shows that point of the picture.
void ClickAt(CJourney& journey, const WindowPlace& window, int pictureX, int pictureY)
{
    PointAt(window, pictureX, pictureY);
    journey.Pump(2);
    g_x->Button(1, true);
    journey.Pump(1);
    g_x->Button(1, false);
    journey.Pump(2);
}

// A left click on the row where the window shows it.
void ClickRow(CJourney& journey, const WindowPlace& window, const MenuRows& rows, const char* label)
{
    journey.Step((std::string("click ") + label + " where the window shows it").c_str(), [&] {
        const RowBand& band = rows.at(label);
        ClickAt(journey, window, band.x, band.Middle());
    });
}

// Where the screen shows the picture: the window's inside; in full screen,
// the band between the letterbox bars of a picture less high than the screen.
WindowPlace PictureShown()
{
    WindowPlace place = Shown();
    if (vid_fullscreen.GetValue() && place.height > g_picture.height) {
        place.y += (place.height - g_picture.height) / 2;
        place.height = g_picture.height;
    }
    return place;
}

// The open menu settled, its highlight steady and no flash over it, at that
// tick of the menus' round of animation (GAMEPICTURE_ANY_PHASE: the tick
// it settles at, kept in phase): what the screen shows of the picture,
// saved as <journey>-<moment>.png.
JourneyImage SettledMenu(CJourney& journey, const std::string& moment, uint32_t& phase,
                         std::filesystem::path& saved)
{
    journey.WaitUntil(("the menu settles " + moment).c_str(), [&phase] {
        GAMEJOURNEY_SetTicksPerPass(1);
        const CMenu* top = MENU_GetTopMenu();
        if (!top || top->GetState() != MENUSTATE_OPEN || MENU_GetPendingAction() != MENUACTION_NONE ||
            top->GetHighlightState() != HIGHLIGHT_STEADY || SCREENFLASH_IsActive())
            return false;
        const uint32_t at = GAME_GetTicks() % GAMEPICTURE_MENU_ROUND;
        if (phase == GAMEPICTURE_ANY_PHASE)
            phase = at;
        if (at == phase)
            return true;
        GAMEJOURNEY_SetTicksPerPass(int((phase + GAMEPICTURE_MENU_ROUND - at) % GAMEPICTURE_MENU_ROUND));
        return false;
    }, 1200);
    GAMEJOURNEY_SetTicksPerPass(4);
    JourneyImage seen;
    journey.Step(("look at the menu " + moment).c_str(), [&] {
        JourneyImage frame;
        // The frame drawn anew, without a tick, then what the X server shows.
        ASSERT_TRUE(CGameJourneyProgram().Screen(frame));
        ASSERT_TRUE(CaptureArea(PictureShown(), seen)) << "the picture is not on the screen";
        saved = JOURNEY_Folder() / (JOURNEY_FileName(journey.Name()) + "-" + JOURNEY_FileName(moment) + ".png");
        JOURNEY_WritePng(saved, seen);
    });
    return seen;
}

// The open menu looked at where the screen shows its picture: the pointer
// on each row named chooses it, and (given the picture at its own size)
// the whole picture shows, shrunk or stretched to the window.
void LookAtRows(CJourney& journey, const std::string& moment, const MenuRows& rows,
                const std::vector<const char*>& named, const JourneyImage* picture, uint32_t& phase,
                int comparedColumns = 20)
{
    const WindowPlace shown = PictureShown();
    for (const char* label : named)
        ExpectPointerChooses(journey, shown, rows, label);
    std::filesystem::path saved;
    const JourneyImage seen = SettledMenu(journey, moment + " at " + std::to_string(shown.width) + "x" +
                                                       std::to_string(shown.height), phase, saved);
    if (!picture)
        return;
    journey.Step(("the whole picture shows " + moment).c_str(),
                 [&] { ExpectWholePicture(*picture, seen, shown, rows, saved.string(), comparedColumns); });
}

// The window as the mode the player chose wants it, after the game changed
// it: windowed, of the mode's size, inside the screen (centred on it where
// no window manager places it); full screen, covering the screen.
void ExpectWindowOfMode(CJourney& journey, const char* moment, bool withWindowManager)
{
    journey.WaitUntil((std::string("the window follows the mode ") + moment).c_str(), [&] {
        const WindowPlace shown = Shown();
        int gameWidth = 0, gameHeight = 0;
        SDL_GetWindowSize(WIN32_GetWindowHandle(), &gameWidth, &gameHeight);
        if (vid_fullscreen.GetValue())
            return shown.x == 0 && shown.y == 0 && shown.width == 800 && shown.height == 600;
        return shown.width == g_picture.width && shown.height == g_picture.height && gameWidth == shown.width &&
               gameHeight == shown.height;
    }, 200);
    journey.Pump(2);
    journey.Step((std::string("the window stands on the screen ") + moment).c_str(), [&] {
        const WindowPlace shown = Shown();
        EXPECT_EQ(RENDERER_GetDisplayWidth(), uint32_t(g_picture.width)) << "the mode is not the one chosen";
        EXPECT_EQ(RENDERER_GetDisplayHeight(), uint32_t(g_picture.height)) << "the mode is not the one chosen";
        if (vid_fullscreen.GetValue())
            return;
        EXPECT_GE(shown.x, 0);
        EXPECT_GE(shown.y, 0);
        // A window manager's frame round a window as wide as the screen
        // may push it past the edge by the frame's border.
        const int border = withWindowManager ? 2 : 0;
        EXPECT_LE(shown.x + shown.width, 800 + border);
        EXPECT_LE(shown.y + shown.height, 600 + border);
        if (!withWindowManager) {
            EXPECT_EQ(shown.x, (800 - shown.width) / 2) << "not centred";
            EXPECT_EQ(shown.y, (600 - shown.height) / 2) << "not centred";
        }
    });
}

// The Video menu's rows found while Apply was not usable, and Apply where
// the menu shows it: two rows' pitch below Video Mode, past an empty row.
MenuRows WithApply(const MenuRows& rows)
{
    MenuRows withApply = rows;
    const RowBand &first = rows.at("Fullscreen"), &mode = rows.at("Video Mode");
    const int middle = mode.Middle() + 2 * (mode.top - first.top) / 3;
    withApply["Apply"] = RowBand{mode.x, middle - 1, middle + 1};
    return withApply;
}

// In the Video menu of a resized window: another mode applied, full screen
// and back, a setting that resets the device, and the first mode again;
// each with the mouse where the window shows the menu.
void TryVideoMenu(CJourney& journey, bool withWindowManager)
{
    uint32_t phase = GAMEPICTURE_ANY_PHASE;
    ChooseOnX(journey, "Main menu", "menuitem_settings");
    ChooseOnX(journey, "Settings menu", "Video Settings");
    WaitForMenu(journey, "Video menu");
    // At the picture's own size: 800 x 450 chosen (Apply becomes usable),
    // and the rows where the pointer finds them.
    SetVideoModeRow(journey, 800, 450);
    const int middle = resize_PICTURE_WIDTH / 2;
    const MenuRows rows600 =
        RowsUnderPointer(journey, Shown(), middle,
                         {"Fullscreen", "Vertical Sync", "Field of View", "Video Mode", "Apply"});
    std::filesystem::path saved;
    const JourneyImage picture600 = SettledMenu(journey, "video menu at 800x600", phase, saved);

    // Resized, the mouse applies the mode: the window takes the mode's size.
    ResizeTo(journey, 700, 500, withWindowManager);
    LookAtRows(journey, "video menu resized", rows600, {"Apply", "Fullscreen"}, &picture600, phase);
    ClickRow(journey, Shown(), rows600, "Apply");
    g_picture = PictureSize{800, 450};
    ExpectWindowOfMode(journey, "800 x 450 applied in a window of 700 x 500", withWindowManager);
    WaitForMenu(journey, "Video menu");
    const MenuRows rows450 =
        RowsUnderPointer(journey, Shown(), middle, {"Fullscreen", "Vertical Sync", "Field of View", "Video Mode"});
    const JourneyImage picture450 = SettledMenu(journey, "video menu at 800x450", phase, saved);

    // Another aspect ratio than the picture's.
    ResizeTo(journey, 640, 480, false);
    LookAtRows(journey, "video menu at 800x450 resized", rows450, {"Video Mode", "Fullscreen"}, &picture450, phase);

    // Full screen and back by the menu's own rows, with the mouse: the
    // letterboxed picture, then a window of the mode's size.
    ClickRow(journey, Shown(), rows450, "Fullscreen");
    journey.Step("the Fullscreen row reads on", [] { EXPECT_TRUE(menu_displayfullscreen.GetValue()); });
    // Apply, usable now, is found where the window shows the row below
    // Video Mode.
    {
        const MenuRows withApply = WithApply(rows450);
        ExpectPointerChooses(journey, Shown(), withApply, "Apply");
        ClickRow(journey, Shown(), withApply, "Apply");
    }
    ExpectWindowOfMode(journey, "800 x 450 full screen from a resized window", withWindowManager);
    WaitForMenu(journey, "Video menu");
    // The Fullscreen row's value reads YES now: the labels' half of the
    // picture is held against the one taken windowed.
    LookAtRows(journey, "video menu at 800x450 full screen", rows450, {"Video Mode", "Fullscreen"}, &picture450,
               phase, 10);
    ClickRow(journey, PictureShown(), rows450, "Fullscreen");
    journey.Step("the Fullscreen row reads off", [] { EXPECT_FALSE(menu_displayfullscreen.GetValue()); });
    journey.Step("Apply with the keyboard", [&] {
        ASSERT_NO_FATAL_FAILURE(DownToRow(journey, "Apply"));
        g_x->Tap(XK_Return);
    });
    ExpectWindowOfMode(journey, "800 x 450 windowed from full screen", withWindowManager);
    WaitForMenu(journey, "Video menu");
    LookAtRows(journey, "video menu at 800x450 windowed again", rows450, {"Field of View", "Fullscreen"},
               &picture450, phase);

    // A setting that resets the device, applied in a resized window: the
    // window is put back at the mode's size, and shows the whole picture.
    ResizeTo(journey, 640, 480, false);
    journey.Step("FOV one step up", [&] {
        ASSERT_NO_FATAL_FAILURE(DownToRow(journey, "Field of View"));
        TapOnX(journey, XK_Right);
    });
    journey.Step("Apply with the keyboard", [&] {
        ASSERT_NO_FATAL_FAILURE(DownToRow(journey, "Apply"));
        g_x->Tap(XK_Return);
    });
    ExpectWindowOfMode(journey, "after the FOV applied in a resized window", withWindowManager);
    WaitForMenu(journey, "Video menu");
    LookAtRows(journey, "video menu after the device reset", rows450, {"Fullscreen", "Video Mode"}, nullptr, phase);

    // The first mode again from a resized window, Apply clicked.
    ResizeTo(journey, 700, 400, false);
    SetVideoModeRow(journey, 800, 600);
    {
        const MenuRows withApply = WithApply(rows450);
        ClickRow(journey, Shown(), withApply, "Apply");
    }
    g_picture = PictureSize{};
    ExpectWindowOfMode(journey, "800 x 600 applied in a window of 700 x 400", withWindowManager);
    WaitForMenu(journey, "Video menu");
    // Its rows read other values than when the picture was taken; the main
    // menu is held against its own picture below.
    LookAtRows(journey, "video menu at 800x600 again", rows600, {"Video Mode", "Fullscreen"}, nullptr, phase);
    journey.Step("Escape to the Settings menu", [] { g_x->Tap(XK_Escape); });
    WaitForMenu(journey, "Settings menu");
    journey.Step("Escape to the main menu", [] { g_x->Tap(XK_Escape); });
    WaitForMenu(journey, "Main menu");
}

// Maximised by the window manager: the whole main menu, stretched; then
// another mode applied in the Video menu gives the window the mode's size
// (a maximised window keeps its size against a mere request for another),
// and the first mode again.
void Maximise(CJourney& journey)
{
    journey.Step("maximise the window", [] { g_x->AskWindowManagerToMaximise(GameWindow(), true); });
    journey.WaitUntil("the window is maximised", [] {
        const WindowPlace shown = Shown();
        int gameWidth = 0, gameHeight = 0;
        SDL_GetWindowSize(WIN32_GetWindowHandle(), &gameWidth, &gameHeight);
        return (shown.width != 800 || shown.height != 600) && gameWidth == shown.width && gameHeight == shown.height;
    }, 200);
    journey.Pump(2);
}

void TryMaximised(CJourney& journey, const JourneyImage& picture, const MenuRows& rows, uint32_t& phase)
{
    Maximise(journey);
    LookAtMenu(journey, "maximised", picture, rows, phase);
    // Full screen and back: a window of the mode's size.
    ToggleFullScreen(journey, true);
    ToggleFullScreen(journey, false);
    LookAtMenu(journey, "windowed again after maximised", picture, rows, phase);
    Maximise(journey);
    ChooseOnX(journey, "Main menu", "menuitem_settings");
    ChooseOnX(journey, "Settings menu", "Video Settings");
    for (const PictureSize mode : {PictureSize{800, 450}, PictureSize{}}) {
        const std::string size = std::to_string(mode.width) + " x " + std::to_string(mode.height);
        WaitForMenu(journey, "Video menu");
        SetVideoModeRow(journey, mode.width, mode.height);
        journey.Step("Apply with the keyboard", [&] {
            ASSERT_NO_FATAL_FAILURE(DownToRow(journey, "Apply"));
            g_x->Tap(XK_Return);
        });
        g_picture = mode;
        ExpectWindowOfMode(journey, (size + " applied in a maximised window").c_str(), true);
        WaitForMenu(journey, "Video menu");
        journey.Pump(2);
        journey.SaveScreen(("video menu at " + size + " applied in a maximised window").c_str());
    }
    journey.Step("Escape to the Settings menu", [] { g_x->Tap(XK_Escape); });
    WaitForMenu(journey, "Settings menu");
    journey.Step("Escape to the main menu", [] { g_x->Tap(XK_Escape); });
    WaitForMenu(journey, "Main menu");
    LookAtMenu(journey, "after the maximised window", picture, rows, phase);
}

// The question on leaving the main menu answered with the mouse in a
// resized window, No and then Yes, and the title's Enter given by a click;
// then the gallery's rows and a picture opened by a click.
void TryQuestionTitleAndGallery(CJourney& journey, bool withWindowManager)
{
    uint32_t phase = GAMEPICTURE_ANY_PHASE;
    const int middle = resize_PICTURE_WIDTH / 2;
    journey.Step("Escape on the main menu", [] { g_x->Tap(XK_Escape); });
    WaitForMenu(journey, "Return to title menu");
    const MenuRows answers = RowsUnderPointer(journey, Shown(), middle, {"Yes", "No"}, OffTheEndChosen(journey));
    std::filesystem::path saved;
    const JourneyImage question = SettledMenu(journey, "question at 800x600", phase, saved);
    ResizeTo(journey, 640, 360, false);
    LookAtRows(journey, "question resized", answers, {"No", "Yes"}, &question, phase);
    ClickRow(journey, Shown(), answers, "No");
    WaitForMenu(journey, "Main menu");
    journey.Step("Escape on the main menu again", [] { g_x->Tap(XK_Escape); });
    WaitForMenu(journey, "Return to title menu");
    ClickRow(journey, Shown(), answers, "Yes");
    journey.WaitUntil("the title shows", [] { return TITLE_GetState() == TITLESTATE_TITLE && !MENU_IsMenuOpen(true); },
                      600);
    journey.Pump(4);
    journey.SaveScreen("title at 640x360");
    journey.Step("click on the title", [&] { ClickAt(journey, Shown(), middle, resize_PICTURE_HEIGHT / 2); });
    WaitForMenu(journey, "Main menu");

    // The gallery, its rows found at the picture's own size.
    ResizeTo(journey, 800, 600, withWindowManager);
    ChooseOnX(journey, "Main menu", "menuitem_viewgallery");
    WaitForMenu(journey, "View gallery menu");
    const MenuRows pictures =
        RowsUnderPointer(journey, Shown(), middle, {"Torv (portrait)", "Torv (turnaround)", "Torv Helmar"});
    const JourneyImage gallery = SettledMenu(journey, "gallery at 800x600", phase, saved);
    ResizeTo(journey, 640, 480, false);
    LookAtRows(journey, "gallery resized", pictures, {"Torv Helmar", "Torv (portrait)"}, &gallery, phase);
    ClickRow(journey, Shown(), pictures, "Torv (turnaround)");
    journey.WaitUntil("the picture shows", [] { return MENU_GetGalleryPicture() != nullptr; }, 200);
    journey.Pump(8);
    journey.SaveScreen("gallery picture at 640x480");
    journey.Step("Escape from the picture", [] { g_x->Tap(XK_Escape); });
    journey.WaitUntil("the picture is gone", [] { return MENU_GetGalleryPicture() == nullptr; }, 200);
    WaitForMenu(journey, "View gallery menu");
    journey.Step("Escape to the main menu", [] { g_x->Tap(XK_Escape); });
    WaitForMenu(journey, "Main menu");
}

// The player's view turned by a move of the mouse of that many pixels to
// the right, through the X server: the turn, a full turn being 2^32.
int64_t TurnOfAMove(CJourney& journey, int pixels)
{
    const CPlayer* player = PLAYER_GetPlayer();
    if (!player)
        return 0;
    const uint32_t before = uint32_t(player->angles[0]);
    g_x->MoveBy(pixels, 0);
    journey.Pump(3);
    return int64_t(int32_t(uint32_t(player->angles[0]) - before));
}

// In play on E1L1: the pause menu's rows, the turn that a move of the
// mouse gives, and the screenshot key, in a resized window.
void TryPlay(CJourney& journey, bool withWindowManager, const std::filesystem::path& home)
{
    journey.Step("open the console", [&] { TapOnX(journey, XK_grave); });
    journey.WaitUntil("the console is open", [] { return CONSOLE_GetState() == CONSOLESTATE_OPEN; }, 60);
    journey.Step("type map E1L1", [&] {
        g_x->Type("map E1L1");
        TapOnX(journey, XK_Return);
    });
    journey.Step("close the console", [&] { TapOnX(journey, XK_grave); });
    WaitForPlay(journey, "E1L1");
    ResizeTo(journey, 800, 600, withWindowManager);

    // The pause menu's rows at the picture's own size.
    journey.Step("Escape to pause", [] { g_x->Tap(XK_Escape); });
    WaitForMenu(journey, "Pause menu");
    const MenuRows pauseRows = RowsUnderPointer(journey, Shown(), resize_PICTURE_WIDTH / 2,
                                                {"Settings", "Quit to Title", "Quit Game"}, OffTheEndChosen(journey));
    journey.Step("Escape back to play", [] { g_x->Tap(XK_Escape); });
    journey.WaitUntil("play goes on", [] { return !MENU_IsMenuOpen(true) && !GAME_IsPaused(); }, 200);
    journey.Pump(4);

    // The same move of the mouse turns the view as far in a resized window:
    // the hand's move, not the picture's stretch, sets the turn.
    int64_t atOwnSize = 0;
    journey.Step("move the mouse 40 pixels right at the picture's own size", [&] {
        atOwnSize = TurnOfAMove(journey, 40);
        ASSERT_GT(atOwnSize, 0) << "the view does not turn right";
    });
    ResizeTo(journey, 640, 360, false);
    journey.Step("move the mouse 40 pixels right in a window of 640 x 360", [&] {
        const int64_t resized = TurnOfAMove(journey, 40);
        EXPECT_EQ(resized, atOwnSize) << "the same move turns the view " << double(resized) / double(atOwnSize)
                                      << " times as far in the resized window";
    });

    // The screenshot key in the resized window: the whole picture, at the
    // mode's size, as the window shows it.
    GAMEJOURNEY_DrawScene(true);
    journey.Pump(2);
    const std::filesystem::path folder = home / "Quarn" / "screenshots";
    std::filesystem::path shot;
    journey.Step("press F12", [] { g_x->Tap(XK_F12); });
    journey.WaitUntil("the screenshot is written", [&] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            shot = entry.path();
        return !shot.empty();
    }, 20);
    journey.Step("the screenshot holds the whole picture", [&] {
        JourneyImage taken, seen;
        ASSERT_TRUE(JOURNEY_ReadPng(shot, taken)) << shot;
        const WindowPlace window = Shown();
        ASSERT_TRUE(CaptureArea(window, seen));
        const std::filesystem::path kept =
            JOURNEY_Folder() / (JOURNEY_FileName(journey.Name()) + "-screenshot-taken.png");
        std::filesystem::copy_file(shot, kept, std::filesystem::copy_options::overwrite_existing);
        JOURNEY_WritePng(JOURNEY_Folder() / (JOURNEY_FileName(journey.Name()) + "-screenshot-window.png"), seen);
        EXPECT_EQ(int(taken.width), g_picture.width) << kept;
        EXPECT_EQ(int(taken.height), g_picture.height) << kept;
        if (int(taken.width) == g_picture.width && int(taken.height) == g_picture.height)
            ExpectWholePicture(taken, seen, window, {}, kept.string());
    });
    GAMEJOURNEY_DrawScene(false);

    // The pause menu over the map in the resized window.
    uint32_t phase = GAMEPICTURE_ANY_PHASE;
    journey.Step("Escape to pause in the resized window", [] { g_x->Tap(XK_Escape); });
    WaitForMenu(journey, "Pause menu");
    LookAtRows(journey, "pause menu resized", pauseRows, {"Quit Game", "Settings", "Quit to Title"}, nullptr, phase);
    ClickRow(journey, Shown(), pauseRows, "Quit to Title");
    WaitForMenu(journey, "End game menu");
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
               "[ConsoleVariables]\r\nvid_fullscreen=0\r\nvid_screenwidth=800\r\nvid_screenheight=600\r\n"
               "[Bindings]\r\nf12=vid_screenshot\r\n");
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
    const MenuRows rows = MainMenuRows(journey, start);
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

    TryVideoMenu(journey, withWindowManager);
    if (withWindowManager)
        TryMaximised(journey, picture, rows, phase);
    LookAtMenu(journey, "after the video modes", picture, rows, phase);
    // What the pointer picks and the picture drawn do not depend on who
    // resized the window: the other screens and play are tried once.
    if (!withWindowManager)
        TryQuestionTitleAndGallery(journey, withWindowManager);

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
    if (!withWindowManager)
        TryPlay(journey, withWindowManager, home.Path());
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

/*
 * Checks the main window layer over SDL's offscreen driver, with the window class registered and
 * the main and splash windows created once for the whole suite. Alt+Enter must queue exactly one
 * fullscreen toggle per press while leaving the key to the input. The window's size and fullscreen
 * flag must follow the vid_ variables, and the windows must stay hidden until shown. Without a
 * display the fatal error box must fall back to standard error. The built-in splash picture and
 * icon must come out at their declared sizes with real artwork.
 */
#include "core/command.h"
#include "core/cvars.h"
#include "core/error.h"
#include "platform/error_box.h"
#include "platform/main_window.h"
#include "platform/resources.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The windows of the game over SDL's offscreen driver: no display needed.
class MainWindow : public testing::Test {
protected:
    // The windows are made once for the suite, created hidden, and shut down after its last test;
    // each test only empties the command queue.
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(WIN32_RegisterWindowClass());
        WIN32_CreateMainWindow(false);
        WIN32_CreateSplashWindow(false);
    }
    static void TearDownTestSuite() { WIN32_Shutdown(); }
    void SetUp() override { COMMAND_ClearQueue(); }

    // The main window's ID ties the event to that window as a real key press on it would be.
    static SDL_Event KeyDown(SDL_Keycode key, Uint16 mod, Uint8 repeat)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(WIN32_GetWindowHandle());
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        event.key.repeat = repeat;
        return event;
    }
};

TEST_F(MainWindow, AltEnterQueuesOneFullScreenToggleAPress)
{
    ASSERT_NE(WIN32_GetWindowHandle(), nullptr);
    const struct {
        SDL_Keycode key;
        Uint16 mod;
        Uint8 repeat;
        size_t queued;
    } cases[] = {
        {SDLK_RETURN, KMOD_LALT, 0, 1},
        {SDLK_RETURN, KMOD_RALT, 1, 0}, // the key repeating: still one per press
        {SDLK_RETURN, KMOD_NONE, 0, 0},
        {SDLK_KP_ENTER, KMOD_LALT, 0, 1},
        {SDLK_a, KMOD_LALT, 0, 0},
    };
    // Each case starts from an empty queue, so the count is of this one event.
    for (const auto& c : cases) {
        COMMAND_ClearQueue();
        SDL_Event event = KeyDown(c.key, c.mod, c.repeat);
        SDL_PushEvent(&event);
        WIN32_PumpMessages();
        EXPECT_EQ(COMMAND_GetNumQueued(), c.queued) << c.key << " " << c.mod;
        // The key itself is left for the input.
        EXPECT_FALSE(WIN32_WndProc(event));
    }
    // The queued toggle is then run: COMMAND_Tick turns vid_fullscreen from true to false, and it
    // is set back afterwards.
    COMMAND_ClearQueue();
    vid_fullscreen.SetValue(true);
    SDL_Event event = KeyDown(SDLK_RETURN, KMOD_LALT, 0);
    SDL_PushEvent(&event);
    WIN32_PumpMessages();
    COMMAND_Tick();
    EXPECT_FALSE(vid_fullscreen.GetValue());
    vid_fullscreen.SetValue(true);
}

TEST_F(MainWindow, WindowModeFollowsTheVariables)
{
    SDL_Window* window = WIN32_GetWindowHandle();
    vid_fullscreen.SetValue(false);
    vid_screenwidth.SetValue(800);
    vid_screenheight.SetValue(600);
    // WIN32_ApplyWindowMode reads the variables: windowed, the width and height apply; fullscreen
    // sets the desktop fullscreen flag.
    WIN32_ApplyWindowMode();
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);

    vid_fullscreen.SetValue(true);
    WIN32_ApplyWindowMode();
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP));
    // Set back to -1 for the tests after this one.
    vid_screenwidth.SetValue(-1);
    vid_screenheight.SetValue(-1);
}

TEST_F(MainWindow, WindowsStayHiddenUntilShown)
{
    SDL_Window* window = WIN32_GetWindowHandle();
    // Created with false, the window starts hidden, titled "Quarn".
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN, 0u);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Quarn");
    WIN32_ShowSplashWindow();
    WIN32_ShowMainWindow();
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN, 0u);
    WIN32_HideSplashWindow();
    WIN32_HideMainWindow();
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN, 0u);
    // Without a window system nothing can take the focus away.
    EXPECT_TRUE(WIN32_IsHeadless());
    EXPECT_TRUE(WIN32_HasFocus());
}

TEST_F(MainWindow, FatalBoxWithoutADisplayPrintsTheText)
{
    testing::internal::CaptureStderr();
    // Under the offscreen driver no box is shown; the message goes to standard error with a
    // newline added.
    WIN32_ShowFatalErrorBox("test_Function: Something broke!");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "test_Function: Something broke!\n");
}

// Builds the splash picture and the icon as surfaces and checks each for its declared size, 24
// bits a pixel and more than 8 distinct colours.
TEST(Resources, PicturesHaveTheirSizesAndArtwork)
{
    const struct {
        SDL_Surface* surface;
        int width, height;
    } pictures[] = {
        {RESOURCE_CreateSplashBitmap(), RESOURCE_SPLASH_WIDTH, RESOURCE_SPLASH_HEIGHT},
        {RESOURCE_CreateIcon(), RESOURCE_ICON_SIZE, RESOURCE_ICON_SIZE},
    };
    for (const auto& picture : pictures) {
        ASSERT_NE(picture.surface, nullptr);
        EXPECT_EQ(picture.surface->w, picture.width);
        EXPECT_EQ(picture.surface->h, picture.height);
        EXPECT_EQ(picture.surface->format->BitsPerPixel, 24);
        std::set<uint32_t> colours;
        const uint8_t* pixels = static_cast<const uint8_t*>(picture.surface->pixels);
        // Rows are stepped by pitch, which may be wider than the width times three bytes.
        for (int y = 0; y < picture.surface->h; ++y)
            for (int x = 0; x < picture.surface->w; ++x) {
                const uint8_t* p = pixels + y * picture.surface->pitch + x * 3;
                // The three bytes are packed into one value only to count distinct colours, so
                // their order does not matter.
                colours.insert(uint32_t(p[0]) << 16 | p[1] << 8 | p[2]);
            }
        EXPECT_GT(colours.size(), 8u); // a picture, not a plain fill
        // The test owns each surface and frees it.
        SDL_FreeSurface(picture.surface);
    }
}

} // namespace

#include "platform/main_window.h"

#include "core/command.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/renderer.h"
#include "platform/display_connection.h"
#include "gfx/device.h"
#include "platform/resources.h"
#include "services/services.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

static SDL_Window* win32_mainWindow;
static SDL_Window* win32_splashWindow;
static SDL_Surface* win32_splashBitmap;
// Read by the input module's game-pad polling, written by the window
// procedure.
static std::atomic<bool> win32_active{true};

static const char* const win32_TITLE = "Quarn";

// SIGINT and SIGTERM: the first asks the game to end as closing its window
// does, so that the shutdown runs and the settings are kept: between two
// start-up steps while the game starts, at the next input step once it
// runs. One that comes while that request still waits (the game is held
// up), or once the game is ending, ends the program at once: nothing may
// keep it running against the user's will.
static void win32_Signal(int number)
{
    if (!ERROR_IsExiting() && !MAIN_RequestEnd())
        return;
    signal(number, SIG_DFL);
    raise(number);
}

bool WIN32_RegisterWindowClass()
{
    // SDL's own handlers would only ever queue a quit event, which nothing
    // reads while the game starts, shuts down or waits on the display.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = win32_Signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    WIN32_WatchDisplayConnection();
    return true;
}

void WIN32_Shutdown()
{
    SERVICES_Shutdown();
    // Nothing more goes to a display that is gone; the program ends anyway.
    if (WIN32_IsDisplayLost())
        return;
    if (win32_splashWindow)
        SDL_DestroyWindow(win32_splashWindow);
    if (win32_splashBitmap)
        SDL_FreeSurface(win32_splashBitmap);
    if (win32_mainWindow)
        SDL_DestroyWindow(win32_mainWindow);
    win32_splashWindow = win32_mainWindow = nullptr;
    win32_splashBitmap = nullptr;
    SDL_Quit();
}

SDL_Window* WIN32_GetWindowHandle()
{
    return win32_mainWindow;
}

bool WIN32_IsHeadless()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) {
        driver = SDL_getenv("SDL_VIDEODRIVER");
        if (!driver && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
            return true;
    }
    return driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0);
}

// The window's client size: the renderer's current mode once it has chosen
// one, so that the picture laid out for that mode fills the window even where
// the configured size is not among the modes (the renderer then takes its
// first); before that the configured size, or the desktop's while the
// renderer has not chosen a mode (-1).
static void win32_ConfiguredSize(int& width, int& height)
{
    if (const DisplayMode* mode = RENDERER_GetCurrentDisplayMode(); mode && mode->width && mode->height) {
        width = int(mode->width), height = int(mode->height);
        return;
    }
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        desktop.w = 1024, desktop.h = 768;
    width = vid_screenwidth.GetValue() > 0 ? vid_screenwidth.GetValue() : desktop.w;
    height = vid_screenheight.GetValue() > 0 ? vid_screenheight.GetValue() : desktop.h;
}

void WIN32_CreateMainWindow(bool show)
{
    int width, height;
    win32_ConfiguredSize(width, height);
    const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    // The renderer draws with OpenGL into this window; without OpenGL the
    // window still stands, for the splash, the boxes and the input.
    GFX_SetWindowAttributes();
    win32_mainWindow = SDL_CreateWindow(win32_TITLE, SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                                        width, height, flags | SDL_WINDOW_OPENGL);
    if (!win32_mainWindow)
        win32_mainWindow = SDL_CreateWindow(win32_TITLE, SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                                            SDL_WINDOWPOS_CENTERED_DISPLAY(0), width, height, flags);
    if (!win32_mainWindow)
        return;
    WIN32_WatchWindowDisplay(win32_mainWindow);
    if (SDL_Surface* icon = RESOURCE_CreateIcon()) {
        SDL_SetWindowIcon(win32_mainWindow, icon);
        SDL_FreeSurface(icon);
    }
    if (show)
        SDL_ShowWindow(win32_mainWindow);
}

static void win32_DrawSplash()
{
    SDL_Surface* target = win32_splashWindow ? SDL_GetWindowSurface(win32_splashWindow) : nullptr;
    if (!target || !win32_splashBitmap)
        return;
    SDL_BlitSurface(win32_splashBitmap, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(win32_splashWindow);
}

void WIN32_CreateSplashWindow(bool show)
{
    win32_splashBitmap = RESOURCE_CreateSplashBitmap();
    if (!win32_splashBitmap)
        return;
    win32_splashWindow = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                                          win32_splashBitmap->w, win32_splashBitmap->h,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
    if (show)
        WIN32_ShowSplashWindow();
}

void WIN32_ShowMainWindow()
{
    if (!win32_mainWindow)
        return;
    SDL_ShowWindow(win32_mainWindow);
    SDL_RaiseWindow(win32_mainWindow);
}

void WIN32_HideMainWindow()
{
    if (win32_mainWindow && !WIN32_IsDisplayLost())
        SDL_HideWindow(win32_mainWindow);
}

void WIN32_ShowSplashWindow()
{
    if (!win32_splashWindow)
        return;
    SDL_ShowWindow(win32_splashWindow);
    win32_DrawSplash();
    SDL_PumpEvents();
}

void WIN32_HideSplashWindow()
{
    if (win32_splashWindow)
        SDL_HideWindow(win32_splashWindow);
}

void WIN32_ApplyWindowMode()
{
    if (!win32_mainWindow)
        return;
    if (vid_fullscreen.GetValue()) {
        SDL_SetWindowResizable(win32_mainWindow, SDL_FALSE);
        SDL_SetWindowAlwaysOnTop(win32_mainWindow, SDL_TRUE);
        SDL_SetWindowFullscreen(win32_mainWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    int width, height;
    win32_ConfiguredSize(width, height);
    SDL_SetWindowFullscreen(win32_mainWindow, 0);
    // A window manager keeps a maximised window's size against a request
    // for another, and SDL would go on believing the size asked for: the
    // window gives up being maximised first, so that it takes the mode's.
    if (SDL_GetWindowFlags(win32_mainWindow) & SDL_WINDOW_MAXIMIZED)
        SDL_RestoreWindow(win32_mainWindow);
    SDL_SetWindowAlwaysOnTop(win32_mainWindow, SDL_FALSE);
    SDL_SetWindowBordered(win32_mainWindow, SDL_TRUE);
    SDL_SetWindowResizable(win32_mainWindow, SDL_TRUE);
    SDL_SetWindowSize(win32_mainWindow, width, height);
    SDL_SetWindowPosition(win32_mainWindow, SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0));
}

static bool win32_IsMainWindowEvent(const SDL_Event& event)
{
    return win32_mainWindow && event.window.windowID == SDL_GetWindowID(win32_mainWindow);
}

static void win32_AddCharacter(uint16_t character)
{
    INPUT_AddEvent(InputEvent{INPUTEVENT_CHARACTER, character, 0, 0}, false);
}

// The characters that editing keys type, which SDL's text events leave out
// (they repeat with the key, as typed text does).
static uint16_t win32_ControlCharacter(SDL_Keycode key)
{
    switch (key) {
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

// Typed text, one character event per character. The game's text is one
// byte per character: characters past U+00FF have none and are left out.
static void win32_AddText(const char* text)
{
    const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
    while (*at) {
        uint32_t character;
        int length;
        if (*at < 0x80)
            character = *at, length = 1;
        else if ((*at & 0xE0) == 0xC0)
            character = *at & 0x1Fu, length = 2;
        else if ((*at & 0xF0) == 0xE0)
            character = *at & 0x0Fu, length = 3;
        else
            character = *at & 0x07u, length = 4;
        int read = 1;
        for (; read < length && (at[read] & 0xC0) == 0x80; ++read)
            character = (character << 6) | (at[read] & 0x3Fu);
        if (read == length && character <= 0xFF)
            win32_AddCharacter(uint16_t(character));
        at += read;
    }
}

// Closing the window ends the program through the normal exit, which runs
// the shutdown. A second request during the shutdown is ignored.
static void win32_Destroy()
{
    if (!ERROR_IsExiting())
        exit(0);
}

bool WIN32_WndProc(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        win32_Destroy();
        return true;
    case SDL_WINDOWEVENT:
        if (!win32_IsMainWindowEvent(event))
            return true;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            win32_Destroy();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            win32_active = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            win32_active = false;
            break;
        default:
            break;
        }
        return true;
    case SDL_KEYDOWN: {
        // Alt+Enter switches between full screen and windowed, once per
        // press; it types no character. The key itself still reaches the
        // input.
        const SDL_Keycode key = event.key.keysym.sym;
        if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT)) {
            if (!event.key.repeat)
                COMMAND_QueueCommands("toggle vid_fullscreen");
            return false;
        }
        if (const uint16_t character = win32_ControlCharacter(key))
            win32_AddCharacter(character);
        return false;
    }
    case SDL_TEXTINPUT:
        win32_AddText(event.text.text);
        return true;
    default:
        return false;
    }
}

bool WIN32_PollEvent(SDL_Event& event)
{
    if (MAIN_IsEndRequested() && !ERROR_IsExiting()) {
        SDL_zero(event);
        event.type = SDL_QUIT;
        return true;
    }
    return SDL_PollEvent(&event) != 0;
}

void WIN32_PumpMessages()
{
    SDL_Event event;
    while (WIN32_PollEvent(event))
        WIN32_WndProc(event);
}

bool WIN32_HasFocus()
{
    if (WIN32_IsHeadless())
        return true;
    return win32_mainWindow && SDL_GetKeyboardFocus() == win32_mainWindow;
}

bool WIN32_IsApplicationActive()
{
    return win32_active;
}

bool WIN32_RelaunchProgram()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return false;
    path[length] = 0;
    char* const argv[] = {path, nullptr};
    pid_t child;
    return posix_spawn(&child, path, nullptr, nullptr, argv, environ) == 0;
}

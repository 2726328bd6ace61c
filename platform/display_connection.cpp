#include "platform/display_connection.h"

#include "core/error.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Once the display is gone, the shutdown has this long before the program
// is ended by SIGALRM: a library that still waits on the lost connection
// cannot hold the program for ever.
static const unsigned display_SHUTDOWN_SECONDS = 2;

static std::atomic<bool> display_lost{false};
static Display* display_watched;

// Xlib calls this when a connection fails, inside the call that found it
// (on the main thread, the only one that talks to the display). The first
// failure ends the program: exit runs the shutdown, which from now on leaves
// the display alone. A failure while the program is already ending must not
// call exit a second time: on the main window's connection the failing call
// returns (display_KeepShuttingDown stands where Xlib would exit), on any
// other the program ends at once.
static int display_ConnectionLost(Display* display)
{
    if (!display_lost.exchange(true)) {
        fprintf(stderr, "%s: The connection to display \"%s\" was lost!\n", "display_ConnectionLost",
                DisplayString(display));
        fflush(stderr);
        alarm(display_SHUTDOWN_SECONDS);
    }
    if (!ERROR_IsExiting())
        exit(1);
    if (display != display_watched)
        _exit(1);
    return 0;
}

static void display_KeepShuttingDown(Display*, void*)
{
}

void WIN32_WatchDisplayConnection()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && strcmp(driver, "x11") == 0)
        XSetIOErrorHandler(display_ConnectionLost);
}

void WIN32_WatchWindowDisplay(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    display_watched = info.info.x11.display;
    XSetIOErrorExitHandler(display_watched, display_KeepShuttingDown, nullptr);
}

bool WIN32_IsDisplayLost()
{
    return display_lost;
}

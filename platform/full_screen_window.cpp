// The full-screen window on an X server without a window manager. SDL asks
// the window manager to make a shown window cover the screen; with none,
// nothing moves it, and the picture of the mode's size would be cut to the
// window's old size. The window then takes the screen's place and the
// mode's size itself.
#include "platform/main_window.h"

#include "platform/display_connection.h"
#include "x11/window_properties.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>

void WIN32_CoverScreen(int width, int height)
{
    SDL_Window* window = WIN32_GetWindowHandle();
    if (!window || width <= 0 || height <= 0 || WIN32_IsDisplayLost())
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    const Window xwindow = info.info.x11.window;
    if (X11_WindowManagerRuns(display))
        return;
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &screen) != 0)
        return;
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = None;
    if (!XGetWindowAttributes(display, xwindow, &attributes) ||
        !XTranslateCoordinates(display, xwindow, attributes.root, 0, 0, &x, &y, &child))
        return;
    if (x == screen.x && y == screen.y && attributes.width == width && attributes.height == height)
        return;
    XMoveResizeWindow(display, xwindow, screen.x, screen.y, unsigned(width), unsigned(height));
    XSync(display, False);
}

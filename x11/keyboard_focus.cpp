/*
 * Asks the X server which window has the keyboard focus and tells whether that is no program's
 * window; the revert mode is read and dropped.
 */
#include "x11/keyboard_focus.h"

#include <X11/Xlib.h>

unsigned long X11_KeyboardWindow(void* display)
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(static_cast<Display*>(display), &focus, &revert);
    return focus;
}

bool X11_KeyboardInNoWindow(void* display)
{
    const unsigned long focus = X11_KeyboardWindow(display);
    return focus == None || focus == PointerRoot || focus == DefaultRootWindow(static_cast<Display*>(display));
}

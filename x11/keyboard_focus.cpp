#include "x11/keyboard_focus.h"

#include <X11/Xlib.h>

bool X11_KeyboardInNoWindow(void* display)
{
    auto* xdisplay = static_cast<Display*>(display);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(xdisplay, &focus, &revert);
    return focus == None || focus == PointerRoot || focus == DefaultRootWindow(xdisplay);
}

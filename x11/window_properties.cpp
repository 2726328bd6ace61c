/*
 * Reads window properties through Xlib to tell whether a window has a named property, and from
 * that whether a window manager runs.
 */
#include "x11/window_properties.h"

#include <X11/Xlib.h>

bool X11_HasProperty(void* display, unsigned long window, const char* name)
{
    auto* xdisplay = static_cast<Display*>(display);
    // With only-if-exists set, a name never interned yields None, so no window can have the
    // property and nothing is read.
    const Atom property = XInternAtom(xdisplay, name, True);
    if (property == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // At most one 32-bit unit is asked for; a property that is absent comes back with type None.
    const bool has = XGetWindowProperty(xdisplay, Window(window), property, 0, 1, False, AnyPropertyType, &type,
                                        &format, &count, &after, &data) == Success &&
                     type != None;
    if (data)
        XFree(data);
    return has;
}

bool X11_WindowManagerRuns(void* display)
{
    return X11_HasProperty(display, DefaultRootWindow(static_cast<Display*>(display)), "_NET_SUPPORTING_WM_CHECK");
}

// The title a top-level window gives the X server for a window manager to
// show: its _NET_WM_NAME, else its WM_NAME; empty when it gives none. For
// the units that include Xlib (its macros stay out of the Qt code's).
#pragma once

#include <string>

#include <X11/Xlib.h>

inline std::string XWINDOW_Title(Display* display, Window window)
{
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, name, 0, 4096, False, utf8, &type, &format, &items, &after, &data) ==
            Success &&
        data && type == utf8 && format == 8)
        title.assign(reinterpret_cast<const char*>(data), items);
    if (data)
        XFree(data);
    if (title.empty()) {
        char* old = nullptr;
        if (XFetchName(display, window, &old) && old)
            title = old;
        if (old)
            XFree(old);
    }
    return title;
}

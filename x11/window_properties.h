// The properties of the X server's windows: whether a window manager runs
// (the property it keeps on the root window) and whether a window has a
// property. The display is an Xlib Display*, kept untyped here so that
// Xlib's macros stay out of the files that include this.
#pragma once

// True when the window (an X window id) has the property of that name.
bool X11_HasProperty(void* display, unsigned long window, const char* name);
// True when a window manager says it runs on the display.
bool X11_WindowManagerRuns(void* display);

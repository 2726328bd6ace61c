// Where the X server's keyboard focus is: where no window manager runs, a
// program hands it from one of its windows to another itself.
#pragma once

// The window (an X window id) the keyboard is given to: None, PointerRoot
// (it follows the pointer), the root window or a program's window.
unsigned long X11_KeyboardWindow(void* display);

// True when the keyboard is in no program's window: on the root window, on
// none, or following the pointer (where a program is told only that the
// pointer is over its window).
bool X11_KeyboardInNoWindow(void* display);

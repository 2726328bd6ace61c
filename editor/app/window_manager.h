// Whether a window manager runs on the display QuarnEd shows its windows on.
// Asking for a window to be maximised is a request to the window manager:
// where none runs, nothing carries it out, and the editor places the window
// itself.
#pragma once

// True on an X server where no window manager runs (none keeps its property
// on the root window); false where one runs, and off X.
bool WINMAIN_WithoutWindowManager();

// The game's connection to the display. A lost X connection (the server
// ended, the user logged out, a remote display dropped) ends the game with
// exit code 1, and from then on nothing may touch the display: whatever
// waited on it would wait for ever. The shutdown still runs, without the
// steps that reach the window system; should something in it still wait on
// the display, SIGALRM ends the program two seconds after the loss.
#pragma once

struct SDL_Window;

// Once SDL's video runs: watches the X connections (no-op on other video
// drivers).
void WIN32_WatchDisplayConnection();
// The connection of the main window: an error on it while the program is
// already ending lets the shutdown go on instead of ending it a second time.
void WIN32_WatchWindowDisplay(SDL_Window* window);
// True once a display connection has been lost.
bool WIN32_IsDisplayLost();

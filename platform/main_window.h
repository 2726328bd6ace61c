// The game program's windows over SDL: the main window in which the
// renderer draws, the splash window shown while the modules start, the
// window procedure, and the switch between full screen and windowed. The
// window class and title are "Quarn".
#pragma once

struct SDL_Window;
union SDL_Event;

// Starts SDL's video (in place of registering the window class) and takes
// SIGINT and SIGTERM: the first asks the game to end (MAIN_RequestEnd: the
// start-up stops at its next step, and once the game runs the request
// arrives as SDL_QUIT through WIN32_PollEvent), a second one, or one while
// the program is ending, ends it at once. False when no video driver starts.
bool WIN32_RegisterWindowClass();
// Exit handler, the last to run: shuts the local services down, destroys the
// windows and ends SDL (not when the display was lost).
void WIN32_Shutdown();

// The main window (null before it is created). The renderer makes its
// OpenGL context on it; the input module reads its focus.
SDL_Window* WIN32_GetWindowHandle();
// Creates the main window, sized by vid_screenwidth and vid_screenheight (the
// desktop's size while they are -1) and centred; shown when asked.
void WIN32_CreateMainWindow(bool show);
// Creates the splash window with the built-in splash picture, centred.
void WIN32_CreateSplashWindow(bool show);
void WIN32_ShowMainWindow();
void WIN32_HideMainWindow();
void WIN32_ShowSplashWindow();
void WIN32_HideSplashWindow();
// Full screen or windowed by vid_fullscreen. Full screen keeps the window's
// place; windowed sizes it to the configured size and centres it on the
// primary screen.
void WIN32_ApplyWindowMode();
// Full screen at width x height (the mode's, with its full height): where
// no window manager makes the window cover the screen, it is placed at the
// screen's corner at that size itself, so the picture of that size is
// shown whole.
void WIN32_CoverScreen(int width, int height);

// The window procedure: handles the window's own events (closing ends the
// program with exit code 0; Alt+Enter queues "toggle vid_fullscreen"; focus
// changes switch game-pad input on and off) and queues the character events
// of the input front end: typed text and the characters of Backspace, Tab,
// Enter and Escape. Answers true for an event that is the window's alone;
// the input object passes every event here first and reads the others
// (keys, mouse, game pads) itself.
bool WIN32_WndProc(const SDL_Event& event);
// The next event for the window procedure and the input: SDL's, after a
// SIGINT or SIGTERM that asked the game to end has come as SDL_QUIT.
bool WIN32_PollEvent(SDL_Event& event);
// Takes every waiting event through the window procedure alone (while no
// input object reads them).
void WIN32_PumpMessages();

// True while the main window has the keyboard focus (always true with no
// window system: SDL's offscreen and dummy drivers give no focus).
bool WIN32_HasFocus();
// False while the game is in the background: game-pad input and vibration
// stop then.
bool WIN32_IsApplicationActive();
// True when there is no display to show windows and boxes on (SDL's
// offscreen or dummy video driver, or no display at all).
bool WIN32_IsHeadless();

// Starts the program again (our own executable, no arguments); the restart
// at the end of shutdown.
bool WIN32_RelaunchProgram();

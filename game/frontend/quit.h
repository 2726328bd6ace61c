// Quit and restart: the console commands "quit" and "restart" end the
// program through the normal exit, which runs the shutdown (configuration
// file, profile); "restart" also asks the shutdown to start the program
// again. The quit-screen flag is offered each input event first and pauses
// the game while set.
#pragma once

#include <cstdint>

// Clears both flags (start-up).
void QUIT_Construct();
bool QUIT_IsQuitScreenUp();
// While the quit screen is up, a key press (event type 1) ends the program
// with exit code 0. Never consumes the event.
bool QUIT_HandleInput(uint32_t eventType);
bool QUIT_GetRestartFlag();

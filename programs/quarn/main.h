// The spine of the game program: the ordered start-up of every module, the
// three per-pass steps that the main loop (core/main_loop.h) runs, and the
// ordered shutdown with the optional relaunch. This library links every
// subsystem.
#pragma once

// Constructs every module in its fixed order, printing each step's progress
// line. A recoverable error that escapes a step shows the error box and
// ends the program with exit code 1; an end asked for (MAIN_RequestEnd)
// ends it with exit code 0 before the next step.
void MAIN_Construct();
// Whether the start-up has read every setting that the shutdown stores back
// into the configuration file (false while it starts, and when it ended
// before that).
bool MAIN_HaveSettingsBeenRead();
// An end asked for while the game starts (Ctrl+C, SIGTERM) ends it between
// two steps, as a quit would, with exit code 0: the shutdown frees what the
// steps before have started.
void MAIN_EndIfRequested();
// Installs what the lower libraries ask of the modules above them: the
// object classes, the face-action class and test, the map's state reader,
// the texture lookups, the cheats, and the tables of the game state, the sound,
// the main loop, the console, the input, the bindings, the skill list, the
// renderer and the script services. The first thing MAIN_Construct does.
void MAIN_InstallHooks();
// The input step of one tick.
void MAIN_ProcessInput();
// The game step of one tick.
void MAIN_Tick();
// One frame.
void MAIN_Render();
// The frame-rate readout: the text in the default font at the left of the
// screen rectangle, one line above its bottom, with kerning except around
// digits.
void MAIN_DrawFrameRate(const char* text);
// Exit handler: frees the modules in order, writes the configuration file
// (once the start-up has read the settings in it), and starts the program
// again when "restart" asked for it.
void MAIN_Destruct();

// The program's entry: the window side's start, the services' start,
// MAIN_Construct, the title sequence unless the command line holds "+map",
// and the main loop, which never returns.
int WinMain(int argc, char** argv);

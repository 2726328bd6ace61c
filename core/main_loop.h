// The fixed-step main loop: 60 ticks a second on the timer's millisecond
// clock, each tick an input step and a game step, then one frame; the clock
// re-synchronisation that long operations ask for; and the catch of the
// recoverable error. The steps themselves are the game program's
// (MAIN_ProcessInput, MAIN_Tick, MAIN_Render); it installs them here, and
// tests install their own together with a clock of their own (TIMER_SetTimer).
// The steps are a real boundary: the loop is in the core, the program's
// spine (programs/quarn) links every library above it, and the loop's tests run
// it alone.
#pragma once

#include <cstdint>

// One tick: the single-precision constant 16.666666 used as a double.
constexpr double MAIN_TICK_MILLISECONDS = double(16.666666f);
// The idle wait sleeps only once the current tick is more than this old.
constexpr double MAIN_IDLE_SLEEP_AFTER = 3.0;

struct MainLoopSteps {
    void (*processInput)() = nullptr;
    void (*tick)() = nullptr;
    void (*render)() = nullptr;
    // The recovery from a recoverable error while a map runs: unload it,
    // clear the carried player state, reload the menu textures, resync,
    // open the main menu, drop a replay recording and stop a playback.
    void (*leaveRunningMap)() = nullptr;
    // Shows the text in the error menu.
    void (*openErrorMenu)(const char* text) = nullptr;
};

void MAIN_SetLoopSteps(const MainLoopSteps& steps);
// The steps installed (a test wraps them to watch each tick).
const MainLoopSteps& MAIN_GetLoopSteps();

// The profiler sections of the loop, registered at start-up.
enum MainProfilerSection {
    MAINPROFILER_INPUT,
    MAINPROFILER_GAME,
    MAINPROFILER_FRAME,
    MAINPROFILER_SOUND,
    MAINPROFILER_SPARE1,
    MAINPROFILER_SPARE2,
    MAINPROFILER_SPARE3,
    MAINPROFILER_COUNT,
};
void MAIN_RegisterProfilerSections();
int32_t MAIN_GetProfilerSection(MainProfilerSection section);

// Restarts the tick count from the present and ends the current catch-up:
// called when a long operation ends (map load, map change, screen
// transitions), so that the time it took is not caught up tick by tick.
void MAIN_ResyncTicks();

// The loop's first steps: runs the command line's console commands, then
// counts ticks from the present.
void MAIN_StartLoop();
// One pass: waits for a due tick, runs every due tick, draws one frame. A
// recoverable error raised in it (or handed over by a worker) is handled
// here and the pass ends.
void MAIN_RunPass();
// Before the program ends on request: a screenshot asked for is taken at
// the end of the next frame, so when one waits that frame is drawn now
// ("vid_screenshot; quit" keeps its shot). A recoverable error in the
// drawing is printed on the console.
void MAIN_DrawFrameForPendingScreenShots();
// MAIN_StartLoop, then passes forever. The program ends through exit.
[[noreturn]] void MAIN_MainLoop();

// An end asked for from outside the game (SIGINT, SIGTERM): the game ends as
// closing its window ends it, through the shutdown, but at the first point
// that can end it: between two start-up steps while it starts (the long
// steps leave the rest of their files once it is asked), at the next input
// step once it runs. MAIN_RequestEnd may be called from a signal handler; it
// answers whether the end had been asked for already.
bool MAIN_RequestEnd();
bool MAIN_IsEndRequested();
// Forgets the request (tests).
void MAIN_ForgetEndRequest();

// The number of the last tick run (tests).
int32_t MAIN_GetTickBase();

// Counts a frame and formats the frame-rate readout "FPS: %d (%d ms)".
void MAIN_FormatFrameRate(char (&text)[64]);

/*
 * Runs the fixed-step loop on the timer's millisecond clock. main_tickBase holds the last tick
 * run; each pass waits until the clock, cut into ticks of MAIN_TICK_MILLISECONDS, passes it, runs
 * an input step and a game step per due tick while advancing the base, then renders once.
 * MAIN_ResyncTicks raises main_resync, which ends the catch-up after the current tick and re-bases
 * the count once the frame is drawn. A recoverable error from the command line, the steps or a
 * worker goes to main_Recover. A null step is skipped but still timed in its profiler section.
 */
#include "core/main_loop.h"

#include "core/args.h"
#include "core/error.h"
#include "core/map_state.h"
#include "core/profiler.h"
#include "core/renderer.h"
#include "core/text.h"
#include "core/timer.h"

#include <atomic>

// Copied by value from MAIN_SetLoopSteps; any pointer left null is skipped by main_RunStep and
// main_Recover.
static MainLoopSteps main_steps;
static int32_t main_tickBase;
static bool main_resync;
// Every entry stays -1 until MAIN_RegisterProfilerSections runs, and main_RunStep passes whatever
// value the entry holds.
static int32_t main_profilerSections[MAINPROFILER_COUNT] = {-1, -1, -1, -1, -1, -1, -1};

// State of the frame-rate readout: frames counted since main_secondMark (in seconds), the count
// shown after the last rollover, and the clock at the previous readout.
static uint32_t main_framesCounted;
static uint32_t main_framesShown;
static float main_secondMark;
static uint32_t main_previousReadout;

// Written by a signal handler: an atomic that needs no lock.
static std::atomic<bool> main_endRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void MAIN_SetLoopSteps(const MainLoopSteps& steps)
{
    main_steps = steps;
}

const MainLoopSteps& MAIN_GetLoopSteps()
{
    return main_steps;
}

// Packs opaque 0xAARRGGBB, e.g. (255, 32, 144) gives 0xFFFF2090.
static uint32_t main_Colour(uint32_t red, uint32_t green, uint32_t blue)
{
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

void MAIN_RegisterProfilerSections()
{
    main_profilerSections[MAINPROFILER_INPUT] = PROFILER_AddSection(main_Colour(255, 32, 144), 0);
    main_profilerSections[MAINPROFILER_GAME] = PROFILER_AddSection(main_Colour(144, 255, 32), 2);
    main_profilerSections[MAINPROFILER_FRAME] = PROFILER_AddSection(main_Colour(32, 144, 255), 13);
    main_profilerSections[MAINPROFILER_SOUND] = PROFILER_AddSection(main_Colour(32, 255, 255), 1);
    main_profilerSections[MAINPROFILER_SPARE1] = PROFILER_AddSection(main_Colour(255, 255, 0), 255);
    main_profilerSections[MAINPROFILER_SPARE2] = PROFILER_AddSection(main_Colour(255, 0, 255), 255);
    main_profilerSections[MAINPROFILER_SPARE3] = PROFILER_AddSection(main_Colour(0, 255, 255), 255);
}

int32_t MAIN_GetProfilerSection(MainProfilerSection section)
{
    return main_profilerSections[section];
}

// The clock converted as an unsigned value, so that counts past 2^31 still
// divide right.
static int32_t main_TicksAt(uint32_t clock)
{
    // Truncates toward zero, e.g. clock 1000 ms / 16.666666030... gives 60.0000024, so tick 60.
    return int32_t(double(clock) / MAIN_TICK_MILLISECONDS);
}

// Re-bases now, and the flag makes MAIN_RunPass stop its catch-up before advancing the base and
// re-base again after the frame.
void MAIN_ResyncTicks()
{
    main_tickBase = main_TicksAt(TIMER_GetTime());
    main_resync = true;
}

int32_t MAIN_GetTickBase()
{
    return main_tickBase;
}

// The section is started and stopped even when the step is null.
static void main_RunStep(void (*step)(), MainProfilerSection section)
{
    PROFILER_StartSection(main_profilerSections[section]);
    if (step)
        step();
    PROFILER_StopSection(main_profilerSections[section]);
}

// The running map is left first, only while it runs, and then the error menu shows the text.
static void main_Recover(const char* text)
{
    if (MAPSTATE_Get() == MAPSTATE_RUNNING && main_steps.leaveRunningMap)
        main_steps.leaveRunningMap();
    if (main_steps.openErrorMenu)
        main_steps.openErrorMenu(text);
}

void MAIN_StartLoop()
{
    // The command line's commands run as the loop's would: a recoverable
    // error among them opens the error menu, and the commands after it run
    // in the first tick.
    try {
        ARGS_QueueCommands();
    } catch (const CRecoverableError& error) {
        main_Recover(error.Text());
    }
    // Taken after the commands, so the time they took is not caught up.
    main_tickBase = main_TicksAt(TIMER_GetTime());
}

void MAIN_RunPass()
{
    try {
        // Inside the try, so an error handed over by a worker takes the same recovery as one
        // thrown by a step.
        ERROR_ReportWorkerError();
        uint32_t clock = TIMER_GetTime();
        int32_t due = main_TicksAt(clock) - main_tickBase;
        // Spins until a tick is due, sleeping 1 ms only once the clock is over 3 ms past the
        // current tick's start: base 60 starts at about 1000.0 ms, so at 1003 ms (3.00004 ms in)
        // it sleeps.
        while (due <= 0) {
            if (double(clock) - double(main_tickBase) * MAIN_TICK_MILLISECONDS > MAIN_IDLE_SLEEP_AFTER)
                TIMER_Sleep(1);
            clock = TIMER_GetTime();
            due = main_TicksAt(clock) - main_tickBase;
        }
        // The base advances only after both steps of a tick finish; a throw or a resync leaves it
        // unadvanced and drops the remaining due ticks of this pass.
        for (int32_t tick = 0; tick < due; ++tick) {
            main_RunStep(main_steps.processInput, MAINPROFILER_INPUT);
            main_RunStep(main_steps.tick, MAINPROFILER_GAME);
            if (main_resync)
                break;
            ++main_tickBase;
        }
        main_RunStep(main_steps.render, MAINPROFILER_FRAME);
        // Re-based after the frame, so the drawing time is not caught up either.
        if (main_resync) {
            main_tickBase = main_TicksAt(TIMER_GetTime());
            main_resync = false;
        }
    } catch (const CRecoverableError& error) {
        main_Recover(error.Text());
    }
}

void MAIN_DrawFrameForPendingScreenShots()
{
    if (RENDERER_HasPendingScreenShots() && main_steps.render)
        ERROR_ReportOnConsole(main_steps.render);
}

void MAIN_MainLoop()
{
    MAIN_StartLoop();
    for (;;)
        MAIN_RunPass();
}

bool MAIN_RequestEnd()
{
    // exchange returns the previous value, so true means the end had already been asked for.
    return main_endRequested.exchange(true);
}

bool MAIN_IsEndRequested()
{
    return main_endRequested.load();
}

void MAIN_ForgetEndRequest()
{
    main_endRequested = false;
}

void MAIN_FormatFrameRate(char (&text)[64])
{
    const uint32_t clock = TIMER_GetTime();
    const float seconds = float(clock) / 1000.0f;
    ++main_framesCounted;
    // The mark starts at 0; once more than a second has passed, the count including this frame
    // becomes the shown rate and counting restarts.
    if (main_secondMark + 1.0f < seconds) {
        main_framesShown = main_framesCounted;
        main_secondMark = seconds;
        main_framesCounted = 0;
    }
    // The milliseconds are the clock difference since the previous call, taken in unsigned
    // arithmetic before the cast.
    TEXT_Format(text, sizeof(text), "FPS: %d (%d ms)", int(main_framesShown), int(clock - main_previousReadout));
    main_previousReadout = clock;
}

#include "core/args.h"
#include "core/command.h"
#include "core/error.h"
#include "core/main_loop.h"
#include "core/map_state.h"
#include "core/profiler.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the loop's steps did, in order.
std::vector<std::string> g_trace;
int g_resyncAtTick = -1;
int g_throwAtTick = -1;
int g_ticks;

class MainLoop : public testing::Test {
protected:
    void SetUp() override
    {
        g_trace.clear();
        MAPSTATE_Set(0);
        g_resyncAtTick = g_throwAtTick = -1;
        g_ticks = 0;
        const char* argv[] = {"Quarn"};
        testing::internal::CaptureStdout();
        ARGS_Construct(1, argv);
        testing::internal::GetCapturedStdout();

        MainLoopSteps steps;
        steps.processInput = [] { g_trace.push_back("input"); };
        steps.tick = [] {
            g_trace.push_back("tick");
            const int tick = g_ticks++;
            if (tick == g_resyncAtTick)
                MAIN_ResyncTicks();
            if (tick == g_throwAtTick)
                ERROR_ThrowError("%s: Broken!", "test_Tick");
        };
        steps.render = [] { g_trace.push_back("frame"); };
        steps.leaveRunningMap = [] { g_trace.push_back("leave map"); };
        steps.openErrorMenu = [](const char* text) { g_trace.push_back(std::string("error menu: ") + text); };
        MAIN_SetLoopSteps(steps);
    }
    void TearDown() override
    {
        MAIN_SetLoopSteps({});
        MAPSTATE_Set(MAPSTATE_NONE);
    }

    // Starts the loop with the clock at start, then runs one pass with the
    // clock at now.
    void StartAndRunPass(uint32_t start, uint32_t now)
    {
        m_clock->now = start;
        MAIN_StartLoop();
        m_clock->now = now;
        MAIN_RunPass();
    }

    TestClockInstaller m_clock;
};

std::vector<std::string> Repeat(int ticks)
{
    std::vector<std::string> trace;
    for (int i = 0; i < ticks; ++i)
        trace.insert(trace.end(), {"input", "tick"});
    trace.push_back("frame");
    return trace;
}

TEST_F(MainLoop, IdleSleepsOnlyWhenMoreThanThreeMillisecondsPastTheTick)
{
    const struct {
        uint32_t start; // the clock when the loop starts (sets the tick base)
        uint32_t idle;  // the clock while no tick is due
        bool sleeps;
    } cases[] = {
        {0, 3, false},  // exactly 3.0 ms past tick 0
        {0, 4, true},
        {50, 53, true}, // tick 3 began at 49.99999809 ms: 3.0000019 ms past
        {50, 52, false},
        {0, 0, false},
    };
    for (const auto& c : cases) {
        m_clock->sleeps = 0;
        m_clock->now = c.start;
        MAIN_StartLoop();
        // The first reading is the idle time; the next ones find a tick due.
        m_clock->onRead = [c](TestClock& clock) {
            clock.now = clock.reads == 1 ? c.idle : c.idle + 17;
        };
        m_clock->reads = 0;
        MAIN_RunPass();
        m_clock->onRead = nullptr;
        EXPECT_EQ(m_clock->sleeps, c.sleeps ? 1u : 0u) << c.start << " " << c.idle;
    }
}

TEST_F(MainLoop, IdleWaitSleepsOneMillisecondAtATimeUntilATickIsDue)
{
    StartAndRunPass(0, 5);
    // From 5 ms to the first boundary at 16.67 ms: sleeps at 5 .. 16.
    EXPECT_EQ(m_clock->sleeps, 12u);
    EXPECT_EQ(g_trace, Repeat(1));
}

TEST_F(MainLoop, DueTicksAllRunBeforeOneFrame)
{
    StartAndRunPass(0, 167); // ten ticks due after a stall
    EXPECT_EQ(g_trace, Repeat(10));
    EXPECT_EQ(MAIN_GetTickBase(), 10);
}

TEST_F(MainLoop, ResyncStopsTheCatchUpAndCountsFromTheClock)
{
    g_resyncAtTick = 2;
    m_clock->now = 0;
    MAIN_StartLoop();
    m_clock->now = 167;
    // The long operation ends at 500 ms: the frame and the re-base read it.
    m_clock->onRead = [](TestClock& clock) {
        if (g_ticks > 2)
            clock.now = 500;
    };
    MAIN_RunPass();
    EXPECT_EQ(g_trace, Repeat(3));
    EXPECT_EQ(MAIN_GetTickBase(), 30); // 500 / 16.67
    g_trace.clear();
    m_clock->onRead = nullptr;
    m_clock->now = 517;
    MAIN_RunPass();
    EXPECT_EQ(g_trace, Repeat(1));
}

TEST_F(MainLoop, ClockPastTwoToTheThirtyOneStillCounts)
{
    const uint32_t start = 0x90000000u;
    StartAndRunPass(start, start + 34);
    EXPECT_EQ(g_trace, Repeat(2));
    EXPECT_GT(MAIN_GetTickBase(), 0);
}

TEST_F(MainLoop, RecoverableErrorWithoutAMapOpensOnlyTheErrorMenu)
{
    g_throwAtTick = 1;
    StartAndRunPass(0, 50);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"input", "tick", "input", "tick", "error menu: test_Tick: Broken!"}));
    // The loop goes on with the remaining due tick.
    g_trace.clear();
    MAIN_RunPass();
    EXPECT_EQ(g_trace, Repeat(2));
}

TEST_F(MainLoop, RecoverableErrorWhileAMapRunsLeavesItFirst)
{
    MAPSTATE_Set(4);
    g_throwAtTick = 0;
    StartAndRunPass(0, 17);
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{"input", "tick", "leave map", "error menu: test_Tick: Broken!"}));
}

// A worker's error is handed to the main thread and shown by its next pass,
// in place of that pass's steps; and once only, when the worker raises it
// while the main loop runs (the thread checker's pass runs this test).
TEST_F(MainLoop, RecoverableErrorOfAConcurrentWorkerReachesTheErrorMenu)
{
    const std::string shown = "error menu: test_Worker: Lost!";
    std::thread worker([] { ERROR_RunWorker([] { ERROR_ThrowError("%s: Lost!", "test_Worker"); }); });
    worker.join();
    StartAndRunPass(0, 17);
    EXPECT_EQ(g_trace, (std::vector<std::string>{shown}));

    g_trace.clear();
    std::thread running([] { ERROR_RunWorker([] { ERROR_ThrowError("%s: Lost!", "test_Worker"); }); });
    for (int pass = 0; pass < 1000 && std::count(g_trace.begin(), g_trace.end(), shown) == 0; ++pass) {
        m_clock->now += 17;
        MAIN_RunPass();
    }
    running.join();
    // A pass after the join shows it if the passes before came too soon.
    m_clock->now += 17;
    MAIN_RunPass();
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), shown), 1);
    EXPECT_FALSE(ERROR_WorkerErrorPending());
}

ConsoleCommand g_raiseCommand("test_raise", [](const CommandArgs&) { ERROR_ThrowError("%s: Refused!", "test_Raise"); });
ConsoleCommand g_traceCommand("test_trace", [](const CommandArgs& args) { g_trace.push_back(args[0]); });

TEST_F(MainLoop, CommandLineCommandThatRaisesARecoverableErrorOpensTheErrorMenu)
{
    const char* argv[] = {"Quarn", "+test_raise", "+test_trace", "-nosound"};
    testing::internal::CaptureStdout();
    ARGS_Construct(4, argv);
    testing::internal::GetCapturedStdout();
    MAPSTATE_Set(4);
    m_clock->now = 0;
    MAIN_StartLoop(); // an escaping error would end the test program here
    EXPECT_EQ(g_trace, (std::vector<std::string>{"leave map", "error menu: test_Raise: Refused!"}));
    // The commands after it wait for the first tick's queue pass.
    ASSERT_EQ(COMMAND_GetNumQueued(), 1u);
    COMMAND_Tick();
    EXPECT_EQ(g_trace.back(), "test_trace");
}

TEST_F(MainLoop, ProfilerSectionsSumTheSteps)
{
    PROFILER_Destruct();
    MAIN_RegisterProfilerSections();
    ASSERT_EQ(PROFILER_GetNumSections(), 7);
    EXPECT_EQ(PROFILER_GetSection(MAIN_GetProfilerSection(MAINPROFILER_GAME))->budget, 2u);
    EXPECT_EQ(PROFILER_GetSection(MAIN_GetProfilerSection(MAINPROFILER_FRAME))->colour, 0xFF2090FFu);
    // Each game step takes 5 ms of the clock.
    MainLoopSteps steps;
    steps.tick = [] { TIMER_Sleep(5); };
    MAIN_SetLoopSteps(steps);
    StartAndRunPass(0, 34);
    EXPECT_EQ(PROFILER_GetSection(MAIN_GetProfilerSection(MAINPROFILER_GAME))->accumulated, 10u);
    EXPECT_EQ(PROFILER_GetSection(MAIN_GetProfilerSection(MAINPROFILER_INPUT))->accumulated, 0u);
    PROFILER_Destruct();
}

TEST_F(MainLoop, FrameRateReadoutCountsFramesPerSecond)
{
    char text[64];
    m_clock->now = 0;
    MAIN_FormatFrameRate(text);
    for (uint32_t ms = 100; ms <= 1100; ms += 100) {
        m_clock->now = ms;
        MAIN_FormatFrameRate(text);
    }
    // At 1.1 s the second mark passes: 12 frames counted so far.
    EXPECT_STREQ(text, "FPS: 12 (100 ms)");
    m_clock->now = 1150;
    MAIN_FormatFrameRate(text);
    EXPECT_STREQ(text, "FPS: 12 (50 ms)");
}

} // namespace

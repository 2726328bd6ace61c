// The timer read on other threads (the map loader's stopwatches, the
// particle tool's render thread) while the main thread replaces it or shuts
// it down. The ThreadSanitizer pass runs these.
#include "core/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Waits for the flag to be set, at most ten seconds.
bool WaitFor(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 10000 && !flag.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag.load();
}

struct Gate {
    std::atomic<bool> reading{false};
    std::atomic<bool> replaced{false};
    std::atomic<bool> destroyed{false};
    std::atomic<bool> destroyedWhileRead{false};
} g_gate;

// A timer whose reading waits until the main thread has replaced it, and
// which tells whether it was destroyed meanwhile. Its reading touches
// nothing of the object itself once it waits.
class GateTimer : public CTimer {
public:
    ~GateTimer() override { g_gate.destroyed = true; }
    uint32_t GetTime() override
    {
        g_gate.reading = true;
        WaitFor(g_gate.replaced);
        g_gate.destroyedWhileRead = g_gate.destroyed.load();
        return 7;
    }
};

} // namespace

TEST(TimerConcurrent, ATimerReplacedWhileAnotherThreadReadsItLastsUntilTheReadingEnds)
{
    TIMER_SetTimer(new GateTimer);
    std::atomic<uint32_t> read{0};
    std::thread reader([&read] { read = TIMER_GetTime(); });
    ASSERT_TRUE(WaitFor(g_gate.reading));
    TIMER_SetTimer(new CWin32Timer);
    g_gate.replaced = true;
    reader.join();
    EXPECT_EQ(read.load(), 7u);
    EXPECT_FALSE(g_gate.destroyedWhileRead.load());
    EXPECT_TRUE(g_gate.destroyed.load()) << "gone once the reading ended";
    EXPECT_LT(TIMER_GetTime(), 1000u) << "the new timer answers";
    TIMER_SetTimer(nullptr);
}

TEST(TimerConcurrent, ReadersRunOnWhileTheTimerIsReplacedAndShutDown)
{
    TIMER_Construct();
    std::atomic<bool> stop{false};
    std::atomic<int> readings{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                uint32_t stopwatch;
                TIMER_StartStopwatch(&stopwatch);
                TIMER_Sleep(0);
                TIMER_StopStopwatch(&stopwatch);
                ++readings;
            }
        });
    }
    for (int i = 0; i < 500; ++i) {
        // Each replacement waits until the readers have read the timer it
        // replaces, so that every kind of change meets a reading.
        const int before = readings;
        for (int k = 0; k < 10000 && readings - before < 2; ++k)
            std::this_thread::yield();
        switch (i % 3) {
        case 0:
            TIMER_SetTimer(new CWin32Timer);
            break;
        case 1:
            TIMER_Destruct();
            break;
        default:
            TIMER_Construct();
            break;
        }
    }
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_GT(readings.load(), 500);
    TIMER_Destruct();
    EXPECT_EQ(TIMER_GetTime(), 0u);
}

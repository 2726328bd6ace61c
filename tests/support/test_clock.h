// A clock for tests: the timer's milliseconds are whatever the test sets,
// and sleeping advances them, so a test drives the main loop and the
// stopwatches without waiting.
#pragma once

#include "core/timer.h"

#include <atomic>
#include <cstdint>
#include <functional>

class TestClock : public CTimer {
public:
    uint32_t now = 0;
    uint32_t sleeps = 0;       // calls of Sleep
    uint32_t reads = 0;        // calls of GetTime
    // Runs at every reading before the time is answered (a test may move
    // the clock on as the loop reads it).
    std::function<void(TestClock&)> onRead;

    uint32_t GetTime() override
    {
        ++reads;
        if (onRead)
            onRead(*this);
        return now;
    }
    void Sleep(uint32_t milliseconds) override
    {
        ++sleeps;
        now += milliseconds;
    }
};

// Installs a TestClock as the game's timer for the lifetime of the object.
class TestClockInstaller {
public:
    TestClockInstaller() : m_clock(new TestClock) { TIMER_SetTimer(m_clock); }
    ~TestClockInstaller() { TIMER_SetTimer(nullptr); }
    TestClock& operator*() { return *m_clock; }
    TestClock* operator->() { return m_clock; }

private:
    TestClock* m_clock;
};

// The main loop's clock for the whole game run in process: it moves on a
// millisecond at every reading and by every wait, from any thread, so the
// loop never waits for real time and each pass runs a tick or two. A test
// that waits long in game time advances it by whole ticks before a pass, so
// that the pass runs them all and draws one frame; Now is the game time that
// has passed.
class LoopClock : public CTimer {
public:
    uint32_t GetTime() override { return ++m_now; }
    void Sleep(uint32_t milliseconds) override { m_now += milliseconds; }
    void Advance(uint32_t milliseconds) { m_now += milliseconds; }
    uint32_t Now() const { return m_now; }

private:
    std::atomic<uint32_t> m_now{0};
};

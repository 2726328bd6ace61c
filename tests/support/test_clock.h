// A clock for tests: the timer's milliseconds are whatever the test sets,
// and sleeping advances them, so a test drives the main loop and the
// stopwatches without waiting.
#pragma once

#include "core/timer.h"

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

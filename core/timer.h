// The game's clock: a millisecond timer behind the CTimer interface, held by
// one pointer. The main loop derives its 60 Hz tick from it and loaders time
// themselves with the stopwatch. Nothing else reads the system clock, so a
// test drives the whole loop by installing a clock of its own.
#pragma once

#include <cstdint>

class CTimer {
public:
    virtual ~CTimer() = default;
    // Milliseconds since the timer was made; wraps as an unsigned 32-bit
    // count.
    virtual uint32_t GetTime() = 0;
    // Waits that many milliseconds (the main loop's idle wait).
    virtual void Sleep(uint32_t milliseconds);
};

// The system's monotonic clock with millisecond resolution.
class CWin32Timer : public CTimer {
public:
    CWin32Timer();
    uint32_t GetTime() override;

private:
    int64_t m_start; // steady clock at construction, in milliseconds
};

// Creates the system timer; fatal when that fails.
void TIMER_Construct();
void TIMER_Destruct();
// Replaces the timer (and destroys the old one); takes ownership. Null
// leaves no timer. Safe while other threads read the timer: a timer that
// one of them is reading is destroyed when that reading ends.
void TIMER_SetTimer(CTimer* timer);
// The timer's milliseconds; 0 while there is no timer.
uint32_t TIMER_GetTime();
// The timer's wait; nothing while there is no timer.
void TIMER_Sleep(uint32_t milliseconds);
// Stores the current milliseconds at *start and returns them.
uint32_t TIMER_StartStopwatch(uint32_t* start);
// Replaces the stored start by the milliseconds elapsed since it.
void TIMER_StopStopwatch(uint32_t* start);

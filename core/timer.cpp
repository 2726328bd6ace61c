#include "core/timer.h"

#include "core/error.h"

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

// Worker threads (the map loader's stopwatches) read the pointer while the
// main thread owns it.
static std::atomic<CTimer*> timer_timer{nullptr};

static int64_t timer_SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void CTimer::Sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

CWin32Timer::CWin32Timer() : m_start(timer_SteadyMilliseconds())
{
}

uint32_t CWin32Timer::GetTime()
{
    return uint32_t(uint64_t(timer_SteadyMilliseconds() - m_start));
}

void TIMER_Construct()
{
    CTimer* timer = new (std::nothrow) CWin32Timer;
    if (!timer) {
        ERROR_FatalError("%s: Failed to initialize the timer!", "TIMER_Construct");
        return;
    }
    TIMER_SetTimer(timer);
}

void TIMER_Destruct()
{
    TIMER_SetTimer(nullptr);
}

void TIMER_SetTimer(CTimer* timer)
{
    delete timer_timer.exchange(timer);
}

uint32_t TIMER_GetTime()
{
    CTimer* timer = timer_timer.load();
    return timer ? timer->GetTime() : 0;
}

void TIMER_Sleep(uint32_t milliseconds)
{
    if (CTimer* timer = timer_timer.load())
        timer->Sleep(milliseconds);
}

uint32_t TIMER_StartStopwatch(uint32_t* start)
{
    *start = TIMER_GetTime();
    return *start;
}

void TIMER_StopStopwatch(uint32_t* start)
{
    *start = TIMER_GetTime() - *start;
}

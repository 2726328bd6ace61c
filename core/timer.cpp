#include "core/timer.h"

#include "core/error.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

// Other threads (the map loader's stopwatches, the particle tool's render
// thread) read the timer while the main thread may replace it or shut it
// down. A reader holds its own reference for the length of its call, so a
// timer replaced under it goes only when the last reader is done with it.
static std::mutex timer_lock;
static std::shared_ptr<CTimer> timer_timer;

static std::shared_ptr<CTimer> timer_Get()
{
    std::lock_guard<std::mutex> hold(timer_lock);
    return timer_timer;
}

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
    std::shared_ptr<CTimer> replaced(timer);
    {
        std::lock_guard<std::mutex> hold(timer_lock);
        timer_timer.swap(replaced);
    }
    // The old timer goes here, outside the lock, unless a reader still
    // holds it.
}

uint32_t TIMER_GetTime()
{
    const std::shared_ptr<CTimer> timer = timer_Get();
    return timer ? timer->GetTime() : 0;
}

void TIMER_Sleep(uint32_t milliseconds)
{
    if (const std::shared_ptr<CTimer> timer = timer_Get())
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

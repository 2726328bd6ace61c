/*
 * One list under one lock, shared by the loading thread, which appends to it, and the main thread,
 * which runs, counts or drops it.
 */
#include "game/play/deferred_work.h"

#include "game/world/map.h"

#include <mutex>
#include <vector>

static std::mutex deferred_lock;
static std::vector<std::function<void()>> deferred_work;

void DEFERRED_RunOnMainThread(std::function<void()> work)
{
    if (MAP_GetMapState() == MAPSTATE_RUNNING) {
        work();
        return;
    }
    std::lock_guard guard(deferred_lock);
    deferred_work.push_back(std::move(work));
}

void DEFERRED_RunPending()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard guard(deferred_lock);
        // The steps run unlocked after the swap, so a step may hand in more work without deadlock;
        // that work waits for the next call.
        work.swap(deferred_work);
    }
    for (const std::function<void()>& step : work)
        step();
}

void DEFERRED_Drop()
{
    std::lock_guard guard(deferred_lock);
    deferred_work.clear();
}

size_t DEFERRED_GetNumPending()
{
    std::lock_guard guard(deferred_lock);
    return deferred_work.size();
}

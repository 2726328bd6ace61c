#include "game/world/object_workers.h"

#include "core/error.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct WorkerPool {
    std::mutex lock;
    std::condition_variable start;
    std::condition_variable done;
    std::thread threads[OBJECTWORKERS_COUNT];
    int32_t threadCount = 0;
    void (*slice)(int32_t) = nullptr;
    uint64_t generation = 0; // one step per run; a worker runs when it changes
    int32_t pending = 0;     // threads still busy with the current run
    bool stopping = false;
};

} // namespace

// Allocated on first use and freed only by OBJECTWORKERS_Stop, so that a
// program that ends without stopping the pool never destroys a mutex that a
// waiting worker still holds on to.
static WorkerPool* objectworkers_pool;

// The cores the process may run on (its affinity mask, which a taskset
// narrows; the hardware count does not see that), one to eight.
static int32_t objectworkers_Cores(cpu_set_t& cores)
{
    CPU_ZERO(&cores);
    int32_t count = 0;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0)
        count = CPU_COUNT(&cores);
    else
        count = int32_t(std::thread::hardware_concurrency());
    return std::clamp(count, 1, OBJECTWORKERS_COUNT);
}

// Keeps thread t on the t-th core of the mask when there is a thread for
// every core. Woken together, threads free to move are often queued on the
// core that woke them and run one after the other while another core of
// the process idles; the pass then takes nearly as long as on one core.
// With more cores than threads the scheduler keeps its choice.
static void objectworkers_Pin(std::thread& thread, const cpu_set_t& cores, int32_t t)
{
    if (CPU_COUNT(&cores) > OBJECTWORKERS_COUNT)
        return;
    int32_t seen = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &cores))
            continue;
        if (seen++ == t) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pthread_setaffinity_np(thread.native_handle(), sizeof(one), &one);
            return;
        }
    }
}

// Thread t runs slices t, t + n, t + 2n, ... of each run, for n threads.
static void objectworkers_Main(WorkerPool* pool, int32_t thread)
{
    uint64_t seen = 0;
    std::unique_lock guard(pool->lock);
    for (;;) {
        pool->start.wait(guard, [&] { return pool->stopping || pool->generation != seen; });
        if (pool->stopping)
            return;
        seen = pool->generation;
        void (*slice)(int32_t) = pool->slice;
        guard.unlock();
        // Nothing raised on a worker ends the program from there: the error
        // is handed to the main thread, which raises it after the pass. A
        // slice that fails does not keep the thread's later slices from
        // running.
        for (int32_t worker = thread; worker < OBJECTWORKERS_COUNT; worker += pool->threadCount)
            ERROR_RunWorker([slice, worker] { slice(worker); });
        guard.lock();
        if (--pool->pending == 0)
            pool->done.notify_one();
    }
}

void OBJECTWORKERS_Run(void (*slice)(int32_t worker))
{
    if (!objectworkers_pool) {
        WorkerPool* pool = new WorkerPool;
        cpu_set_t cores;
        pool->threadCount = objectworkers_Cores(cores);
        for (int32_t t = 0; t < pool->threadCount; ++t) {
            pool->threads[t] = std::thread(objectworkers_Main, pool, t);
            objectworkers_Pin(pool->threads[t], cores, t);
        }
        objectworkers_pool = pool;
    }
    WorkerPool& pool = *objectworkers_pool;
    {
        std::unique_lock guard(pool.lock);
        pool.slice = slice;
        pool.pending = pool.threadCount;
        ++pool.generation;
        pool.start.notify_all();
        pool.done.wait(guard, [&] { return pool.pending == 0; });
    }
    ERROR_ReportWorkerError();
}

void OBJECTWORKERS_Stop()
{
    WorkerPool* pool = objectworkers_pool;
    if (!pool)
        return;
    {
        std::lock_guard guard(pool->lock);
        pool->stopping = true;
    }
    pool->start.notify_all();
    for (int32_t t = 0; t < pool->threadCount; ++t)
        pool->threads[t].join();
    objectworkers_pool = nullptr;
    delete pool;
}

#include "world/object_workers.h"

#include "core/error.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct WorkerPool {
    std::mutex lock;
    std::condition_variable start;
    std::condition_variable done;
    std::thread threads[OBJECTWORKERS_COUNT];
    void (*slice)(int32_t) = nullptr;
    uint64_t generation = 0; // one step per run; a worker runs when it changes
    int32_t pending = 0;     // workers still busy with the current run
    bool stopping = false;
};

} // namespace

// Allocated on first use and freed only by OBJECTWORKERS_Stop, so that a
// program that ends without stopping the pool never destroys a mutex that a
// waiting worker still holds on to.
static WorkerPool* objectworkers_pool;

static void objectworkers_Main(WorkerPool* pool, int32_t worker)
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
        // is handed to the main thread, which raises it after the pass.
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
        for (int32_t k = 0; k < OBJECTWORKERS_COUNT; ++k)
            pool->threads[k] = std::thread(objectworkers_Main, pool, k);
        objectworkers_pool = pool;
    }
    WorkerPool& pool = *objectworkers_pool;
    {
        std::unique_lock guard(pool.lock);
        pool.slice = slice;
        pool.pending = OBJECTWORKERS_COUNT;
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
    for (std::thread& thread : pool->threads)
        thread.join();
    objectworkers_pool = nullptr;
    delete pool;
}

#include "world/object_workers.h"

#include <condition_variable>
#include <exception>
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
    std::exception_ptr error;
};

} // namespace

// Allocated on first use and freed only by OBJECTWORKERS_Stop, so that a
// program that ends without stopping the pool never destroys a mutex that a
// waiting worker still holds on to.
static WorkerPool* objectworkers_pool;

// The top of every worker's slice. Nothing raised on a worker may end the
// program from there: it is caught and handed to the thread that started the
// run, which raises it again as if it had been raised there.
static std::exception_ptr objectworkers_RunCaught(void (*slice)(int32_t), int32_t worker)
{
    try {
        slice(worker);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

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
        std::exception_ptr error = objectworkers_RunCaught(slice, worker);
        guard.lock();
        if (error && !pool->error)
            pool->error = error;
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
    std::exception_ptr error;
    {
        std::unique_lock guard(pool.lock);
        pool.slice = slice;
        pool.pending = OBJECTWORKERS_COUNT;
        ++pool.generation;
        pool.start.notify_all();
        pool.done.wait(guard, [&] { return pool.pending == 0; });
        error = pool.error;
        pool.error = nullptr;
    }
    if (error)
        std::rethrow_exception(error);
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

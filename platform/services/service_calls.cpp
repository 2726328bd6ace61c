/*
 * Runs service work on one background thread and hands the results back on the main thread.
 * Requests, notices and tasks are queued in services_jobs under services_lock. services_WorkerMain
 * runs them one at a time outside the lock and appends each request's or notice's result to
 * services_replies. SERVICES_RunCallbacks then swaps those replies out and gives each one to the
 * handler registered for its call, or to every callback registered for its notice kind. The
 * handler maps take no lock, so registering and unregistering must happen on the same thread that
 * calls SERVICES_RunCallbacks.
 */
#include "platform/services/service_calls.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A request carries a nonzero call id, a notice carries a kind, and a task carries only its
// function, which services_RunJob checks first.
struct ServiceJob {
    ServiceCall call;  // 0 for a notice or a task
    int32_t notice;    // the notice kind, or 0
    ServiceWork work;  // null for a task
    std::function<void()> task;
};

// Records which call or notice kind a result answers and whether the I/O failure mode was set when
// the work ran. The result stays alive through the shared pointer until every handler has seen it.
struct ServiceReply {
    ServiceCall call;
    int32_t notice;
    bool ioFailure;
    std::shared_ptr<void> result;
};

} // namespace

static std::mutex services_lock;
static std::condition_variable services_wake;
static std::condition_variable services_idle;
static std::deque<ServiceJob> services_jobs;
static std::vector<ServiceReply> services_replies;
// True while the worker runs a job outside the lock. SERVICES_WaitForIdle needs this flag because
// the queue is already empty by then.
static bool services_busy;
static bool services_stopping;
static std::thread services_worker;
// Read when each job runs, so a change applies only to jobs that start after it.
static std::atomic<uint32_t> services_failureMode{SERVICEFAILURE_NONE};
// Call ids start at 1 so that 0 can mark a notice or a task.
static std::atomic<uint64_t> services_nextCall{1};

// Main-thread state: who waits for what.
static std::unordered_map<ServiceCall, ServiceHandler> services_callResults;
// Tokens only grow and the map is ordered, so the callbacks for one notice run in the order they
// were registered.
static std::map<uint64_t, std::pair<int32_t, ServiceHandler>> services_callbacks;
static uint64_t services_nextToken = 1;

static void services_RunJob(ServiceJob& job)
{
    if (job.task) {
        job.task();
        return;
    }
    const uint32_t mode = services_failureMode.load();
    // The work is told to succeed only when no failure mode is set. Under SERVICEFAILURE_IO the
    // reply also carries ioFailure.
    ServiceReply reply{job.call, job.notice, mode == SERVICEFAILURE_IO, job.work(mode == SERVICEFAILURE_NONE)};
    std::lock_guard lock(services_lock);
    services_replies.push_back(std::move(reply));
}

static void services_WorkerMain()
{
    std::unique_lock lock(services_lock);
    for (;;) {
        services_wake.wait(lock, [] { return services_stopping || !services_jobs.empty(); });
        if (services_jobs.empty())
            break; // stopping, and everything queued has run
        ServiceJob job = std::move(services_jobs.front());
        services_jobs.pop_front();
        // Set before the lock is dropped, so a waiter never sees an empty queue while the job is
        // not yet marked busy.
        services_busy = true;
        lock.unlock();
        services_RunJob(job);
        lock.lock();
        services_busy = false;
        // Idle waiters are woken only once the queue has drained, not after every job.
        if (services_jobs.empty())
            services_idle.notify_all();
    }
    services_busy = false;
    services_idle.notify_all();
}

void SERVICES_StartWorker()
{
    std::lock_guard lock(services_lock);
    // A worker that is already running is kept, so a second start does nothing.
    if (services_worker.joinable())
        return;
    services_stopping = false;
    services_worker = std::thread(services_WorkerMain);
}

void SERVICES_StopWorker()
{
    {
        std::lock_guard lock(services_lock);
        services_stopping = true;
    }
    services_wake.notify_all();
    // The worker exits only once the queue is empty, so joining it waits for every queued job to
    // run.
    if (services_worker.joinable())
        services_worker.join();
    std::lock_guard lock(services_lock);
    // Replies not yet delivered and all registrations are dropped, so their handlers never run.
    services_jobs.clear();
    services_replies.clear();
    services_callResults.clear();
    services_callbacks.clear();
}

static void services_Queue(ServiceJob&& job)
{
    {
        std::lock_guard lock(services_lock);
        services_jobs.push_back(std::move(job));
    }
    // Notified after the lock is released, so the woken worker does not block on it straight away.
    services_wake.notify_one();
}

ServiceCall services_PostRequest(ServiceWork work)
{
    const ServiceCall call = services_nextCall.fetch_add(1);
    services_Queue(ServiceJob{call, 0, std::move(work), {}});
    return call;
}

void services_PostNotice(int32_t kind, ServiceWork work)
{
    services_Queue(ServiceJob{0, kind, std::move(work), {}});
}

void services_PostTask(std::function<void()> fn)
{
    services_Queue(ServiceJob{0, 0, {}, std::move(fn)});
}

void services_RegisterCallResult(ServiceCall call, ServiceHandler handler)
{
    // Registering the same call again replaces its handler.
    services_callResults[call] = std::move(handler);
}

void services_UnregisterCallResult(ServiceCall call)
{
    services_callResults.erase(call);
}

uint64_t services_RegisterCallback(int32_t kind, ServiceHandler handler)
{
    const uint64_t token = services_nextToken++;
    services_callbacks[token] = {kind, std::move(handler)};
    return token;
}

void services_UnregisterCallback(uint64_t token)
{
    services_callbacks.erase(token);
}

void SERVICES_RunCallbacks()
{
    // Swapping the list out holds the lock only briefly. The worker can keep adding replies while
    // the handlers run; those replies wait for the next call.
    std::vector<ServiceReply> replies;
    {
        std::lock_guard lock(services_lock);
        replies.swap(services_replies);
    }
    for (ServiceReply& reply : replies) {
        if (reply.call) {
            auto found = services_callResults.find(reply.call);
            if (found == services_callResults.end())
                continue; // nobody waits for it any more
            // The handler is moved out and erased before it runs, so each result reaches its
            // handler once. A handler that registers again for the same call is not erased
            // afterwards.
            ServiceHandler handler = std::move(found->second);
            services_callResults.erase(found);
            handler(reply.result.get(), reply.ioFailure);
            continue;
        }
        // A handler may register or unregister callbacks: walk a copy.
        std::vector<ServiceHandler> handlers;
        for (const auto& [token, entry] : services_callbacks)
            if (entry.first == reply.notice)
                handlers.push_back(entry.second);
        for (const ServiceHandler& handler : handlers)
            handler(reply.result.get(), reply.ioFailure);
    }
}

void SERVICES_SetFailureMode(uint32_t mode)
{
    services_failureMode.store(mode);
}

uint32_t SERVICES_GetFailureMode()
{
    return services_failureMode.load();
}

// A program that ends without stopping the layer (a test, an early exit)
// still lets the worker finish before the state it uses goes away.
static struct ServicesWorkerGuard {
    ~ServicesWorkerGuard() { SERVICES_StopWorker(); }
} services_workerGuard;

void SERVICES_WaitForIdle()
{
    std::unique_lock lock(services_lock);
    // With no running worker nothing would ever empty the queue, so the call returns at once.
    if (!services_worker.joinable())
        return;
    services_idle.wait(lock, [] { return services_jobs.empty() && !services_busy; });
}

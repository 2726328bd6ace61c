#include "services/service_calls.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct ServiceJob {
    ServiceCall call;  // 0 for a notice or a task
    int32_t notice;    // the notice kind, or 0
    ServiceWork work;  // null for a task
    std::function<void()> task;
    uint32_t failure = SERVICEFAILURE_NONE; // how the request ends, fixed when it was made
};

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
static bool services_busy;
static bool services_stopping;
static std::thread services_worker;
static std::atomic<uint32_t> services_failureMode{SERVICEFAILURE_NONE};
static std::atomic<uint64_t> services_nextCall{1};
static std::atomic<uint32_t> services_switches{0};
// Requests still to be posted before the failure mode applies.
static std::atomic<uint32_t> services_failureDelay{0};

// Who waits for what. A request may be made on one thread and its result
// pumped on another (the editor's Workshop worker), so the tables have a
// lock of their own, never held while a handler runs. A result that finds
// no call result waits, unclaimed, for the binding, which hands it to the
// next pump; one that nobody binds within a while (its call was forgotten,
// or the caller never wanted it: handles are never reused) is dropped.
namespace {
struct UnclaimedReply {
    ServiceReply reply;
    std::chrono::steady_clock::time_point since;
};
} // namespace
static constexpr std::chrono::seconds services_UNCLAIMED_WAIT{10};
static std::mutex services_handlerLock;
static std::unordered_map<ServiceCall, ServiceHandler> services_callResults;
static std::unordered_map<ServiceCall, UnclaimedReply> services_unclaimed;
static std::map<uint64_t, std::pair<int32_t, ServiceHandler>> services_callbacks;
static uint64_t services_nextToken = 1;

static void services_RunJob(ServiceJob& job)
{
    if (job.task) {
        job.task();
        return;
    }
    const uint32_t mode = job.failure;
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
        services_busy = true;
        lock.unlock();
        services_RunJob(job);
        lock.lock();
        services_busy = false;
        if (services_jobs.empty())
            services_idle.notify_all();
    }
    services_busy = false;
    services_idle.notify_all();
}

void SERVICES_StartWorker()
{
    std::lock_guard lock(services_lock);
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
    if (services_worker.joinable())
        services_worker.join();
    {
        std::lock_guard lock(services_lock);
        services_jobs.clear();
        services_replies.clear();
    }
    std::lock_guard handlers(services_handlerLock);
    services_callResults.clear();
    services_unclaimed.clear();
    services_callbacks.clear();
}

// The failure mode a request made now ends with.
static uint32_t services_TakeFailure()
{
    uint32_t delay = services_failureDelay.load();
    while (delay > 0 && !services_failureDelay.compare_exchange_weak(delay, delay - 1)) {
    }
    return delay > 0 ? SERVICEFAILURE_NONE : services_failureMode.load();
}

static void services_Queue(ServiceJob&& job)
{
    if (job.work)
        job.failure = services_TakeFailure();
    {
        std::lock_guard lock(services_lock);
        services_jobs.push_back(std::move(job));
    }
    services_wake.notify_one();
}

ServiceCall services_PostRequest(ServiceWork work)
{
    // A request the service does not take answers no handle.
    if (services_switches.load() & (SERVICESWITCH_NOCALLHANDLE | SERVICESWITCH_LOGGEDOFF))
        return 0;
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
    std::lock_guard lock(services_handlerLock);
    services_callResults[call] = std::move(handler);
    auto early = services_unclaimed.find(call);
    if (early == services_unclaimed.end())
        return;
    {
        std::lock_guard replies(services_lock);
        services_replies.push_back(std::move(early->second.reply));
    }
    services_unclaimed.erase(early);
}

void services_UnregisterCallResult(ServiceCall call)
{
    std::lock_guard lock(services_handlerLock);
    services_callResults.erase(call);
    services_unclaimed.erase(call);
}

// Keeps a result nobody has bound yet (under the handler lock). The wait of
// the ones kept before is checked only here, off the pump's usual path.
static void services_Park(ServiceReply&& reply)
{
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(services_unclaimed,
                  [now](const auto& entry) { return now - entry.second.since > services_UNCLAIMED_WAIT; });
    const ServiceCall call = reply.call;
    services_unclaimed.emplace(call, UnclaimedReply{std::move(reply), now});
}

uint64_t services_RegisterCallback(int32_t kind, ServiceHandler handler)
{
    std::lock_guard lock(services_handlerLock);
    const uint64_t token = services_nextToken++;
    services_callbacks[token] = {kind, std::move(handler)};
    return token;
}

void services_UnregisterCallback(uint64_t token)
{
    std::lock_guard lock(services_handlerLock);
    services_callbacks.erase(token);
}

void SERVICES_RunCallbacks()
{
    std::vector<ServiceReply> replies;
    {
        std::lock_guard lock(services_lock);
        replies.swap(services_replies);
    }
    for (ServiceReply& reply : replies) {
        if (reply.call) {
            ServiceHandler handler;
            {
                std::lock_guard lock(services_handlerLock);
                auto found = services_callResults.find(reply.call);
                if (found == services_callResults.end()) {
                    services_Park(std::move(reply));
                    continue;
                }
                handler = std::move(found->second);
                services_callResults.erase(found);
            }
            handler(reply.result.get(), reply.ioFailure);
            continue;
        }
        // A handler may register or unregister callbacks: walk a copy.
        std::vector<ServiceHandler> handlers;
        {
            std::lock_guard lock(services_handlerLock);
            for (const auto& [token, entry] : services_callbacks)
                if (entry.first == reply.notice)
                    handlers.push_back(entry.second);
        }
        for (const ServiceHandler& handler : handlers)
            handler(reply.result.get(), reply.ioFailure);
    }
}

void SERVICES_SetFailureMode(uint32_t mode, uint32_t after)
{
    services_failureDelay.store(after);
    services_failureMode.store(mode);
}

void SERVICES_SetTestSwitches(uint32_t switches)
{
    services_switches.store(switches);
}

uint32_t SERVICES_GetTestSwitches()
{
    return services_switches.load();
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
    if (!services_worker.joinable())
        return;
    services_idle.wait(lock, [] { return services_jobs.empty() && !services_busy; });
}

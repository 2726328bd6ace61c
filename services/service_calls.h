// Asynchronous requests of the local services layer and the pump that hands
// their results back.
//
// A request answers a call handle at once; its work (file and database
// access) runs in order on the layer's own worker thread, so a slow disk
// never holds up the caller. Its result is delivered only by
// SERVICES_RunCallbacks, on the thread that calls it (the game step), to the
// CCallResult waiting for that handle, and never inside the request itself.
// Broadcast notices (stats received, stats stored) go to every CCallback
// registered for their kind the same way.
//
// Requests may be made on one thread and their results pumped on another:
// the tables of waiting call results are guarded, and a result is delivered
// on whichever thread pumps. A result pumped before its call was bound waits
// (ten seconds at most) for the binding and arrives on the pump after it.
//
// Tests can make requests end in an I/O failure or in an unsuccessful
// result (SERVICES_SetFailureMode), switch off parts of the service
// (SERVICES_SetTestSwitches) and wait for the worker to be idle.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

using ServiceCall = uint64_t; // 0: no call

// Result codes of the requests' results.
constexpr int32_t SERVICERESULT_OK = 1;
constexpr int32_t SERVICERESULT_FAIL = 2;
constexpr int32_t SERVICERESULT_INVALIDPARAM = 8;
constexpr int32_t SERVICERESULT_FILENOTFOUND = 9;
constexpr int32_t SERVICERESULT_ACCESSDENIED = 15;
constexpr int32_t SERVICERESULT_LIMITEXCEEDED = 25;

// Kinds of broadcast notices.
enum ServiceNotice : int32_t {
    SERVICENOTICE_STATSRECEIVED = 1101,
    SERVICENOTICE_ACHIEVEMENTSTORED = 1103,
};

enum ServiceFailure : uint32_t {
    SERVICEFAILURE_NONE = 0,
    SERVICEFAILURE_IO = 1,           // results arrive with the I/O-failure flag
    SERVICEFAILURE_UNSUCCESSFUL = 2, // results arrive with their failure code
};

// Starts the worker (the layer's start-up does) / lets it finish what is
// queued, stops it and forgets every waiting call and result.
void SERVICES_StartWorker();
void SERVICES_StopWorker();

// Delivers every result that has arrived. Main thread, outside the
// handlers' own calls.
void SERVICES_RunCallbacks();

// Switched-off parts of the service, for tests.
enum ServiceSwitch : uint32_t {
    SERVICESWITCH_FILEWRITEFAILS = 0x1, // REMOTESTORAGE_FileWrite answers false
    SERVICESWITCH_NOCALLHANDLE = 0x2,   // every request answers the call handle 0 and never ends
    SERVICESWITCH_LOGGEDOFF = 0x4,      // the user is not logged on: requests answer the call handle 0
};

// Tests: how requests end from now on (the next `after` requests still end
// normally, so a chain can fail at a chosen step); blocks until every queued
// request's work has run (its result then waits for SERVICES_RunCallbacks).
void SERVICES_SetFailureMode(uint32_t mode, uint32_t after = 0);
void SERVICES_SetTestSwitches(uint32_t switches);
uint32_t SERVICES_GetTestSwitches();
uint32_t SERVICES_GetFailureMode();
void SERVICES_WaitForIdle();

// The work of one request: fills a default result (whose code reads as a
// failure) when run is true, leaves it as it is when the request fails.
using ServiceWork = std::function<std::shared_ptr<void>(bool run)>;
// Queues a request's work; answers its call handle.
ServiceCall services_PostRequest(ServiceWork work);
// Queues the work of a broadcast notice of that kind.
void services_PostNotice(int32_t kind, ServiceWork work);
// Runs fn on the worker after the queued work, with no result.
void services_PostTask(std::function<void()> fn);

using ServiceHandler = std::function<void(const void* result, bool ioFailure)>;
void services_RegisterCallResult(ServiceCall call, ServiceHandler handler);
void services_UnregisterCallResult(ServiceCall call);
uint64_t services_RegisterCallback(int32_t kind, ServiceHandler handler);
void services_UnregisterCallback(uint64_t token);

// Queues the request and answers its handle: work fills the result.
template <class Result> ServiceCall SERVICES_Request(std::function<void(Result& result)> work)
{
    return services_PostRequest([work = std::move(work)](bool run) {
        auto result = std::make_shared<Result>();
        if (run)
            work(*result);
        return std::shared_ptr<void>(result);
    });
}

template <class Result> void SERVICES_Notify(int32_t kind, std::function<void(Result& result)> work)
{
    services_PostNotice(kind, [work = std::move(work)](bool run) {
        auto result = std::make_shared<Result>();
        if (run)
            work(*result);
        return std::shared_ptr<void>(result);
    });
}

// Waits for the result of one call at a time: Set binds a new call (any
// call it still waits for is forgotten); the handler runs once, from the
// pump, with the call already cleared.
template <class Result> class CCallResult {
public:
    using Handler = std::function<void(const Result& result, bool ioFailure)>;
    CCallResult() = default;
    ~CCallResult() { Cancel(); }
    CCallResult(const CCallResult&) = delete;
    CCallResult& operator=(const CCallResult&) = delete;

    void Set(ServiceCall call, Handler handler)
    {
        Cancel();
        if (!call)
            return;
        m_call = call;
        services_RegisterCallResult(call, [this, handler = std::move(handler)](const void* result, bool ioFailure) {
            m_call = 0;
            handler(*static_cast<const Result*>(result), ioFailure);
        });
    }
    void Cancel()
    {
        if (m_call)
            services_UnregisterCallResult(m_call);
        m_call = 0;
    }
    bool IsActive() const { return m_call != 0; }

private:
    ServiceCall m_call = 0;
};

// Receives every notice of one kind while it lives.
template <class Result> class CCallback {
public:
    using Handler = std::function<void(const Result& result)>;
    CCallback(int32_t kind, Handler handler)
        : m_token(services_RegisterCallback(kind, [handler = std::move(handler)](const void* result, bool) {
              handler(*static_cast<const Result*>(result));
          }))
    {
    }
    ~CCallback() { services_UnregisterCallback(m_token); }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

private:
    uint64_t m_token;
};

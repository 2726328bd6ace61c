// The request worker and the pump: results only through the pump, in
// order, to the call result that still waits; failures made by tests; the
// local user.
#include "tests/services/services_fixture.h"

#include "services/remote_storage.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Counted {
    int32_t result = SERVICERESULT_FAIL;
    int value = 0;
};

using CallsTest = ServicesTest;

} // namespace

TEST_F(CallsTest, AResultArrivesOnlyThroughThePumpAndOnlyForTheCallStillAwaited)
{
    CCallResult<Counted> first, second;
    std::vector<int> seen;
    // SERVICES_Request runs the lambda on the worker to fill the result. The handler records -1
    // when the I/O flag is set, and otherwise the value.
    first.Set(SERVICES_Request<Counted>([](Counted& r) {
                  r.result = SERVICERESULT_OK;
                  r.value = 1;
              }),
              [&](const Counted& r, bool io) { seen.push_back(io ? -1 : r.value); });
    // WaitForIdle lets the worker finish but delivers nothing. Only RunCallbacks runs handlers.
    SERVICES_WaitForIdle();
    EXPECT_TRUE(seen.empty()) << "nothing arrives without the pump";
    EXPECT_TRUE(first.IsActive());
    SERVICES_RunCallbacks();
    EXPECT_EQ(seen, (std::vector<int>{1}));
    // Once its result is delivered, the slot is inactive.
    EXPECT_FALSE(first.IsActive());

    // A new call bound to the same slot forgets the old one.
    second.Set(SERVICES_Request<Counted>([](Counted& r) { r.value = 2; }),
               [&](const Counted& r, bool) { seen.push_back(r.value); });
    // Binding second again drops the request for value 2, so only 3 is delivered from this slot.
    second.Set(SERVICES_Request<Counted>([](Counted& r) { r.value = 3; }),
               [&](const Counted& r, bool) { seen.push_back(r.value); });
    // A cancelled one never arrives.
    first.Set(SERVICES_Request<Counted>([](Counted& r) { r.value = 4; }),
              [&](const Counted& r, bool) { seen.push_back(r.value); });
    // Cancel unbinds first, so value 4 is never delivered, and the pump yields just 3 after the
    // earlier 1.
    first.Cancel();
    Pump();
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

TEST_F(CallsTest, AResultPumpedBeforeItsCallIsBoundWaitsForTheBinding)
{
    // Another thread may pump between a request and its binding.
    const ServiceCall early = SERVICES_Request<Counted>([](Counted& r) { r.value = 8; });
    // Both results complete during the Pump below while no slot is bound, and they are held
    // instead of being lost.
    const ServiceCall forgotten = SERVICES_Request<Counted>([](Counted& r) { r.value = 9; });
    Pump();
    std::vector<int> seen;
    CCallResult<Counted> call, dropped;
    // Binding a call whose result is already waiting does not run the handler inside Set. It runs
    // at the next pump.
    call.Set(early, [&](const Counted& r, bool) { seen.push_back(r.value); });
    EXPECT_TRUE(seen.empty()) << "never inside the binding";
    dropped.Set(forgotten, [&](const Counted& r, bool) { seen.push_back(r.value); });
    // Cancelling the binding discards the held result for 9, so the next pump delivers only 8.
    dropped.Cancel();
    Pump();
    EXPECT_EQ(seen, (std::vector<int>{8}));
    EXPECT_FALSE(call.IsActive());
}

TEST_F(CallsTest, AHandlerMayStartTheNextRequestOfItsChain)
{
    CCallResult<Counted> step;
    std::vector<int> seen;
    // The std::function is captured by reference so the handler can rebind step to itself. A slot
    // can therefore be rebound while its own result is being delivered.
    std::function<void(const Counted&, bool)> handler = [&](const Counted& r, bool) {
        seen.push_back(r.value);
        if (r.value < 3)
            step.Set(SERVICES_Request<Counted>([next = r.value + 1](Counted& n) { n.value = next; }), handler);
    };
    step.Set(SERVICES_Request<Counted>([](Counted& r) { r.value = 1; }), handler);
    // Each new request starts only inside the previous handler, so each Pump (wait, then deliver)
    // moves the chain one step: three pumps give 1, 2, 3.
    for (int i = 0; i < 3; ++i)
        Pump();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(CallsTest, TestsMakeRequestsFailWithIOFailureOrTheirFailureCode)
{
    struct Case {
        uint32_t mode;
        bool ioFailure;
        int32_t result;
        int value;
    } cases[] = {{SERVICEFAILURE_NONE, false, SERVICERESULT_OK, 7},
                 {SERVICEFAILURE_IO, true, SERVICERESULT_FAIL, 0},
                 {SERVICEFAILURE_UNSUCCESSFUL, false, SERVICERESULT_FAIL, 0}};
    for (const Case& c : cases) {
        // The mode is set before the request is made and stays until the next call or TearDown.
        SERVICES_SetFailureMode(c.mode);
        CCallResult<Counted> call;
        bool io = false;
        Counted got;
        // value is preset to -1 so a handler that never ran shows up. In the IO case value 0 comes
        // back: the handler ran with a default Counted, and the body's 7 was not delivered.
        got.value = -1;
        call.Set(SERVICES_Request<Counted>([](Counted& r) {
                     r.result = SERVICERESULT_OK;
                     r.value = 7;
                 }),
                 [&](const Counted& r, bool ioFailure) {
                     got = r;
                     io = ioFailure;
                 });
        Pump();
        EXPECT_EQ(io, c.ioFailure) << c.mode;
        EXPECT_EQ(got.result, c.result) << c.mode;
        EXPECT_EQ(got.value, c.value) << c.mode;
    }
}

TEST_F(CallsTest, NoticesReachEveryCallbackOfTheirKind)
{
    std::vector<std::string> seen;
    {
        // a and b share one notice kind and other has a different one. One Notify reaches a then b
        // with value 5, and other hears nothing.
        CCallback<Counted> a(SERVICENOTICE_STATSRECEIVED, [&](const Counted& r) { seen.push_back("a" + std::to_string(r.value)); });
        CCallback<Counted> b(SERVICENOTICE_STATSRECEIVED, [&](const Counted& r) { seen.push_back("b" + std::to_string(r.value)); });
        CCallback<Counted> other(SERVICENOTICE_ACHIEVEMENTSTORED, [&](const Counted&) { seen.push_back("other"); });
        SERVICES_Notify<Counted>(SERVICENOTICE_STATSRECEIVED, [](Counted& r) { r.value = 5; });
        Pump();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a5", "b5"}));
    // The three callbacks were destroyed with their scope, so this notice with value 6 reaches no
    // one.
    SERVICES_Notify<Counted>(SERVICENOTICE_STATSRECEIVED, [](Counted& r) { r.value = 6; });
    Pump();
    EXPECT_EQ(seen.size(), 2u) << "a callback that is gone hears nothing";
}

TEST_F(CallsTest, TheLocalUserIsLoggedOnWithAStableIdAndTheLoginName)
{
    EXPECT_TRUE(SERVICES_IsLoggedOn());
    const uint64_t id = SERVICES_GetUserId();
    EXPECT_NE(id, 0u);
    EXPECT_STRNE(SERVICES_GetPersonaName(), "");
    // Asking for the persona name of one's own id gives the local persona name.
    EXPECT_STREQ(SERVICES_GetFriendPersonaName(id), SERVICES_GetPersonaName());
    SERVICES_Shutdown();
    EXPECT_FALSE(SERVICES_IsLoggedOn());
    // After Shutdown and a new Init on the same user folder, the id is unchanged.
    ASSERT_TRUE(SERVICES_Init());
    EXPECT_EQ(SERVICES_GetUserId(), id);
    // Init leaves remote and content folders under the user folder.
    for (const char* folder : {"remote", "content"})
        EXPECT_TRUE(std::filesystem::is_directory(UserFolder() / folder)) << folder;
}

// The worker runs file work while the main thread asks and pumps.
TEST_F(CallsTest, ConcurrentRequestsFromTheMainThreadWhileTheWorkerWrites)
{
    std::atomic<int> done{0};
    std::vector<std::unique_ptr<CCallResult<FileShareResult>>> calls;
    for (int i = 0; i < 40; ++i) {
        // Four names are reused, each rewritten ten times with growing length and a different
        // letter, while shares of earlier writes may still be running.
        const std::string name = "file" + std::to_string(i % 4);
        const std::string bytes(1000 + size_t(i), char('a' + i % 26));
        ASSERT_TRUE(REMOTESTORAGE_FileWrite(name.c_str(), bytes.data(), int32_t(bytes.size())));
        calls.push_back(std::make_unique<CCallResult<FileShareResult>>());
        calls.back()->Set(REMOTESTORAGE_FileShare(name.c_str()), [&](const FileShareResult& r, bool) {
            if (r.result == SERVICERESULT_OK)
                ++done;
        });
        // RunCallbacks without waiting delivers only what is already finished, so deliveries
        // interleave with the worker's file work.
        SERVICES_RunCallbacks();
        EXPECT_TRUE(REMOTESTORAGE_FileExists(name.c_str()));
    }
    Pump();
    // The final Pump collects the remaining results, and every one of the 40 shares must report
    // OK.
    EXPECT_EQ(done.load(), 40);
}

TEST_F(CallsTest, ConcurrentRequestsMadeOnOneThreadArePumpedOnAnother)
{
    // The main thread makes requests and binds them while a second thread
    // pumps; every result arrives once, on the pumping thread, and a handler
    // there may chain the next request.
    std::atomic<bool> stop{false};
    // Counts first-stage and chained results together: 60 requests times two gives the 120 waited
    // for below.
    std::atomic<int> delivered{0};
    std::atomic<bool> wrongThread{false};
    std::thread::id pumper;
    std::mutex idLock;
    std::thread pump([&] {
        {
            std::lock_guard lock(idLock);
            pumper = std::this_thread::get_id();
        }
        // After stop is seen, one more RunCallbacks delivers what finished in the meantime.
        while (!stop)
            SERVICES_RunCallbacks();
        SERVICES_RunCallbacks();
    });
    std::vector<std::unique_ptr<CCallResult<Counted>>> calls;
    std::vector<std::unique_ptr<CCallResult<Counted>>> chained;
    for (int i = 0; i < 60; ++i) {
        calls.push_back(std::make_unique<CCallResult<Counted>>());
        chained.push_back(std::make_unique<CCallResult<Counted>>());
        // The raw pointer stays valid because the unique_ptr's object does not move when chained
        // reallocates.
        CCallResult<Counted>* next = chained.back().get();
        calls.back()->Set(SERVICES_Request<Counted>([i](Counted& r) { r.value = i; }),
                          [&, next](const Counted&, bool) {
                              {
                                  std::lock_guard lock(idLock);
                                  if (std::this_thread::get_id() != pumper)
                                      wrongThread = true;
                              }
                              ++delivered;
                              // The chained request is made and bound from the handler, on the
                              // pump thread.
                              next->Set(SERVICES_Request<Counted>([](Counted& r) { r.value = -1; }),
                                        [&](const Counted&, bool) { ++delivered; });
                          });
    }
    // This waits at most 12000 × 5 ms = 60 s for all 120 deliveries.
    for (int waited = 0; waited < 12000 && delivered < 120; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    // Joining before reading the counters means no handler can still be running during the checks.
    pump.join();
    EXPECT_EQ(delivered.load(), 120);
    EXPECT_FALSE(wrongThread.load());
}

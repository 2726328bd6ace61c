/*
 * Checks how errors raised inside ERROR_RunWorker on another thread reach the main thread. The
 * worker's body stops at the error, and the error waits as pending until ERROR_ReportWorkerError
 * rethrows it once on the main thread. A fatal error outranks a recoverable one. Any other
 * exception becomes a fatal error whose text starts with ERROR_RunWorker. ERROR_ReportOnConsole
 * logs a recoverable error to the console instead of letting it escape.
 */
#include "core/console.h"
#include "core/error.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the main thread reports of the error a worker handed over: the fatal
// text (shown through the test presenter), the recoverable text, or nothing.
std::string ReportOnMainThread()
{
    // Held for the whole call, so a fatal report arrives as a FatalErrorThrown that the first
    // handler catches.
    FatalErrorCatcher catcher;
    try {
        ERROR_ReportWorkerError();
    } catch (const FatalErrorThrown& error) {
        return std::string("fatal: ") + error.what();
    } catch (const CRecoverableError& error) {
        return std::string("recoverable: ") + error.Text();
    }
    // The report returned without throwing: nothing was pending.
    return "";
}

TEST(WorkerErrorsConcurrent, FatalErrorEndsOnlyTheWorkerAndReachesTheMainThread)
{
    bool afterError = false;
    bool completed = true;
    std::thread worker([&] {
        completed = ERROR_RunWorker([&] {
            // ERROR_FatalError does not return into the body, so afterError stays false and
            // ERROR_RunWorker returns false.
            ERROR_FatalError("%s: Failed to read %s!", "test_LoadingThread", "E1L1.map");
            afterError = true;
        });
    });
    worker.join();
    EXPECT_FALSE(completed);
    EXPECT_FALSE(afterError);
    // The main thread has not raised the error yet; it only waits as pending until reported.
    EXPECT_FALSE(ERROR_FatalErrorOccurred());
    EXPECT_TRUE(ERROR_WorkerErrorPending());
    EXPECT_EQ(ReportOnMainThread(), "fatal: test_LoadingThread: Failed to read E1L1.map!");
    // Reporting clears the pending error, so a second report yields the empty string.
    EXPECT_FALSE(ERROR_WorkerErrorPending());
    EXPECT_EQ(ReportOnMainThread(), "");
}

TEST(WorkerErrorsConcurrent, RecoverableAndOtherExceptionsAreCaughtAtTheTop)
{
    std::thread([] { ERROR_RunWorker([] { ERROR_ThrowError("%s: Bad script!", "test_Worker"); }); }).join();
    EXPECT_EQ(ReportOnMainThread(), "recoverable: test_Worker: Bad script!");

    std::thread([] { ERROR_RunWorker([] { throw std::runtime_error("out of range"); }); }).join();
    // An exception of any other type is reported as fatal, with its what() text prefixed by
    // ERROR_RunWorker.
    EXPECT_EQ(ReportOnMainThread(), "fatal: ERROR_RunWorker: out of range");
}

TEST(WorkerErrorsConcurrent, FatalErrorOutranksAWaitingRecoverableOne)
{
    std::vector<std::thread> workers;
    // Every worker raises a recoverable error except worker 5, which raises a fatal one first.
    // Whatever order they finish in, the fatal error is the one kept.
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([i] {
            ERROR_RunWorker([i] {
                if (i == 5)
                    ERROR_FatalError("%s: Worker %d failed!", "test_Worker", i);
                ERROR_ThrowError("%s: Worker %d stumbled!", "test_Worker", i);
            });
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(ReportOnMainThread(), "fatal: test_Worker: Worker 5 failed!");
}

TEST(WorkerErrors, ReportOnConsoleKeepsRecoverableErrorsInside)
{
    bool ranOn = false;
    // The recoverable error is caught inside the call and written to the console log, so the next
    // call still runs.
    ERROR_ReportOnConsole([] { ERROR_ThrowError("%s: Could not free!", "test_Destruct"); });
    ERROR_ReportOnConsole([&] { ranOn = true; });
    EXPECT_TRUE(ranOn);
    char line[CONSOLE_LINE_SIZE];
    // The log holds the error text as formatted, with no type prefix.
    ASSERT_TRUE(CONSOLE_GetLogLine(0, line));
    EXPECT_STREQ(line, "test_Destruct: Could not free!");
}

} // namespace

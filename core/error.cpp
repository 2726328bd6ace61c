/*
 * Implements fatal and recoverable error reporting, with a hand-off from worker threads. A fatal
 * text goes to the installed presenter and ends the process once. On a thread inside
 * ERROR_RunWorker, the text is instead stored in the shared worker slot and the body is unwound by
 * a private exception. ERROR_RunWorker also places recoverable errors and other exceptions in that
 * slot, and the main thread drains it with ERROR_ReportWorkerError, which raises the error again
 * there. The exiting flag is shared by all threads and decides whether a fatal error still exits.
 */
#include "core/error.h"

#include "core/console.h"
#include "core/text.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>

static std::atomic<bool> error_exiting{false};
static std::atomic<bool> error_occurred{false};

// Set on a thread while ERROR_RunWorker runs its body.
static thread_local bool error_onWorker = false;

// The first error a worker handed over and the main thread has not yet
// reported. A fatal error replaces a waiting recoverable one.
static std::mutex error_workerLock;
static bool error_workerPending = false;
static bool error_workerFatal = false;
static std::string error_workerText;

namespace {
// Unwinds a worker's body after its fatal error was handed over.
struct WorkerFatalError {};
} // namespace

static void error_PrintToStandardError(const char* text)
{
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
}

static std::atomic<ErrorPresenter> error_presenter{error_PrintToStandardError};

CRecoverableError::CRecoverableError(const char* text)
{
    TEXT_Copy(m_text, text);
}

void ERROR_SetPresenter(ErrorPresenter presenter)
{
    error_presenter = presenter ? presenter : error_PrintToStandardError;
}

static void error_HandToMainThread(bool fatal, const char* text)
{
    // During shutdown the main loop reports nothing more: leave the text in
    // the process log at least.
    if (error_exiting)
        error_PrintToStandardError(text);
    std::lock_guard lock(error_workerLock);
    // The first waiting error is kept; a later one replaces it only when the later one is fatal
    // and the waiting one is recoverable.
    if (error_workerPending && (error_workerFatal || !fatal))
        return;
    error_workerPending = true;
    error_workerFatal = fatal;
    error_workerText = text;
}

void ERROR_ShowFatalErrorBox(const char* text)
{
    if (error_onWorker) {
        error_HandToMainThread(true, text);
        throw WorkerFatalError{};
    }
    error_presenter.load()(text);
    bool expected = false;
    // Only the caller that flips the flag from false to true exits; a second fatal error, or one
    // raised during shutdown, returns to its caller.
    if (error_exiting.compare_exchange_strong(expected, true)) {
        error_occurred = true;
        exit(1);
    }
}

void ERROR_FatalError(const char* format, ...)
{
    char text[ERROR_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    TEXT_FormatV(text, sizeof(text), format, args);
    va_end(args);
    ERROR_ShowFatalErrorBox(text);
}

void ERROR_ThrowError(const char* format, ...)
{
    char text[ERROR_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    TEXT_FormatV(text, sizeof(text), format, args);
    va_end(args);
    throw CRecoverableError(text);
}

void ERROR_SetExiting()
{
    error_exiting = true;
}

bool ERROR_IsExiting()
{
    return error_exiting;
}

bool ERROR_FatalErrorOccurred()
{
    return error_occurred;
}

bool ERROR_RunWorker(void (*body)(void* context), void* context)
{
    // Saving the previous flag lets a worker body nest ERROR_RunWorker without the inner call
    // clearing the outer call's state.
    const bool wasOnWorker = error_onWorker;
    error_onWorker = true;
    bool completed = false;
    try {
        body(context);
        completed = true;
    } catch (const WorkerFatalError&) {
    } catch (const CRecoverableError& error) {
        error_HandToMainThread(false, error.Text());
    } catch (const std::exception& error) {
        char text[ERROR_TEXT_SIZE];
        TEXT_Format(text, sizeof(text), "%s: %s", "ERROR_RunWorker", error.what());
        error_HandToMainThread(true, text);
    } catch (...) {
        error_HandToMainThread(true, "ERROR_RunWorker: Unknown error on a worker thread!");
    }
    error_onWorker = wasOnWorker;
    return completed;
}

bool ERROR_WorkerErrorPending()
{
    std::lock_guard lock(error_workerLock);
    return error_workerPending;
}

void ERROR_ReportWorkerError()
{
    bool fatal;
    std::string text;
    {
        std::lock_guard lock(error_workerLock);
        if (!error_workerPending)
            return;
        error_workerPending = false;
        fatal = error_workerFatal;
        // The text is moved out under the lock and reported after the lock is released, because
        // the report either exits or throws.
        text.swap(error_workerText);
    }
    if (fatal)
        ERROR_ShowFatalErrorBox(text.c_str());
    else
        throw CRecoverableError(text.c_str());
}

void ERROR_ReportOnConsole(void (*body)(void* context), void* context)
{
    try {
        body(context);
    } catch (const CRecoverableError& error) {
        CONSOLE_Printf(2, "%s", error.Text());
    }
}

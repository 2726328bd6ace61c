// Error reporting. Two forms serve the whole program, both formatted
// printf-style into 4096 characters with the reporting function's name first
// ("%s: ..."):
//  - ERROR_FatalError shows the text and ends the program with exit code 1;
//  - ERROR_ThrowError throws the text as a CRecoverableError, which the main
//    loop catches and shows in the error menu.
//
// Worker threads never end the program themselves: run a worker's body with
// ERROR_RunWorker, and an error raised on it is handed to the main thread,
// which reports it at the start of its next main-loop pass (or when it calls
// ERROR_ReportWorkerError after joining the worker) exactly as if it had
// been raised there.
#pragma once

#include <cstddef>
#include <type_traits>

constexpr size_t ERROR_TEXT_SIZE = 4096;

// The exception of ERROR_ThrowError: the formatted text.
class CRecoverableError {
public:
    explicit CRecoverableError(const char* text);
    const char* Text() const { return m_text; }

private:
    char m_text[ERROR_TEXT_SIZE];
};

// Formats the text and shows the fatal box sequence. Ends the program unless
// it is already exiting, in which case it returns to its caller. On a worker
// thread run by ERROR_RunWorker it hands the text to the main thread and
// unwinds the worker's body instead.
void ERROR_FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ERROR_ThrowError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows the text (the box, or standard error without a display) and, unless
// the program is already exiting, sets the exiting and error flags and exits
// with code 1.
void ERROR_ShowFatalErrorBox(const char* text);

void ERROR_SetExiting();
bool ERROR_IsExiting();
bool ERROR_FatalErrorOccurred();

// The presenter shows a fatal text to the user; the platform layer installs
// the message box. The default prints to standard error. Tests install one
// that throws, so that a fatal path can be checked without ending the test.
using ErrorPresenter = void (*)(const char* text);
void ERROR_SetPresenter(ErrorPresenter presenter);

// Runs body(context) as the body of a worker thread: a fatal or recoverable
// error raised in it (and any other exception) is caught here and handed to
// the main thread. Returns false when the body ended by an error.
bool ERROR_RunWorker(void (*body)(void* context), void* context);
template <class Body> bool ERROR_RunWorker(Body&& body)
{
    using B = std::remove_reference_t<Body>;
    return ERROR_RunWorker([](void* context) { (*static_cast<B*>(context))(); }, &body);
}

// On the main thread: reports an error that a worker handed over, as if it
// were raised here: a fatal error shows its box and ends the program; a
// recoverable one is thrown. Nothing when none is waiting.
void ERROR_ReportWorkerError();
// Whether a worker's error waits to be reported.
bool ERROR_WorkerErrorPending();

// Runs body(context) and prints a recoverable error raised in it on the
// console at level 2 instead of letting it escape: for destructors and
// shutdown steps, which must not throw.
void ERROR_ReportOnConsole(void (*body)(void* context), void* context);
template <class Body> void ERROR_ReportOnConsole(Body&& body)
{
    using B = std::remove_reference_t<Body>;
    ERROR_ReportOnConsole([](void* context) { (*static_cast<B*>(context))(); }, &body);
}

// Error reporting. Two forms serve the whole program, both formatted
// printf-style into 4096 characters with the reporting function's name first
// ("%s: ..."):
//  - ERROR_FatalError shows the text and ends the program with exit code 1;
//  - ERROR_ThrowError throws the text as a CRecoverableError, which the main
//    loop catches and shows in the error menu.
#pragma once

#include <cstddef>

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
// it is already exiting, in which case it returns to its caller.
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

#include "core/error.h"

#include "core/text.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

static std::atomic<bool> error_exiting{false};
static std::atomic<bool> error_occurred{false};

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

void ERROR_ShowFatalErrorBox(const char* text)
{
    error_presenter.load()(text);
    bool expected = false;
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

#include "core/console.h"

#include "core/text.h"

#include <cstdarg>
#include <mutex>

// The log keeps the newest lines in a ring; the map loading thread prints
// while the main thread draws, so every access holds the lock.
static constexpr int console_LOG_LINES = 128;
static char console_log[console_LOG_LINES][CONSOLE_LINE_SIZE];
static int console_logCount;
static int console_logNewest = -1;
static std::mutex console_lock;

void CONSOLE_Printf(int level, const char* format, ...)
{
    char text[CONSOLE_LINE_SIZE];
    va_list args;
    va_start(args, format);
    TEXT_FormatV(text, sizeof(text), format, args);
    va_end(args);
    if (level == 3)
        return;
    std::lock_guard lock(console_lock);
    console_logNewest = (console_logNewest + 1) % console_LOG_LINES;
    TEXT_Copy(console_log[console_logNewest], text);
    if (console_logCount < console_LOG_LINES)
        ++console_logCount;
}

bool CONSOLE_GetLogLine(int age, char (&line)[CONSOLE_LINE_SIZE])
{
    std::lock_guard lock(console_lock);
    if (age < 0 || age >= console_logCount)
        return false;
    TEXT_Copy(line, console_log[(console_logNewest - age + console_LOG_LINES) % console_LOG_LINES]);
    return true;
}

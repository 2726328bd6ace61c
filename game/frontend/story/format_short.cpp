/*
 * Formats printf-style text into the caller's 32-character buffer by passing the argument list on
 * to TEXT_FormatV.
 */
#include "game/frontend/story/format_short.h"

#include "core/text.h"

#include <cstdarg>

void UTIL_FormatShort(char (&buffer)[32], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TEXT_FormatV(buffer, sizeof(buffer), format, args);
    va_end(args);
}

// printf-style formatting into a 32-character buffer; callers keep their
// texts within 31 characters (a longer one is cut).
#pragma once

void UTIL_FormatShort(char (&buffer)[32], const char* format, ...) __attribute__((format(printf, 2, 3)));

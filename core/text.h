// Small string helpers shared by every module: case-insensitive comparison
// (ASCII only, as names in archives and definition files are compared), bounded
// copies into the fixed character arrays of records, and bounded formatting.
#pragma once

#include <cstdarg>
#include <cstddef>

// Compares like _stricmp: letters as lower case, bytes otherwise.
int TEXT_CompareNoCase(const char* a, const char* b);
// Compares at most count characters like _strnicmp.
int TEXT_CompareNoCaseN(const char* a, const char* b, size_t count);
bool TEXT_EqualNoCase(const char* a, const char* b);

// Copies src into dest of capacity bytes, cut to capacity - 1 characters and
// always terminated. A null src gives the empty string.
void TEXT_Copy(char* dest, size_t capacity, const char* src);
template <size_t N> inline void TEXT_Copy(char (&dest)[N], const char* src) { TEXT_Copy(dest, N, src); }

// Appends src to the terminated text in dest, bounded like TEXT_Copy.
void TEXT_Append(char* dest, size_t capacity, const char* src);
template <size_t N> inline void TEXT_Append(char (&dest)[N], const char* src) { TEXT_Append(dest, N, src); }

// vsnprintf that never overruns and always terminates.
void TEXT_FormatV(char* dest, size_t capacity, const char* format, va_list args);
void TEXT_Format(char* dest, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));

char TEXT_ToLower(char c);
void TEXT_ToLowerInPlace(char* text);

// True when text ends with suffix, compared without regard to case.
bool TEXT_EndsWithNoCase(const char* text, const char* suffix);
// The part of a path after its last '/' or '\'.
const char* TEXT_FileNamePart(const char* path);
// The extension of a name from its last '.', or null when it has none.
const char* TEXT_Extension(const char* name);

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

// Texts are bytes: UTF-8 from the editor, the command line and the system,
// single bytes (Latin-1) from the game's own typing and from older files. A
// text cut to a field of fixed size keeps every UTF-8 character whole: where
// the cut would split a well-formed character, the character goes whole.
// Bytes that are no well-formed UTF-8 are kept as they are, each a character
// of its own.

// The length in bytes of the well-formed UTF-8 character that begins at text
// (at most available bytes are looked at): 1 for a byte below 0x80, 2 to 4
// for a multi-byte character, 0 where no well-formed character begins.
size_t TEXT_CharacterLength(const char* text, size_t available);
// How many of the text's length bytes a field of at most limit bytes keeps:
// all of them when they fit, else limit less the part of a character the
// cut would split.
size_t TEXT_WholeLength(const char* text, size_t length, size_t limit);

// Copies the length bytes at src (no terminator needed) into dest of
// capacity bytes, cut at a whole character to capacity - 1 bytes and
// terminated.
void TEXT_CopyBytes(char* dest, size_t capacity, const char* src, size_t length);

// Terminates a field of capacity bytes that was read whole from elsewhere (a
// file, another process): where no terminator ends its text before the last
// byte, the text is cut there, at a whole character.
void TEXT_TerminateField(char* field, size_t capacity);
template <size_t N> inline void TEXT_TerminateField(char (&field)[N]) { TEXT_TerminateField(field, N); }

// Copies src into dest of capacity bytes, cut at a whole character to
// capacity - 1 bytes and always terminated. A null src gives the empty
// string.
void TEXT_Copy(char* dest, size_t capacity, const char* src);
template <size_t N> inline void TEXT_Copy(char (&dest)[N], const char* src) { TEXT_Copy(dest, N, src); }

// An older text as the characters it stands for, in UTF-8: its well-formed
// UTF-8 characters as they are, and every other byte as the character of
// the Western Windows code page (1252) that the older tools wrote (a Latin-1
// "\xE9" is "\xC3\xA9"); the five bytes that code page leaves undefined
// become U+FFFD. Copied into dest of capacity bytes like TEXT_Copy (three
// times the text's length and one hold all of it).
void TEXT_CopyAsUtf8(char* dest, size_t capacity, const char* src);

// Appends src to the terminated text in dest, bounded like TEXT_Copy.
void TEXT_Append(char* dest, size_t capacity, const char* src);
template <size_t N> inline void TEXT_Append(char (&dest)[N], const char* src) { TEXT_Append(dest, N, src); }

// vsnprintf that never overruns and always terminates, cut like TEXT_Copy.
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

// The map's checks before it is saved or run, and the script file the user
// edits. The quick check stops at the first problem and only answers; the
// full check puts each problem to the user, who goes to it or skips it.
#pragma once

#include <cstdarg>
#include <cstddef>

// True when the map has a problem: a face without a texture (when asked),
// with corners on a line, off its plane, not convex or doubled, a vertex no
// face uses, or no player start. Prints its timings.
bool MAP_CheckMap(bool requireTextures);
// Asks about each problem in turn; going to one selects it, centres the
// views on it and ends the check. At the end "No problems found!", or, when
// problems were skipped, that they are still in the map.
void MAP_CheckForProblems(bool checkTextures);
// One problem's message, at most 127 characters.
constexpr size_t MAP_PROBLEM_SIZE = 128;
void MAP_FormatProblem(char (&buffer)[MAP_PROBLEM_SIZE], const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Writes the map's script to the file, or, for a map without one, the
// commented template that a new script starts from. False when the file
// cannot be written (reported).
bool MAP_CreateScriptTemplate(const char* path);

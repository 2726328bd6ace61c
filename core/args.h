// The command line, kept for the whole run. Argument 0 is the program's path.
#pragma once

#include <string>
#include <vector>

void ARGS_Construct(int count, const char* const* arguments);
// Forgets every argument (tests and shutdown).
void ARGS_Destruct();
int ARGS_GetNumArgs();
// The argument text, or the empty string past the end.
const char* ARGS_GetArg(int index);
void ARGS_AddArg(const char* text);
// Index (1 or more) of the first argument equal to text, ignoring case; -1
// when none. The program's path is never found.
int ARGS_FindArg(const char* text);
bool ARGS_ArgExists(const char* text);
// The arguments after the switch up to the next one that begins with '-' or
// '+'. Returns whether any was found.
bool ARGS_GetSwitchArgs(const char* name, std::vector<std::string>& out);
// The arguments before the first one that begins with '-' or '+' whose names
// end in the extension, ignoring case. Returns whether any was found.
bool ARGS_GetFilesByExtension(const char* extension, std::vector<std::string>& out);
// The arguments whose names end in the extension that come after the first
// one that begins with '-' or '+' and belong neither to a "+" argument's
// command nor to "-progdir": files that are never loaded. Returns whether
// any was found.
bool ARGS_GetSkippedFiles(const char* extension, std::vector<std::string>& out);
// Queues each "+" argument, with the arguments after it up to the next one
// that begins with '+' or '-' joined inside one pair of double quotes, as a
// console line ("+map E1L1" becomes map "E1L1"), then runs the command queue
// once, so that they take effect before the first tick.
void ARGS_QueueCommands();

/*
 * Keeps the command line for the whole run in a deque of strings and answers queries over it:
 * lookups by text, the values that follow a switch, and file names by extension. An argument that
 * begins with '-' or '+' is a switch. The file names before the first switch are the loaded ones.
 * Each '+' switch, together with the values after it, becomes a console line that
 * ARGS_QueueCommands queues and runs once. Every search starts at index 1, so the program's path
 * is never matched. ARGS_Construct replaces whatever was stored before.
 */
#include "core/args.h"

#include "core/command.h"
#include "core/text.h"

#include <cstdio>
#include <deque>

// A deque keeps every stored text at its address, so ARGS_GetArg pointers
// stay valid while arguments are appended.
static std::deque<std::string> args_list;

// An empty argument is not a switch, so it is collected like any other value.
static bool args_IsSwitch(const std::string& arg)
{
    return !arg.empty() && (arg[0] == '-' || arg[0] == '+');
}

void ARGS_Construct(int count, const char* const* arguments)
{
    args_list.clear();
    for (int i = 0; i < count; ++i) {
        // A null entry is stored as an empty string, so every stored slot has valid text and the
        // printed index matches the slot.
        args_list.emplace_back(arguments[i] ? arguments[i] : "");
        printf("Arg %d: %s\n", i, args_list.back().c_str());
    }
}

void ARGS_Destruct()
{
    args_list.clear();
}

int ARGS_GetNumArgs()
{
    return int(args_list.size());
}

const char* ARGS_GetArg(int index)
{
    // A negative or past-the-end index gets a literal empty string instead of failing; with three
    // arguments, ARGS_GetArg(3) returns "".
    return (index >= 0 && index < int(args_list.size())) ? args_list[size_t(index)].c_str() : "";
}

void ARGS_AddArg(const char* text)
{
    args_list.emplace_back(text ? text : "");
}

int ARGS_FindArg(const char* text)
{
    for (size_t i = 1; i < args_list.size(); ++i)
        if (TEXT_EqualNoCase(args_list[i].c_str(), text))
            return int(i);
    return -1;
}

bool ARGS_ArgExists(const char* text)
{
    return ARGS_FindArg(text) != -1;
}

bool ARGS_GetSwitchArgs(const char* name, std::vector<std::string>& out)
{
    out.clear();
    // The name is tested before the switch check, so the named switch itself is never collected,
    // and every repeat of it restarts collection. For -x, the arguments "-x a -y b -x c" give a
    // and c.
    bool collecting = false;
    for (size_t i = 1; i < args_list.size(); ++i) {
        const std::string& arg = args_list[i];
        if (TEXT_EqualNoCase(arg.c_str(), name))
            collecting = true;
        else if (args_IsSwitch(arg))
            collecting = false;
        else if (collecting)
            out.push_back(arg);
    }
    return !out.empty();
}

bool ARGS_GetFilesByExtension(const char* extension, std::vector<std::string>& out)
{
    out.clear();
    // The scan stops at the first switch, so a matching name after any switch is left to
    // ARGS_GetSkippedFiles.
    for (size_t i = 1; i < args_list.size() && !args_IsSwitch(args_list[i]); ++i)
        if (TEXT_EndsWithNoCase(args_list[i].c_str(), extension))
            out.push_back(args_list[i]);
    return !out.empty();
}

bool ARGS_GetSkippedFiles(const char* extension, std::vector<std::string>& out)
{
    out.clear();
    bool taken = true; // the files before the first switch are the file system's
    for (size_t i = 1; i < args_list.size(); ++i) {
        const std::string& arg = args_list[i];
        if (args_IsSwitch(arg))
            taken = arg[0] == '+' || TEXT_EqualNoCase(arg.c_str(), "-progdir");
        else if (!taken && TEXT_EndsWithNoCase(arg.c_str(), extension))
            out.push_back(arg);
    }
    return !out.empty();
}

void ARGS_QueueCommands()
{
    const size_t count = args_list.size();
    for (size_t i = 1; count >= 2 && i < count; ++i) {
        if (args_list[i].empty() || args_list[i][0] != '+')
            continue;
        // The '+' is dropped, then an opening quote is added, and each value is added with a
        // trailing space. The final character then becomes the closing quote: "+map E1L1" builds
        // map "E1L1 and space, which ends as map "E1L1".
        std::string line = args_list[i].substr(1);
        line += " \"";
        while (i + 1 < count && !args_IsSwitch(args_list[i + 1]))
            line += args_list[++i] + " ";
        // The line is cut to fit the command buffer with room for its terminator; the closing
        // quote then overwrites the last character kept.
        if (line.size() > COMMAND_TEXT_SIZE - 1)
            line.resize(COMMAND_TEXT_SIZE - 1);
        line.back() = '"';
        COMMAND_QueueCommands(line.c_str());
    }
    COMMAND_Tick();
}

// Console commands and the command queue. Every console line of the game
// (typed at the console, bound to a key, given on the command line, issued by
// menus and scripts) is queued here, split into commands at ';', and run in
// the next game step by COMMAND_Tick: as a registered command, a console
// variable's read or assignment, or a control button's press or release.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr int COMMAND_TEXT_SIZE = 512;

// The arguments of one command; argument 0 is the command's name as typed.
// Handlers get them for the length of the call only.
using CommandArgs = std::vector<char*>;
using CommandHandler = void (*)(const CommandArgs& args);

// One registered command. Commands register themselves by static
// construction: define one `static ConsoleCommand` per command in the source
// file of the module that owns it, and give its name its place in the order
// table of core/command.cpp.
class ConsoleCommand {
public:
    ConsoleCommand(const char* name, CommandHandler handler, bool listed = true);
    const char* GetName() const { return m_name; }
    CommandHandler GetHandler() const { return m_handler; }
    // false for commands left out of Tab completion (the cheat words).
    bool IsListed() const { return m_listed != 0; }

private:
    char m_name[COMMAND_TEXT_SIZE];
    CommandHandler m_handler;
    unsigned char m_listed;
};

// The registry, in the game's fixed order of commands (whatever the order of
// static construction).
const std::vector<ConsoleCommand*>& COMMAND_GetCommands();
// The first command of that name, ignoring case; null when none.
ConsoleCommand* COMMAND_FindCommand(const char* name);
// Appends the names (cut at 255 characters) of the listed commands that begin
// with the prefix, ignoring case, in the registry's order.
void COMMAND_GetMatchingCommands(const char* prefix, std::vector<std::string>& out);

// Splits a line into its commands at every ';' outside double quotes; a
// double quote that is never closed runs to the end of the line. The last
// command is there even when it is empty ("a;" gives "a" and "").
std::vector<std::string_view> COMMAND_SplitLine(const char* line);
// Queues the commands of the line (COMMAND_SplitLine), each cut at a whole
// character to 511 bytes.
void COMMAND_QueueCommands(const char* line);
// Runs every queued command, including those that handlers queue meanwhile.
void COMMAND_Tick();
// Runs the queue a last time (shutdown).
void COMMAND_Destruct();
// Number of commands waiting.
size_t COMMAND_GetNumQueued();
// Drops every queued command without running it (tests).
void COMMAND_ClearQueue();

// Splits one command's text into arguments: blanks separate, a double-quoted
// run is one argument. Each is its own malloc'ed string, which the caller
// frees (command_FreeArgs).
void command_ParseCommandLine(const char* text, CommandArgs& out);
void command_FreeArgs(CommandArgs& args);

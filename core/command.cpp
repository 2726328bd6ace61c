#include "core/command.h"

#include "core/console.h"
#include "core/controls.h"
#include "core/cvar.h"
#include "core/error.h"
#include "core/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

struct QueuedCommand {
    char text[COMMAND_TEXT_SIZE];
};

static std::deque<QueuedCommand> command_queue;

// Created on first use, so that commands registered by static construction
// in any file, in any order, find it ready.
static std::vector<ConsoleCommand*>& command_Registry()
{
    static std::vector<ConsoleCommand*> registry;
    return registry;
}

// Every command of the game, in the order of "printcommands" and of Tab
// completion. Each module registers its own commands by static
// construction, in whatever order the program was linked; the registry
// keeps them in this order. The cheat words, unlisted, form one block after
// "bind"; a listed command that is missing here follows all the others.
static const char* const command_ORDER[] = {
    "displayachievements", "bind", "printcommands", "begincredits", "printcvars", "toggle", "testhudmessage", "map",
    "map_next", "map_change", "map_reload", "map_changemusic", "timeattack", "scoreattack", "printlightinfluences",
    "give", "summon", "testease", "kill_self", "kill_monsters", "quit", "restart", "vid_screenshot",
    "vid_writelightmap", "vid_bumpbrightness", "record", "replay", "loadgame", "save_quicksave", "save_quickload",
    "weapon_change", "weapon_reload", "weapon_next", "weapon_prev", "weapon_testvictory", "displayworkshop",
};

// The place of a command in the registry's order.
static int command_Rank(const ConsoleCommand& command)
{
    constexpr int count = int(sizeof(command_ORDER) / sizeof(command_ORDER[0]));
    for (int i = 0; i < count; ++i)
        if (TEXT_EqualNoCase(command_ORDER[i], command.GetName()))
            return 2 * i;
    if (!command.IsListed())
        return 2 * 1 + 1; // the cheat words, after "bind"
    return 2 * count;
}

ConsoleCommand::ConsoleCommand(const char* name, CommandHandler handler, bool listed)
    : m_handler(handler), m_listed(listed ? 1 : 0)
{
    TEXT_Copy(m_name, name);
    std::vector<ConsoleCommand*>& registry = command_Registry();
    const int rank = command_Rank(*this);
    const auto at = std::upper_bound(registry.begin(), registry.end(), rank,
                                     [](int r, const ConsoleCommand* other) { return r < command_Rank(*other); });
    registry.insert(at, this);
}

const std::vector<ConsoleCommand*>& COMMAND_GetCommands()
{
    return command_Registry();
}

ConsoleCommand* COMMAND_FindCommand(const char* name)
{
    for (ConsoleCommand* command : command_Registry())
        if (TEXT_EqualNoCase(command->GetName(), name))
            return command;
    return nullptr;
}

void COMMAND_GetMatchingCommands(const char* prefix, std::vector<std::string>& out)
{
    const size_t length = strlen(prefix);
    for (const ConsoleCommand* command : command_Registry())
        if (command->IsListed() && TEXT_CompareNoCaseN(command->GetName(), prefix, length) == 0)
            out.emplace_back(command->GetName(), strnlen(command->GetName(), 255));
}

static void command_Queue(const char* text, size_t length)
{
    QueuedCommand& queued = command_queue.emplace_back();
    TEXT_CopyBytes(queued.text, sizeof(queued.text), text, length);
}

std::vector<std::string_view> COMMAND_SplitLine(const char* line)
{
    std::vector<std::string_view> commands;
    const char* segment = line;
    const char* at = line;
    while (*at) {
        if (*at == '"') {
            const char* close = strchr(at + 1, '"');
            if (!close)
                break; // an unclosed quote runs to the end of the line
            at = close + 1;
            continue;
        }
        if (*at == ';') {
            commands.emplace_back(segment, size_t(at - segment));
            segment = at + 1;
        }
        ++at;
    }
    commands.emplace_back(segment, strlen(segment));
    return commands;
}

void COMMAND_QueueCommands(const char* line)
{
    for (const std::string_view command : COMMAND_SplitLine(line))
        command_Queue(command.data(), command.size());
}

static void command_AppendArg(const char* start, size_t length, CommandArgs& out)
{
    char* arg = static_cast<char*>(malloc(length + 1));
    if (!arg) {
        ERROR_FatalError("%s: Failed to allocate %d bytes!", "command_ParseCommandLine", int(length + 1));
        return;
    }
    memcpy(arg, start, length);
    arg[length] = 0;
    out.push_back(arg);
}

void command_ParseCommandLine(const char* text, CommandArgs& out)
{
    const char* at = text;
    for (;;) {
        while (*at == ' ')
            ++at;
        if (!*at)
            return;
        if (*at == '"') {
            const char* start = at + 1;
            const char* close = strchr(start, '"');
            if (!close) {
                command_AppendArg(start, strlen(start), out);
                return;
            }
            command_AppendArg(start, size_t(close - start), out);
            at = close + 1;
            continue;
        }
        const char* start = at;
        while (*at && *at != ' ')
            ++at;
        command_AppendArg(start, size_t(at - start), out);
    }
}

void command_FreeArgs(CommandArgs& args)
{
    for (char* arg : args)
        free(arg);
    args.clear();
}

namespace {
// The arguments of the command being run; freed when it ends, also when its
// handler raises a recoverable error. Each command has its own list, so a
// handler that runs the queue itself (the shutdown of "quit") cannot free
// the arguments under its caller.
struct CommandArgsHolder {
    CommandArgs args;
    ~CommandArgsHolder() { command_FreeArgs(args); }
};
} // namespace

void COMMAND_Tick()
{
    while (!command_queue.empty()) {
        CommandArgsHolder holder;
        CommandArgs& args = holder.args;
        command_ParseCommandLine(command_queue.front().text, args);
        if (args.empty()) {
            command_queue.pop_front();
            CONSOLE_Printf(2, "COMMAND_Tick: Command with no arguments encountered!");
            continue;
        }
        if (ConsoleCommand* command = COMMAND_FindCommand(args[0])) {
            command_queue.pop_front();
            command->GetHandler()(args);
        } else if (CVAR_Exists(args[0])) {
            command_queue.pop_front();
            CVAR_RunCommand(args);
        } else if (CONTROLS_IsControlName(args[0])) {
            command_queue.pop_front();
            CONTROLS_TriggerButton(args[0]);
        } else {
            command_queue.pop_front();
            // Said as the player typed it: a typo is no fault of the game's.
            CONSOLE_Printf(2, "Unknown command, \"%s\"!", args[0]);
        }
    }
}

void COMMAND_Destruct()
{
    COMMAND_Tick();
}

size_t COMMAND_GetNumQueued()
{
    return command_queue.size();
}

void COMMAND_ClearQueue()
{
    command_queue.clear();
}

static void command_PrintCommands(const CommandArgs&)
{
    for (const ConsoleCommand* command : command_Registry())
        CONSOLE_Printf(2, "%s\n", command->GetName());
}

static ConsoleCommand command_printCommands("printcommands", command_PrintCommands);

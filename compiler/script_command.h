// One row of a script command table, and the operations that every
// language's table offers. Each language keeps a static array of rows in
// bytecode order (the index is the operand of the command header); the
// argument-type lists are filled at start-up by the language's construct
// step and emptied by its destruct step. The compilers read names, return
// types and the number of arguments; the runtimes install the handlers.
#pragma once

#include <cstdint>
#include <vector>

class CObject;
struct MapScriptThread;

// The object a command acts on (the map object, face-action object or
// weapon; null for game script commands; the map script state's linked
// object for map commands) and, for map commands, the running function.
using ScriptCommandHandler = void (*)(CObject* object, MapScriptThread* thread);

struct ScriptCommand {
    const char* name;             // lower case, as scripts write it
    ScriptCommandHandler handler; // null until the runtime installs it
    uint32_t returnType;          // value type 0-4
    const char* signature;        // argument types, one letter each: b bool, i int, f float, s string
    std::vector<uint32_t> argumentTypes; // parameter types 0-3, filled from the signature at start-up
};

void SCRIPTCOMMAND_FillArgumentTypes(ScriptCommand* rows, int32_t count);
void SCRIPTCOMMAND_ClearArgumentTypes(ScriptCommand* rows, int32_t count);
// Index of the first row of that name, compared without regard to case; -1 when none.
int32_t SCRIPTCOMMAND_FindCommand(const ScriptCommand* rows, int32_t count, const char* name);

// Declares the operations of one language's table, e.g. AISCRIPTCOMMAND_Construct.
#define SCRIPTCOMMAND_DECLARE_TABLE(PREFIX)                                                                            \
    void PREFIX##_Construct();                                                                                         \
    void PREFIX##_Destruct();                                                                                          \
    int32_t PREFIX##_GetCommandIndex(const char* name);                                                                \
    const char* PREFIX##_GetCommandName(int32_t index);                                                                \
    int32_t PREFIX##_GetNumArguments(int32_t index);                                                                   \
    uint32_t PREFIX##_GetReturnType(int32_t index);                                                                    \
    int32_t PREFIX##_GetNumCommands();                                                                                 \
    ScriptCommand& PREFIX##_GetCommand(int32_t index);

// Defines them over a static array of rows. The lookups by index make no
// range check: the compilers pass only indices that the name lookup gave.
#define SCRIPTCOMMAND_DEFINE_TABLE(PREFIX, rows)                                                                       \
    static constexpr int32_t rows##_count = int32_t(sizeof(rows) / sizeof(rows[0]));                                  \
    void PREFIX##_Construct() { SCRIPTCOMMAND_FillArgumentTypes(rows, rows##_count); }                                 \
    void PREFIX##_Destruct() { SCRIPTCOMMAND_ClearArgumentTypes(rows, rows##_count); }                                 \
    int32_t PREFIX##_GetCommandIndex(const char* name) { return SCRIPTCOMMAND_FindCommand(rows, rows##_count, name); } \
    const char* PREFIX##_GetCommandName(int32_t index) { return rows[index].name; }                                    \
    int32_t PREFIX##_GetNumArguments(int32_t index) { return int32_t(rows[index].argumentTypes.size()); }              \
    uint32_t PREFIX##_GetReturnType(int32_t index) { return rows[index].returnType; }                                  \
    int32_t PREFIX##_GetNumCommands() { return rows##_count; }                                                         \
    ScriptCommand& PREFIX##_GetCommand(int32_t index) { return rows[index]; }

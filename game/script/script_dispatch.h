// Command dispatch of the five script languages: the result slots, the
// running command's view of its script and state, the arguments as handlers
// read them, and each language's RunCommand. The handlers live in the
// compilers' command tables (compiler/*_script_commands.cpp); the
// runtime of each language installs them at start-up. A row whose handler
// is not installed stops the script with "%s: %s is not available!".
#pragma once

#include "compiler/ai_script_commands.h"
#include "compiler/map_script_commands.h"
#include "compiler/script_command.h"
#include "compiler/script_compiler.h"
#include "game/script/script_state.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <cstdint>
#include <cstring>

// One language's result record; a handler with a return type writes the
// field of that type and RunCommand pushes it.
struct ScriptResult {
    uint8_t boolResult;
    float floatResult;
    char stringResult[128];
    int32_t intResult;
};

// What a handler runs on: its script, the state whose value stack carries
// the arguments and the result, and the object of the call.
struct ScriptCommandCall {
    const ScriptRecord* script;
    ScriptState* state;
    CObject* object;
};

// The result records and running calls of the five languages.
inline ScriptResult scriptdispatch_results[SCRIPT_LANGUAGE_WEAPON + 1];
inline ScriptCommandCall scriptdispatch_calls[SCRIPT_LANGUAGE_WEAPON + 1];

inline ScriptResult& SCRIPTCOMMAND_GetResult(ScriptLanguageId language)
{
    return scriptdispatch_results[language];
}
// The call of the command running in that language (valid inside a handler).
inline const ScriptCommandCall& SCRIPTCOMMAND_GetCall(ScriptLanguageId language)
{
    return scriptdispatch_calls[language];
}

// The arguments of the running command as its handler reads them: the k-th
// of n lies n - k values below the top. Read them all, then Pop.
// RunCommand has made sure that the stack holds them.
class ScriptArguments {
public:
    ScriptArguments(ScriptState& state, uint32_t count)
        : m_stack(state.stack), m_first(state.stack.Data() + (state.stack.Size() - count)), m_count(count)
    {
    }
    int32_t Int(uint32_t k) const { return SCRIPTVALUE_GetWord(m_first[k]); }
    bool Bool(uint32_t k) const { return m_first[k].payload[0] != 0; }
    // At most 127 characters.
    void String(uint32_t k, char (&text)[128]) const { SCRIPTVALUE_GetString(m_first[k], text); }
    // An object type name: at most 31 characters.
    void Name(uint32_t k, char (&text)[32]) const;
    void Pop() { m_stack.Pop(m_count); }

private:
    ScriptValueList& m_stack;
    const ScriptValue* m_first;
    uint32_t m_count;
};

// Runs command index of the language's table on the state: an index outside
// the table is "%s: Unknown command, %d in script \"%s\"!"; a stack with
// fewer values than the command's arguments is "%s: Parsing error!"; then
// the handler, and its result pushed by the row's return type.
// AISCRIPTCOMMAND_RunCommand and MAPSCRIPTCOMMAND_RunCommand are below,
// inline: the interpreters of those languages call them for every command.
void FACEACTIONSCRIPTCOMMAND_RunCommand(int32_t index, CObject* object, const ScriptRecord& script,
                                        ScriptState& state);
void WEAPONSCRIPTCOMMAND_RunCommand(int32_t index, CObject* weapon, const ScriptRecord& script, ScriptState& state);
// The game script's commands take no object.
void GAMESCRIPTCOMMAND_RunCommand(int32_t index, const ScriptRecord& script, ScriptState& state);

[[noreturn]] void scriptdispatch_UnknownCommand(const char* function, int32_t index, const char* scriptName);
[[noreturn]] void scriptdispatch_NotAvailable(const char* function, const ScriptCommand& row);
[[noreturn]] void scriptdispatch_TooFewValues(const char* function);
[[noreturn]] void scriptdispatch_StackFull(const char* function, const char* scriptName, const ScriptCommandCall& call);

// The RunCommand of every language over its table's rows; function names
// the language's RunCommand in messages. Inline for the interpreters.
inline void SCRIPTCOMMAND_Run(ScriptLanguageId language, const char* function, const ScriptCommand* rows,
                              int32_t count, int32_t index, const char* scriptName, const ScriptCommandCall& call,
                              MapScriptThread* thread)
{
    if (uint32_t(index) >= uint32_t(count)) [[unlikely]]
        scriptdispatch_UnknownCommand(function, index, scriptName);
    const ScriptCommand& row = rows[index];
    if (!row.handler) [[unlikely]]
        scriptdispatch_NotAvailable(function, row);
    ScriptValueList& stack = call.state->stack;
    if (stack.Size() < row.argumentTypes.size()) [[unlikely]]
        scriptdispatch_TooFewValues(function);

    // A handler may run other commands of its language (instant events it
    // sends); each sees its own call. An error leaves the map, and with it
    // every call.
    ScriptCommandCall& current = scriptdispatch_calls[language];
    const ScriptCommandCall outer = current;
    current = call;
    row.handler(call.object, thread);
    current = outer;

    const uint32_t type = row.returnType;
    if (type < SCRIPT_TYPE_BOOL || type > SCRIPT_TYPE_STRING)
        return;
    if (stack.Size() >= SCRIPTSTATE_MAX_STACK) [[unlikely]]
        scriptdispatch_StackFull(function, scriptName, call);
    const ScriptResult& result = scriptdispatch_results[language];
    ScriptValue& value = stack.Append();
    value.type = type;
    if (type == SCRIPT_TYPE_INT)
        SCRIPTVALUE_SetWord(value, result.intResult);
    else if (type == SCRIPT_TYPE_BOOL)
        SCRIPTVALUE_SetWord(value, result.boolResult != 0);
    else if (type == SCRIPT_TYPE_FLOAT)
        memcpy(value.payload, &result.floatResult, sizeof(float));
    else
        SCRIPTVALUE_SetString(value, result.stringResult);
}

// The script named in a command error of an object's language: its type's.
inline const char* SCRIPTCOMMAND_TypeScript(const CObject* object)
{
    return object && object->type ? object->type->script : "";
}

// The one entry of AI commands, for the AI interpreter and for callers
// outside it alike.
inline void AISCRIPTCOMMAND_RunCommand(int32_t index, CObject* object, const ScriptRecord& script, ScriptState& state)
{
    static const ScriptCommand* const rows = &AISCRIPTCOMMAND_GetCommand(0);
    static const int32_t count = AISCRIPTCOMMAND_GetNumCommands();
    SCRIPTCOMMAND_Run(SCRIPT_LANGUAGE_AI, "AISCRIPTCOMMAND_RunCommand", rows, count, index,
                      SCRIPTCOMMAND_TypeScript(object), {&script, &state, object}, nullptr);
}

// The one entry of map commands: they take the map script state's linked
// object and the running function; arguments and results go through the map
// script state.
inline void MAPSCRIPTCOMMAND_RunCommand(int32_t index, MapScriptThread* thread, ScriptState& state)
{
    static const ScriptCommand* const rows = &MAPSCRIPTCOMMAND_GetCommand(0);
    static const int32_t count = MAPSCRIPTCOMMAND_GetNumCommands();
    static const ScriptRecord noScript;
    SCRIPTCOMMAND_Run(SCRIPT_LANGUAGE_MAP, "MAPSCRIPTCOMMAND_RunCommand", rows, count, index, "oh bloody hell",
                      {&noScript, &state, state.linkedObject}, thread);
}

// Installs the AI handlers into the AI table and empties the output line of
// the AI output commands. Start-up, after AISCRIPTCOMMAND_Construct.
void AISCRIPTCOMMAND_InstallHandlers();

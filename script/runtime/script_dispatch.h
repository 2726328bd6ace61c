// Command dispatch of the five script languages: the result slots, the
// running command's view of its script and state, the arguments as handlers
// read them, and each language's RunCommand. The handlers live in the
// compilers' command tables (script/compiler/*_script_commands.cpp); the
// runtime of each language installs them at start-up. A row whose handler
// is not installed stops the script with "%s: %s is not available!".
#pragma once

#include "script/compiler/script_command.h"
#include "script/compiler/script_compiler.h"
#include "script/runtime/script_state.h"

#include <cstdint>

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
        : m_stack(state.stack), m_first(&state.stack[state.stack.Size() - count]), m_count(count)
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
void AISCRIPTCOMMAND_RunCommand(int32_t index, CObject* object, const ScriptRecord& script, ScriptState& state);
void FACEACTIONSCRIPTCOMMAND_RunCommand(int32_t index, CObject* object, const ScriptRecord& script,
                                        ScriptState& state);
void WEAPONSCRIPTCOMMAND_RunCommand(int32_t index, CObject* weapon, const ScriptRecord& script, ScriptState& state);
// The game script's commands take no object.
void GAMESCRIPTCOMMAND_RunCommand(int32_t index, const ScriptRecord& script, ScriptState& state);
// Map commands take the map script state's linked object and the running
// function; arguments and results go through the map script state.
void MAPSCRIPTCOMMAND_RunCommand(int32_t index, MapScriptThread* thread, ScriptState& state);

// Installs the AI handlers into the AI table and empties the output line of
// the AI output commands. Start-up, after AISCRIPTCOMMAND_Construct.
void AISCRIPTCOMMAND_InstallHandlers();

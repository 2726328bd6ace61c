/*
 * Carries out commands of the face-action, weapon and game languages through one shared runner,
 * SCRIPTCOMMAND_Run. Each language is described by a table holding its id, the function name its
 * errors report, and the compiler's row count and row accessor. Each RunCommand passes the table's
 * rows and count, the script name to report, and a call made of script, state and object; none of
 * them passes a running function. The error helpers throw recoverable errors and never return.
 */
#include "game/script/script_dispatch.h"

#include "core/error.h"
#include "core/text.h"
#include "compiler/face_action_script_commands.h"
#include "compiler/game_script_commands.h"
#include "compiler/weapon_script_commands.h"
#include "game/script/script_interpreter.h"

#include <cstring>

void ScriptArguments::Name(uint32_t k, char (&text)[32]) const
{
    // The whole string operand is read into 128 bytes first; the 32-byte name then takes what
    // TEXT_Copy keeps of it.
    char full[128];
    String(k, full);
    TEXT_Copy(text, full);
}

namespace {

struct ScriptTable {
    ScriptLanguageId language;
    const char* function;
    // The row count is asked of the compiler's table on every call.
    int32_t (*count)();
    ScriptCommand& (*row)(int32_t index);
    // The rows, side by side in the compiler's table.
    ScriptCommand* Rows() const { return &row(0); }
};

} // namespace

void scriptdispatch_UnknownCommand(const char* function, int32_t index, const char* scriptName)
{
    ERROR_ThrowError("%s: Unknown command, %d in script \"%s\"!", function, index, scriptName);
}

void scriptdispatch_NotAvailable(const char* function, const ScriptCommand& row)
{
    ERROR_ThrowError("%s: %s is not available!", function, row.name);
}

void scriptdispatch_TooFewValues(const char* function)
{
    ERROR_ThrowError("%s: Parsing error!", function);
}

void scriptdispatch_StackFull(const char* function, const char* scriptName, const ScriptCommandCall& call)
{
    // A value stack with no room for the result is reported as an infinite loop of the running
    // script, naming its current state.
    SCRIPTINTERPRETER_InfiniteLoop(function, scriptName, *call.script, *call.state);
}

static void scriptdispatch_Run(const ScriptTable& table, const ScriptCommand* rows, int32_t count, int32_t index,
                               const char* scriptName, const ScriptCommandCall& call, MapScriptThread* thread)
{
    SCRIPTCOMMAND_Run(table.language, table.function, rows, count, index, scriptName, call, thread);
}

static const ScriptTable scriptdispatch_faceAction = {SCRIPT_LANGUAGE_FACEACTION,
                                                      "FACEACTIONSCRIPTCOMMAND_RunCommand",
                                                      FACEACTIONSCRIPTCOMMAND_GetNumCommands,
                                                      FACEACTIONSCRIPTCOMMAND_GetCommand};
static const ScriptTable scriptdispatch_weapon = {SCRIPT_LANGUAGE_WEAPON, "WEAPONSCRIPTCOMMAND_RunCommand",
                                                  WEAPONSCRIPTCOMMAND_GetNumCommands, WEAPONSCRIPTCOMMAND_GetCommand};
static const ScriptTable scriptdispatch_game = {SCRIPT_LANGUAGE_GAME, "GAMESCRIPTCOMMAND_RunCommand",
                                                GAMESCRIPTCOMMAND_GetNumCommands, GAMESCRIPTCOMMAND_GetCommand};

void FACEACTIONSCRIPTCOMMAND_RunCommand(int32_t index, CObject* object, const ScriptRecord& script,
                                        ScriptState& state)
{
    // Errors name the object's type script, or an empty name when the object or its type is null.
    scriptdispatch_Run(scriptdispatch_faceAction, scriptdispatch_faceAction.Rows(), scriptdispatch_faceAction.count(), index, SCRIPTCOMMAND_TypeScript(object),
                       {&script, &state, object}, nullptr);
}

void WEAPONSCRIPTCOMMAND_RunCommand(int32_t index, CObject* weapon, const ScriptRecord& script, ScriptState& state)
{
    scriptdispatch_Run(scriptdispatch_weapon, scriptdispatch_weapon.Rows(), scriptdispatch_weapon.count(), index, SCRIPTCOMMAND_TypeScript(weapon), {&script, &state, weapon},
                       nullptr);
}

void GAMESCRIPTCOMMAND_RunCommand(int32_t index, const ScriptRecord& script, ScriptState& state)
{
    // Game commands run with a null object.
    scriptdispatch_Run(scriptdispatch_game, scriptdispatch_game.Rows(), scriptdispatch_game.count(), index, "oh bloody hell", {&script, &state, nullptr}, nullptr);
}

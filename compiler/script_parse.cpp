/*
 * Binds the five script languages to their command tables and flags, and gives each one a compile
 * entry that hands its table entry and the record to the shared compiler. Only map scripts compile
 * from text passed in by the caller, and only they use a face-action test. That test lives in an
 * atomic because it is installed at start-up while the map compiler may run on the loading thread.
 */
#include "compiler/script_parse.h"

#include "compiler/ai_script_commands.h"
#include "compiler/face_action_script_commands.h"
#include "compiler/game_script_commands.h"
#include "compiler/map_script_commands.h"
#include "compiler/script_compiler.h"
#include "compiler/weapon_script_commands.h"

#include <atomic>

static std::atomic<MapScriptFaceActionTest> scriptparse_faceActionTest{nullptr};

static bool scriptparse_IsFaceActionType(const char* name)
{
    // Loaded once per call; until a test is installed the pointer is null and every name is
    // rejected.
    const MapScriptFaceActionTest test = scriptparse_faceActionTest.load();
    return test && test(name);
}

#define SCRIPTPARSE_COMMANDS(PREFIX)                                                                                   \
    PREFIX##_GetCommandIndex, PREFIX##_GetCommandName, PREFIX##_GetNumArguments, PREFIX##_GetReturnType

// Indexed by ScriptLanguageId, so the entries must stay in the order of the SCRIPT_LANGUAGE_
// values.
static const ScriptLanguage scriptparse_languages[] = {
    {"aiscriptparse_", "AISCRIPTPARSE_ParseScript", SCRIPTPARSE_COMMANDS(AISCRIPTCOMMAND), true, true, false, false, nullptr},
    {"faceactionscriptparse_", "FACEACTIONSCRIPTPARSE_ParseScript", SCRIPTPARSE_COMMANDS(FACEACTIONSCRIPTCOMMAND), true,
     true, true, false, nullptr},
    {"gamescriptparse_", "GAMESCRIPTPARSE_ParseScript", SCRIPTPARSE_COMMANDS(GAMESCRIPTCOMMAND), false, true, true, false,
     nullptr},
    {"mapscriptparse_", "MAPSCRIPTPARSE_ParseScript", SCRIPTPARSE_COMMANDS(MAPSCRIPTCOMMAND), true, false, true, true,
     scriptparse_IsFaceActionType},
    {"weaponscriptparse_", "WEAPONSCRIPTPARSE_ParseScript", SCRIPTPARSE_COMMANDS(WEAPONSCRIPTCOMMAND), true, false, true,
     false, nullptr},
};

const ScriptLanguage& SCRIPTCOMPILER_GetLanguage(ScriptLanguageId id)
{
    // There is no range check, so id must be a valid language value.
    return scriptparse_languages[id];
}

void AISCRIPTPARSE_ParseScript(ScriptRecord& record)
{
    SCRIPTCOMPILER_CompileFile(scriptparse_languages[SCRIPT_LANGUAGE_AI], record);
}

void FACEACTIONSCRIPTPARSE_ParseScript(ScriptRecord& record)
{
    SCRIPTCOMPILER_CompileFile(scriptparse_languages[SCRIPT_LANGUAGE_FACEACTION], record);
}

void GAMESCRIPTPARSE_ParseScript(ScriptRecord& record)
{
    SCRIPTCOMPILER_CompileFile(scriptparse_languages[SCRIPT_LANGUAGE_GAME], record);
}

void WEAPONSCRIPTPARSE_ParseScript(ScriptRecord& record)
{
    SCRIPTCOMPILER_CompileFile(scriptparse_languages[SCRIPT_LANGUAGE_WEAPON], record);
}

void MAPSCRIPTPARSE_ParseScript(ScriptRecord& record, char* text)
{
    SCRIPTCOMPILER_CompileText(scriptparse_languages[SCRIPT_LANGUAGE_MAP], record, text);
}

void MAPSCRIPTPARSE_SetFaceActionTypeTest(MapScriptFaceActionTest test)
{
    scriptparse_faceActionTest = test;
}

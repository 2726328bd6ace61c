/*
 * Brings up the AI, weapon, game and map script command sets and runtimes, and takes them down in
 * reverse order. Each command set is constructed before its handlers are installed.
 * TEST_StartGameScript builds and starts the game script on top of these. A small counting script
 * and TEST_GameScriptCount let a test read how often map-load events reached it.
 */
#include "tests/support/script_runtimes.h"

#include "game/play/game_commands.h"
#include "game/play/map_commands.h"
#include "game/play/weapon_commands.h"
#include "compiler/ai_script_commands.h"
#include "compiler/game_script_commands.h"
#include "compiler/map_script_commands.h"
#include "compiler/script_parse.h"
#include "compiler/script_record.h"
#include "compiler/script_sets.h"
#include "compiler/weapon_script_commands.h"
#include "game/script/game_script.h"
#include "game/script/script_dispatch.h"
#include "game/world/object_type.h"

#include <cstring>

void TEST_ConstructScriptRuntimes()
{
    AISCRIPTCOMMAND_Construct();
    AISCRIPTCOMMAND_InstallHandlers();
    AISCRIPT_Construct();
    WEAPONSCRIPTCOMMAND_Construct();
    WEAPONSCRIPTCOMMAND_InstallHandlers();
    WEAPONSCRIPT_Construct();
    GAMESCRIPTCOMMAND_Construct();
    GAMESCRIPTCOMMAND_InstallHandlers();
    MAPSCRIPTCOMMAND_Construct();
    MAPSCRIPTCOMMAND_InstallHandlers();
    // The map script parser asks whether a type name is a face-action object. The answer comes
    // from whether the named type is a kind of the builtin face-action type.
    MAPSCRIPTPARSE_SetFaceActionTypeTest([](const char* name) {
        return OBJECTTYPE_IsKindOf(OBJECTTYPE_FindType(name), OBJECTTYPE_GetBuiltinType(BUILTIN_FACEACTIONOBJECT));
    });
}

void TEST_StartGameScript()
{
    GAMESCRIPT_Construct();
    GAMESCRIPT_Start();
}

void TEST_DestructScriptRuntimes()
{
    // The running game script goes first, before the command sets it was compiled against.
    GAMESCRIPT_Destruct();
    // The parser's test is cleared, so the hook does not outlive the runtimes.
    MAPSCRIPTPARSE_SetFaceActionTypeTest(nullptr);
    MAPSCRIPTCOMMAND_Destruct();
    GAMESCRIPTCOMMAND_Destruct();
    WEAPONSCRIPT_Destruct();
    WEAPONSCRIPTCOMMAND_Destruct();
    AISCRIPT_Destruct();
    AISCRIPTCOMMAND_Destruct();
}

const char* const TEST_COUNTING_GAME_SCRIPT = "int newLevels;\n"
                                              "int restores;\n"
                                              "state main\n{\n    mainloop\n    {\n        delay(1);\n    }\n}\n"
                                              "event_instant(\"new level\")\n{\n    newLevels += 1;\n}\n"
                                              "event_instant(\"quicksave restored\")\n{\n    restores += 1;\n}\n";

int32_t TEST_GameScriptCount(const char* variable)
{
    const ScriptRecord* script = GAMESCRIPT_GetCurrentScript();
    if (!script)
        return -1;
    const ScriptState& state = GAMESCRIPT_GetScriptState();
    // The loop is bounded by both the declared names and the state's values, so neither is read
    // past its end.
    for (uint32_t i = 0; i < script->variables.size() && i < state.variables.Size(); ++i)
        if (!strcmp(script->variables[i].name, variable))
            return SCRIPTVALUE_GetInt(state.variables[i]) + 1; // bound as -1
    return -1;
}

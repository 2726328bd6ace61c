// Shared by the script runtime fuzz targets: command tables with handlers
// that only pop their arguments (and answer 0), so that any command index a
// script holds runs without touching a world.
#pragma once

#include "fuzz/fuzz_support.h"
#include "compiler/ai_script_commands.h"
#include "game/script/script_dispatch.h"

template <int Arguments, ScriptLanguageId Language = SCRIPT_LANGUAGE_AI>
void FUZZ_PopArguments(CObject*, MapScriptThread*)
{
    ScriptArguments(*SCRIPTCOMMAND_GetCall(Language).state, Arguments).Pop();
    ScriptResult& result = SCRIPTCOMMAND_GetResult(Language);
    result.boolResult = 0;
    result.intResult = 0;
    result.floatResult = 0;
    result.stringResult[0] = 0;
}

inline void FUZZ_SetUpPoppingCommands()
{
    static const bool done = [] {
        FUZZ_InstallFatalHandler();
        AISCRIPTCOMMAND_Construct();
        static const ScriptCommandHandler byCount[] = {FUZZ_PopArguments<0>, FUZZ_PopArguments<1>,
                                                       FUZZ_PopArguments<2>, FUZZ_PopArguments<3>,
                                                       FUZZ_PopArguments<4>, FUZZ_PopArguments<5>};
        for (int32_t i = 0; i < AISCRIPTCOMMAND_GetNumCommands(); ++i) {
            ScriptCommand& row = AISCRIPTCOMMAND_GetCommand(i);
            row.handler = byCount[row.argumentTypes.size()];
        }
        return true;
    }();
    (void)done;
}

// The same for another language's table (its construct step run first).
template <ScriptLanguageId Language>
void FUZZ_SetUpPoppingTable(void (*construct)(), int32_t (*count)(), ScriptCommand& (*row)(int32_t))
{
    construct();
    static const ScriptCommandHandler byCount[] = {
        FUZZ_PopArguments<0, Language>, FUZZ_PopArguments<1, Language>, FUZZ_PopArguments<2, Language>,
        FUZZ_PopArguments<3, Language>, FUZZ_PopArguments<4, Language>, FUZZ_PopArguments<5, Language>};
    for (int32_t i = 0; i < count(); ++i)
        row(i).handler = byCount[row(i).argumentTypes.size()];
}

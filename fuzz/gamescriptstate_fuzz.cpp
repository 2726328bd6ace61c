// Fuzz target: arbitrary bytes as the game script block of a quicksave,
// read into the game script started in "main"; the script then runs eight
// ticks and the block is written again.
#include "core/memory_file.h"
#include "fuzz/script_runtime_fuzz.h"
#include "compiler/game_script_commands.h"
#include "compiler/script_sets.h"
#include "game/script/game_script.h"
#include "tests/support/test_support.h"

#include <cstdlib>
#include <cstring>

// The script gives the block something to name: globals of three kinds, an instant and a queued
// event, a function with one parameter, and two states whose locals and delays a saved block can
// carry.
static const char* const fuzz_gameScript = R"(
int deaths; bool alive; string music;
state dying;
event("player died") { deaths += 1; changestate(dying); }
event_instant("new level") { alive = true; freezeaction(63); }
int half(int a) { return a / 2; }
state main
{
    int ticks;
    onenter { ticks = 0; music = "level.ogg"; }
    mainloop { ticks += half(ticks) + 1; delay(ticks % 4); }
}
state dying
{
    int wait;
    mainloop { wait -= 1; if (wait < 0) changestate(main); }
    onexit { deaths -= 1; }
}
)";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TempFolder folder;
    // Runs once per process: the script folder is mounted, the game script's commands get their
    // popping table, and the game script is constructed.
    static const bool ready = [] {
        FUZZ_InstallFatalHandler();
        folder.Write("game/data/data_scriptdefs.zip", TEST_MakeZip({{"gamescripts/main.txt", fuzz_gameScript}}));
        TEST_StartFileSystem(folder);
        FUZZ_SetUpPoppingTable<SCRIPT_LANGUAGE_GAME>(GAMESCRIPTCOMMAND_Construct, GAMESCRIPTCOMMAND_GetNumCommands,
                                                     GAMESCRIPTCOMMAND_GetCommand);
        GAMESCRIPT_Construct();
        return true;
    }();
    (void)ready;
    // Each input starts again from a fresh start, not from whatever the previous input left.
    GAMESCRIPT_Start();
    // One byte more than the input, so an empty input still gets a buffer; it is freed at the end
    // by free, not by closing the stream.
    uint8_t* bytes = static_cast<uint8_t*>(malloc(size + 1));
    memcpy(bytes, data, size);
    CMemoryFile stream;
    stream.AttachBuffer(bytes, int32_t(size));
    try {
        GAMESCRIPT_LoadState(stream);
        // The event runs against the loaded state: deaths goes up and the script changes to dying.
        GAMESCRIPT_SendEvent("player died");
        for (int tick = 0; tick < 8; ++tick)
            GAMESCRIPT_TickScript(GAMESCRIPT_GetCurrentScript(), GAMESCRIPT_GetScriptState());
    } catch (const CRecoverableError&) {
    }
    // Whatever a refused load or tick left on the script's stack is dropped before the block is
    // written.
    GAMESCRIPT_GetScriptState().stack.Clear();
    CMemoryFile again;
    // The block is written whether the input was accepted or refused.
    GAMESCRIPT_SaveState(again);
    again.Close();
    free(bytes);
    return 0;
}

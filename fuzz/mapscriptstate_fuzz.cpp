// Fuzz target: arbitrary bytes as the running list of a quicksave, read for
// a map script of several functions; what is read is then ticked eight
// times and written again.
#include "core/memory_file.h"
#include "fuzz/script_runtime_fuzz.h"
#include "compiler/map_script_commands.h"
#include "compiler/script_parse.h"
#include "game/script/map_script.h"
#include "game/world/object.h"

#include <cstdlib>
#include <cstring>
#include <memory>

// The functions take ints and strings and suspend in loops through delay and delaytag, so a saved
// running list can name calls paused at several places.
static const char* const fuzz_mapScript = R"(
void open(void) { setnumsections(2); }
int twice(int a) { return a * 2; }
void wait(int a, string s)
{
    while (a < 10)
    {
        a += twice(a) + 1;
        delay(a % 3);
        delaytag(a);
    }
    allowskip(true);
    switch (a) { case 1: delay(4); break; default: break; }
}
void talk(string a, string b, string c, string d) { startcutscene(a); wait(1, b); }
)";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        FUZZ_InstallFatalHandler();
        FUZZ_SetUpPoppingTable<SCRIPT_LANGUAGE_MAP>(MAPSCRIPTCOMMAND_Construct, MAPSCRIPTCOMMAND_GetNumCommands,
                                                    MAPSCRIPTCOMMAND_GetCommand);
        return true;
    }();
    (void)ready;
    auto script = std::make_unique<ScriptRecord>();
    strcpy(script->name, "fuzz.map");
    // The parser takes a writable char*, so the constant text is copied first.
    char* text = static_cast<char*>(malloc(strlen(fuzz_mapScript) + 1));
    strcpy(text, fuzz_mapScript);
    // Parsed again for each input and installed before the state is read, since the running list
    // is read for this script.
    MAPSCRIPTPARSE_ParseScript(*script, text);
    MAPSCRIPT_InstallMapScript(std::move(script));

    // One byte more than the input, so an empty input still gets a buffer; it is freed at the end
    // by free.
    uint8_t* bytes = static_cast<uint8_t*>(malloc(size + 1));
    memcpy(bytes, data, size);
    CMemoryFile stream;
    stream.AttachBuffer(bytes, int32_t(size));
    try {
        MAPSCRIPT_LoadState(stream);
        for (int tick = 0; tick < 8; ++tick)
            MAPSCRIPT_Tick();
    } catch (const CRecoverableError&) {
    }
    CMemoryFile again;
    // The list is written whether the input was accepted or refused.
    MAPSCRIPT_SaveState(again);
    again.Close();
    // Unloaded so that each input parses and installs its own copy.
    MAPSCRIPT_UnloadMapScript();
    free(bytes);
    return 0;
}

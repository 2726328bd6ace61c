// Fuzz target: arbitrary bytes as the code of a map script with a table of
// four functions (the first bytes choose their starts), each called and the
// running list then ticked eight times.
#include "core/byte_order.h"
#include "fuzz/script_runtime_fuzz.h"
#include "compiler/map_script_commands.h"
#include "game/script/map_script.h"
#include "game/world/object.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        FUZZ_InstallFatalHandler();
        FUZZ_SetUpPoppingTable<SCRIPT_LANGUAGE_MAP>(MAPSCRIPTCOMMAND_Construct, MAPSCRIPTCOMMAND_GetNumCommands,
                                                    MAPSCRIPTCOMMAND_GetCommand);
        return true;
    }();
    (void)ready;
    // Four bytes at least, since the first four pick the function starts; no more than the code
    // buffer holds.
    if (size < 4 || size > SCRIPT_CODE_CAPACITY)
        return 0;
    auto script = std::make_unique<ScriptRecord>();
    strcpy(script->name, "fuzz.map");
    // The () zeroes the buffer, so code past the input's size reads as zeros.
    script->code.reset(new uint8_t[SCRIPT_CODE_CAPACITY]());
    memcpy(script->code.get(), data, size);
    script->capacity = SCRIPT_CODE_CAPACITY;
    script->size = uint32_t(size);
    // Functions of 0, 1, 2 and 5 parameters, the last a string.
    static const uint32_t parameterCounts[4] = {0, 1, 2, 5};
    for (int i = 0; i < 4; ++i) {
        ScriptFunctionDef function = {};
        snprintf(function.name, sizeof(function.name), "f%d", i);
        // Each start falls inside the code: with size 10 and a first byte of 23, f0 starts at
        // offset 3.
        function.code = data[i] % uint32_t(size);
        // Every parameter is an int except the last, which is a string: f3 takes four ints then a
        // string, and f0 takes none.
        function.parameters.assign(parameterCounts[i], SCRIPT_PARAM_INT);
        if (!function.parameters.empty())
            function.parameters.back() = SCRIPT_PARAM_STRING;
        // One local for each parameter.
        function.locals.resize(function.parameters.size());
        script->functions.push_back(function);
    }
    MAPSCRIPT_InstallMapScript(std::move(script));
    for (const char* name : {"f0", "f1", "f2", "f3"}) {
        try {
            // The same arguments go to each function, taken in order for its parameters; the list
            // ends at nullptr.
            MAPSCRIPT_ExecuteFunction(name, "1", "2x", "3", "text", nullptr);
        } catch (const CRecoverableError&) {
        } catch (const FuzzFatal&) {
        }
    }
    for (int tick = 0; tick < 8; ++tick) {
        try {
            MAPSCRIPT_Tick();
        } catch (const CRecoverableError&) {
            // A refused tick empties the running list, so the next tick does not start from the
            // function that failed.
            MAPSCRIPT_ClearRunningFunctions();
        } catch (const FuzzFatal&) {
        }
    }
    // Unloaded so that the next input installs its script from nothing.
    MAPSCRIPT_UnloadMapScript();
    OBJECT_DeleteAllObjects();
    return 0;
}

// Fuzz target: arbitrary text as a weapon script source.
#include "fuzz/script_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FUZZ_CompileScript(SCRIPT_LANGUAGE_WEAPON, data, size, WEAPONSCRIPTCOMMAND_GetNumCommands());
}

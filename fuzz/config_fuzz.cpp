// Fuzz target: arbitrary text as a configuration file.
#include "core/config_file.h"
#include "fuzz/fuzz_support.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FUZZ_InstallFatalHandler();
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        configfile_BuildConfigFile(text.c_str());
        for (const ConfigSection& section : CONFIGFILE_GetSections())
            for (const ConfigKey& key : section.keys)
                CONFIGFILE_GetValue(section.name, key.key);
    } catch (const FuzzFatal&) {
    }
    CONFIGFILE_Clear();
    return 0;
}

// Fuzz target: arbitrary text as a configuration file; and the same bytes
// split into a key and a value at their first NUL, which the file must read
// back as they are whenever the model takes them.
#include "core/config_file.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FUZZ_InstallFatalHandler();
    const std::string text(reinterpret_cast<const char*>(data), size);
    char fault[PARSER_FAULT_SIZE];
    try {
        if (configfile_BuildConfigFile(text.c_str(), fault)) {
            for (const ConfigSection& section : CONFIGFILE_GetSections())
                for (const ConfigKey& key : section.keys)
                    CONFIGFILE_GetValue(section.name, key.key);
        } else if (!fault[0] || !CONFIGFILE_GetSections().empty()) {
            abort(); // a refusal says why and leaves nothing behind
        }
    } catch (const FuzzFatal&) {
        abort(); // a broken file is refused, never fatal
    }
    CONFIGFILE_Clear();

    const std::string key = text.substr(0, strnlen(text.c_str(), 259));
    const std::string value = text.find('\0') == std::string::npos ? "" : text.substr(text.find('\0') + 1);
    if (CONFIGFILE_SetValue("Section", key.c_str(), value.c_str())) {
        char expected[260];
        snprintf(expected, sizeof(expected), "%s", value.c_str());
        const std::string written = configfile_FormatText();
        CONFIGFILE_Clear();
        try {
            if (!configfile_BuildConfigFile(written.c_str(), fault))
                abort();
        } catch (const FuzzFatal&) {
            abort();
        }
        const char* read = CONFIGFILE_GetValue("Section", key.c_str());
        if (!read || strcmp(read, expected) != 0 || CONFIGFILE_GetSections().front().keys.size() != 1)
            abort();
    }
    CONFIGFILE_Clear();
    return 0;
}

// Fuzz target: arbitrary text as a configuration file; and the same bytes
// split into a key and a value at their first NUL, which the file must read
// back whenever the model takes them: the key as it is, the value as its
// field of 260 bytes keeps it, cut before the first character that would
// not fit whole.
#include "core/config_file.h"
#include "core/text.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Whether kept is what a field of capacity bytes keeps of value: all of it
// when it fits, else the characters before the first one that would not fit
// whole. A character is a well-formed UTF-8 sequence, or any other byte on
// its own.
static bool fuzz_IsFieldCut(const char* value, const char* kept, size_t capacity)
{
    const size_t length = strlen(value);
    const size_t keptLength = strlen(kept);
    if (keptLength > capacity - 1 || strncmp(value, kept, keptLength) != 0)
        return false;
    size_t at = 0;
    while (at < keptLength) {
        const size_t character = TEXT_CharacterLength(value + at, length - at);
        at += character ? character : 1;
    }
    if (at != keptLength)
        return false; // the cut splits a character
    if (keptLength == length)
        return true;
    const size_t next = TEXT_CharacterLength(value + at, length - at);
    return keptLength + (next ? next : 1) > capacity - 1;
}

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
        const std::string written = configfile_FormatText();
        CONFIGFILE_Clear();
        try {
            if (!configfile_BuildConfigFile(written.c_str(), fault))
                abort();
        } catch (const FuzzFatal&) {
            abort();
        }
        const char* read = CONFIGFILE_GetValue("Section", key.c_str());
        if (!read || !fuzz_IsFieldCut(value.c_str(), read, sizeof(ConfigKey::value)) ||
            CONFIGFILE_GetSections().front().keys.size() != 1)
            abort();
    }
    CONFIGFILE_Clear();
    return 0;
}

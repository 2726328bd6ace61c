#include "core/config_file.h"

#include "core/disk_file.h"
#include "core/error.h"
#include "core/file.h"
#include "core/parser.h"
#include "core/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

static char configfile_name[260];
static std::vector<ConfigSection> configfile_sections;
static bool configfile_unloadMods;
static std::vector<std::string> configfile_listedMods;

static const char* const configfile_MARKER = "unloadmodfile.qcb";

static ConfigSection* configfile_FindSection(const char* name)
{
    for (ConfigSection& section : configfile_sections)
        if (TEXT_EqualNoCase(section.name, name))
            return &section;
    return nullptr;
}

static ConfigSection& configfile_AddSection(const char* name)
{
    ConfigSection& section = configfile_sections.emplace_back();
    TEXT_Copy(section.name, name);
    return section;
}

void CONFIGFILE_GetUserName(char (&name)[260])
{
    char login[260] = "";
    if (getlogin_r(login, sizeof(login)) != 0 || !login[0]) {
        if (const passwd* entry = getpwuid(getuid()))
            TEXT_Copy(login, entry->pw_name);
        else if (const char* user = getenv("USER"))
            TEXT_Copy(login, user);
    }
    TEXT_Copy(name, login[0] ? login : "player");
}

static void configfile_MarkerPath(char (&path)[260])
{
    TEXT_Format(path, sizeof(path), "%s%s", FILE_GetUserDirectory(), configfile_MARKER);
}

void CONFIGFILE_Clear()
{
    configfile_sections.clear();
    configfile_listedMods.clear();
}

void configfile_BuildConfigFile(const char* text)
{
    const char* cursor = text;
    for (;;) {
        const int32_t length = PARSER_GetLineTokenLength(&cursor);
        if (length <= 0)
            break;
        const std::string line(cursor, size_t(length));
        cursor += length;
        if (line[0] == '[' && (line.size() < 2 || line[1] != '=')) {
            const char* inner = line.c_str() + 1;
            if (line.back() != ']' || line.size() < 2) {
                ERROR_FatalError("%s: Section \"%s\" missing end ]!", "configfile_BuildConfigFile", inner);
                return;
            }
            char name[260];
            TEXT_Copy(name, line.substr(1, line.size() - 2).c_str());
            if (configfile_FindSection(name)) {
                ERROR_FatalError("%s: Section \"%s\" already exists!", "configfile_BuildConfigFile", inner);
                return;
            }
            configfile_AddSection(name);
            continue;
        }
        // A key before the first section has nowhere to go and is dropped.
        if (configfile_sections.empty())
            continue;
        ConfigKey key{};
        const size_t equals = line.find('=');
        TEXT_Copy(key.key, line.substr(0, equals).c_str());
        if (equals != std::string::npos)
            TEXT_Copy(key.value, line.substr(equals + 1).c_str());
        configfile_sections.back().keys.push_back(key);
    }
    if (configfile_unloadMods)
        std::erase_if(configfile_sections, [](const ConfigSection& s) { return TEXT_EqualNoCase(s.name, "WorkshopMods"); });
}

void CONFIGFILE_Construct()
{
    char marker[260];
    configfile_MarkerPath(marker);
    CDiskFile file;
    configfile_unloadMods = file.Open(marker, "rb");
    if (configfile_unloadMods) {
        file.Close();
        remove(marker);
    }

    char user[260];
    CONFIGFILE_GetUserName(user);
    char name[260];
    CONFIGFILE_FormatString(name, "%sQuarn-%s.ini", FILE_GetUserDirectory(), user);
    printf("Config file name: %s\n", name);
    CONFIGFILE_Load(name);
}

void CONFIGFILE_Load(const char* fileName)
{
    TEXT_Copy(configfile_name, fileName);
    CDiskFile file;
    std::vector<uint8_t> text;
    if (!file.Open(configfile_name, "rb") || !file.ReadAll(text) || text.empty())
        return; // a missing, empty or unreadable file leaves the model empty
    file.Close();
    text.push_back(0);
    configfile_BuildConfigFile(reinterpret_cast<const char*>(text.data()));
}

void CONFIGFILE_LoadWorkshopMods()
{
    const ConfigSection* section = configfile_FindSection("WorkshopMods");
    if (!section)
        return;
    // Mounting reads the key names only; copy them first since nothing may
    // hold the model across the mount.
    std::vector<std::string> names;
    for (const ConfigKey& key : section->keys)
        names.emplace_back(key.key);
    for (const std::string& name : names) {
        configfile_listedMods.push_back(name);
        FILE_AddWorkshopFile(name.c_str());
    }
}

bool CONFIGFILE_IsLoaded()
{
    return !configfile_sections.empty();
}

bool CONFIGFILE_SectionExists(const char* section)
{
    return configfile_FindSection(section) != nullptr;
}

const char* CONFIGFILE_GetValue(const char* section, const char* key)
{
    if (const ConfigSection* found = configfile_FindSection(section))
        for (const ConfigKey& k : found->keys)
            if (TEXT_EqualNoCase(k.key, key))
                return k.value;
    return nullptr;
}

void CONFIGFILE_SetValue(const char* section, const char* key, const char* value)
{
    ConfigSection* found = configfile_FindSection(section);
    if (!found)
        found = &configfile_AddSection(section);
    for (ConfigKey& k : found->keys) {
        if (TEXT_EqualNoCase(k.key, key)) {
            TEXT_Copy(k.value, value);
            return;
        }
    }
    ConfigKey& added = found->keys.emplace_back();
    TEXT_Copy(added.key, key);
    TEXT_Copy(added.value, value);
}

void CONFIGFILE_RemoveKey(const char* section, const char* key)
{
    if (ConfigSection* found = configfile_FindSection(section)) {
        auto it = std::find_if(found->keys.begin(), found->keys.end(),
                               [key](const ConfigKey& k) { return TEXT_EqualNoCase(k.key, key); });
        if (it != found->keys.end())
            found->keys.erase(it);
    }
}

void CONFIGFILE_AddValue(const char* section, const char* key, const char* value)
{
    ConfigSection* found = configfile_FindSection(section);
    if (!found)
        found = &configfile_AddSection(section);
    ConfigKey& added = found->keys.emplace_back();
    TEXT_Copy(added.key, key);
    TEXT_Copy(added.value, value);
}

void CONFIGFILE_RemoveSection(const char* section)
{
    auto it = std::find_if(configfile_sections.begin(), configfile_sections.end(),
                           [section](const ConfigSection& s) { return TEXT_EqualNoCase(s.name, section); });
    if (it != configfile_sections.end())
        configfile_sections.erase(it);
}

const std::vector<ConfigSection>& CONFIGFILE_GetSections()
{
    return configfile_sections;
}

bool CONFIGFILE_IsWorkshopModListed(const char* name)
{
    return std::any_of(configfile_listedMods.begin(), configfile_listedMods.end(),
                       [name](const std::string& mod) { return TEXT_EqualNoCase(mod.c_str(), name); });
}

void CONFIGFILE_UpdateSubscribedModsMenu(const std::vector<std::pair<std::string, bool>>& items)
{
    for (const auto& [mod, on] : items) {
        if (on && !CONFIGFILE_IsWorkshopModListed(mod.c_str())) {
            CONFIGFILE_SetValue("WorkshopMods", mod.c_str(), "1");
            configfile_listedMods.push_back(mod);
        }
    }
    std::erase_if(configfile_listedMods, [&items](const std::string& mod) {
        const bool kept = std::any_of(items.begin(), items.end(), [&mod](const auto& item) {
            return item.second && TEXT_EqualNoCase(item.first.c_str(), mod.c_str());
        });
        if (!kept)
            CONFIGFILE_RemoveKey("WorkshopMods", mod.c_str());
        return !kept;
    });
}

void CONFIGFILE_FormatString(char (&buffer)[260], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TEXT_FormatV(buffer, sizeof(buffer), format, args);
    va_end(args);
}

bool CONFIGFILE_Write()
{
    // Written beside the old file and renamed over it, so a failed write
    // leaves the previous settings in place.
    std::string text = "// Quarn configuration file\r\n// Please don't touch :)\r\n";
    for (const ConfigSection& section : configfile_sections) {
        text.append("\r\n[").append(section.name).append("]\r\n");
        for (const ConfigKey& key : section.keys)
            text.append(key.key).append("=").append(key.value).append("\r\n");
    }
    return DISKFILE_WriteReplacing(configfile_name, text.data(), text.size());
}

void CONFIGFILE_Shutdown()
{
    if (!ERROR_FatalErrorOccurred()) {
        CONFIGFILE_Write();
        CONFIGFILE_Clear();
    } else if (FILE_ModsLoaded()) {
        char marker[260];
        configfile_MarkerPath(marker);
        CDiskFile file;
        file.Open(marker, "wb");
    }
}

const char* CONFIGFILE_GetFileName()
{
    return configfile_name;
}

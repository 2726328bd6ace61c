#include "core/config_file.h"

#include "core/console.h"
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
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static char configfile_name[260];
static std::vector<ConfigSection> configfile_sections;
static bool configfile_unloadMods;
// Set when a file that does not read could not be moved aside, or when the
// program ends before its settings were read: it is then never written over.
static bool configfile_keepFile;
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

// False when the path does not fit: a cut path would name another file.
static bool configfile_MarkerPath(char (&path)[260])
{
    const std::string full = std::string(FILE_GetUserDirectory()) + configfile_MARKER;
    if (full.size() >= sizeof(path))
        return false;
    TEXT_Copy(path, full.c_str());
    return true;
}

// Text that the line reader reads back as it stands: no line end and no
// comment opener.
static bool configfile_IsPlainText(const char* text)
{
    for (const char* at = text; *at; ++at)
        if (*at == '\r' || *at == '\n' || (at[0] == '/' && (at[1] == '/' || at[1] == '*')))
            return false;
    return true;
}

bool CONFIGFILE_CanHold(const char* key, const char* value)
{
    if (!configfile_IsPlainText(key) || !configfile_IsPlainText(value) || strchr(key, '='))
        return false;
    // The line reader passes blanks before a line and reads a line that
    // begins with a double quote as one quoted run; a line that begins with
    // '[' is a section header unless '=' follows at once.
    const char first = key[0];
    return first != ' ' && first != '\t' && first != '"' && !(first == '[' && key[1] != 0);
}

// The header "[name]" reads back as that section.
static bool configfile_CanHoldSection(const char* name)
{
    return configfile_IsPlainText(name) && name[0] != '=';
}

void CONFIGFILE_Clear()
{
    configfile_sections.clear();
    configfile_listedMods.clear();
}

// Builds the model from the text; false with the fault's message when the
// text does not read, the model then empty.
static bool configfile_Build(const char* text, char (&fault)[PARSER_FAULT_SIZE])
{
    static const char* const name = "configfile_BuildConfigFile";
    const char* cursor = text;
    for (;;) {
        const int32_t length = PARSER_ReadLineTokenLength(&cursor, fault);
        if (length < 0)
            return false;
        if (length == 0)
            break;
        const std::string line(cursor, size_t(length));
        cursor += length;
        if (line[0] == '[' && (line.size() < 2 || line[1] != '=')) {
            const char* inner = line.c_str() + 1;
            if (line.back() != ']' || line.size() < 2) {
                TEXT_Format(fault, sizeof(fault), "%s: Section \"%s\" missing end ]!", name, inner);
                return false;
            }
            char section[260];
            TEXT_Copy(section, line.substr(1, line.size() - 2).c_str());
            if (configfile_FindSection(section)) {
                TEXT_Format(fault, sizeof(fault), "%s: Section \"%s\" already exists!", name, inner);
                return false;
            }
            configfile_AddSection(section);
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
    return true;
}

bool configfile_BuildConfigFile(const char* text, char (&fault)[PARSER_FAULT_SIZE])
{
    fault[0] = 0;
    // The tokenizer's messages name the configuration file.
    const char* previous = PARSER_GetFileName();
    PARSER_SetFileName(configfile_name);
    const bool built = configfile_Build(text, fault);
    PARSER_SetFileName(previous);
    if (!built)
        configfile_sections.clear();
    return built;
}

// A file that does not read (edited by hand, or written by another build)
// is moved aside beside itself, never deleted, and the game starts with the
// defaults. When it cannot be moved it stays, and is not written over.
static void configfile_MoveAside(const char* fault)
{
    printf("%s\n", fault);
    for (int attempt = 1; attempt < 100; ++attempt) {
        std::string aside = std::string(configfile_name) + ".bad";
        if (attempt > 1)
            aside += "." + std::to_string(attempt);
        struct stat info;
        if (lstat(aside.c_str(), &info) == 0)
            continue; // an earlier one is the user's too
        if (rename(configfile_name, aside.c_str()) == 0) {
            printf("The configuration file could not be read and was moved to %s; starting with the default settings.\n",
                   aside.c_str());
            return;
        }
        break;
    }
    printf("The configuration file could not be read nor moved aside; starting with the default settings, and the "
           "file is left as it is.\n");
    configfile_keepFile = true;
}

void CONFIGFILE_Construct()
{
    configfile_keepFile = false;
    char marker[260];
    CDiskFile file;
    configfile_unloadMods = configfile_MarkerPath(marker) && file.Open(marker, "rb");
    if (configfile_unloadMods) {
        file.Close();
        remove(marker);
    }

    char user[260];
    CONFIGFILE_GetUserName(user);
    const std::string name = std::string(FILE_GetUserDirectory()) + "Quarn-" + user + ".ini";
    printf("Config file name: %s\n", name.c_str());
    CONFIGFILE_Load(name.c_str());
}

void CONFIGFILE_Load(const char* fileName)
{
    if (strlen(fileName) >= sizeof(configfile_name)) {
        // A cut name would be another file: no configuration file this run.
        configfile_name[0] = 0;
        printf("The configuration file's path is too long; settings are not kept.\n");
        return;
    }
    TEXT_Copy(configfile_name, fileName);
    CDiskFile file;
    std::vector<uint8_t> text;
    if (!file.Open(configfile_name, "rb") || !file.ReadAll(text) || text.empty())
        return; // a missing, empty or unreadable file leaves the model empty
    file.Close();
    text.push_back(0);
    char fault[PARSER_FAULT_SIZE];
    if (!configfile_BuildConfigFile(reinterpret_cast<const char*>(text.data()), fault))
        configfile_MoveAside(fault);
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

bool CONFIGFILE_SetValue(const char* section, const char* key, const char* value)
{
    if (!CONFIGFILE_CanHold(key, value) || !configfile_CanHoldSection(section))
        return false;
    ConfigSection* found = configfile_FindSection(section);
    if (!found)
        found = &configfile_AddSection(section);
    for (ConfigKey& k : found->keys) {
        if (TEXT_EqualNoCase(k.key, key)) {
            TEXT_Copy(k.value, value);
            return true;
        }
    }
    ConfigKey& added = found->keys.emplace_back();
    TEXT_Copy(added.key, key);
    TEXT_Copy(added.value, value);
    return true;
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

bool CONFIGFILE_UpdateSubscribedModsMenu(const std::vector<std::pair<std::string, bool>>& items)
{
    bool changed = false;
    for (const auto& [mod, on] : items) {
        if (on && !CONFIGFILE_IsWorkshopModListed(mod.c_str())) {
            if (CONFIGFILE_SetValue("WorkshopMods", mod.c_str(), "1")) {
                configfile_listedMods.push_back(mod);
                changed = true;
            } else
                CONSOLE_Printf(2, "%s: The mod %s cannot be kept in the configuration file!",
                               "CONFIGFILE_UpdateSubscribedModsMenu", mod.c_str());
        }
    }
    changed |= std::erase_if(configfile_listedMods, [&items](const std::string& mod) {
        const bool kept = std::any_of(items.begin(), items.end(), [&mod](const auto& item) {
            return item.second && TEXT_EqualNoCase(item.first.c_str(), mod.c_str());
        });
        if (!kept)
            CONFIGFILE_RemoveKey("WorkshopMods", mod.c_str());
        return !kept;
    }) != 0;
    return changed;
}

void CONFIGFILE_FormatString(char (&buffer)[260], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TEXT_FormatV(buffer, sizeof(buffer), format, args);
    va_end(args);
}

std::string configfile_FormatText()
{
    std::string text = "// Quarn configuration file\r\n// Please don't touch :)\r\n";
    for (const ConfigSection& section : configfile_sections) {
        text.append("\r\n[").append(section.name).append("]\r\n");
        for (const ConfigKey& key : section.keys)
            text.append(key.key).append("=").append(key.value).append("\r\n");
    }
    return text;
}

bool CONFIGFILE_Write()
{
    if (!configfile_name[0] || configfile_keepFile)
        return false;
    // Written beside the old file and renamed over it, so a failed write
    // leaves the previous settings in place.
    const std::string text = configfile_FormatText();
    return DISKFILE_WriteReplacing(configfile_name, text.data(), text.size());
}

void CONFIGFILE_Shutdown()
{
    if (!ERROR_FatalErrorOccurred()) {
        CONFIGFILE_Write();
        CONFIGFILE_Clear();
    } else if (FILE_ModsLoaded()) {
        char marker[260];
        CDiskFile file;
        if (configfile_MarkerPath(marker))
            file.Open(marker, "wb");
    }
}

void CONFIGFILE_KeepFile()
{
    configfile_keepFile = true;
}

const char* CONFIGFILE_GetFileName()
{
    return configfile_name;
}

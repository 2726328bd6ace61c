/*
 * Keeps the local user's achievements: a schema of display entries parsed from the game's text,
 * and a map of achieved API names to unlock times, both guarded by userstats_lock.
 * USERSTATS_SetSchema and userstats_SetFile come first. USERSTATS_RequestCurrentStats then reads
 * and merges the stats file on the worker and sets userstats_received. Until that flag is set, the
 * get, set and store calls refuse. USERSTATS_StoreStats formats the achieved set under the lock
 * and hands the text to the worker, which writes it with services_WriteReplacing.
 */
#include "services/user_stats.h"

#include "services/services.h"
#include "services/services_internal.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// One schema line: the API name the game asks by, and the text answered for the "name", "desc" and
// "hidden" keys.
struct SchemaEntry {
    std::string apiName, name, description;
    bool hidden = false;
};

} // namespace

// The schema is set on the main thread before any request; the achieved
// set is filled on the worker and read on the main thread.
static std::mutex userstats_lock;
static std::vector<SchemaEntry> userstats_schema;
static std::string userstats_file;
// True once a stats request has merged the file; userstats_SetFile and userstats_Reset clear it
// again.
static bool userstats_received;
// Achieved API names mapped to unlock times in seconds; may hold names outside the current schema,
// which USERSTATS_StoreStats writes back unchanged.
static std::unordered_map<std::string, uint32_t> userstats_achieved;

// A stats file of more than this is not read.
constexpr size_t USERSTATS_MAX_FILE = 1 << 20;

// The next blank-separated word or double-quoted text of the line; false at
// its end or at a comment. A quoted text without its closing quote fails.
static bool userstats_NextToken(std::string_view& line, std::string& token, bool& bad)
{
    // Spaces, tabs and CR all count as blanks, so a CRLF line reads like an LF line.
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
        ++i;
    line.remove_prefix(i);
    if (line.empty() || line.substr(0, 2) == "//")
        return false;
    // Quoted text has no escapes and ends at the next quote, so "Beat it" gives Beat it, and the
    // text may hold blanks or "//".
    if (line[0] == '"') {
        const size_t close = line.find('"', 1);
        if (close == std::string_view::npos) {
            bad = true;
            return false;
        }
        token.assign(line.substr(1, close - 1));
        line.remove_prefix(close + 1);
        return true;
    }
    size_t end = 0;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
        ++end;
    token.assign(line.substr(0, end));
    line.remove_prefix(end);
    // A quote inside a word is a quoted text gone wrong.
    if (token.find('"') != std::string::npos) {
        bad = true;
        return false;
    }
    return true;
}

// API names are 1 to 127 ASCII letters, digits and underscores; the 127 cap lets
// userstats_ParseStats copy one with its NUL into the 128-byte UserStatsLine name.
static bool userstats_IsApiName(const std::string& name)
{
    if (name.empty() || name.size() >= 128)
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Calls fn with each line of the text (without its end).
template <class Fn> static void userstats_ForEachLine(const char* text, size_t size, Fn fn)
{
    // Lines are numbered from 1; a last line without '\n' is still passed, and a text ending in
    // '\n' gives no extra empty line.
    std::string_view rest(text ? text : "", text ? size : 0);
    int32_t number = 0;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        fn(rest.substr(0, end), ++number);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
}

int32_t USERSTATS_SetSchema(const char* text, size_t size)
{
    std::vector<SchemaEntry> schema;
    int32_t firstBad = 0;
    // Each line is checked on its own; a bad line is dropped and parsing goes on, so the schema
    // keeps every good line.
    userstats_ForEachLine(text, size, [&](std::string_view line, int32_t number) {
        std::string tokens[5];
        int count = 0;
        bool bad = false;
        // Up to five tokens are read so that an extra word after the description makes count 5 and
        // the line bad.
        while (count < 5 && userstats_NextToken(line, tokens[count], bad))
            ++count;
        // An unterminated quote leaves count 0 but sets bad, so that line is reported rather than
        // taken for a blank one.
        if (count == 0 && !bad)
            return; // blank or comment
        SchemaEntry entry;
        entry.apiName = tokens[0];
        entry.hidden = tokens[1] == "1";
        entry.name = tokens[2];
        entry.description = tokens[3];
        // A repeated API name is refused, so the first line with that name wins.
        bool duplicate = false;
        for (const SchemaEntry& other : schema)
            duplicate |= other.apiName == entry.apiName;
        if (bad || count != 4 || !userstats_IsApiName(entry.apiName) || (tokens[1] != "0" && tokens[1] != "1") ||
            entry.name.size() >= 128 || entry.description.size() >= 256 || duplicate) {
            if (!firstBad)
                firstBad = number;
            return;
        }
        schema.push_back(std::move(entry));
    });
    // The new schema replaces the old one whole under the lock, so readers see one complete schema
    // or the other.
    std::lock_guard lock(userstats_lock);
    userstats_schema = std::move(schema);
    return firstBad;
}

int32_t USERSTATS_GetNumAchievements()
{
    std::lock_guard lock(userstats_lock);
    return int32_t(userstats_schema.size());
}

void userstats_ParseStats(const char* text, size_t size, void (*add)(const UserStatsLine& line, void* context),
                          void* context)
{
    // Unlike the schema, a bad stats line is skipped silently and no line number is reported.
    userstats_ForEachLine(text, size, [&](std::string_view line, int32_t) {
        std::string tokens[3];
        int count = 0;
        bool bad = false;
        while (count < 3 && userstats_NextToken(line, tokens[count], bad))
            ++count;
        std::string extra;
        // Exactly three tokens are needed, so a fourth read must fail; a trailing "//" comment is
        // still allowed, since userstats_NextToken stops there.
        if (bad || count != 3 || userstats_NextToken(line, extra, bad) || !userstats_IsApiName(tokens[0]) ||
            tokens[1] != "1" || tokens[2].empty() || tokens[2].size() > 10)
            return;
        uint64_t time = 0;
        // Digits only and at most ten of them, so the sum fits in uint64. 4294967296 passes this
        // loop but is refused below as above UINT32_MAX.
        for (char c : tokens[2]) {
            if (c < '0' || c > '9')
                return;
            time = time * 10 + uint64_t(c - '0');
        }
        if (time > UINT32_MAX)
            return;
        UserStatsLine entry{};
        // userstats_IsApiName capped the name at 127 chars, so it fits name[128] with its NUL.
        memcpy(entry.name, tokens[0].c_str(), tokens[0].size() + 1);
        entry.unlockTime = uint32_t(time);
        add(entry, context);
    });
}

// Changing the file drops the loaded set, so the stats must be requested again before any get, set
// or store.
void userstats_SetFile(const char* path)
{
    std::lock_guard lock(userstats_lock);
    userstats_file = path ? path : "";
    userstats_received = false;
    userstats_achieved.clear();
}

// Like userstats_SetFile, but the path is kept.
void userstats_Reset()
{
    std::lock_guard lock(userstats_lock);
    userstats_received = false;
    userstats_achieved.clear();
}

// Linear search by API name. The caller must hold userstats_lock, and the pointer is valid only
// until the schema is replaced.
static const SchemaEntry* userstats_FindEntry(const char* apiName)
{
    if (!apiName)
        return nullptr;
    for (const SchemaEntry& entry : userstats_schema)
        if (entry.apiName == apiName)
            return &entry;
    return nullptr;
}

bool USERSTATS_RequestCurrentStats()
{
    if (!SERVICES_IsLoggedOn())
        return false;
    // The lambda runs on the worker. The path is copied under the lock and the file is read
    // without it, so main-thread calls do not wait on the disk.
    SERVICES_Notify<UserStatsReceived>(SERVICENOTICE_STATSRECEIVED, [](UserStatsReceived& result) {
        result.gameId = SERVICES_GetAppId();
        std::string path;
        {
            std::lock_guard lock(userstats_lock);
            path = userstats_file;
        }
        // A missing file is a user with nothing achieved yet.
        std::vector<uint8_t> bytes;
        services_ReadWhole(path, bytes, USERSTATS_MAX_FILE);
        std::unordered_map<std::string, uint32_t> achieved;
        userstats_ParseStats(
            reinterpret_cast<const char*>(bytes.data()), bytes.size(),
            [](const UserStatsLine& line, void* context) {
                // emplace keeps the first line of a name that appears twice in the file.
                static_cast<std::unordered_map<std::string, uint32_t>*>(context)->emplace(line.name, line.unlockTime);
            },
            &achieved);
        std::lock_guard lock(userstats_lock);
        // What this run achieved before the file arrived stays achieved.
        for (auto& [name, time] : achieved)
            userstats_achieved.emplace(name, time);
        userstats_received = true;
        result.result = SERVICERESULT_OK;
    });
    return true;
}

const char* USERSTATS_GetAchievementDisplayAttribute(const char* apiName, const char* key)
{
    std::lock_guard lock(userstats_lock);
    const SchemaEntry* entry = userstats_FindEntry(apiName);
    if (!entry || !key)
        return "";
    if (strcmp(key, "name") == 0)
        return entry->name.c_str();
    if (strcmp(key, "desc") == 0)
        return entry->description.c_str();
    if (strcmp(key, "hidden") == 0)
        return entry->hidden ? "1" : "0";
    return "";
}

bool USERSTATS_GetAchievementAndUnlockTime(const char* apiName, bool* achieved, uint32_t* unlockTime)
{
    std::lock_guard lock(userstats_lock);
    if (!userstats_received || !userstats_FindEntry(apiName))
        return false;
    auto found = userstats_achieved.find(apiName);
    // Either out pointer may be null; unlockTime is 0 for a schema name not yet achieved.
    if (achieved)
        *achieved = found != userstats_achieved.end();
    if (unlockTime)
        *unlockTime = found != userstats_achieved.end() ? found->second : 0;
    return true;
}

bool USERSTATS_SetAchievement(const char* apiName)
{
    std::lock_guard lock(userstats_lock);
    if (!userstats_received || !userstats_FindEntry(apiName))
        return false;
    // emplace makes a second set a no-op that keeps the first unlock time; time(nullptr) is cut to
    // 32 bits.
    userstats_achieved.emplace(apiName, uint32_t(time(nullptr)));
    return true;
}

bool USERSTATS_StoreStats()
{
    std::string text, path;
    {
        std::lock_guard lock(userstats_lock);
        // On refusal no notice is queued at all.
        if (!SERVICES_IsLoggedOn() || !userstats_received || SERVICES_GetFailureMode() != SERVICEFAILURE_NONE)
            return false;
        // In schema order, so the file reads the same from one store to the
        // next.
        for (const SchemaEntry& entry : userstats_schema) {
            auto found = userstats_achieved.find(entry.apiName);
            if (found != userstats_achieved.end())
                text += entry.apiName + " 1 " + std::to_string(found->second) + "\n";
        }
        // Names another schema knew are kept, not dropped.
        std::map<std::string, uint32_t> others;
        for (const auto& [name, time] : userstats_achieved)
            if (!userstats_FindEntry(name.c_str()))
                others.emplace(name, time);
        for (const auto& [name, time] : others)
            text += name + " 1 " + std::to_string(time) + "\n";
        path = userstats_file;
    }
    // text and path are captured by copy, so the worker's write touches no shared state. An empty
    // path or a failed write leaves the result at SERVICERESULT_FAIL.
    SERVICES_Notify<UserAchievementStored>(SERVICENOTICE_ACHIEVEMENTSTORED,
                                           [text, path](UserAchievementStored& result) {
                                               result.gameId = SERVICES_GetAppId();
                                               if (!path.empty() &&
                                                   services_WriteReplacing(path, text.data(), text.size()))
                                                   result.result = SERVICERESULT_OK;
                                           });
    return true;
}

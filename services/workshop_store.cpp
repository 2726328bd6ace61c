/*
 * Keeps Workshop items as folders under one configured folder; each is named by its numeric id and
 * holds an item.txt record of "key value" lines plus the item's files. Reads go through
 * workshopstore_LoadItem, which parses the record and resolves the file path; enumeration, details
 * and content downloads all scan the folder this way. Publishing claims a fresh id folder, copies
 * remote storage files into an r1 revision folder and writes the record last. Updates are staged
 * under a handle and committed on the worker. A commit copies files into the next revision folder,
 * rewrites the record and sweeps files it no longer names.
 */
#include "services/workshop_store.h"

#include "services/remote_storage.h"
#include "services/services.h"
#include "services/services_internal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

// Guards the folder path and the staged update requests; it is not held while files are read or
// written.
static std::mutex workshopstore_lock;
static std::string workshopstore_folder;

// A record of more than this, or an item file of more than this, is not read.
constexpr size_t WORKSHOPSTORE_MAX_RECORD = 16384;
// Limit for an item's file when it is served as download content.
constexpr size_t WORKSHOPSTORE_MAX_FILE = size_t(256) << 20;

void workshopstore_SetFolder(const char* folder)
{
    std::lock_guard lock(workshopstore_lock);
    workshopstore_folder = folder ? folder : "";
}

std::string workshopstore_GetFolder()
{
    std::lock_guard lock(workshopstore_lock);
    return workshopstore_folder;
}

// The part of a stored name after its last '\' or '/'; empty when that is
// no plain file name.
static std::string workshopstore_PlainName(const char* name)
{
    // Both separators count, so "saves\a.bin" and "saves/a.bin" both give "a.bin"; a name ending
    // in a separator gives an empty result.
    std::string_view text(name);
    const size_t cut = text.find_last_of("/\\");
    if (cut != std::string_view::npos)
        text.remove_prefix(cut + 1);
    if (text.empty() || text == "." || text == "..")
        return {};
    return std::string(text);
}

static bool workshopstore_ParseNumber(std::string_view text, uint64_t& value, bool allowSign = false)
{
    bool negative = false;
    if (allowSign && !text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Twenty digits is the most a uint64 can need; the per-digit check below rejects anything past
    // 18446744073709551615.
    if (text.empty() || text.size() > 20)
        return false;
    uint64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const uint64_t next = number * 10 + uint64_t(c - '0');
        // If number*10+digit wrapped, next/10 falls below number, so every overflow is caught.
        if (next / 10 != number)
            return false;
        number = next;
    }
    // A negative value is kept as its two's-complement bits, so "-5" comes back as -5 after the
    // int64_t cast callers make.
    value = negative ? uint64_t(-int64_t(number)) : number;
    return true;
}

// Descriptions may hold line ends: stored with '\\', '\n' and '\r'
// escaped, so the record stays one key a line.
static std::string workshopstore_Escape(const char* text)
{
    // Other bytes pass through as they are, so a newline becomes a backslash followed by n.
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (*c == '\\')
            out += "\\\\";
        else if (*c == '\n')
            out += "\\n";
        else if (*c == '\r')
            out += "\\r";
        else
            out += *c;
    }
    return out;
}

static void workshopstore_Unescape(std::string_view text, char (&out)[512])
{
    size_t length = 0;
    // Output stops at 511 chars plus NUL. A backslash before any other char yields that char, and
    // a lone trailing backslash is kept as it is.
    for (size_t i = 0; i < text.size() && length + 1 < sizeof(out); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            c = next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
        out[length++] = c;
    }
    out[length] = 0;
}

// Where an item's folder holds a file: a plain name, or "r" and a revision
// number, '/' and a plain name.
static bool workshopstore_StoredName(std::string_view value, char (&out)[260])
{
    // Accepted are "a.bin" and "r3/a.bin"; refused are "r/a.bin", "x3/a.bin", "r3/a/b" and
    // "/a.bin". A stored name is thus at most one revision folder deep inside the item folder.
    if (value.empty() || value.size() >= sizeof(out))
        return false;
    std::string_view name = value;
    if (const size_t slash = value.find('/'); slash != std::string_view::npos) {
        const std::string_view revision = value.substr(0, slash);
        uint64_t number = 0;
        if (revision.size() < 2 || revision[0] != 'r' || !workshopstore_ParseNumber(revision.substr(1), number))
            return false;
        name = value.substr(slash + 1);
    }
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos)
        return false;
    // The whole value, revision prefix included, is copied; the size check above makes it fit.
    snprintf(out, sizeof(out), "%.*s", int(value.size()), value.data());
    return true;
}

bool WORKSHOPSTORE_ReadRecord(const char* text, size_t size, WorkshopItem& item)
{
    // Starts from an empty item, so keys absent from the record keep the defaults of
    // WorkshopItem{}.
    item = WorkshopItem{};
    std::string_view rest(text ? text : "", text ? size : 0);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Lines without a space are skipped, and unknown keys or values that do not parse are
        // ignored. Only a bad stored or storedpreview name fails the whole record.
        const size_t space = line.find(' ');
        if (space == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, space);
        const std::string_view value = line.substr(space + 1);
        uint64_t number = 0;
        if (key == "id" && workshopstore_ParseNumber(value, number))
            item.id = number;
        else if (key == "owner" && workshopstore_ParseNumber(value, number))
            item.owner = number;
        else if (key == "updated" && workshopstore_ParseNumber(value, number, true))
            item.timeUpdated = int64_t(number);
        else if (key == "title" && value.size() < sizeof(item.title))
            snprintf(item.title, sizeof(item.title), "%.*s", int(value.size()), value.data());
        else if (key == "file" && value.size() < sizeof(item.fileName))
            snprintf(item.fileName, sizeof(item.fileName), "%.*s", int(value.size()), value.data());
        else if (key == "description")
            workshopstore_Unescape(value, item.description);
        else if (key == "visibility" && workshopstore_ParseNumber(value, number) && number <= 2)
            item.visibility = uint32_t(number);
        else if (key == "preview" && value.size() < sizeof(item.previewName))
            snprintf(item.previewName, sizeof(item.previewName), "%.*s", int(value.size()), value.data());
        else if (key == "created" && workshopstore_ParseNumber(value, number, true))
            item.timeCreated = int64_t(number);
        else if (key == "stored" && !workshopstore_StoredName(value, item.stored))
            return false;
        else if (key == "storedpreview" && !workshopstore_StoredName(value, item.storedPreview))
            return false;
    }
    // A record is usable only with a non-zero id and a file name whose plain part is not empty.
    return item.id != 0 && !workshopstore_PlainName(item.fileName).empty();
}

static bool workshopstore_LoadItem(uint64_t id, WorkshopItem& item, std::string& filePath)
{
    const std::string folder = workshopstore_GetFolder();
    if (folder.empty() || id == 0)
        return false;
    const std::string itemFolder = folder + "/" + std::to_string(id);
    std::vector<uint8_t> record;
    if (!services_ReadWhole(itemFolder + "/item.txt", record, WORKSHOPSTORE_MAX_RECORD) ||
        !WORKSHOPSTORE_ReadRecord(reinterpret_cast<const char*>(record.data()), record.size(), item) || item.id != id)
        return false;
    // Files copied in by a publish or an update live under their stored name, such as r2/a.bin. An
    // item written whole by WORKSHOPSTORE_WriteItem has no stored name and keeps its file under
    // the plain name.
    filePath = itemFolder + "/" + (item.stored[0] ? std::string(item.stored) : workshopstore_PlainName(item.fileName));
    return true;
}

uint64_t WORKSHOPSTORE_GetFileHandle(uint64_t id)
{
    static const char prefix[] = "workshop item file ";
    // Hashes a fixed prefix and then the id's bytes, so an id always maps to the same handle; a
    // hash of 0 becomes 1, so a handle is never 0.
    const uint64_t handle = services_Hash(&id, sizeof(id), services_Hash(prefix, sizeof(prefix) - 1));
    return handle ? handle : 1;
}

ServiceCall WORKSHOPSTORE_EnumerateSubscribedFiles(uint32_t start)
{
    return SERVICES_Request<SubscribedFilesResult>([start](SubscribedFilesResult& result) {
        const std::string folder = workshopstore_GetFolder();
        std::error_code error;
        std::vector<uint64_t> ids;
        if (!folder.empty() && fs::is_directory(folder, error)) {
            // Only entries named by a number whose record loads with a matching id count; other
            // files and folders are passed over.
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
                uint64_t id = 0;
                WorkshopItem item;
                std::string path;
                if (workshopstore_ParseNumber(entry.path().filename().string(), id) &&
                    workshopstore_LoadItem(id, item, path))
                    ids.push_back(id);
            }
        }
        // Sorting gives a stable paging order. total counts every item, and a start past the end
        // yields an empty list that still answers OK.
        std::sort(ids.begin(), ids.end());
        result.total = int32_t(ids.size());
        if (start < ids.size())
            result.ids.assign(ids.begin() + start, ids.end());
        result.result = SERVICERESULT_OK;
    });
}

ServiceCall WORKSHOPSTORE_EnumerateUserPublishedFiles(uint32_t start)
{
    return SERVICES_Request<UserPublishedFilesResult>([start](UserPublishedFilesResult& result) {
        const std::string folder = workshopstore_GetFolder();
        const uint64_t user = SERVICES_GetUserId();
        std::error_code error;
        std::vector<uint64_t> ids;
        // Same scan as the subscribed list, kept to items whose record owner is the logged-on
        // user.
        if (!folder.empty() && fs::is_directory(folder, error)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
                uint64_t id = 0;
                WorkshopItem item;
                std::string path;
                if (workshopstore_ParseNumber(entry.path().filename().string(), id) &&
                    workshopstore_LoadItem(id, item, path) && item.owner == user)
                    ids.push_back(id);
            }
        }
        std::sort(ids.begin(), ids.end());
        result.total = int32_t(ids.size());
        if (start < ids.size())
            result.ids.assign(ids.begin() + start, ids.end());
        result.result = SERVICERESULT_OK;
    });
}

ServiceCall WORKSHOPSTORE_GetPublishedFileDetails(uint64_t id, uint32_t)
{
    return SERVICES_Request<PublishedFileDetails>([id](PublishedFileDetails& result) {
        result.id = id;
        WorkshopItem item;
        std::string path;
        if (!workshopstore_LoadItem(id, item, path)) {
            result.result = SERVICERESULT_FILENOTFOUND;
            return;
        }
        std::error_code error;
        // A size error or a file past INT32_MAX reports a size of 0 instead of failing the
        // request.
        const uintmax_t size = fs::file_size(path, error);
        memcpy(result.title, item.title, sizeof(result.title));
        memcpy(result.description, item.description, sizeof(result.description));
        result.visibility = item.visibility;
        memcpy(result.fileName, item.fileName, sizeof(result.fileName));
        result.file = WORKSHOPSTORE_GetFileHandle(id);
        result.fileSize = error || size > INT32_MAX ? 0 : int32_t(size);
        result.owner = item.owner;
        result.timeUpdated = item.timeUpdated;
        result.result = SERVICERESULT_OK;
    });
}

// The record's text; false when the item cannot be stored.
static bool workshopstore_FormatRecord(WorkshopItem& item, std::string& record)
{
    // Forces a NUL into the last byte of each fixed buffer so each is a terminated string. Line
    // ends in the title then become spaces; item is changed in place.
    item.title[sizeof(item.title) - 1] = item.fileName[sizeof(item.fileName) - 1] = 0;
    item.description[sizeof(item.description) - 1] = item.previewName[sizeof(item.previewName) - 1] = 0;
    for (char* c = item.title; *c; ++c)
        if (*c == '\n' || *c == '\r')
            *c = ' ';
    // A file or preview name with a line end would split its record line, so it is refused; only
    // the description is escaped.
    if (item.id == 0 || workshopstore_PlainName(item.fileName).empty() || strpbrk(item.fileName, "\r\n") ||
        strpbrk(item.previewName, "\r\n") || item.visibility > 2)
        return false;
    char line[600];
    snprintf(line, sizeof(line), "id %llu\ntitle %s\n", static_cast<unsigned long long>(item.id), item.title);
    record = line;
    record += "file " + std::string(item.fileName) + "\n";
    snprintf(line, sizeof(line), "owner %llu\nupdated %lld\n", static_cast<unsigned long long>(item.owner),
             static_cast<long long>(item.timeUpdated));
    record += line;
    // Empty or zero optional keys are left out, and a missing key reads back as the WorkshopItem{}
    // default.
    if (item.description[0])
        record += "description " + workshopstore_Escape(item.description) + "\n";
    if (item.visibility)
        record += "visibility " + std::to_string(item.visibility) + "\n";
    if (item.previewName[0])
        record += "preview " + std::string(item.previewName) + "\n";
    if (item.timeCreated)
        record += "created " + std::to_string(item.timeCreated) + "\n";
    char check[260];
    // Stored names are checked with the reader's own rule, so they pass the same check when the
    // record is read.
    if (item.stored[0]) {
        if (!workshopstore_StoredName(item.stored, check))
            return false;
        record += "stored " + std::string(item.stored) + "\n";
    }
    if (item.storedPreview[0]) {
        if (!workshopstore_StoredName(item.storedPreview, check))
            return false;
        record += "storedpreview " + std::string(item.storedPreview) + "\n";
    }
    // The cap matches the reader's limit, so a record too long to load back is refused.
    return record.size() <= WORKSHOPSTORE_MAX_RECORD;
}

bool WORKSHOPSTORE_WriteItem(const WorkshopItem& source, const void* data, size_t size)
{
    // The stored name is cleared so the record names the file by its plain name. That file is
    // written before the record.
    WorkshopItem item = source;
    item.stored[0] = 0;
    std::string record;
    const std::string folder = workshopstore_GetFolder();
    if (folder.empty() || !workshopstore_FormatRecord(item, record))
        return false;
    const std::string itemFolder = folder + "/" + std::to_string(item.id);
    return services_WriteReplacing(itemFolder + "/" + workshopstore_PlainName(item.fileName), data, size) &&
           services_WriteReplacing(itemFolder + "/item.txt", record.data(), record.size());
}

// ---------------------------------------------------------------------------
// Publishing and updating.

// A published file is at most this large (the editor refuses 100 MB and
// more before it writes one).
constexpr size_t WORKSHOPSTORE_MAX_PUBLISHED = size_t(200) << 20;

static int64_t workshopstore_Now()
{
    return int64_t(time(nullptr));
}

// Copies a remote storage file into the item's revision folder; the stored
// name goes into out.
static int32_t workshopstore_CopyIn(const std::string& itemFolder, uint64_t revision, const char* name,
                                    char (&out)[260])
{
    // With name "saves/a.bin" and revision 2, the file lands at itemFolder/r2/a.bin and out
    // becomes "r2/a.bin". A name without a plain part, or a file that cannot be read, answers
    // FILENOTFOUND.
    std::vector<uint8_t> bytes;
    const std::string plain = workshopstore_PlainName(name);
    if (plain.empty() || !remotestorage_ReadFile(name, bytes, WORKSHOPSTORE_MAX_PUBLISHED))
        return SERVICERESULT_FILENOTFOUND;
    const std::string stored = "r" + std::to_string(revision) + "/" + plain;
    if (stored.size() >= sizeof(out) || !services_WriteReplacing(itemFolder + "/" + stored, bytes.data(), bytes.size()))
        return SERVICERESULT_FAIL;
    snprintf(out, sizeof(out), "%s", stored.c_str());
    return SERVICERESULT_OK;
}

// The revision number of a stored name ("r3/x" gives 3, a plain name 0).
static uint64_t workshopstore_Revision(const char* stored)
{
    // An empty stored name gives 0, since its first char is the NUL.
    uint64_t number = 0;
    if (stored[0] != 'r')
        return 0;
    const char* slash = strchr(stored, '/');
    if (!slash || !workshopstore_ParseNumber(std::string_view(stored + 1, size_t(slash - stored - 1)), number))
        return 0;
    return number;
}

// Removes the files of revision folders that the record no longer names,
// and folders left empty (after a commit); a file left behind does no harm.
static void workshopstore_RemoveUnused(const std::string& itemFolder, const WorkshopItem& item)
{
    std::error_code error;
    // Only folders whose name starts with 'r' are swept, so item.txt and a file kept under its
    // plain name stay. A file in them survives only if folder/name equals stored or storedPreview.
    for (const fs::directory_entry& entry : fs::directory_iterator(itemFolder, error)) {
        const std::string folder = entry.path().filename().string();
        if (folder.size() < 2 || folder[0] != 'r' || !entry.is_directory(error))
            continue;
        for (const fs::directory_entry& file : fs::directory_iterator(entry.path(), error)) {
            const std::string stored = folder + "/" + file.path().filename().string();
            if (stored != item.stored && stored != item.storedPreview)
                fs::remove(file.path(), error);
        }
        if (fs::is_empty(entry.path(), error))
            fs::remove(entry.path(), error);
    }
}

// A new item folder, claimed by making it: ids are never reused.
static uint64_t workshopstore_NewItem(const std::string& folder, std::string& itemFolder)
{
    // The counter makes seeds differ within one process even when the clock reads the same twice.
    static std::atomic<uint64_t> counter;
    std::error_code error;
    fs::create_directories(folder, error);
    // create_directory answers false when the folder exists or cannot be made, so a taken id is
    // retried up to 64 times; 0 means no folder was claimed.
    for (int attempt = 0; attempt < 64; ++attempt) {
        uint64_t seed[4] = {SERVICES_GetUserId(), uint64_t(getpid()), counter.fetch_add(1),
                            uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())};
        // Ids stay below 2^53, so any program that reads them as doubles
        // keeps them whole.
        const uint64_t id = services_Hash(seed, sizeof(seed)) & ((uint64_t(1) << 53) - 1);
        if (id == 0)
            continue;
        itemFolder = folder + "/" + std::to_string(id);
        if (fs::create_directory(itemFolder, error))
            return id;
    }
    return 0;
}

ServiceCall WORKSHOPSTORE_PublishFile(const char* file, const char* preview, uint32_t appId, const char* title,
                                      const char* description, uint32_t visibility)
{
    WorkshopItem item;
    // The strings are copied, cut to fit, into the item's fixed buffers, so the queued request
    // holds its own copies rather than the caller's pointers.
    snprintf(item.fileName, sizeof(item.fileName), "%s", file ? file : "");
    snprintf(item.previewName, sizeof(item.previewName), "%s", preview ? preview : "");
    snprintf(item.title, sizeof(item.title), "%s", title ? title : "");
    snprintf(item.description, sizeof(item.description), "%s", description ? description : "");
    item.visibility = visibility;
    return SERVICES_Request<PublishFileResult>([item, appId](PublishFileResult& result) mutable {
        const std::string folder = workshopstore_GetFolder();
        // The app id must be this app's and visibility 0 to 2; both are checked before any folder
        // is made.
        if (appId != SERVICES_GetAppId() || item.visibility > 2 || folder.empty()) {
            result.result = SERVICERESULT_INVALIDPARAM;
            return;
        }
        std::string itemFolder;
        item.id = workshopstore_NewItem(folder, itemFolder);
        // Returns with the result untouched when no id folder could be claimed.
        if (!item.id)
            return;
        item.owner = SERVICES_GetUserId();
        item.timeCreated = item.timeUpdated = workshopstore_Now();
        std::string record;
        // A new item starts at revision 1, so its files land in r1/; the preview is copied only
        // when one was named.
        int32_t code = workshopstore_CopyIn(itemFolder, 1, item.fileName, item.stored);
        if (code == SERVICERESULT_OK && item.previewName[0])
            code = workshopstore_CopyIn(itemFolder, 1, item.previewName, item.storedPreview);
        if (code == SERVICERESULT_OK && !workshopstore_FormatRecord(item, record))
            code = SERVICERESULT_INVALIDPARAM;
        if (code == SERVICERESULT_OK &&
            !services_WriteReplacing(itemFolder + "/item.txt", record.data(), record.size()))
            code = SERVICERESULT_FAIL;
        // Any failure removes the whole new folder, so a half-made item is never enumerated.
        if (code != SERVICERESULT_OK) {
            std::error_code error;
            fs::remove_all(itemFolder, error);
            result.result = code;
            return;
        }
        result.id = item.id;
        result.result = SERVICERESULT_OK;
    });
}

namespace {

// A staged update: the new values plus a bitmask of which of them to apply; fields without their
// bit are ignored at commit.
struct UpdateRequest {
    uint64_t id = 0;
    uint32_t changes = 0; // 0x1 file, 0x2 title, 0x4 description, 0x8 preview, 0x10 visibility
    std::string file, preview, title, description;
    uint32_t visibility = 0;
};

} // namespace

// Staged updates by handle, guarded by workshopstore_lock; a handle leaves the map when it is
// committed.
static std::map<uint64_t, UpdateRequest> workshopstore_updates;
// Handles start at 1 and only grow, so 0 is never handed out.
static uint64_t workshopstore_nextUpdate = 1;

uint64_t WORKSHOPSTORE_CreateUpdateRequest(uint64_t id)
{
    std::lock_guard lock(workshopstore_lock);
    const uint64_t handle = workshopstore_nextUpdate++;
    // The id is not checked here; a missing or foreign item shows up only at commit.
    workshopstore_updates[handle].id = id;
    return handle;
}

template <class Change> static bool workshopstore_Change(uint64_t handle, Change change)
{
    std::lock_guard lock(workshopstore_lock);
    auto found = workshopstore_updates.find(handle);
    if (found == workshopstore_updates.end())
        return false;
    // The change runs under the lock, so staging cannot race with a commit taking the request out
    // of the map.
    change(found->second);
    return true;
}

bool WORKSHOPSTORE_UpdateFile(uint64_t handle, const char* file)
{
    return workshopstore_Change(handle, [file](UpdateRequest& r) {
        // A null name stages an empty one, which the commit answers with FILENOTFOUND, since it
        // has no plain part.
        r.file = file ? file : "";
        r.changes |= 0x1;
    });
}

bool WORKSHOPSTORE_UpdatePreviewFile(uint64_t handle, const char* preview)
{
    return workshopstore_Change(handle, [preview](UpdateRequest& r) {
        r.preview = preview ? preview : "";
        r.changes |= 0x8;
    });
}

bool WORKSHOPSTORE_UpdateTitle(uint64_t handle, const char* title)
{
    return workshopstore_Change(handle, [title](UpdateRequest& r) {
        r.title = title ? title : "";
        r.changes |= 0x2;
    });
}

bool WORKSHOPSTORE_UpdateDescription(uint64_t handle, const char* description)
{
    return workshopstore_Change(handle, [description](UpdateRequest& r) {
        r.description = description ? description : "";
        r.changes |= 0x4;
    });
}

bool WORKSHOPSTORE_UpdateVisibility(uint64_t handle, uint32_t visibility)
{
    return workshopstore_Change(handle, [visibility](UpdateRequest& r) {
        // Visibility is range-checked only at commit.
        r.visibility = visibility;
        r.changes |= 0x10;
    });
}

static int32_t workshopstore_Commit(const UpdateRequest& request)
{
    WorkshopItem item;
    std::string path;
    if (!workshopstore_LoadItem(request.id, item, path))
        return SERVICERESULT_FILENOTFOUND;
    // Only the owner may update; the check uses whoever is logged on when the worker runs.
    if (item.owner != SERVICES_GetUserId())
        return SERVICERESULT_ACCESSDENIED;
    // Checked before any copy, so a bad visibility leaves no new files behind.
    if ((request.changes & 0x10) && request.visibility > 2)
        return SERVICERESULT_INVALIDPARAM;
    const std::string itemFolder = workshopstore_GetFolder() + "/" + std::to_string(item.id);
    // One past the highest revision in use: stored "r3/a.bin" and preview "r1/p.png" give 4. An
    // item written whole has revision 0 and gets 1.
    const uint64_t revision = std::max(workshopstore_Revision(item.stored), workshopstore_Revision(item.storedPreview)) + 1;
    WorkshopItem next = item;
    if (!next.stored[0]) // an item written whole keeps its file under the plain name
        snprintf(next.stored, sizeof(next.stored), "%s", workshopstore_PlainName(item.fileName).c_str());
    int32_t code = SERVICERESULT_OK;
    if (request.changes & 0x1) {
        snprintf(next.fileName, sizeof(next.fileName), "%s", request.file.c_str());
        // The new file goes into the new revision folder; the old one stays until the record is
        // replaced.
        code = workshopstore_CopyIn(itemFolder, revision, next.fileName, next.stored);
    }
    if (code == SERVICERESULT_OK && (request.changes & 0x8)) {
        snprintf(next.previewName, sizeof(next.previewName), "%s", request.preview.c_str());
        code = workshopstore_CopyIn(itemFolder, revision, next.previewName, next.storedPreview);
    }
    if (request.changes & 0x2)
        snprintf(next.title, sizeof(next.title), "%s", request.title.c_str());
    if (request.changes & 0x4)
        snprintf(next.description, sizeof(next.description), "%s", request.description.c_str());
    if (request.changes & 0x10)
        next.visibility = request.visibility;
    // timeUpdated always moves forward: with the old value 1000 and the clock also at 1000, the
    // new value is 1001.
    next.timeUpdated = std::max(workshopstore_Now(), item.timeUpdated + 1);
    std::string record;
    if (code == SERVICERESULT_OK && !workshopstore_FormatRecord(next, record))
        code = SERVICERESULT_INVALIDPARAM;
    // The record goes last: until it is renamed into place the item is the
    // old one whole.
    if (code == SERVICERESULT_OK && !services_WriteReplacing(itemFolder + "/item.txt", record.data(), record.size()))
        code = SERVICERESULT_FAIL;
    // On success the old revision's files are swept; on failure the newly copied ones are, leaving
    // the item as its old record names it.
    workshopstore_RemoveUnused(itemFolder, code == SERVICERESULT_OK ? next : item);
    return code;
}

ServiceCall WORKSHOPSTORE_CommitUpdate(uint64_t handle)
{
    UpdateRequest request;
    bool known = false;
    {
        std::lock_guard lock(workshopstore_lock);
        auto found = workshopstore_updates.find(handle);
        if (found != workshopstore_updates.end()) {
            // The request leaves the map before it is queued, so a handle commits at most once and
            // later staging on it fails.
            request = std::move(found->second);
            workshopstore_updates.erase(found);
            known = true;
        }
    }
    return SERVICES_Request<UpdatePublishedFileResult>([request, known](UpdatePublishedFileResult& result) {
        result.id = request.id;
        // An unknown handle still gets a result: id 0 and FILENOTFOUND.
        result.result = known ? workshopstore_Commit(request) : SERVICERESULT_FILENOTFOUND;
    });
}

// An item's file answers a download of its handle.
static bool workshopstore_ContentSource(uint64_t content, ContentBytes& out)
{
    const std::string folder = workshopstore_GetFolder();
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return false;
    // The handle is a hash of the id, so the folder is scanned for the id whose handle matches.
    // The first match decides, and if it cannot be loaded or read, the search ends with false.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        uint64_t id = 0;
        if (!workshopstore_ParseNumber(entry.path().filename().string(), id) ||
            WORKSHOPSTORE_GetFileHandle(id) != content)
            continue;
        WorkshopItem item;
        std::string path;
        if (!workshopstore_LoadItem(id, item, path) || !services_ReadWhole(path, out.bytes, WORKSHOPSTORE_MAX_FILE))
            return false;
        out.fileName = item.fileName;
        out.owner = item.owner;
        return true;
    }
    return false;
}

// Runs during static initialization and adds this source to the lookup that
// remotestorage_GetContent walks.
[[maybe_unused]] static const bool workshopstore_registered = [] {
    remotestorage_AddContentSource(workshopstore_ContentSource);
    return true;
}();

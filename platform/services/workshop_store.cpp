/*
 * Keeps published items as numbered folders under one store folder, each holding a text record and
 * the item's file. WORKSHOPSTORE_WriteItem writes items. Readers reach an item by id through
 * workshopstore_LoadItem, which reads and checks the record and works out the file's path.
 * Enumeration and details run as service requests on the worker thread. A content source
 * registered with remote storage at start-up lets a download by file handle find the item whose
 * handle matches. The folder string is shared across threads under its own mutex and is copied out
 * before use.
 */
#include "platform/services/workshop_store.h"

#include "platform/services/remote_storage.h"
#include "platform/services/services_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

static std::mutex workshopstore_lock;
static std::string workshopstore_folder;

// A record of more than this, or an item file of more than this, is not read.
constexpr size_t WORKSHOPSTORE_MAX_RECORD = 16384;
// 256 shifted left by 20, that is 256 MiB.
constexpr size_t WORKSHOPSTORE_MAX_FILE = size_t(256) << 20;

void workshopstore_SetFolder(const char* folder)
{
    std::lock_guard lock(workshopstore_lock);
    workshopstore_folder = folder ? folder : "";
}

// Returns a copy, so that callers do not hold the lock while they touch the disk.
static std::string workshopstore_Folder()
{
    std::lock_guard lock(workshopstore_lock);
    return workshopstore_folder;
}

// The part of a stored name after its last '\' or '/'; empty when that is
// no plain file name.
static std::string workshopstore_PlainName(const char* name)
{
    std::string_view text(name);
    // For example, "workshop\Level1.map" gives "Level1.map", and "maps/" gives an empty string.
    const size_t cut = text.find_last_of("/\\");
    if (cut != std::string_view::npos)
        text.remove_prefix(cut + 1);
    if (text.empty() || text == "." || text == "..")
        return {};
    return std::string(text);
}

// Accepts only decimal digits, at most 20 of them. With allowSign a leading '-' is allowed; the
// value is then wrapped into uint64_t in two's complement, and the caller casts it back to
// int64_t.
static bool workshopstore_ParseNumber(std::string_view text, uint64_t& value, bool allowSign = false)
{
    bool negative = false;
    if (allowSign && !text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 20)
        return false;
    uint64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const uint64_t next = number * 10 + uint64_t(c - '0');
        // If the multiply and add wrapped past 2^64, dividing by 10 no longer gives back the old
        // value: 18446744073709551615 passes, while 18446744073709551616 wraps to 0 and fails.
        if (next / 10 != number)
            return false;
        number = next;
    }
    value = negative ? uint64_t(-int64_t(number)) : number;
    return true;
}

bool WORKSHOPSTORE_ReadRecord(const char* text, size_t size, WorkshopItem& item)
{
    // Reset first, so a key missing from the text stays zero or empty, and no field keeps a value
    // from an earlier read.
    item = WorkshopItem{};
    std::string_view rest(text ? text : "", text ? size : 0);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line with no newline is taken whole.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Only the first space splits the line, so a title keeps its inner spaces. A line with no
        // space is skipped, and a later valid line for the same key overwrites an earlier one.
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
    }
    // A record with no id, or with a file name that workshopstore_PlainName rejects, is invalid.
    return item.id != 0 && !workshopstore_PlainName(item.fileName).empty();
}

static bool workshopstore_LoadItem(uint64_t id, WorkshopItem& item, std::string& filePath)
{
    const std::string folder = workshopstore_Folder();
    if (folder.empty() || id == 0)
        return false;
    const std::string itemFolder = folder + "/" + std::to_string(id);
    std::vector<uint8_t> record;
    // The record's own id must match the folder's number, so a folder copied under another number
    // does not load.
    if (!services_ReadWhole(itemFolder + "/item.txt", record, WORKSHOPSTORE_MAX_RECORD) ||
        !WORKSHOPSTORE_ReadRecord(reinterpret_cast<const char*>(record.data()), record.size(), item) || item.id != id)
        return false;
    filePath = itemFolder + "/" + workshopstore_PlainName(item.fileName);
    return true;
}

uint64_t WORKSHOPSTORE_GetFileHandle(uint64_t id)
{
    static const char prefix[] = "workshop item file ";
    // The id is hashed together with the hash of a fixed prefix. A result of 0 becomes 1, so a
    // handle is never 0.
    const uint64_t handle = services_Hash(&id, sizeof(id), services_Hash(prefix, sizeof(prefix) - 1));
    return handle ? handle : 1;
}

ServiceCall WORKSHOPSTORE_EnumerateSubscribedFiles(uint32_t start)
{
    return SERVICES_Request<SubscribedFilesResult>([start](SubscribedFilesResult& result) {
        const std::string folder = workshopstore_Folder();
        std::error_code error;
        std::vector<uint64_t> ids;
        if (!folder.empty() && fs::is_directory(folder, error)) {
            // Only entries whose name is a number, and whose record loads and matches that number,
            // are counted.
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
                uint64_t id = 0;
                WorkshopItem item;
                std::string path;
                if (workshopstore_ParseNumber(entry.path().filename().string(), id) &&
                    workshopstore_LoadItem(id, item, path))
                    ids.push_back(id);
            }
        }
        // Sorted so that start indexes a stable order. For example, ids 5, 9 and 12 with start 1
        // give 9 and 12 with total 3; a start past the end gives no ids but the same total.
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
        const uintmax_t size = fs::file_size(path, error);
        memcpy(result.title, item.title, sizeof(result.title));
        memcpy(result.fileName, item.fileName, sizeof(result.fileName));
        result.file = WORKSHOPSTORE_GetFileHandle(id);
        // A missing item file, or one larger than INT32_MAX bytes, reports size 0 while the result
        // is still OK.
        result.fileSize = error || size > INT32_MAX ? 0 : int32_t(size);
        result.owner = item.owner;
        result.timeUpdated = item.timeUpdated;
        result.result = SERVICERESULT_OK;
    });
}

bool WORKSHOPSTORE_WriteItem(const WorkshopItem& source, const void* data, size_t size)
{
    WorkshopItem item = source;
    // The copies are cut to their field size, and line breaks in the title become spaces, so the
    // record keeps one key per line. A line break in the file name refuses the item instead.
    item.title[sizeof(item.title) - 1] = item.fileName[sizeof(item.fileName) - 1] = 0;
    for (char* c = item.title; *c; ++c)
        if (*c == '\n' || *c == '\r')
            *c = ' ';
    const std::string plain = workshopstore_PlainName(item.fileName);
    const std::string folder = workshopstore_Folder();
    if (item.id == 0 || plain.empty() || strpbrk(item.fileName, "\r\n") || folder.empty())
        return false;
    const std::string itemFolder = folder + "/" + std::to_string(item.id);
    // The record holds at most two 259-character strings and three numbers, well inside 1024
    // bytes; a longer output is refused anyway.
    char record[1024];
    const int length = snprintf(record, sizeof(record), "id %llu\ntitle %s\nfile %s\nowner %llu\nupdated %lld\n",
                                static_cast<unsigned long long>(item.id), item.title, item.fileName,
                                static_cast<unsigned long long>(item.owner), static_cast<long long>(item.timeUpdated));
    // The item's file is written first and the record last, so a new item's record appears only
    // after its file is in place.
    return length > 0 && size_t(length) < sizeof(record) &&
           services_WriteReplacing(itemFolder + "/" + plain, data, size) &&
           services_WriteReplacing(itemFolder + "/item.txt", record, size_t(length));
}

// An item's file answers a download of its handle.
static bool workshopstore_ContentSource(uint64_t content, ContentBytes& out)
{
    const std::string folder = workshopstore_Folder();
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return false;
    // Handles are hashes, so each numbered folder's id is hashed and compared. The first match is
    // read whole, up to 256 MiB, and a failed load or read of that match ends the search with
    // false.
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

// Registers the source when this file's statics are initialised, so no caller has to register it.
[[maybe_unused]] static const bool workshopstore_registered = [] {
    remotestorage_AddContentSource(workshopstore_ContentSource);
    return true;
}();

/*
 * Maps storage names onto files under a folder set at start-up, reads and writes them whole, and
 * shares them as content. Sharing copies a file into a content file named by a hash of its name
 * and bytes. remotestorage_GetContent looks in the content folder first and then asks each
 * registered source in turn. REMOTESTORAGE_UGCDownload keeps the bytes found in memory until
 * REMOTESTORAGE_UGCRead is called with UGCREAD_CLOSE. Writes fill a temporary file and rename it
 * over the target. The lock guards the folder strings, the source table and the downloaded bytes.
 */
#include "services/remote_storage.h"

#include "services/services.h"
#include "services/services_internal.h"

#include <algorithm>
#include <iterator>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>

namespace fs = std::filesystem;

// The folders are set at start-up; the lock only guards the strings, the
// files themselves are read and written without it (every write goes
// through its own temporary file).
static std::mutex remotestorage_lock;
// The base folder for storage names. While it is empty, every name is refused.
static std::string remotestorage_folder;
static std::string remotestorage_contentFolder;
// Room for four sources. Further sources are dropped without notice.
static ContentSource remotestorage_sources[4];
static int remotestorage_numSources;
// Maps a content id to the bytes of its latest download, for REMOTESTORAGE_UGCRead.
static std::unordered_map<uint64_t, std::vector<uint8_t>> remotestorage_downloads;

// A shared file of more than this is not kept as content.
constexpr size_t REMOTESTORAGE_MAX_CONTENT = size_t(256) << 20;

// An FNV-1a step for each byte: xor, then multiply by the 64-bit FNV prime, wrapping modulo 2^64.
// Passing the previous result as the seed chains the calls, as FileShare does over the name and
// then the bytes.
uint64_t services_Hash(const void* data, size_t size, uint64_t hash)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

bool services_WriteReplacing(const std::string& path, const void* data, size_t size)
{
    // The process id together with this counter keeps temporary names distinct across threads and
    // processes.
    static std::atomic<uint32_t> counter;
    std::error_code error;
    // Errors here are ignored. A folder that could not be made shows up as a failed fopen.
    fs::create_directories(fs::path(path).parent_path(), error);
    // A short name of its own beside the file: a file name near the longest
    // the disk takes still has room for its temporary file.
    const std::string temporary = (fs::path(path).parent_path() / ("~tmp" + std::to_string(getpid()) + "_" +
                                                                     std::to_string(counter.fetch_add(1))))
                                      .string();
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    // A size of zero writes nothing and counts as written, so an empty file replaces the target.
    const bool written = size == 0 || fwrite(data, 1, size, file) == size;
    // fsync runs before the rename, so the bytes are on disk before they become the file's
    // content.
    const bool flushed = fflush(file) == 0 && fsync(fileno(file)) == 0;
    const bool closed = fclose(file) == 0;
    // On POSIX, rename replaces the target in one step, so readers see either the old file or the
    // new one.
    if (written && flushed && closed && rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    // On any failure the temporary file is removed and the target is left as it was.
    remove(temporary.c_str());
    return false;
}

bool services_ReadWhole(const std::string& path, std::vector<uint8_t>& bytes, size_t limit)
{
    bytes.clear();
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return false;
    const uintmax_t size = fs::file_size(path, error);
    // A file over the limit is refused, not cut short. An error from file_size fails the read too.
    if (error || size > limit)
        return false;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bytes.resize(size_t(size));
    const bool read = size == 0 || fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    fclose(file);
    // Bytes are cleared at the start and after a short read, so false always comes with an empty
    // vector.
    if (!read)
        bytes.clear();
    return read;
}

// Maps a storage name onto a path inside the folder, or answers false for a
// name that is empty, absolute or climbs out with "..".
static bool remotestorage_Path(const char* name, fs::path& out)
{
    // The folder is copied under the lock, and the rest runs without it.
    std::string folder;
    {
        std::lock_guard lock(remotestorage_lock);
        folder = remotestorage_folder;
    }
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\' || folder.empty())
        return false;
    // Backslashes become slashes, so "a\..\b" is checked part by part just like "a/../b".
    std::string relative(name);
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    const fs::path path(relative);
    // Any "." or ".." part, or an empty part, refuses the name. A trailing slash, as in "saves/",
    // gives an empty last part.
    for (const fs::path& part : path)
        if (part == ".." || part == "." || part.empty())
            return false;
    out = fs::path(folder) / path;
    return true;
}

bool remotestorage_ReadFile(const char* name, std::vector<uint8_t>& bytes, size_t limit)
{
    fs::path path;
    bytes.clear();
    return remotestorage_Path(name, path) && services_ReadWhole(path.string(), bytes, limit);
}

bool REMOTESTORAGE_SetFolder(const char* folder)
{
    std::lock_guard lock(remotestorage_lock);
    std::error_code error;
    // The folder is stored even when empty. The answer says whether it exists as a directory after
    // the attempt to create it.
    remotestorage_folder = folder ? folder : "";
    if (remotestorage_folder.empty())
        return false;
    fs::create_directories(remotestorage_folder, error);
    return fs::is_directory(remotestorage_folder, error);
}

const char* REMOTESTORAGE_GetFolder()
{
    return remotestorage_folder.c_str();
}

bool REMOTESTORAGE_FileExists(const char* name)
{
    // A file exists here only as a regular file whose size fits in int32. A bigger file reads as
    // missing.
    return REMOTESTORAGE_GetFileSize(name) >= 0;
}

int32_t REMOTESTORAGE_GetFileSize(const char* name)
{
    fs::path path;
    std::error_code error;
    if (!remotestorage_Path(name, path) || !fs::is_regular_file(path, error))
        return -1;
    const uintmax_t size = fs::file_size(path, error);
    return (error || size > INT32_MAX) ? -1 : int32_t(size);
}

int32_t REMOTESTORAGE_FileRead(const char* name, void* data, int32_t size)
{
    fs::path path;
    // A size of zero or less reads nothing and answers 0.
    if (size <= 0 || !remotestorage_Path(name, path))
        return 0;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    // Reads at most size bytes and answers how many were read, fewer when the file is shorter.
    const size_t read = fread(data, 1, size_t(size), file);
    fclose(file);
    return int32_t(read);
}

bool REMOTESTORAGE_FileWrite(const char* name, const void* data, int32_t size)
{
    fs::path path;
    // With the test switch set, every write fails before any file is touched.
    if (size < 0 || (SERVICES_GetTestSwitches() & SERVICESWITCH_FILEWRITEFAILS) || !remotestorage_Path(name, path))
        return false;
    return services_WriteReplacing(path.string(), data, size_t(size));
}

bool REMOTESTORAGE_FileDelete(const char* name)
{
    fs::path path;
    std::error_code error;
    // Also answers false when there was no file to delete.
    return remotestorage_Path(name, path) && fs::remove(path, error);
}

int64_t REMOTESTORAGE_GetFileTimestamp(const char* name)
{
    fs::path path;
    struct stat info;
    if (!remotestorage_Path(name, path) || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    // The modification time in seconds since the epoch. 0 for a missing file or one that is not
    // regular.
    return int64_t(info.st_mtime);
}

// ---------------------------------------------------------------------------
// Shared content.

void remotestorage_SetContentFolder(const char* folder)
{
    std::lock_guard lock(remotestorage_lock);
    // Changing the content folder drops every kept download.
    remotestorage_contentFolder = folder ? folder : "";
    remotestorage_downloads.clear();
}

void remotestorage_AddContentSource(ContentSource source)
{
    std::lock_guard lock(remotestorage_lock);
    // The same function pointer is only added once.
    for (int i = 0; i < remotestorage_numSources; ++i)
        if (remotestorage_sources[i] == source)
            return;
    if (remotestorage_numSources < int(std::size(remotestorage_sources)))
        remotestorage_sources[remotestorage_numSources++] = source;
}

static std::string remotestorage_ContentPath(uint64_t content)
{
    char name[32];
    // Sixteen zero-padded hex digits, so content 0x1f is stored in the file "000000000000001f".
    snprintf(name, sizeof(name), "%016llx", static_cast<unsigned long long>(content));
    std::lock_guard lock(remotestorage_lock);
    // Empty when no content folder is set, which callers treat as not found.
    return remotestorage_contentFolder.empty() ? std::string() : remotestorage_contentFolder + "/" + name;
}

// A content file: u32 name length, the name, u64 owner, then the bytes.
static bool remotestorage_ReadContentFile(uint64_t content, ContentBytes& out)
{
    const std::string path = remotestorage_ContentPath(content);
    std::vector<uint8_t> file;
    // The limit leaves room for the header on top of the largest content kept.
    if (path.empty() || !services_ReadWhole(path, file, REMOTESTORAGE_MAX_CONTENT + 1024))
        return false;
    uint32_t length = 0;
    if (file.size() < 4)
        return false;
    memcpy(&length, file.data(), 4);
    // The name must be under 260 bytes and the file must hold the full 12-byte header plus the
    // name. A name of 8 bytes, for example, needs a file of at least 20 bytes.
    if (length >= 260 || file.size() < 12 + size_t(length))
        return false;
    out.fileName.assign(reinterpret_cast<const char*>(file.data() + 4), length);
    // The owner is copied raw, in the byte order FileShare wrote it.
    memcpy(&out.owner, file.data() + 4 + length, 8);
    out.bytes.assign(file.begin() + 12 + length, file.end());
    return true;
}

bool remotestorage_GetContent(uint64_t content, ContentBytes& out)
{
    // Content 0 never names anything. FileShare turns a hash of 0 into 1.
    if (content == 0)
        return false;
    if (remotestorage_ReadContentFile(content, out))
        return true;
    // The sources are copied under the lock and called without it, so a source may use functions
    // here that take the lock.
    ContentSource sources[std::size(remotestorage_sources)];
    int count;
    {
        std::lock_guard lock(remotestorage_lock);
        count = remotestorage_numSources;
        std::copy(remotestorage_sources, remotestorage_sources + count, sources);
    }
    for (int i = 0; i < count; ++i)
        if (sources[i](content, out))
            return true;
    return false;
}

ServiceCall REMOTESTORAGE_FileShare(const char* name)
{
    std::string storageName = name ? name : "";
    return SERVICES_Request<FileShareResult>([storageName](FileShareResult& result) {
        snprintf(result.name, sizeof(result.name), "%s", storageName.c_str());
        fs::path path;
        std::vector<uint8_t> bytes;
        if (!remotestorage_Path(storageName.c_str(), path) ||
            !services_ReadWhole(path.string(), bytes, REMOTESTORAGE_MAX_CONTENT)) {
            result.result = SERVICERESULT_FILENOTFOUND;
            return;
        }
        // The same name and bytes always give the same id, so sharing again rewrites the same
        // content file.
        uint64_t content = services_Hash(storageName.data(), storageName.size());
        content = services_Hash(bytes.data(), bytes.size(), content);
        if (content == 0)
            content = 1;
        const std::string target = remotestorage_ContentPath(content);
        // The header follows the layout remotestorage_ReadContentFile expects: length, name,
        // owner, then the bytes.
        std::vector<uint8_t> file(12 + storageName.size());
        const uint32_t length = uint32_t(storageName.size());
        const uint64_t owner = SERVICES_GetUserId();
        memcpy(file.data(), &length, 4);
        memcpy(file.data() + 4, storageName.data(), length);
        memcpy(file.data() + 4 + length, &owner, 8);
        file.insert(file.end(), bytes.begin(), bytes.end());
        if (target.empty() || !services_WriteReplacing(target, file.data(), file.size()))
            return; // SERVICERESULT_FAIL
        result.content = content;
        result.result = SERVICERESULT_OK;
    });
}

ServiceCall REMOTESTORAGE_UGCDownload(uint64_t content, uint32_t)
{
    return SERVICES_Request<UGCDownloadResult>([content](UGCDownloadResult& result) {
        result.content = content;
        ContentBytes found;
        if (!remotestorage_GetContent(content, found)) {
            result.result = SERVICERESULT_FILENOTFOUND;
            return;
        }
        // Shared content is at most 256 MiB, so this size fits in int32.
        result.size = int32_t(found.bytes.size());
        result.owner = found.owner;
        snprintf(result.fileName, sizeof(result.fileName), "%s", found.fileName.c_str());
        std::lock_guard lock(remotestorage_lock);
        // Replaces any earlier download of the same content.
        remotestorage_downloads[content] = std::move(found.bytes);
        result.result = SERVICERESULT_OK;
    });
}

int32_t REMOTESTORAGE_UGCRead(uint64_t content, void* data, int32_t size, uint32_t offset, int32_t action)
{
    std::lock_guard lock(remotestorage_lock);
    auto found = remotestorage_downloads.find(content);
    if (found == remotestorage_downloads.end() || size < 0)
        return 0;
    const std::vector<uint8_t>& bytes = found->second;
    int32_t count = 0;
    // An offset at or past the end copies nothing, but a close is still honoured.
    if (offset < bytes.size()) {
        // With 100 bytes, offset 90 and size 64, 10 bytes are copied.
        count = int32_t(std::min<size_t>(size_t(size), bytes.size() - offset));
        memcpy(data, bytes.data() + offset, size_t(count));
    }
    // Only UGCREAD_CLOSE drops the bytes. Any other action keeps them for later reads.
    if (action == UGCREAD_CLOSE)
        remotestorage_downloads.erase(found);
    return count;
}

/*
 * Keeps named files in one folder on disk. Every entry point takes a single mutex, maps the name
 * to a path through remotestorage_Path, and then works on that path, so nothing is read or written
 * until REMOTESTORAGE_SetFolder has stored a folder. A write goes to a sibling ".tmp" file that is
 * flushed, synced and then renamed over the target; the temporary file is removed whenever any of
 * those steps fails.
 */
#include "platform/services/remote_storage.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

static std::mutex remotestorage_lock;
static std::string remotestorage_folder;

// Maps a storage name onto a path inside the folder, or answers false for a
// name that is empty, absolute or climbs out with "..".
static bool remotestorage_Path(const char* name, fs::path& out)
{
    // A leading separator would make the name absolute and replace the folder in the join below.
    // While no folder is set, every name is refused.
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\' || remotestorage_folder.empty())
        return false;
    std::string relative(name);
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    const fs::path path(relative);
    // Each element is checked after backslashes have become '/', so "a\..\b" is refused as well.
    // An empty element comes from a trailing separator, as in "saves/".
    for (const fs::path& part : path)
        if (part == ".." || part == "." || part.empty())
            return false;
    out = fs::path(remotestorage_folder) / path;
    return true;
}

bool REMOTESTORAGE_SetFolder(const char* folder)
{
    std::lock_guard lock(remotestorage_lock);
    std::error_code error;
    // The folder is stored even when it cannot be made below; the false answer only reports that
    // it is not a directory.
    remotestorage_folder = folder ? folder : "";
    if (remotestorage_folder.empty())
        return false;
    fs::create_directories(remotestorage_folder, error);
    return fs::is_directory(remotestorage_folder, error);
}

const char* REMOTESTORAGE_GetFolder()
{
    // Read without the lock; the pointer is valid only until the next REMOTESTORAGE_SetFolder.
    return remotestorage_folder.c_str();
}

bool REMOTESTORAGE_FileExists(const char* name)
{
    return REMOTESTORAGE_GetFileSize(name) >= 0;
}

int32_t REMOTESTORAGE_GetFileSize(const char* name)
{
    std::lock_guard lock(remotestorage_lock);
    fs::path path;
    std::error_code error;
    if (!remotestorage_Path(name, path) || !fs::is_regular_file(path, error))
        return -1;
    const uintmax_t size = fs::file_size(path, error);
    // A size that does not fit int32_t reports -1, the same as a missing file, so FileExists
    // answers false for such a file.
    return (error || size > INT32_MAX) ? -1 : int32_t(size);
}

int32_t REMOTESTORAGE_FileRead(const char* name, void* data, int32_t size)
{
    std::lock_guard lock(remotestorage_lock);
    fs::path path;
    if (size <= 0 || !remotestorage_Path(name, path))
        return 0;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    // A file shorter than size gives its own length. A longer file is cut at size bytes, with
    // nothing to show it was cut.
    const size_t read = fread(data, 1, size_t(size), file);
    fclose(file);
    return int32_t(read);
}

bool REMOTESTORAGE_FileWrite(const char* name, const void* data, int32_t size)
{
    std::lock_guard lock(remotestorage_lock);
    fs::path path;
    std::error_code error;
    if (size < 0 || !remotestorage_Path(name, path))
        return false;
    fs::create_directories(path.parent_path(), error);
    // For example, "saves/slot1" is first written as "saves/slot1.tmp" in the same directory, so
    // the rename below only replaces a directory entry.
    const fs::path temporary = path.string() + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    const bool written = fwrite(data, 1, size_t(size), file) == size_t(size);
    // fsync pushes the bytes to disk before the rename makes them visible under the real name.
    const bool flushed = fflush(file) == 0 && fsync(fileno(file)) == 0;
    const bool closed = fclose(file) == 0;
    if (!(written && flushed && closed)) {
        fs::remove(temporary, error);
        return false;
    }
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

bool REMOTESTORAGE_FileDelete(const char* name)
{
    std::lock_guard lock(remotestorage_lock);
    fs::path path;
    std::error_code error;
    // fs::remove answers false when nothing was there, so deleting a missing name answers false.
    return remotestorage_Path(name, path) && fs::remove(path, error);
}

/*
 * Keeps the ordered list of content sources (the main data archives, files named on the command
 * line and Workshop items), answers name lookups and folder walks over them, and hands each file
 * out whole in a NUL-terminated memory buffer. Each source is opened, probed for a zip directory,
 * sorted by member name, then appended under the exclusive lock together with a view at the same
 * index in file_sourceViews. Lookups scan from the last source back, so later sources override
 * earlier ones. Walks keep a cursor across calls and go forward from the first source. Both read
 * file data only after the shared lock is released. FILE_ConstructFolders must run before anything
 * that builds paths on the working or user folder.
 */
#include "core/file.h"

#include "core/args.h"
#include "core/console.h"
#include "core/error.h"
#include "core/text.h"
#include "core/zip.h"
#include "services/remote_storage.h"
#include "services/services.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// A deque keeps every source (and the entries that results point at) in
// place while Workshop items are appended.
static std::deque<FileSource> file_sources;
// Readers share the list; only adding a source takes it alone.
static std::shared_mutex file_sourcesLock;
// The loose sources' views for the map-list walk, one per source.
static std::deque<FileEntry> file_sourceViews;
// Walk cursor: the index of the source the next walk call starts in; file_walkEntry is the member
// index within it to resume at. Both go back to 0 whenever a walk restarts or sources are removed.
static size_t file_walkSource;
static size_t file_walkEntry;
// Compared case-insensitively with each source's path, not its name.
static char file_walkOnly[260]; // empty: the walk visits every source
static char file_workingFolder[260];
// The working folder uncut, for the paths built on it.
static std::string file_workingPath;
// Filled by SERVICES_GetProgramFolder; other paths are built by appending names straight to it,
// e.g. "remote" and "workshop".
static char file_userFolder[260];

// FILE_Construct loads these in this order, and a missing one is fatal. The order sets priority
// among them: a name held by two of them is taken from the later one.
static const char* const file_MAIN_ARCHIVES[] = {
    "data_scriptdefs.zip", "data_graphics.zip", "data_audio.zip", "data_maps.zip",
    "data_meshes.zip", "data_maptextures.zip", "data_meshtextures.zip",
};

// Rejects null, empty, a leading '/', any backslash and a ':' as second character, then checks
// each '/'-separated part. Example: "maps/a.map" passes; "a/../b" fails on the ".." part; "a//b"
// and "a/" fail on an empty part.
bool FILE_IsSafeRelativeName(const char* name)
{
    if (!name || !name[0] || name[0] == '/' || strchr(name, '\\') || (name[1] == ':'))
        return false;
    for (const char* part = name; part;) {
        const char* end = strchr(part, '/');
        const size_t length = end ? size_t(end - part) : strlen(part);
        if (length == 0 || (length == 1 && part[0] == '.') || (length == 2 && part[0] == '.' && part[1] == '.'))
            return false;
        part = end ? end + 1 : nullptr;
    }
    return true;
}

bool FILE_FindPathNoCase(const char* path, char (&resolved)[260])
{
    struct stat info;
    // A path cut to fit would name another file.
    if (!path || !path[0] || strlen(path) >= sizeof(resolved))
        return false;
    // Fast path: the path exists as given, so no folder is scanned.
    if (stat(path, &info) == 0) {
        TEXT_Copy(resolved, path);
        return true;
    }
    // Otherwise the path is rebuilt part by part, from "/" for an absolute path or the current
    // folder for a relative one. Example: "Data/Maps.zip" with "data/maps.zip" on disk: "Data"
    // fails stat, "." is scanned and "data" matches, so found is "data/"; then "data/Maps.zip"
    // fails, "data" is scanned and found becomes "data/maps.zip".
    std::string found = path[0] == '/' ? "/" : "";
    std::string rest = path;
    size_t at = 0;
    while (at <= rest.size()) {
        size_t end = rest.find('/', at);
        if (end == std::string::npos)
            end = rest.size();
        const std::string part = rest.substr(at, end - at);
        at = end + 1;
        // Empty parts from a leading, doubled or trailing '/' are skipped, so "a//b" resolves like
        // "a/b".
        if (part.empty())
            continue;
        const std::string folder = found.empty() ? "." : found;
        std::string candidate = found + part;
        // A part spelled exactly as on disk is kept as written; only a failing part costs a
        // directory scan, and the first case-insensitive match in readdir order is taken.
        if (stat(candidate.c_str(), &info) != 0) {
            DIR* directory = opendir(folder.c_str());
            if (!directory)
                return false;
            bool matched = false;
            while (dirent* item = readdir(directory)) {
                if (TEXT_EqualNoCase(item->d_name, part.c_str())) {
                    candidate = found + item->d_name;
                    matched = true;
                    break;
                }
            }
            closedir(directory);
            // No entry matches this part in any spelling, so the whole path cannot exist.
            if (!matched)
                return false;
        }
        found = candidate;
        // A separator is added only when more of the path follows, so there is no trailing '/'
        // unless the input had one.
        if (end < rest.size())
            found += '/';
    }
    if (found.size() >= sizeof(resolved))
        return false;
    TEXT_Copy(resolved, found.c_str());
    return true;
}

// The folder that holds the program, or the "-progdir" value cut like it, as
// an absolute path: nothing later depends on the process's current folder.
static std::string file_SetWorkingFolder()
{
    std::vector<std::string> progdir;
    std::string working;
    // The first value after -progdir takes the place of the program's own location.
    if (ARGS_GetSwitchArgs("-progdir", progdir)) {
        working = progdir[0];
    } else {
        working = ARGS_GetArg(0);
        // A bare program name says nothing about its folder, so /proc/self/exe gives the
        // executable's path. If readlink fails the bare name stays and resolves against the
        // current folder below.
        if (working.find('/') == std::string::npos) {
            char self[4096];
            const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
            working = n > 0 ? std::string(self, size_t(n)) : working;
        }
    }
    std::error_code error;
    // A relative path is made absolute against the current folder and normalized, e.g.
    // "./bin/quarn" run from "/home/u" becomes "/home/u/bin/quarn".
    if (!working.empty() && working[0] != '/')
        working = (fs::current_path(error) / working).lexically_normal().string();
    // Drops the last part: "/home/u/bin/quarn" gives "/home/u/bin", "/quarn" (cut at 0) gives "/",
    // no separator gives ".". A -progdir value is cut the same way, so "/opt/q/" yields "/opt/q"
    // while "/opt/q" yields "/opt".
    const size_t cut = working.find_last_of("/\\");
    working = cut == std::string::npos ? std::string(".") : working.substr(0, cut == 0 ? 1 : cut);
    TEXT_Copy(file_workingFolder, working.c_str());
    return working;
}

static bool file_SetUserFolder(const char* program)
{
    // Fails only when the services layer offers no program folder; the caller makes that fatal.
    if (!SERVICES_GetProgramFolder(program, file_userFolder))
        return false;
    std::error_code error;
    // Errors go into error and are not checked, so this neither throws nor fails the set-up.
    fs::create_directories(file_userFolder, error);
    return true;
}

static void file_SortEntries(FileSource& source)
{
    // Case-insensitive order, the same comparison file_FindEntry's lower_bound relies on.
    // stable_sort keeps members with equal names in directory order, so the first of them is the
    // one a lookup finds.
    std::stable_sort(source.entries.begin(), source.entries.end(), [](const FileEntry& a, const FileEntry& b) {
        return TEXT_CompareNoCase(a.name, b.name) < 0;
    });
}

// Opens a file as a new source and, when asked and it starts like a zip
// archive, reads its central directory.
static void file_AppendSource(FileSource&& source, bool probeZip)
{
    uint8_t header[4];
    // Main archives skip the probe and are always read as zip. Other files are read as zip only
    // when their first four bytes are the zip local-header signature; otherwise they stay loose,
    // with no entries.
    if (!probeZip || (source.file.ReadAt(0, header, 4) == 4 && memcmp(header, "PK\3\4", 4) == 0))
        file_LoadZipFile(source);
    // Sorted before it is published, so readers never see a source out of order.
    file_SortEntries(source);
    // Source and view are appended under one lock, so file_sourceViews[i] always describes
    // file_sources[i].
    std::unique_lock lock(file_sourcesLock);
    file_sources.push_back(std::move(source));
    FileEntry view{};
    TEXT_Copy(view.name, file_sources.back().name);
    TEXT_Copy(view.folder, file_sources.back().path);
    // A negative size from GetSize is taken as 0.
    view.size = uint32_t(std::max(file_sources.back().file.GetSize(), 0));
    file_sourceViews.push_back(view);
}

static void file_AddMainFile(const std::string& dataFolder, const char* archive)
{
    const std::string path = dataFolder + "/" + archive;
    char resolved[260];
    FileSource source;
    // Any failure to find or open a main archive is fatal; the return matters only if
    // ERROR_FatalError comes back.
    if (!FILE_FindPathNoCase(path.c_str(), resolved) || !source.file.Open(resolved, "rb")) {
        ERROR_FatalError("%s: Couldn't locate main game data file: \"%s\"!", "file_AddMainFile", path.c_str());
        return;
    }
    CONSOLE_Printf(0, "Loading %s...", resolved);
    TEXT_Copy(source.path, resolved);
    // The name comes from the resolved path, so it carries the on-disk spelling.
    TEXT_Copy(source.name, TEXT_FileNamePart(resolved));
    source.isMain = 1;
    file_AppendSource(std::move(source), false);
}

// Mounts each command-line file with this extension in the order ARGS_GetFilesByExtension lists
// them. Each is probed, so a file that is not a zip is mounted as a loose source.
static void file_AddFilesByExtension(const char* extension, uint8_t isMod)
{
    std::vector<std::string> files;
    ARGS_GetFilesByExtension(extension, files);
    for (const std::string& argument : files) {
        char resolved[260];
        FileSource source;
        if (!FILE_FindPathNoCase(argument.c_str(), resolved) || !source.file.Open(resolved, "rb")) {
            ERROR_FatalError("%s: Couldn't open %s!", "file_AddFilesByExtension", argument.c_str());
            return;
        }
        CONSOLE_Printf(0, "Loading %s...", resolved);
        TEXT_Copy(source.path, resolved);
        // Named from the argument as typed, not the resolved spelling, so lookups by the typed
        // name find it.
        TEXT_Copy(source.name, TEXT_FileNamePart(argument.c_str()));
        source.isMod = isMod;
        // Lets FILE_ForgetCommandLineFile pick it out later.
        source.fromCommandLine = 1;
        file_AppendSource(std::move(source), true);
    }
    // A file named after the first switch is never loaded; say so rather
    // than start without it.
    ARGS_GetSkippedFiles(extension, files);
    // Each skipped file is reported both on stdout and to the console at level 2.
    for (const std::string& argument : files) {
        char line[512];
        TEXT_Format(line, sizeof(line), "%s: %s was not loaded: name files before the first \"-\" or \"+\" argument!",
                    "file_AddFilesByExtension", argument.c_str());
        printf("%s\n", line);
        CONSOLE_Printf(2, "%s", line);
    }
}

void FILE_ConstructFolders(const char* program)
{
    file_workingPath = file_SetWorkingFolder();
    if (!file_SetUserFolder(program)) {
        ERROR_FatalError("%s: Environment variable \"appdata\" not set!", "FILE_Construct");
        return;
    }
    printf("Working directory: %s\n", file_workingPath.c_str());
    // Clears the walk cursor and the walk filter.
    FILE_ResetDirectorySearch();
}

void FILE_Construct()
{
    // Folders first: the remote storage folder and the data paths below are built on them.
    FILE_ConstructFolders("Quarn");
    // The user folder already ends with '/', so appending "remote" names a subfolder.
    REMOTESTORAGE_SetFolder((std::string(file_userFolder) + "remote").c_str());
    // Main archives come from "data" under the working folder and are added before any
    // command-line file, so every command-line source overrides them on lookup.
    const std::string dataFolder = file_workingPath + "/data";
    for (const char* archive : file_MAIN_ARCHIVES)
        file_AddMainFile(dataFolder, archive);
    // The order sets priority among command-line files: a .qrp, added last, wins over a .zip, .qpk
    // or .map holding the same name. The .qrp files are not counted as mods.
    file_AddFilesByExtension(".map", 1);
    file_AddFilesByExtension(".qpk", 1);
    file_AddFilesByExtension(".zip", 1);
    file_AddFilesByExtension(".qrp", 0);
    FILE_ResetDirectorySearch();
    FILE_SortFiles();
}

void FILE_Destruct()
{
    // Any entry, path or name pointer a caller kept from a lookup, walk or query points at nothing
    // after this.
    std::unique_lock lock(file_sourcesLock);
    file_sources.clear();
    file_sourceViews.clear();
    file_walkSource = file_walkEntry = 0;
    file_walkOnly[0] = 0;
}

// Unlike command-line files, the name comes from the resolved path, and the file is always probed
// for a zip directory.
bool FILE_AddFile(const char* path, bool main)
{
    char resolved[260];
    FileSource source;
    if (!FILE_FindPathNoCase(path, resolved) || !source.file.Open(resolved, "rb"))
        return false;
    TEXT_Copy(source.path, resolved);
    TEXT_Copy(source.name, TEXT_FileNamePart(resolved));
    source.isMain = main ? 1 : 0;
    file_AppendSource(std::move(source), true);
    return true;
}

int FILE_GetNumSources()
{
    std::shared_lock lock(file_sourcesLock);
    return int(file_sources.size());
}

const char* FILE_GetSourceName(int index)
{
    std::shared_lock lock(file_sourcesLock);
    // Answers the full path, not the name; the pointer lives only as long as the source stays in
    // the list.
    return index >= 0 && size_t(index) < file_sources.size() ? file_sources[size_t(index)].path : nullptr;
}

bool FILE_IsMainSource(int index)
{
    std::shared_lock lock(file_sourcesLock);
    return index >= 0 && size_t(index) < file_sources.size() && file_sources[size_t(index)].isMain;
}

bool FILE_RemoveSources(bool removeMain, bool removeAdditional)
{
    std::unique_lock lock(file_sourcesLock);
    bool removed = false;
    // Runs from the back, so erasing index i never shifts an index still to visit. The view is
    // erased at the same index to keep the two lists parallel.
    for (size_t i = file_sources.size(); i-- > 0;) {
        const bool main = file_sources[i].isMain != 0;
        if ((main && removeMain) || (!main && removeAdditional)) {
            file_sources.erase(file_sources.begin() + ptrdiff_t(i));
            file_sourceViews.erase(file_sourceViews.begin() + ptrdiff_t(i));
            removed = true;
        }
    }
    // Indexes after a removed source shifted down, so the walk cursor restarts.
    if (removed)
        file_walkSource = file_walkEntry = 0;
    return removed;
}

bool FILE_ForgetCommandLineFile(const char* name)
{
    std::unique_lock lock(file_sourcesLock);
    for (size_t i = 0; i < file_sources.size(); ++i) {
        const FileSource& source = file_sources[i];
        // Only a loose source (no entries) named on the command line qualifies, matched by name
        // without regard to case; the first match is removed and the search stops.
        if (source.fromCommandLine && source.entries.empty() && TEXT_EqualNoCase(source.name, name)) {
            file_sources.erase(file_sources.begin() + ptrdiff_t(i));
            file_sourceViews.erase(file_sourceViews.begin() + ptrdiff_t(i));
            file_walkSource = file_walkEntry = 0;
            return true;
        }
    }
    return false;
}

void FILE_AddWorkshopFile(const char* remoteName)
{
    // Only items that exist in remote storage are copied.
    if (!REMOTESTORAGE_FileExists(remoteName))
        return;
    // Only the last part of the remote name is used locally, and it must pass
    // FILE_IsSafeRelativeName, so the copy lands directly in the workshop folder.
    const char* localName = TEXT_FileNamePart(remoteName);
    if (!FILE_IsSafeRelativeName(localName))
        return;
    const int32_t size = REMOTESTORAGE_GetFileSize(remoteName);
    std::vector<uint8_t> bytes(size_t(std::max(size, 0)));
    // An empty item, a size of 0 or below, or a short read ends here with nothing written.
    if (size <= 0 || REMOTESTORAGE_FileRead(remoteName, bytes.data(), size) != size)
        return;

    std::error_code error;
    const std::string folder = std::string(file_userFolder) + "workshop";
    fs::create_directories(folder, error);
    const std::string local = folder + "/" + localName;
    if (local.size() >= 260)
        return; // a path cut to fit would be another file
    const char* path = local.c_str();
    {
        // The writer lives only in this block, so it is done with the file before the same path is
        // reopened for reading.
        CDiskFile local;
        if (!local.Open(path, "wb") || local.Write(bytes.data(), size) != size)
            return;
    }
    FileSource source;
    if (!source.file.Open(path, "rb"))
        return;
    CONSOLE_Printf(0, "Loading %s...", path);
    TEXT_Copy(source.path, path);
    TEXT_Copy(source.name, localName);
    source.isMod = 1;
    // Mounted as a mod and probed: a zip item is read as an archive, anything else as a loose
    // file.
    file_AppendSource(std::move(source), true);
    // Re-sorts every source under the exclusive lock; the new one was already sorted by
    // file_AppendSource.
    FILE_SortFiles();
}

// Every source is sorted as it is added, so entries never move once other
// threads may hold them; this only re-asserts the order.
void FILE_SortFiles()
{
    std::unique_lock lock(file_sourcesLock);
    for (FileSource& source : file_sources)
        file_SortEntries(source);
}

// Reads one member into destination (room for entry.size bytes). A member
// that cannot be read or inflated whole is reported; nothing half-read is
// handed out.
static bool file_LoadIntoBuffer(uint8_t* destination, const FileSource& source, const FileEntry& entry)
{
    // Stored members are copied straight from dataOffset; exactly size bytes must come back or the
    // source is reported corrupt.
    if (!(entry.flags & FILEENTRY_DEFLATED)) {
        if (source.file.ReadAt(entry.dataOffset, destination, int32_t(entry.size)) == int32_t(entry.size))
            return true;
        ERROR_FatalError("%s: %s is corrupt!", "file_LoadIntoBuffer", source.path);
        return false;
    }
    // Deflated members are read whole into a temporary block of compressedSize bytes, then
    // inflated into destination.
    uint8_t* compressed = static_cast<uint8_t*>(malloc(entry.compressedSize));
    if (!compressed) {
        ERROR_FatalError("%s: Failed to allocate %d bytes!", "file_LoadIntoBuffer", int(entry.compressedSize));
        return false;
    }
    // Frees the compressed block on every return below, including when a call throws.
    struct Release {
        uint8_t* block;
        ~Release() { free(block); }
    } release{compressed};
    if (source.file.ReadAt(entry.dataOffset, compressed, int32_t(entry.compressedSize)) != int32_t(entry.compressedSize)) {
        ERROR_FatalError("%s: %s is corrupt!", "file_LoadIntoBuffer", source.path);
        return false;
    }
    ZIP_DecompressBuffer(destination, compressed, entry.size, entry.compressedSize);
    return true;
}

// Reads size bytes (a member, or a whole loose source) into a new buffer of
// size + 1 bytes with a NUL after the data. Answers an empty stream when the
// read fails and the fatal error returned.
static CMemoryFile file_ReadWhole(const FileSource& source, const FileEntry* entry, const char* caller)
{
    // A member's size comes from its entry; a whole source's from the file, with a negative size
    // taken as 0.
    const uint32_t size = entry ? entry->size : uint32_t(std::max(source.file.GetSize(), 0));
    CMemoryFile stream;
    // Refused at INT32_MAX and above: the buffer needs size + 1 bytes, and the reads and
    // AttachBuffer take int32_t sizes.
    if (size >= uint32_t(INT32_MAX)) {
        ERROR_FatalError("%s: Failed to allocate %d bytes!", caller, INT32_MAX);
        return stream;
    }
    uint8_t* buffer = static_cast<uint8_t*>(malloc(size + 1));
    if (!buffer) {
        ERROR_FatalError("%s: Failed to allocate %d bytes!", caller, int(size + 1));
        return stream;
    }
    // The trailing NUL lets text be parsed in place; e.g. a 10-byte file gets an 11-byte buffer
    // with buffer[10] = 0, and the stream reports 10 bytes.
    buffer[size] = 0;
    bool read;
    // If a read throws, the buffer is freed before the exception goes on.
    try {
        read = entry ? file_LoadIntoBuffer(buffer, source, *entry)
                     : source.file.ReadAt(0, buffer, int32_t(size)) == int32_t(size);
    } catch (...) {
        free(buffer);
        throw;
    }
    if (!read) {
        free(buffer);
        // A failed member read was already reported by file_LoadIntoBuffer; only a failed
        // whole-source read is reported here.
        if (!entry)
            ERROR_FatalError("%s: Couldn't open file: %s!", caller, source.path);
        return stream;
    }
    // The stream takes over the buffer, which the caller then owns.
    stream.AttachBuffer(buffer, int32_t(size));
    return stream;
}

// The first entry of the source that the lookup of name in folder takes.
static const FileEntry* file_FindEntry(const FileSource& source, const char* name, const char* folder)
{
    // The binary search needs entries in file_SortEntries' order; it lands on the first entry
    // whose name is not below name.
    auto first = std::lower_bound(source.entries.begin(), source.entries.end(), name,
        [](const FileEntry& entry, const char* key) { return TEXT_CompareNoCase(entry.name, key) < 0; });
    const size_t folderLength = folder ? strlen(folder) : 0;
    // Scans the run of equal names. A null folder accepts the first of them; otherwise the entry's
    // folder must begin with folder over folder's length, so "maps" also accepts "maps/extra".
    for (auto it = first; it != source.entries.end() && TEXT_EqualNoCase(it->name, name); ++it)
        if (!folder || TEXT_CompareNoCaseN(it->folder, folder, folderLength) == 0)
            return &*it;
    return nullptr;
}

// The lookup's two passes: loose sources by their own name, then archive
// members; both from the last source added to the first.
static bool file_Find(const char* name, const char* folder, const FileSource*& source, const FileEntry*& entry)
{
    // Caller holds file_sourcesLock. First pass: any source whose own name equals name, archives
    // included; a null entry means the whole source.
    for (auto it = file_sources.rbegin(); it != file_sources.rend(); ++it) {
        if (TEXT_EqualNoCase(it->name, name)) {
            source = &*it;
            entry = nullptr;
            return true;
        }
    }
    // Runs only when no source's own name matched, so a loose "a.txt" wins over a member "a.txt"
    // even in a later source.
    for (auto it = file_sources.rbegin(); it != file_sources.rend(); ++it) {
        if (const FileEntry* found = file_FindEntry(*it, name, folder)) {
            source = &*it;
            entry = found;
            return true;
        }
    }
    return false;
}

CMemoryFile FILE_GetFileData(const char* name, const char* folder)
{
    const FileSource* source;
    const FileEntry* entry;
    bool found;
    {
        std::shared_lock lock(file_sourcesLock);
        found = file_Find(name, folder, source, entry);
    }
    // Sources stay in place until shutdown, so the read needs no lock, and a
    // fatal error is never raised while the lock is held.
    if (found)
        return file_ReadWhole(*source, entry, "FILE_GetFileData");
    // Not found: fatal, and an empty stream if that returns.
    ERROR_FatalError("%s: Couldn't open file: %s!", "FILE_GetFileData", name);
    return CMemoryFile();
}

bool FILE_FileExists(const char* name, const char* folder)
{
    std::shared_lock lock(file_sourcesLock);
    const FileSource* source;
    const FileEntry* entry;
    // Same search as FILE_GetFileData without the read, so a name found here is the one
    // FILE_GetFileData would read.
    return file_Find(name, folder, source, entry);
}

void FILE_ResetDirectorySearch(const char* onlySource)
{
    // onlySource is copied into the filter and compared with each source's path on the next walk.
    file_walkSource = file_walkEntry = 0;
    TEXT_Copy(file_walkOnly, onlySource);
}

// The walk's folder test: the requested folder is a prefix that ends at the
// end of the entry's folder or at a separator, so subfolders are included.
static bool file_InFolder(const FileEntry& entry, const char* folder, size_t folderLength)
{
    // With folder "maps": entry folders "maps" and "maps/extra" pass, "mapsold" fails on the
    // character after the prefix. With folder "" an empty entry folder passes and "maps" does not.
    if (TEXT_CompareNoCaseN(entry.folder, folder, folderLength) != 0)
        return false;
    const char next = entry.folder[folderLength];
    return next == 0 || next == '/' || next == '\\';
}

// One step of the walk: resumes at the stored cursor, finds the next match, moves the cursor past
// it, then reads the match whole once the lock is dropped.
static FileSearchResult file_Walk(const char* extension, const char* folder)
{
    FileSearchResult result;
    const FileSource* source = nullptr;
    const FileEntry* entry = nullptr;
    {
        std::shared_lock lock(file_sourcesLock);
        const size_t folderLength = strlen(folder);
        // The increment also runs on continue, moving to the next source's first entry; the loop
        // stops as soon as a result is found.
        for (; !result.found && file_walkSource < file_sources.size(); ++file_walkSource, file_walkEntry = 0) {
            source = &file_sources[file_walkSource];
            // With a filter set, only the source whose path equals it is walked.
            if (file_walkOnly[0] && !TEXT_EqualNoCase(source->path, file_walkOnly))
                continue;
            const char* sourceExtension = extension ? TEXT_Extension(source->name) : nullptr;
            // A source whose own name has the extension comes back as one file through its view,
            // without its entries; entry stays null so the whole source is read below.
            if (sourceExtension && TEXT_EqualNoCase(sourceExtension, extension)) {
                result.entry = &file_sourceViews[file_walkSource];
                result.found = true;
                continue; // the cursor moves to the next source
            }
            for (; file_walkEntry < source->entries.size(); ++file_walkEntry) {
                if (file_InFolder(source->entries[file_walkEntry], folder, folderLength)) {
                    // The post-increment leaves the cursor on the next entry, so the following
                    // call continues there.
                    entry = result.entry = &source->entries[file_walkEntry++];
                    result.found = true;
                    break;
                }
            }
            if (result.found)
                break; // the cursor stays in this source, after the entry
        }
    }
    // The path is taken outside the lock, relying on sources staying in place as FILE_GetFileData
    // does.
    if (result.found)
        result.source = source->path;
    if (result.found)
        result.data = file_ReadWhole(*source, entry, entry ? "FILE_GetNextFileInDirectory" : "FILE_GetNextFileInDirectoryFromSources");
    return result;
}

FileSearchResult FILE_GetNextFileInDirectory(const char* folder)
{
    // Without an extension, loose sources yield nothing here since they have no entries.
    return file_Walk(nullptr, folder);
}

FileSearchResult FILE_GetNextFileInDirectoryFromSources(const char* extension, const char* folder)
{
    return file_Walk(extension, folder);
}

int FILE_GetNumMods()
{
    std::shared_lock lock(file_sourcesLock);
    // Main archives and .qrp files do not count as mods.
    return int(std::count_if(file_sources.begin(), file_sources.end(), [](const FileSource& s) { return s.isMod; }));
}

const char* FILE_GetModName(int index)
{
    std::shared_lock lock(file_sourcesLock);
    // index counts down over mod sources in list order, so 0 is the first mod added; a negative or
    // too large index gives null.
    for (const FileSource& source : file_sources)
        if (source.isMod && index-- == 0)
            return source.name;
    return nullptr;
}

bool FILE_ModsLoaded()
{
    return FILE_GetNumMods() > 0;
}

const char* FILE_FindSourceByExtension(const char* extension)
{
    std::shared_lock lock(file_sourcesLock);
    const char* found = nullptr;
    // Answers a name only when exactly one source has the extension: a second match returns null
    // at once, and no match returns null too.
    for (const FileSource& source : file_sources) {
        const char* sourceExtension = TEXT_Extension(source.name);
        if (sourceExtension && TEXT_EqualNoCase(sourceExtension, extension)) {
            if (found)
                return nullptr;
            found = source.name;
        }
    }
    return found;
}

const char* FILE_GetUserDirectory()
{
    // Points at the static buffer that FILE_ConstructFolders fills.
    return file_userFolder;
}

const char* FILE_GetWorkingDirectory()
{
    return file_workingFolder;
}

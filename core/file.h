// The package file system. Every piece of game content is read through it:
// the seven main data archives, packages and loose files named on the command
// line, and Workshop items. Each is a source; later sources win on lookup,
// walks visit earlier sources first. Files are handed out whole in a
// CMemoryFile whose buffer the caller owns.
//
// The source list is filled at start-up and then only read, by the main
// thread and the map loading thread at once; members are read with positioned
// reads, so concurrent reads never disturb each other.
#pragma once

#include "core/disk_file.h"
#include "core/memory_file.h"

#include <cstdint>
#include <vector>

struct FileEntry {
    char name[260];   // without folder; lower case for archive members
    char folder[260]; // '/'-separated, no trailing separator; empty at the top
    uint8_t flags;    // bit 0: deflated
    uint32_t dataOffset;
    uint32_t size;
    uint32_t compressedSize;
};

constexpr uint8_t FILEENTRY_DEFLATED = 0x1;

struct FileSource {
    std::vector<FileEntry> entries; // sorted by name; empty for a loose file
    char name[260] = "";            // the part of the path after the last separator
    char path[260] = "";
    uint8_t isMod = 0;
    uint8_t isMain = 0; // one of the installation's data archives
    uint8_t fromCommandLine = 0; // named on the command line
    CDiskFile file; // kept open from the time the source is added
};

struct FileSearchResult {
    bool found = false;
    const FileEntry* entry = nullptr;
    const char* source = nullptr; // path of the source it came from
    CMemoryFile data;             // the whole file; the caller frees it
};

void FILE_Construct();
void FILE_Destruct();

// The editor's start: the working folder and the user folder named program
// under the user data folder (fatal when there is none), and no source.
void FILE_ConstructFolders(const char* program);
// Adds one archive (or loose file) as a source; main marks the
// installation's data archives. False when it cannot be opened.
bool FILE_AddFile(const char* path, bool main);
int FILE_GetNumSources();
// The source's path, or null past the end.
const char* FILE_GetSourceName(int index);
bool FILE_IsMainSource(int index);
// Closes and removes every source whose main flag matches a true argument;
// true when any was removed. Results of walks and lookups made before point
// at nothing afterwards.
bool FILE_RemoveSources(bool removeMain, bool removeAdditional);
// Closes and removes the loose file (not an archive) of that name that was
// named on the command line; true when there was one. Lookups afterwards no
// longer find it, and earlier results point at nothing, as above.
bool FILE_ForgetCommandLineFile(const char* name);

// Copies a Workshop item out of remote storage into the user folder's
// "workshop" folder and mounts it. Nothing happens when the item is missing
// or cannot be stored.
void FILE_AddWorkshopFile(const char* remoteName);
void FILE_SortFiles();

// Reads one file whole; fatal when it is not found.
CMemoryFile FILE_GetFileData(const char* name, const char* folder);
bool FILE_FileExists(const char* name, const char* folder);

// Starts a walk over every source, or, given a source's path, over that
// source alone.
void FILE_ResetDirectorySearch(const char* onlySource = nullptr);
FileSearchResult FILE_GetNextFileInDirectory(const char* folder);
// As the walk, but a source whose own name has the extension is returned
// whole as one file (the map list).
FileSearchResult FILE_GetNextFileInDirectoryFromSources(const char* extension, const char* folder);

int FILE_GetNumMods();
const char* FILE_GetModName(int index);
bool FILE_ModsLoaded();
const char* FILE_FindSourceByExtension(const char* extension);

// The user folder, an absolute path ending with '/'.
const char* FILE_GetUserDirectory();
// The working folder: the absolute folder that holds the program (or the
// "-progdir" folder), without a trailing separator.
const char* FILE_GetWorkingDirectory();

// A path as given, or, when that does not exist on this case-sensitive disk,
// the existing path whose parts equal it without regard to case. Answers
// false when neither exists.
bool FILE_FindPathNoCase(const char* path, char (&resolved)[260]);
// True for a relative name that stays inside its folder: not empty, not
// absolute, no ".." part and no '\'.
bool FILE_IsSafeRelativeName(const char* name);

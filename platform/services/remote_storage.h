// Remote storage of the local services layer: named files kept in a folder
// under the user data folder, in place of an online service's per-user
// storage. Writes go to a temporary file that is then renamed, so a crash
// never leaves half a file. Names are relative paths with '/' or '\'
// separators; a name that would leave the folder is refused.
#pragma once

#include <cstdint>

// Sets the storage folder (created when missing). Until it is set, no file
// exists and every write fails.
bool REMOTESTORAGE_SetFolder(const char* folder);
const char* REMOTESTORAGE_GetFolder();

bool REMOTESTORAGE_FileExists(const char* name);
// The file's size in bytes, or -1 when it does not exist.
int32_t REMOTESTORAGE_GetFileSize(const char* name);
// Reads up to size bytes; answers the number read (0 on failure).
int32_t REMOTESTORAGE_FileRead(const char* name, void* data, int32_t size);
bool REMOTESTORAGE_FileWrite(const char* name, const void* data, int32_t size);
bool REMOTESTORAGE_FileDelete(const char* name);

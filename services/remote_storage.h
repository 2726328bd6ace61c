// Remote storage of the local services layer: named files kept in a folder
// under the user data folder, in place of an online service's per-user
// storage. Writes go to a temporary file that is then renamed, so a crash
// never leaves half a file. Names are relative paths with '/' or '\'
// separators; a name that would leave the folder is refused.
//
// Sharing: a shared file's bytes are kept as user content under a 64-bit
// content handle, which a content download (REMOTESTORAGE_UGCDownload)
// answers with those bytes; the Workshop store and the leaderboards give
// their files' content the same way.
#pragma once

#include "services/service_calls.h"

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
// When the file was last written, in seconds since 1970; 0 when it does not
// exist.
int64_t REMOTESTORAGE_GetFileTimestamp(const char* name);

struct FileShareResult {
    int32_t result = SERVICERESULT_FAIL;
    uint64_t content = 0; // the content handle of the shared bytes
    char name[260] = "";
};
// Shares the file as it is now (result FileShareResult).
ServiceCall REMOTESTORAGE_FileShare(const char* name);

struct UGCDownloadResult {
    int32_t result = SERVICERESULT_FAIL;
    uint64_t content = 0;
    int32_t size = 0;        // bytes that UGCRead can read
    char fileName[260] = ""; // the name the content was shared or published under
    uint64_t owner = 0;
};
// Fetches the content of a handle for REMOTESTORAGE_UGCRead (result
// UGCDownloadResult); an unknown handle ends with
// SERVICERESULT_FILENOTFOUND.
ServiceCall REMOTESTORAGE_UGCDownload(uint64_t content, uint32_t priority);
// Reads downloaded content from the offset; action 2 closes it (it must be
// downloaded again to be read again). Answers the bytes copied.
constexpr int32_t UGCREAD_CLOSE = 2;
int32_t REMOTESTORAGE_UGCRead(uint64_t content, void* data, int32_t size, uint32_t offset, int32_t action);

// The layer's own modules: where content is kept, and the other places a
// handle's bytes may come from (the Workshop store, the leaderboards).
struct ContentBytes;
using ContentSource = bool (*)(uint64_t content, ContentBytes& out);
void remotestorage_AddContentSource(ContentSource source);
void remotestorage_SetContentFolder(const char* folder);

// The local Workshop item store: one folder per item under the user folder
// ("workshop_items/<id>/"), holding the item's file and a small text record
// "item.txt". Every item of the store counts as subscribed. The editor's
// publishing writes items here; the game enumerates them, asks for their
// details and downloads their files through remote storage's content
// download (REMOTESTORAGE_UGCDownload with the details' file handle).
//
// Record, one "key value" a line, the value running to the line's end:
//     id 12345
//     title The title
//     file workshop\Level1.map
//     owner 987654321
//     updated 1700000000
// and, for items published through the store, further lines:
//     description Text with \n, \r and \\ escaped
//     visibility 2
//     preview workshop\shot.png
//     created 1700000000
//     stored r2/Level1.map
//     storedpreview r1/shot.png
// "file" is the name the item was published under; "stored" names where the
// item's folder holds its bytes (without it, under the part of "file" after
// its last '\' or '/'), "storedpreview" the preview image's. Times are in
// seconds since 1970; visibility 0 public, 1 friends-only, 2 private.
//
// Publishing copies a shared file and its preview image from remote storage
// into a new item; an update request gathers changes and its commit makes
// them at once: new bytes go into a new revision folder and the record is
// renamed over the old one last, so a failed commit leaves the item as it
// was. Only the item's owner may commit an update.
#pragma once

#include "services/service_calls.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WorkshopItem {
    uint64_t id = 0;
    char title[260] = "";
    char fileName[260] = "";
    uint64_t owner = 0;
    int64_t timeUpdated = 0;
    char description[512] = "";
    uint32_t visibility = 0;
    char previewName[260] = "";
    int64_t timeCreated = 0;
    char stored[260] = "";        // empty: the plain file name
    char storedPreview[260] = ""; // empty: no preview image
};

struct SubscribedFilesResult {
    int32_t result = SERVICERESULT_FAIL;
    std::vector<uint64_t> ids; // every subscribed item from the start index, by id
    int32_t total = 0;
};

struct PublishedFileDetails {
    int32_t result = SERVICERESULT_FAIL;
    uint64_t id = 0;
    char title[260] = "";
    char description[512] = "";
    uint32_t visibility = 0;
    char fileName[260] = "";
    uint64_t file = 0; // content handle of the item's file
    int32_t fileSize = 0;
    uint64_t owner = 0;
    int64_t timeUpdated = 0;
};

ServiceCall WORKSHOPSTORE_EnumerateSubscribedFiles(uint32_t start);

// The items the local user owns, by id from the start index, all in one
// answer.
struct UserPublishedFilesResult {
    int32_t result = SERVICERESULT_FAIL;
    std::vector<uint64_t> ids;
    int32_t total = 0;
};
ServiceCall WORKSHOPSTORE_EnumerateUserPublishedFiles(uint32_t start);

// Publishes the remote storage file (and preview image) as a new item of the
// local user. A missing file or image ends with SERVICERESULT_FILENOTFOUND,
// another application's id or a visibility above 2 with
// SERVICERESULT_INVALIDPARAM.
struct PublishFileResult {
    int32_t result = SERVICERESULT_FAIL;
    uint64_t id = 0;
};
ServiceCall WORKSHOPSTORE_PublishFile(const char* file, const char* preview, uint32_t appId, const char* title,
                                      const char* description, uint32_t visibility);

// An update request of an item: changes gathered by handle (false for an
// unknown handle), made by the commit. Handles are never 0.
uint64_t WORKSHOPSTORE_CreateUpdateRequest(uint64_t id);
bool WORKSHOPSTORE_UpdateFile(uint64_t handle, const char* file);
bool WORKSHOPSTORE_UpdatePreviewFile(uint64_t handle, const char* preview);
bool WORKSHOPSTORE_UpdateTitle(uint64_t handle, const char* title);
bool WORKSHOPSTORE_UpdateDescription(uint64_t handle, const char* description);
bool WORKSHOPSTORE_UpdateVisibility(uint64_t handle, uint32_t visibility);
// Commits and forgets the request: an unknown handle or item ends with
// SERVICERESULT_FILENOTFOUND, another user's item with
// SERVICERESULT_ACCESSDENIED, a visibility above 2 with
// SERVICERESULT_INVALIDPARAM.
struct UpdatePublishedFileResult {
    int32_t result = SERVICERESULT_FAIL;
    uint64_t id = 0;
};
ServiceCall WORKSHOPSTORE_CommitUpdate(uint64_t handle);
// An unknown id ends with SERVICERESULT_FILENOTFOUND.
ServiceCall WORKSHOPSTORE_GetPublishedFileDetails(uint64_t id, uint32_t maxAge);
// The content handle of an item's file.
uint64_t WORKSHOPSTORE_GetFileHandle(uint64_t id);

// Writes an item whole (its file, then its record, each renamed into
// place); false when the id is 0, the file's stored name is not a plain
// name, or a write fails. Any thread.
bool WORKSHOPSTORE_WriteItem(const WorkshopItem& item, const void* data, size_t size);
// Reads a record's text; false when it lacks a valid id or file, or names a
// stored file that is no plain name or revision folder and name.
bool WORKSHOPSTORE_ReadRecord(const char* text, size_t size, WorkshopItem& item);

// The layer's own.
void workshopstore_SetFolder(const char* folder);
std::string workshopstore_GetFolder();

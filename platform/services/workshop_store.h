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
// "file" is the name the item was published under; the item's folder holds
// the file under the part after its last '\' or '/'. "updated" is in
// seconds since 1970.
#pragma once

#include "platform/services/service_calls.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct WorkshopItem {
    uint64_t id = 0;
    char title[260] = "";
    char fileName[260] = "";
    uint64_t owner = 0;
    int64_t timeUpdated = 0;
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
    char fileName[260] = "";
    uint64_t file = 0; // content handle of the item's file
    int32_t fileSize = 0;
    uint64_t owner = 0;
    int64_t timeUpdated = 0;
};

ServiceCall WORKSHOPSTORE_EnumerateSubscribedFiles(uint32_t start);
// An unknown id ends with SERVICERESULT_FILENOTFOUND.
ServiceCall WORKSHOPSTORE_GetPublishedFileDetails(uint64_t id, uint32_t maxAge);
// The content handle of an item's file.
uint64_t WORKSHOPSTORE_GetFileHandle(uint64_t id);

// Writes an item whole (its file, then its record, each renamed into
// place); false when the id is 0, the file's stored name is not a plain
// name, or a write fails. Any thread.
bool WORKSHOPSTORE_WriteItem(const WorkshopItem& item, const void* data, size_t size);
// Reads a record's text; false when it lacks a valid id or file.
bool WORKSHOPSTORE_ReadRecord(const char* text, size_t size, WorkshopItem& item);

// The layer's own.
void workshopstore_SetFolder(const char* folder);

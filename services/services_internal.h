// Shared by the local services layer's own modules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of one content handle and what they were shared as.
struct ContentBytes {
    std::vector<uint8_t> bytes;
    std::string fileName;
    uint64_t owner = 0;
};

// FNV-1a over the bytes, continuing from hash; never answers 0 once mixed
// with at least one byte and a non-zero start.
uint64_t services_Hash(const void* data, size_t size, uint64_t hash = 14695981039346656037ull);

// Writes the bytes to a temporary file beside path (a name no other writer
// uses), flushes them to the disk and renames it over path; false on any
// failure, with the temporary file removed.
bool services_WriteReplacing(const std::string& path, const void* data, size_t size);
// Reads a whole regular file of at most limit bytes; false otherwise.
bool services_ReadWhole(const std::string& path, std::vector<uint8_t>& bytes, size_t limit);
// Reads a whole remote storage file of at most limit bytes; false when the
// name is no storage name or the file is missing or larger.
bool remotestorage_ReadFile(const char* name, std::vector<uint8_t>& bytes, size_t limit);
// The bytes of a content handle: shared content first, then the Workshop
// store and the leaderboards. Worker thread.
bool remotestorage_GetContent(uint64_t content, ContentBytes& out);

// The map file formats before the current one: versions 0 to 24, read into
// the current format's dense image (map_file.h) so that the editor's map
// writer stores them as version 25.
//
// Every read is bounded by the bytes that remain: a short file, a count
// larger than the rest of the file can hold, an index outside its array, a
// text that does not fit its field, a face the current format cannot hold or
// an octree nested deeper than any box allows refuses the whole file with
// one message, and nothing of it is kept.
#pragma once

#include "mapfile/map_file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MapReader;

constexpr int MAP_OLDEST_VERSION = 0;
constexpr int MAP_NEWEST_OLD_VERSION = 24;

enum class MapLoadResult {
    Read,           // an older map, now held in the current format
    UpToDate,       // "MMAP" version 25: nothing to convert
    UnknownVersion, // "MMAP" with a version below 1 or above 25
    Damaged,        // the file ends early, holds what cannot be right, or is no map file
};

// Reads a whole map file: a file without the "MMAP" header is of version 0.
// On anything but Read, message holds the report ("MAP_LoadMap: ..."; the
// damaged-file report names the file, what was wrong and the byte where it
// was found) and data is left cleared.
MapLoadResult MAP_ReadOldMap(const uint8_t* bytes, size_t size, const char* name, MapFileData& data,
                             char (&message)[MAPFILE_MESSAGE_SIZE]);

// Reads the rest of a file of an older version (0 to 24) from the reader's
// position (the first byte for version 0, the byte after the version for the
// others) into the cleared data. False, with the reader failed, when the file
// is damaged.
bool MAP_LoadVersion(int version, MapReader& in, MapFileData& data);

// The defaults of a face: what a face of an older file keeps in every field
// its version does not store.
void MAP_InitFaceRecord(FaceProperties& face);

// Reads one stored octree node and, when it has children, its eight children
// depth first, keeping nothing (the output gets no octree). depth is the
// node's depth, 0 for the root.
bool OCTREE_SkipNode(MapReader& in, int depth);

// Reads count object records in the framing of the version (versions 4 to
// 24) with that version's size corrections, and holds each in the current
// framing: type name, u32 size, the data unchanged.
bool MAP_ReadObjectRecords(MapReader& in, int version, uint32_t count, std::vector<MapFileThing>& things);

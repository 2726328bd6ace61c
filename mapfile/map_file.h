// The map file, "MMAP" version 25, as one dense in-memory image: every array
// is in file order and every stored index refers to that order. The editor
// fills it from its slot arrays when it saves (MAP_SaveMap) and builds its
// model from it when it loads (MAP_LoadMap); the converter fills it from its
// conversion model and writes it with the same encoder.
//
// MAPFILE_Parse checks the whole file before anything is handed on: every
// count against the bytes that remain, every index against its array, every
// text against its field, a face's vertex count, the script length and the
// octree, so a damaged file is refused whole with one message.
#pragma once

#include "mapfile/map_records.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t MAPFILE_MAGIC = 0x50414D4D; // "MMAP"
constexpr uint32_t MAPFILE_VERSION = 25;
constexpr uint32_t MAPFILE_MAX_SCRIPT = 0x3FFFF;
constexpr size_t MAPFILE_MESSAGE_SIZE = 1024;

struct MapFileVertex {
    int16_t x, y, z;
    float values[4]; // texture u, v and two carried values
};

struct MapFileFace {
    std::vector<uint32_t> vertices; // indices into the vertex array
    FaceProperties props;
};

struct MapFileZone {
    std::vector<uint32_t> faces;
    uint16_t type;
    uint16_t tag;
};

struct MapFileGroup {
    std::vector<uint32_t> faces;
};

struct MapFileThing {
    char type[32];
    // The type's whole record: the u32 count of the bytes that follow, then
    // those bytes (the common map-object header and the type's tail).
    std::vector<uint8_t> record;
};

struct MapFileData {
    MapInfo info;
    std::vector<MapFileVertex> vertices;
    std::vector<MapFileFace> faces;
    std::vector<MapFileZone> zones;
    std::vector<MapFileGroup> groups;
    std::vector<MapFileThing> things;
    std::vector<uint8_t> script;
    // The octree block as stored, from its present byte on; empty writes the
    // single byte 0 (no octree).
    std::vector<uint8_t> octree;
    std::vector<uint8_t> lightmap; // PNG file bytes; empty: none
};

enum class MapFileResult { Ok, Older, Newer, NotMap, Damaged };

// A face's fields in file order, for a writing stream with const records and
// a reading one with writable ones (the prefab file keeps the same order).
template <class Stream, class Props> void MAPFILE_FaceFields(Stream& stream, Props& p)
{
    stream.Value(p.flags);
    stream.Value(p.texture);
    stream.Value(p.rotation);
    stream.Value(p.scaleX);
    stream.Value(p.scaleY);
    stream.Value(p.offsetX);
    stream.Value(p.offsetY);
    stream.Value(p.flipX);
    stream.Value(p.flipY);
    stream.Value(p.texturePlane);
    stream.Value(p.light);
    stream.Value(p.ambientColor);
    stream.Value(p.friction);
    stream.Value(p.surfaceValue);
    stream.Value(p.action);
    stream.Value(p.activation);
    stream.Value(p.activatedBy);
    stream.Value(p.tag);
    for (auto& arg : p.args)
        stream.Value(arg);
    stream.Value(p.shaderEffects);
    stream.Value(p.fogColor);
    stream.Value(p.fogStart);
    stream.Value(p.fogEnd);
}

// Empties every array and zeroes the map information.
void MAPFILE_Clear(MapFileData& data);

// Reads a whole map file. On anything but Ok, message holds the report in the
// "%s: " form with caller and the file's name: the older-format and
// newer-format messages, the not-a-map-file message, or the damaged-file
// message with what was wrong and where; data is then left cleared. A file
// without "MMAP" is of the older format only when it could be a map of
// version 0 (which has no header); otherwise it is no map file at all.
MapFileResult MAPFILE_Parse(const uint8_t* bytes, size_t size, MapFileData& data, const char* caller, const char* name,
                            char (&message)[MAPFILE_MESSAGE_SIZE]);

// Lays the image out as the file's bytes. Refuses (false, with the message)
// what no reader could read back: a face of fewer than 3 or more than 128
// vertices, an index outside its array, a group of more than 128 faces, a
// script longer than 262,143 bytes, a type name that does not fit, a thing
// record whose length word does not match its bytes, a malformed octree.
bool MAPFILE_Encode(const MapFileData& data, std::vector<uint8_t>& bytes, const char* caller,
                    char (&message)[MAPFILE_MESSAGE_SIZE]);

// Writes bytes to path through a temporary file beside it that is renamed
// over the old file only once every byte is written and flushed, so a failed
// save leaves the previous file as it was.
bool MAPFILE_WriteFile(const char* path, const std::vector<uint8_t>& bytes, const char* caller,
                       char (&message)[MAPFILE_MESSAGE_SIZE]);

// MAPFILE_Encode, then MAPFILE_WriteFile.
bool MAPFILE_Save(const char* path, const MapFileData& data, const char* caller,
                  char (&message)[MAPFILE_MESSAGE_SIZE]);

// Reads the octree block at the reader's position: the present byte and,
// when it is 1, the root box and the nodes, every face index below
// faceCount and no node split beyond what its box allows. With a root the
// nodes are built into it; present tells whether the block held a tree.
class MapReader;
namespace editor {
struct OctreeNode;
}
bool MAPFILE_ReadOctree(MapReader& reader, uint32_t faceCount, editor::OctreeNode* root, bool* present);

// Reads a list of face indices at the reader's position: a u32 count, which
// the bytes that remain must hold, and that many u32 indices, each below
// limit. what and element name the list's owner in the failure ("zone 3").
bool MAPFILE_ReadIndices(MapReader& reader, std::vector<uint32_t>& indices, uint64_t limit, const char* what,
                         size_t element);

// Reads the map-script block at the reader's position: a u32 length of at
// most MAPFILE_MAX_SCRIPT and the script's bytes.
bool MAPFILE_ReadScript(MapReader& reader, std::vector<uint8_t>& script);

// Reads a whole disk file; false with a message when it cannot be read.
bool MAPFILE_ReadFile(const char* path, std::vector<uint8_t>& bytes, const char* caller,
                      char (&message)[MAPFILE_MESSAGE_SIZE]);

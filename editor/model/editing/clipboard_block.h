// The editor's private clipboard block, the selection of the current edit
// mode as Copy writes it and Paste reads it back (also in a second editor):
// a 5-byte header (the edit mode at copy time, u32 item count), then the
// items, little-endian and unpadded. Faces carry copies of their vertices
// (293 + 32 bytes a vertex), groups a u32 face count and their faces, things
// their 32-byte type name and their type's snapshot, as long as the type's
// snapshot size.
#pragma once

#include "mapfile/map_records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct EditorObjectType;
struct FixedTextWriter;
class CMapObject;

constexpr size_t CLIPBOARD_HEADER_SIZE = 5;
constexpr size_t CLIPBOARD_VERTEX_SIZE = 32;
constexpr size_t CLIPBOARD_FACE_FIXED = 293;
constexpr size_t CLIPBOARD_TYPE_NAME_SIZE = 32;

constexpr size_t CLIPBOARD_FaceSize(size_t vertices)
{
    return CLIPBOARD_FACE_FIXED + CLIPBOARD_VERTEX_SIZE * vertices;
}

// Appends the header (a count not yet known is written over later, at
// offset 1).
void CLIPBOARD_PutHeader(FixedTextWriter& block, uint8_t mode, uint32_t count);
// Appends one face item (its vertices in winding order, then its fields in
// the block's order).
void CLIPBOARD_PutFace(FixedTextWriter& block, const EditorFace& face);
// Appends one thing item: its type's name and the snapshot its type's copy
// makes, as long as the type's snapshot size.
void CLIPBOARD_PutThing(FixedTextWriter& block, CMapObject* thing);

// A block read back and checked whole before anything is pasted.
struct ClipboardFace {
    std::vector<EditorVertex> vertices;
    FaceProperties props;
    uint32_t unsavedWord;
};
struct ClipboardThing {
    EditorObjectType* type;
    size_t offset; // of the snapshot in the block
    uint32_t size; // the type's snapshot size
};
struct ClipboardBlock {
    uint8_t mode = 0;
    uint32_t count = 0;
    std::vector<ClipboardFace> faces;                // mode 2
    std::vector<std::vector<ClipboardFace>> groups;  // mode 6
    std::vector<ClipboardThing> things;              // mode 7
};

// Reads the header only; false for a block shorter than it.
bool CLIPBOARD_ReadHeader(const uint8_t* bytes, size_t size, uint8_t& mode, uint32_t& count);
// Reads and checks the whole block: item counts against the bytes, 3 to 128
// vertices a face, at most 128 faces a group, known map object types whose
// snapshots fit. False with the reason when it does not hold up.
bool CLIPBOARD_ReadBlock(const uint8_t* bytes, size_t size, ClipboardBlock& block, std::string& reason);
// What a block of that mode holds, "face", "group" or "thing", and its
// items as the status bar counts them: "1 face", "2 groups", "3 things".
const char* CLIPBOARD_ItemNoun(uint8_t mode);
std::string CLIPBOARD_Items(uint8_t mode, size_t count);

// The snapshot size of a type's things (a probe thing is made and destroyed;
// the editor's camera measures itself), 0 when its things cannot be pasted.
uint32_t CLIPBOARD_SnapshotSize(EditorObjectType* type);

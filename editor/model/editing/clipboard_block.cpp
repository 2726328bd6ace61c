/*
 * Writes and reads the private clipboard block. The vertex and face field lists are templates
 * shared by the writer and the reader, so both sides keep one order and one padding. Copy appends
 * a header and then face, group or thing items. Paste reads the header first, and then
 * CLIPBOARD_ReadBlock checks every item against the bytes left and the limits before anything is
 * made. Thing snapshots are not parsed: each type's snapshot size is measured once with a probe
 * object, and only where each snapshot lies is recorded.
 */
#include "editor/model/editing/clipboard_block.h"

#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "mapfile/map_stream.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/object_type.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// A vertex and a face's fields in the block's order, for a FixedTextWriter
// with const records and a FixedTextReader with writable ones.
template <class Stream, class Vertex> void block_VertexFields(Stream& stream, Vertex& vertex)
{
    stream.Value(vertex.x);
    stream.Value(vertex.y);
    stream.Value(vertex.z);
    // The pad bytes keep the writer and reader at the same offsets; dropping one on either side
    // shifts every later field of the item.
    stream.Pad(2);
    for (auto& value : vertex.values)
        stream.Value(value);
    stream.Value(vertex.selected);
    stream.Value(vertex.moved);
    stream.Value(vertex.stepFlag);
    stream.Value(vertex.dragging);
    stream.Value(vertex.active);
    stream.Pad(3);
}

// unsavedWord sits between texturePlane and friction. The order of these calls is the block's
// layout for both Copy and Paste, so reordering them changes the format on both sides.
template <class Stream, class Face> void block_FaceFields(Stream& stream, Face& face)
{
    auto& p = face.props;
    stream.Value(p.texture);
    stream.Value(p.flags);
    stream.Value(p.rotation);
    stream.Value(p.scaleX);
    stream.Value(p.scaleY);
    stream.Value(p.offsetX);
    stream.Value(p.offsetY);
    stream.Value(p.flipX);
    stream.Value(p.flipY);
    stream.Value(p.light);
    stream.Value(p.ambientColor);
    stream.Value(p.texturePlane);
    stream.Value(face.unsavedWord);
    stream.Value(p.friction);
    stream.Value(p.surfaceValue);
    stream.Value(p.action);
    stream.Value(p.activation);
    stream.Value(p.activatedBy);
    for (auto& argument : p.args)
        stream.Value(argument);
    stream.Value(p.shaderEffects);
    stream.Value(p.fogColor);
    stream.Value(p.fogStart);
    stream.Value(p.fogEnd);
}

bool block_ReadFace(FixedTextReader& stream, ClipboardFace& face, std::string& reason)
{
    MapReader& in = stream.in;
    uint32_t n = 0;
    // The vertex count comes first so that the item's whole length can be checked before any
    // vertex or face field is read.
    if (!in.U32(n)) {
        reason = "a face item is cut short";
        return false;
    }
    if (n < MAP_MIN_FACE_VERTICES || n > MAP_MAX_FACE_VERTICES) {
        reason = "a face has " + std::to_string(n) + " vertices, not 3 to 128";
        return false;
    }
    // CLIPBOARD_FaceSize includes the 4-byte count already read, hence the minus 4. For a triangle
    // that is 293 + 3 * 32 - 4 = 385 more bytes.
    if (in.Remaining() < CLIPBOARD_FaceSize(n) - 4) {
        reason = "a face item is cut short";
        return false;
    }
    face.vertices.assign(n, EditorVertex{});
    for (EditorVertex& vertex : face.vertices) {
        block_VertexFields(stream, vertex);
        // Texture and lightmap coordinates are derived again; one that is
        // no number at all starts from the default instead.
        for (float& value : vertex.values)
            if (!std::isfinite(value))
                value = 1.0f;
    }
    face.props = FaceProperties{};
    block_FaceFields(stream, face);
    return true;
}

// The snapshot that a type's copy makes of a thing, in a buffer well past
// the size the type gives for it; answers how many bytes the copy wrote.
size_t block_Snapshot(const EditorObjectType* type, CObject* thing, uint32_t size, std::vector<uint8_t>& snapshot)
{
    // The buffer is 4096 bytes longer than the size the type reports, so a copy that writes more
    // than it said still lands inside it, and the returned length shows by how much.
    snapshot.assign(size_t(size) + 4096, 0);
    uint8_t* cursor = snapshot.data();
    // CopyData moves the cursor past what it writes; the distance from the buffer's start is the
    // length returned.
    type->CopyData(thing, cursor);
    return size_t(cursor - snapshot.data());
}

} // namespace

void CLIPBOARD_PutHeader(FixedTextWriter& block, uint8_t mode, uint32_t count)
{
    block.out.U8(mode);
    // The count is written as given; MAP_CopySelection passes 0 here and patches the real count in
    // at offset 1 once every item is written.
    block.out.U32(count);
}

void CLIPBOARD_PutFace(FixedTextWriter& block, const EditorFace& face)
{
    // A slot with no vertex record is written as a zeroed vertex, so the count written here still
    // matches the vertex records that follow.
    block.out.U32(uint32_t(face.vertices.size()));
    for (uint32_t slot : face.vertices) {
        EditorVertex vertex{};
        if (const EditorVertex* record = MAP_GetVertex(slot))
            vertex = *record;
        block_VertexFields(block, vertex);
    }
    block_FaceFields(block, face);
}

void CLIPBOARD_PutThing(FixedTextWriter& block, CMapObject* thing)
{
    const EditorObjectType* type = thing->type;
    const uint32_t size = type->GetCopySize(thing);
    // The reader takes the name back into a 32-byte array and looks the type up by it.
    block.Value(type->name);
    // The snapshot fills its size; what the type's save leaves is zero.
    std::vector<uint8_t> snapshot;
    block_Snapshot(type, thing, size, snapshot);
    // Exactly size bytes are written, whatever the copy wrote, because the reader skips exactly
    // the snapshot size that CLIPBOARD_SnapshotSize measures for the type.
    block.out.Bytes(snapshot.data(), size);
}

bool CLIPBOARD_ReadHeader(const uint8_t* bytes, size_t size, uint8_t& mode, uint32_t& count)
{
    if (!bytes || size < CLIPBOARD_HEADER_SIZE)
        return false;
    mode = bytes[0];
    // memcpy reads the u32 at the unaligned offset 1 without a cast.
    memcpy(&count, bytes + 1, 4);
    return true;
}

const char* CLIPBOARD_ItemNoun(uint8_t mode)
{
    // Every mode other than groups and things is named a face.
    return mode == EDITMODE_GROUPS ? "group" : mode == EDITMODE_THINGS ? "thing" : "face";
}

std::string CLIPBOARD_Items(uint8_t mode, size_t count)
{
    // For example, a count of 1 gives "1 face", and 0 or 2 give "0 faces" or "2 faces".
    return std::to_string(count) + " " + CLIPBOARD_ItemNoun(mode) + (count == 1 ? "" : "s");
}

uint32_t CLIPBOARD_SnapshotSize(EditorObjectType* type)
{
    // A type can be pasted only with all four hooks and as a kind of map object; a missing one
    // gives 0 before any probe is made.
    if (!type || !type->Create || !type->GetCopySize || !type->CopyData || !type->PasteData ||
        !OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT)))
        return 0;
    // The editor's one camera is measured itself: asked for another, its type
    // hands it back (and says so). A paste then makes no second camera.
    CObject* probe = PLAYER_GetEditorCamera();
    // made is false only for the editor camera's type while a camera exists; that camera is
    // measured itself and is not destroyed afterwards.
    const bool made = !OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_EDITORCAMERA)) || !probe;
    if (made) {
        std::vector<CObject*> existing;
        for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
            existing.push_back(OBJECT_GetObject(i));
        // The objects listed before this create tell a fresh probe apart from one the type handed
        // back.
        probe = OBJECT_CreateObject(type);
        if (!probe)
            return 0;
        // Any other type that hands out an object that was already there
        // makes no new things.
        if (std::find(existing.begin(), existing.end(), probe) != existing.end())
            return 0;
    }
    uint32_t size = type->GetCopySize(probe);
    // The snapshot must fit the size the type gives for it.
    std::vector<uint8_t> scratch;
    // A copy that writes past the size it gave makes the type unpastable (0), since the reader
    // steps over exactly that many bytes for each item.
    if (block_Snapshot(type, probe, size, scratch) > size)
        size = 0;
    // Only a probe made here is destroyed; the editor camera stays.
    if (made)
        OBJECT_Destroy(probe);
    return size;
}

bool CLIPBOARD_ReadBlock(const uint8_t* bytes, size_t size, ClipboardBlock& block, std::string& reason)
{
    // The block is reset so that items from an earlier read do not survive into a failed one.
    block = ClipboardBlock{};
    if (!CLIPBOARD_ReadHeader(bytes, size, block.mode, block.count)) {
        reason = "the block is shorter than its header";
        return false;
    }
    MapReader in(bytes, size);
    in.Skip(CLIPBOARD_HEADER_SIZE);
    FixedTextReader stream{in};
    // Each type is probed once per block, because every probe creates and destroys an object;
    // later items of that type reuse the cached size.
    std::map<EditorObjectType*, uint32_t> sizes;
    for (uint32_t item = 0; item < block.count; ++item) {
        switch (block.mode) {
        case EDITMODE_FACES:
            if (!block_ReadFace(stream, block.faces.emplace_back(), reason))
                return false;
            break;
        case EDITMODE_GROUPS: {
            uint32_t m = 0;
            if (!in.U32(m)) {
                reason = "a group item is cut short";
                return false;
            }
            if (m > MAP_MAX_GROUP_FACES) {
                reason = "a group holds " + std::to_string(m) + " faces, more than 128";
                return false;
            }
            std::vector<ClipboardFace>& faces = block.groups.emplace_back();
            for (uint32_t f = 0; f < m; ++f)
                if (!block_ReadFace(stream, faces.emplace_back(), reason))
                    return false;
            break;
        }
        case EDITMODE_THINGS: {
            char name[CLIPBOARD_TYPE_NAME_SIZE];
            stream.Value(name);
            // The name read reports no failure of its own, so the reader's failed state is checked
            // afterwards.
            if (in.Failed()) {
                reason = "a thing item is cut short";
                return false;
            }
            EditorObjectType* type = OBJECTTYPE_FindType(name);
            if (!type) {
                reason = std::string("the object type \"") + name + "\" is unknown";
                return false;
            }
            auto known = sizes.find(type);
            if (known == sizes.end())
                known = sizes.emplace(type, CLIPBOARD_SnapshotSize(type)).first;
            // A cached 0 marks the type as unpastable, so every item of it fails here without a
            // second probe.
            if (known->second == 0) {
                reason = std::string("things of the type \"") + name + "\" cannot be pasted";
                return false;
            }
            // The offset is taken before the skip; the paste later loads the snapshot from the
            // block's bytes at this offset.
            const size_t offset = in.Position();
            if (!in.Skip(known->second)) {
                reason = "a thing item is cut short";
                return false;
            }
            block.things.push_back({type, offset, known->second});
            break;
        }
        // The mode byte is not faces, groups or things, so the block has no item form to read.
        default:
            reason = "its edit mode " + std::to_string(block.mode) + " has no items to paste";
            return false;
        }
    }
    return true;
}

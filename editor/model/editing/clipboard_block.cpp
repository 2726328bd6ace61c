#include "editor/model/editing/clipboard_block.h"

#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/object_type.h"

#include <cmath>
#include <cstring>
#include <map>

namespace {

template <class T> void block_Put(std::vector<uint8_t>& block, const T& value)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    block.insert(block.end(), bytes, bytes + sizeof(T));
}

void block_PutBytes(std::vector<uint8_t>& block, const void* data, size_t count)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    block.insert(block.end(), bytes, bytes + count);
}

// Reads fields off a block without ever passing its end.
class BlockReader {
public:
    BlockReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    bool Has(size_t count) const { return count <= m_size - m_at; }
    size_t At() const { return m_at; }
    void Skip(size_t count) { m_at += count; }
    template <class T> void Get(T& value)
    {
        memcpy(&value, m_bytes + m_at, sizeof(T));
        m_at += sizeof(T);
    }
    void GetText(char (&text)[32])
    {
        memcpy(text, m_bytes + m_at, 32);
        text[31] = 0;
        m_at += 32;
    }

private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_at = 0;
};

bool block_ReadFace(BlockReader& in, ClipboardFace& face, std::string& reason)
{
    uint32_t n = 0;
    if (!in.Has(4)) {
        reason = "a face item is cut short";
        return false;
    }
    in.Get(n);
    if (n < MAP_MIN_FACE_VERTICES || n > MAP_MAX_FACE_VERTICES) {
        reason = "a face has " + std::to_string(n) + " vertices, not 3 to 128";
        return false;
    }
    if (!in.Has(CLIPBOARD_FaceSize(n) - 4)) {
        reason = "a face item is cut short";
        return false;
    }
    face.vertices.resize(n);
    for (EditorVertex& vertex : face.vertices) {
        vertex = EditorVertex{};
        in.Get(vertex.x);
        in.Get(vertex.y);
        in.Get(vertex.z);
        in.Skip(2);
        for (float& value : vertex.values)
            in.Get(value);
        in.Get(vertex.selected);
        in.Get(vertex.moved);
        in.Get(vertex.stepFlag);
        in.Get(vertex.dragging);
        in.Get(vertex.active);
        in.Skip(3);
        // Texture and lightmap coordinates are derived again; one that is
        // no number at all starts from the default instead.
        for (float& value : vertex.values)
            if (!std::isfinite(value))
                value = 1.0f;
    }
    FaceProperties& p = face.props;
    p = FaceProperties{};
    in.GetText(p.texture);
    in.Get(p.flags);
    in.Get(p.rotation);
    in.Get(p.scaleX);
    in.Get(p.scaleY);
    in.Get(p.offsetX);
    in.Get(p.offsetY);
    in.Get(p.flipX);
    in.Get(p.flipY);
    in.Get(p.light);
    in.Get(p.ambientColor);
    in.Get(p.texturePlane);
    in.Get(face.unsavedWord);
    in.Get(p.friction);
    in.Get(p.surfaceValue);
    in.GetText(p.action);
    in.Get(p.activation);
    in.Get(p.activatedBy);
    for (char(&argument)[32] : p.args)
        in.GetText(argument);
    in.Get(p.shaderEffects);
    in.Get(p.fogColor);
    in.Get(p.fogStart);
    in.Get(p.fogEnd);
    return true;
}

} // namespace

void CLIPBOARD_PutFace(std::vector<uint8_t>& block, const EditorFace& face)
{
    const std::vector<uint32_t>& slots = face.vertices;
    block_Put(block, uint32_t(slots.size()));
    for (uint32_t slot : slots) {
        EditorVertex vertex{};
        if (const EditorVertex* record = MAP_GetVertex(slot))
            vertex = *record;
        block_Put(block, vertex.x);
        block_Put(block, vertex.y);
        block_Put(block, vertex.z);
        block_Put(block, uint16_t(0));
        for (float value : vertex.values)
            block_Put(block, value);
        for (uint8_t flag : {vertex.selected, vertex.moved, vertex.stepFlag, vertex.dragging, vertex.active})
            block_Put(block, flag);
        block.insert(block.end(), 3, 0);
    }
    const FaceProperties& p = face.props;
    block_PutBytes(block, p.texture, 32);
    block_Put(block, p.flags);
    for (float value : {p.rotation, p.scaleX, p.scaleY, p.offsetX, p.offsetY})
        block_Put(block, value);
    block_Put(block, p.flipX);
    block_Put(block, p.flipY);
    block_Put(block, p.light);
    block_Put(block, p.ambientColor);
    block_Put(block, p.texturePlane);
    block_Put(block, face.unsavedWord);
    block_Put(block, p.friction);
    block_Put(block, p.surfaceValue);
    block_PutBytes(block, p.action, 32);
    block_Put(block, p.activation);
    block_Put(block, p.activatedBy);
    block_PutBytes(block, p.args, sizeof(p.args));
    block_Put(block, p.shaderEffects);
    block_Put(block, p.fogColor);
    block_Put(block, p.fogStart);
    block_Put(block, p.fogEnd);
}

bool CLIPBOARD_ReadHeader(const uint8_t* bytes, size_t size, uint8_t& mode, uint32_t& count)
{
    if (!bytes || size < CLIPBOARD_HEADER_SIZE)
        return false;
    mode = bytes[0];
    memcpy(&count, bytes + 1, 4);
    return true;
}

uint32_t CLIPBOARD_SnapshotSize(EditorObjectType* type)
{
    if (!type || !type->Create || !type->GetCopySize || !type->CopyData || !type->PasteData ||
        !OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT)))
        return 0;
    // The editor has one camera: a second is never made.
    if (OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_EDITORCAMERA)) && PLAYER_GetEditorCamera())
        return 0;
    std::vector<CObject*> existing;
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
        existing.push_back(OBJECT_GetObject(i));
    CObject* probe = OBJECT_CreateObject(type);
    if (!probe)
        return 0;
    // A type that hands out an object that was already there (the editor's
    // one camera) makes no new things.
    for (CObject* object : existing)
        if (object == probe)
            return 0;
    uint32_t size = type->GetCopySize(probe);
    // The snapshot must fit the size the type gives for it.
    std::vector<uint8_t> scratch(size_t(size) + 4096, 0);
    uint8_t* cursor = scratch.data();
    type->CopyData(probe, cursor);
    if (size_t(cursor - scratch.data()) > size)
        size = 0;
    OBJECT_Destroy(probe);
    return size;
}

bool CLIPBOARD_ReadBlock(const uint8_t* bytes, size_t size, ClipboardBlock& block, std::string& reason)
{
    block = ClipboardBlock{};
    if (!CLIPBOARD_ReadHeader(bytes, size, block.mode, block.count)) {
        reason = "the block is shorter than its header";
        return false;
    }
    BlockReader in(bytes, size);
    in.Skip(CLIPBOARD_HEADER_SIZE);
    std::map<EditorObjectType*, uint32_t> sizes;
    for (uint32_t item = 0; item < block.count; ++item) {
        switch (block.mode) {
        case EDITMODE_FACES:
            if (!block_ReadFace(in, block.faces.emplace_back(), reason))
                return false;
            break;
        case EDITMODE_GROUPS: {
            uint32_t m = 0;
            if (!in.Has(4)) {
                reason = "a group item is cut short";
                return false;
            }
            in.Get(m);
            if (m > MAP_MAX_GROUP_FACES) {
                reason = "a group holds " + std::to_string(m) + " faces, more than 128";
                return false;
            }
            std::vector<ClipboardFace>& faces = block.groups.emplace_back();
            for (uint32_t f = 0; f < m; ++f)
                if (!block_ReadFace(in, faces.emplace_back(), reason))
                    return false;
            break;
        }
        case EDITMODE_THINGS: {
            if (!in.Has(CLIPBOARD_TYPE_NAME_SIZE)) {
                reason = "a thing item is cut short";
                return false;
            }
            char name[32];
            in.GetText(name);
            EditorObjectType* type = OBJECTTYPE_FindType(name);
            if (!type) {
                reason = std::string("the object type \"") + name + "\" is unknown";
                return false;
            }
            auto known = sizes.find(type);
            if (known == sizes.end())
                known = sizes.emplace(type, CLIPBOARD_SnapshotSize(type)).first;
            if (known->second == 0) {
                reason = std::string("things of the type \"") + name + "\" cannot be pasted";
                return false;
            }
            if (!in.Has(known->second)) {
                reason = "a thing item is cut short";
                return false;
            }
            block.things.push_back({type, in.At(), known->second});
            in.Skip(known->second);
            break;
        }
        default:
            reason = "its edit mode " + std::to_string(block.mode) + " has no items to paste";
            return false;
        }
    }
    return true;
}

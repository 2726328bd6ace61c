/*
 * Reads and writes the binary map format. A file holds a magic word and a version word, the map
 * info, five counts, then the vertex, face, zone, group and thing blocks, then the script, an
 * octree block and a lightmap. MAPFILE_Parse walks these blocks in file order through a MapReader.
 * It checks each count against the bytes left and each index against the block it refers to, and
 * it clears the data on any failure. MAPFILE_Encode runs matching checks on the in-memory data
 * before anything is written, so data that fails them yields no bytes. The disk functions read a
 * whole file into memory, or write through a temporary file that is renamed over the target.
 */
#include "editor/model/map_file.h"

#include "core/disk_file.h"
#include "core/text.h"
#include "editor/model/map_stream.h"
#include "editor/model/octree_node.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

// Smallest stored size of each record, used to refuse counts that the
// remaining bytes cannot hold before anything is allocated for them.
constexpr size_t mapfile_VERTEX_SIZE = 22;
// A face stores a u32 vertex count and at least three u32 indices before its properties, which
// gives the 4 + 3 * 4.
constexpr size_t mapfile_MIN_FACE_SIZE = 4 + 3 * 4 + 77;
// A zone's smallest record is an empty face list (its u32 count) plus its u16 type and u16 tag, 8
// bytes. A group's smallest record is the count alone, 4 bytes.
constexpr size_t mapfile_MIN_ZONE_SIZE = 8;
constexpr size_t mapfile_MIN_GROUP_SIZE = 4;
constexpr size_t mapfile_MIN_THING_SIZE = 6;

// memset zeroes MapInfo without running constructors, so MapInfo must stay a plain struct. The
// vectors are emptied, which keeps their capacity.
void MAPFILE_Clear(MapFileData& data)
{
    memset(&data.info, 0, sizeof(data.info));
    data.vertices.clear();
    data.faces.clear();
    data.zones.clear();
    data.groups.clear();
    data.things.clear();
    data.script.clear();
    data.octree.clear();
    data.lightmap.clear();
}

// ---------------------------------------------------------------------------
// Records, in the order of the file.

static void mapfile_WriteInfo(MapWriter& out, const MapInfo& info)
{
    // The fields carry no tags, so this order must match mapfile_ReadInfo field for field. A
    // swapped pair would shift every field that follows.
    out.Text(info.name);
    out.Text(info.storyboard);
    out.Text(info.skybox);
    out.Text(info.nextMap);
    out.U16(info.parTime);
    out.U32(info.parScore);
    out.U16(info.quickPlayOrder);
    out.Text(info.author);
    out.Text(info.description);
    out.Text(info.music);
    out.Text(info.bossMusic);
    out.Text(info.ambientSound);
    out.F32(info.ambientVolume);
    out.U8(info.fogEnabled);
    out.U32(info.fogColor);
    out.F32(info.fogStart);
    out.F32(info.fogEnd);
    out.U32(info.flags);
}

static bool mapfile_ReadInfo(MapReader& in, MapInfo& info)
{
    in.Text(info.name);
    in.Text(info.storyboard);
    in.Text(info.skybox);
    in.Text(info.nextMap);
    in.U16(info.parTime);
    in.U32(info.parScore);
    in.U16(info.quickPlayOrder);
    in.Text(info.author);
    in.Text(info.description);
    in.Text(info.music);
    in.Text(info.bossMusic);
    in.Text(info.ambientSound);
    in.F32(info.ambientVolume);
    in.U8(info.fogEnabled);
    in.U32(info.fogColor);
    in.F32(info.fogStart);
    in.F32(info.fogEnd);
    return in.U32(info.flags);
}

static void mapfile_WriteFaceProperties(MapWriter& out, const FaceProperties& p)
{
    out.U32(p.flags);
    out.Text(p.texture);
    out.F32(p.rotation);
    out.F32(p.scaleX);
    out.F32(p.scaleY);
    out.F32(p.offsetX);
    out.F32(p.offsetY);
    out.U8(p.flipX);
    out.U8(p.flipY);
    out.U8(p.texturePlane);
    out.U8(p.light);
    out.U32(p.ambientColor);
    out.F32(p.friction);
    out.F32(p.surfaceValue);
    out.Text(p.action);
    out.U32(p.activation);
    out.U8(p.activatedBy);
    out.U16(p.tag);
    // args is written as a run of texts with no count in front, so the reader's loop over the same
    // array decides how many are read back.
    for (const char* arg : p.args)
        out.Text(arg);
    out.U32(p.shaderEffects);
    out.U32(p.fogColor);
    out.F32(p.fogStart);
    out.F32(p.fogEnd);
}

static bool mapfile_ReadFaceProperties(MapReader& in, FaceProperties& p)
{
    in.U32(p.flags);
    in.Text(p.texture);
    in.F32(p.rotation);
    in.F32(p.scaleX);
    in.F32(p.scaleY);
    in.F32(p.offsetX);
    in.F32(p.offsetY);
    in.U8(p.flipX);
    in.U8(p.flipY);
    in.U8(p.texturePlane);
    in.U8(p.light);
    in.U32(p.ambientColor);
    in.F32(p.friction);
    in.F32(p.surfaceValue);
    in.Text(p.action);
    in.U32(p.activation);
    in.U8(p.activatedBy);
    in.U16(p.tag);
    for (char* arg : p.args)
        in.Text(arg, 32);
    in.U32(p.shaderEffects);
    in.U32(p.fogColor);
    in.F32(p.fogStart);
    return in.F32(p.fogEnd);
}

// A u32 count and that many u32 indices, each below limit.
static bool mapfile_ReadIndices(MapReader& in, std::vector<uint32_t>& indices, uint64_t limit, const char* what,
                                size_t element)
{
    // Dividing Remaining() by 4 refuses a count before resize allocates for it. With 40 bytes
    // left, a count of 10 is read and a count of 11 fails. limit is 64-bit, so a group can pass
    // 2^32 and accept every u32 index. element only labels the message.
    uint32_t count;
    if (!in.U32(count))
        return false;
    if (count > in.Remaining() / 4) {
        in.Fail("%s %zu lists %u faces, more than the rest of the file holds", what, element, count);
        return false;
    }
    indices.resize(count);
    for (uint32_t& index : indices) {
        if (!in.U32(index))
            return false;
        if (index >= limit) {
            in.Fail("%s %zu refers to %u of %u", what, element, index, unsigned(limit));
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Octree block: present byte, root box, nodes depth first.

static bool mapfile_ReadOctreeNode(MapReader& in, uint32_t faceCount, OctreeNode* node, const int32_t box[6], int depth)
{
    // The node's face list comes first, then its child flag, then its eight children, in order 0
    // to 7. A child flag above 1 fails. A split is also refused at OCTREE_MAX_DEPTH or on a box
    // that OCTREE_CanSplit rejects, so the recursion depth is bounded by the code and not by the
    // file.
    std::vector<uint32_t> faces;
    if (!mapfile_ReadIndices(in, faces, faceCount, "octree face", 0))
        return false;
    uint8_t hasChildren;
    if (!in.U8(hasChildren))
        return false;
    if (hasChildren > 1) {
        in.Fail("an octree node's child flag is %u", hasChildren);
        return false;
    }
    if (hasChildren && (depth >= OCTREE_MAX_DEPTH || !OCTREE_CanSplit(box))) {
        in.Fail("an octree node at depth %d is split although its box cannot be halved", depth);
        return false;
    }
    // When node is null the subtree is only checked and consumed. Both the parser and the encoder
    // call it that way.
    if (node) {
        OCTREE_SetNodeBox(*node, box);
        node->faces = std::move(faces);
        node->renderValues[0] = node->renderValues[1] = 0;
        // The children are sized before the loop takes addresses into the vector, so no later
        // resize moves them while the recursion is filling them.
        if (hasChildren)
            node->children.resize(8);
    }
    for (int i = 0; hasChildren && i < 8; ++i) {
        int32_t childBox[6];
        OCTREE_ChildBox(box, i, childBox);
        if (!mapfile_ReadOctreeNode(in, faceCount, node ? &node->children[size_t(i)] : nullptr, childBox, depth + 1))
            return false;
    }
    return true;
}

// present, if given, reports the flag byte. A zero flag is a complete, empty block of one byte,
// and nothing more is read.
bool MAPFILE_ReadOctree(MapReader& in, uint32_t faceCount, OctreeNode* root, bool* present)
{
    uint8_t flag;
    if (!in.U8(flag))
        return false;
    if (present)
        *present = flag != 0;
    if (flag == 0)
        return true;
    int32_t box[6];
    for (int32_t& value : box)
        in.I32(value);
    return mapfile_ReadOctreeNode(in, faceCount, root, box, 0);
}

// ---------------------------------------------------------------------------
// Parse.

static void mapfile_FormatMessage(char (&message)[MAPFILE_MESSAGE_SIZE], const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The message is formatted into the caller's fixed array, whose size is part of the reference
// type, so sizeof gives MAPFILE_MESSAGE_SIZE.
static void mapfile_FormatMessage(char (&message)[MAPFILE_MESSAGE_SIZE], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TEXT_FormatV(message, sizeof(message), format, args);
    va_end(args);
}

// The blocks are read in file order, and a failure in any block ends the parse. Reads inside a
// block are often left unchecked, and in.Failed() is tested afterwards.
static bool mapfile_ParseBody(MapReader& in, MapFileData& data)
{
    if (!mapfile_ReadInfo(in, data.info))
        return false;

    // The counts are read in the order vertices, faces, zones, groups, things. checkCount indexes
    // minSizes and names in that same order.
    uint32_t counts[5];
    for (uint32_t& count : counts)
        in.U32(count);
    if (in.Failed())
        return false;
    // The five blocks follow in this order; each count is checked against
    // the bytes left when its block starts.
    const size_t minSizes[5] = {mapfile_VERTEX_SIZE, mapfile_MIN_FACE_SIZE, mapfile_MIN_ZONE_SIZE,
                                mapfile_MIN_GROUP_SIZE, mapfile_MIN_THING_SIZE};
    const char* names[5] = {"vertices", "faces", "zones", "groups", "things"};
    auto checkCount = [&](int block) {
        if (counts[block] > in.Remaining() / minSizes[block]) {
            in.Fail("a count of %u %s is more than the rest of the file holds", counts[block], names[block]);
            return false;
        }
        return true;
    };

    if (!checkCount(0))
        return false;
    // Every vertex read is left unchecked. The in.Failed() test after the loop catches a vertex
    // block that was cut short.
    data.vertices.resize(counts[0]);
    for (MapFileVertex& v : data.vertices) {
        in.I16(v.x);
        in.I16(v.y);
        in.I16(v.z);
        for (float& value : v.values)
            in.F32(value);
    }
    if (in.Failed() || !checkCount(1))
        return false;

    data.faces.resize(counts[1]);
    for (size_t i = 0; i < data.faces.size(); ++i) {
        MapFileFace& face = data.faces[i];
        uint32_t count;
        if (!in.U32(count))
            return false;
        // The vertex count is bounded before the resize, so one face never allocates more than
        // MAP_MAX_FACE_VERTICES indices. Each index must be below the vertex count read earlier.
        if (count < MAP_MIN_FACE_VERTICES || count > MAP_MAX_FACE_VERTICES) {
            in.Fail("face %zu has %u vertices, a face has 3 to 128", i, count);
            return false;
        }
        face.vertices.resize(count);
        for (uint32_t& index : face.vertices) {
            if (!in.U32(index))
                return false;
            if (index >= counts[0]) {
                in.Fail("face %zu refers to vertex %u of %u", i, index, counts[0]);
                return false;
            }
        }
        if (!mapfile_ReadFaceProperties(in, face.props))
            return false;
    }
    // Each checkCount runs only once the block before it has been read, so it measures the bytes
    // actually left for its own block.
    if (!checkCount(2))
        return false;

    data.zones.resize(counts[2]);
    for (size_t i = 0; i < data.zones.size(); ++i) {
        MapFileZone& zone = data.zones[i];
        // Zone face indices must be below the face count. In the message, element is the zone's
        // position.
        if (!mapfile_ReadIndices(in, zone.faces, counts[1], "zone", i))
            return false;
        in.U16(zone.type);
        if (!in.U16(zone.tag))
            return false;
    }
    if (!checkCount(3))
        return false;

    // Group indices beyond the faces are dropped by the model, as they always
    // were; only the count is bounded here.
    data.groups.resize(counts[3]);
    for (size_t i = 0; i < data.groups.size(); ++i) {
        MapFileGroup& group = data.groups[i];
        // A limit of 2^32 lets every u32 face index through, so only the group's size is checked
        // here.
        if (!mapfile_ReadIndices(in, group.faces, uint64_t(UINT32_MAX) + 1, "group", i))
            return false;
        if (group.faces.size() > MAP_MAX_GROUP_FACES) {
            in.Fail("group %zu holds %zu faces, a group holds at most 128", i, group.faces.size());
            return false;
        }
    }
    if (!checkCount(4))
        return false;

    data.things.resize(counts[4]);
    for (size_t i = 0; i < data.things.size(); ++i) {
        MapFileThing& thing = data.things[i];
        if (!in.Text(thing.type))
            return false;
        uint32_t length;
        if (!in.U32(length))
            return false;
        // The length is checked against the bytes left before anything is copied, so the memcpy
        // and Skip stay inside the buffer.
        if (length > in.Remaining()) {
            in.Fail("thing %zu (%s) claims %u bytes, more than the file holds", i, thing.type, length);
            return false;
        }
        const uint8_t* body = in.Here();
        // The record keeps its u32 length in front, low byte first, so Encode can check it and
        // write it back as one block. A length of 10 gives a 14-byte record that starts 0A 00 00
        // 00.
        thing.record.resize(size_t(length) + 4);
        for (int b = 0; b < 4; ++b)
            thing.record[size_t(b)] = uint8_t(length >> (8 * b));
        if (length)
            memcpy(thing.record.data() + 4, body, length);
        in.Skip(length);
    }

    uint32_t scriptLength;
    if (!in.U32(scriptLength))
        return false;
    // The script length is bounded by MAPFILE_MAX_SCRIPT before the resize. Bytes() then fails if
    // the file holds fewer bytes than claimed.
    if (scriptLength > MAPFILE_MAX_SCRIPT) {
        in.Fail("the map script claims %u bytes, a map holds at most 262143", scriptLength);
        return false;
    }
    data.script.resize(scriptLength);
    if (!in.Bytes(data.script.data(), scriptLength))
        return false;

    // The octree is checked in place without building a tree. Its bytes, from the flag byte to the
    // end of the last node, are then kept as they stand, so Encode can write them back unchanged.
    const size_t octreeStart = in.Position();
    const uint8_t* octreeBytes = in.Here();
    if (!MAPFILE_ReadOctree(in, counts[1], nullptr, nullptr))
        return false;
    data.octree.assign(octreeBytes, octreeBytes + (in.Position() - octreeStart));

    int32_t lightmapSize;
    if (!in.I32(lightmapSize))
        return false;
    // A lightmap size of zero or less leaves the lightmap empty and reads nothing more.
    if (lightmapSize > 0) {
        if (size_t(lightmapSize) > in.Remaining()) {
            in.Fail("the lightmap claims %d bytes, more than the file holds", lightmapSize);
            return false;
        }
        data.lightmap.assign(in.Here(), in.Here() + lightmapSize);
        in.Skip(size_t(lightmapSize));
    }
    // Bytes left after the lightmap do not fail the parse; only a failed read does.
    return !in.Failed();
}

// data is cleared on entry and again on damage, so a caller never keeps part of a map. On any
// result other than Ok, message holds the text to show.
MapFileResult MAPFILE_Parse(const uint8_t* bytes, size_t size, MapFileData& data, const char* caller, const char* name,
                            char (&message)[MAPFILE_MESSAGE_SIZE])
{
    MAPFILE_Clear(data);
    message[0] = 0;
    MapReader in(bytes, size);
    uint32_t magic = 0, version = 0;
    in.U32(magic);
    in.U32(version);
    // This test is skipped when the header itself is cut short, and the file is then reported as
    // damaged. A mismatch with a version not above MAPFILE_VERSION is reported as older, even when
    // only the magic differs.
    if (!in.Failed() && (magic != MAPFILE_MAGIC || version != MAPFILE_VERSION)) {
        if (version <= MAPFILE_VERSION) {
            mapfile_FormatMessage(message, "%s: Map %s is of an older format. Convert to new format before using.",
                                  caller, name);
            return MapFileResult::Older;
        }
        mapfile_FormatMessage(message, "%s: Map %s is of a newer format. The editor must be updated to load this map.",
                              caller, name);
        return MapFileResult::Newer;
    }
    if (in.Failed() || !mapfile_ParseBody(in, data)) {
        mapfile_FormatMessage(message, "%s: Map %s is damaged (%s, at byte %zu) and was not loaded!", caller, name,
                              in.Reason(), in.Position());
        MAPFILE_Clear(data);
        return MapFileResult::Damaged;
    }
    return MapFileResult::Ok;
}

// ---------------------------------------------------------------------------
// Encode.

static bool mapfile_Refuse(char (&message)[MAPFILE_MESSAGE_SIZE], const char* caller, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Always returns false, so callers can return its result directly. The reason is formatted into a
// 512-byte buffer and then wrapped with the caller's name.
static bool mapfile_Refuse(char (&message)[MAPFILE_MESSAGE_SIZE], const char* caller, const char* format, ...)
{
    char reason[512];
    va_list args;
    va_start(args, format);
    TEXT_FormatV(reason, sizeof(reason), format, args);
    va_end(args);
    mapfile_FormatMessage(message, "%s: The map was not saved: %s!", caller, reason);
    return false;
}

// Refuses at the first index that is not below limit and names the offending element.
static bool mapfile_CheckIndices(const std::vector<uint32_t>& indices, size_t limit, const char* what, size_t element,
                                 const char* caller, char (&message)[MAPFILE_MESSAGE_SIZE])
{
    for (uint32_t index : indices)
        if (index >= limit)
            return mapfile_Refuse(message, caller, "%s %zu refers to %u of %zu", what, element, index, limit);
    return true;
}

// bytes is cleared first, and every check runs before the writer starts, so a refusal leaves bytes
// empty.
bool MAPFILE_Encode(const MapFileData& data, std::vector<uint8_t>& bytes, const char* caller,
                    char (&message)[MAPFILE_MESSAGE_SIZE])
{
    message[0] = 0;
    bytes.clear();
    if (data.script.size() > MAPFILE_MAX_SCRIPT)
        return mapfile_Refuse(message, caller, "the map script is %zu bytes long, a map holds at most 262143",
                              data.script.size());
    // Lightmaps above INT32_MAX are refused because the parser reads the lightmap size back as an
    // i32.
    if (data.lightmap.size() > size_t(INT32_MAX))
        return mapfile_Refuse(message, caller, "the lightmap is too large");
    for (size_t i = 0; i < data.faces.size(); ++i) {
        const size_t count = data.faces[i].vertices.size();
        if (count < MAP_MIN_FACE_VERTICES || count > MAP_MAX_FACE_VERTICES)
            return mapfile_Refuse(message, caller, "face %zu has %zu vertices, a face has 3 to 128", i, count);
        if (!mapfile_CheckIndices(data.faces[i].vertices, data.vertices.size(), "face", i, caller, message))
            return false;
    }
    for (size_t i = 0; i < data.zones.size(); ++i)
        if (!mapfile_CheckIndices(data.zones[i].faces, data.faces.size(), "zone", i, caller, message))
            return false;
    // Group indices beyond the faces are passed on as held: every reader
    // drops them, and old maps that the converter carries over may hold them.
    for (size_t i = 0; i < data.groups.size(); ++i)
        if (data.groups[i].faces.size() > MAP_MAX_GROUP_FACES)
            return mapfile_Refuse(message, caller, "group %zu holds %zu faces, a group holds at most 128", i,
                                  data.groups[i].faces.size());
    for (size_t i = 0; i < data.things.size(); ++i) {
        const MapFileThing& thing = data.things[i];
        // memchr searches for the terminator only within the buffer, so an unterminated type name
        // is refused without reading past it.
        if (memchr(thing.type, 0, sizeof(thing.type)) == nullptr)
            return mapfile_Refuse(message, caller, "thing %zu has a type name of 32 or more bytes", i);
        MapReader record(thing.record.data(), thing.record.size());
        uint32_t length = 0;
        // The record's leading u32 must equal the number of bytes after it, which is the layout
        // the parser builds. A record shorter than 4 bytes fails the U32 read.
        if (!record.U32(length) || length != record.Remaining())
            return mapfile_Refuse(message, caller, "the record of thing %zu (%s) does not match its length", i, thing.type);
    }
    if (!data.octree.empty()) {
        MapReader octree(data.octree.data(), data.octree.size());
        // The stored octree is read again against the current face count and must be used up
        // exactly. A face index at or past the count, or any trailing byte, refuses the save.
        if (!MAPFILE_ReadOctree(octree, uint32_t(data.faces.size()), nullptr, nullptr) || octree.Remaining() != 0)
            return mapfile_Refuse(message, caller, "the octree is malformed");
    }

    // The write order mirrors mapfile_ParseBody exactly, because no block carries a tag or a
    // length of its own.
    MapWriter out;
    out.U32(MAPFILE_MAGIC);
    out.U32(MAPFILE_VERSION);
    mapfile_WriteInfo(out, data.info);
    out.U32(uint32_t(data.vertices.size()));
    out.U32(uint32_t(data.faces.size()));
    out.U32(uint32_t(data.zones.size()));
    out.U32(uint32_t(data.groups.size()));
    out.U32(uint32_t(data.things.size()));
    for (const MapFileVertex& v : data.vertices) {
        out.I16(v.x);
        out.I16(v.y);
        out.I16(v.z);
        for (float value : v.values)
            out.F32(value);
    }
    for (const MapFileFace& face : data.faces) {
        out.U32(uint32_t(face.vertices.size()));
        for (uint32_t index : face.vertices)
            out.U32(index);
        mapfile_WriteFaceProperties(out, face.props);
    }
    for (const MapFileZone& zone : data.zones) {
        out.U32(uint32_t(zone.faces.size()));
        for (uint32_t index : zone.faces)
            out.U32(index);
        out.U16(zone.type);
        out.U16(zone.tag);
    }
    for (const MapFileGroup& group : data.groups) {
        out.U32(uint32_t(group.faces.size()));
        for (uint32_t index : group.faces)
            out.U32(index);
    }
    for (const MapFileThing& thing : data.things) {
        out.Text(thing.type);
        out.Bytes(thing.record.data(), thing.record.size());
    }
    out.U32(uint32_t(data.script.size()));
    out.Bytes(data.script.data(), data.script.size());
    // An empty octree is written as the single zero flag byte, which MAPFILE_ReadOctree reads as
    // no tree.
    if (data.octree.empty())
        out.U8(0);
    else
        out.Bytes(data.octree.data(), data.octree.size());
    // This u32 is read back as an i32. The INT32_MAX check above keeps it from turning negative.
    out.U32(uint32_t(data.lightmap.size()));
    out.Bytes(data.lightmap.data(), data.lightmap.size());
    bytes = std::move(out.Data());
    return true;
}

// ---------------------------------------------------------------------------
// Disk files.

bool MAPFILE_WriteFile(const char* path, const std::vector<uint8_t>& bytes, const char* caller,
                       char (&message)[MAPFILE_MESSAGE_SIZE])
{
    // The map is written to path plus .tmp and renamed over path only after a full write and a
    // successful close. On any failure the temporary file is removed and the old file is left in
    // place. The 259-character bound applies to the temporary path, which is four characters
    // longer than path.
    message[0] = 0;
    const std::string temporary = std::string(path) + ".tmp";
    if (temporary.size() > 259) {
        mapfile_FormatMessage(message, "%s: Couldn't save map %s: the path is too long!", caller, path);
        return false;
    }
    if (bytes.size() > size_t(INT32_MAX)) {
        mapfile_FormatMessage(message, "%s: Couldn't save map %s: the map is too large!", caller, path);
        return false;
    }
    CDiskFile file;
    if (!file.Open(temporary.c_str(), "wb")) {
        mapfile_FormatMessage(message, "%s: Couldn't save map %s: %s!", caller, path, strerror(errno));
        return false;
    }
    const int32_t size = int32_t(bytes.size());
    // A map of size 0 skips the write and counts as written.
    bool written = size == 0 || file.Write(bytes.data(), size) == size;
    // errno is taken right after the write, before Close can change it. If the write failed, the
    // message names the write's own error.
    const int writeError = errno;
    written = file.Close() && written;
    if (!written || rename(temporary.c_str(), path) != 0) {
        const int error = written ? errno : writeError;
        remove(temporary.c_str());
        mapfile_FormatMessage(message, "%s: Couldn't save map %s: %s! The file on disk was not changed.", caller, path,
                              strerror(error ? error : EIO));
        return false;
    }
    return true;
}

// Nothing reaches the disk unless encoding succeeds first. Both steps write their failure into
// message.
bool MAPFILE_Save(const char* path, const MapFileData& data, const char* caller, char (&message)[MAPFILE_MESSAGE_SIZE])
{
    std::vector<uint8_t> bytes;
    return MAPFILE_Encode(data, bytes, caller, message) && MAPFILE_WriteFile(path, bytes, caller, message);
}

// An over-long path, a failed open and a negative size all give the same open message. On every
// failure bytes is left empty.
bool MAPFILE_ReadFile(const char* path, std::vector<uint8_t>& bytes, const char* caller,
                      char (&message)[MAPFILE_MESSAGE_SIZE])
{
    message[0] = 0;
    bytes.clear();
    CDiskFile file;
    if (strlen(path) > 259 || !file.Open(path, "rb") || file.GetSize() < 0) {
        mapfile_FormatMessage(message, "%s: Couldn't open map %s!", caller, path);
        return false;
    }
    bytes.resize(size_t(file.GetSize()));
    if (!bytes.empty() && file.Read(bytes.data(), int32_t(bytes.size())) != int32_t(bytes.size())) {
        mapfile_FormatMessage(message, "%s: Couldn't read map %s!", caller, path);
        bytes.clear();
        return false;
    }
    return true;
}

/*
 * Reads and writes map files. MAPFILE_Parse checks the leading magic and version words, then
 * mapfile_ParseBody reads, in order, the map information, five counts, the vertex, face, zone,
 * group and thing blocks, the script, the octree block and the lightmap. MAPFILE_Encode first
 * checks the data against the same rules the parser enforces and then writes the same order, so a
 * map it writes parses back. The field order of the information and of vertices lives in templates
 * shared by MapReader and MapWriter. Every count and length read is checked against the bytes left
 * before anything is allocated for it, and the disk helpers read or write whole files with
 * messages for the user.
 */
#include "mapfile/map_file.h"

#include "core/disk_file.h"
#include "core/text.h"
#include "mapfile/map_stream.h"
#include "mapfile/octree_node.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

using editor::OctreeNode;

// Smallest stored size of each record, used to refuse counts that the
// remaining bytes cannot hold before anything is allocated for them.
constexpr size_t mapfile_VERTEX_SIZE = 22;
// A face needs at least its count word, three vertex indices and 77 further bytes: 93 in all.
constexpr size_t mapfile_MIN_FACE_SIZE = 4 + 3 * 4 + 77;
// A zone with an empty face list is its count word plus the 16-bit type and tag, 8 bytes in all; a
// group is only its count word.
constexpr size_t mapfile_MIN_ZONE_SIZE = 8;
constexpr size_t mapfile_MIN_GROUP_SIZE = 4;
constexpr size_t mapfile_MIN_THING_SIZE = 6;

// Empties every part of the data. Parse calls it first, and again after damage, so a failed load
// never leaves a partly filled map.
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

// The fields of the map information in file order, for a MapWriter with
// const records and a MapReader with writable ones (a face's:
// MAPFILE_FaceFields).
template <class Stream, class Info> static void mapfile_InfoFields(Stream& stream, Info& info)
{
    // Reader and writer share this list, so adding a field here changes the read and written
    // layouts together.
    stream.Value(info.name);
    stream.Value(info.storyboard);
    stream.Value(info.skybox);
    stream.Value(info.nextMap);
    stream.Value(info.parTime);
    stream.Value(info.parScore);
    stream.Value(info.quickPlayOrder);
    stream.Value(info.author);
    stream.Value(info.description);
    stream.Value(info.music);
    stream.Value(info.bossMusic);
    stream.Value(info.ambientSound);
    stream.Value(info.ambientVolume);
    stream.Value(info.fogEnabled);
    stream.Value(info.fogColor);
    stream.Value(info.fogStart);
    stream.Value(info.fogEnd);
    stream.Value(info.flags);
}

template <class Stream, class Vertex> static void mapfile_VertexFields(Stream& stream, Vertex& v)
{
    stream.Value(v.x);
    stream.Value(v.y);
    stream.Value(v.z);
    for (auto& value : v.values)
        stream.Value(value);
}

// Reads a count and then that many indices, each of which must be below limit. what and element
// only name the list in the failure message.
bool MAPFILE_ReadIndices(MapReader& in, std::vector<uint32_t>& indices, uint64_t limit, const char* what,
                         size_t element)
{
    uint32_t count;
    if (!in.U32(count))
        return false;
    // Each index takes four bytes, so with 100 bytes left any count above 25 is refused before
    // resize can allocate for it.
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

bool MAPFILE_ReadScript(MapReader& in, std::vector<uint8_t>& script)
{
    uint32_t length;
    if (!in.U32(length))
        return false;
    // The length is bounded before the resize, so a damaged length cannot allocate more than
    // MAPFILE_MAX_SCRIPT bytes. Bytes then fails if the file is shorter than the length.
    if (length > MAPFILE_MAX_SCRIPT) {
        in.Fail("the map script claims %u bytes, a map holds at most 262143", length);
        return false;
    }
    script.resize(length);
    return in.Bytes(script.data(), length);
}

// ---------------------------------------------------------------------------
// Octree block: present byte, root box, nodes depth first.

static bool mapfile_ReadOctreeNode(MapReader& in, uint32_t faceCount, OctreeNode* node, const int32_t box[6], int depth)
{
    // Reads one node and then its children depth first. node is null when the block is only being
    // checked, as ParseBody and Encode do, and then nothing is kept.
    std::vector<uint32_t> faces;
    if (!MAPFILE_ReadIndices(in, faces, faceCount, "octree face", 0))
        return false;
    uint8_t hasChildren;
    if (!in.U8(hasChildren))
        return false;
    if (hasChildren > 1) {
        in.Fail("an octree node's child flag is %u", hasChildren);
        return false;
    }
    // A split is allowed only below OCTREE_MAX_DEPTH and only when the box can be halved, which
    // also bounds the recursion on damaged input.
    if (hasChildren && (depth >= OCTREE_MAX_DEPTH || !OCTREE_CanSplit(box))) {
        in.Fail("an octree node at depth %d is split although its box cannot be halved", depth);
        return false;
    }
    if (node) {
        OCTREE_SetNodeBox(*node, box);
        node->faces = std::move(faces);
        node->renderValues[0] = node->renderValues[1] = 0;
        if (hasChildren)
            node->children.resize(8);
    }
    // The eight children follow in index order, each with the box that OCTREE_ChildBox derives
    // from the parent's box.
    for (int i = 0; hasChildren && i < 8; ++i) {
        int32_t childBox[6];
        OCTREE_ChildBox(box, i, childBox);
        if (!mapfile_ReadOctreeNode(in, faceCount, node ? &node->children[size_t(i)] : nullptr, childBox, depth + 1))
            return false;
    }
    return true;
}

bool MAPFILE_ReadOctree(MapReader& in, uint32_t faceCount, OctreeNode* root, bool* present)
{
    uint8_t flag;
    if (!in.U8(flag))
        return false;
    // A zero flag means there is no octree and consumes only that byte. present reports the flag
    // only when the caller asks for it.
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
// The message is cut to the array's size, since sizeof on the array reference gives
// MAPFILE_MESSAGE_SIZE.
static void mapfile_FormatMessage(char (&message)[MAPFILE_MESSAGE_SIZE], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TEXT_FormatV(message, sizeof(message), format, args);
    va_end(args);
}

// Reads everything after the magic and version words. On false, the reason is stored in the
// reader, and the partly read data is left for the caller to clear.
static bool mapfile_ParseBody(MapReader& in, MapFileData& data)
{
    mapfile_InfoFields(in, data.info);

    uint32_t counts[5];
    // The five reads are checked together through Failed.
    for (uint32_t& count : counts)
        in.U32(count);
    if (in.Failed())
        return false;
    // The five blocks follow in this order; each count is checked against
    // the bytes left when its block starts.
    const size_t minSizes[5] = {mapfile_VERTEX_SIZE, mapfile_MIN_FACE_SIZE, mapfile_MIN_ZONE_SIZE,
                                mapfile_MIN_GROUP_SIZE, mapfile_MIN_THING_SIZE};
    const char* names[5] = {"vertices", "faces", "zones", "groups", "things"};
    // With 1000 bytes left when the face block starts, at most 1000 / 93 = 10 faces are accepted.
    auto checkCount = [&](int block) {
        if (counts[block] > in.Remaining() / minSizes[block]) {
            in.Fail("a count of %u %s is more than the rest of the file holds", counts[block], names[block]);
            return false;
        }
        return true;
    };

    if (!checkCount(0))
        return false;
    data.vertices.resize(counts[0]);
    for (MapFileVertex& v : data.vertices)
        mapfile_VertexFields(in, v);
    if (in.Failed() || !checkCount(1))
        return false;

    data.faces.resize(counts[1]);
    for (size_t i = 0; i < data.faces.size(); ++i) {
        MapFileFace& face = data.faces[i];
        uint32_t count;
        if (!in.U32(count))
            return false;
        // Each face's vertex count must lie between MAP_MIN_FACE_VERTICES and
        // MAP_MAX_FACE_VERTICES before any of its indices is read.
        if (count < MAP_MIN_FACE_VERTICES || count > MAP_MAX_FACE_VERTICES) {
            in.Fail("face %zu has %u vertices, a face has 3 to 128", i, count);
            return false;
        }
        face.vertices.resize(count);
        for (uint32_t& index : face.vertices) {
            if (!in.U32(index))
                return false;
            // Each index must name a vertex of this file, below the vertex count.
            if (index >= counts[0]) {
                in.Fail("face %zu refers to vertex %u of %u", i, index, counts[0]);
                return false;
            }
        }
        MAPFILE_FaceFields(in, face.props);
        if (in.Failed())
            return false;
    }
    if (!checkCount(2))
        return false;

    data.zones.resize(counts[2]);
    for (size_t i = 0; i < data.zones.size(); ++i) {
        MapFileZone& zone = data.zones[i];
        // Zone indices must name a face of this file.
        if (!MAPFILE_ReadIndices(in, zone.faces, counts[1], "zone", i))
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
        // A limit of 2^32 lets every 32-bit index through, so only the size of the list is
        // checked.
        if (!MAPFILE_ReadIndices(in, group.faces, uint64_t(UINT32_MAX) + 1, "group", i))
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
        if (length > in.Remaining()) {
            in.Fail("thing %zu (%s) claims %u bytes, more than the file holds", i, thing.type, length);
            return false;
        }
        const uint8_t* body = in.Here();
        // The record is kept with its length in front as four little-endian bytes, so Encode can
        // write it unchanged. A length of 300 is stored as 0x2c, 0x01, 0, 0 before the 300 body
        // bytes.
        thing.record.resize(size_t(length) + 4);
        for (int b = 0; b < 4; ++b)
            thing.record[size_t(b)] = uint8_t(length >> (8 * b));
        if (length)
            memcpy(thing.record.data() + 4, body, length);
        in.Skip(length);
    }

    if (!MAPFILE_ReadScript(in, data.script))
        return false;

    const size_t octreeStart = in.Position();
    const uint8_t* octreeBytes = in.Here();
    // Here the octree is only checked against the face count, not built. Its raw bytes are kept,
    // flag included, so an absent octree is kept as its single zero byte.
    if (!MAPFILE_ReadOctree(in, counts[1], nullptr, nullptr))
        return false;
    data.octree.assign(octreeBytes, octreeBytes + (in.Position() - octreeStart));

    int32_t lightmapSize;
    if (!in.I32(lightmapSize))
        return false;
    // A size of zero or less reads no lightmap bytes.
    if (lightmapSize > 0) {
        if (size_t(lightmapSize) > in.Remaining()) {
            in.Fail("the lightmap claims %d bytes, more than the file holds", lightmapSize);
            return false;
        }
        data.lightmap.assign(in.Here(), in.Here() + lightmapSize);
        in.Skip(size_t(lightmapSize));
    }
    // Catches any read above whose result was not checked on its own.
    return !in.Failed();
}

// A map of version 0 has no header: its first four bytes count its
// vertices, of 20 bytes each. Bytes without "MMAP" whose count would not fit
// in the file are no map of any version (text, a picture): telling the user
// to convert them would send him after a map that is not there.
constexpr size_t mapfile_VERSION0_VERTEX_SIZE = 20;

static bool mapfile_CouldBeVersion0(uint32_t vertexCount, size_t size)
{
    // Called only after four bytes were read, so size - 4 cannot wrap, and the 64-bit product
    // cannot overflow. With 1004 bytes, 50 vertices (1000 bytes) fit and 51 do not.
    return uint64_t(vertexCount) * mapfile_VERSION0_VERTEX_SIZE <= size - 4;
}

MapFileResult MAPFILE_Parse(const uint8_t* bytes, size_t size, MapFileData& data, const char* caller, const char* name,
                            char (&message)[MAPFILE_MESSAGE_SIZE])
{
    MAPFILE_Clear(data);
    message[0] = 0;
    MapReader in(bytes, size);
    uint32_t magic = 0, version = 0;
    // A file that does not start with MAPFILE_MAGIC is refused as no map unless its first word
    // could be a version-0 vertex count. A file under four bytes falls through and is reported as
    // damaged.
    if (in.U32(magic) && magic != MAPFILE_MAGIC && !mapfile_CouldBeVersion0(magic, size)) {
        mapfile_FormatMessage(message, "%s: \"%s\" is not a map file and was not loaded!", caller, name);
        return MapFileResult::NotMap;
    }
    in.U32(version);
    // Any header other than the current magic with the current version is sorted by its second
    // word: a value up to MAPFILE_VERSION is called older, and one above it newer.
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
    // A short header or any failure in the body puts the reader's reason and byte position into
    // the message, and the data is emptied again.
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
// Formats the reason first and then wraps it in the caller's sentence. It always returns false, so
// a check can return its result directly.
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

// Refuses at the first index at or above limit, naming the list and the element.
static bool mapfile_CheckIndices(const std::vector<uint32_t>& indices, size_t limit, const char* what, size_t element,
                                 const char* caller, char (&message)[MAPFILE_MESSAGE_SIZE])
{
    for (uint32_t index : indices)
        if (index >= limit)
            return mapfile_Refuse(message, caller, "%s %zu refers to %u of %zu", what, element, index, limit);
    return true;
}

bool MAPFILE_Encode(const MapFileData& data, std::vector<uint8_t>& bytes, const char* caller,
                    char (&message)[MAPFILE_MESSAGE_SIZE])
{
    // Every check runs before the first byte is written, so on refusal bytes stays empty and
    // message says why.
    message[0] = 0;
    bytes.clear();
    if (data.script.size() > MAPFILE_MAX_SCRIPT)
        return mapfile_Refuse(message, caller, "the map script is %zu bytes long, a map holds at most 262143",
                              data.script.size());
    // The size is written as a word that the parser reads back as a signed 32-bit value, so it is
    // held to INT32_MAX.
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
        // The fixed-size type array must contain a terminator.
        if (memchr(thing.type, 0, sizeof(thing.type)) == nullptr)
            return mapfile_Refuse(message, caller, "thing %zu has a type name of 32 or more bytes", i);
        MapReader record(thing.record.data(), thing.record.size());
        uint32_t length = 0;
        // The record must start with a 4-byte length equal to the number of bytes after it, which
        // is the form ParseBody keeps it in.
        if (!record.U32(length) || length != record.Remaining())
            return mapfile_Refuse(message, caller, "the record of thing %zu (%s) does not match its length", i, thing.type);
    }
    if (!data.octree.empty()) {
        MapReader octree(data.octree.data(), data.octree.size());
        // The octree bytes must parse against the current face count and be used up exactly, so an
        // octree that names a face no longer present refuses the save.
        if (!MAPFILE_ReadOctree(octree, uint32_t(data.faces.size()), nullptr, nullptr) || octree.Remaining() != 0)
            return mapfile_Refuse(message, caller, "the octree is malformed");
    }

    MapWriter out;
    // A close estimate of the file's size, so the bytes are not moved as
    // they grow.
    out.Data().reserve(4096 + data.vertices.size() * 22 + data.faces.size() * 160 + data.script.size() +
                       data.octree.size() + data.lightmap.size());
    // From here on the order matches ParseBody block for block.
    out.U32(MAPFILE_MAGIC);
    out.U32(MAPFILE_VERSION);
    mapfile_InfoFields(out, data.info);
    out.U32(uint32_t(data.vertices.size()));
    out.U32(uint32_t(data.faces.size()));
    out.U32(uint32_t(data.zones.size()));
    out.U32(uint32_t(data.groups.size()));
    out.U32(uint32_t(data.things.size()));
    for (const MapFileVertex& v : data.vertices)
        mapfile_VertexFields(out, v);
    for (const MapFileFace& face : data.faces) {
        out.U32(uint32_t(face.vertices.size()));
        for (uint32_t index : face.vertices)
            out.U32(index);
        MAPFILE_FaceFields(out, face.props);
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
        // The record still carries its length prefix, so the type, length and body come out as
        // they were read.
        out.Bytes(thing.record.data(), thing.record.size());
    }
    out.U32(uint32_t(data.script.size()));
    out.Bytes(data.script.data(), data.script.size());
    // An empty octree is written as the single zero flag byte that marks none.
    if (data.octree.empty())
        out.U8(0);
    else
        out.Bytes(data.octree.data(), data.octree.size());
    // The earlier check keeps this value within INT32_MAX, so the parser reads it back as a
    // positive size.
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
    message[0] = 0;
    // Paths are 260-character fields; the temporary file's name is four longer.
    if (strlen(path) + 4 > 259) {
        // A path of 255 characters is the longest accepted: adding four gives 259.
        mapfile_FormatMessage(message, "%s: Couldn't save map %s: the path is too long!", caller, path);
        return false;
    }
    if (bytes.size() > size_t(INT32_MAX)) {
        mapfile_FormatMessage(message, "%s: Couldn't save map %s: the map is too large!", caller, path);
        return false;
    }
    if (!DISKFILE_WriteReplacing(path, bytes.data(), bytes.size())) {
        // The reason is taken from errno as the failed write left it.
        mapfile_FormatMessage(message, "%s: Couldn't save map %s: %s! The file on disk was not changed.", caller, path,
                              strerror(errno));
        return false;
    }
    return true;
}

bool MAPFILE_Save(const char* path, const MapFileData& data, const char* caller, char (&message)[MAPFILE_MESSAGE_SIZE])
{
    std::vector<uint8_t> bytes;
    // Writes only when encoding succeeded. message holds the reason from whichever step failed.
    return MAPFILE_Encode(data, bytes, caller, message) && MAPFILE_WriteFile(path, bytes, caller, message);
}

bool MAPFILE_ReadFile(const char* path, std::vector<uint8_t>& bytes, const char* caller,
                      char (&message)[MAPFILE_MESSAGE_SIZE])
{
    message[0] = 0;
    bytes.clear();
    CDiskFile file;
    // A path over 259 characters, a failed open and a negative size all give the same open
    // message.
    if (strlen(path) > 259 || !file.Open(path, "rb") || file.GetSize() < 0) {
        mapfile_FormatMessage(message, "%s: Couldn't open map %s!", caller, path);
        return false;
    }
    if (!file.ReadAll(bytes)) {
        mapfile_FormatMessage(message, "%s: Couldn't read map %s!", caller, path);
        return false;
    }
    return true;
}

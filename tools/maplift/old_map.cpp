#include "tools/maplift/old_map.h"

#include "core/text.h"
#include "mapfile/map_stream.h"
#include "mapfile/octree_node.h"

#include <cstring>

// ---------------------------------------------------------------------------
// Fields.

// A char[32] field of the older formats, copied whole. A field without its
// terminator cannot be held by the current format's 32-byte texts.
static bool oldmap_FixedText(MapReader& in, char (&field)[32])
{
    if (!in.Bytes(field, sizeof(field)))
        return false;
    if (memchr(field, 0, sizeof(field)) == nullptr) {
        field[0] = 0;
        in.Fail("a 32-byte text field has no terminator");
        return false;
    }
    return true;
}

// Texts of faces were 32-byte fields up to version 21 and u16-counted texts
// from version 22 on.
static bool oldmap_FaceText(MapReader& in, int version, char (&field)[32])
{
    return version >= 22 ? in.Text(field) : oldmap_FixedText(in, field);
}

void MAP_InitFaceRecord(FaceProperties& face)
{
    memset(&face, 0, sizeof(face));
    face.scaleX = 1.0f;
    face.scaleY = 1.0f;
    face.light = 255;
    face.ambientColor = 0xFFFFFFFF;
    face.friction = 1.0f;
}

// The older formats stored the activation as one byte: crosses, touches,
// activates. Anything else meant no activation.
static uint32_t oldmap_Activation(uint8_t stored)
{
    return stored <= 2 ? uint32_t(stored) + 1 : 0;
}

// The stored fields of a face after its vertex list, in file order; fields
// the version lacks keep what the face holds.
static void oldmap_FaceFields(MapReader& in, int version, FaceProperties& face)
{
    if (version >= 3)
        in.U32(face.flags);
    oldmap_FaceText(in, version, face.texture);
    if (version >= 1) {
        in.F32(face.rotation);
        in.F32(face.scaleX);
        in.F32(face.scaleY);
    }
    if (version >= 7) {
        in.F32(face.offsetX);
        in.F32(face.offsetY);
    } else if (version >= 1) {
        in.Skip(8); // two values of no meaning to the current format
    }
    if (version >= 1) {
        in.U8(face.flipX);
        in.U8(face.flipY);
    }
    if (version >= 6)
        in.U8(face.texturePlane);
    if (version >= 1)
        in.U8(face.light);
    if (version >= 12)
        in.U32(face.ambientColor);
    if (version >= 1 && version <= 14)
        in.Skip(2); // a word the current format has no field for
    if (version >= 15 && version <= 17)
        in.Skip(32); // a text the current format has no field for
    if (version >= 1) {
        in.F32(face.friction);
        in.F32(face.surfaceValue);
    }
    if (version >= 8) {
        oldmap_FaceText(in, version, face.action);
        uint8_t activation = 0;
        if (in.U8(activation))
            face.activation = oldmap_Activation(activation);
        if (version != 21)
            in.U8(face.activatedBy);
        in.U16(face.tag);
        for (auto& arg : face.args)
            oldmap_FaceText(in, version, arg);
    }
    if (version >= 10) {
        in.U32(face.shaderEffects);
        in.U32(face.fogColor);
    }
    if (version >= 11) {
        in.F32(face.fogStart);
        in.F32(face.fogEnd);
    }
}

// The fewest bytes a face of the version takes in the file: a vertex count,
// three indices and its fields with every text empty. Measured by reading
// the fields from zeros, so the sizes follow the field list by themselves.
static size_t oldmap_MinFaceSize(int version)
{
    static const uint8_t zeros[512] = {};
    MapReader probe(zeros, sizeof(zeros));
    FaceProperties face;
    oldmap_FaceFields(probe, version, face);
    return 4 + 3 * 4 + probe.Position();
}

static void oldmap_MapInfo(MapReader& in, int version, MapInfo& info)
{
    if (version < 16)
        return;
    char unused[260]; // a text of versions 16 to 20 with no place in the current format
    in.Text(info.name);
    if (version >= 20)
        in.Text(info.storyboard);
    in.Text(info.skybox);
    if (version <= 20)
        in.Text(unused);
    in.Text(info.nextMap);
    in.U16(info.parTime);
    if (version >= 23)
        in.U32(info.parScore);
    if (version >= 19)
        in.U16(info.quickPlayOrder);
    if (version >= 24) {
        in.Text(info.author);
        in.Text(info.description);
    }
    in.Text(info.music);
    in.Text(info.bossMusic);
    in.Text(info.ambientSound);
    in.F32(info.ambientVolume);
    in.U8(info.fogEnabled);
    in.U32(info.fogColor);
    in.F32(info.fogStart);
    in.F32(info.fogEnd);
    in.U32(info.flags);
}

// The bytes of a vertex in versions 0 to 11.
constexpr size_t oldmap_VERTEX0_SIZE = 20;

// ---------------------------------------------------------------------------
// Sections.

// Refuses a count of records that the rest of the file cannot hold, before
// anything is allocated for them.
static bool oldmap_CheckCount(MapReader& in, uint32_t count, size_t minSize, const char* what)
{
    if (in.Failed())
        return false;
    if (count > in.Remaining() / minSize) {
        in.Fail("a count of %u %s is more than the rest of the file holds", count, what);
        return false;
    }
    return true;
}

static bool oldmap_Vertices(MapReader& in, int version, uint32_t count, std::vector<MapFileVertex>& vertices)
{
    // Versions 0 to 11 store 20 bytes a vertex (position, two unused bytes,
    // a value the current format drops, two colour components), version 12
    // 14 bytes (position, two components) and later versions all four.
    const size_t size = version <= 11 ? oldmap_VERTEX0_SIZE : version == 12 ? 14 : 22;
    const int components = version <= 12 ? 2 : 4;
    if (!oldmap_CheckCount(in, count, size, "vertices"))
        return false;
    vertices.resize(count);
    for (MapFileVertex& v : vertices) {
        in.I16(v.x);
        in.I16(v.y);
        in.I16(v.z);
        if (version <= 11)
            in.Skip(6);
        for (int i = 0; i < 4; ++i)
            v.values[i] = 0.0f;
        for (int i = 0; i < components; ++i)
            in.F32(v.values[i]);
    }
    return !in.Failed();
}

static bool oldmap_Faces(MapReader& in, int version, uint32_t count, uint32_t vertexCount,
                         std::vector<MapFileFace>& faces)
{
    if (!oldmap_CheckCount(in, count, oldmap_MinFaceSize(version), "faces"))
        return false;
    faces.resize(count);
    for (size_t i = 0; i < faces.size(); ++i) {
        MapFileFace& face = faces[i];
        // The current format holds faces of 3 to 128 corners; its readers
        // refuse any other.
        uint32_t corners;
        if (!in.U32(corners))
            return false;
        if (corners < MAP_MIN_FACE_VERTICES || corners > MAP_MAX_FACE_VERTICES) {
            in.Fail("face %zu has %u vertices, a face has 3 to 128", i, corners);
            return false;
        }
        face.vertices.resize(corners);
        for (uint32_t& index : face.vertices) {
            if (!in.U32(index))
                return false;
            if (index >= vertexCount) {
                in.Fail("face %zu refers to vertex %u of %u", i, index, vertexCount);
                return false;
            }
        }
        MAP_InitFaceRecord(face.props);
        oldmap_FaceFields(in, version, face.props);
        if (in.Failed())
            return false;
    }
    return true;
}

static bool oldmap_Zones(MapReader& in, int version, uint32_t count, uint32_t faceCount,
                         std::vector<MapFileZone>& zones)
{
    if (!oldmap_CheckCount(in, count, version >= 17 ? 8 : 4, "zones"))
        return false;
    zones.resize(count);
    for (size_t i = 0; i < zones.size(); ++i) {
        MapFileZone& zone = zones[i];
        if (!MAPFILE_ReadIndices(in, zone.faces, faceCount, "zone", i))
            return false;
        zone.type = 0;
        zone.tag = 0;
        if (version >= 17) {
            in.U16(zone.type);
            in.U16(zone.tag);
        }
    }
    return !in.Failed();
}

static bool oldmap_Groups(MapReader& in, uint32_t count, std::vector<MapFileGroup>& groups)
{
    if (!oldmap_CheckCount(in, count, 4, "groups"))
        return false;
    groups.resize(count);
    for (size_t i = 0; i < groups.size(); ++i) {
        // Indices beyond the faces are carried as held: every reader of the
        // current format drops them, as it always did.
        if (!MAPFILE_ReadIndices(in, groups[i].faces, uint64_t(UINT32_MAX) + 1, "group", i))
            return false;
        if (groups[i].faces.size() > MAP_MAX_GROUP_FACES) {
            in.Fail("group %zu holds %zu faces, a group holds at most 128", i, groups[i].faces.size());
            return false;
        }
    }
    return true;
}

bool OCTREE_SkipNode(MapReader& in, int depth)
{
    uint32_t count;
    if (!in.U32(count) || !oldmap_CheckCount(in, count, 4, "octree faces"))
        return false;
    in.Skip(size_t(count) * 4);
    uint8_t hasChildren;
    if (!in.U8(hasChildren))
        return false;
    if (hasChildren == 0)
        return true;
    if (depth >= OCTREE_MAX_DEPTH) {
        in.Fail("the octree is nested deeper than %d levels", OCTREE_MAX_DEPTH);
        return false;
    }
    for (int child = 0; child < 8; ++child)
        if (!OCTREE_SkipNode(in, depth + 1))
            return false;
    return true;
}

// The stored octree is not carried over: the output holds none, and the
// editor builds a new one when it saves the map.
static bool oldmap_SkipOctree(MapReader& in)
{
    uint8_t present;
    if (!in.U8(present))
        return false;
    if (present == 0)
        return true;
    in.Skip(6 * 4); // the root box
    return OCTREE_SkipNode(in, 0);
}

static bool oldmap_Lightmap(MapReader& in, std::vector<uint8_t>& lightmap)
{
    uint32_t size;
    if (!in.U32(size))
        return false;
    if (size > in.Remaining()) {
        in.Fail("the lightmap claims %u bytes, more than the file holds", size);
        return false;
    }
    lightmap.assign(in.Here(), in.Here() + size);
    return in.Skip(size);
}

// ---------------------------------------------------------------------------
// A whole file.

bool MAP_LoadVersion(int version, MapReader& in, MapFileData& data)
{
    oldmap_MapInfo(in, version, data.info);

    // Counts: vertices and faces in every version; versions 2 and 3 hold a
    // third count that nothing reads; objects from version 4, zones from 5,
    // groups from 17.
    uint32_t vertices = 0, faces = 0, zones = 0, groups = 0, objects = 0;
    in.U32(vertices);
    in.U32(faces);
    if (version == 2 || version == 3)
        in.Skip(4);
    if (version >= 5)
        in.U32(zones);
    if (version >= 17)
        in.U32(groups);
    if (version >= 4)
        in.U32(objects);
    if (in.Failed())
        return false;

    if (!oldmap_Vertices(in, version, vertices, data.vertices) ||
        !oldmap_Faces(in, version, faces, vertices, data.faces))
        return false;
    if (version >= 5 && !oldmap_Zones(in, version, zones, faces, data.zones))
        return false;
    if (version >= 17 && !oldmap_Groups(in, groups, data.groups))
        return false;
    if (version >= 4 && !MAP_ReadObjectRecords(in, version, objects, data.things))
        return false;
    if (version >= 9 && !MAPFILE_ReadScript(in, data.script))
        return false;
    if (version >= 14 && !oldmap_SkipOctree(in))
        return false;
    if (version >= 13 && !oldmap_Lightmap(in, data.lightmap))
        return false;
    return !in.Failed();
}

MapLoadResult MAP_ReadOldMap(const uint8_t* bytes, size_t size, const char* name, MapFileData& data,
                             char (&message)[MAPFILE_MESSAGE_SIZE])
{
    MAPFILE_Clear(data);
    message[0] = 0;
    MapReader in(bytes, size);
    uint32_t magic = 0;
    int version = 0;
    if (in.U32(magic) && magic == MAPFILE_MAGIC) {
        int32_t stored = 0;
        if (in.I32(stored) && stored == int32_t(MAPFILE_VERSION))
            return MapLoadResult::UpToDate;
        if (!in.Failed() && (stored < 1 || stored > MAP_NEWEST_OLD_VERSION)) {
            TEXT_Format(message, sizeof(message), "%s: Unknown map version, %d!", "MAP_LoadMap", stored);
            return MapLoadResult::UnknownVersion;
        }
        version = stored;
    } else {
        // Version 0 has no header: its first four bytes are the vertex count.
        // A count whose vertices alone would take more than 4 GiB is no
        // map's: the bytes are another kind of file's (an image's signature,
        // text), which is said as such rather than as an absurd count.
        in = MapReader(bytes, size);
        uint32_t vertices = 0;
        if (size >= 4 && in.U32(vertices) && uint64_t(vertices) * oldmap_VERTEX0_SIZE > UINT32_MAX) {
            TEXT_Format(message, sizeof(message), "%s: \"%s\" is not a map file and was not converted!", "MAP_LoadMap",
                        name);
            return MapLoadResult::Damaged;
        }
        in = MapReader(bytes, size);
    }
    if (in.Failed() || !MAP_LoadVersion(version, in, data)) {
        TEXT_Format(message, sizeof(message), "%s: Map \"%s\" is damaged (%s, at byte %zu) and was not converted!",
                    "MAP_LoadMap", name, in.Reason(), in.Position());
        MAPFILE_Clear(data);
        return MapLoadResult::Damaged;
    }
    return MapLoadResult::Read;
}

/*
 * Holds the loaded map's records in file-scope arrays and hands them out by index, with null for
 * any index past the end. It also keeps the map's clock, time scale, frame-rendered flag, names
 * and the map list. The loader gets a fresh array to fill from an Allocate function.
 * MAP_BuildFaceTagGroups must then run, because the tag lookup is filled only there.
 * MAP_FreeMapRecords releases every array, and the load state getter and setter only forward to
 * the map state module.
 */
#include "game/world/map.h"

#include "core/file.h"
#include "core/memory_file.h"
#include "core/text.h"
#include "game/world/stream.h"

#include <algorithm>
#include <deque>
#include <vector>

static uint32_t map_time;
static float map_timeScale = 1.0f;
static uint8_t map_frameRendered;
static char map_name[MAP_PATH_SIZE];
static char map_nextMapStoryboard[MAP_NAME_SIZE];

static std::vector<MapVertex> map_vertices;
static std::vector<MapFace> map_faces;
static std::vector<MapZone> map_zones;
static std::vector<FaceTagGroup> map_faceTagGroups;
// The group of each tag (-1 none), filled with the groups.
static std::vector<int32_t> map_groupOfTag;

// A deque, so that the current entry stays put when entries are appended.
static std::deque<MapListEntry> map_list;
// Points at an entry of map_list or is null; MAP_ClearMapList resets it together with the entries
// it could point at.
static MapListEntry* map_currentEntry;

uint32_t MAP_GetMapState()
{
    return MAPSTATE_Get();
}

void MAP_SetMapState(uint32_t state)
{
    MAPSTATE_Set(state);
}

uint32_t MAP_GetMapTime()
{
    return map_time;
}

void MAP_SetMapTime(uint32_t ticks)
{
    map_time = ticks;
}

float MAP_GetTimeScale()
{
    return map_timeScale;
}

void MAP_SetTimeScale(float scale)
{
    map_timeScale = scale;
}

void MAP_SetFrameRendered()
{
    map_frameRendered = 1;
}

bool MAP_GetFrameRendered()
{
    return map_frameRendered != 0;
}

void MAP_ClearFrameRendered()
{
    map_frameRendered = 0;
}

const char* MAP_GetMapName()
{
    return map_name;
}

void MAP_SetMapName(const char* name)
{
    TEXT_Copy(map_name, name);
}

const char* MAP_GetNextMapStoryboard()
{
    return map_nextMapStoryboard;
}

void MAP_SetNextMapStoryboard(const char* name)
{
    TEXT_Copy(map_nextMapStoryboard, name);
}

// The index is unsigned, so one bounds check covers every bad value: with 10 records, index 10 or
// 0xFFFFFFFF gives null.
template <typename Record> static Record* map_At(std::vector<Record>& records, uint32_t index)
{
    return index < records.size() ? &records[index] : nullptr;
}

uint32_t MAP_GetNumVertices()
{
    return uint32_t(map_vertices.size());
}

MapVertex* MAP_GetVertex(uint32_t index)
{
    return map_At(map_vertices, index);
}

uint32_t MAP_GetNumFaces()
{
    return uint32_t(map_faces.size());
}

MapFace* MAP_GetFace(uint32_t index)
{
    return map_At(map_faces, index);
}

uint32_t MAP_GetNumZones()
{
    return uint32_t(map_zones.size());
}

MapZone* MAP_GetZone(uint32_t index)
{
    return map_At(map_zones, index);
}

uint32_t MAP_GetNumFaceTagGroups()
{
    return uint32_t(map_faceTagGroups.size());
}

FaceTagGroup* MAP_GetFaceTagGroup(uint32_t index)
{
    return map_At(map_faceTagGroups, index);
}

MapVertex* MAP_AllocateVertices(uint32_t count)
{
    // Each record is value-initialised; the returned pointer stays usable only until the next
    // Allocate or Free of the same array.
    map_vertices.assign(count, MapVertex{});
    return map_vertices.data();
}

MapFace* MAP_AllocateFaces(uint32_t count)
{
    map_faces.clear();
    map_faces.resize(count);
    return map_faces.data();
}

MapZone* MAP_AllocateZones(uint32_t count)
{
    map_zones.clear();
    map_zones.resize(count);
    return map_zones.data();
}

void MAP_FreeMapRecords()
{
    // Swapped with empty arrays so that the memory goes back as well.
    std::vector<MapVertex>().swap(map_vertices);
    std::vector<MapFace>().swap(map_faces);
    std::vector<MapZone>().swap(map_zones);
    std::vector<FaceTagGroup>().swap(map_faceTagGroups);
    std::vector<int32_t>().swap(map_groupOfTag);
}

int32_t MAP_FindFaceTagGroup(uint32_t tag)
{
    // An empty table, as before any build or after a free, makes every tag answer -1, and the size
    // check keeps tags past the table out.
    return tag && tag < map_groupOfTag.size() ? map_groupOfTag[tag] : -1;
}

void MAP_BuildFaceTagGroups()
{
    map_faceTagGroups.clear();
    // One slot per tag value from 0 to 65535, all reset so that groups of an earlier build no
    // longer match.
    map_groupOfTag.assign(0x10000, -1);
    for (uint32_t i = 0; i < map_faces.size(); ++i) {
        const MapFace& face = map_faces[i];
        if (!face.tag)
            continue;
        // A reference into the table, so the first face of a tag writes its new group's index
        // there. Faces tagged 5, 0, 5, 7 give group 0 (tag 5, faces 0 and 2) and group 1 (tag 7,
        // face 3).
        int32_t& index = map_groupOfTag[face.tag];
        if (index < 0) {
            index = int32_t(map_faceTagGroups.size());
            FaceTagGroup& group = map_faceTagGroups.emplace_back();
            group.tag = face.tag;
            // Sets elements 0, 5, 10 and 15, the diagonal of a 4 by 4 array.
            for (int k = 0; k < 4; ++k)
                group.transform[k * 5] = 1.0f;
            // The first face's box seeds the group's bounds; each later face widens them axis by
            // axis.
            group.bounds = face.bounds;
        } else {
            Box& b = map_faceTagGroups[size_t(index)].bounds;
            b.minX = std::min(b.minX, face.bounds.minX);
            b.minY = std::min(b.minY, face.bounds.minY);
            b.minZ = std::min(b.minZ, face.bounds.minZ);
            b.maxX = std::max(b.maxX, face.bounds.maxX);
            b.maxY = std::max(b.maxY, face.bounds.maxY);
            b.maxZ = std::max(b.maxZ, face.bounds.maxZ);
        }
        map_faceTagGroups[size_t(index)].faceIndices.push_back(i);
    }
}

MapZone* MAP_FindSecretZone(const FixedVector& point)
{
    for (MapZone& zone : map_zones) {
        // Only secret zones not yet found are tested; the caller marks a zone found, which stops
        // it matching again.
        if ((zone.type != ZONE_SECRET && zone.type != ZONE_BIG_SECRET) || zone.found)
            continue;
        bool inside = true;
        for (uint32_t faceIndex : zone.faceIndices) {
            const MapFace* face = MAP_GetFace(faceIndex);
            // A face index that names no face means the point is not held; a distance of exactly 0
            // counts as inside. A zone with no faces holds every point.
            if (!face || PLANE_Distance(face->plane, point) < 0) {
                inside = false;
                break;
            }
        }
        if (inside)
            return &zone;
    }
    return nullptr;
}

uint32_t MAP_GetNumMapListEntries()
{
    return uint32_t(map_list.size());
}

MapListEntry* MAP_GetMapListEntry(uint32_t index)
{
    return index < map_list.size() ? &map_list[index] : nullptr;
}

MapListEntry* MAP_FindMapListEntry(const char* fileName)
{
    for (MapListEntry& entry : map_list)
        if (TEXT_EqualNoCase(entry.fileName, fileName))
            return &entry;
    return nullptr;
}

void MAP_AppendMapListEntry(const MapListEntry& entry)
{
    map_list.push_back(entry);
}

void MAP_ClearMapList()
{
    map_list.clear();
    map_currentEntry = nullptr;
}

MapListEntry* MAP_GetMapInfo()
{
    return map_currentEntry;
}

void MAP_SetMapInfo(MapListEntry* entry)
{
    map_currentEntry = entry;
}

bool MAP_MapExists(const char* name)
{
    char path[MAP_PATH_SIZE];
    TEXT_Copy(path, name);
    // The name as given is tried first, so "e1m1.map" matches directly, while "e1m1" is tried as
    // "e1m1" and then as "e1m1.map".
    if (FILE_FileExists(path, nullptr))
        return true;
    TEXT_Append(path, ".map");
    return FILE_FileExists(path, nullptr);
}

// A string of the map file: a u16 length and that many bytes.
static void map_SkipString(CMemoryFile& stream)
{
    const uint16_t length = STREAM_ReadU16(stream);
    stream.Seek(length, 1);
}

void MAP_SkipMapInfo(CMemoryFile& stream)
{
    // The strings vary in length, so they must be skipped in file order, with the fixed fields
    // between them.
    for (int i = 0; i < 4; ++i) // name, storyboard, skybox, next map
        map_SkipString(stream);
    // 8 bytes of fixed-size fields.
    stream.Seek(2 + 4 + 2, 1); // par time, par score, quick play order
    for (int i = 0; i < 5; ++i) // author, description, music, boss music, ambient sound
        map_SkipString(stream);
    // 21 bytes, which ends the block.
    stream.Seek(4 + 1 + 4 + 4 + 4 + 4, 1); // ambient volume, fog, fog colour, start, end, flags
}

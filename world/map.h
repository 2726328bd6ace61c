// The map module's state: the loaded map's records (world/map_records.h),
// its load state, play time, time scale and names, and the map list. Every
// other module reads them through the accessors here. An index outside the
// records answers null.
//
// The map loading thread fills the records without a lock while the load
// state is 1 or 2; the main thread reads them from state 3 on.
#pragma once

#include "world/map_records.h"

#include <cstdint>

class CMemoryFile;

// Load states.
constexpr uint32_t MAPSTATE_NONE = 0;
constexpr uint32_t MAPSTATE_THREAD_RUNNING = 1; // the loading thread was created and runs
constexpr uint32_t MAPSTATE_THREAD_DONE = 2;    // the thread has done all its work
constexpr uint32_t MAPSTATE_LOADED = 3;         // loaded; the loading screen fades out
constexpr uint32_t MAPSTATE_RUNNING = 4;

uint32_t MAP_GetMapState();
void MAP_SetMapState(uint32_t state);
uint32_t MAP_GetMapTime();
void MAP_SetMapTime(uint32_t ticks);
float MAP_GetTimeScale();
void MAP_SetTimeScale(float scale);
void MAP_SetFrameRendered();
bool MAP_GetFrameRendered();
void MAP_ClearFrameRendered();

// Rounds a 16.16 value to the nearest integer, halves away from zero.
inline int32_t MAP_FixedToInt(int64_t value)
{
    return int32_t(value >= 0 ? (value + 0x8000) >> 16 : (value + 0x7FFF) >> 16);
}

const char* MAP_GetMapName();
// Copies at most 259 characters; null clears the name.
void MAP_SetMapName(const char* name);
const char* MAP_GetNextMapStoryboard();
// Copies at most 31 characters.
void MAP_SetNextMapStoryboard(const char* name);

// The loaded map's records. The Allocate functions replace an array by one
// of count fresh records for the loader to fill; MAP_FreeMapRecords empties
// every array, face tag groups included.
uint32_t MAP_GetNumVertices();
MapVertex* MAP_GetVertex(uint32_t index);
uint32_t MAP_GetNumFaces();
MapFace* MAP_GetFace(uint32_t index);
uint32_t MAP_GetNumZones();
MapZone* MAP_GetZone(uint32_t index);
uint32_t MAP_GetNumFaceTagGroups();
FaceTagGroup* MAP_GetFaceTagGroup(uint32_t index);
MapVertex* MAP_AllocateVertices(uint32_t count);
MapFace* MAP_AllocateFaces(uint32_t count);
MapZone* MAP_AllocateZones(uint32_t count);
void MAP_FreeMapRecords();

// Derived face data, once per load after the faces are read: bounds, plane,
// horizontal direction, collinear vertex marks, edge and clip planes.
void MAP_CalculateFaceProperties();
// Empties and rebuilds the face's edge and clip planes from its vertices.
void MAP_BuildFaceEdgePlanes(uint32_t faceIndex);
// After a face's vertices moved by the offset: moves its bounds, sets its
// plane through its first vertex and rebuilds its edge and clip planes.
void MAP_TranslateFace(uint32_t faceIndex, const FixedVector& offset);
// One group per distinct non-zero face tag, in order of first appearance.
void MAP_BuildFaceTagGroups();

// The first secret zone not yet found that holds the point: the point lies
// on the front side of, or on, the plane of every face of the zone. Null
// when none does.
MapZone* MAP_FindSecretZone(const FixedVector& point);

// The map list: one entry per map file found at start-up, then one per
// Workshop map started.
uint32_t MAP_GetNumMapListEntries();
MapListEntry* MAP_GetMapListEntry(uint32_t index);
// The first entry whose file name equals the name, ignoring case.
MapListEntry* MAP_FindMapListEntry(const char* fileName);
void MAP_AppendMapListEntry(const MapListEntry& entry);
void MAP_ClearMapList();
// The current map's entry, or null.
MapListEntry* MAP_GetMapInfo();
void MAP_SetMapInfo(MapListEntry* entry);

// True when the file system has the name, or else the name with ".map".
bool MAP_MapExists(const char* name);
// Moves the stream past a map file's properties block.
void MAP_SkipMapInfo(CMemoryFile& stream);

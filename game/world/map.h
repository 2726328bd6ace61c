// The map module: the loaded map's records (game/world/map_records.h), its load
// state, play time, time scale and names, the map list, the loading thread
// and map changes, the map's sections, music, precache and decals, and the
// map state of saved games. Every other module reads the records through
// the accessors here. An index outside the records answers null.
//
// The map loading thread fills the records without a lock while the load
// state (core/map_state.h) is MAPSTATE_THREAD_RUNNING or
// MAPSTATE_THREAD_DONE; the main thread reads them from MAPSTATE_LOADED on,
// and every map change refuses to act in the two thread states.
#pragma once

#include "core/map_state.h"
#include "game/world/map_records.h"

#include <cstddef>
#include <cstdint>

class CMemoryFile;
struct ObjectType;


// Read from any thread; the loading thread sets state 2 as its last step.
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
// The index of the face tag group of the tag as the last build found it;
// -1 for tag 0, a tag above 65535 or one that no face had.
int32_t MAP_FindFaceTagGroup(uint32_t tag);

// The fog of a face tag's group, which map scripts turn on, change and turn
// off during play: kept with the group, so that a saved game brings it back,
// and handed to the renderer as it keeps it: each colour channel's low 8
// bits. The gradient fog's direction is the renderer's axis bit.
void MAP_SetVolumetricFogColour(int32_t tag, int32_t red, int32_t green, int32_t blue, int32_t alpha);
void MAP_SetVolumetricFogRange(int32_t tag, int32_t start, int32_t end);
void MAP_DisableVolumetricFog(int32_t tag);
void MAP_SetGradientFogColour(int32_t tag, int32_t red, int32_t green, int32_t blue, int32_t alpha);
void MAP_SetGradientFogRange(int32_t tag, int32_t start, int32_t end, int32_t direction);
void MAP_DisableGradientFog(int32_t tag);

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

// The entry whose file name matches, ignoring case, or null; a null name
// gives the last entry.
MapListEntry* MAP_FindMapListEntryOrLast(const char* fileName);
// Builds the map list from every ".map" file of the folder "maps" in every
// source (start-up).
void MAP_BuildMapList();
// Appends the entry of the named map file, or of the map held in memory
// when the name is null: its map information when the file is of the
// current format, else only its name with the format flag 0.
void MAP_AddMapListEntry(const char* fileName);
// A map file named on the command line that was refused (not a map, of
// another format, damaged) goes: it is no longer a source of files, so it
// neither counts as a mod, which holds back the attack modes and the
// gallery, nor hides the game's own map of that name. Its map list entries
// then describe that map, or no map that can be started, and the menus
// follow. Nothing happens for any other name.
void MAP_ForgetRefusedMapFile(const char* fileName);

// True when the file system has the name, or else the name with ".map".
bool MAP_MapExists(const char* name);
// Moves the stream past a map file's properties block.
void MAP_SkipMapInfo(CMemoryFile& stream);

// A whole map file held in memory (a Workshop map); the map module takes
// the malloc'ed buffer. Null drops it.
void MAP_SetMapBuffer(uint8_t* buffer, uint32_t size);
bool MAP_HasMapBuffer();

// Start-up and shutdown: clears the map state and builds the map list /
// empties the list and unloads the map, joining a loading thread first.
void MAP_Construct();
void MAP_Destruct();
// Unloads the current map: sections, sounds, switched faces, the
// renderer's map data, every object, the map's textures and meshes, the
// trees, the music, the map script and the records. Load state 0.
void MAP_UnloadMap();

// Starts the loading thread on the named map, or on the map held in memory
// when the name is null (load state 1). The quicksave form reads the rest of
// a saved game from the stream, which it takes and frees.
void MAP_StartLoadingThread(const char* name);
void MAP_StartQuicksaveLoadingThread(const char* name, CMemoryFile* savedGame);
// Once per game step: watches the loading thread (waiting at most 8 ms),
// finishes the load, starts play once the loading screen has faded, and
// counts the play time. A recoverable error of the thread is raised here,
// after the half-loaded map is unloaded.
void MAP_Tick();
// Waits for a running loading thread to end (shutdown, tests).
void MAP_JoinLoadingThread();

// Map changes: false when refused (load state 1 or 2, no such map, a map of
// another format), with a console line saying why.
bool MAP_ChangeMap(const char* name);
bool MAP_ChangeMapFromSave(const char* name, CMemoryFile* savedGame);
// As MAP_ChangeMap, or "!credits"; shows the next map's storyboard first
// when one is set.
bool MAP_ChangeMapOrCredits(const char* name);
// A Workshop map: reads the file from remote storage into memory and starts
// it; false when the file does not exist or cannot be read whole.
bool MAP_PlayWorkshopMap(const char* fileName);
bool MAP_StartWorkshopMap();

// Sections: the map script sets the count and completes them one by one; a
// checkpoint keeps a copy that a revive restores. No map is split into more
// than MAP_MAX_SECTIONS; the script command refuses a count past it.
constexpr uint32_t MAP_MAX_SECTIONS = 0xFFFF;
void MAP_SetNumSections(uint32_t count);
void MAP_CompleteSection();
void MAP_StoreSectionCheckpoint();
void MAP_RestoreSectionCheckpoint();
void MAP_ClearSections();
uint32_t MAP_GetNumSections();
bool MAP_IsSectionComplete(uint32_t section);

// The map's changeable state in a saved game. Loading trusts nothing: counts
// are bounded by the bytes left, object indices must name objects of the
// expected kind, and bad face indices are skipped.
void MAP_SaveMapState(CMemoryFile& stream);
void MAP_LoadMapState(CMemoryFile& stream);

// Map music: the music that starts with play, and the pieces the map
// preloads or switches to (closed at unload).
const char* MAP_GetMapMusic();
uint8_t MAP_GetMapMusicLoop();
void MAP_PrecacheMusic(const char* name);
void MAP_ChangeMusic(const char* name, uint8_t loop);

// Precache: every face texture and the sky box, then every object mesh.
void MAP_PrecacheTextures();
void MAP_PrecacheMeshes();
void MAP_CacheMeshPointers();
void MAP_CacheMeshTexturePointers();

// Deletes every object and places the map's things again from the map file;
// relinks every live map object into the trees and onto its face.
void MAP_ReloadObjects();
void MAP_RelinkMapObjects();

// Decals: projects a decal of the type onto the face and onto every
// neighbouring face in the same plane. A face keeps at most 256.
constexpr size_t MAP_MAX_FACE_DECALS = 256;
void MAP_SpawnDecal(uint32_t faceIndex, ObjectType* decalType, const FixedVector& point);
bool MAP_AddFaceDecal(uint32_t faceIndex, ObjectType* decalType, const FixedVector& point, int32_t random);

// The names the map loads its mandatory meshes by.
constexpr const char* MAP_BOUNDING_MESH = "bounding.x";
constexpr const char* MAP_VICTORY_MESH = "weaponless_victory.x";

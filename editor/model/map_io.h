// Saving and loading the editor's map as a map file (map_file.h). The
// converter and other tools that hold a map in their own form use
// map_file.h directly.
#pragma once

#include "mapfile/map_file.h"

// Writes the open map to path ("Saving map..."). The file is written beside
// the old one and renamed over it only when complete, so a failed save never
// damages the previous file. A failure is reported to the error list and
// answers false. withLightmap stores the lightmap even when it is out of
// date (the save-with-lightmap command builds it first).
bool MAP_SaveMap(const char* path, bool withLightmap);

// Clears the map and reads the file into it. A file of another version, no
// map file or a damaged file is reported to the error list and leaves the
// map empty; things of unknown types are reported and left out.
bool MAP_LoadMap(const char* path);

// MAP_LoadMap in its two halves, so that the open command can refuse a file
// before it lets the open map go. MAP_ReadMapFile reads and checks the whole
// file, each thing record through its type as the load will read it, and
// leaves the model alone: false, with the reason in the error list, when it
// cannot be read, is no map file, is of another version or is damaged.
// MAP_LoadMapData then clears the map and builds it from the image (path is
// used in messages).
bool MAP_ReadMapFile(const char* path, MapFileData& data);
// The thing records of an image checked against the object types as they
// are now, as MAP_ReadMapFile checks them, the model left alone: false, with
// the reason in the error list, at a record its type cannot read. The open
// command checks again once the map's own archives have brought their types.
bool MAP_CheckMapThings(const MapFileData& data, const char* path);
bool MAP_LoadMapData(const MapFileData& data, const char* path);

// Points every mesh thing at its mesh of the editor's mesh list and resolves
// the mesh's textures; nothing happens while no mesh list is installed.
void MAP_PrecacheMeshes();

// The open map as the dense image of its file: compacted indices, things
// written by their types (those flagged out of the file, and types that write
// no record, left out), the script, a newly built octree, and the lightmap
// when it is current or withLightmap is set. False, with the message, when a
// face, zone or group refers to a slot that holds nothing.
bool MAP_ExportMapFile(MapFileData& data, bool withLightmap, char (&message)[MAPFILE_MESSAGE_SIZE]);

// Fills the cleared model from an image as MAP_LoadMap does after parsing
// (name is used in messages). A thing record that its type cannot read makes
// the whole map damaged: the model is cleared again and the answer is false.
bool MAP_ImportMapFile(const MapFileData& data, const char* name, char (&message)[MAPFILE_MESSAGE_SIZE]);

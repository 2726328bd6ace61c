// The converter's map: one map at a time, read from a file of an older
// format version and written as the current version. It is held in the
// current format's dense image (map_file.h), so the editor's map writer
// stores it.
#pragma once

#include "mapfile/map_file.h"
#include "tools/maplift/old_map.h"

class CDiskFile;

// Reads the whole opened file into the converter's map (name is the file's
// name in messages). Prints the unknown-version or damaged-file message
// itself; the map then stays empty.
MapLoadResult MAP_LoadMap(CDiskFile& file, const char* name);

// Writes the converter's map as a version-25 map file to path. A failure is
// printed ("MAP_SaveMap: ...") and answers false; no file of that name is
// created or changed then.
bool MAP_SaveMap(const char* path);

// Empties the converter's map.
void MAP_FreeAll();

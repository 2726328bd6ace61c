#include "tools/maplift/map_convert.h"

#include "core/disk_file.h"

#include <cstdio>

static MapFileData mapconvert_map;

MapLoadResult MAP_LoadMap(CDiskFile& file, const char* name)
{
    // Only as many bytes as the size measured at opening are read, so a
    // device or a pipe that never ends (it measures 0) fills no memory.
    std::vector<uint8_t> bytes;
    if (!file.ReadAll(bytes)) {
        MAPFILE_Clear(mapconvert_map);
        printf("%s: Couldn't read map \"%s\"!\n", "MAP_LoadMap", name);
        return MapLoadResult::Damaged;
    }
    char message[MAPFILE_MESSAGE_SIZE];
    const MapLoadResult result = MAP_ReadOldMap(bytes.data(), bytes.size(), name, mapconvert_map, message);
    if (message[0])
        printf("%s\n", message);
    return result;
}

bool MAP_SaveMap(const char* path)
{
    char message[MAPFILE_MESSAGE_SIZE];
    if (!MAPFILE_Save(path, mapconvert_map, "MAP_SaveMap", message)) {
        printf("%s\n", message);
        return false;
    }
    return true;
}

void MAP_FreeAll()
{
    MAPFILE_Clear(mapconvert_map);
}

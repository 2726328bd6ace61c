// Fuzz target: an arbitrary file read by the converter's readers of the
// older map formats. Whatever they accept must be written by the map writer
// and read back by the current format's reader.
#include "mapfile/map_file.h"
#include "tools/maplift/old_map.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MapFileData map;
    char message[MAPFILE_MESSAGE_SIZE];
    if (MAP_ReadOldMap(data, size, "input", map, message) != MapLoadResult::Read)
        return 0;
    std::vector<uint8_t> bytes;
    if (!MAPFILE_Encode(map, bytes, "fuzz", message))
        abort(); // the readers accepted what the writer refuses
    MapFileData again;
    if (MAPFILE_Parse(bytes.data(), bytes.size(), again, "fuzz", "again", message) != MapFileResult::Ok)
        abort();
    return 0;
}

// Fuzz target: an arbitrary file read as a map. Whatever the reader accepts
// must go into the editor's model (every thing record through its type's
// reader) and come out again as a file the reader accepts.
#include "mapfile/map_file.h"
#include "editor/model/map_io.h"
#include "fuzz/editor_fuzz.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FUZZ_StartEditorModel();
    MapFileData map;
    char message[MAPFILE_MESSAGE_SIZE];
    if (MAPFILE_Parse(data, size, map, "fuzz", "input", message) != MapFileResult::Ok)
        return 0;
    try {
        MAP_ClearMap();
        MAP_ImportMapFile(map, "input", message);
    } catch (const FuzzFatal&) {
    }
    MAP_ClearMap();

    std::vector<uint8_t> bytes;
    if (!MAPFILE_Encode(map, bytes, "fuzz", message))
        abort(); // the reader accepted what the writer refuses
    MapFileData again;
    if (MAPFILE_Parse(bytes.data(), bytes.size(), again, "fuzz", "again", message) != MapFileResult::Ok)
        abort();
    return 0;
}

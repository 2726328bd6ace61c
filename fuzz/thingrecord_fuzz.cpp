// Fuzz target: arbitrary bytes as a placed thing of a map file, read by the
// map-record load of the map object type the first byte chooses. The read
// must stop at the record's end, keep its texts within their fields, and a
// text too long for its field refuses the map (a recoverable error).
#include "fuzz/mapobject_fuzz_world.h"
#include "game/play/map_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MapObjectFuzzWorld world;
    FUZZ_InstallFatalHandler();
    if (size < 1)
        return 0;
    const int32_t before = OBJECT_GetNumObjects();
    FUZZ_ReadThing(world.Choose(data[0]), data + 1, size - 1);
    for (int32_t i = before; i < OBJECT_GetNumObjects(); ++i)
        if (const CMapObject* object = MAPOBJECT_GetMapObject(OBJECT_GetObject(i)))
            FUZZ_CheckTexts(*object);
    OBJECT_DeleteAllObjects();
    return 0;
}

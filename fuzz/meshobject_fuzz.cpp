// Fuzz target: arbitrary bytes as a mesh map object's saved record (the map
// object's part, then the mesh object's), read into a new object and fixed
// up. A record that reads must write back as it reads again: a second load
// of what was written gives the same bytes.
#include "fuzz/game_fuzz.h"
#include "game/play/map_object.h"
#include "game/play/mesh_map_object.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjectType* type = [] {
        FUZZ_InstallFatalHandler();
        static MountedGame game(std::vector<ZipMember>{
            {"objectdef/fuzz.txt", "Probe : MeshMapObject { mesh = \"probe.x\"\n"
                                   "animcallback = \"walk\", 0.5, \"step\" }"}});
        MAPOBJECT_LendClass();
        MESHMAPOBJECT_LendClass();
        OBJECTTYPE_Construct();
        return OBJECTTYPE_FindType("Probe");
    }();
    if (size > (1u << 20))
        return 0;
    // Objects for the record's indices to name.
    OBJECT_CreateObject(type);
    OBJECT_CreateObject(type);
    FUZZ_CheckSavedRecord(type, std::string(reinterpret_cast<const char*>(data), size));
    OBJECT_DeleteAllObjects();
    return 0;
}

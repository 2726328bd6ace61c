// Fuzz target: arbitrary bytes as a mesh map object's saved record (the map
// object's part, then the mesh object's), read into a new object and fixed
// up. A record that reads must write back as it reads again: a second load
// of what was written gives the same bytes.
#include "core/memory_file.h"
#include "fuzz/fuzz_support.h"
#include "game/map_object.h"
#include "game/mesh_map_object.h"
#include "tests/support/test_support.h"
#include "world/object.h"
#include "world/object_type.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Reads the bytes into a new object of the type; false when the record is
// refused. The written record goes to saved.
static bool fuzz_Load(ObjectType* type, const uint8_t* data, size_t size, std::string& saved)
{
    CObject* object = OBJECT_CreateObject(type);
    uint8_t* bytes = static_cast<uint8_t*>(malloc(size + 1));
    if (size)
        memcpy(bytes, data, size);
    CMemoryFile stream;
    stream.AttachBuffer(bytes, int32_t(size));
    bool read = true;
    try {
        type->Load(object, stream);
        type->AfterLoad(object);
    } catch (const CRecoverableError&) {
        read = false;
    } catch (const FuzzFatal&) {
        read = false;
    }
    free(bytes);
    CMemoryFile again;
    type->Save(object, again);
    saved.assign(reinterpret_cast<const char*>(again.GetData()), size_t(again.GetSize()));
    again.Close();
    return read;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjectType* type = [] {
        FUZZ_InstallFatalHandler();
        setenv("APPDATA", "/tmp", 0);
        static TempFolder folder;
        folder.Write("game/data/data_scriptdefs.zip",
                     TEST_MakeZip({{"objectdef/fuzz.txt", "Probe : MeshMapObject { mesh = \"probe.x\"\n"
                                                          "animcallback = \"walk\", 0.5, \"step\" }"}}));
        TEST_StartFileSystem(folder);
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
    std::string first, second;
    if (fuzz_Load(type, data, size, first)) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(first.data());
        std::string written;
        if (!fuzz_Load(type, bytes, first.size(), written))
            abort();
        if (!fuzz_Load(type, reinterpret_cast<const uint8_t*>(written.data()), written.size(), second) ||
            second != written)
            abort();
    }
    OBJECT_DeleteAllObjects();
    return 0;
}

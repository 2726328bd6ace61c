// Fuzz target: arbitrary bytes as a face-action object's saved record, read
// into a face action of a small map; the object is then fixed up, ticked
// four times, written again and deleted.
#include "core/memory_file.h"
#include "fuzz/script_runtime_fuzz.h"
#include "script/compiler/face_action_script_commands.h"
#include "script/compiler/script_sets.h"
#include "script/runtime/face_action_object.h"
#include "tests/support/test_support.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_type.h"

#include <cstdlib>
#include <cstring>

static const char* const fuzz_faceActionScript = R"(
int ticks; string name;
event_instant("reactivate") { ticks = 0; }
int twice(int a) { return a * 2; }
state moving;
state start { onenter { ticks = 0; } mainloop { ticks += twice(1); if (ticks > 6) changestate(moving); } }
state moving { int left; mainloop { left = 10 - ticks; delay(left % 3); changestate(start); } }
)";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjectType* type = [] {
        FUZZ_InstallFatalHandler();
        setenv("APPDATA", "/tmp", 0);
        static TempFolder folder;
        folder.Write("game/data/data_scriptdefs.zip",
                     TEST_MakeZip({{"objectdef/fuzz.txt", "Probe : FaceActionObject { script = \"probe.txt\" }"},
                                   {"faceactionscripts/probe.txt", fuzz_faceActionScript}}));
        TEST_StartFileSystem(folder);
        FUZZ_SetUpPoppingTable<SCRIPT_LANGUAGE_FACEACTION>(FACEACTIONSCRIPTCOMMAND_Construct,
                                                           FACEACTIONSCRIPTCOMMAND_GetNumCommands,
                                                           FACEACTIONSCRIPTCOMMAND_GetCommand);
        FACEACTIONSCRIPT_Construct();
        FACEACTION_LendClass();
        OBJECTTYPE_Construct();
        // Three triangles, the first two tagged 4.
        MapVertex* vertices = MAP_AllocateVertices(3);
        vertices[1].x = vertices[1].loadX = 65536;
        vertices[2].z = vertices[2].loadZ = 65536;
        MapFace* faces = MAP_AllocateFaces(3);
        for (int i = 0; i < 3; ++i) {
            faces[i].vertexIndices = {0, 1, 2};
            faces[i].tag = i < 2 ? 4 : 0;
        }
        MAP_CalculateFaceProperties();
        MAP_BuildFaceTagGroups();
        return OBJECTTYPE_FindType("Probe");
    }();
    OBJECT_CreateObject(type); // a second object for indices to name
    CObject* action = OBJECT_CreateObject(type);
    uint8_t* bytes = static_cast<uint8_t*>(malloc(size + 1));
    memcpy(bytes, data, size);
    CMemoryFile stream;
    stream.AttachBuffer(bytes, int32_t(size));
    try {
        type->Load(action, stream);
        type->AfterLoad(action);
        for (int tick = 0; tick < 4; ++tick)
            type->Tick(action);
    } catch (const CRecoverableError&) {
    } catch (const FuzzFatal&) {
    }
    CMemoryFile again;
    type->Save(action, again);
    again.Close();
    free(bytes);
    OBJECT_DeleteAllObjects();
    return 0;
}

// Fuzz target: arbitrary bytes as a face-action object's saved record, read
// into a face action of a small map; the object is then fixed up, ticked
// four times, written again and deleted.
#include "fuzz/game_fuzz.h"
#include "fuzz/script_runtime_fuzz.h"
#include "compiler/face_action_script_commands.h"
#include "compiler/script_sets.h"
#include "game/script/face_action_object.h"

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
        static MountedGame game(
            std::vector<ZipMember>{{"objectdef/fuzz.txt", "Probe : FaceActionObject { script = \"probe.txt\" }"},
                                   {"faceactionscripts/probe.txt", fuzz_faceActionScript}});
        FUZZ_SetUpPoppingTable<SCRIPT_LANGUAGE_FACEACTION>(FACEACTIONSCRIPTCOMMAND_Construct,
                                                           FACEACTIONSCRIPTCOMMAND_GetNumCommands,
                                                           FACEACTIONSCRIPTCOMMAND_GetCommand);
        FACEACTIONSCRIPT_Construct();
        FACEACTION_LendClass();
        OBJECTTYPE_Construct();
        // Three triangles, the first two tagged 4.
        FUZZ_MakeMap({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{{0, 1, 2}, 4}, {{0, 1, 2}, 4}, {{0, 1, 2}}});
        return OBJECTTYPE_FindType("Probe");
    }();
    OBJECT_CreateObject(type); // a second object for indices to name
    CObject* action = OBJECT_CreateObject(type);
    CMemoryFile stream;
    FUZZ_AttachCopy(stream, data, size);
    try {
        type->Load(action, stream);
        type->AfterLoad(action);
        for (int tick = 0; tick < 4; ++tick)
            type->Tick(action);
    } catch (const CRecoverableError&) {
    } catch (const FuzzFatal&) {
    }
    TEST_SaveRecord(action);
    stream.Close();
    OBJECT_DeleteAllObjects();
    return 0;
}

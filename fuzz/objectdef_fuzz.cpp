// Fuzz target: arbitrary text as an objectdef file of a mod, read through the
// package file system together with the built-in types, then every object
// type the text may have defined is created and deleted again.
#include "core/args.h"
#include "core/file.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/test_support.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <cstdlib>
#include <string>

namespace {

// A program folder with the six other archives, made once.
struct FuzzGame {
    TempFolder root;
    std::string program;

    FuzzGame()
    {
        setenv("APPDATA", (root.Path() / "appdata").c_str(), 1);
        for (const char* archive : {"data_graphics.zip", "data_audio.zip", "data_maps.zip", "data_meshes.zip",
                                    "data_maptextures.zip", "data_meshtextures.zip"})
            root.Write(std::string("game/data/") + archive, TEST_MakeZip({{"about.txt", archive}}));
        program = (root.Path() / "game/Quarn").string();
        const char* argv[] = {program.c_str()};
        ARGS_Construct(1, argv);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzGame game;
    FUZZ_InstallFatalHandler();
    const std::string text(reinterpret_cast<const char*>(data), size);
    game.root.Write("game/data/data_scriptdefs.zip",
                    TEST_MakeZip({{"about.txt", "fuzz"}, {"objectdef/fuzz.txt", text}}));
    try {
        FILE_Construct();
        OBJECTTYPE_Construct();
        // Whatever was defined is found, created (through any replacement)
        // and deleted; kind tests end at Object.
        for (const char* name : {"A", "B", "Imp", "Grunt", "MapObject", "Object", "EditorCamera"}) {
            ObjectType* type = OBJECTTYPE_FindType(name);
            if (!type)
                continue;
            if (!OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_OBJECT)))
                __builtin_trap();
            OBJECT_CreateObject(type);
        }
        OBJECT_TickObjects();
    } catch (const FuzzFatal&) {
    }
    OBJECT_DeleteAllObjects();
    OBJECTTYPE_Destruct();
    FILE_Destruct();
    return 0;
}

// Fuzz target: arbitrary bytes as a light's placed record (its type's map
// reader) or as its saved record (its Load and after-load fix-up), for the
// four light types, chosen by the first byte. Nothing read may pass the
// bytes; what a saved record loads saves again into a record that loads
// whole and saves alike.
#include "core/angle.h"
#include "fuzz/game_fuzz.h"
#include "game/play/game_classes.h"
#include "tests/support/script_runtimes.h"

#include <string>

namespace {

struct FuzzGame {
    // The dynamic lights' script.
    MountedGame game{{{"aiscripts/dynamiclight.txt",
                       TEST_ReadFile(TEST_SourceFolder() / "data/scriptdefs/aiscripts/dynamiclight.txt")}}};

    FuzzGame()
    {
        ANGLE_Construct();
        TEST_ConstructScriptRuntimes();
        GAMECLASSES_Register();
        OBJECTTYPE_Construct();
        // Faces and a tag group for the lit-face lists to name.
        FUZZ_MakeMap({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{{0, 1, 2}, 1}, {{0, 2, 3}, 1}});
    }
};

const char* const fuzz_types[4] = {"LightObject", "SpotLight", "DynamicLight", "DynamicSpotLight"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzGame game;
    FUZZ_InstallFatalHandler();
    if (size == 0 || size > (1u << 20))
        return 0;
    ObjectType* type = OBJECTTYPE_FindType(fuzz_types[data[0] & 3]);
    try {
        if (data[0] & 4)
            FUZZ_ReadThing(type, data + 1, size - 1);
        else
            FUZZ_CheckSavedRecord(type, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    } catch (const FuzzFatal&) {
    }
    OBJECT_DeleteAllObjects();
    return 0;
}

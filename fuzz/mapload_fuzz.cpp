// Fuzz target: an arbitrary file as the map held in memory, read by the
// game's map loading thread as a Workshop map is: the whole-file check, the
// records, the things through their types' readers, the trees and the
// lightmap. Whatever it refuses is refused with an error; whatever it
// accepts unloads again.
#include "core/args.h"
#include "core/error.h"
#include "core/file.h"
#include "core/skybox.h"
#include "fuzz/fuzz_support.h"
#include "game/play/game_classes.h"
#include "game/play/map_commands.h"
#include "compiler/map_script_commands.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/object_type.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct FuzzGame {
    TempFolder root;

    FuzzGame()
    {
        setenv("APPDATA", (root.Path() / "appdata").c_str(), 1);
        // The sample maps' own types and sky box.
        const std::filesystem::path scriptdefs = TEST_SourceFolder() / "data/scriptdefs";
        root.Write("game/data/data_scriptdefs.zip",
                   TEST_MakeZip({{"objectdef/samplemaps.txt", TEST_ReadFile(scriptdefs / "objectdef/samplemaps.txt")},
                                 {"skyboxdef/skyboxes.txt", TEST_ReadFile(scriptdefs / "skyboxdef/skyboxes.txt")}}));
        TEST_StartFileSystem(root);
        GAMECLASSES_Register();
        OBJECTTYPE_Construct();
        SKYBOX_Construct();
        // A map's script compiles against the map script commands.
        MAPSCRIPTCOMMAND_Construct();
        MAPSCRIPTCOMMAND_InstallHandlers();
        MAP_Construct();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzGame game;
    FUZZ_InstallFatalHandler();
    uint8_t* buffer = static_cast<uint8_t*>(malloc(size ? size : 1));
    memcpy(buffer, data, size);
    MAP_SetMapBuffer(buffer, uint32_t(size));
    try {
        // The map list refuses what is not of the current format, as the
        // Workshop start does; the rest goes to the loading thread.
        MAP_AddMapListEntry(nullptr);
        const MapListEntry* entry = MAP_FindMapListEntryOrLast(nullptr);
        if (entry && entry->formatIsCurrent) {
            MAP_StartLoadingThread(nullptr);
            while (MAP_GetMapState() == MAPSTATE_THREAD_RUNNING || MAP_GetMapState() == MAPSTATE_THREAD_DONE)
                MAP_Tick();
        }
    } catch (const CRecoverableError&) {
    } catch (const FuzzFatal&) {
    }
    MAP_JoinLoadingThread();
    MAP_UnloadMap();
    MAP_SetMapBuffer(nullptr, 0);
    MAP_ClearMapList();
    return 0;
}

// Fuzz target: arbitrary bytes as the quicksave and as an autosave: the
// load-game menu's header queries, the loads' checks (which read a whole
// autosave) and the list of required mods. Nothing read may pass the data.
#include "core/console.h"
#include "core/skill.h"
#include "game/frontend/persistence/saved_game.h"
#include "fuzz/fuzz_support.h"
#include "services/remote_storage.h"
#include "tests/support/test_support.h"

#include <cstdlib>
#include <cstring>

namespace {

struct FuzzGame {
    TempFolder root;
    FuzzGame()
    {
        setenv("APPDATA", (root.Path() / "appdata").c_str(), 1);
        root.Write("game/data/data_scriptdefs.zip",
                   TEST_MakeZip({{"skilldef/skills.txt", "{ name = \"A\" description = \"A.\" }\n"
                                                          "{ name = \"B\" description = \"B.\" + erasequicksaves }\n"}}));
        TEST_StartFileSystem(root);
        SKILL_Construct();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzGame game;
    FUZZ_InstallFatalHandler();
    REMOTESTORAGE_FileWrite(SAVEDGAME_QUICKSAVE_FILE, data, int32_t(size));
    REMOTESTORAGE_FileWrite("savedgames\\autosave02.qsg", data, int32_t(size));
    for (int32_t slot : {SAVEDGAME_QUICKSAVE_SLOT, 2}) {
        char text[259];
        memset(text, 'x', sizeof(text));
        if (SAVEDGAME_GetDateText(slot, text, sizeof(text)) && !memchr(text, 0, sizeof(text)))
            abort();
        if (SAVEDGAME_GetMapName(slot, text, sizeof(text)) && !memchr(text, 0, sizeof(text)))
            abort();
        int32_t value = 0;
        SAVEDGAME_GetSkill(slot, &value);
        SAVEDGAME_GetScore(slot, &value);
    }
    SAVEDGAME_LoadQuicksave(true);
    SAVEDGAME_LoadAutosave(2, true);
    SAVEDGAME_PrintRequiredMods("savedgames\\autosave02.qsg");
    CONSOLE_Clear();
    return 0;
}

// Fuzz target: arbitrary bytes as a replay started from memory and played
// tick by tick. The first byte chooses how: odd, the rest is the whole
// stream; even, the rest follows a header that names the fuzz game's one
// map, so the records themselves are read. Refused replays leave no buffer;
// a bad record is a recoverable error; no read passes the data.
#include "core/error.h"
#include "core/memory_file.h"
#include "core/skill.h"
#include "game/frontend/persistence/replay.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct FuzzGame {
    TempFolder root;
    FuzzGame()
    {
        setenv("APPDATA", (root.Path() / "appdata").c_str(), 1);
        root.Write("game/data/data_scriptdefs.zip",
                   TEST_MakeZip({{"skilldef/skills.txt", "{ name = \"A\" description = \"A.\" }\n"
                                                          "{ name = \"B\" description = \"B.\" }\n"}}));
        // A map file of the current format whose load ends at once: the
        // replay starts, its map never runs.
        const std::string map = TEST_ReadFile(TEST_SourceFolder() / "fuzz/corpus/mapload/E1L1.map").substr(0, 64);
        root.Write("game/data/data_maps.zip", TEST_MakeZip({{"maps/m.map", map}}));
        TEST_StartFileSystem(root);
        SKILL_Construct();
        MAP_Construct();
        REPLAY_Construct();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzGame game;
    FUZZ_InstallFatalHandler();
    if (size == 0)
        return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!(data[0] & 1))
        bytes = std::string("\1\0\0\0\1m\1\0\0\0\0\1", 12) + bytes;
    if (!REPLAY_AllocateBuffer(uint32_t(bytes.size())))
        return 0;
    memcpy(REPLAY_GetBuffer(), bytes.data(), bytes.size());
    REPLAY_PlayReplayInMemory();
    if (REPLAY_GetPlaybackState() == REPLAYPLAYBACK_NONE && REPLAY_GetBuffer())
        abort(); // refused, yet a buffer is held
    try {
        for (int tick = 0; tick < 100000 && REPLAY_GetPlaybackState() == REPLAYPLAYBACK_PLAYING; ++tick)
            REPLAY_Tick();
    } catch (const CRecoverableError&) {
        if (REPLAY_GetBuffer())
            abort();
    }
    REPLAY_StopPlayback();
    MAP_JoinLoadingThread();
    MAP_UnloadMap();
    return 0;
}

// Quicksaves in the game's own loop: "Game saved." shows where short texts
// show, and a quicksave whose statistics hold a medal cap no run can hold is
// refused by the map loader, naming the section, instead of carrying a medal
// never earned on to the profile.
#include "tests/programs/game_run/game_run.h"

#include "core/memory_file.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/persistence/saved_game.h"
#include "game/frontend/screens/intermission.h"
#include "game/world/map.h"

#include <cstring>
#include <fstream>

class SavedGame : public GameRun {};

TEST_F(SavedGame, GameSavedShowsInTheShortTextSlot)
{
    ASSERT_TRUE(StartMap("E1L1"));
    Run("save_quicksave");
    ASSERT_TRUE(std::filesystem::exists(UserFolder() / "remote/savedgames/quicksave.qqs"));
    const HudState hud = HUD_GetState();
    EXPECT_STREQ(hud.slots[0].text, "Game saved.");
    EXPECT_NE(hud.slots[0].state, 0u);
    EXPECT_STRNE(hud.slots[1].text, "Game saved.") << "not the console line's slot";
}

TEST_F(SavedGame, AMedalCapOutsideTheTiersIsRefusedWhenTheQuicksaveLoads)
{
    ASSERT_TRUE(StartMap("E1L1"));
    // Kills no map of the sample holds make the statistics' bytes unique in
    // the file.
    for (int i = 0; i < 4321; ++i)
        INTERMISSION_AddKill();
    CMemoryFile section;
    INTERMISSION_SaveStats(section);
    const std::string stats(reinterpret_cast<const char*>(section.GetData()), size_t(section.GetSize()));
    section.Close();
    Run("save_quicksave");
    const std::filesystem::path file = UserFolder() / "remote/savedgames/quicksave.qqs";
    std::string bytes = TEST_ReadFile(file);
    const size_t at = bytes.find(stats);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(stats, at + 1), std::string::npos);

    const struct {
        int32_t cap;
        const char* error;
    } cases[] = {
        {-1, "INTERMISSION_LoadStats: The saved game's medal cap -1 is not one of 0 to 4!"},
        {5, "INTERMISSION_LoadStats: The saved game's medal cap 5 is not one of 0 to 4!"},
    };
    for (const auto& c : cases) {
        memcpy(&bytes[at], &c.cap, 4);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        if (MAP_GetMapState() != MAPSTATE_RUNNING) {
            ASSERT_TRUE(StartMap("E1L1"));
        }
        Run("save_quickload");
        // Refused, or (wrongly) loaded and running.
        ASSERT_TRUE(PassUntil(
            [&] { return ErrorText() == c.error || MAP_GetMapState() == MAPSTATE_RUNNING; }, 20000));
        EXPECT_EQ(ErrorText(), c.error);
        EXPECT_LE(INTERMISSION_GetMedalCap(), uint32_t(MEDAL_RUVOVAZI));
        EXPECT_NE(INTERMISSION_GetKills(), 4321) << "no counter of the refused section";
        Press(SDL_SCANCODE_RETURN); // the error's OK
    }
}

// The cheat switches' change callbacks (the intermission's medal cap and the
// player's episode-start flag, the world's time for cht_freeze) and the
// thirteen joke commands.
#include "core/command.h"
#include "core/cvars.h"
#include "core/game.h"
#include "core/memory_file.h"
#include "game/frontend/screens/intermission.h"
#include "game/play/cheats.h"
#include "tests/support/test_game.h"
#include "tests/support/test_player.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class Cheats : public testing::Test {
protected:
    void SetUp() override
    {
        m_game = std::make_unique<MountedGame>(std::vector<ZipMember>{});
        // The player must exist before FreshRun sets its episodeStarted flag.
        TEST_MakePlayer();
        FreshRun();
        CHEAT_Construct();
    }
    void TearDown() override
    {
        // The cheat variables are globals that outlive the fixture, so each is switched off here;
        // otherwise the next test would start with it on.
        CHEAT_Destruct();
        for (CBoolCVar* cheat : {&cht_invulnerable, &cht_ghost, &cht_freeze, &cht_freezeweaponparticles})
            cheat->SetValue(false);
        OBJECT_DeleteAllObjects();
        OBJECTTYPE_Destruct();
        m_game.reset();
        MAP_SetMapState(MAPSTATE_NONE);
        MAP_SetTimeScale(1.0f);
        GAME_SetGameMode(0);
    }
    static void Run(const char* line)
    {
        // Queuing and then ticking once carries out the line before Run returns, so the checks
        // that follow see its effect.
        COMMAND_QueueCommands(line);
        COMMAND_Tick();
    }
    // A run that may still earn every medal, of the episode from its start.
    static void FreshRun()
    {
        CMemoryFile stats; // the statistics section with the medal cap alone
        // The top medal is written as the cap. The stream is rewound so that
        // INTERMISSION_LoadStats reads from that word.
        STREAM_WriteU32(stats, MEDAL_RUVOVAZI);
        stats.Seek(0, 0);
        INTERMISSION_LoadStats(stats);
        stats.Close();
        PLAYER_GetPlayer()->episodeStarted = 1;
    }
    // True only when the cap is back at MEDAL_RUVOVAZI and the episode-start flag is set, the
    // state FreshRun leaves.
    static bool Fresh() { return INTERMISSION_GetMedalCap() == MEDAL_RUVOVAZI && PLAYER_GetPlayer()->episodeStarted; }
    // The medal cap lowered to bronze and the episode-start flag cleared.
    static bool Spoiled()
    {
        return INTERMISSION_GetMedalCap() == MEDAL_BRONZE && !PLAYER_GetPlayer()->episodeStarted;
    }
    std::unique_ptr<MountedGame> m_game;
};

} // namespace

TEST_F(Cheats, TurningACheatOnSpoilsTheRunAndTurningItOffLeavesThatSo)
{
    // Each cheat spoils the run when it is turned on. After a fresh run, turning it off leaves the
    // run fresh: switching off neither spoils the run nor undoes an earlier spoiling.
    for (const char* cheat : {"cht_invulnerable", "cht_ghost", "cht_freezeweaponparticles"}) {
        FreshRun();
        Run((std::string(cheat) + " true").c_str());
        EXPECT_TRUE(Spoiled()) << cheat;
        FreshRun();
        Run((std::string(cheat) + " false").c_str());
        EXPECT_TRUE(Fresh()) << cheat;
    }
    EXPECT_FALSE(cht_ghost.GetValue());
}

TEST_F(Cheats, FreezeStopsTimeOnlyWhileANormalGameRuns)
{
    // The title screen: no map runs.
    Run("cht_freeze true");
    EXPECT_EQ(MAP_GetTimeScale(), 1.0f);
    EXPECT_TRUE(Fresh());
    Run("cht_freeze false");

    MAP_SetMapState(MAPSTATE_RUNNING);
    GAME_SetGameMode(1); // time attack
    Run("cht_freeze true");
    EXPECT_EQ(MAP_GetTimeScale(), 1.0f);
    EXPECT_TRUE(Fresh());
    Run("cht_freeze false");

    // Only a running map in game mode 0 lets cht_freeze set the time scale to 0 and spoil the run.
    // Turning it off brings the scale back to 1.0 without spoiling again.
    GAME_SetGameMode(0);
    Run("cht_freeze true");
    EXPECT_EQ(MAP_GetTimeScale(), 0.0f);
    EXPECT_TRUE(Spoiled());
    FreshRun();
    Run("cht_freeze false");
    EXPECT_EQ(MAP_GetTimeScale(), 1.0f);
    EXPECT_TRUE(Fresh());
}

TEST_F(Cheats, TheJokeCommandsEachPrintTheirLineAndAreNotOffered)
{
    const struct {
        const char* command;
        const char* line;
    } jokes[] = {
        {"idchoppers", "Get to da choppah!"},
        {"iddqd", "College Degreelessness Mode ON"},
        {"idnoclip", "You seem to be a little confused."},
        {"idspispopd", "I'll smash your FACE into small piles of putrid debris!"},
        {"idkfa", "That is indeed one killer fucking arsenal you have there."},
        {"vega", "You mean Quarn."},
        {"msp", "SNAP!"},
        {"cable", "Gotta get rough!"},
        {"mvc2", "IT'S MAHVEL, BABY!"},
        {"mvc3", "Dark Phoenix rises!"},
        {"umvc3", "Dark Wesker rises!"},
        {"DOOM", "'s Arrival"},
        {"tl2", "The horse makes unbroken eye contact with you. While urinating."},
    };
    for (const auto& joke : jokes) {
        Run(joke.command);
        // Each command prints exactly its line, followed by a newline.
        EXPECT_EQ(TEST_ConsoleLine(), std::string(joke.line) + "\n") << joke.command;
        const ConsoleCommand* command = COMMAND_FindCommand(joke.command);
        ASSERT_NE(command, nullptr) << joke.command;
        // The command is registered and can be found by its name, but it is not listed.
        EXPECT_FALSE(command->IsListed()) << joke.command;
    }
    std::vector<std::string> offered;
    // Prefix matching finds none of the joke commands, so none of them is offered.
    for (const char* prefix : {"id", "mvc", "umvc", "vega", "msp", "cable", "doom", "tl"})
        COMMAND_GetMatchingCommands(prefix, offered);
    EXPECT_TRUE(offered.empty()) << offered.front();
    // Running the jokes does not spoil the run.
    EXPECT_TRUE(Fresh());
}

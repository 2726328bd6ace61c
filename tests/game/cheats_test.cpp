// The cheat switches' change callbacks (the medal cap and the episode-start
// flag through the calls the game lends the map module, the world's time
// for cht_freeze) and the thirteen joke commands.
#include "core/command.h"
#include "core/cvars.h"
#include "core/game.h"
#include "game/cheats.h"
#include "tests/support/test_support.h"
#include "world/map.h"
#include "world/map_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records each hook call as text, in order, so a test can compare the exact sequence. SetUp clears
// it, and so does any test that checks a later step on its own.
std::vector<std::string> g_calls;

class Cheats : public testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        MapHooks hooks;
        // The tier is printed with std::to_string, so capping at tier 0 records "cap 0".
        hooks.intermissionCapMedal = [](uint32_t tier) { g_calls.push_back("cap " + std::to_string(tier)); };
        hooks.clearEpisodeRun = [] { g_calls.push_back("clear episode run"); };
        MAP_SetHooks(hooks);
        // The hooks are installed before the cheats are constructed.
        CHEAT_Construct();
    }
    void TearDown() override
    {
        CHEAT_Destruct();
        // The cheat cvars and the map and game settings are globals that outlive each test, so
        // they are reset here to keep the next test from starting with a cheat on, a frozen clock
        // or time attack mode.
        for (CBoolCVar* cheat : {&cht_invulnerable, &cht_ghost, &cht_freeze, &cht_freezeweaponparticles})
            cheat->SetValue(false);
        MAP_SetHooks(MapHooks{});
        MAP_SetMapState(MAPSTATE_NONE);
        MAP_SetTimeScale(1.0f);
        GAME_SetGameMode(0);
    }
    static void Run(const char* line)
    {
        // Queues the line and ticks once, so the command has run when Run returns.
        COMMAND_QueueCommands(line);
        COMMAND_Tick();
    }
};

} // namespace

TEST_F(Cheats, TurningACheatOnSpoilsTheRunAndTurningItOffLeavesThatSo)
{
    for (const char* cheat : {"cht_invulnerable", "cht_ghost", "cht_freezeweaponparticles"}) {
        g_calls.clear();
        // Turning a cheat on caps the medal at tier 0 and then clears the episode run, in that
        // order.
        Run((std::string(cheat) + " true").c_str());
        EXPECT_EQ(g_calls, (std::vector<std::string>{"cap 0", "clear episode run"})) << cheat;
        Run((std::string(cheat) + " false").c_str());
        // The size stays 2 because turning the cheat off makes no hook call.
        EXPECT_EQ(g_calls.size(), 2u) << cheat;
    }
    EXPECT_FALSE(cht_ghost.GetValue());
}

TEST_F(Cheats, FreezeStopsTimeOnlyWhileANormalGameRuns)
{
    // The title screen: no map runs.
    Run("cht_freeze true");
    EXPECT_EQ(MAP_GetTimeScale(), 1.0f);
    EXPECT_TRUE(g_calls.empty());
    Run("cht_freeze false");

    // The map is running but the game is in mode 1, so freeze leaves the time scale at 1 and
    // spoils nothing.
    MAP_SetMapState(MAPSTATE_RUNNING);
    GAME_SetGameMode(1); // time attack
    Run("cht_freeze true");
    EXPECT_EQ(MAP_GetTimeScale(), 1.0f);
    EXPECT_TRUE(g_calls.empty());
    Run("cht_freeze false");

    GAME_SetGameMode(0);
    // Only mode 0 with a running map stops time and spoils the run. Turning freeze off brings the
    // scale back to 1 but adds no hook call.
    Run("cht_freeze true");
    EXPECT_EQ(MAP_GetTimeScale(), 0.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"cap 0", "clear episode run"}));
    Run("cht_freeze false");
    EXPECT_EQ(MAP_GetTimeScale(), 1.0f);
    EXPECT_EQ(g_calls.size(), 2u);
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
        // The console's last line must be the joke's text exactly, followed by one newline.
        EXPECT_EQ(TEST_ConsoleLine(), std::string(joke.line) + "\n") << joke.command;
        const ConsoleCommand* command = COMMAND_FindCommand(joke.command);
        ASSERT_NE(command, nullptr) << joke.command;
        EXPECT_FALSE(command->IsListed()) << joke.command;
    }
    std::vector<std::string> offered;
    // The prefixes are lower case, so "doom" must not offer the "DOOM" command either.
    for (const char* prefix : {"id", "mvc", "umvc", "vega", "msp", "cable", "doom", "tl"})
        COMMAND_GetMatchingCommands(prefix, offered);
    // gtest streams the message only when the check fails, which is when offered is not empty, so
    // front() always has an element to return.
    EXPECT_TRUE(offered.empty()) << offered.front();
    // None of the joke commands touches the map hooks.
    EXPECT_TRUE(g_calls.empty());
}

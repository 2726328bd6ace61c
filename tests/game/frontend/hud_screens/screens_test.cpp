// The statistics counters and their section, the medal rule, the
// intermission's steps and skipping, and the game-over countdown.
#include "tests/game/frontend/hud_screens/hud_fixture.h"

#include "core/cvars.h"
#include "core/error.h"
#include "core/game.h"
#include "core/memory_file.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "game/world/map.h"

#include "tests/support/hearing_sound.h"

#include <cstring>
#include <string>
#include <thread>

namespace {

class Screens : public HudTest {
protected:
    // The game is restarted with two skills of its own: the second, which the fixture configured,
    // has highestmedal ruvovazi.
    void SetUp() override
    {
        HudTest::SetUp();
        // The configured skill allows every medal.
        Stop();
        Start("{ name = \"Skill0\" description = \"A.\" }\n{ name = \"Skill1\" description = \"B.\" highestmedal = ruvovazi }\n");
        // The map state is set running again after the restart, as HudTest::SetUp did.
        MAP_SetMapState(MAPSTATE_RUNNING);
    }
    static void IntermissionTicks(int count)
    {
        for (int i = 0; i < count; i++)
            INTERMISSION_Tick();
    }
    static void GameOverTicks(int count)
    {
        for (int i = 0; i < count; i++)
            GAMEOVER_Tick();
    }
    // Sends a press of key 57 to the intermission and answers whether it was taken.
    static bool Space() { return INTERMISSION_HandleInput(InputEvent{INPUTEVENT_PRESSED, 57, 0, 0}); }
    // Counters: monsters, kills, treasure total, found, secret total, found.
    static void SetCounters(int monsters, int kills, int treasure, int found, int secrets, int secretsFound)
    {
        // A reset comes first, so each counter holds exactly the number given.
        INTERMISSION_Reset();
        for (int i = 0; i < monsters; i++)
            INTERMISSION_AddMonster();
        for (int i = 0; i < kills; i++)
            INTERMISSION_AddKill();
        for (int i = 0; i < treasure; i++)
            INTERMISSION_AddTreasureTotal();
        for (int i = 0; i < found; i++)
            INTERMISSION_AddTreasure();
        for (int i = 0; i < secrets; i++)
            INTERMISSION_AddSecretTotal();
        for (int i = 0; i < secretsFound; i++)
            INTERMISSION_AddSecret();
    }
};

} // namespace

TEST_F(Screens, CountersGoNegativeTheCapOnlyFallsAndTheSectionRoundTrips)
{
    // Removing a kill from 0 gives -1, because the counters are not clamped at zero.
    INTERMISSION_RemoveKill();
    EXPECT_EQ(INTERMISSION_GetKills(), -1);
    // InitMedalCap sets the cap from the skill, 4 here. CapMedal only lowers it: 3, then 1, and a
    // later 3 leaves it at 1.
    INTERMISSION_InitMedalCap();
    EXPECT_EQ(INTERMISSION_GetMedalCap(), 4u) << "a skill that allows every medal";
    INTERMISSION_CapMedal(3);
    EXPECT_EQ(INTERMISSION_GetMedalCap(), 3u);
    INTERMISSION_CapMedal(1);
    INTERMISSION_CapMedal(3);
    EXPECT_EQ(INTERMISSION_GetMedalCap(), 1u);
    // With cht_fly on, InitMedalCap sets the cap to 0.
    cht_fly.SetValue(true);
    INTERMISSION_InitMedalCap();
    cht_fly.SetValue(false);
    EXPECT_EQ(INTERMISSION_GetMedalCap(), 0u);

    SetCounters(7, 5, 4, 3, 2, 1);
    CMemoryFile stream;
    INTERMISSION_SaveStats(stream);
    // The section always has the fixed size INTERMISSION_STATS_SIZE.
    ASSERT_EQ(stream.GetSize(), INTERMISSION_STATS_SIZE);
    INTERMISSION_Reset();
    // The cap is set back to 4 before the load, so the 0 read after it comes from the section.
    INTERMISSION_InitMedalCap();
    stream.Seek(0, 0);
    INTERMISSION_LoadStats(stream);
    EXPECT_EQ(INTERMISSION_GetMedalCap(), 0u) << "a capped run stays capped";
    EXPECT_EQ(INTERMISSION_GetNumMonsters(), 7);
    EXPECT_EQ(INTERMISSION_GetKills(), 5);
    EXPECT_EQ(INTERMISSION_GetTreasureTotal(), 4);
    EXPECT_EQ(INTERMISSION_GetTreasure(), 3);
    EXPECT_EQ(INTERMISSION_GetSecretTotal(), 2);
    EXPECT_EQ(INTERMISSION_GetSecrets(), 1);
    // A short stream leaves the fields it does not reach.
    CMemoryFile shortStream;
    // Ten bytes reach far enough to set the kills to 5. The monsters keep the reset value 0, and
    // the secrets keep the 1 added just before the load.
    shortStream.Write(stream.GetData(), 10);
    shortStream.Seek(0, 0);
    INTERMISSION_Reset();
    INTERMISSION_AddSecret();
    INTERMISSION_LoadStats(shortStream);
    EXPECT_EQ(INTERMISSION_GetKills(), 5);
    EXPECT_EQ(INTERMISSION_GetNumMonsters(), 0);
    EXPECT_EQ(INTERMISSION_GetSecrets(), 1);
    shortStream.Close();
    stream.Close();
}

TEST_F(Screens, AMedalCapOutsideTheTiersIsNeverTaken)
{
    // A section with such a cap is refused whole.
    SetCounters(7, 5, 4, 3, 2, 1);
    INTERMISSION_InitMedalCap();
    INTERMISSION_CapMedal(MEDAL_GOLD);
    // Each bad cap goes over the first 4 bytes, and the next 24 are zeroed. Had the section been
    // taken, the kills would change, so kills staying at 5 shows nothing was applied.
    for (int32_t cap : {-1, 5, INT32_MIN}) {
        CMemoryFile stream;
        INTERMISSION_SaveStats(stream);
        memcpy(stream.GetData(), &cap, 4);
        memset(stream.GetData() + 4, 0, 24);
        stream.Seek(0, 0);
        try {
            INTERMISSION_LoadStats(stream);
            ADD_FAILURE() << "cap " << cap << " taken";
        } catch (const CRecoverableError& error) {
            EXPECT_EQ(std::string(error.Text()), "INTERMISSION_LoadStats: The saved game's medal cap " +
                                                     std::to_string(cap) + " is not one of 0 to 4!");
        }
        stream.Close();
        EXPECT_EQ(INTERMISSION_GetMedalCap(), uint32_t(MEDAL_GOLD));
        EXPECT_EQ(INTERMISSION_GetKills(), 5);
    }
    // A tier above the best lowers nothing and never turns the cap negative.
    INTERMISSION_CapMedal(0xFFFFFFFFu);
    // Caps of 0xFFFFFFFF and 5 both leave MEDAL_GOLD in place.
    INTERMISSION_CapMedal(5);
    EXPECT_EQ(INTERMISSION_GetMedalCap(), uint32_t(MEDAL_GOLD));
}

TEST_F(Screens, MedalTermsFollowTheThresholds)
{
    const struct {
        MedalInputs in;
        int32_t medal;
        const char* what;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 100, -1, 0, 0}, MEDAL_PLATINUM, "empty map: three complete terms, no par time"},
        {{10, 10, 5, 5, 3, 3, 50, 60, 1000, 1000}, MEDAL_RUVOVAZI, "everything complete"},
        {{8, 10, 5, 5, 3, 3, 50, 60, 1000, 1000}, MEDAL_PLATINUM, "kills 8 of 10: both thresholds are 8"},
        {{10, 10, 5, 10, 3, 3, 50, 60, 1000, 1000}, MEDAL_PLATINUM, "treasure 5 of 10: 5/6"},
        {{10, 10, 5, 5, 3, 3, 64, 60, 1000, 1000}, MEDAL_PLATINUM, "time within 1.0625 par"},
        {{10, 10, 5, 5, 3, 3, 50, 0, 1000, 1000}, MEDAL_PLATINUM, "no par time: a quarter"},
        {{0, 10, 0, 10, 0, 3, 500, 60, 0, 1000}, MEDAL_BRONZE, "nothing done"},
        {{-1, 0, -5, 0, 0, 0, 50, 60, -10, 0}, MEDAL_SILVER, "negative counters never divide by zero"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(INTERMISSION_ComputeMedal(c.in), c.medal) << c.what;
    // Tier 4 gives a bonus of 25000; index 9 is past the tiers and still gives 1000.
    EXPECT_EQ(INTERMISSION_GetMedalBonus(4), 25000);
    EXPECT_EQ(INTERMISSION_GetMedalBonus(9), 1000);
}

TEST_F(Screens, SpaceRunsEachRemainingStepOnceAndTheMedalIsCapped)
{
    SetCounters(10, 10, 0, 0, 0, 0);
    INTERMISSION_InitMedalCap();
    INTERMISSION_CapMedal(MEDAL_PLATINUM); // the player died
    // A map time of 30 * 60 and a 5000 point total go into the sequence's points below.
    MAP_SetMapTime(30 * 60);
    Player().pointsTotal = 5000;
    INTERMISSION_Start("E1L2");
    EXPECT_EQ(INTERMISSION_GetState(), 1u);
    // Start enters state 1, and one tick moves to state 2.
    IntermissionTicks(1);
    EXPECT_EQ(INTERMISSION_GetState(), 2u);
    IntermissionTicks(21 * 7);
    ASSERT_EQ(INTERMISSION_GetState(), 9u) << "states 2 to 8 of 21 ticks each, then the kills step";
    EXPECT_EQ(Player().score, 500u + 500u) << "10 kills x 50 and the all-killed bonus";
    // Space runs every remaining step at once and lands in state 20; a second press moves to state
    // 21.
    EXPECT_TRUE(Space());
    EXPECT_EQ(INTERMISSION_GetState(), 20u);
    const IntermissionState& s = INTERMISSION_GetSequence();
    EXPECT_EQ(s.killsTallied, 10);
    // E1L2 has no map info here, so parTime is -1.
    EXPECT_EQ(s.parTime, -1) << "no map info: no par time";
    // kills 500 + 500, treasure and secrets bonuses, score bonus (par 0).
    EXPECT_EQ(s.points, 5000 + 1000 + 500 + 500 + 500);
    EXPECT_EQ(s.medal, MEDAL_PLATINUM);
    EXPECT_EQ(Player().score, 1000u + 500u + 500u + 500u + 10000u) << "the bonuses and the platinum medal's";
    EXPECT_TRUE(Space());
    EXPECT_EQ(INTERMISSION_GetState(), 21u);
    // Other keys and releases are not taken.
    EXPECT_FALSE(INTERMISSION_HandleInput(InputEvent{INPUTEVENT_PRESSED, 28, 0, 0}));
}

TEST_F(Screens, TheSpecialIntermissionFadesOutAndRecordsNothing)
{
    // The special intermission starts in state 23, and Space is not taken there.
    INTERMISSION_StartSpecial("E1L6");
    EXPECT_EQ(INTERMISSION_GetState(), 23u);
    EXPECT_FALSE(Space());
    // The main menu stays closed for 30 ticks and opens on the 31st, with nothing added to the
    // score.
    IntermissionTicks(30);
    EXPECT_FALSE(MENU_IsMenuOpen(false));
    IntermissionTicks(1);
    EXPECT_EQ(Player().score, 0u);
    // A map outside the map list leads back to the main menu.
    EXPECT_TRUE(MENU_IsMenuOpen(false));
}

TEST_F(Screens, TheContinueCountdownLastsNineHundredNinetyTicks)
{
    // The music heard: the continue's while it counts, the game over's once
    // it has run out.
    Hearing hearing;
    // Start enters state 1 and one tick moves to state 2. Sixty more ticks reach state 3, with a
    // countdown of 10 and the continue music.
    GAMEOVER_Start();
    EXPECT_EQ(GAMEOVER_GetState(), 1u);
    GameOverTicks(1);
    EXPECT_EQ(GAMEOVER_GetState(), 2u);
    GameOverTicks(60);
    ASSERT_EQ(GAMEOVER_GetState(), 3u);
    EXPECT_EQ(GAMEOVER_GetCountdown(), 10u);
    EXPECT_EQ(Hearing::Music(), std::vector<std::string>{"Continue"});
    // State 3 lasts 990 ticks. After 989 of them the countdown is 0, and the next tick moves to
    // state 5 and starts the game-over music.
    GameOverTicks(989);
    EXPECT_EQ(GAMEOVER_GetState(), 3u);
    EXPECT_EQ(GAMEOVER_GetCountdown(), 0u);
    GameOverTicks(1);
    EXPECT_EQ(GAMEOVER_GetState(), 5u);
    EXPECT_EQ(Hearing::Music(), (std::vector<std::string>{"Continue", "Game Over"}));
    // 5 + 180 + 60 further ticks end the screen in state 0 and leave the map unloaded.
    GameOverTicks(5 + 180 + 60);
    EXPECT_EQ(GAMEOVER_GetState(), 0u);
    EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE) << "the map is unloaded";
}

TEST_F(Screens, KeysHurryTheCountdownAndConfirmContinues)
{
    GAMEOVER_Start();
    GameOverTicks(61);
    ASSERT_EQ(GAMEOVER_GetState(), 3u);
    // A release of key 30 is taken. Ten presses then bring the countdown from 10 to 0, and a press
    // at 0 moves to state 5.
    EXPECT_TRUE(GAMEOVER_HandleInput(InputEvent{INPUTEVENT_RELEASED, 30, 0, 0}));
    for (int i = 0; i < 10; i++)
        EXPECT_TRUE(GAMEOVER_HandleInput(InputEvent{INPUTEVENT_PRESSED, 30, 0, 0}));
    EXPECT_EQ(GAMEOVER_GetCountdown(), 0u);
    EXPECT_EQ(GAMEOVER_GetState(), 3u);
    EXPECT_TRUE(GAMEOVER_HandleInput(InputEvent{INPUTEVENT_PRESSED, 30, 0, 0}));
    EXPECT_EQ(GAMEOVER_GetState(), 5u);

    GAMEOVER_Start();
    GameOverTicks(61);
    // Key 28 moves state 3 to state 4. A second press of it is taken, and the screen ends 15 ticks
    // later with one continue counted.
    EXPECT_TRUE(GAMEOVER_HandleInput(InputEvent{INPUTEVENT_PRESSED, 28, 0, 0}));
    EXPECT_EQ(GAMEOVER_GetState(), 4u);
    EXPECT_TRUE(GAMEOVER_HandleInput(InputEvent{INPUTEVENT_PRESSED, 28, 0, 0}));
    GameOverTicks(14);
    EXPECT_EQ(Player().continues, 0u);
    GameOverTicks(1);
    EXPECT_EQ(GAMEOVER_GetState(), 0u);
    EXPECT_EQ(Player().continues, 1u);
    // Once the screen is in state 0, it takes no more input.
    EXPECT_FALSE(GAMEOVER_HandleInput(InputEvent{INPUTEVENT_PRESSED, 28, 0, 0}));
}

// The loading thread restores the counters from a quicksave's section while
// the main thread counts kills: each restore lands whole, and each kill
// counts on top of the last restore before it.
TEST(ScreensConcurrent, ConcurrentStatsRestoreWhileTheMainThreadCounts)
{
    // The section: 1000 of 1200 monsters killed, 7 of 9 treasures and 2 of
    // 3 secrets found.
    constexpr int32_t SAVED_KILLS = 1000, KILLS = 500, RESTORES = 500;
    // A plain TEST has no fixture, so the intermission counters are reset here by hand.
    INTERMISSION_Reset();
    const auto repeat = [](int count, void (*add)()) {
        for (int i = 0; i < count; i++)
            add();
    };
    // The section is built by adding the counts and saving them. A reset then lets the main thread
    // start counting from zero.
    repeat(SAVED_KILLS, INTERMISSION_AddKill);
    repeat(1200, INTERMISSION_AddMonster);
    repeat(7, INTERMISSION_AddTreasure);
    repeat(9, INTERMISSION_AddTreasureTotal);
    repeat(2, INTERMISSION_AddSecret);
    repeat(3, INTERMISSION_AddSecretTotal);
    CMemoryFile section;
    INTERMISSION_SaveStats(section);
    INTERMISSION_Reset();

    // The loader rewinds and loads the same section stream 500 times.
    std::thread loader([&] {
        for (int i = 0; i < RESTORES; i++) {
            section.Seek(0, 0);
            INTERMISSION_LoadStats(section);
        }
    });
    // Before the first restore the main thread sees its own kills; after
    // one, the section's and the kills since, never fewer.
    int strange = 0;
    std::string first;
    for (int32_t i = 0; i < KILLS; i++) {
        INTERMISSION_AddKill();
        const int32_t kills = INTERMISSION_GetKills();
        // A count is strange if it is neither the main thread's own i + 1 nor between SAVED_KILLS
        // and SAVED_KILLS + i + 1. Only the first strange count is described.
        if (kills != i + 1 && (kills < SAVED_KILLS || kills > SAVED_KILLS + i + 1) && strange++ == 0)
            first = "after kill " + std::to_string(i + 1) + " the count was " + std::to_string(kills);
    }
    loader.join();
    EXPECT_EQ(strange, 0) << first;
    // The last restore came after some of the kills, or after all of them.
    EXPECT_GE(INTERMISSION_GetKills(), SAVED_KILLS);
    EXPECT_LE(INTERMISSION_GetKills(), SAVED_KILLS + KILLS);
    // The main thread never touches these counters, so they must equal the section's values.
    EXPECT_EQ(INTERMISSION_GetNumMonsters(), 1200);
    EXPECT_EQ(INTERMISSION_GetTreasure(), 7);
    EXPECT_EQ(INTERMISSION_GetTreasureTotal(), 9);
    EXPECT_EQ(INTERMISSION_GetSecrets(), 2);
    EXPECT_EQ(INTERMISSION_GetSecretTotal(), 3);
    section.Close();
    // The counters are reset, so no later test inherits the section's values.
    INTERMISSION_Reset();
}

// Achievements: awards by index counted once and stored, refused with a mod
// loaded, display texts when the user's stats arrive, and stores the
// service refuses retried every tick.
#include "tests/game/frontend/steam/steam_fixture.h"

#include "core/console.h"
#include "game/frontend/steam/achievements.h"
#include "services/service_calls.h"
#include "services/services.h"
#include "services/user_stats.h"

#include <string>

namespace {

// Schema rows give API name, hidden flag, display name and description; the tests reach them as
// indices 0, 6 and 68 of the handler's table.
const char kSchema[] = "ACHIEVEMENT_DEFEATDIVURE 0 \"Divure Falls\" \"Defeat Divure.\"\n"
                       "ACHIEVEMENT_MEDAL_GOLD 0 \"Golden\" \"Earn a gold medal on a map.\"\n"
                       "ACHIEVEMENT_GIMMICK_NEWHIGHSCORE 1 \"Personal Best\" \"Beat your high score.\"\n";

class Achievements : public SteamTest {
protected:
    void SetUp() override
    {
        SteamTest::SetUp();
        // The length leaves out the array's terminating null.
        USERSTATS_SetSchema(kSchema, sizeof(kSchema) - 1);
    }
    // Counts the stored notices.
    CCallback<UserAchievementStored> stored{SERVICENOTICE_ACHIEVEMENTSTORED,
                                            [this](const UserAchievementStored&) { ++stores; }};
    // Raised by the stored callback above, once for each store notice that Pump delivers.
    int stores = 0;
};

} // namespace

TEST_F(Achievements, AnAwardCountsOnceAndIsStoredWithTheTextsOfTheSchema)
{
    StartHandlers();
    ASSERT_TRUE(ACHIEVEMENTS_IsInitialised());
    // Display texts are copied only when the stats-received notice is delivered here; before it
    // the names are still empty.
    Pump();
    const Achievement* gold = ACHIEVEMENTS_GetAchievement(6);
    ASSERT_NE(gold, nullptr);
    EXPECT_STREQ(gold->apiName, "ACHIEVEMENT_MEDAL_GOLD");
    EXPECT_STREQ(gold->name, "Golden");
    EXPECT_STREQ(gold->description, "Earn a gold medal on a map.");
    EXPECT_EQ(ACHIEVEMENTS_GetAchievement(68)->hidden, 1);
    EXPECT_EQ(gold->achieved, 0);

    ACHIEVEMENTS_UnlockAchievement(6);
    ACHIEVEMENTS_UnlockAchievement(6);
    // Indices outside 0 to 68 are ignored, so neither they nor the repeat of index 6 add a store.
    for (int32_t outside : {-1, 69, 1000})
        ACHIEVEMENTS_UnlockAchievement(outside);
    Pump();
    EXPECT_EQ(stores, 1) << "one store for two awards of one index";
    EXPECT_EQ(gold->achieved, 1);
    // The unlock time is the wall clock at the award, so it lies within seconds of now.
    EXPECT_NEAR(double(gold->unlockTime), double(time(nullptr)), 5.0);
    // rfind with position 0 checks that the file begins with the gold line.
    EXPECT_EQ(TEST_ReadFile(UserFolder() / "stats.txt").rfind("ACHIEVEMENT_MEDAL_GOLD 1 ", 0), 0u);

    // The next start reads it back.
    StopHandlers();
    // After this shutdown the restart reads the achievements back from stats.txt on disk.
    SERVICES_Shutdown();
    StartHandlers();
    Pump();
    EXPECT_EQ(ACHIEVEMENTS_GetAchievement(6)->achieved, 1);
    EXPECT_EQ(ACHIEVEMENTS_GetAchievement(0)->achieved, 0);
}

TEST_F(Achievements, NothingIsAwardedWithAModLoaded)
{
    Stop();
    // The true argument restarts the test game with a mod loaded.
    Start(DefaultSkills(), true);
    StartHandlers();
    Pump();
    ACHIEVEMENTS_UnlockAchievement(0);
    Pump();
    EXPECT_EQ(ACHIEVEMENTS_GetAchievement(0)->achieved, 0);
    EXPECT_EQ(stores, 0);
}

TEST_F(Achievements, StatsOfAnotherGameOrAFailedRequestChangeNothing)
{
    // A failed stats request leaves the display texts empty.
    SERVICES_SetFailureMode(SERVICEFAILURE_UNSUCCESSFUL);
    StartHandlers();
    Pump();
    EXPECT_STREQ(ACHIEVEMENTS_GetAchievement(0)->name, "");
    SERVICES_SetFailureMode(SERVICEFAILURE_NONE);
    SERVICES_Notify<UserStatsReceived>(SERVICENOTICE_STATSRECEIVED, [](UserStatsReceived& r) {
        // A notice for another app id is ignored even though its result is OK.
        r.gameId = SERVICES_GetAppId() + 1;
        r.result = SERVICERESULT_OK;
    });
    Pump();
    EXPECT_STREQ(ACHIEVEMENTS_GetAchievement(0)->name, "");
}

TEST_F(Achievements, AStoreTheServiceRefusesIsRetriedEachTickAndAFailedWriteIsSaid)
{
    StartHandlers();
    Pump();
    // IO failure makes the service refuse the store, which then stays pending across ticks until
    // one succeeds.
    SERVICES_SetFailureMode(SERVICEFAILURE_IO);
    ACHIEVEMENTS_UnlockAchievement(0);
    EXPECT_TRUE(ACHIEVEMENTS_IsStorePending());
    ACHIEVEMENTS_Tick();
    EXPECT_TRUE(ACHIEVEMENTS_IsStorePending());
    SERVICES_SetFailureMode(SERVICEFAILURE_NONE);
    ACHIEVEMENTS_Tick();
    EXPECT_FALSE(ACHIEVEMENTS_IsStorePending());
    Pump();
    EXPECT_EQ(TEST_ReadFile(UserFolder() / "stats.txt").rfind("ACHIEVEMENT_DEFEATDIVURE 1 ", 0), 0u);

    // A file that cannot be written: said once, and retried.
    std::filesystem::remove(UserFolder() / "stats.txt");
    // A directory in place of stats.txt makes the file impossible to write.
    std::filesystem::create_directories(UserFolder() / "stats.txt/inside");
    ACHIEVEMENTS_UnlockAchievement(68);
    Pump();
    EXPECT_EQ(TEST_ConsoleLine(), "CSteamAchievementsHandler::OnAchievementStored: Couldn't store the achievements!");
    EXPECT_TRUE(ACHIEVEMENTS_IsStorePending());
    CONSOLE_Clear();
    ACHIEVEMENTS_Tick();
    Pump();
    // The retry fails again but logs nothing.
    EXPECT_EQ(TEST_ConsoleLine(), "") << "said once";
    std::filesystem::remove_all(UserFolder() / "stats.txt");
    ACHIEVEMENTS_Tick();
    Pump();
    EXPECT_FALSE(ACHIEVEMENTS_IsStorePending());
    // find, not a prefix check, since this line need not start the file.
    EXPECT_NE(TEST_ReadFile(UserFolder() / "stats.txt").find("ACHIEVEMENT_GIMMICK_NEWHIGHSCORE 1 "), std::string::npos);
}

TEST_F(Achievements, WithoutTheServiceAnAwardLastsThisRunOnly)
{
    StartHandlers(true);
    // Without SERVICES_Init the handler is not initialised, so an award is kept in memory and
    // never queued for a store.
    EXPECT_FALSE(ACHIEVEMENTS_IsInitialised());
    ACHIEVEMENTS_UnlockAchievement(21);
    EXPECT_EQ(ACHIEVEMENTS_GetAchievement(21)->achieved, 1);
    EXPECT_FALSE(ACHIEVEMENTS_IsStorePending());
}

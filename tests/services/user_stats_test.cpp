// User stats: the schema's lines, achievements set and stored in the stats
// file, read back by the next run, and refused stores.
#include "tests/services/services_fixture.h"

#include "services/user_stats.h"

#include <string>
#include <vector>

namespace {

// Each achievement line holds a name, a hidden flag of 0 or 1, a quoted display name and a quoted
// description. Whole-line comments, blank lines and trailing // comments are accepted, since the
// fixture expects no bad line.
const char kSchema[] = "// two achievements\n"
                       "ACHIEVEMENT_ONE 0 \"First\" \"Do the first thing.\"\n"
                       "\n"
                       "ACHIEVEMENT_TWO 1 \"Second\" \"Do the second thing.\"   // hidden\n";

class UserStats : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // A return of 0 means no line was bad. sizeof minus one leaves out the array's terminating
        // null.
        ASSERT_EQ(USERSTATS_SetSchema(kSchema, sizeof(kSchema) - 1), 0);
    }
    // Asks for the stats and waits for their notice.
    void Receive()
    {
        // The callback exists only inside Receive and is registered before the request, so the
        // notice delivered by Pump reaches it.
        CCallback<UserStatsReceived> received(SERVICENOTICE_STATSRECEIVED,
                                              [this](const UserStatsReceived& r) { m_received = r; });
        ASSERT_TRUE(USERSTATS_RequestCurrentStats());
        Pump();
        ASSERT_EQ(m_received.result, SERVICERESULT_OK);
        EXPECT_EQ(m_received.gameId, SERVICES_GetAppId());
    }
    UserStatsReceived m_received;
};

} // namespace

TEST(UserStatsSchema, LinesThatDoNotReadAreSkippedAndTheFirstIsNamed)
{
    struct Case {
        std::string text;
        int32_t firstBad;
        int32_t count;
    } cases[] = {
        {"A 0 \"a\" \"b\"\nB 1 \"c\" \"d\"\n", 0, 2},
        {"A 0 \"a\" \"b\"\r\nB 1 \"c\" \"d\"\r\n", 0, 2},
        {"A 2 \"a\" \"b\"\nB 1 \"c\" \"d\"\n", 1, 1},      // hidden is 0 or 1
        {"A 0 \"a\"\nB 0 \"c\" \"d\"\n", 1, 1},            // too few fields
        {"A 0 \"a\" \"b\" extra\n", 1, 0},                 // too many
        {"A 0 \"a \"b\"\n", 1, 0},                         // an open quote
        {"A-B 0 \"a\" \"b\"\n", 1, 0},                     // not a name
        {"A 0 \"a\" \"b\"\nA 0 \"c\" \"d\"\n", 2, 1},      // twice
        {"A 0 \"" + std::string(128, 'x') + "\" \"b\"\n", 1, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(USERSTATS_SetSchema(c.text.data(), c.text.size()), c.firstBad) << TEST_Quoted(c.text);
        EXPECT_EQ(USERSTATS_GetNumAchievements(), c.count) << TEST_Quoted(c.text);
    }
}

TEST_F(UserStats, AchievementsAreKeptInTheStatsFileAndReadByTheNextRun)
{
    bool achieved = true;
    uint32_t time = 1;
    // Before stats are received, lookups, sets and stores all fail.
    EXPECT_FALSE(USERSTATS_GetAchievementAndUnlockTime("ACHIEVEMENT_ONE", &achieved, &time)) << "before the stats";
    EXPECT_FALSE(USERSTATS_SetAchievement("ACHIEVEMENT_ONE"));
    EXPECT_FALSE(USERSTATS_StoreStats());
    Receive();
    EXPECT_STREQ(USERSTATS_GetAchievementDisplayAttribute("ACHIEVEMENT_TWO", "name"), "Second");
    EXPECT_STREQ(USERSTATS_GetAchievementDisplayAttribute("ACHIEVEMENT_TWO", "desc"), "Do the second thing.");
    EXPECT_STREQ(USERSTATS_GetAchievementDisplayAttribute("ACHIEVEMENT_TWO", "hidden"), "1");
    EXPECT_STREQ(USERSTATS_GetAchievementDisplayAttribute("ACHIEVEMENT_ONE", "hidden"), "0");
    // An unknown name gives an empty string rather than null.
    EXPECT_STREQ(USERSTATS_GetAchievementDisplayAttribute("NO_SUCH", "name"), "");
    ASSERT_TRUE(USERSTATS_GetAchievementAndUnlockTime("ACHIEVEMENT_ONE", &achieved, &time));
    EXPECT_FALSE(achieved);

    EXPECT_TRUE(USERSTATS_SetAchievement("ACHIEVEMENT_TWO"));
    EXPECT_FALSE(USERSTATS_SetAchievement("NO_SUCH"));
    UserAchievementStored stored;
    CCallback<UserAchievementStored> storedNotice(SERVICENOTICE_ACHIEVEMENTSTORED,
                                                  [&](const UserAchievementStored& r) { stored = r; });
    // true only means the store was started. The outcome comes later in the notice, after Pump.
    ASSERT_TRUE(USERSTATS_StoreStats());
    Pump();
    EXPECT_EQ(stored.result, SERVICERESULT_OK);
    const std::string file = TEST_ReadFile(UserFolder() / "stats.txt");
    // The file must begin with the achieved line: name, flag 1, then the unlock time.
    EXPECT_EQ(file.rfind("ACHIEVEMENT_TWO 1 ", 0), 0u) << file;

    // The next run reads it.
    SERVICES_Shutdown();
    // The restarted layer reads stats.txt again when the stats are requested.
    ASSERT_TRUE(SERVICES_Init());
    Receive();
    ASSERT_TRUE(USERSTATS_GetAchievementAndUnlockTime("ACHIEVEMENT_TWO", &achieved, &time));
    EXPECT_TRUE(achieved);
    // The unlock time recorded by the store is close to now.
    EXPECT_NEAR(double(time), double(::time(nullptr)), 5.0);
}

TEST_F(UserStats, AStoreFailsWhenRequestsFailOrTheFileCannotBeWritten)
{
    Receive();
    USERSTATS_SetAchievement("ACHIEVEMENT_ONE");
    // Under IO failure StoreStats refuses at once and sends no notice.
    SERVICES_SetFailureMode(SERVICEFAILURE_IO);
    EXPECT_FALSE(USERSTATS_StoreStats());
    SERVICES_SetFailureMode(SERVICEFAILURE_NONE);

    // A folder in the file's place: the write fails and the notice says so.
    std::filesystem::create_directories(UserFolder() / "stats.txt");
    UserAchievementStored stored;
    // Preset to OK so that reading FAIL proves the notice came and carried the failure.
    stored.result = SERVICERESULT_OK;
    CCallback<UserAchievementStored> storedNotice(SERVICENOTICE_ACHIEVEMENTSTORED,
                                                  [&](const UserAchievementStored& r) { stored = r; });
    // With the folder in the way the store still starts. Its failure shows only in the notice.
    ASSERT_TRUE(USERSTATS_StoreStats());
    Pump();
    EXPECT_EQ(stored.result, SERVICERESULT_FAIL);
}

TEST(UserStatsFile, LinesThatDoNotReadAreSkipped)
{
    const std::string text = "ACHIEVEMENT_ONE 1 1700000000\n"
                             "ACHIEVEMENT_TWO 0 1700000000\n"   // not achieved
                             "ACHIEVEMENT_THREE 1 99999999999\n" // past 32 bits
                             "ACHIEVEMENT_FOUR 1 12x\n"
                             "ACHIEVEMENT_FIVE 1 5 more\n"
                             "bad-name 1 5\n"
                             "ACHIEVEMENT_SIX 1 0\r\n";
    std::vector<std::string> names;
    // The callback gets each accepted line with the context pointer, here the names vector.
    userstats_ParseStats(
        text.data(), text.size(),
        [](const UserStatsLine& line, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(line.name + std::string(" ") +
                                                                      std::to_string(line.unlockTime));
        },
        &names);
    // Only ONE and SIX pass. TWO is not achieved, THREE's time does not fit 32 bits, FOUR and FIVE
    // have trailing junk, and bad-name holds a dash. SIX shows a CRLF ending and a time of 0 are
    // accepted.
    EXPECT_EQ(names, (std::vector<std::string>{"ACHIEVEMENT_ONE 1700000000", "ACHIEVEMENT_SIX 0"}));
}

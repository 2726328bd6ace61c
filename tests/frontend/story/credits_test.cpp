/*
 * Checks the credits roll: the names on its fifteen pages, how the pages turn and which keys work
 * while it runs, and the summary lines that credits_FormatSummary builds from the carried run
 * state. The tests use the story fixture's Press and Ticks helpers and reset the carried state
 * before they use it.
 */
#include "tests/frontend/story/story_fixture.h"

#include "game/player_spawn.h"
#include "frontend/story/credits.h"

#include <cstring>

using CreditsTest = StoryTest;

TEST_F(CreditsTest, TheRollHasFifteenPagesOfMadeUpNames)
{
    size_t names = 0, seconds = 0;
    for (uint32_t page = 0; page < CREDITS_NUM_PAGES; page++)
        for (const CreditsName& name : CREDITS_GetPage(page).names) {
            names++;
            // A name counts as having a second line when the first byte of secondLine is not zero.
            seconds += name.secondLine[0] != 0;
        }
    EXPECT_EQ(names, 23u);
    EXPECT_EQ(seconds, 7u);
    EXPECT_STREQ(CREDITS_GetPage(0).heading, "QUARN");
    EXPECT_FLOAT_EQ(CREDITS_GetPage(0).scale, 4.0f);
    EXPECT_STREQ(CREDITS_GetPage(14).heading, "THE END");
}

TEST_F(CreditsTest, PagesTurnEveryThreeSecondsAndAKeyEndsTheLast)
{
    CarriedPlayerState& run = PLAYER_GetCarriedState();
    run = CarriedPlayerState{};
    CREDITS_Start(false);
    EXPECT_FALSE(Press(57)); // only Escape before the last page
    // 180 ticks turn one page, which is three seconds at 60 ticks a second.
    Ticks(180);
    EXPECT_EQ(CREDITS_GetPageIndex(), 1u);
    // Thirteen more turns reach page 14, the last one, and further ticks leave the roll there.
    Ticks(13 * 180);
    EXPECT_EQ(CREDITS_GetPageIndex(), 14u);
    Ticks(1000);
    EXPECT_EQ(CREDITS_GetPageIndex(), 14u);
    // On the last page a key ends the roll and starts a fade. A second press is refused until the
    // fade's 30 ticks give way to the summary page, and the credits stay active.
    EXPECT_TRUE(Press(57));
    EXPECT_FALSE(Press(57)); // not during the fade
    Ticks(30);
    EXPECT_EQ(CREDITS_GetPageIndex(), CREDITS_SUMMARY_PAGE);
    EXPECT_TRUE(CREDITS_IsActive());
}

TEST_F(CreditsTest, SummaryLinesShowTheRun)
{
    CarriedPlayerState& run = PLAYER_GetCarriedState();
    run = CarriedPlayerState{};
    run.score = 12345;
    // The expected values pair counters 0 to 2 with counters 3 to 5 as "x / y". 216000 comes out
    // as 1:00:00, so the time is counted at 60 a second.
    const uint32_t counters[CARRIED_NUM_COUNTERS] = {10, 2, 1, 12, 3, 4, 216000, 7, 0, 2};
    memcpy(run.counters, counters, sizeof(counters));
    CreditsSummaryLine lines[6];
    credits_FormatSummary(lines);
    const char* values[6] = {"12345", "10 / 12", "2 / 3", "1 / 4", "7 - ", "1:00:00"};
    for (int i = 0; i < 6; i++)
        EXPECT_STREQ(lines[i].value, values[i]) << lines[i].label;
}

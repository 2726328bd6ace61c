#include "tests/game/frontend/story/story_fixture.h"

#include "game/play/player_spawn.h"
#include "game/frontend/story/credits.h"

#include <cstring>
#include <optional>

using CreditsTest = StoryTest;

TEST_F(CreditsTest, TheRollHasFifteenPagesOfMadeUpNames)
{
    size_t names = 0, seconds = 0;
    for (uint32_t page = 0; page < CREDITS_NUM_PAGES; page++)
        for (const CreditsName& name : CREDITS_GetPage(page).names) {
            names++;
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
    Ticks(180);
    EXPECT_EQ(CREDITS_GetPageIndex(), 1u);
    Ticks(13 * 180);
    EXPECT_EQ(CREDITS_GetPageIndex(), 14u);
    Ticks(1000);
    EXPECT_EQ(CREDITS_GetPageIndex(), 14u);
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
    run.score = 1234567;
    // A chain that no kill-chain rank holds (this game has none) is its
    // count alone, with no dash before a missing name.
    const uint32_t counters[CARRIED_NUM_COUNTERS] = {10, 2, 1, 12, 3, 4, 216000, 7, 0, 2};
    memcpy(run.counters, counters, sizeof(counters));
    CreditsSummaryLine lines[6];
    credits_FormatSummary(lines);
    const char* values[6] = {"1,234,567", "10 / 12", "2 / 3", "1 / 4", "7", "1:00:00"};
    for (int i = 0; i < 6; i++)
        EXPECT_STREQ(lines[i].value, values[i]) << lines[i].label;
}

// Where any key goes on (the last page, "THE END", and the summary) the key
// is shown as on the other screens: at the bottom right, faded to 0.75; not
// on the pages that a key does not end.
TEST_F(CreditsTest, TheLastPageAndTheSummaryShowTheKeyThatGoesOn)
{
    auto prompt = [this]() -> std::optional<RecordedDraw> {
        CREDITS_Draw();
        for (const RecordedDraw& draw : TakeTexts())
            if (draw.string == "ENTER: Continue")
                return draw;
        return std::nullopt;
    };
    CarriedPlayerState& run = PLAYER_GetCarriedState();
    run = CarriedPlayerState{};
    CREDITS_Start(false);
    Ticks(90);
    EXPECT_FALSE(prompt()) << "page 0";
    Ticks(13 * 180);
    ASSERT_EQ(CREDITS_GetPageIndex(), 13u);
    EXPECT_FALSE(prompt()) << "page 13";
    Ticks(180 + 30);
    ASSERT_EQ(CREDITS_GetPageIndex(), 14u);
    const std::optional<RecordedDraw> last = prompt();
    ASSERT_TRUE(last) << "THE END";
    EXPECT_GT(last->x, 512.0f);
    EXPECT_GT(last->y, 700.0f);
    ASSERT_NE(last->Find(RENDER_ALPHA), nullptr);
    EXPECT_FLOAT_EQ(float(last->Find(RENDER_ALPHA)->values[0]), 0.75f);

    EXPECT_TRUE(Press(28));
    Ticks(30);
    ASSERT_EQ(CREDITS_GetPageIndex(), CREDITS_SUMMARY_PAGE);
    const std::optional<RecordedDraw> summary = prompt();
    ASSERT_TRUE(summary) << "the summary";
    EXPECT_FLOAT_EQ(summary->x, last->x);
    EXPECT_FLOAT_EQ(summary->y, last->y);
}

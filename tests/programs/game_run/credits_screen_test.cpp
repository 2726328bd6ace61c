// The end of the credits in the game's own loop: the last page, "THE END",
// and the episode summary each show the key that goes on at the bottom
// right, as the other screens do (kept as build/tests/credits_the_end.png
// and build/tests/credits_summary.png), and the summary's score carries
// its thousands separators and its time reads hours, minutes and seconds;
// each picture read for its words and numbers.
#include "tests/journeys/harness/game_picture.h"
#include "tests/support/fake_renderer.h"
#include "tests/programs/game_run/game_run.h"

#include "game/frontend/story/credits.h"
#include "game/play/player_spawn.h"
#include "game/world/map.h"

#include <SDL.h>

#include <vector>

namespace {

// The pixels lit in the screen's bottom-right corner, where the prompts
// stand: a band one prompt high, a third of the screen wide.
int LitInPromptCorner(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height)
{
    int lit = 0;
    for (uint32_t y = height - height * 40 / 768; y < height; ++y)
        for (uint32_t x = width * 2 / 3; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * width + x];
            lit += Red(p) > 96 && Green(p) > 96 && Blue(p) > 96;
        }
    return lit;
}

} // namespace

class CreditsScreen : public GameRun {};

TEST_F(CreditsScreen, TheEndAndTheSummaryShowTheKeyThatGoesOn)
{
    // The end of an episode: the last map changes to the credits.
    ASSERT_TRUE(StartMap("E1L1"));
    ASSERT_TRUE(MAP_ChangeMapOrCredits("!credits"));
    ASSERT_TRUE(CREDITS_IsActive());
    PLAYER_GetCarriedState().score = 1234567;
    // The episode played in an hour, two minutes and three seconds.
    PLAYER_GetCarriedState().counters[6] = (3600 + 2 * 60 + 3) * 60;
    Passes(3, 60);
    uint32_t width, height;
    std::vector<uint32_t> pixels = Screenshot("credits_first_page.png", width, height);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(LitInPromptCorner(pixels, width, height), 0) << "no key ends this page";

    ASSERT_TRUE(PassUntil([] { return CREDITS_GetPageIndex() == CREDITS_NUM_PAGES - 1; }, 100, 60));
    Passes(2, 30); // its fade-in
    std::vector<RecordedDraw> draws;
    pixels = Screenshot("credits_the_end.png", width, height, &draws);
    ASSERT_FALSE(pixels.empty());
    EXPECT_GT(LitInPromptCorner(pixels, width, height), 100) << "THE END";
    GamePictureTexts read = GAMEPICTURE_ReadDraws(draws);
    EXPECT_TRUE(read.Shows("THE END") && read.Shows("ENTER: Continue")) << read.All();

    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(PassUntil([] { return CREDITS_GetPageIndex() == CREDITS_SUMMARY_PAGE; }, 20, 10));
    Passes(4, 10); // its flash from black
    pixels = Screenshot("credits_summary.png", width, height, &draws);
    ASSERT_FALSE(pixels.empty());
    EXPECT_GT(LitInPromptCorner(pixels, width, height), 100) << "the summary";
    CreditsSummaryLine lines[6];
    credits_FormatSummary(lines);
    EXPECT_STREQ(lines[0].value, "1,234,567");
    read = GAMEPICTURE_ReadDraws(draws);
    EXPECT_EQ(read.OnLineOf("Score"), "1,234,567") << read.All();
    EXPECT_EQ(read.OnLineOf("Time"), "1:02:03") << read.All();
    EXPECT_TRUE(read.Shows("THANKS FOR PLAYING!") && read.Shows("ENTER: Continue")) << read.All();

    // The key the prompt names goes on, to the title.
    Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(PassUntil([] { return !CREDITS_IsActive(); }, 20, 10));
}

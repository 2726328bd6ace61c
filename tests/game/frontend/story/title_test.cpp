/*
 * Exercises the title screen through the story fixture: the timed steps of the intro, the fade on
 * Enter, the lives key sequence, the sign-up click area, the release countdown banner and the
 * fallback when the demo is missing. Tests drive the screen with the fixture's Ticks and Press, or
 * call TITLE_HandleInput directly for mouse events, and then read state, timers and flags back
 * through the title's getters. Every test starts from the fresh, empty fixture.
 */
#include "tests/game/frontend/story/story_fixture.h"

#include "core/console.h"
#include "game/frontend/font.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/story/title.h"

#include <cstdio>
#include <string>

using TitleTest = StoryTest;

namespace {

// A captureless page opener cannot capture, so it writes the address it was given here; each test
// that uses it clears this string first.
std::string opened;

} // namespace

TEST_F(TitleTest, IntroRunsBlackLogoThenTitleAndEscapeOnlyShortensTheLogo)
{
    TITLE_StartIntro();
    // Each count is how many ticks the state lasts: after count minus one ticks the state is
    // unchanged, and the next tick leaves it, so reaching the title takes 31 + 31 + 91 + 31 = 184
    // ticks.
    const struct {
        uint32_t state;
        int ticks;
    } steps[] = {{TITLESTATE_BLACK, 31}, {TITLESTATE_LOGO_IN, 31}, {TITLESTATE_LOGO, 91}, {TITLESTATE_LOGO_OUT, 31}};
    for (const auto& step : steps) {
        EXPECT_EQ(TITLE_GetState(), step.state);
        // Escape is left out on the logo step, because there it jumps to the fade-out, as the
        // second half shows, and that would throw off the count.
        if (step.state != TITLESTATE_LOGO) {
            EXPECT_FALSE(Press(1)); // Escape: nothing
        }
        // Press makes no tick, so the state checks that follow show that Enter changed nothing.
        EXPECT_TRUE(Press(28)); // Enter: used, and nothing happens
        Ticks(step.ticks - 1);
        EXPECT_EQ(TITLE_GetState(), step.state);
        Ticks(1);
    }
    EXPECT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_TITLE));
    // Reaching the title leaves exactly one flash, with its red at full.
    ASSERT_EQ(SCREENFLASH_GetNumFlashes(), 1);
    EXPECT_EQ(SCREENFLASH_GetFlash(0)->red, 1.0f);

    // Escape on the logo slide goes straight to its fade.
    TITLE_StartIntro();
    // 62 = 31 black ticks + 31 logo-in ticks, which lands on the first tick of the logo step.
    Ticks(62);
    ASSERT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_LOGO));
    // Escape reports not handled here, yet it still changes the state.
    EXPECT_FALSE(Press(1));
    EXPECT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_LOGO_OUT));
    EXPECT_EQ(TITLE_GetTimer(), 30u);
}

TEST_F(TitleTest, EnterOnTheTitleFadesSixtyTicks)
{
    TITLE_Start();
    Ticks(10);
    EXPECT_EQ(TITLE_GetTitleTicks(), 10u);
    EXPECT_TRUE(Press(156)); // keypad Enter
    EXPECT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_START_FADE));
    EXPECT_EQ(TITLE_GetTimer(), 60u);
    renderer->draws.clear();
    TITLE_Draw();
    // The fade is drawn: the draw record is not empty.
    ASSERT_FALSE(renderer->draws.empty());
}

TEST_F(TitleTest, LivesSequencesRestartOnAWrongKey)
{
    TITLE_Start();
    // Half the sequence, a wrong key, then the whole of it.
    for (int i = 0; i < 6; i++)
        EXPECT_FALSE(Press(TITLE_KEYBOARD_SEQUENCE[i]));
    // Breaks the run after six of the twelve keys.
    Press(2);
    // The wrong key was the start of nothing: the whole sequence is needed.
    for (int i = 0; i < 11; i++)
        Press(TITLE_KEYBOARD_SEQUENCE[i]);
    // The flag stays off after eleven keys, so the run restarted from the first key instead of
    // going on from the sixth.
    EXPECT_FALSE(TITLE_GetLivesCodeEntered());
    Press(TITLE_KEYBOARD_SEQUENCE[11]);
    EXPECT_TRUE(TITLE_GetLivesCodeEntered());
    // The setter clears the flag, so the next part starts from off.
    TITLE_SetLivesCodeEntered(false);
    EXPECT_FALSE(TITLE_GetLivesCodeEntered());
    // A pad button in the middle resets the keyboard sequence.
    for (int i = 0; i < 5; i++)
        Press(TITLE_KEYBOARD_SEQUENCE[i]);
    Press(276 + 1); // pad B
    for (int i = 5; i < 12; i++)
        Press(TITLE_KEYBOARD_SEQUENCE[i]);
    // Five keys, the pad button, then the other seven: the flag stays off because the pad button
    // restarted the run.
    EXPECT_FALSE(TITLE_GetLivesCodeEntered());
}

TEST_F(TitleTest, ClickOnTheSignUpRectangleOpensOurPage)
{
    opened.clear();
    // Records the address instead of opening it; the opener is set back to nullptr at the end.
    TITLE_SetPageOpener([](const char* address) { opened = address; });
    TITLE_Start();
    int32_t rect[4];
    TITLE_GetSignUpRect(rect);
    ASSERT_LT(rect[0], rect[2]);
    ASSERT_LT(rect[1], rect[3]);
    // The midpoint in integer pixels, which is strictly inside, as the two checks above ensure.
    const int32_t x = (rect[0] + rect[2]) / 2, y = (rect[1] + rect[3]) / 2;
    EXPECT_TRUE(TITLE_HandleInput({INPUTEVENT_MOUSEMOVED, 0, x, y}));
    EXPECT_TRUE(TITLE_GetSignUpHover());
    // Button-down inside is not handled; the button-up inside opens the page and leaves the title
    // as it was.
    EXPECT_FALSE(TITLE_HandleInput({INPUTEVENT_LEFTDOWN, 0, x, y}));
    EXPECT_TRUE(TITLE_HandleInput({INPUTEVENT_LEFTUP, 0, x, y}));
    EXPECT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_TITLE));
    // The address must start with the file scheme; the text after its seven characters is a local
    // path, which is read back.
    ASSERT_EQ(opened.rfind("file://", 0), 0u);
    EXPECT_NE(TEST_ReadFile(opened.substr(7)).find("QUARN"), std::string::npos);
    // A press outside starts the game.
    EXPECT_TRUE(TITLE_HandleInput({INPUTEVENT_MOUSEMOVED, 0, rect[2] + 5, rect[3] + 5}));
    // A press five pixels beyond the bottom-right corner, outside the area, starts the fade.
    EXPECT_TRUE(TITLE_HandleInput({INPUTEVENT_LEFTDOWN, 0, rect[2] + 5, rect[3] + 5}));
    EXPECT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_START_FADE));
    TITLE_SetPageOpener(nullptr);
}

TEST_F(TitleTest, BannerCountsTheDaysToRelease)
{
    // A fixed instant in seconds; each case is an offset from it.
    const time_t release = 1412143199;
    const struct {
        time_t now;
        const char* banner;
    } cases[] = {
        {release - 10 * 86400, "Full release in: 10 days!"},
        {release - 2 * 86400, "Full release in: 2 days!"},
        {release - 86400 - 5, "Full release in: 1 day!!"},
        {release - 86399, "Full release: ^caIMMINENT^c-!"},
        {release + 1000000, "Full release: ^caIMMINENT^c-!"},
    };
    for (const auto& c : cases) {
        // Both buffers are 32 bytes, enough for the longest banner.
        char banner[32], expected[32];
        title_ComposeBanner(c.now, banner);
        // The expected text is copied into a writable buffer so its ^c codes go through the same
        // color-code processing as the banner's; at 86399 seconds or less before release, and at
        // any time after it, the banner reads imminent.
        snprintf(expected, sizeof(expected), "%s", c.banner);
        FONT_ProcessColorCodes(expected);
        EXPECT_STREQ(banner, expected) << c.now;
    }
}

// Without the demo file the title comes back instead of a blank screen.
TEST_F(TitleTest, AMissingTitleDemoReturnsToTheTitle)
{
    TITLE_Start();
    // One tick past the idle time starts the demo fade.
    Ticks(int(TITLE_IDLE_TICKS) + 1);
    EXPECT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_DEMO_FADE));
    Ticks(121);
    EXPECT_EQ(TITLE_GetDemoIndex(), 0u);
    EXPECT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_TITLE));
    // With no demo file, 121 ticks later the demo index is still 0 and the title is back with its
    // idle timer restarted in full.
    EXPECT_EQ(TITLE_GetTimer(), TITLE_IDLE_TICKS);
}

#include "tests/game/frontend/story/story_fixture.h"

#include "core/console.h"
#include "game/play/player_spawn.h"
#include "game/frontend/screens/loading.h"
#include "game/frontend/story/credits.h"
#include "game/frontend/story/storyboard.h"

#include <cmath>
#include <cstring>

class StoryboardTest : public StoryTest {
protected:
    void SetUp() override { Start(STORYTEST_Definitions()); }
};

TEST_F(StoryboardTest, DefinitionsKeepLinesCommandsAndTheFirstOfTwoNames)
{
    ASSERT_EQ(STORYBOARD_GetNumStoryboards(), 4);
    const Storyboard* intro = STORYBOARD_GetStoryboard(0);
    EXPECT_STREQ(intro->name, "Intro");
    EXPECT_STREQ(intro->music, "Storyboard");
    ASSERT_EQ(intro->lines.size(), 7u);
    const uint32_t commands[] = {5, 0, 3, 0, 1, 4, 0};
    for (size_t i = 0; i < 7; i++)
        EXPECT_EQ(intro->lines[i].command, commands[i]) << i;
    EXPECT_STREQ(intro->lines[2].image, "20");
    EXPECT_STREQ(intro->lines[3].text, "Same panel.");

    STORYBOARD_Start("INTRO", "!credits");
    EXPECT_EQ(STORYBOARD_GetCurrent(), intro);

    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"{ name \"a\" }", "storyboard_ParseStoryboard: Missing \"=\" in storyboard definition for property \"name\" "
                           "in file \"bad.txt\"!\n"},
        {"{ line = x }", "storyboard_ParseStoryboard: Expected '{' in \"line\" definition."},
        {"{ line = { a b } }", "storyboard_ParseStoryboard: Expected ',' in \"line\" definition."},
        {"{ line = { a, b, c d }", "storyboard_ParseStoryboard: Expected '}' in \"line\" definition."},
        {"{ panel = a }", "storyboard_ParseStoryboard: Unknown property \"panel\" in storyboard definition in file "
                          "\"bad.txt\"!\n"},
    };
    for (const Case& c : cases) {
        Stop();
        try {
            Start({{"storyboarddef/bad.txt", c.text}});
            ADD_FAILURE() << c.text;
        } catch (const FatalErrorThrown& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(StoryboardTest, PlaysThroughPanelsAndEndsInTheCredits)
{
    STORYBOARD_Start("Intro", "!credits");
    const StoryboardPlayback& play = STORYBOARD_GetPlayback();
    EXPECT_EQ(play.state, 1u);
    EXPECT_EQ(play.line, 1u);
    EXPECT_EQ(play.shake, 1u);
    EXPECT_FALSE(Press(57)); // no Next while it starts
    Ticks(31);
    ASSERT_EQ(play.state, 4u);
    Ticks(3);
    EXPECT_EQ(play.charactersShown, 3u);
    EXPECT_TRUE(Press(57));
    EXPECT_EQ(play.state, 5u);
    EXPECT_EQ(play.charactersShown, strlen("Hello there."));
    EXPECT_TRUE(Press(57));
    EXPECT_EQ(play.state, 6u);
    EXPECT_FALSE(Press(57)); // not during the change
    Ticks(15);
    ASSERT_EQ(play.state, 4u);
    EXPECT_EQ(play.line, 3u);
    EXPECT_EQ(play.pan, 1u);
    EXPECT_EQ(play.panLength, 20u);
    EXPECT_TRUE(Press(57));
    // The last line is behind a fade to black: the flag is set by Next.
    EXPECT_TRUE(Press(57));
    EXPECT_EQ(play.fadeToBlack, 1u);
    Ticks(31);
    ASSERT_EQ(play.state, 4u);
    EXPECT_EQ(play.line, 6u);
    EXPECT_EQ(play.pan, 0u); // another picture
    EXPECT_EQ(play.redLight, 1u);
    EXPECT_EQ(play.shake, 1u);
    renderer->draws.clear();
    STORYBOARD_Draw();
    bool forthcoming = false;
    for (const RecordedDraw& draw : renderer->draws)
        forthcoming |= draw.text && draw.string == "ARTWORK FORTHCOMING";
    EXPECT_TRUE(forthcoming);

    // Next on the last line acts as Skip: fade, black, then the credits.
    EXPECT_TRUE(Press(57));
    Press(57);
    EXPECT_EQ(play.state, 3u);
    Ticks(30);
    EXPECT_EQ(play.state, 7u);
    Ticks(29);
    EXPECT_FALSE(CREDITS_IsActive());
    Ticks(1);
    EXPECT_EQ(play.state, 0u);
    EXPECT_TRUE(CREDITS_IsActive());
}

// The map was already left when the storyboard was asked for: an unknown
// one leads straight on to the target.
TEST_F(StoryboardTest, AnUnknownStoryboardLeadsOnToItsTarget)
{
    PLAYER_GetCarriedState().valid = 1;
    STORYBOARD_Start("Nowhere", "!credits");
    EXPECT_EQ(STORYBOARD_GetPlayback().state, 0u);
    EXPECT_TRUE(CREDITS_IsActive());
    EXPECT_EQ(PLAYER_GetCarriedState().valid, 0);
    CREDITS_Stop();

    STORYBOARD_Start("Nowhere", "E9L9");
    EXPECT_NE(LOADING_GetTipIndex(), LOADING_NO_TIP);
    EXPECT_EQ(TEST_ConsoleLine(), "Couldn't find map: \"E9L9\"!\n");
}

// A pan of a word would divide by zero: no pan.
TEST_F(StoryboardTest, APanOfAWordDoesNotPan)
{
    STORYBOARD_Start("BadPan", "!credits");
    EXPECT_EQ(STORYBOARD_GetPlayback().pan, 0u);
    Ticks(40);
    renderer->draws.clear();
    STORYBOARD_Draw();
    ASSERT_FALSE(renderer->draws.empty());
    for (const RecordedDraw& draw : renderer->draws)
        EXPECT_FALSE(std::isnan(draw.y));
    // A storyboard of commands only ends as on Skip.
    STORYBOARD_Start("Commands", "!credits");
    Ticks(32);
    EXPECT_EQ(STORYBOARD_GetPlayback().state, 5u);
    EXPECT_TRUE(Press(57));
    EXPECT_EQ(STORYBOARD_GetPlayback().state, 3u);
}

// A pan shows a panel taller than the panel area from its top down to its
// bottom: at the start the picture's top edge is at the top of the screen,
// it moves up steadily, and once the pan's ticks have run its bottom edge
// lies on the area's bottom and stays there, also while the next line
// shows the same picture. Without a pan the bottom lies there from the
// start. Read from where the panel is drawn, at two screen sizes.
TEST_F(StoryboardTest, APanShowsThePanelFromItsTopDownToItsBottom)
{
    constexpr int PAN_TICKS = 60;
    const std::vector<ZipMember> boards = {
        {"storyboarddef/pan.txt", "{ name = \"Pan\"\n"
                                  "  line = { \"!pandown\", \"60\", \"\" }\n"
                                  "  line = { \"torv\", \"panel_a.png\", \"Down we go.\" }\n"
                                  "  line = { \"torv\", \"panel_a.png\", \"Still the same picture.\" }\n"
                                  "}\n"
                                  "{ name = \"Still\" line = { \"torv\", \"panel_a.png\", \"No pan.\" } }\n"}};
    struct Size {
        uint32_t width, height;
    };
    for (const Size size : {Size{1024, 768}, Size{1920, 1080}}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        Stop();
        Start(boards, size.width, size.height);
        // A portrait panel: twice as high as wide.
        renderer->imageWidth = renderer->textureWidth = 256;
        renderer->imageHeight = renderer->textureHeight = 512;
        const double H = size.height;
        const double panelWidth = std::round(H * 16.0 / 9.0);
        const double panelHeight = panelWidth * 2.0;
        const double area = std::round(H * 0.7407407);
        const double bottomOnArea = area - panelHeight; // the picture's bottom on the area's bottom
        const double step = -bottomOnArea / PAN_TICKS;  // one tick of the pan
        // Where the panel's top edge is drawn; NaN when no panel is drawn.
        auto panelTop = [&] {
            renderer->draws.clear();
            STORYBOARD_Draw();
            for (const RecordedDraw& draw : renderer->draws)
                if (draw.texture && strstr(draw.texture->name, "panel_a.png"))
                    return double(draw.y);
            return std::nan("");
        };

        STORYBOARD_Start("Pan", "!credits");
        Ticks(1);
        EXPECT_NEAR(panelTop(), 0.0, step + 0.01) << "the pan starts with the picture's top at the top";
        double last = panelTop();
        for (int tick = 2; tick <= PAN_TICKS + 1; ++tick) {
            Ticks(1);
            const double top = panelTop();
            EXPECT_LT(top, last) << "the picture moves up on tick " << tick;
            EXPECT_NEAR(top - last, -step, 0.01) << "by one step of the pan on tick " << tick;
            last = top;
        }
        EXPECT_NEAR(panelTop(), bottomOnArea, 0.01) << "the pan ends with the picture's bottom on the area's bottom";
        Ticks(60);
        EXPECT_NEAR(panelTop(), bottomOnArea, 0.01) << "the pan's end holds";
        ASSERT_EQ(STORYBOARD_GetPlayback().state, 5u) << "the line is shown whole";
        ASSERT_TRUE(Press(57)); // on to the next line, the same picture
        Ticks(20);
        ASSERT_EQ(STORYBOARD_GetPlayback().line, 2u);
        EXPECT_NEAR(panelTop(), bottomOnArea, 0.01) << "the same picture on the next line stays where the pan left it";

        STORYBOARD_Start("Still", "!credits");
        Ticks(2);
        EXPECT_NEAR(panelTop(), bottomOnArea, 0.01) << "without a pan the picture's bottom lies on the area's bottom";
    }
}

// The sample episode's storyboard in the game's own loop: every panel it
// names is a picture of the data, so none shows the placeholder text; its
// last panel, reached with Space as a player reaches it, is kept as
// build/tests/storyboard_last_panel.png.
#include "tests/programs/game_run/game_run.h"

#include "core/texture.h"
#include "game/frontend/story/storyboard.h"

#include <set>
#include <string>
#include <vector>

class SampleStoryboard : public GameRun {};

TEST_F(SampleStoryboard, EveryPanelOfTheTowerIntroIsAPictureOfTheData)
{
    STORYBOARD_Start("TowerIntro", "E1L2");
    const Storyboard* storyboard = STORYBOARD_GetCurrent();
    ASSERT_NE(storyboard, nullptr);
    std::set<std::string> panels;
    for (const StoryboardLine& line : storyboard->lines) {
        if (line.command == STORYBOARDCOMMAND_NONE && panels.insert(line.image).second) {
            EXPECT_NE(TEXTURE_FindTexture(line.image, TEXTURE_LOADING), nullptr) << line.image;
        }
    }
    EXPECT_EQ(panels.size(), 4u);

    // Space, as often as it takes, to the last line.
    const uint32_t last = uint32_t(storyboard->lines.size() - 1);
    for (int press = 0; press < 40 && STORYBOARD_GetPlayback().line != last; ++press) {
        Press(SDL_SCANCODE_SPACE);
        Passes(20, 4);
    }
    ASSERT_EQ(STORYBOARD_GetPlayback().line, last);
    Passes(30, 4);
    const StoryboardLine* shown = storyboard_GetCurrentLine();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(TEXTURE_FindTexture(shown->image, TEXTURE_LOADING), nullptr) << shown->image;
    uint32_t width, height;
    const std::vector<uint32_t> pixels = Screenshot("storyboard_last_panel.png", width, height);
    ASSERT_FALSE(pixels.empty());
    // The panel fills the upper part of the screen with its picture: a
    // row across its middle is not one flat colour.
    std::set<uint32_t> colours;
    for (uint32_t x = 0; x < width; x += 8)
        colours.insert(pixels[size_t(height / 3) * width + x] & 0xFFFFFF);
    EXPECT_GT(colours.size(), 20u);
}

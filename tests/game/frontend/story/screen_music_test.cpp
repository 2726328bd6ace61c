// The music each story screen starts by itself, as a player hears it: the
// title's, the credits' and then the summary's, a storyboard's own.
#include "tests/game/frontend/story/story_fixture.h"

#include "game/frontend/story/credits.h"
#include "game/frontend/story/storyboard.h"
#include "game/frontend/story/title.h"
#include "game/play/player.h"
#include "tests/support/hearing_sound.h"

#include <string>
#include <vector>

class ScreenMusic : public StoryTest {
protected:
    void SetUp() override { Start(STORYTEST_Definitions()); }
};

TEST_F(ScreenMusic, EachScreenStartsItsOwnMusic)
{
    Hearing hearing;
    TITLE_Start();
    EXPECT_EQ(Hearing::Music(), std::vector<std::string>{"Title"}) << "the title";
    TITLE_Stop();

    Hearing::Clear();
    PLAYER_GetCarriedState() = CarriedPlayerState{};
    CREDITS_Start(false);
    EXPECT_EQ(Hearing::Music(), std::vector<std::string>{"Credits"}) << "the credits";
    Ticks(14 * 180);
    ASSERT_EQ(CREDITS_GetPageIndex(), 14u);
    Hearing::Clear();
    Press(57); // Space on the last page
    Ticks(30);
    ASSERT_EQ(CREDITS_GetPageIndex(), CREDITS_SUMMARY_PAGE);
    EXPECT_EQ(Hearing::Music(), std::vector<std::string>{"Summary"}) << "the summary";
    CREDITS_Stop();

    Hearing::Clear();
    STORYBOARD_Start("Intro", "!credits");
    Ticks(2);
    EXPECT_EQ(Hearing::Music(), std::vector<std::string>{"Storyboard"}) << "the storyboard's own";
    STORYBOARD_Stop();
}

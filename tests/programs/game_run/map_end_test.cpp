// The end of a map in the game's own loop: the tally left to run without a
// key reaches its last state and waits there, the game alive, until Space
// goes on (to E1L2's storyboard after E1L1, to the credits after E1L2; the
// waiting page is kept as build/tests/intermission_waiting.png, and read);
// and the special intermission's exit to the secret level.
#include "tests/journeys/harness/game_picture.h"
#include "tests/support/fake_renderer.h"
#include "tests/programs/game_run/game_run.h"

#include "game/frontend/screens/intermission.h"
#include "game/frontend/steam/achievements.h"
#include "game/frontend/story/credits.h"
#include "game/frontend/story/storyboard.h"
#include "game/script/game_script.h"
#include "game/world/map.h"

#include <cstring>
#include <regex>
#include <vector>

namespace {

constexpr int32_t SECRET_LEVEL_ACHIEVEMENT = 52;

// The sample game's game script ends a map with its victory once the boss
// falls: the weapon's victory, then the intermission.
void EndMap()
{
    GAMESCRIPT_SendEvent("boss killed");
}

bool Waiting()
{
    return INTERMISSION_GetState() == INTERMISSION_WAITING;
}

} // namespace

class MapEnd : public GameRun {};

TEST_F(MapEnd, TheTallyWaitsAtItsEndUntilSpaceGoesOnToTheStoryboardAndTheCredits)
{
    ASSERT_TRUE(StartMap("E1L1"));
    EndMap();
    ASSERT_TRUE(PassUntil([] { return INTERMISSION_GetState() != INTERMISSION_OFF; }, 60, 10));
    // Frames are slow to draw in software: ten ticks a frame.
    ASSERT_TRUE(PassUntil(Waiting, 200, 10)) << "state " << INTERMISSION_GetState();
    // Left alone for a minute past the tally's end, it keeps waiting.
    Passes(36, 100);
    EXPECT_TRUE(Waiting());
    EXPECT_EQ(MAP_GetMapState(), MAPSTATE_RUNNING);
    EXPECT_EQ(ErrorText(), "");
    uint32_t width, height;
    std::vector<RecordedDraw> draws;
    const std::vector<uint32_t> pixels = Screenshot("intermission_waiting.png", width, height, &draws);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(Waiting());
    // The page read: each row the map's statistics, the time within E1L1's
    // par time of a minute earning its "+500!", the map score its own, the
    // medal its bonus, and the key that goes on.
    GAMEPICTURE_CheckTallyText("intermission_waiting.png", draws);
    const GamePictureTexts read = GAMEPICTURE_ReadDraws(draws);
    EXPECT_TRUE(std::regex_match(read.OnLineOf("TIME"), std::regex("0:[0-5][0-9] / 1:00 \\+500!")))
        << "TIME reads \"" << read.OnLineOf("TIME") << "\"";
    EXPECT_TRUE(std::regex_match(read.OnLineOf("MAP SCORE"), std::regex("[0-9,]+ / 1,000 \\+500!")))
        << "MAP SCORE reads \"" << read.OnLineOf("MAP SCORE") << "\"";
    EXPECT_TRUE(std::regex_match(read.OnLineOf("MEDAL"), std::regex("[A-Z]+ \\+[0-9,]+!")))
        << "MEDAL reads \"" << read.OnLineOf("MEDAL") << "\"";
    EXPECT_TRUE(read.Shows("SPACE: Continue")) << read.All();
    // The time under par and the map score over it earn "+500!", the medal
    // its bonus: those cyan markers stand on the screen beside their rows.
    int cyan = 0;
    for (uint32_t y = height * 250 / 768; y < height * 560 / 768; ++y)
        for (uint32_t x = width / 2; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * width + x];
            cyan += ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
        }
    EXPECT_GT(cyan, 200);

    Press(SDL_SCANCODE_SPACE);
    EXPECT_NE(INTERMISSION_GetState(), INTERMISSION_WAITING);
    ASSERT_TRUE(PassUntil([] { return STORYBOARD_GetCurrent() != nullptr; }, 60, 10));
    EXPECT_STREQ(STORYBOARD_GetCurrent()->name, "TowerIntro");
    EXPECT_TRUE(std::filesystem::exists(UserFolder() / "remote/savedgames/autosave00.qsg"));

    // ESC skips the storyboard into E1L2, whose end leads to the credits.
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(PassUntil([] { return MAP_GetMapState() == MAPSTATE_RUNNING; }, 20000));
    EXPECT_STREQ(MAP_GetMapName(), "E1L2.map");
    ASSERT_TRUE(PassUntil([] { return GAMESCRIPT_GetFreezeAction() == 0; }, 2000));
    EndMap();
    ASSERT_TRUE(PassUntil(Waiting, 300, 10));
    Passes(6, 100);
    EXPECT_TRUE(Waiting());
    Press(SDL_SCANCODE_SPACE);
    ASSERT_TRUE(PassUntil(CREDITS_IsActive, 60, 10));
    EXPECT_EQ(ErrorText(), "");
}

// The exit to the secret level names "E1L6'", in any case, or its file:
// only that earns the achievement. An earned achievement stays earned, so
// each game earns it once, after the names that must not.
class SecretLevel : public GameRun {
protected:
    static void Exit(const char* next, bool earned)
    {
        INTERMISSION_StartSpecial(next);
        ASSERT_EQ(INTERMISSION_GetState(), 23u) << next;
        // Its fade, the leaving steps, then the map change, which finds no
        // such map in the sample data and leaves E1L1 running.
        ASSERT_TRUE(PassUntil([] { return INTERMISSION_GetState() == INTERMISSION_OFF; }, 60, 10)) << next;
        EXPECT_EQ(bool(ACHIEVEMENTS_GetAchievement(SECRET_LEVEL_ACHIEVEMENT)->achieved), earned) << next;
        ASSERT_EQ(MAP_GetMapState(), MAPSTATE_RUNNING);
    }
};

TEST_F(SecretLevel, TheSpecialIntermissionToE1L6PrimeEarnsTheAchievement)
{
    ASSERT_TRUE(StartMap("E1L1"));
    for (const char* other : {"E1L6", "E1L7'", "E1L6'x"})
        ASSERT_NO_FATAL_FAILURE(Exit(other, false));
    Exit("e1l6'", true);
}

TEST_F(SecretLevel, NamedByItsFileItEarnsItToo)
{
    ASSERT_TRUE(StartMap("E1L1"));
    Exit("E1L6'.map", true);
}

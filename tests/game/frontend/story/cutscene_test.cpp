/*
 * Steps the cutscene player through its numbered states, using the story fixture's definitions.
 * The states are checked as raw values: 1 after a start, 3 then 4 over the opening, 4 and 5 while
 * lines are up, 2 while closing, and 0 when idle. It covers a refused start, advancing lines,
 * skipping, and a lineless cutscene whose ticks wait for a running map.
 */
#include "tests/game/frontend/story/story_fixture.h"

#include "core/game.h"
#include "game/frontend/story/cutscene.h"
#include "game/world/map.h"

class CutsceneTest : public StoryTest {
protected:
    void SetUp() override
    {
        Start(STORYTEST_Definitions());
        // Cutscene ticks do not advance while the map is only loaded, as the second test shows.
        MAP_SetMapState(MAPSTATE_RUNNING);
    }
};

TEST_F(CutsceneTest, LinesTypeAndAdvanceAndSkipSlidesOut)
{
    ASSERT_EQ(CUTSCENE_GetNumCutscenes(), 2);
    GAME_SetGameMode(1);
    // Outside game mode 0 the start is refused; the lower-case name below is accepted.
    CUTSCENE_Start("Talk");
    EXPECT_EQ(CUTSCENE_GetState(), 0u);
    GAME_SetGameMode(0);
    CUTSCENE_Start("talk");
    EXPECT_EQ(CUTSCENE_GetState(), 1u);
    EXPECT_FALSE(Press(57)); // Next is the game's during the slide
    Ticks(30);
    EXPECT_EQ(CUTSCENE_GetState(), 3u);
    Ticks(30);
    ASSERT_EQ(CUTSCENE_GetState(), 4u);
    EXPECT_TRUE(Press(57));
    EXPECT_EQ(CUTSCENE_GetState(), 5u);
    renderer->draws.clear();
    CUTSCENE_Draw();
    bool speaker = false;
    for (const RecordedDraw& draw : TakeTexts())
        speaker |= draw.string == "Torv";
    EXPECT_TRUE(speaker);
    EXPECT_TRUE(Press(57));
    EXPECT_EQ(CUTSCENE_GetLineIndex(), 1u);
    EXPECT_EQ(CUTSCENE_GetState(), 4u);
    // The second speaker is not in the table: no name, the text only.
    Ticks(10);
    CUTSCENE_Draw();
    std::vector<RecordedDraw> texts = TakeTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].string, "Who?");
    EXPECT_EQ(CUTSCENE_GetState(), 5u);
    EXPECT_TRUE(Press(57));
    EXPECT_EQ(CUTSCENE_GetState(), 2u);
    Ticks(30);
    EXPECT_EQ(CUTSCENE_GetState(), 0u);

    // Skip during the opening slide.
    CUTSCENE_Start("Talk");
    Ticks(10);
    EXPECT_TRUE(Press(1));
    EXPECT_EQ(CUTSCENE_GetState(), 2u);
    // Escape during the opening slide goes straight to closing with no fade ticks left.
    EXPECT_EQ(CUTSCENE_GetFadeTicks(), 0u);
}

TEST_F(CutsceneTest, OneWithoutLinesClosesAndTheTickWaitsForTheMap)
{
    MAP_SetMapState(MAPSTATE_LOADED);
    CUTSCENE_SetNewMapCutscene("Empty");
    CUTSCENE_StartNewMapCutscene();
    // Starting it consumes the pending new-map name.
    EXPECT_STREQ(CUTSCENE_GetNewMapCutscene(), "");
    Ticks(100);
    EXPECT_EQ(CUTSCENE_GetState(), 1u);
    MAP_SetMapState(MAPSTATE_RUNNING);
    Ticks(60);
    EXPECT_EQ(CUTSCENE_GetState(), 2u);
    CUTSCENE_Stop();
    EXPECT_EQ(CUTSCENE_GetState(), 0u);
}

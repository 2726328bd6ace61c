// What the menus show by themselves when they open: the row highlighted at
// first (a question's first answer, a new game's pause menu's first row), and the quit question's farewell line as the dialog
// draws it: one of its sixteen lines, a different one from time to time and
// each of them in its turn, but always the first while a replay is
// recorded, so that the replay draws no random number of its own.
#include "tests/game/frontend/menus/menu_fixture.h"

#include "core/random.h"
#include "core/renderer.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/persistence/replay.h"
#include "tests/support/hearing_sound.h"

#include <map>
#include <string>
#include <vector>

namespace {

const char* const FAREWELLS[16] = {
    "Come back soon and go for that next tyderium medal.",
    "Are you sure? If you quit now, the Dazozezid win!",
    "Go ahead and leave, but Zederir will miss you.",
    "Well, I suppose you've got to go to work sometime.",
    "Giving up already? Here I thought you had what it takes!",
    "There's still some treasure over on that ledge.",
    "Just don't go off and build your very own Deriro.",
    "Go take a breather and come back better than ever!",
    "You can quit us, but we'll never quit you.",
    "If you leave now, who will stop Vod?!",
    "You're leaving to fire up the level editor, right? Right?!",
    "I guess you're first on all of the leaderboards then.",
    "Going to research some better tactics? I like it!",
    "Maybe tomorrow you can set a new personal record.",
    "Where are you going?! There are still secrets to find!",
    "How can you leave now?! There's still alien ass to kick!",
};

class MenuChoices : public MenuTest {
protected:
    // The labels the menu draws in the highlight's lettering.
    std::vector<std::string> Highlighted(const char* menu);
    // Opens the quit question over the main menu, reads what its open
    // dialog draws, and closes it with Escape: the lines drawn other than
    // its two answers.
    std::vector<std::string> AskToQuit();
};

} // namespace

std::vector<std::string> MenuChoices::Highlighted(const char* menu)
{
    renderer->draws.clear();
    Menu(menu)->Draw();
    std::vector<std::string> lettered;
    for (const RecordedDraw& draw : renderer->draws)
        if (const RecordedOption* technique = draw.Find(RENDER_TECHNIQUE))
            if (draw.text && std::string(static_cast<const char*>(technique->pointer)) == "MainMenu_TextGradient")
                lettered.push_back(draw.string);
    return lettered;
}

std::vector<std::string> MenuChoices::AskToQuit()
{
    Settle();
    MENU_OpenMenuFrom(MENU_GetTopMenu(), MENU_FindMenu("Quit menu"));
    Settle();
    EXPECT_EQ(TopName(), "Quit menu");
    // The dialog alone (the main menu under it has words of its own); a
    // line too long for the screen is drawn in pieces, joined here.
    renderer->draws.clear();
    Menu("Quit menu")->Draw();
    std::vector<std::string> said;
    std::string line;
    for (const RecordedDraw& draw : renderer->draws) {
        if (!draw.text || draw.string.empty())
            continue;
        if (draw.string == "Quit" || draw.string == "Don't quit") {
            if (!line.empty())
                said.push_back(line);
            line.clear();
        } else {
            line += (line.empty() ? "" : " ") + draw.string;
        }
    }
    if (!line.empty())
        said.push_back(line);
    Press(1); // Escape
    Settle();
    EXPECT_EQ(TopName(), "Main menu");
    return said;
}

TEST_F(MenuChoices, TheQuitQuestionSaysEachOfItsFarewellsAndOnlyTheFirstWhileRecording)
{
    MENU_OpenMainMenu();
    std::map<std::string, int> heard;
    std::string previous;
    int changes = 0;
    for (int ask = 0; ask < 320; ++ask) {
        const std::vector<std::string> said = AskToQuit();
        ASSERT_EQ(said.size(), 1u) << "ask " << ask << ": one farewell line, and only it: " << testing::PrintToString(said);
        bool known = false;
        for (const char* line : FAREWELLS)
            known = known || said[0] == line;
        ASSERT_TRUE(known) << "not a farewell of the table: \"" << said[0] << "\"";
        ++heard[said[0]];
        changes += ask > 0 && said[0] != previous;
        previous = said[0];
    }
    EXPECT_EQ(heard.size(), 16u) << "every farewell comes up in its turn";
    EXPECT_GT(changes, 160) << "the line changes from one question to the next more often than not";

    // While a replay is recorded the question draws nothing at random: the
    // first line, every time.
    ASSERT_TRUE(REPLAY_StartRecording("room"));
    for (int ask = 0; ask < 20; ++ask) {
        RANDOM_Rand();
        const std::vector<std::string> said = AskToQuit();
        ASSERT_EQ(said, std::vector<std::string>{FAREWELLS[0]}) << "ask " << ask << " while recording";
    }
    // Once the recording has ended, the line is chosen again.
    REPLAY_StopRecording();
    std::map<std::string, int> after;
    for (int ask = 0; ask < 40; ++ask) {
        const std::vector<std::string> said = AskToQuit();
        ASSERT_EQ(said.size(), 1u);
        ++after[said[0]];
    }
    EXPECT_GT(after.size(), 4u) << "the recording's end lets the line change again";
    REPLAY_DiscardRecording();
}

// Each question, opened for the first time, highlights its first answer:
// the one its dialog draws in the highlight's lettering.
TEST_F(MenuChoices, EachQuestionOpensWithItsFirstAnswerHighlighted)
{
    const struct {
        const char* menu;
        const char* highlighted;
    } questions[] = {
        {"Quit menu", "Quit"},
        {"Return to title menu", "Yes"},
        {"End game menu", "Yes"},
        {"Confirm quicksave menu", "Yes"},
        {"Confirm quickload menu", "Proceed"},
        {"Restart Quarn menu", "Yes"},
        {"Refresh list menu", "OK"},
        {"Error menu", "OK"},
        {"Skill unlocked menu", "OK"},
    };
    for (const auto& question : questions) {
        MENU_CloseAllMenus();
        Open(question.menu);
        Settle();
        ASSERT_EQ(TopName(), question.menu);
        EXPECT_EQ(Highlighted(question.menu), std::vector<std::string>{question.highlighted}) << question.menu;
    }
}

// A new game's pause menu opens on its first row, wherever the last game
// left the highlight.
TEST_F(MenuChoices, ANewGamesPauseMenuOpensOnItsFirstRow)
{
    MENU_RebuildPauseMenu();
    Open("Pause menu");
    Settle();
    // The player moves down to "Quit Game" and backs out.
    for (int press = 0; press < 3; ++press)
        Press(208); // Down
    Settle();
    ASSERT_EQ(Highlighted("Pause menu"), std::vector<std::string>{"Quit Game"});
    MENU_CloseAllMenus();
    // The next game builds its pause menu again.
    MENU_RebuildPauseMenu();
    Open("Pause menu");
    Settle();
    EXPECT_EQ(Highlighted("Pause menu"), std::vector<std::string>{"Settings"});
}

// The main menu starts its own music, and so do the attack menus a run
// returns to.
TEST_F(MenuChoices, TheMainMenuStartsItsMusic)
{
    Hearing hearing;
    MENU_OpenMainMenu();
    EXPECT_EQ(Hearing::Music(), std::vector<std::string>{"Main Menu"});
    MENU_CloseAllMenus();
    Hearing::Clear();
    MENU_OpenTimeAttackMenu();
    EXPECT_EQ(Hearing::Music(), std::vector<std::string>{"Main Menu"});
    EXPECT_EQ(TopName(), "start time attack map menu");
}

// Every question the game asks before it does something that cannot be
// undone, answered from the keyboard in the game's own loop (Down or Up to
// the answer, Enter): each answer does what it says. The answers follow one
// another in one game as a player gives them (No, then the question asked
// again and Yes), so that a game start serves several; the answers that end
// the program are given last, in a process of their own, which the game's
// quit ends (the program's shutdown runs there as in the program).
#include "tests/journeys/harness/game_picture.h"
#include "tests/support/fake_renderer.h"
#include "tests/programs/game_run/game_run.h"
#include "tests/support/game_start.h"

#include "core/game.h"
#include "game/frontend/menus/list_menus.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/story/title.h"
#include "game/play/player.h"
#include "game/script/game_script.h"
#include "game/world/map.h"
#include "services/workshop_store.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// How the player comes to the question.
enum Asking {
    QUIT_ON_THE_MAIN_MENU,       // the main menu's Quit Game
    ESCAPE_ON_THE_MAIN_MENU,     // ESC on the main menu
    QUIT_TO_TITLE_IN_PLAY,       // ESC in play, then the pause menu's Quit to Title
    QUIT_GAME_IN_PLAY,           // ESC in play, then the pause menu's Quit Game
    QUICKSAVE_ON_HARDCORE,       // F5 in a new game on Hardcore
    QUICKSAVE_LOADED_ON_HARDCORE, // Load Game's Quicksave row, after a quicksave on Hardcore
    MOD_TURNED_ON,                // a Workshop mod turned on in its list, and the list left with ESC
};
// The test's name for each.
const char* const confirmation_ASKINGS[] = {"MainMenuQuit",  "MainMenuEscape",      "PauseQuitToTitle", "PauseQuitGame",
                                            "HardcoreSave",  "HardcoreSaveLoaded", "ModTurnedOn"};

// What the player sees once the answer has taken effect, when the program
// goes on.
constexpr const char* THE_TITLE = "the title";
constexpr const char* IN_PLAY = "E1L1 in play";

struct Answer {
    Asking asking;
    const char* question; // the menu that asks
    const char* choice;   // the row chosen
    // What the player sees then: the menu on top and what is under it, or
    // how the program ended ("the program ended with status 0", and "and
    // started again" after it when a program took its place).
    const char* shows;
    // The quicksave's file: "kept", "none" or "" (not looked at).
    const char* quicksave;
};

std::ostream& operator<<(std::ostream& out, const Answer& answer)
{
    return out << answer.choice << " on the " << answer.question;
}

const char* const ENDED = "the program ended with status 0";
const char* const STARTED_AGAIN = "the program ended with status 0, and started again";

// The answers given one after another in one game: each is asked from
// where the one before left the player.
struct AnswerRun {
    const char* name;
    std::vector<Answer> answers;
};

std::ostream& operator<<(std::ostream& out, const AnswerRun& run)
{
    return out << run.name;
}

const AnswerRun confirmation_RUNS[] = {
    {"MenusAndPause",
     {{ESCAPE_ON_THE_MAIN_MENU, "Return to title menu", "No", "the Main menu", ""},
      {ESCAPE_ON_THE_MAIN_MENU, "Return to title menu", "Yes", THE_TITLE, ""},
      {QUIT_TO_TITLE_IN_PLAY, "End game menu", "No", "the Pause menu over E1L1", ""},
      {QUIT_TO_TITLE_IN_PLAY, "End game menu", "Yes", THE_TITLE, ""}}},
    {"Hardcore",
     {{QUICKSAVE_ON_HARDCORE, "Confirm quicksave menu", "No", IN_PLAY, "none"},
      {QUICKSAVE_ON_HARDCORE, "Confirm quicksave menu", "Yes", THE_TITLE, "kept"},
      {QUICKSAVE_LOADED_ON_HARDCORE, "Confirm quickload menu", "Back", "the Load game menu", "kept"},
      // The question warns that the quicksave is gone once restored.
      {QUICKSAVE_LOADED_ON_HARDCORE, "Confirm quickload menu", "Proceed", "E1L1 in play where it was saved", "none"}}},
    {"QuitOnTheMainMenu",
     {{QUIT_ON_THE_MAIN_MENU, "Quit menu", "Don't quit", "the Main menu", ""},
      {QUIT_ON_THE_MAIN_MENU, "Quit menu", "Quit", ENDED, ""}}},
    {"QuitInPlay",
     {{QUIT_GAME_IN_PLAY, "Quit menu", "Don't quit", "the Pause menu over E1L1", ""},
      {QUIT_GAME_IN_PLAY, "Quit menu", "Quit", ENDED, ""}}},
    // Turned on again after No, the mod would be turned off: a game each.
    {"ModTurnedOn_No", {{MOD_TURNED_ON, "Restart Quarn menu", "No", "the Steam Workshop menu", ""}}},
    {"ModTurnedOn_Yes", {{MOD_TURNED_ON, "Restart Quarn menu", "Yes", STARTED_AGAIN, ""}}},
};


// The answer's name among the tests: how it is asked, and the answer.
std::string AnswerName(const Answer& answer)
{
    std::string name = std::string(confirmation_ASKINGS[answer.asking]) + "_";
    for (const char* c = answer.choice; *c; ++c)
        if (isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

// What is on the screen, in the table's words; empty while a menu moves or
// fades, or a map loads.
std::string Seen()
{
    const CMenu* top = MENU_GetTopMenu();
    if (top && (top->GetState() != MENUSTATE_OPEN || MENU_GetPendingAction() != MENUACTION_NONE))
        return "";
    const bool inMap = MAP_GetMapState() == MAPSTATE_RUNNING;
    // The map by its name, whatever the case of its file's name.
    std::string map = inMap ? fs::path(MAP_GetMapName()).stem().string() : "";
    for (char& c : map)
        c = char(toupper(static_cast<unsigned char>(c)));
    if (top)
        return std::string("the ") + top->GetName() + (inMap ? " over " + map : "");
    if (inMap && GAMESCRIPT_GetFreezeAction() == 0 && !GAME_IsPaused())
        return map + " in play";
    if (MAP_GetMapState() == MAPSTATE_NONE && TITLE_GetState() == TITLESTATE_TITLE)
        return THE_TITLE;
    return "";
}

// The mod the player has from the Workshop.
void PublishAMod()
{
    WorkshopItem item;
    item.id = 4242;
    snprintf(item.title, sizeof(item.title), "%s", "Bright Lamps");
    snprintf(item.fileName, sizeof(item.fileName), "%s", "workshop\\brightlamps.qpk");
    item.owner = 77;
    item.timeUpdated = 1000000;
    const std::string bytes = "a mod package";
    ASSERT_TRUE(WORKSHOPSTORE_WriteItem(item, bytes.data(), bytes.size()));
}

} // namespace

class ConfirmationQuestions : public GameRun, public testing::WithParamInterface<AnswerRun> {
protected:
    ConfirmationQuestions() { m_startInSetUp = false; }

    fs::path Quicksave() const { return UserFolder() / "remote/savedgames/quicksave.qqs"; }

    // The question, asked as the player asks it; its answer's row
    // highlighted.
    void Ask(const Answer& answer)
    {
        switch (answer.asking) {
        case QUIT_ON_THE_MAIN_MENU:
            ASSERT_NO_FATAL_FAILURE(ToMainMenuFromHere());
            ASSERT_NO_FATAL_FAILURE(Choose(Row("menuitem_quitgame")));
            break;
        case ESCAPE_ON_THE_MAIN_MENU:
            ASSERT_NO_FATAL_FAILURE(ToMainMenuFromHere());
            Press(SDL_SCANCODE_ESCAPE);
            break;
        case QUIT_TO_TITLE_IN_PLAY:
        case QUIT_GAME_IN_PLAY:
            if (Seen() != "the Pause menu over E1L1") {
                ASSERT_NO_FATAL_FAILURE(NewGame("menuitem_medium"));
                Press(SDL_SCANCODE_ESCAPE);
                ASSERT_TRUE(WaitShown("Pause menu")) << "Escape in play showed " << GAMERUN_TopMenu();
            }
            ASSERT_NO_FATAL_FAILURE(
                Choose(Row(answer.asking == QUIT_TO_TITLE_IN_PLAY ? "Quit to Title" : "Quit Game")));
            break;
        case QUICKSAVE_ON_HARDCORE:
            if (Seen() != IN_PLAY) {
                ASSERT_NO_FATAL_FAILURE(NewGame("menuitem_hardcore"));
            }
            ASSERT_NO_FATAL_FAILURE(WalkAndStand());
            Press(SDL_SCANCODE_F5);
            break;
        case QUICKSAVE_LOADED_ON_HARDCORE:
            if (!fs::exists(Quicksave()) || !m_haveSaved) {
                ASSERT_NO_FATAL_FAILURE(NewGame("menuitem_hardcore"));
                ASSERT_NO_FATAL_FAILURE(WalkAndQuicksave());
            }
            if (Seen() != "the Load game menu") {
                ASSERT_NO_FATAL_FAILURE(ToMainMenuFromHere());
                ASSERT_NO_FATAL_FAILURE(Choose(Row("menuitem_loadgame")));
                ASSERT_TRUE(WaitShown("Load game menu")) << "Load Game showed " << GAMERUN_TopMenu();
            }
            ASSERT_NO_FATAL_FAILURE(Choose(Row("Quicksave")));
            break;
        case MOD_TURNED_ON:
            ASSERT_NO_FATAL_FAILURE(ToMainMenuFromHere());
            ASSERT_NO_FATAL_FAILURE(Choose(Row("menuitem_newgame")));
            ASSERT_TRUE(WaitShown("Episode menu")) << "New Game showed " << GAMERUN_TopMenu();
            ASSERT_NO_FATAL_FAILURE(Choose(Row("menuitem_steamworkshop")));
            ASSERT_TRUE(WaitShown("Steam Workshop menu")) << GAMERUN_TopMenu();
            ASSERT_NO_FATAL_FAILURE(Choose(Row("menuitem_subscribedmods")));
            ASSERT_TRUE(WaitShown("Subscribed mods menu")) << GAMERUN_TopMenu();
            PassUntil([] { return MENU_GetTopMenu()->GetItemCount() > 0; }, 300);
            ASSERT_NO_FATAL_FAILURE(Choose(Row("Bright Lamps")));
            Passes(2);
            Press(SDL_SCANCODE_ESCAPE);
            break;
        }
        ASSERT_TRUE(WaitShown(answer.question)) << "the player's way to the " << answer.question << " showed "
                                                << GAMERUN_TopMenu();
        const uint32_t row = Row(answer.choice);
        const CMenu* menu = MENU_GetTopMenu();
        for (int i = 0; i < 4 && menu->GetSelectedIndex() != row; ++i) {
            Press(menu->GetSelectedIndex() < row ? SDL_SCANCODE_DOWN : SDL_SCANCODE_UP);
            Passes(3);
        }
        ASSERT_EQ(menu->GetSelectedIndex(), row) << answer.choice << " is not highlighted";
        // The question as the player sees it, the answer highlighted.
        PassUntil([menu] { return menu->GetHighlightState() == HIGHLIGHT_STEADY; }, 10);
        uint32_t width = 0, height = 0;
        const std::string picture = "confirmation-" + AnswerName(answer) + ".png";
        std::vector<RecordedDraw> draws;
        EXPECT_FALSE(Screenshot(picture.c_str(), width, height, &draws).empty());
        // Its answers read in the picture, the one the player takes among them.
        GAMEPICTURE_CheckMenuText(picture.c_str(), draws);
        const GamePictureTexts read = GAMEPICTURE_ReadDraws(draws);
        EXPECT_TRUE(std::find(read.texts.begin(), read.texts.end(), answer.choice) != read.texts.end())
            << picture << " does not show the answer " << answer.choice << ": " << read.All();
    }

    // The main menu, from the title or where it already shows.
    static void ToMainMenuFromHere()
    {
        if (!GAMERUN_MenuShown("Main menu")) {
            ASSERT_NO_FATAL_FAILURE(ToMainMenu());
        }
    }

    // New Game, the main campaign and the skill row: E1L1 in play.
    static void NewGame(const char* skill)
    {
        ASSERT_NO_FATAL_FAILURE(ToMainMenuFromHere());
        ASSERT_NO_FATAL_FAILURE(Choose(Row("menuitem_newgame")));
        ASSERT_TRUE(WaitShown("Episode menu")) << "New Game showed " << GAMERUN_TopMenu();
        ASSERT_NO_FATAL_FAILURE(Choose(0));
        ASSERT_TRUE(WaitShown("Skill menu")) << "the main campaign showed " << GAMERUN_TopMenu();
        ASSERT_NO_FATAL_FAILURE(Choose(Row(skill)));
        // Four ticks a pass through the loading screen and the map's fade.
        ASSERT_TRUE(PassUntil([] { return Seen() == IN_PLAY && PLAYER_GetPlayer(); }, 20000, 4))
            << skill << " started no map: " << Seen();
    }

    // A few steps forward, until the player stands still: where a
    // quicksave made now puts him back.
    void WalkAndStand()
    {
        ASSERT_TRUE(TEST_PushGameKey(SDL_SCANCODE_W, true));
        Passes(20);
        ASSERT_TRUE(TEST_PushGameKey(SDL_SCANCODE_W, false));
        FixedVector last{};
        ASSERT_TRUE(PassUntil(
            [&] {
                const FixedVector now = PLAYER_GetPlayer()->position;
                const bool still = now.x == last.x && now.z == last.z;
                last = now;
                return still;
            },
            600));
        m_stood = last;
    }

    // A quicksave made: the place it puts the player back at.
    void Saved()
    {
        m_saved = m_stood;
        m_haveSaved = true;
    }

    // There, F5 and Yes on its question, which ends the game for the title.
    void WalkAndQuicksave()
    {
        ASSERT_NO_FATAL_FAILURE(WalkAndStand());
        Press(SDL_SCANCODE_F5);
        ASSERT_TRUE(WaitShown("Confirm quicksave menu")) << "F5 on Hardcore showed " << GAMERUN_TopMenu();
        ASSERT_NO_FATAL_FAILURE(Choose(Row("Yes")));
        ASSERT_TRUE(PassUntil([] { return Seen() == THE_TITLE; }, 600, 4)) << "Yes showed " << Seen();
        Saved();
    }

    // The answer given: Enter on its row, and what the player then sees
    // (with where he stands, after a quickload) against the table, with
    // the quicksave's file; false when it showed otherwise, as the next
    // answer would be asked from somewhere else.
    bool Answered(const Answer& answer)
    {
        Press(SDL_SCANCODE_RETURN);
        PassUntil([&] { return Seen() + Where() == answer.shows; }, 2000, 4);
        const std::string shows = Seen() + Where();
        if (answer.asking == QUICKSAVE_ON_HARDCORE && fs::exists(Quicksave()))
            Saved();
        EXPECT_EQ(shows, answer.shows) << answer << " showed " << shows << ", not " << answer.shows;
        ExpectQuicksave(answer);
        return shows == answer.shows;
    }

    void ExpectQuicksave(const Answer& answer) const
    {
        if (answer.quicksave[0]) {
            EXPECT_EQ(fs::exists(Quicksave()) ? "kept" : "none", std::string(answer.quicksave))
                << "the quicksave after " << answer;
        }
    }

    // Where the player stands: "where it was saved" when within a unit of
    // the quicksave's spot.
    std::string Where() const
    {
        const CPlayer* player = PLAYER_GetPlayer();
        if (!player || !m_haveSaved)
            return "";
        const double dx = (player->position.x - m_saved.x) / 65536.0, dz = (player->position.z - m_saved.z) / 65536.0;
        return std::hypot(dx, dz) < 1.0 ? " where it was saved" : "";
    }

    FixedVector m_stood{}; // where the player last stood still
    FixedVector m_saved{};
    bool m_haveSaved = false;
};

TEST_P(ConfirmationQuestions, EachAnswerDoesWhatItSays)
{
    const AnswerRun& run = GetParam();
    if (run.answers.front().asking == MOD_TURNED_ON) {
        workshopstore_SetFolder((UserFolder() / "workshop_items").c_str());
        ASSERT_NO_FATAL_FAILURE(PublishAMod());
    }
    // Each answer that leaves the program running, in turn.
    const Answer& last = run.answers.back();
    const bool ends = last.shows == ENDED || last.shows == STARTED_AGAIN;
    const auto answerInTurn = [&] {
        for (const Answer& answer : run.answers) {
            if (&answer == &last && ends)
                break;
            SCOPED_TRACE(AnswerName(answer));
            ASSERT_NO_FATAL_FAILURE(Ask(answer));
            if (!Answered(answer))
                return;
        }
    };
    if (!ends) {
        StartGame();
        answerInTurn();
        return;
    }
    // The last answer ends the program: the run goes on in a process of
    // its own, whose failures end it with status 1.
    const ChildEnd end = RunInChildProcess(
        [&] {
            answerInTurn();
            if (!HasFailure())
                Ask(last);
        },
        [&] {
            ShutDownAtExit();
            Press(SDL_SCANCODE_RETURN);
            Passes(10);
        });
    const std::string shows =
        "the program ended with status " + std::to_string(end.status) + (end.startedAgain ? ", and started again" : "");
    EXPECT_EQ(shows, last.shows) << last << " showed " << shows << ", not " << last.shows;
}

INSTANTIATE_TEST_SUITE_P(EveryQuestion, ConfirmationQuestions, testing::ValuesIn(confirmation_RUNS),
                         [](const testing::TestParamInfo<AnswerRun>& info) { return std::string(info.param.name); });

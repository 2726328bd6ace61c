// What a player sets and earns outlives the program: a first game, in a
// process of its own, is played from a fresh user folder with the menu keys
// and the console, and the player quits from the main menu's Quit question,
// so that the program ends through its exit as it does for a player. The
// game then starts again on the same user folder, and its menus show what
// the player set: every settings row changed, a key bound, the skill chosen.
#include "tests/programs/game_run/game_run.h"

#include "core/console.h"
#include "core/game.h"
#include "core/texture.h"
#include "game/frontend/screens/intermission.h"
#include "game/frontend/steam/achievements.h"
#include "game/script/game_script.h"
#include "game/world/map.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/story/title.h"
#include "platform/main_window.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

const CMenuItem* SelectedRow()
{
    const CMenu* top = MENU_GetTopMenu();
    return top ? top->GetItem(top->GetSelectedIndex()) : nullptr;
}

// What the row shows as its value: the text, and the picture after it.
std::string Shows(const CMenuItem* row)
{
    MenuItemValue value{};
    const_cast<CMenuItem*>(row)->GetValueText(value);
    std::string shown = value.text;
    if (value.valueIcon)
        shown += std::string(" [") + value.valueIcon->name + "]";
    return shown;
}

// The value the menu shows beside its title for the selected row (the best
// time, the high score).
std::string InfoValue()
{
    char left[128] = "", right[128] = "", centre[128] = "";
    float halfSpan = 0;
    if (CMenu* top = MENU_GetTopMenu())
        top->GetInfoText(left, right, centre, sizeof(left), &halfSpan);
    return std::string(left) + " " + right;
}

// What the player notes down in the first game, to hold the second against.
using Notes = std::map<std::string, std::string>;

void WriteNotes(const fs::path& file, const Notes& notes)
{
    std::ofstream out(file);
    for (const auto& [what, value] : notes)
        out << what << '\t' << value << '\n';
}

Notes ReadNotes(const fs::path& file)
{
    Notes notes;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (const size_t tab = line.find('\t'); tab != std::string::npos)
            notes[line.substr(0, tab)] = line.substr(tab + 1);
    return notes;
}

} // namespace

class Restart : public GameRun {
protected:
    Restart() { m_startInSetUp = false; }

    // Down (wrapping) until the row of that label is the selected one.
    static void GoTo(const char* label)
    {
        const uint32_t rows = MENU_GetTopMenu() ? MENU_GetTopMenu()->GetItemCount() : 0;
        for (uint32_t i = 0; i <= rows && SelectedRow() && SelectedRow()->GetLabel() != std::string(label); ++i)
            Press(SDL_SCANCODE_DOWN);
        ASSERT_NE(SelectedRow(), nullptr) << GAMERUN_TopMenu();
        ASSERT_STREQ(SelectedRow()->GetLabel(), label) << GAMERUN_TopMenu() << " has no row " << label;
    }
    // The row chosen with Enter, and the menu it opens shown.
    static void Open(const char* label, const char* menu)
    {
        ASSERT_NO_FATAL_FAILURE(GoTo(label));
        Press(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(PassUntil([menu] { return GAMERUN_MenuShown(menu); }, 300)) << menu << " did not open: " << GAMERUN_TopMenu();
    }
    // ESC until the menu is on top again.
    static void BackTo(const char* menu)
    {
        for (int i = 0; i < 6 && !GAMERUN_MenuShown(menu); ++i) {
            Press(SDL_SCANCODE_ESCAPE);
            PassUntil([] { return MENU_GetTopMenu() && MENU_GetTopMenu()->GetState() == MENUSTATE_OPEN; }, 60);
        }
        ASSERT_TRUE(GAMERUN_MenuShown(menu)) << GAMERUN_TopMenu();
    }
    // A line typed at the console and entered, the console closed again.
    static void TypeAtConsole(const char* line)
    {
        for (const char* text : {"`", line}) {
            SDL_Event event{};
            event.type = SDL_TEXTINPUT;
            event.text.windowID = SDL_GetWindowID(WIN32_GetWindowHandle());
            SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
            ASSERT_EQ(SDL_PushEvent(&event), 1);
            ASSERT_TRUE(PassUntil([] { return CONSOLE_GetState() == CONSOLESTATE_OPEN; }, 120));
        }
        Press(SDL_SCANCODE_RETURN);
        SDL_Event close{};
        close.type = SDL_TEXTINPUT;
        close.text.windowID = SDL_GetWindowID(WIN32_GetWindowHandle());
        close.text.text[0] = '`';
        ASSERT_EQ(SDL_PushEvent(&close), 1);
        ASSERT_TRUE(PassUntil([] { return CONSOLE_GetState() == CONSOLESTATE_CLOSED; }, 120));
    }

    // How the player ends the first game.
    enum Ending {
        QUIT_FROM_MAIN_MENU, // Quit on the main menu and Quit on its question
        CLOSE_WINDOW,        // the window's close box, wherever the game is
    };
    // The player's first game, in a process of its own on this test's user
    // folder: the game's start, play (which notes what the player saw), then
    // the ending, which ends the program through its exit (the shutdown
    // steps run from there, as in the program). False when the first game
    // failed; its failures are printed above.
    bool FirstGame(const std::function<void(Notes&)>& play, Ending ending, Notes& notes)
    {
        // Asked where used: the child takes this test's home folder only as its
        // game starts.
        auto noted = [this] { return HomeFolder() / "first_game_notes.txt"; };
        const ChildEnd end = RunInChildProcess(
            [&] {
                Notes seen;
                play(seen);
                // A failed expectation still lets the player quit: the
                // second game then shows what else was kept.
                if (HasFailure())
                    seen["first game failed"] = "yes";
                WriteNotes(noted(), seen);
            },
            [&] {
                ShutDownAtExit();
                if (ending == CLOSE_WINDOW) {
                    SDL_Event close{};
                    close.type = SDL_WINDOWEVENT;
                    close.window.event = SDL_WINDOWEVENT_CLOSE;
                    close.window.windowID = SDL_GetWindowID(WIN32_GetWindowHandle());
                    SDL_PushEvent(&close);
                    Passes(2);
                    ADD_FAILURE() << "the window's close box did not end the game";
                    return;
                }
                BackTo("Main menu");
                if (!HasFatalFailure())
                    Open("menuitem_quitgame", "Quit menu");
                if (!HasFatalFailure()) {
                    GoTo("Quit");
                    Press(SDL_SCANCODE_RETURN);
                    Passes(10);
                    ADD_FAILURE() << "Quit on the Quit question did not end the game";
                }
            });
        notes = ReadNotes(noted());
        EXPECT_EQ(notes.erase("first game failed"), 0u) << "the first game failed (see above)";
        return end.status == 0;
    }
};

namespace {

// A settings row, the menu it stands in (opened from the Settings menu by
// its row there) and the keys a player presses on it.
struct SettingsRow {
    const char* hub; // the Settings menu's row
    const char* menu;
    const char* label;
    SDL_Scancode key;
    int presses;
};

const SettingsRow settings_ROWS[] = {
    {"Control Settings", "Control settings menu", "Invert Mouse", SDL_SCANCODE_RETURN, 1},
    {"Control Settings", "Control settings menu", "Mouse Sensitivity", SDL_SCANCODE_RIGHT, 3},
    {"Sound Settings", "Sounds menu", "Effect Volume", SDL_SCANCODE_LEFT, 3},
    {"Sound Settings", "Sounds menu", "Music Volume", SDL_SCANCODE_LEFT, 2},
    {"Sound Settings", "Sounds menu", "Optimize For", SDL_SCANCODE_RIGHT, 1},
    {"Display Settings", "Display menu", "Anisotropic Filtering", SDL_SCANCODE_LEFT, 1},
    {"Display Settings", "Display menu", "Mipmapping", SDL_SCANCODE_RETURN, 1},
    {"Display Settings", "Display menu", "Anti-aliasing", SDL_SCANCODE_RETURN, 1},
    {"Display Settings", "Display menu", "Bloom", SDL_SCANCODE_RIGHT, 1},
    {"Display Settings", "Display menu", "Dynamic Shadows", SDL_SCANCODE_RETURN, 1},
    {"Display Settings", "Display menu", "Aggregate Lighting", SDL_SCANCODE_RETURN, 1},
    {"Display Settings", "Display menu", "Decals", SDL_SCANCODE_RETURN, 1},
    {"Display Settings", "Display menu", "Brightness", SDL_SCANCODE_RIGHT, 2},
    {"Display Settings", "Display menu", "Crosshair", SDL_SCANCODE_RIGHT, 1},
    {"Display Settings", "Display menu", "Camera Movement", SDL_SCANCODE_RIGHT, 1},
    {"Video Settings", "Video menu", "Vertical Sync", SDL_SCANCODE_RETURN, 1},
    {"Video Settings", "Video menu", "Field of View", SDL_SCANCODE_RIGHT, 2},
};

// The skill the player types at the console: not the one a new game offers
// at first.
constexpr int SETTINGS_SKILL = 2;

} // namespace

TEST_F(Restart, TheSettingsMenusShowWhatThePlayerSetBeforeQuitting)
{
    Notes set;
    const bool played = FirstGame(
        [](Notes& notes) {
            ASSERT_NO_FATAL_FAILURE(ToMainMenu());
            ASSERT_NO_FATAL_FAILURE(Open("menuitem_settings", "Settings menu"));
            for (const SettingsRow& row : settings_ROWS) {
                if (!GAMERUN_MenuShown(row.menu)) {
                    ASSERT_NO_FATAL_FAILURE(BackTo("Settings menu"));
                    ASSERT_NO_FATAL_FAILURE(Open(row.hub, row.menu));
                }
                ASSERT_NO_FATAL_FAILURE(GoTo(row.label));
                const std::string before = Shows(SelectedRow());
                for (int i = 0; i < row.presses; ++i)
                    Press(row.key);
                const std::string after = Shows(SelectedRow());
                EXPECT_NE(after, before) << row.menu << ": " << row.label << " did not change";
                notes[std::string(row.menu) + ": " + row.label] = after;
                // The video settings take effect with Apply.
                if (row.label == std::string("Field of View")) {
                    ASSERT_NO_FATAL_FAILURE(GoTo("Apply"));
                    Press(SDL_SCANCODE_RETURN);
                    Passes(2);
                }
            }
            // A control bound to K, as the Control Settings menu binds it.
            ASSERT_NO_FATAL_FAILURE(BackTo("Settings menu"));
            ASSERT_NO_FATAL_FAILURE(Open("Control Settings", "Control settings menu"));
            for (int i = 0; i < 8 && !dynamic_cast<const CBindingMenuItem*>(SelectedRow()); ++i)
                Press(SDL_SCANCODE_DOWN);
            ASSERT_NE(dynamic_cast<const CBindingMenuItem*>(SelectedRow()), nullptr);
            const std::string control = SelectedRow()->GetLabel();
            ASSERT_NE(Shows(SelectedRow()), "k") << control << " is on K already";
            Press(SDL_SCANCODE_RETURN);
            ASSERT_TRUE(PassUntil([] { return GAMERUN_MenuShown("Enter binding menu"); }, 60)) << GAMERUN_TopMenu();
            Press(SDL_SCANCODE_K);
            ASSERT_TRUE(PassUntil([] { return GAMERUN_MenuShown("Control settings menu"); }, 60)) << GAMERUN_TopMenu();
            // The row names the key as the game names it.
            ASSERT_EQ(Shows(SelectedRow()), "k");
            notes["bound to K"] = control;
            ASSERT_NO_FATAL_FAILURE(BackTo("Main menu"));
            ASSERT_NO_FATAL_FAILURE(TypeAtConsole(("gm_skill " + std::to_string(SETTINGS_SKILL)).c_str()));
        },
        QUIT_FROM_MAIN_MENU, set);
    ASSERT_TRUE(played) << "the first game, where the player set the options, did not run to the quit (see above)";
    ASSERT_EQ(set.size(), std::size(settings_ROWS) + 1);

    StartGame();
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    ASSERT_NO_FATAL_FAILURE(Open("menuitem_settings", "Settings menu"));
    for (const SettingsRow& row : settings_ROWS) {
        if (!GAMERUN_MenuShown(row.menu)) {
            ASSERT_NO_FATAL_FAILURE(BackTo("Settings menu"));
            ASSERT_NO_FATAL_FAILURE(Open(row.hub, row.menu));
        }
        ASSERT_NO_FATAL_FAILURE(GoTo(row.label));
        const std::string& expected = set[std::string(row.menu) + ": " + row.label];
        EXPECT_EQ(Shows(SelectedRow()), expected)
            << "after a restart the " << row.menu << " shows " << row.label << " " << Shows(SelectedRow())
            << " where the player set " << expected;
    }
    ASSERT_NO_FATAL_FAILURE(BackTo("Settings menu"));
    ASSERT_NO_FATAL_FAILURE(Open("Control Settings", "Control settings menu"));
    ASSERT_NO_FATAL_FAILURE(GoTo(set["bound to K"].c_str()));
    EXPECT_EQ(Shows(SelectedRow()), "k") << "after a restart the Control Settings show " << set["bound to K"]
                                         << " on " << Shows(SelectedRow()) << " where the player bound K";

    // A new game offers the skill the player chose.
    ASSERT_NO_FATAL_FAILURE(BackTo("Main menu"));
    ASSERT_NO_FATAL_FAILURE(Open("menuitem_newgame", "Episode menu"));
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(PassUntil([] { return GAMERUN_MenuShown("Skill menu"); }, 300)) << GAMERUN_TopMenu();
    EXPECT_EQ(MENU_GetTopMenu()->GetSelectedIndex(), uint32_t(SETTINGS_SKILL))
        << "after a restart New Game offers the skill " << SelectedRow()->GetLabel()
        << ", not the one the player chose at the console";
}

namespace {

// The achievements a finished time attack and a gold medal earn, as the
// achievements page lists them.
constexpr int32_t TIME_ATTACK_ACHIEVEMENT = 43, SCORE_ATTACK_ACHIEVEMENT = 44;
constexpr int32_t GOLD_ACHIEVEMENT = 6, PLATINUM_ACHIEVEMENT = 7;

// A time as the time-attack menus show it: minutes, seconds, hundredths.
std::string AttackTime(uint32_t ticks)
{
    char text[32];
    snprintf(text, sizeof(text), "%02u:%02u.%02u", ticks / 3600, ticks / 60 % 60, ticks % 60 * 100 / 60);
    return text;
}

std::string WithCommas(uint32_t value)
{
    std::string digits = std::to_string(value);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), ",");
    return digits;
}

const char* const restart_MEDAL_ICONS[] = {"menu_bronzemedal.png", "menu_silvermedal.png", "menu_goldmedal.png",
                                           "menu_platinummedal.png", "menu_tyderiummedal.png"};

bool Tallied()
{
    return INTERMISSION_GetState() == INTERMISSION_WAITING;
}

// Whether the achievements page's badge of the row (from the top shown) is
// lit on the screenshot.
bool BadgeLit(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height, int row)
{
    const uint32_t p = pixels[size_t((156 + 52 * row) * height / 768) * width + 148 * width / 1024];
    return Green(p) > 200;
}

} // namespace

TEST_F(Restart, BestTimeHighScoreMedalAndAchievementsAreShownAfterARestart)
{
    Notes earned;
    const bool played = FirstGame(
        [](Notes& notes) {
            ASSERT_NO_FATAL_FAILURE(ToMainMenu());
            // A time attack of the Entrance Hall, run to the map's end.
            ASSERT_NO_FATAL_FAILURE(Open("menuitem_timeattack", "Time attack menu"));
            const std::string before = InfoValue();
            Press(SDL_SCANCODE_RETURN);
            ASSERT_TRUE(PassUntil([] { return GAMERUN_MenuShown("start time attack map menu"); }, 300)) << GAMERUN_TopMenu();
            Press(SDL_SCANCODE_RETURN);
            ASSERT_TRUE(PassUntil([] { return MAP_GetMapState() == MAPSTATE_RUNNING; }, 20000));
            ASSERT_TRUE(PassUntil([] { return GAMESCRIPT_GetFreezeAction() == 0; }, 2000));
            ASSERT_EQ(GAME_GetGameMode(), uint32_t(GAMEMODE_TIMEATTACK));
            Passes(30, 4);
            // The sample's game script ends the map when its boss falls (the
            // console's map_change would end it with the run's medal, and so
            // its achievements, forfeited).
            GAMESCRIPT_SendEvent("boss killed");
            ASSERT_TRUE(PassUntil(Tallied, 400, 10));
            const uint32_t time = MAP_GetMapTime();
            Press(SDL_SCANCODE_SPACE);
            ASSERT_TRUE(PassUntil([] { return GAMERUN_MenuShown("start time attack map menu"); }, 120)) << GAMERUN_TopMenu();
            ASSERT_NO_FATAL_FAILURE(BackTo("Time attack menu"));
            EXPECT_EQ(InfoValue(), "BEST TIME: " + AttackTime(time))
                << "the run took " << time << " ticks; before it the menu showed " << before;
            notes["best time"] = InfoValue();

            // A new game's first map, to its end and its tally's medal.
            ASSERT_NO_FATAL_FAILURE(BackTo("Main menu"));
            ASSERT_NO_FATAL_FAILURE(Open("menuitem_newgame", "Episode menu"));
            Press(SDL_SCANCODE_RETURN);
            ASSERT_TRUE(PassUntil([] { return GAMERUN_MenuShown("Skill menu"); }, 300)) << GAMERUN_TopMenu();
            Press(SDL_SCANCODE_RETURN);
            ASSERT_TRUE(PassUntil([] { return MAP_GetMapState() == MAPSTATE_RUNNING; }, 20000));
            ASSERT_TRUE(PassUntil([] { return GAMESCRIPT_GetFreezeAction() == 0; }, 2000));
            ASSERT_EQ(GAME_GetGameMode(), uint32_t(GAMEMODE_NORMAL));
            GAMESCRIPT_SendEvent("boss killed");
            ASSERT_TRUE(PassUntil(Tallied, 400, 10));
            const IntermissionState& tally = INTERMISSION_GetSequence();
            const int32_t score = tally.points + INTERMISSION_GetMedalBonus(tally.medal);
            ASSERT_GT(score, 0);
            notes["high score"] = "HIGH SCORE: " + WithCommas(uint32_t(score));
            notes["medal"] = std::to_string(tally.medal);
            Press(SDL_SCANCODE_SPACE);
            ASSERT_TRUE(PassUntil([] { return INTERMISSION_GetState() == INTERMISSION_OFF; }, 120, 10));
        },
        CLOSE_WINDOW, earned);
    ASSERT_TRUE(played) << "the first game, where the player ran the maps, did not run to the window closed (see above)";
    ASSERT_EQ(earned.size(), 3u);
    const int32_t medal = std::stoi(earned["medal"]);
    ASSERT_GE(medal, int32_t(MEDAL_BRONZE));
    ASSERT_LE(medal, int32_t(MEDAL_RUVOVAZI));

    StartGame();
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    ASSERT_NO_FATAL_FAILURE(Open("menuitem_timeattack", "Time attack menu"));
    EXPECT_EQ(InfoValue(), earned["best time"])
        << "after a restart the Time Attack menu shows the Entrance Hall's best time " << InfoValue()
        << " where the player's run had set " << earned["best time"];
    ASSERT_NO_FATAL_FAILURE(BackTo("Main menu"));
    ASSERT_NO_FATAL_FAILURE(Open("menuitem_newgame", "Episode menu"));
    ASSERT_NO_FATAL_FAILURE(Open("menuitem_quickplay", "Quick play menu"));
    EXPECT_EQ(InfoValue(), earned["high score"])
        << "after a restart Quick Play shows the Entrance Hall's " << InfoValue() << " where its tally gave "
        << earned["high score"];
    EXPECT_EQ(Shows(SelectedRow()), std::string(" [") + restart_MEDAL_ICONS[medal] + "]")
        << "after a restart Quick Play shows the Entrance Hall's medal as " << Shows(SelectedRow())
        << " where its tally gave medal " << medal;

    // The achievements page: its first rows, then the rows from the 41st.
    ASSERT_NO_FATAL_FAILURE(BackTo("Main menu"));
    ASSERT_TRUE(PassUntil([] { return ACHIEVEMENTS_GetAchievement(0)->name[0] != 0; }, 100));
    ASSERT_NO_FATAL_FAILURE(GoTo("menuitem_achievements"));
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(PassUntil(ACHIEVEMENTS_IsPageOpen, 10));
    uint32_t width, height;
    std::vector<uint32_t> pixels = Screenshot("achievements_after_restart.png", width, height);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(BadgeLit(pixels, width, height, GOLD_ACHIEVEMENT), medal >= MEDAL_GOLD)
        << "after a restart the achievements page shows the gold medal's achievement "
        << (medal >= MEDAL_GOLD ? "locked where the tally gave gold" : "unlocked where the tally gave no gold");
    EXPECT_EQ(BadgeLit(pixels, width, height, PLATINUM_ACHIEVEMENT), medal >= MEDAL_PLATINUM)
        << "the platinum medal's achievement, where the tally gave medal " << medal;
    for (int i = 0; i < 4; ++i)
        Press(SDL_SCANCODE_PAGEDOWN);
    ASSERT_EQ(ACHIEVEMENTS_GetPageTop(), 40);
    pixels = Screenshot("achievements_after_restart_41.png", width, height);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(BadgeLit(pixels, width, height, TIME_ATTACK_ACHIEVEMENT - 40))
        << "after a restart the achievements page shows the time attack's achievement locked, where the player "
           "finished a time attack";
    EXPECT_FALSE(BadgeLit(pixels, width, height, SCORE_ATTACK_ACHIEVEMENT - 40))
        << "the achievements page shows the score attack's achievement unlocked, where the player ran none";
    Press(SDL_SCANCODE_ESCAPE);
}

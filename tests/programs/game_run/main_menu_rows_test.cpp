// The main menu's rows, each chosen as a person chooses it (Down to the
// row, Enter), lead where their captions say, and Escape leads back: Load
// Game, Time Attack and Settings open their menus; Credits rolls the
// credits, which Escape leaves for the main menu; Quit Game asks, and
// "Don't quit" goes back with the game still running. New Game, the main
// campaign and the third skill row (Medium) start E1L1 on Medium; from its
// pause menu "Quit to Title" asks, and "Yes" ends the game for the title.
#include "tests/programs/game_run/game_run.h"

#include "core/cvars.h"
#include "core/game.h"
#include "core/main_loop.h"
#include "core/skill.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/story/credits.h"
#include "game/frontend/story/title.h"
#include "game/play/player.h"
#include "game/script/game_script.h"
#include "game/world/map.h"

#include <string>

class MainMenuRows : public GameRun {};

TEST_F(MainMenuRows, EachRowLeadsWhereItSaysAndEscapeLeadsBack)
{
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());

    const struct {
        uint32_t row;
        const char* caption;
        const char* menu;
    } rows[] = {
        {1, "Load Game", "Load game menu"},
        {2, "Time Attack", "Time attack menu"},
        {6, "Settings", "Settings menu"},
    };
    for (const auto& r : rows) {
        ASSERT_NO_FATAL_FAILURE(Choose(r.row));
        EXPECT_TRUE(WaitShown(r.menu)) << r.caption << " opened " << GAMERUN_TopMenu() << ", not the " << r.menu;
        Press(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(WaitShown("Main menu")) << "Escape from the " << r.menu << " showed " << GAMERUN_TopMenu();
    }

    // Credits: they roll; Escape leaves them for the summary, and Escape
    // again for the main menu.
    ASSERT_NO_FATAL_FAILURE(Choose(7));
    EXPECT_TRUE(PassUntil(CREDITS_IsActive, 120)) << "Credits did not roll the credits";
    for (int i = 0; i < 4 && CREDITS_IsActive(); ++i) {
        Press(SDL_SCANCODE_ESCAPE);
        PassUntil([] { return CREDITS_GetFadeTimer() == 0; }, 120);
    }
    EXPECT_FALSE(CREDITS_IsActive()) << "Escape does not leave the credits";
    ASSERT_TRUE(WaitShown("Main menu")) << "the credits left for " << GAMERUN_TopMenu() << ", not the main menu";

    // Quit Game asks; "Don't quit" goes back and the game runs on.
    ASSERT_NO_FATAL_FAILURE(Choose(8));
    ASSERT_TRUE(WaitShown("Quit menu")) << "Quit Game opened " << GAMERUN_TopMenu();
    ASSERT_NO_FATAL_FAILURE(Choose(Row("Don't quit")));
    EXPECT_TRUE(WaitShown("Main menu")) << "\"Don't quit\" showed " << GAMERUN_TopMenu();
    EXPECT_FALSE(MAIN_IsEndRequested()) << "\"Don't quit\" quit the game";
}

TEST_F(MainMenuRows, NewGameStartsOnTheSkillChosenAndQuitToTitleEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    ASSERT_NE(gm_skill.GetValue(), 2) << "the test chooses a skill other than the one set";
    ASSERT_NO_FATAL_FAILURE(Choose(0));
    ASSERT_TRUE(WaitShown("Episode menu")) << "New Game opened " << GAMERUN_TopMenu();
    ASSERT_NO_FATAL_FAILURE(Choose(0));
    ASSERT_TRUE(WaitShown("Skill menu")) << "the main campaign opened " << GAMERUN_TopMenu();
    ASSERT_NO_FATAL_FAILURE(Choose(2));
    // Four ticks a pass through the loading screen and the map's fade.
    ASSERT_TRUE(PassUntil([] { return MAP_GetMapState() == MAPSTATE_RUNNING; }, 20000, 4)) << "Medium started no map";
    ASSERT_TRUE(PassUntil([] { return GAMESCRIPT_GetFreezeAction() == 0 && PLAYER_GetPlayer(); }, 2000, 4));
    EXPECT_STREQ(MAP_GetMapName(), "E1L1.map");
    EXPECT_EQ(GAME_GetSkill(), 2) << "the game plays on " << SKILL_GetSkillSetting(GAME_GetSkill())->name
                                  << " after Medium was chosen";
    EXPECT_EQ(GAME_GetGameMode(), uint32_t(GAMEMODE_NORMAL));

    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(WaitShown("Pause menu")) << "Escape in play opened " << GAMERUN_TopMenu();
    EXPECT_TRUE(GAME_IsPaused());
    ASSERT_NO_FATAL_FAILURE(Choose(Row("Quit to Title")));
    ASSERT_TRUE(WaitShown("End game menu")) << "Quit to Title opened " << GAMERUN_TopMenu();
    ASSERT_NO_FATAL_FAILURE(Choose(Row("Yes")));
    EXPECT_TRUE(PassUntil([] { return MAP_GetMapState() == MAPSTATE_NONE && TITLE_GetState() != TITLESTATE_OFF; }, 600, 4))
        << "\"Yes\" left the map running";
    EXPECT_EQ(PLAYER_GetPlayer(), nullptr);
}

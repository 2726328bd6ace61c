// The menu system: the open rules and width transitions, which menus are
// drawn, the routing of input, the pending actions' countdown, the queue of
// menus over the main menu, and the navigation guards.
#include "tests/game/frontend/menus/menu_fixture.h"

#include "core/cvars.h"
#include "core/text.h"
#include "core/game.h"
#include "core/input.h"
#include "game/frontend/menus/list_menus.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/world/map.h"

#include <iterator>

namespace {

constexpr uint16_t ESC = 1, TAB = 15, ENTER = 28, UP = 200, DOWN = 208, PAD_START = 270, PAD_B = 277;

using MenuSystem = MenuTest;

TEST_F(MenuSystem, BuildsEveryMenuInRegistrationOrder)
{
    const char* const order[] = {
        "Main menu", "Episode menu", "Skill menu", "Steam Workshop menu", "Subscribed maps menu",
        "Subscribed mods menu", "Quick play menu", "Skill sub menu", "Load game menu", "Time attack menu",
        "start time attack map menu", "Time attack leaderboard menu", "Score attack menu",
        "start score attack map menu", "Score attack leaderboard menu", "View gallery menu", "Settings menu",
        "Control settings menu", "Gamepad menu", "Sounds menu", "Display menu", "Video menu", "Pause menu",
        "Cheats menu", "Statistics menu", "Attack pause menu", "Time attack game over menu",
        "Score attack game over menu", "Watch replay menu", "Quit menu", "Return to title menu", "End game menu",
        "Confirm quicksave menu", "Confirm quickload menu", "Enter binding menu", "Restart Quarn menu",
        "Refresh list menu", "Error menu", "Skill unlocked menu"};
    ASSERT_EQ(MENU_GetMenus().size(), std::size(order));
    for (size_t i = 0; i < std::size(order); i++)
        EXPECT_STREQ(MENU_GetMenus()[i]->GetName(), order[i]) << i;
    EXPECT_EQ(MENU_FindMenu("no such menu"), MENU_GetMenus().size());
    // The control rows leave out the two controls that have no key of their
    // own; ten command rows follow them.
    const CMenu* controls = Menu("Control settings menu");
    for (const CMenuItem* row : controls->GetItems())
        if (auto* binding = dynamic_cast<const CBindingMenuItem*>(row)) {
            EXPECT_STRNE(binding->GetCommand(), "aimlock");
            EXPECT_STRNE(binding->GetCommand(), "weaponshift");
        }
    EXPECT_STREQ(controls->GetItems().back()->GetLabel(), "Quickload");
}

TEST_F(MenuSystem, OpenRulesAndWidthTransitions)
{
    MENU_OpenMainMenu();
    CMenu* main = MENU_GetTopMenu();
    ASSERT_EQ(TopName(), "Main menu");
    EXPECT_EQ(main->GetPreviousIndex(), main->GetItemCount());
    Settle();

    // From a main menu: a list menu grows from 256 x 256.
    Open("Settings menu");
    auto* settings = static_cast<CSubMenu*>(MENU_GetTopMenu());
    EXPECT_EQ(settings->GetState(), uint32_t(MENUSTATE_OPENING));
    EXPECT_FLOAT_EQ(settings->GetStartWidth(), 256.0f);
    Settle();
    // Same width: shown at once. Other width: grows from the old width.
    Open("Cheats menu"); // wide
    auto* cheats = static_cast<CSubMenu*>(MENU_GetTopMenu());
    EXPECT_EQ(cheats->GetState(), uint32_t(MENUSTATE_OPENING));
    EXPECT_FLOAT_EQ(cheats->GetStartWidth(), 576.0f);
    EXPECT_FLOAT_EQ(cheats->GetStartHeight(), 576.0f);
    Settle();
    Open("Sounds menu"); // wide too
    EXPECT_EQ(MENU_GetTopMenu()->GetState(), uint32_t(MENUSTATE_OPEN));
    // Closing a wide menu over a normal one: the uncovered one grows from 960.
    EXPECT_TRUE(Press(ESC));
    EXPECT_TRUE(Press(ESC));
    ASSERT_EQ(TopName(), "Settings menu");
    EXPECT_EQ(settings->GetState(), uint32_t(MENUSTATE_OPENING));
    EXPECT_FLOAT_EQ(settings->GetStartWidth(), 960.0f);

    // From a main menu to a main menu: it slides out and hands over.
    Settle();
    Press(ESC);
    ASSERT_EQ(TopName(), "Main menu");
    Open("Episode menu");
    EXPECT_EQ(TopName(), "Main menu");
    EXPECT_EQ(main->GetState(), uint32_t(MENUSTATE_CLOSING));
    Ticks(int(2 * main->GetItemCount() + 30));
    EXPECT_EQ(TopName(), "Episode menu");
    // A confirmation menu opens nothing; an index past the list nothing.
    const size_t depth = MENU_GetOpenMenus().size();
    MENU_OpenMenuFrom(Menu("Quit menu"), MENU_FindMenu("Settings menu"));
    MENU_OpenMenuFrom(nullptr, uint32_t(MENU_GetMenus().size()));
    EXPECT_EQ(MENU_GetOpenMenus().size(), depth);
}

TEST_F(MenuSystem, DrawsTheTopmostMenuOfEachKindInOrder)
{
    MENU_OpenMainMenu();
    Settle();
    for (const char* name : {"Settings menu", "Sounds menu", "Quit menu"}) {
        Open(name);
        Settle();
    }
    renderer->draws.clear();
    MENU_Draw();
    // The circuits come first (main menu), the list menu's frame next, the
    // dialog's band last; only the upper list menu's title is drawn.
    auto first = [&](const char* name) {
        for (size_t i = 0; i < renderer->draws.size(); i++)
            if (renderer->draws[i].texture && std::string(renderer->draws[i].texture->name) == name)
                return int(i);
        return -1;
    };
    const int circuit = first("mainmenu_circuit.png"), frame = first("submenu_frame_topleft.png");
    const int band = first("confirmationmenu_highlight.png");
    ASSERT_GE(circuit, 0);
    EXPECT_GT(frame, circuit);
    EXPECT_GT(band, frame);
    EXPECT_GT(first("menutitle_soundsettings.png"), frame);
    EXPECT_EQ(first("menutitle_settings.png"), -1);
}

TEST_F(MenuSystem, InputRoutingWithoutMenusAndDuringActions)
{
    // No menu and no map: ESC is used but opens nothing; other keys pass.
    EXPECT_TRUE(Press(ESC));
    EXPECT_EQ(TopName(), "");
    EXPECT_FALSE(Press(ENTER));
    // A running map: ESC opens the pause menu of the game mode, TAB the
    // statistics.
    MAP_SetMapState(MAPSTATE_RUNNING);
    EXPECT_TRUE(Press(ESC));
    EXPECT_EQ(TopName(), "Pause menu");
    MENU_GetOpenMenus().clear();
    GAME_SetGameMode(GAMEMODE_TIMEATTACK);
    EXPECT_TRUE(Press(PAD_START));
    EXPECT_EQ(TopName(), "Attack pause menu");
    MENU_GetOpenMenus().clear();
    EXPECT_TRUE(Press(TAB));
    EXPECT_EQ(TopName(), "Statistics menu");
    // The statistics open on "Back", and the cursor never rests on a
    // statistics row.
    Settle();
    EXPECT_EQ(MENU_GetTopMenu()->GetSelectedIndex(), 8u);
    Press(UP);
    EXPECT_EQ(MENU_GetTopMenu()->GetSelectedIndex(), 8u);
    EXPECT_TRUE(Press(TAB));
    EXPECT_EQ(TopName(), "");

    // While an action counts down, presses are swallowed with a menu open
    // and passed on without one.
    MENU_OpenMainMenu();
    Settle();
    Open("Time attack game over menu");
    Settle();
    static_cast<CMenuItem*>(MENU_GetTopMenu()->GetItem(0))->Activate(false); // Retry: fade with action 10
    EXPECT_EQ(MENU_GetCountdown(), 30);
    EXPECT_TRUE(Press(DOWN));
    EXPECT_EQ(MENU_GetTopMenu()->GetSelectedIndex(), 0u);
    EXPECT_TRUE(MENU_IsMenuOpen(true));
    MENU_GetOpenMenus().clear();
    EXPECT_FALSE(Press(ENTER));
    EXPECT_TRUE(MENU_IsMenuOpen(true));
    EXPECT_FALSE(MENU_IsMenuOpen(false));
}

TEST_F(MenuSystem, SkillRowStartsTheMapOnTheTickItsCountdownEnds)
{
    MENU_OpenMainMenu();
    Settle();
    Open("Quick play menu");
    Settle();
    TEXT_Copy(MENU_GetSelectedMapName(), MENU_MAP_NAME_SIZE, "E1L1.map");
    Open("Skill sub menu");
    Settle();
    CMenu* skills = MENU_GetTopMenu();
    ASSERT_EQ(skills->GetItemCount(), 5u);
    skills->SetSelectedIndex(0);
    EXPECT_TRUE(Press(ENTER));
    EXPECT_EQ(MENU_GetPendingAction(), uint32_t(MENUACTION_START_MAP));
    EXPECT_EQ(gm_skill.GetValue(), 0);
    // The first skill allows cheats: instagib and infinite ammo follow it.
    EXPECT_TRUE(cht_instagib.GetValue());
    EXPECT_TRUE(cht_infiniteammo.GetValue());
    EXPECT_EQ(GAME_GetGameMode(), uint32_t(GAMEMODE_NORMAL));
    Ticks(60);
    EXPECT_EQ(MENU_GetPendingAction(), uint32_t(MENUACTION_START_MAP));
    EXPECT_TRUE(MENU_IsMenuOpen(false));
    // The transition picture is drawn while it counts down, the menus not.
    renderer->draws.clear();
    MENU_Draw();
    EXPECT_EQ(renderer->draws.size(), 5u);
    Ticks(1);
    EXPECT_EQ(MENU_GetPendingAction(), uint32_t(MENUACTION_NONE));
    EXPECT_EQ(MENU_GetCountdown(), -1);
    EXPECT_STREQ(MENU_GetSelectedMapName(), "E1L1.map");
    // The map was asked for; the test's files hold none, and with the menus
    // closed for it its reason shows at once in the error box.
    EXPECT_EQ(TEST_ConsoleLine(), "Couldn't find map: \"E1L1.map\"!\n");
    Settle();
    ASSERT_NE(MENU_GetTopMenu(), nullptr);
    EXPECT_STREQ(MENU_GetTopMenu()->GetName(), "Error menu");
}

TEST_F(MenuSystem, DownloadedReplayStartsOnceReady)
{
    MENU_CheckLeaderboardReplayReady();
    EXPECT_EQ(MENU_GetPendingAction(), uint32_t(MENUACTION_NONE));
    MENU_SetLeaderboardReplayReady(1);
    MENU_CheckLeaderboardReplayReady();
    EXPECT_EQ(MENU_GetLeaderboardReplayReady(), 0);
    EXPECT_EQ(MENU_GetPendingAction(), uint32_t(MENUACTION_PLAY_DOWNLOADED_REPLAY));
    EXPECT_EQ(MENU_GetCountdown(), 60);
    Ticks(61);
    EXPECT_EQ(MENU_GetPendingAction(), uint32_t(MENUACTION_NONE));
}

TEST_F(MenuSystem, QueuedMenusOpenOverTheFullyOpenMainMenu)
{
    // The text is kept whole, however long.
    MENU_ShowErrorMenu(std::string(300, 'e').c_str());
    EXPECT_EQ(std::string(Menu("Error menu")->GetText()), std::string(300, 'e'));
    MENU_OpenMainMenu();
    for (int i = 0; i < 47; i++)
        Ticks(1);
    EXPECT_EQ(TopName(), "Main menu");
    Ticks(2);
    EXPECT_EQ(TopName(), "Error menu");
    EXPECT_TRUE(MENU_GetQueuedMenus().empty());
    Settle();
    EXPECT_TRUE(Press(ENTER)); // OK
    EXPECT_EQ(TopName(), "Main menu");
    // ESC on the lone main menu asks about the title screen.
    Settle();
    EXPECT_TRUE(Press(ESC));
    EXPECT_EQ(TopName(), "Return to title menu");
}

// A menu whose rows cannot be selected: Up, Down and the wheel come back
// and keep the selection, in each kind of menu.
TEST_F(MenuSystem, SteppingWithoutSelectableRowsEnds)
{
    std::vector<CMenu*> menus = {new CSubMenu(), new CConfirmationMenu(), new CMainMenu()};
    static_cast<CSubMenu*>(menus[0])->Reset();
    menu_InitMenuState(menus[1]);
    menu_InitMenuState(menus[2]);
    for (CMenu* menu : menus) {
        menu->SetName("Blank menu");
        for (int i = 0; i < 12; i++)
            menu->AddItem(new CBlankMenuItem());
        MENU_GetMenus().push_back(menu);
        MENU_GetOpenMenus().assign(1, uint32_t(MENU_GetMenus().size() - 1));
        menu->SetState(MENUSTATE_OPEN);
        menu->SetSelectedIndex(3);
        for (uint16_t key : {UP, DOWN})
            EXPECT_TRUE(Press(key)) << menu->GetMenuType();
        Send(INPUTEVENT_WHEEL, 0xFFFF);
        EXPECT_EQ(menu->GetSelectedIndex(), 3u) << menu->GetMenuType();
    }
}

TEST_F(MenuSystem, LeavingMenusThatWaitOnServices)
{
    // A subscribed list that waits for the Workshop still leaves on ESC and
    // pad B.
    MENU_OpenMainMenu();
    Settle();
    for (uint16_t key : {ESC, PAD_B}) {
        auto* maps = static_cast<CSubscribedListMenu*>(Menu("Subscribed maps menu"));
        maps->SetRefreshing(1);
        MENU_OpenMenuFrom(nullptr, MENU_FindMenu("Subscribed maps menu"));
        Settle();
        EXPECT_TRUE(Press(key));
        EXPECT_EQ(TopName(), "Main menu") << key;
    }
    // Pad Start leaves the pause menu as ESC does.
    MENU_GetOpenMenus().clear();
    MAP_SetMapState(MAPSTATE_RUNNING);
    Press(ESC);
    Settle();
    ASSERT_EQ(TopName(), "Pause menu");
    EXPECT_TRUE(Press(PAD_START));
    EXPECT_EQ(TopName(), "");
    EXPECT_FALSE(GAME_IsPaused());
}

TEST_F(MenuSystem, RestartingTheMapPopsThePauseMenu)
{
    MAP_SetMapState(MAPSTATE_RUNNING);
    GAME_SetGameMode(GAMEMODE_SCOREATTACK);
    Press(ESC);
    Settle();
    ASSERT_EQ(TopName(), "Attack pause menu");
    Press(ENTER); // Restart
    EXPECT_EQ(MENU_GetPendingAction(), uint32_t(MENUACTION_RESTART_MAP));
    Ticks(31);
    EXPECT_EQ(TopName(), "");
    // Return to Menu goes back to the attack menus of the mode.
    Press(ESC);
    Settle();
    Press(DOWN);
    Press(DOWN);
    Press(ENTER);
    EXPECT_EQ(MENU_GetPendingAction(), uint32_t(MENUACTION_SCORE_ATTACK_MENUS));
    Ticks(31);
    const std::vector<uint32_t>& stack = MENU_GetOpenMenus();
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(TopName(), "start score attack map menu");
    EXPECT_STREQ(MENU_GetMenus()[stack[1]]->GetName(), "Score attack menu");
}

TEST_F(MenuSystem, ControlRowIsSkippedWhileThePadIsInUse)
{
    MENU_OpenMainMenu();
    Settle();
    Open("Settings menu");
    Settle();
    EXPECT_EQ(MENU_GetTopMenu()->GetSelectedIndex(), 0u);
    // A game-pad event makes the control row unselectable at once; the
    // settings menu moves off it on its next tick.
    Press(278); // pad X: nothing to do here
    Ticks(1);
    EXPECT_EQ(MENU_GetTopMenu()->GetSelectedIndex(), 1u);
    Press(30); // a key: the pad row is skipped again
    Ticks(1);
    EXPECT_EQ(MENU_GetTopMenu()->GetSelectedIndex(), 0u);
}

} // namespace

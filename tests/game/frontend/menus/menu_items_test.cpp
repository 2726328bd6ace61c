// Rows: stepping and toggling console variables, value styles, the
// crosshair and game-pad cycles, the binding dialog, the apply row,
// statistics and leaderboard texts, the download dialog.
#include "tests/game/frontend/menus/menu_fixture.h"

#include "core/bindings.h"
#include "core/cvars.h"
#include "core/input.h"
#include "core/renderer.h"
#include "core/text.h"
#include "game/frontend/menus/list_menus.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/play/content_tables.h"
#include "game/world/map.h"

namespace {

using MenuRows = MenuTest;

std::string ValueText(CMenuItem& row)
{
    MenuItemValue value{};
    row.GetValueText(value);
    return value.text;
}

TEST_F(MenuRows, IntRowsWrapOnlyFromAnExactBound)
{
    const struct {
        int32_t minimum, maximum, step, start;
        bool reverse;
        int32_t expected;
    } cases[] = {
        {1, 3, 1, 3, false, 1}, {1, 3, 1, 1, true, 3}, {1, 3, 1, 2, false, 3}, {0, 5, 2, 4, false, 5},
        {0, 5, 2, 5, false, 0}, {0, 5, 2, 1, true, 0},  {60, 120, 5, 120, false, 60}, {0, 2, 1, 7, false, 2},
    };
    for (const auto& c : cases) {
        CIntCVarMenuItem row("pl_cameramovement", c.minimum, c.maximum, c.step, VALUESTYLE_PLAIN);
        pl_cameramovement.SetValue(c.start);
        row.Activate(c.reverse);
        EXPECT_EQ(pl_cameramovement.GetValue(), c.expected) << c.minimum << ".." << c.maximum << " from " << c.start;
    }
    pl_cameramovement.SetValue(0);

    // Floats step the same way; a missing variable changes nothing.
    CFloatCVarMenuItem volume("snd_musicvolume", 0.0f, 1.0f, 0.1f);
    snd_musicvolume.SetValue(1.0f);
    volume.Activate(false);
    EXPECT_FLOAT_EQ(snd_musicvolume.GetValue(), 0.0f);
    volume.Activate(true);
    EXPECT_FLOAT_EQ(snd_musicvolume.GetValue(), 1.0f);
    volume.Activate(true);
    EXPECT_FLOAT_EQ(snd_musicvolume.GetValue(), 0.9f);
    EXPECT_EQ(ValueText(volume), "0.90");
    snd_musicvolume.SetValue(1.0f);
    CIntCVarMenuItem missing("no_such_variable", 0, 9, 1, VALUESTYLE_PLAIN);
    missing.Activate(false);
    MenuItemValue value{};
    missing.GetValueText(value);
    EXPECT_STREQ(value.text, "");
    EXPECT_EQ(value.mode, 2u);
    EXPECT_EQ(value.arrows, 1);
}

TEST_F(MenuRows, BoolRowsToggleAndStylesNameTheValues)
{
    CBoolCVarMenuItem row("con_invertmouse", VALUESTYLE_NO_YES);
    con_invertmouse.SetValue(false);
    row.Activate(false);
    EXPECT_TRUE(con_invertmouse.GetValue());
    EXPECT_EQ(ValueText(row), "Yes");
    row.Activate(true);
    EXPECT_FALSE(con_invertmouse.GetValue());
    EXPECT_EQ(ValueText(row), "No");

    const struct {
        uint32_t style;
        int32_t x;
        const char* text;
    } styles[] = {
        {VALUESTYLE_OFF_ON, 0, "Off"},     {VALUESTYLE_OFF_ON, 5, "On"},          {VALUESTYLE_FALSE_TRUE, 1, "True"},
        {VALUESTYLE_DISABLED_ENABLED, 0, "Disabled"}, {VALUESTYLE_ANISOTROPY, 0, "Off"}, {VALUESTYLE_ANISOTROPY, 1, "1x"},
        {VALUESTYLE_ANISOTROPY, 2, "2x"}, {VALUESTYLE_ANISOTROPY, 3, "4x"},      {VALUESTYLE_ANISOTROPY, 5, "16x"},
        {VALUESTYLE_MULTISAMPLE, 0, "Off"}, {VALUESTYLE_MULTISAMPLE, 1, "2x"},  {VALUESTYLE_MULTISAMPLE, 3, "8x"},
        {VALUESTYLE_SPEAKERS, 0, "Speakers"}, {VALUESTYLE_SPEAKERS, 1, "Headphones"},
        {VALUESTYLE_CAMERA, 0, "Yes"},     {VALUESTYLE_CAMERA, 1, "No"},          {VALUESTYLE_CAMERA, 2, "Reduced"},
        {VALUESTYLE_CAMERA, 3, "3"},       {VALUESTYLE_PLAIN, 3, "3"},
    };
    for (const auto& s : styles) {
        char text[MENUITEM_VALUE_SIZE] = "3";
        menu_StyleValueText(text, s.style, s.x);
        EXPECT_STREQ(text, s.text) << "style " << s.style << " value " << s.x;
    }
}

TEST_F(MenuRows, DisplayRowsTakeTheDeviceBounds)
{
    // A device whose maximum anisotropy is 16 steps Off, 1x ... 16x and
    // wraps; the menus were built with the fake renderer's 16.
    CMenu* display = Menu("Display menu");
    CMenuItem* anisotropy = display->GetItem(0);
    vid_anisotropicfiltering.SetValue(0);
    std::vector<std::string> seen;
    for (int i = 0; i < 7; i++) {
        seen.push_back(ValueText(*anisotropy));
        anisotropy->Activate(false);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Off", "1x", "2x", "4x", "8x", "16x", "Off"}));
    vid_anisotropicfiltering.SetValue(5);
    // The crosshair row without crosshairs stays at "None" both ways.
    CMenuItem* crosshair = display->GetItem(9);
    for (bool reverse : {false, true}) {
        crosshair->Activate(reverse);
        EXPECT_EQ(ValueText(*crosshair), "None");
    }
    hud_crosshair.SetValueString("Cross 1");
    // The video mode row shows the mode of its index; none past the list.
    CVideoModeMenuItem mode("menu_displayvideomode", 0, 0, 1);
    menu_displayvideomode.SetValue(0);
    EXPECT_EQ(ValueText(mode), "1024x768");
    menu_displayvideomode.SetValue(3);
    MenuItemValue value{};
    mode.GetValueText(value);
    EXPECT_STREQ(value.text, "");
    EXPECT_EQ(value.arrows, 0);
    menu_displayvideomode.SetValue(0);
}

TEST_F(MenuRows, VideoMenuAppliesItsPendingValues)
{
    vid_fov.SetValue(90);
    MENU_OpenMainMenu();
    Settle();
    Open("Settings menu");
    Settle();
    Open("Video menu");
    Settle();
    CMenu* video = MENU_GetTopMenu();
    CMenuItem* apply = video->GetItems().back();
    EXPECT_EQ(menu_displayfov.GetValue(), 90);
    EXPECT_FALSE(apply->IsSelectable());
    // Field of View: 90 to 95; its callback makes Apply usable again.
    video->SetSelectedIndex(2);
    Press(205);
    EXPECT_EQ(menu_displayfov.GetValue(), 95);
    EXPECT_TRUE(apply->IsSelectable());
    const int resets = renderer->resets;
    apply->Activate(false);
    EXPECT_EQ(vid_fov.GetValue(), 95);
    EXPECT_EQ(vid_screenwidth.GetValue(), 1024);
    EXPECT_EQ(vid_screenheight.GetValue(), 768);
    EXPECT_FALSE(apply->IsSelectable());
    EXPECT_EQ(video->GetSelectedIndex(), 0u);
    EXPECT_GT(renderer->resets, resets);
    vid_fov.SetValue(90);
    vid_screenwidth.SetValue(-1);
    vid_screenheight.SetValue(-1);
}

TEST_F(MenuRows, GamepadRowsCycleTheirActions)
{
    CGamepadBindingMenuItem row(276);
    row.SetActionIndex(9);
    row.Activate(false); // past "Chain finisher": nothing is bound
    EXPECT_EQ(row.GetActionIndex(), 0u);
    EXPECT_STREQ(row.GetActionName(), "None");
    EXPECT_STREQ(BINDINGS_GetBinding(276), "");
    row.Activate(false);
    EXPECT_STREQ(row.GetActionName(), "Fire");
    EXPECT_STREQ(BINDINGS_GetBinding(276), "+fire");
    row.Activate(true);
    row.Activate(true);
    EXPECT_STREQ(row.GetActionName(), "Chain finisher");
    // The menu reads the binding back when it opens, in title case.
    BINDINGS_SetBinding(277, "-weapon_next");
    Menu("Gamepad menu")->Open();
    auto* b = dynamic_cast<CGamepadBindingMenuItem*>(Menu("Gamepad menu")->GetItem(13));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetActionIndex(), 5u);
    EXPECT_STREQ(b->GetActionName(), "Next Weapon");
}

TEST_F(MenuRows, BindingDialogTakesKeysWheelsAndCancels)
{
    MENU_OpenMainMenu();
    Settle();
    Open("Settings menu");
    Settle();
    Open("Control settings menu");
    Settle();
    CMenu* controls = MENU_GetTopMenu();
    controls->SetSelectedIndex(2);
    auto* row = dynamic_cast<CBindingMenuItem*>(controls->GetItem(2));
    ASSERT_NE(row, nullptr);
    const std::string command = row->GetCommand();

    auto capture = [&](uint32_t type, uint16_t code) {
        Press(28);
        Settle();
        EXPECT_TRUE(MENU_IsEnterBindingMenuOpen());
        Send(type, code);
    };
    // Tab cancels, a pad button is ignored.
    capture(INPUTEVENT_PRESSED, 15);
    EXPECT_EQ(TopName(), "Control settings menu");
    capture(INPUTEVENT_PRESSED, 276);
    EXPECT_EQ(TopName(), "Enter binding menu");
    // The wheel turned towards the player binds wheel down.
    Send(INPUTEVENT_WHEEL, 0xFFFF);
    EXPECT_EQ(TopName(), "Control settings menu");
    EXPECT_EQ(BINDINGS_FindKeyForCommand(command.c_str()), INPUTCODE_WHEELDOWN);
    EXPECT_STREQ(row->GetKeyName(), INPUT_GetKeyName(INPUTCODE_WHEELDOWN));
    // The capture's release does not reach the controls menu.
    EXPECT_TRUE(controls->GetFlags() & MENUFLAG_IGNORE_RELEASE);
    Send(INPUTEVENT_LEFTUP, 0, 0, 0);
    EXPECT_FALSE(controls->GetFlags() & MENUFLAG_IGNORE_RELEASE);
    // A key replaces it: the command keeps one key.
    capture(INPUTEVENT_PRESSED, 37); // K
    EXPECT_EQ(BINDINGS_FindKeyForCommand(command.c_str()), 37);
    EXPECT_STREQ(BINDINGS_GetBinding(INPUTCODE_WHEELDOWN), "");
}

TEST_F(MenuRows, StatisticsAndLeaderboardTexts)
{
    char text[256];
    menu_FormatAttackTime(text, sizeof(text), 0);
    EXPECT_STREQ(text, "00:00.00");
    menu_FormatAttackTime(text, sizeof(text), 3661);
    EXPECT_STREQ(text, "01:01.01");
    menu_FormatNumber(text, sizeof(text), 1234567);
    EXPECT_STREQ(text, "1,234,567");

    // Without a par time the second time reads --:--.
    MAP_SetMapTime(75 * 60);
    CStatisticsMenuItem time(STATISTIC_TIME);
    EXPECT_EQ(ValueText(time), "1:15 / --:--");
    CStatisticsMenuItem kills(STATISTIC_KILLS);
    EXPECT_EQ(ValueText(kills), "0 / 0");
    // A chain that no rank holds is its count alone, with no dash before a
    // missing rank name.
    ASSERT_EQ(KILLCHAIN_FindRank(0), nullptr);
    CStatisticsMenuItem chain(STATISTIC_LONGEST_CHAIN);
    EXPECT_EQ(ValueText(chain), "0");

    // Leaderboard rows: rank and name columns, time or score, medal by rank.
    CLeaderboardMenuItem first(1, 3661, BOARDKIND_TIME_ATTACK, 0, 7, 1);
    first.SetLabel("Player");
    char left[64] = "", right[64] = "";
    uint32_t leftMode = 9, rightMode = 9;
    float offset = 0;
    first.GetDisplayText(left, right, sizeof(left), &leftMode, &rightMode, &offset);
    EXPECT_STREQ(left, "1.");
    EXPECT_STREQ(right, "Player");
    EXPECT_EQ(leftMode, 2u);
    EXPECT_EQ(rightMode, 0u);
    EXPECT_GT(offset, 0.0f);
    MenuItemValue value{};
    first.GetValueText(value);
    EXPECT_STREQ(value.text, "01:01.01");
    ASSERT_NE(value.leftIcon, nullptr);
    EXPECT_STREQ(value.leftIcon->name, "menu_tyderiummedal.png");
    CLeaderboardMenuItem sixth(6, 1500, BOARDKIND_SCORE_ATTACK, 0, 0, 0);
    MenuItemValue score{};
    sixth.GetValueText(score);
    EXPECT_STREQ(score.text, "1,500");
    EXPECT_EQ(score.leftIcon, nullptr);
}

TEST_F(MenuRows, LeaderboardRowsArriveOnlyForTheTopBoard)
{
    MENU_AddLeaderboardRow("E1L1_TimeAttack", "Nobody", 1, 1, 0, 0, 0);
    EXPECT_EQ(Menu("Time attack leaderboard menu")->GetItemCount(), 0u);
    MENU_OpenMainMenu();
    Settle();
    TEXT_Copy(MENU_GetSelectedMapName(), MENU_MAP_NAME_SIZE, "E1L1.map");
    Open("Time attack leaderboard menu");
    Settle();
    MENU_AddLeaderboardRow("E1L1_TimeAttack", "First", 100, 1, 0, 42, 1);
    MENU_AddLeaderboardRow("E1L1_TimeAttack", "Second", 200, 2, 1, 0, 0);
    CMenu* board = MENU_GetTopMenu();
    ASSERT_EQ(board->GetItemCount(), 2u);
    // Another board's entries, of another map or of the other mode, are
    // not this menu's.
    for (const char* other : {"E1L1_ScoreAttack", "E1L2_TimeAttack"}) {
        MENU_ClearLeaderboardRows(other);
        MENU_AddLeaderboardRow(other, "Stranger", 90000, 1, 0, 0, 0);
        EXPECT_EQ(board->GetItemCount(), 2u) << other;
    }
    char left[64] = "", right[64] = "", centre[64] = "";
    float half = 0;
    board->GetInfoText(left, right, centre, sizeof(centre), &half);
    EXPECT_STREQ(centre, " (E1L1) - GLOBAL SCORES");
    // TAB cycles the request kind.
    Press(15);
    board->GetInfoText(left, right, centre, sizeof(centre), &half);
    EXPECT_STREQ(centre, " (E1L1) - YOUR SCORE");

    // The replay download: a download that did not end in a replay says
    // so.
    Press(28);
    Settle();
    ASSERT_EQ(TopName(), "Watch replay menu");
    CMenu* dialog = MENU_GetTopMenu();
    char line[128] = "";
    dialog->GetInfoText(line, right, centre, sizeof(line), &half);
    EXPECT_STREQ(line, "DOWNLOAD FAILED!");
    EXPECT_GT(half, 0.0f);
    // ESC leaves the dialog and then the board, whose rows go with it.
    Press(1);
    EXPECT_EQ(TopName(), "Time attack leaderboard menu");
    Press(1);
    EXPECT_EQ(board->GetItemCount(), 0u);
}

TEST_F(MenuRows, LoadRowsWithoutSavesDoNothing)
{
    MENU_OpenMainMenu();
    Settle();
    Open("Load game menu");
    Settle();
    CMenu* load = MENU_GetTopMenu();
    ASSERT_EQ(load->GetItemCount(), 5u);
    EXPECT_STREQ(load->GetItem(0)->GetLabel(), "Quicksave");
    EXPECT_STREQ(load->GetItem(4)->GetLabel(), "Autosave 4");
    EXPECT_STREQ(load->GetItem(2)->GetDescription(), "NO SAVE DATA FOUND!");
    char left[64] = "", right[64] = "", centre[64] = "";
    float half = 0;
    load->GetInfoText(left, right, centre, sizeof(centre), &half);
    EXPECT_STREQ(centre, "NO DATA");
    EXPECT_FLOAT_EQ(half, 256.0f);
    Press(28);
    EXPECT_EQ(MENU_GetPendingAction(), uint32_t(MENUACTION_NONE));
}

} // namespace

// Openers of particular menus with their surroundings (the main menu with
// its music, the attack menus after play, the error dialog over the main
// menu) and the lists that change at run time: the pause menu by skill, the
// leaderboard entries, the subscribed maps and mods, the video menu's apply
// row.
#include "game/frontend/menus/list_menus.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/world/map.h"

#include "core/config_file.h"
#include "core/game.h"
#include "game/play/player_spawn.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "core/main_loop.h"
#include "core/skill.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/quit.h"
#include "game/frontend/steam/achievements.h"
#include "game/frontend/story/credits.h"
#include "game/frontend/story/cutscene.h"
#include "game/frontend/story/storyboard.h"
#include "game/frontend/story/title.h"

static bool menu_subscribedListComplete;

// Music, the fade in from black, and no pending action.
static void menu_StartMenuMusic()
{
    SOUND_PlayMusic("Main Menu", 1, 3);
    SCREENFLASH_AddFlash(1, 0xFF000000u, 30);
    menu_ClearPendingAction();
}

// Pushes the main menu's index straight onto the open stack rather than through MENU_OpenMenuFrom,
// which opens nothing for a main-type menu when there is no menu to open it from. The previous
// index is set to the item count, one past the last row.
void MENU_OpenMainMenu()
{
    menu_StartMenuMusic();
    // MENU_FindMenu returns the menu count when no name matches, so this bounds test is the
    // not-found check. The music, flash and cleared action have already happened even when the
    // menu is missing.
    const uint32_t index = MENU_FindMenu("Main Menu");
    if (index >= MENU_GetMenus().size())
        return;
    CMenu* menu = MENU_GetMenus()[index];
    MENU_GetOpenMenus().push_back(index);
    menu->Open();
    menu->SetHighlightState(HIGHLIGHT_LEAVING);
    menu->SetPreviousIndex(menu->GetItemCount());
}

// Tears down what play left behind (map, intermission, game over, the player's carried state) and
// then stacks three menus from the bottom up: the main menu, the attack list, and that list's map
// menu on top. Popping the top later uncovers the list and then the main menu. A name that matches
// no menu is skipped, so the stack may hold fewer than three entries.
static void menu_OpenAttackMenus(const char* list, const char* mapMenu)
{
    MAP_UnloadMap();
    INTERMISSION_Reset();
    GAMEOVER_Stop();
    PLAYER_ClearCarriedState();
    MENU_PrecacheTextures();
    MAIN_ResyncTicks();
    menu_StartMenuMusic();
    for (const char* name : {"Main menu", list, mapMenu}) {
        const uint32_t index = MENU_FindMenu(name);
        if (index < MENU_GetMenus().size())
            MENU_GetOpenMenus().push_back(index);
    }
    REPLAY_StopAll();
    // Only the top menu is opened; the menus under it stay on the stack unopened until a pop
    // uncovers them.
    if (CMenu* top = MENU_GetTopMenu())
        top->Open();
}

void MENU_OpenTimeAttackMenu()
{
    menu_OpenAttackMenus("Time attack menu", "Start time attack map menu");
}

void MENU_OpenScoreAttackMenu()
{
    menu_OpenAttackMenus("Score attack menu", "Start score attack map menu");
}

void MENU_ReturnToMainMenu()
{
    MENU_PrecacheTextures();
    MAIN_ResyncTicks();
    MENU_OpenMainMenu();
}

// Counts a launch or fade countdown that is still running as something on screen, because
// MENU_IsMenuOpen is asked with alsoPending set.
bool MENU_NothingOnScreen()
{
    return MAP_GetMapState() == MAPSTATE_NONE && TITLE_GetState() == 0 && !MENU_IsMenuOpen(true) &&
           !CREDITS_IsActive() && STORYBOARD_GetPlayback().state == 0 && CUTSCENE_GetState() == 0 &&
           INTERMISSION_GetState() == 0 && GAMEOVER_GetState() == 0 && !QUIT_IsQuitScreenUp();
}

// The error menu goes on the queue, not the open stack, and its text is set after it is queued.
// With no menu named "Error menu" the text is dropped.
void MENU_ShowErrorMenu(const char* text)
{
    const uint32_t index = MENU_FindMenu("Error menu");
    if (index >= MENU_GetMenus().size())
        return;
    MENU_GetQueuedMenus().push_back(index);
    MENU_GetMenus()[index]->SetText(text);
}

void MENU_ShowError(const char* text)
{
    // Brings the main menu back first, so the queued error has a menu under it when nothing else
    // is showing.
    if (MENU_NothingOnScreen())
        MENU_ReturnToMainMenu();
    MENU_ShowErrorMenu(text);
}

// Rebuilds the rows from nothing on every call, so the cheats row follows the current skill. The
// list has three rows, or four when the skill's flags include SKILL_CHEATSMENU. Each row is a
// CNextMenuMenuItem that names the menu it leads to.
void MENU_RebuildPauseMenu()
{
    CMenu* menu = MENU_FindMenuByName("Pause menu");
    if (!menu)
        return;
    menu->ClearItems();
    menu->SetSelectedIndex(0);
    auto add = [menu](const char* label, const char* description, const char* target) {
        CMenuItem* item = new CNextMenuMenuItem(target);
        item->SetLabel(label);
        item->SetDescription(description);
        item->SetFlags(0);
        menu->AddItem(item);
    };
    add("Settings", "CHANGE VARIOUS SETTINGS FOR THE GAME.", "Settings menu");
    if (SKILL_GetFlags(GAME_GetSkill()) & SKILL_CHEATSMENU)
        add("Cheats Menu", "ENABLE/DISABLE VARIOUS CHEATS.", "Cheats menu");
    add("Quit to Title", "QUIT AND RETURN TO THE MAIN MENU.", "End game menu");
    add("Quit Game", "QUIT THE GAME. THIS WILL MAKE US SAD.", "Quit menu");
    // Lays out the rows once, after the last one is added, so the layout covers the final count.
    menu->UpdateItemRects();
}

// The leaderboard menu on top when it lists that board: the entries of a
// time-attack board are ticks, which a score-attack menu would show as a
// score, and the other way round.
static CLeaderboardMenu* menu_TopLeaderboardMenu(const char* boardName)
{
    CMenu* top = MENU_GetTopMenu();
    if (!top || (!TEXT_EqualNoCase(top->GetName(), "Time attack leaderboard menu") &&
                 !TEXT_EqualNoCase(top->GetName(), "Score attack leaderboard menu")))
        return nullptr;
    // The dynamic_cast turns away a menu that has one of these names but is not a
    // CLeaderboardMenu. A null boardName also gives nullptr.
    CLeaderboardMenu* menu = dynamic_cast<CLeaderboardMenu*>(top);
    return menu && boardName && TEXT_EqualNoCase(menu->GetBoardName(), boardName) ? menu : nullptr;
}

void MENU_ClearLeaderboardRows(const char* boardName)
{
    // Rows for a board that is not on top are ignored, so a reply that arrives after the player
    // has left that board changes nothing.
    if (CLeaderboardMenu* menu = menu_TopLeaderboardMenu(boardName))
        menu->ClearItems();
}

void MENU_AddLeaderboardRow(const char* boardName, const char* playerName, uint32_t score, uint32_t globalRank,
                            uint8_t isOwnEntry, uint64_t replayHandle, uint8_t hasReplay)
{
    CLeaderboardMenu* menu = menu_TopLeaderboardMenu(boardName);
    if (!menu)
        return;
    // The board kind comes from the top menu's name, which menu_TopLeaderboardMenu has already
    // limited to the two leaderboard menus.
    const bool timeAttack = TEXT_EqualNoCase(menu->GetName(), "Time attack leaderboard menu");
    CMenuItem* row = new CLeaderboardMenuItem(globalRank, score, timeAttack ? BOARDKIND_TIME_ATTACK : BOARDKIND_SCORE_ATTACK,
                                              isOwnEntry, replayHandle, hasReplay);
    row->SetLabel(playerName);
    row->SetDescription("");
    row->SetFlags(0);
    menu->AddItem(row);
    menu->UpdateItemRects();
    // Selection and scroll go back to the first row after every added row, so a stream of incoming
    // rows leaves the view at the top of the list.
    menu->SetSelectedIndex(0);
    menu->SetScrollOffset(0);
}

void MENU_ClearSubscribedMenus()
{
    for (const char* name : {"Subscribed maps menu", "Subscribed mods menu"})
        if (CMenu* menu = MENU_FindMenuByName(name))
            menu->ClearItems();
}

// A new item badges the rows that lead to it.
static void menu_BadgeWayTo(uint32_t workshopRow)
{
    // Marks the Episode menu's second-to-last row, by position, and only when that menu has at
    // least two rows. On the Steam workshop menu, row 0 is badged for maps and row 1 for mods, as
    // the two callers pass.
    if (CMenu* episodes = MENU_FindMenuByName("Episode menu"); episodes && episodes->GetItemCount() >= 2) {
        CMenuItem* row = episodes->GetItem(episodes->GetItemCount() - 2);
        row->SetFlags(row->GetFlags() | ITEMFLAG_NEW);
    }
    if (CMenu* workshop = MENU_FindMenuByName("Steam workshop menu"))
        if (CMenuItem* row = workshop->GetItem(workshopRow))
            row->SetFlags(row->GetFlags() | ITEMFLAG_NEW);
}

void MENU_AddSubscribedMapRow(const char* fileName, const char* label, bool isNew)
{
    CMenu* menu = MENU_FindMenuByName("Subscribed maps menu");
    if (!menu)
        return;
    CMenuItem* row = new CQuickPlayMenuItem(fileName);
    row->SetLabel(label);
    row->SetDescription("");
    // Every subscribed map row carries ITEMFLAG_WORKSHOP_MAP, and ITEMFLAG_NEW is added on top of
    // it when isNew is set.
    row->SetFlags(isNew ? ITEMFLAG_WORKSHOP_MAP | ITEMFLAG_NEW : ITEMFLAG_WORKSHOP_MAP);
    menu->AddItem(row);
    menu->UpdateItemRects();
    menu->SetSelectedIndex(0);
    if (isNew)
        menu_BadgeWayTo(0);
}

void MENU_AddSubscribedModRow(const char* fileName, const char* label, bool isNew)
{
    CMenu* menu = MENU_FindMenuByName("Subscribed mods menu");
    if (!menu)
        return;
    // The second argument is 1 when the config file lists this workshop mod and 0 otherwise.
    CMenuItem* row = new CSubscribedModMenuItem(fileName, CONFIGFILE_IsWorkshopModListed(fileName) ? 1 : 0);
    row->SetLabel(label);
    row->SetDescription("Load this mod the next time Quarn starts!");
    row->SetFlags(isNew ? ITEMFLAG_NEW : 0);
    menu->AddItem(row);
    menu->UpdateItemRects();
    menu->SetSelectedIndex(0);
    if (isNew)
        menu_BadgeWayTo(1);
}

void MENU_SetSubscribedMenusReady()
{
    bool found = false;
    // Stops the refreshing state on whichever subscribed menus exist. When neither menu exists,
    // found stays false and the flag is stored as true, for a builder to read later through
    // menu_SubscribedListComplete.
    for (const char* name : {"Subscribed maps menu", "Subscribed mods menu"})
        if (auto* menu = dynamic_cast<CSubscribedListMenu*>(MENU_FindMenuByName(name))) {
            menu->SetRefreshing(0);
            found = true;
        }
    // A list reported complete before its menus exist (the Workshop menu's
    // builder asks for it first) is not lost.
    menu_subscribedListComplete = !found;
}

bool menu_SubscribedListComplete()
{
    return menu_subscribedListComplete;
}

// Ignores which cvar changed. It clears ITEMFLAG_DISABLED on the Video menu's last row, found by
// position, and skips a Video menu that has no rows.
void MENU_OnDisplaySettingChanged(CCVar*)
{
    CMenu* menu = MENU_FindMenuByName("Video menu");
    if (!menu || menu->GetItemCount() == 0)
        return;
    CMenuItem* apply = menu->GetItem(menu->GetItemCount() - 1);
    apply->SetFlags(apply->GetFlags() & ~ITEMFLAG_DISABLED);
}

void MENU_OpenTopMenu()
{
    // Opens the current top again without pushing anything onto the stack.
    if (CMenu* top = MENU_GetTopMenu())
        top->Open();
}

void MENU_CheckLeaderboardReplayReady()
{
    if (!MENU_GetLeaderboardReplayReady())
        return;
    ACHIEVEMENTS_UnlockAchievement(48);
    // The ready flag is cleared before the launch, so the next check does not start a second
    // countdown.
    MENU_SetLeaderboardReplayReady(0);
    menu_Launch(MENUACTION_PLAY_DOWNLOADED_REPLAY);
}

bool MENU_IsEnterBindingMenuOpen()
{
    const CMenu* top = MENU_GetTopMenu();
    return top && TEXT_EqualNoCase(top->GetName(), "Enter binding menu");
}

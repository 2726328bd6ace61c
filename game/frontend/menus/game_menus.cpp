// The list menus around play, built once at start-up: quick play and its
// skill choice, load game, the pause menus, the level statistics, the time-
// and score-attack lists with their map, leaderboard and game-over menus,
// and the two Workshop lists; and the order in which every list menu is
// built.
#include "game/frontend/menus/list_menus.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"

#include "core/cvars.h"
#include "core/skill.h"
#include "core/text.h"
#include "game/frontend/persistence/profile.h"
#include "game/world/map.h"

#include <algorithm>
#include <cstring>

// Resets the menu first and then sets its name, title and flags in that order. It hands back the
// same pointer so that each builder below can create, set up and keep a menu in one expression.
CSubMenu* menu_SetUpListMenu(CSubMenu* menu, const char* name, const char* title, uint32_t flags)
{
    menu->Reset();
    menu->SetName(name);
    menu->SetTitle(title);
    menu->SetFlags(flags);
    return menu;
}

// Sets the row's label, description and flags, then appends the row to the menu. Rows therefore
// appear in the order of these calls, and later code that reaches a row by its index depends on
// that order.
CMenuItem* menu_AddListRow(CMenu* menu, CMenuItem* item, const char* label, const char* description, uint32_t flags)
{
    item->SetLabel(label);
    item->SetDescription(description);
    item->SetFlags(flags);
    menu->AddItem(item);
    return item;
}

void MENU_AddAttackMapRow(const char* map, uint32_t attackMode, CMenu* menu)
{
    // A map missing from the map list gets no row and no message, so an attack list can end up
    // shorter than the nine maps in menu_ATTACK_MAPS. The row shows the map's display name and
    // holds the file name.
    const MapListEntry* entry = MAP_FindMapListEntry(map);
    if (entry)
        menu_AddListRow(menu, new CAttackMenuItem(map, attackMode), entry->info.name, "", 0);
}

// Row a goes before row b when its map comes earlier in Quick Play.
static bool MENU_CompareQuickPlayOrder(const CMenuItem* a, const CMenuItem* b)
{
    // The casts rely on the quick-play list holding only CQuickPlayMenuItem rows, which is all
    // menu_CreateQuickPlayMenu adds. A map that is no longer found sorts as order 0. For example,
    // orders 3 and 0 put the 0 first.
    const MapListEntry* first = MAP_FindMapListEntry(static_cast<const CQuickPlayMenuItem*>(a)->GetMap());
    const MapListEntry* second = MAP_FindMapListEntry(static_cast<const CQuickPlayMenuItem*>(b)->GetMap());
    return (first ? int32_t(first->info.quickPlayOrder) : 0) < (second ? int32_t(second->info.quickPlayOrder) : 0);
}

static void menu_CreateSubscribedMapsMenu()
{
    // The menu starts out refreshing while menu_SubscribedListComplete is false. While it
    // refreshes, HandleEvent accepts only the leave keys and the info text shows the download
    // dots. No rows are added here.
    auto* menu = new CSubscribedMapsMenu();
    menu_SetUpListMenu(menu, "Subscribed maps menu", "menutitle_subscribedmaps.png", 10);
    menu->SetRefreshing(menu_SubscribedListComplete() ? 0 : 1);
    MENU_GetMenus().push_back(menu);
}

static void menu_CreateSubscribedModsMenu()
{
    // Built like the maps list. While this menu is refreshing, its Close also returns early
    // without writing the mod settings.
    auto* menu = new CSubscribedModsMenu();
    menu_SetUpListMenu(menu, "Subscribed mods menu", "menutitle_subscribedmods.png", 10);
    menu->SetRefreshing(menu_SubscribedListComplete() ? 0 : 1);
    MENU_GetMenus().push_back(menu);
}

static void menu_CreateQuickPlayMenu()
{
    CSubMenu* menu = menu_SetUpListMenu(new CQuickPlayMenu(), "Quick play menu", "menutitle_quickplay.png", 10);
    for (uint32_t i = 0; i < MAP_GetNumMapListEntries(); i++) {
        const MapListEntry* entry = MAP_GetMapListEntry(i);
        // Null entries, entries whose format is not current, and entries with bit 2 set in their
        // flags get no row.
        if (!entry || !entry->formatIsCurrent || (entry->info.flags & 2))
            continue;
        char label[MENUITEM_LABEL_SIZE];
        // With no display name, the label is the file name cut at its first '.' and upper-cased.
        // For example, "e1l2.map" becomes "E1L2".
        if (entry->info.name[0]) {
            TEXT_Copy(label, entry->info.name);
        } else {
            TEXT_Copy(label, entry->fileName);
            if (char* dot = strchr(label, '.'))
                *dot = 0;
            menu_ToUpper(label);
        }
        // The row keeps the file name rather than the label, so the sort and the info text can
        // still look the map up.
        menu_AddListRow(menu, new CQuickPlayMenuItem(entry->fileName), label, "", 0);
    }
    // The sort runs once every row is in place. std::sort is not stable, so maps with equal
    // quickPlayOrder can end up in any relative order.
    std::sort(menu->GetItems().begin(), menu->GetItems().end(), MENU_CompareQuickPlayOrder);
    MENU_GetMenus().push_back(menu);
}

static void menu_CreateSkillSubMenu()
{
    CSubMenu* menu = menu_SetUpListMenu(new CSubMenu(), "Skill sub menu", "menutitle_chooseskill.png", 0);
    const int32_t skills = SKILL_GetNumSkills();
    // The stored skill is preselected only when it is a valid index. A value out of range leaves
    // whatever selection Reset left.
    if (gm_skill.GetValue() >= 0 && gm_skill.GetValue() < skills)
        menu->SetSelectedIndex(uint32_t(gm_skill.GetValue()));
    const bool unlocked = PROFILE_GetUnlockFlag() != 0;
    for (int32_t i = 0; i < skills; i++) {
        const SkillSetting* skill = SKILL_GetSkillSetting(i);
        // Skill 4 stays locked until the profile's unlock flag is set. A locked row shows the
        // locked label and is disabled, but it keeps its description.
        const bool locked = i == 4 && !unlocked;
        menu_AddListRow(menu, new CSkillMenuItem(uint32_t(i)), locked ? MENU_LOCKED_LABEL : skill->name,
                        SKILL_GetDescription(i), locked ? ITEMFLAG_DISABLED : 0);
    }
    // If the stored skill pointed at the locked row, the selection moves to skill 3. For example,
    // gm_skill 4 with no unlock leaves row 3 selected. The skills > 4 test makes sure row 4
    // exists.
    if (!unlocked && skills > 4 && menu->GetSelectedIndex() == 4)
        menu->SetSelectedIndex(3);
    MENU_GetMenus().push_back(menu);
}

static void menu_CreateLoadGameMenu()
{
    CSubMenu* menu = menu_SetUpListMenu(new CLoadGameMenu(), "Load game menu", "menutitle_loadgame.png", 2);
    // Row 0 is the quicksave. Rows 1 to 4 are labelled "Autosave 1" to "Autosave 4" for slots 0 to
    // 3. CLoadGameMenu::Open fills in their save details each time the menu opens.
    menu_AddListRow(menu, new CLoadGameMenuItem(0, 0), "Quicksave", "", 0);
    for (int32_t slot = 0; slot < 4; slot++) {
        char label[MENUITEM_LABEL_SIZE];
        TEXT_Format(label, sizeof(label), "Autosave %d", slot + 1);
        menu_AddListRow(menu, new CLoadGameMenuItem(slot, 1), label, "", 0);
    }
    MENU_GetMenus().push_back(menu);
}

// The maps of the attack lists, in their order: E1L6' comes last.
static const char* const menu_ATTACK_MAPS[9] = {"E1L1.map", "E1L2.map", "E1L3.map",     "E1L4.map", "E1L5.map",
                                                "E1L6.map", "E1L7.map", "E1FINALE.map", "E1L6'.map"};

static void menu_CreateAttackMenu(CSubMenu* menu, const char* name, const char* title, uint32_t attackMode)
{
    // Shared by both attack lists. attackMode is 1 for time attack and 2 for score attack, the
    // same values the leaderboard menus are built with.
    menu_SetUpListMenu(menu, name, title, 10);
    for (const char* map : menu_ATTACK_MAPS)
        MENU_AddAttackMapRow(map, attackMode, menu);
    MENU_GetMenus().push_back(menu);
}

static void menu_CreateTimeAttackMenu()
{
    menu_CreateAttackMenu(new CTimeAttackMenu(), "Time attack menu", "menutitle_timeattack.png", 1);
}

static void menu_CreateScoreAttackMenu()
{
    menu_CreateAttackMenu(new CScoreAttackMenu(), "Score attack menu", "menutitle_scoreattack.png", 2);
}

static void menu_CreateStartTimeAttackMapMenu()
{
    CSubMenu* menu =
        menu_SetUpListMenu(new CStartTimeAttackMapMenu(), "start time attack map menu", "menutitle_timeattack.png", 0);
    // Row order matters: CStartAttackMapMenu::Open reaches the replay row as index 1 to enable or
    // disable it.
    menu_AddListRow(menu, new CStartTimeAttackMapMenuItem(), "Start Map", "TIME ATTACK THIS MAP!", 0);
    menu_AddListRow(menu, new CPlayTimeAttackMapReplayMenuItem(), "Watch replay", "WATCH YOUR BEST REPLAY FOR THIS MAP.",
                    0);
    // The leaderboard row finds its target by name, so this string must match the name given in
    // menu_CreateTimeAttackLeaderboardMenu.
    menu_AddListRow(menu, new CNextMenuMenuItem("Time attack leaderboard menu"), "View Leaderboard",
                    "VIEW THE LEADERBOARD FOR THIS MAP.", 0);
    MENU_GetMenus().push_back(menu);
}

static void menu_CreateStartScoreAttackMapMenu()
{
    CSubMenu* menu = menu_SetUpListMenu(new CStartScoreAttackMapMenu(), "start score attack map menu",
                                        "menutitle_scoreattack.png", 0);
    menu_AddListRow(menu, new CStartScoreAttackMapMenuItem(), "Start Map", "SCORE ATTACK THIS MAP!", 0);
    menu_AddListRow(menu, new CPlayScoreAttackMapReplayMenuItem(), "Watch Replay", "WATCH YOUR BEST RUN OF THIS MAP.",
                    0);
    // This name must match the one given in menu_CreateScoreAttackLeaderboardMenu.
    menu_AddListRow(menu, new CNextMenuMenuItem("Score attack leaderboard menu"), "View Leaderboard",
                    "VIEW THE LEADERBOARD FOR THIS MAP.", 0);
    MENU_GetMenus().push_back(menu);
}

static void menu_CreateTimeAttackLeaderboardMenu()
{
    // Built with no rows. CLeaderboardMenu::Close clears its items, so it shows only what is
    // downloaded after it opens.
    MENU_GetMenus().push_back(menu_SetUpListMenu(new CLeaderboardMenu(1), "Time attack leaderboard menu",
                                                 "menutitle_leaderboard_timeattack.png", 10));
}

static void menu_CreateScoreAttackLeaderboardMenu()
{
    MENU_GetMenus().push_back(menu_SetUpListMenu(new CLeaderboardMenu(2), "Score attack leaderboard menu",
                                                 "menutitle_leaderboard_scoreattack.png", 10));
}

static void menu_CreatePauseMenu()
{
    CSubMenu* menu = menu_SetUpListMenu(new CPauseMenu(), "Pause menu", "menutitle_pausemenu.png", 0);
    // Each row opens the menu registered under the string it is given, so these strings must match
    // those menus' names exactly.
    menu_AddListRow(menu, new CNextMenuMenuItem("Settings menu"), "Settings", "CHANGE VARIOUS SETTINGS FOR THE GAME.",
                    0);
    menu_AddListRow(menu, new CNextMenuMenuItem("End game menu"), "Quit to Title", "QUIT AND RETURN TO THE MAIN MENU.",
                    0);
    menu_AddListRow(menu, new CNextMenuMenuItem("Quit menu"), "Quit Game", "QUIT THE GAME. THIS WILL MAKE US SAD.", 0);
    MENU_GetMenus().push_back(menu);
}

static void menu_CreateStatisticsMenu()
{
    CSubMenu* menu = menu_SetUpListMenu(new CStatisticsMenu(), "Statistics menu", "menutitle_levelstatistics.png", 2);
    static const struct {
        const char* label;
        uint32_t kind;
    } rows[7] = {{"Kills", STATISTIC_KILLS},     {"Treasure", STATISTIC_TREASURE},     {"Secrets", STATISTIC_SECRETS},
                 {"Time", STATISTIC_TIME},       {"Score", STATISTIC_SCORE},           {"Map Score", STATISTIC_MAP_SCORE},
                 {"Longest Chain", STATISTIC_LONGEST_CHAIN}};
    // Rows 0 to 6 are the seven statistics and cannot be selected.
    for (const auto& row : rows)
        menu_AddListRow(menu, new CStatisticsMenuItem(row.kind), row.label, "", ITEMFLAG_UNSELECTABLE);
    menu_AddListRow(menu, new CBlankMenuItem(), "", "", 0);
    menu_AddListRow(menu, new CBackMenuItem(), "Back", "RETURN TO THE GAME.", 0);
    // Index 8 is the Back row: seven statistics, the blank at 7, then Back. Adding or removing a
    // row means changing this number.
    menu->SetSelectedIndex(8);
    MENU_GetMenus().push_back(menu);
}

static void menu_CreateAttackPauseMenu()
{
    CSubMenu* menu = menu_SetUpListMenu(new CAttackPauseMenu(), "Attack pause menu", "menutitle_pausemenu.png", 0);
    // Restart must stay at index 0: CAttackPauseMenu::Open disables row 0 during replay playback
    // and moves the selection to row 1.
    menu_AddListRow(menu, new CRestartMenuItem(), "Restart", "RESTART THE MAP.", 0);
    menu_AddListRow(menu, new CNextMenuMenuItem("Settings menu"), "Settings", "CHANGE VARIOUS SETTINGS FOR THE GAME.",
                    0);
    menu_AddListRow(menu, new CQuitToAttackMenuMenuItem(), "Return to Menu", "RETURN TO THE TIME/SCORE ATTACK MENU.", 0);
    menu_AddListRow(menu, new CNextMenuMenuItem("Quit menu"), "Quit Game", "QUIT THE GAME. THIS WILL MAKE US SAD.", 0);
    MENU_GetMenus().push_back(menu);
}

static void menu_CreateAttackGameOverMenu(const char* name, const char* returnDescription)
{
    // Called once for each attack mode. Only the name and the Return to Menu description differ
    // between the two.
    CSubMenu* menu = menu_SetUpListMenu(new CSubMenu(), name, "menutitle_gameover.png", 1);
    menu_AddListRow(menu, new CRestartMenuItem(), "Retry", "RETRY THE CURRENT MAP.", 0);
    menu_AddListRow(menu, new CQuitToAttackMenuMenuItem(), "Return to Menu", returnDescription, 0);
    menu_AddListRow(menu, new CNextMenuMenuItem("Quit menu"), "Quit Game", "QUIT THE GAME. THIS WILL MAKE US SAD.", 0);
    MENU_GetMenus().push_back(menu);
}

void MENU_CreateSubMenus()
{
    // Each builder appends to MENU_GetMenus, so this order fixes every menu's index in that list,
    // which is the index MENU_FindMenu hands back. A second call would append a second set of
    // menus.
    menu_CreateSubscribedMapsMenu();
    menu_CreateSubscribedModsMenu();
    menu_CreateQuickPlayMenu();
    menu_CreateSkillSubMenu();
    menu_CreateLoadGameMenu();
    menu_CreateTimeAttackMenu();
    menu_CreateStartTimeAttackMapMenu();
    menu_CreateTimeAttackLeaderboardMenu();
    menu_CreateScoreAttackMenu();
    menu_CreateStartScoreAttackMapMenu();
    menu_CreateScoreAttackLeaderboardMenu();
    menu_CreateViewGalleryMenu();
    menu_CreateSettingsMenu();
    menu_CreateControlSettingsMenu();
    menu_CreateGamepadMenu();
    menu_CreateSoundsMenu();
    menu_CreateDisplayMenu();
    menu_CreateVideoMenu();
    menu_CreatePauseMenu();
    menu_CreateCheatsMenu();
    menu_CreateStatisticsMenu();
    menu_CreateAttackPauseMenu();
    menu_CreateAttackGameOverMenu("Time attack game over menu", "RETURN TO THE TIME ATTACK MENU.");
    menu_CreateAttackGameOverMenu("Score attack game over menu", "RETURN TO THE SCORE ATTACK MENU.");
}

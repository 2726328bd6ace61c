// The four main-style menus ("Main menu", "Episode menu", "Skill menu",
// "Steam Workshop menu") and the precache of the pictures every menu draws.
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"

#include "core/cvars.h"
#include "core/file.h"
#include "core/main_loop.h"
#include "core/skill.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/frontend/persistence/profile.h"
#include "game/frontend/steam/workshop.h"
#include "game/play/content_tables.h"
#include "game/world/map.h"

#include <algorithm>

// The skill rows' pictures, by skill index; the fifth is the bonus skill.
static const char* const menu_SKILL_LABELS[5] = {"menuitem_cakewalk", "menuitem_casual", "menuitem_medium",
                                                 "menuitem_hardcore", "menuitem_question"};
// Takes the fifth row's place once the profile's unlock flag is set, in place of
// menuitem_question.
static const char* const menu_BONUS_SKILL_LABEL = "menuitem_bullshit";

// The menu is created on the heap and only joins MENU_GetMenus when the caller pushes it, after
// its rows are added.
static CMainMenu* menu_NewMainMenu(const char* name, const char* title)
{
    CMainMenu* menu = new CMainMenu();
    menu_InitMenuState(menu);
    menu->SetName(name);
    menu->SetTitle(title);
    return menu;
}

// Returns the item so a caller can adjust it further. The menu holds the item from AddItem on.
static CMenuItem* menu_AddRow(CMenu* menu, CMenuItem* item, const char* label, const char* description,
                              uint32_t flags = 0)
{
    item->SetLabel(label);
    item->SetDescription(description);
    item->SetFlags(flags);
    menu->AddItem(item);
    return item;
}

// The main menu's rows that loaded mods hold back (greyed).
static const char* const menu_MOD_HELD_ROWS[3] = {"menuitem_timeattack", "menuitem_scoreattack",
                                                  "menuitem_viewgallery"};

// Sets or clears the disabled flag each call, so unloading mods re-enables the rows. Labels match
// ignoring case, and other flags are kept.
static void menu_HoldBackModRows(CMenu* menu)
{
    const bool mods = FILE_ModsLoaded();
    for (CMenuItem* row : menu->GetItems())
        for (const char* label : menu_MOD_HELD_ROWS)
            if (TEXT_EqualNoCase(row->GetLabel(), label))
                row->SetFlags(mods ? row->GetFlags() | ITEMFLAG_DISABLED : row->GetFlags() & ~ITEMFLAG_DISABLED);
}

static void menu_CreateMainMenu()
{
    CMainMenu* menu = menu_NewMainMenu("Main menu", "menutitle_mainmenu.png");
    menu->SetFlags(MENUFLAG_ESC_TO_EVENT);
    menu_AddRow(menu, new CNextMenuMenuItem("Episode menu"), "menuitem_newgame", "BEGIN A NEW GAME!");
    menu_AddRow(menu, new CNextMenuMenuItem("Load game menu"), "menuitem_loadgame", "CONTINUE AN EARLIER GAME.");
    menu_AddRow(menu, new CNextMenuMenuItem("Time attack menu"), "menuitem_timeattack",
                "BEAT MAPS AS QUICKLY AS POSSIBLE!");
    menu_AddRow(menu, new CNextMenuMenuItem("Score attack menu"), "menuitem_scoreattack",
                "RACK UP AS MANY POINTS AS POSSIBLE!");
    menu_AddRow(menu, new CNextMenuMenuItem("View gallery menu"), "menuitem_viewgallery",
                "VIEW ARTWORK YOU'VE UNLOCKED.");
    menu_AddRow(menu, new CCommandMenuItem("displayachievements", COMMANDCLOSE_STAY), "menuitem_achievements",
                "VIEW THE LIST OF ACHIEVEMENTS.");
    menu_AddRow(menu, new CNextMenuMenuItem("Settings menu"), "menuitem_settings",
                "CHANGE VARIOUS SETTINGS FOR THE GAME.");
    menu_AddRow(menu, new CCommandMenuItem("begincredits", COMMANDCLOSE_ALL), "menuitem_credits",
                "SEE WHO MADE THIS CRAZY THING!");
    menu_AddRow(menu, new CNextMenuMenuItem("Quit menu"), "menuitem_quitgame", "QUIT THE GAME. THIS WILL MAKE US SAD.");
    menu_HoldBackModRows(menu);
    MENU_GetMenus().push_back(menu);
}

// Can run after mods load or unload. It re-greys the main rows, then drops quick-play rows whose
// map is no longer listed or has an out-of-date format.
void MENU_RefreshForLoadedFiles()
{
    if (CMenu* main = MENU_FindMenuByName("Main menu"))
        menu_HoldBackModRows(main);
    CMenu* quickPlay = MENU_FindMenuByName("Quick play menu");
    if (!quickPlay)
        return;
    std::vector<CMenuItem*>& rows = quickPlay->GetItems();
    const size_t before = rows.size();
    // Each dropped row is deleted inside the predicate before erase_if removes its pointer. Every
    // row here is taken to be a CQuickPlayMenuItem.
    std::erase_if(rows, [](CMenuItem* row) {
        const MapListEntry* entry = MAP_FindMapListEntry(static_cast<CQuickPlayMenuItem*>(row)->GetMap());
        if (entry && entry->formatIsCurrent)
            return false;
        delete row;
        return true;
    });
    // Scroll, selection and rects are only reset when rows went away, since the old selection
    // could then point past the end.
    if (rows.size() == before)
        return;
    quickPlay->SetScrollOffset(0);
    quickPlay->SetSelectedIndex(0);
    quickPlay->UpdateItemRects();
}

static void menu_CreateEpisodeMenu()
{
    CMainMenu* menu = menu_NewMainMenu("Episode menu", "menutitle_newgame.png");
    // An episode whose start map is missing still gets a row, but greyed.
    for (int32_t i = 0; i < EPISODE_GetNumEpisodes(); i++) {
        const char* start = EPISODE_GetStartMap(i);
        menu_AddRow(menu, new CEpisodeMenuItem(start), EPISODE_GetName(i), EPISODE_GetDescription(i),
                    MAP_MapExists(start) ? 0 : ITEMFLAG_DISABLED);
    }
    // A spacer: an empty label draws nothing but keeps its slot.
    menu_AddRow(menu, new CBlankMenuItem(), "", "");
    menu_AddRow(menu, new CNextMenuMenuItem("Steam Workshop menu"), "menuitem_steamworkshop",
                "PLAY CONTENT FROM STEAM WORKSHOP.");
    menu_AddRow(menu, new CNextMenuMenuItem("Quick play menu"), "menuitem_quickplay", "START ON THE MAP OF YOUR CHOICE.");
    MENU_GetMenus().push_back(menu);
}

static void menu_CreateSkillMenu()
{
    CMainMenu* menu = menu_NewMainMenu("Skill menu", "menutitle_chooseskill.png");
    const int32_t skills = SKILL_GetNumSkills();
    // The saved skill is preselected when it lies in 0..skills-1, before any row is added.
    if (gm_skill.GetValue() >= 0 && gm_skill.GetValue() < skills)
        menu->SetSelectedIndex(uint32_t(gm_skill.GetValue()));
    // A row for each skill that exists, five at most: the table may hold
    // fewer.
    const bool unlocked = PROFILE_GetUnlockFlag() != 0;
    // Three skills give three rows; seven give five.
    for (int32_t i = 0; i < std::min(skills, 5); i++) {
        // Only row 4 can be locked. Without the unlock flag it shows the question picture and is
        // disabled.
        const bool locked = i == 4 && !unlocked;
        const char* label = i == 4 && unlocked ? menu_BONUS_SKILL_LABEL : menu_SKILL_LABELS[i];
        menu_AddRow(menu, new CSkillMenuItem(uint32_t(i)), label, SKILL_GetDescription(i),
                    locked ? ITEMFLAG_DISABLED : 0);
    }
    // When the saved skill is the still-locked bonus skill, the selection falls back to row 3.
    if (!unlocked && menu->GetSelectedIndex() == 4)
        menu->SetSelectedIndex(3);
    MENU_GetMenus().push_back(menu);
}

static void menu_CreateSteamWorkshopMenu()
{
    CMainMenu* menu = menu_NewMainMenu("Steam Workshop menu", "menutitle_steamworkshop.png");
    menu_AddRow(menu, new CNextMenuMenuItem("Subscribed maps menu"), "menuitem_subscribedmaps",
                "PLAY SUBSCRIBED WORKSHOP MAPS.");
    menu_AddRow(menu, new CNextMenuMenuItem("Subscribed mods menu"), "menuitem_subscribedmods",
                "ENABLE/DISABLE WORKSHOP MODS.");
    menu_AddRow(menu, new CBlankMenuItem(), "", "");
    menu_AddRow(menu, new CCommandMenuItem("displayworkshop", COMMANDCLOSE_STAY), "menuitem_browseworkshop",
                "BROWSE THE WORKSHOP.");
    menu_AddRow(menu, new CResetSubscribedContentMenuItem(), "menuitem_refreshlist",
                "REFRESH YOUR SUBSCRIBED CONTENT LIST.");
    MENU_GetMenus().push_back(menu);
    // The Workshop refresh is started once this menu is in the menu list.
    WORKSHOP_Refresh();
}

// The call order fixes these menus' indices in MENU_GetMenus.
void MENU_CreateMainMenus()
{
    menu_CreateMainMenu();
    menu_CreateEpisodeMenu();
    menu_CreateSkillMenu();
    menu_CreateSteamWorkshopMenu();
}

// Marks the fifth rows new and queues "Skill unlocked menu" when it exists; CMainMenu::Tick opens
// it once a main-style menu is open.
void MENU_UnlockBonusSkill()
{
    // Only rows that exist are relabelled: the skill table may hold fewer
    // than five skills.
    if (CMenu* menu = MENU_FindMenuByName("Skill menu"))
        if (CMenuItem* row = menu->GetItem(4)) {
            row->SetLabel(menu_BONUS_SKILL_LABEL);
            row->SetFlags(ITEMFLAG_NEW);
        }
    if (CMenu* menu = MENU_FindMenuByName("Skill sub menu"))
        if (CMenuItem* row = menu->GetItem(4)) {
            const SkillSetting* skill = SKILL_GetSkillSetting(4);
            // The sub menu shows the skill's own name, or an empty label when the setting is not
            // found.
            row->SetLabel(skill ? skill->name : "");
            row->SetFlags(ITEMFLAG_NEW);
        }
    const uint32_t index = MENU_FindMenu("Skill unlocked menu");
    if (index < MENU_GetMenus().size())
        MENU_GetQueuedMenus().push_back(index);
}

// ---------------------------------------------------------------- menu pictures

// The words of the picture rows, each drawn plain and highlighted.
static const char* const menu_ROW_PICTURES[23] = {
    "achievements", "browseworkshop", "bullshit",    "cakewalk",       "casual",         "credits",
    "hardcore",     "loadgame",       "maincampaign", "medium",        "newgame",        "question",
    "quickplay",    "quitgame",       "refreshlist", "scoreattack",    "settings",       "steamworkshop",
    "subscribedmaps", "subscribedmods", "timeattack", "viewgallery",   "workshopcontent"};

// Each loaded as named.
static const char* const menu_TITLE_PICTURES[13] = {
    "menutitle_chooseskill.png",     "menutitle_leaderboard_timeattack.png", "menutitle_leaderboard_scoreattack.png",
    "menutitle_loadgame.png",        "menutitle_mainmenu.png",               "menutitle_newgame.png",
    "menutitle_quickplay.png",       "menutitle_scoreattack.png",            "menutitle_steamworkshop.png",
    "menutitle_subscribedmaps.png",  "menutitle_subscribedmods.png",         "menutitle_timeattack.png",
    "menutitle_viewgallery.png"};

// The same nine keys as the backdrop panels. Each is loaded with three prefixes, giving 27
// pictures.
static const char* const menu_BACKDROP_KEYS[9] = {"achievements", "credits",     "gallery",  "loadgame",  "newgame",
                                                  "quitgame",     "scoreattack", "settings", "timeattack"};

static const char* const menu_OTHER_PICTURES[10] = {
    "menu_comingsoon.png",    "menu_indevelopment.png", "menu_new.png",           "menu_bronzemedal.png",
    "menu_silvermedal.png",   "menu_goldmedal.png",     "menu_platinummedal.png", "menu_tyderiummedal.png",
    "menu_mod_enabled.png",   "menu_mod_notenabled.png"};

// Loads 3 backdrop pictures, 46 row pictures (23 words, plain and highlighted), 13 titles, 27
// backdrop pictures and 10 others: 99 in all.
void MENU_PrecacheTextures()
{
    // The title's start waits on these pictures longer than on any start-up
    // step: a game asked to end leaves the rest, as it ends before it would
    // draw them (the menus find their pictures by name and go without those
    // missing).
    auto load = [](const char* name) {
        // Checked before every load, so an end request in mid-loop skips all remaining pictures.
        if (!MAIN_IsEndRequested())
            TEXTURE_LoadTexture(name, TEXTURE_MENU, true);
    };
    char name[TEXTURE_NAME_SIZE];
    for (const char* picture : {"mainmenu_circuit.png", "mainmenu_circuit_gradient.png", "mainmenu_frame.png"})
        load(picture);
    for (const char* word : menu_ROW_PICTURES) {
        TEXT_Format(name, sizeof(name), "menuitem_%s.png", word);
        load(name);
        TEXT_Format(name, sizeof(name), "menuitem_%s_highlight.png", word);
        load(name);
    }
    for (const char* picture : menu_TITLE_PICTURES)
        load(picture);
    for (const char* prefix : {"mainmenu_background_", "mainmenu_sidegraphic_", "mainmenu_sidetext_"})
        for (const char* key : menu_BACKDROP_KEYS) {
            TEXT_Format(name, sizeof(name), "%s%s.png", prefix, key);
            load(name);
        }
    for (const char* picture : menu_OTHER_PICTURES)
        load(picture);
    // Runs once, after every load has been tried.
    TEXTURE_SortTextures(TEXTURE_MENU);
}

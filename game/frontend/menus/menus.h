// The menu system: every menu of the game is built once at start-up and kept
// in one list, where its index is its identity; the menus on screen are a
// stack of indices into that list. Only the top menu ticks and takes input.
// Rows never leave the menus directly: they arm a pending menu action with a
// countdown (the menu picture zooms and fades, or a flash fades to black),
// and the tick carries the action out when the countdown runs out.
//
// The classes are in menu_classes.h (menus), menu_items.h (rows) and
// list_menus.h (the list menus that change a few operations).
#pragma once

#include "core/input.h"

#include <cstdint>
#include <vector>

class CCVar;
class CMenu;
struct TextureRecord;

constexpr uint32_t MENU_NONE = 0xFFFFFFFFu;
constexpr int MENU_MAP_NAME_SIZE = 260;

// Menu types (CMenu::GetMenuType).
enum MenuType : uint32_t {
    MENUTYPE_MAIN = 0,
    MENUTYPE_SUB = 1,
    MENUTYPE_CONFIRMATION = 2,
};

// Pending menu actions.
enum MenuAction : uint32_t {
    MENUACTION_NONE = 0,
    MENUACTION_START_MAP = 1,
    MENUACTION_START_ATTACK_MAP = 2,
    MENUACTION_LOAD_AUTOSAVE = 3,
    MENUACTION_LOAD_QUICKSAVE = 4,
    MENUACTION_PLAY_LEADERBOARD_REPLAY = 5,
    MENUACTION_PLAY_DOWNLOADED_REPLAY = 6,
    MENUACTION_QUIT_TO_TITLE = 7,
    MENUACTION_TIME_ATTACK_MENUS = 8,
    MENUACTION_SCORE_ATTACK_MENUS = 9,
    MENUACTION_RESTART_MAP = 10,
};

// Start-up reset, right after "Initializing menu system...".
void MENU_Construct();
// Shutdown: deletes every menu with its rows.
void MENU_Destruct();

std::vector<CMenu*>& MENU_GetMenus();
std::vector<uint32_t>& MENU_GetOpenMenus();
// Menus waiting to open over a main-style menu once it is fully open.
std::vector<uint32_t>& MENU_GetQueuedMenus();
// The map chosen by the last start or replay row (MENU_MAP_NAME_SIZE).
char* MENU_GetSelectedMapName();
void MENU_SetLeaderboardReplayReady(uint8_t ready);
uint8_t MENU_GetLeaderboardReplayReady();
uint8_t MENU_GetEpisodeStarted();
void MENU_SetEpisodeStarted(uint8_t started);

// The first menu of that name (ignoring case); the list size when none.
uint32_t MENU_FindMenu(const char* name);
// The menu of that name, or null.
CMenu* MENU_FindMenuByName(const char* name);
// The top menu of the stack, or null.
CMenu* MENU_GetTopMenu();
// Opens the menu at the index from the given menu (or none) by the open
// rules of the menu kinds; an index past the list opens nothing.
void MENU_OpenMenuFrom(CMenu* from, uint32_t index);
void MENU_OpenMenu(const char* name);
// Pops the top menu after its Close ran; an uncovered list menu opens
// again (growing from the closed menu's width when the widths differ).
void MENU_PopTopMenu();
// Empties the stack (no menu's Close runs) and frees texture categories 3
// and 4.
void MENU_CloseAllMenus();
// A menu is open, or (with alsoPending) a menu action counts down.
bool MENU_IsMenuOpen(bool alsoPending);

void MENU_Tick();
bool MENU_HandleInput(const InputEvent& event);
void MENU_Draw();
void MENU_DrawGalleryImage();
// Row rectangles of every menu (start-up's end, display changes).
void MENU_ResizeMenus();
// Renders the transition picture again while a launch counts down.
void MENU_OnDeviceReset();

// The pending action, its argument and countdown (-1 idle).
uint32_t MENU_GetPendingAction();
int32_t MENU_GetCountdown();
// The gallery picture shown full screen, or null: its record as the list of
// loading pictures holds it now (a record is not kept across frames).
TextureRecord* MENU_GetGalleryPicture();

// Builders, in start-up order: the four main-style menus, the 24 list
// menus, the eleven dialogs.
void MENU_CreateMainMenus();
void MENU_CreateSubMenus();
void MENU_CreateConfirmationMenus();
// Loads the 99 menu pictures into texture category 3 and sorts it; none
// more once the game is asked to end (MAIN_RequestEnd).
void MENU_PrecacheTextures();

// Openers and run-time lists.
void MENU_OpenMainMenu();
// Back to the main menu from a screen that ends (the credits, the tally, a
// map left or one that failed): its pictures loaded, the clock resynced,
// the main menu open.
void MENU_ReturnToMainMenu();
void MENU_OpenTimeAttackMenu();
void MENU_OpenScoreAttackMenu();
// Queues "Error menu" over the main menu with the text, whole.
void MENU_ShowErrorMenu(const char* text);
// The error box with the text on screen at once: over the main menu, which
// opens now when no screen is up (a map that failed or was refused left
// none), or over the menus that are.
void MENU_ShowError(const char* text);
// True when no screen is up: no map loading or loaded, no title, menu or
// menu action, credits, storyboard, cutscene, intermission, game over or
// quit screen. The game then shows an empty screen that no key changes.
bool MENU_NothingOnScreen();
void MENU_UnlockBonusSkill();
// After a file source went (a refused map named on the command line): the
// main menu's rows that mods hold back follow whether mods are still
// loaded, and Quick Play drops the maps that can no longer be started.
void MENU_RefreshForLoadedFiles();
void MENU_RebuildPauseMenu();
// The rows of the named board's leaderboard menu, when it is on top; a
// download of another board (one asked for before the player changed
// boards) leaves the menu as it is.
void MENU_ClearLeaderboardRows(const char* boardName);
void MENU_AddLeaderboardRow(const char* boardName, const char* playerName, uint32_t score, uint32_t globalRank,
                            uint8_t isOwnEntry, uint64_t replayHandle, uint8_t hasReplay);
void MENU_ClearSubscribedMenus();
void MENU_AddSubscribedMapRow(const char* fileName, const char* label, bool isNew);
void MENU_AddSubscribedModRow(const char* fileName, const char* label, bool isNew);
void MENU_SetSubscribedMenusReady();
// Change callback of the four menu_display* variables.
void MENU_OnDisplaySettingChanged(CCVar* var);
void MENU_OpenTopMenu();
void MENU_CheckLeaderboardReplayReady();
bool MENU_IsEnterBindingMenuOpen();

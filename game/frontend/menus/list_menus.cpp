// The operations the list-menu classes replace: lists filled or refreshed
// when a menu opens, info texts from the profile and the saves, leaderboard
// paging and prompts, the Workshop lists' wait, the settings menus' row
// guards, the pause menus' sounds and the statistics heading.
#include "game/frontend/menus/list_menus.h"

#include "core/bindings.h"
#include "core/config_file.h"
#include "core/cvars.h"
#include "core/game.h"
#include "core/input.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/frontend/board_name.h"
#include "game/frontend/font.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/persistence/profile.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/persistence/saved_game.h"
#include "game/frontend/steam/leaderboards.h"
#include "game/world/map.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

// "TEXT." to "TEXT....": one more dot every 30 ticks of a 120-tick cycle.
static const char* menu_Dots(const char* const (&texts)[4])
{
    // The phase runs from 0 to 119. Phases 0 to 30 show one dot, 31 to 60 two, 61 to 90 three and
    // 91 to 119 four. For example, tick 250 gives phase 10, which shows "TEXT.".
    const uint32_t phase = GAME_GetTicks() % 120;
    return texts[phase < 31 ? 0 : phase < 61 ? 1 : phase < 91 ? 2 : 3];
}

// Half the width of the text in the info texts' font (slot 3, 20 units).
static float menu_InfoHalfWidth(const char* text)
{
    const Font* font = FONT_GetFont(3);
    return menu_TextWidth(font, text, menu_FontScale(font, 20.0f, 1.0f), 0) / 2.0f;
}

static bool menu_IsLeaveKey(const InputEvent& event)
{
    // Only a press counts; other event types with the same code return false.
    return event.type == INPUTEVENT_PRESSED && (event.code == 1 || event.code == 277);
}

// The map file of the selected row of a quick-play or attack list.
static const char* menu_SelectedMap(const CMenu& menu)
{
    // A missing row, or one of any other type, gives nullptr. The info-text callers treat that
    // like a map the profile has no slot for.
    const CMenuItem* row = menu.GetItem(menu.GetSelectedIndex());
    if (auto* quickPlay = dynamic_cast<const CQuickPlayMenuItem*>(row))
        return quickPlay->GetMap();
    if (auto* attack = dynamic_cast<const CAttackMenuItem*>(row))
        return attack->GetMap();
    return nullptr;
}

// "DISPLAY NAME (FILE)" of the selected map, the file cut at its last '.'.
static void menu_SelectedMapHeading(CMenu& menu)
{
    // Uses the map chosen through MENU_GetSelectedMapName, not this menu's own selected row. The
    // cut is at the last '.', so "E1L6'.map" becomes "E1L6'". An unknown map gives " (E1L6')". The
    // whole heading is upper-cased, display name included.
    const char* selected = MENU_GetSelectedMapName();
    const MapListEntry* entry = MAP_FindMapListEntry(selected);
    char file[MENU_MAP_NAME_SIZE];
    TEXT_Copy(file, selected);
    if (char* dot = strrchr(file, '.'))
        *dot = 0;
    char text[MENU_TEXT_SIZE];
    TEXT_Format(text, sizeof(text), "%s (%s)", entry ? entry->info.name : "", file);
    menu_ToUpper(text);
    menu.SetText(text);
}

// ---------------------------------------------------------------- Workshop lists

bool CSubscribedListMenu::HandleEvent(const InputEvent& event)
{
    // Once refreshing stops, events go to the normal handler. While it lasts, every event except
    // the leave keys is reported as unhandled.
    if (!m_refreshing)
        return CSubMenu::HandleEvent(event);
    // While the Workshop lists the content, ESC and pad B still leave: the
    // service may never answer.
    if (menu_IsLeaveKey(event)) {
        LeaveMenu();
        return true;
    }
    return false;
}

// Nothing is written once refreshing stops. The half span is measured on the four-dot text, so it
// stays the same width while the dots grow.
void CSubscribedListMenu::GetInfoText(char* left, char*, char*, size_t size, float* halfSpan)
{
    if (!m_refreshing)
        return;
    static const char* const texts[4] = {"DOWNLOADING.", "DOWNLOADING..", "DOWNLOADING...", "DOWNLOADING...."};
    TEXT_Copy(left, size, menu_Dots(texts));
    *halfSpan = menu_InfoHalfWidth("DOWNLOADING....");
}

void CSubscribedModsMenu::Open()
{
    // Each mod row's enabled state is reloaded from the config every time the menu opens, so
    // toggles that were never saved are dropped. Rows of other types are left as they are.
    for (CMenuItem* item : m_items)
        if (auto* mod = dynamic_cast<CSubscribedModMenuItem*>(item))
            mod->SetEnabled(CONFIGFILE_IsWorkshopModListed(mod->GetModFile()) ? 1 : 0);
    CSubMenu::Open();
}

void CSubscribedModsMenu::Close()
{
    // While the list is still refreshing, nothing is written and no restart question is asked.
    if (IsRefreshing())
        return;
    std::vector<std::pair<std::string, bool>> mods;
    for (const CMenuItem* item : m_items)
        if (auto* mod = dynamic_cast<const CSubscribedModMenuItem*>(item))
            mods.emplace_back(mod->GetModFile(), mod->IsEnabled() != 0);
    // The restart question appears only when the config update reports true.
    if (!CONFIGFILE_UpdateSubscribedModsMenu(mods))
        return;
    // The restart question goes under this menu, so that the pop that
    // follows leaves it on top.
    const uint32_t restart = MENU_FindMenu("Restart Quarn menu");
    // An index past the end of the menu list means no menu has that name, so the question is
    // skipped.
    if (restart >= MENU_GetMenus().size())
        return;
    MENU_OpenMenuFrom(this, restart);
    std::vector<uint32_t>& stack = MENU_GetOpenMenus();
    if (stack.size() >= 2)
        std::swap(stack[stack.size() - 1], stack[stack.size() - 2]);
}

// ---------------------------------------------------------------- quick play, load game, attack lists

void CQuickPlayMenu::GetInfoText(char* left, char* right, char*, size_t size, float* halfSpan)
{
    // With no map the index is set to 30. That fails the same bound as a map the profile has no
    // slot for, so the texts and span are left unwritten.
    const char* map = menu_SelectedMap(*this);
    const uint32_t index = map ? PROFILE_GetMapIndex(map) : 30;
    if (index >= 30)
        return;
    TEXT_Copy(left, size, "HIGH SCORE:");
    menu_FormatNumber(right, size, uint32_t(PROFILE_GetHighScore(index)));
    *halfSpan = 192.0f;
}

void CTimeAttackMenu::GetInfoText(char* left, char* right, char*, size_t size, float* halfSpan)
{
    // Same bound as quick play. The best time is written through menu_FormatAttackTime instead of
    // as a number.
    const char* map = menu_SelectedMap(*this);
    const uint32_t index = map ? PROFILE_GetMapIndex(map) : 30;
    if (index >= 30)
        return;
    TEXT_Copy(left, size, "BEST TIME:");
    menu_FormatAttackTime(right, size, PROFILE_GetTimeAttackBest(index));
    *halfSpan = 192.0f;
}

void CScoreAttackMenu::GetInfoText(char* left, char* right, char*, size_t size, float* halfSpan)
{
    // Same as quick play, but it reads the score-attack best. Unlike the quick-play high score, it
    // is passed without a cast.
    const char* map = menu_SelectedMap(*this);
    const uint32_t index = map ? PROFILE_GetMapIndex(map) : 30;
    if (index >= 30)
        return;
    TEXT_Copy(left, size, "HIGH SCORE:");
    menu_FormatNumber(right, size, PROFILE_GetScoreAttackBest(index));
    *halfSpan = 192.0f;
}

void CLoadGameMenu::Open()
{
    // Every load row is refreshed from the saves each time the menu opens.
    for (CMenuItem* item : m_items) {
        auto* row = dynamic_cast<CLoadGameMenuItem*>(item);
        if (!row)
            continue;
        // The quicksave row asks the save code for slot -1, and each autosave row asks for its own
        // slot.
        const int32_t slot = row->IsAutosave() ? row->GetAutosave() : -1;
        char map[MENUITEM_PATH_SIZE] = "", time[MENUITEM_PATH_SIZE] = "";
        int32_t score = 0;
        // If any one of the three lookups fails, the row is marked as having no save. Its map
        // text, time text and score keep whatever they held before.
        if (!SAVEDGAME_GetMapName(slot, map, sizeof(map)) || !SAVEDGAME_GetDateText(slot, time, sizeof(time)) ||
            !SAVEDGAME_GetScore(slot, &score)) {
            row->SetExists(0);
            row->SetDescription("NO SAVE DATA FOUND!");
            continue;
        }
        row->SetExists(1);
        row->score = score;
        TEXT_Copy(row->timeText, time);
        char file[MENUITEM_PATH_SIZE];
        TEXT_Copy(file, map);
        // A name with no extension gets ".map", so the cut below always finds a '.'.
        if (!strchr(file, '.'))
            TEXT_Append(file, ".map");
        const MapListEntry* entry = MAP_FindMapListEntry(file);
        char cut[MENUITEM_PATH_SIZE];
        TEXT_Copy(cut, file);
        *strchr(cut, '.') = 0;
        menu_ToUpper(cut);
        // The row's map text becomes "DISPLAY NAME (FILE)", or just the cut file name if the map
        // has no display name. Only the file part is upper-cased here.
        if (entry && entry->info.name[0])
            TEXT_Format(row->mapText, sizeof(row->mapText), "%s (%s)", entry->info.name, cut);
        else
            TEXT_Copy(row->mapText, cut);
        char description[MENUITEM_DESCRIPTION_SIZE];
        TEXT_Format(description, sizeof(description), "SAVED ON %s.", time);
        menu_ToUpper(description);
        row->SetDescription(description);
    }
    CSubMenu::Open();
}

void CLoadGameMenu::GetInfoText(char* left, char* right, char* centre, size_t size, float* halfSpan)
{
    *halfSpan = 256.0f;
    // The half span is set to 256 even when "NO DATA" is shown. A selected row of another type
    // also shows "NO DATA".
    const auto* row = dynamic_cast<const CLoadGameMenuItem*>(GetItem(m_selectedIndex));
    if (!row || !row->Exists()) {
        TEXT_Copy(centre, size, "NO DATA");
        return;
    }
    TEXT_Copy(left, size, row->mapText);
    // Upper-casing here covers the display name, which Open leaves as it is.
    menu_ToUpper(left);
    menu_FormatNumber(right, size, uint32_t(row->score));
}

void CStartAttackMapMenu::Open()
{
    menu_SelectedMapHeading(*this);
    // SetFlags replaces all of row 1's flags. The row is enabled only when a leaderboard replay
    // exists for the selected map in this mode.
    if (CMenuItem* replay = GetItem(1))
        replay->SetFlags(REPLAY_LeaderboardReplayExists(MENU_GetSelectedMapName(), m_attackMode) ? 0
                                                                                              : ITEMFLAG_DISABLED);
    CSubMenu::Open();
}

// ---------------------------------------------------------------- leaderboards

bool CLeaderboardMenu::IsReady()
{
    // The menu counts as not ready only while the leaderboard handler is busy and this menu is on
    // top.
    return !(LEADERBOARDS_IsBusy() && menu_IsTopMenu(this));
}

bool CLeaderboardMenu::HandleEvent(const InputEvent& event)
{
    if (LEADERBOARDS_IsBusy()) {
        // ESC and pad B leave while the board downloads: the service may
        // never answer.
        if (menu_IsLeaveKey(event)) {
            LeaveMenu();
            return true;
        }
        return false;
    }
    // Each press cycles the request kind 0, 1, 2, 0 and downloads again over the same range. The
    // kind picks the heading's format in GetInfoText.
    if (event.type == INPUTEVENT_PRESSED && (event.code == 15 || event.code == 279)) {
        menu_PlaySound("menu_activate.wav");
        m_requestKind = (m_requestKind + 1) % 3;
        LEADERBOARDS_DownloadEntries(m_requestKind, m_rangeStart, m_rangeEnd);
        return true;
    }
    return CSubMenu::HandleEvent(event);
}

void CLeaderboardMenu::RequestBoard()
{
    // A request made while the handler is busy is dropped: it is made
    // again once the handler is free.
    if (m_boardRequested || !m_boardName[0] || LEADERBOARDS_IsBusy())
        return;
    LEADERBOARDS_FindAndDownload(m_boardName, m_requestKind, m_rangeStart, m_rangeEnd);
    m_boardRequested = true;
}

void CLeaderboardMenu::Open()
{
    menu_SelectedMapHeading(*this);
    // The board name is built for time attack when m_attackMode is 1, and for score attack
    // otherwise. If it cannot be built, the name is emptied, which keeps RequestBoard from ever
    // sending a request.
    if (!BOARDNAME_Make(MENU_GetSelectedMapName(), m_attackMode == 1, m_boardName))
        m_boardName[0] = 0;
    // Clearing the flag makes each opening download the board again.
    m_boardRequested = false;
    RequestBoard();
    CSubMenu::Open();
}

void CLeaderboardMenu::Tick()
{
    // Retries a request that was dropped while the handler was busy.
    RequestBoard();
    CSubMenu::Tick();
}

void CLeaderboardMenu::Close()
{
    // Drops every row. While the list is empty, GetInfoText shows "NO ENTRIES!".
    ClearItems();
}

void CLeaderboardMenu::GetInfoText(char* left, char*, char* centre, size_t size, float* halfSpan)
{
    if (LEADERBOARDS_IsBusy() && menu_IsTopMenu(this)) {
        static const char* const texts[4] = {"CONNECTING.", "CONNECTING..", "CONNECTING...", "CONNECTING...."};
        TEXT_Copy(left, size, menu_Dots(texts));
        *halfSpan = menu_InfoHalfWidth("CONNECTING....");
        return;
    }
    if (m_items.empty()) {
        TEXT_Copy(centre, size, "NO ENTRIES!");
        return;
    }
    static const char* const formats[3] = {"%s - GLOBAL SCORES", "%s - YOUR SCORE", "%s - FRIENDS' SCORES"};
    // For example, kind 0 gives "<heading> - GLOBAL SCORES", where the heading is the text set by
    // menu_SelectedMapHeading. A kind outside 0 to 2 falls back to the first format.
    TEXT_Format(centre, size, formats[m_requestKind >= 0 && m_requestKind < 3 ? m_requestKind : 0], m_text.c_str());
}

void CLeaderboardMenu::DrawControlHints()
{
    // A selection past the last row, which includes an empty list, draws no hints at all.
    if (m_selectedIndex >= GetItemCount())
        return;
    const auto* row = dynamic_cast<const CLeaderboardMenuItem*>(m_items[m_selectedIndex]);
    // The replay prompt gets noReplay set to true when the selected row is not a leaderboard row
    // or has no replay.
    const bool noReplay = !row || !row->HasReplay();
    if (INPUT_IsGamepadActive()) {
        // The blank entries sit between the three gamepad prompts.
        const Prompt prompts[5] = {{"  Back", "gamepadbutton_b.png", false},
                                   {"    ", nullptr, false},
                                   {"  Watch Replay", "gamepadbutton_a.png", noReplay},
                                   {"    ", nullptr, false},
                                   {"  Filter", "gamepadbutton_y.png", false}};
        DrawPrompts(prompts, 5);
        return;
    }
    const Prompt prompts[3] = {
        {"    ESC: Back", nullptr, false}, {"    ENTER: Watch Replay", nullptr, noReplay}, {"TAB: Filter", nullptr, false}};
    DrawPrompts(prompts, 3);
}

// ---------------------------------------------------------------- settings, controls, game pad, video

bool CSettingsMenu::SkipDisabledRow()
{
    // Returns whether the selection moved. A disabled selected row sends the selection to row 1 if
    // it was on row 0, and to row 0 otherwise. For example, a disabled row 3 moves the selection
    // to 0.
    const CMenuItem* row = GetItem(m_selectedIndex);
    if (!row || !(row->GetFlags() & ITEMFLAG_DISABLED))
        return false;
    SetSelectedIndex(m_selectedIndex == 0 ? 1 : 0);
    return true;
}

void CSettingsMenu::Open()
{
    SkipDisabledRow();
    CSubMenu::Open();
}

void CSettingsMenu::Tick()
{
    // Checked on every tick, so a row that becomes disabled while the menu is open is left at
    // once, with the highlight sound.
    if (SkipDisabledRow())
        menu_PlaySound("menu_highlight.wav");
    CSubMenu::Tick();
}

void CControlsMenu::Open()
{
    // Rows 0 and 1 are skipped. Among the rest, only binding rows refresh their key names.
    for (size_t i = 2; i < m_items.size(); i++)
        if (auto* row = dynamic_cast<CBindingMenuItem*>(m_items[i]))
            row->RefreshKeyName();
    CSubMenu::Open();
}

void CGamepadMenu::Open()
{
    static const struct {
        const char* command;
        const char* name;
    } actions[10] = {{"", "None"},
                     {"fire", "Fire"},
                     {"jump", "Jump"},
                     {"crouch", "Crouch"},
                     {"activate", "Activate"},
                     {"weapon_next", "Next Weapon"},
                     {"weapon_prev", "Previous Weapon"},
                     {"aimlock", "Aim Lock"},
                     {"weaponshift", "Weapon Shift"},
                     {"chainfinish", "Chain Finisher"}};
    // Rows before index 8 are skipped. Among the rest, only gamepad binding rows are filled in.
    for (size_t i = 8; i < m_items.size(); i++) {
        auto* row = dynamic_cast<CGamepadBindingMenuItem*>(m_items[i]);
        if (!row)
            continue;
        const char* binding = BINDINGS_GetBinding(row->GetButton());
        // A leading '+' or '-' is stripped, so for example "+jump" matches "jump" and gives index
        // 2, "Jump".
        if (binding && (binding[0] == '+' || binding[0] == '-'))
            binding++;
        uint32_t index = 0;
        // The search starts at 1, so entry 0's empty command is never compared. A null, empty or
        // unknown binding is left at index 0, "None". The match ignores case.
        for (uint32_t a = 1; binding && binding[0] && a < 10; a++)
            if (TEXT_EqualNoCase(binding, actions[a].command)) {
                index = a;
                break;
            }
        row->SetActionIndex(index);
        row->SetActionName(actions[index].name);
    }
    CSubMenu::Open();
}

void CVideoMenu::Open()
{
    // The menu_display cvars start from the current vid_ values every time the menu opens.
    menu_displayfullscreen.SetValue(vid_fullscreen.GetValue());
    menu_displayvsync.SetValue(vid_vsync.GetValue());
    menu_displayfov.SetValue(vid_fov.GetValue());
    int32_t current = 0;
    const uint32_t width = RENDERER_GetDisplayWidth(), height = RENDERER_GetDisplayHeight();
    // The first display mode with the current width and height is chosen, and any other property
    // of a mode is ignored. If no mode matches, mode 0 is chosen.
    for (uint32_t i = 0; i < RENDERER_GetNumDisplayModes(); i++) {
        const DisplayMode mode = RENDERER_GetDisplayMode(i);
        if (mode.width == width && mode.height == height) {
            current = int32_t(i);
            break;
        }
    }
    menu_displayvideomode.SetValue(current);
    // The flags are OR'ed, so the last row is disabled on every opening and keeps its other flags.
    if (!m_items.empty())
        m_items.back()->SetFlags(m_items.back()->GetFlags() | ITEMFLAG_DISABLED);
    CSubMenu::Open();
}

// ---------------------------------------------------------------- pause menus and statistics

bool CPauseMenu::HandleEvent(const InputEvent& event)
{
    // Start leaves the pause menu as ESC does, so the game does not stay
    // paused under a closed menu.
    if (m_state == MENUSTATE_OPEN && event.type == INPUTEVENT_PRESSED && event.code == 270) {
        LeaveMenu();
        return true;
    }
    return CSubMenu::HandleEvent(event);
}

void CPauseMenu::Close()
{
    // Both pause menus start the same sound fade when they close.
    SOUND_StartFade(1, 4, 0, 5);
}

void CAttackPauseMenu::Open()
{
    if (CMenuItem* restart = GetItem(0)) {
        // While a replay is playing back, Restart is disabled and the selection moves off it.
        // Otherwise all of its flags are cleared.
        if (REPLAY_GetPlaybackState() != 0) {
            restart->SetFlags(ITEMFLAG_DISABLED);
            if (m_selectedIndex == 0)
                SetSelectedIndex(1);
        } else {
            restart->SetFlags(0);
        }
    }
    CSubMenu::Open();
}

void CAttackPauseMenu::Close()
{
    SOUND_StartFade(1, 4, 0, 5);
}

bool CStatisticsMenu::HandleEvent(const InputEvent& event)
{
    // Either of these two presses leaves the menu. Every other event goes to the normal handler.
    if (event.type == INPUTEVENT_PRESSED && (event.code == 15 || event.code == 271)) {
        LeaveMenu();
        return true;
    }
    return CSubMenu::HandleEvent(event);
}

void CStatisticsMenu::Open()
{
    char file[MENU_MAP_NAME_SIZE];
    TEXT_Copy(file, MAP_GetMapName());
    // The heading uses the current map, not a selected one. The file name is cut at its last '.'
    // and upper-cased.
    if (char* dot = strrchr(file, '.'))
        *dot = 0;
    menu_ToUpper(file);
    const MapListEntry* entry = MAP_GetMapInfo();
    char text[MENU_TEXT_SIZE];
    if (entry && entry->info.name[0])
        TEXT_Format(text, sizeof(text), "%s (%s)", entry->info.name, file);
    else
        TEXT_Copy(text, file);
    const uint32_t mode = GAME_GetGameMode();
    // Each attack mode is recognised in both of its variants. The final upper-casing makes the
    // suffix read " - TIME ATTACK" or " - SCORE ATTACK".
    if (mode == GAMEMODE_TIMEATTACK || mode == GAMEMODE_TIMEATTACK_COMMAND)
        TEXT_Append(text, " - Time Attack");
    else if (mode == GAMEMODE_SCOREATTACK || mode == GAMEMODE_SCOREATTACK_COMMAND)
        TEXT_Append(text, " - Score Attack");
    menu_ToUpper(text);
    SetText(text);
    CSubMenu::Open();
}

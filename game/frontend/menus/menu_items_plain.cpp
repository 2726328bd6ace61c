// Navigation rows, the rows that leave play, and the rows that start it.
#include "game/frontend/menus/menu_items.h"

#include "core/command.h"
#include "core/cvars.h"
#include "game/play/cheats.h"
#include "core/game.h"
#include "core/input.h"
#include "core/skill.h"
#include "core/text.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/persistence/profile.h"
#include "game/frontend/persistence/saved_game.h"
#include "game/world/map.h"

// ---------------------------------------------------------------- navigation and plain rows

CNextMenuMenuItem::CNextMenuMenuItem(const char* target)
{
    // Navigation rows open menus or go back. The rows that leave play fade out with a quit,
    // restart or attack-menu action. The rows that start play either store the chosen map in the
    // menu system and open the next step (skill or attack start menu), or set the game mode and
    // skill and arm a launch. Several rows chain this way: an episode or quick-play row, then a
    // skill row; an attack row, then a start row. The stored map name is shared state that the
    // later row's launch relies on.
    TEXT_Copy(m_target, target);
}

void CNextMenuMenuItem::Activate(bool)
{
    // A row built with no target does nothing and plays no sound.
    if (!m_target[0])
        return;
    menu_PlaySound("menu_activate.wav");
    MENU_OpenMenuFrom(MENU_GetTopMenu(), MENU_FindMenu(m_target));
}

uint32_t CControlSettingsMenuItem::GetFlags() const
{
    // The stored flags are kept and only the disabled bit is added, so the row turns grey at once
    // when a game pad becomes the last input and comes back when it stops.
    return m_flags | (INPUT_IsGamepadActive() ? ITEMFLAG_DISABLED : 0u);
}

uint32_t CGamepadSettingsMenuItem::GetFlags() const
{
    return m_flags | (INPUT_IsGamepadActive() ? 0u : ITEMFLAG_DISABLED);
}

void CBackMenuItem::Activate(bool)
{
    menu_PlaySound("menu_deactivate.wav");
    // The top menu gets its Close before it is popped, so it can tidy up before leaving the stack.
    if (CMenu* top = MENU_GetTopMenu())
        top->Close();
    MENU_PopTopMenu();
}

CCommandMenuItem::CCommandMenuItem(const char* command, uint32_t closeMode) : m_closeMode(closeMode)
{
    TEXT_Copy(m_command, command);
}

void CCommandMenuItem::Activate(bool)
{
    menu_PlaySound("menu_select.wav");
    // Commands are queued, not run here; an empty command still plays the sound and applies the
    // close mode.
    if (m_command[0])
        COMMAND_QueueCommands(m_command);
    // COMMANDCLOSE_STAY leaves the menus as they are.
    if (m_closeMode == COMMANDCLOSE_TOP)
        MENU_PopTopMenu();
    else if (m_closeMode == COMMANDCLOSE_ALL)
        MENU_GetOpenMenus().clear();
}

void CQuitToTitleMenuItem::Activate(bool)
{
    menu_Fade(MENUACTION_QUIT_TO_TITLE);
}

void CConfirmQuicksaveMenuItem::Activate(bool)
{
    if (SAVEDGAME_Quicksave()) {
        // The fade to the title happens only after the quicksave succeeds.
        menu_Fade(MENUACTION_QUIT_TO_TITLE);
        return;
    }
    // The save failed (its line says so): the game stays, rather than end
    // without it.
    if (CMenu* top = MENU_GetTopMenu())
        top->Close();
    MENU_PopTopMenu();
}

void CRestartMenuItem::Activate(bool)
{
    menu_Fade(MENUACTION_RESTART_MAP);
}

void CQuitToAttackMenuMenuItem::Activate(bool)
{
    const uint32_t mode = GAME_GetGameMode();
    // In any other game mode the row does nothing.
    if (mode == GAMEMODE_TIMEATTACK)
        menu_Fade(MENUACTION_TIME_ATTACK_MENUS);
    else if (mode == GAMEMODE_SCOREATTACK)
        menu_Fade(MENUACTION_SCORE_ATTACK_MENUS);
}

// ---------------------------------------------------------------- rows that start play

CEpisodeMenuItem::CEpisodeMenuItem(const char* firstMap)
{
    TEXT_Copy(m_firstMap, firstMap);
}

void CEpisodeMenuItem::Activate(bool)
{
    menu_PlaySound("menu_activate.wav");
    // The episode's first map becomes the shared selected map that the skill row's launch reads.
    TEXT_Copy(MENU_GetSelectedMapName(), MENU_MAP_NAME_SIZE, m_firstMap);
    // An episode is never a Workshop map, so the flag is reset in case a quick-play row set it
    // before.
    menu_SetWorkshopMap(0);
    MENU_SetEpisodeStarted(1);
    MENU_OpenMenuFrom(MENU_GetTopMenu(), MENU_FindMenu("skill menu"));
}

CQuickPlayMenuItem::CQuickPlayMenuItem(const char* map)
{
    TEXT_Copy(m_map, map);
}

// The medal icon of a quick-play row: the map's best medal in the profile.
static TextureRecord* menu_MedalIcon(uint32_t medal)
{
    static const char* const names[] = {"menu_bronzemedal.png", "menu_silvermedal.png", "menu_goldmedal.png",
                                        "menu_platinummedal.png", "menu_tyderiummedal.png"};
    // A medal above 4 falls back to the first entry. For example 2 gives the gold icon and 7 gives
    // the bronze one.
    return menu_FindTexture(names[medal <= 4 ? medal : 0], 3);
}

void CQuickPlayMenuItem::GetValueText(MenuItemValue& value)
{
    const uint32_t map = PROFILE_GetMapIndex(m_map);
    // Only indices below 30 have a medal in the profile; other maps show no icon.
    if (map < 30)
        value.valueIcon = menu_MedalIcon(PROFILE_GetBestMedal(map));
}

void CQuickPlayMenuItem::Activate(bool)
{
    menu_PlaySound("menu_activate.wav");
    TEXT_Copy(MENU_GetSelectedMapName(), MENU_MAP_NAME_SIZE, m_map);
    // The Workshop bit of the row's flags decides whether the launch treats the map as a
    // subscribed one.
    menu_SetWorkshopMap((m_flags & ITEMFLAG_WORKSHOP_MAP) ? 1 : 0);
    MENU_OpenMenuFrom(MENU_GetTopMenu(), MENU_FindMenu("skill sub menu"));
}

void CSkillMenuItem::Activate(bool)
{
    // The game mode is set to normal here, so a skill chosen after an attack run does not keep the
    // attack mode.
    GAME_SetGameMode(GAMEMODE_NORMAL);
    gm_skill.SetValue(int32_t(m_skill));
    const bool cheats = (SKILL_GetFlags(int32_t(m_skill)) & SKILL_CHEATSENABLED) != 0;
    // A skill with cheats gibs and never runs dry; every other cheat is off.
    for (CBoolCVar* cheat : CHEAT_PLAY_CHEATS)
        cheat->SetValue(cheats && (cheat == &cht_instagib || cheat == &cht_infiniteammo));
    // The pause menu is rebuilt before the launch so that it matches the new game mode.
    MENU_RebuildPauseMenu();
    menu_Launch(MENUACTION_START_MAP);
}

void CAttackMenuItem::Activate(bool)
{
    menu_PlaySound("menu_select.wav");
    // The map name is stored before the start menu opens; that menu's start row launches whatever
    // name is stored.
    TEXT_Copy(MENU_GetSelectedMapName(), MENU_MAP_NAME_SIZE, m_map);
    const uint32_t index =
        MENU_FindMenu(m_attackMode == 1 ? "start time attack map menu" : "start score attack map menu");
    // An index outside the menu list means the menu was not found, and then nothing opens.
    if (index < MENU_GetMenus().size())
        MENU_OpenMenuFrom(MENU_GetTopMenu(), index);
}

void CStartTimeAttackMapMenuItem::Activate(bool)
{
    GAME_SetGameMode(GAMEMODE_TIMEATTACK);
    MENU_RebuildPauseMenu();
    menu_Launch(MENUACTION_START_ATTACK_MAP);
}

void CStartScoreAttackMapMenuItem::Activate(bool)
{
    GAME_SetGameMode(GAMEMODE_SCOREATTACK);
    MENU_RebuildPauseMenu();
    menu_Launch(MENUACTION_START_ATTACK_MAP);
}

void CPlayTimeAttackMapReplayMenuItem::Activate(bool)
{
    // The extra argument is 1 for the time-attack row and 2 for the score-attack row.
    menu_Launch(MENUACTION_PLAY_LEADERBOARD_REPLAY, 1);
}

void CPlayScoreAttackMapReplayMenuItem::Activate(bool)
{
    menu_Launch(MENUACTION_PLAY_LEADERBOARD_REPLAY, 2);
}

void CLoadGameMenuItem::Activate(bool)
{
    // Slots with no save on disk ignore activation.
    if (!m_exists)
        return;
    if (m_isAutosave) {
        // The launch is armed only when the autosave loaded; a failed load leaves the menu open.
        if (SAVEDGAME_LoadAutosave(m_autosave, true))
            menu_Launch(MENUACTION_LOAD_AUTOSAVE);
        return;
    }
    int32_t skill = -1;
    // When the quicksave's skill erases quicksaves, the player must confirm first; if its skill
    // cannot be read, the quicksave loads directly.
    if (SAVEDGAME_GetSkill(-1, &skill) && (SKILL_GetFlags(skill) & SKILL_ERASEQUICKSAVES)) {
        menu_PlaySound("menu_activate.wav");
        MENU_OpenMenuFrom(MENU_GetTopMenu(), MENU_FindMenu("Confirm quickload menu"));
    } else if (SAVEDGAME_LoadQuicksave(true)) {
        menu_Launch(MENUACTION_LOAD_QUICKSAVE);
    }
}

void CConfirmQuickloadMenuItem::Activate(bool)
{
    if (SAVEDGAME_LoadQuicksave(true)) {
        menu_Launch(MENUACTION_LOAD_QUICKSAVE);
        return;
    }
    // On a failed load the confirmation dialog closes and the list below it stays.
    menu_PlaySound("menu_deactivate.wav");
    if (CMenu* top = MENU_GetTopMenu())
        top->Close();
    MENU_PopTopMenu();
}

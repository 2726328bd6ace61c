// The operations of the front end that the script runtimes and the gameplay
// classes (the script commands in game/play/ among them) call. The front end is
// built into the same library and called by name, but it sits above them:
// they include none of its headers, so what they ask of it (the HUD's
// messages and counters, the map's tallies, the achievements, cutscenes,
// menus, the game-over screen and the replay recorder) stays one short
// list. Those the world calls too are declared in
// game/world/map_front_end.h. Each declaration is the module's own;
// tests/game/script/script_front_end_test.cpp checks them against the
// modules' headers.
#pragma once

#include "game/world/map_front_end.h"

#include <cstdint>

struct PlayerInput;

// Achievements (game/frontend/steam/).
void ACHIEVEMENTS_UnlockAchievement(int32_t index);

// The HUD (game/frontend/hud/).
void HUD_ShowControlHint(int32_t prompt);
void HUD_CashInKillChain();
void HUD_FlashCounter(int32_t counter);

// The map's tallies and the intermission (game/frontend/screens/).
void INTERMISSION_AddKill();
void INTERMISSION_RemoveKill();
void INTERMISSION_ResetKills();
void INTERMISSION_AddMonster();
void INTERMISSION_RemoveMonster();
void INTERMISSION_AddTreasure();
void INTERMISSION_RemoveTreasure();
void INTERMISSION_ResetTreasure();
void INTERMISSION_AddTreasureTotal();
void INTERMISSION_RemoveTreasureTotal();
void INTERMISSION_AddSecret();
void INTERMISSION_StartSpecial(const char* nextMap);
void GAMEOVER_Start();

// Screens, menus and the title (game/frontend/, game/frontend/menus/, game/frontend/story/).
bool SCREENFLASH_IsActive();
void MENU_OpenMenu(const char* name);
void MENU_OpenMainMenu();
void MENU_PrecacheTextures();
uint8_t MENU_GetEpisodeStarted();
void MENU_SetEpisodeStarted(uint8_t started);
bool TITLE_GetLivesCodeEntered();
void TITLE_SetLivesCodeEntered(bool entered);
bool CUTSCENE_AreCutscenesAllowed();
void CUTSCENE_Start(const char* name);
void CUTSCENE_StartNewMapCutscene();

// The replay recorder (game/frontend/persistence/).
void REPLAY_RecordReload();
void REPLAY_RecordInput(const PlayerInput& input);
uint32_t REPLAY_GetRecordingState();
uint32_t REPLAY_GetPlaybackState();

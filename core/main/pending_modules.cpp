// Placeholders for the modules not built yet; see pending_modules.h.
#include "core/main/pending_modules.h"

#include "core/args.h"
#include "platform/main_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

void COLORCODE_Construct() {}
void COLORCODE_Destruct() {}
uint32_t COLORCODE_GetColor(char) { return 0; }
void PLAYER_Construct() {}
void PLAYER_ClearInput() {}
void PLAYER_ReadInput() {}
bool PLAYER_HandleAnalogInput(const InputEvent&) { return false; }
void PLAYER_ClearCarriedState() {}
void PLAYER_ApplyCarriedState() {}
void PLAYER_ClearEpisodeRun() {}
void PLAYER_LowerLowestSkill(int32_t) {}
void PLAYER_GetRumbleSpeeds(uint16_t& left, uint16_t& right)
{
    left = right = 0;
}
void EPISODE_Construct() {}
void EPISODE_Destruct() {}
void KILLCHAIN_Construct() {}
void KILLCHAIN_Destruct() {}
void KILLCOMBO_Construct() {}
void KILLCOMBO_Destruct() {}
void CHAINFINISHER_Construct() {}
void CHAINFINISHER_Destruct() {}
void EXTRATEXTURE_Construct() {}
void EXTRATEXTURE_Destruct() {}
void CROSSHAIR_Construct() {}
void CROSSHAIR_Destruct() {}
void LIGHT_LinkLightsToObjects() {}
bool DECAL_BuildDecalGeometry(CObject*, uint32_t, const FixedVector&, int32_t) { return false; }
void DECAL_SetFaceIndex(CObject*, int32_t) {}
int32_t DECAL_GetRadius(const CObject*) { return 0; }
void DECAL_OffsetVertices(CObject*, const float[3]) {}
void PROFILE_Load() {}
void PROFILE_SaveIfLoaded() {}
void REPLAY_Construct() {}
void REPLAY_Tick() {}
void REPLAY_RecordEndOfTick() {}
uint32_t REPLAY_GetRecordingState() { return 0; }
uint32_t REPLAY_GetPlaybackState() { return 0; }
int32_t REPLAY_GetSkill()
{
    return -1;
}
void REPLAY_DiscardRecording() {}
void REPLAY_StopPlayback() {}
bool REPLAY_WriteRecordingToFile(const char*) { return false; }
void REPLAY_Destruct() {}
void CUTSCENE_Construct() {}
void CUTSCENE_Stop() {}
uint32_t CUTSCENE_GetState() { return 0; }
void CUTSCENE_SetNewMapCutscene(const char*) {}
bool CUTSCENE_HandleInput(const InputEvent&) { return false; }
void CUTSCENE_Tick() {}
void CUTSCENE_Draw() {}
void CUTSCENE_Destruct() {}
bool CUTSCENE_AreCutscenesAllowed() { return false; }
void CUTSCENE_Start(const char*) {}
void CUTSCENE_StartNewMapCutscene() {}
void STORYBOARD_Construct() {}
void STORYBOARD_Start(const char*, const char*) {}
void STORYBOARD_Stop() {}
bool STORYBOARD_HandleInput(const InputEvent&) { return false; }
void STORYBOARD_Tick() {}
void STORYBOARD_Draw() {}
void STORYBOARD_Destruct() {}
void WORKSHOP_Construct() {}
void WORKSHOP_Destruct() {}
void MENU_Construct() {}
void MENU_CreateMainMenus() {}
void MENU_CreateSubMenus() {}
void MENU_CreateConfirmationMenus() {}
void MENU_ResizeMenus() {}
void MENU_OnDeviceReset() {}
bool MENU_IsMenuOpen(bool) { return false; }
bool MENU_IsEnterBindingMenuOpen() { return false; }
bool MENU_HandleInput(const InputEvent&) { return false; }
void MENU_CheckLeaderboardReplayReady() {}
void MENU_Tick() {}
void MENU_Draw() {}
void MENU_PrecacheTextures() {}
void MENU_OpenMainMenu() {}
void MENU_OpenErrorMenu(const char*) {}
void MENU_Destruct() {}
void MENU_CloseAllMenus() {}
void HUD_Construct() {}
bool HUD_HandleTweakInput(const InputEvent&) { return false; }
void HUD_Tick() {}
void HUD_Draw() {}
void HUD_ShowMessage(const char*, TextureRecord*, int32_t, int32_t) {}
void HUD_CashInKillChain() {}
void HUD_ShowControlHint(int32_t) {}
void HUD_Reset() {}
void HUD_LoadFromQuicksave(CMemoryFile&) {}
void LOADING_Construct() {}
void LOADING_LoadImages() {}
void LOADING_PickTipAndImage() {}
void LOADING_Finish() {}
bool LOADING_IsFadingOut() { return false; }
void LOADING_FreeImages() {}
void LOADING_Tick() {}
void LOADING_Draw() {}
void LOADING_Destruct() {}
void LOADING_OnDeviceReset() {}
void INTERMISSION_Reset() {}
void INTERMISSION_CapMedal(uint32_t) {}
void INTERMISSION_InitMedalCap() {}
void INTERMISSION_AddSecretTotal() {}
uint32_t INTERMISSION_GetSecretTotal() { return 0; }
void INTERMISSION_ResetMonsters() {}
void INTERMISSION_ResetTreasureTotal() {}
void INTERMISSION_LoadStats(CMemoryFile&) {}
void INTERMISSION_Start(const char*) {}
void INTERMISSION_StartSpecial(const char*) {}
void INTERMISSION_ResetKills() {}
void INTERMISSION_ResetTreasure() {}
bool INTERMISSION_HandleInput(const InputEvent&) { return false; }
void INTERMISSION_Tick() {}
void INTERMISSION_Draw() {}
uint32_t INTERMISSION_GetState() { return 0; }
void INTERMISSION_SetState(uint32_t) {}
void INTERMISSION_OnDeviceReset() {}
void INTERMISSION_AddKill() {}
void INTERMISSION_RemoveKill() {}
void INTERMISSION_AddTreasure() {}
void INTERMISSION_RemoveTreasure() {}
void GAMEOVER_Construct() {}
void GAMEOVER_Start() {}
void GAMEOVER_Stop() {}
uint32_t GAMEOVER_GetState() { return 0; }
bool GAMEOVER_HandleInput(const InputEvent&) { return false; }
void GAMEOVER_Tick() {}
void GAMEOVER_Draw() {}
void GAMEOVER_SetState(uint32_t) {}
void GAMEOVER_OnDeviceReset() {}
void CREDITS_Construct() {}
void CREDITS_Start(uint32_t) {}
void CREDITS_Stop() {}
bool CREDITS_HandleInput(const InputEvent&) { return false; }
void CREDITS_Tick() {}
void CREDITS_Draw() {}
void CREDITS_Destruct() {}
void TITLE_Construct() {}
void TITLE_Start() {}
void TITLE_Stop() {}
bool TITLE_CheckCommandLine()
{
    std::vector<std::string> map;
    return !ARGS_GetSwitchArgs("+map", map);
}
uint32_t TITLE_GetState() { return 0; }
void TITLE_StartIntro() {}
bool TITLE_HandleInput(const InputEvent&) { return false; }
void TITLE_Tick() {}
void TITLE_Draw() {}
void TITLE_UpdateLayout() {}
void TITLE_OnDeviceReset() {}
void LEADERBOARDS_Construct() {}
void LEADERBOARDS_Destruct() {}
void ACHIEVEMENTS_Construct() {}
void ACHIEVEMENTS_Tick() {}
void ACHIEVEMENTS_Destruct() {}
void ACHIEVEMENTS_UnlockAchievement(int32_t) {}
void SAVEDGAME_DeleteQuicksave() {}

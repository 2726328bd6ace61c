// Placeholders for the modules not built yet; see pending_modules.h.
#include "core/main/pending_modules.h"

#include "core/args.h"
#include "frontend/menus/menus.h"
#include "platform/main_window.h"
#include "script/compiler/script_parse.h"
#include "script/compiler/script_record.h"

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
void PLAYER_FormatNumberWithCommas(uint32_t number, size_t size, char* buffer)
{
    if (number < 1000)
        snprintf(buffer, size, "%d", int(number));
    else if (number < 1000000)
        snprintf(buffer, size, "%d,%03d", int(number / 1000), int(number % 1000));
    else if (number < 1000000000)
        snprintf(buffer, size, "%d,%03d,%03d", int(number / 1000000), int(number / 1000 % 1000), int(number % 1000));
    else
        snprintf(buffer, size, "%d,%03d,%03d,%03d", int(number / 1000000000), int(number / 1000000 % 1000),
                 int(number / 1000 % 1000), int(number % 1000));
}
int32_t EPISODE_GetNumEpisodes()
{
    return 0;
}
const char* EPISODE_GetName(int32_t)
{
    return "";
}
const char* EPISODE_GetDescription(int32_t)
{
    return "";
}
const char* EPISODE_GetStartMap(int32_t)
{
    return "";
}
Crosshair* CROSSHAIR_GetCrosshair()
{
    return nullptr;
}
int32_t CROSSHAIR_GetNumCrosshairs()
{
    return 0;
}
Crosshair* CROSSHAIR_GetCrosshairByIndex(int32_t)
{
    return nullptr;
}
int32_t CROSSHAIR_FindCrosshairIndex(const char*)
{
    return -1;
}
const KillChainRank* KILLCHAIN_FindRank(uint32_t)
{
    return nullptr;
}
void GAMESCRIPT_Tick() {}
void GAMESCRIPT_Draw() {}
void GAMESCRIPT_SendEvent(const char*) {}
void GAMESCRIPT_SetFreezeAction(uint32_t) {}
uint32_t GAMESCRIPT_GetFreezeAction() { return 0; }
void GAMESCRIPT_LoadState(CMemoryFile&) {}
void MAPSCRIPT_Tick() {}
// The compiled script is kept until the runtime that runs it lands; compile
// errors end the program as they will then.
static ScriptRecord pending_mapScript;
void MAPSCRIPT_LoadMapScript(char* text, const char* mapName)
{
    pending_mapScript = ScriptRecord{};
    snprintf(pending_mapScript.name, sizeof(pending_mapScript.name), "%s", mapName);
    snprintf(pending_mapScript.folder, sizeof(pending_mapScript.folder), "%s", "mapscriptincludes");
    MAPSCRIPTPARSE_ParseScript(pending_mapScript, text);
}
void MAPSCRIPT_UnloadMapScript()
{
    pending_mapScript = ScriptRecord{};
}
void MAPSCRIPT_ExecuteOpenFunctions() {}
void MAPSCRIPT_LoadState(CMemoryFile&) {}
void PROFILE_Load() {}
void PROFILE_SaveIfLoaded() {}
uint32_t PROFILE_GetMapIndex(const char*)
{
    return 30;
}
uint32_t PROFILE_GetBestMedal(uint32_t)
{
    return 0;
}
uint32_t PROFILE_GetGalleryMedal(uint32_t)
{
    return 0;
}
void PROFILE_SetGalleryMedal(uint32_t, uint32_t) {}
int32_t PROFILE_GetHighScore(uint32_t)
{
    return 0;
}
uint32_t PROFILE_GetTimeAttackBest(uint32_t)
{
    return 108000;
}
uint32_t PROFILE_GetScoreAttackBest(uint32_t)
{
    return 0;
}
uint8_t PROFILE_GetUnlockFlag()
{
    return 0;
}
void SAVEDGAME_Quicksave() {}
bool SAVEDGAME_LoadQuicksave(bool)
{
    return false;
}
bool SAVEDGAME_LoadAutosave(int32_t, bool)
{
    return false;
}
bool SAVEDGAME_GetMapName(int32_t, char*, size_t)
{
    return false;
}
bool SAVEDGAME_GetDateText(int32_t, char*, size_t)
{
    return false;
}
bool SAVEDGAME_GetSkill(int32_t, int32_t*)
{
    return false;
}
bool SAVEDGAME_GetScore(int32_t, int32_t*)
{
    return false;
}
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
void REPLAY_StartRecording(const char*) {}
void REPLAY_RestartRecording(const char*) {}
void REPLAY_PlayLeaderboardReplay(const char*, uint32_t) {}
bool REPLAY_LeaderboardReplayExists(const char*, uint32_t)
{
    return false;
}
void REPLAY_PlayReplayInMemory() {}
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
void STORYBOARD_Construct() {}
void STORYBOARD_Start(const char*, const char*) {}
void STORYBOARD_Stop() {}
bool STORYBOARD_HandleInput(const InputEvent&) { return false; }
void STORYBOARD_Tick() {}
void STORYBOARD_Draw() {}
void STORYBOARD_Destruct() {}
void WORKSHOP_Construct() {}
void WORKSHOP_Destruct() {}
void WORKSHOP_Refresh()
{
    MENU_SetSubscribedMenusReady();
}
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
uint32_t INTERMISSION_GetKills()
{
    return 0;
}
uint32_t INTERMISSION_GetNumMonsters()
{
    return 0;
}
uint32_t INTERMISSION_GetTreasure()
{
    return 0;
}
uint32_t INTERMISSION_GetTreasureTotal()
{
    return 0;
}
uint32_t INTERMISSION_GetSecrets()
{
    return 0;
}
void GAMEOVER_Construct() {}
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
void TITLE_Stop() {}
bool TITLE_CheckCommandLine()
{
    std::vector<std::string> map;
    return !ARGS_GetSwitchArgs("+map", map);
}
uint32_t TITLE_GetState() { return 0; }
void TITLE_StartIntro()
{
    TITLE_Start();
}
void TITLE_Start()
{
    MENU_PrecacheTextures();
    MENU_OpenMainMenu();
}
bool TITLE_HandleInput(const InputEvent&) { return false; }
void TITLE_Tick() {}
void TITLE_Draw() {}
void TITLE_UpdateLayout() {}
void TITLE_OnDeviceReset() {}
void LEADERBOARDS_Construct() {}
void LEADERBOARDS_Destruct() {}
bool LEADERBOARDS_IsBusy()
{
    return false;
}
void LEADERBOARDS_FindAndDownload(const char*, int32_t, int32_t, int32_t) {}
void LEADERBOARDS_DownloadEntries(int32_t, int32_t, int32_t) {}
void LEADERBOARDS_DownloadReplay(uint64_t) {}
bool LEADERBOARDS_LastDownloadSucceeded()
{
    return false;
}
void ACHIEVEMENTS_Construct() {}
void ACHIEVEMENTS_Tick() {}
void ACHIEVEMENTS_Destruct() {}
void ACHIEVEMENTS_UnlockAchievement(int32_t) {}
void SAVEDGAME_DeleteQuicksave() {}

// Placeholders for the modules of the game that are not built yet.
//
// The start-up, the main loop's steps and the shutdown (core/main) call every
// module of the game by its own name. Where a module does not exist yet, its
// operations stand here as empty steps with the same names, so that the
// order of start-up, of the steps and of the shutdown is complete now.
//
// When a module lands: delete its placeholders from this header and from
// pending_modules.cpp, include the module's own header where core/main calls
// it, and add its library to core/main/CMakeLists.txt. A module that owns
// change callbacks of console variables attaches them in its construct step
// (see core/cvars.cpp). The engine core and the platform layer reach the
// modules above them only through the hooks that MAIN_InstallHooks installs
// (core/main/main_construct.cpp); those adapters call the placeholders
// here and keep working once the real modules replace them.
#pragma once

#include "core/input.h"
#include "core/texture.h"

#include <cstddef>
#include <cstdint>

class CMemoryFile;
class CObject;
struct FixedVector;

// Gameplay: colour codes, the player, episodes, kill chains and combos, chain
// finishers, extra textures, crosshairs.
void COLORCODE_Construct();
void COLORCODE_Destruct();
// The colour of a colour code character, 0xFFRRGGBB; 0 when none.
uint32_t COLORCODE_GetColor(char c);
void PLAYER_Construct();
void PLAYER_ClearInput();
void PLAYER_ReadInput();
bool PLAYER_HandleAnalogInput(const InputEvent& event);
void PLAYER_ClearCarriedState();
void PLAYER_ApplyCarriedState();
// Clears the player's episode-run flag when a player exists.
void PLAYER_ClearEpisodeRun();
void PLAYER_LowerLowestSkill(int32_t skill);
// The speeds of the player's two rumble channels (the player's fields; 0
// while a channel is off or there is no player).
void PLAYER_GetRumbleSpeeds(uint16_t& left, uint16_t& right);
void EPISODE_Construct();
void EPISODE_Destruct();
void KILLCHAIN_Construct();
void KILLCHAIN_Destruct();
void KILLCOMBO_Construct();
void KILLCOMBO_Destruct();
void CHAINFINISHER_Construct();
void CHAINFINISHER_Destruct();
void EXTRATEXTURE_Construct();
void EXTRATEXTURE_Destruct();
void CROSSHAIR_Construct();
void CROSSHAIR_Destruct();
// Links every light with the map objects its box reaches.
void LIGHT_LinkLightsToObjects();
// Decals: projection onto the faces around a point (false: none took it),
// the face a decal sits on, its radius, and the shift of its vertices.
bool DECAL_BuildDecalGeometry(CObject* decal, uint32_t faceIndex, const FixedVector& point, int32_t random);
void DECAL_SetFaceIndex(CObject* decal, int32_t faceIndex);
int32_t DECAL_GetRadius(const CObject* decal);
void DECAL_OffsetVertices(CObject* decal, const float offset[3]);
// The player's score text: the number with thousands separators ("%d,%03d", ...).
void PLAYER_FormatNumberWithCommas(uint32_t number, size_t size, char* buffer);
int32_t EPISODE_GetNumEpisodes();
const char* EPISODE_GetName(int32_t index);
const char* EPISODE_GetDescription(int32_t index);
const char* EPISODE_GetStartMap(int32_t index);
struct Crosshair {
    char name[128];
    TextureRecord* graphic;
};
// The current crosshair, or null.
Crosshair* CROSSHAIR_GetCrosshair();
int32_t CROSSHAIR_GetNumCrosshairs();
Crosshair* CROSSHAIR_GetCrosshairByIndex(int32_t index);
// -1 when no crosshair has the name.
int32_t CROSSHAIR_FindCrosshairIndex(const char* name);
struct KillChainRank {
    char name[16];
};
// The rank whose range holds the count, or null.
const KillChainRank* KILLCHAIN_FindRank(uint32_t count);


// Script runtimes.
void GAMESCRIPT_Tick();
void GAMESCRIPT_Draw();
// Sends a named event ("music finished") to the running game script.
void GAMESCRIPT_SendEvent(const char* name);
void GAMESCRIPT_SetFreezeAction(uint32_t flags);
uint32_t GAMESCRIPT_GetFreezeAction();
void GAMESCRIPT_LoadState(CMemoryFile& stream);
void MAPSCRIPT_Tick();
// The map's script: compiled from the map file's text (which it takes) at
// load, freed at unload; its "open" functions; its saved running functions.
void MAPSCRIPT_LoadMapScript(char* text, const char* mapName);
void MAPSCRIPT_UnloadMapScript();
void MAPSCRIPT_ExecuteOpenFunctions();
void MAPSCRIPT_LoadState(CMemoryFile& stream);

// Front end and persistence.
void PROFILE_Load();
void PROFILE_SaveIfLoaded();
// The profile's map index of a map file (0-29); 30 for other maps.
uint32_t PROFILE_GetMapIndex(const char* fileName);
uint32_t PROFILE_GetBestMedal(uint32_t map);
uint32_t PROFILE_GetGalleryMedal(uint32_t map);
void PROFILE_SetGalleryMedal(uint32_t map, uint32_t medal);
int32_t PROFILE_GetHighScore(uint32_t map);
// In ticks; 108000 (30 minutes) for a map never finished.
uint32_t PROFILE_GetTimeAttackBest(uint32_t map);
uint32_t PROFILE_GetScoreAttackBest(uint32_t map);
uint8_t PROFILE_GetUnlockFlag();
// Saved games: slot -1 the quicksave, 0-3 the autosaves. The header
// queries answer false (output untouched) without a readable save.
void SAVEDGAME_Quicksave();
bool SAVEDGAME_LoadQuicksave(bool checkOnly);
bool SAVEDGAME_LoadAutosave(int32_t slot, bool checkOnly);
bool SAVEDGAME_GetMapName(int32_t slot, char* out, size_t size);
bool SAVEDGAME_GetDateText(int32_t slot, char* out, size_t size);
bool SAVEDGAME_GetSkill(int32_t slot, int32_t* skill);
bool SAVEDGAME_GetScore(int32_t slot, int32_t* score);
void REPLAY_Construct();
void REPLAY_Tick();
void REPLAY_RecordEndOfTick();
uint32_t REPLAY_GetRecordingState();
uint32_t REPLAY_GetPlaybackState();
int32_t REPLAY_GetSkill();
void REPLAY_DiscardRecording();
void REPLAY_StopPlayback();
void REPLAY_StartRecording(const char* mapName);
void REPLAY_RestartRecording(const char* mapName);
// Mode 2 score attack, any other time attack.
void REPLAY_PlayLeaderboardReplay(const char* mapName, uint32_t mode);
bool REPLAY_LeaderboardReplayExists(const char* mapName, uint32_t mode);
void REPLAY_PlayReplayInMemory();
bool REPLAY_WriteRecordingToFile(const char* path);
void REPLAY_Destruct();
void CUTSCENE_Construct();
void CUTSCENE_Stop();
uint32_t CUTSCENE_GetState();
void CUTSCENE_SetNewMapCutscene(const char* name);
bool CUTSCENE_HandleInput(const InputEvent& event);
void CUTSCENE_Tick();
void CUTSCENE_Draw();
void CUTSCENE_Destruct();
// Whether cutscenes may start (no attack mode, no replay); the cutscene
// state word (0 when none runs).
bool CUTSCENE_AreCutscenesAllowed();
void STORYBOARD_Construct();
void STORYBOARD_Start(const char* storyboard, const char* mapName);
void STORYBOARD_Stop();
bool STORYBOARD_HandleInput(const InputEvent& event);
void STORYBOARD_Tick();
void STORYBOARD_Draw();
void STORYBOARD_Destruct();
void WORKSHOP_Construct();
void WORKSHOP_Destruct();
// Lists the subscribed items again; without the Workshop service the list is
// empty and complete at once.
void WORKSHOP_Refresh();
void HUD_Construct();
bool HUD_HandleTweakInput(const InputEvent& event);
void HUD_Tick();
void HUD_Draw();
void HUD_ShowMessage(const char* text, TextureRecord* texture, int32_t slot, int32_t value);
void HUD_CashInKillChain();
void HUD_ShowControlHint(int32_t control);
void HUD_Reset();
void HUD_LoadFromQuicksave(CMemoryFile& stream);
void LOADING_Construct();
void LOADING_LoadImages();
void LOADING_PickTipAndImage();
void LOADING_Finish();
bool LOADING_IsFadingOut();
void LOADING_FreeImages();
void LOADING_Tick();
void LOADING_Draw();
void LOADING_Destruct();
void LOADING_OnDeviceReset();
void LOADING_PickTipAndImage();
void INTERMISSION_Reset();
void INTERMISSION_CapMedal(uint32_t tier);
void INTERMISSION_InitMedalCap();
void INTERMISSION_AddSecretTotal();
uint32_t INTERMISSION_GetSecretTotal();
void INTERMISSION_ResetMonsters();
void INTERMISSION_ResetTreasureTotal();
void INTERMISSION_LoadStats(CMemoryFile& stream);
void INTERMISSION_Start(const char* nextMap);
bool INTERMISSION_HandleInput(const InputEvent& event);
void INTERMISSION_Tick();
void INTERMISSION_Draw();
uint32_t INTERMISSION_GetState();
void INTERMISSION_SetState(uint32_t state);
void INTERMISSION_OnDeviceReset();
void INTERMISSION_AddKill();
void INTERMISSION_RemoveKill();
void INTERMISSION_AddTreasure();
void INTERMISSION_RemoveTreasure();
uint32_t INTERMISSION_GetKills();
uint32_t INTERMISSION_GetNumMonsters();
uint32_t INTERMISSION_GetTreasure();
uint32_t INTERMISSION_GetTreasureTotal();
uint32_t INTERMISSION_GetSecrets();
void GAMEOVER_Construct();
void GAMEOVER_Stop();
uint32_t GAMEOVER_GetState();
bool GAMEOVER_HandleInput(const InputEvent& event);
void GAMEOVER_Tick();
void GAMEOVER_Draw();
void GAMEOVER_SetState(uint32_t state);
void GAMEOVER_OnDeviceReset();
void GAMEOVER_Stop();
void CREDITS_Construct();
void CREDITS_Start(uint32_t flag);
void CREDITS_Stop();
bool CREDITS_HandleInput(const InputEvent& event);
void CREDITS_Tick();
void CREDITS_Draw();
void CREDITS_Destruct();
void TITLE_Construct();
void TITLE_Start();
void TITLE_Stop();
bool TITLE_CheckCommandLine();
uint32_t TITLE_GetState();
// Until the title sequence exists, both open the main menu.
void TITLE_StartIntro();
void TITLE_Start();
bool TITLE_HandleInput(const InputEvent& event);
void TITLE_Tick();
void TITLE_Draw();
void TITLE_UpdateLayout();
void TITLE_OnDeviceReset();
void LEADERBOARDS_Construct();
void LEADERBOARDS_Destruct();
bool LEADERBOARDS_IsBusy();
void LEADERBOARDS_FindAndDownload(const char* boardName, int32_t request, int32_t rangeStart, int32_t rangeEnd);
void LEADERBOARDS_DownloadEntries(int32_t request, int32_t rangeStart, int32_t rangeEnd);
void LEADERBOARDS_DownloadReplay(uint64_t contentHandle);
// Whether the last replay download ended in a playable replay.
bool LEADERBOARDS_LastDownloadSucceeded();
void ACHIEVEMENTS_Construct();
void ACHIEVEMENTS_Tick();
void ACHIEVEMENTS_Destruct();
void ACHIEVEMENTS_UnlockAchievement(int32_t index);
void SAVEDGAME_DeleteQuicksave();

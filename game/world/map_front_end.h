// The operations of the modules above the world that the world calls: the
// script runtimes, the gameplay classes and the front end's screens. They
// are built into the same library as the world and called by name; they are
// listed here, and the world includes none of their headers, so that what
// the world asks of the game above it (a map load spawns the player, starts
// the map script and the loading screen; a map change stops the screens; a
// collision sends AI events; a decal is built by its class) stays one short
// list that can be read and kept small. Each declaration is the module's own;
// tests/game/world/map_front_end_test.cpp checks them against the modules'
// headers.
#pragma once

#include <cstdint>

class CMemoryFile;
class CObject;
struct DecalPiece;
struct FixedVector;
struct MapFace;
struct ObjectType;
struct TextureRecord;

// Script runtimes (game/script/).
void AISCRIPT_SendEvent(CObject* object, CObject* activator, const char* name);
void MAPSCRIPT_LoadMapScript(char* text, const char* mapName);
void MAPSCRIPT_UnloadMapScript();
void MAPSCRIPT_ExecuteOpenFunctions();
void MAPSCRIPT_LoadState(CMemoryFile& stream);
void GAMESCRIPT_SendEvent(const char* name);
void GAMESCRIPT_SetFreezeAction(uint32_t word);
uint32_t GAMESCRIPT_GetFreezeAction();
void GAMESCRIPT_LoadState(CMemoryFile& stream);
uint32_t FACEACTION_GetFlags(const CObject* object);
uint32_t FACEACTION_GetDefaultFlags(const ObjectType* type);
void FACEACTION_Start(CObject* object, int32_t tag, const MapFace& face, CObject* activator);
int32_t FACEACTION_Reactivate(CObject* object);

// Gameplay (game/play/).
void PLAYER_SpawnPlayer();
void PLAYER_ApplyCarriedState();
void PLAYER_ClearCarriedState();
void PLAYER_ClearEpisodeRun();
void LIGHT_AssignLights(bool forLightmap);
void LIGHT_LinkLightsToObjects();
bool DECAL_BuildDecalGeometry(CObject* decal, uint32_t faceIndex, const FixedVector& point, int32_t random);
void DECAL_SetFaceIndex(CObject* decal, int32_t faceIndex);
int32_t DECAL_GetRadius(const CObject* decal);
void DECAL_OffsetVertices(CObject* decal, const float offset[3]);

// Front end (game/frontend/).
void LOADING_PickTipAndImage();
void LOADING_LoadImages();
void LOADING_Finish();
bool LOADING_IsFadingOut();
void LOADING_FreeImages();
void SCREENFLASH_AddFlash(uint32_t fadeOut, uint32_t color, uint32_t duration);
void INTERMISSION_ResetMonsters();
void INTERMISSION_ResetTreasureTotal();
void INTERMISSION_AddSecretTotal();
int32_t INTERMISSION_GetSecretTotal();
void INTERMISSION_CapMedal(uint32_t tier);
void INTERMISSION_InitMedalCap();
void INTERMISSION_LoadStats(CMemoryFile& stream);
void INTERMISSION_Start(const char* nextMap);
void INTERMISSION_Reset();
uint32_t INTERMISSION_GetState();
void TITLE_Start();
void TITLE_Stop();
void CREDITS_Start(bool returnToMainMenu);
void CREDITS_Stop();
void GAMEOVER_Stop();
void CUTSCENE_Stop();
uint32_t CUTSCENE_GetState();
void CUTSCENE_SetNewMapCutscene(const char* name);
void STORYBOARD_Start(const char* name, const char* target);
void STORYBOARD_Stop();
void MENU_CloseAllMenus();
void MENU_ShowError(const char* text);
void MENU_RefreshForLoadedFiles();
bool MENU_NothingOnScreen();
void HUD_Reset();
void HUD_ShowMessage(const char* text, TextureRecord* texture, int32_t slot, int32_t style);
bool HUD_LoadFromQuicksave(CMemoryFile& stream);
void REPLAY_DiscardRecording();
void REPLAY_StopPlayback();
void REPLAY_StopAll();
void SAVEDGAME_DeleteQuicksave();

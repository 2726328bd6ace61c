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
// (see core/cvars.cpp).
#pragma once

#include <cstdint>

// An input event of the input front end's queue (type 0: the queue is empty).
struct InputEvent {
    uint32_t type;
    uint16_t code;
    int32_t value1;
    int32_t value2;
};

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
void PLAYER_LowerLowestSkill(int32_t skill);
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

// Engine core: bindings and controls, the in-game console, the input front
// end, switches, the sound front end.
void BINDINGS_Construct();
void BINDINGS_UpdatePrompts();
bool BINDINGS_ExecuteBinding(const InputEvent& event);
void BINDINGS_SaveToConfig();
void CONTROLS_Construct();
void CONTROLS_Tick();
void CONTROLS_Destruct();
void CONSOLE_Construct();
uint32_t CONSOLE_GetState();
bool CONSOLE_HandleInput(const InputEvent& event);
void CONSOLE_Tick();
void CONSOLE_Draw();
void CONSOLE_Destruct();
void INPUT_Construct();
void INPUT_Update();
bool INPUT_IsGamepadActive();
bool INPUT_GetNextEvent(InputEvent& event);
void INPUT_UpdateMouseAcquisition();
void INPUT_Destruct();
void SWITCH_Construct();
void SWITCH_Tick();
void SWITCH_Destruct();
void SOUND_Construct();
void SOUND_Update();
void SOUND_Destruct();

// Platform layer: the command-line file decision and its "Play map" dialog.
void WIN32_CheckFileArgument();

// Script runtimes.
void GAMESCRIPT_Tick();
void GAMESCRIPT_Draw();
void MAPSCRIPT_Tick();

// World: the map, the octree and quadtree, the
// lightmap, meshes.
void MAP_Construct();
void MAP_Tick();
void MAP_UnloadMap();
void MAP_Destruct();
void OCTREE_Construct();
void OCTREE_ReleaseQueries();
void OCTREE_ReleaseBoxVertexBuffers();
void QUADTREE_Construct();
void LIGHTMAP_Init();
void MESH_FreeAllMeshes();

// Front end and persistence.
void PROFILE_Load();
void PROFILE_SaveIfLoaded();
void REPLAY_Construct();
void REPLAY_Tick();
void REPLAY_RecordEndOfTick();
uint32_t REPLAY_GetRecordingState();
uint32_t REPLAY_GetPlaybackState();
int32_t REPLAY_GetSkill();
void REPLAY_DiscardRecording();
void REPLAY_StopPlayback();
bool REPLAY_WriteRecordingToFile(const char* path);
void REPLAY_Destruct();
void CUTSCENE_Construct();
bool CUTSCENE_HandleInput(const InputEvent& event);
void CUTSCENE_Tick();
void CUTSCENE_Draw();
void CUTSCENE_Destruct();
void STORYBOARD_Construct();
bool STORYBOARD_HandleInput(const InputEvent& event);
void STORYBOARD_Tick();
void STORYBOARD_Draw();
void STORYBOARD_Destruct();
void WORKSHOP_Construct();
void WORKSHOP_Destruct();
void MENU_Construct();
void MENU_CreateMainMenus();
void MENU_CreateSubMenus();
void MENU_CreateConfirmationMenus();
void MENU_ResizeMenus();
void MENU_OnDeviceReset();
bool MENU_IsMenuOpen(bool alsoPending);
bool MENU_HandleInput(const InputEvent& event);
void MENU_CheckLeaderboardReplayReady();
void MENU_Tick();
void MENU_Draw();
void MENU_PrecacheTextures();
void MENU_OpenMainMenu();
void MENU_OpenErrorMenu(const char* text);
void MENU_Destruct();
void HUD_Construct();
bool HUD_HandleTweakInput(const InputEvent& event);
void HUD_Tick();
void HUD_Draw();
void LOADING_Construct();
void LOADING_Tick();
void LOADING_Draw();
void LOADING_Destruct();
void LOADING_OnDeviceReset();
void INTERMISSION_Reset();
void INTERMISSION_CapMedal(uint32_t tier);
bool INTERMISSION_HandleInput(const InputEvent& event);
void INTERMISSION_Tick();
void INTERMISSION_Draw();
uint32_t INTERMISSION_GetState();
void INTERMISSION_SetState(uint32_t state);
void INTERMISSION_OnDeviceReset();
void GAMEOVER_Construct();
uint32_t GAMEOVER_GetState();
bool GAMEOVER_HandleInput(const InputEvent& event);
void GAMEOVER_Tick();
void GAMEOVER_Draw();
void GAMEOVER_SetState(uint32_t state);
void GAMEOVER_OnDeviceReset();
void CREDITS_Construct();
bool CREDITS_HandleInput(const InputEvent& event);
void CREDITS_Tick();
void CREDITS_Draw();
void CREDITS_Destruct();
void TITLE_Construct();
bool TITLE_CheckCommandLine();
void TITLE_StartIntro();
bool TITLE_HandleInput(const InputEvent& event);
void TITLE_Tick();
void TITLE_Draw();
void TITLE_UpdateLayout();
void TITLE_OnDeviceReset();
void LEADERBOARDS_Construct();
void LEADERBOARDS_Destruct();
void ACHIEVEMENTS_Construct();
void ACHIEVEMENTS_Tick();
void ACHIEVEMENTS_Destruct();

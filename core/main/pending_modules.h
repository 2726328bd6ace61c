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

#include <cstdint>

// Records of modules not built yet, as far as their callers here read them.
struct TextureRecord;
struct Font;
struct SkillSetting {
    char name[32];
    char description[64];
    uint32_t difficulty;
    uint32_t highestMedal;
    uint32_t flags;
};
struct ScreenRect {
    int32_t left, top, right, bottom;
};

// Gameplay: colour codes, the player, episodes, kill chains and combos, chain
// finishers, extra textures, crosshairs.
void COLORCODE_Construct();
void COLORCODE_Destruct();
void PLAYER_Construct();
void PLAYER_ClearInput();
void PLAYER_ReadInput();
bool PLAYER_HandleAnalogInput(const InputEvent& event);
void PLAYER_ClearCarriedState();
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

// Engine core: the definition tables, switches, textures, the renderer front
// end, the profiler bars.
void SKILL_Construct();
int32_t SKILL_GetNumSkills();
SkillSetting* SKILL_GetSkillSetting(int32_t index);
uint32_t SKILL_GetHighestMedal(int32_t skill);
void SKILL_Destruct();
void SURFACE_Construct();
void SURFACE_Destruct();
void SPEAKER_Construct();
void SPEAKER_Destruct();
void SHADER_Construct();
void SHADER_Destruct();
void SKYBOX_Construct();
void SKYBOX_Destruct();
void SWITCH_Construct();
void SWITCH_Tick();
void SWITCH_Destruct();
void TEXTURE_Construct();
void TEXTURE_FreeTextures();
TextureRecord* TEXTURE_FindTexture(const char* name, uint32_t category);
void RENDERER_Construct();
void RENDERER_ResetDevice();
void RENDERER_SetGameFrameBrightness();
void RENDERER_RenderFrame();
void RENDERER_EndRendering();
// The 2D screen rectangle; null without a renderer.
const ScreenRect* RENDERER_GetScreenRect();
uint32_t RENDERER_GetDisplayWidth();
uint32_t RENDERER_GetDisplayHeight();
// A textured 2D quad and a text in a bitmap font: the position, then
// options (kind, values...) ended by 0.
void RENDERER_DrawQuad(TextureRecord* texture, float x, float y, ...);
void RENDERER_DrawText(const char* text, float x, float y, ...);
void RENDERER_Destruct();
void PROFILER_Draw();
// The frame-rate readout: the text drawn with the default font at the left
// of the screen rectangle, one line above its bottom (the renderer's text
// call with 14, 2 and 0).
void MAIN_DrawFrameRate(const char* text);

// Script runtimes.
void GAMESCRIPT_Tick();
void GAMESCRIPT_Draw();
// Sends a named event ("music finished") to the running game script.
void GAMESCRIPT_SendEvent(const char* name);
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
void FONT_Construct();
void FONT_Destruct();
Font* FONT_GetDefaultFont();
float FONT_GetStringWidth(Font* font, const char* text, int32_t mode);
// The font's line height (a field of the font record).
uint32_t FONT_GetLineHeight(const Font* font);
void FONT_ProcessColorCodes(char* text);
void WORKSHOP_Construct();
void WORKSHOP_Destruct();
void MENU_Construct();
void MENU_CreateMainMenus();
void MENU_CreateSubMenus();
void MENU_CreateConfirmationMenus();
void MENU_ResizeMenus();
bool MENU_IsMenuOpen(bool alsoPending);
bool MENU_IsEnterBindingMenuOpen();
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
void HUD_ShowMessage(const char* text, TextureRecord* texture, int32_t slot, int32_t value);
void LOADING_Construct();
void LOADING_Tick();
void LOADING_Draw();
void LOADING_Destruct();
void INTERMISSION_Reset();
void INTERMISSION_CapMedal(uint32_t tier);
bool INTERMISSION_HandleInput(const InputEvent& event);
void INTERMISSION_Tick();
void INTERMISSION_Draw();
void GAMEOVER_Construct();
uint32_t GAMEOVER_GetState();
bool GAMEOVER_HandleInput(const InputEvent& event);
void GAMEOVER_Tick();
void GAMEOVER_Draw();
void CREDITS_Construct();
bool CREDITS_HandleInput(const InputEvent& event);
void CREDITS_Tick();
void CREDITS_Draw();
void CREDITS_Destruct();
void TITLE_Construct();
bool TITLE_CheckCommandLine();
uint32_t TITLE_GetState();
void TITLE_StartIntro();
bool TITLE_HandleInput(const InputEvent& event);
void TITLE_Tick();
void TITLE_Draw();
void SCREENFLASH_Tick();
void SCREENFLASH_Draw();
void LEADERBOARDS_Construct();
void LEADERBOARDS_Destruct();
void ACHIEVEMENTS_Construct();
void ACHIEVEMENTS_Tick();
void ACHIEVEMENTS_Destruct();

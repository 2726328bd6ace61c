// Placeholders for the modules not built yet; see pending_modules.h.
#include "core/main/pending_modules.h"

#include "core/args.h"
#include "core/cvars.h"
#include "platform/main_window.h"

#include <string>
#include <vector>

void COLORCODE_Construct() {}
void COLORCODE_Destruct() {}
void PLAYER_Construct() {}
void PLAYER_ClearInput() {}
void PLAYER_ReadInput() {}
bool PLAYER_HandleAnalogInput(const InputEvent&) { return false; }
void PLAYER_ClearCarriedState() {}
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
void SKILL_Construct() {}
int32_t SKILL_GetNumSkills() { return 0; }
SkillSetting* SKILL_GetSkillSetting(int32_t) { return nullptr; }
uint32_t SKILL_GetHighestMedal(int32_t) { return 0; }
void SKILL_Destruct() {}
void SURFACE_Construct() {}
void SURFACE_Destruct() {}
void SPEAKER_Construct() {}
void SPEAKER_Destruct() {}
void SHADER_Construct() {}
void SHADER_Destruct() {}
void SKYBOX_Construct() {}
void SKYBOX_Destruct() {}
void SWITCH_Construct() {}
void SWITCH_Tick() {}
void SWITCH_Destruct() {}
void TEXTURE_Construct() {}
void TEXTURE_FreeTextures() {}
// Until the texture system lands every name finds this empty record, which
// draws nothing (the console's start-up asks for its background).
struct TextureRecord {
    char name[128];
};
static TextureRecord pending_texture;
TextureRecord* TEXTURE_FindTexture(const char*, uint32_t) { return &pending_texture; }
void RENDERER_Construct()
{
    // The renderer front end owns the video variables' change callbacks;
    // until it lands, switching vid_fullscreen restyles the window at least.
    vid_fullscreen.SetChangeCallback([](CCVar*) { RENDERER_ResetDevice(); });
}
void RENDERER_ResetDevice()
{
    WIN32_ApplyWindowMode();
    MENU_ResizeMenus();
}
void RENDERER_SetGameFrameBrightness() {}
void RENDERER_RenderFrame() {}
void RENDERER_EndRendering() {}
const ScreenRect* RENDERER_GetScreenRect() { return nullptr; }
uint32_t RENDERER_GetDisplayWidth() { return 0; }
uint32_t RENDERER_GetDisplayHeight() { return 0; }
void RENDERER_DrawQuad(TextureRecord*, float, float, ...) {}
void RENDERER_DrawText(const char*, float, float, ...) {}
void RENDERER_Destruct() {}
void PROFILER_Draw() {}
void MAIN_DrawFrameRate(const char*) {}
void GAMESCRIPT_Tick() {}
void GAMESCRIPT_Draw() {}
void GAMESCRIPT_SendEvent(const char*) {}
void MAPSCRIPT_Tick() {}
void MAP_Construct() {}
void MAP_Tick() {}
void MAP_UnloadMap() {}
void MAP_Destruct() {}
void OCTREE_Construct() {}
void OCTREE_ReleaseQueries() {}
void OCTREE_ReleaseBoxVertexBuffers() {}
void QUADTREE_Construct() {}
void LIGHTMAP_Init() {}
void MESH_FreeAllMeshes() {}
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
bool CUTSCENE_HandleInput(const InputEvent&) { return false; }
void CUTSCENE_Tick() {}
void CUTSCENE_Draw() {}
void CUTSCENE_Destruct() {}
void STORYBOARD_Construct() {}
bool STORYBOARD_HandleInput(const InputEvent&) { return false; }
void STORYBOARD_Tick() {}
void STORYBOARD_Draw() {}
void STORYBOARD_Destruct() {}
void FONT_Construct() {}
void FONT_Destruct() {}
Font* FONT_GetDefaultFont() { return nullptr; }
float FONT_GetStringWidth(Font*, const char*, int32_t) { return 0.0f; }
uint32_t FONT_GetLineHeight(const Font*) { return 0; }
void FONT_ProcessColorCodes(char*) {}
void WORKSHOP_Construct() {}
void WORKSHOP_Destruct() {}
void MENU_Construct() {}
void MENU_CreateMainMenus() {}
void MENU_CreateSubMenus() {}
void MENU_CreateConfirmationMenus() {}
void MENU_ResizeMenus() {}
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
void HUD_Construct() {}
bool HUD_HandleTweakInput(const InputEvent&) { return false; }
void HUD_Tick() {}
void HUD_Draw() {}
void HUD_ShowMessage(const char*, TextureRecord*, int32_t, int32_t) {}
void LOADING_Construct() {}
void LOADING_Tick() {}
void LOADING_Draw() {}
void LOADING_Destruct() {}
void INTERMISSION_Reset() {}
void INTERMISSION_CapMedal(uint32_t) {}
bool INTERMISSION_HandleInput(const InputEvent&) { return false; }
void INTERMISSION_Tick() {}
void INTERMISSION_Draw() {}
void GAMEOVER_Construct() {}
uint32_t GAMEOVER_GetState() { return 0; }
bool GAMEOVER_HandleInput(const InputEvent&) { return false; }
void GAMEOVER_Tick() {}
void GAMEOVER_Draw() {}
void CREDITS_Construct() {}
bool CREDITS_HandleInput(const InputEvent&) { return false; }
void CREDITS_Tick() {}
void CREDITS_Draw() {}
void CREDITS_Destruct() {}
void TITLE_Construct() {}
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
void SCREENFLASH_Tick() {}
void SCREENFLASH_Draw() {}
void LEADERBOARDS_Construct() {}
void LEADERBOARDS_Destruct() {}
void ACHIEVEMENTS_Construct() {}
void ACHIEVEMENTS_Tick() {}
void ACHIEVEMENTS_Destruct() {}

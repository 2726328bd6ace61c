// The declarations of world/map_front_end.h are the modules' own: with both
// in one unit, a declaration that differs from its module's (another return
// type, or other parameters that make it a second function) does not
// compile here.
#include "world/map_front_end.h"

#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/persistence/replay.h"
#include "frontend/persistence/saved_game.h"
#include "frontend/screen_flash.h"
#include "frontend/screens/gameover.h"
#include "frontend/screens/intermission.h"
#include "frontend/screens/loading.h"
#include "frontend/story/credits.h"
#include "frontend/story/cutscene.h"
#include "frontend/story/storyboard.h"
#include "frontend/story/title.h"
#include "game/decal.h"
#include "game/light_object.h"
#include "game/player.h"
#include "game/player_spawn.h"
#include "script/runtime/ai_script.h"
#include "script/runtime/face_action_object.h"
#include "script/runtime/game_script.h"
#include "script/runtime/map_script.h"

namespace {

// Names one function: an overloaded name is no template argument.
template <auto function> constexpr bool kOneFunction = true;

static_assert(
    kOneFunction<&AISCRIPT_SendEvent> &&
    kOneFunction<&MAPSCRIPT_LoadMapScript> &&
    kOneFunction<&MAPSCRIPT_UnloadMapScript> &&
    kOneFunction<&MAPSCRIPT_ExecuteOpenFunctions> &&
    kOneFunction<&MAPSCRIPT_LoadState> &&
    kOneFunction<&GAMESCRIPT_SendEvent> &&
    kOneFunction<&GAMESCRIPT_SetFreezeAction> &&
    kOneFunction<&GAMESCRIPT_GetFreezeAction> &&
    kOneFunction<&GAMESCRIPT_LoadState> &&
    kOneFunction<&FACEACTION_GetFlags> &&
    kOneFunction<&FACEACTION_GetDefaultFlags> &&
    kOneFunction<&FACEACTION_Start> &&
    kOneFunction<&FACEACTION_Reactivate> &&
    kOneFunction<&PLAYER_SpawnPlayer> &&
    kOneFunction<&PLAYER_ApplyCarriedState> &&
    kOneFunction<&PLAYER_ClearCarriedState> &&
    kOneFunction<&PLAYER_ClearEpisodeRun> &&
    kOneFunction<&LIGHT_AssignLights> &&
    kOneFunction<&LIGHT_LinkLightsToObjects> &&
    kOneFunction<&DECAL_BuildDecalGeometry> &&
    kOneFunction<&DECAL_SetFaceIndex> &&
    kOneFunction<&DECAL_GetRadius> &&
    kOneFunction<&DECAL_OffsetVertices> &&
    kOneFunction<&LOADING_PickTipAndImage> &&
    kOneFunction<&LOADING_LoadImages> &&
    kOneFunction<&LOADING_Finish> &&
    kOneFunction<&LOADING_IsFadingOut> &&
    kOneFunction<&LOADING_FreeImages> &&
    kOneFunction<&SCREENFLASH_AddFlash> &&
    kOneFunction<&INTERMISSION_ResetMonsters> &&
    kOneFunction<&INTERMISSION_ResetTreasureTotal> &&
    kOneFunction<&INTERMISSION_AddSecretTotal> &&
    kOneFunction<&INTERMISSION_GetSecretTotal> &&
    kOneFunction<&INTERMISSION_CapMedal> &&
    kOneFunction<&INTERMISSION_InitMedalCap> &&
    kOneFunction<&INTERMISSION_LoadStats> &&
    kOneFunction<&INTERMISSION_Start> &&
    kOneFunction<&INTERMISSION_Reset> &&
    kOneFunction<&INTERMISSION_GetState> &&
    kOneFunction<&TITLE_Start> &&
    kOneFunction<&TITLE_Stop> &&
    kOneFunction<&CREDITS_Start> &&
    kOneFunction<&CREDITS_Stop> &&
    kOneFunction<&GAMEOVER_Stop> &&
    kOneFunction<&CUTSCENE_Stop> &&
    kOneFunction<&CUTSCENE_GetState> &&
    kOneFunction<&CUTSCENE_SetNewMapCutscene> &&
    kOneFunction<&STORYBOARD_Start> &&
    kOneFunction<&STORYBOARD_Stop> &&
    kOneFunction<&MENU_CloseAllMenus> &&
    kOneFunction<&MENU_ShowErrorMenu> &&
    kOneFunction<&MENU_NothingOnScreen> &&
    kOneFunction<&HUD_Reset> &&
    kOneFunction<&HUD_ShowMessage> &&
    kOneFunction<&HUD_LoadFromQuicksave> &&
    kOneFunction<&REPLAY_DiscardRecording> &&
    kOneFunction<&REPLAY_StopPlayback> &&
    kOneFunction<&REPLAY_GetRecordingState> &&
    kOneFunction<&REPLAY_GetPlaybackState> &&
    kOneFunction<&SAVEDGAME_DeleteQuicksave>);

} // namespace

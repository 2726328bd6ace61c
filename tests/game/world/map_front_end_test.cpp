// The declarations of game/world/map_front_end.h are the modules' own: with both
// in one unit, a declaration that differs from its module's (another return
// type, or other parameters that make it a second function) does not
// compile here.
#include "game/world/map_front_end.h"

#include "game/frontend/hud/hud.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/persistence/saved_game.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "game/frontend/screens/loading.h"
#include "game/frontend/story/credits.h"
#include "game/frontend/story/cutscene.h"
#include "game/frontend/story/storyboard.h"
#include "game/frontend/story/title.h"
#include "game/play/decal.h"
#include "game/play/light_object.h"
#include "game/play/player.h"
#include "game/play/player_spawn.h"
#include "game/script/ai_script.h"
#include "game/script/face_action_object.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "tests/support/one_function.h"

namespace {

// The assertion is checked at compile time, so this file adds no test that runs. Its entries are
// joined with &&, so any one failing fails the whole file's build. The list spans the script,
// play, loading, intermission, story, menu, HUD, replay and saved-game headers included above.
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
    kOneFunction<&MENU_ShowError> &&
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

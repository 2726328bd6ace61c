// The declarations of script/runtime/script_front_end.h are the modules' own:
// with both in one unit, a declaration that differs from its module's
// (another return type, or other parameters that make it a second function)
// does not compile here.
#include "script/runtime/script_front_end.h"

#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/persistence/replay.h"
#include "frontend/screen_flash.h"
#include "frontend/screens/gameover.h"
#include "frontend/screens/intermission.h"
#include "frontend/steam/achievements.h"
#include "frontend/story/cutscene.h"
#include "frontend/story/title.h"

namespace {

// Names one function: an overloaded name is no template argument.
template <auto function> constexpr bool kOneFunction = true;

static_assert(
    kOneFunction<&ACHIEVEMENTS_UnlockAchievement> &&
    kOneFunction<&HUD_ShowControlHint> &&
    kOneFunction<&HUD_CashInKillChain> &&
    kOneFunction<&HUD_FlashCounter> &&
    kOneFunction<&INTERMISSION_AddKill> &&
    kOneFunction<&INTERMISSION_RemoveKill> &&
    kOneFunction<&INTERMISSION_ResetKills> &&
    kOneFunction<&INTERMISSION_AddMonster> &&
    kOneFunction<&INTERMISSION_RemoveMonster> &&
    kOneFunction<&INTERMISSION_AddTreasure> &&
    kOneFunction<&INTERMISSION_RemoveTreasure> &&
    kOneFunction<&INTERMISSION_ResetTreasure> &&
    kOneFunction<&INTERMISSION_AddTreasureTotal> &&
    kOneFunction<&INTERMISSION_RemoveTreasureTotal> &&
    kOneFunction<&INTERMISSION_AddSecret> &&
    kOneFunction<&INTERMISSION_StartSpecial> &&
    kOneFunction<&GAMEOVER_Start> &&
    kOneFunction<&SCREENFLASH_IsActive> &&
    kOneFunction<&MENU_OpenMenu> &&
    kOneFunction<&MENU_OpenMainMenu> &&
    kOneFunction<&MENU_PrecacheTextures> &&
    kOneFunction<&MENU_GetEpisodeStarted> &&
    kOneFunction<&MENU_SetEpisodeStarted> &&
    kOneFunction<&TITLE_GetLivesCodeEntered> &&
    kOneFunction<&TITLE_SetLivesCodeEntered> &&
    kOneFunction<&CUTSCENE_AreCutscenesAllowed> &&
    kOneFunction<&CUTSCENE_Start> &&
    kOneFunction<&CUTSCENE_StartNewMapCutscene> &&
    kOneFunction<&REPLAY_RecordReload> &&
    kOneFunction<&REPLAY_RecordInput>);

} // namespace

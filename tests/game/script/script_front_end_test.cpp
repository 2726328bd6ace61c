// The declarations of game/script/script_front_end.h are the modules' own:
// with both in one unit, a declaration that differs from its module's
// (another return type, or other parameters that make it a second function)
// does not compile here.
#include "game/script/script_front_end.h"

#include "game/frontend/hud/hud.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "game/frontend/steam/achievements.h"
#include "game/frontend/story/cutscene.h"
#include "game/frontend/story/title.h"
#include "tests/support/one_function.h"

namespace {

// Each name is taken by address as a template argument, which C++ allows only when the name
// denotes a single function. A module declaration with other parameters would overload the name
// and make the address ambiguous, and one with another return type cannot be redeclared at all, so
// either mismatch stops the build here rather than at link time. All checks sit in one
// conjunction. A function added to the header needs its own term added here too.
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

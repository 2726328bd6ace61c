/*
 * Builds the HUD test game on top of the menu fixture and takes it down again. SetUp starts the
 * game with a flat kill chain table and a flat kill combo table. It then builds those tables, the
 * game classes, the object types, the player and a player object. Next it builds the HUD,
 * intermission and game-over screens, and sets the map running. TearDown takes these down in
 * roughly the reverse order. Tick runs HUD_Tick the given number of times.
 */
#include "tests/game/frontend/hud_screens/hud_fixture.h"

#include "core/parser.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "game/play/content_tables.h"
#include "game/play/game_classes.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

void HudTest::SetUp()
{
    // The kill tables pay a flat reward, so that every payout shows in the
    // player's score.
    SetConfiguredSkill(1);
    Start(DefaultSkills(), false,
          {{"killchaindef/chains.txt", "{ rank = \"Chain\" startrange = 3 endrange = 999 reward = 100 }\n"},
           {"killcombodef/combos.txt", "{ rank = \"Combo\" startrange = 2 endrange = 999 reward = 10 }\n"}});
    KILLCHAIN_Construct();
    KILLCOMBO_Construct();
    GAMECLASSES_Register();
    OBJECTTYPE_Construct();
    PLAYER_Construct();
    OBJECT_CreateObject(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER));
    HUD_Construct();
    INTERMISSION_Reset();
    GAMEOVER_Construct();
    // The HUD's timers only advance while the map runs, as the message slot test checks, so every
    // HUD test starts with the map running.
    MAP_SetMapState(MAPSTATE_RUNNING);
}

void HudTest::TearDown()
{
    HUD_Destruct();
    INTERMISSION_Reset();
    GAMEOVER_Stop();
    MENU_CloseAllMenus();
    OBJECT_DeleteAllObjects();
    OBJECTTYPE_Destruct();
    KILLCHAIN_Destruct();
    KILLCOMBO_Destruct();
    MAP_SetMapState(MAPSTATE_NONE);
    // The menu fixture's own teardown comes last, after everything built on top of its game is
    // gone.
    MenuTest::TearDown();
}

void HudTest::Tick(int count)
{
    for (int i = 0; i < count; i++)
        HUD_Tick();
}

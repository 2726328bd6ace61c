#include "tests/frontend/hud_screens/hud_fixture.h"

#include "core/parser.h"
#include "frontend/menus/menus.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/gameover.h"
#include "frontend/screens/intermission.h"
#include "world/map.h"

void HudTest::SetUp()
{
    // The base fixture runs first, so the HUD is constructed inside the menus' mounted test game.
    MenuTest::SetUp();
    PLAYER_GetStandInState() = PlayerFrontEndState{};
    PLAYER_GetStandInState().exists = true;
    HUD_Construct();
    INTERMISSION_Reset();
    GAMEOVER_Construct();
    MAP_SetMapState(MAPSTATE_RUNNING);
}

void HudTest::TearDown()
{
    // These globals outlive each test, so all of them go back to their idle values before the base
    // fixture unmounts the game.
    HUD_Destruct();
    INTERMISSION_Reset();
    GAMEOVER_Stop();
    MENU_CloseAllMenus();
    PLAYER_GetStandInState() = PlayerFrontEndState{};
    MAP_SetMapState(MAPSTATE_NONE);
    MenuTest::TearDown();
}

void HudTest::Tick(int count)
{
    // Runs one HUD frame per count; zero or a negative count runs none.
    for (int i = 0; i < count; i++)
        HUD_Tick();
}

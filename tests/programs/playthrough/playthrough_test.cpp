// E1L1 played through in process: the game's own start-up (no sound, an
// offscreen window), then its main loop on a clock of its own, a tick or two
// a pass, with console lines given as a player would type them. The player
// walks to the pistol ahead of the start, shoots the grunt beyond it and the
// target that opens the door, and kills itself.
#include "tests/support/game_start.h"
#include "core/args.h"
#include "core/command.h"
#include "programs/quarn/main.h"
#include "core/main_loop.h"
#include "core/random.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/screens/intermission.h"
#include "game/frontend/story/title.h"
#include "game/play/item_objects.h"
#include "game/play/map_object.h"
#include "game/play/player.h"
#include "game/play/weapon_object.h"
#include "platform/main_window.h"
#include "services/services.h"
#include "compiler/script_record.h"
#include "compiler/script_sets.h"
#include "game/script/game_script.h"
#include "game/script/script_state.h"
#include "core/timer.h"
#include "core/angle.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {


// Runs passes until the condition holds, at most that many; the passes it
// took, or -1. The step is logged with the map's tick it ended at.
int PassUntil(const char* step, const std::function<bool()>& condition, int passes)
{
    int taken = -1;
    for (int pass = 0; pass <= passes; ++pass) {
        if (condition()) {
            taken = pass;
            break;
        }
        if (pass < passes)
            MAIN_RunPass();
    }
    printf("Playthrough: %s at map tick %u (%d passes)\n", step, MAP_GetMapTime(), taken);
    return taken;
}

std::vector<CObject*> All(const char* type)
{
    std::vector<CObject*> objects;
    CObjectIterator it(type);
    for (CObject* object = it.Next(); object; object = it.Next())
        objects.push_back(object);
    return objects;
}

const CObject* Carried(const CPlayer& player, const char* type)
{
    for (const CObject* item : player.inventory)
        if (item && item->type && strcmp(item->type->name, type) == 0)
            return item;
    return nullptr;
}

int32_t Bullets(const CPlayer& player)
{
    const auto* ammo = dynamic_cast<const CAmmoObject*>(Carried(player, "BulletAmmo"));
    return ammo ? ammo->amount + ammo->clipAmount : -1;
}

// Turns the player's eyes onto the point, as the mouse would.
void LookAt(CPlayer& player, double x, double y, double z)
{
    const double dx = x - player.position.x, dz = z - player.position.z;
    const double dy = y - (double(player.position.y) + player.GetEyeHeight());
    player.angles[0] = ANGLE_ArcTan(float(dx), float(dz));
    player.angles[1] = ANGLE_ArcTan(float(dy), float(std::sqrt(dx * dx + dz * dz)));
}

std::string StateName(const CMapObject& object)
{
    if (!object.script || object.scriptState.currentState >= object.script->states.size())
        return "";
    return object.script->states[object.scriptState.currentState].name;
}

const char* ErrorText()
{
    const CMenu* menu = MENU_FindMenuByName("Error menu");
    return menu && menu->GetText() ? menu->GetText() : "";
}

} // namespace

TEST(Playthrough, E1L1PistolGruntAndKillSelf)
{
    TempFolder home;
    // The 3D scene is not drawn: software drawing of every frame would take
    // most of the test's time, and nothing here looks at it.
    const GameStarted started = TEST_StartGame(home.Path(), {"+vid_renderscene", "0"});
    ASSERT_TRUE(started.windowClass);
    ASSERT_TRUE(started.services);
    TIMER_SetTimer(new LoopClock);
    srand(1);
    RANDOM_Seed(1);
    MAIN_StartLoop();

    COMMAND_QueueCommands("map E1L1");
    ASSERT_GE(PassUntil("E1L1 runs", [] { return MAP_GetMapState() == MAPSTATE_RUNNING; }, 20000), 0);
    // The grunt straight ahead, beyond the pistol, as it sets out.
    CMapObject* grunt = nullptr;
    for (CObject* object : All("Grunt")) {
        CMapObject* candidate = MAPOBJECT_GetMapObject(object);
        if (candidate && std::abs(candidate->position.x) < (8 << 16) && std::abs(candidate->position.z - (40 << 16)) < (8 << 16))
            grunt = candidate;
    }
    ASSERT_NE(grunt, nullptr);
    // The game script holds the player while the map fades in.
    ASSERT_GE(PassUntil("the player is free", [] { return GAMESCRIPT_GetFreezeAction() == 0; }, 600), 0);
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(All("PistolPickup").size(), 1u);

    // Forward to the pistol: it and its bullets are carried, the pistol is
    // in hand and its pick-up gone.
    COMMAND_QueueCommands("+forward");
    EXPECT_GE(PassUntil("the pistol is collected", [&] { return All("PistolPickup").empty(); }, 300), 0);
    COMMAND_QueueCommands("-forward");
    MAIN_RunPass();
    ASSERT_NE(Carried(*player, "Pistol"), nullptr);
    const int32_t bullets = Bullets(*player);
    EXPECT_GT(bullets, 0);
    ASSERT_NE(player->currentWeapon, nullptr);
    EXPECT_STREQ(player->currentWeapon->type->name, "Pistol");

    // Look at the grunt, lock on and fire until it dies: the kill is
    // counted, the score rises by its reward and bullets are spent.
    const uint32_t score = player->score;
    const int32_t killsBefore = INTERMISSION_GetKills();
    LookAt(*player, grunt->position.x, grunt->position.y + grunt->GetHeight() / 2.0, grunt->position.z);
    COMMAND_QueueCommands("+aimlock; +fire");
    EXPECT_GE(PassUntil("the grunt is dead", [&] { return grunt->health <= 0; }, 900), 0);
    COMMAND_QueueCommands("-fire; -aimlock");
    MAIN_RunPass();
    EXPECT_EQ(StateName(*grunt), "dead") << "its \"killed\" event ran";
    EXPECT_EQ(INTERMISSION_GetKills(), killsBefore + 1);
    EXPECT_EQ(player->score, score + uint32_t(grunt->pointReward));
    EXPECT_LT(Bullets(*player), bullets);
    EXPECT_GT(Bullets(*player), 0) << "the pistol, not the blade, killed it";
    EXPECT_EQ(MAP_GetMapState(), uint32_t(MAPSTATE_RUNNING));

    // A shot at the target on the east wall opens the corridor's door.
    ASSERT_TRUE(All("SampleDoor").empty());
    LookAt(*player, 250 << 16, 84 << 16, -40 << 16);
    COMMAND_QueueCommands("+fire");
    EXPECT_GE(PassUntil("the door opens", [] { return !All("SampleDoor").empty(); }, 120), 0);
    COMMAND_QueueCommands("-fire");
    MAIN_RunPass();

    // "kill_self": health 0, dead, and the game script hears of it: it
    // goes to its "dying" state.
    COMMAND_QueueCommands("kill_self");
    MAIN_RunPass();
    printf("Playthrough: the player killed itself at map tick %u\n", MAP_GetMapTime());
    EXPECT_EQ(player->health, 0);
    EXPECT_TRUE(player->mapFlags & PLAYER_DEAD);
    const uint32_t dying = uint32_t(SCRIPTSTATE_FindState(*GAMESCRIPT_GetCurrentScript(), "dying"));
    EXPECT_GE(PassUntil("the game script hears of it",
                        [dying] { return GAMESCRIPT_GetScriptState().currentState == dying; }, 10),
              0);
    EXPECT_STREQ(ErrorText(), "") << "no recoverable error";

    MAIN_Destruct();
}

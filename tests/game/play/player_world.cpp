/*
 * Builds the world the player's tests run in: the item, power-up, monster and hero types handed to
 * MonsterWorld as text, a room with one player start, and a loader that runs the map. SetUp and
 * TearDown put back what outlives a test (the game mode, the sound rotations, the cheats and any
 * loaded map), so each test begins in a normal game. Give hands items straight to the player
 * through a type's give slot.
 */
#include "tests/game/play/player_world.h"

#include "core/cvars.h"
#include "core/game.h"
#include "tests/support/front_end.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

namespace {

// The Hero replaces Player, so the spawned player takes these values; its giveitem is the one
// start item the tests find. The Charm's multiplier of 0.5 is what halves the player's own blast,
// and the Grunt's health of 40 is what a spared monster keeps.
const char* const PLAYER_TYPES = R"(
Shells : AmmoObject { maxamount = 50 lowamount = 10 }
Hero : Player replaces Player
{
    speed = 8
    basehealth = 100
    maxhealth = 100
    maxmaxhealthbonus = 100
    basearmor = 0
    maxarmor = 100
    maxmaxarmorbonus = 100
    viewheight = 40
    radius = 16
    height = 56
    health = 100
    mass = 2
    + picksupitems
    giveitem = Shells, 8
}
Grunt : MapObject { health = 40 + ismonster + nogravity radius = 8 height = 48 }
Rage : PowerupObject { poweruptype = damagemultiplier multiplier = 2 duration = 5 weaponshader = "rage" blurshader = true }
Rage2 : PowerupObject { poweruptype = damagemultiplier multiplier = 3 duration = 5 }
Shield : PowerupObject { poweruptype = damagereductionmultiplier multiplier = 0.5 duration = 5 }
Haste : PowerupObject { poweruptype = speedmultiplier multiplier = 2 duration = 5 }
Stopwatch : PowerupObject { poweruptype = timefreezer duration = 10 }
Spread : PowerupObject { poweruptype = spreadattack spreadamount = 3 spreadangle = 5 duration = 5 }
Spring : PowerupObject { poweruptype = jumpmultiplier multiplier = 1.5 duration = 5 }
Goggles : PowerupObject { poweruptype = infraredvision duration = 5 postprocessshader = "infrared" }
Charm : ArtifactObject { artifacttype = selfdamagereductionmultiplier multiplier = 0.5 }
)";

} // namespace

FixtureMap PlayerWorld::Room()
{
    FixtureMap map = FIXTURE_Room(512, 256);
    map.things.push_back({"PlayerStart", FIXTURE_ThingRecord(0, 0, 0, 0x40000000)});
    return map;
}

void PlayerWorld::SetUp()
{
    GAME_SetGameMode(0);
    // The hurt and landing sounds take their turns from shared rotations, so these are reset for
    // every test to start them afresh.
    PLAYER_ResetSoundRotations();
}

void PlayerWorld::Load(const FixtureMap& map)
{
    // The types, no further game files and the encoded map go to a new MonsterWorld, which
    // replaces any world this fixture held before.
    world = std::make_unique<MonsterWorld>(PLAYER_TYPES, std::vector<GameFile>{}, FIXTURE_Encode(map));
    TEST_ResetFrontEnd(); // what the load told the front end goes
    ASSERT_NE(PLAYER_GetPlayer(), nullptr);
}

void PlayerWorld::TearDown()
{
    // The map is unloaded only when one is loaded, and before the world that holds it is
    // destroyed.
    if (MAP_GetMapState() != MAPSTATE_NONE)
        MAP_UnloadMap();
    world.reset();
    // The cheats are global cvars, so one left set would change the flags and the damage of every
    // later test.
    for (CBoolCVar* cheat : {&cht_invulnerable, &cht_ghost, &cht_fly, &cht_notarget, &cht_freeze})
        cheat->SetValue(false);
    GAME_SetGameMode(0);
}

bool PlayerWorld::Give(const char* name, int32_t count)
{
    ObjectType* type = OBJECTTYPE_FindType(name);
    // False when no type has that name or the type has no give slot; otherwise whatever the give
    // slot returns, with no giving object.
    return type && type->GiveItem && type->GiveItem(nullptr, type, count, &Player());
}

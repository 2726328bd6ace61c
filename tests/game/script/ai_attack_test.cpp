// AI commands of attacks, projectiles and spawning.
#include "core/cvars.h"
#include "core/random.h"
#include "core/text.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/screens/intermission.h"
#include "game/frontend/steam/achievements.h"
#include "game/play/content_tables.h"
#include "game/play/item_objects.h"
#include "game/play/laser_object.h"
#include "game/play/mesh_map_object.h"
#include "game/play/player.h"
#include "game/play/powerup_object.h"
#include "game/play/spawner_object.h"
#include "tests/support/front_end.h"

#include <algorithm>
#include "tests/game/script/runtime_world.h"

#include <gtest/gtest.h>

#include <cstdlib>

class AIAttackTest : public RuntimeWorld {
public:
    std::string ExtraTypes() override
    {
        return "JackpotPlaced : MapObject { giveitem = Shells, 1 }\n"
               "Slug : MapObject { radius = 4 height = 8 speed = { 10, 10, 10 } damage = { 5, 5, 5 } knockback = 2 }\n"
               "Opener : FaceActionObject { + notagarg }\nQuad : PowerupObject { }\n"
               "Rigged : MeshMapObject { mesh = \"rig.x\" }\n";
    }
    std::vector<DefFile> ExtraScripts() override
    {
        return {{"chainfinisherdef/test.txt", "{ level = 4 damagemultiplier = 3.0 }\n"}};
    }
    // The lasers of a type, in creation order.
    static std::vector<CLaserObject*> Lasers(const char* type)
    {
        std::vector<CLaserObject*> found;
        for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
            CObject* object = OBJECT_GetObject(i);
            if (TEXT_EqualNoCase(object->type->name, type) && !(object->flags & OBJECT_FLAG_REMOVED))
                found.push_back(LASER_Get(object));
        }
        return found;
    }
    // The objects of a type, in creation order.
    static std::vector<CMapObject*> All(const char* type)
    {
        std::vector<CMapObject*> found;
        for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
            CObject* object = OBJECT_GetObject(i);
            if (TEXT_EqualNoCase(object->type->name, type) && !(object->flags & OBJECT_FLAG_REMOVED))
                found.push_back(MAPOBJECT_GetMapObject(object));
        }
        return found;
    }
};

TEST_F(AIAttackTest, SpawnPositionComesFromTheTypesDefaults)
{
    CMapObject* imp = Spawn("Imp", {0, W(10), 0});
    imp->angles[1] = 123;
    Command(imp, "setspawnposition", {1, W(5), false, std::string()});
    EXPECT_EQ(RUNTIMEWORLD_SpawnPoint(imp).position.y, W(15));
    EXPECT_EQ(RUNTIMEWORLD_SpawnPoint(imp).pitch, 123u);
    // In front by the projectile's radius (4) past the imp's own (8) and 8
    // more; lowered by half the projectile's height (8).
    Command(imp, "setspawnposition", {0, W(5), true, std::string("impfireball")});
    EXPECT_EQ(RUNTIMEWORLD_SpawnPoint(imp).position.z, W(20));
    EXPECT_EQ(RUNTIMEWORLD_SpawnPoint(imp).position.y, W(11));
    EXPECT_EQ(RUNTIMEWORLD_SpawnPoint(imp).yaw, 0u);

    // Naming the player creates nothing and removes nothing.
    CMapObject* player = Spawn("Player");
    const int32_t objects = OBJECT_GetNumObjects();
    Command(imp, "setspawnposition", {0, 0, true, std::string("Player")});
    EXPECT_EQ(OBJECT_GetNumObjects(), objects);
    EXPECT_FALSE(player->flags & OBJECT_FLAG_REMOVED);
    EXPECT_EQ(Error([&] { Command(imp, "setspawnposition", {0, 0, true, std::string("nothing")}); }),
              "aiscriptcommand_SetSpawnPosition: Unknown projectile type, \"nothing\"!");
}

TEST_F(AIAttackTest, SpawnPositionAtABone)
{
    CMeshMapObject* bat = Rigged();
    bat->position = {W(1), W(2), W(3)};
    GfxMatrix head;
    ASSERT_TRUE(bat->GetBoneMatrix("Head", head));
    Command(bat, "setspawnpositionatbone", {std::string("Head"), true, std::string("impfireball")});
    // At the bone, lowered by half the projectile's height; facing as the
    // bone does (+z, the rig unturned).
    EXPECT_EQ(RUNTIMEWORLD_SpawnPoint(bat).position.x, int32_t(head.m[3][0] * 65536.0));
    EXPECT_EQ(RUNTIMEWORLD_SpawnPoint(bat).position.y, int32_t(head.m[3][1] * 65536.0) - W(4));
    EXPECT_GT(head.m[3][1], 2.0f); // above the object's feet
    EXPECT_EQ(RUNTIMEWORLD_SpawnPoint(bat).yaw, 0x40000000u);
    const ScriptSpawnPoint before = RUNTIMEWORLD_SpawnPoint(bat);
    Command(bat, "setspawnpositionatbone", {std::string("foot"), false, std::string()});
    EXPECT_EQ(RUNTIMEWORLD_SpawnPoint(bat).position.z, before.position.z);
}

TEST_F(AIAttackTest, ProjectilesFanOutAroundTheSpawnYaw)
{
    CMapObject* imp = Spawn("Imp");
    RUNTIMEWORLD_SetSpawnPoint(imp, {{0, W(3), W(20)}, 0x10000000, 0});
    imp->target = Spawn("Medkit", {0, 0, W(200)});
    // Where the shots start, a brute that each new shot is found in.
    CMapObject* inTheWay = Spawn("Brute", {0, 0, W(20)});
    BuildWall(500, true);
    Command(imp, "fireprojectile", {std::string("impfireball"), 0, 0, 0});
    EXPECT_TRUE(All("impfireball").empty());
    Command(imp, "fireprojectile", {std::string("impfireball"), -3, 0, 0});
    EXPECT_TRUE(All("impfireball").empty());

    Command(imp, "fireprojectile", {std::string("impfireball"), 3, 1024, 0}); // a 64th of a turn apart
    const std::vector<CMapObject*> shots = All("impfireball");
    ASSERT_EQ(shots.size(), 3u);
    const uint32_t step = 67108860; // 360 / 64 degrees at 11930464 units a degree
    EXPECT_NEAR(double(int32_t(shots[0]->angles[0] - 0x10000000)), -double(step), 1.0);
    EXPECT_EQ(shots[1]->angles[0], 0x10000000u);
    EXPECT_NEAR(double(int32_t(shots[2]->angles[0] - 0x10000000)), double(step), 1.0);
    for (CMapObject* shot : shots) {
        EXPECT_EQ(shot->position.y, W(3));
        EXPECT_EQ(shot->previousPosition.z, W(20));
        EXPECT_EQ(shot->parent, imp);
        EXPECT_EQ(shot->target, imp->target);
        EXPECT_EQ(shot->angles[1], 0xC0000000u);
    }
    EXPECT_NEAR(shots[1]->velocity.x, W(10) * 0.3827, 100);
    for (CMapObject* shot : shots)
        EXPECT_EQ(shot->struckObject, inTheWay);

    EXPECT_EQ(Error([&] { Command(imp, "fireprojectile", {std::string("impfireball"), 1025, 0, 0}); }),
              "aiscriptcommand_FireProjectile: Too many projectiles, 1025!");
    EXPECT_EQ(Error([&] { Command(imp, "fireprojectile", {std::string("nothing"), 1, 0, 0}); }),
              "aiscriptcommand_FireProjectile: Unknown projectile type, \"nothing\"!");
    // A type whose creation makes nothing.
    Command(imp, "fireprojectile", {std::string("EditorCamera"), 2, 0, 0});
}

TEST_F(AIAttackTest, OwnedByTheParentAndFinisherShots)
{
    CMapObject* boss = Spawn("Imp");
    CMapObject* turret = Spawn("Imp");
    turret->parent = boss;
    CPlayer* player = PLAYER_Get(Spawn("Player"));
    player->finisherLevel = 250;
    player->chainHold = player->finisherHold = 5;
    testing::internal::CaptureStdout();
    CHAINFINISHER_Construct(); // level 4 multiplies by 3
    testing::internal::GetCapturedStdout();
    Command(turret, "fireprojectile", {std::string("Slug"), 1, 0, 0x80 | 0x40});
    const std::vector<CMapObject*> shots = All("Slug");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->parent, boss);
    EXPECT_TRUE(turret->children.empty());
    EXPECT_EQ(shots[0]->damage[0], 15); // the finisher of level 4
    EXPECT_EQ(shots[0]->knockback, 3 * (2 << 12));
    EXPECT_TRUE(shots[0]->mapFlags & 0x20000000);
    EXPECT_EQ(player->chainHold, 0u);
    EXPECT_EQ(player->finisherHold, 0u);
    // The HUD pays an ended chain at once and shows the finisher.
    EXPECT_EQ(HUD_GetState().pendingFinisher, 1);
    EXPECT_EQ(HUD_GetState().chain.finisher, 1);
    CHAINFINISHER_Destruct();
}

TEST_F(AIAttackTest, AimingAtTheTarget)
{
    CMapObject* imp = Spawn("Imp");
    Command(imp, "fireprojectileattarget", {std::string("impfireball"), 1, 0, 0});
    EXPECT_TRUE(All("impfireball").empty()); // no target

    imp->target = Spawn("Medkit", {W(100), 0, W(100)}); // 16 high: the band runs from 8 to 12
    RUNTIMEWORLD_SetSpawnPoint(imp, {{0, W(10), 0}, 0x12345678, 0x1234});
    Command(imp, "fireprojectileattarget", {std::string("impfireball"), 1, 0, 0});
    Command(imp, "fireprojectileattarget", {std::string("impfireball"), 1, 0, 0x1 | 0x2});
    imp->vectorA.y = W(40); // the spawn point raised
    Command(imp, "fireprojectileattarget", {std::string("impfireball"), 1, 0, 0});
    Command(imp, "fireprojectileattarget", {std::string("impfireball"), 1, 0, 0x10});
    const std::vector<CMapObject*> shots = All("impfireball");
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(shots[0]->angles[0], 45u * 11930464u);
    EXPECT_EQ(shots[0]->angles[1], 0xC0000000u); // level
    EXPECT_EQ(shots[1]->angles[0], 0x12345678u);
    EXPECT_EQ(shots[1]->angles[1], 0x1234u - 0x40000000u);
    EXPECT_GT(int32_t(shots[2]->angles[1] + 0x40000000), -0x10000000); // down toward the top quarter
    EXPECT_LT(int32_t(shots[2]->angles[1] + 0x40000000), 0);
    EXPECT_LT(int32_t(shots[3]->angles[1]), int32_t(shots[2]->angles[1])); // down to the base
}

TEST_F(AIAttackTest, CannonShotsDropOntoTheTarget)
{
    CMapObject* imp = Spawn("Imp");
    CMapObject* target = Spawn("Medkit", {0, -W(16), W(100)});
    imp->target = target;
    // Launch point: 4 + 8 + 8 ahead; lowered by half the shell (4): y -4.
    // The drop to the target's top is 4 units: seven ticks of falling.
    Command(imp, "firecannonprojectileattarget", {std::string("impfireball"), 0, 0});
    std::vector<CMapObject*> shots = All("impfireball");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->position.z, W(20));
    EXPECT_EQ(shots[0]->velocity.z, W(80) / 7);
    EXPECT_EQ(shots[0]->velocity.y, 0);
    EXPECT_EQ(shots[0]->parent, imp);

    target->position.y = -W(20); // launched exactly at its top: one tick
    Command(imp, "firecannonprojectileattarget", {std::string("impfireball"), -5, -5});
    shots = All("impfireball");
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[1]->velocity.z, W(80));
}

TEST_F(AIAttackTest, MeleeAndStruckObjects)
{
    CMapObject* imp = Spawn("Imp");
    imp->meleeRange = W(10);
    CMapObject* victim = Spawn("Brute", {0, 0, W(30)});
    victim->box = {W(-8), 0, W(22), W(8), W(16), W(38)};
    imp->target = victim;
    EXPECT_FALSE(ResultInt(Command(imp, "meleeattacktarget", {5, 2, 0})));
    victim->box.minZ = W(10);
    EXPECT_TRUE(ResultInt(Command(imp, "meleeattacktarget", {5, 2, 8})));
    // Pushed away from the imp along z, and hurt.
    EXPECT_EQ(victim->velocity.x, 0);
    EXPECT_GT(victim->velocity.z, 0);
    EXPECT_EQ(victim->health, 35);

    EXPECT_FALSE(ResultInt(Command(imp, "damagestruckobject", {50, 0, 0})));
    imp->struckObject = victim;
    EXPECT_FALSE(ResultInt(Command(imp, "damagestruckobject", {5, 0, 0})));
    EXPECT_TRUE(ResultInt(Command(imp, "damagestruckobject", {30, 0, 0})));
    CMapObject* sender = Spawn("Brute");
    imp->activator = sender;
    Command(imp, "damageeventsender", {7, 1, 2});
    EXPECT_EQ(sender->health, 0); // kind 2 kills
    const int32_t health = victim->health;
    const FixedVector pushed = victim->velocity;
    const int32_t objects = OBJECT_GetNumObjects();
    Command(imp, "ramattacktarget");
    Command(imp, "summonmonster", {std::string("Imp")});
    EXPECT_EQ(victim->health, health); // neither hurts nor pushes nor makes anything
    EXPECT_EQ(victim->velocity.z, pushed.z);
    EXPECT_EQ(OBJECT_GetNumObjects(), objects);
}

TEST_F(AIAttackTest, MagnetarBeamHurtsWhatItPassesAndLeavesALaser)
{
    // The beam runs from (0 20 10) toward the target's middle along z, past
    // the victim, to a wall at z = 60 (face 0) over a floor.
    CMapObject* imp = Spawn("Imp");
    RUNTIMEWORLD_SetSpawnPoint(imp, {{0, W(20), W(10)}, 0, 0});
    imp->decalType = OBJECTTYPE_FindType("Scorch");
    imp->hitDecalType = OBJECTTYPE_FindType("Blood");
    CMapObject* victim = Spawn("Brute", {0, W(12), W(40)});
    victim->flags2 = 0x400; // bleeds
    imp->target = Spawn("Medkit", {0, W(12), W(110)});
    BuildWall(60, true);
    Command(imp, "magnetarattacktarget", {std::string("Beam"), std::string("label"), 9, 0, 0});
    EXPECT_EQ(victim->health, 31);
    const std::vector<CLaserObject*> lasers = Lasers("Beam");
    ASSERT_EQ(lasers.size(), 1u);
    EXPECT_EQ(lasers[0]->origin.z, W(10));
    EXPECT_FLOAT_EQ(lasers[0]->length, 50.0f);
    EXPECT_EQ(Decals(), std::vector<std::string>{"0 Blood at 0 20 60"});

    // Without the wall the beam meets nothing in its 8192 units.
    BuildMap({{-256, 0, -256}, {-256, 0, 256}, {256, 0, 256}, {256, 0, -256}}, {{0, 1, 2, 3}});
    Command(imp, "magnetarattacktarget", {std::string("Beam"), std::string(), 0, 0, 0});
    EXPECT_FLOAT_EQ(Lasers("Beam")[1]->length, 8192.0f);
    EXPECT_EQ(Fatal([&] { Command(imp, "magnetarattacktarget", {std::string("Medkit"), std::string(), 0, 0, 0}); }),
              "aiscriptcommand_MagnetarAttackTarget: Type \"Medkit\" is not a LaserObject!");
}

TEST_F(AIAttackTest, Spawners)
{
    // The spawner stands away from its spawn point; the spawned box is x -3
    // to 13, y 0 to 16, z -8 to 8: a wall on its edge lets it through, one
    // across it does not.
    CSpawnerObject* spawner = static_cast<CSpawnerObject*>(Spawn("Spawner", {0, 0, -W(100)}));
    BuildWall(8, true);
    spawner->spawnTypes = {OBJECTTYPE_FindType("Brute"), OBJECTTYPE_FindType("Medkit")};
    RUNTIMEWORLD_SetSpawnPoint(spawner, {{W(5), 0, 0}, 0, 0});
    spawner->angles[0] = 77;
    spawner->spawnTag = 9;
    spawner->thingFlags = 0x8;
    EXPECT_FALSE(ResultInt(Command(spawner, "spawnerlistempty")));
    EXPECT_TRUE(ResultInt(Command(spawner, "spawnertryspawn")));
    CMapObject* brute = All("Brute").at(0);
    EXPECT_EQ(brute->position.x, W(5));
    EXPECT_EQ(brute->previousPosition.x, W(5));
    EXPECT_EQ(brute->angles[0], 77u);
    EXPECT_EQ(brute->tag, 9); // the spawner's tag for what it spawns
    EXPECT_TRUE(brute->flags2 & 0x10);
    EXPECT_TRUE(ResultInt(Command(spawner, "spawnermonstersstillalive")));

    brute->position.z = -W(50); // out of the way of the next
    BuildWall(7, true);
    EXPECT_FALSE(ResultInt(Command(spawner, "spawnertryspawn")));
    EXPECT_TRUE(All("Medkit").empty());
    EXPECT_EQ(spawner->spawnIndex, 1u);
    BuildWall(8, true);
    EXPECT_TRUE(ResultInt(Command(spawner, "spawnertryspawn")));
    EXPECT_TRUE(ResultInt(Command(spawner, "spawnerlistempty")));
    const int32_t objects = OBJECT_GetNumObjects();
    EXPECT_FALSE(ResultInt(Command(spawner, "spawnertryspawn")));
    EXPECT_EQ(OBJECT_GetNumObjects(), objects);
    Command(spawner, "spawnerlistreset");
    EXPECT_EQ(spawner->spawnIndex, 0u);

    for (CObject* child : spawner->children)
        static_cast<CMapObject*>(child)->health = 0;
    EXPECT_FALSE(ResultInt(Command(spawner, "spawnermonstersstillalive")));
    CMapObject* imp = Spawn("Imp");
    EXPECT_FALSE(ResultInt(Command(imp, "spawnertryspawn")));
    Command(imp, "setwarmupticks", {30});
    EXPECT_EQ(imp->countdownB, 30);
}

TEST_F(AIAttackTest, GivingItems)
{
    CMapObject* imp = Spawn("Imp");
    EXPECT_FALSE(ResultInt(Command(imp, "giveitem"))); // nobody to give to
    CPlayer* player = PLAYER_Get(Spawn("Player"));
    player->health = 100;
    imp->target = player;
    TEXT_Copy(imp->pickupMessage, "You got shells");
    TEXT_Copy(imp->thingName, "Opener");
    imp->mapFlags = 0x400000;
    EXPECT_TRUE(ResultInt(Command(imp, "giveitem")));
    EXPECT_EQ(TEST_ConsoleLine(), "You got shells");
    ASSERT_EQ(player->inventory.size(), 1u);
    EXPECT_EQ(static_cast<CAmmoObject*>(player->inventory[0])->amount, 4);
    EXPECT_EQ(INTERMISSION_GetTreasure(), 1);
    // "Hit the jackpot" is the jackpot's alone: any other pick-up leaves it.
    EXPECT_FALSE(ACHIEVEMENTS_GetAchievement(61)->achieved);
    EXPECT_NE(CObjectIterator("Opener").Next(), nullptr); // its action started

    CMapObject* jackpot = Spawn("JackpotPlaced");
    jackpot->target = player;
    static_cast<CAmmoObject*>(player->inventory[0])->amount = 100; // full: taken no more
    EXPECT_FALSE(ResultInt(Command(jackpot, "giveitem")));
    EXPECT_FALSE(ACHIEVEMENTS_GetAchievement(61)->achieved); // not picked up, not hit
    static_cast<CAmmoObject*>(player->inventory[0])->amount = 4;
    EXPECT_TRUE(ResultInt(Command(jackpot, "giveitem")));
    EXPECT_TRUE(ACHIEVEMENTS_GetAchievement(61)->achieved);
}

TEST_F(AIAttackTest, SpawningItems)
{
    CMapObject* imp = Spawn("Imp", {W(1), 0, 0});
    RUNTIMEWORLD_SetSpawnPoint(imp, {{W(2), 0, 0}, 0, 0});
    imp->target = Spawn("Player");
    imp->angles[0] = 5;
    Command(imp, "spawnitem", {std::string("Medkit")});
    CMapObject* item = All("Medkit").at(0);
    EXPECT_EQ(item->position.x, W(2));
    EXPECT_EQ(item->angles[0], 5u);
    EXPECT_EQ(item->parent, imp);
    EXPECT_EQ(item->target, imp->target);
    EXPECT_EQ(Error([&] { Command(imp, "spawnitem", {std::string("Shells")}); }),
              "aiscriptcommand_SpawnItem: Give item \"Shells\" is not a map object!");

    // Shells (weight 4) is no map object; only the rolls below 4 reach it.
    int rolls = 0;
    for (unsigned seed = 1; rolls == 0 && seed < 1000; ++seed) {
        RANDOM_Seed(seed);
        if ((RANDOM_Rand() & 0xFF) < 4) {
            RANDOM_Seed(seed);
            EXPECT_EQ(Error([&] { Command(imp, "spawnrandomgiveitem"); }),
                      "aiscriptcommand_SpawnRandomGiveItem: Give item \"Shells\" is not a map object!");
            ++rolls;
        }
    }
    EXPECT_EQ(rolls, 1);
    // A roll past the weights creates nothing.
    const int32_t objects = OBJECT_GetNumObjects();
    unsigned seed = 1;
    for (;; ++seed) {
        RANDOM_Seed(seed);
        if ((RANDOM_Rand() & 0xFF) >= 4)
            break;
    }
    RANDOM_Seed(seed);
    Command(imp, "spawnrandomgiveitem");
    EXPECT_EQ(OBJECT_GetNumObjects(), objects);
}

TEST_F(AIAttackTest, RadiusQuakeAndBlackHoleAttacks)
{
    // Over a floor with a wall at z = 40: the player far off, a brute and a
    // camera within the radius, one brute behind the wall and one outside.
    CMapObject* rocket = Spawn("impfireball", {0, W(10), 0});
    CPlayer* player = PLAYER_Get(Spawn("Player", {0, 0, W(100)}));
    player->health = 100;
    rocket->parent = player;
    // A quad damage power-up carried, a long kill chain, and flying up.
    CPowerupObject* quad = POWERUP_Get(Create("Quad"));
    quad->kind = POWERUP_DAMAGEMULTIPLIER;
    quad->multiplier = 4.0f;
    quad->owner = player;
    player->inventory.push_back(quad);
    player->finisherLevel = 300;
    player->velocity.y = W(9);
    CMapObject* brute = Spawn("Brute", {W(20), 0, 0});
    CMapObject* camera = Spawn("Camera");
    CMapObject* behind = Spawn("Brute", {0, 0, W(50)});
    CMapObject* outside = Spawn("Brute", {W(75), 0, 0});
    BuildWall(40, true);
    Command(rocket, "radiusattack", {10, 3, 64, 1, 0});
    // The brute hurt and pushed away along x (by 3 times 4); the camera,
    // behind the wall and outside the radius untouched.
    EXPECT_EQ(brute->health, 0); // 10 four times over, by the player's power-up
    EXPECT_GT(brute->velocity.x, 0);
    EXPECT_EQ(brute->velocity.z, 0);
    EXPECT_EQ(camera->velocity.z, 0); // a camera stands in no quadtree leaf
    EXPECT_EQ(camera->health, 0);
    for (const CMapObject* untouched : {behind, outside}) {
        EXPECT_EQ(untouched->health, 40);
        EXPECT_EQ(untouched->velocity.x, 0);
    }
    EXPECT_EQ(player->health, 100);
    EXPECT_TRUE(ACHIEVEMENTS_GetAchievement(41)->achieved);

    // Quake: only what stands on something; true when the player is hit.
    CMapObject* quaker = Spawn("Imp");
    brute->standingFace = 2;
    brute->health = 5;
    player->standingObject = brute;
    player->position.z = W(30);
    CMapObject* flying = Spawn("Brute");
    BuildWall(40, true);
    EXPECT_TRUE(ResultInt(Command(quaker, "quakeattack", {10, 0, 100, 0})));
    EXPECT_LE(brute->health, 0); // hurt to death, which unlocks the achievement
    EXPECT_TRUE(ACHIEVEMENTS_GetAchievement(66)->achieved);
    EXPECT_LT(player->health, 100); // the player stands on the brute
    EXPECT_EQ(flying->health, 40);  // in the air
    player->position.z = W(300); // off the map: out of reach
    BuildWall(40, true);
    EXPECT_FALSE(ResultInt(Command(quaker, "quakeattack", {0, 0, 100, 0})));

    // Black hole: pulled from afar, swallowed within the horizon.
    const ScriptRecord& script = Compile("int gone; event(\"vanished\") { gone = 1; } state spawn { mainloop { delay(1); } }");
    CMapObject* hole = Spawn("Imp");
    CMapObject* far = Spawn("Brute", {0, 0, W(100)});
    CMapObject* near = Spawn("Brute", {0, 0, W(5)});
    Bind(near, script);
    player->position = {0, 0, W(4)};
    BuildWall(240, true); // no wall within the radius
    player->health = 100;
    Command(hole, "blackholeattack", {200, W(2), 10});
    EXPECT_EQ(far->impulse.z, -W(2));
    EXPECT_EQ(near->activator, hole);
    EXPECT_EQ(near->velocity.z, -W(5));
    EXPECT_EQ(player->velocity.z, -W(4));
    EXPECT_EQ(player->health, 0); // swallowed: killed
}

TEST_F(AIAttackTest, LasersGibsAndSmallQueries)
{
    CMapObject* imp = Spawn("Imp", {0, W(10), 0});
    imp->projectileHeight = W(6);
    imp->angles[0] = 9;
    Command(imp, "firelaser", {std::string("Beam")});
    CLaserObject* laser = Lasers("Beam").at(0);
    EXPECT_EQ(laser->origin.y, W(16));
    EXPECT_EQ(laser->angles[0], 9u);
    EXPECT_EQ(imp->children.back(), laser);
    EXPECT_EQ(Error([&] { Command(imp, "firelaser", {std::string("Medkit")}); }),
              "aiscriptcommand_FireLaser: Unknown laser type, \"Medkit\"!");

    imp->spreadAngle = 45.0f;
    EXPECT_EQ(ResultInt(Command(imp, "getspreadangle")), 8192);

    CMeshMapObject* bat = MESHMAPOBJECT_Get(Spawn("Bat"));
    bat->scale[0] = 3.0f;
    RUNTIMEWORLD_SetSpawnPoint(bat, {{W(1), W(2), W(3)}, 0, 0});
    Command(bat, "tossgib", {std::string("Bat"), 1, 2, 3, true});
    CMeshMapObject* gib = MESHMAPOBJECT_Get(All("Bat").at(1));
    EXPECT_EQ(gib->position.z, W(3));
    EXPECT_EQ(gib->velocity.z, 3);
    EXPECT_FLOAT_EQ(gib->scale[0], 3.0f);
    EXPECT_EQ(gib->parent, bat);
    gm_developer.SetValue(true);
    Command(bat, "tossgib", {std::string("Nothing"), 0, 0, 0, false});
    EXPECT_EQ(TEST_ConsoleLine(), "aiscriptcommand_TossGib: Unknown type, \"Nothing\"!");

    const struct {
        uint32_t own, struck;
        bool hasStruck, expected;
    } rips[] = {{0x1000000, 0, true, true}, {0, 0, false, true}, {0, 0x800000, true, true}, {0, 0, true, false}};
    for (const auto& r : rips) {
        imp->mapFlags = r.own;
        imp->struckObject = r.hasStruck ? Spawn("Medkit") : nullptr;
        if (imp->struckObject)
            static_cast<CMapObject*>(imp->struckObject)->mapFlags = r.struck;
        EXPECT_EQ(bool(ResultInt(Command(imp, "ripstruckobject"))), r.expected);
    }
}

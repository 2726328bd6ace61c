// AI commands of attacks, projectiles and spawning.
#include "core/cvars.h"
#include "core/random.h"
#include "core/text.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/intermission.h"
#include "frontend/steam/achievements.h"
#include "tests/support/front_end.h"

#include <algorithm>
#include "tests/script/runtime/script_world.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Builds on ScriptWorld with one extra type. Each test spawns objects, runs an AI command on one
// of them, and checks the objects created, their fields, the recorded calls and any error text.
class AIAttackTest : public ScriptWorld {
public:
    // JackpotPlaced gives one Shells; GivingItems uses it to show which give marks the achievement
    // and how a refused give reads.
    std::string ExtraTypes() override { return "JackpotPlaced : MapObject { giveitem = Shells, 1 }\n"; }
    // The objects of a type, in creation order.
    static std::vector<WorldObject*> All(const char* type)
    {
        // Objects are scanned by index in creation order. Names match case-insensitively, and
        // removed objects are skipped even though they are still counted.
        std::vector<WorldObject*> found;
        for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
            CObject* object = OBJECT_GetObject(i);
            // The static_cast relies on every object in this world being a WorldObject.
            if (TEXT_EqualNoCase(object->type->name, type) && !(object->flags & OBJECT_FLAG_REMOVED))
                found.push_back(static_cast<WorldObject*>(object));
        }
        return found;
    }
};

TEST_F(AIAttackTest, SpawnPositionComesFromTheTypesDefaults)
{
    WorldObject* imp = Spawn("Imp", {0, W(10), 0});
    imp->angles[1] = 123;
    Command(imp, "setspawnposition", {1, W(5), false, std::string()});
    // Without a projectile, the offset W(5) is added to the imp's y of W(10), and the pitch is
    // copied from angles[1].
    EXPECT_EQ(imp->spawn.position.y, W(15));
    EXPECT_EQ(imp->spawn.pitch, 123u);
    // In front by the projectile's radius (4) past the imp's own (8) and 8
    // more; lowered by half the projectile's height (8).
    Command(imp, "setspawnposition", {0, W(5), true, std::string("impfireball")});
    // Ahead: 4 + 8 + 8 = 20. Up: 10 + 5 − 4 = 11, the fireball's height of 8 halved. The yaw is 0
    // because angles[0] is still 0.
    EXPECT_EQ(imp->spawn.position.z, W(20));
    EXPECT_EQ(imp->spawn.position.y, W(11));
    EXPECT_EQ(imp->spawn.yaw, 0u);

    // Naming the player creates nothing and removes nothing.
    WorldObject* player = Spawn("Player");
    const int32_t objects = OBJECT_GetNumObjects();
    // With the projectile flag set, the name is looked up as a type; Player is accepted without
    // spawning or removing the player.
    Command(imp, "setspawnposition", {0, 0, true, std::string("Player")});
    EXPECT_EQ(OBJECT_GetNumObjects(), objects);
    EXPECT_FALSE(player->flags & OBJECT_FLAG_REMOVED);
    EXPECT_EQ(Error([&] { Command(imp, "setspawnposition", {0, 0, true, std::string("nothing")}); }),
              "aiscriptcommand_SetSpawnPosition: Unknown projectile type, \"nothing\"!");
}

TEST_F(AIAttackTest, SpawnPositionAtABone)
{
    WorldObject* bat = Spawn("Bat");
    // The translation (1, 2, 3) sits in the last four floats; the spawn x takes its 1, and the y
    // takes its 2 lowered by the fireball's half height.
    std::vector<float> matrix = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}; // scaled, facing +z
    bat->bones["hand"] = matrix;
    Command(bat, "setspawnpositionatbone", {std::string("hand"), true, std::string("impfireball")});
    EXPECT_EQ(bat->spawn.position.x, W(1));
    EXPECT_EQ(bat->spawn.position.y, W(2) - W(4));
    EXPECT_EQ(bat->spawn.yaw, 0x40000000u);
    const ScriptSpawnPoint before = bat->spawn;
    // An unknown bone leaves the spawn point as it was.
    Command(bat, "setspawnpositionatbone", {std::string("foot"), false, std::string()});
    EXPECT_EQ(bat->spawn.position.z, before.position.z);
}

TEST_F(AIAttackTest, ProjectilesFanOutAroundTheSpawnYaw)
{
    WorldObject* imp = Spawn("Imp");
    imp->spawn = {{0, W(3), W(20)}, 0x10000000, 0};
    imp->target = Spawn("Medkit", {0, 0, W(200)});
    // A count of 0, and below that of −3, fires nothing.
    Command(imp, "fireprojectile", {std::string("impfireball"), 0, 0, 0});
    EXPECT_TRUE(All("impfireball").empty());
    Command(imp, "fireprojectile", {std::string("impfireball"), -3, 0, 0});
    EXPECT_TRUE(All("impfireball").empty());

    Command(imp, "fireprojectile", {std::string("impfireball"), 3, 1024, 0}); // a 64th of a turn apart
    const std::vector<WorldObject*> shots = All("impfireball");
    ASSERT_EQ(shots.size(), 3u);
    const uint32_t step = 67108860; // 360 / 64 degrees at 11930464 units a degree
    // Shots are created from one side of the fan to the other, with the middle shot exactly on the
    // spawn yaw.
    EXPECT_NEAR(double(int32_t(shots[0]->angles[0] - 0x10000000)), -double(step), 1.0);
    EXPECT_EQ(shots[1]->angles[0], 0x10000000u);
    EXPECT_NEAR(double(int32_t(shots[2]->angles[0] - 0x10000000)), double(step), 1.0);
    for (WorldObject* shot : shots) {
        EXPECT_EQ(shot->position.y, W(3));
        EXPECT_EQ(shot->origin.z, W(20));
        EXPECT_EQ(shot->parent, imp);
        EXPECT_EQ(shot->target, imp->target);
        EXPECT_EQ(shot->angles[1], 0xC0000000u);
    }
    // The spawn yaw 0x10000000 is a sixteenth of a turn, 22.5 degrees, so the middle shot's x
    // displacement is W(10) × sin 22.5° ≈ 0.3827, within 100.
    EXPECT_NEAR(shots[1]->displacement.x, W(10) * 0.3827, 100);
    EXPECT_TRUE(Called("CheckNewProjectile Imp impfireball"));

    EXPECT_EQ(Error([&] { Command(imp, "fireprojectile", {std::string("impfireball"), 1025, 0, 0}); }),
              "aiscriptcommand_FireProjectile: Too many projectiles, 1025!");
    EXPECT_EQ(Error([&] { Command(imp, "fireprojectile", {std::string("nothing"), 1, 0, 0}); }),
              "aiscriptcommand_FireProjectile: Unknown projectile type, \"nothing\"!");
    // A type whose creation makes nothing.
    Command(imp, "fireprojectile", {std::string("EditorCamera"), 2, 0, 0});
}

TEST_F(AIAttackTest, OwnedByTheParentAndFinisherShots)
{
    WorldObject* boss = Spawn("Imp");
    WorldObject* turret = Spawn("Imp");
    turret->parent = boss;
    WorldObject* player = Spawn("Player");
    ScriptWorld::player = player;
    player->chainTicks = 250;
    chainMultiplier = 3.0f;
    // With these flag bits, the shot goes to the turret's parent rather than the turret. It also
    // takes the chain multiplier of 3 as its damage factor, gains map flag 0x20000000, and resets
    // the player's finisher once.
    Command(turret, "fireprojectile", {std::string("impfireball"), 1, 0, 0x80 | 0x40});
    const std::vector<WorldObject*> shots = All("impfireball");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->parent, boss);
    EXPECT_TRUE(turret->children.empty());
    EXPECT_FLOAT_EQ(shots[0]->damageFactor, 3.0f);
    EXPECT_TRUE(shots[0]->mapFlags & 0x20000000);
    EXPECT_EQ(player->finisherResets, 1);
    // The HUD pays an ended chain at once and shows the finisher.
    EXPECT_EQ(HUD_GetState().pendingFinisher, 1);
    EXPECT_EQ(HUD_GetState().chain.finisher, 1);
    EXPECT_TRUE(Called("GetChainFinisherMultiplier 4"));
}

TEST_F(AIAttackTest, AimingAtTheTarget)
{
    WorldObject* imp = Spawn("Imp");
    // Without a target, the command creates nothing.
    Command(imp, "fireprojectileattarget", {std::string("impfireball"), 1, 0, 0});
    EXPECT_TRUE(All("impfireball").empty()); // no target

    imp->target = Spawn("Medkit", {W(100), 0, W(100)}); // 16 high: the band runs from 8 to 12
    imp->spawn = {{0, W(10), 0}, 0x12345678, 0x1234};
    Command(imp, "fireprojectileattarget", {std::string("impfireball"), 1, 0, 0});
    Command(imp, "fireprojectileattarget", {std::string("impfireball"), 1, 0, 0x1 | 0x2});
    imp->spawn.position.y = W(40);
    Command(imp, "fireprojectileattarget", {std::string("impfireball"), 1, 0, 0});
    Command(imp, "fireprojectileattarget", {std::string("impfireball"), 1, 0, 0x10});
    const std::vector<WorldObject*> shots = All("impfireball");
    ASSERT_EQ(shots.size(), 4u);
    // The target at (100, 100) in x and z lies 45 degrees from the imp. A spawn height of 10
    // inside the band gives a level pitch.
    EXPECT_EQ(shots[0]->angles[0], 45u * 11930464u);
    EXPECT_EQ(shots[0]->angles[1], 0xC0000000u); // level
    // With flags 0x1 | 0x2, aiming is skipped: the shot keeps the spawn yaw, and its pitch is the
    // spawn pitch less a quarter turn.
    EXPECT_EQ(shots[1]->angles[0], 0x12345678u);
    EXPECT_EQ(shots[1]->angles[1], 0x1234u - 0x40000000u);
    // Pitches are compared as signed 32-bit values because the angles wrap. From y 40, above the
    // band, the shot tilts down toward its upper end.
    EXPECT_GT(int32_t(shots[2]->angles[1] + 0x40000000), -0x10000000); // down toward the top quarter
    EXPECT_LT(int32_t(shots[2]->angles[1] + 0x40000000), 0);
    // Flag 0x10 aims lower still, toward the target's base.
    EXPECT_LT(int32_t(shots[3]->angles[1]), int32_t(shots[2]->angles[1])); // down to the base
}

TEST_F(AIAttackTest, CannonShotsDropOntoTheTarget)
{
    WorldObject* imp = Spawn("Imp");
    WorldObject* target = Spawn("Medkit", {0, -W(16), W(100)});
    imp->target = target;
    // Launch point: 4 + 8 + 8 ahead; lowered by half the shell (4): y -4.
    // The drop to the target's top is 4 units: seven ticks of falling.
    Command(imp, "firecannonprojectileattarget", {std::string("impfireball"), 0, 0});
    std::vector<WorldObject*> shots = All("impfireball");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->position.z, W(20));
    // The shell starts at z 20, and the target is at 100, so 80 units are covered in seven ticks
    // of W(80) / 7 each, with no starting vertical speed.
    EXPECT_EQ(shots[0]->displacement.z, W(80) / 7);
    EXPECT_EQ(shots[0]->displacement.y, 0);
    EXPECT_EQ(shots[0]->parent, imp);

    target->position.y = -W(20); // launched exactly at its top: one tick
    Command(imp, "firecannonprojectileattarget", {std::string("impfireball"), -5, -5});
    shots = All("impfireball");
    ASSERT_EQ(shots.size(), 2u);
    // When the launch height equals the target's top, the whole 80 is covered in a single tick.
    EXPECT_EQ(shots[1]->displacement.z, W(80));
}

TEST_F(AIAttackTest, MeleeAndStruckObjects)
{
    WorldObject* imp = Spawn("Imp");
    imp->meleeRange = W(10);
    WorldObject* victim = Spawn("Brute", {0, 0, W(30)});
    victim->box = {W(-8), 0, W(22), W(8), W(16), W(38)};
    imp->target = victim;
    // The victim's box starts at z 22, past the imp's reach of W(10), so the first swing misses.
    EXPECT_FALSE(ResultInt(Command(imp, "meleeattacktarget", {5, 2, 0})));
    victim->box.minZ = W(10);
    EXPECT_TRUE(ResultInt(Command(imp, "meleeattacktarget", {5, 2, 8})));
    EXPECT_EQ(calls, (std::vector<std::string>{"ApplyThrust Brute 0 0 30 2", "Damage Brute 5 8 by Imp"}));
    // The hit calls the thrust, then the damage of 5, leaving the brute with 35 health.
    EXPECT_EQ(victim->health, 35);

    // There is no struck object, so even 50 damage returns false.
    EXPECT_FALSE(ResultInt(Command(imp, "damagestruckobject", {50, 0, 0})));
    imp->struck = victim;
    EXPECT_FALSE(ResultInt(Command(imp, "damagestruckobject", {5, 0, 0})));
    // The first hit of 5 leaves 30 health and returns false; this hit of 30 brings the brute to 0
    // and returns true.
    EXPECT_TRUE(ResultInt(Command(imp, "damagestruckobject", {30, 0, 0})));
    imp->attacker = Spawn("Brute");
    calls.clear();
    Command(imp, "damageeventsender", {7, 1, 2});
    // damageeventsender hits the attacker, passing the second and third arguments as the thrust
    // and the damage's last field.
    EXPECT_EQ(calls, (std::vector<std::string>{"ApplyThrust Brute 0 0 0 1", "Damage Brute 7 2 by Imp"}));
    Command(imp, "ramattacktarget");
    Command(imp, "summonmonster", {std::string("Imp")});
    // Neither command records a call, so the two calls above remain the only ones.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(AIAttackTest, MagnetarBeamHurtsWhatItPassesAndLeavesALaser)
{
    // The beam runs from (0 20 10) toward the target's middle along z, past
    // the victim, to a wall at z = 60 (face 0) over a floor.
    WorldObject* imp = Spawn("Imp");
    imp->spawn = {{0, W(20), W(10)}, 0, 0};
    imp->decal = OBJECTTYPE_FindType("Scorch");
    imp->hitDecal = OBJECTTYPE_FindType("Blood");
    WorldObject* victim = Spawn("Brute", {0, W(12), W(40)});
    victim->flags2 = 0x400; // bleeds
    imp->target = Spawn("Medkit", {0, W(12), W(110)});
    BuildWall(60, true);
    Command(imp, "magnetarattacktarget", {std::string("Beam"), std::string("label"), 9, 0, 0});
    // The beam hurts the victim it passes by 9.
    EXPECT_EQ(victim->health, 31);
    const std::vector<WorldObject*> lasers = All("Beam");
    ASSERT_EQ(lasers.size(), 1u);
    EXPECT_EQ(lasers[0]->laserStart.z, W(10));
    // The laser runs from the spawn z of 10 to the wall at 60, a length of 50. The only decal is
    // Blood at the wall point (0, 20, 60).
    EXPECT_FLOAT_EQ(lasers[0]->laserLength, 50.0f);
    EXPECT_EQ(Decals(), std::vector<std::string>{"0 Blood at 0 20 60"});

    // Without the wall the beam meets nothing in its 8192 units.
    BuildMap({{-256, 0, -256}, {-256, 0, 256}, {256, 0, 256}, {256, 0, -256}}, {{0, 1, 2, 3}});
    Command(imp, "magnetarattacktarget", {std::string("Beam"), std::string(), 0, 0, 0});
    EXPECT_FLOAT_EQ(All("Beam")[1]->laserLength, 8192.0f);
    // Fatal differs from Error: a type that is no LaserObject stops the game.
    EXPECT_EQ(Fatal([&] { Command(imp, "magnetarattacktarget", {std::string("Medkit"), std::string(), 0, 0, 0}); }),
              "aiscriptcommand_MagnetarAttackTarget: Type \"Medkit\" is not a LaserObject!");
}

TEST_F(AIAttackTest, Spawners)
{
    // The spawner stands away from its spawn point; the spawned box is x -3
    // to 13, y 0 to 16, z -8 to 8: a wall on its edge lets it through, one
    // across it does not.
    WorldObject* spawner = Spawn("Spawner", {0, 0, -W(100)});
    BuildWall(8, true);
    spawner->spawnTypes = {OBJECTTYPE_FindType("Brute"), OBJECTTYPE_FindType("Medkit")};
    spawner->spawn = {{W(5), 0, 0}, 0, 0};
    spawner->angles[0] = 77;
    spawner->spawnerByte = 9;
    spawner->thingFlags = 0x8;
    EXPECT_FALSE(ResultInt(Command(spawner, "spawnerlistempty")));
    EXPECT_TRUE(ResultInt(Command(spawner, "spawnertryspawn")));
    // The first listed type spawns at the spawn point, not at the spawner. It copies the spawner's
    // yaw and byte, and its flags2 gains 0x10.
    WorldObject* brute = All("Brute").at(0);
    EXPECT_EQ(brute->position.x, W(5));
    EXPECT_EQ(brute->origin.x, W(5));
    EXPECT_EQ(brute->angles[0], 77u);
    EXPECT_EQ(brute->spawnerByte, 9);
    EXPECT_TRUE(brute->flags2 & 0x10);
    EXPECT_TRUE(ResultInt(Command(spawner, "spawnermonstersstillalive")));

    brute->position.z = -W(50); // out of the way of the next
    BuildWall(7, true);
    // A blocked try creates no Medkit and leaves spawnIndex at the second entry, so the next try
    // attempts the Medkit again.
    EXPECT_FALSE(ResultInt(Command(spawner, "spawnertryspawn")));
    EXPECT_TRUE(All("Medkit").empty());
    EXPECT_EQ(spawner->spawnIndex, 1u);
    BuildWall(8, true);
    EXPECT_TRUE(ResultInt(Command(spawner, "spawnertryspawn")));
    EXPECT_TRUE(ResultInt(Command(spawner, "spawnerlistempty")));
    const int32_t objects = OBJECT_GetNumObjects();
    // Once the list is used up, a try returns false and creates nothing until spawnerlistreset
    // rewinds spawnIndex to 0.
    EXPECT_FALSE(ResultInt(Command(spawner, "spawnertryspawn")));
    EXPECT_EQ(OBJECT_GetNumObjects(), objects);
    Command(spawner, "spawnerlistreset");
    EXPECT_EQ(spawner->spawnIndex, 0u);

    for (CObject* child : spawner->children)
        static_cast<WorldObject*>(child)->health = 0;
    // A child with 0 health does not count as alive.
    EXPECT_FALSE(ResultInt(Command(spawner, "spawnermonstersstillalive")));
    WorldObject* imp = Spawn("Imp");
    // An imp has no spawn list, so a try fails.
    EXPECT_FALSE(ResultInt(Command(imp, "spawnertryspawn")));
    Command(imp, "setwarmupticks", {30});
    EXPECT_EQ(imp->warmup, 30);
}

TEST_F(AIAttackTest, GivingItems)
{
    WorldObject* imp = Spawn("Imp");
    // The giver has no target, so the give returns false.
    EXPECT_FALSE(ResultInt(Command(imp, "giveitem"))); // nobody to give to
    WorldObject* player = Spawn("Player");
    imp->target = player;
    imp->pickupMessage = "You got shells";
    imp->actionName = "open";
    imp->mapFlags = 0x400000;
    EXPECT_TRUE(ResultInt(Command(imp, "giveitem")));
    EXPECT_EQ(TEST_ConsoleLine(), "You got shells");
    // The give prints the pickup message to the console, records the treasure, marks achievement
    // 61 and counts one action.
    EXPECT_EQ(calls, std::vector<std::string>{"Give Shells 4 to Player"});
    EXPECT_EQ(INTERMISSION_GetTreasure(), 1);
    EXPECT_TRUE(ACHIEVEMENTS_GetAchievement(61)->achieved);
    EXPECT_EQ(imp->actions, 1);

    WorldObject* jackpot = Spawn("JackpotPlaced");
    jackpot->target = player;
    TEST_ResetFrontEnd();
    EXPECT_TRUE(ResultInt(Command(jackpot, "giveitem")));
    // After the front end is reset, the jackpot's give succeeds without marking achievement 61.
    EXPECT_FALSE(ACHIEVEMENTS_GetAchievement(61)->achieved);
    giveTaken = false;
    // With giveTaken cleared, the same give reports false.
    EXPECT_FALSE(ResultInt(Command(jackpot, "giveitem")));
}

TEST_F(AIAttackTest, SpawningItems)
{
    WorldObject* imp = Spawn("Imp", {W(1), 0, 0});
    imp->spawn = {{W(2), 0, 0}, 0, 0};
    imp->target = Spawn("Player");
    imp->angles[0] = 5;
    Command(imp, "spawnitem", {std::string("Medkit")});
    WorldObject* item = All("Medkit").at(0);
    // The item appears at the spawn point's x of 2, not the imp's x of 1, and takes the imp's yaw,
    // parent link and target.
    EXPECT_EQ(item->position.x, W(2));
    EXPECT_EQ(item->angles[0], 5u);
    EXPECT_EQ(item->parent, imp);
    EXPECT_EQ(item->target, imp->target);
    EXPECT_EQ(Error([&] { Command(imp, "spawnitem", {std::string("Shells")}); }),
              "aiscriptcommand_SpawnItem: Give item \"Shells\" is not a map object!");

    // Shells (weight 4) is no map object; only the rolls below 4 reach it.
    int rolls = 0;
    // Seeds are probed until one whose first roll, masked to a byte, is below 4. The generator is
    // then reseeded so the command's first draw repeats the checked value.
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
    // This loop has no cap; it stops at the first seed whose masked roll is 4 or more.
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
    WorldObject* rocket = Spawn("impfireball", {0, W(10), 0});
    WorldObject* player = Spawn("Player", {0, 0, W(100)});
    ScriptWorld::player = player;
    rocket->parent = player;
    player->damageMultiplier = 4.0f;
    player->chainTicks = 300;
    player->displacement.y = W(9);
    WorldObject* brute = Spawn("Brute", {W(20), 0, 0});
    Spawn("Camera");
    Spawn("Brute", {0, 0, W(50)});
    Spawn("Brute", {W(75), 0, 0});
    BuildWall(40, true);
    Command(rocket, "radiusattack", {10, 3, 64, 1, 0});
    // The rocket at (0, 10, 0) pushes the brute at (20, 0, 0) along (20, −10, 0). The camera is
    // thrust but not damaged. The brute behind the wall at 40 and the one at 75 are untouched.
    EXPECT_EQ(calls, (std::vector<std::string>{"Damage Brute 10 0 by impfireball", "ApplyThrust Brute 20 -10 0 12",
                                               "ApplyThrust Camera 0 -10 0 12"}));
    EXPECT_TRUE(ACHIEVEMENTS_GetAchievement(41)->achieved);

    // Quake: only what stands on something; true when the player is hit.
    calls.clear();
    WorldObject* quaker = Spawn("Imp");
    brute->standingFace = 2;
    brute->health = 5;
    player->standingObject = brute;
    player->position.z = W(30);
    Spawn("Brute");
    BuildWall(40, true);
    // The player stands on the brute, which stands on face 2. The quake damages both, two Damage
    // calls in all, and returns true because the player is hit.
    EXPECT_TRUE(ResultInt(Command(quaker, "quakeattack", {10, 0, 100, 0})));
    EXPECT_TRUE(Called("Damage Brute 10 0 by Imp"));
    EXPECT_TRUE(ACHIEVEMENTS_GetAchievement(66)->achieved);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Damage", 0) == 0; }), 2);
    player->position.z = W(300); // off the map: out of reach
    BuildWall(40, true);
    // With the player moved to z 300, nothing reaches it and the quake returns false.
    EXPECT_FALSE(ResultInt(Command(quaker, "quakeattack", {0, 0, 100, 0})));

    // Black hole: pulled from afar, swallowed within the horizon.
    const ScriptRecord& script = Compile("int gone; event(\"vanished\") { gone = 1; } state spawn { mainloop { delay(1); } }");
    WorldObject* hole = Spawn("Imp");
    WorldObject* far = Spawn("Brute", {0, 0, W(100)});
    WorldObject* near = Spawn("Brute", {0, 0, W(5)});
    Bind(near, script);
    player->position = {0, 0, W(4)};
    BuildWall(240, true); // no wall within the radius
    calls.clear();
    Command(hole, "blackholeattack", {200, W(2), 10});
    // The far brute, outside the horizon of 10, only gains a pull of W(2) toward the hole.
    EXPECT_EQ(far->velocity.z, -W(2));
    EXPECT_EQ(near->attacker, hole);
    EXPECT_EQ(near->displacement.z, -W(5));
    // Inside the horizon, each object's displacement reaches back to the hole: −W(5) for the brute
    // at 5 and −W(4) for the player at 4. The player is also damaged.
    EXPECT_EQ(player->displacement.z, -W(4));
    EXPECT_TRUE(Called("Damage Player -1 2 by Imp"));
}

TEST_F(AIAttackTest, LasersGibsAndSmallQueries)
{
    WorldObject* imp = Spawn("Imp", {0, W(10), 0});
    imp->projectileHeight = W(6);
    imp->angles[0] = 9;
    Command(imp, "firelaser", {std::string("Beam")});
    WorldObject* laser = All("Beam").at(0);
    // The laser starts at the imp's y of 10 plus the projectile height of 6, takes the imp's yaw,
    // and is appended to the imp's children.
    EXPECT_EQ(laser->laserStart.y, W(16));
    EXPECT_EQ(laser->laserYaw, 9u);
    EXPECT_EQ(imp->children.back(), laser);
    EXPECT_EQ(Error([&] { Command(imp, "firelaser", {std::string("Medkit")}); }),
              "aiscriptcommand_FireLaser: Unknown laser type, \"Medkit\"!");

    imp->spreadAngle = 45.0f;
    // 45 degrees is an eighth of a turn, returned as 65536 / 8 = 8192.
    EXPECT_EQ(ResultInt(Command(imp, "getspreadangle")), 8192);

    WorldObject* bat = Spawn("Bat");
    bat->scale[0] = 3.0f;
    bat->spawn = {{W(1), W(2), W(3)}, 0, 0};
    Command(bat, "tossgib", {std::string("Bat"), 1, 2, 3, true});
    WorldObject* gib = All("Bat").at(1);
    EXPECT_EQ(gib->position.z, W(3));
    // The gib starts at the spawn point, takes the third number unchanged as its z displacement,
    // and keeps the tosser's scale of 3.
    EXPECT_EQ(gib->displacement.z, 3);
    EXPECT_FLOAT_EQ(gib->scale[0], 3.0f);
    EXPECT_EQ(gib->parent, bat);
    // With gm_developer on, an unknown gib type only prints a console line instead of raising an
    // error.
    gm_developer.SetValue(true);
    Command(bat, "tossgib", {std::string("Nothing"), 0, 0, 0, false});
    EXPECT_EQ(TEST_ConsoleLine(), "aiscriptcommand_TossGib: Unknown type, \"Nothing\"!");

    const struct {
        uint32_t own, struck;
        bool hasStruck, expected;
    } rips[] = {{0x1000000, 0, true, true}, {0, 0, false, true}, {0, 0x800000, true, true}, {0, 0, true, false}};
    for (const auto& r : rips) {
        imp->mapFlags = r.own;
        imp->struck = r.hasStruck ? Spawn("Medkit") : nullptr;
        if (imp->struck)
            static_cast<WorldObject*>(imp->struck)->mapFlags = r.struck;
        EXPECT_EQ(bool(ResultInt(Command(imp, "ripstruckobject"))), r.expected);
    }
}

// The weapon attacks in a room 512 units square and 128 high, the player
// at its centre looking along +z at the north wall (face 5) 256 units
// away: where shots go, what they damage and push, the decals, impacts and
// trails they leave, the slash's fan and rows, and the projectiles.
#include "core/error.h"
#include "game/play/decal.h"
#include "game/play/laser_object.h"
#include "tests/game/play/object_record_support.h"
#include "tests/game/play/weapon_world.h"
#include "game/world/map.h"
#include "game/world/object_type.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Face index that WeaponWorld::DecalsOn counts decals on; a level shot from the centre meets this
// face 256 units along +z.
constexpr int32_t NORTH_WALL = 5;
// A range of 1000 units in 16.16 fixed point, far beyond the 256-unit wall, so the wall rather
// than the range ends every shot that uses it.
constexpr int32_t FAR = 1000 << 16;

TEST(WeaponShots, DirectionsFollowYawPitchAndTheSpreadOffsets)
{
    // Yaw and pitch are 32-bit turn fractions, so 0x40000000 is a quarter turn and 0x80000000 a
    // half turn; 0xE0000000 wraps to minus an eighth of a turn. The spread offsets are radians.
    // Expected directions are unit vectors scaled to 65536, and 46341 is 65536 times sin 45
    // degrees rounded.
    const struct {
        uint32_t yaw, pitch;
        float h, v;
        int32_t x, y, z;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 65536},
        {0x40000000u, 0, 0, 0, 65536, 0, 0},
        {0x80000000u, 0, 0, 0, 0, 0, -65536},
        {0, 0x20000000u, 0, 0, 0, 46341, 46341},           // 45 degrees up
        {0, 0xE0000000u, 0, 0, 0, -46341, 46341},          // 45 degrees down
        {0, 0, float(3.14159265 / 2), 0, 65536, 0, 0},      // a spread a quarter turn right
        {0, 0, 0, float(3.14159265 / 4), 0, 46341, 46341}, // and up
    };
    for (const auto& c : cases) {
        const FixedVector d = WEAPONOBJECT_ShotDirection(c.yaw, c.pitch, c.h, c.v);
        // A tolerance of 2 absorbs rounding in the fixed-point sine and cosine.
        EXPECT_NEAR(d.x, c.x, 2) << c.yaw << " " << c.pitch;
        EXPECT_NEAR(d.y, c.y, 2) << c.yaw << " " << c.pitch;
        EXPECT_NEAR(d.z, c.z, 2) << c.yaw << " " << c.pitch;
    }
}

TEST(WeaponShots, ASlashSweepsItsFanFromTheMiddle)
{
    // Collects the 1-based ray index WEAPONOBJECT_SlashRayIndex gives for each sweep step k.
    const auto order = [](uint32_t rays) {
        std::vector<uint32_t> indices;
        for (uint32_t k = 0; k < rays; ++k)
            indices.push_back(WEAPONOBJECT_SlashRayIndex(rays, k));
        return indices;
    };
    // In every case here the sweep starts at rays / 2 + 1 (5 gives 3, 4 gives 3, 1 gives 1),
    // climbs to the last ray and then wraps round to ray 1.
    EXPECT_EQ(order(5), (std::vector<uint32_t>{3, 4, 5, 1, 2}));
    EXPECT_EQ(order(4), (std::vector<uint32_t>{3, 4, 1, 2}));
    EXPECT_EQ(order(1), (std::vector<uint32_t>{1}));
}

class Attacks : public testing::Test {
protected:
    void SetUp() override
    {
        player = world.player;
        ASSERT_NE(player, nullptr);
        // Yaw and pitch 0 aim along +z at the north wall; vectorA puts the shot start 16 units up,
        // the height the sparks and trails are checked at.
        player->angles[0] = player->angles[1] = 0;
        player->vectorA = {0, 16 << 16, 0};
        blaster = world.Give("Blaster");
        ASSERT_NE(blaster, nullptr);
    }
    // Visits every live object of the named type in iterator order; an object whose class is not T
    // gives a null entry.
    template <class T> static std::vector<T*> All(const char* type)
    {
        std::vector<T*> found;
        CObjectIterator objects(type);
        for (CObject* object = objects.Next(); object; object = objects.Next())
            found.push_back(dynamic_cast<T*>(object));
        return found;
    }
    // The events the impact objects heard (their counts start at -1).
    std::vector<std::string> Impacts()
    {
        std::vector<std::string> heard;
        for (CMapObject* spark : All<CMapObject>("Spark")) {
            // The spark's script has to run once before its event counters show what it heard.
            WeaponWorld::Tick(spark);
            for (const char* event : {"wall", "blood", "spark"})
                if (MeshWorld::Variable(spark, event) >= 0)
                    heard.push_back(event);
        }
        return heard;
    }
    WeaponWorld world;
    CPlayer* player = nullptr;
    CWeaponObject* blaster = nullptr;
};

TEST_F(Attacks, AShotWithoutSpreadGoesStraightAlongTheView)
{
    // Both effect types are set here, and the spark and trail expectations below rely on them.
    blaster->impactHandler = OBJECTTYPE_FindType("Spark");
    blaster->hitscanTrail = OBJECTTYPE_FindType("Trail");
    // Damage 10, no horizontal or vertical spread, range FAR, no attack flags.
    WEAPONOBJECT_HitscanAttack(blaster, 10, 0.0f, 0.0f, FAR, 0);
    EXPECT_EQ(WeaponWorld::DecalsOn(NORTH_WALL), 1u);
    EXPECT_EQ(All<CDecalObject>("Hole").size(), 1u);
    const std::vector<CMapObject*> sparks = All<CMapObject>("Spark");
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0]->position.x, 0);
    EXPECT_EQ(sparks[0]->position.y, 16 << 16);
    // The spark sits where the ray from (0, 16, 0) met the wall: 256 units along z.
    EXPECT_EQ(sparks[0]->position.z, 256 << 16);
    // A half turn of yaw faces the spark back toward the player.
    EXPECT_EQ(sparks[0]->angles[0], 0x80000000u) << "turned back off the wall";
    EXPECT_EQ(Impacts(), std::vector<std::string>{"wall"});
    const std::vector<CLaserObject*> trails = All<CLaserObject>("Trail");
    ASSERT_EQ(trails.size(), 1u);
    EXPECT_EQ(trails[0]->origin.y, 16 << 16);
    EXPECT_EQ(trails[0]->angles[0], 0u);
    EXPECT_EQ(trails[0]->angles[1], 0u);
    // The trail's length is in whole units, here the 256 from the eye to the wall.
    EXPECT_FLOAT_EQ(trails[0]->length, 256.0f);
    EXPECT_EQ(player->noShot, 0);
}

TEST_F(Attacks, AShotIntoABleedingTargetPushesItAndMarksTheWallBehind)
{
    blaster->impactHandler = OBJECTTYPE_FindType("Spark");
    // Placed on the line of fire, 100 units out, between the player and the wall.
    CMapObject* target = WeaponWorld::Place("Target", 0, 0, 100);
    ASSERT_NE(target, nullptr);
    WEAPONOBJECT_HitscanAttack(blaster, 10, 0.0f, 0.0f, FAR, 0);
    EXPECT_EQ(target->health, 20);
    // The push may land in either impulse or velocity, so both are summed, widened to 64 bits so
    // the sum cannot wrap.
    EXPECT_GT(int64_t(target->impulse.z) + target->velocity.z, 0) << "pushed away from the player";
    EXPECT_EQ(All<CDecalObject>("Hole").size(), 0u) << "the shot met the target, not a wall";
    EXPECT_EQ(All<CDecalObject>("Blood").size(), 1u);
    // The one decal on the wall is the target's blood, since no Hole was made.
    EXPECT_EQ(WeaponWorld::DecalsOn(NORTH_WALL), 1u);
    EXPECT_EQ(Impacts(), std::vector<std::string>{"blood"});

    // Killed, it still bleeds onto the wall.
    WEAPONOBJECT_HitscanAttack(blaster, 100, 0.0f, 0.0f, FAR, 0);
    EXPECT_LT(target->health, 1);
    EXPECT_EQ(All<CDecalObject>("Blood").size(), 2u);
}

TEST_F(Attacks, WhatDoesNotBleedLeavesNoBlood)
{
    blaster->impactHandler = OBJECTTYPE_FindType("Spark");
    CMapObject* crate = WeaponWorld::Place("Crate", 0, 0, 100);
    WEAPONOBJECT_HitscanAttack(blaster, 10, 0.0f, 0.0f, FAR, 0);
    EXPECT_EQ(crate->health, 20);
    EXPECT_EQ(All<CDecalObject>("Blood").size(), 0u);
    EXPECT_EQ(Impacts(), std::vector<std::string>{"spark"});
}

TEST_F(Attacks, APiercingShotDamagesEverythingOnItsWay)
{
    CMapObject* near = WeaponWorld::Place("Target", 0, 0, 60);
    CMapObject* far = WeaponWorld::Place("Target", 0, 0, 140);
    // Targets at 60 and 140 units both lie before the wall at 256.
    WEAPONOBJECT_HitscanAttack(blaster, 10, 0.0f, 0.0f, FAR, WEAPONATTACK_PIERCING);
    EXPECT_EQ(near->health, 20);
    EXPECT_EQ(far->health, 20);
    // The wall it ends on takes the blood of what it pierced.
    EXPECT_EQ(All<CDecalObject>("Blood").size(), 1u);
    EXPECT_EQ(All<CDecalObject>("Hole").size(), 0u);
    EXPECT_EQ(WeaponWorld::DecalsOn(NORTH_WALL), 1u);
}

TEST_F(Attacks, ASlashOfWallsOnlyMarksOneWallOnce)
{
    blaster->impactHandler = OBJECTTYPE_FindType("Spark");
    // Five rays spread over 0x08000000 (a 32nd of a turn), damage 10, reach 300 units, which
    // passes the 256-unit wall.
    const int32_t hit = WEAPONOBJECT_SlashAttack(blaster, 5, 0x08000000u, 10, 300 << 16, 0);
    // The result works as bits here: 2 when only walls were met, bit 1 set once a target was (see
    // the next test).
    EXPECT_EQ(hit, 2);
    EXPECT_EQ(All<CDecalObject>("Hole").size(), 1u);
    EXPECT_EQ(WeaponWorld::DecalsOn(NORTH_WALL), 1u) << "the middle ray of the level row comes first";
    EXPECT_EQ(Impacts(), std::vector<std::string>{"wall"});
}

TEST_F(Attacks, ASlashDamagesWhatManyRaysMeetOnce)
{
    CMapObject* target = WeaponWorld::Place("Target", 0, 0, 40);
    // Reach of 64 units covers the target at 40 units; the spread is a 128th of a turn.
    const int32_t hit = WEAPONOBJECT_SlashAttack(blaster, 5, 0x02000000u, 10, 64 << 16, 0);
    EXPECT_EQ(hit & 1, 1);
    // Health 20 after damage 10 shows several rays meeting it dealt damage only once.
    EXPECT_EQ(target->health, 20);
    // Out of reach nothing is hit.
    EXPECT_EQ(WEAPONOBJECT_SlashAttack(blaster, 5, 0x02000000u, 10, 16 << 16, 0), 0);
}

TEST_F(Attacks, AProjectileFliesAlongTheOwnersPitch)
{
    player->angles[1] = 0x08000000u; // 11.25 degrees up
    WEAPONOBJECT_ProjectileAttack(blaster, OBJECTTYPE_FindType("Bolt"), 0.0f, 0.0f, 0);
    const std::vector<CMapObject*> bolts = All<CMapObject>("Bolt");
    ASSERT_EQ(bolts.size(), 1u);
    CMapObject* bolt = bolts[0];
    EXPECT_EQ(bolt->angles[0], 0u);
    // 0xC0000000 is three quarters of a turn, which wraps to a quarter turn below the view pitch.
    EXPECT_EQ(bolt->angles[1], 0x08000000u + 0xC0000000u) << "stored a quarter turn down from the view";
    // 8 units per tick in 16.16 is 524288, so at 11.25 degrees up the expected velocity is about
    // 102283 up and 514214 forward.
    const double speed = 8 * 65536.0, up = 11.25 * 3.14159265358979 / 180.0;
    EXPECT_NEAR(bolt->velocity.y, speed * std::sin(up), 64);
    EXPECT_NEAR(bolt->velocity.z, speed * std::cos(up), 64);
    EXPECT_EQ(bolt->velocity.x, 0);
    EXPECT_EQ(bolt->position.y, 16 << 16);
    EXPECT_EQ(bolt->parent, player);
    EXPECT_THAT(player->children, testing::Contains(bolt));
    EXPECT_EQ(bolt->damage[0], 10);
}

TEST_F(Attacks, MissingOrWrongEffectTypesAreErrors)
{
    // A trail that is no laser ends the game.
    blaster->hitscanTrail = OBJECTTYPE_FindType("Crate");
    try {
        WEAPONOBJECT_HitscanAttack(blaster, 10, 0.0f, 0.0f, FAR, 0);
        ADD_FAILURE();
    } catch (const FatalErrorThrown& error) {
        EXPECT_THAT(error.what(),
                    testing::HasSubstr("WEAPONOBJECT_HitscanAttack: Type \"Crate\" is not a LaserObject!"));
    }
    // An impact without a type is the world's error of every creation
    // without one.
    TraceResult trace = {};
    trace.hit = 1;
    trace.face = NORTH_WALL;
    trace.distance = 256 << 16;
    // Each pass calls one of the two impact spawners with a null type and expects the same
    // recoverable error.
    for (int kind = 0; kind < 2; ++kind)
        try {
            if (kind == 0)
                WEAPONOBJECT_SpawnWallImpact(nullptr, player->vectorA, {0, 0, 65536}, trace, player);
            else
                WEAPONOBJECT_SpawnHitImpact(nullptr, player->vectorA, {0, 0, 65536}, trace, true);
            ADD_FAILURE();
        } catch (const CRecoverableError& error) {
            EXPECT_STREQ(error.Text(), "OBJECT_CreateObject: Tried to create an object without a type!");
        }
    // A weapon without an owner fires nothing.
    blaster->owner = nullptr;
    WEAPONOBJECT_HitscanAttack(blaster, 10, 0.0f, 0.0f, FAR, 0);
    EXPECT_EQ(WEAPONOBJECT_SlashAttack(blaster, 3, 0, 10, FAR, 0), 0);
    WEAPONOBJECT_ProjectileAttack(blaster, OBJECTTYPE_FindType("Bolt"), 0, 0, 0);
    EXPECT_TRUE(All<CMapObject>("Bolt").empty());
}

TEST_F(Attacks, AMeshWeaponsTrailLeavesItsMuzzle)
{
    CWeaponObject* gun = world.Give("Gun");
    ASSERT_NE(gun, nullptr);
    // One tick lets the mesh weapon set itself up before it fires.
    WeaponWorld::Tick(gun);
    gun->hitscanTrail = OBJECTTYPE_FindType("Trail");
    player->viewHeight = 16 << 16;
    WEAPONOBJECT_HitscanAttack(gun, 10, 0.0f, 0.0f, FAR, 0);
    const std::vector<CLaserObject*> trails = All<CLaserObject>("Trail");
    ASSERT_EQ(trails.size(), 1u);
    // The muzzle: 2 below and 10 ahead of the eye, 16 up.
    EXPECT_EQ(trails[0]->origin.x, 0);
    // The muzzle starts 14 units up and 10 along z, so the wall is 246 units further on and the
    // aim point on it, at eye height 16, is 2 units higher: the length is sqrt(246 * 246 + 2 * 2),
    // about 246.008.
    EXPECT_NEAR(trails[0]->origin.y, 14 << 16, 2);
    EXPECT_NEAR(trails[0]->origin.z, 10 << 16, 2);
    EXPECT_NEAR(trails[0]->length, std::sqrt(246.0 * 246.0 + 2.0 * 2.0), 0.01);
    EXPECT_GT(trails[0]->angles[1], 0u) << "up toward the aim";
}

} // namespace

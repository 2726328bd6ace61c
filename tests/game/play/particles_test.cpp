/*
 * Tests the particle class against types defined in a test package: the definition keys as they
 * land in a type's defaults, a burst spawned against a wall, ageing under the time freezer and the
 * weapon-particle cheat, clamped sizes, the saved record, one-frame particles and the gib bonus.
 * Each test gets a fresh GameWorld and a fixed random seed. A spawned particle's birth tick is one
 * past the current tick, so the tests set birthTick to 0 and then call the type's Tick by hand.
 */
#include "core/cvars.h"
#include "core/error.h"
#include "core/game.h"
#include "core/memory_file.h"
#include "core/random.h"
#include "game/play/particles.h"
#include "tests/game/play/game_world.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "geometry/plane.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Ember sets every key once; -20 and 300 lie outside 0 to 255 to show the clamp, and "- additive"
// after "+ additive" shows a later flag line undoing an earlier one.
const char* const kParticleTypes = R"(
Ember : ParticleObject
{
    texture = spark.png
    color = 255 128 -20
    randcolor = 0 300 10
    size = 4.5
    randsize = 1.0
    gravity = 0.25
    speed = 2.0
    randspeed = 0.5
    lifetime = 45
    fadeouttime = 15
    randangle = 90
    spin = 10
    spreaddistance = 16
    numframes = 16
    numhorizontaldivisions = 4
    numverticaldivisions = 4
    framedelay = 2
    + additive
    + randomroll
    - additive
}
Riser : ParticleObject
{
    lifetime = 10
    speed = 1.0
    + rises
}
Still : ParticleObject
{
    lifetime = 4
    numframes = 1
    framedelay = 1
}
GibBonusParticle : ParticleObject
{
    speed = 2.0
    randangle = 90
    lifetime = 10
}
Shrinker : ParticleObject
{
    size = -3.0
    randsize = 0.5
    growth = -1.0
    lifetime = 5
}
)";

class Particles : public testing::Test {
protected:
    void SetUp() override
    {
        // No base files and one package that holds only the particle definitions.
        m_world = std::make_unique<GameWorld>(std::vector<GameFile>{},
                                              std::vector<std::vector<GameFile>>{{{"objectdef/particles.txt", kParticleTypes}}});
        // A fixed seed keeps the random spread, sizes and colours the same from run to run.
        RANDOM_Seed(1234);
    }
    void TearDown() override
    {
        // The freeze cheat and the map time scale are global and outlive the world, so later tests
        // would otherwise inherit them.
        cht_freezeweaponparticles.SetValue(false);
        MAP_SetTimeScale(1.0f);
        m_world.reset();
    }
    static std::vector<CParticleObject*> All()
    {
        // Collects in object-list order; the tests take index 0 as the first particle spawned.
        std::vector<CParticleObject*> found;
        for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i)
            if (CParticleObject* p = PARTICLE_GetParticle(OBJECT_GetObject(i)))
                found.push_back(p);
        return found;
    }
    std::unique_ptr<GameWorld> m_world;
};

} // namespace

TEST_F(Particles, DefinitionKeysFillTheTypesParameters)
{
    const ParticleDefaults* ember = PARTICLE_GetDefaults(OBJECTTYPE_FindType("Ember"));
    ASSERT_NE(ember, nullptr);
    const ParticleParams& p = ember->params;
    EXPECT_STREQ(ember->textureName, "spark.png");
    EXPECT_EQ(p.red, 255);
    EXPECT_EQ(p.green, 128);
    EXPECT_EQ(p.blue, 0);      // -20 clamps
    EXPECT_EQ(p.randGreen, 255); // 300 clamps
    EXPECT_EQ(p.gravity, -3072);
    // Speeds and distances come out as 16.16 fixed point: 2.0 is 2 << 16, 0.5 is 1 << 15 and 16
    // units is 16 << 16.
    EXPECT_EQ(p.speed, 2 << 16);
    EXPECT_EQ(p.randSpeed, 1 << 15);
    // Both angle keys scale by the same factor per unit: randangle 90 gives 90 × 11930464 =
    // 1073741760, and spin 10 gives 119304640.
    EXPECT_EQ(p.randAngle, 1073741760);
    EXPECT_EQ(p.spin, 119304640);
    EXPECT_EQ(p.spreadDistance, 16 << 16);
    EXPECT_EQ(p.numFrames, 16);
    EXPECT_EQ(p.frameDelay, 2);
    // "+ additive" then "- additive": only random roll stays.
    EXPECT_EQ(p.flags, PARTICLE_FLAG_RANDOMROLL);
    EXPECT_EQ(PARTICLE_GetDefaults(OBJECTTYPE_FindType("Riser"))->params.flags, PARTICLE_FLAG_RISES);
}

TEST_F(Particles, ABurstAgainstAWallStartsInFrontOfItAndEndsWithItsTime)
{
    ObjectType* ember = OBJECTTYPE_FindType("Ember");
    const Plane wall = {65536, 0, 0, 0}; // facing +x
    const FixedVector origin = {100 << 16, 10 << 16, 0};
    // A count of zero spawns nothing, even with a wall given.
    PARTICLE_SpawnParticles(ember, origin, 0, 0, &wall, 0, false);
    EXPECT_TRUE(All().empty());
    PARTICLE_SpawnParticles(ember, origin, 0, 0, &wall, 50, true);
    const auto particles = All();
    ASSERT_EQ(particles.size(), 50u);
    for (CParticleObject* p : particles) {
        // The wall plane faces +x, so every particle starts on or in front of the origin along x,
        // and within 8 units of it along y.
        EXPECT_GE(p->state.position[0], origin.x);
        EXPECT_LE(std::abs(p->state.position[1] - origin.y), 8 << 16);
        EXPECT_TRUE(p->state.flags & PARTICLE_FLAG_WEAPON);
        EXPECT_EQ(p->birthTick, GAME_GetTicks() + 1);
        EXPECT_EQ(p->state.colour >> 24, 255u);
    }
    // Lifetime 45 and fade-out 15: the game's particle ends at age 60.
    CParticleObject* first = particles[0];
    // Setting birthTick to 0 lets the hand-driven ticks age it; lifetime and fade-out are pinned
    // to the definition's 45 and 15 so that the end tick is exact.
    first->birthTick = 0;
    first->state.lifetime = 45;
    first->state.fadeOut = 15;
    for (int tick = 1; tick < 60; ++tick) {
        ember->Tick(first);
        ASSERT_FALSE(first->flags & OBJECT_FLAG_REMOVED) << tick;
        // At age 46 the particle is one tick into its 15-tick fade, and 238 is 255 × 14 / 15.
        if (tick == 46) {
            EXPECT_EQ(first->state.colour >> 24, 238u);
        }
    }
    // The sixtieth tick reaches age 60 and marks the particle removed.
    ember->Tick(first);
    EXPECT_TRUE(first->flags & OBJECT_FLAG_REMOVED);
}

TEST_F(Particles, BirthTickTimeFreezerAndWeaponFreeze)
{
    ObjectType* riser = OBJECTTYPE_FindType("Riser");
    const FixedVector origin = {0, 0, 0};
    // Yaw 0x80000000u shows that a rising particle ignores the spawner's heading; the second call
    // makes a weapon particle.
    PARTICLE_SpawnParticles(riser, origin, 0x80000000u, 0, nullptr, 1, false);
    PARTICLE_SpawnParticles(riser, origin, 0, 0, nullptr, 1, true);
    auto particles = All();
    ASSERT_EQ(particles.size(), 2u);
    CParticleObject* plain = particles[0];
    CParticleObject* weapon = particles[1];
    // Rising: straight up whatever the spawner's yaw.
    EXPECT_NEAR(plain->state.velocity[1], 65536, 16);
    EXPECT_LE(std::abs(plain->state.velocity[2]), 16);

    // Each row sets the time scale and the cheat, ticks both particles once and gives the ages
    // expected after that tick; ages carry over from row to row.
    struct Step {
        bool born;
        float timeScale;
        bool freezeWeapons;
        int32_t plainAge, weaponAge; // after the step
    } steps[] = {
        {false, 1.0f, false, 0, 0}, // before the birth tick nothing moves
        {true, 1.0f, false, 1, 1},
        {true, 0.0f, false, 1, 2}, // time freezer: weapon particles go on
        {true, 0.0f, true, 1, 2},  // and stop with the cheat
        {true, 1.0f, true, 2, 2},
    };
    for (const Step& s : steps) {
        MAP_SetTimeScale(s.timeScale);
        cht_freezeweaponparticles.SetValue(s.freezeWeapons);
        // The first row ticks before the birth tick; from the second row on, both particles count
        // as born.
        if (s.born)
            plain->birthTick = weapon->birthTick = 0;
        riser->Tick(plain);
        riser->Tick(weapon);
        EXPECT_EQ(plain->state.age, s.plainAge);
        EXPECT_EQ(weapon->state.age, s.weaponAge);
    }
}

TEST_F(Particles, NegativeSizeAndGrowthClampToZero)
{
    // Size -3.0 and growth -1.0 are both below zero, so all 20 particles must show both clamped to
    // 0.
    PARTICLE_SpawnParticles(OBJECTTYPE_FindType("Shrinker"), FixedVector{0, 0, 0}, 0, 0, nullptr, 20, false);
    for (CParticleObject* p : All()) {
        EXPECT_EQ(p->state.size, 0.0f);
        EXPECT_EQ(p->state.growth, 0.0f);
    }
}

TEST_F(Particles, SavedRecordRoundTrips)
{
    ObjectType* ember = OBJECTTYPE_FindType("Ember");
    PARTICLE_SpawnParticles(ember, FixedVector{5 << 16, 6 << 16, 7 << 16}, 123456, 654321, nullptr, 1, false);
    CParticleObject* saved = All().at(0);
    saved->birthTick = 0;
    // Seven ticks give the particle a non-zero age and a moved position before the save.
    for (int i = 0; i < 7; ++i)
        ember->Tick(saved);
    CMemoryFile stream;
    ember->Save(saved, stream);
    // The 67 bytes are three single bytes, seven 4-byte values and three 12-byte vectors.
    EXPECT_EQ(stream.GetSize(), 3 + 7 * 4 + 3 * 12);
    // A fresh object of the same type receives the record; only the fields compared below are
    // checked.
    CParticleObject* loaded = PARTICLE_GetParticle(OBJECT_CreateObject(ember));
    stream.Seek(0, 0);
    ember->Load(loaded, stream);
    const ParticleState &a = saved->state, &b = loaded->state;
    EXPECT_EQ(a.red, b.red);
    EXPECT_EQ(a.blue, b.blue);
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.pitchOffset, b.pitchOffset);
    EXPECT_EQ(a.yawOffset, b.yawOffset);
    EXPECT_EQ(a.lifetime, b.lifetime);
    EXPECT_EQ(a.fadeOut, b.fadeOut);
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.age, b.age);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(a.position[axis], b.position[axis]);
        EXPECT_EQ(a.velocity[axis], b.velocity[axis]);
        EXPECT_EQ(a.acceleration[axis], b.acceleration[axis]);
    }
    stream.Close();
}

TEST_F(Particles, OneFrameNeverAnimatesAndNoFadeOutEndsWithTheLifetime)
{
    ObjectType* still = OBJECTTYPE_FindType("Still");
    PARTICLE_SpawnParticles(still, FixedVector{0, 0, 0}, 0, 0, nullptr, 1, false);
    CParticleObject* p = All().at(0);
    p->birthTick = 0;
    // Lifetime 4 with no fade-out: ages 1 to 3 keep full alpha and frame 0, because a single frame
    // never advances.
    for (int tick = 1; tick < 4; ++tick) {
        still->Tick(p);
        EXPECT_EQ(p->state.frame, 0u);
        EXPECT_EQ(p->state.colour >> 24, 255u);
        EXPECT_FALSE(p->flags & OBJECT_FLAG_REMOVED);
    }
    // Age 4 reaches the lifetime and marks the particle removed at once, with no fade.
    still->Tick(p);
    EXPECT_TRUE(p->flags & OBJECT_FLAG_REMOVED);
    // The object tick deletes it.
    OBJECT_TickObjects();
    EXPECT_TRUE(All().empty());
}

TEST_F(Particles, TheGibBonusRisesAndAMissingOrWrongTypeMakesNone)
{
    // The gib bonus appears 12 units above the given point: y 2 becomes 14.
    PARTICLE_SpawnGibBonusParticle(FixedVector{1 << 16, 2 << 16, 3 << 16});
    ASSERT_EQ(All().size(), 1u);
    const CParticleObject* bonus = All()[0];
    EXPECT_EQ(bonus->state.position[1], 14 << 16);
    // Straight up, turned only by its own random yaw.
    EXPECT_NEAR(bonus->state.velocity[1], 2 << 16, 64);

    // A type of another class: nothing is left behind.
    const int32_t before = OBJECT_GetNumObjects();
    // MapObject is not of the particle class; after the object tick the count is back to what it
    // was, so nothing of the attempt remains.
    PARTICLE_SpawnParticles(OBJECTTYPE_FindType("MapObject"), FixedVector{0, 0, 0}, 0, 0, nullptr, 3, false);
    OBJECT_TickObjects();
    EXPECT_EQ(OBJECT_GetNumObjects(), before);

    // Without a type the creation refuses, as the world does.
    try {
        // A null type reaches OBJECT_CreateObject, which throws the recoverable error; ADD_FAILURE
        // runs only if nothing throws.
        PARTICLE_SpawnParticles(nullptr, FixedVector{0, 0, 0}, 0, 0, nullptr, 1, false);
        ADD_FAILURE();
    } catch (const CRecoverableError& error) {
        EXPECT_STREQ(error.Text(), "OBJECT_CreateObject: Tried to create an object without a type!");
    }
    // With a count of zero no object is created, so a null type throws nothing.
    PARTICLE_SpawnParticles(nullptr, FixedVector{0, 0, 0}, 0, 0, nullptr, 0, false);
}

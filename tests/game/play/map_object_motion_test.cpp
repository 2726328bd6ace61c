// How map objects move on a small built map: steps climbed or not, falling
// at most 32 units a tick, stopping in a corner; and the helpers the moves
// are made of (turns, friction, thrust, the point in front, slopes).
#include "core/angle.h"
#include "game/play/map_object.h"
#include "tests/game/play/map_fixture.h"
#include "tests/game/play/monster_world.h"
#include "game/world/collision.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const char* const MOTION_TYPES = R"(
Mover : MapObject { radius = 8 height = 16 + nofriction }
Climber : Mover { }
Stiff : Mover { + nostairclimb }
Flyer : Mover { + nogravity }
Rock : MapObject { radius = 4 height = 8 }
Ghost : Mover { mass = 0 }
Heavy : Mover { mass = 4 }
Anchored : Mover { + nothrust }
Ball : Flyer { + bouncecollision }
Slab : MapObject { radius = 8 height = 16 + nogravity }
Haze : Slab { + nocollisionagainst }
)";

// A room 512 units across and 640 high, with two blocks on its floor: one
// 24 units high (x -200..-120), one that is raised a fraction above 24 once
// loaded (x 120..200); both from z 0 to 64.
class Moves : public testing::Test {
protected:
    void SetUp() override
    {
        FixtureMap map = FIXTURE_Room(256, 640);
        AddBlock(map, -200, -120);
        m_high = AddBlock(map, 120, 200);
        map.things.push_back({"PlayerStart", FIXTURE_ThingRecord(0, 0, -200)});
        m_world = std::make_unique<MonsterWorld>(MOTION_TYPES, std::vector<GameFile>{}, FIXTURE_Encode(map));
        // The second block's faces rise by 1/16 unit.
        constexpr int32_t fraction = UNIT / 16;
        std::vector<uint32_t> moved;
        for (uint32_t face = m_high; face < m_high + 5; ++face)
            for (uint32_t vertex : MAP_GetFace(face)->vertexIndices)
                if (std::find(moved.begin(), moved.end(), vertex) == moved.end() && MAP_GetVertex(vertex)->y > 0) {
                    MAP_GetVertex(vertex)->y += fraction;
                    moved.push_back(vertex);
                }
        MAP_CalculateFaceProperties();
    }
    void TearDown() override { m_world.reset(); }

    // The block's top, then its four sides; answers the top's index.
    static uint32_t AddBlock(FixtureMap& map, int16_t x0, int16_t x1)
    {
        const uint32_t top = FIXTURE_AddRectangle(map, {x0, 24, 0}, {x1, 24, 64}, {0, 1, 0});
        FIXTURE_AddRectangle(map, {x0, 0, 0}, {x1, 24, 0}, {0, 0, -1});
        FIXTURE_AddRectangle(map, {x0, 0, 64}, {x1, 24, 64}, {0, 0, 1});
        FIXTURE_AddRectangle(map, {x0, 0, 0}, {x0, 24, 64}, {-1, 0, 0});
        FIXTURE_AddRectangle(map, {x1, 0, 0}, {x1, 24, 64}, {1, 0, 0});
        return top;
    }
    // Walks the object along +z at 2 units a tick for the ticks.
    static void Walk(CMapObject* object, int ticks)
    {
        for (int tick = 0; tick < ticks; ++tick) {
            object->velocity.x = 0;
            object->velocity.z = 2 * UNIT;
            object->Tick();
        }
    }

    std::unique_ptr<MonsterWorld> m_world;
    uint32_t m_high = 0;
};

TEST_F(Moves, AStepOf24UnitsIsClimbedOneAFractionHigherIsNot)
{
    CMapObject* climber = MonsterWorld::Spawn("Climber", -180, 0, -40);
    CMapObject* stiff = MonsterWorld::Spawn("Stiff", -140, 0, -40);
    CMapObject* blocked = MonsterWorld::Spawn("Climber", 160, 0, -40);
    for (int tick = 0; tick < 30; ++tick)
        for (CMapObject* object : {climber, stiff, blocked}) {
            object->velocity.x = 0;
            object->velocity.z = 2 * UNIT;
            object->Tick();
        }
    EXPECT_EQ(climber->position.y, 24 * UNIT);
    EXPECT_GT(climber->position.z, 0);
    EXPECT_EQ(climber->standingFace, 6) << "on the block's top";
    for (CMapObject* object : {stiff, blocked}) {
        EXPECT_EQ(object->position.y, 0) << object->type->name;
        EXPECT_LE(object->position.z, -8 * UNIT) << "stopped at the block's front";
        EXPECT_GT(object->position.z, -9 * UNIT);
    }
}

TEST_F(Moves, AnObjectInTheAirNeverClimbs)
{
    // Falling against the low block's front from 10 units up: no climb, it
    // lands on the floor before it.
    CMapObject* falling = MonsterWorld::Spawn("Climber", -160, 10, -20);
    Walk(falling, 60);
    EXPECT_EQ(falling->position.y, 0);
    EXPECT_LE(falling->position.z, -8 * UNIT);
    EXPECT_EQ(falling->standingFace, 0);
}

TEST_F(Moves, FallingIsLimitedTo32UnitsATickAndEndsOnTheFloor)
{
    CMapObject* rock = MonsterWorld::Spawn("Rock", 0, 600, 100);
    rock->velocity.y = -31 * UNIT;
    int32_t fastest = 0;
    for (int tick = 0; tick < 200 && rock->standingFace == -1; ++tick) {
        const int32_t before = rock->position.y;
        rock->Tick();
        EXPECT_GE(rock->velocity.y, -32 * UNIT);
        EXPECT_LE(before - rock->position.y, 32 * UNIT);
        fastest = std::max(fastest, before - rock->position.y);
    }
    EXPECT_EQ(fastest, 32 * UNIT);
    EXPECT_EQ(rock->position.y, 0);
    EXPECT_EQ(rock->velocity.y, 0);
    EXPECT_EQ(rock->standingFace, 0) << "the floor";
}

TEST_F(Moves, PressedIntoACornerItStopsWithoutMoving)
{
    // Touching both walls of the room's far corner, pushing into both.
    CMapObject* flyer = MonsterWorld::Spawn("Flyer", 248, 100, 248);
    const FixedVector before = flyer->position;
    flyer->velocity = {3 * UNIT, 0, 3 * UNIT};
    flyer->Tick();
    EXPECT_EQ(flyer->velocity.x, 0);
    EXPECT_EQ(flyer->velocity.z, 0);
    EXPECT_EQ(flyer->position.x, before.x);
    EXPECT_EQ(flyer->position.z, before.z);
}

TEST_F(Moves, ASlideAlongAWallKeepsTheMovementAlongIt)
{
    CMapObject* flyer = MonsterWorld::Spawn("Flyer", 248, 100, 0);
    flyer->velocity = {2 * UNIT, 0, 2 * UNIT};
    flyer->Tick();
    EXPECT_EQ(flyer->position.x, 248 * UNIT);
    EXPECT_EQ(flyer->velocity.x, 0);
    EXPECT_GT(flyer->position.z, 0);
}

TEST_F(Moves, ABounceTurnsTheVelocityBackOffAWallAndOffAnObject)
{
    // Off the wall at x = 256, 4 units away, flying at it at 6 a tick.
    CMapObject* ball = MonsterWorld::Spawn("Ball", 244, 100, 0);
    ball->velocity = {6 * UNIT, 0, UNIT};
    ball->Tick();
    EXPECT_EQ(ball->velocity.x, -6 * UNIT) << "reflected about the wall's plane";
    EXPECT_EQ(ball->velocity.z, UNIT);
    EXPECT_LE(ball->box.maxX, 256 * UNIT);
    for (int tick = 0; tick < 10; ++tick)
        ball->Tick();
    EXPECT_LT(ball->position.x, 230 * UNIT) << "and away it goes";

    // Off an object: the axis of the normal turns back.
    CMapObject* slab = MonsterWorld::Spawn("Slab", 0, 100, 100);
    CMapObject* other = MonsterWorld::Spawn("Ball", 0, 100, 80);
    other->velocity = {0, 0, 3 * UNIT};
    for (int tick = 0; tick < 3; ++tick)
        other->Tick();
    EXPECT_LT(other->velocity.z, 0);
    EXPECT_EQ(other->struckObject, slab);
}

TEST_F(Moves, TheContactsOfAMoveAreDroppedOnceTheBoxesPart)
{
    CMapObject* mover = MonsterWorld::Spawn("Flyer", 0, 100, 0);
    // Two that nothing stops, overlapping it on either side.
    CMapObject* touched = MonsterWorld::Spawn("Haze", 0, 100, 12);
    mover->contacts = {touched};
    touched->struckBy = {mover};
    CMapObject* striker = MonsterWorld::Spawn("Haze", 0, 100, -12);
    mover->struckBy = {striker};
    striker->contacts = {mover};
    // Still touching: kept.
    mover->velocity = {UNIT, 0, 0};
    mover->Tick();
    EXPECT_EQ(mover->contacts.size(), 1u);
    EXPECT_EQ(mover->struckBy.size(), 1u);
    // Apart: gone on both sides.
    mover->velocity = {20 * UNIT, 0, 0};
    mover->Tick();
    EXPECT_TRUE(mover->contacts.empty());
    EXPECT_TRUE(touched->struckBy.empty());
    EXPECT_TRUE(mover->struckBy.empty());
    EXPECT_TRUE(striker->contacts.empty());
}

// ---------------------------------------------------------------------------
// Helpers without a map.

class MotionHelpers : public testing::Test {
protected:
    void SetUp() override { m_world = std::make_unique<MonsterWorld>(MOTION_TYPES, std::vector<GameFile>{}); }
    void TearDown() override { m_world.reset(); }
    std::unique_ptr<MonsterWorld> m_world;
};

TEST_F(MotionHelpers, ATurnGoesTheShortWayThroughZero)
{
    CMapObject* mover = MonsterWorld::Spawn("Mover", 0, 0, 0);
    mover->angles[0] = 0xF0000000u;
    mover->StartTurn(0, 10);
    mover->SetAngle(0, 0x10000000u);
    EXPECT_EQ(mover->GetInterpolatedAngle(0), 0xF0000000u);
    uint32_t previous = 0xF0000000u;
    for (int tick = 1; tick < 10; ++tick) {
        mover->turnElapsed[0] = tick;
        const uint32_t shown = mover->GetInterpolatedAngle(0);
        // Always within the short arc, and always onward.
        EXPECT_TRUE(shown >= 0xF0000000u || shown <= 0x10000000u) << tick;
        EXPECT_LT(int32_t(previous - shown), 0) << tick;
        previous = shown;
    }
    mover->turnElapsed[0] = 10;
    EXPECT_EQ(mover->GetInterpolatedAngle(0), 0x10000000u);

    // A turn started again halfway goes on from the angle shown.
    mover->angles[0] = 0;
    mover->turnDuration[0] = 0;
    mover->StartTurn(0, 10);
    mover->SetAngle(0, 0x40000000u);
    mover->turnElapsed[0] = 5;
    const uint32_t halfway = mover->GetInterpolatedAngle(0);
    mover->StartTurn(0, 10);
    EXPECT_EQ(mover->turnStart[0], halfway);
    EXPECT_EQ(mover->turnElapsed[0], 0);
    // The tick counts a turn out and ends it.
    for (int tick = 0; tick < 10; ++tick)
        mover->Tick();
    EXPECT_EQ(mover->turnDuration[0], 0);
    EXPECT_EQ(mover->GetInterpolatedAngle(0), 0x40000000u);
}

TEST_F(MotionHelpers, FrictionGravityAndThrust)
{
    CMapObject* mover = MonsterWorld::Spawn("Mover", 0, 0, 0);
    // In the air: x and z lose 4%, a crawl below 1/64 unit stops.
    mover->gravityMode = GRAVITY_NORMAL;
    mover->velocity = {10000, -5000, 1000};
    mover->FinishMove(mover->position, true);
    EXPECT_EQ(mover->velocity.x, 9600);
    EXPECT_EQ(mover->velocity.y, -5000);
    EXPECT_EQ(mover->velocity.z, 0);
    // Flying: all three lose 8%.
    mover->gravityMode = GRAVITY_NONE;
    mover->velocity = {10000, -5000, 1100};
    mover->FinishMove(mover->position, true);
    EXPECT_EQ(mover->velocity.x, 9200);
    EXPECT_EQ(mover->velocity.y, -4600);
    EXPECT_EQ(mover->velocity.z, 0);

    // Gravity: 0.1875 a tick, upward when inverted, nothing without.
    const struct {
        int32_t mode, vy, after;
    } falls[] = {{GRAVITY_NORMAL, 0, -12288},
                 {GRAVITY_NORMAL, -2097152 + 100, -2097152},
                 {GRAVITY_NORMAL, -3000000, -3000000},
                 {GRAVITY_INVERTED, 0, 12288},
                 {GRAVITY_NONE, 0, 0}};
    for (const auto& fall : falls) {
        mover->gravityMode = fall.mode;
        mover->velocity = {0, fall.vy, 0};
        mover->ApplyGravity();
        EXPECT_EQ(mover->velocity.y, fall.after) << fall.mode << " " << fall.vy;
    }

    // Thrust: force over mass along the direction; a monster's never
    // changes its height; no mass, or no thrust, takes none.
    const struct {
        const char* type;
        int32_t vx;
    } thrusts[] = {{"Mover", 65536}, {"Heavy", 16384}, {"Ghost", 0}, {"Anchored", 0}};
    for (const auto& thrust : thrusts) {
        CMapObject* object = MonsterWorld::Spawn(thrust.type, 0, 0, 0);
        object->velocity = {};
        object->ApplyThrust({65536, 65536, 0}, 65536);
        EXPECT_NEAR(object->velocity.x, thrust.vx, 2) << thrust.type;
        EXPECT_EQ(object->velocity.y, 0) << thrust.type;
    }
}

TEST_F(MotionHelpers, ThePointInFrontAndThePlanes)
{
    CMapObject* mover = MonsterWorld::Spawn("Mover", 10, 0, 20);
    const int32_t d = 8 * UNIT + 5 * UNIT + 8 * UNIT;
    const struct {
        uint32_t yaw;
        int32_t dx, dz;
    } cases[] = {{0, 0, d}, {0x40000000u, d, 0}, {0x80000000u, 0, -d}, {0xC0000000u, -d, 0}};
    for (const auto& c : cases) {
        mover->angles[0] = c.yaw;
        const FixedVector point = MAPOBJECT_GetPointInFront(mover, 5 * UNIT);
        EXPECT_EQ(point.x - mover->position.x, c.dx) << std::hex << c.yaw;
        EXPECT_EQ(point.z - mover->position.z, c.dz) << std::hex << c.yaw;
        EXPECT_EQ(point.y, mover->position.y);
    }
    // Half way between +z and +x: on the square's corner.
    mover->angles[0] = 0x20000000u;
    const FixedVector corner = MAPOBJECT_GetPointInFront(mover, 5 * UNIT);
    EXPECT_NEAR(corner.x - mover->position.x, d, 4);
    EXPECT_EQ(corner.z - mover->position.z, d);

    mover->gravityMode = GRAVITY_NORMAL;
    EXPECT_FALSE(mover->IsSlopePlane(Plane{0, 65536, 0, 0})) << "flat";
    EXPECT_TRUE(mover->IsSlopePlane(Plane{0, 46300, 46300, 0}));
    EXPECT_FALSE(mover->IsSlopePlane(Plane{0, 46299, 46500, 0}));
    mover->gravityMode = GRAVITY_INVERTED;
    EXPECT_TRUE(mover->IsSlopePlane(Plane{0, -46300, 46300, 0}));
    EXPECT_FALSE(mover->IsSlopePlane(Plane{0, -65536, 0, 0}));

    // Onto a slope rising along +z: the box corner nearest it lies on it.
    mover->gravityMode = GRAVITY_NORMAL;
    const Plane slope = {0, 46341, -46341, 0};
    FixedVector point = {0, 1000 * UNIT, 40 * UNIT};
    mover->ProjectOntoPlane(point, slope);
    const FixedVector corner2 = {point.x - mover->radius, point.y, point.z + mover->radius};
    EXPECT_EQ(PLANE_Distance(slope, corner2), 0);

    // Out of a plane it sank into: twice the depth; settled onto a floor it
    // floats over only when asked.
    mover->SetPosition(0, -2 * UNIT, 0);
    EXPECT_TRUE(mover->MoveOutOfPlane(Plane{0, 65536, 0, 0}, false));
    EXPECT_EQ(mover->position.y, 2 * UNIT);
    EXPECT_EQ(mover->box.minY, 2 * UNIT);
    EXPECT_FALSE(mover->MoveOutOfPlane(Plane{0, 65536, 0, 0}, false));
    EXPECT_TRUE(mover->MoveOutOfPlane(Plane{0, 65536, 0, 0}, true));
    EXPECT_EQ(mover->position.y, 0);
    EXPECT_FALSE(mover->MoveOutOfPlane(Plane{0, 65536, 0, 0}, true));
}

} // namespace

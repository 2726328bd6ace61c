// AI commands of state, animation, movement and turning.
#include "core/cvars.h"
#include "core/game.h"
#include "game/play/mesh_map_object.h"
#include "game/play/player.h"
#include "game/play/sentry_object.h"
#include "game/play/wave_missile_object.h"
#include "tests/game/script/runtime_world.h"
#include "game/world/map.h"

#include <gtest/gtest.h>

class AIMotionTest : public RuntimeWorld {
protected:
    // Adds the Rigged type, a MeshMapObject with a mesh, so the animation test has a mesh object
    // whose animation names can be checked.
    std::string ExtraTypes() override { return "Rigged : MeshMapObject { mesh = \"rig.x\" }\n"; }
};

TEST_F(AIMotionTest, AnimationsOfMeshObjectsAndTheDeveloperNote)
{
    CMeshMapObject* bat = Rigged();
    // Sets walk as the primary animation; the last argument is a flag word, and flag 2 gives the
    // zero blend duration checked below.
    Command(bat, "setanimation", {std::string("walk"), 1, 2});
    EXPECT_STREQ(bat->primaryAnimation, "walk");
    EXPECT_EQ(bat->blendDuration, 0); // flag 2: no cross-fade
    Command(bat, "setlookdeltaanimation", {std::string("look"), 10, 20, 3});
    EXPECT_STREQ(bat->lookDeltaAnimation, "look");

    // The console line is saved so the test can check that the unknown animation "fly" prints
    // nothing while developer mode is off.
    const std::string before = TEST_ConsoleLine();
    Command(bat, "setsecondaryanimation", {std::string("fly")});
    EXPECT_EQ(TEST_ConsoleLine(), before); // only developers hear of it
    gm_developer.SetValue(true);
    // With gm_developer on, the unknown name prints the note and leaves the primary animation at
    // walk, not cleared.
    Command(bat, "setanimation", {std::string("fly"), 0, 0});
    EXPECT_EQ(TEST_ConsoleLine(), "aiscriptcommand_SetAnimation: Animation \"fly\" not found in object \"Rigged\"!");
    EXPECT_STREQ(bat->primaryAnimation, "walk");
    // transformDirty is set by hand so the test can see forceupdateanimation clear it.
    bat->transformDirty = 1;
    Command(bat, "forceupdateanimation");
    EXPECT_EQ(bat->transformDirty, 0); // the pose shown at once

    // Not a mesh object: nothing to animate, and no note either.
    CMapObject* imp = Spawn("Imp");
    // Neither command may print for a non-mesh object, so the console line must not change.
    const std::string note = TEST_ConsoleLine();
    Command(imp, "setanimation", {std::string("walk"), 1, 2});
    Command(imp, "forceupdateanimation");
    EXPECT_EQ(TEST_ConsoleLine(), note);
}

TEST_F(AIMotionTest, ChasingAccumulatesVelocityWithOneFrictionStep)
{
    // One face with friction 1.0 is allocated so the third case, standing on face 0, has a face to
    // read.
    MapFace* face = MAP_AllocateFaces(1);
    face->friction = 1.0f;
    const struct {
        FixedVector target;
        int32_t standing;
        FixedVector velocity;
        uint32_t yaw;
    } cases[] = {
        {{0, 0, W(100)}, -1, {0, 0, 10485}, 0},
        {{W(100), 0, 0}, -1, {10485, 0, 0}, 0x40000000},
        {{0, 0, W(100)}, 0, {0, 0, 20971}, 0},
    };
    // With the imp airborne (standingFace -1), the chase adds 10485 along the target's direction,
    // and the yaw turns to face the target: 0 for a target on +z, 0x40000000 (a quarter turn) for
    // +x. Standing on face 0, the expected impulse is 20971, about twice the airborne 10485.
    for (const auto& c : cases) {
        CMapObject* imp = Spawn("Imp");
        imp->standingFace = c.standing;
        imp->target = Spawn("Medkit", c.target);
        Command(imp, "chasetarget");
        EXPECT_EQ(imp->angles[0], c.yaw);
        EXPECT_EQ(imp->impulse.x, c.velocity.x);
        EXPECT_EQ(imp->impulse.z, c.velocity.z);
    }
    // With no target the chase changes nothing, so the impulse set just before is still there.
    CMapObject* alone = Spawn("Imp");
    alone->impulse = {1, 2, 3};
    Command(alone, "chasetarget");
    EXPECT_EQ(alone->impulse.z, 3);
}

TEST_F(AIMotionTest, MovingForwardWithAndWithoutGravityOrFriction)
{
    const struct {
        int32_t gravity;
        uint32_t flags;
        uint32_t pitch;
        FixedVector velocity, displacement;
    } cases[] = {
        {1, 0, 0, {0, 0, 10485}, {}},
        {0, 0, 0x40000000, {0, 10485, 0}, {}}, // flying straight up
        {1, 0x4, 0, {}, {0, 0, W(4)}},         // nofriction: the displacement
    };
    // Each case starts from a fresh imp, so no impulse carries over. A pitch of 0x40000000 sends
    // all of the forward impulse into y, and flag 0x4 ("nofriction") puts a W(4) step straight
    // into velocity.z and leaves the impulse alone.
    for (const auto& c : cases) {
        CMapObject* imp = Spawn("Imp");
        imp->gravityMode = c.gravity;
        imp->mapFlags = c.flags;
        imp->angles[1] = c.pitch;
        Command(imp, "moveforward");
        EXPECT_EQ(imp->impulse.y, c.velocity.y);
        EXPECT_EQ(imp->impulse.z, c.velocity.z);
        EXPECT_EQ(imp->velocity.z, c.displacement.z);
    }
}

TEST_F(AIMotionTest, FlyingChaseReplacesTheVelocity)
{
    CMapObject* imp = Spawn("Imp");
    // The impulse is preset to non-zero so the test can show that flyingchasetarget replaces it,
    // not adds to it.
    imp->impulse = {5, 5, 5};
    imp->target = Spawn("Medkit", {0, W(100), W(100)});
    Command(imp, "flyingchasetarget");
    // Speed 4 units times 0.04, truncated: 10485, at 45 degrees up.
    EXPECT_EQ(imp->impulse.x, 0);
    // 10485 times cos 45 degrees is about 7414; the tolerance of 8 allows for rounding in the
    // fixed-point trigonometry.
    EXPECT_NEAR(imp->impulse.y, 7414, 8);
    EXPECT_NEAR(imp->impulse.z, 7414, 8);
    // The flying chase changes the impulse only and leaves the pitch at 0.
    EXPECT_EQ(imp->angles[1], 0u);
}

TEST_F(AIMotionTest, FollowingThePlayersDepth)
{
    CMapObject* imp = Spawn("Imp", {W(1), W(2), W(10)});
    CMapObject* player = Spawn("Player", {0, 0, W(50)});
    player->health = 100; // alive
    imp->target = player;
    // With prediction off, the imp takes the target's z exactly and keeps its own x.
    Command(imp, "followtargetz", {false, 0, 0});
    EXPECT_EQ(imp->position.z, W(50));
    EXPECT_EQ(imp->position.x, W(1));

    // The slot is five ticks ahead in the player's 60-entry position ring. The two history entries
    // 48 slots apart, at z 0 and 48, are what the predicted depth of 55 comes from.
    const uint32_t slot = (GAME_GetTicks() + 5) % 60;
    CPlayer* hero = PLAYER_Get(player);
    hero->positionHistory[slot].z = W(0);
    hero->positionHistory[(slot + 48) % 60].z = W(48);
    imp->position.z = W(10);
    Command(imp, "followtargetz", {true, 1, 0}); // b = 0: the prediction alone
    EXPECT_EQ(imp->position.z, W(55));
    imp->position.z = W(15);
    // The third argument 2 blends halfway: from the imp's 15 toward the predicted 55 gives 35.
    Command(imp, "followtargetz", {true, 1, 2}); // half way to its own depth
    EXPECT_EQ(imp->position.z, W(35));

    // The target is not a player, so followtargetz leaves z at 35.
    imp->target = Spawn("Medkit");
    Command(imp, "followtargetz", {false, 0, 0});
    EXPECT_EQ(imp->position.z, W(35));
}

TEST_F(AIMotionTest, SentryMotion)
{
    CSentryObject* sentry = static_cast<CSentryObject*>(Spawn("Turret", {W(10), W(5), 0}));
    // previousPosition at the origin is the centre the sentry swings about, while its position
    // stays at (10, 5, 0).
    sentry->previousPosition = {0, 0, 0};
    Command(sentry, "setsentrytimeoffset", {15});
    // A frequency of 60 gives period[0] of 1.0. An offset of 15 is then a quarter of the x cycle
    // and an eighth of the 120-tick z cycle, which is where the 45 degrees checked below comes
    // from.
    Command(sentry, "setsentryxfrequency", {60}); // a cycle a second
    Command(sentry, "setsentryxamplitude", {W(8)});
    Command(sentry, "setsentryzfrequency", {120});
    Command(sentry, "setsentryzamplitude", {W(4)});
    Command(sentry, "setsentryzcos", {true});
    EXPECT_EQ(sentry->motion.timeOffset, 15);
    EXPECT_FLOAT_EQ(sentry->motion.period[0], 1.0f);
    EXPECT_EQ(sentry->motion.useCosine[2], 1);
    sentry->motion.facing = 1;
    // The velocity is the step from the current position to the swing point: x is W(8) on the
    // swing less the W(10) the sentry already stands at.
    Command(sentry, "dosentrymovement");
    // A quarter cycle in: x at its full swing; z at cos(45 degrees); y has no
    // period and stays.
    EXPECT_NEAR(sentry->velocity.x, W(8) - W(10), 2);
    EXPECT_EQ(sentry->velocity.y, 0);
    EXPECT_NEAR(sentry->velocity.z, W(4) * 0.7071, 200);
    // A yaw of 0xC0000000 is the reverse of the 0x40000000 that faces +x, so the sentry faces -x,
    // back toward its origin.
    EXPECT_EQ(sentry->angles[0], 0xC0000000u); // toward its origin

    CMapObject* imp = Spawn("Imp");
    Command(imp, "setsentryxamplitude", {5});
    const FixedVector before = imp->velocity;
    // The sentry setters and dosentrymovement do nothing to an object that is not a sentry.
    Command(imp, "dosentrymovement"); // no sentry: nothing moves
    EXPECT_EQ(imp->velocity.x, before.x);
}

TEST_F(AIMotionTest, WaveMissileFliesAlongItsHeading)
{
    CWaveMissileObject* wave = static_cast<CWaveMissileObject*>(Spawn("Wiggler", {0, 0, 0}));
    wave->wave.base = {0, 0, 0};
    wave->wave.amplitude[0] = W(3);
    wave->wave.frequency = 15.0f; // a quarter cycle after one tick
    wave->wave.clock = 1.0f;
    // The missile's base moves W(2) along its heading (z). The wave's amplitude adds the sideways
    // W(3) at the quarter cycle, and both go into velocity.
    Command(wave, "dowavemissilemovement");
    EXPECT_EQ(wave->wave.base.z, W(2));
    EXPECT_EQ(wave->velocity.z, W(2));
    EXPECT_NEAR(wave->velocity.x, W(3), 2);
    // The pitch slot stores pitch less a quarter turn, so a level heading reads 0 - 0x40000000.
    EXPECT_EQ(wave->angles[1], 0u - 0x40000000u);
}

TEST_F(AIMotionTest, PlacingAndStopping)
{
    CMapObject* imp = Spawn("Imp", {W(1), W(1), W(1)});
    imp->previousPosition = {W(10), W(20), W(30)};
    imp->standingFace = 4;
    // The offset is added to previousPosition, not to the current position, so y becomes 20 - 2 =
    // 18. The standing face is cleared because the object has been placed anew.
    Command(imp, "movelinearfromorigin", {1, -2, 3});
    EXPECT_EQ(imp->position.y, W(18));
    EXPECT_EQ(imp->standingFace, -1);

    imp->impulse = {1, 1, 1};
    // The arguments are in whole units, and the impulse is zeroed along with the new velocity.
    Command(imp, "setvelocity", {1, 0, -1});
    EXPECT_EQ(imp->velocity.x, W(1));
    EXPECT_EQ(imp->velocity.z, W(-1));
    EXPECT_EQ(imp->impulse.x, 0);
    EXPECT_FALSE(ResultInt(Command(imp, "isstopped")));
    // The magnitude of (1, 0, -1) units is sqrt(2) units, which is 92681 when a unit is 65536.
    EXPECT_EQ(ResultInt(Command(imp, "getvelocity")), 92681);
    Command(imp, "setzposition", {W(7)});
    EXPECT_EQ(ResultInt(Command(imp, "getzposition")), W(7));
    EXPECT_EQ(ResultInt(Command(imp, "getcurrentframe")), int32_t(GAME_GetTicks()));

    // BuildWall with true also links the imp into quadtree leaves, so stopblocking has something
    // to unlink.
    BuildWall(200, true); // lists the imp in the quadtree
    EXPECT_FALSE(imp->quadtreeLeaves.empty());
    Command(imp, "stopblocking");
    EXPECT_TRUE(imp->mapFlags & 0x10);
    EXPECT_TRUE(imp->quadtreeLeaves.empty());
}

TEST_F(AIMotionTest, DecayingAndUpdatingVelocity)
{
    CMapObject* imp = Spawn("Imp");
    imp->velocity = {W(2), 10000, -W(1)};
    // Each component is scaled by 50 percent. y falls from 10000 to 0 because 5000 is below the
    // cutoff. The result is false while anything is still moving.
    EXPECT_FALSE(ResultInt(Command(imp, "decayvelocity", {50})));
    EXPECT_EQ(imp->velocity.x, W(1));
    EXPECT_EQ(imp->velocity.y, 0); // below an eighth of a unit
    EXPECT_EQ(imp->velocity.z, -W(1) / 2);
    // At 100 percent everything reaches zero, so decayvelocity returns true and isstopped agrees.
    EXPECT_TRUE(ResultInt(Command(imp, "decayvelocity", {100})));
    EXPECT_TRUE(ResultInt(Command(imp, "isstopped")));

    imp->angles[0] = 0x40000000;
    imp->velocity.y = 77;
    // With yaw at a quarter turn, the speed of 3 goes to x, and true leaves the existing y of 77
    // untouched.
    Command(imp, "updatevelocity", {3, true});
    EXPECT_EQ(imp->velocity.x, W(3));
    EXPECT_EQ(imp->velocity.y, 77);
    imp->angles[0] = 0;
    imp->angles[1] = 0; // the pitch slot holds the pitch less a quarter turn: straight up
    // With false and a stored pitch of 0 (straight up), all of the speed goes into y.
    Command(imp, "updatevelocity", {3, false});
    EXPECT_EQ(imp->velocity.y, W(3));
    EXPECT_EQ(imp->velocity.z, 0);
}

TEST_F(AIMotionTest, TurningCommands)
{
    CMapObject* bat = Spawn("Bat");
    // Turn arguments are slot, amount in steps of W(1), and smooth; smooth gives a 60-tick turn
    // duration.
    Command(bat, "turn", {2, 1, true});
    EXPECT_EQ(bat->angles[2], uint32_t(W(1)));
    EXPECT_EQ(bat->turnDuration[2], 60);
    // A non-smooth turn applies at once: slot 1 moves back by W(1), and the duration stays 0.
    Command(bat, "turn", {1, -1, false});
    EXPECT_EQ(bat->angles[1], uint32_t(-W(1)));
    EXPECT_EQ(bat->turnDuration[1], 0);
    // The value 16384 times 65536 is 0x40000000. A smooth setangle takes 15 ticks, against 60 for
    // a smooth turn.
    Command(bat, "setangle", {0, 16384, true});
    EXPECT_EQ(bat->angles[0], 0x40000000u);
    EXPECT_EQ(bat->turnDuration[0], 15);
    // Slots -1 and 3 are outside 0 to 2 and are ignored, so angles[0] keeps its quarter turn.
    for (int32_t slot : {-1, 3}) {
        Command(bat, "turn", {slot, 5, true});
        Command(bat, "setangle", {slot, 5, true});
    }
    EXPECT_EQ(bat->angles[0], 0x40000000u);

    CWaveMissileObject* wave = static_cast<CWaveMissileObject*>(Spawn("Wiggler"));
    // On a wave missile, setangle writes the wave heading instead of the angles.
    Command(wave, "setangle", {1, 100, false});
    EXPECT_EQ(wave->wave.heading[1], uint32_t(W(100)));

    CMapObject* imp = Spawn("Imp"); // not a mesh object: no turn is started
    imp->target = Spawn("Medkit", {W(100), 0, 0});
    // The imp is set to the target's yaw at once; only the mesh-object bat gets a 15-tick turn
    // below.
    Command(imp, "facetarget", {true, -1});
    EXPECT_EQ(imp->angles[0], 0x40000000u);
    EXPECT_EQ(imp->turnDuration[0], 0);
    bat->target = imp->target;
    Command(bat, "facetarget", {true, -1});
    EXPECT_EQ(bat->turnDuration[0], 15);
}

TEST_F(AIMotionTest, TurningTowardTheTargetStepByStep)
{
    CMapObject* imp = Spawn("Imp");
    imp->target = Spawn("Medkit", {W(100), 0, 0}); // a quarter turn away
    // The step of 4096 moves the yaw by 0x10000000 toward the target at 0x40000000.
    Command(imp, "turntowardstarget", {4096, false});
    EXPECT_EQ(imp->angles[0], uint32_t(W(4096)));
    // One step from 0x3FFF0000 would pass the target, so the yaw is clamped to exactly 0x40000000.
    imp->angles[0] = 0x3FFF0000;
    Command(imp, "turntowardstarget", {4096, false});
    EXPECT_EQ(imp->angles[0], 0x40000000u);
    imp->angles[0] = 0x80000000; // the shorter way back
    // From 0x80000000 the target is closer going down, so the step is subtracted and gives
    // 0x70000000.
    Command(imp, "turntowardstarget", {4096, false});
    EXPECT_EQ(imp->angles[0], 0x80000000u - uint32_t(W(4096)));

    imp->target = Spawn("Medkit", {0, W(100) - W(8), W(100)}); // its centre 45 degrees up
    // A step of 100000 is more than enough, so the pitch reaches about 45 degrees (0x20000000) in
    // one call.
    Command(imp, "pitchtowardstarget", {100000});
    EXPECT_NEAR(double(imp->angles[1]), double(0x20000000), 70000.0);

    CWaveMissileObject* wave = static_cast<CWaveMissileObject*>(Spawn("Wiggler"));
    wave->target = imp->target;
    wave->wave.base = {0, 0, 0};
    // On a wave missile the pitch step goes to the wave heading, and the pitch angle stays 0.
    Command(wave, "pitchtowardstarget", {1});
    EXPECT_EQ(wave->wave.heading[1], uint32_t(W(1)));
    EXPECT_EQ(wave->angles[1], 0u);
}

TEST_F(AIMotionTest, FacingTheTargetInEightWays)
{
    const struct {
        FixedVector target;
        uint32_t yaw, pitch;
    } cases[] = {
        {{0, 0, W(100)}, 0, 0},                          // level: pitch 0
        {{W(100), 0, W(90)}, 0x20000000, 0},
        {{-W(100), 0, -W(100)}, 0x9FFFFFFF, 0},          // 0xA0000000 as it is snapped
        {{-W(100), 0, W(100)}, 0xDFFFFFFF, 0},
        {{0, W(100), W(1)}, 0, 0x40000000},              // straight up
        {{0, W(50), W(100)}, 0, 0x20000000},
        {{0, -W(50), W(100)}, 0, 0xE0000000},
        {{0, -W(100), W(1)}, 0, 0xC0000000},
    };
    // Yaw and pitch are snapped to eighths of a turn. For example, y 50 at z 100 is about 27
    // degrees up and snaps to 0x20000000, and x 100 with z 90 snaps to 0x20000000.
    for (const auto& c : cases) {
        CMapObject* bat = Spawn("Bat");
        bat->target = Spawn("Medkit", c.target);
        Command(bat, "facetarget8way", {true, true});
        EXPECT_EQ(bat->angles[0], c.yaw) << c.target.x << " " << c.target.z;
        EXPECT_EQ(bat->angles[1], c.pitch) << c.target.y;
        // The smooth flag gives the pitch a 15-tick turn in every case.
        EXPECT_EQ(bat->turnDuration[1], 15);
    }
}

TEST_F(AIMotionTest, PatrolPoints)
{
    CMapObject* imp = Spawn("Imp");
    // With an empty list there is no next point, setnextpatrolpoint leaves the index at -1, and
    // moving does nothing.
    EXPECT_FALSE(ResultInt(Command(imp, "getnextpatrolpoint")));
    Command(imp, "setnextpatrolpoint");
    EXPECT_EQ(imp->patrolIndex, -1);
    Command(imp, "movetopatrolpoint");
    EXPECT_EQ(imp->impulse.z, 0);

    CMapObject* a = Spawn("Medkit", {0, 0, W(100)});
    // The null second entry marks a point that neither getnextpatrolpoint nor movetopatrolpoint
    // can use.
    imp->patrolPoints = {a, nullptr};
    EXPECT_TRUE(ResultInt(Command(imp, "getnextpatrolpoint")));
    Command(imp, "setnextpatrolpoint");
    EXPECT_EQ(imp->patrolIndex, 0);
    Command(imp, "movetopatrolpoint");
    // Moving toward point a on +z adds the same 10485 impulse as a chase.
    EXPECT_EQ(imp->impulse.z, 10485);
    EXPECT_FALSE(ResultInt(Command(imp, "getnextpatrolpoint"))); // the next entry is null
    Command(imp, "setnextpatrolpoint");
    Command(imp, "movetopatrolpoint"); // a null entry: nothing
    // An index past the end of the list is ignored, just like a null entry, so the impulse is
    // still 10485.
    imp->patrolIndex = 7;              // off the list: nothing
    Command(imp, "movetopatrolpoint");
    EXPECT_EQ(imp->impulse.z, 10485);

    // With flag 0x4 the move goes to velocity.z, where W(4) is expected on top of 10485.
    imp->mapFlags = 0x4;
    imp->patrolIndex = 0;
    Command(imp, "movetopatrolpoint");
    EXPECT_EQ(imp->velocity.z, 10485 + W(4));

    Command(imp, "clearpatrolpoints");
    EXPECT_TRUE(imp->patrolPoints.empty());
    EXPECT_EQ(imp->patrolIndex, -1);
}

TEST_F(AIMotionTest, CannotMoveForwardTestsTheBoxAhead)
{
    // The box one unit ahead: x -8 to 8, y 10 to 26, z -7 to 9; with a
    // negative height, y 6 to 10. A face blocks it when the box reaches
    // across its plane; one on the box's edge does not.
    CMapObject* imp = Spawn("Imp", {0, W(10), 0});
    // Each call to BuildMap replaces the map, so every case tests one surface alone.
    const auto ceiling = [](int32_t y) {
        BuildMap({{-256, y, -256}, {256, y, -256}, {256, y, 256}, {-256, y, 256}}, {{0, 1, 2, 3}});
    };
    const struct {
        int32_t height;
        bool wall;  // a wall across z, else a ceiling across y
        int32_t at; // its z or y
        bool blocked;
    } cases[] = {{16, true, 8, true},   {16, true, 9, false},    {16, true, -7, false},   {16, true, -6, true},
                 {16, false, 25, true}, {16, false, 26, false},  {16, false, 10, false},  {-4, false, 7, true},
                 {-4, false, 6, false}, {-4, false, 10, false}};
    // Each case sets the height before building the surface. For example, height 16 with a wall at
    // 8 lies inside z -7 to 9 and blocks, while 9 is the edge and does not. Height -4 moves the
    // box to y 6 to 10, so a ceiling at 7 blocks and ones at 6 and 10 do not.
    for (const auto& c : cases) {
        imp->height = W(c.height);
        if (c.wall)
            BuildWall(c.at);
        else
            ceiling(c.at);
        EXPECT_EQ(ResultInt(Command(imp, "cannotmoveforward")) != 0, c.blocked)
            << c.height << (c.wall ? " wall " : " ceiling ") << c.at;
    }
    // cannotmoveforward is only a query: neither the position nor the velocity changes.
    EXPECT_EQ(imp->position.y, W(10)); // asking moves nothing
    EXPECT_EQ(imp->velocity.z, 0);
}

// AI commands of perception, targets, properties, flags, events and life.
#include "core/game.h"
#include "core/text.h"
#include "game/play/wave_missile_object.h"
#include "core/skill.h"
#include "game/frontend/screens/intermission.h"
#include "game/script/ai_script.h"
#include "tests/game/script/runtime_world.h"
#include "game/world/map.h"

#include <gtest/gtest.h>

class AIPerceptionTest : public RuntimeWorld {};

TEST_F(AIPerceptionTest, LookingForThePlayer)
{
    CMapObject* imp = Spawn("Imp");
    // The target is preset so the test can show when lookforplayer keeps it and when it clears it.
    CMapObject* old = Spawn("Medkit");
    imp->target = old;
    EXPECT_FALSE(ResultInt(Command(imp, "lookforplayer"))); // no player

    CMapObject* player = Spawn("Player", {0, 0, -W(50)});

    player->health = 100; // alive
    // The player is at -z, behind the imp's zero yaw, so it is not seen and the old target stays.
    EXPECT_FALSE(ResultInt(Command(imp, "lookforplayer"))); // behind: the target stays
    EXPECT_EQ(imp->target, old);
    player->position.z = W(50);
    BuildWall(25);
    // A failed sight line in front clears the target, unlike the case behind.
    EXPECT_FALSE(ResultInt(Command(imp, "lookforplayer"))); // in front but behind the wall
    EXPECT_EQ(imp->target, nullptr);
    // BuildWall replaces the map, so the wall at 25 is gone and the one at 75 lies beyond the
    // player.
    BuildWall(75);
    EXPECT_TRUE(ResultInt(Command(imp, "lookforplayer")));
    EXPECT_EQ(imp->target, player);
    // With map flag 0x2000000 set, or with health 0, the player is not found.
    player->mapFlags = 0x2000000;
    EXPECT_FALSE(ResultInt(Command(imp, "lookforplayer")));
    player->mapFlags = 0;
    player->health = 0;
    EXPECT_FALSE(ResultInt(Command(imp, "lookforplayer")));
}

TEST_F(AIPerceptionTest, SeeingAndFacing)
{
    CMapObject* imp = Spawn("Imp");
    CMapObject* other = Spawn("Player", {0, 0, W(50)});
    other->health = 100; // alive
    // With no target, both queries are false.
    for (const char* query : {"targetcanseeme", "targetinfront"})
        EXPECT_FALSE(ResultInt(Command(imp, query))) << query;
    imp->target = other;
    EXPECT_TRUE(ResultInt(Command(imp, "targetinfront")));
    // The target's yaw of 0 points it along +z, away from the imp behind it.
    EXPECT_FALSE(ResultInt(Command(imp, "targetcanseeme"))); // it faces away from the imp
    EXPECT_FALSE(ResultInt(Command(imp, "infrontofplayer")));
    // Turning the target half a turn makes it face the imp, which both queries need.
    other->angles[0] = 0x80000000;
    EXPECT_TRUE(ResultInt(Command(imp, "targetcanseeme")));
    EXPECT_TRUE(ResultInt(Command(imp, "infrontofplayer")));
    // A wall between them, seen from both sides (faces 0 and 2), and an
    // opaque floor under both (face 1).
    BuildMap({{256, -256, 25}, {-256, -256, 25}, {-256, 256, 25}, {256, 256, 25}, {-256, 0, -256}, {-256, 0, 256},
              {256, 0, 256}, {256, 0, -256}},
             {{0, 1, 2, 3}, {4, 5, 6, 7}, {3, 2, 1, 0}});
    // Behind the wall, targetcanseeme fails, and canseetarget's flag decides: true gives false,
    // false gives true.
    EXPECT_FALSE(ResultInt(Command(imp, "targetcanseeme")));
    EXPECT_FALSE(ResultInt(Command(imp, "canseetarget", {true})));
    EXPECT_TRUE(ResultInt(Command(imp, "canseetarget", {false})));
    EXPECT_FALSE(ResultInt(Command(imp, "touchestransparentsurface")));
    // Lowering the floor's alpha to 128 is what makes touchestransparentsurface true.
    MAP_GetFace(1)->alpha = 128;
    EXPECT_TRUE(ResultInt(Command(imp, "touchestransparentsurface")));
}

TEST_F(AIPerceptionTest, RangesAndExtents)
{
    CMapObject* imp = Spawn("Imp");
    // With no target, the range is 0.
    EXPECT_FLOAT_EQ(ResultFloat(Command(imp, "calcrangetotarget")), 0.0f);
    CMapObject* target = Spawn("Brute", {W(30), W(99), W(40)});
    imp->target = target;
    // The horizontal distance from the imp is 50 (30 by 40), and the range reported is 34.
    EXPECT_FLOAT_EQ(ResultFloat(Command(imp, "calcrangetotarget")), 34.0f);

    imp->attackRange = W(10);
    target->box = {W(11), 0, 0, W(20), W(10), W(1)};
    // The target box starts at x W(11), one unit beyond the attack range of W(10); at W(10) the
    // edges touch and are counted as in range.
    EXPECT_FALSE(ResultInt(Command(imp, "targetwithinattackrange")));
    target->box.minX = W(10); // touching counts
    EXPECT_TRUE(ResultInt(Command(imp, "targetwithinattackrange")));

    target->position = {W(16), 0, 0};
    // At x 16 the two footprints meet edge to edge, which counts; at 17 there is a gap.
    EXPECT_TRUE(ResultInt(Command(imp, "intargetxzspace"))); // edges touch
    target->position.x = W(17);
    EXPECT_FALSE(ResultInt(Command(imp, "intargetxzspace")));
    CWaveMissileObject* wave = static_cast<CWaveMissileObject*>(Spawn("Wiggler", {W(100), 0, 0}));
    // The missile stands at x 100 but its wave base is at 10, and the query reads the base.
    wave->wave.base = {W(10), 0, 0};
    wave->target = target;
    EXPECT_TRUE(ResultInt(Command(wave, "intargetxzspace")));
}

TEST_F(AIPerceptionTest, ChoosingTargets)
{
    CMapObject* imp = Spawn("Imp");
    CMapObject* shooter = Spawn("Brute");
    CMapObject* shot = Spawn("impfireball");
    shot->parent = shooter;
    imp->activator = shot;
    EXPECT_FALSE(ResultInt(Command(imp, "hastarget")));
    // Mode 0 takes the activator, and since the activator is a shot, its parent (the shooter)
    // becomes the target.
    EXPECT_TRUE(ResultInt(Command(imp, "settarget", {0, 0, true})));
    EXPECT_EQ(imp->target, shooter);
    EXPECT_TRUE(ResultInt(Command(imp, "hastarget")));

    CMapObject* tagged = Spawn("Brute");
    tagged->tag = 7;
    // Mode 2 picks the object with tag 7; once that object's health is 0, the third argument true
    // makes the pick fail.
    EXPECT_TRUE(ResultInt(Command(imp, "settarget", {2, 7, false})));
    EXPECT_EQ(imp->target, tagged);
    tagged->health = 0;
    EXPECT_FALSE(ResultInt(Command(imp, "settarget", {2, 7, true})));
    // Mode 1 needs a live player without map flag 0x2000000.
    EXPECT_FALSE(ResultInt(Command(imp, "settarget", {1, 0, false}))); // no player
    CMapObject* player = Spawn("Player");
    player->health = 100; // alive
    EXPECT_TRUE(ResultInt(Command(imp, "settarget", {1, 0, false})));
    player->mapFlags = 0x2000000;
    EXPECT_FALSE(ResultInt(Command(imp, "settarget", {1, 0, false})));
    imp->tag = 9;
    // The imp carries tag 9 itself and is not chosen as its own target; mode 3 finds nothing. None
    // of these failures clears the target.
    EXPECT_FALSE(ResultInt(Command(imp, "settarget", {2, 9, false}))); // itself
    EXPECT_FALSE(ResultInt(Command(imp, "settarget", {3, 0, false})));
    EXPECT_EQ(imp->target, player);
}

TEST_F(AIPerceptionTest, HitFaceAngles)
{
    const struct {
        FixedVector normal;
        int32_t face, expected;
    } cases[] = {
        {{0, 0, 0x10000}, 1, 0},      {{0, 0, -0x10000}, 1, 32768}, {{0x10000, 0, 0}, 1, 16384},
        {{-0x10000, 0, 0}, 1, 49152}, {{0x10000, 0, 0}, -1, -1},    {{46341, 0, 46341}, 1, 8191},
    };
    // The hit normal's direction becomes an angle of 65536 per turn: +z gives 0 and +x gives
    // 16384. A face of -1 gives -1. The 45-degree normal built from 46341 gives 8191, not 8192.
    for (const auto& c : cases) {
        CMapObject* imp = Spawn("Imp");
        imp->lastStruckNormal = c.normal;
        imp->lastStruckFace = c.face;
        EXPECT_EQ(ResultInt(Command(imp, "gethitfaceangle")), c.expected);
    }
}

TEST_F(AIPerceptionTest, RandomNumbersSkillsArgumentsAndProperties)
{
    CMapObject* imp = Spawn("Imp");
    // Equal bounds return that value. Results are capped at 32767, so a range starting at 40000
    // gives 32767.
    EXPECT_EQ(ResultInt(Command(imp, "rand", {5, 5})), 5);
    EXPECT_EQ(ResultInt(Command(imp, "rand", {40000, 50000})), 32767);
    for (int i = 0; i < 50; ++i) {
        const int32_t r = ResultInt(Command(imp, "rand", {0, 40000}));
        EXPECT_TRUE(r >= 0 && r <= 32767);
        const int32_t small = ResultInt(Command(imp, "rand", {3, 4}));
        EXPECT_TRUE(small == 3 || small == 4);
    }
    EXPECT_EQ(Error([&] { Command(imp, "rand", {-1, 4}); }), "aiscriptcommand_Rand: Cannot generate negative random numbers!");
    EXPECT_EQ(Error([&] { Command(imp, "rand", {5, 4}); }),
              "aiscriptcommand_Rand: Minimum value cannot be greater than the maximum value!");
    EXPECT_EQ(ResultInt(Command(imp, "getdifficulty")), int32_t(SKILL_GetDifficulty(GAME_GetSkill())));
    EXPECT_EQ(ResultInt(Command(imp, "getskillsettingflags")), int32_t(SKILL_GetFlags(GAME_GetSkill())));

    // Each argument is parsed from its property string; an unset index and -1 both give 0.
    TEXT_Copy(imp->thingProperties[4], "42");
    EXPECT_EQ(ResultInt(Command(imp, "getargument", {4})), 42);
    EXPECT_EQ(ResultInt(Command(imp, "getargument", {5})), 0);
    EXPECT_EQ(ResultInt(Command(imp, "getargument", {-1})), 0);
    Command(imp, "setintproperty", {std::string("stunchance"), 12});
    EXPECT_EQ(ResultInt(Command(imp, "getintproperty", {std::string("stunchance")})), 12);
    // String properties are read from a labelled object, here its label.
    const std::unique_ptr<CLabelledObject> labelled = Labelled("Imp");
    labelled->label = "north";
    EXPECT_EQ(ResultString(Command(labelled.get(), "getstringproperty", {std::string("label")})), "north");
}

TEST_F(AIPerceptionTest, SendingEventsToEachKindOfReceiver)
{
    const ScriptRecord& script = Compile(R"(
        int got;
        event_instant("now") { got += 1; }
        event("later") { got += 100; }
        state spawn { mainloop { delay(1); } }
    )");
    // Five receivers are bound to the same script and their counter is zeroed. Only receivers 1 to
    // 4 are given a role on the imp, with receiver 0 left as a bystander.
    CMapObject* imp = Spawn("Imp");
    CMapObject* receivers[5];
    for (CMapObject*& receiver : receivers) {
        receiver = Spawn("Brute");
        Bind(receiver, script);
        receiver->scriptState.variables[0].payload[0] = 0;
        memset(receiver->scriptState.variables[0].payload, 0, 4);
    }
    Bind(imp, script);
    memset(imp->scriptState.variables[0].payload, 0, 4);
    imp->activator = receivers[1];
    imp->children = {receivers[2], Create("Beam")};
    imp->target = receivers[3];
    imp->struckObject = receivers[4];
    // Kinds 1 to 5 reach the imp's activator, child, target and struck object. Each instant event
    // adds 1 at once and makes the imp the receiver's activator.
    for (int32_t kind : {1, 2, 3, 4, 5})
        Command(imp, "sendevent", {kind, std::string("now")});
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(ResultInt(receivers[i]->scriptState.variables[0]), 1) << i;
        EXPECT_EQ(receivers[i]->activator, imp);
    }
    // Kind 0 sends the event to the imp itself, and afterwards its activator reads null.
    Command(imp, "sendevent", {0, std::string("now")});
    EXPECT_EQ(ResultInt(imp->scriptState.variables[0]), 1);
    EXPECT_EQ(imp->activator, nullptr);
    // A queued event waits for the receiver's own tick, so the counter changes from 1 to 101 only
    // after AISCRIPT_TickScript.
    Command(imp, "sendevent", {3, std::string("later")}); // runs at the receiver's next tick
    EXPECT_EQ(ResultInt(receivers[3]->scriptState.variables[0]), 1);
    AISCRIPT_TickScript(receivers[3]->script, receivers[3]->scriptState, receivers[3]);
    EXPECT_EQ(ResultInt(receivers[3]->scriptState.variables[0]), 101);
}

TEST_F(AIPerceptionTest, Flags)
{
    const struct {
        int32_t index;
        uint32_t first, second;
    } flags[] = {{0, 0x1, 0},          {1, 0x2, 0},         {2, 0x4, 0},          {3, 0x8, 0},
                 {4, 0x10, 0},         {5, 0x20, 0},        {6, 0x40, 0},         {7, 0, 0x1},
                 {8, 0x4000, 0},       {9, 0x800, 0},       {10, 0x800000, 0},    {11, 0, 0x10},
                 {12, 0x2000, 0},      {13, 0x8000000, 0},  {14, 0x10000000, 0},  {15, 0x200000, 0},
                 {16, 0x1000000, 0},   {17, 0x20000000, 0}};
    // Each index sets one bit, in mapFlags or in flags2; clearing it leaves both words at zero.
    for (const auto& f : flags) {
        CMapObject* imp = Spawn("Imp");
        Command(imp, "addflag", {f.index});
        EXPECT_EQ(imp->mapFlags, f.first) << f.index;
        EXPECT_EQ(imp->flags2, f.second) << f.index;
        EXPECT_TRUE(ResultInt(Command(imp, "getflag", {f.index}))) << f.index;
        Command(imp, "clearflag", {f.index});
        EXPECT_EQ(imp->mapFlags | imp->flags2, 0u);
        EXPECT_FALSE(ResultInt(Command(imp, "getflag", {f.index})));
    }
    CMapObject* imp = Spawn("Imp");
    imp->mapFlags = 0xFFFFFFFF;
    // No such flag: getflag leaves its result as the last command left it.
    for (int32_t index : {18, -1, 1000}) {
        Command(imp, "clearflag", {index});
        for (const bool last : {true, false}) {
            imp->mapFlags = last ? 0xFFFFFFFF : 0;
            ASSERT_EQ(ResultInt(Command(imp, "getflag", {0})), int32_t(last));
            imp->mapFlags = 0xFFFFFFFF;
            EXPECT_EQ(ResultInt(Command(imp, "getflag", {index})), int32_t(last)) << index;
        }
    }
    EXPECT_EQ(imp->mapFlags, 0xFFFFFFFF);

    // The extra work: gravity with the ground found again, and the quadtree.
    CMapObject* flyer = Spawn("Imp", {0, -W(1), 0});
    // The floor is needed both for the ground search after gravity returns and for the quadtree
    // listing.
    BuildWall(200, true); // a floor under the flyer, which lists it in the quadtree
    EXPECT_FALSE(flyer->quadtreeLeaves.empty());
    // Flag 0 turns gravity off and drops the standing face. Clearing it restores gravity and finds
    // face 1 below again.
    Command(flyer, "addflag", {0});
    EXPECT_EQ(flyer->gravityMode, 0);
    EXPECT_EQ(flyer->standingFace, -1);
    Command(flyer, "clearflag", {0});
    EXPECT_EQ(flyer->gravityMode, 1);
    EXPECT_EQ(flyer->standingFace, 1);
    // An object others pass through leaves the quadtree, unless it is a
    // pick-up (flag 3) or flag 10 keeps it there.
    Command(flyer, "addflag", {4});
    EXPECT_TRUE(flyer->quadtreeLeaves.empty());
    Command(flyer, "addflag", {3});
    EXPECT_FALSE(flyer->quadtreeLeaves.empty());
    Command(flyer, "clearflag", {3});
    EXPECT_TRUE(flyer->quadtreeLeaves.empty());
    Command(flyer, "addflag", {10});
    EXPECT_FALSE(flyer->quadtreeLeaves.empty());
}

class AIPerceptionEvents : public RuntimeGameEventWorld {
protected:
    // Opener is a face action, and Boss is a monster and boss with 100 health, so its death can
    // start Opener actions.
    std::string ExtraTypes() override
    {
        return "Opener : FaceActionObject { + notagarg }\nBoss : MapObject { health = 100 + ismonster + isboss }\n";
    }
    // The face actions the monster's deaths started.
    static int32_t Actions()
    {
        // Each Opener object that exists is counted, whether a death or activatedeathaction made
        // it.
        int32_t count = 0;
        CObjectIterator actions("Opener");
        while (actions.Next())
            ++count;
        return count;
    }
};

TEST_F(AIPerceptionEvents, DeathDestructionAndRestoring)
{
    CMapObject* monster = Spawn("Boss");
    EXPECT_EQ(monster->mapFlags & (0x80 | 0x10000), 0x80u | 0x10000u); // a monster and a boss
    // thingByte and thingName are what die uses to start one Opener action.
    monster->thingByte = 1;
    TEXT_Copy(monster->thingName, "Opener");
    const int32_t objects = OBJECT_GetNumObjects();
    Command(monster, "die");
    EXPECT_EQ(monster->health, 0);
    EXPECT_EQ(Actions(), 1);
    EXPECT_EQ(GameEventsHeard(), std::vector<std::string>{"boss killed"});
    EXPECT_EQ(INTERMISSION_GetKills(), 1);
    EXPECT_EQ(OBJECT_GetNumObjects(), objects + 1); // the action alone
    // A second die on a dead monster adds no event and no kill.
    Command(monster, "die");
    EXPECT_EQ(GameEventsHeard().size(), 1u);
    EXPECT_EQ(INTERMISSION_GetKills(), 1);
    Command(monster, "activatedeathaction");
    EXPECT_EQ(Actions(), 2);

    monster->position = {W(5), 0, W(5)};
    // restoreself puts the monster back at its placed spot with full health and takes back its
    // kill. The object count is +2 because of the two Openers.
    Command(monster, "restoreself", {true});
    EXPECT_EQ(monster->health, 100); // set up again where it was placed
    EXPECT_EQ(monster->position.x, 0);
    EXPECT_EQ(INTERMISSION_GetKills(), 0);
    EXPECT_EQ(OBJECT_GetNumObjects(), objects + 2);
    monster->health = 0; // dead again
    INTERMISSION_AddKill(); // so that a kill taken back shows
    // Removing a dead monster takes its kill back. The extra kill added first is what makes that
    // decrement visible.
    Command(monster, "destroyself");
    EXPECT_TRUE(monster->flags & OBJECT_FLAG_REMOVED);
    EXPECT_EQ(INTERMISSION_GetKills(), 0);
    INTERMISSION_AddKill();
    // An object already flagged for removal is not processed again, so the kill count stays 0.
    Command(monster, "destroyself"); // already queued: not removed twice
    EXPECT_EQ(INTERMISSION_GetKills(), 0);

    CMapObject* parent = Spawn("Imp");
    CMapObject* child = Spawn("Medkit");
    parent->children = {child};
    Command(parent, "destroychildren");
    EXPECT_TRUE(child->flags & OBJECT_FLAG_REMOVED);
    INTERMISSION_AddTreasure();
    Command(parent, "decrementpickeduptreasure");
    EXPECT_EQ(INTERMISSION_GetTreasure(), 0);

    // These flag values are what make waslevelspawned and isdormant true and shouldplayidlesounds
    // false.
    parent->mapFlags = 0x20000;
    parent->thingFlags = 0x80 | 0x100;
    EXPECT_TRUE(ResultInt(Command(parent, "waslevelspawned")));
    EXPECT_TRUE(ResultInt(Command(parent, "isdormant")));
    EXPECT_FALSE(ResultInt(Command(parent, "shouldplayidlesounds")));
}

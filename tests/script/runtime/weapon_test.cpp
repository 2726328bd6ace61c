// The weapon script runtime and its commands: the sample pistol through its
// states on a test weapon, weapon events, the operators each state-script
// language converts, and the rules of ammunition, alerts, spawn points and
// counts.
#include "core/byte_order.h"
#include "core/cvars.h"
#include "core/text.h"
#include "script/compiler/game_script_commands.h"
#include "script/compiler/script_bytecode.h"
#include "script/compiler/script_sets.h"
#include "script/compiler/weapon_script_commands.h"
#include "script/runtime/ai_script.h"
#include "script/runtime/face_action_script.h"
#include "script/runtime/game_script.h"
#include "script/runtime/script_dispatch.h"
#include "script/runtime/weapon_commands.h"
#include "script/runtime/weapon_script.h"
#include "tests/script/runtime/script_world.h"

#include <gtest/gtest.h>

#include <cstring>

// Each test starts with the sample weapon, face-action and game scripts compiled, the
// infinite-ammunition cheat off, and a spawned "Player" as hero, which is also the static player
// the object table answers for.
class Weapons : public ScriptWorld {
protected:
    std::string ExtraTypes() override
    {
        // TestShotgun is a mesh weapon and TestPistol is not, which is what splits the bone and
        // animation commands below; the spawn-point test expects the slug's height of 6 to put its
        // spawn point 3 units under the eye.
        return "TestPistol : WeaponObject { }\nTestShotgun : MeshWeaponObject { }\n"
               "muzzlesmoke : ParticleObject { }\nslug : MapObject { height = 6 }\n"
               "BulletImpact : MapObject { }\nPistolTracer : LaserObject { }\n";
    }
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // Needed before any Weapon() call: it is what lets WEAPONSCRIPT_FindScript find
        // "pistol.txt" and "shotgun.txt", and it starts the game script the victory test sends
        // events to.
        BuildScriptSets();
        // The cheat is a cvar that outlives a test, so it is cleared here and again in TearDown;
        // otherwise the ammunition test, which turns it on, would hand unlimited ammunition to
        // whichever test runs next.
        cht_infiniteammo.SetValue(false);
        hero = Spawn("Player");
        player = hero;
        hero->health = 100;
    }
    void TearDown() override
    {
        cht_infiniteammo.SetValue(false);
        ScriptWorld::TearDown();
    }
    // The weapon's commands reach the player only through owner, so owner is set before the script
    // is bound to its "start" state.
    WorldObject* Weapon(const char* type = "TestPistol", const char* script = "pistol.txt")
    {
        WorldObject* weapon = Spawn(type);
        weapon->owner = hero;
        weapon->script = WEAPONSCRIPT_FindScript(script);
        EXPECT_NE(weapon->script, nullptr);
        // The two texts are the subsystem named in errors and the format used when the script has
        // no "start" state.
        SCRIPTSTATE_Bind(weapon->state, *weapon->script, "start", "Weapons", "%s: No spawn state found in \"%s\"!");
        return weapon;
    }
    // Every tick must leave the weapon's stack empty; a failed ASSERT here returns only from this
    // helper, so the calling test goes on ticking.
    static void Tick(WorldObject* weapon, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            WEAPONSCRIPT_TickScript(weapon->script, weapon->state, weapon);
            ASSERT_TRUE(weapon->state.stack.Empty());
        }
    }
    static bool In(const WorldObject* weapon, const char* state)
    {
        return weapon->state.currentState == uint32_t(SCRIPTSTATE_FindState(*weapon->script, state));
    }
    // Runs a weapon command; the value it pushed (type 0 for none).
    ScriptValue Run(WorldObject* weapon, const char* name, const std::vector<CommandArgument>& arguments = {})
    {
        ScriptValueList& stack = weapon->state.stack;
        for (const CommandArgument& argument : arguments) {
            ScriptValue& value = stack.Append();
            memset(&value, 0, sizeof(value));
            if (const int32_t* i = std::get_if<int32_t>(&argument)) {
                value.type = SCRIPT_TYPE_INT;
                memcpy(value.payload, i, 4);
            } else if (const bool* b = std::get_if<bool>(&argument)) {
                value.type = SCRIPT_TYPE_BOOL;
                value.payload[0] = *b;
            } else {
                SCRIPTVALUE_SetString(value, std::get<std::string>(argument).c_str());
            }
        }
        // An unknown name gives a negative index; the name is streamed into the failure message.
        const int32_t index = WEAPONSCRIPTCOMMAND_GetCommandIndex(name);
        EXPECT_GE(index, 0) << name;
        WEAPONSCRIPTCOMMAND_RunCommand(index, weapon, *weapon->script, weapon->state);
        ScriptValue result = {};
        // Only the top value is taken as the result. A command that throws leaves its arguments
        // behind, which is why the tests clear the stack after each Error or Fatal call.
        if (!stack.Empty()) {
            result = stack.Top();
            stack.Pop();
        }
        return result;
    }

    WorldObject* hero = nullptr;
};

TEST_F(Weapons, ThePistolRaisesFiresAndReloads)
{
    WorldObject* pistol = Weapon();
    pistol->hasAmmo = true;
    // The fourth, fifth and sixth fields are the reserve (24), the clip (2) and the clip size
    // (12), as the reload below shows.
    pistol->ammo = {true, true, true, 24, 2, 12, 1};
    // Raising takes many ticks: after one, the pistol is still in "start" with the switching flag
    // off; after 21 in all, it is ready and the flag is back on.
    Tick(pistol);
    EXPECT_TRUE(In(pistol, "start"));
    EXPECT_FALSE(hero->switching);
    Tick(pistol, 20);
    EXPECT_TRUE(In(pistol, "ready"));
    EXPECT_TRUE(hero->switching);

    // Firing: a round spent, a shot, a muzzle flash with its light.
    hero->buttons = 1;
    // Holding the fire button for two ticks enters "fire" and spends one round, leaving one in the
    // clip.
    Tick(pistol, 2);
    EXPECT_TRUE(In(pistol, "fire"));
    EXPECT_EQ(pistol->ammo.clip, 1);
    EXPECT_TRUE(Called("HitscanAttack 10 1.40625 0.703125 268435456 0"));
    EXPECT_TRUE(Called("SpawnWeaponParticles muzzlesmoke 6 flag 0 0 muzzle"));
    EXPECT_TRUE(Called("SetRumble 20000 6 20000 6"));
    // The clip fell to the low-ammunition level.
    EXPECT_EQ(HudText(4), "(none)");
    // The muzzle flash leaves a light object on the weapon, aimed at the hero.
    ASSERT_NE(pistol->light, nullptr);
    const WorldObject* light = static_cast<const WorldObject*>(pistol->light);
    EXPECT_FLOAT_EQ(light->lightRadius, 192.0f);
    EXPECT_FLOAT_EQ(light->lightColor[1], 220.0f / 255.0f);
    EXPECT_EQ(light->target, hero);

    // A weapon change waiting holds the trigger back.
    hero->buttons = 0;
    Tick(pistol, 10);
    EXPECT_TRUE(In(pistol, "ready"));
    hero->buttons = 1;
    // With a weapon change pending, the held button fires nothing for three ticks.
    hero->pendingWeapon = true;
    Tick(pistol, 3);
    EXPECT_TRUE(In(pistol, "ready"));
    hero->pendingWeapon = false;
    hero->buttons = 0;

    // "reload" runs at the next tick, never at once.
    WEAPONSCRIPT_SendEvent(pistol->script, pistol->state, "reload");
    EXPECT_TRUE(In(pistol, "ready"));
    Tick(pistol);
    EXPECT_TRUE(In(pistol, "reload"));
    // The reload tops the clip up from 1 to 12 by taking 11 rounds from the reserve: 24 - 11 = 13.
    Tick(pistol, 32);
    EXPECT_EQ(pistol->ammo.clip, 12);
    EXPECT_EQ(pistol->ammo.amount, 13);
}

TEST_F(Weapons, AWeaponScriptLoopingForeverNamesTheWeapon)
{
    WorldObject* weapon = Spawn("TestPistol");
    const ScriptRecord& script = CompileAs(SCRIPT_LANGUAGE_WEAPON, "state start { mainloop { while (1) { } } }");
    weapon->script = &script;
    SCRIPTSTATE_Bind(weapon->state, script, "start", "Weapons", "%s: No spawn state found in \"%s\"!");
    EXPECT_EQ(Error([&] { WEAPONSCRIPT_TickScript(weapon->script, weapon->state, weapon); }),
              "WEAPONSCRIPT_TickScript: Script \"whatever the current weapon is\" in infinite loop in state \"start\"!");
}

// Which operators of each state-script language read their operands through
// the integer conversion: an empty string converts to -1 but its word is 0,
// the float 2.0 converts to 2 but its word is 0x40000000.
TEST_F(Weapons, EachLanguageConvertsItsOwnOperators)
{
    // Builds one mainloop: push the left operand, push the right, run the operator, then end the
    // mainloop, which ends the tick and leaves the operator's result as the stack's only value.
    // The empty string takes three bytes: the opcode, a length of 1 that counts the terminator,
    // and the terminator.
    auto code = [](uint8_t op, bool stringLeft, bool floatLeft, int32_t right, bool floatRight) {
        std::vector<uint8_t> bytes;
        auto i32 = [&](uint32_t value) {
            uint8_t b[4];
            BYTEORDER_WriteU32(b, value);
            bytes.insert(bytes.end(), b, b + 4);
        };
        if (stringLeft) {
            // The empty string: its length byte counts the terminator.
            bytes.push_back(SCRIPT_OP_PUSH_STRING);
            bytes.push_back(1);
            bytes.push_back(0);
        } else if (floatLeft) {
            bytes.push_back(SCRIPT_OP_PUSH_FLOAT);
            i32(2);
        } else {
            bytes.push_back(SCRIPT_OP_PUSH_INT);
            i32(3);
        }
        bytes.push_back(floatRight ? SCRIPT_OP_PUSH_FLOAT : SCRIPT_OP_PUSH_INT);
        i32(uint32_t(right));
        bytes.push_back(op);
        bytes.push_back(SCRIPT_OP_END_MAINLOOP);
        return bytes;
    };
    // Each case gives 1 with the conversion and 0 without it: or of "" and 0 is -1||0 = 1 against
    // 0||0 = 0; and of "" and 1 is -1&&1 = 1 against 0&&1 = 0; 2.0 == 2 holds only after
    // conversion; 2.0 <= 3 converted is 1, but as the word 0x40000000 it is 0; 3 >= 2.0 converted
    // is 1, while 3 >= 0x40000000 is 0.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } operators[] = {
        {"or", code(SCRIPT_OP_LOGICAL_OR, true, false, 0, false)},
        {"and", code(SCRIPT_OP_LOGICAL_AND, true, false, 1, false)},
        {"equal", code(SCRIPT_OP_EQUAL, false, true, 2, false)},
        {"less or equal", code(SCRIPT_OP_LESS_EQUAL, false, true, 3, false)},
        {"greater or equal", code(SCRIPT_OP_GREATER_EQUAL, false, false, 2, true)},
    };
    using Run = void (*)(const ScriptRecord& script, ScriptState& state, CObject* object);
    // The game-script tick takes no object, so its wrapper drops the one passed.
    const struct {
        const char* language;
        Run run;
        int32_t converts[5]; // 1 where the operator converts
    } languages[] = {
        {"AI", [](const ScriptRecord& s, ScriptState& st, CObject* o) { AISCRIPT_TickScript(&s, st, o); },
         {1, 0, 1, 1, 1}},
        {"face action",
         [](const ScriptRecord& s, ScriptState& st, CObject* o) { FACEACTIONSCRIPT_TickScript(&s, st, o); },
         {0, 0, 1, 1, 1}},
        {"weapon", [](const ScriptRecord& s, ScriptState& st, CObject* o) { WEAPONSCRIPT_TickScript(&s, st, o); },
         {1, 1, 1, 0, 0}},
        {"game", [](const ScriptRecord& s, ScriptState& st, CObject*) { GAMESCRIPT_TickScript(&s, st); },
         {0, 0, 0, 0, 0}},
    };
    // The Medkit serves only as the object handed to each tick.
    WorldObject* object = Spawn("Medkit");
    for (const auto& language : languages) {
        for (size_t i = 0; i < 5; ++i) {
            // A hand-built record: a zeroed code buffer of full capacity with the bytes copied to
            // its start, and one "start" state whose mainloop begins at offset 0.
            ScriptRecord script;
            TEXT_Copy(script.name, "operators");
            script.code.reset(new uint8_t[SCRIPT_CODE_CAPACITY]());
            memcpy(script.code.get(), operators[i].bytes.data(), operators[i].bytes.size());
            script.capacity = SCRIPT_CODE_CAPACITY;
            script.size = uint32_t(operators[i].bytes.size());
            ScriptStateDef start = {};
            TEXT_Copy(start.name, "start");
            start.mainloop = 0;
            script.states.push_back(start);
            ScriptState state;
            SCRIPTSTATE_Bind(state, script, "start", "Weapons", "%s: %s");
            language.run(script, state, object);
            ASSERT_EQ(state.stack.Size(), 1u) << language.language << " " << operators[i].what;
            EXPECT_EQ(SCRIPTVALUE_GetWord(state.stack[0]), language.converts[i])
                << language.language << " " << operators[i].what;
        }
    }
}

TEST_F(Weapons, RandAndItsBounds)
{
    WorldObject* pistol = Weapon();
    // Equal bounds give that value; the bounds are inclusive. A range reaching 40000 still gives
    // values within 0 to 32767, checked over 50 draws.
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(pistol, "rand", {5, 5})), 5);
    for (int i = 0; i < 50; ++i) {
        const int32_t value = SCRIPTVALUE_GetWord(Run(pistol, "rand", {0, 40000}));
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 32767);
    }
    // The minimum comes first; a minimum above the maximum, or one below zero, is an error.
    EXPECT_EQ(Error([&] { Run(pistol, "rand", {3, 2}); }),
              "weaponscriptcommand_Rand: Minimum value cannot be greater than the maximum value!");
    EXPECT_EQ(Error([&] { Run(pistol, "rand", {-1, 2}); }),
              "weaponscriptcommand_Rand: Cannot generate negative random numbers!");
}

TEST_F(Weapons, AmmunitionChecksAndReloads)
{
    const struct {
        const char* what;
        ScriptAmmo ammo;
        int32_t amount;
        bool unlimited;
        int32_t result;
    } checks[] = {
        {"no ammunition used", {false, false, false, 0, 0, 0, 0}, 5, false, 0},
        {"none carried", {true, false, true, 50, 5, 10, 0}, 1, false, 2},
        {"the clip holds it", {true, true, true, 0, 3, 10, 0}, 3, false, 0},
        {"a reload gives it", {true, true, true, 5, 1, 10, 0}, 3, false, 1},
        {"not even a reload", {true, true, true, 1, 1, 10, 0}, 3, false, 2},
        {"unlimited reloads", {true, true, true, 0, 0, 10, 0}, 3, true, 1},
        {"the reserve holds it", {true, true, false, 4, 0, 0, 0}, 4, false, 0},
        {"the reserve is short", {true, true, false, 3, 0, 0, 0}, 4, false, 2},
        {"unlimited without a clip", {true, true, false, 0, 0, 0, 0}, 4, true, 0},
    };
    for (const auto& c : checks)
        EXPECT_EQ(WEAPONCOMMAND_CheckAmmo(c.ammo, c.amount, c.unlimited), c.result) << c.what;

    WorldObject* pistol = Weapon();
    pistol->hasAmmo = true;
    pistol->ammo = {true, true, true, 5, 2, 10, 1};
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(pistol, "isreloadpossible")), 1);
    // A partial reload of 3 moves 3 rounds: clip 2 to 5, reserve 5 to 2.
    Run(pistol, "partialreloadclip", {3});
    EXPECT_EQ(pistol->ammo.clip, 5);
    EXPECT_EQ(pistol->ammo.amount, 2);
    // A negative count moves nothing.
    Run(pistol, "partialreloadclip", {-4});
    EXPECT_EQ(pistol->ammo.clip, 5);
    // A full reload moves only what the reserve has, 2 rounds, so the clip reaches 7 rather than
    // 10, and with the reserve empty no reload is possible.
    Run(pistol, "reloadclip");
    EXPECT_EQ(pistol->ammo.clip, 7);
    EXPECT_EQ(pistol->ammo.amount, 0);
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(pistol, "isreloadpossible")), 0);
    // Unlimited ammunition fills the clip and keeps the reserve.
    cht_infiniteammo.SetValue(true);
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(pistol, "isreloadpossible")), 1);
    Run(pistol, "reloadclip");
    EXPECT_EQ(pistol->ammo.clip, 10);
    EXPECT_EQ(pistol->ammo.amount, 0);
    // Spending never goes below empty.
    Run(pistol, "depleteammo", {25});
    EXPECT_EQ(pistol->ammo.clip, 0);
}

TEST_F(Weapons, MonstersHearAShotWithin1536UnitsInSight)
{
    // With an eye height of 40 and monster heights of 80, the monsters' centres are level with the
    // eye, so only the distance along z, the wall and health decide.
    hero->eyeHeight = W(40);
    const ScriptRecord& listener =
        Compile("int heard; event_instant(\"shot fired\") { heard = 1; } state spawn { mainloop { delay(1); } }");
    auto monster = [&](int32_t z) {
        WorldObject* m = Spawn("Imp", {0, 0, W(z)});
        // The monster flags are set before the script is bound, so every monster is marked the
        // same way.
        m->mapFlags = 0x80;
        m->height = W(80);
        Bind(m, listener);
        return m;
    };
    // The first declared variable, "heard", is set by the instant event handler when the alert
    // reaches the monster, with no tick needed.
    auto heard = [](const WorldObject* m) { return SCRIPTVALUE_GetWord(m->state.variables[0]) == 1; };
    // Centres 40 units up, level with the eye; one behind a wall.
    WorldObject* near = monster(-1536);
    WorldObject* far = monster(1537);
    WorldObject* dead = monster(10);
    dead->health = 0;
    WorldObject* hidden = monster(600);
    // The wall is built after the monsters spawn, because BuildMap gives boxes to the objects
    // spawned so far and builds the octrees over them; the wall at z = 500 stands between the eye
    // and the monster at 600.
    BuildWall(500);
    WEAPONCOMMAND_AlertMonsters(hero);
    EXPECT_TRUE(heard(near));
    EXPECT_FALSE(heard(far));
    EXPECT_FALSE(heard(dead));
    EXPECT_FALSE(heard(hidden));
}

TEST_F(Weapons, SpawnPointsTypesAndCounts)
{
    WorldObject* pistol = Weapon();
    hero->position = {W(10), W(0), W(20)};
    hero->eyeHeight = W(30);
    // With a slug type, the spawn point keeps the hero's x and sits 3 units under the 30-unit eye.
    Run(pistol, "setspawnposition", {1, true, std::string("slug")});
    EXPECT_EQ(hero->spawn.position.x, W(10));
    EXPECT_EQ(hero->spawn.position.y, W(30) - W(3));
    hero->gravity = 2;
    // With gravity 2 and no type, the point goes to minus the eye height.
    Run(pistol, "setspawnposition", {1, false, std::string("")});
    EXPECT_EQ(hero->spawn.position.y, -W(30));
    EXPECT_EQ(Error([&] { Run(pistol, "setspawnposition", {0, false, std::string("nosuch")}); }),
              "weaponscriptcommand_SetSpawnPosition: Unknown projectile type, \"nosuch\"!");
    pistol->state.stack.Clear();

    pistol->effectTypes[0] = OBJECTTYPE_FindType("slug");
    // An empty type name clears the impact effect.
    Run(pistol, "setimpacthandler", {std::string("")});
    EXPECT_EQ(pistol->effectTypes[0], nullptr);
    // An unknown trail type is a fatal error, not a recoverable one.
    EXPECT_EQ(Fatal([&] { Run(pistol, "sethitscantrail", {std::string("nosuch")}); }),
              "weaponscriptcommand_SetHitscanTrail: Object type \"nosuch\" not found!");
    pistol->state.stack.Clear();

    // No rays hit nothing; too many is a broken script.
    calls.clear();
    // A negative ray count returns 0; in the logged call, the range 1 and the 64 appear in 16.16
    // (65536 and 4194304), and true appears as "flags".
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(pistol, "slashattack", {-1, 10, 64, 4096, false})), 0);
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(pistol, "slashattack", {3, 10, 64, 1, true})), 3);
    EXPECT_TRUE(Called("SlashAttack 3 65536 10 4194304 flags"));
    EXPECT_EQ(Error([&] { Run(pistol, "slashattack", {5000, 10, 64, 1, true}); }),
              "weaponscriptcommand_SlashAttack: Too many rays, 5000!");
    pistol->state.stack.Clear();
    // A negative particle count logs no spawn.
    Run(pistol, "spawnparticles", {std::string("muzzlesmoke"), -3, false, 0, 0});
    EXPECT_FALSE(Called("SpawnWeaponParticles muzzlesmoke -3 0 0"));

    // Mesh weapons alone play animations and turn bones.
    Run(pistol, "setbonerotation", {std::string("barrel"), 2, true});
    EXPECT_FALSE(Called("SetBoneRotation barrel 131072 finisher"));
    WorldObject* shotgun = Weapon("TestShotgun", "shotgun.txt");
    Run(shotgun, "setbonerotation", {std::string("barrel"), 2, true});
    EXPECT_TRUE(Called("SetBoneRotation barrel 131072 finisher"));
    // The first two values are logged as fractions of 100.
    Run(shotgun, "rampanimationspeed", {100, 150, 30});
    EXPECT_TRUE(Called("RampAnimationSpeed 1 1.5 0.5"));
    // With victoryMesh off, the victory-mesh change is fatal and names the mesh.
    shotgun->victoryMesh = false;
    EXPECT_EQ(Fatal([&] { Run(shotgun, "changetovictorymesh"); }),
              "weaponscriptcommand_ChangeToVictoryMesh: Victory mesh \"weaponless_victory.x\" not found!");
}

TEST_F(Weapons, TheGameScriptPlaysTheWeaponsStartAndVictory)
{
    WorldObject* shotgun = Weapon("TestShotgun", "shotgun.txt");
    hero->weapon = shotgun;
    // Twenty ticks take the shotgun from "start" to "idle".
    Tick(shotgun, 20);
    EXPECT_TRUE(In(shotgun, "idle"));
    // "new level" enters main, whose start animation freezes everything
    // until the weapon is raised.
    GAMESCRIPT_SendEvent("new level");
    EXPECT_TRUE(In(shotgun, "start"));
    EXPECT_EQ(GAMESCRIPT_GetFreezeAction(), 63u);
    Tick(shotgun, 16);
    GAMESCRIPT_Tick();
    EXPECT_EQ(GAMESCRIPT_GetFreezeAction(), 0u);
    EXPECT_TRUE(In(shotgun, "idle"));
    // Victory is an event of the idle state, run at the next tick.
    GAMESCRIPTCOMMAND_RunCommand(GAMESCRIPTCOMMAND_GetCommandIndex("playweaponvictoryanimation"),
                                 *GAMESCRIPT_GetCurrentScript(), GAMESCRIPT_GetScriptState());
    EXPECT_FALSE(Called("ChangeToVictoryMesh"));
    Tick(shotgun);
    EXPECT_TRUE(Called("ChangeToVictoryMesh"));
}

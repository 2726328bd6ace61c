// The weapon script runtime and its commands: the sample pistol through its
// states on a test weapon, weapon events, the operators each state-script
// language converts, and the rules of ammunition, alerts, spawn points and
// counts.
#include "core/byte_order.h"
#include "core/cvars.h"
#include "core/text.h"
#include "compiler/game_script_commands.h"
#include "compiler/script_bytecode.h"
#include "compiler/script_sets.h"
#include "compiler/weapon_script_commands.h"
#include "game/script/ai_script.h"
#include "game/script/face_action_script.h"
#include "game/script/game_script.h"
#include "game/script/script_dispatch.h"
#include "game/play/weapon_commands.h"
#include "game/script/weapon_script.h"
#include "game/play/item_objects.h"
#include "game/play/light_object.h"
#include "game/play/player.h"
#include "game/play/weapon_object.h"
#include "gfx/animation_controller.h"
#include "tests/game/script/runtime_world.h"
#include "game/world/map.h"

#include <gtest/gtest.h>

#include <cstring>

class Weapons : public RuntimeWorld {
protected:
    std::string ExtraTypes() override
    {
        return "PistolAmmo : AmmoObject { maxamount = 100 maxclipamount = 12 lowamount = 1 }\n"
               "TestPistol : WeaponObject { ammouse = PistolAmmo }\nTestShotgun : MeshWeaponObject { mesh = \"gun.x\" }\n"
               "muzzlesmoke : ParticleObject { }\nslug : MapObject { height = 6 }\n"
               "BulletImpact : MapObject { }\nPistolTracer : LaserObject { }\n"
               "Barrier : MapObject { radius = 64 height = 128 health = 100 }\n";
    }
    void SetUp() override
    {
        RuntimeWorld::SetUp();
        BuildScriptSets();
        cht_infiniteammo.SetValue(false);
        hero = PLAYER_Get(Spawn("Player"));
        hero->health = 100;
    }
    void TearDown() override
    {
        cht_infiniteammo.SetValue(false);
        RuntimeWorld::TearDown();
    }
    CWeaponObject* Weapon(const char* type = "TestPistol", const char* script = "pistol.txt")
    {
        // Made during play: a view model links its mesh at once.
        const uint32_t mapState = MAP_GetMapState();
        MAP_SetMapState(MAPSTATE_RUNNING);
        CWeaponObject* weapon = WEAPONOBJECT_Get(Create(type));
        MAP_SetMapState(mapState);
        weapon->owner = hero;
        weapon->script = WEAPONSCRIPT_FindScript(script);
        EXPECT_NE(weapon->script, nullptr);
        SCRIPTSTATE_Bind(weapon->scriptState, *weapon->script, "start", "Weapons", "%s: No spawn state found in \"%s\"!");
        return weapon;
    }
    // The hero carries ammunition of the pistol's type: the reserve, the
    // clip and the clip's size.
    CAmmoObject* Carry(int32_t amount, int32_t clip, int32_t clipSize)
    {
        CAmmoObject* ammo = static_cast<CAmmoObject*>(Create("PistolAmmo"));
        ammo->amount = amount;
        ammo->clipAmount = clip;
        ammo->maxClipAmount = clipSize;
        hero->inventory.push_back(ammo);
        return ammo;
    }
    static void Tick(CWeaponObject* weapon, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            WEAPONSCRIPT_TickScript(weapon->script, weapon->scriptState, weapon);
            ASSERT_TRUE(weapon->scriptState.stack.Empty());
        }
    }
    static bool In(const CWeaponObject* weapon, const char* state)
    {
        return weapon->scriptState.currentState == uint32_t(SCRIPTSTATE_FindState(*weapon->script, state));
    }
    // Runs a weapon command; the value it pushed (type 0 for none).
    ScriptValue Run(CWeaponObject* weapon, const char* name, const std::vector<CommandArgument>& arguments = {})
    {
        ScriptValueList& stack = weapon->scriptState.stack;
        RUNTIMEWORLD_PushArguments(stack, arguments);
        const int32_t index = WEAPONSCRIPTCOMMAND_GetCommandIndex(name);
        EXPECT_GE(index, 0) << name;
        WEAPONSCRIPTCOMMAND_RunCommand(index, weapon, *weapon->script, weapon->scriptState);
        ScriptValue result = {};
        if (!stack.Empty()) {
            result = stack.Top();
            stack.Pop();
        }
        return result;
    }

    CPlayer* hero = nullptr;
};

TEST_F(Weapons, ThePistolRaisesFiresAndReloads)
{
    CWeaponObject* pistol = Weapon();
    CAmmoObject* ammo = Carry(24, 2, 12);
    // Something to shoot at, 100 units ahead over a floor.
    CMapObject* barrier = Spawn("Barrier", {0, 0, W(100)});
    BuildWall(1000, true);
    hero->viewHeight = W(40); // shots leave from the eye
    Tick(pistol);
    EXPECT_TRUE(In(pistol, "start"));
    EXPECT_FALSE(hero->weaponChangeEnabled);
    Tick(pistol, 20);
    EXPECT_TRUE(In(pistol, "ready"));
    EXPECT_TRUE(hero->weaponChangeEnabled);

    // Firing: a round spent, a shot, a muzzle flash with its light, the
    // pad's rumble.
    hero->input.buttons = 1;
    Tick(pistol, 2);
    EXPECT_TRUE(In(pistol, "fire"));
    EXPECT_EQ(ammo->clipAmount, 1);
    EXPECT_EQ(barrier->health, 90); // the shot's 10
    EXPECT_EQ(Particles(), std::vector<std::string>(6, "muzzlesmoke at 0 0 0 heading 0 0 0 weapon"));
    EXPECT_EQ(hero->vibration1, 20000u);
    EXPECT_EQ(hero->vibration1Ticks, 6u);
    EXPECT_EQ(hero->vibration2, 20000u);
    EXPECT_EQ(hero->vibration2Ticks, 6u);
    // The clip fell to the low-ammunition level.
    EXPECT_EQ(HudText(4), "(none)");
    const CDynamicLight* light = dynamic_cast<const CDynamicLight*>(pistol->dynamicLight);
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->lightRadius, 192.0f);
    EXPECT_FLOAT_EQ(light->colour[1], 220.0f / 255.0f);
    EXPECT_EQ(light->target, hero);

    // A weapon change waiting holds the trigger back.
    hero->input.buttons = 0;
    Tick(pistol, 10);
    EXPECT_TRUE(In(pistol, "ready"));
    hero->input.buttons = 1;
    TEXT_Copy(hero->pendingWeapon, "TestShotgun");
    Tick(pistol, 3);
    EXPECT_TRUE(In(pistol, "ready"));
    hero->pendingWeapon[0] = 0;
    hero->input.buttons = 0;

    // "reload" runs at the next tick, never at once.
    WEAPONSCRIPT_SendEvent(pistol->script, pistol->scriptState, "reload");
    EXPECT_TRUE(In(pistol, "ready"));
    Tick(pistol);
    EXPECT_TRUE(In(pistol, "reload"));
    Tick(pistol, 32);
    EXPECT_EQ(ammo->clipAmount, 12);
    EXPECT_EQ(ammo->amount, 13);
}

TEST_F(Weapons, AWeaponScriptLoopingForeverNamesTheWeapon)
{
    CWeaponObject* weapon = WEAPONOBJECT_Get(Create("TestPistol"));
    const ScriptRecord& script = CompileAs(SCRIPT_LANGUAGE_WEAPON, "state start { mainloop { while (1) { } } }");
    weapon->script = &script;
    SCRIPTSTATE_Bind(weapon->scriptState, script, "start", "Weapons", "%s: No spawn state found in \"%s\"!");
    EXPECT_EQ(Error([&] { WEAPONSCRIPT_TickScript(weapon->script, weapon->scriptState, weapon); }),
              "WEAPONSCRIPT_TickScript: Script \"whatever the current weapon is\" in infinite loop in state \"start\"!");
}

// Which operators of each state-script language read their operands through
// the integer conversion: an empty string converts to -1 but its word is 0,
// the float 2.0 converts to 2 but its word is 0x40000000.
TEST_F(Weapons, EachLanguageConvertsItsOwnOperators)
{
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
    CMapObject* object = Spawn("Medkit");
    for (const auto& language : languages) {
        for (size_t i = 0; i < 5; ++i) {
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
    CWeaponObject* pistol = Weapon();
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(pistol, "rand", {5, 5})), 5);
    for (int i = 0; i < 50; ++i) {
        const int32_t value = SCRIPTVALUE_GetWord(Run(pistol, "rand", {0, 40000}));
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 32767);
    }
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

    CWeaponObject* pistol = Weapon();
    CAmmoObject* ammo = Carry(5, 2, 10);
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(pistol, "isreloadpossible")), 1);
    Run(pistol, "partialreloadclip", {3});
    EXPECT_EQ(ammo->clipAmount, 5);
    EXPECT_EQ(ammo->amount, 2);
    Run(pistol, "partialreloadclip", {-4});
    EXPECT_EQ(ammo->clipAmount, 5);
    Run(pistol, "reloadclip");
    EXPECT_EQ(ammo->clipAmount, 7);
    EXPECT_EQ(ammo->amount, 0);
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(pistol, "isreloadpossible")), 0);
    // Unlimited ammunition fills the clip and keeps the reserve.
    cht_infiniteammo.SetValue(true);
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(pistol, "isreloadpossible")), 1);
    Run(pistol, "reloadclip");
    EXPECT_EQ(ammo->clipAmount, 10);
    EXPECT_EQ(ammo->amount, 0);
    // Spending never goes below empty.
    Run(pistol, "depleteammo", {25});
    EXPECT_EQ(ammo->clipAmount, 0);
}

TEST_F(Weapons, MonstersHearAShotWithin1536UnitsInSight)
{
    hero->viewHeight = W(40);
    hero->crouchOffset = 0;
    const ScriptRecord& listener =
        Compile("int heard; event_instant(\"shot fired\") { heard = 1; } state spawn { mainloop { delay(1); } }");
    auto monster = [&](int32_t z) {
        CMapObject* m = Spawn("Imp", {0, 0, W(z)});
        m->mapFlags = 0x80;
        m->height = W(80);
        Bind(m, listener);
        return m;
    };
    auto heard = [](const CMapObject* m) { return SCRIPTVALUE_GetWord(m->scriptState.variables[0]) == 1; };
    // Centres 40 units up, level with the eye; one behind a wall.
    CMapObject* near = monster(-1536);
    CMapObject* far = monster(1537);
    CMapObject* dead = monster(10);
    dead->health = 0;
    CMapObject* hidden = monster(600);
    BuildWall(500);
    WEAPONCOMMAND_AlertMonsters(hero);
    EXPECT_TRUE(heard(near));
    EXPECT_FALSE(heard(far));
    EXPECT_FALSE(heard(dead));
    EXPECT_FALSE(heard(hidden));
}

TEST_F(Weapons, SpawnPointsTypesAndCounts)
{
    CWeaponObject* pistol = Weapon();
    hero->position = {W(10), W(0), W(20)};
    hero->viewHeight = W(30);
    hero->crouchOffset = 0;
    Run(pistol, "setspawnposition", {1, true, std::string("slug")});
    EXPECT_EQ(RUNTIMEWORLD_SpawnPoint(hero).position.x, W(10));
    EXPECT_EQ(RUNTIMEWORLD_SpawnPoint(hero).position.y, W(30) - W(3));
    hero->gravityMode = 2;
    Run(pistol, "setspawnposition", {1, false, std::string("")});
    EXPECT_EQ(RUNTIMEWORLD_SpawnPoint(hero).position.y, -W(30));
    EXPECT_EQ(Error([&] { Run(pistol, "setspawnposition", {0, false, std::string("nosuch")}); }),
              "weaponscriptcommand_SetSpawnPosition: Unknown projectile type, \"nosuch\"!");
    pistol->scriptState.stack.Clear();

    pistol->impactHandler = OBJECTTYPE_FindType("slug");
    Run(pistol, "setimpacthandler", {std::string("")});
    EXPECT_EQ(pistol->impactHandler, nullptr);
    EXPECT_EQ(Fatal([&] { Run(pistol, "sethitscantrail", {std::string("nosuch")}); }),
              "weaponscriptcommand_SetHitscanTrail: Object type \"nosuch\" not found!");
    pistol->scriptState.stack.Clear();

    // No rays hit nothing; too many is a broken script. The hits answer
    // what was met: a wall 50 units ahead, then a brute before it.
    hero->gravityMode = 1;
    hero->angles[0] = hero->angles[1] = 0;
    RUNTIMEWORLD_SetSpawnPoint(hero, {{W(10), W(8), W(20)}, 0, 0});
    BuildWall(70, true);
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(pistol, "slashattack", {-1, 10, 64, 4096, false})), 0);
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(pistol, "slashattack", {3, 10, 64, 1, true})), 2);
    CMapObject* brute = Spawn("Brute", {W(10), 0, W(40)});
    BuildWall(70, true);
    EXPECT_EQ(SCRIPTVALUE_GetWord(Run(pistol, "slashattack", {3, 10, 64, 1, true})), 1);
    EXPECT_EQ(brute->health, 30);
    EXPECT_EQ(Error([&] { Run(pistol, "slashattack", {5000, 10, 64, 1, true}); }),
              "weaponscriptcommand_SlashAttack: Too many rays, 5000!");
    pistol->scriptState.stack.Clear();
    Run(pistol, "spawnparticles", {std::string("muzzlesmoke"), -3, false, 0, 0});
    EXPECT_TRUE(Particles().empty());

    // Mesh weapons alone play animations and turn bones.
    Run(pistol, "setbonerotation", {std::string("Barrel"), 2, true});
    CMeshWeaponObject* shotgun = MESHWEAPON_Get(Weapon("TestShotgun", "shotgun.txt"));
    ASSERT_NE(shotgun->animationController, nullptr);
    Run(shotgun, "setbonerotation", {std::string("Barrel"), 2, true});
    ASSERT_EQ(shotgun->boneRotations.size(), 1u);
    EXPECT_STREQ(shotgun->boneRotations[0].boneName, "Barrel");
    EXPECT_EQ(shotgun->boneRotations[0].rotationPerTick, 131072);
    EXPECT_EQ(shotgun->boneRotations[0].scaleByFinisher, 1);
    Run(shotgun, "rampanimationspeed", {100, 150, 30}); // 1.0 now, 1.5 half a second on
    GfxTrackDesc track = {};
    shotgun->animationController->GetTrackDesc(shotgun->currentTrack & 1, &track);
    EXPECT_FLOAT_EQ(track.speed, 1.0f);
    // Without a victory mesh in the archives the script cannot go on.
    EXPECT_EQ(Fatal([&] { Run(shotgun, "changetovictorymesh"); }),
              "FILE_GetFileData: Couldn't open file: weaponless_victory.x!");
}

// The owner's input as the weapon sees it: each button by its own bit, and
// nothing while a weapon change waits.
TEST_F(Weapons, TheOwnersFireAndFinisherButtons)
{
    CWeaponObject* pistol = Weapon();
    const struct {
        uint32_t buttons;
        bool pending;
        int32_t firing, finishing;
    } cases[] = {
        {0, false, 0, 0},
        {PLAYERBUTTON_FIRE, false, 1, 0},
        {PLAYERBUTTON_FINISHER, false, 0, 1},
        {PLAYERBUTTON_FIRE | PLAYERBUTTON_FINISHER, false, 1, 1},
        {PLAYERBUTTON_AIM | PLAYERBUTTON_JUMP, false, 0, 0},
        {PLAYERBUTTON_FIRE | PLAYERBUTTON_FINISHER, true, 0, 0},
    };
    for (const auto& c : cases) {
        hero->input.buttons = c.buttons;
        TEXT_Copy(hero->pendingWeapon, c.pending ? "TestShotgun" : "");
        EXPECT_EQ(SCRIPTVALUE_GetWord(Run(pistol, "isplayerfiring")), c.firing) << c.buttons << " " << c.pending;
        EXPECT_EQ(SCRIPTVALUE_GetWord(Run(pistol, "isplayerchainfinishing")), c.finishing)
            << c.buttons << " " << c.pending;
    }
}

// A shot from a bone of a mesh weapon leaves from the bone, lowered by half
// the projectile's height when centred, along the bone's forward axis; the
// point is the owner's. An unknown bone leaves the point as it was.
TEST_F(Weapons, TheSpawnPointAtAWeaponsBone)
{
    CMeshWeaponObject* shotgun = MESHWEAPON_Get(Weapon("TestShotgun", "shotgun.txt"));
    // The view model at its own size, 2 units to the right of the eye.
    for (int i = 0; i < 3; ++i)
        shotgun->scale[i] = shotgun->fitScale[i] = 1.0f;
    shotgun->offset[0] = 2.0f;
    shotgun->UpdateAnimation();
    float muzzle[16];
    ASSERT_TRUE(MESHMAPOBJECT_GetBoneMatrix(shotgun, "Muzzle", muzzle));
    Run(shotgun, "setspawnpositionatbone", {std::string("Muzzle"), true, std::string("slug")});
    const ScriptSpawnPoint point = RUNTIMEWORLD_SpawnPoint(hero);
    EXPECT_EQ(point.position.x, int32_t(muzzle[12] * 65536.0));
    EXPECT_EQ(point.position.y, int32_t(muzzle[13] * 65536.0) - W(3));
    EXPECT_EQ(point.position.z, int32_t(muzzle[14] * 65536.0));
    EXPECT_EQ(point.position.x, W(2)); // beside the eye as the view model is
    EXPECT_GT(muzzle[14], 5.0f);        // the muzzle, not the gun's origin
    // The weapon unturned: straight ahead, level (no quarter turns, unlike
    // the AI's spawn slot).
    EXPECT_EQ(point.yaw, 0u);
    EXPECT_EQ(point.pitch, 0u);
    Run(shotgun, "setspawnpositionatbone", {std::string("Muzzle"), false, std::string("")});
    EXPECT_EQ(RUNTIMEWORLD_SpawnPoint(hero).position.y, int32_t(muzzle[13] * 65536.0));
    Run(shotgun, "setspawnpositionatbone", {std::string("Trigger"), true, std::string("slug")});
    EXPECT_EQ(RUNTIMEWORLD_SpawnPoint(hero).position.y, int32_t(muzzle[13] * 65536.0));
}

// The weapons with the victory mesh in the archives.
class WeaponsWithVictory : public Weapons {
protected:
    std::vector<DefFile> Meshes() override
    {
        std::vector<DefFile> meshes = RuntimeWorld::Meshes();
        meshes.push_back({"weaponless_victory.x",
                          "xof 0303txt 0032\nFrame Box { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }\n"});
        return meshes;
    }
};

TEST_F(WeaponsWithVictory, TheGameScriptPlaysTheWeaponsStartAndVictory)
{
    CMeshWeaponObject* shotgun = MESHWEAPON_Get(Weapon("TestShotgun", "shotgun.txt"));
    hero->currentWeapon = shotgun;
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
    EXPECT_STREQ(shotgun->meshName, "gun.x");
    Tick(shotgun);
    EXPECT_STREQ(shotgun->meshName, "weaponless_victory.x");
}

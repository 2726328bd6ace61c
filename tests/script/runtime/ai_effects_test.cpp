// AI commands of effects, sound, music, presentation and output.
#include "core/cvars.h"
#include "core/sound.h"
#include "tests/script/runtime/script_world.h"
#include "world/map.h"

#include <gtest/gtest.h>

// Every test below works through ScriptWorld's Spawn, Command, Error and Fatal helpers, and checks
// the engine calls that the commands record in its calls log.
class AIEffectsTest : public ScriptWorld {};

TEST_F(AIEffectsTest, Particles)
{
    // W gives whole world units in the fixed-point scale where 0x10000 is one unit, the same scale
    // as the unit normal on the next line.
    WorldObject* shot = Spawn("impfireball", {W(10), W(20), W(30)});
    shot->struckNormal = {0, 0, -0x10000}; // struck a wall facing -z
    // Tracing the expected point from the position 10 20 30: z becomes 34 and y becomes 24, so the
    // fireball's radius and half height each come to 4 units here.
    Command(shot, "doexplosionparticles", {std::string("Spark"), 5});
    // Back by its radius along z, raised by half its height.
    EXPECT_EQ(calls, std::vector<std::string>{"SpawnParticles Spark 5 at 10 24 34 2147483648 0 plane"});
    // A negative count spawns nothing, so the log still holds only the entry from the first call.
    Command(shot, "doexplosionparticles", {std::string("Spark"), -1});
    EXPECT_EQ(calls.size(), 1u);
    // A count of 1025 raises a recoverable error, while an unknown particle name below ends in a
    // fatal one.
    EXPECT_EQ(Error([&] { Command(shot, "doexplosionparticles", {std::string("Spark"), 1025}); }),
              "aiscriptcommand_DoExplosionParticles: Too many particles, 1025!");
    EXPECT_EQ(Fatal([&] { Command(shot, "doexplosionparticles", {std::string("Smoke"), 1}); }),
              "aiscriptcommand_DoExplosionParticles: Unknown particle type, \"Smoke\"!");

    calls.clear();
    // spawnparticles starts from the spawn point 1 2 3 rather than from the fireball's position 10
    // 20 30.
    shot->spawn = {{W(1), W(2), W(3)}, 0, 0};
    shot->angles[0] = 100;
    // The two integer arguments 1 and 2 come out as 65536 and 131072 in fixed point. With the flag
    // false, angles[0] is added to the first, giving 65536 + 100 = 65636. With the flag true it is
    // left as it is.
    Command(shot, "spawnparticles", {std::string("Spark"), 2, false, 1, 2});
    Command(shot, "spawnparticles", {std::string("Spark"), 2, true, 1, 2});
    EXPECT_EQ(calls, (std::vector<std::string>{"SpawnParticles Spark 2 at 1 2 3 65636 131072",
                                               "SpawnParticles Spark 2 at 1 2 3 65536 131072"}));
    // The fatal message names the type of the spawning object, here "impfireball".
    EXPECT_EQ(Fatal([&] { Command(shot, "spawnparticles", {std::string("Smoke"), 1, true, 0, 0}); }),
              "aiscriptcommand_SpawnParticles: Tried to spawn invalid particle type \"Smoke\" from map object "
              "\"impfireball\"!");
}

TEST_F(AIEffectsTest, Decals)
{
    WorldObject* imp = Spawn("Imp", {W(1), W(2), W(3)});
    // Each decal command needs a face: the impact decal needs the last struck face and the floor
    // decal needs the standing face.
    Command(imp, "spawnimpactdecal", {std::string("Scorch")});
    Command(imp, "spawnfloordecal", {std::string("Scorch")});
    EXPECT_TRUE(calls.empty()); // struck no face, stands on none
    imp->struckFace = 4;
    imp->struckNormal = {0, -0x10000, 0}; // a ceiling
    imp->standingFace = 6;
    // The impact decal goes on face 4 with y moved from 2 to 18, against the ceiling's downward
    // normal. The floor decal goes on face 6 at the imp's own position.
    Command(imp, "spawnimpactdecal", {std::string("Scorch")});
    Command(imp, "spawnfloordecal", {std::string("Scorch")});
    EXPECT_EQ(calls, (std::vector<std::string>{"SpawnDecal 4 Scorch at 1 18 3", "SpawnDecal 6 Scorch at 1 2 3"}));

    calls.clear();
    // The trace starts at y 10, which is 8 above the imp, and runs W(100) along z from 3 to 103.
    // With trace.hit unset it misses: the imp is ignored and then released, and no decal spawns.
    Command(imp, "spawndirectionaldecal", {std::string("Scorch"), 0, 0, W(100)});
    trace.hit = 1;
    trace.face = 9;
    trace.distance = W(25);
    // This time the trace hits face 9 at distance 25, so the decal lands at z 3 + 25 = 28.
    Command(imp, "spawndirectionaldecal", {std::string("Scorch"), 0, 0, W(100)});
    EXPECT_EQ(calls, (std::vector<std::string>{"IgnoreObject Imp", "TraceSegment 8 from 1 10 3 to 1 10 103",
                                               "ClearIgnoreList", "IgnoreObject Imp",
                                               "TraceSegment 8 from 1 10 3 to 1 10 103", "ClearIgnoreList",
                                               "SpawnDecal 9 Scorch at 1 10 28"}));
    // Only the tail of each fatal message is matched, because the start of the message differs
    // between the two commands.
    for (const char* command : {"spawnimpactdecal", "spawnfloordecal"})
        EXPECT_EQ(Fatal([&] { Command(imp, command, {std::string("Soot")}); }).find("Tried to spawn invalid decal type \"Soot\" from map object \"Imp\"!") != std::string::npos,
                  true);
}

TEST_F(AIEffectsTest, LightsAndLooks)
{
    WorldObject* imp = Spawn("Imp", {0, W(10), 0});
    imp->lightColor[1] = 0.5f;
    // The light is spawned as the imp's one child and targets the imp. Its y is 10 + 16 = 26, it
    // copies the imp's light colour, it takes the radius 200 and the counter 7, and the argument
    // 50 comes out as an intensity of 0.5.
    Command(imp, "dodynamiclight", {200, 50, 2, 7});
    ASSERT_EQ(imp->children.size(), 1u);
    WorldObject* light = static_cast<WorldObject*>(imp->children[0]);
    EXPECT_TRUE(light->IsKindOf(OBJECTTYPE_FindType("DynamicLight")));
    EXPECT_EQ(light->position.y, W(26));
    EXPECT_FLOAT_EQ(light->lightRadius, 200.0f);
    EXPECT_FLOAT_EQ(light->lightIntensity, 0.5f);
    EXPECT_EQ(light->lightCounter, 7);
    EXPECT_EQ(light->target, imp);
    EXPECT_FLOAT_EQ(light->lightColor[1], 0.5f);
    Command(light, "turnlightoff");
    EXPECT_FALSE(light->lightOn);
    Command(light, "turnlighton");
    EXPECT_TRUE(light->lightOn);
    Command(imp, "turnlighton"); // not a light
    EXPECT_FALSE(imp->lightOn);

    Command(imp, "setalpha", {128});
    EXPECT_EQ(imp->alpha, 128);
    WorldObject* bat = Spawn("Bat");
    // The bat takes the fade of 40. The imp's shadowFade stays at -1, so the command leaves it
    // unchanged.
    Command(bat, "fadeoutshadow", {40});
    Command(imp, "fadeoutshadow", {40});
    EXPECT_EQ(bat->shadowFade, 40);
    EXPECT_EQ(imp->shadowFade, -1);
    // These two commands are only run on the bat, with no expectation after them.
    Command(bat, "setmaterialvisibility", {std::string("lamp"), false});
    Command(bat, "setmaterialtexture", {std::string("lamp"), std::string("off.png")});
}

TEST_F(AIEffectsTest, SoundsAndMusicWithoutASoundSystem)
{
    WorldObject* speaker = Spawn("Speaker");
    speaker->soundName = "hum.wav";
    // getsound returns soundName for the Speaker. For the Imp it returns an empty string even
    // though soundName is set.
    EXPECT_EQ(ResultString(Command(speaker, "getsound")), "hum.wav");
    WorldObject* imp = Spawn("Imp");
    imp->soundName = "not a sound object";
    EXPECT_EQ(ResultString(Command(imp, "getsound")), "");
    // The length of an unknown file comes back as 0.
    EXPECT_EQ(ResultInt(Command(imp, "getsoundlength", {std::string("missing.wav")})), 0);
    // With no sound system these commands run without an error. fadeoutmusic still records fade
    // slot 0 with kind 1 and a duration of 30.
    Command(imp, "playsound", {std::string("growl.wav"), 100, 0, 0});
    Command(imp, "stopsounds", {true});
    Command(imp, "stopmusic");
    Command(imp, "playbossmusic");
    Command(imp, "fadeoutmusic", {30});
    const SoundFade& fade = SOUND_GetFade(0);
    EXPECT_EQ(fade.kind, 1u);
    EXPECT_EQ(fade.duration, 30u);
}

TEST_F(AIEffectsTest, ScreenFlashesAndShakes)
{
    WorldObject* imp = Spawn("Imp");
    // Each colour is packed as ff followed by the low byte of each channel, so a red of 0x110
    // becomes 10 in ff102030. The first logged number is 0 for fading to a colour and 1 for fading
    // from one.
    Command(imp, "fadetocolor", {0x110, 0x20, 0x30, 20});
    Command(imp, "fadefromcolor", {1, 2, 3, 5});
    EXPECT_EQ(calls, (std::vector<std::string>{"AddScreenFlash 0 ff102030 20", "AddScreenFlash 1 ff010203 5"}));

    WorldObject* camera = Spawn("Camera");
    WorldObject* other = Spawn("Camera");
    other->shake.ticks = 10;
    other->shake.amplitude = 8.0f;
    // Arguments are ticks, amplitude, angular and start fade. The new camera takes all four, with
    // the angular value 2 stored as W(2). The other camera keeps its shake because its amplitude
    // of 8 is larger than 4.
    Command(imp, "doscreenshake", {30, W(4), 2, 5});
    EXPECT_EQ(camera->shake.ticks, 30u);
    EXPECT_FLOAT_EQ(camera->shake.amplitude, 4.0f);
    EXPECT_FLOAT_EQ(camera->shake.startAmplitude, 4.0f);
    EXPECT_EQ(camera->shake.angular, uint32_t(W(2)));
    EXPECT_EQ(camera->shake.startFade, 5);
    EXPECT_EQ(other->shake.ticks, 10u); // a stronger shake runs on
    // An amplitude of 9 beats the running 8, so this shake replaces it and the ticks become 20.
    Command(imp, "doscreenshake", {20, W(9), 0, 0});
    EXPECT_EQ(other->shake.ticks, 20u);
}

TEST_F(AIEffectsTest, GameScriptMapScriptAndCutscenes)
{
    WorldObject* imp = Spawn("Imp");
    // The three boss commands are each sent as a game script event named in spaced words.
    Command(imp, "beginbossintrosequence");
    Command(imp, "beginbossdeathsequence");
    Command(imp, "bossdeathsequencecomplete");
    // The frozen mask is 63 - (argument & 63): 0 gives 63, 63 gives 0, and 0x41 gives 63 - 1 = 62.
    Command(imp, "freezeaction", {0});
    Command(imp, "freezeaction", {63});
    Command(imp, "freezeaction", {0x41});
    // The map script receives the four integers unchanged, including 2147483647, and then the
    // caller's name.
    Command(imp, "executemapscript", {std::string("open"), 1, -2, 3, 2147483647});
    Command(imp, "displaybindingstring", {1});
    EXPECT_EQ(calls, (std::vector<std::string>{"SendGameScriptEvent begin boss intro sequence",
                                               "SendGameScriptEvent begin boss death sequence",
                                               "SendGameScriptEvent boss death sequence complete",
                                               "SetFreezeAction 63", "SetFreezeAction 0", "SetFreezeAction 62",
                                               "ExecuteMapScript open 1 -2 3 2147483647 Imp", "ShowControlHint 1"}));
    // Both queries are false until cutscenesAllowed and cutsceneState are set. A cutscene state of
    // 3 counts as active.
    EXPECT_FALSE(ResultInt(Command(imp, "allowcutscenes")));
    EXPECT_FALSE(ResultInt(Command(imp, "iscutsceneactive")));
    cutscenesAllowed = true;
    cutsceneState = 3;
    EXPECT_TRUE(ResultInt(Command(imp, "allowcutscenes")));
    EXPECT_TRUE(ResultInt(Command(imp, "iscutsceneactive")));
}

TEST_F(AIEffectsTest, EndingTheKillChain)
{
    WorldObject* imp = Spawn("Imp");
    // Without a player, endkillchain does nothing.
    Command(imp, "endkillchain"); // no player
    WorldObject* player = Spawn("Player");
    ScriptWorld::player = player;
    player->chainKills = 3;
    player->chainTicks = 240;
    WorldObject* finisher = Spawn("impfireball");
    finisher->mapFlags = 0x20000000;
    // While an object with map flag 0x20000000 has not been removed, the chain is left as it is.
    Command(imp, "endkillchain");
    EXPECT_EQ(player->chainKills, 3); // a finisher shot still flies
    finisher->flags |= OBJECT_FLAG_REMOVED;
    // A chain of 3 kills within 240 ticks unlocks achievements 35 and 36, and then the kills and
    // ticks are cleared.
    Command(imp, "endkillchain");
    EXPECT_EQ(calls, (std::vector<std::string>{"UnlockAchievement 35", "UnlockAchievement 36"}));
    EXPECT_EQ(player->chainKills, 0);
    EXPECT_EQ(player->chainTicks, 0u);
    player->chainKills = 2;
    player->chainTicks = 999;
    // A chain of 2 kills over 999 ticks unlocks nothing new, but it is still cleared.
    Command(imp, "endkillchain");
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(player->chainKills, 0);
}

TEST_F(AIEffectsTest, OutputLines)
{
    WorldObject* imp = Spawn("Imp");
    // Printing an empty buffer shows an empty line.
    Command(imp, "printoutput");
    EXPECT_EQ(TEST_ConsoleLine(), "");
    Command(imp, "addoutputstring", {std::string("100% ")});
    Command(imp, "addoutputint", {-7});
    Command(imp, "addoutputbool", {true});
    Command(imp, "addoutputbool", {false});
    Command(imp, "printoutput");
    // Pieces are joined with no separator and booleans print as true and false. The % passes
    // through as a literal character, so the buffer is no format string.
    EXPECT_EQ(TEST_ConsoleLine(), "100% -7truefalse");
    for (int i = 0; i < 20; ++i)
        Command(imp, "addoutputstring", {std::string(100, 'a' + char(i))});
    Command(imp, "addoutputint", {5});
    Command(imp, "printoutput");
    // The line holds 1023 characters; the console shows its first 255.
    EXPECT_EQ(TEST_ConsoleLine(), std::string(100, 'a') + std::string(100, 'b') + std::string(55, 'c'));
    Command(imp, "printoutput");
    // Printing empties the buffer, so a second print right after shows nothing.
    EXPECT_EQ(TEST_ConsoleLine(), "");
}

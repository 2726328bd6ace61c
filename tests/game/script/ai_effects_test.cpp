// AI commands of effects, sound, music, presentation and output.
#include "core/cvars.h"
#include "core/game.h"
#include "core/text.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/steam/achievements.h"
#include "compiler/script_parse.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "tests/support/front_end.h"
#include "core/sound.h"
#include "game/play/camera.h"
#include "game/play/light_object.h"
#include "game/play/mesh_map_object.h"
#include "game/play/player.h"
#include "game/play/sound_object.h"
#include "tests/game/script/runtime_world.h"
#include "game/world/collision.h"
#include "game/world/map.h"

#include <gtest/gtest.h>

// A fixture that adds nothing to RuntimeWorld. Each test spawns objects, runs one AI command on
// them through Command, and then reads back what the runtime world recorded: particles, decals,
// screen flashes, console lines, or the objects' own fields.
class AIEffectsTest : public RuntimeWorld {};

TEST_F(AIEffectsTest, Particles)
{
    // The position is in whole units. In the expected lines below, the shot's radius and half its
    // height each come out as 4 units.
    CMapObject* shot = Spawn("impfireball", {W(10), W(20), W(30)});
    shot->lastStruckNormal = {0, 0, -0x10000}; // struck a wall facing -z
    // The count argument sets how many identical lines Particles() records.
    Command(shot, "doexplosionparticles", {std::string("Spark"), 5});
    // Back by its radius along z, raised by half its height, flying back
    // out of the wall.
    EXPECT_EQ(Particles(), std::vector<std::string>(5, "Spark at 10 24 34 heading 0 0 -1"));
    // A negative count adds nothing, so the record still holds only the five lines from the
    // command before.
    Command(shot, "doexplosionparticles", {std::string("Spark"), -1});
    EXPECT_EQ(Particles().size(), 5u);
    // A ceiling struck: from the shot's top, down into the room; a floor
    // struck: from its foot, up.
    const struct {
        FixedVector normal;
        const char* particle;
    } surfaces[] = {{{0, -0x10000, 0}, "Spark at 10 28 30 heading 0 -1 0"},
                    {{0, 0x10000, 0}, "Spark at 10 20 30 heading 0 1 0"}};
    for (const auto& surface : surfaces) {
        // Each case starts from an empty world, and the record then holds just this case's two
        // lines.
        OBJECT_DeleteAllObjects();
        shot = Spawn("impfireball", {W(10), W(20), W(30)});
        shot->lastStruckNormal = surface.normal;
        Command(shot, "doexplosionparticles", {std::string("Spark"), 2});
        EXPECT_EQ(Particles(), std::vector<std::string>(2, surface.particle));
    }
    // An oversized count is reported through Error and the command goes on running. An unknown
    // particle type is reported through Fatal.
    EXPECT_EQ(Error([&] { Command(shot, "doexplosionparticles", {std::string("Spark"), 1025}); }),
              "aiscriptcommand_DoExplosionParticles: Too many particles, 1025!");
    EXPECT_EQ(Fatal([&] { Command(shot, "doexplosionparticles", {std::string("Smoke"), 1}); }),
              "aiscriptcommand_DoExplosionParticles: Unknown particle type, \"Smoke\"!");

    OBJECT_DeleteAllObjects();
    shot = Spawn("impfireball", {W(10), W(20), W(30)});
    RUNTIMEWORLD_SetSpawnPoint(shot, {{W(1), W(2), W(3)}, 0, 0});
    // 0x40000000 is a quarter of the 32-bit binary-degree circle.
    shot->angles[0] = 0x40000000; // facing +x
    // The object's yaw is added to the one given (a quarter turn more in
    // binary degrees) unless the last argument but two says not.
    Command(shot, "spawnparticles", {std::string("Spark"), 2, false, 16384, 0});
    // With `false`, the quarter turn in 16384 (of 65536) is added to the object's quarter turn,
    // giving a half turn: heading 0 0 -1. With `true`, the 16384 is used alone: heading 1 0 0.
    // Both use the spawn point (1 2 3), not the object's position.
    Command(shot, "spawnparticles", {std::string("Spark"), 2, true, 16384, 0});
    EXPECT_EQ(Particles(), (std::vector<std::string>{"Spark at 1 2 3 heading 0 0 -1", "Spark at 1 2 3 heading 0 0 -1",
                                                     "Spark at 1 2 3 heading 1 0 0", "Spark at 1 2 3 heading 1 0 0"}));
    // The message names both the bad type and the spawning object's type.
    EXPECT_EQ(Fatal([&] { Command(shot, "spawnparticles", {std::string("Smoke"), 1, true, 0, 0}); }),
              "aiscriptcommand_SpawnParticles: Tried to spawn invalid particle type \"Smoke\" from map object "
              "\"impfireball\"!");
}

TEST_F(AIEffectsTest, Decals)
{
    // A floor at y = 2 (face 1), a ceiling at y = 18 (face 2) and a wall
    // (face 0) at z = 200, out of the reach of the directional decal.
    const auto build = [](int32_t wall) {
        BuildMap({{50, -50, wall}, {-50, -50, wall}, {-50, 50, wall}, {50, 50, wall}, {-50, 2, -50}, {-50, 2, 50},
                  {50, 2, 50}, {50, 2, -50}, {-50, 18, -50}, {50, 18, -50}, {50, 18, 50}, {-50, 18, 50}},
                 {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}});
    };
    // The imp's feet rest on the floor at y = 2.
    CMapObject* imp = Spawn("Imp", {W(1), W(2), W(3)});
    build(200);
    Command(imp, "spawnimpactdecal", {std::string("Scorch")});
    Command(imp, "spawnfloordecal", {std::string("Scorch")});
    EXPECT_TRUE(Decals().empty()); // struck no face, stands on none
    // Face 2 is the ceiling, so the impact decal goes to y 18 above the imp. The floor decal goes
    // to face 1 at its feet. Both keep the imp's x and z.
    imp->lastStruckFace = 2;
    imp->lastStruckNormal = {0, -0x10000, 0}; // a ceiling
    imp->standingFace = 1;
    Command(imp, "spawnimpactdecal", {std::string("Scorch")});
    Command(imp, "spawnfloordecal", {std::string("Scorch")});
    EXPECT_EQ(Decals(), (std::vector<std::string>{"1 Scorch at 1 2 3", "2 Scorch at 1 18 3"}));

    // Traced from the imp's middle along its facing, past the imp itself.
    Command(imp, "spawndirectionaldecal", {std::string("Scorch"), 0, 0, W(100)});
    // The wall at z = 200 lies beyond the 100-unit reach from z = 3, so no decal is added.
    EXPECT_EQ(Decals().size(), 2u);
    // With the wall at z = 28 the trace reaches it. It starts at y 10, the imp's middle, and runs
    // along +z for yaw 0. After the rebuild only this decal is listed.
    build(28);
    Command(imp, "spawndirectionaldecal", {std::string("Scorch"), 0, 0, W(100)});
    EXPECT_EQ(Decals(), std::vector<std::string>{"0 Scorch at 1 10 28"});
    // The imp is no longer ignored: a trace meets it again.
    TraceResult trace = {};
    CollisionSegment segment;
    // A segment through the imp's middle along z checks that the imp is solid to traces again
    // after the command.
    COLLISION_SetupSegment(segment, {W(1), W(10), -W(20)}, {W(1), W(10), W(20)});
    COLLISION_TraceSegment(trace, segment, 8);
    EXPECT_EQ(trace.object, imp);
    // The two commands fail the same way. Only the shared part of the message is checked, because
    // each message starts with its own command name.
    for (const char* command : {"spawnimpactdecal", "spawnfloordecal"})
        EXPECT_EQ(Fatal([&] { Command(imp, command, {std::string("Soot")}); }).find("Tried to spawn invalid decal type \"Soot\" from map object \"Imp\"!") != std::string::npos,
                  true);
}

TEST_F(AIEffectsTest, LightsAndLooks)
{
    CMapObject* imp = Spawn("Imp", {0, W(10), 0});
    imp->dynamicLightColor[1] = 0.5f;
    // The light becomes the imp's only child and targets it. Its colour is copied from the imp's
    // dynamicLightColor. It stands 16 units above the imp's feet.
    Command(imp, "dodynamiclight", {200, 50, 2, 7});
    ASSERT_EQ(imp->children.size(), 1u);
    CDynamicLight* light = dynamic_cast<CDynamicLight*>(imp->children[0]);
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->IsKindOf(OBJECTTYPE_FindType("DynamicLight")));
    EXPECT_EQ(light->position.y, W(26));
    EXPECT_FLOAT_EQ(light->lightRadius, 200.0f);
    EXPECT_FLOAT_EQ(light->intensity, 0.5f);
    EXPECT_EQ(light->lifetime, 7u);
    EXPECT_EQ(light->target, imp);
    EXPECT_FLOAT_EQ(light->colour[1], 0.5f);
    Command(light, "turnlightoff");
    EXPECT_FALSE(light->on);
    Command(light, "turnlighton");
    EXPECT_TRUE(light->on);
    Command(imp, "turnlighton"); // not a light: nothing to switch
    EXPECT_EQ(LIGHT_Get(imp), nullptr);

    // The alpha value is stored unchanged.
    Command(imp, "setalpha", {128});
    EXPECT_EQ(imp->alpha, 128);
    CMeshMapObject* bat = MESHMAPOBJECT_Get(Spawn("Bat"));
    Command(bat, "fadeoutshadow", {40});
    Command(imp, "fadeoutshadow", {40}); // no mesh object: no shadow to fade
    EXPECT_EQ(bat->shadowFadeDuration, 40);
    // No result is checked: these two commands only have to run on a material name the bat's mesh
    // may not have.
    Command(bat, "setmaterialvisibility", {std::string("lamp"), false});
    Command(bat, "setmaterialtexture", {std::string("lamp"), std::string("off.png")});
}

TEST_F(AIEffectsTest, SoundsAndMusicWithoutASoundSystem)
{
    CSoundObject* speaker = static_cast<CSoundObject*>(Spawn("Speaker"));
    TEXT_Copy(speaker->sound, "hum.wav");
    // getsound returns the sound object's file name. The imp, which is not a sound object, gets an
    // empty string.
    EXPECT_EQ(ResultString(Command(speaker, "getsound")), "hum.wav");
    CMapObject* imp = Spawn("Imp"); // not a sound object
    EXPECT_EQ(ResultString(Command(imp, "getsound")), "");
    // A sound that cannot be found has length 0.
    EXPECT_EQ(ResultInt(Command(imp, "getsoundlength", {std::string("missing.wav")})), 0);
    Command(imp, "playsound", {std::string("growl.wav"), 100, 0, 0});
    Command(imp, "stopsounds", {true});
    Command(imp, "stopmusic");
    Command(imp, "playbossmusic");
    Command(imp, "fadeoutmusic", {30});
    // Without a sound system the music fade is still recorded in slot 0, with the duration given
    // in the command.
    const SoundFade& fade = SOUND_GetFade(0);
    EXPECT_EQ(fade.kind, 1u);
    EXPECT_EQ(fade.duration, 30u);
}

TEST_F(AIEffectsTest, ScreenFlashesAndShakes)
{
    CMapObject* imp = Spawn("Imp");
    Command(imp, "fadetocolor", {0x110, 0x20, 0x30, 20});
    Command(imp, "fadefromcolor", {1, 2, 3, 5});
    // Each colour channel keeps only its low byte, so 0x110 is recorded as 10. The first field is
    // 0 for a fade to a colour and 1 for a fade from one.
    EXPECT_EQ(ScreenFlashes(), (std::vector<std::string>{"0 102030 20", "1 010203 5"}));

    CCamera* camera = CAMERA_Get(Spawn("Camera"));
    // The amplitude argument is fixed point: W(4) becomes 4.0. The angular argument 2 is stored
    // scaled to W(2).
    Command(imp, "doscreenshake", {30, W(4), 2, 5});
    EXPECT_EQ(camera->shake.ticks, 30u);
    EXPECT_FLOAT_EQ(camera->shake.amplitude, 4.0f);
    EXPECT_FLOAT_EQ(camera->shake.startAmplitude, 4.0f);
    EXPECT_EQ(camera->shake.angular, uint32_t(W(2)));
    EXPECT_EQ(camera->shake.startFade, 5);
    camera->shake.ticks = 10;
    camera->shake.amplitude = 8.0f;
    Command(imp, "doscreenshake", {30, W(4), 2, 5});
    EXPECT_EQ(camera->shake.ticks, 10u); // a stronger shake runs on
    // Amplitude 9 beats the running 8, so this shake replaces the one running.
    Command(imp, "doscreenshake", {20, W(9), 0, 0});
    EXPECT_EQ(camera->shake.ticks, 20u);
}

// A fixture whose world records game events as text lines, which GameEventsHeard returns.
class AIEffectsEvents : public RuntimeGameEventWorld {};

TEST_F(AIEffectsEvents, GameScriptMapScriptAndCutscenes)
{
    // A map script whose function keeps its four arguments and activator.
    auto record = std::make_unique<ScriptRecord>();
    TEXT_Copy(record->name, "test.map");
    TEXT_Copy(record->folder, "mapscriptincludes");
    const char text[] = "void open(string a, string b, string c, string d) { delay(100); }";
    // The parser takes a writable char buffer, so the text is copied into one.
    char* source = static_cast<char*>(malloc(sizeof(text)));
    memcpy(source, text, sizeof(text));
    {
        // Fatal errors raised while parsing are caught only inside this block.
        FatalErrorCatcher catcher;
        MAPSCRIPTPARSE_ParseScript(*record, source);
    }
    MAPSCRIPT_InstallMapScript(std::move(record));

    CMapObject* imp = Spawn("Imp");
    // The three boss events are heard in the order the commands ran.
    Command(imp, "beginbossintrosequence");
    Command(imp, "beginbossdeathsequence");
    Command(imp, "bossdeathsequencecomplete");
    EXPECT_EQ(GameEventsHeard(), (std::vector<std::string>{"begin boss intro sequence", "begin boss death sequence",
                                                           "boss death sequence complete"}));
    const struct {
        int32_t argument;
        uint32_t word;
    } freezes[] = {{0, 63}, {63, 0}, {0x41, 62}};
    for (const auto& freeze : freezes) {
        Command(imp, "freezeaction", {freeze.argument});
        EXPECT_EQ(GAMESCRIPT_GetFreezeAction(), freeze.word) << freeze.argument;
    }
    // The integers arrive as the function's string arguments. 2147483647 checks that the largest
    // int converts intact.
    Command(imp, "executemapscript", {std::string("open"), 1, -2, 3, 2147483647});
    // delay(100) keeps the function running, so its thread and locals can still be read.
    ASSERT_EQ(MAPSCRIPT_GetNumRunningFunctions(), 1u);
    const MapScriptThread* thread = MAPSCRIPT_GetRunningFunction(0);
    EXPECT_EQ(thread->activator, imp);
    const ScriptState& state = *MAP_GetMapScriptState();
    const char* const expected[] = {"1", "-2", "3", "2147483647"};
    for (int i = 0; i < 4; ++i) {
        char argument[128];
        // Locals 0 to 3 of the first running function hold the four arguments.
        SCRIPTVALUE_GetString(state.functionLocals[0][size_t(i)], argument);
        EXPECT_STREQ(argument, expected[i]) << i;
    }
    Command(imp, "displaybindingstring", {1});
    EXPECT_EQ(HUD_GetState().prompt, 1u);
    // Cutscenes are kept out of the time and score attacks, and none runs.
    GAME_SetGameMode(1);
    EXPECT_FALSE(ResultInt(Command(imp, "allowcutscenes")));
    EXPECT_FALSE(ResultInt(Command(imp, "iscutsceneactive")));
    GAME_SetGameMode(0);
    // With game mode 0 and a cutscene running, cutscenes are allowed and one is active.
    RunCutscene(true);
    EXPECT_TRUE(ResultInt(Command(imp, "allowcutscenes")));
    EXPECT_TRUE(ResultInt(Command(imp, "iscutsceneactive")));
}

TEST_F(AIEffectsTest, EndingTheKillChain)
{
    CMapObject* imp = Spawn("Imp");
    // With no player, the command returns and leaves nothing to check.
    Command(imp, "endkillchain"); // no player
    CPlayer* player = PLAYER_Get(Spawn("Player"));
    player->killChain = 3;
    player->finisherLevel = 240;
    CMapObject* finisher = Spawn("impfireball");
    finisher->mapFlags = 0x20000000;
    Command(imp, "endkillchain");
    EXPECT_EQ(player->killChain, 3u); // a finisher shot still flies
    // Once the finisher shot is marked removed, nothing in flight holds the chain open, so the
    // chain ends.
    finisher->flags |= OBJECT_FLAG_REMOVED;
    Command(imp, "endkillchain");
    EXPECT_TRUE(ACHIEVEMENTS_GetAchievement(35)->achieved);
    EXPECT_TRUE(ACHIEVEMENTS_GetAchievement(36)->achieved);
    EXPECT_EQ(player->killChain, 0u);
    EXPECT_EQ(player->finisherLevel, 0u);
    player->killChain = 2;
    player->finisherLevel = 999;
    TEST_ResetFrontEnd(); // every achievement locked again
    // With every achievement locked again, ending this chain unlocks neither achievement, yet the
    // chain is still reset to 0.
    Command(imp, "endkillchain");
    EXPECT_FALSE(ACHIEVEMENTS_GetAchievement(35)->achieved);
    EXPECT_FALSE(ACHIEVEMENTS_GetAchievement(36)->achieved);
    EXPECT_EQ(player->killChain, 0u);
}

TEST_F(AIEffectsTest, OutputLines)
{
    CMapObject* imp = Spawn("Imp");
    // An empty buffer prints an empty line.
    Command(imp, "printoutput");
    EXPECT_EQ(TEST_ConsoleLine(), "");
    Command(imp, "addoutputstring", {std::string("100% ")});
    Command(imp, "addoutputint", {-7});
    Command(imp, "addoutputbool", {true});
    Command(imp, "addoutputbool", {false});
    Command(imp, "printoutput");
    // The parts are joined with no separator, and the bools print as "true" and "false".
    EXPECT_EQ(TEST_ConsoleLine(), "100% -7truefalse");
    // Twenty 100-character runs make 2000 characters, past the 1023 the line holds. The console
    // shows 255: 100 'a', 100 'b' and 55 'c'.
    for (int i = 0; i < 20; ++i)
        Command(imp, "addoutputstring", {std::string(100, 'a' + char(i))});
    Command(imp, "addoutputint", {5});
    Command(imp, "printoutput");
    // The line holds 1023 characters; the console shows its first 255.
    EXPECT_EQ(TEST_ConsoleLine(), std::string(100, 'a') + std::string(100, 'b') + std::string(55, 'c'));
    // Printing empties the buffer, so a second print shows an empty line.
    Command(imp, "printoutput");
    EXPECT_EQ(TEST_ConsoleLine(), "");
}

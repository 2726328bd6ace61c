/*
 * Builds a test game world, either from small zip archives written into a temporary root (maps,
 * script definitions with skills and a counting game script, title pictures, two meshes) or from
 * the sample data in the build directory. Both constructors end in Start, which brings the game's
 * subsystems up in a fixed order, and the destructor takes them down again. Step advances one
 * frame, StepUntil repeats it until the map reaches a given state, and Run queues console commands
 * and processes them once.
 */
#include "tests/game/frontend/persistence/play_world.h"

#include "core/angle.h"
#include "core/args.h"
#include "core/command.h"
#include "core/console.h"
#include "core/file.h"
#include "core/game.h"
#include "core/renderer.h"
#include "core/skill.h"
#include "core/skybox.h"
#include "core/surface.h"
#include "core/texture.h"
#include "core/timer.h"
#include "game/frontend/persistence/profile.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/persistence/saved_game.h"
#include "game/frontend/screens/loading.h"
#include "game/play/game_classes.h"
#include "game/play/light_object.h"
#include "game/play/player_start.h"
#include "services/service_calls.h"
#include "compiler/script_sets.h"
#include "game/script/script_dispatch.h"
#include "game/script/face_action_object.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "services/services.h"
#include "tests/game/play/map_fixture.h"
#include "tests/support/fake_renderer.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/switch.h"
#include "tests/support/script_runtimes.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

// Five skills for the script definitions archive; only the fifth has a further token after its
// description.
static const char kSkills[] = "{ name = \"Skill0\" description = \"First.\" }\n"
                              "{ name = \"Skill1\" description = \"Second.\" }\n"
                              "{ name = \"Skill2\" description = \"Third.\" }\n"
                              "{ name = \"Skill3\" description = \"Fourth.\" }\n"
                              "{ name = \"Skill4\" description = \"Fifth.\" + erasequicksaves }\n";

PlayWorld::PlayWorld(const std::vector<Map>& maps, const std::vector<ZipMember>& scriptdefs)
{
    // The last argument 1 makes setenv replace any APPDATA value already set, so the variable
    // points into this world's own root.
    setenv("APPDATA", (m_root.Path() / "appdata").c_str(), 1);
    std::vector<ZipMember> members{{"about.txt", "maps"}};
    for (const Map& map : maps)
        members.push_back({"maps/" + map.name, map.bytes, true});
    m_root.Write("game/data/data_maps.zip", TEST_MakeZip(members));
    std::vector<ZipMember> definitions{{"about.txt", "scriptdefs"},
                                       {"skilldef/skills.txt", kSkills},
                                       {"gamescripts/main.txt", TEST_COUNTING_GAME_SCRIPT}};
    // The caller's definitions come after the three fixed members.
    definitions.insert(definitions.end(), scriptdefs.begin(), scriptdefs.end());
    m_root.Write("game/data/data_scriptdefs.zip", TEST_MakeZip(definitions));
    // The title's pictures, for a look at what the title shows between its
    // demos (the test renderer makes each a small square).
    m_root.Write("game/data/data_graphics.zip",
                 TEST_MakeZip({{"about.txt", "graphics"},
                               {"graphics/-notexture-.png", "x"},
                               {"graphics/precache/orrindale.png", "picture"},
                               {"graphics/title/quarnlogo.png", "picture"},
                               {"graphics/title/pressenterkey.png", "picture"},
                               {"graphics/title/torv.png", "picture"}}));
    // Every map load reads these two meshes.
    const std::string mesh = "xof 0303txt 0032\nFrame Box { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }\n";
    m_root.Write("game/data/data_meshes.zip", TEST_MakeZip({{"about.txt", "meshes"},
                                                            {"meshes/bounding.x", mesh},
                                                            {"meshes/weaponless_victory.x", mesh}}));
    // The file system starts only once every archive has been written; Start(true) also starts the
    // game script.
    TEST_StartFileSystem(m_root);
    Start(true);
}

PlayWorld::PlayWorld(SampleData)
{
    setenv("APPDATA", (m_root.Path() / "appdata").c_str(), 1);
    // The program path in the build directory stands as argv[0], and the build directory's data is
    // what this world loads.
    const std::string program = (fs::path(QUARN_BUILD_DIR) / "Quarn").string();
    const char* argv[] = {program.c_str()};
    // Whatever the argument and file-system setup prints is captured and thrown away.
    testing::internal::CaptureStdout();
    ARGS_Construct(1, argv);
    FILE_Construct();
    testing::internal::GetCapturedStdout();
    Start(false);
}

bool PlayWorld::SampleDataBuilt()
{
    // The sample data counts as built when its maps archive exists in the build directory.
    return fs::exists(fs::path(QUARN_BUILD_DIR) / "data/data_maps.zip");
}

std::string PlayWorld::RoomMap()
{
    // A 256 by 128 room with one zone, holding a player start, a light and a map object.
    FixtureMap map = FIXTURE_Room(256, 128);
    map.zones.push_back({1, {0}});
    map.things = {
        {"PlayerStart", FIXTURE_ThingRecord(10, 0, -100, 0x40000000)},
        {"LightObject", FIXTURE_ThingRecord(0, 100, 0, 0, 0, 0, 0, FIXTURE_Words({1, 0.5f, 0.25f, 1, 300}, {1}))},
        {"MapObject", FIXTURE_ThingRecord(-50, 0, 50, 0, 0, 0, 3)},
    };
    return FIXTURE_Encode(map);
}

const char* const PlayWorld::WALKER_TYPES =
    "Walker : Player replaces Player { health = 100 radius = 16 height = 56 viewheight = 40 speed = 8 }\n";

void PlayWorld::Start(bool gameScript)
{
    // The fake renderer goes in first. Because ASSERT_TRUE returns from this void function on
    // failure, a failed SERVICES_Init leaves the map unconstructed.
    TEST_InstallFakeRenderer();
    CONSOLE_Clear();
    TIMER_Construct();
    ANGLE_Construct();
    GAME_Construct();
    TEST_ConstructScriptRuntimes();
    if (gameScript)
        TEST_StartGameScript();
    GAMECLASSES_Register();
    FACEACTION_LendClass();
    OBJECTTYPE_Construct();
    SKILL_Construct();
    SURFACE_Construct();
    SKYBOX_Construct();
    SWITCH_Construct();
    TEXTURE_PrecacheTextures();
    PROFILE_Reset();
    REPLAY_Construct();
    ASSERT_TRUE(SERVICES_Init());
    MAP_Construct();
}

PlayWorld::~PlayWorld()
{
    // Objects are deleted before their types are destructed. The game mode is reset to normal and
    // the command queue is emptied, so the next world starts without them.
    MAP_Destruct();
    REPLAY_Destruct();
    SERVICES_Shutdown();
    SWITCH_Destruct();
    SKYBOX_Destruct();
    SURFACE_Destruct();
    SKILL_Destruct();
    OBJECT_DeleteAllObjects();
    OBJECTTYPE_Destruct();
    TEST_DestructScriptRuntimes();
    TEXTURE_FreeAllTextures();
    RENDERER_Destruct();
    TIMER_Destruct();
    FILE_Destruct();
    ARGS_Destruct();
    GAME_SetGameMode(GAMEMODE_NORMAL);
    COMMAND_ClearQueue();
}

void PlayWorld::Step()
{
    // Queued commands run first. A loaded map is marked as rendered before the loading screen
    // ticks. Gameplay ticks only while the map is running and the game is not paused, and the
    // replay is recorded after the objects have moved.
    COMMAND_Tick();
    if (MAP_GetMapState() == MAPSTATE_LOADED)
        MAP_SetFrameRendered();
    LOADING_Tick();
    MAP_Tick();
    if (MAP_GetMapState() == MAPSTATE_RUNNING && !GAME_IsPaused()) {
        REPLAY_Tick();
        SWITCH_Tick();
        OBJECT_TickObjects();
        REPLAY_RecordEndOfTick();
    }
    GAME_Tick();
    SERVICES_RunCallbacks();
}

bool PlayWorld::StepUntil(uint32_t state, int maxSteps)
{
    // The state is checked before each step, so a map already in that state returns true without a
    // step. After maxSteps steps one last check decides, and maxSteps 0 only checks.
    for (int step = 0; step < maxSteps; ++step) {
        if (MAP_GetMapState() == state)
            return true;
        Step();
    }
    return MAP_GetMapState() == state;
}

void PlayWorld::Run(const char* commands)
{
    // The queued commands are processed by a single tick, with no frame stepped.
    COMMAND_QueueCommands(commands);
    COMMAND_Tick();
}

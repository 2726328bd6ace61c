/*
 * Builds a throwaway game install for tests and starts the engine on it. The first constructor
 * writes archives of maps, two meshes, a graphics placeholder and script definitions under a
 * temporary root. It writes each package as a .qpk whose path becomes a command-line argument,
 * starts the file system from them and runs Start; the second constructor uses the built sample
 * data instead. Start brings the engine's systems up in a fixed order, and the destructor takes
 * them down roughly in reverse. TickUntil drives the loading screen and the map until a given map
 * state.
 */
#include "tests/game/play/game_world.h"

#include "core/angle.h"
#include "core/args.h"
#include "core/file.h"
#include "core/renderer.h"
#include "core/skybox.h"
#include "core/skill.h"
#include "core/surface.h"
#include "core/texture.h"
#include "core/timer.h"
#include "game/frontend/screens/loading.h"
#include "game/play/game_classes.h"
#include "game/play/light_object.h"
#include "game/play/map_object.h"
#include "compiler/ai_script_commands.h"
#include "game/play/player_start.h"
#include "compiler/script_sets.h"
#include "game/script/ai_script.h"
#include "game/script/face_action_object.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "game/script/script_dispatch.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/switch.h"
#include "tests/support/script_runtimes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;


GameWorld::GameWorld(const std::vector<GameFile>& maps, const std::vector<std::vector<GameFile>>& packages,
                     const std::vector<GameFile>& scriptdefs)
{
    // APPDATA is overwritten (third argument 1) with a folder inside the temporary root.
    setenv("APPDATA", (m_root.Path() / "appdata").c_str(), 1);
    std::vector<ZipMember> members{{"about.txt", "maps"}};
    for (const GameFile& map : maps)
        members.push_back({"maps/" + map.name, map.bytes, true});
    m_root.Write("game/data/data_maps.zip", TEST_MakeZip(members));
    // Every map load reads these two meshes.
    const std::string mesh = "xof 0303txt 0032\nFrame Box { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }\n";
    m_root.Write("game/data/data_meshes.zip", TEST_MakeZip({{"about.txt", "meshes"},
                                                            {"meshes/bounding.x", mesh},
                                                            {"meshes/weaponless_victory.x", mesh}}));
    m_root.Write("game/data/data_graphics.zip",
                 TEST_MakeZip({{"about.txt", "graphics"}, {"graphics/-notexture-.png", "x"}}));
    // Dynamic lights run the sample data's script of their type.
    std::vector<ZipMember> definitions{
        {"about.txt", "scriptdefs"},
        {"aiscripts/dynamiclight.txt",
         TEST_ReadFile(TEST_SourceFolder() / "data/scriptdefs/aiscripts/dynamiclight.txt")},
        {"gamescripts/main.txt", TEST_COUNTING_GAME_SCRIPT}};
    for (const GameFile& file : scriptdefs)
        definitions.push_back({file.name, file.bytes, true});
    m_root.Write("game/data/data_scriptdefs.zip", TEST_MakeZip(definitions));
    // Packages are written before the file system starts, since their paths are its arguments.
    const std::vector<std::string> arguments = WritePackages(packages);
    TEST_StartFileSystem(m_root, arguments);
    Start(true);
}

// Package i goes to package<i>.qpk in the root with an about.txt added; the returned full paths
// keep the packages' order.
std::vector<std::string> GameWorld::WritePackages(const std::vector<std::vector<GameFile>>& packages)
{
    std::vector<std::string> arguments;
    for (size_t i = 0; i < packages.size(); ++i) {
        std::vector<ZipMember> files{{"about.txt", "package"}};
        for (const GameFile& file : packages[i])
            files.push_back({file.name, file.bytes, true});
        const std::string name = "package" + std::to_string(i) + ".qpk";
        m_root.Write(name, TEST_MakeZip(files));
        arguments.push_back((m_root.Path() / name).string());
    }
    return arguments;
}

GameWorld::GameWorld(SampleData, const std::vector<std::vector<GameFile>>& packages)
{
    setenv("APPDATA", (m_root.Path() / "appdata").c_str(), 1);
    std::vector<std::string> arguments = WritePackages(packages);
    // The built executable's path goes first, as argv[0] would, ahead of the package paths.
    arguments.insert(arguments.begin(), (fs::path(QUARN_BUILD_DIR) / "Quarn").string());
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    // Output from argument and file-system set-up is captured and thrown away.
    testing::internal::CaptureStdout();
    ARGS_Construct(int(argv.size()), argv.data());
    FILE_Construct();
    testing::internal::GetCapturedStdout();
    Start(false);
}

bool GameWorld::SampleDataBuilt()
{
    return fs::exists(fs::path(QUARN_BUILD_DIR) / "data/data_maps.zip");
}

void GameWorld::Start(bool gameScript)
{
    // A lightmap renderer is installed first, the script runtimes' start-up output is dropped, and
    // MAP_Construct comes last.
    renderer = new CLightmapRenderer;
    RENDERER_Install(renderer);
    TIMER_Construct();
    ANGLE_Construct();
    testing::internal::CaptureStdout();
    TEST_ConstructScriptRuntimes();
    if (gameScript)
        TEST_StartGameScript();
    testing::internal::GetCapturedStdout();
    GAMECLASSES_Register();
    FACEACTION_LendClass();
    OBJECTTYPE_Construct();
    SKILL_Construct();
    SURFACE_Construct();
    SKYBOX_Construct();
    SWITCH_Construct();
    TEXTURE_PrecacheTextures();
    MAP_Construct();
}

GameWorld::~GameWorld()
{
    // Teardown runs roughly opposite to Start: the map goes first, objects are deleted before
    // their types are destroyed, and the file system and arguments go last.
    MAP_Destruct();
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
}

std::vector<std::string> GameWorld::MapScriptFunctions()
{
    std::vector<std::string> names;
    // Empty when no map script is loaded; otherwise the function names in the script's order.
    if (const ScriptRecord* script = MAP_GetMapScriptBuffer())
        for (const ScriptFunctionDef& function : script->functions)
            names.push_back(function.name);
    return names;
}

// Uses gtest assertions, so a failed check returns from this helper at once without running the
// command.
void GAMEWORLD_RunAICommand(CObject* object, const char* name, bool argument)
{
    CMapObject* mapObject = MAPOBJECT_GetMapObject(object);
    ASSERT_NE(mapObject, nullptr) << name;
    ASSERT_NE(mapObject->script, nullptr) << name;
    const int32_t index = AISCRIPTCOMMAND_GetCommandIndex(name);
    ASSERT_GE(index, 0) << name;
    // The argument is pushed onto the object's script stack as one zeroed value typed bool before
    // the command runs.
    ScriptValue& value = mapObject->scriptState.stack.Append();
    memset(&value, 0, sizeof(value));
    value.type = SCRIPT_TYPE_BOOL;
    value.payload[0] = argument;
    AISCRIPTCOMMAND_RunCommand(index, object, *mapObject->script, mapObject->scriptState);
}

bool GameWorld::TickUntil(uint32_t state, int maxTicks)
{
    // The state is checked before each tick, so a map already in that state returns true with no
    // tick. The check after the loop still counts a state reached on the final tick.
    for (int tick = 0; tick < maxTicks; ++tick) {
        if (MAP_GetMapState() == state)
            return true;
        // While the map is LOADED, each tick first reports a rendered frame.
        if (MAP_GetMapState() == MAPSTATE_LOADED)
            MAP_SetFrameRendered();
        // The main loop's step of the loading screen (its fade out), then
        // the map's.
        LOADING_Tick();
        MAP_Tick();
    }
    return MAP_GetMapState() == state;
}

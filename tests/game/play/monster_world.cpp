/*
 * Builds a GameWorld for monster tests from object definitions, a game-event recorder as the main
 * game script, AI scripts and extra files, and optionally runs a map. Its helpers spawn objects at
 * float positions, report the game events heard, read script variables and state names, and tick
 * every object.
 */
#include "tests/game/play/monster_world.h"

#include "core/game.h"
#include "core/text.h"
#include "compiler/script_record.h"
#include "game/script/script_value.h"
#include "tests/game/play/object_record_support.h"
#include "tests/support/front_end.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

MonsterWorld::MonsterWorld(const std::string& objectdefs, const std::vector<GameFile>& scripts, const std::string& map,
                           const std::vector<GameFile>& files)
{
    // The extra files come first, followed by the definitions, the recorder script and the AI
    // scripts.
    std::vector<GameFile> package = files;
    package.push_back({"objectdef/test.txt", objectdefs});
    package.push_back({"gamescripts/main.txt", TEST_GameEventRecorder()});
    for (const GameFile& script : scripts)
        package.push_back({"aiscripts/" + script.name, script.bytes});
    std::vector<GameFile> maps;
    if (!map.empty())
        maps.push_back({"test.map", map});
    m_world = std::make_unique<GameWorld>(maps, std::vector<std::vector<GameFile>>{package});
    TEST_ResetFrontEnd();
    // Output printed while the recorder starts, and later while the map loads, is captured and
    // thrown away.
    testing::internal::CaptureStdout();
    TEST_StartGameEventRecorder();
    testing::internal::GetCapturedStdout();
    if (!map.empty()) {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(MAP_ChangeMap("test"));
        EXPECT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
        testing::internal::GetCapturedStdout();
    }
}

MonsterWorld::~MonsterWorld()
{
    // Game mode returns to 0 and the recorder stops before the world is reset.
    GAME_SetGameMode(0);
    TEST_StopGameEventRecorder();
    TEST_ClearFrontEnd();
    m_world.reset();
}

std::vector<std::string> MonsterWorld::GameEvents()
{
    return TEST_GameEventsHeard();
}

CMapObject* MonsterWorld::Spawn(const char* type, float x, float y, float z, uint32_t yaw)
{
    CMapObject* object = MAPOBJECT_GetMapObject(OBJECT_CreateObject(OBJECTTYPE_FindType(type)));
    EXPECT_NE(object, nullptr) << type;
    if (!object)
        return nullptr;
    object->angles[0] = yaw;
    // Positions go into 16.16 fixed point: x = 1.5 becomes 98304.
    object->SetPosition(int32_t(x * 65536), int32_t(y * 65536), int32_t(z * 65536));
    object->previousPosition = object->position;
    return object;
}

int32_t MonsterWorld::Variable(const CMapObject* object, const char* name)
{
    return TEST_ScriptVariable(object->script, object->scriptState, name);
}

std::string MonsterWorld::State(const CMapObject* object)
{
    // An object without a script, or with a state index past its script's states, gets the empty
    // name.
    if (!object->script || object->scriptState.currentState >= object->script->states.size())
        return "";
    return object->script->states[object->scriptState.currentState].name;
}

void MonsterWorld::Tick(int ticks)
{
    // Every object is ticked, unlike MeshWorld::Tick, which ticks one.
    for (int i = 0; i < ticks; ++i)
        OBJECT_TickObjects();
}

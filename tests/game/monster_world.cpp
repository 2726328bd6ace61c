/*
 * Builds a game world from test object definitions, AI scripts, extra files and an optional map,
 * and lends the script runtime a table of services that write each call as a line in a shared log
 * and do nothing else. Tests spawn objects by type name at positions given in whole units, step
 * every object with Tick, and read back script variables and the name of each object's current
 * state. The destructor takes the service table back before it resets the game mode and releases
 * the world.
 */
#include "tests/game/monster_world.h"

#include "core/game.h"
#include "core/text.h"
#include "script/compiler/script_record.h"
#include "script/runtime/script_access.h"
#include "script/runtime/script_value.h"
#include "tests/game/object_record_support.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_type.h"

#include <gtest/gtest.h>

// Shared by every instance; the constructor and LendServices clear it.
std::vector<std::string> MonsterWorld::services;

static void monsterworld_Log(const std::string& line)
{
    MonsterWorld::services.push_back(line);
}

// Each action logs its name and any arguments, and the queries answer fixed values: two secrets in
// total, lives code not entered, episode started. The setters for those do nothing.
static ScriptServiceAccess monsterworld_Services()
{
    ScriptServiceAccess s = {};
    s.AddKill = [] { monsterworld_Log("AddKill"); };
    s.RemoveKill = [] { monsterworld_Log("RemoveKill"); };
    s.AddMonster = [] { monsterworld_Log("AddMonster"); };
    s.RemoveMonster = [] { monsterworld_Log("RemoveMonster"); };
    s.AddTreasureTotal = [] { monsterworld_Log("AddTreasureTotal"); };
    s.RemoveTreasureTotal = [] { monsterworld_Log("RemoveTreasureTotal"); };
    s.CapMedal = [](uint32_t tier) { monsterworld_Log("CapMedal " + std::to_string(tier)); };
    s.FlashCounter = [](int32_t counter) { monsterworld_Log("FlashCounter " + std::to_string(counter)); };
    s.UnlockAchievement = [](int32_t index) { monsterworld_Log("UnlockAchievement " + std::to_string(index)); };
    // Null text is logged as (none); the texture and the last argument are ignored.
    s.ShowHudMessage = [](const char* text, TextureRecord*, int32_t slot, int32_t) {
        monsterworld_Log("ShowHudMessage " + std::string(text ? text : "(none)") + " " + std::to_string(slot));
    };
    s.SendGameScriptEvent = [](const char* name) { monsterworld_Log("SendGameScriptEvent " + std::string(name)); };
    s.ShowControlHint = [](int32_t control) { monsterworld_Log("ShowControlHint " + std::to_string(control)); };
    s.AddSecret = [] { monsterworld_Log("AddSecret"); };
    s.GetSecretTotal = [] { return int32_t(2); };
    s.OpenMenu = [](const char* name) { monsterworld_Log("OpenMenu " + std::string(name)); };
    s.StartGameOver = [] { monsterworld_Log("StartGameOver"); };
    s.ResetHud = [] { monsterworld_Log("ResetHud"); };
    s.GetLivesCodeEntered = [] { return false; };
    s.SetLivesCodeEntered = [](bool) {};
    s.GetEpisodeStarted = [] { return uint8_t(1); };
    s.SetEpisodeStarted = [](uint8_t) {};
    return s;
}

MonsterWorld::MonsterWorld(const std::string& objectdefs, const std::vector<GameFile>& scripts, const std::string& map,
                           const std::vector<GameFile>& files)
{
    services.clear();
    // Extra files come first, then the object definitions as objectdef/test.txt, then each script
    // under aiscripts/ by its name.
    std::vector<GameFile> package = files;
    package.push_back({"objectdef/test.txt", objectdefs});
    for (const GameFile& script : scripts)
        package.push_back({"aiscripts/" + script.name, script.bytes});
    std::vector<GameFile> maps;
    // Only a non-empty map is mounted, as test.map.
    if (!map.empty())
        maps.push_back({"test.map", map});
    m_world = std::make_unique<GameWorld>(maps, std::vector<std::vector<GameFile>>{package});
    // Lent before the map changes, so any service call made while it loads is logged.
    LendServices();
    if (!map.empty()) {
        // Anything the map change prints is captured and thrown away.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(MAP_ChangeMap("test"));
        // Waits until the map is running before returning.
        EXPECT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
        testing::internal::GetCapturedStdout();
    }
}

MonsterWorld::~MonsterWorld()
{
    // The table is withdrawn before the world is released.
    SCRIPTACCESS_SetServiceAccess(nullptr);
    GAME_SetGameMode(0);
    m_world.reset();
}

void MonsterWorld::LendServices()
{
    services.clear();
    const ScriptServiceAccess table = monsterworld_Services();
    SCRIPTACCESS_SetServiceAccess(&table);
}

// If the type yields no object, the expectation fails with the type name and the method returns
// nullptr.
CMapObject* MonsterWorld::Spawn(const char* type, float x, float y, float z, uint32_t yaw)
{
    CMapObject* object = MAPOBJECT_GetMapObject(OBJECT_CreateObject(OBJECTTYPE_FindType(type)));
    EXPECT_NE(object, nullptr) << type;
    if (!object)
        return nullptr;
    // The yaw is stored as given, unscaled.
    object->angles[0] = yaw;
    // Units become fixed point by multiplying by 65536: x = 1.5 gives 98304, and the int32_t cast
    // drops any fraction.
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
    // Returns an empty string when there is no script or the current state index is past the end
    // of its states.
    if (!object->script || object->scriptState.currentState >= object->script->states.size())
        return "";
    return object->script->states[object->scriptState.currentState].name;
}

// Each tick steps only the objects; the map and the game are not ticked.
void MonsterWorld::Tick(int ticks)
{
    for (int i = 0; i < ticks; ++i)
        OBJECT_TickObjects();
}

// Map objects of test types with test scripts: a GameWorld whose package
// holds the object definitions and AI scripts given, optionally a map
// loaded and running, the front end reset and a game script that keeps the
// events the game sends it.
#pragma once

#include "game/play/map_object.h"
#include "tests/game/play/game_world.h"

#include <memory>
#include <string>
#include <vector>

class MonsterWorld {
public:
    // The definitions go into "objectdef/test.txt", each script into
    // "aiscripts/<name>", the other files as named; a map, when given, is
    // loaded as "test" and runs.
    MonsterWorld(const std::string& objectdefs, const std::vector<GameFile>& scripts, const std::string& map = "",
                 const std::vector<GameFile>& files = {});
    ~MonsterWorld();

    // A new object of the type at the point (whole units), placed in the
    // trees.
    static CMapObject* Spawn(const char* type, float x, float y, float z, uint32_t yaw = 0);
    // An object variable of the object's script by name (-1 when it has none).
    static int32_t Variable(const CMapObject* object, const char* name);
    // The name of the state the object's script is in.
    static std::string State(const CMapObject* object);
    // Runs the object tick that many times.
    static void Tick(int ticks);
    // The events the game script heard, in order ("player died", ...).
    static std::vector<std::string> GameEvents();

private:
    std::unique_ptr<GameWorld> m_world;
};

// A running map for the player's tests: a room with a player start, the
// hero type that replaces "Player" (its keys, start items and mass), a
// monster, items and power-ups of each kind, the front end reset once the
// map runs, and the game script's events recorded (MonsterWorld).
#pragma once

#include "game/play/player.h"
#include "tests/game/play/map_fixture.h"
#include "tests/game/play/monster_world.h"

#include <gtest/gtest.h>

#include <memory>

class PlayerWorld : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The room's map with its player start facing +x; tests add to it
    // before Load.
    static FixtureMap Room();
    // Loads the map (the room when none is given) and runs it.
    void Load(const FixtureMap& map = Room());

    static CPlayer& Player() { return *PLAYER_GetPlayer(); }
    // The player's tick and the object tick around it, that many times.
    static void Tick(int ticks) { MonsterWorld::Tick(ticks); }
    // Gives the player count of the named item type through its give slot.
    static bool Give(const char* type, int32_t count = 1);

    std::unique_ptr<MonsterWorld> world;
};

// The hero's objectdef values.
constexpr int32_t HERO_SPEED = 8 << 16;
constexpr int32_t HERO_VIEW_HEIGHT = 40 << 16;

// The menus' test game (fonts, skills, the recording renderer) with a HUD
// definition read, a running map, the kill chain and kill combo tables of
// the fixture and a player object.
#pragma once

#include "game/play/player.h"
#include "tests/game/frontend/menus/menu_fixture.h"

class HudTest : public MenuTest {
protected:
    void SetUp() override;
    void TearDown() override;
    static void Tick(int count);
    static CPlayer& Player() { return *PLAYER_GetPlayer(); }
    // The rewards of the fixture's tables: a chain of 3 or more, a combo of
    // 2 or more.
    static constexpr int32_t CHAIN_REWARD = 100;
    static constexpr int32_t COMBO_REWARD = 10;
};

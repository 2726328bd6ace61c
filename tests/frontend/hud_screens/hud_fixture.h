// The menus' test game (fonts, skills, the recording renderer) with a HUD
// definition read, a running map and the stand-in player.
#pragma once

#include "core/main/pending_modules.h"
#include "tests/frontend/menus/menu_fixture.h"

class HudTest : public MenuTest {
protected:
    void SetUp() override;
    void TearDown() override;
    static void Tick(int count);
    static PlayerFrontEndState& Player() { return PLAYER_GetStandInState(); }
};

// The menus with the local services layer started in the test game's user
// folder and the three handlers constructed over it; the pump as the game
// step runs it.
#pragma once

#include "tests/game/frontend/menus/menu_fixture.h"

#include <filesystem>

class SteamTest : public MenuTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The handlers over the layer (started unless withoutService).
    void StartHandlers(bool withoutService = false);
    void StopHandlers();
    // Waits for the worker, then delivers what arrived.
    static void Pump();
    // Pumps while the leaderboards are busy (a chain of requests).
    static void PumpChain();
    std::filesystem::path UserFolder() const;
    static int32_t storedNotices;
};

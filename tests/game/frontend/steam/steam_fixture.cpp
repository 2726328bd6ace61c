/*
 * Runs the services layer and the achievements, leaderboards and workshop handlers for the Steam
 * tests. The handlers are constructed after the layer starts and destructed in reverse order.
 * TearDown resets the failure mode before shutting the layer down.
 */
#include "tests/game/frontend/steam/steam_fixture.h"

#include "game/frontend/steam/achievements.h"
#include "game/frontend/steam/leaderboards.h"
#include "game/frontend/steam/workshop.h"
#include "services/service_calls.h"
#include "services/services.h"
#include "services/user_stats.h"

int32_t SteamTest::storedNotices;

void SteamTest::SetUp()
{
    MenuTest::SetUp();
    storedNotices = 0;
}

void SteamTest::TearDown()
{
    StopHandlers();
    SERVICES_SetFailureMode(SERVICEFAILURE_NONE);
    SERVICES_Shutdown();
    MenuTest::TearDown();
}

void SteamTest::StartHandlers(bool withoutService)
{
    if (!withoutService) {
        ASSERT_TRUE(SERVICES_Init());
    }
    ACHIEVEMENTS_Construct();
    LEADERBOARDS_Construct();
    WORKSHOP_Construct();
}

void SteamTest::StopHandlers()
{
    WORKSHOP_Destruct();
    LEADERBOARDS_Destruct();
    ACHIEVEMENTS_Destruct();
}

void SteamTest::Pump()
{
    SERVICES_WaitForIdle();
    SERVICES_RunCallbacks();
}

void SteamTest::PumpChain()
{
    // The cap of 20 pumps makes a chain that never ends fail the test instead of hanging it.
    for (int i = 0; i < 20 && LEADERBOARDS_IsBusy(); ++i)
        Pump();
}

std::filesystem::path SteamTest::UserFolder() const
{
    return game->Root().Path() / "appdata/Quarn";
}

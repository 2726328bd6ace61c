// A new game chosen from the menus zooms the menu screen's picture and
// fades it to black over 60 ticks. A device reset (a display setting
// applied, the window moved to another display) releases the texture the
// picture was rendered into: the menus render it again for every frame
// that still draws it, the countdown's last tick included, so no frame
// draws a released texture (AddressSanitizer tells). Halfway, the frame
// after a reset still shows the menu screen through the fade (kept as
// build/tests/transition_after_reset.png).
#include "tests/programs/game_run/game_run.h"
#include "tests/support/game_start.h"

#include "core/main_loop.h"
#include "core/renderer.h"
#include "game/frontend/menus/menus.h"
#include "game/world/map.h"

#include <set>
#include <vector>

namespace {

MainLoopSteps g_steps;
std::set<int32_t> g_resetAt;   // the countdowns at which to reset
std::set<int32_t> g_resetDone; // those reset

// After the tick, before the frame: the reset, at the counts asked for;
// that frame is drawn.
void TickThenReset()
{
    g_steps.tick();
    const int32_t countdown = MENU_GetCountdown();
    if (MENU_GetPendingAction() == MENUACTION_START_MAP && g_resetAt.count(countdown) &&
        g_resetDone.insert(countdown).second) {
        RENDERER_ResetDevice();
        TEST_DrawNextFrame();
    }
}

} // namespace

class TransitionPicture : public GameRun {};

TEST_F(TransitionPicture, IsRenderedAgainAfterADeviceResetForEveryFrameThatDrawsIt)
{
    ToMainMenu();
    Press(SDL_SCANCODE_RETURN); // New Game
    ASSERT_TRUE(WaitShown("Episode menu"));
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(WaitShown("Skill menu"));

    g_steps = MAIN_GetLoopSteps();
    MainLoopSteps watched = g_steps;
    watched.tick = TickThenReset;
    MAIN_SetLoopSteps(watched);
    g_resetAt = {30, 0};
    g_resetDone.clear();
    Press(SDL_SCANCODE_RETURN); // the skill offered: the launch counts down
    ASSERT_EQ(MENU_GetPendingAction(), uint32_t(MENUACTION_START_MAP));
    ASSERT_TRUE(PassUntil([] { return g_resetDone.count(30) != 0; }, 120));
    uint32_t width = 0, height = 0;
    const std::vector<uint32_t> screen = Screenshot("transition_after_reset.png", width, height);
    ASSERT_TRUE(PassUntil([] { return g_resetDone.count(0) != 0; }, 120));
    ASSERT_TRUE(PassUntil([] { return MAP_GetMapState() != MAPSTATE_NONE; }, 60));
    MAIN_SetLoopSteps(g_steps);

    // Halfway through the fade the menu screen shows through: the frame is
    // not one flat colour.
    ASSERT_FALSE(screen.empty());
    std::set<uint32_t> colours;
    for (uint32_t y = 0; y < height; y += 16)
        for (uint32_t x = 0; x < width; x += 16)
            colours.insert(screen[size_t(y) * width + x] & 0xFFFFFF);
    EXPECT_GT(colours.size(), 20u);
    ASSERT_TRUE(PassUntil([] { return MAP_GetMapState() == MAPSTATE_RUNNING; }, 20000));
}

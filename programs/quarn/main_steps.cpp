/*
 * Runs the three phases of one main-loop step: input, tick and render. MAIN_ProcessInput polls the
 * devices and offers each queued event to a fixed chain of handlers, falling back to the key
 * bindings, and then lets the player read the step's input. MAIN_Tick advances every screen and
 * subsystem, but the world (replay, scripts, switches, objects) only while the map runs unpaused.
 * MAIN_Render draws the 3D frame only for a loaded or running map, then the 2D layers from back to
 * front. The only state kept between steps is whether the gamepad was active.
 */
#include "programs/quarn/main.h"

#include "core/bindings.h"
#include "core/command.h"
#include "core/console.h"
#include "core/controls.h"
#include "core/cvars.h"
#include "core/game.h"
#include "core/input.h"
#include "programs/quarn/console_draw.h"
#include "game/play/player.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "game/frontend/screens/loading.h"
#include "game/frontend/story/credits.h"
#include "game/frontend/story/cutscene.h"
#include "game/frontend/story/storyboard.h"
#include "game/frontend/story/title.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "core/main_loop.h"
#include "core/map_state.h"
#include "core/profiler.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/quit.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/steam/achievements.h"
#include "services/service_calls.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/switch.h"

// Whether the gamepad was the active device at the last input step; it starts false, so a gamepad
// active on the first step also refreshes the prompts.
static bool main_lastGamepadActive;

// The handlers an input event is offered to, in order; the first that
// consumes it ends the offer.
static bool (*const main_INPUT_HANDLERS[])(const InputEvent& event) = {
    [](const InputEvent& event) { return QUIT_HandleInput(event.type); },
    CONSOLE_HandleInput,
    ACHIEVEMENTS_HandlePageInput,
    TITLE_HandleInput,
    CREDITS_HandleInput,
    STORYBOARD_HandleInput,
    CUTSCENE_HandleInput,
    MENU_HandleInput,
    INTERMISSION_HandleInput,
    GAMEOVER_HandleInput,
    HUD_HandleTweakInput,
    PLAYER_HandleAxisInput,
};

void MAIN_ProcessInput()
{
    INPUT_Update();
    // The player's input is cleared before this step's events are offered, and is gathered again
    // only at the end by PLAYER_ReadInput, after every event is handled.
    PLAYER_ClearInput();
    // The prompts are rebuilt only when the active device changes, not every step.
    if (INPUT_IsGamepadActive() != main_lastGamepadActive) {
        BINDINGS_UpdatePrompts();
        main_lastGamepadActive = INPUT_IsGamepadActive();
    }
    InputEvent event;
    // Draining stops when the queue is empty or when an event of type 0 comes out.
    while (INPUT_GetNextEvent(event) && event.type != 0) {
        bool consumed = false;
        // The order of the array is the priority: the quit prompt sees every event first and the
        // player's axes see it last. The assignment inside the test is what records the consuming
        // handler before the break.
        for (auto handler : main_INPUT_HANDLERS)
            if ((consumed = handler(event)))
                break;
        // A binding fires only for an event no handler took, so a key taken by any screen or the
        // console never also runs its bound command.
        if (!consumed)
            BINDINGS_ExecuteBinding(event);
    }
    MENU_CheckLeaderboardReplayReady();
    PLAYER_ReadInput();
}

void MAIN_Tick()
{
    MENU_Tick();
    CONSOLE_Tick();
    TITLE_Tick();
    CREDITS_Tick();
    INTERMISSION_Tick();
    GAMEOVER_Tick();
    STORYBOARD_Tick();
    CUTSCENE_Tick();
    LOADING_Tick();
    MAP_Tick();
    // Replay is ticked before scripts and objects, and the end of the tick is recorded only after
    // all of them have run, so each recorded step holds the finished state.
    if (MAPSTATE_Get() == MAPSTATE_RUNNING && !GAME_IsPaused()) {
        REPLAY_Tick();
        GAMESCRIPT_Tick();
        SWITCH_Tick();
        OBJECT_TickObjects();
        MAPSCRIPT_Tick();
        REPLAY_RecordEndOfTick();
    }
    SCREENFLASH_Tick();
    INPUT_UpdateMouseAcquisition();
    CONTROLS_Tick();
    COMMAND_Tick();
    GAME_Tick();
    HUD_Tick();
    // Sound is timed as its own profiler section, separate from the rest of the tick.
    PROFILER_StartSection(MAIN_GetProfilerSection(MAINPROFILER_SOUND));
    SOUND_Update();
    PROFILER_StopSection(MAIN_GetProfilerSection(MAINPROFILER_SOUND));
    ACHIEVEMENTS_Tick();
    // The services' results arrive here, once a step, on the main thread.
    SERVICES_RunCallbacks();
}

void MAIN_Render()
{
    RENDERER_SetGameFrameBrightness();
    const uint32_t mapState = MAPSTATE_Get();
    // A map that is loaded but not yet running renders one frame and is marked as rendered; a
    // running map renders every frame; in any other state only the 2D layers below are drawn.
    if (mapState == MAPSTATE_LOADED) {
        RENDERER_RenderFrame();
        MAP_SetFrameRendered();
    } else if (mapState == MAPSTATE_RUNNING) {
        RENDERER_RenderFrame();
    }
    // Each later call draws over the earlier ones, so the console covers every screen and is
    // covered only by the frame-rate text and the profiler.
    TITLE_Draw();
    CREDITS_Draw();
    HUD_Draw();
    LOADING_Draw();
    STORYBOARD_Draw();
    CUTSCENE_Draw();
    INTERMISSION_Draw();
    GAMEOVER_Draw();
    MENU_Draw();
    GAMESCRIPT_Draw();
    SCREENFLASH_Draw();
    ACHIEVEMENTS_DrawPage();
    CONSOLE_Draw();
    if (vid_displayfps.GetValue()) {
        char text[64];
        MAIN_FormatFrameRate(text);
        MAIN_DrawFrameRate(text);
    }
    if (vid_displayprofiler.GetValue())
        PROFILER_Draw();
    // Rendering ends only after every overlay has been drawn.
    RENDERER_EndRendering();
}

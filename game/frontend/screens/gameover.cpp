// The game-over screen and its continue countdown.
#include "core/game.h"
#include "game/play/player_spawn.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "core/texture.h"
#include "game/frontend/continue_prompt.h"
#include "game/frontend/font.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/story/title.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "game/world/map.h"

#include <algorithm>
#include <cstdio>

namespace {

// The screen's current GameOverState, shared by every function here. While it is GAMEOVER_OFF the
// screen ignores ticks and input and draws nothing. GAMEOVER_SetState can write it directly.
uint32_t gameover_state = GAMEOVER_OFF;
// Ticks left in the current state. GAMEOVER_Tick lowers it by one per unpaused tick, and at 0
// gameover_Expired moves on to the next state with that state's own duration.
uint32_t gameover_timer = 0;
// The number on the countdown picture. GAMEOVER_Start sets it to 10 and each countdown step lowers
// it by one. The step taken at 0 goes to the white flash instead, so with no input 11 numbers show
// for 90 ticks each.
uint32_t gameover_countdown = 0;
// The frame taken on entry. It is drawn under the fade in, the countdown and the game-over
// picture, and it is retaken after a device reset.
TextureRecord gameover_snapshot;

void gameover_Capture()
{
    // Renders the current frame through the "GameOver" pass into a texture. Called from the
    // capture state and from GAMEOVER_OnDeviceReset.
    gameover_snapshot = RENDERER_RenderFrameToTexture("GameOver", nullptr);
}

void gameover_Enter(uint32_t state, uint32_t timer)
{
    gameover_state = state;
    gameover_timer = timer;
}

// One step of the countdown: the timer starts again, at 0 the white flash.
void gameover_StepCountdown(bool withMusic)
{
    // The next step is always 90 ticks away, except when the countdown ends: then gameover_Enter
    // overwrites the timer with 5 for the white flash.
    gameover_timer = 90;
    if (gameover_countdown == 0) {
        gameover_Enter(GAMEOVER_WHITE, 5);
        if (withMusic)
            SOUND_PlayMusic("Game Over", 0, 3);
        return;
    }
    gameover_countdown--;
}

void gameover_Expired()
{
    // Runs when the timer reaches 0. Each case sets the next state, and the number passed to
    // gameover_Enter is how many ticks that state lasts.
    switch (gameover_state) {
    case GAMEOVER_FADEIN:
        gameover_Enter(GAMEOVER_COUNTDOWN, 90);
        SOUND_PlayMusic("Continue", 1, 3);
        break;
    case GAMEOVER_COUNTDOWN:
        // Music starts only when the countdown runs out on its own; a key press steps through
        // GAMEOVER_HandleInput with false.
        gameover_StepCountdown(true);
        break;
    case GAMEOVER_CONTINUING:
        // The screen is turned off before the player is continued and the script is told.
        gameover_Enter(GAMEOVER_OFF, 0);
        PLAYER_ContinuePlayer();
        GAMESCRIPT_SendEvent("player continued");
        break;
    case GAMEOVER_WHITE:
        gameover_Enter(GAMEOVER_PICTURE, 180);
        break;
    case GAMEOVER_PICTURE:
        gameover_Enter(GAMEOVER_FADEOUT, 60);
        break;
    case GAMEOVER_FADEOUT:
        // Off first; then the map is unloaded, the carried state cleared and the title started.
        gameover_Enter(GAMEOVER_OFF, 0);
        MAP_UnloadMap();
        PLAYER_ClearCarriedState();
        TITLE_Start();
        break;
    default:
        break;
    }
}

void gameover_Snapshot()
{
    const ScreenRect* r = RENDERER_GetScreenRect();
    // Draws nothing without a screen rectangle, or when the capture gave no texture.
    if (!r || !gameover_snapshot.texture)
        return;
    RENDERER_DrawQuad(&gameover_snapshot, float(r->left), float(r->top), RENDER_SIZE, double(r->right - r->left),
                      double(r->bottom - r->top), RENDER_END);
}

void gameover_Cover(double red, double green, double blue, float alpha)
{
    const ScreenRect* r = RENDERER_GetScreenRect();
    if (!r)
        return;
    // A null texture with RENDER_COLOR gives a flat-coloured quad over the whole screen rectangle.
    // The alpha is clamped to 0..1 so that any fade value past either end draws fully clear or
    // fully opaque.
    RENDERER_DrawQuad(nullptr, float(r->left), float(r->top), RENDER_SIZE, double(r->right - r->left),
                      double(r->bottom - r->top), RENDER_COLOR, red, green, blue, RENDER_ALPHA,
                      double(std::clamp(alpha, 0.0f, 1.0f)), RENDER_END);
}

// A picture scaled to the height, centred on x 512 of the virtual screen.
void gameover_Picture(const char* name, float height, float top)
{
    const TextureRecord* texture = TEXTURE_FindTexture(name, TEXTURE_GENERAL);
    if (!texture || texture->imageHeight == 0)
        return;
    // Keeps the image's aspect ratio: a 512x256 image at height 160 is 320 wide, drawn from x 352.
    const float width = float(texture->imageWidth) * (height / float(texture->imageHeight));
    RENDERER_DrawQuad(texture, 512.0f - width / 2.0f, top, RENDER_4_3, RENDER_SIZE, double(width), double(height),
                      RENDER_END);
}

void gameover_DrawCountdown(bool prompt)
{
    gameover_Snapshot();
    gameover_Picture("continue.png", 160.0f, 128.0f);
    char name[32];
    // For example, countdown 7 asks for "secondsleft_7.png"; a texture that is not found is simply
    // not drawn.
    snprintf(name, sizeof(name), "secondsleft_%d.png", int(gameover_countdown));
    gameover_Picture(name, 256.0f, 352.0f);
    // The prompt shows only while the countdown takes input; the continuing state draws the same
    // page without it.
    if (!prompt)
        return;
    PROMPT_DrawContinue("ENTER: Continue", "START: Continue");
}

} // namespace

void GAMEOVER_Construct()
{
    gameover_countdown = 0;
    gameover_timer = 0;
    gameover_state = GAMEOVER_OFF;
}

void GAMEOVER_Start()
{
    // The timer is not set here, because the capture state is handled on the first unpaused tick
    // without reading it.
    gameover_state = GAMEOVER_CAPTURE;
    gameover_countdown = 10;
}

void GAMEOVER_Stop()
{
    // Only the state changes; countdown, timer and snapshot keep their values.
    gameover_state = GAMEOVER_OFF;
}

uint32_t GAMEOVER_GetState()
{
    return gameover_state;
}

void GAMEOVER_SetState(uint32_t state)
{
    // The timer is left as it is, so a state set here runs for whatever ticks remain; with 0 left
    // it expires on the next tick.
    gameover_state = state;
}

uint32_t GAMEOVER_GetCountdown()
{
    return gameover_countdown;
}

void GAMEOVER_Tick()
{
    if (gameover_state == GAMEOVER_OFF)
        return;
    // The screen itself pauses the game; only other pauses hold it.
    const uint32_t state = gameover_state;
    // GAME_IsPaused is asked with the state set to OFF, and the state is put back before anything
    // else reads it.
    gameover_state = GAMEOVER_OFF;
    const bool paused = GAME_IsPaused();
    gameover_state = state;
    if (paused)
        return;
    if (gameover_state == GAMEOVER_CAPTURE) {
        // The capture happens on a tick, before the first fade-in draw, and the fade in then lasts
        // 60 ticks.
        gameover_Capture();
        gameover_Enter(GAMEOVER_FADEIN, 60);
        return;
    }
    // The timer is lowered before the zero check, so a state entered with N ticks lasts N ticks. A
    // state entered with 0 (through GAMEOVER_SetState) expires on its first tick.
    if (gameover_timer > 0)
        gameover_timer--;
    if (gameover_timer == 0)
        gameover_Expired();
}

bool GAMEOVER_HandleInput(const InputEvent& event)
{
    if (gameover_state == GAMEOVER_OFF)
        return false;
    // Outside the countdown, and for any event that is not a press, input is swallowed (true) and
    // nothing happens, so the game below never sees it.
    if (gameover_state != GAMEOVER_COUNTDOWN || event.type != INPUTEVENT_PRESSED)
        return true;
    if (event.code == 28 || event.code == 156 || event.code == 270 || event.code == 276) {
        // These four codes continue: 15 ticks in which a black cover rises over the countdown
        // page, then the screen turns off.
        gameover_Enter(GAMEOVER_CONTINUING, 15);
        return true;
    }
    // Any other pressed key skips one countdown step without music, so repeated presses run the
    // countdown out faster.
    gameover_StepCountdown(false);
    return true;
}

void GAMEOVER_Draw()
{
    // t is ticks left, so the fades count down. In the fade in, 1 - t/60 goes from 0 at t=60 to
    // about 0.98 at t=1.
    const float t = float(gameover_timer);
    switch (gameover_state) {
    case GAMEOVER_FADEIN:
        if (gameover_snapshot.texture) {
            const ScreenRect* r = RENDERER_GetScreenRect();
            if (r)
                RENDERER_DrawQuad(&gameover_snapshot, float(r->left), float(r->top), RENDER_SIZE,
                                  double(r->right - r->left), double(r->bottom - r->top), RENDER_ALPHA,
                                  double(1.0f - t / 60.0f), RENDER_END);
        }
        break;
    case GAMEOVER_COUNTDOWN:
        gameover_DrawCountdown(true);
        break;
    case GAMEOVER_CONTINUING:
        gameover_DrawCountdown(false);
        // At t=15 this is 1 - 14/15, about 0.07; at t=1 it is fully opaque.
        gameover_Cover(0, 0, 0, 1.0f - (t - 1.0f) / 15.0f);
        break;
    case GAMEOVER_WHITE:
        gameover_Cover(1, 1, 1, 1.0f);
        break;
    case GAMEOVER_PICTURE:
    case GAMEOVER_FADEOUT:
        gameover_Snapshot();
        gameover_Picture("gameover.png", 160.0f, 304.0f);
        if (gameover_state == GAMEOVER_FADEOUT)
            gameover_Cover(0, 0, 0, 1.0f - t / 60.0f);
        break;
    default:
        break;
    }
}

void GAMEOVER_OnDeviceReset()
{
    // Any state but OFF retakes the snapshot through the same pass as the capture.
    if (gameover_state != GAMEOVER_OFF)
        gameover_Capture();
}

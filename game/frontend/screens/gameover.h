// The game-over screen: the last frame through the "GameOver" pass, a ten
// step continue countdown, the continue, or the game-over picture and the
// way back to the title.
#pragma once

#include "core/input.h"

#include <cstdint>

// The screen's states, in the order it goes through them: the frame taken,
// its fade in, the countdown, the continue's fade back to the map; or the
// white flash, the game-over picture and the fade out to the title.
enum GameOverState : uint32_t {
    GAMEOVER_OFF,
    GAMEOVER_CAPTURE,
    GAMEOVER_FADEIN,
    GAMEOVER_COUNTDOWN,
    GAMEOVER_CONTINUING,
    GAMEOVER_WHITE,
    GAMEOVER_PICTURE,
    GAMEOVER_FADEOUT,
};

void GAMEOVER_Construct();
void GAMEOVER_Start();
void GAMEOVER_Stop();
uint32_t GAMEOVER_GetState();
void GAMEOVER_SetState(uint32_t state);
void GAMEOVER_Tick();
bool GAMEOVER_HandleInput(const InputEvent& event);
void GAMEOVER_Draw();
void GAMEOVER_OnDeviceReset();
// The countdown shown, for the tests.
uint32_t GAMEOVER_GetCountdown();

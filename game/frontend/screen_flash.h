// Screen flashes: full-screen rectangles of one colour whose opacity changes
// linearly over a number of ticks, fading in to the colour or away from it.
// Several run at once, drawn in the order added over every screen and under
// the console.
#pragma once

#include <cstdint>

struct ScreenFlash {
    uint32_t fadeOut; // 1: starts opaque and fades away; 0: fades in to the colour
    float red, green, blue;
    uint32_t elapsed;  // ticks since the flash began
    uint32_t duration; // ticks the fade lasts
};

// Colour 0xAARRGGBB; the alpha byte is not used.
void SCREENFLASH_AddFlash(uint32_t fadeOut, uint32_t color, uint32_t duration);
// Once per game step: each flash ages by a tick and goes once past its
// duration.
void SCREENFLASH_Tick();
// Once per frame: one untextured quad per flash over the screen rectangle.
void SCREENFLASH_Draw();
bool SCREENFLASH_IsActive();
int32_t SCREENFLASH_GetNumFlashes();
const ScreenFlash* SCREENFLASH_GetFlash(int32_t index);
void SCREENFLASH_Clear();

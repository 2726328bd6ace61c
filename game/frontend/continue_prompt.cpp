/*
 * Draws the continue prompt right-aligned 16 units in from the screen's right edge and a font line
 * plus 4 units above its bottom, everything scaled by the screen height.
 */
#include "game/frontend/continue_prompt.h"

#include "core/input.h"
#include "core/renderer.h"
#include "game/frontend/font.h"

void PROMPT_DrawContinue(const char* keyboardText, const char* gamepadText, float alpha)
{
    const ScreenRect* r = RENDERER_GetScreenRect();
    const Font* font = FONT_GetDefaultFont();
    if (!r || !font)
        return;
    // Scales a 768-high layout: on a 1080-high screen s is 1.40625, so the 16-unit margin becomes
    // 22.5 pixels.
    const float s = float(r->bottom - r->top) / 768.0f;
    const char* text = INPUT_IsGamepadActive() ? gamepadText : keyboardText;
    const float x = float(r->right) - 16.0f * s - FONT_GetScaledStringWidth(font, text, s, 0);
    const float y = float(r->bottom) - (float(font->lineHeight) + 4.0f) * s;
    RENDERER_DrawText(text, x, y, RENDER_FONT, font, RENDER_SCALE, double(s), RENDER_ALPHA, double(0.75f * alpha),
                      RENDER_END);
}

/*
 * Draws the given frame-rate text at the screen's left edge, one default-font line above its
 * bottom, and does nothing until both a screen rect and a font exist.
 */
#include "programs/quarn/main.h"

#include "core/renderer.h"
#include "game/frontend/font.h"

void MAIN_DrawFrameRate(const char* text)
{
    const ScreenRect* rect = RENDERER_GetScreenRect();
    const Font* font = FONT_GetDefaultFont();
    if (!rect || !font)
        return;
    RENDERER_DrawText(text, float(rect->left), float(rect->bottom) - float(font->lineHeight), RENDER_KERNINGMODE, 2,
                      RENDER_END);
}

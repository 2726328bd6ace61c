/*
 * Draws the console over the game each frame and fades it: the notify lines always, and while the
 * console is not closed, a background, a prompt line and log lines placed relative to the slide
 * offset from CONSOLE_GetView. CONSOLE_FindBackground must run once before CONSOLE_Draw, since the
 * background quad uses the texture it stores. Positions are in screen pixels from the renderer's
 * screen rectangle, line spacing is the default font's height plus two, and every alpha is a
 * fraction from 0 to 1.
 */
#include "programs/quarn/console_draw.h"

#include "core/console.h"
#include "core/error.h"
#include "core/map_state.h"
#include "core/game.h"
#include "core/renderer.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/frontend/font.h"

#include <algorithm>
#include <string>

// Set only by CONSOLE_FindBackground; a missing texture ends the program there, so drawing never
// sees it null after start-up.
static TextureRecord* console_background;

void CONSOLE_FindBackground()
{
    console_background = TEXTURE_FindTexture("console_background.png", 0);
    if (!console_background)
        ERROR_FatalError("%s: Console background not loaded!\n", "CONSOLE_Construct");
}

static void console_DrawText(const char* text, float x, float y, float alpha)
{
    RENDERER_DrawText(text, x, y, RENDER_ALPHA, double(alpha), RENDER_END);
}

void CONSOLE_Draw()
{
    // While the map state is MAPSTATE_THREAD_RUNNING the console draws nothing at all, notify
    // lines included.
    if (MAPSTATE_Get() == MAPSTATE_THREAD_RUNNING)
        return;
    ConsoleView view;
    CONSOLE_GetView(view);
    const Font* font = FONT_GetDefaultFont();
    if (!font)
        return; // nothing can be drawn before the fonts are loaded
    const float lineHeight = font ? float(font->height) : 0.0f;
    const ScreenRect* screen = RENDERER_GetScreenRect();
    // Without a screen rectangle an all-zero one is used, so lines start two pixels from the top.
    const ScreenRect rect = screen ? *screen : ScreenRect{};
    const uint32_t tick = GAME_GetTicks();
    const float x = 2.0f;

    // Notify lines fade out over their last 15 ticks. A notice wider than
    // the screen wraps, so that every word of it can be read.
    float y = float(rect.top) + 2.0f;
    // The wrap width leaves the two-pixel margin on both sides: a 640-wide rectangle wraps at 636.
    const float room = float(rect.right) - 2.0f * x;
    for (const ConsoleLine& line : view.notify) {
        // The ticks left before the line's value are read as a signed count and divided by 15,
        // capped at 1: 30 ticks left gives 1, 6 left gives 0.4.
        const float alpha = std::min(1.0f, float(int32_t(line.value - tick)) / 15.0f);
        // Each wrapped part takes its own line, so one long notice moves the later notices down.
        for (const std::string& part : FONT_WrapWhole(font, line.text, room, 1.0f, 0)) {
            console_DrawText(part.c_str(), x, y, alpha);
            y += lineHeight + 2.0f;
        }
    }
    if (view.state == CONSOLESTATE_CLOSED)
        return;

    // Everything else fades in with the slide.
    const int32_t half = (rect.top + rect.bottom) / 2;
    // The slide fraction runs from 0 at the top to 1 at mid-screen: top 0, bottom 480 gives half
    // 240, so an offset of 120 gives 0.5. A rectangle with no height gives 1.
    const float fraction =
        half > rect.top ? std::min(1.0f, float(view.offset - rect.top) / float(half - rect.top)) : 1.0f;
    const float width = float(RENDERER_GetDisplayWidth());
    const float height = float(RENDERER_GetDisplayHeight());
    // The background is drawn one display height above the offset, so its bottom edge follows the
    // sliding offset.
    RENDERER_DrawQuad(console_background, 0.0f, float(view.offset) - height, RENDER_SIZE, double(width), double(height),
                      RENDER_ALPHA, double(fraction), RENDER_END);

    static const char prompt[] = "] ";
    // The prompt sits one line above the offset, the bottom line of the console.
    const float promptY = float(view.offset) - lineHeight - 2.0f;
    const float inputX = x + FONT_GetStringWidth(font, prompt, 0) + 2.0f;
    console_DrawText(prompt, x, promptY, fraction);
    console_DrawText(view.input, inputX, promptY, fraction);

    // Log lines start one line above the prompt and go upward, stopping at the first that would
    // start above the rectangle's top.
    y = float(view.offset) - 2.0f * lineHeight - 4.0f;
    for (const ConsoleLine& line : view.lines) {
        if (y < float(rect.top))
            break;
        console_DrawText(line.text, x, y, fraction);
        y -= lineHeight + 2.0f;
    }

    // The cursor blinks every 30 ticks.
    if (tick % 30 > 14) {
        // Holds the input up to the cursor, bounded by the buffer size; its width places the
        // underscore.
        char before[CONSOLE_LINE_SIZE];
        TEXT_Copy(before, std::min<size_t>(view.cursor + 1, sizeof(before)), view.input);
        console_DrawText("_", inputX + FONT_GetStringWidth(font, before, 0), promptY, fraction);
    }
}

/*
 * Keeps a list of full-screen colour flashes. Adding splits a 0xRRGGBB colour into components,
 * each tick advances every flash and drops those past their duration, and drawing covers the
 * screen rectangle once for each flash. Alpha follows progress: a fade-out flash of duration 4
 * draws at alpha 1 before any tick, then at 0.75, 0.5, 0.25 and 0 after ticks one to four, and the
 * fifth tick removes it.
 */
#include "game/frontend/screen_flash.h"

#include "core/renderer.h"

#include <cstddef>
#include <vector>

static std::vector<ScreenFlash> screenflash_flashes;

// The top byte of color is ignored; 0xFF8000 gives red 1, green about 0.5, blue 0.
void SCREENFLASH_AddFlash(uint32_t fadeOut, uint32_t color, uint32_t duration)
{
    ScreenFlash flash;
    flash.fadeOut = fadeOut;
    flash.red = float((color >> 16) & 0xFF) / 255.0f;
    flash.green = float((color >> 8) & 0xFF) / 255.0f;
    flash.blue = float(color & 0xFF) / 255.0f;
    flash.elapsed = 0;
    flash.duration = duration;
    screenflash_flashes.push_back(flash);
}

void SCREENFLASH_Tick()
{
    // i advances only when nothing was erased, since an erase moves the next flash into slot i.
    for (size_t i = 0; i < screenflash_flashes.size();) {
        ScreenFlash& flash = screenflash_flashes[i];
        if (++flash.elapsed > flash.duration)
            screenflash_flashes.erase(screenflash_flashes.begin() + ptrdiff_t(i));
        else
            i++;
    }
}

void SCREENFLASH_Draw()
{
    const ScreenRect* rect = RENDERER_GetScreenRect();
    if (!rect)
        return;
    for (const ScreenFlash& flash : screenflash_flashes) {
        // A flash of no duration is at its end at once.
        const float done = flash.duration ? float(flash.elapsed) / float(flash.duration) : 1.0f;
        const float alpha = flash.fadeOut ? 1.0f - done : done;
        RENDERER_DrawQuad(nullptr, 0.0f, 0.0f, RENDER_SIZE, double(rect->right), double(rect->bottom), RENDER_COLOR,
                          double(flash.red), double(flash.green), double(flash.blue), RENDER_ALPHA, double(alpha),
                          RENDER_END);
    }
}

bool SCREENFLASH_IsActive()
{
    return !screenflash_flashes.empty();
}

int32_t SCREENFLASH_GetNumFlashes()
{
    return int32_t(screenflash_flashes.size());
}

const ScreenFlash* SCREENFLASH_GetFlash(int32_t index)
{
    // The pointer stays valid only until the list next changes by adding, ticking or clearing.
    return index >= 0 && size_t(index) < screenflash_flashes.size() ? &screenflash_flashes[size_t(index)] : nullptr;
}

void SCREENFLASH_Clear()
{
    screenflash_flashes.clear();
}

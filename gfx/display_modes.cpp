// Display modes from SDL's first display.
#include "gfx/display_modes.h"

#include <SDL2/SDL.h>

// Rejects a mode whose width or height is zero or negative, so the caller gets false instead of an
// empty mode. The format is always reported as X8R8G8B8, whatever pixel format SDL gives.
static bool displaymodes_convert(const SDL_DisplayMode& in, GfxDisplayMode* out) {
    if (in.w <= 0 || in.h <= 0)
        return false;
    out->width = (u32)in.w;
    out->height = (u32)in.h;
    // A refresh rate of zero or less from SDL is stored as 0, which the header calls unknown.
    out->refreshRate = in.refresh_rate > 0 ? (u32)in.refresh_rate : 0;
    out->format = GFX_FMT_X8R8G8B8;
    return true;
}

u32 GFX_GetAdapterModeCount() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return 0;
    const int count = SDL_GetNumDisplayModes(0);
    return count > 0 ? (u32)count : 0;
}

bool GFX_EnumAdapterMode(u32 index, GfxDisplayMode* mode) {
    SDL_DisplayMode sdl;
    // The index is checked against the count first, so when video is not initialised the count is
    // 0 and every index fails.
    if (!mode || index >= GFX_GetAdapterModeCount() || SDL_GetDisplayMode(0, (int)index, &sdl) != 0)
        return false;
    return displaymodes_convert(sdl, mode);
}

bool GFX_GetAdapterDisplayMode(GfxDisplayMode* mode) {
    SDL_DisplayMode sdl;
    if (!mode || !SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &sdl) != 0)
        return false;
    return displaymodes_convert(sdl, mode);
}

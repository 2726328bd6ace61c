// The display modes of the primary screen, from SDL (its video subsystem
// must be initialised; without it there are none).
#pragma once

#include "gfx/types.h"

struct GfxDisplayMode {
    u32 width, height;
    u32 refreshRate; // Hz, 0 when unknown
    GfxFormat format;
};

// Modes are listed as the screen reports them (each refresh rate apart).
u32 GFX_GetAdapterModeCount();
bool GFX_EnumAdapterMode(u32 index, GfxDisplayMode* mode);
// The desktop's current mode.
bool GFX_GetAdapterDisplayMode(GfxDisplayMode* mode);

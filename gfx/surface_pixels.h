// A render target's pixels read back to the processor, for screenshots of
// tools and tests: A8R8G8B8 words, top row first, the surface's own size.
#pragma once

#include "gfx/types.h"

#include <vector>

// False, with the pixels left empty, when the surface cannot be read.
bool GFX_ReadSurfacePixels(GfxSurface* surface, std::vector<u32>& pixels, u32* width = nullptr,
                           u32* height = nullptr);

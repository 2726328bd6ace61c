/*
 * Reads a surface's pixels back by copying it with GFX_GetRenderTargetData into a new
 * system-memory A8R8G8B8 surface of the same size, locking that copy read-only and copying it row
 * by row into the vector, then releasing the copy. Width and height are written whenever the
 * description was read, even if the copy or lock then failed.
 */
#include "gfx/surface_pixels.h"

#include "gfx/device.h"
#include "gfx/texture.h"

#include <cstring>

bool GFX_ReadSurfacePixels(GfxSurface* surface, std::vector<u32>& pixels, u32* width, u32* height)
{
    // Cleared first, so every false return leaves the vector empty.
    pixels.clear();
    GfxSurfaceDesc desc{};
    if (!surface || !GFX_GetSurfaceDesc(surface, &desc))
        return false;
    GfxSurface* plain = GFX_CreateOffscreenPlainSurface(desc.width, desc.height, GFX_FMT_A8R8G8B8, GFX_POOL_SYSTEMMEM);
    GfxLockedRect locked{};
    const bool read = plain && GFX_GetRenderTargetData(surface, plain) &&
                      GFX_LockSurface(plain, &locked, nullptr, GFX_LOCK_READONLY);
    if (read) {
        pixels.resize(size_t(desc.width) * desc.height);
        // Rows are copied one at a time because the source rows are locked.pitch bytes apart,
        // while the vector packs them at width x 4 bytes.
        for (u32 y = 0; y < desc.height; ++y)
            std::memcpy(&pixels[size_t(y) * desc.width], static_cast<const u8*>(locked.bits) + size_t(y) * locked.pitch,
                        size_t(desc.width) * 4);
        GFX_UnlockSurface(plain);
    }
    if (plain)
        GFX_Release(plain);
    if (width)
        *width = desc.width;
    if (height)
        *height = desc.height;
    return read;
}

// Fuzz target: arbitrary bytes as an image file, through the header reading
// and the texture loader (which needs no device).
#include "gfx/image_io.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    GfxImageInfo info;
    if (GFX_GetImageInfoFromFileInMemory(data, uint32_t(size), &info) != GFX_OK)
        return 0;
    // Keep the decoded pictures small: a header may claim anything.
    if (uint64_t(info.width) * info.height > (1u << 22))
        return 0;
    GfxTexture* texture = nullptr;
    if (GFX_CreateTextureFromFileInMemoryEx(data, uint32_t(size), GFX_DEFAULT_SIZE, GFX_DEFAULT_SIZE,
                                            GFX_DEFAULT_LEVELS, GFX_IMAGEFILTER_NONE, &texture, &info) == GFX_OK) {
        GfxSurfaceDesc desc;
        if (!GFX_GetLevelDesc(texture, 0, &desc) || desc.width < info.width || desc.height < info.height)
            __builtin_trap();
        GFX_TextureHasTranslucentTexel(texture, info.width, info.height);
        GFX_Release(texture);
    }
    return 0;
}

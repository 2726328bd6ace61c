// The adapter's description and what it tells.
#include "gfx/adapter.h"

#include "gfx/gfx_internal.h"

#include <cstdio>
#include <cstring>

// Mesa's rasterisers (llvmpipe, softpipe, the old swrast), the generic
// "Software Rasterizer" and SwiftShader.
bool GFX_IsSoftwareRasteriser() {
    if (!gfx_device)
        return false;
    static const char* const names[] = {"llvmpipe", "softpipe", "swrast", "Software", "SwiftShader"};
    for (const char* name : names)
        if (strstr(gfx_device->caps.adapterDescription, name))
            return true;
    return false;
}

void GFX_SetAdapterDescription(const char* description) {
    if (!gfx_device)
        return;
    std::snprintf(gfx_device->caps.adapterDescription, sizeof gfx_device->caps.adapterDescription, "%s",
                  description ? description : "");
}

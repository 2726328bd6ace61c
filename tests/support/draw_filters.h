// The filter stage 0 gives each draw, as the graphics layer's draw
// observer sees it: for tests of what a drawing step samples its textures
// with.
#pragma once

#include "gfx/device.h"

#include <ostream>
#include <vector>

// Minification, magnification and mip filter, and the degree of anisotropy
// the draw samples with (1 unless it minifies anisotropically).
struct DrawFilter {
    u32 min, mag, mip, degree;
    bool operator==(const DrawFilter&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DrawFilter& filter)
{
    return out << "min " << filter.min << " mag " << filter.mag << " mip " << filter.mip << " degree "
               << filter.degree;
}

inline bool (*test_drawFilterWhen)() = nullptr;

// Appends the filter of every draw to draws (of every draw while when()
// holds, when given); null stops.
inline void TEST_RecordDrawFilters(std::vector<DrawFilter>* draws, bool (*when)() = nullptr)
{
    test_drawFilterWhen = when;
    if (!draws) {
        GFX_SetDrawObserver(nullptr, nullptr);
        return;
    }
    GFX_SetDrawObserver(
        [](void* seen) {
            if (test_drawFilterWhen && !test_drawFilterWhen())
                return;
            const u32 min = GFX_GetSamplerState(0, GFX_SAMP_MINFILTER);
            static_cast<std::vector<DrawFilter>*>(seen)->push_back(
                {min, GFX_GetSamplerState(0, GFX_SAMP_MAGFILTER), GFX_GetSamplerState(0, GFX_SAMP_MIPFILTER),
                 min == GFX_FILTER_ANISOTROPIC ? GFX_GetSamplerState(0, GFX_SAMP_MAXANISOTROPY) : 1u});
        },
        draws);
}

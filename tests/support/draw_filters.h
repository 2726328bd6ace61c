// How a draw's stage-0 filter reads in a failed test's message.
#pragma once

#include "gfx/device.h"

#include <ostream>

inline std::ostream& operator<<(std::ostream& out, const GfxDrawFilter& filter)
{
    return out << "min " << filter.min << " mag " << filter.mag << " mip " << filter.mip << " degree "
               << filter.degree;
}

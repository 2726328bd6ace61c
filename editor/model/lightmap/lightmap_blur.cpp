// The blur of a face's rectangle: a Gaussian weighted mean that never
// reaches into a neighbouring face's rectangle.
#include "editor/model/lightmap/lightmap_internal.h"

#include "geometry/lightmap_pack.h"

#include <algorithm>
#include <cmath>
#include <vector>

// A 2r by 2r kernel with offsets -r to r-1; exp(-d²/2) / (2π) is a Gaussian with sigma 1. For r =
// 3 the side is 6, and index (3,3) has weight 0.159.
void lightmap_BlurWeights(int radius, std::vector<float>& weights)
{
    const int side = 2 * radius;
    weights.resize(size_t(side) * size_t(side));
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const int dx = i - radius, dy = j - radius;
            weights[size_t(j * side + i)] = std::exp(-float(dx * dx + dy * dy) * 0.5f) * 0.15915494f;
        }
}

void lightmap_BlurRows(const uint8_t* image, uint8_t* copy, uint32_t width, const LightmapFace& face, int radius,
                       const std::vector<float>& weights, uint32_t first, uint32_t last)
{
    const int side = 2 * radius;
    for (uint32_t y = first; y < last; ++y) {
        // The window is clamped to the face's rows and columns, so texels of neighbouring
        // rectangles never contribute.
        const uint32_t rowFirst = std::max<int64_t>(int64_t(y) - radius, face.top);
        const uint32_t rowLast = std::min<int64_t>(int64_t(y) + radius, face.bottom);
        for (uint32_t x = face.left; x < face.right; ++x) {
            const uint32_t columnFirst = std::max<int64_t>(int64_t(x) - radius, face.left);
            const uint32_t columnLast = std::min<int64_t>(int64_t(x) + radius, face.right);
            float sums[3] = {0.0f, 0.0f, 0.0f}, total = 0.0f;
            for (uint32_t j = rowFirst; j < rowLast; ++j) {
                // j - y + radius runs from 0 to 2r-1, because the window is [y-r, y+r).
                const float* row = &weights[size_t(int64_t(j) - y + radius) * size_t(side)];
                for (uint32_t i = columnFirst; i < columnLast; ++i) {
                    const float weight = row[int64_t(i) - x + radius];
                    const uint8_t* from = image + LIGHTMAPPACK_TexelOffset(width, i, j);
                    total += weight;
                    for (int c = 0; c < 3; ++c)
                        sums[c] += weight * float(from[c]);
                }
            }
            uint8_t* to = copy + LIGHTMAPPACK_TexelOffset(width, x, y);
            // Dividing by total renormalises a window clipped at the edges, then scales to 0..1
            // and caps at 1.
            for (int c = 0; c < 3; ++c)
                to[c] = LIGHTMAPPACK_ChannelByte(std::min(sums[c] / total / 255.0f, 1.0f));
        }
    }
}

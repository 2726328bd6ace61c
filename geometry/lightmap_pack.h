// Packing of per-face lightmap blocks into one power-of-two image, the
// header of the 24-bit BMP image a lightmap is held as, and its texel bytes. Shared by the
// game's lightmap builder and the editor's, each of which sizes its blocks
// and writes the placed rectangles into its own face records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One face's block: the caller fills face, width and height (texels, border
// included, at least 1 x 1); packing fills left and top.
struct LightmapBlock {
    uint32_t face;
    uint32_t width, height;
    uint32_t left, top;
};

// Sorts the blocks by area, largest first (equal areas by face index), and
// places them: the image starts at the smallest powers of two that hold the
// first block and, whenever a block does not fit, doubles its height (when
// the height is not above the width) or its width, and starts again from
// the first block. An empty list gives a 4 x 4 image. False when the image
// would exceed maxSize texels on a side.
bool LIGHTMAPPACK_PackBlocks(std::vector<LightmapBlock>& blocks, uint32_t maxSize, uint32_t& width, uint32_t& height);

// The 54-byte header of a bottom-up 24-bit BMP image of rows without
// padding: "BM", the total size, the texel offset 54, the 40-byte info
// header with the size, one plane, 24 bits, no compression, the texel
// bytes and 2835 texels per metre.
constexpr uint32_t LIGHTMAP_BMP_HEADER_SIZE = 54;
void LIGHTMAPPACK_WriteBmpHeader(uint8_t (&header)[LIGHTMAP_BMP_HEADER_SIZE], uint32_t width, uint32_t height);

// The offset of texel (x, y) in such an image of the given width.
inline size_t LIGHTMAPPACK_TexelOffset(uint32_t width, uint32_t x, uint32_t y)
{
    return LIGHTMAP_BMP_HEADER_SIZE + (size_t(y) * width + x) * 3;
}
// Fills a block's border texels (columns left and right - 1, rows top and
// bottom - 1) from the inner texels beside them, the corners from the inner
// corners.
void LIGHTMAPPACK_PadBorder(uint8_t* image, uint32_t width, uint32_t left, uint32_t top, uint32_t right,
                            uint32_t bottom);

// A channel of 0 to 1 as a texel byte, truncated; a thousandth of a level
// keeps an exact quotient such as 128 x 255 / 65025 from landing one below.
// Anything outside the range (a light of negative or undefined intensity)
// is held to it, and a channel that is not a number is 0.
uint8_t LIGHTMAPPACK_ChannelByte(float value);

/*
 * Places lightmap blocks by a packing tree kept as an ordered list of free rectangles split into
 * chunks, and grows the image until every block fits. LIGHTMAPPACK_PackBlocks sorts the blocks
 * and, for each image size, calls Packer::Start and then Packer::Insert per block; Insert finds
 * the first rectangle that holds the block and Place splits it. The BMP header, border padding and
 * channel conversion are separate helpers for the image that the caller then fills.
 */
#include "geometry/lightmap_pack.h"

#include "core/byte_order.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The packing tree of the placement rule, kept as what it is searched for:
// its free rectangles in tree order (a node's first child and its subtree
// before its second). A block goes to the first free rectangle in that order
// that holds it, at its top-left corner; the rectangle gives way to the two
// left beside and below the block, in its place. The rectangles are held in
// chunks that know their widest and tallest, so that a search passes by
// chunks where the block cannot fit.
struct FreeRect {
    uint32_t left, top, right, bottom; // right and bottom exclusive
};

// roomWidth and roomHeight are the widest and the tallest rectangle taken separately, so a chunk
// passing both may still have no rectangle that holds the block; they must be recomputed after
// every change to rects.
struct FreeChunk {
    std::vector<FreeRect> rects;
    uint32_t roomWidth = 0, roomHeight = 0;

    void UpdateRoom()
    {
        roomWidth = roomHeight = 0;
        for (const FreeRect& rect : rects) {
            roomWidth = std::max(roomWidth, rect.right - rect.left);
            roomHeight = std::max(roomHeight, rect.bottom - rect.top);
        }
    }
};

// A chunk reaching twice this many rectangles is split into its first 64 and the rest.
constexpr size_t LIGHTMAPPACK_CHUNK = 64;

struct Packer {
    std::vector<FreeChunk> chunks;

    void Start(uint32_t width, uint32_t height)
    {
        // Discards the chunks of an earlier attempt: each image size starts over with one
        // rectangle covering it all.
        chunks.assign(1, FreeChunk());
        chunks[0].rects.push_back({0, 0, width, height});
        chunks[0].UpdateRoom();
    }

    bool Insert(LightmapBlock& block)
    {
        for (size_t c = 0; c < chunks.size(); ++c) {
            FreeChunk& chunk = chunks[c];
            // A chunk skipped here cannot hold the block, since none of its rectangles is wide
            // enough or tall enough.
            if (block.width > chunk.roomWidth || block.height > chunk.roomHeight)
                continue;
            // First fit in tree order, not best fit; that order runs across chunks, and the split
            // keeps it by putting the pieces where their rectangle stood.
            for (size_t i = 0; i < chunk.rects.size(); ++i) {
                const FreeRect node = chunk.rects[i];
                const uint32_t nodeWidth = node.right - node.left, nodeHeight = node.bottom - node.top;
                if (block.height > nodeHeight || block.width > nodeWidth)
                    continue;
                Place(block, c, i);
                return true;
            }
        }
        return false;
    }

    void Place(LightmapBlock& block, size_t c, size_t i)
    {
        FreeChunk& chunk = chunks[c];
        const FreeRect node = chunk.rects[i];
        const uint32_t nodeWidth = node.right - node.left, nodeHeight = node.bottom - node.top;
        block.left = node.left;
        block.top = node.top;
        const uint32_t right = node.left + block.width, bottom = node.top + block.height;
        FreeRect first, second;
        // Splits along the axis with more leftover. Example: a 64 x 64 rectangle and a 40 x 16
        // block leave 48 rows and 24 columns; 48 > 24, so first is the full-width strip
        // (0,16)-(64,64) and second the piece right of the block, (40,0)-(64,16).
        if (nodeHeight - block.height <= nodeWidth - block.width) {
            first = {right, node.top, node.right, node.bottom};
            second = {node.left, bottom, right, node.bottom};
        } else {
            first = {node.left, bottom, node.right, node.bottom};
            second = {right, node.top, node.right, bottom};
        }
        // Rectangles without area hold no block (every block has one).
        const auto empty = [](const FreeRect& rect) { return rect.right == rect.left || rect.bottom == rect.top; };
        // second is inserted at i before first, so first ends at i and second at i + 1.
        chunk.rects.erase(chunk.rects.begin() + std::ptrdiff_t(i));
        if (!empty(second))
            chunk.rects.insert(chunk.rects.begin() + std::ptrdiff_t(i), second);
        if (!empty(first))
            chunk.rects.insert(chunk.rects.begin() + std::ptrdiff_t(i), first);
        // The split keeps the order: the first 64 rectangles stay, the rest become a new chunk
        // right after, and both rooms are recomputed.
        if (chunk.rects.size() >= 2 * LIGHTMAPPACK_CHUNK) {
            FreeChunk tail;
            tail.rects.assign(chunk.rects.begin() + LIGHTMAPPACK_CHUNK, chunk.rects.end());
            chunk.rects.resize(LIGHTMAPPACK_CHUNK);
            tail.UpdateRoom();
            chunks[c].UpdateRoom();
            chunks.insert(chunks.begin() + std::ptrdiff_t(c) + 1, std::move(tail));
            return;
        }
        chunk.UpdateRoom();
    }
};

// The smallest power of two at or above the value, stopping at 2^31; 0 and 1 give 1, 100 gives
// 128.
uint32_t lightmappack_PowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}

} // namespace

bool LIGHTMAPPACK_PackBlocks(std::vector<LightmapBlock>& blocks, uint32_t maxSize, uint32_t& width, uint32_t& height)
{
    std::sort(blocks.begin(), blocks.end(), [](const LightmapBlock& a, const LightmapBlock& b) {
        const uint64_t areaA = uint64_t(a.width) * a.height, areaB = uint64_t(b.width) * b.height;
        // Ties broken by face index make the order, and so the layout, independent of how
        // std::sort treats equal elements.
        return areaA != areaB ? areaA > areaB : a.face < b.face;
    });
    if (blocks.empty()) {
        width = height = 4;
        // The 4 x 4 image is refused only when maxSize is below 4.
        return 4 <= maxSize;
    }
    width = lightmappack_PowerOfTwo(blocks[0].width);
    height = lightmappack_PowerOfTwo(blocks[0].height);
    Packer packer;
    for (;;) {
        // Each failed attempt doubles one side, so the loop ends once a side passes maxSize.
        // Example: a first block of 40 x 20 starts at 64 x 32, then grows to 64 x 64, 64 x 128,
        // 128 x 128.
        if (width > maxSize || height > maxSize)
            return false;
        packer.Start(width, height);
        bool fitted = true;
        // An attempt stops at the first block that fails; blocks already placed are placed again
        // on the next attempt.
        for (size_t i = 0; i < blocks.size() && fitted; ++i)
            fitted = packer.Insert(blocks[i]);
        if (fitted)
            return true;
        if (height <= width)
            height *= 2;
        else
            width *= 2;
    }
}

void LIGHTMAPPACK_WriteBmpHeader(uint8_t (&header)[LIGHTMAP_BMP_HEADER_SIZE], uint32_t width, uint32_t height)
{
    // Rows carry no padding, so the texel bytes are width · height · 3: 64 x 32 gives 6144, and a
    // total size of 6198.
    const uint32_t texels = width * height * 3;
    // Fields not written, such as the compression at offset 30 and the colour counts, stay 0 from
    // this fill.
    std::fill(std::begin(header), std::end(header), uint8_t(0));
    header[0] = 'B';
    header[1] = 'M';
    BYTEORDER_WriteU32(header + 2, texels + LIGHTMAP_BMP_HEADER_SIZE);
    BYTEORDER_WriteU32(header + 10, LIGHTMAP_BMP_HEADER_SIZE);
    BYTEORDER_WriteU32(header + 14, 40);
    BYTEORDER_WriteU32(header + 18, width);
    BYTEORDER_WriteU32(header + 22, height);
    BYTEORDER_WriteU16(header + 26, 1);
    BYTEORDER_WriteU16(header + 28, 24);
    BYTEORDER_WriteU32(header + 34, texels);
    // 2835 texels per metre is about 72 per inch.
    BYTEORDER_WriteU32(header + 38, 2835);
    BYTEORDER_WriteU32(header + 42, 2835);
}

void LIGHTMAPPACK_PadBorder(uint8_t* image, uint32_t width, uint32_t left, uint32_t top, uint32_t right,
                            uint32_t bottom)
{
    const uint32_t L = left, T = top, R = right, B = bottom;
    const auto copy = [image, width](uint32_t toX, uint32_t toY, uint32_t fromX, uint32_t fromY) {
        memcpy(image + LIGHTMAPPACK_TexelOffset(width, toX, toY), image + LIGHTMAPPACK_TexelOffset(width, fromX, fromY),
               3);
    };
    // x runs over the inner columns only, L + 1 to R - 2, leaving the corners to the four copies
    // below.
    for (uint32_t x = L + 1; x + 1 < R; ++x) {
        copy(x, T, x, T + 1);
        copy(x, B - 1, x, B - 2);
    }
    for (uint32_t y = T + 1; y + 1 < B; ++y) {
        copy(L, y, L + 1, y);
        copy(R - 1, y, R - 2, y);
    }
    // Corners are copied last and take the diagonal inner texel rather than an already padded edge
    // texel.
    copy(L, T, L + 1, T + 1);
    copy(R - 1, T, R - 2, T + 1);
    copy(L, B - 1, L + 1, B - 2);
    copy(R - 1, B - 1, R - 2, B - 2);
}

uint8_t LIGHTMAPPACK_ChannelByte(float value)
{
    const double clamped = value > 0 ? (value < 1 ? double(value) : 1.0) : 0.0;
    // Example: 0.5 gives 127.5 + 0.001, truncated to 127; 1 gives 255.001, held to 255.
    return uint8_t(std::min(255.0, clamped * 255.0 + 0.001));
}

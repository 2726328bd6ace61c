/*
 * Packs rectangular lightmap blocks into one power-of-two texture and writes the 24-bit BMP header
 * for it. Blocks are sorted largest area first, then placed one by one into a binary tree of free
 * rectangles, each placement splitting its rectangle into two. When any block fails to fit, the
 * whole layout is redone from scratch with the shorter texture side doubled, until it fits or
 * exceeds maxSize.
 */
#include "world/lightmap_pack.h"

#include "core/byte_order.h"

#include <algorithm>

namespace {

// A node of the packing tree: a free rectangle, or one holding a block with
// the two rectangles left beside and below it as its children.
struct PackNode {
    uint32_t left, top, right, bottom; // right and bottom exclusive
    int32_t block = -1;                // index of the placed block
    int32_t children = -1;             // index of the first of the pair
};

struct Packer {
    std::vector<PackNode> nodes;

    bool Insert(LightmapBlock& block, int32_t blockIndex, int32_t index)
    {
        // An occupied node is searched through its first child; on failure index moves to children
        // + 1, so the second child is handled by this same loop as a leaf or another occupied
        // node.
        while (nodes[size_t(index)].block >= 0) {
            if (Insert(block, blockIndex, nodes[size_t(index)].children))
                return true;
            index = nodes[size_t(index)].children + 1;
        }
        const PackNode node = nodes[size_t(index)];
        const uint32_t nodeWidth = node.right - node.left, nodeHeight = node.bottom - node.top;
        // A free rectangle rejects a block that is wider or taller than itself.
        if (block.height > nodeHeight || block.width > nodeWidth)
            return false;
        block.left = node.left;
        block.top = node.top;
        const uint32_t right = node.left + block.width, bottom = node.top + block.height;
        PackNode first, second;
        // The larger leftover stays whole: a 4x10 block in a 16x16 node leaves 6 below and 12
        // beside; as 6 <= 12, the first child is the 12x16 strip to the right and the second the
        // 4x6 space below the block.
        if (nodeHeight - block.height <= nodeWidth - block.width) {
            first = {right, node.top, node.right, node.bottom};
            second = {node.left, bottom, right, node.bottom};
        } else {
            first = {node.left, bottom, node.right, node.bottom};
            second = {right, node.top, node.right, bottom};
        }
        // The node was copied, and writes go through the index, so growth of the vector by
        // push_back cannot leave stale references.
        const int32_t children = int32_t(nodes.size());
        nodes[size_t(index)].block = blockIndex;
        nodes[size_t(index)].children = children;
        nodes.push_back(first);
        nodes.push_back(second);
        return true;
    }
};

uint32_t lightmappack_PowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    // Stops at 2^31 so the shift cannot overflow: 0 and 1 give 1, 5 gives 8, and anything above
    // 2^31 gives 0x80000000.
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}

} // namespace

bool LIGHTMAPPACK_PackBlocks(std::vector<LightmapBlock>& blocks, uint32_t maxSize, uint32_t& width, uint32_t& height)
{
    std::sort(blocks.begin(), blocks.end(), [](const LightmapBlock& a, const LightmapBlock& b) {
        const uint64_t areaA = uint64_t(a.width) * a.height, areaB = uint64_t(b.width) * b.height;
        // Equal areas are ordered by face, so the layout does not depend on the sort's stability.
        return areaA != areaB ? areaA > areaB : a.face < b.face;
    });
    if (blocks.empty()) {
        // With no blocks the texture is 4x4, which succeeds only when maxSize is at least 4.
        width = height = 4;
        return 4 <= maxSize;
    }
    // The first block has the largest area, so the starting size is its sides rounded up to powers
    // of two.
    width = lightmappack_PowerOfTwo(blocks[0].width);
    height = lightmappack_PowerOfTwo(blocks[0].height);
    Packer packer;
    // Each insert adds two nodes to the single root, so the tree never grows past this capacity.
    packer.nodes.reserve(blocks.size() * 2 + 1);
    for (;;) {
        if (width > maxSize || height > maxSize)
            return false;
        // Each try restarts from one free node of the full size, and block positions from a failed
        // try are overwritten.
        packer.nodes.assign(1, PackNode{0, 0, width, height});
        bool fitted = true;
        for (size_t i = 0; i < blocks.size() && fitted; ++i)
            fitted = packer.Insert(blocks[i], int32_t(i), 0);
        if (fitted)
            return true;
        // Doubles the shorter side, height on a tie: 64x64 becomes 64 wide by 128 high, then
        // 128x128.
        if (height <= width)
            height *= 2;
        else
            width *= 2;
    }
}

void LIGHTMAPPACK_WriteBmpHeader(uint8_t (&header)[LIGHTMAP_BMP_HEADER_SIZE], uint32_t width, uint32_t height)
{
    // Pixel data at 3 bytes per texel: 256x128 gives 98304.
    const uint32_t texels = width * height * 3;
    // Zero fill leaves the reserved fields, the compression and the colour counts at 0.
    std::fill(std::begin(header), std::end(header), uint8_t(0));
    header[0] = 'B';
    header[1] = 'M';
    // File size at offset 2 and pixel offset at 10; the 40-byte info header at 14 holds width,
    // height, one plane, 24 bits per texel, the image size and 2835 in both resolution fields.
    BYTEORDER_WriteU32(header + 2, texels + LIGHTMAP_BMP_HEADER_SIZE);
    BYTEORDER_WriteU32(header + 10, LIGHTMAP_BMP_HEADER_SIZE);
    BYTEORDER_WriteU32(header + 14, 40);
    BYTEORDER_WriteU32(header + 18, width);
    BYTEORDER_WriteU32(header + 22, height);
    BYTEORDER_WriteU16(header + 26, 1);
    BYTEORDER_WriteU16(header + 28, 24);
    BYTEORDER_WriteU32(header + 34, texels);
    BYTEORDER_WriteU32(header + 38, 2835);
    BYTEORDER_WriteU32(header + 42, 2835);
}

// The lightmap: the shared packer and image header, and the game's builder
// (block sizes, lighting of a texel, padding and the blur within a block).
#include "core/angle.h"
#include "core/byte_order.h"
#include "core/error.h"
#include "game/play/light_object.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/lightmap.h"
#include "geometry/lightmap_pack.h"
#include "game/world/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

class Lightmap : public WorldTest {
protected:
    void SetUp() override
    {
        // The game's light classes: the build lists each light on the faces
        // it reaches.
        LIGHT_LendClasses();
        TEST_BuildTypes({});
        ANGLE_Construct();
    }
    void TearDown() override
    {
        LIGHTMAP_Init();
        WorldTest::TearDown();
        for (const char* type : {"LightObject", "SpotLight", "DynamicLight", "DynamicSpotLight"})
            OBJECTTYPE_SetBuiltinClass(type, nullptr);
    }

    // A white light of the built-in type (LightObject or SpotLight, a cone of
    // 20 to 35 degrees) at a point given in whole units.
    static CLightObject* AddLight(const char* type, float x, float y, float z, float radius, uint32_t falloff = 0)
    {
        CLightObject* light = LIGHT_Get(OBJECT_CreateObject(OBJECTTYPE_FindType(type)));
        light->position = {int32_t(x * 65536), int32_t(y * 65536), int32_t(z * 65536)};
        light->angles[0] = light->angles[1] = 0;
        std::fill(std::begin(light->colour), std::end(light->colour), 1.0f);
        light->intensity = 1;
        light->lightRadius = radius;
        light->fadeType = falloff;
        if (CSpotLight* spot = dynamic_cast<CSpotLight*>(light)) {
            spot->inner = 20;
            spot->outer = 35;
        }
        light->CalcBoundingBox();
        return light;
    }

    // The texel's blue, green and red.
    static std::array<uint8_t, 3> Texel(uint32_t x, uint32_t y)
    {
        const uint8_t* texel = LIGHTMAP_GetData() + 54 + 3 * (size_t(y) * LIGHTMAP_GetWidth() + x);
        return {texel[0], texel[1], texel[2]};
    }

    // The centre texel of a face's 3 x 3 block: the blur keeps a block of
    // one colour there (its border rounds differently).
    static std::array<uint8_t, 3> CentreColour(uint32_t face)
    {
        const uint32_t* rect = MAP_GetFace(face)->lightmapRect;
        return Texel(rect[0] + 1, rect[3] + 1);
    }

    // Whether every texel of the face's block is black: no neighbour in the
    // image blurs into it.
    static bool AllBlack(uint32_t face)
    {
        const uint32_t* rect = MAP_GetFace(face)->lightmapRect;
        for (uint32_t y = rect[3]; y < rect[1]; ++y)
            for (uint32_t x = rect[0]; x < rect[2]; ++x)
                if (Texel(x, y) != std::array<uint8_t, 3>{0, 0, 0})
                    return false;
        return true;
    }

    TestMapObjectClass m_mapObjects;
};

// count floor squares of the given size, 100 units apart along x.
void MakeFloors(uint32_t count, int32_t size)
{
    std::vector<TestVertex> vertices;
    std::vector<std::vector<uint32_t>> faces;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t x = int32_t(i) * 100;
        vertices.insert(vertices.end(), {{x, 0, 0}, {x, 0, size}, {x + size, 0, size}, {x + size, 0, 0}});
        faces.push_back({i * 4, i * 4 + 1, i * 4 + 2, i * 4 + 3});
    }
    TEST_MakeMap(vertices, faces);
    for (uint32_t i = 0; i < count; ++i)
        MAP_GetFace(i)->light = 255;
}

std::vector<LightmapBlock> Blocks(const std::vector<std::array<uint32_t, 2>>& sizes)
{
    std::vector<LightmapBlock> blocks;
    for (size_t i = 0; i < sizes.size(); ++i)
        blocks.push_back({uint32_t(i), sizes[i][0], sizes[i][1], 0, 0});
    return blocks;
}

} // namespace

TEST(LightmapPack, BlocksArePlacedLargestFirstAndTheImageGrowsTheSmallerSide)
{
    const struct {
        std::vector<std::array<uint32_t, 2>> sizes;
        uint32_t width, height;
        std::vector<std::array<uint32_t, 3>> placed; // face, left, top
    } cases[] = {
        {{{6, 3}}, 8, 4, {{0, 0, 0}}},
        // Two do not fit into 8 x 4: the height doubles (4 <= 8).
        {{{6, 3}, {6, 3}}, 8, 8, {{0, 0, 0}, {1, 0, 3}}},
        // Equal areas go by face index; the larger block first. The 4 x 4
        // image first grows its height, then its width.
        {{{3, 3}, {4, 4}, {3, 3}}, 8, 8, {{1, 0, 0}, {0, 4, 0}, {2, 4, 3}}},
        {{}, 4, 4, {}},
    };
    for (const auto& c : cases) {
        std::vector<LightmapBlock> blocks = Blocks(c.sizes);
        uint32_t width, height;
        ASSERT_TRUE(LIGHTMAPPACK_PackBlocks(blocks, 8192, width, height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        for (const auto& [face, left, top] : c.placed) {
            const auto block =
                std::find_if(blocks.begin(), blocks.end(), [face = face](auto& b) { return b.face == face; });
            EXPECT_EQ(block->left, left) << "face " << face;
            EXPECT_EQ(block->top, top) << "face " << face;
        }
        // No two blocks overlap.
        for (size_t i = 0; i < blocks.size(); ++i)
            for (size_t j = i + 1; j < blocks.size(); ++j)
                EXPECT_TRUE(blocks[i].left + blocks[i].width <= blocks[j].left ||
                            blocks[j].left + blocks[j].width <= blocks[i].left ||
                            blocks[i].top + blocks[i].height <= blocks[j].top ||
                            blocks[j].top + blocks[j].height <= blocks[i].top);
    }
    std::vector<LightmapBlock> huge = Blocks({{5000, 5000}, {5000, 5000}});
    uint32_t width, height;
    EXPECT_FALSE(LIGHTMAPPACK_PackBlocks(huge, 8192, width, height));
}

TEST(LightmapPack, TheImageHeaderIsAPlainBottomUp24BitBmp)
{
    uint8_t header[LIGHTMAP_BMP_HEADER_SIZE];
    LIGHTMAPPACK_WriteBmpHeader(header, 8, 4);
    EXPECT_EQ(header[0], 'B');
    EXPECT_EQ(header[1], 'M');
    const struct {
        int offset;
        uint32_t value;
    } words[] = {{2, 8 * 4 * 3 + 54}, {6, 0}, {10, 54}, {14, 40}, {18, 8}, {22, 4}, {30, 0},
                 {34, 8 * 4 * 3},     {38, 2835}, {42, 2835}, {46, 0}, {50, 0}};
    for (const auto& w : words)
        EXPECT_EQ(BYTEORDER_ReadU32(header + w.offset), w.value) << w.offset;
    EXPECT_EQ(BYTEORDER_ReadU16(header + 26), 1);
    EXPECT_EQ(BYTEORDER_ReadU16(header + 28), 24);
}

TEST_F(Lightmap, BlockSizesFollowTheFacesExtentAndLighting)
{
    // Face 0: 100 by 31 units and lit; face 1: tagged; face 2: lit but not
    // lightmapped (1024).
    TEST_MakeMap({{0, 0, 0}, {0, 0, 31}, {100, 0, 31}, {100, 0, 0}, {200, 0, 0}, {200, 0, 50}, {250, 0, 50}},
                 {{0, 1, 2, 3}, {4, 5, 6}, {4, 5, 6}});
    MAP_GetFace(1)->tag = 3;
    MAP_GetFace(2)->flags = 1024;
    AddLight("LightObject", 50, 10, 15, 500);
    LIGHTMAP_BuildLightMap();
    const struct {
        uint32_t face, width, height;
    } cases[] = {{0, 6, 3}, {1, 3, 3}, {2, 3, 3}};
    for (const auto& c : cases) {
        const uint32_t* rect = MAP_GetFace(c.face)->lightmapRect;
        // Stored as (left, top + height, left + width, top).
        EXPECT_EQ(rect[2] - rect[0], c.width) << c.face;
        EXPECT_EQ(rect[1] - rect[3], c.height) << c.face;
    }
    EXPECT_EQ(LIGHTMAP_GetSize(), LIGHTMAP_GetWidth() * LIGHTMAP_GetHeight() * 3 + 54);
    EXPECT_NE(TEST_ConsoleLine().find("Light map constructed in"), std::string::npos);
}

TEST_F(Lightmap, TexelsAreLitWithinTheRadiusAndTheSpotCone)
{
    // Six 20-unit floors, 100 apart; each has one interior texel at its
    // centre (10 + 100 i, 0, 10), which its own light decides.
    MakeFloors(6, 20);
    MAP_GetFace(5)->tag = 1;
    MAP_GetFace(5)->colour = 0x00FF8040;
    // Face 0: its texel exactly at the radius (6 across and 8 up), lit at the
    // slant with the blur of the darker border; face 1: just beyond it. (A
    // light that only touches a face's plane reaches no face.)
    AddLight("LightObject", 16, 8, 10, 10);
    AddLight("LightObject", 110, 10, 10, 9.99f);
    AddLight("LightObject", 210, 0, 10, 50, 1);  // face 2: on the texel itself
    CLightObject* down = AddLight("SpotLight", 310, 10, 10, 50);
    down->angles[1] = 0xC0000000; // straight down
    CLightObject* aside = AddLight("SpotLight", 410, 10, 10, 50);
    aside->angles[1] = 0; // level: the floor lies outside its cone
    LIGHTMAP_BuildLightMap();
    const struct {
        uint32_t face;
        std::array<uint8_t, 3> colour; // blue, green, red
    } cases[] = {{0, {207, 207, 207}}, {1, {0, 0, 0}},    {2, {255, 255, 255}},
                 {3, {255, 255, 255}}, {4, {0, 0, 0}},    {5, {64, 128, 255}}};
    for (const auto& c : cases) {
        EXPECT_EQ(CentreColour(c.face), c.colour) << "face " << c.face;
        if (c.colour[0] == 0) {
            EXPECT_TRUE(AllBlack(c.face)) << "face " << c.face;
        }
    }
}

TEST_F(Lightmap, AMapWithoutFacesGetsAFourByFourImage)
{
    TEST_MakeMap({}, {});
    LIGHTMAP_BuildLightMap();
    EXPECT_EQ(LIGHTMAP_GetWidth(), 4u);
    EXPECT_EQ(LIGHTMAP_GetHeight(), 4u);
    EXPECT_EQ(LIGHTMAP_GetSize(), 4u * 4 * 3 + 54);
    LIGHTMAP_FreeLightMap();
    EXPECT_EQ(LIGHTMAP_GetData(), nullptr);
    EXPECT_EQ(LIGHTMAP_GetWidth(), 4u);
}

TEST_F(Lightmap, AMapNeedingMoreThan8192TexelsASideIsRefused)
{
    // Ten faces of 65,534 units a side need blocks of 2050 texels.
    std::vector<TestVertex> vertices;
    std::vector<std::vector<uint32_t>> faces;
    for (uint32_t i = 0; i < 10; ++i) {
        const int32_t y = int32_t(i);
        vertices.insert(vertices.end(), {{-32767, y, -32767}, {-32767, y, 32767}, {32767, y, 32767}});
        faces.push_back({i * 3, i * 3 + 1, i * 3 + 2});
    }
    TEST_MakeMap(vertices, faces);
    AddLight("LightObject", 0, 5, 0, 10); // it reaches every face
    MAP_SetMapName("huge.map");
    try {
        LIGHTMAP_BuildLightMap();
        ADD_FAILURE() << "built";
    } catch (const CRecoverableError& error) {
        EXPECT_STREQ(error.Text(),
                     "LIGHTMAP_BuildLightMap: The lightmap of map huge.map would be larger than 8192 x 8192 texels!");
    }
    MAP_SetMapName(nullptr);
}

// The map's lightmap image: its size read from the picture's own header,
// the PNG that the map file stores, and a built lightmap through a save and
// a load.
#include "editor/model/light_object.h"
#include "editor/model/lightmap/lightmap_builder.h"
#include "editor/model/lightmap_image.h"
#include "editor/model/map_io.h"
#include "editor/model/object.h"
#include "tests/editor/model/model_fixture.h"
#include "tests/support/test_support.h"
#include "geometry/lightmap_pack.h"

#include <png.h>

#include <cstring>

namespace {

// Builds only the start of a PNG: the eight-byte signature, the IHDR chunk's length and type, then
// width and height as big-endian bytes, so PngHeader(1024, 2048) gives 0, 0, 4, 0 and then 0, 0,
// 8, 0 at bytes 16 to 23. The five IHDR fields that follow end the 29 bytes, with no CRC, so only
// a reader that wants the size alone can use it.
std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(value >> shift));
    bytes.insert(bytes.end(), {8, 2, 0, 0, 0});
    return bytes;
}

// A built lightmap's BMP: width x height texels, texel (x, y) blue x,
// green y, red 200.
std::vector<uint8_t> Bmp(uint32_t width, uint32_t height)
{
    // Each texel takes three bytes after the 54-byte BMP header, with no row padding, so Bmp(4, 2)
    // is 54 + 24 = 78 bytes; the width of 4 keeps each row at 12 bytes.
    std::vector<uint8_t> bytes(54 + width * height * 3);
    uint8_t header[LIGHTMAP_BMP_HEADER_SIZE];
    LIGHTMAPPACK_WriteBmpHeader(header, width, height);
    memcpy(bytes.data(), header, sizeof(header));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Texel (x, y) is stored at buffer row y, so which picture row it lands in depends on
            // the header's height sign.
            uint8_t* texel = &bytes[54 + (y * width + x) * 3];
            texel[0] = uint8_t(x);
            texel[1] = uint8_t(y);
            texel[2] = 200;
        }
    return bytes;
}

// A PNG's rows, top first, red, green, blue.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& png, uint32_t& width, uint32_t& height)
{
    // The libpng simplified API needs the struct zeroed and its version set before the read
    // begins.
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return {};
    // The output format is set after the header is read, so libpng converts whatever the file
    // holds to three bytes per pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for tightly packed rows, matching the PNG_IMAGE_SIZE buffer; on
    // failure an empty vector is returned and width and height are left as they were.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    width = image.width;
    height = image.height;
    return pixels;
}

class LightmapImage : public ModelTest {
protected:
    // The lightmap image is global state, so it is freed before the base teardown to keep it from
    // reaching the next test.
    void TearDown() override
    {
        editor::LIGHTMAP_FreeLightMap();
        ModelTest::TearDown();
    }
};

} // namespace

TEST_F(LightmapImage, TheSizeComesFromThePicturesOwnHeader)
{
    std::vector<uint8_t> bmp = Bmp(4, 2), upsideDown = Bmp(4, 2);
    // Bytes 22 to 25 are the BMP info header's little-endian signed height.
    upsideDown[22] = 0xFE; // height -2: rows stored top first
    upsideDown[23] = upsideDown[24] = upsideDown[25] = 0xFF;
    const std::vector<uint8_t> png = PngHeader(1024, 2048);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool known;
        uint32_t width, height;
    } cases[] = {
        {"a PNG", png, true, 1024, 2048},
        {"a BMP", bmp, true, 4, 2},
        {"a BMP stored top row first", upsideDown, true, 4, 2},
        {"a PNG cut before its size", std::vector<uint8_t>(png.begin(), png.begin() + 20), false, 0, 0},
        {"a PNG without IHDR first", [&] { auto b = png; b[12] = 'X'; return b; }(), false, 0, 0},
        {"a BMP cut before its height", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 25), false, 0, 0},
        {"a JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
         false, 0, 0},
        {"nothing", {}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at 7 shows that a failed read sets both outputs to 0, not that it leaves them
        // alone.
        uint32_t width = 7, height = 7;
        EXPECT_EQ(editor::LIGHTMAP_ReadImageSize(c.bytes.data(), c.bytes.size(), width, height), c.known) << c.what;
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
        // A lightmap read from a map file takes its size from itself, not
        // from the last build.
        editor::LIGHTMAP_SetLightMap(c.bytes.data(), c.bytes.size());
        // Bytes that are not a known picture are still stored, at their full size, but with a
        // width and height of 0.
        EXPECT_EQ(editor::LIGHTMAP_GetWidth(), c.width) << c.what;
        EXPECT_EQ(editor::LIGHTMAP_GetHeight(), c.height) << c.what;
        EXPECT_EQ(editor::LIGHTMAP_GetSize(), c.bytes.size()) << c.what;
    }
    editor::LIGHTMAP_FreeLightMap();
    EXPECT_EQ(editor::LIGHTMAP_GetSize(), 0u);
    EXPECT_EQ(editor::LIGHTMAP_GetWidth(), 0u);
    EXPECT_EQ(editor::LIGHTMAP_GetHeight(), 0u);
}

TEST_F(LightmapImage, ABuiltImageIsStoredAsAPngWithItsFirstRowAtTheBottom)
{
    const std::vector<uint8_t> bmp = Bmp(4, 2);
    editor::LIGHTMAP_SetLightMap(bmp.data(), bmp.size());
    std::vector<uint8_t> png;
    // The stored BMP is converted to a PNG, and the decoded rows come back top first.
    ASSERT_TRUE(editor::LIGHTMAP_GetPngFile(png));
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = Decode(png, width, height);
    ASSERT_EQ(width, 4u);
    ASSERT_EQ(height, 2u);
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t x = 0; x < 4; ++x) {
            // Decoded pixels are red, green, blue, so the expected triple is the BMP's blue x,
            // green y and red 200 in reverse order.
            const uint8_t* pixel = &pixels[(row * 4 + x) * 3];
            const uint8_t y = uint8_t(1 - row); // the picture's top row is the image's last
            EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}), (std::vector<int>{200, y, int(x)}))
                << x << ", " << row;
        }
}

TEST_F(LightmapImage, APictureReadFromAFileIsStoredAsItCame)
{
    // Even four bytes that are no picture at all come back unchanged, so bytes read from a file
    // are never re-encoded.
    for (const std::vector<uint8_t>& bytes : {PngHeader(16, 16), std::vector<uint8_t>{1, 2, 3, 4}}) {
        editor::LIGHTMAP_SetLightMap(bytes.data(), bytes.size());
        std::vector<uint8_t> stored;
        ASSERT_TRUE(editor::LIGHTMAP_GetPngFile(stored));
        EXPECT_TRUE(stored == bytes);
    }
    editor::LIGHTMAP_FreeLightMap();
    std::vector<uint8_t> stored = {9};
    // With no lightmap the call fails and also empties its output, shown by the 9 that was put
    // there first.
    EXPECT_FALSE(editor::LIGHTMAP_GetPngFile(stored));
    EXPECT_TRUE(stored.empty());
}

TEST_F(LightmapImage, ASavedLightmapComesBackWithTheMap)
{
    SETTINGS_SetLightMapResolution(4);
    AddFace({{0, 0, 0}, {0, 0, 128}, {256, 0, 128}, {256, 0, 0}});
    auto* light = dynamic_cast<CLightObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("LightObject")));
    light->SetPosition(64, 40, 64);
    light->lightRadius = 300;
    light->intensity = 1;
    light->CalcBoundingBox();
    // The out-of-date flag is set before the build so the check after the load shows the load
    // cleared it.
    WINMAIN_SetLightMapOutOfDate(true);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(editor::LIGHTMAP_BuildLightMap());
    const uint32_t width = editor::LIGHTMAP_GetWidth(), height = editor::LIGHTMAP_GetHeight();
    std::vector<float> coordinates;
    // Values 2 and 3 of each vertex are kept, to compare with what the load brings back.
    for (size_t v = 0; v < MAP_GetNumVertices(); ++v)
        coordinates.insert(coordinates.end(), MAP_GetVertex(v)->values + 2, MAP_GetVertex(v)->values + 4);
    TempFolder folder;
    const std::string path = (folder.Path() / "lit.map").string();
    // Saved with true, the lightmap is written into the map file, and the load must bring back its
    // PNG and its size.
    ASSERT_TRUE(MAP_SaveMap(path.c_str(), true));
    ASSERT_TRUE(MAP_LoadMap(path.c_str()));
    testing::internal::GetCapturedStdout();
    ASSERT_GT(editor::LIGHTMAP_GetSize(), 8u);
    EXPECT_EQ(memcmp(editor::LIGHTMAP_GetData(), "\x89PNG", 4), 0);
    EXPECT_EQ(editor::LIGHTMAP_GetWidth(), width);
    EXPECT_EQ(editor::LIGHTMAP_GetHeight(), height);
    EXPECT_FALSE(WINMAIN_IsLightMapOutOfDate());
    std::vector<float> loaded;
    for (size_t v = 0; v < MAP_GetNumVertices(); ++v)
        loaded.insert(loaded.end(), MAP_GetVertex(v)->values + 2, MAP_GetVertex(v)->values + 4);
    EXPECT_EQ(loaded, coordinates);
    // Shows that the compared coordinates are not all 1.
    EXPECT_NE(coordinates[0], 1.0f);

    // An out-of-date lightmap is not stored by a plain save.
    WINMAIN_SetLightMapOutOfDate(true);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(MAP_SaveMap(path.c_str(), false));
    ASSERT_TRUE(MAP_LoadMap(path.c_str()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(editor::LIGHTMAP_GetSize(), 0u);
    // Stored without one, the map opens with its lightmap to be built.
    EXPECT_TRUE(WINMAIN_IsLightMapOutOfDate());
}

// Textures from png, jpg, bmp and tga files made here in memory: sizes,
// power-of-two placement, formats, the alpha scan, mip levels, and writing
// surfaces back to files.
#include "tests/gfx/gfx_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// width x height RGBA pixels: red rising with x, green with y, blue 0x40,
// alpha 255.
std::vector<u8> Gradient(u32 width, u32 height, int channels) {
    // Sized width * height * channels bytes, with rows packed tightly as TEST_EncodeImage expects.
    std::vector<u8> pixels(width * height * channels);
    for (u32 y = 0; y < height; y++)
        for (u32 x = 0; x < width; x++) {
            u8* p = &pixels[(y * width + x) * channels];
            // std::max keeps a one-pixel side from dividing by zero; for width 300, x = 299 gives
            // 255 and x = 150 gives 150 * 255 / 299 = 127.
            const u8 rgba[4] = {(u8)(x * 255 / std::max(width - 1, 1u)), (u8)(y * 255 / std::max(height - 1, 1u)),
                                0x40, 255};
            // Only the first channels bytes are copied: one channel keeps red (the x ramp), three
            // drop alpha.
            std::memcpy(p, rgba, channels);
        }
    return pixels;
}

struct LoadedImage {
    GfxResult result;
    GfxTexture* texture = nullptr;
    GfxImageInfo info{};
    // Stays zeroed when loading fails, since Load only fills it when a texture came back.
    GfxSurfaceDesc desc{};
};

LoadedImage Load(const std::string& file, GfxImageFilter filter = GFX_IMAGEFILTER_NONE) {
    LoadedImage loaded;
    // Default size and levels let the loader pick a power-of-two texture and a full mip chain, as
    // the tests below expect.
    loaded.result = GFX_CreateTextureFromFileInMemoryEx(file.data(), (u32)file.size(), GFX_DEFAULT_SIZE,
                                                        GFX_DEFAULT_SIZE, GFX_DEFAULT_LEVELS, filter,
                                                        &loaded.texture, &loaded.info);
    if (loaded.texture)
        GFX_GetLevelDesc(loaded.texture, 0, &loaded.desc);
    return loaded;
}

// The texel at (x, y) of level 0 as an ARGB word.
u32 Texel(GfxTexture* texture, u32 level, u32 x, u32 y) {
    GfxLockedRect locked;
    // A failed lock returns a marker word, so comparisons fail rather than reading unlocked bits.
    if (!GFX_LockRect(texture, level, &locked, nullptr, GFX_LOCK_READONLY))
        return 0xDEADBEEF;
    u32 value;
    // Texels are read as 4 bytes each; rows are pitch bytes apart, which may exceed width * 4.
    std::memcpy(&value, (const u8*)locked.bits + y * locked.pitch + x * 4, 4);
    GFX_UnlockRect(texture, level);
    return value;
}

u32 Argb(const u8* rgba, bool alpha = true) {
    // RGBA bytes to an ARGB word; with alpha false the alpha byte is ignored and 255 used, as for
    // files without alpha.
    return GFX_ColorArgb(alpha ? rgba[3] : 255, rgba[0], rgba[1], rgba[2]);
}

TEST(GfxImage, EachFileTypeLoadsIntoAPowerOfTwoTexture) {
    struct Case {
        GfxImageFileFormat type;
        int channels;
        GfxFormat texture, file;
        bool exact;
    } cases[] = {
        {GFX_IFF_PNG, 4, GFX_FMT_A8R8G8B8, GFX_FMT_A8R8G8B8, true},
        {GFX_IFF_PNG, 3, GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, true},
        {GFX_IFF_PNG, 1, GFX_FMT_X8R8G8B8, GFX_FMT_L8, true},
        {GFX_IFF_BMP, 3, GFX_FMT_X8R8G8B8, GFX_FMT_R8G8B8, true},
        {GFX_IFF_TGA, 4, GFX_FMT_A8R8G8B8, GFX_FMT_A8R8G8B8, true},
        {GFX_IFF_TGA, 3, GFX_FMT_X8R8G8B8, GFX_FMT_R8G8B8, true},
        {GFX_IFF_JPG, 3, GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", channels " << c.channels);
        const std::vector<u8> pixels = Gradient(300, 200, c.channels);
        LoadedImage loaded = Load(TEST_EncodeImage(c.type, 300, 200, c.channels, pixels.data()));
        // A failed load ends the whole test, since nothing below can run without a texture.
        ASSERT_EQ(loaded.result, GFX_OK);
        EXPECT_EQ(loaded.info.width, 300u);
        EXPECT_EQ(loaded.info.height, 200u);
        EXPECT_EQ(loaded.info.fileType, c.type);
        EXPECT_EQ(loaded.info.fileFormat, c.file);
        // 300 x 200 rounds up to 512 x 256, and a full chain from 512 down to 1 has 10 levels.
        EXPECT_EQ(loaded.desc.width, 512u);
        EXPECT_EQ(loaded.desc.height, 256u);
        EXPECT_EQ(loaded.desc.format, c.texture);
        EXPECT_EQ(GFX_GetLevelCount(loaded.texture), 10u);
        // Top-left placement, top row first; the rest transparent black.
        const u8* first = &pixels[0];
        const u8* last = &pixels[(199 * 300 + 299) * c.channels];
        // A one-channel file is grey, so the expected colour repeats its single byte in red, green
        // and blue.
        u8 firstRgba[4] = {first[0], first[0], first[0], 255}, lastRgba[4] = {last[0], last[0], last[0], 255};
        if (c.channels >= 3) {
            std::memcpy(firstRgba, first, c.channels);
            std::memcpy(lastRgba, last, c.channels);
        }
        // JPEG is lossy, so only red and green of the last pixel are checked, within 8.
        if (c.exact) {
            EXPECT_EQ(Texel(loaded.texture, 0, 0, 0), Argb(firstRgba));
            EXPECT_EQ(Texel(loaded.texture, 0, 299, 199), Argb(lastRgba));
        } else {
            const u32 texel = Texel(loaded.texture, 0, 299, 199);
            EXPECT_NEAR((int)((texel >> 16) & 0xff), lastRgba[0], 8);
            EXPECT_NEAR((int)((texel >> 8) & 0xff), lastRgba[1], 8);
        }
        // Texels just right of and just below the picture must have black colour bits.
        EXPECT_EQ(Texel(loaded.texture, 0, 300, 0) & 0x00FFFFFF, 0u);
        EXPECT_EQ(Texel(loaded.texture, 0, 0, 200) & 0x00FFFFFF, 0u);
        GFX_Release(loaded.texture);
    }
}

TEST(GfxImage, AlphaScanLooksAtThePictureNotThePadding) {
    std::vector<u8> pixels = Gradient(300, 200, 4);
    LoadedImage opaque = Load(TEST_EncodeImage(GFX_IFF_PNG, 300, 200, 4, pixels.data()));
    ASSERT_EQ(opaque.result, GFX_OK);
    // The padding's alpha is 0, yet the scan must report no translucency, because it only covers
    // the picture's 300 x 200 passed here.
    EXPECT_EQ(Texel(opaque.texture, 0, 400, 100) >> 24, 0u) << "the padding is transparent";
    EXPECT_FALSE(GFX_TextureHasTranslucentTexel(opaque.texture, opaque.info.width, opaque.info.height));
    // Alpha 254 at (299, 150), on the picture's last column, is the smallest step below opaque and
    // must still be found.
    pixels[(150 * 300 + 299) * 4 + 3] = 254;
    LoadedImage translucent = Load(TEST_EncodeImage(GFX_IFF_PNG, 300, 200, 4, pixels.data()));
    EXPECT_TRUE(GFX_TextureHasTranslucentTexel(translucent.texture, translucent.info.width, translucent.info.height));
    // An image without alpha never has translucent texels.
    const std::vector<u8> rgb = Gradient(8, 8, 3);
    LoadedImage noAlpha = Load(TEST_EncodeImage(GFX_IFF_PNG, 8, 8, 3, rgb.data()));
    EXPECT_FALSE(GFX_TextureHasTranslucentTexel(noAlpha.texture, 8, 8));
    GFX_Release(opaque.texture);
    GFX_Release(translucent.texture);
    GFX_Release(noAlpha.texture);
}

TEST(GfxImage, FileFormatsOfSixteenBitFilesAreReported) {
    // A 2 x 1 uncompressed 16-bit targa with one attribute (alpha) bit.
    const u8 tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 16, 1 | 0x20, 0x1F, 0x80, 0xE0, 0x03};
    LoadedImage loaded = Load(std::string((const char*)tga, sizeof tga));
    ASSERT_EQ(loaded.result, GFX_OK);
    EXPECT_EQ(loaded.info.fileFormat, GFX_FMT_A1R5G5B5);
    // Width 2 is already a power of two, so the texture is not widened.
    EXPECT_EQ(loaded.desc.width, 2u);
    GFX_Release(loaded.texture);
}

TEST(GfxImage, MipLevelsAverageAndFilterStretches) {
    // 2 x 2: the second level is the mean of the four.
    const u8 four[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    LoadedImage loaded = Load(TEST_EncodeImage(GFX_IFF_PNG, 2, 2, 4, four));
    ASSERT_EQ(GFX_GetLevelCount(loaded.texture), 2u);
    // Each channel's four values sum to 510, and 510 / 4 = 127.5 becomes 0x80, so the mean rounds
    // half up.
    EXPECT_EQ(Texel(loaded.texture, 1, 0, 0), 0xFF808080u);
    GFX_Release(loaded.texture);
    // 3 x 1 stretched over 4 x 1: the ends keep the end pixels.
    const u8 three[12] = {0, 0, 0, 255, 120, 120, 120, 255, 240, 240, 240, 255};
    // With a filter, the 3 pixels are stretched across the 4-texel power-of-two width instead of
    // padded.
    LoadedImage stretched = Load(TEST_EncodeImage(GFX_IFF_PNG, 3, 1, 4, three), GFX_IMAGEFILTER_LINEAR);
    EXPECT_EQ(stretched.desc.width, 4u);
    EXPECT_EQ(Texel(stretched.texture, 0, 0, 0), 0xFF000000u);
    EXPECT_EQ(Texel(stretched.texture, 0, 3, 0), 0xFFF0F0F0u);
    // Texel 1 lies between the first two source pixels, so a blend gives a low byte strictly
    // between 0 and 120.
    const u32 between = Texel(stretched.texture, 0, 1, 0) & 0xff;
    EXPECT_GT(between, 0u);
    EXPECT_LT(between, 120u);
    GFX_Release(stretched.texture);
}

// The 4 x 3 picture of the fixtures: red 80 per column, green 100 per row,
// blue 0x40.
u32 FixtureGradient(u32 x, u32 y) { return GFX_ColorArgb(255, x * 80, y * 100, 0x40); }

std::string CorpusFile(const char* name) {
    // Fixture files come from fuzz/corpus/image under the source folder.
    return TEST_ReadFile(TEST_SourceFolder() / "fuzz/corpus/image" / name);
}

TEST(GfxImage, EveryKindOfPngAndJpegDecodesToItsPixels) {
    // Entry 1 has alpha 0, so the palette's transparency must reach the texture's alpha.
    static const u32 PALETTE[4] = {0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0xFFFFFFFF};
    struct Case {
        const char* file;
        GfxFormat fileFormat, texture;
        u32 (*pixel)(u32 x, u32 y);
        int tolerance;
    } cases[] = {
        {"interlaced.png", GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, FixtureGradient, 0},
        {"rgba16.png", GFX_FMT_A8R8G8B8, GFX_FMT_A8R8G8B8,
         [](u32 x, u32 y) { return FixtureGradient(x, y) & (x == 3 && y == 2 ? 0x80FFFFFF : 0xFFFFFFFF); }, 0},
        {"palette_transparent.png", GFX_FMT_A8R8G8B8, GFX_FMT_A8R8G8B8,
         [](u32 x, u32 y) { return PALETTE[(x + y) % 4]; }, 0},
        // A transparent grey or colour makes alpha; the grey file stays L8.
        {"grey_key.png", GFX_FMT_L8, GFX_FMT_A8R8G8B8,
         [](u32 x, u32 y) { return GFX_ColorArgb(x == 2 && y == 1 ? 0 : 255, x * 50 + y, x * 50 + y, x * 50 + y); },
         0},
        {"rgb_key.png", GFX_FMT_A8R8G8B8, GFX_FMT_A8R8G8B8,
         [](u32 x, u32 y) { return FixtureGradient(x, y) & (x == 1 && y == 1 ? 0x00FFFFFF : 0xFFFFFFFF); }, 0},
        {"grey2.png", GFX_FMT_L8, GFX_FMT_X8R8G8B8, [](u32 x, u32) { return GFX_ColorArgb(255, x * 85, x * 85, x * 85); },
         0},
        {"progressive.jpg", GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, FixtureGradient, 8},
        {"grey.jpg", GFX_FMT_L8, GFX_FMT_X8R8G8B8, [](u32 x, u32) { return GFX_ColorArgb(255, x * 80, x * 80, x * 80); },
         8},
        // Adobe's inverted inks.
        {"cmyk.jpg", GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, FixtureGradient, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadedImage loaded = Load(CorpusFile(c.file));
        ASSERT_EQ(loaded.result, GFX_OK);
        EXPECT_EQ(loaded.info.width, 4u);
        EXPECT_EQ(loaded.info.height, 3u);
        // fileFormat is what the file holds and desc.format the texture made from it: grey2 is L8
        // in the file but X8R8G8B8 as a texture, and a transparent colour key turns grey_key into
        // an A8R8G8B8 texture.
        EXPECT_EQ(loaded.info.fileFormat, c.fileFormat);
        EXPECT_EQ(loaded.desc.format, c.texture);
        for (u32 y = 0; y < 3; y++)
            for (u32 x = 0; x < 4; x++) {
                const u32 got = Texel(loaded.texture, 0, x, y), want = c.pixel(x, y);
                // All four bytes, alpha included, are compared; tolerance 0 makes the PNG cases
                // exact and 8 allows for JPEG loss. For grey2, x * 85 gives 0, 85, 170, 255.
                for (int shift = 0; shift < 32; shift += 8)
                    EXPECT_NEAR((int)(got >> shift & 0xFF), (int)(want >> shift & 0xFF), c.tolerance)
                        << std::hex << "pixel " << x << ", " << y << ": " << got << ", not " << want;
            }
        GFX_Release(loaded.texture);
    }
}

TEST(GfxImage, BrokenDataIsInvalidData) {
    const std::vector<u8> pixels = Gradient(16, 16, 4);
    const std::string png = TEST_EncodeImage(GFX_IFF_PNG, 16, 16, 4, pixels.data());
    const std::string jpg = TEST_EncodeImage(GFX_IFF_JPG, 16, 16, 4, pixels.data());
    std::string badCrc = png;
    badCrc[20] ^= 1; // the header's height, under its check sum
    const std::vector<u8> row = Gradient(16385, 1, 4);
    // Empty, non-image, all-zero, truncated, bad-checksum and oversized data, and a PNG signature
    // followed by a JPEG, must all be rejected with the same error.
    const std::string cases[] = {"",
                                 "not an image at all",
                                 std::string(64, '\0'),
                                 png.substr(0, 40),
                                 png.substr(0, png.size() / 2),
                                 badCrc,
                                 TEST_EncodeImage(GFX_IFF_PNG, 16385, 1, 4, row.data()), // wider than textures
                                 TEST_EncodeImage(GFX_IFF_JPG, 16385, 1, 4, row.data()),
                                 jpg.substr(0, 30),
                                 "\xFF\xD8\xFF",
                                 png.substr(0, 8) + jpg};
    for (const std::string& data : cases) {
        GfxTexture* texture = nullptr;
        EXPECT_EQ(GFX_CreateTextureFromFileInMemory(data.data(), (u32)data.size(), &texture), GFX_ERR_INVALID_DATA)
            << testing::PrintToString(data.substr(0, 16));
        // A rejected file must leave the output pointer null, not a partly built texture.
        EXPECT_EQ(texture, nullptr);
    }
}

TEST(GfxImage, SavedSurfacesReadBackAsWritten) {
    TempFolder folder;
    std::vector<u8> pixels = Gradient(5, 3, 4);
    // Byte 3 is the alpha of pixel (0, 0), so formats that keep alpha must bring back 0x80 there.
    pixels[3] = 0x80; // one translucent pixel
    LoadedImage source = Load(TEST_EncodeImage(GFX_IFF_PNG, 5, 3, 4, pixels.data()));
    struct Case {
        GfxImageFileFormat type;
        const char* name;
        bool lossless, alpha;
    } cases[] = {{GFX_IFF_PNG, "a.png", true, true},
                 {GFX_IFF_TGA, "a.tga", true, true},
                 {GFX_IFF_BMP, "a.bmp", true, false},
                 {GFX_IFF_JPG, "a.jpg", false, false}};
    // The rectangle saves only the 5 x 3 picture, not the 8 x 4 power-of-two texture it was loaded
    // into.
    const GfxRect picture = {0, 0, 5, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder.Path() / c.name).string();
        // A fresh surface reference per case, released right after the save.
        GfxSurface* surface = GFX_GetSurfaceLevel(source.texture, 0);
        ASSERT_TRUE(GFX_SaveSurfaceToFile(path.c_str(), c.type, surface, &picture));
        GFX_Release(surface);
        LoadedImage back = Load(TEST_ReadFile(path));
        ASSERT_EQ(back.result, GFX_OK);
        EXPECT_EQ(back.info.width, 5u);
        EXPECT_EQ(back.info.height, 3u);
        for (u32 y = 0; y < 3; y++)
            for (u32 x = 0; x < 5; x++) {
                const u32 want = Argb(&pixels[(y * 5 + x) * 4], c.alpha);
                // For formats without alpha both sides have their alpha forced to 255, so only
                // colour is compared.
                const u32 got = Texel(back.texture, 0, x, y) | (c.alpha ? 0 : 0xFF000000);
                // JPEG is only checked on green, within 48.
                if (c.lossless)
                    EXPECT_EQ(got, want) << x << ", " << y;
                else
                    EXPECT_NEAR((int)((got >> 8) & 0xff), (int)((want >> 8) & 0xff), 48) << x << ", " << y;
            }
        GFX_Release(back.texture);
    }
    // The source texture outlives every case, since each saves from its level 0.
    GFX_Release(source.texture);
}

} // namespace

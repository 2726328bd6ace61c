/*
 * Holds the open map's lightmap as one buffer of file bytes, plus the width and height read from
 * that file's own header, in file-scope state that every function here shares. Setting or adopting
 * an image reads the size again from the new bytes, and freeing it empties both. When the map
 * writer asks for a PNG, a buffer laid out exactly like the builder's uncompressed 24-bit BMP is
 * encoded through libpng's simplified write API, bottom row first. Any other bytes are copied out
 * unchanged.
 */
#include "editor/model/lightmap_image.h"

#include "core/byte_order.h"

#include <png.h>

#include <cstring>

// The only owner of the image bytes. A pointer from LIGHTMAP_GetData may stop being valid after a
// later set, adopt or free.
static std::vector<uint8_t> lightmap_file;
static uint32_t lightmap_width, lightmap_height;

static uint32_t lightmapimage_ReadBigEndian(const uint8_t* bytes)
{
    // PNG stores the IHDR fields most significant byte first: for example, the bytes 00 00 01 00
    // give 256.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

bool editor::LIGHTMAP_ReadImageSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    width = height = 0;
    if (!data)
        return false;
    // The 8-byte signature is followed by the first chunk's 4-byte length and 4-byte type, so the
    // IHDR type sits at 12 and the width and height at 16 and 20. 24 bytes are the fewest that
    // reach the end of the height.
    if (size >= 24 && memcmp(data, signature, 8) == 0 && memcmp(data + 12, "IHDR", 4) == 0) {
        width = lightmapimage_ReadBigEndian(data + 16);
        height = lightmapimage_ReadBigEndian(data + 20);
        return true;
    }
    if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
        // A negative height is a picture stored top row first.
        const int32_t rows = int32_t(BYTEORDER_ReadU32(data + 22));
        width = BYTEORDER_ReadU32(data + 18);
        // Negating in unsigned arithmetic stays defined even for the most negative value:
        // -2147483648 gives 2147483648.
        height = rows < 0 ? 0u - uint32_t(rows) : uint32_t(rows);
        return true;
    }
    return false;
}

void editor::LIGHTMAP_SetLightMap(const uint8_t* data, size_t size)
{
    lightmap_file.assign(data, data + size);
    // The result is ignored: bytes that are neither format leave the size at 0 x 0, because
    // LIGHTMAP_ReadImageSize zeroes it first.
    LIGHTMAP_ReadImageSize(lightmap_file.data(), lightmap_file.size(), lightmap_width, lightmap_height);
}

void editor::LIGHTMAP_AdoptLightMap(std::vector<uint8_t>& image)
{
    // Clearing and shrinking before the swap means the caller's vector ends up empty, with no
    // capacity, instead of receiving the old image.
    lightmap_file.clear();
    lightmap_file.shrink_to_fit();
    lightmap_file.swap(image);
    LIGHTMAP_ReadImageSize(lightmap_file.data(), lightmap_file.size(), lightmap_width, lightmap_height);
}

const uint8_t* editor::LIGHTMAP_GetData()
{
    return lightmap_file.data();
}

size_t editor::LIGHTMAP_GetSize()
{
    return lightmap_file.size();
}

uint32_t editor::LIGHTMAP_GetWidth()
{
    return lightmap_width;
}

uint32_t editor::LIGHTMAP_GetHeight()
{
    return lightmap_height;
}

void editor::LIGHTMAP_FreeLightMap()
{
    lightmap_file.clear();
    lightmap_file.shrink_to_fit();
    lightmap_width = lightmap_height = 0;
}

// Whether the bytes are a BMP as the lightmap builder lays it out: 24 bits,
// texels from offset 54, rows of width x 3 bytes without padding, the bottom
// row first.
static bool lightmapimage_IsBuiltImage(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t height)
{
    // Offset 10 holds the texel offset (54 is the 14-byte file header plus the 40-byte info
    // header), 28 the bit count and 30 the compression, where 0 is none. A positive height means
    // the bottom row comes first. The width bound keeps width * 3 within the png_int_32 stride.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || BYTEORDER_ReadU32(&bytes[10]) != 54 ||
        BYTEORDER_ReadU16(&bytes[28]) != 24 || BYTEORDER_ReadU32(&bytes[30]) != 0 || int32_t(height) <= 0 ||
        width == 0 || width > 0x7FFFFFFF / 3)
        return false;
    // Rows must have no padding: 5 x 2 texels need exactly 5*3*2 + 54 = 84 bytes, while a BMP with
    // rows padded to 16 bytes (86 bytes in all) does not match. The 64-bit product cannot
    // overflow.
    return uint64_t(width) * height * 3 + 54 == bytes.size();
}

bool editor::LIGHTMAP_GetPngFile(std::vector<uint8_t>& png)
{
    png.clear();
    if (lightmap_file.empty())
        return false;
    const uint32_t width = lightmap_width, height = lightmap_height;
    if (!lightmapimage_IsBuiltImage(lightmap_file, width, height)) {
        // This covers a PNG read from a file and also any BMP with another layout.
        png = lightmap_file;
        return true;
    }
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    // A BMP stores each texel as blue, green, red.
    image.format = PNG_FORMAT_BGR;
    // A negative stride: the buffer holds the bottom row first.
    const png_int_32 stride = -png_int_32(width * 3);
    const uint8_t* texels = lightmap_file.data() + 54;
    png_alloc_size_t size = 0;
    // The first call only measures the encoded size, and a size of 0 counts as failure.
    // png_image_free releases libpng's state on every exit path.
    if (!png_image_write_get_memory_size(image, size, 0, texels, stride, nullptr) || size == 0) {
        png_image_free(&image);
        return false;
    }
    png.resize(size);
    const bool written = png_image_write_to_memory(&image, png.data(), &size, 0, texels, stride, nullptr) != 0;
    png_image_free(&image);
    if (!written) {
        png.clear();
        return false;
    }
    // Writing reports in size how many bytes it used, and the vector is trimmed to that count.
    png.resize(size);
    return true;
}

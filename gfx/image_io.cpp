// Image files to textures and surfaces to image files. PNG and JPEG are
// decoded by libpng and libjpeg-turbo (image_decode.cpp), BMP and TGA by
// stb_image; pictures are written by stb_image_write. The stb code is
// compiled here, private to this file.
#include "gfx/image_io.h"

#include "gfx/gfx_internal.h"
#include "gfx/image_decode.h"

#include <cstdlib>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
// stb_image rejects wider or taller pictures itself, the same 16384 limit that
// GFX_CreateTextureFromFileInMemoryEx checks against the header.
#define STBI_MAX_DIMENSIONS 16384
// Zeroed memory: where a damaged file leaves pixels undecoded they come out
// black, never as what the heap held before.
#define STBI_MALLOC(size) std::calloc(1, size)
// stb grows and frees the blocks it got from STBI_MALLOC, so all three must use the same C heap.
#define STBI_REALLOC(pointer, size) std::realloc(pointer, size)
#define STBI_FREE(pointer) std::free(pointer)
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Little-endian, as BMP headers store their fields: bytes 0x34, 0x12 give 0x1234.
static u32 image_read16(const u8* p) { return (u32)p[0] | (u32)p[1] << 8; }
static u32 image_read32(const u8* p) { return image_read16(p) | image_read16(p + 2) << 16; }

// The file's type by its first bytes: PNG and JPEG by their signatures,
// BMP by "BM"; TGA has none and takes the rest.
static GfxImageFileFormat image_file_type(const u8* data, u32 size) {
    // The eight-byte PNG signature; shorter data cannot match and falls through.
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return GFX_IFF_PNG;
    // Every JPEG starts with the marker bytes FF D8.
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        return GFX_IFF_JPG;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return GFX_IFF_BMP;
    // TGA has no signature, so anything unrecognised, garbage included, goes to stb's TGA reader,
    // which image_header then lets refuse it.
    return GFX_IFF_TGA;
}

// The file's own pixel format, from its header.
static GfxFormat image_file_format(const u8* data, u32 size, const GfxImageHeader& header, GfxImageFileFormat type) {
    const GfxFormat colour = header.alpha ? GFX_FMT_A8R8G8B8 : GFX_FMT_X8R8G8B8;
    switch (type) {
    case GFX_IFF_PNG:
        // A palette with a transparent entry is reported as A8R8G8B8, since P8 carries no alpha.
        if (header.palette)
            return header.alpha ? GFX_FMT_A8R8G8B8 : GFX_FMT_P8;
        if (header.channels <= 2) // a transparent grey keeps its grey format
            return size >= 26 && data[25] == 4 ? GFX_FMT_A8L8 : GFX_FMT_L8;
        return colour;
    case GFX_IFF_JPG:
        // JPEG has no alpha; CMYK files, reported with 3 channels, land on X8R8G8B8 too.
        return header.channels == 1 ? GFX_FMT_L8 : GFX_FMT_X8R8G8B8;
    case GFX_IFF_BMP: {
        // 54 bytes is the 14-byte file header plus the 40-byte info header; below that the fields
        // read next are not all present.
        if (size < 54)
            return colour;
        const u32 bits = image_read16(data + 28);
        const u32 headerSize = image_read32(data + 14);
        // Offset 30 is the compression field, where 3 means bitfields; the masks then follow the
        // 40-byte info header at 54 (red), 58 (green), 62 (blue) and 66 (alpha), and size >= 70
        // keeps the reads at 58 and 66 inside the data.
        const bool masks = image_read32(data + 30) == 3 && size >= 70;
        // The alpha mask belongs to the header only when its size at offset 14 reaches 56 bytes,
        // 40 plus four masks.
        const u32 alphaMask = masks && headerSize >= 56 ? image_read32(data + 66) : 0;
        if (bits == 16) {
            // Without masks a 16-bit BMP is 5-5-5 (green mask 0x3E0). Alpha mask 0xF000 gives
            // A4R4G4B4, any other alpha mask A1R5G5B5, green 0x7E0 with no alpha R5G6B5.
            const u32 greenMask = masks ? image_read32(data + 58) : 0x3E0;
            return alphaMask == 0xF000 ? GFX_FMT_A4R4G4B4
                   : alphaMask         ? GFX_FMT_A1R5G5B5
                   : greenMask == 0x7E0 ? GFX_FMT_R5G6B5
                                        : GFX_FMT_X1R5G5B5;
        }
        if (bits == 24)
            return GFX_FMT_R8G8B8;
        // 1-, 4- and 8-bit BMPs index a colour table.
        if (bits <= 8)
            return GFX_FMT_P8;
        return colour;
    }
    default: {
        if (size < 18)
            return colour;
        // Offset 2 is the TGA image type; clearing bit 8 folds the RLE types (9, 10, 11) onto the
        // plain ones (1, 2, 3). Offset 16 is bits per pixel, offset 17 the descriptor, whose low
        // four bits count alpha bits.
        const u32 kind = data[2] & ~8u, bits = data[16];
        if (kind == 1)
            return GFX_FMT_P8;
        if (kind == 3)
            return GFX_FMT_L8;
        if (bits == 16 || bits == 15)
            return bits == 16 && (data[17] & 15) ? GFX_FMT_A1R5G5B5 : GFX_FMT_X1R5G5B5;
        if (bits == 24)
            return GFX_FMT_R8G8B8;
        return colour;
    }
    }
}

// The header of any of the four kinds.
static bool image_header(const u8* data, u32 size, GfxImageFileFormat type, GfxImageHeader* header) {
    switch (type) {
    case GFX_IFF_PNG:
        return gfx_PngHeader(data, size, header);
    case GFX_IFF_JPG:
        return gfx_JpegHeader(data, size, header);
    default: {
        int width = 0, height = 0, channels = 0;
        // stb takes the size as an int, so larger data is refused before the cast; stbi_info reads
        // only the header.
        if (size > (u32)INT32_MAX || !stbi_info_from_memory(data, (int)size, &width, &height, &channels) ||
            width <= 0 || height <= 0)
            return false;
        *header = {(u32)width, (u32)height, (u32)channels, false, channels == 2 || channels == 4};
        return true;
    }
    }
}

// The picture as red, green, blue, alpha bytes, top row first.
static bool image_decode(const u8* data, u32 size, GfxImageFileFormat type, GfxImageHeader* header,
                         std::vector<u8>* rgba) {
    // Zero-filled to the header's size before decoding, always four bytes per pixel even for grey
    // files.
    rgba->assign((size_t)header->width * header->height * 4, 0);
    switch (type) {
    case GFX_IFF_PNG:
        // The PNG and JPEG decoders read the header again and fail if its size differs from the
        // one passed.
        return gfx_PngDecode(data, size, header->width, header->height, rgba->data());
    case GFX_IFF_JPG:
        return gfx_JpegDecode(data, size, header->width, header->height, rgba->data());
    default: {
        int width = 0, height = 0, channels = 0;
        // Asks stb for 4 channels whatever the file holds; channels still receives the file's own
        // count.
        stbi_uc* image = stbi_load_from_memory(data, (int)size, &width, &height, &channels, 4);
        if (!image)
            return false;
        // A picture whose decoded size differs from the header is refused, since memcpy copies
        // exactly width x height x 4 bytes of the header's size.
        const bool same = (u32)width == header->width && (u32)height == header->height;
        if (same)
            std::memcpy(rgba->data(), image, rgba->size());
        // stb tells alpha at load time (a 32-bit BMP whose alpha is all zero
        // has none).
        header->alpha = channels == 2 || channels == 4;
        stbi_image_free(image);
        return same;
    }
    }
}

GfxResult GFX_GetImageInfoFromFileInMemory(const void* data, u32 size, GfxImageInfo* info) {
    // Null pointers and empty data count as invalid data, not as an invalid call.
    if (!data || !info || size == 0)
        return GFX_ERR_INVALID_DATA;
    const u8* bytes = (const u8*)data;
    const GfxImageFileFormat type = image_file_type(bytes, size);
    GfxImageHeader header;
    if (!image_header(bytes, size, type, &header))
        return GFX_ERR_INVALID_DATA;
    info->width = header.width;
    info->height = header.height;
    info->fileType = type;
    // Derived from the header alone; nothing is decoded here.
    info->fileFormat = image_file_format(bytes, size, header, type);
    return GFX_OK;
}

// Smallest power of two not below value: 300 gives 512, 512 stays 512, 0 gives 1. Callers here
// pass sizes already limited to 16384.
static u32 image_power_of_two(u32 value) {
    u32 result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

// RGBA bytes to the texture's blue, green, red, alpha (alpha 255 when the
// format has none).
static void image_store_pixel(u8* out, const u8* rgba, bool alpha) {
    // Memory order is blue, green, red, alpha, so the picture's red goes to byte 2.
    out[0] = rgba[2];
    out[1] = rgba[1];
    out[2] = rgba[0];
    out[3] = alpha ? rgba[3] : 255;
}

static void image_sample_bilinear(const u8* image, u32 width, u32 height, float x, float y, u8 out[4]) {
    // Clamping keeps samples on the picture: texel centres that map before the first pixel read
    // it, and the +1 neighbour is held at the last column and row.
    x = std::max(0.0f, std::min(x, (float)width - 1.0f));
    y = std::max(0.0f, std::min(y, (float)height - 1.0f));
    const u32 x0 = (u32)x, y0 = (u32)y;
    const u32 x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    // Example: x = 2.25 gives x0 = 2, x1 = 3, fx = 0.25; pixels 100 and 200 give top = 125.
    const float fx = x - (float)x0, fy = y - (float)y0;
    for (int c = 0; c < 4; c++) {
        const float top = image[((size_t)y0 * width + x0) * 4 + c] * (1 - fx) + image[((size_t)y0 * width + x1) * 4 + c] * fx;
        const float bottom =
            image[((size_t)y1 * width + x0) * 4 + c] * (1 - fx) + image[((size_t)y1 * width + x1) * 4 + c] * fx;
        // Adding 0.5 before truncation rounds to nearest; a weighted mean of bytes stays within
        // 0..255.
        out[c] = (u8)(top * (1 - fy) + bottom * fy + 0.5f);
    }
}

GfxResult GFX_CreateTextureFromFileInMemoryEx(const void* data, u32 size, u32 width, u32 height, u32 levels,
                                              GfxImageFilter filter, GfxTexture** texture, GfxImageInfo* info) {
    // Cleared first so every later failure leaves the caller with null.
    if (!texture)
        return GFX_ERR_INVALID_CALL;
    *texture = nullptr;
    if (!data || size == 0)
        return GFX_ERR_INVALID_DATA;
    const u8* bytes = (const u8*)data;
    const GfxImageFileFormat type = image_file_type(bytes, size);
    GfxImageHeader header;
    // Checked before decoding, so no buffer is sized from a larger header.
    if (!image_header(bytes, size, type, &header) || header.width > 16384 || header.height > 16384)
        return GFX_ERR_INVALID_DATA;
    // Taken before decoding: image_decode may change header.alpha for stb files, and the texture
    // format below follows that later value while fileFormat keeps the header's.
    GfxImageInfo fileInfo = {header.width, header.height, image_file_format(bytes, size, header, type), type};
    std::vector<u8> picture;
    if (!image_decode(bytes, size, type, &header, &picture))
        return GFX_ERR_INVALID_DATA;
    const u8* image = picture.data();
    const u32 w = header.width, h = header.height;
    const bool alpha = header.alpha;
    // Example: a 300 x 200 picture at default size gives a 512 x 256 texture.
    const u32 texWidth = width == GFX_DEFAULT_SIZE ? image_power_of_two(w) : width;
    const u32 texHeight = height == GFX_DEFAULT_SIZE ? image_power_of_two(h) : height;
    GfxTexture* result = GFX_CreateTexture(texWidth, texHeight, levels, 0,
                                           alpha ? GFX_FMT_A8R8G8B8 : GFX_FMT_X8R8G8B8, GFX_POOL_MANAGED);
    if (!result)
        return GFX_ERR_OUT_OF_MEMORY;
    // Indexing below treats level 0's CPU copy as texWidth x texHeight texels of four bytes, rows
    // packed.
    u8* out = result->cpu[0].data();
    // With equal sizes there is nothing to stretch and the exact copy below is used instead.
    if (filter == GFX_IMAGEFILTER_LINEAR && (texWidth != w || texHeight != h)) {
        // Stretch: texel centres map onto the picture's.
        const float sx = (float)w / (float)texWidth, sy = (float)h / (float)texHeight;
        for (u32 y = 0; y < texHeight; y++)
            for (u32 x = 0; x < texWidth; x++) {
                u8 rgba[4];
                image_sample_bilinear(image, w, h, ((float)x + 0.5f) * sx - 0.5f, ((float)y + 0.5f) * sy - 0.5f,
                                      rgba);
                image_store_pixel(out + ((size_t)y * texWidth + x) * 4, rgba, alpha);
            }
    } else {
        // Top-left, unscaled; the rest stays transparent black.
        const u32 copyWidth = std::min(texWidth, w), copyHeight = std::min(texHeight, h);
        // A picture larger than the texture is cropped to its top-left part.
        for (u32 y = 0; y < copyHeight; y++)
            for (u32 x = 0; x < copyWidth; x++)
                image_store_pixel(out + ((size_t)y * texWidth + x) * 4, image + ((size_t)y * w + x) * 4, alpha);
    }
    // Only after level 0 holds the picture, since the other levels are filtered from it.
    GFX_GenerateMipSubLevels(result);
    if (info)
        *info = fileInfo;
    *texture = result;
    return GFX_OK;
}

GfxResult GFX_CreateTextureFromFileInMemory(const void* data, u32 size, GfxTexture** texture) {
    return GFX_CreateTextureFromFileInMemoryEx(data, size, GFX_DEFAULT_SIZE, GFX_DEFAULT_SIZE, GFX_DEFAULT_LEVELS,
                                               GFX_IMAGEFILTER_LINEAR, texture, nullptr);
}

bool GFX_TextureHasTranslucentTexel(GfxTexture* texture, u32 width, u32 height) {
    // Only A8R8G8B8 has alpha to test; without a CPU copy the answer is false and the device is
    // not read.
    if (!texture || texture->format != GFX_FMT_A8R8G8B8 || texture->cpu.empty())
        return false;
    // Clipped to the texture, so oversized width and height are harmless.
    const u32 rows = std::min(height, texture->height), columns = std::min(width, texture->width);
    const u8* pixels = texture->cpu[0].data();
    for (u32 y = 0; y < rows; y++) {
        // Rows are texture->width texels apart even when fewer columns are checked; byte 3 of each
        // texel is alpha.
        const u8* row = pixels + (size_t)y * texture->width * 4;
        for (u32 x = 0; x < columns; x++)
            if (row[x * 4 + 3] < 255)
                return true;
    }
    return false;
}

// The rectangle's pixels as 32-bit blue, green, red, alpha rows: from the
// CPU copy when the surface has one, else read back from the device.
static bool image_surface_pixels(GfxSurface* surface, const GfxRect& rect, std::vector<u8>* pixels) {
    // rect must already lie inside the surface and be non-empty; GFX_SaveSurfaceToFile checks that
    // first.
    const u32 width = (u32)(rect.right - rect.left), height = (u32)(rect.bottom - rect.top);
    pixels->assign((size_t)width * height * 4, 0);
    const std::vector<u8>* cpu = nullptr;
    // Rows of the CPU copy are the surface's full width apart, while the rectangle's rows are
    // packed tightly into pixels.
    u32 pitch = surface->width * 4;
    if (surface->surfaceKind == GFX_SURFACE_PLAIN)
        cpu = &surface->cpu;
    else if (surface->surfaceKind == GFX_SURFACE_LEVEL && !surface->texture->cpu.empty())
        cpu = &surface->texture->cpu[surface->face * surface->texture->levels + surface->level];
    if (cpu) {
        for (u32 y = 0; y < height; y++)
            std::memcpy(pixels->data() + (size_t)y * width * 4,
                        cpu->data() + (size_t)(rect.top + (i32)y) * pitch + (size_t)rect.left * 4, (size_t)width * 4);
        return true;
    }
    // Without a CPU copy the device must be read, which only the main thread does; other threads
    // get false.
    return GFX_IsMainThread() && gfx_ReadSurface(surface, rect, pixels->data(), width * 4);
}

static bool image_write(const char* path, GfxImageFileFormat type, u32 width, u32 height, int channels,
                        const u8* rgba) {
    // PNG is the default, so GFX_IFF_UNKNOWN writes PNG.
    switch (type) {
    case GFX_IFF_BMP:
        return stbi_write_bmp(path, (int)width, (int)height, channels, rgba) != 0;
    case GFX_IFF_JPG:
        // 90 is stb's JPEG quality on its 1 to 100 scale.
        return stbi_write_jpg(path, (int)width, (int)height, channels, rgba, 90) != 0;
    case GFX_IFF_TGA:
        return stbi_write_tga(path, (int)width, (int)height, channels, rgba) != 0;
    default:
        // The stride is one packed output row, width x channels bytes.
        return stbi_write_png(path, (int)width, (int)height, channels, rgba, (int)width * channels) != 0;
    }
}

bool GFX_ImageByteCount(u32 width, u32 height, u32 bytesPerPixel, size_t* bytes) {
    // Example: 16384 x 16384 x 4 = 1073741824 fits; 32768 x 32768 x 4 = 4294967296 exceeds
    // INT32_MAX and answers false.
    const u64 count = (u64)width * height * bytesPerPixel;
    if (count > (u64)INT32_MAX)
        return false;
    *bytes = (size_t)count;
    return true;
}

bool GFX_SaveSurfaceToFile(const char* path, GfxImageFileFormat type, GfxSurface* surface, const GfxRect* rect) {
    GfxSurfaceDesc desc;
    // Only the two 32-bit formats, since the conversion below reads four bytes per pixel.
    if (!path || !GFX_GetSurfaceDesc(surface, &desc) ||
        (desc.format != GFX_FMT_A8R8G8B8 && desc.format != GFX_FMT_X8R8G8B8))
        return false;
    const GfxRect whole = {0, 0, (i32)desc.width, (i32)desc.height};
    const GfxRect r = rect ? *rect : whole;
    size_t bytes;
    // The rectangle must be non-empty and inside the surface, and its byte count must fit an int.
    if (r.left < 0 || r.top < 0 || r.right > whole.right || r.bottom > whole.bottom || r.left >= r.right ||
        r.top >= r.bottom || !GFX_ImageByteCount((u32)(r.right - r.left), (u32)(r.bottom - r.top), 4, &bytes))
        return false;
    std::vector<u8> pixels;
    if (!image_surface_pixels(surface, r, &pixels))
        return false;
    // Alpha is kept only for A8R8G8B8 surfaces written to formats that store it; UNKNOWN writes
    // PNG, so it counts.
    const bool alpha = desc.format == GFX_FMT_A8R8G8B8 && (type == GFX_IFF_PNG || type == GFX_IFF_TGA ||
                                                           type == GFX_IFF_UNKNOWN);
    const int channels = alpha ? 4 : 3;
    // bytes was counted at four per pixel, so this is the pixel count.
    const size_t count = bytes / 4;
    std::vector<u8> out(count * (size_t)channels);
    for (size_t i = 0; i < count; i++) {
        const u8* p = pixels.data() + (size_t)i * 4;
        u8* o = out.data() + (size_t)i * channels;
        // Blue, green, red in memory becomes red, green, blue for stb.
        o[0] = p[2];
        o[1] = p[1];
        o[2] = p[0];
        if (alpha)
            o[3] = p[3];
    }
    return image_write(path, type, (u32)(r.right - r.left), (u32)(r.bottom - r.top), channels, out.data());
}

bool GFX_SaveTextureToFile(const char* path, GfxImageFileFormat type, GfxTexture* texture) {
    GfxSurface* surface = GFX_GetSurfaceLevel(texture, 0);
    if (!surface)
        return false;
    const bool ok = GFX_SaveSurfaceToFile(path, type, surface, nullptr);
    // Released whether or not the write succeeded.
    GFX_Release(surface);
    return ok;
}

// Image files to textures and surfaces to image files, through stb_image
// and stb_image_write (compiled here, private to this file).
#include "platform/gfx/image_io.h"

#include "platform/gfx/gfx_internal.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Both read little-endian, as the BMP header stores its fields: bytes 01 02 03 04 at p give
// 0x04030201 from image_read32.
static u32 image_read16(const u8* p) { return (u32)p[0] | (u32)p[1] << 8; }
static u32 image_read32(const u8* p) { return image_read16(p) | image_read16(p + 2) << 16; }

// The file's type and its own pixel format, from its header.
static void image_file_format(const u8* data, u32 size, int channels, GfxImageInfo* info) {
    // These defaults stay for any header the checks below don't recognise: four channels from stb
    // give A8R8G8B8 and any other count gives X8R8G8B8. Only header bytes are read here; no pixels
    // are decoded.
    info->fileType = GFX_IFF_UNKNOWN;
    info->fileFormat = channels == 4 ? GFX_FMT_A8R8G8B8 : GFX_FMT_X8R8G8B8;
    // Each size check keeps that branch's fixed-offset reads inside the buffer; the PNG branch
    // reads byte 25, so it needs at least 26 bytes.
    if (size >= 26 && std::memcmp(data, "\x89PNG", 4) == 0) {
        info->fileType = GFX_IFF_PNG;
        // Byte 25 is the PNG header's colour type; any type not listed keeps the channel-based
        // default.
        switch (data[25]) {
        case 0: info->fileFormat = channels == 2 ? GFX_FMT_A8L8 : GFX_FMT_L8; break;
        case 3: info->fileFormat = channels == 4 ? GFX_FMT_A8R8G8B8 : GFX_FMT_P8; break;
        case 4: info->fileFormat = GFX_FMT_A8L8; break;
        default: break;
        }
    } else if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
        info->fileType = GFX_IFF_JPG;
        info->fileFormat = channels == 1 ? GFX_FMT_L8 : GFX_FMT_X8R8G8B8;
    } else if (size >= 54 && data[0] == 'B' && data[1] == 'M') {
        info->fileType = GFX_IFF_BMP;
        const u32 bits = image_read16(data + 28);
        const u32 headerSize = image_read32(data + 14);
        // Masks are read only when the field at offset 30 equals 3 and the buffer reaches offset
        // 70. The alpha mask at offset 66 also needs a header size of at least 56.
        const bool masks = image_read32(data + 30) == 3 && size >= 70;
        const u32 alphaMask = masks && headerSize >= 56 ? image_read32(data + 66) : 0;
        if (bits == 16) {
            // Without masks, a 16-bit file is taken to have green mask 0x3E0. It therefore becomes
            // X1R5G5B5 unless an alpha mask is set.
            const u32 greenMask = masks ? image_read32(data + 58) : 0x3E0;
            info->fileFormat = alphaMask == 0xF000 ? GFX_FMT_A4R4G4B4
                               : alphaMask         ? GFX_FMT_A1R5G5B5
                               : greenMask == 0x7E0 ? GFX_FMT_R5G6B5
                                                    : GFX_FMT_X1R5G5B5;
        } else if (bits == 24) {
            info->fileFormat = GFX_FMT_R8G8B8;
        } else if (bits <= 8) {
            info->fileFormat = GFX_FMT_P8;
        }
    } else if (size >= 18) {
        info->fileType = GFX_IFF_TGA;
        // Clearing bit 8 folds run-length types onto their uncompressed ones, so type 9 reads as 1
        // and type 11 as 3. The low four bits of byte 17 give the alpha bit count.
        const u32 type = data[2] & ~8u, bits = data[16];
        if (type == 1)
            info->fileFormat = GFX_FMT_P8;
        else if (type == 3)
            info->fileFormat = GFX_FMT_L8;
        else if (bits == 16 || bits == 15)
            info->fileFormat = bits == 16 && (data[17] & 15) ? GFX_FMT_A1R5G5B5 : GFX_FMT_X1R5G5B5;
        else if (bits == 24)
            info->fileFormat = GFX_FMT_R8G8B8;
    }
}

// Returns GFX_ERR_INVALID_DATA for null pointers, an empty buffer or anything stb cannot parse,
// and info is left unwritten then. Width and height come from stb; type and format come from the
// header bytes.
GfxResult GFX_GetImageInfoFromFileInMemory(const void* data, u32 size, GfxImageInfo* info) {
    int width = 0, height = 0, channels = 0;
    if (!data || !info || size == 0 || !stbi_info_from_memory((const stbi_uc*)data, (int)size, &width, &height, &channels))
        return GFX_ERR_INVALID_DATA;
    info->width = (u32)width;
    info->height = (u32)height;
    image_file_format((const u8*)data, size, channels, info);
    return GFX_OK;
}

// Returns the smallest power of two not below value: 300 gives 512, 256 stays 256, and 0 gives 1.
static u32 image_power_of_two(u32 value) {
    u32 result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

// RGBA bytes to the texture's blue, green, red, alpha (alpha 255 when the
// format has none).
static void image_store_pixel(u8* out, const u8* rgba, bool alpha) {
    out[0] = rgba[2];
    out[1] = rgba[1];
    out[2] = rgba[0];
    out[3] = alpha ? rgba[3] : 255;
}

// Coordinates are clamped to the picture, so edge pixels repeat. For x = 2.3, columns 2 and 3 are
// read with weights 0.7 and 0.3. On the last column x1 equals x0, and the +0.5 rounds to nearest.
static void image_sample_bilinear(const u8* image, u32 width, u32 height, float x, float y, u8 out[4]) {
    x = std::max(0.0f, std::min(x, (float)width - 1.0f));
    y = std::max(0.0f, std::min(y, (float)height - 1.0f));
    const u32 x0 = (u32)x, y0 = (u32)y;
    const u32 x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float fx = x - (float)x0, fy = y - (float)y0;
    for (int c = 0; c < 4; c++) {
        const float top = image[((size_t)y0 * width + x0) * 4 + c] * (1 - fx) + image[((size_t)y0 * width + x1) * 4 + c] * fx;
        const float bottom =
            image[((size_t)y1 * width + x0) * 4 + c] * (1 - fx) + image[((size_t)y1 * width + x1) * 4 + c] * fx;
        out[c] = (u8)(top * (1 - fy) + bottom * fy + 0.5f);
    }
}

// On any failure *texture stays null and info is not written. On success, level 0 holds the
// decoded picture and the lower levels are generated from it.
GfxResult GFX_CreateTextureFromFileInMemoryEx(const void* data, u32 size, u32 width, u32 height, u32 levels,
                                              GfxImageFilter filter, GfxTexture** texture, GfxImageInfo* info) {
    if (!texture)
        return GFX_ERR_INVALID_CALL;
    *texture = nullptr;
    GfxImageInfo fileInfo;
    if (GFX_GetImageInfoFromFileInMemory(data, size, &fileInfo) != GFX_OK)
        return GFX_ERR_INVALID_DATA;
    // Pictures over 16384 on either side are rejected from the header alone, before the full
    // decode allocates memory.
    if (fileInfo.width == 0 || fileInfo.height == 0 || fileInfo.width > 16384 || fileInfo.height > 16384)
        return GFX_ERR_INVALID_DATA;
    int w = 0, h = 0, channels = 0;
    // Requesting 4 components makes stb return four bytes per pixel whatever the file holds.
    // channels still reports the file's own count, and that count decides alpha below.
    stbi_uc* image = stbi_load_from_memory((const stbi_uc*)data, (int)size, &w, &h, &channels, 4);
    if (!image)
        return GFX_ERR_INVALID_DATA;
    const bool alpha = channels == 2 || channels == 4;
    // Only GFX_DEFAULT_SIZE rounds up to a power of two; any other value is used as given. A
    // smaller size therefore crops the picture in the unscaled path.
    const u32 texWidth = width == GFX_DEFAULT_SIZE ? image_power_of_two((u32)w) : width;
    const u32 texHeight = height == GFX_DEFAULT_SIZE ? image_power_of_two((u32)h) : height;
    GfxTexture* result = GFX_CreateTexture(texWidth, texHeight, levels, 0,
                                           alpha ? GFX_FMT_A8R8G8B8 : GFX_FMT_X8R8G8B8, GFX_POOL_MANAGED);
    // The decoded buffer must be freed on every exit from here on.
    if (!result) {
        stbi_image_free(image);
        return GFX_ERR_OUT_OF_MEMORY;
    }
    u8* out = result->cpu[0].data();
    // Resampling happens only with the linear filter and a size change; any other filter copies
    // unscaled.
    if (filter == GFX_IMAGEFILTER_LINEAR && (texWidth != (u32)w || texHeight != (u32)h)) {
        // Stretch: texel centres map onto the picture's.
        const float sx = (float)w / (float)texWidth, sy = (float)h / (float)texHeight;
        for (u32 y = 0; y < texHeight; y++)
            for (u32 x = 0; x < texWidth; x++) {
                u8 rgba[4];
                // For example, w = 300 into 512 gives sx ≈ 0.586. Texel 0 maps to about -0.21,
                // which is clamped to column 0, and texel 511 maps to about 299.2.
                image_sample_bilinear(image, (u32)w, (u32)h, ((float)x + 0.5f) * sx - 0.5f,
                                      ((float)y + 0.5f) * sy - 0.5f, rgba);
                image_store_pixel(out + ((size_t)y * texWidth + x) * 4, rgba, alpha);
            }
    } else {
        // Top-left, unscaled; the rest stays transparent black.
        const u32 copyWidth = std::min(texWidth, (u32)w), copyHeight = std::min(texHeight, (u32)h);
        for (u32 y = 0; y < copyHeight; y++)
            for (u32 x = 0; x < copyWidth; x++)
                image_store_pixel(out + ((size_t)y * texWidth + x) * 4, image + ((size_t)y * (u32)w + x) * 4, alpha);
    }
    stbi_image_free(image);
    // This runs after level 0 is fully written, so the lower levels derive from the final pixels.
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

// Returns true only for an A8R8G8B8 texture with a CPU copy that has a texel with alpha below 255.
// Only the top-left width by height area is checked, clamped to the texture's size. Rows step by
// the full texture width.
bool GFX_TextureHasTranslucentTexel(GfxTexture* texture, u32 width, u32 height) {
    if (!texture || texture->format != GFX_FMT_A8R8G8B8 || texture->cpu.empty())
        return false;
    const u32 rows = std::min(height, texture->height), columns = std::min(width, texture->width);
    const u8* pixels = texture->cpu[0].data();
    for (u32 y = 0; y < rows; y++) {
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
    // The rectangle is not checked here; GFX_SaveSurfaceToFile ensures it is non-empty and inside
    // the surface.
    const u32 width = (u32)(rect.right - rect.left), height = (u32)(rect.bottom - rect.top);
    pixels->assign((size_t)width * height * 4, 0);
    const std::vector<u8>* cpu = nullptr;
    // CPU rows are packed at four bytes per texel of the surface's full width.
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
    // Device readback is attempted only on the main thread; otherwise the call fails.
    return GFX_IsMainThread() && gfx_ReadSurface(surface, rect, pixels->data(), width * 4);
}

// PNG and unknown types both take the default branch. JPEG is written at quality 90, and the PNG
// row stride is width times channels.
static bool image_write(const char* path, GfxImageFileFormat type, u32 width, u32 height, int channels,
                        const u8* rgba) {
    switch (type) {
    case GFX_IFF_BMP:
        return stbi_write_bmp(path, (int)width, (int)height, channels, rgba) != 0;
    case GFX_IFF_JPG:
        return stbi_write_jpg(path, (int)width, (int)height, channels, rgba, 90) != 0;
    case GFX_IFF_TGA:
        return stbi_write_tga(path, (int)width, (int)height, channels, rgba) != 0;
    default:
        return stbi_write_png(path, (int)width, (int)height, channels, rgba, (int)width * channels) != 0;
    }
}

bool GFX_ImageByteCount(u32 width, u32 height, u32 bytesPerPixel, size_t* bytes) {
    const u64 count = (u64)width * height * bytesPerPixel;
    // The limit keeps the byte count within int range. 16384 × 16384 × 4 = 1,073,741,824 passes,
    // while 40000 × 20000 × 4 = 3,200,000,000 fails.
    if (count > (u64)INT32_MAX)
        return false;
    *bytes = (size_t)count;
    return true;
}

// Only 32-bit surfaces are saved. The rectangle defaults to the whole surface and must be
// non-empty and lie inside it.
bool GFX_SaveSurfaceToFile(const char* path, GfxImageFileFormat type, GfxSurface* surface, const GfxRect* rect) {
    GfxSurfaceDesc desc;
    if (!path || !GFX_GetSurfaceDesc(surface, &desc) ||
        (desc.format != GFX_FMT_A8R8G8B8 && desc.format != GFX_FMT_X8R8G8B8))
        return false;
    const GfxRect whole = {0, 0, (i32)desc.width, (i32)desc.height};
    const GfxRect r = rect ? *rect : whole;
    size_t bytes;
    if (r.left < 0 || r.top < 0 || r.right > whole.right || r.bottom > whole.bottom || r.left >= r.right ||
        r.top >= r.bottom || !GFX_ImageByteCount((u32)(r.right - r.left), (u32)(r.bottom - r.top), 4, &bytes))
        return false;
    std::vector<u8> pixels;
    if (!image_surface_pixels(surface, r, &pixels))
        return false;
    // Alpha is written only for PNG, TGA and unknown types, which are written as PNG. BMP and JPEG
    // get three channels, so alpha is dropped.
    const bool alpha = desc.format == GFX_FMT_A8R8G8B8 && (type == GFX_IFF_PNG || type == GFX_IFF_TGA ||
                                                           type == GFX_IFF_UNKNOWN);
    const int channels = alpha ? 4 : 3;
    const size_t count = bytes / 4;
    std::vector<u8> out(count * (size_t)channels);
    // Each four-byte blue, green, red, alpha texel is reordered to red, green, blue and optional
    // alpha, as stb expects.
    for (size_t i = 0; i < count; i++) {
        const u8* p = pixels.data() + (size_t)i * 4;
        u8* o = out.data() + (size_t)i * channels;
        o[0] = p[2];
        o[1] = p[1];
        o[2] = p[0];
        if (alpha)
            o[3] = p[3];
    }
    return image_write(path, type, (u32)(r.right - r.left), (u32)(r.bottom - r.top), channels, out.data());
}

bool GFX_SaveTextureToFile(const char* path, GfxImageFileFormat type, GfxTexture* texture) {
    // Only the top level is saved, and the surface is released whether or not the save succeeds.
    GfxSurface* surface = GFX_GetSurfaceLevel(texture, 0);
    if (!surface)
        return false;
    const bool ok = GFX_SaveSurfaceToFile(path, type, surface, nullptr);
    GFX_Release(surface);
    return ok;
}

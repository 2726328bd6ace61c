// Textures from image files in memory and images written from surfaces and
// textures. Files come from mods, so the readers are maintained, fuzzed
// decoders: png through libpng, jpg through libjpeg-turbo, bmp and tga
// through stb_image. The type is told by the first bytes (the PNG and JPEG
// signatures, "BM"; anything else is read as tga). Damaged files are
// GFX_ERR_INVALID_DATA, never a crash, and print nothing. Writing (png,
// bmp, jpg, tga) goes through stb_image_write. Loading works on any thread.
#pragma once

#include "gfx/texture.h"
#include "gfx/types.h"

enum GfxImageFileFormat : u32 {
    GFX_IFF_BMP,
    GFX_IFF_JPG,
    GFX_IFF_TGA,
    GFX_IFF_PNG,
    GFX_IFF_UNKNOWN,
};

struct GfxImageInfo {
    u32 width, height;       // of the picture in the file
    GfxFormat fileFormat;    // the file's own pixel format (A1R5G5B5, L8, ...)
    GfxImageFileFormat fileType;
};

// How the picture fills a texture of another size.
enum GfxImageFilter : u32 {
    GFX_IMAGEFILTER_NONE,   // top-left, unscaled; the rest transparent black
    GFX_IMAGEFILTER_LINEAR, // stretched over the whole texture
};

constexpr u32 GFX_DEFAULT_SIZE = 0;     // the file's size rounded up to a power of two
constexpr u32 GFX_DEFAULT_LEVELS = 0;   // the whole mip chain

// Reads the image's size and formats without decoding it.
GfxResult GFX_GetImageInfoFromFileInMemory(const void* data, u32 size, GfxImageInfo* info);

// A managed texture from the image: width and height GFX_DEFAULT_SIZE (or
// the size wanted), levels GFX_DEFAULT_LEVELS or a count. The texture is
// A8R8G8B8 when the file carries alpha (an alpha channel, a transparent
// palette entry or colour, a 16-bit pixel with its alpha bit), X8R8G8B8
// otherwise. 16-bit channels keep their high byte; colours are taken as
// stored (no gamma correction).
// Mip levels are box-filtered from level 0. GFX_ERR_INVALID_DATA for data
// that is no readable image.
GfxResult GFX_CreateTextureFromFileInMemoryEx(const void* data, u32 size, u32 width, u32 height, u32 levels,
                                              GfxImageFilter filter, GfxTexture** texture, GfxImageInfo* info);
// Defaults, stretching the picture over the power-of-two texture.
GfxResult GFX_CreateTextureFromFileInMemory(const void* data, u32 size, GfxTexture** texture);

// True when a texel of level 0 inside the rectangle from (0, 0) to (width,
// height) has alpha below 255. Only A8R8G8B8 textures can: others answer
// false. Reads the CPU copy of a managed texture (any thread).
bool GFX_TextureHasTranslucentTexel(GfxTexture* texture, u32 width, u32 height);

// The bytes of a picture of that size with that many bytes per pixel, in
// bytes; false when the count does not fit the image writers (which count
// in int), so that no caller computes a size that wraps into a small
// allocation.
bool GFX_ImageByteCount(u32 width, u32 height, u32 bytesPerPixel, size_t* bytes);

// Writes a surface (a rectangle of it, or all when rect is null) or level 0
// of a texture. A8R8G8B8 pictures keep their alpha in png and tga; other
// formats and files get red, green and blue. Reading back a render target or
// the back buffer needs the main thread. False for a picture too large for
// GFX_ImageByteCount.
bool GFX_SaveSurfaceToFile(const char* path, GfxImageFileFormat type, GfxSurface* surface, const GfxRect* rect);
bool GFX_SaveTextureToFile(const char* path, GfxImageFileFormat type, GfxTexture* texture);

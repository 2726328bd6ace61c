// The layer's own decoders of PNG (libpng) and JPEG (libjpeg-turbo) files
// in memory, for image_io.cpp. Not for the layer's users.
//
// Both libraries report errors by a longjmp; it lands in the decoder's own
// function, which holds nothing that needs destroying, so no C++ frame is
// ever jumped over. A damaged file is a false answer, never a crash, and
// nothing is written to the console.
#pragma once

#include "gfx/types.h"

// What the file's header says.
struct GfxImageHeader {
    u32 width, height;
    u32 channels;  // 1 grey, 2 grey and alpha, 3 colour, 4 colour and alpha
    bool palette;  // PNG: colours from a palette
    bool alpha;    // an alpha channel or a transparent colour or palette entry
};

// Reads the header; false when the data is no readable file of the kind.
bool gfx_PngHeader(const void* data, u32 size, GfxImageHeader* header);
bool gfx_JpegHeader(const void* data, u32 size, GfxImageHeader* header);

// Decodes the picture into width x height x 4 bytes of red, green, blue,
// alpha (alpha 255 where the file has none), top row first. The size must
// be the header's; false when the data is damaged (the output is then
// undefined).
bool gfx_PngDecode(const void* data, u32 size, u32 width, u32 height, u8* rgba);
bool gfx_JpegDecode(const void* data, u32 size, u32 width, u32 height, u8* rgba);

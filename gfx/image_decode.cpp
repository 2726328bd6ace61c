// PNG through libpng and JPEG through libjpeg-turbo. Each library's error
// handler jumps back into the one function below that set it up; those
// functions keep only plain values and the libraries' own records, which
// they destroy on both ways out.
#include "gfx/image_decode.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

// Larger pictures do not make textures (see texture.h).
constexpr u32 IMAGE_MAX_SIDE = 16384;
// Progressive JPEG files take a pass over the picture per scan; real files
// have about ten, a hostile one could have millions.
constexpr int IMAGE_MAX_JPEG_SCANS = 500;
// What libjpeg may hold at once (a progressive picture keeps all of its
// coefficients).
constexpr long IMAGE_MAX_JPEG_MEMORY = 1L << 30;

static bool image_side_ok(u32 width, u32 height) {
    return width != 0 && height != 0 && width <= IMAGE_MAX_SIDE && height <= IMAGE_MAX_SIDE;
}

// PNG

struct PngSource {
    const u8* data;
    size_t size, position;
};

static void image_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

static void image_png_warning(png_structp, png_const_charp) {}

static void image_png_read(png_structp png, png_bytep out, size_t length) {
    PngSource* source = (PngSource*)png_get_io_ptr(png);
    if (length > source->size - source->position)
        png_error(png, "the file ends early");
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

// Reads the header and, with rgba set, the picture. The one function that
// libpng's errors jump back into.
static bool image_png(const void* data, u32 size, GfxImageHeader* header, u8* rgba) {
    if (!data || size < 8 || png_sig_cmp((png_const_bytep)data, 0, 8) != 0)
        return false;
    PngSource source = {(const u8*)data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, image_png_error, image_png_warning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, image_png_read);
    png_set_user_limits(png, IMAGE_MAX_SIDE, IMAGE_MAX_SIDE);
    png_set_chunk_malloc_max(png, 8000000);
    png_read_info(png, info);
    const u32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const bool transparentColor = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    header->width = width;
    header->height = height;
    header->palette = colorType == PNG_COLOR_TYPE_PALETTE;
    header->alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparentColor;
    header->channels = ((colorType & PNG_COLOR_MASK_COLOR) ? 3 : 1) + (header->alpha ? 1 : 0);
    bool ok = image_side_ok(width, height);
    if (ok && rgba) {
        // Every kind of pixel to 8-bit red, green, blue, alpha: palettes,
        // small grey depths and transparent colours expanded, 16 bits cut.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        ok = png_get_rowbytes(png, info) == (size_t)width * 4;
        for (int pass = 0; ok && pass < passes; pass++)
            for (u32 y = 0; y < height; y++)
                png_read_row(png, rgba + (size_t)y * width * 4, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

bool gfx_PngHeader(const void* data, u32 size, GfxImageHeader* header) {
    return image_png(data, size, header, nullptr);
}

bool gfx_PngDecode(const void* data, u32 size, u32 width, u32 height, u8* rgba) {
    GfxImageHeader header;
    if (!gfx_PngHeader(data, size, &header) || header.width != width || header.height != height)
        return false;
    return image_png(data, size, &header, rgba);
}

// JPEG

struct JpegErrors {
    jpeg_error_mgr manager; // first: libjpeg sees only this part
    std::jmp_buf jump;
};

static void image_jpeg_error(j_common_ptr info) { std::longjmp(((JpegErrors*)info->err)->jump, 1); }

static void image_jpeg_message(j_common_ptr) {}

static void image_jpeg_progress(j_common_ptr info) {
    if (info->is_decompressor && ((j_decompress_ptr)info)->input_scan_number > IMAGE_MAX_JPEG_SCANS)
        info->err->error_exit(info);
}

// Adobe's CMYK files store the inks inverted, others as they are.
static u8 image_cmyk_channel(u32 ink, u32 black, bool inverted) {
    return inverted ? (u8)(ink * black / 255) : (u8)((255 - ink) * (255 - black) / 255);
}

// Reads the header and, with rgba set, the picture. The one function that
// libjpeg's errors jump back into.
static bool image_jpeg(const void* data, u32 size, GfxImageHeader* header, u8* rgba) {
    if (!data || size < 3)
        return false;
    JpegErrors errors;
    jpeg_progress_mgr progress;
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    std::memset(&progress, 0, sizeof progress);
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = image_jpeg_error;
    errors.manager.output_message = image_jpeg_message;
    progress.progress_monitor = image_jpeg_progress;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = IMAGE_MAX_JPEG_MEMORY;
    info.progress = &progress;
    jpeg_mem_src(&info, (const unsigned char*)data, size);
    jpeg_read_header(&info, TRUE);
    const u32 width = info.image_width, height = info.image_height;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    header->width = width;
    header->height = height;
    header->channels = info.num_components == 1 ? 1 : 3;
    header->palette = false;
    header->alpha = false;
    bool ok = image_side_ok(width, height);
    if (ok && rgba) {
        info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
        jpeg_start_decompress(&info);
        ok = info.output_width == width && info.output_height == height && info.output_components == 4;
        while (ok && info.output_scanline < height) {
            JSAMPROW row = rgba + (size_t)info.output_scanline * width * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        if (ok && cmyk) {
            const bool inverted = info.saw_Adobe_marker;
            for (size_t i = 0, count = (size_t)width * height; i < count; i++) {
                u8* p = rgba + i * 4;
                const u32 black = p[3];
                p[0] = image_cmyk_channel(p[0], black, inverted);
                p[1] = image_cmyk_channel(p[1], black, inverted);
                p[2] = image_cmyk_channel(p[2], black, inverted);
                p[3] = 255;
            }
        }
    }
    jpeg_destroy_decompress(&info);
    return ok;
}

bool gfx_JpegHeader(const void* data, u32 size, GfxImageHeader* header) {
    return image_jpeg(data, size, header, nullptr);
}

bool gfx_JpegDecode(const void* data, u32 size, u32 width, u32 height, u8* rgba) {
    GfxImageHeader header;
    if (!gfx_JpegHeader(data, size, &header) || header.width != width || header.height != height)
        return false;
    return image_jpeg(data, size, &header, rgba);
}

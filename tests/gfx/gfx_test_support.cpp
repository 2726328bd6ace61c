/*
 * Brings up one hidden SDL window and a graphics device on it, and offers helpers over that
 * device: reading surfaces back, drawing pre-transformed quads, and encoding images into memory
 * with stb_image_write. TEST_EnsureDevice must succeed before any other helper is used. The
 * callback handed to TEST_ReleaseDisplayAtEnd tears down the device, then the window, then SDL.
 * TestTarget redirects render target 0 for its lifetime.
 */
#include "tests/gfx/gfx_test_support.h"
#include "gfx/surface_pixels.h"
#include "tests/support/test_end.h"

#include <SDL2/SDL.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static SDL_Window* s_window;
static GfxSurface* s_autoDepth;

bool TEST_EnsureDevice() {
    if (GFX_HasDevice())
        return true;
    // The last argument 0 leaves any value already in the environment untouched, so a run can
    // choose its own driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("force_gl_names_reuse", "true", 0);
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return false;
    }
    GFX_SetWindowAttributes();
    if (!s_window) {
        s_window = SDL_CreateWindow("gfx tests", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        // Registered once per window; the device goes before the window it renders to, and
        // SDL_Quit comes last.
        TEST_ReleaseDisplayAtEnd([] {
            GFX_DestroyDevice();
            SDL_DestroyWindow(s_window);
            s_window = nullptr;
            SDL_Quit();
        });
    }
    if (!s_window) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return false;
    }
    char error[512];
    GfxPresentParams params;
    params.vsync = false;
    if (!GFX_CreateDevice(s_window, params, error, sizeof error)) {
        std::fprintf(stderr, "%s\n", error);
        return false;
    }
    // A new device starts on the back buffer's own depth surface.
    s_autoDepth = GFX_GetDepthStencilSurface();
    // Only the pointer is kept, for TEST_AutoDepth; the reference the query took is dropped at
    // once, as TestTarget's destructor does with savedDepth.
    GFX_Release(s_autoDepth);
    return true;
}

GfxSurface* TEST_AutoDepth() { return s_autoDepth; }

void TEST_DestroyDevice() { GFX_DestroyDevice(); }

void* TEST_Window() { return s_window; }

std::vector<u32> TEST_ReadPixels(GfxSurface* surface) {
    std::vector<u32> pixels;
    u32 width = 0, height = 0;
    if (!GFX_ReadSurfacePixels(surface, pixels, &width, &height))
        pixels.assign(size_t(width) * height, 0xDEADBEEF);
    return pixels;
}

TestTarget::TestTarget(u32 w, u32 h) : width(w), height(h) {
    texture = GFX_CreateTexture(w, h, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT);
    surface = GFX_GetSurfaceLevel(texture, 0);
    GFX_SetRenderTarget(0, surface);
    savedDepth = GFX_GetDepthStencilSurface();
    GFX_SetDepthStencilSurface(nullptr);
}

TestTarget::~TestTarget() {
    // Render target 0 goes back to the back buffer, not to whatever target was set before the
    // constructor ran.
    GFX_SetRenderTarget(0, GFX_GetBackBuffer());
    GFX_SetDepthStencilSurface(savedDepth);
    GFX_Release(savedDepth);
    GFX_Release(surface);
    GFX_Release(texture);
}

void TEST_DrawScreenQuad(float x0, float y0, float x1, float y1, u32 color, float u0, float v0, float u1, float v1) {
    // The -0.5 shift makes a quad from x0 = 0 to x1 = 4 cover exactly pixels 0 to 3; the strip
    // order lets both triangles share one diagonal.
    const ScreenVertex quad[4] = {
        {x1 - 0.5f, y1 - 0.5f, 0, 1, color, u1, v1},
        {x0 - 0.5f, y1 - 0.5f, 0, 1, color, u0, v1},
        {x1 - 0.5f, y0 - 0.5f, 0, 1, color, u1, v0},
        {x0 - 0.5f, y0 - 0.5f, 0, 1, color, u0, v0},
    };
    GFX_SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

void TEST_DrawColorQuad(float x0, float y0, float x1, float y1, u32 color) {
    // Stage 0's colour operation and argument are saved and put back after the draw, so later
    // draws see the state they set.
    const u32 op = GFX_GetTextureStageState(0, GFX_TSS_COLOROP), arg = GFX_GetTextureStageState(0, GFX_TSS_COLORARG1);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
    TEST_DrawScreenQuad(x0, y0, x1, y1, color);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, op);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, arg);
}

static void test_append(void* context, void* data, int size) {
    ((std::string*)context)->append((const char*)data, (size_t)size);
}

std::string TEST_EncodeImage(GfxImageFileFormat type, u32 width, u32 height, int channels, const u8* pixels) {
    std::string out;
    const int w = (int)width, h = (int)height;
    switch (type) {
    case GFX_IFF_PNG:
        stbi_write_png_to_func(test_append, &out, w, h, channels, pixels, w * channels);
        break;
    case GFX_IFF_BMP:
        stbi_write_bmp_to_func(test_append, &out, w, h, channels, pixels);
        break;
    case GFX_IFF_TGA:
        // Run-length encoding is turned off so the targa is uncompressed; this stb setting is
        // global and stays off afterwards.
        stbi_write_tga_with_rle = 0;
        stbi_write_tga_to_func(test_append, &out, w, h, channels, pixels);
        break;
    case GFX_IFF_JPG:
        stbi_write_jpg_to_func(test_append, &out, w, h, channels, pixels, 100);
        break;
    // Any other format yields an empty string.
    default:
        break;
    }
    return out;
}

// Mesa's software driver runs threads of its own that ThreadSanitizer does
// not see into; its pthread calls must not be reported as races of ours.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:swrast_dri.so\n"
           "called_from_lib:libgallium_dri.so\n"
           "called_from_lib:libEGL_mesa.so.0\n"
           "called_from_lib:libglapi.so.0\n"
           "called_from_lib:libLLVM-15.so.1\n"
           "race:swrast_dri.so\n";
}

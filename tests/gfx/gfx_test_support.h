// Helpers of the graphics layer's tests: one headless device per test
// program (SDL's offscreen driver with Mesa's software OpenGL), read-back of
// surfaces, screen quads, and image fixtures made in memory.
#pragma once

#include "gfx/buffers.h"
#include "gfx/device.h"
#include "gfx/display_modes.h"
#include "gfx/image_io.h"
#include "gfx/texture.h"

#include <string>
#include <vector>

// Opaque colours as ARGB words.
constexpr u32 RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, BLACK = 0xFF000000, WHITE = 0xFFFFFFFF;

// Creates the device on a hidden 64 x 64 window the first time (and again
// after GFX_DestroyDevice); false when no OpenGL is to be had. Mesa is told
// to hand deleted OpenGL names out again at once, as most drivers do, so
// that every test runs where a stale name would show.
bool TEST_EnsureDevice();
// Destroys the device (the next TEST_EnsureDevice makes a new one on the
// same window, e.g. with other environment settings).
void TEST_DestroyDevice();

// The back buffer's own depth surface.
GfxSurface* TEST_AutoDepth();

// The test window (made by TEST_EnsureDevice), as an SDL_Window*.
void* TEST_Window();

// The pixels of a colour surface as ARGB words, top row first.
std::vector<u32> TEST_ReadPixels(GfxSurface* surface);
inline u32 TEST_Pixel(const std::vector<u32>& pixels, u32 width, u32 x, u32 y) { return pixels[y * width + x]; }

// A render-target texture and its level-0 surface, set as render target 0
// with no depth surface; the back buffer and the depth surface set before
// come back at the end.
struct TestTarget {
    GfxTexture* texture = nullptr;
    GfxSurface* surface = nullptr;
    GfxSurface* savedDepth = nullptr;
    TestTarget(u32 width, u32 height);
    ~TestTarget();
    u32 width, height;
};

// A pre-transformed quad covering the pixels [x0, x1) x [y0, y1), with the
// -0.5 shift, one colour, texture coordinates 0 to 1 (or the given ones).
struct ScreenVertex {
    float x, y, z, rhw;
    u32 color;
    float u, v;
};
void TEST_DrawScreenQuad(float x0, float y0, float x1, float y1, u32 color, float u0 = 0, float v0 = 0, float u1 = 1,
                         float v1 = 1);

// The same quad in its vertex colour only (stage 0 selects the diffuse
// colour for the draw).
void TEST_DrawColorQuad(float x0, float y0, float x1, float y1, u32 color);

// Image files made in memory: RGBA bytes in, file bytes out.
std::string TEST_EncodeImage(GfxImageFileFormat type, u32 width, u32 height, int channels, const u8* pixels);

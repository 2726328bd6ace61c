// The game's renderer on a hidden window of SDL's offscreen driver (Mesa's
// software OpenGL), made once per test program, and helpers to draw into a
// small render target and read its pixels back.
#pragma once

#include "core/texture.h"
#include "game/frontend/font.h"
#include "renderer/d3d_renderer.h"

#include <memory>
#include <string>
#include <vector>

// The renderer, or null when no OpenGL is to be had here (tests skip).
CD3DRenderer* TEST_Renderer();

// The built sample data mounted as the game mounts it, its textures
// precached and its shaders loaded, with the progress lines kept quiet.
void TEST_LoadSampleGraphics();
// Frees what TEST_LoadSampleGraphics loaded.
void TEST_UnloadSampleGraphics();
// The object types of the sample data registered as at the game's start:
// the map objects bind their AI scripts as they are made.
void TEST_RegisterSampleObjectTypes();
// Forgets them again, once their objects are deleted.
void TEST_UnregisterSampleObjectTypes();

// What the test renderer draws into the shadow map for a caster, in place
// of the caster's mesh; null (the default) draws what the renderer draws.
using ShadowCasterDraw = void (*)(CMapObject* object, const GfxMatrix* view, const GfxMatrix* projection);
void TEST_SetShadowCasterDraw(ShadowCasterDraw draw);

// A colour target with a depth-stencil surface, set as the render target
// and cleared to black; restores the back buffer at the end.
struct RenderTarget {
    RenderTarget(uint32_t width, uint32_t height);
    ~RenderTarget();
    // ARGB words, top row first.
    std::vector<uint32_t> Pixels() const;
    uint32_t width, height;
    GfxTexture* texture = nullptr;
    GfxSurface* surface = nullptr;
    GfxSurface* depth = nullptr;
};

// A managed A8R8G8B8 texture record of the given pixels (ARGB, top row
// first), image and texture of the same size.
struct TestTexture {
    TestTexture(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels);
    ~TestTexture();
    TextureRecord record{};
};

// Point sampling without mip levels (exact texels), for the test's length.
struct ExactSampling {
    ExactSampling();
    ~ExactSampling();
};

// The bytes of an image file of the pixels (ARGB, top row first).
std::string TEST_ImageFile(GfxImageFileFormat type, uint32_t width, uint32_t height,
                           const std::vector<uint32_t>& pixels);
// A file of the source tree, whole.
std::string TEST_SourceFile(const char* path);

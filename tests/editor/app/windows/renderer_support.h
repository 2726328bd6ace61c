// The editor's renderer tests in the running editor: a new map with its
// camera at the origin looking along +z, faces made where the camera sees
// them, textures of one colour, and the pixels of the drawn pictures.
#pragma once

#include "editor/app/main_window.h"
#include "editor/renderer/d3d_renderer.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/texture_catalogue.h"
#include "tests/editor/app/editor_session.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// An 8-bit RGBA PNG of the given size, every texel the colour (0xAARRGGBB),
// but the one at (x, y) which gets the alpha `odd` when x is not negative.
std::string RENDERTEST_Png(uint32_t width, uint32_t height, uint32_t color, int x = -1, int y = -1,
                           uint8_t odd = 255);

struct Rgb {
    int r, g, b;
};

class RendererTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A texture of the catalogue's face list made by the renderer.
    static const TextureEntry* Texture(const char* name, uint32_t color);
    // A face of corners in winding order (clockwise seen from its front).
    static uint32_t Face(const std::vector<std::vector<int>>& corners, const char* texture);
    // A wall at depth z, square of half side `half` around (cx, cy), facing
    // the camera (or away from it with away).
    static uint32_t Wall(int cx, int cy, int half, int z, const char* texture, bool away = false);
    // Fills the face buffer and the lists after the faces changed.
    static void Refresh();
    // Draws the 3D view and reads its picture.
    void Draw();
    Rgb At(int x, int y) const;
    // The picture's pixel where a world point is drawn.
    Rgb AtPoint(float x, float y, float z) const;
    QPoint Project(float x, float y, float z) const;

    editor::CD3DRenderer* m_renderer = nullptr;
    std::vector<uint32_t> m_pixels;
    uint32_t m_width = 0, m_height = 0;
};

// Whether each channel is within the tolerance.
::testing::AssertionResult RENDERTEST_Near(const Rgb& actual, const Rgb& expected, int tolerance = 3);

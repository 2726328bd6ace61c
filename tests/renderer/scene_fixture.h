// A small map for the 3D frame, built straight into the map records: quads
// facing a camera at the origin that looks along +z, each with a texture of
// one colour and a lightmap of known grey, a one-leaf render octree (or
// leaves the test makes), and the main effect of the built sample data.
#pragma once

#include "core/renderer.h"
#include "tests/renderer/renderer_test_support.h"
#include "game/world/map_records.h"
#include "game/world/object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct OctreeNode;

// One map unit in the 16.16 fixed point of positions.
constexpr int32_t UNIT = 65536;

// The sum of a pixel's red, green and blue (0 to 765).
inline int Brightness(uint32_t pixel)
{
    return int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
}

// A quad facing the camera (normal -z) at depth z, from (x0, y0) to (x1,
// y1) in map units, of one colour.
struct SceneQuad {
    float x0, y0, x1, y1, z;
    uint32_t colour = 0xFFFFFFFF; // ARGB
    uint32_t flags = 0;
    uint32_t effects = 0;
    uint16_t tag = 0;
    bool lit = false;            // on a light's list
    uint32_t bloomMap = 0;       // the texture's bloom map colour; 0 none
    // Placed ahead of a camera turned by these binary angles instead.
    uint32_t yaw = 0, pitch = 0;
    uint8_t alpha = 255;
    bool away = false; // turned away from the camera (wound the other way)
};

class SceneFixture : public testing::Test {
public:
    // The sample data's file system, precache, shaders, object types and
    // sky boxes, once for the suite.
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the quads as the map (lightmap grey of lightmapGrey everywhere).
    void Build(const std::vector<SceneQuad>& quads, uint8_t lightmapGrey = 0x80);
    // The map records, textures and render octree of the quads, without
    // the renderer's data.
    void FillMap(const std::vector<SceneQuad>& quads);
    // A 4 x 4 PNG lightmap of one grey.
    static std::string LightmapImage(uint8_t grey);
    // Unloads it (also done at the end of the test).
    void Unload();
    // One frame into a target of the display's size; its pixels.
    std::vector<uint32_t> Render();
    uint32_t Pixel(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) const;
    // Where a point at depth z lands on the screen (pixels).
    void Project(float x, float y, float z, float& sx, float& sy) const;
    // The colour drawn at a map point at depth z.
    uint32_t PixelAt(const std::vector<uint32_t>& pixels, float x, float y, float z) const;
    // Splits the render octree's root into leaves of the given boxes, each
    // listing the faces whose centre it holds; their box buffers are their
    // boxes. Returns the leaves.
    std::vector<OctreeNode*> SplitOctree(const std::vector<Box>& boxes);

    CD3DRenderer* renderer = nullptr;
    uint32_t width = 0, height = 0;
    std::vector<std::unique_ptr<TestTexture>> textures;
    std::unique_ptr<CObject> light;
    bool built = false;

public:
    static RenderView view;
};

// The scene tests' limit of query polls in a frame: far past any answer.
constexpr uint32_t SCENE_QUERY_POLL_LIMIT = 20000000;

// Fills a node's box vertex buffer with its box.
void SCENE_FillBoxBuffer(OctreeNode& node);
// Colours within a tolerance per channel.
bool SCENE_Near(uint32_t a, uint32_t b, int tolerance = 3);

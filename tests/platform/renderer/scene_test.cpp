// The first sample map through the game's own map loading, drawn from its
// player start at 1024 x 768 and written as tests/E1L1.png in the build
// folder: lightmapped walls and floor, the corridor and its door, the sky
// through the ceiling panel, the pool, the lamp and the glowing strip, and
// the crate in the entrance hall drawn with its mesh.
#include "core/skybox.h"
#include "core/texture.h"
#include "game/mesh_map_object.h"
#include "tests/platform/renderer/renderer_test_support.h"
#include "tests/platform/renderer/scene_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(RendererScene, E1L1FromThePlayerStart)
{
    CD3DRenderer* renderer = TEST_Renderer();
    if (!renderer)
        GTEST_SKIP() << "no OpenGL here";
    SampleGame game;
    ASSERT_TRUE(game.LoadMap("E1L1"));
    const uint32_t width = RENDERER_GetDisplayWidth(), height = RENDERER_GetDisplayHeight();
    ASSERT_EQ(width, 1024u);
    ASSERT_EQ(height, 768u);

    const std::vector<uint32_t> pixels = game.Frames(3);
    const std::string shot = std::string(QUARN_TEST_BUILD_DIR) + "/tests/E1L1.png";
    std::filesystem::create_directories(std::filesystem::path(shot).parent_path());
    game.Save(shot.c_str());

    // Nothing keeps the scene's clear colour: the map and the sky cover all.
    size_t cleared = 0;
    for (uint32_t pixel : pixels)
        cleared += (pixel & 0xFFFFFF) == 0xFF0000;
    EXPECT_EQ(cleared, 0u);

    // The sky shows through the ceiling panel, and only there: with the sky
    // box's images replaced, the panel changes and the ceiling beside it
    // does not.
    float sx, sy, cx, cy;
    game.Project(0, 189.5f, 180, sx, sy);
    game.Project(0, 192, 40, cx, cy);
    SkyBox* sky = SKYBOX_GetSkyBox();
    ASSERT_NE(sky, nullptr);
    EXPECT_STREQ(sky->name, "Dusk");
    TestTexture magenta(2, 2, std::vector<uint32_t>(4, 0xFFFF00FF));
    TextureRecord* saved[SKYBOX_NUM_FACES];
    for (int side = 0; side < SKYBOX_NUM_FACES; side++) {
        saved[side] = sky->textures[side];
        sky->textures[side] = &magenta.record;
    }
    const std::vector<uint32_t> magentaSky = game.Frames(1);
    for (int side = 0; side < SKYBOX_NUM_FACES; side++)
        sky->textures[side] = saved[side];
    auto at = [&](const std::vector<uint32_t>& p, float x, float y) { return p[size_t(y) * width + size_t(x)]; };
    EXPECT_EQ(at(magentaSky, sx, sy) & 0xFFFFFF, 0xFF00FFu);
    EXPECT_NE(at(pixels, sx, sy) & 0xFFFFFF, 0xFF00FFu);
    EXPECT_EQ(at(magentaSky, cx, cy), at(pixels, cx, cy));

    // The crate stands there with its mesh: its wood shows at its middle,
    // and the floor and wall behind show once it is hidden.
    CMeshMapObject* crate = nullptr;
    CObjectIterator meshes("SampleCrate");
    for (CObject* object = meshes.Next(); object && !crate; object = meshes.Next())
        crate = MESHMAPOBJECT_Get(object);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->frameCopy, nullptr);
    float kx, ky;
    game.Project(float(crate->position.x) / 65536.0f, float(crate->position.y + crate->GetHeight() / 2) / 65536.0f,
                 float(crate->position.z) / 65536.0f, kx, ky);
    const uint32_t wood = at(pixels, kx, ky);
    EXPECT_GT((wood >> 16) & 0xFF, (wood & 0xFF) + 40) << std::hex << wood;
    crate->flags2 |= MAPOBJECT2_HIDDEN;
    const std::vector<uint32_t> withoutCrate = game.Frames(1);
    crate->flags2 &= ~MAPOBJECT2_HIDDEN;
    EXPECT_NE(at(withoutCrate, kx, ky), wood);
    EXPECT_EQ(at(withoutCrate, cx, cy), at(pixels, cx, cy));
}

} // namespace

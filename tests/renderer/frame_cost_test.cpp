// What the frame spares itself without changing a pixel: full-screen copies
// sample texel for texel under the game's anisotropic filtering, a lone
// camera texture none of whose faces is in view is not drawn, map fog
// skips the faces wholly nearer than its start, bloom blurs and adds only
// round what glows, a face without a normal or bump map skips the relief
// it would not get and reads one texture on its three extra stages once,
// and a scene covered by the loading screen's fade is not drawn.
#include "core/cvars.h"
#include "core/renderer.h"
#include "core/texture.h"
#include "game/play/camera_texture_object.h"
#include "gfx/device.h"
#include "gfx/texture.h"
#include "gfx/profile.h"
#include "gfx/surface_pixels.h"
#include "renderer/d3d_map_data.h"
#include "tests/renderer/scene_fixture.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace {

using FrameCost = SceneFixture;

TEST_F(FrameCost, TheFinalCopyKeepsEdgesSharpUnderAnisotropicFiltering)
{
    const int32_t saved = vid_anisotropicfiltering.GetValue();
    vid_anisotropicfiltering.SetValue(5);
    renderer->SetTextureFiltering();
    // A white quad on a dark wall: the scene holds these two colours only,
    // and so must its copy onto the target, edges and all.
    Build({{-300, -300, 300, 300, 120, 0xFF202020}, {-41.3f, -27.7f, 38.9f, 31.1f, 100, 0xFFFFFFFF}}, 0xFF);
    const std::vector<uint32_t> pixels = Render();
    vid_anisotropicfiltering.SetValue(saved);
    renderer->SetTextureFiltering();
    std::set<uint32_t> colours(pixels.begin(), pixels.end());
    EXPECT_EQ(colours.size(), 2u);
    EXPECT_EQ(PixelAt(pixels, 0, 0, 100), 0xFFFFFFFFu);
    EXPECT_EQ(colours.count(PixelAt(pixels, 60, 60, 120)), 1u);
}

// The pixels of a render-target texture.
std::vector<uint32_t> TargetPixels(GfxTexture* texture)
{
    GfxSurface* surface = GFX_GetSurfaceLevel(texture, 0);
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(GFX_ReadSurfacePixels(surface, pixels));
    GFX_Release(surface);
    return pixels;
}

TEST_F(FrameCost, ACameraPictureShrunkAlikeBothWaysLooksAlikeWithAndWithoutAnisotropy)
{
    // The camera's view, a white square on a dark wall, goes into its
    // texture smaller than the screen by the same factor both ways: a round
    // footprint, where anisotropic filtering takes plain filtering's sample.
    CObject* object = OBJECT_CreateObject(OBJECTTYPE_FindType("CameraTextureObject"));
    CCameraTextureObject* camera = dynamic_cast<CCameraTextureObject*>(object);
    ASSERT_NE(camera, nullptr);
    camera->faces = {2};
    camera->position = FixedVector{0, 0, 1000 * 65536};
    Build({{-4000, -4000, 4000, 4000, 1200, 0xFF202020},
           {-61.3f, -47.7f, 58.9f, 51.1f, 1100, 0xFFFFFFFF},
           {-40, -30, 40, 30, 100, 0xFFFFFFFF}},
          0xFF);
    GfxTexture* const* textures = renderer_GetMapData().faces[2].cameraTexture;
    ASSERT_NE(textures[0], nullptr);
    MAP_SetMapState(MAPSTATE_RUNNING);
    const int32_t saved = vid_anisotropicfiltering.GetValue();
    std::vector<uint32_t> pictures[2];
    for (int anisotropy : {1, 5}) {
        vid_anisotropicfiltering.SetValue(anisotropy);
        renderer->SetTextureFiltering();
        // Two frames: each camera texture of the pair drawn once.
        std::vector<uint32_t> both;
        for (int frame = 0; frame < 2; frame++) {
            renderer->SetGameFrameBrightness();
            Render();
            renderer->EndRendering();
        }
        for (int k = 0; k < 2; k++) {
            const std::vector<uint32_t> pixels = TargetPixels(textures[k]);
            both.insert(both.end(), pixels.begin(), pixels.end());
        }
        pictures[anisotropy == 5] = both;
    }
    vid_anisotropicfiltering.SetValue(saved);
    renderer->SetTextureFiltering();
    MAP_SetMapState(MAPSTATE_NONE);
    EXPECT_EQ(pictures[1], pictures[0]);
    Unload();
    OBJECT_DeleteAllObjects();
}

TEST_F(FrameCost, ALoneCameraIsDrawnOnlyWithAFaceInView)
{
    CObject* object = OBJECT_CreateObject(OBJECTTYPE_FindType("CameraTextureObject"));
    CCameraTextureObject* camera = dynamic_cast<CCameraTextureObject*>(object);
    ASSERT_NE(camera, nullptr);
    camera->position = FixedVector{0, 0, 1000 * 65536};
    // Face 1 ahead of the player, face 2 behind it, face 3 behind it too
    // but in a tag group whose transform may move it ahead; the map load
    // gives them their textures.
    camera->faces = {1, 2, 3};
    Build({{-4000, -4000, 4000, 4000, 1200, 0xFF00FF00},
           {-40, -30, 40, 30, 100, 0xFFFFFFFF},
           {-40, -30, 40, 30, -100, 0xFFFFFFFF, 0, 0, 0, false, 0, 0, 0, 255, true},
           {-40, -30, 40, 30, -100, 0xFFFFFFFF, 0, 0, 5, false, 0, 0, 0, 255, true}},
          0xFF);
    const int32_t group = MAP_FindFaceTagGroup(5);
    ASSERT_GE(group, 0);
    float* transform = MAP_GetFaceTagGroup(uint32_t(group))->transform;
    MAP_SetMapState(MAPSTATE_RUNNING);
    const struct {
        std::vector<uint32_t> faces;
        float groupMovesZ; // 0: the group stands where it was built
        bool drawn;
    } cases[] = {{{1}, 0, true}, {{2}, 0, false}, {{2, 1}, 0, true}, {{3}, 0, false}, {{3}, 200, true}};
    for (const auto& c : cases) {
        camera->faces = c.faces;
        std::fill(transform, transform + 16, 0.0f);
        if (c.groupMovesZ != 0) {
            GfxMatrix moved;
            GFX_MatrixTranslation(&moved, 0, 0, c.groupMovesZ);
            memcpy(transform, moved.m, sizeof(moved.m));
        }
        GFX_ResetStats();
        renderer->SetGameFrameBrightness();
        EXPECT_EQ(GFX_GetStats().drawCalls > 0, c.drawn) << c.faces[0] << " moved " << c.groupMovesZ;
        Render();
        renderer->EndRendering();
    }
    MAP_SetMapState(MAPSTATE_NONE);
    Unload();
    OBJECT_DeleteAllObjects();
}

TEST_F(FrameCost, MapFogSkipsTheFacesNearerThanItsStart)
{
    // A small face 100 units ahead, a wall 400 units ahead; fog from 200.
    Build({{-20, -20, 20, 20, 100, 0xFFC08040}, {-600, -600, 600, 600, 400, 0xFF4080C0}}, 0xA0);
    const std::vector<uint32_t> clear = Render();
    static MapListEntry foggy{};
    foggy.info.fogEnabled = 1;
    foggy.info.fogColor = 0xFF808080;
    foggy.info.fogStart = 200, foggy.info.fogEnd = 1000;
    MAP_SetMapInfo(&foggy);
    std::vector<FaceDrawRecord> log;
    renderer_SetFaceDrawLog(&log);
    const std::vector<uint32_t> fogged = Render();
    renderer_SetFaceDrawLog(nullptr);
    MAP_SetMapInfo(nullptr);
    std::set<uint32_t> fogFaces;
    for (const FaceDrawRecord& record : log)
        if (std::string(record.technique) == "Face_Fog")
            fogFaces.insert(record.face);
    EXPECT_EQ(fogFaces, std::set<uint32_t>{1});
    // The near face looks as without fog; the wall is greyed.
    EXPECT_EQ(PixelAt(fogged, 0, 0, 100), PixelAt(clear, 0, 0, 100));
    EXPECT_NE(PixelAt(fogged, 200, 0, 400), PixelAt(clear, 200, 0, 400));
}

TEST_F(FrameCost, BloomWorksOnlyRoundWhatGlows)
{
    // A small white bloom face on a dark wall.
    Build({{-300, -300, 300, 300, 120, 0xFF202020}, {-10, -5, 10, 5, 100, 0xFFFFFFFF, 0, FACEEFFECT_BLOOM_BIT}}, 0xFF);
    const std::vector<uint32_t> plain = Render();
    vid_bloom.SetValue(true);
    GFX_ProfileEnable(true);
    const std::vector<uint32_t> bloom = Render();
    const std::vector<GfxProfileSection> sections = GFX_ProfileCollect();
    GFX_ProfileEnable(false);
    vid_bloom.SetValue(false);
    // It glows past the face's edge, and leaves the far corner as it was.
    EXPECT_NE(PixelAt(bloom, 0, 7, 100), PixelAt(plain, 0, 7, 100));
    EXPECT_EQ(PixelAt(bloom, 60, 40, 120), PixelAt(plain, 60, 40, 120));
    auto pass = std::find_if(sections.begin(), sections.end(),
                             [](const GfxProfileSection& section) { return std::string(section.name) == "bloom"; });
    ASSERT_NE(pass, sections.end());
    if (pass->pixels < 0)
        TEST_SKIP_WITHOUT("an OpenGL whose occlusion queries count fragments");
    // The downsizing copy alone shades a quarter of the screen.
    EXPECT_LT(pass->pixels, int64_t(width) * height / 2);
}

TEST_F(FrameCost, OnlyAFaceWithANormalMapGetsRelief)
{
    // Two lit faces of one colour; the right one gets a normal map.
    Build({{-60, -20, -10, 20, 100, 0xFFC08040, 0, 0, 0, true}, {10, -20, 60, 20, 100, 0xFFC08040, 0, 0, 0, true}},
          0xA0);
    const std::vector<uint32_t> plain = Render();
    EXPECT_EQ(PixelAt(plain, -35, 0, 100), PixelAt(plain, 35, 0, 100));
    TextureRecord* texture = renderer_GetMapData().faces[1].texture;
    ASSERT_NE(texture, nullptr);
    // A normal leaning sideways changes the light; an all-nought texel is
    // flat and changes nothing.
    TestTexture leaning(2, 2, std::vector<uint32_t>(4, 0xFFF08080));
    TestTexture flat(2, 2, std::vector<uint32_t>(4, 0x00000000));
    const struct {
        TestTexture* map;
        bool changes;
    } cases[] = {{&leaning, true}, {&flat, false}};
    for (const auto& c : cases) {
        texture->extras[1] = &c.map->record;
        const std::vector<uint32_t> pixels = Render();
        EXPECT_EQ(PixelAt(pixels, 35, 0, 100) != PixelAt(plain, 35, 0, 100), c.changes) << c.changes;
        EXPECT_EQ(PixelAt(pixels, -35, 0, 100), PixelAt(plain, -35, 0, 100));
    }
    texture->extras[1] = nullptr;
}

TEST_F(FrameCost, ThreeExtrasOfOneTextureLookAsThreeCopiesOfIt)
{
    Build({{-60, -20, 60, 20, 100, 0xFFC08040, 0, 0, 0, true}}, 0xA0);
    TextureRecord* texture = renderer_GetMapData().faces[0].texture;
    ASSERT_NE(texture, nullptr);
    const std::vector<uint32_t> plain = Render();
    std::vector<std::unique_ptr<TestTexture>> copies;
    for (int k = 0; k < 3; k++)
        copies.push_back(
            std::make_unique<TestTexture>(2, 2, std::vector<uint32_t>{0xFF40A0E0, 0xFFE0A040, 0xFF80FF20, 0xFF2080FF}));
    // Three copies on the three stages, then the first on all three.
    const int cases[2][3] = {{0, 1, 2}, {0, 0, 0}};
    std::vector<std::vector<uint32_t>> pictures;
    for (const auto& stages : cases) {
        for (int k = 0; k < 3; k++)
            texture->extras[3 + k] = &copies[size_t(stages[k])]->record;
        pictures.push_back(Render());
    }
    for (int k = 0; k < 3; k++)
        texture->extras[3 + k] = nullptr;
    EXPECT_NE(PixelAt(pictures[0], 0, 0, 100), PixelAt(plain, 0, 0, 100));
    EXPECT_EQ(pictures[1], pictures[0]);
}

// The loading screen's fade-out draws its snapshot over the whole picture:
// a loaded map's covered scene is not drawn, a running map's always is.
TEST_F(FrameCost, ACoveredSceneIsDrawnOnlyOnceTheMapRuns)
{
    Build({{-60, -20, 60, 20, 100, 0xFFC08040}}, 0xA0);
    const struct {
        uint32_t state;
        bool covered, drawn;
    } cases[] = {{MAPSTATE_LOADED, true, false}, {MAPSTATE_LOADED, false, true}, {MAPSTATE_RUNNING, true, true}};
    for (const auto& c : cases) {
        MAP_SetMapState(c.state);
        RENDERER_SetSceneCovered(c.covered);
        GFX_ResetStats();
        Render();
        EXPECT_EQ(GFX_GetStats().drawCalls > 0, c.drawn) << c.state << c.covered;
    }
    RENDERER_SetSceneCovered(false);
    MAP_SetMapState(MAPSTATE_NONE);
}

} // namespace

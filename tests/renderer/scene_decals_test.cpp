// Decals on the first sample map, drawn from its player start and written as
// tests/E1L1_decals.png in the build folder: scorch marks and blood on the
// floor in front of the player, bullet holes and a crack on the wall at the
// back, each a cell of the sample decal sheet, laid by the map module over
// the faces it reaches.
#include "core/texture.h"
#include "game/play/decal.h"
#include "tests/renderer/renderer_test_support.h"
#include "tests/renderer/scene_test_support.h"
#include "tests/support/test_support.h"
#include "game/world/collision.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The first face the segment hits, and where; false when it hits none.
bool HitFace(float fx, float fy, float fz, float tx, float ty, float tz, uint32_t& face, FixedVector& point)
{
    const FixedVector from = {int32_t(fx * 65536), int32_t(fy * 65536), int32_t(fz * 65536)};
    const FixedVector to = {int32_t(tx * 65536), int32_t(ty * 65536), int32_t(tz * 65536)};
    CollisionSegment segment;
    COLLISION_SetupSegment(segment, from, to);
    TraceResult result;
    COLLISION_TraceSegment(result, segment, 8);
    if (!result.hit || result.face < 0)
        return false;
    face = uint32_t(result.face);
    point = COLLISION_PointAlong(segment.start, segment.direction, result.distance);
    return true;
}

TEST(RendererScene, DecalsLieOnE1L1sFloorAndWall)
{
    CD3DRenderer* renderer = TEST_Renderer();
    if (!renderer)
        TEST_SKIP_WITHOUT("OpenGL");
    SampleGame game;
    ASSERT_TRUE(game.LoadMap("E1L1"));
    ASSERT_NE(TEXTURE_FindTexture("decals.png", TEXTURE_GENERAL), nullptr);
    const uint32_t width = RENDERER_GetDisplayWidth();
    renderer->SetStatesCheck(true);
    const std::vector<uint32_t> bare = game.Frames(2);

    const float ex = float(SampleGame::view.cameraPosition[0]) / 65536.0f;
    const float ey = float(SampleGame::view.cameraPosition[1]) / 65536.0f;
    const float ez = float(SampleGame::view.cameraPosition[2]) / 65536.0f;
    struct Mark {
        const char* type;
        float x, z; // on the floor, ahead of the eye
    };
    const Mark floor[] = {{"Scorch", -35, 110}, {"BloodSplat", 16, 140}, {"Scorch", 40, 200}};
    std::vector<std::pair<float, float>> marked;
    for (const Mark& mark : floor) {
        uint32_t face;
        FixedVector point;
        ASSERT_TRUE(HitFace(ex + mark.x, ey, ez + mark.z, ex + mark.x, ey - 200, ez + mark.z, face, point));
        MAP_SpawnDecal(face, OBJECTTYPE_FindType(mark.type), point);
        float sx, sy;
        game.Project(float(point.x) / 65536.0f, float(point.y) / 65536.0f, float(point.z) / 65536.0f, sx, sy);
        marked.emplace_back(sx, sy);
    }
    // The wall at the back: a row of bullet holes and a crack.
    for (int i = 0; i < 5; ++i) {
        uint32_t face;
        FixedVector point;
        const float x = ex - 130.0f + float(i) * 7.0f;
        ASSERT_TRUE(HitFace(x, ey + 10, ez + 30, x, ey + 10, ez + 1000, face, point));
        MAP_SpawnDecal(face, OBJECTTYPE_FindType(i == 4 ? "Crack" : "BulletHole"), point);
    }
    size_t pieces = 0;
    CObjectIterator decals("DecalObject");
    for (CObject* decal = decals.Next(); decal; decal = decals.Next())
        pieces += DECAL_GetDecal(decal)->faceIndex >= 0;
    EXPECT_GE(pieces, 8u);

    const std::vector<uint32_t> marked2 = game.Frames(2);
    EXPECT_EQ(renderer->GetStatesLeft(), "");
    renderer->SetStatesCheck(false);
    const std::string shot = std::string(QUARN_TEST_BUILD_DIR) + "/tests/E1L1_decals.png";
    std::filesystem::create_directories(std::filesystem::path(shot).parent_path());
    game.Save(shot.c_str());
    // Where a floor mark lies the floor is darker than without it.
    auto brightness = [](uint32_t pixel) {
        return int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
    };
    const uint32_t height = RENDERER_GetDisplayHeight();
    for (const auto& [sx, sy] : marked) {
        ASSERT_TRUE(sx >= 0 && sy >= 0 && sx < float(width) && sy < float(height)) << sx << " " << sy;
        const size_t at = size_t(sy) * width + size_t(sx);
        EXPECT_LT(brightness(marked2[at]) + 60, brightness(bare[at])) << sx << " " << sy;
    }
}

} // namespace

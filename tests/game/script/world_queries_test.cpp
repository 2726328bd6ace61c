// What the script runtimes ask of the loaded map: sight and traces, the
// boxes ahead of a mover, the objects about a point, quadtree membership and
// decals, on a floor (face 0) and a wall at x = 8 facing -x (face 1).
#include "game/play/ai_commands.h"
#include "game/play/decal.h"
#include "game/play/script_commands.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/collision.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/quadtree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class WorldQueries : public WorldTest {
protected:
    void SetUp() override
    {
        DECAL_LendClass();
        TEST_BuildTypes({{"types.txt", "Scorch : DecalObject { radius = 2 }\n"}});
        TEST_MakeMap({{-16, 0, -16}, {-16, 0, 16}, {16, 0, 16}, {16, 0, -16}, {8, 0, -16}, {8, 0, 16}, {8, 16, 16},
                      {8, 16, -16}},
                     {{0, 1, 2, 3}, {4, 5, 6, 7}});
        for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
            MAP_GetFace(i)->alpha = 255;
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        OBJECTTYPE_SetBuiltinClass("DecalObject", nullptr);
    }

    static CollisionSegment Segment(FixedVector start, FixedVector end)
    {
        CollisionSegment segment;
        COLLISION_SetupSegment(segment, start, end);
        return segment;
    }

    TestMapObjectClass m_mapObjects;
};

} // namespace

TEST_F(WorldQueries, SightAndTracesMeetTheWallAndTheObjects)
{
    TestMapObject* crate = TEST_AddMapObject({U(2), U(1), -U(1), U(4), U(3), U(1)});
    TEST_BuildTrees();
    EXPECT_FALSE(COLLISION_LineOfSight(Segment({0, U(8), U(8)}, {U(12), U(8), U(8)}), PASS_SIGHT));
    EXPECT_TRUE(COLLISION_LineOfSight(Segment({0, U(8), U(8)}, {U(6), U(8), U(8)}), PASS_SIGHT));

    TraceResult trace = {};
    COLLISION_TraceSegment(trace, Segment({0, U(2), 0}, {U(12), U(2), 0}), PASS_PLAYER);
    ASSERT_TRUE(trace.hit);
    EXPECT_EQ(trace.object, crate);
    // Ignored, the crate lets the trace through to the wall.
    COLLISION_IgnoreObject(crate);
    COLLISION_TraceSegment(trace, Segment({0, U(2), 0}, {U(12), U(2), 0}), PASS_PLAYER);
    EXPECT_EQ(trace.object, nullptr);
    EXPECT_EQ(trace.face, 1);
    COLLISION_ClearIgnoreList();

    // A box across the wall is blocked for the crate; one in the open is
    // not, nor is one over the crate's own place (the crate leaves itself
    // out).
    EXPECT_TRUE(aicommand_BoxBlocked(crate, {U(7), U(1), -U(1), U(9), U(3), U(1)}));
    EXPECT_FALSE(aicommand_BoxBlocked(crate, {-U(6), U(1), -U(1), -U(4), U(3), U(1)}));
    EXPECT_FALSE(aicommand_BoxBlocked(crate, {U(2), U(1), -U(1), U(4), U(3), U(1)}));
    // The crate is left out only for that test.
    COLLISION_TraceSegment(trace, Segment({0, U(2), 0}, {U(12), U(2), 0}), PASS_PLAYER);
    EXPECT_EQ(trace.object, crate);
}

TEST_F(WorldQueries, RadiusListsAndQuadtreeMembershipFollowTheTree)
{
    TestMapObject* near = TEST_AddMapObject({U(2), U(1), -U(1), U(4), U(3), U(1)});
    TestMapObject* far = TEST_AddMapObject({-U(15), U(1), U(13), -U(13), U(3), U(15)});
    TEST_BuildTrees();
    const auto around = [] {
        std::vector<CMapObjectBase*> found;
        COLLISION_ForEachObjectInRadius({0, U(2), 0}, U(6), found, 0);
        return found;
    };
    EXPECT_EQ(around(), std::vector<CMapObjectBase*>{near});
    EXPECT_NE(far, nullptr);

    SCRIPTCOMMAND_UnlinkFromQuadtree(near);
    EXPECT_TRUE(near->quadtreeLeaves.empty());
    EXPECT_TRUE(around().empty());
    // Linking twice lists the object once.
    SCRIPTCOMMAND_LinkInQuadtree(near);
    const size_t leaves = near->quadtreeLeaves.size();
    SCRIPTCOMMAND_LinkInQuadtree(near);
    EXPECT_EQ(near->quadtreeLeaves.size(), leaves);
    EXPECT_EQ(around(), std::vector<CMapObjectBase*>{near});
    EXPECT_FALSE(COLLISION_TouchesTransparentFace(near));
}

TEST_F(WorldQueries, DecalsGoOntoTheFaceAndNowhereElse)
{
    TEST_BuildTrees();
    ObjectType* scorch = OBJECTTYPE_FindType("Scorch");
    ASSERT_NE(scorch, nullptr);
    aicommand_SpawnDecal(1, scorch, {U(8), U(4), 0});
    EXPECT_EQ(MAP_GetFace(1)->decals.size(), 1u);
    // A face outside the map takes none.
    aicommand_SpawnDecal(7, scorch, {U(8), U(4), 0});
    aicommand_SpawnDecal(-1, scorch, {U(8), U(4), 0});
    aicommand_SpawnDecal(1, nullptr, {U(8), U(4), 0});
    int32_t built = 0;
    CObjectIterator decals("DecalObject");
    for (CObject* decal = decals.Next(); decal; decal = decals.Next())
        built += !DECAL_GetPiece(decal)->vertices.empty();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(DECAL_GetDecal(MAP_GetFace(1)->decals[0])->faceIndex, 1);
}

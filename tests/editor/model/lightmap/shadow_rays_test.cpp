// Shadow rays: segments against one face, and against the whole map
// through the editor's octree.
#include "editor/model/lightmap/shadow_rays.h"
#include "editor/model/octree.h"
#include "tests/editor/model/model_fixture.h"

namespace {

using ShadowRays = ModelTest;

FixedVector U(int x, int y, int z)
{
    return {x * 65536, y * 65536, z * 65536};
}

CollisionSegment Segment(FixedVector start, FixedVector end)
{
    CollisionSegment segment;
    COLLISION_SetupSegment(segment, start, end);
    return segment;
}

} // namespace

TEST_F(ShadowRays, ASegmentHitsAFaceFromEitherSideInsideItsOutline)
{
    // A floor square from (0, 0, 0) to (64, 0, 64), looking up.
    const EditorFace* floor = MAP_GetFace(AddFloor(0, 0));
    ASSERT_EQ(floor->fixedNormal[1], 0x10000);
    struct Case {
        const char* what;
        FixedVector start, end;
        bool hits;
    } cases[] = {
        {"down through the middle", U(32, 10, 32), U(32, -10, 32), true},
        {"up through it from below", U(32, -10, 32), U(32, 10, 32), true},
        {"slanted through it", U(10, 20, 10), U(50, -20, 50), true},
        {"through its edge", U(64, 10, 32), U(64, -10, 32), true},
        {"beside its outline", U(70, 10, 32), U(70, -10, 32), false},
        {"ending above it", U(32, 10, 32), U(32, 1, 32), false},
        {"starting on it", U(32, 0, 32), U(32, -10, 32), false},
        {"ending on it", U(32, 10, 32), U(32, 0, 32), true},
        {"lying in its plane", U(-10, 0, 32), U(80, 0, 32), false},
        {"parallel above it", U(-10, 5, 32), U(80, 5, 32), false},
        {"a point", U(32, 0, 32), U(32, 0, 32), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MAP_SegmentHitsFace(floor, Segment(c.start, c.end)), c.hits) << c.what;

    // Light crosses a face that lets it.
    MAP_GetFace(AddFloor(100, 0))->props.flags |= FACE_LIGHT_CROSS;
    EXPECT_FALSE(MAP_SegmentHitsFace(MAP_GetFace(1), Segment(U(132, 10, 32), U(132, -10, 32))));
    EXPECT_FALSE(MAP_SegmentHitsFace(nullptr, Segment(U(32, 10, 32), U(32, -10, 32))));
}

TEST_F(ShadowRays, ASegmentIsClearUnlessAFaceOtherThanTheIgnoredOnesBlocksIt)
{
    // A floor and, above it, a roof over part of it; a far row of floors so
    // that the octree splits.
    const uint32_t floor = AddFloor(0, 0);
    const uint32_t roof = AddFace({{0, 50, 0}, {32, 50, 0}, {32, 50, 32}, {0, 50, 32}});
    for (int i = 0; i < 100; ++i)
        AddFloor(1000 + 70 * i, 1000);
    testing::internal::CaptureStdout();
    OCTREE_Construct();
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(OCTREE_GetRoot()->children.empty());

    const CollisionSegment underRoof = Segment(U(16, 100, 16), U(16, 0, 16));
    const CollisionSegment open = Segment(U(48, 100, 48), U(48, 0, 48));
    EXPECT_FALSE(MAP_IsSegmentClear(underRoof, int32_t(floor), -1));
    EXPECT_TRUE(MAP_IsSegmentClear(underRoof, int32_t(floor), int32_t(roof)));
    EXPECT_TRUE(MAP_IsSegmentClear(open, int32_t(floor), -1));
    // Without the floor ignored, the segment ending on it is blocked by it.
    EXPECT_FALSE(MAP_IsSegmentClear(open, -1, -1));
    // A segment far from every face.
    EXPECT_TRUE(MAP_IsSegmentClear(Segment(U(-500, 10, -500), U(-400, 10, -500)), -1, -1));
    // A blocker in a far leaf.
    EXPECT_FALSE(MAP_IsSegmentClear(Segment(U(1000 + 70 * 50 + 30, 10, 1030), U(1000 + 70 * 50 + 30, -10, 1030)), -1,
                                    -1));
    OCTREE_Free();
    EXPECT_TRUE(MAP_IsSegmentClear(underRoof, -1, -1)); // no octree: nothing to block
}

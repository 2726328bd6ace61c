#include "tests/game/world/world_test_support.h"
#include "game/world/map.h"

#include <gtest/gtest.h>

namespace {

using MapFaces = WorldTest;

bool Has(const std::vector<Plane>& planes, const Plane& p)
{
    for (const Plane& q : planes)
        if (q.a == p.a && q.b == p.b && q.c == p.c && q.d == p.d)
            return true;
    return false;
}

} // namespace

TEST_F(MapFaces, WallFacingZGetsFiveBoxPlanesAndAxisEdgesOnlyAsEdgePlanes)
{
    // A square wall in the z = 0 plane facing +z, and a floor facing up.
    TEST_MakeMap({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 10}, {10, 0, 10}},
                 {{0, 1, 2, 3}, {0, 4, 5, 1}});
    const MapFace& wall = *MAP_GetFace(0);
    EXPECT_EQ(wall.plane.a, 0);
    EXPECT_EQ(wall.plane.b, 0);
    EXPECT_EQ(wall.plane.c, 65536);
    EXPECT_EQ(wall.plane.d, 0);
    EXPECT_EQ(wall.bounds.maxX, U(10));
    EXPECT_EQ(wall.bounds.maxY, U(10));
    EXPECT_EQ(wall.bounds.minZ, 0);
    EXPECT_EQ(wall.xzDirection[0], 0);
    EXPECT_EQ(wall.xzDirection[1], 65536);
    ASSERT_EQ(wall.clipPlanes.size(), 5u);
    EXPECT_FALSE(Has(wall.clipPlanes, {0, 0, 65536, 0}));
    EXPECT_TRUE(Has(wall.clipPlanes, {0, 0, -65536, 0}));
    EXPECT_TRUE(Has(wall.clipPlanes, {65536, 0, 0, -U(10)}));
    EXPECT_TRUE(Has(wall.clipPlanes, {0, -65536, 0, 0}));
    // Its four edges point out of the square, along the axes.
    ASSERT_EQ(wall.edgePlanes.size(), 4u);
    EXPECT_TRUE(Has(wall.edgePlanes, {0, -65536, 0, 0}));
    EXPECT_TRUE(Has(wall.edgePlanes, {65536, 0, 0, -U(10)}));
    EXPECT_TRUE(Has(wall.edgePlanes, {0, 65536, 0, -U(10)}));
    EXPECT_TRUE(Has(wall.edgePlanes, {-65536, 0, 0, 0}));

    // A floor has no horizontal direction.
    const MapFace& floor = *MAP_GetFace(1);
    EXPECT_EQ(floor.plane.b, 65536);
    EXPECT_EQ(floor.xzDirection[0], INT32_MIN);
    EXPECT_EQ(floor.xzDirection[1], INT32_MIN);
}

TEST_F(MapFaces, SlantedEdgesAreClipPlanes)
{
    // A floor triangle whose third edge runs along x + z = 10, and a ramp
    // rising 5 over 10 towards +x, whose side edges are slanted planes.
    TEST_MakeMap({{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {0, 0, 0}, {0, 0, 10}, {10, 5, 10}, {10, 5, 0}},
                 {{0, 1, 2}, {3, 4, 5, 6}});
    const MapFace& triangle = *MAP_GetFace(0);
    EXPECT_EQ(triangle.edgePlanes.size(), 3u);
    ASSERT_EQ(triangle.clipPlanes.size(), 6u);
    EXPECT_TRUE(Has(triangle.clipPlanes, {46341, 0, 46341, -463410}));
    EXPECT_TRUE(Has(triangle.edgePlanes, {46341, 0, 46341, -463410}));

    const MapFace& ramp = *MAP_GetFace(1);
    EXPECT_EQ(ramp.plane.a, -29309);
    EXPECT_EQ(ramp.plane.b, 58617);
    EXPECT_EQ(ramp.plane.c, 0);
    EXPECT_EQ(ramp.xzDirection[0], -65536);
    EXPECT_EQ(ramp.xzDirection[1], 0);
    EXPECT_EQ(ramp.clipPlanes.size(), 6u + 2u);
}

TEST_F(MapFaces, CollinearMarks)
{
    // A square with a midpoint on its far edge (vertex 2), a triangle, and a
    // face that uses the midpoint as a corner after (6) or before (7) it.
    TEST_MakeMap({{0, 0, 0}, {0, 0, 10}, {5, 0, 10}, {10, 0, 10}, {10, 0, 0}, {20, 0, 0}, {20, 0, 20}},
                 {{0, 1, 2, 3, 4}, {0, 1, 4}});
    EXPECT_EQ(MAP_GetVertex(2)->collinear, 1);
    for (uint32_t v : {0u, 1u, 3u, 4u})
        EXPECT_EQ(MAP_GetVertex(v)->collinear, 0) << v;

    // The last face in face order that uses a vertex decides its mark.
    TEST_MakeMap({{0, 0, 0}, {0, 0, 10}, {5, 0, 10}, {10, 0, 10}, {10, 0, 0}, {20, 0, 0}, {20, 0, 20}},
                 {{0, 1, 2, 3, 4}, {2, 5, 6}});
    EXPECT_EQ(MAP_GetVertex(2)->collinear, 0);
    TEST_MakeMap({{0, 0, 0}, {0, 0, 10}, {5, 0, 10}, {10, 0, 10}, {10, 0, 0}, {20, 0, 0}, {20, 0, 20}},
                 {{2, 5, 6}, {0, 1, 2, 3, 4}});
    EXPECT_EQ(MAP_GetVertex(2)->collinear, 1);
}

TEST_F(MapFaces, TagGroupsGatherFacesByTag)
{
    TEST_MakeMap({{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {20, 5, 20}, {20, 5, 30}, {30, 5, 20}},
                 {{0, 1, 2}, {0, 1, 2}, {3, 4, 5}, {3, 4, 5}});
    const uint16_t tags[] = {3, 0, 3, 7};
    for (uint32_t i = 0; i < 4; ++i)
        MAP_GetFace(i)->tag = tags[i];
    MAP_BuildFaceTagGroups();
    ASSERT_EQ(MAP_GetNumFaceTagGroups(), 2u);
    const FaceTagGroup& three = *MAP_GetFaceTagGroup(0);
    EXPECT_EQ(three.tag, 3);
    EXPECT_EQ(three.faceIndices, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(three.bounds.minX, 0);
    EXPECT_EQ(three.bounds.maxX, U(30));
    EXPECT_EQ(three.bounds.maxY, U(5));
    EXPECT_EQ(three.transform[0], 1.0f);
    EXPECT_EQ(three.transform[1], 0.0f);
    EXPECT_EQ(three.transform[15], 1.0f);
    const FaceTagGroup& seven = *MAP_GetFaceTagGroup(1);
    EXPECT_EQ(seven.tag, 7);
    EXPECT_EQ(seven.faceIndices, (std::vector<uint32_t>{3}));
    EXPECT_EQ(MAP_GetFaceTagGroup(2), nullptr);
}

TEST_F(MapFaces, EmptyMapsAndBrokenFacesLeaveArraysEmptyWithoutError)
{
    TEST_MakeMap({}, {});
    EXPECT_EQ(MAP_GetNumFaces(), 0u);
    EXPECT_EQ(MAP_GetNumFaceTagGroups(), 0u);
    // A face with too few vertices, and one naming vertices that do not
    // exist, compute without reading outside the arrays.
    TEST_MakeMap({{0, 0, 0}, {0, 0, 10}}, {{}, {0, 1}, {0, 1, 99}});
    EXPECT_EQ(MAP_GetFace(0)->clipPlanes.size(), 6u);
    EXPECT_EQ(MAP_GetFace(1)->plane.a | MAP_GetFace(1)->plane.b | MAP_GetFace(1)->plane.c, 0);
    EXPECT_EQ(MAP_GetFace(2)->bounds.maxZ, U(10));
}

TEST_F(MapFaces, MovingAFaceMovesItsBoundsAndPlanes)
{
    TEST_MakeMap({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, {{0, 1, 2, 3}});
    for (uint32_t v = 0; v < 4; ++v)
        MAP_GetVertex(v)->y += U(3);
    MAP_TranslateFace(0, {0, U(3), 0});
    const MapFace& face = *MAP_GetFace(0);
    EXPECT_EQ(face.bounds.minY, U(3));
    EXPECT_EQ(face.bounds.maxY, U(3));
    EXPECT_EQ(face.plane.b, 65536);
    EXPECT_EQ(face.plane.d, -U(3));
    EXPECT_TRUE(Has(face.clipPlanes, {0, -65536, 0, U(3)}));
    EXPECT_EQ(face.clipPlanes.size(), 5u);
    EXPECT_EQ(face.edgePlanes.size(), 4u);
}

TEST_F(MapFaces, LargeFacesKeepTheirNormal)
{
    // Edges of 60,000 units: their cross product needs more than 32 bits.
    TEST_MakeMap({{-30000, 7, -30000}, {-30000, 7, 30000}, {30000, 7, 30000}, {30000, 7, -30000}}, {{0, 1, 2, 3}});
    const MapFace& face = *MAP_GetFace(0);
    EXPECT_EQ(face.plane.a, 0);
    EXPECT_EQ(face.plane.b, 65536);
    EXPECT_EQ(face.plane.c, 0);
    EXPECT_EQ(face.plane.d, -U(7));
    EXPECT_EQ(face.clipPlanes.size(), 5u);
    EXPECT_EQ(face.edgePlanes.size(), 4u);
    EXPECT_TRUE(Has(face.edgePlanes, {-65536, 0, 0, -U(30000)}));
}

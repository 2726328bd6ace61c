#include "tests/game/world/world_test_support.h"
#include "game/world/collision_geometry.h"
#include "game/world/map.h"

#include <gtest/gtest.h>

namespace {

using Geometry = WorldTest;

const Plane kFloor = {0, 65536, 0, 0};

CollisionSegment Segment(FixedVector start, FixedVector end)
{
    CollisionSegment segment;
    COLLISION_SetupSegment(segment, start, end);
    return segment;
}

bool SamePlane(const Plane& a, const Plane& b)
{
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d;
}

// A square floor 0..10 on x and z at height 0 (face 0), a triangle floor
// with a slanted edge x + z = 10 (face 1) and a wall at z = 0 facing +z
// (face 2).
void MakeFloors()
{
    TEST_MakeMap({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {0, 10, 0}},
                 {{0, 1, 2, 3}, {0, 1, 3}, {0, 3, 4}});
}

} // namespace

TEST(FixedPoint, FixedToIntRoundsHalvesAwayFromZero)
{
    const struct {
        int64_t value;
        int32_t rounded;
    } cases[] = {{0x8000, 1}, {-0x8000, -1}, {-0x7FFF, 0}, {0x7FFF, 0}, {0, 0}, {0x18000, 2}, {-0x18000, -2},
                 {U(3), 3}, {-U(3) - 0x7FFF, -3}, {-U(3) - 0x8000, -4}};
    for (const auto& c : cases)
        EXPECT_EQ(MAP_FixedToInt(c.value), c.rounded) << c.value;
}

TEST(FixedPoint, NormalizeVector)
{
    const struct {
        int32_t in[3];
        int32_t out[3];
        int64_t length;
    } cases[] = {
        {{3, 4, 0}, {39322, 52429, 0}, 5},
        {{-3, 0, 0}, {-65536, 0, 0}, 3},
        {{1, 1, 1}, {37837, 37837, 37837}, 1},
        {{-3, 4, 0}, {-39322, 52429, 0}, 5},
        {{65536, 65536, 65536}, {37837, 37837, 37837}, 113511},
        // A zero vector has no direction: it stays zero, nothing divides by zero.
        {{0, 0, 0}, {0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        int32_t v[3] = {c.in[0], c.in[1], c.in[2]};
        EXPECT_EQ(COLLISION_NormalizeVector(v), c.length);
        EXPECT_EQ(v[0], c.out[0]);
        EXPECT_EQ(v[1], c.out[1]);
        EXPECT_EQ(v[2], c.out[2]);
    }
}

TEST(FixedPoint, PlaneDistanceAndSetPoint)
{
    Plane plane = {0, 65536, 0, 0};
    PLANE_SetPoint(plane, {U(4), U(2), U(-7)});
    EXPECT_EQ(plane.d, -U(2));
    EXPECT_EQ(PLANE_Distance(plane, {0, U(5), 0}), U(3));
    EXPECT_EQ(PLANE_Distance(plane, {0, U(-1), 0}), -U(3));
    // Products and sums are 64-bit: far points do not wrap.
    const Plane slanted = {46341, 46341, 0, 0};
    EXPECT_EQ(PLANE_Distance(slanted, {INT32_MAX, INT32_MAX, 0}), (int64_t(46341) * INT32_MAX * 2) >> 16);
}

TEST(FixedPoint, BoxTests)
{
    const Box box = {0, 0, 0, U(2), U(2), U(2)};
    EXPECT_TRUE(COLLISION_PointInBox({U(2), U(1), 0}, box)); // on a face
    EXPECT_FALSE(COLLISION_PointInBox({U(2) + 1, U(1), 0}, box));
    const struct {
        Box other;
        bool intersect, overlap;
    } cases[] = {
        {{U(1), U(1), U(1), U(3), U(3), U(3)}, true, true},
        {{U(2), 0, 0, U(4), U(2), U(2)}, true, false}, // shares a face on x
        {{0, U(2), 0, U(2), U(4), U(2)}, true, false}, // shares a face on y
        {{0, 0, U(2), U(2), U(2), U(4)}, true, false}, // shares a face on z
        {{U(2) + 1, 0, 0, U(4), U(2), U(2)}, false, false},
        {{0, 0, -U(3), U(2), U(2), -1}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(COLLISION_BoxesIntersect(box, c.other), c.intersect);
        EXPECT_EQ(COLLISION_BoxesIntersect(c.other, box), c.intersect);
        EXPECT_EQ(COLLISION_BoxesOverlap(box, c.other), c.overlap);
    }
}

TEST(FixedPoint, SegmentsAndRays)
{
    const CollisionSegment s = Segment({U(1), U(2), U(3)}, {U(4), U(6), U(3)});
    EXPECT_EQ(s.length, U(5));
    EXPECT_EQ(s.direction.x, 39322);
    EXPECT_EQ(s.direction.y, 52429);
    EXPECT_EQ(s.direction.z, 0);
    EXPECT_EQ(s.bounds.minX, U(1));
    EXPECT_EQ(s.bounds.maxY, U(6));
    CollisionSegment ray;
    COLLISION_SetupRay(ray, {0, 0, 0}, {0, -65536, 0}, U(10));
    EXPECT_EQ(ray.end.y, -U(10));
    EXPECT_EQ(ray.bounds.minY, -U(10));
    EXPECT_EQ(ray.bounds.maxY, 0);
    FixedVector point;
    EXPECT_EQ(COLLISION_PointAlongSegment(point, ray, kFloor, U(4)), -U(4));
    EXPECT_EQ(point.y, -U(4));
}

TEST(FixedPoint, SegmentPlaneHit)
{
    FixedVector point;
    // Straight down through the floor from 10 units up.
    EXPECT_EQ(COLLISION_SegmentPlaneHit(kFloor, Segment({0, U(10), 0}, {0, -U(10), 0}), point), U(10));
    EXPECT_EQ(point.y, 0);
    // Parallel, going away, starting behind: no entry.
    EXPECT_EQ(COLLISION_SegmentPlaneHit(kFloor, Segment({0, U(10), 0}, {U(10), U(10), 0}), point), -1);
    EXPECT_EQ(COLLISION_SegmentPlaneHit(kFloor, Segment({0, U(1), 0}, {0, U(5), 0}), point), -1);
    EXPECT_EQ(COLLISION_SegmentPlaneHit(kFloor, Segment({0, -U(1), 0}, {0, -U(5), 0}), point), -1);
    // Starting on the plane and entering it.
    EXPECT_EQ(COLLISION_SegmentPlaneHit(kFloor, Segment({U(3), 0, 0}, {U(3), -U(5), 0}), point), 0);
    // Rounding leaves the first point one step in front: it is pushed through.
    const Plane slope = {20724, 62173, 0, 0};
    EXPECT_EQ(COLLISION_SegmentPlaneHit(slope, Segment({59750, 897926, 17831}, {254935, -783244, 17831}), point),
              961202);
    EXPECT_EQ(point.x, 170602);
    EXPECT_EQ(point.y, -56867);
    EXPECT_LE(PLANE_Distance(slope, point), 0);
}

TEST(FixedPoint, SegmentAgainstBox)
{
    const Box box = {0, 0, 0, U(10), U(10), U(10)};
    TraceResult result;
    COLLISION_SegmentHitsBox(result, Segment({-U(10), U(5), U(5)}, {U(20), U(5), U(5)}), box);
    EXPECT_EQ(result.hit, 1);
    EXPECT_EQ(result.distance, U(10));
    EXPECT_TRUE(SamePlane(result.plane, {-65536, 0, 0, 0}));
    // From above, entering the top.
    COLLISION_SegmentHitsBox(result, Segment({U(5), U(30), U(5)}, {U(5), U(20), U(5)}), box);
    EXPECT_EQ(result.distance, U(20)); // the ray, not the segment's length
    EXPECT_TRUE(SamePlane(result.plane, {0, 65536, 0, -U(10)}));
    // Starting inside never hits; passing beside misses.
    COLLISION_SegmentHitsBox(result, Segment({U(5), U(5), U(5)}, {U(20), U(5), U(5)}), box);
    EXPECT_EQ(result.hit, 0);
    EXPECT_EQ(result.distance, COLLISION_NO_DISTANCE);
    COLLISION_SegmentHitsBox(result, Segment({-U(10), U(11), U(5)}, {U(20), U(11), U(5)}), box);
    EXPECT_EQ(result.hit, 0);

    EXPECT_TRUE(COLLISION_SegmentTouchesBox(Segment({U(5), U(5), U(5)}, {U(50), U(5), U(5)}), box));
    EXPECT_TRUE(COLLISION_SegmentTouchesBox(Segment({U(50), U(5), U(5)}, {U(5), U(5), U(5)}), box));
    EXPECT_TRUE(COLLISION_SegmentTouchesBox(Segment({-U(10), U(5), U(5)}, {U(20), U(5), U(5)}), box));
    EXPECT_FALSE(COLLISION_SegmentTouchesBox(Segment({-U(10), U(5), U(15)}, {U(20), U(5), U(15)}), box));
}

TEST_F(Geometry, SegmentWhoseStartIsItsEndNeverHits)
{
    MakeFloors();
    const CollisionSegment point = Segment({U(5), 0, U(5)}, {U(5), 0, U(5)});
    EXPECT_EQ(point.length, 0);
    EXPECT_EQ(point.direction.x | point.direction.y | point.direction.z, 0);
    FixedVector hit;
    EXPECT_EQ(COLLISION_SegmentPlaneHit(kFloor, point, hit), -1);
    EXPECT_FALSE(COLLISION_SegmentCrossesFace(0, point, 0));
    TraceResult result;
    COLLISION_SegmentHitsBox(result, Segment({U(20), 0, 0}, {U(20), 0, 0}), {0, 0, 0, U(1), U(1), U(1)});
    EXPECT_EQ(result.hit, 0);
    COLLISION_SweepBoxFace(result, {U(4), 0, U(4), U(5), U(1), U(5)}, point, 0);
    EXPECT_EQ(result.hit, 0);
}

TEST_F(Geometry, SegmentAgainstFaces)
{
    MakeFloors();
    const struct {
        uint32_t face;
        FixedVector start, end;
        uint32_t faceFlags, mask;
        bool crosses;
    } cases[] = {
        {0, {U(5), U(5), U(5)}, {U(5), -U(5), U(5)}, 0, 0, true},
        {0, {U(5), -U(5), U(5)}, {U(5), U(5), U(5)}, 0, 0, false},   // from behind
        {0, {U(15), U(5), U(5)}, {U(15), -U(5), U(5)}, 0, 0, false}, // beside it
        {0, {U(5), U(5), U(5)}, {U(5), U(1), U(5)}, 0, 0, false},    // stops short
        {0, {U(5), U(5), U(5)}, {U(5), -U(5), U(5)}, FACE_PLAYERS_CROSS, 0x01, false},
        {0, {U(5), U(5), U(5)}, {U(5), -U(5), U(5)}, FACE_PLAYERS_CROSS, 0x02, true},
        {0, {U(5), U(5), U(5)}, {U(5), -U(5), U(5)}, 0x100, 0x08, false},
        {0, {U(5), U(5), U(5)}, {U(5), -U(5), U(5)}, 0x800, 0x40, false},
        // A start exactly on the face plane and on a clip plane still counts.
        {0, {0, 0, U(5)}, {0, -U(5), U(5)}, 0, 0, true},
        // Inside the triangle's bounds, but beyond its slanted edge.
        {1, {U(8), U(5), U(8)}, {U(8), -U(5), U(8)}, 0, 0, false},
        {1, {U(2), U(5), U(2)}, {U(2), -U(5), U(2)}, 0, 0, true},
        {2, {U(3), U(3), U(5)}, {U(3), U(3), -U(5)}, 0, 0, true},
        {2, {U(6), U(6), U(5)}, {U(6), U(6), -U(5)}, 0, 0, false}, // beyond the wall's slant
    };
    for (const auto& c : cases) {
        MAP_GetFace(c.face)->flags = c.faceFlags;
        EXPECT_EQ(COLLISION_SegmentCrossesFace(c.face, Segment(c.start, c.end), c.mask), c.crosses)
            << c.face << " " << c.start.x << "," << c.start.y << "," << c.start.z;
    }
    EXPECT_FALSE(COLLISION_SegmentCrossesFace(99, Segment({0, U(5), 0}, {0, -U(5), 0}), 0));
}

TEST_F(Geometry, NearestFaceKeepsTheNearerHit)
{
    MakeFloors();
    MAP_GetFace(0)->flags = FACE_PLAYERS_CROSS;
    TraceResult result = {};
    result.distance = COLLISION_NO_DISTANCE;
    result.face = -1;
    const CollisionSegment down = Segment({U(3), U(4), U(3)}, {U(3), -U(4), U(3)});
    COLLISION_SetPassMask(0x01);
    COLLISION_SegmentNearestFace(0, down, result); // the players pass this one
    EXPECT_EQ(result.hit, 0);
    COLLISION_SetPassMask(0);
    COLLISION_SegmentNearestFace(0, down, result);
    EXPECT_EQ(result.hit, 1);
    EXPECT_EQ(result.distance, U(4));
    EXPECT_EQ(result.face, 0);
    EXPECT_TRUE(SamePlane(result.plane, kFloor));
    // The triangle lies at the same distance: not strictly nearer.
    COLLISION_SegmentNearestFace(1, down, result);
    EXPECT_EQ(result.face, 0);
    result.distance = U(4) + 1;
    COLLISION_SegmentNearestFace(1, down, result);
    EXPECT_EQ(result.face, 1);
}

TEST_F(Geometry, BoxAgainstFace)
{
    MakeFloors();
    const MapFace& floor = *MAP_GetFace(0);
    const MapFace& triangle = *MAP_GetFace(1);
    const struct {
        const MapFace* face;
        Box box;
        bool reaches, touches;
    } cases[] = {
        {&floor, {U(2), 0, U(2), U(4), U(2), U(4)}, true, false},      // resting on it
        {&floor, {U(2), -U(1), U(2), U(4), U(1), U(4)}, true, true},   // through it
        {&floor, {U(2), 1, U(2), U(4), U(2), U(4)}, false, false},     // just above
        {&floor, {-U(1), -U(1), U(2), U(1), U(1), U(4)}, true, true},  // over its edge
        {&floor, {-U(1), -U(1), U(2), 0, U(1), U(4)}, true, false},    // up to its edge
        {&floor, {-U(2), -U(1), U(2), -1, U(1), U(4)}, false, false},  // beside it
        {&triangle, {U(6), -U(1), U(6), U(8), U(1), U(8)}, false, false}, // beyond the slant
        {&triangle, {U(4), -U(1), U(4), U(6), U(1), U(6)}, true, true},   // across the slant
    };
    for (const auto& c : cases) {
        EXPECT_EQ(COLLISION_BoxReachesFace(c.box, *c.face), c.reaches) << c.box.minX << "," << c.box.minY;
        EXPECT_EQ(COLLISION_BoxTouchesFace(c.box, *c.face), c.touches) << c.box.minX << "," << c.box.minY;
    }
}

TEST_F(Geometry, SweptBoxAgainstFace)
{
    MakeFloors();
    TraceResult result;
    const CollisionSegment down = Segment({0, 0, 0}, {0, -U(10), 0});
    // Already resting on the floor: contact at once, on the face plane.
    COLLISION_SweepBoxFace(result, {U(2), 0, U(2), U(4), U(2), U(4)}, down, 0);
    EXPECT_EQ(result.hit, 1);
    EXPECT_EQ(result.distance, 0);
    EXPECT_EQ(result.face, 0);
    EXPECT_EQ(result.onFacePlane, 1);
    EXPECT_EQ(result.object, nullptr);
    EXPECT_TRUE(SamePlane(result.plane, kFloor));
    // Falling from five units up.
    COLLISION_SweepBoxFace(result, {U(2), U(5), U(2), U(4), U(7), U(4)}, down, 0);
    EXPECT_EQ(result.hit, 1);
    EXPECT_EQ(result.distance, U(5));
    // Sliding along the floor is never stopped by it.
    COLLISION_SweepBoxFace(result, {U(2), 0, U(2), U(4), U(2), U(4)}, Segment({0, 0, 0}, {U(10), 0, 0}), 0);
    EXPECT_EQ(result.hit, 0);
    EXPECT_EQ(result.distance, COLLISION_NO_DISTANCE);
    // Moving up, away from it.
    COLLISION_SweepBoxFace(result, {U(2), U(1), U(2), U(4), U(2), U(4)}, Segment({0, 0, 0}, {0, U(10), 0}), 0);
    EXPECT_EQ(result.hit, 0);
    // Falling beside the face.
    COLLISION_SweepBoxFace(result, {U(12), U(5), U(2), U(14), U(7), U(4)}, down, 0);
    EXPECT_EQ(result.hit, 0);
    // Into the wall from in front of it.
    COLLISION_SweepBoxFace(result, {U(2), U(2), U(3), U(4), U(4), U(5)}, Segment({0, 0, 0}, {0, 0, -U(10)}), 2);
    EXPECT_EQ(result.hit, 1);
    EXPECT_EQ(result.distance, U(3));
    EXPECT_EQ(result.face, 2);
}

TEST_F(Geometry, SweptBoxAgainstObject)
{
    TestMapObjectClass mapObjects;
    TestMapObject target;
    target.box = {U(5), 0, 0, U(7), U(2), U(2)};
    const CollisionSegment east = Segment({0, 0, 0}, {U(10), 0, 0});
    TraceResult result;
    COLLISION_SweepBoxObject(result, {0, 0, 0, U(2), U(2), U(2)}, east, &target);
    EXPECT_EQ(result.hit, 1);
    EXPECT_EQ(result.distance, U(3));
    EXPECT_EQ(result.object, &target);
    EXPECT_EQ(result.face, -1);
    EXPECT_TRUE(SamePlane(result.plane, {-65536, 0, 0, U(5)}));
    // Passing beside it, and touching its side while moving along it.
    COLLISION_SweepBoxObject(result, {0, 0, U(3), U(2), U(2), U(5)}, east, &target);
    EXPECT_EQ(result.hit, 0);
    COLLISION_SweepBoxObject(result, {0, 0, U(2), U(2), U(2), U(4)}, east, &target);
    EXPECT_EQ(result.hit, 0);
    // Without an object there is no box to meet.
    COLLISION_SweepBoxObject(result, {0, 0, 0, U(2), U(2), U(2)}, east, nullptr);
    EXPECT_EQ(result.hit, 0);
}

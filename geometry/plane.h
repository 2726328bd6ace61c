// Points, planes and boxes in 16.16 fixed point (65536 = one map unit). The
// y axis is vertical. A plane is a unit normal (a, b, c) and an offset d; the
// distance of a point is positive in front, on the side the normal points to.
// Every product of two 32-bit values is formed in 64 bits.
#pragma once

#include <cstdint>

struct FixedVector {
    int32_t x, y, z;
};

struct Plane {
    int32_t a, b, c, d;
};

// min x, min y, min z, max x, max y, max z.
struct Box {
    int32_t minX, minY, minZ, maxX, maxY, maxZ;
};

// ((a·x + b·y + c·z) >> 16) + d, arithmetic shift.
inline int64_t PLANE_Distance(const Plane& plane, const FixedVector& point)
{
    const int64_t dot = int64_t(plane.a) * point.x + int64_t(plane.b) * point.y + int64_t(plane.c) * point.z;
    return (dot >> 16) + plane.d;
}

// Sets d so that the plane passes through the point.
inline void PLANE_SetPoint(Plane& plane, const FixedVector& point)
{
    const int64_t dot = int64_t(plane.a) * point.x + int64_t(plane.b) * point.y + int64_t(plane.c) * point.z;
    plane.d = int32_t(-(dot >> 16));
}

// Whether two planes are the same, normal and offset.
inline bool PLANE_Same(const Plane& a, const Plane& b)
{
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d;
}

// The corner of the box furthest behind the plane, and the opposite one.
inline FixedVector PLANE_LowCorner(const Box& box, const Plane& plane)
{
    return {plane.a < 0 ? box.maxX : box.minX, plane.b < 0 ? box.maxY : box.minY, plane.c < 0 ? box.maxZ : box.minZ};
}

inline FixedVector PLANE_HighCorner(const Box& box, const Plane& plane)
{
    return {plane.a < 0 ? box.minX : box.maxX, plane.b < 0 ? box.minY : box.maxY, plane.c < 0 ? box.minZ : box.maxZ};
}

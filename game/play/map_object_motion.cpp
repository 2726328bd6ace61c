// How map objects turn and move between collisions: timed turns, friction
// at the end of a move, gravity, thrust, and the plane helpers the movement
// step uses.
#include "game/play/map_object.h"

#include "core/angle.h"
#include "game/script/script_vector.h"
#include "game/world/map.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <cstdlib>

// ---------------------------------------------------------------------------
// Timed turns.

void CMapObject::StartTurn(int32_t slot, int32_t ticks)
{
    // Only slots 0 to 2 of the angle arrays can turn; any other slot is ignored here and in
    // StopTurn and GetInterpolatedAngle.
    if (slot < 0 || slot > 2)
        return;
    // A turn in progress goes on from where it is shown.
    turnStart[slot] = turnDuration[slot] <= 0 ? angles[slot] : GetInterpolatedAngle(slot);
    // A duration of zero or less ends the turn at once: GetInterpolatedAngle then reports
    // angles[slot] itself, since the elapsed 0 is never below it.
    turnDuration[slot] = ticks;
    turnElapsed[slot] = 0;
}

void CMapObject::StopTurn(int32_t slot)
{
    if (slot >= 0 && slot <= 2)
        turnElapsed[slot] = turnDuration[slot] = 0;
}

// The angle shown partway through a turn: the eased share of the way from turnStart to
// angles[slot], taken the short way round the circle.
uint32_t CMapObject::GetInterpolatedAngle(int32_t slot) const
{
    if (slot < 0 || slot > 2)
        return 0;
    if (turnDuration[slot] == 0 || turnElapsed[slot] >= turnDuration[slot])
        return angles[slot];
    const float t = float(uint32_t(turnElapsed[slot])) / float(uint32_t(turnDuration[slot]));
    const float eased = std::min(ANGLE_Ease(3, t), 1.0f);
    int64_t difference = int64_t(angles[slot]) - int64_t(turnStart[slot]);
    // Angles wrap at 2^32, so a difference of more than half a turn is taken the other way: from
    // 0xF0000000 to 0x10000000 the raw -0xE0000000 becomes +0x20000000, an eighth of a turn
    // forward.
    if (difference > 0x80000000LL)
        difference -= 0x100000000LL;
    else if (difference < -0x80000000LL)
        difference += 0x100000000LL;
    // The sum is cast back to uint32_t, which wraps it onto the circle again.
    return uint32_t(int64_t(turnStart[slot]) + int64_t(double(difference) * double(eased)));
}

// ---------------------------------------------------------------------------
// Friction, gravity and thrust.

// The velocity times the factor, truncated, and a crawl below 1/64 unit a
// tick stopped.
static int32_t mapobject_Slow(int32_t value, float factor)
{
    const int32_t slowed = int32_t(float(value) * factor);
    // For example, 1100 × 0.92 truncates to 1012, under 1024, so the axis stops.
    return std::abs(int64_t(slowed)) < 1024 ? 0 : slowed;
}

// Places the object at the point and rebuilds its box; friction then slows all three axes without
// gravity, but only x and z with it, so falling speed is left to ApplyGravity.
void CMapObject::FinishMove(const FixedVector& point, bool applyFriction)
{
    position = point;
    CalcBoundingBox();
    if (!applyFriction)
        return;
    if (gravityMode == GRAVITY_NONE) {
        velocity.x = mapobject_Slow(velocity.x, 0.92f);
        velocity.y = mapobject_Slow(velocity.y, 0.92f);
        velocity.z = mapobject_Slow(velocity.z, 0.92f);
        return;
    }
    // The factor is 0.96 in the air and 0.92 on an object; a known standing face replaces it with
    // 1 - 0.08 × friction, so friction 1 gives 0.92 and friction 0 keeps full speed.
    float factor = standingObject ? 0.92f : 0.96f;
    if (standingFace != -1)
        if (const MapFace* face = MAP_GetFace(uint32_t(standingFace)))
            factor = 1.0f - 0.08f * face->friction;
    velocity.x = mapobject_Slow(velocity.x, factor);
    velocity.z = mapobject_Slow(velocity.z, factor);
}

void CMapObject::ApplyGravity()
{
    // Any vertical speed means the object has left whatever it stood on.
    if (velocity.y != 0) {
        ClearStandingFace();
        standingObject = nullptr;
    }
    if (const CMapObjectBase* under = MAPOBJECT_Get(standingObject)) {
        const Box& b = under->box;
        // It still stands on the object only while their boxes overlap in x and z, its bottom is
        // exactly the other's top, and the other is no pickup, pass-through or non-colliding
        // object.
        const bool holds = box.minX < b.maxX && box.maxX > b.minX && box.minZ < b.maxZ && box.maxZ > b.minZ &&
                           b.maxY == box.minY &&
                           !(under->GetFlags() & (MAPOBJECT_PICKUPITEM | MAPOBJECT_NOCOLLISIONAGAINST |
                                                  MAPOBJECT_PASSTHROUGH));
        if (!holds)
            standingObject = nullptr;
    } else {
        standingObject = nullptr;
    }
    // An object standing on a face or an object takes no gravity.
    if (standingFace != -1 || standingObject)
        return;
    // Gravity adds MAPOBJECT_GRAVITY toward the floor side (down, or up when inverted), clamped so
    // the speed never passes MAPOBJECT_FALL_LIMIT.
    if (gravityMode == GRAVITY_NORMAL && velocity.y > -MAPOBJECT_FALL_LIMIT)
        velocity.y = std::max(velocity.y - MAPOBJECT_GRAVITY, -MAPOBJECT_FALL_LIMIT);
    else if (gravityMode == GRAVITY_INVERTED && velocity.y < MAPOBJECT_FALL_LIMIT)
        velocity.y = std::min(velocity.y + MAPOBJECT_GRAVITY, MAPOBJECT_FALL_LIMIT);
}

// force × factor / mass, truncated and kept within 32 bits.
static int32_t mapobject_Push(int32_t force, float factor, float mass)
{
    const double push = double(force) * double(factor) / double(mass);
    // The push is worked in double and clamped, so a very small mass cannot overflow the cast to
    // int32_t.
    return int32_t(std::clamp(push, double(INT32_MIN), double(INT32_MAX)));
}

void CMapObject::ApplyThrust(const FixedVector& direction, int32_t force)
{
    const float objectMass = GetMass();
    // No mass (or a broken one) takes no thrust rather than an infinite one.
    if ((GetFlags() & MAPOBJECT_NOTHRUST) || !(objectMass > 0.0f))
        return;
    // theta is the heading in the x-z plane: its sine goes to x and its cosine to z.
    const uint32_t theta = ANGLE_ArcTan(float(direction.x), float(direction.z));
    const bool player = IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER));
    const auto add = [](int32_t& component, int32_t push) {
        component = int32_t(std::clamp<int64_t>(int64_t(component) + push, INT32_MIN, INT32_MAX));
    };
    // Everything but an airborne player is pushed horizontally only; an airborne player is pushed
    // along the full direction, with phi its pitch from y against the horizontal length.
    if (!player || standingFace != -1 || standingObject) {
        add(velocity.x, mapobject_Push(force, ANGLE_Sin(theta), objectMass));
        add(velocity.z, mapobject_Push(force, ANGLE_Cos(theta), objectMass));
        return;
    }
    const int32_t horizontal[2] = {direction.x, direction.z};
    const int32_t length = MAP_FixedToInt(MATH_GetVectorLength2D(horizontal));
    const uint32_t phi = ANGLE_ArcTan(float(direction.y / 65536), float(length));
    add(velocity.x, mapobject_Push(force, ANGLE_Cos(phi) * ANGLE_Sin(theta), objectMass));
    add(velocity.y, mapobject_Push(force, ANGLE_Sin(phi), objectMass));
    add(velocity.z, mapobject_Push(force, ANGLE_Cos(phi) * ANGLE_Cos(theta), objectMass));
}

// ---------------------------------------------------------------------------
// Planes.

bool CMapObject::IsSlopePlane(const Plane& plane) const
{
    // A slope faces the floor side at least as steeply as MAPOBJECT_SLOPE_LIMIT but is not level
    // (b of ±65536, a vertical unit normal in 16.16).
    if (gravityMode == GRAVITY_INVERTED)
        return plane.b <= -MAPOBJECT_SLOPE_LIMIT && plane.b != -65536;
    return plane.b >= MAPOBJECT_SLOPE_LIMIT && plane.b != 65536;
}

bool CMapObject::FollowsSlope(const Plane& plane) const
{
    if (plane.b == 0 || plane.b == 65536 || plane.b == -65536)
        return false;
    if (standingFace != -1 || standingObject)
        return true;
    // In the air a slope is followed only when the vertical velocity goes the way the plane faces:
    // downward-facing planes while falling, upward-facing ones while rising.
    return (plane.b < 1 && velocity.y < 0) || (plane.b >= 1 && velocity.y > 0);
}

// Sets point.y to the plane's height at the box edge nearest it, x and z shifted by the radius
// against the normal, solving the plane's equation for y.
void CMapObject::ProjectOntoPlane(FixedVector& point, const Plane& plane) const
{
    // A vertical plane has no single height, so the point is left unchanged.
    if (plane.b == 0)
        return;
    const int64_t x = plane.a >= 0 ? int64_t(point.x) - radius : int64_t(point.x) + radius;
    const int64_t z = plane.c >= 0 ? int64_t(point.z) - radius : int64_t(point.z) + radius;
    const int64_t across = ((int64_t(plane.a) * x + int64_t(plane.c) * z) >> 16) + plane.d;
    const double estimate = -double(across) / (double(plane.b) / 65536.0);
    FixedVector corner = {int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                          int32_t(std::clamp(estimate, double(INT32_MIN), double(INT32_MAX))),
                          int32_t(std::clamp<int64_t>(z, INT32_MIN, INT32_MAX))};
    // The estimate is off by the rounding of the shift: step onto the plane.
    for (int step = 0; step < 0x10000; ++step) {
        const int64_t distance = PLANE_Distance(plane, corner);
        if (distance == 0)
            break;
        const int64_t moved = int64_t(corner.y) + ((distance < 0) == (plane.b > 0) ? 1 : -1);
        if (moved < INT32_MIN || moved > INT32_MAX)
            break;
        corner.y = int32_t(moved);
    }
    point.y = corner.y;
}

bool CMapObject::MoveOutOfPlane(const Plane& plane, bool settle)
{
    // The box corner lying furthest toward the plane's back side on each axis.
    const FixedVector corner = {plane.a < 0 ? box.maxX : box.minX, plane.b < 0 ? box.maxY : box.minY,
                                plane.c < 0 ? box.maxZ : box.minZ};
    const int64_t s = PLANE_Distance(plane, corner);
    int64_t move;
    if (s == 0)
        return false;
    if (s < 0) {
        // A corner behind the plane is pushed out by twice its depth: s of -3 moves the object 6
        // along the normal, as far in front as it was behind.
        move = 2 * -s;
    } else {
        const bool flat = plane.b == 65536 || plane.b == -65536;
        // A corner in front is pulled back onto the plane only when settling onto level ground or
        // a slope.
        if (!settle || (!flat && !IsSlopePlane(plane)))
            return false;
        move = -s;
    }
    // The offset is the move scaled by the 16.16 normal; the box shifts by the same amount so it
    // stays matched to position.
    const int32_t dx = MAP_FixedToInt(int64_t(plane.a) * move);
    const int32_t dy = MAP_FixedToInt(int64_t(plane.b) * move);
    const int32_t dz = MAP_FixedToInt(int64_t(plane.c) * move);
    position.x += dx, position.y += dy, position.z += dz;
    box.minX += dx, box.maxX += dx;
    box.minY += dy, box.maxY += dy;
    box.minZ += dz, box.maxZ += dz;
    return true;
}

// The movement step of a map object and its responses to what it strikes:
// slopes are walked, steps of up to 24 units climbed, walls slid along or
// bounced off, other objects told, and an object wedged where no query lets
// it move stops after three tries.
#include "game/play/map_object.h"

#include "game/play/player.h"
#include "game/script/ai_script.h"
#include "game/world/collision.h"
#include "game/world/map.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <cstdlib>

// Stuck after this many queries in a row that let the object move nowhere.
constexpr int MAPOBJECT_STUCK_LIMIT = 3;
// A move that keeps being deflected gives up after this many queries.
constexpr int MAPOBJECT_MAX_QUERIES = 32;

static bool mapobject_Removed(const CObject& object)
{
    return object.flags & OBJECT_FLAG_REMOVED;
}

static bool mapobject_IsZero(const FixedVector& v)
{
    return !v.x && !v.y && !v.z;
}

static FixedVector mapobject_Add(const FixedVector& a, const FixedVector& b)
{
    return {int32_t(uint32_t(a.x) + uint32_t(b.x)), int32_t(uint32_t(a.y) + uint32_t(b.y)),
            int32_t(uint32_t(a.z) + uint32_t(b.z))};
}

static FixedVector mapobject_Sub(const FixedVector& a, const FixedVector& b)
{
    return {int32_t(uint32_t(a.x) - uint32_t(b.x)), int32_t(uint32_t(a.y) - uint32_t(b.y)),
            int32_t(uint32_t(a.z) - uint32_t(b.z))};
}

// The vector scaled by a 16.16 fraction, each component rounded.
static FixedVector mapobject_Scale(const FixedVector& v, int64_t fraction)
{
    return {MAP_FixedToInt(int64_t(v.x) * fraction), MAP_FixedToInt(int64_t(v.y) * fraction),
            MAP_FixedToInt(int64_t(v.z) * fraction)};
}

// The 16.16 dot product of a vector with a plane's normal.
static int64_t mapobject_Dot(const Plane& plane, const FixedVector& v)
{
    return (int64_t(plane.a) * v.x + int64_t(plane.b) * v.y + int64_t(plane.c) * v.z) >> 16;
}

static int32_t mapobject_Sign(int32_t value)
{
    return (value > 0) - (value < 0);
}

// The vector without its part along the plane's normal when it points
// into the plane.
static void mapobject_RemoveInto(FixedVector& v, const Plane& plane)
{
    const int64_t dot = mapobject_Dot(plane, v);
    if (dot >= 0)
        return;
    v.x -= MAP_FixedToInt(int64_t(plane.a) * dot);
    v.y -= MAP_FixedToInt(int64_t(plane.b) * dot);
    v.z -= MAP_FixedToInt(int64_t(plane.c) * dot);
}

// Steps the vector by the smallest unit toward the normal on each axis
// until it no longer points into the plane.
static void mapobject_NudgeOut(FixedVector& v, const Plane& plane)
{
    for (int step = 0;
         step < 65536 && int64_t(plane.a) * v.x + int64_t(plane.b) * v.y + int64_t(plane.c) * v.z < 0; ++step) {
        v.x += mapobject_Sign(plane.a);
        v.y += mapobject_Sign(plane.b);
        v.z += mapobject_Sign(plane.c);
    }
}

// How much of the move was free: the trace's distance over the move's
// length, in 16.16 from 0 to 1.
static int64_t mapobject_Fraction(const TraceResult& hit, const CollisionSegment& segment)
{
    if (!hit.hit || segment.length <= 0)
        return hit.hit ? 0 : 65536;
    return std::clamp<int64_t>((int64_t(hit.distance) << 16) / segment.length, 0, 65536);
}

// The movement query from the object's place toward the point, the face it
// stands on (or the one given) left out.
static void mapobject_Query(CMapObject& object, TraceResult& hit, const FixedVector& end, int32_t ignoreFace)
{
    CollisionSegment segment;
    COLLISION_SetupSegment(segment, object.position, end);
    COLLISION_SetIgnoreFace(ignoreFace);
    COLLISION_MoveObject(hit, &object, segment);
    COLLISION_SetIgnoreFace(-1);
}

// The object stands on a slope it may walk along.
static bool mapobject_OnWalkableSlope(const CMapObject& object)
{
    return object.standingFace != -1 && !(object.GetFlags() & MAPOBJECT_NOSLOPECLIMB) &&
           object.IsSlopePlane(object.standingPlane);
}

// The box as it would be at the point.
static Box mapobject_BoxAt(const CMapObject& object, const FixedVector& point)
{
    const FixedVector offset = mapobject_Sub(point, object.position);
    const Box& b = object.box;
    return {b.minX + offset.x, b.minY + offset.y, b.minZ + offset.z, b.maxX + offset.x, b.maxY + offset.y,
            b.maxZ + offset.z};
}

// The end point pushed out of the plane by twice its depth when the box
// there lies behind it.
static void mapobject_PushEndOut(const CMapObject& object, FixedVector& end, const Plane& plane)
{
    const Box b = mapobject_BoxAt(object, end);
    const FixedVector corner = {plane.a < 0 ? b.maxX : b.minX, plane.b < 0 ? b.maxY : b.minY,
                                plane.c < 0 ? b.maxZ : b.minZ};
    const int64_t depth = PLANE_Distance(plane, corner);
    if (depth < 0)
        end = mapobject_Add(end, {MAP_FixedToInt(int64_t(plane.a) * -2 * depth),
                                  MAP_FixedToInt(int64_t(plane.b) * -2 * depth),
                                  MAP_FixedToInt(int64_t(plane.c) * -2 * depth)});
}

// The last part of every sliding and bouncing response: nothing left to
// move ends the move, otherwise it ends when the way to the end is free.
static bool mapobject_TryEnd(CMapObject& object, const FixedVector& end)
{
    if (end.x == object.position.x && end.y == object.position.y && end.z == object.position.z)
        return true;
    TraceResult again;
    mapobject_Query(object, again, end, object.standingFace);
    return !again.hit;
}

// The free fraction of the move the hit record answers.
static int64_t mapobject_MoveFraction(const CMapObject& object, const TraceResult& hit, const FixedVector& move)
{
    CollisionSegment segment;
    COLLISION_SetupSegment(segment, object.position, mapobject_Add(object.position, move));
    return mapobject_Fraction(hit, segment);
}

// An object that does not slide stops where it is.
static bool mapobject_Halt(CMapObject& object, FixedVector& end)
{
    object.velocity = {};
    end = object.position;
    return true;
}

// The object struck another: both are told, and the other's face action
// starts when it starts on being struck.
static void mapobject_Strike(CMapObject& object, CMapObjectBase* other, const Plane& plane)
{
    object.struckObject = other;
    object.lastStruckNormal = {plane.a, plane.b, plane.c};
    AISCRIPT_SendEvent(&object, other, "struck object");
    AISCRIPT_SendEvent(other, &object, "struck by object");
    CMapObject* struck = MAPOBJECT_GetMapObject(other);
    if (struck && struck->thingByte == 2 && !mapobject_Removed(*struck))
        MAPOBJECT_ActivateAction(struck);
}

// The bounce off an object: one axis, chosen by the normal, turns back.
static bool mapobject_BounceOffObject(CMapObject& object, const TraceResult& hit, FixedVector& end,
                                      int64_t fraction)
{
    const FixedVector used = fraction ? mapobject_Scale(object.velocity, fraction) : FixedVector{};
    const FixedVector rest = mapobject_Sub(object.velocity, used);
    end = mapobject_Add(object.position, rest);
    const auto bounce = [&](int32_t& v, int32_t u, int32_t r, int32_t normal, int32_t position, int32_t& at) {
        v += mapobject_Sign(normal) * 2 * (std::abs(r) + std::abs(u));
        at = position - u;
    };
    if (hit.plane.b)
        bounce(object.velocity.y, used.y, rest.y, hit.plane.b, object.position.y, end.y);
    else if (hit.plane.a)
        bounce(object.velocity.x, used.x, rest.x, hit.plane.a, object.position.x, end.x);
    else
        bounce(object.velocity.z, used.z, rest.z, hit.plane.c, object.position.z, end.z);
    return mapobject_TryEnd(object, end);
}

// The bounce off a face: the velocity is reflected about the face's plane
// (in full, as the bounce off an object turns its axis back in full), and
// the rest of the move goes on reflected.
static bool mapobject_BounceOffFace(CMapObject& object, const TraceResult& hit, FixedVector& end, int64_t fraction)
{
    const FixedVector used = fraction ? mapobject_Scale(object.velocity, fraction) : FixedVector{};
    FixedVector rest = mapobject_Sub(object.velocity, used);
    const auto reflect = [&hit](FixedVector& v) {
        const int64_t dot = mapobject_Dot(hit.plane, v);
        if (dot >= 0)
            return;
        v.x -= MAP_FixedToInt(int64_t(hit.plane.a) * 2 * dot);
        v.y -= MAP_FixedToInt(int64_t(hit.plane.b) * 2 * dot);
        v.z -= MAP_FixedToInt(int64_t(hit.plane.c) * 2 * dot);
    };
    reflect(object.velocity);
    reflect(rest);
    end = mapobject_Add(object.position, rest);
    mapobject_PushEndOut(object, end, hit.plane);
    return mapobject_TryEnd(object, end);
}

bool CMapObject::HitFace(const TraceResult& hit, FixedVector& end, FixedVector& move)
{
    const bool floor = gravityMode == GRAVITY_INVERTED ? hit.plane.b < -MAPOBJECT_SLOPE_LIMIT
                                                       : hit.plane.b > MAPOBJECT_SLOPE_LIMIT;
    if (script) {
        lastStruckFace = hit.face;
        lastStruckNormal = {hit.plane.a, hit.plane.b, hit.plane.c};
        AISCRIPT_SendEvent(this, nullptr, floor ? "struck floor" : "struck wall");
        if (mapobject_Removed(*this))
            return true;
    }
    if (floor)
        HitFloor();
    const MapFace* face = MAP_GetFace(uint32_t(hit.face));
    const uint32_t objectFlags = GetFlags();
    if ((face && (face->flags & FACE_BOUNCE)) || (objectFlags & MAPOBJECT_BOUNCECOLLISION))
        return mapobject_BounceOffFace(*this, hit, end, mapobject_MoveFraction(*this, hit, move));
    if (objectFlags & MAPOBJECT_NOSLIDEMOVEMENT)
        return mapobject_Halt(*this, end);

    // Slide along the face, bent along a slope the object follows.
    const int32_t horizontal[2] = {velocity.x, velocity.z};
    const int64_t speed = int64_t(horizontal[0]) * horizontal[0] + int64_t(horizontal[1]) * horizontal[1];
    if (FollowsSlope(hit.plane) && speed > 0 && hit.plane.b != 0) {
        // Keep the heading and its speed; rise or fall with the plane.
        const int64_t rise = -(int64_t(hit.plane.a) * velocity.x + int64_t(hit.plane.c) * velocity.z) / hit.plane.b;
        velocity.y = int32_t(std::clamp<int64_t>(rise, INT32_MIN, INT32_MAX));
    } else {
        mapobject_RemoveInto(velocity, hit.plane);
    }
    const bool onSlope = mapobject_OnWalkableSlope(*this);
    if (onSlope)
        mapobject_RemoveInto(velocity, standingPlane);
    end = mapobject_Add(position, velocity);
    if (onSlope)
        ProjectOntoPlane(end, standingPlane);
    mapobject_PushEndOut(*this, end, hit.plane);
    if (end.x == position.x && end.y == position.y && end.z == position.z)
        return true;
    mapobject_NudgeOut(velocity, hit.plane);
    return mapobject_TryEnd(*this, end);
}

bool CMapObject::HitObject(const TraceResult& hit, FixedVector& end, FixedVector& move)
{
    mapobject_Strike(*this, hit.object, hit.plane);
    if (mapobject_Removed(*this))
        return true;
    if (mapobject_IsZero(velocity)) {
        end = position;
        return true;
    }
    const uint32_t objectFlags = GetFlags();
    if (objectFlags & MAPOBJECT_BOUNCECOLLISION)
        return mapobject_BounceOffObject(*this, hit, end, mapobject_MoveFraction(*this, hit, move));
    if (objectFlags & MAPOBJECT_NOSLIDEMOVEMENT)
        return mapobject_Halt(*this, end);
    const bool onSlope = mapobject_OnWalkableSlope(*this);
    if (onSlope) {
        mapobject_RemoveInto(velocity, hit.plane);
        mapobject_RemoveInto(velocity, standingPlane);
    } else {
        if (hit.plane.a)
            velocity.x = 0;
        if (hit.plane.b)
            velocity.y = 0;
        if (hit.plane.c)
            velocity.z = 0;
    }
    end = mapobject_Add(position, velocity);
    if (onSlope)
        ProjectOntoPlane(end, standingPlane);
    return mapobject_TryEnd(*this, end);
}

bool CMapObject::SlideOnSlope(FixedVector& end, const TraceResult& hit)
{
    ProjectOntoPlane(end, hit.plane);
    TraceResult again;
    mapobject_Query(*this, again, end, hit.face);
    if (again.hit || mapobject_Removed(*this))
        return false;
    ClearStandingFace();
    SetStandingFace(hit.face, hit.plane);
    velocity.y = 0;
    return true;
}

bool CMapObject::StepUp(FixedVector& end, const FixedVector& move)
{
    const int32_t up = gravityMode == GRAVITY_INVERTED ? -MAPOBJECT_STEP_HEIGHT : MAPOBJECT_STEP_HEIGHT;
    const FixedVector half = {move.x / 2, move.y / 2, move.z / 2};
    const FixedVector trial = mapobject_Add(mapobject_Add(position, half), {0, up, 0});
    if (COLLISION_SegmentBlocked(this, mapobject_BoxAt(*this, trial)))
        return false;

    const FixedVector start = position;
    const Box startBox = box;
    const auto restore = [&] {
        position = start;
        box = startBox;
    };
    // Over the step at the raised height.
    position = mapobject_Add(start, {0, up, 0});
    box = mapobject_BoxAt(*this, position);
    TraceResult raised;
    const FixedVector over = mapobject_Add(position, move);
    mapobject_Query(*this, raised, over, -1);
    if (raised.hit || mapobject_Removed(*this)) {
        restore();
        return false;
    }
    // And down onto it.
    position = over;
    box = mapobject_BoxAt(*this, position);
    TraceResult down;
    CollisionSegment descent;
    COLLISION_SetupSegment(descent, position, mapobject_Add(position, {0, -up, 0}));
    COLLISION_MoveObject(down, this, descent);
    restore();
    if (!down.hit || mapobject_Removed(*this))
        return false;
    const int64_t fraction = mapobject_Fraction(down, descent);
    end = {over.x, int32_t(int64_t(over.y) - MAP_FixedToInt(int64_t(up) * fraction)), over.z};
    ClearStandingFace();
    if (down.face != -1)
        SetStandingFace(down.face, down.plane);
    standingObject = down.object;
    if (down.object)
        mapobject_Strike(*this, down.object, down.plane);
    return true;
}

void CMapObject::Move()
{
    const uint32_t objectFlags = GetFlags();
    const bool canClimb = (standingFace != -1 || standingObject) && !(objectFlags & MAPOBJECT_NOSTAIRCLIMB);
    const bool friction = !(objectFlags & MAPOBJECT_NOFRICTION);
    int stuck = 0;
    for (int query = 0; query < MAPOBJECT_MAX_QUERIES; ++query) {
        if (mapobject_IsZero(velocity))
            return;
        FixedVector target = mapobject_Add(position, velocity);
        FixedVector move = velocity;
        const bool onSlope = mapobject_OnWalkableSlope(*this);
        if (onSlope) {
            // Along the slope: onto its plane, then off it by the least.
            FixedVector along = target;
            ProjectOntoPlane(along, standingPlane);
            move = mapobject_Sub(along, position);
            mapobject_NudgeOut(move, standingPlane);
        }
        CollisionSegment segment;
        COLLISION_SetupSegment(segment, position, mapobject_Add(position, move));
        TraceResult hit;
        COLLISION_SetIgnoreFace(standingFace);
        COLLISION_MoveObject(hit, this, segment);
        COLLISION_SetIgnoreFace(-1);
        if (mapobject_Removed(*this))
            return;
        if (!hit.hit) {
            FinishMove(segment.end, friction);
            return;
        }

        const int64_t fraction = mapobject_Fraction(hit, segment);
        if (fraction == 0) {
            if (++stuck >= MAPOBJECT_STUCK_LIMIT) {
                velocity = {};
                return;
            }
        } else {
            stuck = 0;
            const FixedVector start = position;
            for (int64_t part = fraction;; part >>= 1) {
                position = mapobject_Add(start, mapobject_Scale(move, part));
                CalcBoundingBox();
                // Off a slope the free point stands; on one, a point that
                // had to be pushed out is tried again nearer.
                if (!MoveOutOfPlane(hit.plane, false) || !onSlope || part == 0)
                    break;
            }
        }

        const bool faceHit = !hit.object && hit.face != -1;
        if (faceHit && !(objectFlags & MAPOBJECT_NOSLOPECLIMB) && IsSlopePlane(hit.plane)) {
            FixedVector end = target;
            if (SlideOnSlope(end, hit)) {
                FinishMove(end, friction);
                return;
            }
            if (mapobject_Removed(*this))
                return;
        }
        if (canClimb) {
            int32_t top, bottom;
            if (hit.object) {
                top = hit.object->box.maxY, bottom = hit.object->box.minY;
            } else {
                const MapFace* face = MAP_GetFace(uint32_t(hit.face));
                top = face ? face->bounds.maxY : target.y, bottom = face ? face->bounds.minY : target.y;
            }
            const int64_t rise = gravityMode == GRAVITY_INVERTED ? int64_t(target.y) - bottom
                                                                 : int64_t(top) - target.y;
            const bool climbable = gravityMode == GRAVITY_INVERTED ? rise > 0 && rise < MAPOBJECT_STEP_HEIGHT
                                                                   : rise > 0 && rise <= MAPOBJECT_STEP_HEIGHT;
            FixedVector end = target;
            if (climbable && StepUp(end, mapobject_Sub(target, position))) {
                if (!onSlope)
                    if (CPlayer* player = dynamic_cast<CPlayer*>(this))
                        player->landingDip = -MAPOBJECT_STEP_HEIGHT;
                FinishMove(end, friction);
                return;
            }
            if (mapobject_Removed(*this))
                return;
        }

        FixedVector end = target;
        const bool finished = hit.object ? HitObject(hit, end, move) : HitFace(hit, end, move);
        if (mapobject_Removed(*this))
            return;
        if (finished) {
            FinishMove(end, friction);
            return;
        }
    }
    FinishMove(position, friction);
}

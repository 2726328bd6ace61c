/*
 * Shared helpers for the AI script commands, plus the routine that installs every command family.
 * Most helpers reach an object's map-object body and answer a missing body with zero, false, an
 * empty box or the origin instead of failing. Others convert script doubles to clamped integers
 * and wrapped angles, do fixed-point vector and angle maths, and run collision probes that ignore
 * the querying object. AISCRIPTCOMMAND_InstallHandlers takes each family's handler table and
 * count, installs it with the script command system, and then empties the shared output line.
 */
#include "core/error.h"
#include "game/play/ai_commands.h"
#include "game/play/map_object.h"
#include "game/play/mesh_map_object.h"
#include "compiler/ai_script_commands.h"
#include "game/script/script_vector.h"
#include "game/world/collision.h"
#include "game/world/map.h"
#include "game/world/map_object_base.h"

#include <cmath>

bool aicommand_IsKind(const CObject* object, int builtinIndex)
{
    // Null-tolerant, so callers can pass an object that may not exist and simply get false.
    return object && object->IsKindOf(OBJECTTYPE_GetBuiltinType(builtinIndex));
}

uint32_t aicommand_GetFlags(const CObject* object)
{
    const CMapObjectBase* mapObject = MAPOBJECT_Get(object);
    // Objects without a map-object body report no flags, so any flag test on them reads false.
    return mapObject ? mapObject->GetFlags() : 0;
}

const Box& aicommand_GetBox(const CObject* object)
{
    // A function-local static lets the returned reference stay valid when the object has no body.
    static const Box none = {};
    const CMapObjectBase* mapObject = MAPOBJECT_Get(object);
    return mapObject ? *mapObject->GetBoundingBox() : none;
}

bool aicommand_BoxBlocked(CObject* object, const Box& box)
{
    CMapObjectBase* mapObject = MAPOBJECT_Get(object);
    if (!mapObject)
        return false;
    // The object's own body is ignored so it cannot block its own probe, and the ignore list is
    // cleared right after so later collision queries are not affected.
    COLLISION_IgnoreObject(mapObject);
    const bool blocked = COLLISION_SegmentBlocked(mapObject, box);
    COLLISION_ClearIgnoreList();
    return blocked;
}

void aicommand_SpawnDecal(int32_t face, ObjectType* type, const FixedVector& point)
{
    // A negative face, a face past the map's face count, or a null type spawns nothing, so callers
    // may pass -1 for "no face".
    if (face >= 0 && uint32_t(face) < MAP_GetNumFaces() && type)
        MAP_SpawnDecal(uint32_t(face), type, point);
}

void aicommand_Damage(CObject* victim, CObject* attacker, int32_t amount, uint32_t flags)
{
    if (victim && victim->type && victim->type->Damage)
        victim->type->Damage(victim, attacker, amount, flags);
}

int32_t aicommand_ToInt(double value)
{
    // Written as !(value > min) so NaN also lands here and is told apart by value != value. For
    // example, -3e9 gives INT32_MIN, 3e9 gives INT32_MAX, NaN gives 0, and -2.7 truncates to -2.
    if (!(value > -2147483648.0))
        return value != value ? 0 : INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return int32_t(value);
}

uint32_t aicommand_ToAngle(double value)
{
    const double turn = 4294967296.0;
    // Wraps into one turn of 2^32 units, so -1.0 becomes 4294967295; NaN and infinities give 0
    // through the check below.
    double wrapped = std::fmod(value, turn);
    if (wrapped < 0)
        wrapped += turn;
    return wrapped != wrapped ? 0 : uint32_t(int64_t(wrapped));
}

uint32_t aicommand_YawTo(const FixedVector& from, const FixedVector& to)
{
    // Subtracts as unsigned so a difference that overflows wraps instead of being undefined; y is
    // dropped and only the x-z heading remains.
    int32_t d[2] = {int32_t(uint32_t(to.x) - uint32_t(from.x)), int32_t(uint32_t(to.z) - uint32_t(from.z))};
    MATH_NormalizeVector2D(d);
    // The argument order x, z matches aicommand_Direction, where x carries the sine of the yaw and
    // z its cosine.
    return ANGLE_ArcTan(float(d[0]), float(d[1]));
}

int64_t aicommand_Horizontal(const FixedVector& v)
{
    const int32_t xz[2] = {v.x, v.z};
    // The result is the length in the x-z plane, the adjacent side for aicommand_PitchOf.
    return MATH_GetVectorLength2D(xz);
}

uint32_t aicommand_PitchOf(const FixedVector& difference)
{
    return ANGLE_ArcTan(float(difference.y), float(aicommand_Horizontal(difference)));
}

FixedVector aicommand_Direction(uint32_t yaw, uint32_t pitch, double length)
{
    const double c = ANGLE_Cos(pitch);
    // Yaw turns the vector in the x-z plane and pitch tilts it toward y; each component is clamped
    // by aicommand_ToInt.
    return {aicommand_ToInt(length * c * ANGLE_Sin(yaw)), aicommand_ToInt(length * ANGLE_Sin(pitch)),
            aicommand_ToInt(length * c * ANGLE_Cos(yaw))};
}

FixedVector aicommand_Centre(const CObject* object)
{
    const CMapObjectBase* body = MAPOBJECT_Get(object);
    if (!body)
        return {};
    FixedVector p = body->position;
    // Adds as unsigned so a point near the top of the range wraps instead of overflowing.
    p.y = int32_t(uint32_t(p.y) + uint32_t(body->GetHeight() / 2));
    return p;
}

bool aicommand_InFront(const CObject* a, const CObject* b)
{
    const CMapObjectBase* from = MAPOBJECT_Get(a);
    const CMapObject* viewer = MAPOBJECT_GetMapObject(b);
    const FixedVector facing = viewer ? aicommand_Direction(viewer->angles[0], viewer->angles[1], 65536.0)
                                      : aicommand_Direction(0, 0, 65536.0);
    const FixedVector pa = from ? from->position : FixedVector{};
    const FixedVector pb = viewer ? viewer->position : FixedVector{};
    // The offset runs from b to a and drops its fraction bits, which keeps the three int64
    // products well inside range. A positive dot product with b's facing means a is ahead of b;
    // equal positions give false. A missing a or b counts as the origin, and a missing b also
    // faces yaw 0 and pitch 0.
    const int64_t dx = (int64_t(pa.x) - pb.x) >> 16;
    const int64_t dy = (int64_t(pa.y) - pb.y) >> 16;
    const int64_t dz = (int64_t(pa.z) - pb.z) >> 16;
    return int64_t(facing.x) * dx + int64_t(facing.y) * dy + int64_t(facing.z) * dz > 0;
}

bool aicommand_Sees(const CObject* from, const CObject* to)
{
    CollisionSegment segment;
    COLLISION_SetupSegment(segment, aicommand_Centre(from), aicommand_Centre(to));
    // The segment joins the two centres, so half-height points are tested and not the feet.
    return COLLISION_LineOfSight(segment, 32);
}

FixedVector aicommand_Friction(const CObject* object, const FixedVector& velocity, bool surface)
{
    double factor = 0.04000002145767212;
    if (surface) {
        const CMapObjectBase* body = MAPOBJECT_Get(object);
        const int32_t face = body ? body->standingFace : -1;
        const MapFace* standing = face >= 0 ? MAP_GetFace(uint32_t(face)) : nullptr;
        // A standing face only replaces the default factor when surface is set and the face
        // exists; otherwise the default applies.
        if (standing)
            factor = double(standing->friction) * 0.07999998331069946;
    }
    return {aicommand_ToInt(velocity.x * factor), aicommand_ToInt(velocity.y * factor),
            aicommand_ToInt(velocity.z * factor)};
}

FixedVector aicommand_RaisedPoint(const CObject* object, int32_t heightMode)
{
    const CMapObject* body = MAPOBJECT_GetMapObject(object);
    if (!body)
        return {};
    FixedVector p = body->position;
    int32_t raise = 0;
    // Mode 1 raises by half the height (a height of 100 gives 50), mode 2 by the full height, mode
    // 3 by the projectile height, and any other mode leaves the position unchanged.
    if (heightMode == 1)
        raise = body->GetHeight() / 2;
    else if (heightMode == 2)
        raise = body->GetHeight();
    else if (heightMode == 3) {
        raise = body->projectileHeight;
        // Under gravity mode 2 the raise is negated, through unsigned maths so that negating
        // INT32_MIN wraps.
        if (body->gravityMode == 2)
            raise = int32_t(0u - uint32_t(raise));
    }
    p.y = int32_t(uint32_t(p.y) + uint32_t(raise));
    return p;
}

CObject* aicommand_TopParent(CObject* object)
{
    // A parent chain never loops in sound data; the bound keeps a broken one
    // from hanging the game.
    for (int i = 0; object && i < 4096; ++i) {
        const CMapObject* child = MAPOBJECT_GetMapObject(object);
        CObject* parent = child ? child->parent : nullptr;
        if (!parent)
            break;
        object = parent;
    }
    // Returns the object itself when it has no parent, and null for null.
    return object;
}

bool aicommand_BoneSpawnPoint(CObject* object, const char* bone, bool centre, int32_t height, ScriptSpawnPoint& point)
{
    float m[16];
    // When the bone matrix cannot be read, point is left untouched and false is returned.
    if (!MESHMAPOBJECT_GetBoneMatrix(object, bone, m))
        return false;
    // The translation row is turned from floats into fixed-point by scaling with 65536.
    point.position = {aicommand_ToInt(m[12] * 65536.0), aicommand_ToInt(m[13] * 65536.0),
                      aicommand_ToInt(m[14] * 65536.0)};
    if (centre)
        point.position.y = int32_t(uint32_t(point.position.y) - uint32_t(height / 2));
    // Forward (0, 0, 1) through the rotation alone: the third row freed of
    // its scale.
    const double scale = std::sqrt(double(m[8]) * m[8] + double(m[9]) * m[9] + double(m[10]) * m[10]);
    double forward[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i)
        forward[i] = scale > 0 ? m[8 + i] / scale : 0.0;
    const double horizontal = std::sqrt(forward[0] * forward[0] + forward[2] * forward[2]);
    point.yaw = ANGLE_ArcTan(float(forward[0]), float(forward[2]));
    point.pitch = ANGLE_ArcTan(float(forward[1]), float(horizontal));
    return true;
}

void AISCRIPTCOMMAND_InstallHandlers()
{
    using Family = const AICommandHandler* (*)(int32_t&);
    for (Family family : {AICOMMAND_MotionHandlers, AICOMMAND_AttackHandlers, AICOMMAND_PerceptionHandlers,
                          AICOMMAND_EffectHandlers}) {
        // Each family fills count and returns its own static table, and every entry is installed
        // in that order.
        int32_t count = 0;
        const AICommandHandler* handlers = family(count);
        SCRIPTCOMMAND_Install("AISCRIPTCOMMAND_InstallHandlers", AISCRIPTCOMMAND_GetCommandIndex,
                              AISCRIPTCOMMAND_GetCommand, handlers, size_t(count));
    }
    // Clears the output line shared by addoutput... and printoutput so that building starts empty.
    AICOMMAND_ClearOutputLine();
}

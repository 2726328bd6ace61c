// Shared by the AI command handlers (ai_commands_*.cpp): the running call,
// its arguments and result, kind tests and the vector arithmetic the
// families share. Handlers are named aiscriptcommand_<Command>; that name
// reports their errors.
#pragma once

#include "core/angle.h"
#include "game/play/script_commands.h"
#include "compiler/script_command.h"
#include "game/script/script_dispatch.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "geometry/plane.h"

#include <cstdint>

struct ScriptSpawnPoint;

// One handler table entry, by command name.
using AICommandHandler = ScriptHandlerRow;

// The handlers of each family, in any order.
const AICommandHandler* AICOMMAND_MotionHandlers(int32_t& count);
const AICommandHandler* AICOMMAND_AttackHandlers(int32_t& count);
const AICommandHandler* AICOMMAND_PerceptionHandlers(int32_t& count);
const AICommandHandler* AICOMMAND_EffectHandlers(int32_t& count);
// Empties the output line of the output commands.
void AICOMMAND_ClearOutputLine();

// The running call.
inline ScriptState& aicommand_State()
{
    return *SCRIPTCOMMAND_GetCall(SCRIPT_LANGUAGE_AI).state;
}
inline const ScriptRecord& aicommand_Script()
{
    return *SCRIPTCOMMAND_GetCall(SCRIPT_LANGUAGE_AI).script;
}
inline ScriptResult& aicommand_Result()
{
    return SCRIPTCOMMAND_GetResult(SCRIPT_LANGUAGE_AI);
}
inline ScriptArguments aicommand_Args(uint32_t count)
{
    return ScriptArguments(aicommand_State(), count);
}
inline void aicommand_SetBool(bool value)
{
    aicommand_Result().boolResult = value;
}
inline void aicommand_SetInt(int32_t value)
{
    aicommand_Result().intResult = value;
}

// Whether the object is of the built-in kind (BUILTIN_...) or derives from it.
bool aicommand_IsKind(const CObject* object, int builtinIndex);
// The flags of the map object as it reports them (virtual slot 13; the
// player's add the cheat bits), and its box; through world's map-object
// readers.
uint32_t aicommand_GetFlags(const CObject* object);
const Box& aicommand_GetBox(const CObject* object);

// Whether a box of the object's (the object itself left out of the test)
// would overlap the world's solid faces or objects; false for an object that
// is no map object.
bool aicommand_BoxBlocked(CObject* object, const Box& box);
// A decal of the type on the face at the point; nothing for a face the map
// does not have or without a type.
void aicommand_SpawnDecal(int32_t face, ObjectType* type, const FixedVector& point);

// The type's Damage callback (CMapObject::Damage for map objects).
void aicommand_Damage(CObject* victim, CObject* attacker, int32_t amount, uint32_t flags);

// Script integers that stand for distances or angles, shifted into 16.16 or
// binary angles.
inline int32_t aicommand_Shift(int32_t value)
{
    return int32_t(uint32_t(value) << 16);
}

inline FixedVector aicommand_Sub(const FixedVector& a, const FixedVector& b)
{
    return {int32_t(uint32_t(a.x) - uint32_t(b.x)), int32_t(uint32_t(a.y) - uint32_t(b.y)),
            int32_t(uint32_t(a.z) - uint32_t(b.z))};
}
inline FixedVector aicommand_Add(const FixedVector& a, const FixedVector& b)
{
    return {int32_t(uint32_t(a.x) + uint32_t(b.x)), int32_t(uint32_t(a.y) + uint32_t(b.y)),
            int32_t(uint32_t(a.z) + uint32_t(b.z))};
}
// Truncates toward zero, saturating outside the 32-bit range.
int32_t aicommand_ToInt(double value);
// A double taken modulo 2^32 as a binary angle.
uint32_t aicommand_ToAngle(double value);

// The yaw from one point toward another in x and z (the 2D direction
// normalised first).
uint32_t aicommand_YawTo(const FixedVector& from, const FixedVector& to);
// The horizontal distance of a vector, 16.16 (64-bit sum of squares).
int64_t aicommand_Horizontal(const FixedVector& v);
// The angle of the height difference over the horizontal distance.
uint32_t aicommand_PitchOf(const FixedVector& difference);
// (cos pitch sin yaw, sin pitch, cos pitch cos yaw) times the length.
FixedVector aicommand_Direction(uint32_t yaw, uint32_t pitch, double length);

// The object's position with y raised by half its height.
FixedVector aicommand_Centre(const CObject* object);
// a is in front of b: b's facing vector against (a - b) in whole units.
bool aicommand_InFront(const CObject* a, const CObject* b);
// from sees to: the line of sight between their centres (pass mask 32).
bool aicommand_Sees(const CObject* from, const CObject* to);
// The one friction step of the movement commands.
FixedVector aicommand_Friction(const CObject* object, const FixedVector& velocity, bool surface);
// A point above the object by the height mode of radiusattack and
// dodynamiclight: 1 half its height, 2 its height, 3 its projectile height
// (negated under inverted gravity), else its position.
FixedVector aicommand_RaisedPoint(const CObject* object, int32_t heightMode);
// The topmost parent of an object (itself without one).
CObject* aicommand_TopParent(CObject* object);
// The spawn point at a bone of a mesh map object (setspawnpositionatbone of
// the AI and weapon scripts): the bone's origin, lowered by half the height
// when centred, facing along the bone's forward axis freed of its scale.
// False, and the point untouched, when the object has no such bone.
bool aicommand_BoneSpawnPoint(CObject* object, const char* bone, bool centre, int32_t height,
                              ScriptSpawnPoint& point);

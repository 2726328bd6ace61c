// AI commands that change the script's state, play animations, move and
// turn the object.
#include "core/console.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/game.h"
#include "game/play/ai_commands.h"
#include "game/play/map_object_access.h"
#include "game/play/mesh_map_object.h"
#include "game/play/player.h"
#include "game/play/script_commands.h"
#include "game/play/sentry_object.h"
#include "game/play/wave_missile_object.h"
#include "game/script/script_vector.h"
#include "game/world/map.h"

#include <cmath>
#include <cstdlib>

static void aiscriptcommand_ChangeState(CObject*, MapScriptThread*)
{
    // The argument is read and popped before the range check, so the script stack is cleared even
    // when the index is rejected and an error is thrown.
    ScriptArguments args = aicommand_Args(1);
    const int32_t index = args.Int(0);
    args.Pop();
    const ScriptRecord& script = aicommand_Script();
    // Valid indices run from 0 to states.size() minus 1; a negative or too-large index raises an
    // error instead of switching state.
    if (index < 0 || size_t(index) >= script.states.size())
        ERROR_ThrowError("%s: Invalid state, \"%d\"!", "aiscriptcommand_ChangeState", index);
    SCRIPTSTATE_ChangeState(aicommand_State(), script, uint32_t(index));
}

// The developer's note of a missing animation.
static void aicommand_MissingAnimation(bool found, const char* function, const char* name, const CObject* object)
{
    // Prints only when the developer cvar is nonzero; a found animation or a non-developer run
    // prints nothing.
    if (!found && gm_developer.GetValue())
        CONSOLE_Printf(2, "%s: Animation \"%s\" not found in object \"%s\"!", function, name, object->type->name);
}

static void aiscriptcommand_SetAnimation(CObject* object, MapScriptThread*)
{
    // The name and both numbers are read into locals before the pop, because the arguments are not
    // touched again after it.
    ScriptArguments args = aicommand_Args(3);
    char name[128];
    args.String(0, name);
    const int32_t a = args.Int(1), b = args.Int(2);
    args.Pop();
    // Objects that are not mesh map objects take the arguments and do nothing; a null mesh pointer
    // is reported as a missing animation.
    if (aicommand_IsKind(object, BUILTIN_MESHMAPOBJECT)) {
        CMeshMapObject* self = MESHMAPOBJECT_Get(object);
        aicommand_MissingAnimation(self && self->SetAnimation(name, a, b), __func__, name, object);
    }
}

static void aiscriptcommand_SetSecondaryAnimation(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    char name[128];
    args.String(0, name);
    args.Pop();
    if (aicommand_IsKind(object, BUILTIN_MESHMAPOBJECT)) {
        CMeshMapObject* self = MESHMAPOBJECT_Get(object);
        aicommand_MissingAnimation(self && self->SetSecondaryAnimation(name), __func__, name, object);
    }
}

static void aiscriptcommand_SetLookDeltaAnimation(CObject* object, MapScriptThread*)
{
    // Four arguments are taken and popped, but only the name and the next two numbers are passed
    // on.
    ScriptArguments args = aicommand_Args(4);
    char name[128];
    args.String(0, name);
    // The third number has no use in the capture.
    const int32_t a = args.Int(1), b = args.Int(2);
    args.Pop();
    if (aicommand_IsKind(object, BUILTIN_MESHMAPOBJECT)) {
        CMeshMapObject* self = MESHMAPOBJECT_Get(object);
        aicommand_MissingAnimation(self && self->SetLookDeltaAnimation(name, a, b), __func__, name, object);
    }
}

static void aiscriptcommand_ForceUpdateAnimation(CObject* object, MapScriptThread*)
{
    // Only mesh map objects are forced to update; other kinds ignore the command.
    if (aicommand_IsKind(object, BUILTIN_MESHMAPOBJECT))
        MESHMAPOBJECT_ForceUpdateAnimation(object);
}

static void aiscriptcommand_Delay(CObject*, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    const int32_t ticks = args.Int(0);
    args.Pop();
    // The tick count is stored as unsigned into the running state's delay field; nothing else in
    // this file reads it back.
    aicommand_State().delay = uint32_t(ticks);
}

// Turns the object at once toward the point and accelerates it that way:
// the yaw, the speed added along it, and the thrust it would take.
static FixedVector aicommand_HeadFor(CMapObject& object, const FixedVector& point)
{
    // Only x and z of the impulse gain the speed; the y component is copied from the current
    // impulse unchanged.
    const uint32_t yaw = aicommand_YawTo(object.position, point);
    object.SetAngle(0, yaw);
    const double speed = object.GetSpeed();
    FixedVector v = object.impulse;
    v.x = aicommand_ToInt(v.x + speed * ANGLE_Sin(yaw));
    v.z = aicommand_ToInt(v.z + speed * ANGLE_Cos(yaw));
    return v;
}

static void aiscriptcommand_ChaseTarget(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    // A non-map object or an object without a target leaves its impulse as it is.
    if (!self)
        return;
    CObject* target = self->GetTarget();
    if (!target)
        return;
    const CMapObjectBase* goal = MAPOBJECT_Get(target);
    // When the target has no map-object base, the object heads for the zero vector instead.
    const FixedVector v = aicommand_HeadFor(*self, goal ? goal->position : FixedVector{});
    // The new impulse always goes through aicommand_Friction with its last argument true, whatever
    // the object's flags.
    self->impulse = aicommand_Friction(self, v, true);
}

static void aiscriptcommand_MoveToPatrolPoint(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    if (!self)
        return;
    const int32_t count = int32_t(self->patrolPoints.size());
    const int32_t index = self->patrolIndex;
    // An empty list or an index outside 0 to count-1, including the -1 left by clearpatrolpoints,
    // stops the command before any turn.
    if (count < 1 || index < 0 || index >= count)
        return;
    CObject* point = self->patrolPoints[size_t(index)];
    if (!point)
        return;
    const CMapObjectBase* goal = MAPOBJECT_Get(point);
    const FixedVector v = aicommand_HeadFor(*self, goal ? goal->position : FixedVector{});
    // With flag bit 0x4 set the computed vector replaces the velocity directly; otherwise it
    // becomes the impulse after aicommand_Friction.
    if (self->GetFlags() & 0x4)
        self->velocity = v;
    else
        self->impulse = aicommand_Friction(self, v, true);
}

static void aiscriptcommand_MoveForward(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    if (!self)
        return;
    const double speed = self->GetSpeed();
    const uint32_t yaw = self->angles[0];
    const uint32_t pitch = self->angles[1];
    const bool noFriction = self->GetFlags() & 0x4;
    FixedVector v = self->impulse;
    // A nonzero gravityMode keeps the push horizontal and ignores pitch; mode 0 spreads the speed
    // over all three axes.
    const bool gravity = self->gravityMode != 0;
    if (gravity) {
        v.x = aicommand_ToInt(v.x + speed * ANGLE_Sin(yaw));
        v.z = aicommand_ToInt(v.z + speed * ANGLE_Cos(yaw));
    } else {
        // The horizontal share is scaled by cos(pitch), so the x, z and y parts together keep the
        // full speed along the facing direction.
        const double c = ANGLE_Cos(pitch);
        v.x = aicommand_ToInt(v.x + speed * c * ANGLE_Sin(yaw));
        v.y = aicommand_ToInt(v.y + speed * ANGLE_Sin(pitch));
        v.z = aicommand_ToInt(v.z + speed * c * ANGLE_Cos(yaw));
    }
    if (noFriction)
        self->velocity = v;
    else
        self->impulse = aicommand_Friction(self, v, gravity);
}

static void aiscriptcommand_FlyingChaseTarget(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    // Because target stays null when self is null, the later uses of self only run with a valid
    // map object.
    CObject* target = self ? self->GetTarget() : nullptr;
    if (!target)
        return;
    const CMapObjectBase* other = MAPOBJECT_Get(target);
    const FixedVector position = self->position;
    const FixedVector goal = other ? other->position : FixedVector{};
    const uint32_t yaw = aicommand_YawTo(position, goal);
    self->SetAngle(0, yaw);
    const FixedVector d = aicommand_Sub(goal, position);
    // Both differences are shifted right by 16 before the arctangent, so only their integer parts
    // set the elevation angle.
    const uint32_t elevation = ANGLE_ArcTan(float(d.y >> 16), float(aicommand_Horizontal(d) >> 16));
    const int32_t s = aicommand_ToInt(self->GetSpeed() * 0.04000002145767212);
    // The impulse is replaced outright rather than added to, unlike chasetarget which builds on
    // the current impulse.
    self->impulse = aicommand_Direction(yaw, elevation, s);
}

static void aiscriptcommand_FollowTargetZ(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(3);
    const bool smooth = args.Bool(0);
    const int32_t a = args.Int(1), b = args.Int(2);
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    // Only a player target is followed; any other target kind, a missing target or a missing self
    // leaves the position as it is.
    if (!aicommand_IsKind(target, BUILTIN_PLAYER))
        return;
    FixedVector position = self->position;
    if (!smooth) {
        const CMapObjectBase* other = MAPOBJECT_Get(target);
        position.z = other ? other->position.z : 0;
    } else {
        // Ticks plus 5, wrapped to the 60-entry history, picks the first sample; the second sample
        // is 48 entries further round the ring.
        const uint32_t slot = (GAME_GetTicks() + 5) % 60;
        const CPlayer* player = PLAYER_Get(target);
        const int64_t z0 = player ? player->positionHistory[slot].z : 0;
        const int64_t z48 = player ? player->positionHistory[(slot + 48) % 60].z : 0;
        // The line through the two samples is carried out to 55 entries instead of 48, e.g. z0 = 0
        // and z48 = 480 give 0 + 480*55/48 = 550.
        const int64_t predicted = z0 + ((z48 - z0) * 55) / 48;
        // f = a/b blends the prediction with the current z: a=1, b=4 gives 0.75 of the prediction
        // plus 0.25 of the current z, and a b of 0 or less uses the prediction alone.
        const double f = b > 0 ? double(float(a) / float(b)) : 0.0;
        position.z = aicommand_ToInt(double(predicted) * (1.0 - f) + double(position.z) * f);
    }
    self->SetPositionFromVector(position);
}

static void aiscriptcommand_DoSentryMovement(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    // Only sentry objects move; previousPosition serves as the fixed centre that every axis swings
    // around.
    if (!self || !aicommand_IsKind(object, BUILTIN_SENTRYOBJECT))
        return;
    const SentryMotion& motion = *SENTRY_GetSentryMotion(object);
    const FixedVector origin = self->previousPosition;
    const FixedVector position = self->position;
    // The sentry's own clock plus the scripted offset gives the time, so sentries with different
    // offsets swing out of step.
    const double t = double(motion.timeOffset) + double(motion.clock);
    const int32_t from[3] = {origin.x, origin.y, origin.z};
    const int32_t at[3] = {position.x, position.y, position.z};
    int32_t move[3] = {};
    for (int axis = 0; axis < 3; ++axis) {
        // A period of 0 has no cycle: nothing moves on that axis.
        if (motion.period[axis] == 0.0f)
            continue;
        // The phase is t divided by the axis period, turned into a binary angle; the conversion
        // wraps rather than saturating.
        const uint32_t phase = aicommand_ToAngle(t / double(motion.period[axis]) * 6.0 * 11930464.0);
        const double w = motion.useCosine[axis] ? ANGLE_Cos(phase) : ANGLE_Sin(phase);
        // The goal and the move are worked out in uint32_t so that large coordinates wrap round
        // instead of overflowing a signed int.
        const int32_t goal = int32_t(uint32_t(from[axis]) + uint32_t(aicommand_ToInt(motion.amplitude[axis] * w)));
        move[axis] = int32_t(uint32_t(goal) - uint32_t(at[axis]));
    }
    // The velocity is the whole gap from the current position to this tick's point on the curve,
    // not a speed along it.
    self->velocity = FixedVector{move[0], move[1], move[2]};
    // Facing 1 turns the yaw toward the centre, facing 2 turns it away by a half turn, and any
    // other value leaves the yaw alone.
    if (motion.facing == 1)
        self->SetAngle(0, aicommand_YawTo(position, origin));
    else if (motion.facing == 2)
        self->SetAngle(0, aicommand_YawTo(position, origin) + ANGLE_HALF_TURN);
}

// The sentry setters: the value stored into the sentry's motion.
template <void (*Store)(SentryMotion& motion, const ScriptArguments& args)>
static void aicommand_SentrySetter(CObject* object, MapScriptThread*)
{
    // The argument is read and popped for every object kind, so non-sentry objects still use up
    // the script's argument.
    ScriptArguments args = aicommand_Args(1);
    if (aicommand_IsKind(object, BUILTIN_SENTRYOBJECT))
        Store(*SENTRY_GetSentryMotion(object), args);
    args.Pop();
}

template <int Axis> static void aicommand_StorePeriod(SentryMotion& motion, const ScriptArguments& args)
{
    // The integer is divided by 60 before it is stored, e.g. 120 stores 2.0; a 0 stops that axis
    // in dosentrymovement.
    motion.period[Axis] = float(args.Int(0) / 60.0);
}
template <int Axis> static void aicommand_StoreAmplitude(SentryMotion& motion, const ScriptArguments& args)
{
    motion.amplitude[Axis] = args.Int(0);
}
template <int Axis> static void aicommand_StoreCosine(SentryMotion& motion, const ScriptArguments& args)
{
    motion.useCosine[Axis] = args.Bool(0);
}
static void aicommand_StoreTimeOffset(SentryMotion& motion, const ScriptArguments& args)
{
    motion.timeOffset = args.Int(0);
}

static void aiscriptcommand_MoveLinearFromOrigin(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(3);
    const FixedVector offset = {aicommand_Shift(args.Int(0)), aicommand_Shift(args.Int(1)), aicommand_Shift(args.Int(2))};
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    if (!self)
        return;
    // The position is set to previousPosition plus the shifted offset, so repeated calls with the
    // same offset land on the same spot.
    self->SetPositionFromVector(aicommand_Add(self->previousPosition, offset));
    // Both the standing face and the standing object are cleared so the moved object is no longer
    // tied to the surface it stood on.
    self->ClearStandingFace();
    self->standingObject = nullptr;
}

// v rotated by the yaw and minus the pitch (binary angles), in radians as a
// yaw-pitch-roll rotation does it.
static void aicommand_Rotate(double v[3], uint32_t yaw, uint32_t pitch)
{
    const double toRadians = 0.01745329238474369 / 11930464.0;
    const double p = -double(pitch) * toRadians;
    const double y = double(yaw) * toRadians;
    // About x by the pitch, then about y by the yaw (row vectors).
    const double y1 = v[1] * std::cos(p) - v[2] * std::sin(p);
    const double z1 = v[1] * std::sin(p) + v[2] * std::cos(p);
    const double x2 = v[0] * std::cos(y) + z1 * std::sin(y);
    const double z2 = -v[0] * std::sin(y) + z1 * std::cos(y);
    v[0] = x2;
    v[1] = y1;
    v[2] = z2;
}

static void aiscriptcommand_DoWaveMissileMovement(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    if (!self || !aicommand_IsKind(object, BUILTIN_WAVEMISSILEOBJECT))
        return;
    WaveMissileMotion& wave = *WAVEMISSILE_GetWaveMissileMotion(object);
    // The base advances by speed times the map time scale along the current heading before the
    // wave offset is added, so a heading change bends the path from here on.
    const double step = double(self->GetSpeed()) * double(MAP_GetTimeScale());
    wave.base = aicommand_Add(wave.base, aicommand_Direction(wave.heading[0], wave.heading[1], step));
    // The phase grows with frequency times the missile's clock; amplitude per axis times that one
    // sine gives the side offset.
    const uint32_t phase = aicommand_ToAngle(double(wave.frequency) * double(wave.clock) * 6.0 * 11930464.0);
    const double s = ANGLE_Sin(phase);
    double offset[3] = {wave.amplitude[0] * s, wave.amplitude[1] * s, wave.amplitude[2] * s};
    // Rotating by the heading turns the offset into the missile's own frame, so the wave stays
    // across the flight line whatever way it points.
    aicommand_Rotate(offset, wave.heading[0], wave.heading[1]);
    const FixedVector position = self->position;
    const FixedVector goal = aicommand_Add(wave.base, FixedVector{aicommand_ToInt(offset[0]), aicommand_ToInt(offset[1]),
                                                                   aicommand_ToInt(offset[2])});
    // As with sentries, the velocity is the full gap to the goal, so one step puts the missile
    // back on its wave path.
    const FixedVector move = aicommand_Sub(goal, position);
    self->velocity = move;
    // Yaw and pitch follow the actual move rather than the heading, so the missile faces the way
    // the wave carries it.
    self->SetAngle(0, ANGLE_ArcTan(float(move.x), float(move.z)));
    self->SetAngle(1, aicommand_PitchOf(move) - ANGLE_QUARTER_TURN);
}

static void aiscriptcommand_SetVelocity(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(3);
    // Each component is shifted by aicommand_Shift, unlike setzposition, which stores its argument
    // as it is.
    const FixedVector move = {aicommand_Shift(args.Int(0)), aicommand_Shift(args.Int(1)), aicommand_Shift(args.Int(2))};
    args.Pop();
    if (CMapObject* self = MAPOBJECT_GetMapObject(object)) {
        self->velocity = move;
        // The impulse is zeroed so that only the given velocity drives the object.
        self->impulse = FixedVector{0, 0, 0};
    }
}

static void aiscriptcommand_StopBlocking(CObject* object, MapScriptThread*)
{
    MAPOBJECT_SetFlagBits(object, 0, 0x10, true);
    // The quadtree listing is updated straight after the flag change, so lookups through it see
    // the new flag.
    SCRIPTCOMMAND_UpdateQuadtreeListing(object);
}

// The timed forms start a turn of the mesh object, the others stop it.
static void aicommand_Turning(CMapObject& object, int32_t slot, bool timed, int32_t ticks)
{
    // Only mesh map objects have their turn started or stopped; other kinds keep their angles
    // exactly as set.
    if (!aicommand_IsKind(&object, BUILTIN_MESHMAPOBJECT))
        return;
    if (timed)
        object.StartTurn(slot, ticks);
    else
        object.StopTurn(slot);
}

static int32_t aicommand_TurnTicks(int32_t slot)
{
    // Slot 0 turns over 15 ticks, slot 1 over 30 and slot 2 over 60; callers only pass 0 to 2.
    return slot == 0 ? 15 : slot == 1 ? 30 : 60;
}

// turn and setangle: the angle of the slot (0 to 2; others do nothing).
static void aicommand_SetSlot(CObject* object, int32_t slot, bool relative, int32_t amount, bool timed)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    if (!self || slot < 0 || slot > 2)
        return;
    // The turn is started or stopped before the angle changes, so a timed turn starts from the old
    // angle.
    aicommand_Turning(*self, slot, timed, aicommand_TurnTicks(slot));
    uint32_t angle = uint32_t(aicommand_Shift(amount));
    // Relative amounts add with unsigned wraparound, e.g. 0xF0000000 plus a shifted 0x20000000
    // gives 0x10000000.
    if (relative)
        angle += self->angles[slot];
    self->SetAngle(slot, angle);
    // Wave missiles also copy the angle into their heading, which dowavemissilemovement uses to
    // advance the base.
    if (aicommand_IsKind(object, BUILTIN_WAVEMISSILEOBJECT))
        WAVEMISSILE_GetWaveMissileMotion(object)->heading[slot] = angle;
}

static void aiscriptcommand_Turn(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(3);
    const int32_t slot = args.Int(0), amount = args.Int(1);
    const bool timed = args.Bool(2);
    args.Pop();
    aicommand_SetSlot(object, slot, true, amount, timed);
}

static void aiscriptcommand_SetAngle(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(3);
    const int32_t slot = args.Int(0), angle = args.Int(1);
    const bool timed = args.Bool(2);
    args.Pop();
    aicommand_SetSlot(object, slot, false, angle, timed);
}

static void aiscriptcommand_FaceTarget(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(2);
    const bool timed = args.Bool(0);
    const int32_t ticks = args.Int(1);
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    if (!target)
        return;
    // A negative tick count falls back to 15 ticks.
    aicommand_Turning(*self, 0, timed, ticks < 0 ? 15 : ticks);
    const CMapObjectBase* other = MAPOBJECT_Get(target);
    // A target with no map-object base makes the object face the zero vector.
    self->SetAngle(0, aicommand_YawTo(self->position, other ? other->position : FixedVector{}));
}

// The yaw snapped to the nearest eighth of a turn.
static uint32_t aicommand_SnapYaw(uint32_t yaw)
{
    static const uint32_t centres[7] = {0, 0x20000000, 0x40000000, 0x60000000, 0x80000000, 0xA0000000, 0xC0000000};
    static const uint32_t results[7] = {0, 0x20000000, 0x40000000, 0x60000000, 0x80000000, 0x9FFFFFFF, 0xC0000000};
    // The first centre within 0x10000000 either way wins, so a yaw of exactly 0x30000000 snaps to
    // 0x20000000 rather than 0x40000000.
    for (int i = 0; i < 7; ++i) {
        // The unsigned difference read as signed gives the shortest signed distance, so a yaw just
        // below zero still matches the centre 0.
        const int32_t off = int32_t(yaw - centres[i]);
        if (off >= -0x10000000 && off <= 0x10000000)
            return results[i];
    }
    // A yaw in none of the seven windows, that is one near 0xE0000000, returns 0xDFFFFFFF.
    return 0xDFFFFFFF;
}

static uint32_t aicommand_SnapPitch(uint32_t pitch)
{
    // The pitch is read as signed, so 0xE8000000 is -0x18000000 and snaps to 0xE0000000, while
    // 0x38000000 snaps to 0x40000000.
    const int32_t p = int32_t(pitch);
    if (p >= -0x10000000 && p <= 0x10000000)
        return 0;
    if (p > 0x30000000)
        return 0x40000000;
    if (p > 0x10000000)
        return 0x20000000;
    if (p >= -0x30000000)
        return 0xE0000000;
    return 0xC0000000;
}

static void aiscriptcommand_FaceTarget8Way(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(2);
    const bool timed = args.Bool(0), pitch = args.Bool(1);
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    if (!target)
        return;
    aicommand_Turning(*self, 0, timed, 15);
    // A timed call without pitch leaves slot 1 alone; an untimed call stops both slots.
    if (!timed || pitch)
        aicommand_Turning(*self, 1, timed, 15);
    const CMapObjectBase* other = MAPOBJECT_Get(target);
    const FixedVector from = self->position;
    const FixedVector to = other ? other->position : FixedVector{};
    self->SetAngle(0, aicommand_SnapYaw(aicommand_YawTo(from, to)));
    if (pitch)
        self->SetAngle(1, aicommand_SnapPitch(aicommand_PitchOf(aicommand_Sub(to, from))));
}

// One step of at most maxStep from the angle toward the goal, the shorter
// way round; the goal itself once it is nearer than the step.
static uint32_t aicommand_StepToward(uint32_t angle, uint32_t goal, int32_t maxStep)
{
    // The gap is taken as a signed 32-bit value, so it always points the shorter way round, within
    // half a turn.
    const int64_t difference = int32_t(goal - angle);
    const int64_t step = int64_t(uint32_t(aicommand_Shift(maxStep)));
    // Example: angle 0x10000000, goal 0xF0000000 and a shifted step of 0x08000000 give a gap of
    // -0x20000000, which is not within the step, so the result is 0x08000000.
    if ((difference < 0 ? -difference : difference) < step)
        return goal;
    return difference < 0 ? angle - uint32_t(step) : angle + uint32_t(step);
}

static void aiscriptcommand_TurnTowardsTarget(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(2);
    const int32_t maxStep = args.Int(0);
    const bool timed = args.Bool(1);
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    if (!target)
        return;
    const CMapObjectBase* other = MAPOBJECT_Get(target);
    const FixedVector goal = other ? other->position : FixedVector{};
    aicommand_Turning(*self, 0, timed, 15);
    // Wave missiles steer only their heading, measured from the base rather than the current
    // position, and their angles are left for dowavemissilemovement to set.
    if (aicommand_IsKind(object, BUILTIN_WAVEMISSILEOBJECT)) {
        WaveMissileMotion& wave = *WAVEMISSILE_GetWaveMissileMotion(object);
        wave.heading[0] = aicommand_StepToward(wave.heading[0], aicommand_YawTo(wave.base, goal), maxStep);
        return;
    }
    const uint32_t yaw = aicommand_YawTo(self->position, goal);
    self->SetAngle(0, aicommand_StepToward(self->angles[0], yaw, maxStep));
}

static void aiscriptcommand_PitchTowardsTarget(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    const int32_t maxStep = args.Int(0);
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    if (!target)
        return;
    // Pitch aims at the target's centre as given by aicommand_Centre, not at its position as the
    // yaw commands do.
    const FixedVector centre = aicommand_Centre(target);
    if (aicommand_IsKind(object, BUILTIN_WAVEMISSILEOBJECT)) {
        WaveMissileMotion& wave = *WAVEMISSILE_GetWaveMissileMotion(object);
        wave.heading[1] = aicommand_StepToward(wave.heading[1], aicommand_PitchOf(aicommand_Sub(centre, wave.base)),
                                               maxStep);
        return;
    }
    const uint32_t pitch = aicommand_PitchOf(aicommand_Sub(centre, self->position));
    self->SetAngle(1, aicommand_StepToward(self->angles[1], pitch, maxStep));
}

// The index after the current one on the patrol list; -1 when there is none.
static int32_t aicommand_NextPatrolIndex(const CMapObject& object)
{
    const int32_t count = int32_t(object.patrolPoints.size());
    if (count < 1)
        return -1;
    // The index after patrolIndex wraps round the list: with 3 points, index 2 goes to 0, and the
    // -1 left by clearpatrolpoints goes to 0.
    const int64_t next = (int64_t(object.patrolIndex) + 1) % count;
    // An index below -1 gives a negative remainder, which is reported as -1.
    return next < 0 ? -1 : int32_t(next);
}

static void aiscriptcommand_GetNextPatrolPoint(CObject* object, MapScriptThread*)
{
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    const int32_t next = self ? aicommand_NextPatrolIndex(*self) : -1;
    // True only when a next index exists and the entry stored there is not null.
    aicommand_SetBool(next >= 0 && self->patrolPoints[size_t(next)] != nullptr);
}

static void aiscriptcommand_SetNextPatrolPoint(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    const int32_t next = self ? aicommand_NextPatrolIndex(*self) : -1;
    // The index moves even when the next entry is null; movetopatrolpoint then returns without
    // moving.
    if (next >= 0)
        self->patrolIndex = next;
}

static void aiscriptcommand_ClearPatrolPoints(CObject* object, MapScriptThread*)
{
    if (CMapObject* self = MAPOBJECT_GetMapObject(object)) {
        self->patrolPoints.clear();
        // The index is set to -1 so that the next advance starts at entry 0 of a new list.
        self->patrolIndex = -1;
    }
}

static void aiscriptcommand_UpdateVelocity(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(2);
    const double speed = double(aicommand_Shift(args.Int(0)));
    const bool flat = args.Bool(1);
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    if (!self)
        return;
    const uint32_t yaw = self->angles[0];
    FixedVector move = self->velocity;
    // With flat set the y component is kept from the current velocity and only x and z are
    // replaced.
    double horizontal = speed;
    if (!flat) {
        // The pitch is taken a quarter turn on, the same offset that dowavemissilemovement takes
        // off when it sets the pitch from a move.
        const uint32_t pitch = self->angles[1] + ANGLE_QUARTER_TURN;
        horizontal = speed * ANGLE_Cos(pitch);
        move.y = aicommand_ToInt(speed * ANGLE_Sin(pitch));
    }
    move.x = aicommand_ToInt(horizontal * ANGLE_Sin(yaw));
    move.z = aicommand_ToInt(horizontal * ANGLE_Cos(yaw));
    self->velocity = move;
}

static void aiscriptcommand_DecayVelocity(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    // The argument is a percentage to remove: 50 keeps half, so an x of 20000 becomes 10000.
    const double keep = 1.0 - args.Int(0) / 100.0;
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    const FixedVector move = self ? self->velocity : FixedVector{};
    int32_t c[3] = {move.x, move.y, move.z};
    for (int32_t& component : c) {
        component = aicommand_ToInt(component * keep);
        // Any component left within 8191 of zero is snapped to 0, so the object comes to rest
        // rather than creeping, e.g. 10000 halved to 5000 becomes 0.
        if (component > -8192 && component < 8192)
            component = 0;
    }
    if (self)
        self->velocity = FixedVector{c[0], c[1], c[2]};
    // The result is true when all three parts ended at zero; without a map object nothing is
    // written and the result is true.
    aicommand_SetBool(c[0] == 0 && c[1] == 0 && c[2] == 0);
}

static void aiscriptcommand_GetVelocity(CObject* object, MapScriptThread*)
{
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    const FixedVector move = self ? self->velocity : FixedVector{};
    const int32_t v[3] = {move.x, move.y, move.z};
    // The vector length is truncated to an int for the script.
    aicommand_SetInt(int32_t(MATH_GetVectorLength3D(v)));
}

static void aiscriptcommand_CannotMoveForward(CObject* object, MapScriptThread*)
{
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    const FixedVector position = self ? self->position : FixedVector{};
    const uint32_t yaw = self ? self->angles[0] : 0;
    const int32_t radius = self ? self->radius : 0;
    const int32_t height = self ? self->GetHeight() : 0;
    // The probe point is 65536 position units ahead along the yaw; pitch is ignored.
    const int64_t x = position.x + int64_t(65536.0 * ANGLE_Sin(yaw));
    const int64_t z = position.z + int64_t(65536.0 * ANGLE_Cos(yaw));
    // Clamping keeps each box edge inside int32 when a large position plus radius or height would
    // go past the range.
    auto clamp = [](int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
    // The box is 2*radius wide in x and z around the probe point and runs from the position to
    // position plus height, whichever way height points.
    const Box box = {clamp(x - radius), clamp(int64_t(position.y) + (height < 0 ? height : 0)), clamp(z - radius),
                     clamp(x + radius), clamp(int64_t(position.y) + (height > 0 ? height : 0)), clamp(z + radius)};
    aicommand_SetBool(aicommand_BoxBlocked(object, box));
}

static void aiscriptcommand_GetZPosition(CObject* object, MapScriptThread*)
{
    const CMapObjectBase* self = MAPOBJECT_Get(object);
    aicommand_SetInt(self ? self->position.z : 0);
}

static void aiscriptcommand_SetZPosition(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    const int32_t z = args.Int(0);
    args.Pop();
    if (CMapObject* self = MAPOBJECT_GetMapObject(object)) {
        FixedVector position = self->position;
        // The z value goes in unshifted, in the same units that getzposition returns.
        position.z = z;
        self->SetPositionFromVector(position);
    }
}

static void aiscriptcommand_IsStopped(CObject* object, MapScriptThread*)
{
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    const FixedVector move = self ? self->velocity : FixedVector{};
    // Only an exact zero on all three axes counts as stopped; a missing map object also reports
    // true.
    aicommand_SetBool(move.x == 0 && move.y == 0 && move.z == 0);
}

static void aiscriptcommand_GetCurrentFrame(CObject*, MapScriptThread*)
{
    // The game tick count is cut to int32 for the script.
    aicommand_SetInt(int32_t(GAME_GetTicks()));
}

// Each entry pairs the script command name with its handler.
static const AICommandHandler aicommand_motion[] = {
    {"changestate", aiscriptcommand_ChangeState},
    {"setanimation", aiscriptcommand_SetAnimation},
    {"setsecondaryanimation", aiscriptcommand_SetSecondaryAnimation},
    {"setlookdeltaanimation", aiscriptcommand_SetLookDeltaAnimation},
    {"forceupdateanimation", aiscriptcommand_ForceUpdateAnimation},
    {"delay", aiscriptcommand_Delay},
    {"chasetarget", aiscriptcommand_ChaseTarget},
    {"flyingchasetarget", aiscriptcommand_FlyingChaseTarget},
    {"followtargetz", aiscriptcommand_FollowTargetZ},
    {"dosentrymovement", aiscriptcommand_DoSentryMovement},
    {"setsentrytimeoffset", aicommand_SentrySetter<aicommand_StoreTimeOffset>},
    {"setsentryxfrequency", aicommand_SentrySetter<aicommand_StorePeriod<0>>},
    {"setsentryyfrequency", aicommand_SentrySetter<aicommand_StorePeriod<1>>},
    {"setsentryzfrequency", aicommand_SentrySetter<aicommand_StorePeriod<2>>},
    {"setsentryxamplitude", aicommand_SentrySetter<aicommand_StoreAmplitude<0>>},
    {"setsentryyamplitude", aicommand_SentrySetter<aicommand_StoreAmplitude<1>>},
    {"setsentryzamplitude", aicommand_SentrySetter<aicommand_StoreAmplitude<2>>},
    {"setsentryxcos", aicommand_SentrySetter<aicommand_StoreCosine<0>>},
    {"setsentryycos", aicommand_SentrySetter<aicommand_StoreCosine<1>>},
    {"setsentryzcos", aicommand_SentrySetter<aicommand_StoreCosine<2>>},
    {"movelinearfromorigin", aiscriptcommand_MoveLinearFromOrigin},
    {"dowavemissilemovement", aiscriptcommand_DoWaveMissileMovement},
    {"setvelocity", aiscriptcommand_SetVelocity},
    {"stopblocking", aiscriptcommand_StopBlocking},
    {"facetarget", aiscriptcommand_FaceTarget},
    {"facetarget8way", aiscriptcommand_FaceTarget8Way},
    {"turntowardstarget", aiscriptcommand_TurnTowardsTarget},
    {"pitchtowardstarget", aiscriptcommand_PitchTowardsTarget},
    {"turn", aiscriptcommand_Turn},
    {"setangle", aiscriptcommand_SetAngle},
    {"moveforward", aiscriptcommand_MoveForward},
    {"getnextpatrolpoint", aiscriptcommand_GetNextPatrolPoint},
    {"setnextpatrolpoint", aiscriptcommand_SetNextPatrolPoint},
    {"clearpatrolpoints", aiscriptcommand_ClearPatrolPoints},
    {"movetopatrolpoint", aiscriptcommand_MoveToPatrolPoint},
    {"updatevelocity", aiscriptcommand_UpdateVelocity},
    {"decayvelocity", aiscriptcommand_DecayVelocity},
    {"getvelocity", aiscriptcommand_GetVelocity},
    {"cannotmoveforward", aiscriptcommand_CannotMoveForward},
    {"getzposition", aiscriptcommand_GetZPosition},
    {"setzposition", aiscriptcommand_SetZPosition},
    {"isstopped", aiscriptcommand_IsStopped},
    {"getcurrentframe", aiscriptcommand_GetCurrentFrame},
};

const AICommandHandler* AICOMMAND_MotionHandlers(int32_t& count)
{
    // The count comes from the array size, so entries added to the table are counted without
    // further change.
    count = int32_t(sizeof(aicommand_motion) / sizeof(aicommand_motion[0]));
    return aicommand_motion;
}

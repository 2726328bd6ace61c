// AI commands that hurt others (melee, projectiles, lasers, radius, quake
// and black-hole attacks) and create objects (projectiles, gibs, items,
// spawned monsters).
#include "core/console.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/random.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/play/ai_commands.h"
#include "game/play/content_tables.h"
#include "game/play/laser_object.h"
#include "game/play/map_object.h"
#include "game/play/map_object_access.h"
#include "game/play/mesh_map_object.h"
#include "game/play/player.h"
#include "game/play/powerup_object.h"
#include "game/play/spawner_object.h"
#include "game/play/wave_missile_object.h"
#include "game/script/ai_script.h"
#include "game/script/script_front_end.h"
#include "game/script/script_vector.h"
#include "game/world/collision.h"
#include "game/world/map.h"
#include "game/world/map_object_base.h"

#include <cmath>
#include <cstdlib>
#include <vector>

// More objects than this from one command is taken for a broken script.
constexpr int32_t AICOMMAND_MAX_CREATED = 1024;

// The projectile type named by the argument; an unknown name is a
// recoverable error of the command.
static ObjectType* aicommand_ProjectileType(const char* name, const char* function)
{
    // Looks the name up among all object types. On a null result the error names the handler
    // passed as function, which is each caller's __func__, so the message names the script command
    // that failed.
    ObjectType* type = OBJECTTYPE_FindType(name);
    if (!type)
        ERROR_ThrowError("%s: Unknown projectile type, \"%s\"!", function, name);
    return type;
}

// Only an upper bound: a count of 1024 passes and 1025 raises the error. Zero or negative counts
// pass too and create nothing, because aicommand_Fire loops i from 1 to count.
static void aicommand_CheckCount(int32_t count, const char* function)
{
    if (count > AICOMMAND_MAX_CREATED)
        ERROR_ThrowError("%s: Too many projectiles, %d!", function, count);
}

// Stores a spawn point in vectorA and a heading in vectorB (x yaw, y pitch, z unused);
// fireprojectile and the other commands that read vectorA and vectorB take them from there. The
// arguments are the at-self flag, an upward offset, the centre flag and an optional projectile
// type name.
static void aiscriptcommand_SetSpawnPosition(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(4);
    const int32_t atSelf = args.Int(0), up = args.Int(1);
    const bool centre = args.Bool(2);
    char projectile[128];
    args.String(3, projectile);
    // Popped before any return, so every path leaves its four arguments consumed, even when the
    // object turns out not to be a map object.
    args.Pop();
    int32_t radius = 0, height = 0;
    // The type name is resolved before the map-object check, so an unknown name raises the error
    // even for an object that is no map object. An empty name leaves radius and height at 0.
    if (projectile[0]) {
        // The type's default instance tells its size; no object is made.
        const ObjectType* type = aicommand_ProjectileType(projectile, __func__);
        if (const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(type)) {
            radius = defaults->radius;
            height = defaults->height;
        }
    }
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    if (!self)
        return;
    const FixedVector position = self->position;
    // With atSelf zero, the point lies in front of the object by the projectile's radius. Without
    // a projectile name that radius is 0.
    FixedVector spawn = atSelf ? position : MAPOBJECT_GetPointInFront(self, radius);
    // up is added as given, with no 16.16 shift. The unsigned arithmetic wraps instead of
    // overflowing a signed int.
    spawn.y = int32_t(uint32_t(spawn.y) + uint32_t(up));
    // Centring lowers the point by half the projectile's height, truncated toward zero; a height
    // of 0x30001 lowers it by 0x18000.
    if (centre)
        spawn.y = int32_t(uint32_t(spawn.y) - uint32_t(height / 2));
    self->vectorA = spawn;
    // The yaw runs from the object's position to the spawn point, so with atSelf both points
    // coincide and the yaw is whatever aicommand_YawTo gives for no offset. The pitch is the
    // object's own angles[1].
    self->vectorB = {int32_t(aicommand_YawTo(position, spawn)), int32_t(self->angles[1]), 0};
}

// Arguments are the bone name, the centre flag and an optional projectile name. They are popped
// before the kind check, and only a mesh map object goes on. Only the projectile's height is used
// here, because the bone supplies the position.
static void aiscriptcommand_SetSpawnPositionAtBone(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(3);
    char bone[128], projectile[128];
    args.String(0, bone);
    const bool centre = args.Bool(1);
    args.String(2, projectile);
    args.Pop();
    if (!aicommand_IsKind(object, BUILTIN_MESHMAPOBJECT))
        return;
    int32_t height = 0;
    if (projectile[0])
        if (const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(aicommand_ProjectileType(projectile, __func__)))
            height = defaults->height;
    ScriptSpawnPoint point;
    // A missing bone returns before anything is written, so vectorA and vectorB keep their
    // previous spawn point.
    if (!aicommand_BoneSpawnPoint(object, bone, centre, height, point))
        return;
    // The bone's heading is shifted by a quarter turn in yaw and back by a quarter turn in pitch
    // before it is stored as the yaw and pitch pair that the fire commands read from vectorB.
    point.yaw += ANGLE_QUARTER_TURN;
    point.pitch -= ANGLE_QUARTER_TURN;
    if (CMapObject* self = MAPOBJECT_GetMapObject(object)) {
        self->vectorA = point.position;
        self->vectorB = {int32_t(point.yaw), int32_t(point.pitch), 0};
    }
}

// The game generator's 0 to 32767 / 32767 - 0.5, from -0.5 to 0.5.
static double aicommand_Random()
{
    // A draw of 0 gives -0.5, 32767 gives 0.5 and 16384 gives just above 0. Each call advances the
    // shared game generator.
    return RANDOM_Rand() / 32767.0 - 0.5;
}

// Sets up a new projectile at the point with its yaw and pitch (before the
// quarter turn of the pitch slot) and sends it off.
static void aicommand_Launch(CObject* shooter, CObject* projectile, const FixedVector& point, uint32_t yaw,
                             uint32_t pitch, int32_t flags)
{
    // The shooter runs the script; the projectile may be of any class.
    CMapObject* from = MAPOBJECT_GetMapObject(shooter);
    // Only a map object gets a position, an owner, a target, angles and a velocity. A projectile
    // of another class still gets the wave setup and MAPOBJECT_CheckNewProjectile.
    CMapObject* missile = MAPOBJECT_GetMapObject(projectile);
    if (missile) {
        missile->SetPositionFromVector(point);
        // previousPosition is set to the launch point too, so the old and new positions agree at
        // the start.
        missile->previousPosition = point;
    }
    // Flag 0x80 hands ownership to the shooter's parent instead of the shooter. A shooter that is
    // no map object then has no owner, and the projectile stays unattached.
    CObject* owner = (flags & 0x80) ? (from ? from->parent : nullptr) : shooter;
    if (missile && owner)
        missile->AttachTo(owner);
    // Asked even for a projectile of another class: a boss without a target takes the player.
    CObject* target = from ? from->GetTarget() : nullptr;
    if (missile) {
        missile->target = target;
        missile->SetAngle(0, yaw);
        // The angle slot stores the pitch less a quarter turn, while the wave heading and the
        // velocity below use the pitch as passed in.
        missile->SetAngle(1, pitch - ANGLE_QUARTER_TURN);
    }
    // A wave missile keeps its own base point and a three-slot heading. These are filled from the
    // same launch point, yaw and pitch, with the third slot zeroed.
    if (aicommand_IsKind(projectile, BUILTIN_WAVEMISSILEOBJECT)) {
        WaveMissileMotion& wave = *WAVEMISSILE_GetWaveMissileMotion(projectile);
        wave.base = point;
        wave.heading[0] = yaw;
        wave.heading[1] = pitch;
        wave.heading[2] = 0;
    }
    if (missile)
        missile->velocity = aicommand_Direction(yaw, pitch, missile->GetSpeed());
    // Flag 0x40 cashes in the HUD kill chain, multiplies the projectile's damage by the finisher
    // multiplier for the player's level, sets bit 0x20000000 in flag word 0 and zeroes both hold
    // counters. Without a player none of this happens.
    if (flags & 0x40) {
        CPlayer* player = PLAYER_GetPlayer();
        if (player) {
            // The level truncates: a finisherLevel of 239 gives level 3 and 240 gives level 4.
            const int32_t level = int32_t(player->finisherLevel / 60);
            HUD_CashInKillChain();
            MAPOBJECT_MultiplyDamage(projectile, CHAINFINISHER_GetDamageMultiplier(level));
            MAPOBJECT_SetFlagBits(projectile, 0, 0x20000000, true);
            player->chainHold = player->finisherHold = 0;
        }
    }
    // Called last, once the position, owner, target and velocity are in place.
    MAPOBJECT_CheckNewProjectile(shooter, projectile);
}

// count projectiles fanned out by spread (a fraction of a turn in 16.16)
// around the base yaw.
static void aicommand_Fire(CObject* shooter, ObjectType* type, int32_t count, int32_t spread, int32_t flags,
                           const FixedVector& point, uint32_t yaw, uint32_t pitch)
{
    // The 16.16 fraction of a turn becomes degrees, then is scaled by 11930464 per degree into
    // binary-angle units. For example, spread 0x4000 gives 0.25 × 360 = 90 degrees, so the step is
    // 1073741760.
    const double step = spread / 65536.0 * 360.0 * 11930464.0;
    for (int32_t i = 1; i <= count; ++i) {
        // The offsets centre on the base yaw. For count 3 they are -step, 0 and +step; for count 2
        // they are -0.5 step and +0.5 step, rounded to whole units.
        double yawOffset = std::round((i - (count + 1) * 0.5) * step);
        double pitchOffset = 0.0;
        // Flag 0x4 adds a random yaw jitter and flag 0x8 a random pitch jitter, each up to
        // ±11930464 units, because aicommand_Random times 2 spans -1 to 1.
        if (flags & 0x4)
            yawOffset += aicommand_Random() * 2.0 * 11930464.0;
        if (flags & 0x8)
            pitchOffset = aicommand_Random() * 2.0 * 11930464.0;
        // The jitter is drawn before creation, so a failed creation still uses its random draws.
        // It skips only that shot, and later shots still fire.
        CObject* projectile = OBJECT_CreateObject(type);
        if (!projectile)
            continue;
        // aicommand_ToAngle wraps a negative offset modulo 2^32, so adding it to the base angle
        // turns the other way.
        aicommand_Launch(shooter, projectile, point, yaw + aicommand_ToAngle(yawOffset),
                         pitch + aicommand_ToAngle(pitchOffset), flags);
    }
}

// Fires count projectiles from the stored spawn point (vectorA) along the stored yaw (vectorB.x)
// and pitch (vectorB.y). The type and the count are checked even when the object is no map object.
static void aiscriptcommand_FireProjectile(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(4);
    char name[32];
    args.Name(0, name);
    const int32_t count = args.Int(1), spread = args.Int(2), flags = args.Int(3);
    args.Pop();
    ObjectType* type = aicommand_ProjectileType(name, __func__);
    aicommand_CheckCount(count, __func__);
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    if (!self)
        return;
    aicommand_Fire(object, type, count, spread, flags, self->vectorA, uint32_t(self->vectorB.x),
                   uint32_t(self->vectorB.y));
}

// Like fireprojectile, but aims from vectorA at the current target. Flag 0x1 keeps the stored yaw
// and flag 0x2 keeps the stored pitch.
static void aiscriptcommand_FireProjectileAtTarget(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(4);
    char name[32];
    args.Name(0, name);
    const int32_t count = args.Int(1), spread = args.Int(2), flags = args.Int(3);
    args.Pop();
    ObjectType* type = aicommand_ProjectileType(name, __func__);
    aicommand_CheckCount(count, __func__);
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    // Returns with no target or a count of zero or less, after the type and count checks but
    // before any aiming work.
    if (!target || count <= 0)
        return;
    const ScriptSpawnPoint point = {self->vectorA, uint32_t(self->vectorB.x), uint32_t(self->vectorB.y)};
    const CMapObjectBase* other = MAPOBJECT_Get(target);
    // A target that is no map object is aimed at as if it stood at the origin with zero height and
    // radius.
    const FixedVector goal = other ? other->position : FixedVector{};
    int64_t dx = int64_t(goal.x) - point.position.x;
    const int64_t dz = int64_t(goal.z) - point.position.z;
    int64_t dy = 0;
    // Flag 0x10 aims straight at the target's y. Otherwise dy stays 0 while the spawn height lies
    // between half and three quarters of the target's height; outside that band it aims at the
    // nearer of those two heights.
    if (flags & 0x10) {
        dy = int64_t(goal.y) - point.position.y;
    } else {
        int64_t h = other ? other->GetHeight() : 0;
        // With flag 0x20 and a player target, the player's crouchOffset is added to its height
        // under gravity mode 2 and subtracted otherwise.
        if ((flags & 0x20) && aicommand_IsKind(target, BUILTIN_PLAYER)) {
            const CPlayer* player = PLAYER_Get(target);
            const int32_t crouch = player ? player->crouchOffset : 0;
            h = (other ? other->gravityMode : 0) == 2 ? h + crouch : h - crouch;
        }
        // Subtracting h times -0.75 adds three quarters of the height. With goal.y 0 and h
        // 0x400000, threeQuarters is 0x300000 and half is 0x200000.
        const int64_t threeQuarters = goal.y - int64_t(double(h) * -0.75);
        const int64_t half = goal.y - int64_t(double(h) * -0.5);
        if (point.position.y > threeQuarters)
            dy = threeQuarters - point.position.y;
        else if (point.position.y < half)
            dy = half - point.position.y;
    }
    uint32_t pitch = point.pitch;
    if (!(flags & 0x2)) {
        int64_t across = dx;
        // When the target lies more along x than along z, its radius is taken off |dx|, down to 0,
        // for the pitch only. With a radius of 0x100000, a dx of 0x500000 becomes 0x400000 and a
        // dx of 0x80000 becomes 0.
        if ((dz < 0 ? -dz : dz) < (dx < 0 ? -dx : dx)) {
            const int64_t radius = other ? other->radius : 0;
            across = dx > 0 ? (dx > radius ? dx - radius : 0) : (-dx > radius ? dx + radius : 0);
        }
        const double sum = double(across) * double(across) + double(dz) * double(dz);
        // distance is converted from 16.16 to whole units and dy is shifted by 16 to match, so
        // ArcTan gets both in whole units.
        const int32_t distance = MAP_FixedToInt(int64_t(std::sqrt(sum)));
        pitch = ANGLE_ArcTan(float(dy >> 16), float(distance));
    }
    // The yaw uses the raw dx and dz in whole units, without the radius adjustment.
    const uint32_t yaw = (flags & 0x1) ? point.yaw : ANGLE_ArcTan(float(dx >> 16), float(dz >> 16));
    aicommand_Fire(object, type, count, spread, flags, point.position, yaw, pitch);
}

// Lobs one projectile at the target. The arguments are the type, a yaw spread and a pitch spread,
// both fractions of a turn in 16.16 with negatives treated as 0. The type is resolved before the
// target check, so a bad name raises the error even without a target.
static void aiscriptcommand_FireCannonProjectileAtTarget(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(3);
    char name[32];
    args.Name(0, name);
    const int32_t yawSpread = args.Int(1), pitchSpread = args.Int(2);
    args.Pop();
    ObjectType* type = aicommand_ProjectileType(name, __func__);
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    if (!target)
        return;
    const CMapObjectBase* other = MAPOBJECT_Get(target);
    // A yawSpread of 0x1000 becomes 0x1000 × 360 / 65536 = 22.5 degrees.
    const double yawDegrees = (yawSpread > 0 ? yawSpread : 0) * 360.0 / 65536.0;
    const double pitchDegrees = (pitchSpread > 0 ? pitchSpread : 0) * 360.0 / 65536.0;
    const FixedVector position = self->position;
    const FixedVector goal = other ? other->position : FixedVector{};
    uint32_t pitch = aicommand_PitchOf(aicommand_Sub(goal, position));
    uint32_t yaw = aicommand_YawTo(position, goal);
    // Random numbers are drawn only for a positive spread. Each jitter spans about ±(degrees ×
    // 11930464 + 1) binary-angle units, rounded.
    if (yawDegrees > 0)
        yaw += aicommand_ToAngle(std::round((yawDegrees * 11930464.0 + 1.0) * aicommand_Random() * 2.0));
    if (pitchDegrees > 0)
        pitch += aicommand_ToAngle(std::round((pitchDegrees * 11930464.0 + 1.0) * aicommand_Random() * 2.0));
    CObject* projectile = OBJECT_CreateObject(type);
    if (!projectile)
        return;
    // The projectile may be of any class.
    CMapObject* missile = MAPOBJECT_GetMapObject(projectile);
    if (missile) {
        missile->SetAngle(0, yaw);
        missile->SetAngle(1, pitch - ANGLE_QUARTER_TURN);
    }
    const CMapObjectBase* missileBody = MAPOBJECT_Get(projectile);
    // The launch point lies in front of the shooter by the projectile's radius. It is raised by
    // the shooter's projectileHeight (lowered under gravity mode 2), then lowered by half the
    // projectile's height.
    FixedVector launch = MAPOBJECT_GetPointInFront(self, missileBody ? missileBody->radius : 0);
    int64_t raise = self->projectileHeight;
    if (self->gravityMode == 2)
        raise = -raise;
    launch.y = int32_t(launch.y + raise - (missileBody ? missileBody->GetHeight() : 0) / 2);
    if (missile) {
        missile->SetPositionFromVector(launch);
        // The projectile is attached to the shooter itself; this command has no owner flag.
        missile->AttachTo(object);
        missile->target = target;
    }
    // Ticks of the fall from the launch height to the target's top: the
    // fall speed grows by 0x3000 a tick up to 32 units a tick; at least one.
    int64_t drop = int64_t(launch.y) - goal.y - (other ? other->GetHeight() : 0);
    drop = drop < 0 ? -drop : drop;
    int64_t fallen = 0, speed = 0, ticks = 0;
    // A drop of 0x9000 takes speeds 0x3000 and then 0x6000, reaching 0x9000 after 2 ticks. Even a
    // zero drop runs the body once and gives 1 tick, so the division below never divides by 0.
    do {
        speed = speed + 0x3000 > 0x200000 ? 0x200000 : speed + 0x3000;
        fallen += speed;
        ++ticks;
    } while (fallen < drop);
    // The horizontal distance from the launch point, not from the shooter, is divided by the tick
    // count. It is then split by the jittered yaw into x and z, and the y velocity starts at 0.
    const double across = double(aicommand_Horizontal(aicommand_Sub(goal, launch))) / double(ticks);
    if (missile)
        missile->velocity = FixedVector{aicommand_ToInt(across * ANGLE_Sin(yaw)), 0, aicommand_ToInt(across * ANGLE_Cos(yaw))};
    MAPOBJECT_CheckNewProjectile(object, projectile);
}

// Pushes the victim away from the attacker, when there is a force.
static void aicommand_Push(CObject* victim, CObject* attacker, int32_t force)
{
    if (force <= 0)
        return;
    // Either may be of any class: one that is no map object stands at the origin, and only a map object is
    // pushed.
    const CMapObjectBase* from = MAPOBJECT_Get(attacker);
    // The thrust points from the attacker's position to the victim's, and ApplyThrust receives the
    // force unscaled.
    if (CMapObject* pushed = MAPOBJECT_GetMapObject(victim))
        pushed->ApplyThrust(aicommand_Sub(pushed->position, from ? from->position : FixedVector{}), force);
}

// The box of range on each side horizontally, from the object's y to its top.
static Box aicommand_RangeBox(const CObject* object, int32_t range)
{
    // range is applied raw on x and z. On y, the box runs from p.y to p.y plus the height, with
    // min and max ordered by the height's sign.
    const CMapObjectBase* body = MAPOBJECT_Get(object);
    const FixedVector p = body ? body->position : FixedVector{};
    const int32_t height = body ? body->GetHeight() : 0;
    // Sums are clamped in 64 bits instead of wrapping: a p.x of 0x7FFF0000 plus a range of 0x20000
    // clamps to INT32_MAX.
    auto at = [](int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
    return {at(int64_t(p.x) - range), at(int64_t(p.y) + (height < 0 ? height : 0)), at(int64_t(p.z) - range),
            at(int64_t(p.x) + range), at(int64_t(p.y) + (height > 0 ? height : 0)), at(int64_t(p.z) + range)};
}

// The result is true only when the box of meleeRange around the attacker overlaps the target's
// box. The target is pushed before it is damaged.
static void aiscriptcommand_MeleeAttackTarget(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(3);
    const int32_t damage = args.Int(0), knockback = args.Int(1), flags = args.Int(2);
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    // self cannot be null beyond !target, because target is null whenever self is.
    if (!target || !COLLISION_BoxesIntersect(aicommand_RangeBox(object, self->meleeRange), aicommand_GetBox(target))) {
        aicommand_SetBool(false);
        return;
    }
    aicommand_Push(target, object, knockback);
    aicommand_Damage(target, object, damage, uint32_t(flags));
    aicommand_SetBool(true);
}

static void aiscriptcommand_RamAttackTarget(CObject*, MapScriptThread*)
{
}

// The laser type of a magnetar beam; anything else ends the program.
static ObjectType* aicommand_LaserType(const char* name)
{
    // Unlike the other type lookups here, a failure is fatal. The handler name in the message is
    // written out because only magnetarattacktarget calls this helper.
    ObjectType* type = OBJECTTYPE_FindType(name);
    if (!type || !OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_LASEROBJECT))) {
        ERROR_FatalError("%s: Type \"%s\" is not a LaserObject!", "aiscriptcommand_MagnetarAttackTarget", name);
        return nullptr;
    }
    return type;
}

static void aiscriptcommand_MagnetarAttackTarget(CObject* object, MapScriptThread*)
{
    // Traces a ray from vectorA toward the target's centre, pushes and damages every object the
    // trace reports, then places a laser along the ray and puts a decal where it struck a face.
    ScriptArguments args = aicommand_Args(5);
    char laserName[32];
    args.Name(0, laserName);
    const int32_t damage = args.Int(2), knockback = args.Int(3), flags = args.Int(4);
    args.Pop();
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    if (!target)
        return;
    const FixedVector start = self->vectorA;
    const FixedVector aim = aicommand_Centre(target);
    // The unsigned subtraction wraps instead of overflowing. COLLISION_NormalizeVector then
    // rescales the array in place into the unit vector that the impact point below multiplies by.
    int32_t direction[3] = {int32_t(uint32_t(aim.x) - uint32_t(start.x)), int32_t(uint32_t(aim.y) - uint32_t(start.y)),
                            int32_t(uint32_t(aim.z) - uint32_t(start.z))};
    COLLISION_NormalizeVector(direction);
    const FixedVector unit = {direction[0], direction[1], direction[2]};
    CollisionSegment ray;
    COLLISION_SetupRay(ray, start, unit, 0x20000000);
    TraceResult trace = {};
    COLLISION_TraceSegment(trace, ray, 0x88);
    // A copy: damage may start other traces.
    const std::vector<CMapObjectBase*> hits = COLLISION_GetHitObjects();
    bool flesh = false;
    for (CObject* hit : hits) {
        aicommand_Push(hit, object, knockback);
        aicommand_Damage(hit, object, damage, uint32_t(flags));
        const CMapObject* hitObject = MAPOBJECT_GetMapObject(hit);
        // If any hit object has flags2 bit 0x400, the decal switches to the shooter's
        // hitDecalType.
        if (hitObject && (hitObject->flags2 & 0x400))
            flesh = true;
    }
    // The laser type is checked only after the hits, so the damage is already dealt when an
    // invalid type ends the program.
    ObjectType* laserType = aicommand_LaserType(laserName);
    if (!laserType)
        return;
    CObject* laser = OBJECT_CreateObject(laserType);
    if (!laser)
        return;
    // The laser's yaw comes from the unit vector's x and z, and its pitch from aicommand_PitchOf.
    LASER_PlaceLaser(laser, start, ANGLE_ArcTan(float(unit.x), float(unit.z)), aicommand_PitchOf(unit));
    // trace.distance is 16.16, so 0x20000 becomes a length of 2.0. A miss draws a laser 8192 units
    // long.
    LASER_SetLaserLength(laser, trace.hit ? float(trace.distance * (1.0 / 65536.0)) : 8192.0f);
    // No decal is placed on a miss or when the trace struck something other than a face (face <
    // 0).
    if (!trace.hit || trace.face < 0)
        return;
    // Falls back to decalType when no flesh was hit or the shooter has no hitDecalType.
    ObjectType* decal = flesh ? self->hitDecalType : nullptr;
    if (!decal)
        decal = self->decalType;
    if (!decal)
        return;
    // Start plus unit times distance: both factors are 16.16, so the product is shifted right by
    // 16 to return to 16.16.
    const FixedVector point = {int32_t(start.x + ((int64_t(unit.x) * trace.distance) >> 16)),
                               int32_t(start.y + ((int64_t(unit.y) * trace.distance) >> 16)),
                               int32_t(start.z + ((int64_t(unit.z) * trace.distance) >> 16))};
    aicommand_SpawnDecal(trace.face, decal, point);
}

// The result is true when the struck object's health is 0 or below after the hit, and false when
// nothing was struck. A struck object that is not a CMapObject reads as health 0, so it counts as
// killed.
static void aiscriptcommand_DamageStruckObject(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(3);
    const int32_t damage = args.Int(0), knockback = args.Int(1), flags = args.Int(2);
    args.Pop();
    const CMapObjectBase* self = MAPOBJECT_Get(object);
    CObject* struck = self ? self->struckObject : nullptr;
    if (!struck) {
        aicommand_SetBool(false);
        return;
    }
    aicommand_Push(struck, object, knockback);
    aicommand_Damage(struck, object, damage, uint32_t(flags));
    // After the damage: its events may have run other commands.
    const CMapObject* victim = MAPOBJECT_GetMapObject(struck);
    aicommand_SetBool((victim ? victim->health : 0) <= 0);
}

// Pushes and damages the activator that sent the event. This command sets no result.
static void aiscriptcommand_DamageEventSender(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(3);
    const int32_t damage = args.Int(0), knockback = args.Int(1), flags = args.Int(2);
    args.Pop();
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* attacker = self ? self->activator : nullptr;
    if (!attacker)
        return;
    aicommand_Push(attacker, object, knockback);
    aicommand_Damage(attacker, object, damage, uint32_t(flags));
}

static void aiscriptcommand_SummonMonster(CObject*, MapScriptThread*)
{
    aicommand_Args(1).Pop();
}

// True only for a spawner whose index has reached its number of spawn types. Any other object
// gives false.
static void aiscriptcommand_SpawnerListEmpty(CObject* object, MapScriptThread*)
{
    aicommand_SetBool(aicommand_IsKind(object, BUILTIN_SPAWNEROBJECT) &&
                      SPAWNER_GetSpawnIndex(object) == uint32_t(SPAWNER_GetNumSpawnTypes(object)));
}

static void aiscriptcommand_SpawnerListReset(CObject* object, MapScriptThread*)
{
    // Rewinds the list, so spawnertryspawn starts again from the first type.
    if (aicommand_IsKind(object, BUILTIN_SPAWNEROBJECT))
        SPAWNER_SetSpawnIndex(object, 0);
}

// The result is set false first, so every early return reports failure. The command spawns the
// type at the current index at vectorA and advances the index only on success.
static void aiscriptcommand_SpawnerTrySpawn(CObject* object, MapScriptThread*)
{
    aicommand_SetBool(false);
    if (!aicommand_IsKind(object, BUILTIN_SPAWNEROBJECT))
        return;
    const uint32_t index = SPAWNER_GetSpawnIndex(object);
    // An index equal to the count means the list is used up, so nothing is created.
    if (index >= uint32_t(SPAWNER_GetNumSpawnTypes(object)))
        return;
    ObjectType* type = SPAWNER_GetSpawnType(object, int32_t(index));
    CObject* spawned = type ? OBJECT_CreateObject(type) : nullptr;
    if (!spawned)
        return;
    // The spawned object may be of any class.
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CMapObject* child = MAPOBJECT_GetMapObject(spawned);
    const CMapObjectBase* childBody = MAPOBJECT_Get(spawned);
    const FixedVector p = self ? self->vectorA : FixedVector{};
    const int32_t radius = childBody ? childBody->radius : 0;
    const int32_t height = childBody ? childBody->GetHeight() : 0;
    auto at = [](int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
    // A box of the child's radius and height around vectorA, clamped the same way as
    // aicommand_RangeBox.
    const Box box = {at(int64_t(p.x) - radius), at(int64_t(p.y) + (height < 0 ? height : 0)), at(int64_t(p.z) - radius),
                     at(int64_t(p.x) + radius), at(int64_t(p.y) + (height > 0 ? height : 0)), at(int64_t(p.z) + radius)};
    // A blocked spot removes the new object at once and leaves the index unchanged, so the same
    // type is tried on the next call.
    if (aicommand_BoxBlocked(spawned, box)) {
        OBJECT_RemoveObject(spawned);
        aicommand_SetBool(false);
        return;
    }
    if (child) {
        child->SetPositionFromVector(p);
        child->previousPosition = p;
        child->SetAngle(0, self ? self->angles[0] : 0);
        child->SetAngle(1, self ? self->angles[1] : 0);
    }
    SPAWNER_CopySpawnerByte(spawned, object);
    // Spawner thingFlags bit 0x8 sets bit 0x10 in flag word 1 of the child.
    if (self && (self->thingFlags & 0x8))
        MAPOBJECT_SetFlagBits(spawned, 1, 0x10, true);
    SPAWNER_SetSpawnIndex(object, index + 1);
    // Recorded in children so that spawnermonstersstillalive finds it later.
    if (self)
        self->children.push_back(spawned);
    aicommand_SetBool(true);
}

// The children of an object as they are now: commands that act on each may
// change the list.
static std::vector<CObject*> aicommand_Children(const CObject* object)
{
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    return self ? self->children : std::vector<CObject*>{};
}

// True when any child that is a map object still has health above 0. Children of other kinds, and
// objects that are not spawners, add nothing.
static void aiscriptcommand_SpawnerMonstersStillAlive(CObject* object, MapScriptThread*)
{
    bool alive = false;
    if (aicommand_IsKind(object, BUILTIN_SPAWNEROBJECT))
        for (CObject* child : aicommand_Children(object))
            if (const CMapObject* spawned = aicommand_IsKind(child, BUILTIN_MAPOBJECT) ? MAPOBJECT_GetMapObject(child)
                                                                                        : nullptr;
                spawned && spawned->health > 0)
                alive = true;
    aicommand_SetBool(alive);
}

static void aiscriptcommand_SetWarmupTicks(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    const int32_t ticks = args.Int(0);
    args.Pop();
    // The tick count goes into countdownB as given, with no 16.16 shift.
    if (CMapObject* self = MAPOBJECT_GetMapObject(object))
        self->countdownB = ticks;
}

// Offers each giveItems entry, with its value, to the target through that item type's GiveItem
// callback; given becomes true if any callback accepts. An unknown item name raises the error even
// when there is no target.
static void aiscriptcommand_GiveItem(CObject* object, MapScriptThread*)
{
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    CObject* target = self ? self->GetTarget() : nullptr;
    const std::vector<NamedValue> items = object->type->giveItems;
    bool given = false;
    for (const NamedValue& item : items) {
        ObjectType* type = OBJECTTYPE_FindType(item.name);
        if (!type)
            ERROR_ThrowError("%s: Unknown give item type, \"%s\"!", __func__, item.name);
        if (target && type->GiveItem && type->GiveItem(object, type, item.value, target))
            given = true;
    }
    if (given && self) {
        const char* message = self->pickupMessage;
        // The message prints only when the receiver is the player and the message is not empty.
        if (aicommand_IsKind(target, BUILTIN_PLAYER) && message && message[0])
            CONSOLE_Printf(1, "%s", message);
        // Played on the pick-ups' channel, not from the pick-up: a pick-up
        // taken is removed at once, and its removal stops the sounds it
        // plays, which would cut its own sound before a sample was heard.
        const char* sound = self->pickupSound;
        if (sound && sound[0])
            SOUND_PlaySoundEffect(sound, nullptr, 1.0f, 8, 4, 3, 0);
        // Map-object flag bit 0x400000 adds the pick-up to the intermission's treasure count and
        // marks it found.
        if (aicommand_GetFlags(object) & 0x400000) {
            INTERMISSION_AddTreasure();
            self->treasureFound = true;
        }
        // A pick-up with a thing name also triggers its action once something is given.
        if (self->thingName[0])
            MAPOBJECT_ActivateAction(self);
        // "Hit the jackpot": the jackpot's own pick-up, no other.
        if (TEXT_EqualNoCase(object->type->name, "JackpotPlaced"))
            ACHIEVEMENTS_UnlockAchievement(61);
    }
    aicommand_SetBool(given);
}

// The type of an item to spawn: a map object type, else a recoverable error.
static ObjectType* aicommand_ItemType(const char* name, const char* function)
{
    ObjectType* type = OBJECTTYPE_FindType(name);
    if (!type || !OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT)))
        ERROR_ThrowError("%s: Give item \"%s\" is not a map object!", function, name);
    return type;
}

// Rolls 0 to 255 and walks giveItems, adding each value as a weight; the first entry whose running
// sum exceeds the roll is spawned. With values 64 and 128, a roll of 10 picks the first, 100 the
// second, and 200 picks nothing because 192 <= 200.
static void aiscriptcommand_SpawnRandomGiveItem(CObject* object, MapScriptThread*)
{
    const int32_t roll = RANDOM_Rand() & 0xFF;
    const std::vector<NamedValue> items = object->type->giveItems;
    int64_t sum = 0;
    for (const NamedValue& item : items) {
        sum += item.value;
        if (sum <= roll)
            continue;
        // Only the chosen entry's type is checked, and at most one item is created.
        CObject* spawned = OBJECT_CreateObject(aicommand_ItemType(item.name, __func__));
        if (!spawned)
            return;
        CMapObject* self = MAPOBJECT_GetMapObject(object);
        if (CMapObject* dropped = MAPOBJECT_GetMapObject(spawned); dropped && self) {
            dropped->SetAngle(0, self->angles[0]);
            dropped->SetAngle(1, self->angles[1]);
            dropped->SetPositionFromVector(self->vectorA);
            dropped->previousPosition = self->position;
            // The bounding box is recomputed after the move, so it follows the new position.
            dropped->CalcBoundingBox();
        }
        if (self)
            self->children.push_back(spawned);
        return;
    }
}

// Drops the named item at vectorA. Unlike spawnrandomgiveitem, the item is attached to the dropper
// and given its target, and it is not added to children.
static void aiscriptcommand_SpawnItem(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    char name[32];
    args.Name(0, name);
    args.Pop();
    CObject* spawned = OBJECT_CreateObject(aicommand_ItemType(name, __func__));
    if (!spawned)
        return;
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    // Without a map-object dropper, the created item is left where creation put it.
    if (!self)
        return;
    CMapObject* dropped = MAPOBJECT_GetMapObject(spawned);
    if (dropped) {
        dropped->SetAngle(0, self->angles[0]);
        dropped->SetAngle(1, self->angles[1]);
        dropped->SetPositionFromVector(self->vectorA);
        dropped->previousPosition = self->vectorA;
        dropped->AttachTo(object);
        dropped->CalcBoundingBox();
    }
    // Asked even for an item of another class: a boss without a target takes the player.
    CObject* target = self->GetTarget();
    if (dropped)
        dropped->target = target;
}

// The damageable map objects about the point, the attacker left out.
static std::vector<CObject*> aicommand_Around(CObject* attacker, const FixedVector& centre, int32_t radius,
                                              bool lineOfSight)
{
    // Line-of-sight mode 1 is used by the radius and quake attacks and mode 0 by the black hole.
    // Only objects whose type has a Damage callback are kept, and the attacker itself is skipped.
    std::vector<CMapObjectBase*> found;
    COLLISION_ForEachObjectInRadius(centre, radius, found, lineOfSight ? 1 : 0);
    std::vector<CObject*> victims;
    for (CObject* object : found)
        if (object != attacker && object->type && object->type->Damage)
            victims.push_back(object);
    return victims;
}

// The arguments are damage, thrust, radius (in whole units, shifted to 16.16), height mode and
// flags. The player's damage multiplier scales only the thrust here; the damage passes unscaled.
static void aiscriptcommand_RadiusAttack(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(5);
    const int32_t damage = args.Int(0), radius = args.Int(2), heightMode = args.Int(3), flags = args.Int(4);
    int32_t thrust = args.Int(1);
    args.Pop();
    const FixedVector centre = aicommand_RaisedPoint(object, heightMode);
    // Ownership is followed up through the parents, so an attack whose topmost parent is the
    // player counts as the player's.
    CObject* owner = aicommand_TopParent(object);
    CPlayer* player = PLAYER_GetPlayer();
    const bool byPlayer = player && owner == player;
    float multiplier = 1.0f;
    if (byPlayer) {
        multiplier = POWERUP_GetDamageMultiplier(player);
        thrust = aicommand_ToInt(double(thrust) * multiplier);
    }
    // Each victim is damaged before it is pushed.
    for (CObject* victim : aicommand_Around(object, centre, aicommand_Shift(radius), true)) {
        aicommand_Damage(victim, object, damage, uint32_t(flags));
        aicommand_Push(victim, object, thrust);
    }
    // Achievement 41 requires the player to be alive after the blast, rising faster than 0x80000
    // (8.0 in 16.16), with a multiplier of exactly 4 and a finisherLevel of at least 240.
    if (byPlayer && player->health > 0 && player->velocity.y > 0x80000 &&
        multiplier == 4.0f && player->finisherLevel >= 240)
        ACHIEVEMENTS_UnlockAchievement(41);
}

// Only victims standing on a face or on an object are hurt and pushed. The result is true when the
// player was among them.
static void aiscriptcommand_QuakeAttack(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(4);
    const int32_t damage = args.Int(0), thrust = args.Int(1), radius = args.Int(2), flags = args.Int(3);
    args.Pop();
    CObject* player = PLAYER_GetPlayerObject();
    bool hitPlayer = false;
    const CMapObjectBase* self = MAPOBJECT_Get(object);
    const FixedVector centre = self ? self->position : FixedVector{};
    for (CObject* victim : aicommand_Around(object, centre, aicommand_Shift(radius), true)) {
        // Found by the collision, so a map object, though maybe not a CMapObject.
        CMapObject* body = MAPOBJECT_GetMapObject(victim);
        const CMapObjectBase* base = MAPOBJECT_Get(victim);
        if ((base ? base->standingFace : -1) < 0 && !(body ? body->standingObject : nullptr))
            continue; // in the air
        if (damage != 0) {
            const bool alive = (body ? body->health : 0) > 0;
            aicommand_Damage(victim, object, damage, uint32_t(flags));
            // Achievement 66 needs a victim that was alive before the damage, is dead after it and
            // has no target. It is excluded when the attacker's type is Crusher or the victim's is
            // Crawler_Kamikaze.
            if (alive && (body ? body->health : 0) <= 0 && !(body ? body->GetTarget() : nullptr) &&
                !TEXT_EqualNoCase(object->type->name, "Crusher") &&
                !TEXT_EqualNoCase(victim->type->name, "Crawler_Kamikaze"))
                ACHIEVEMENTS_UnlockAchievement(66);
        }
        aicommand_Push(victim, object, thrust);
        if (victim == player)
            hitPlayer = true;
    }
    aicommand_SetBool(hitPlayer);
}

static void aiscriptcommand_GetSpreadAngle(CObject* object, MapScriptThread*)
{
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    // The float spreadAngle is scaled and then truncated or saturated by aicommand_ToInt; 45.0
    // gives 8192.
    aicommand_SetInt(aicommand_ToInt((self ? self->spreadAngle : 0.0f) * 182.04444885253906f));
}

// The arguments are radius (whole units), pull (compared raw with a 16.16 distance and used as a
// speed) and horizon (whole units). Victims found without any line-of-sight test are either pulled
// in or swallowed.
static void aiscriptcommand_BlackHoleAttack(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(3);
    const int32_t radius = args.Int(0), pull = args.Int(1), horizon = args.Int(2);
    args.Pop();
    const CMapObjectBase* self = MAPOBJECT_Get(object);
    const FixedVector hole = self ? self->position : FixedVector{};
    CObject* player = PLAYER_GetPlayerObject();
    for (CObject* victim : aicommand_Around(object, hole, aicommand_Shift(radius), false)) {
        // Found by the collision, so a map object, though maybe not a CMapObject.
        CMapObject* body = MAPOBJECT_GetMapObject(victim);
        const CMapObjectBase* base = MAPOBJECT_Get(victim);
        const FixedVector toHole = aicommand_Sub(hole, base ? base->position : FixedVector{});
        const int32_t v[3] = {toHole.x, toHole.y, toHole.z};
        const int64_t distance = MATH_GetVectorLength3D(v);
        // Both tests must hold for a pull, and failing either one swallows the victim. With a
        // horizon of 16, shifted to 0x100000, an object 0x80000 away is swallowed.
        if (distance > pull && distance >= int64_t(uint32_t(aicommand_Shift(horizon)))) {
            const uint32_t yaw = ANGLE_ArcTan(float(toHole.x), float(toHole.z));
            const uint32_t pitch = aicommand_PitchOf(toHole);
            // Adds pull to the impulse along the direction to the hole, using the same axis layout
            // as aicommand_Direction. pull is rounded through float first.
            const double c = ANGLE_Cos(pitch);
            FixedVector velocity = body ? body->impulse : FixedVector{};
            velocity.x = aicommand_ToInt(velocity.x + double(float(pull)) * c * ANGLE_Sin(yaw));
            velocity.y = aicommand_ToInt(velocity.y + double(float(pull)) * ANGLE_Sin(pitch));
            velocity.z = aicommand_ToInt(velocity.z + double(float(pull)) * c * ANGLE_Cos(yaw));
            if (body)
                body->impulse = velocity;
            continue;
        }
        // The player takes damage -1 with flags 2, while any other victim gets the "vanished"
        // event instead. Either way, its velocity becomes the whole offset to the hole and its
        // impulse is cleared.
        if (victim == player)
            aicommand_Damage(victim, object, -1, 2);
        else
            AISCRIPT_SendEvent(victim, object, "vanished");
        if (body) {
            body->velocity = toHole;
            body->impulse = FixedVector{0, 0, 0};
        }
    }
}

// Places the laser at the height-mode-3 point with the object's own angles and records it in
// children. An unknown or non-laser type is a recoverable error here, unlike magnetar's fatal one.
static void aiscriptcommand_FireLaser(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(1);
    char name[32];
    args.Name(0, name);
    args.Pop();
    ObjectType* type = OBJECTTYPE_FindType(name);
    if (!type || !OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_LASEROBJECT)))
        ERROR_ThrowError("%s: Unknown laser type, \"%s\"!", __func__, name);
    CObject* laser = OBJECT_CreateObject(type);
    if (!laser)
        return;
    CMapObject* self = MAPOBJECT_GetMapObject(object);
    LASER_PlaceLaser(laser, aicommand_RaisedPoint(object, 3), self ? self->angles[0] : 0, self ? self->angles[1] : 0);
    if (self)
        self->children.push_back(laser);
}

// The arguments are a type name, a velocity x, y and z taken raw, and a copy-scale flag. An
// unknown type only prints a message, and only in developer mode, before returning.
static void aiscriptcommand_TossGib(CObject* object, MapScriptThread*)
{
    ScriptArguments args = aicommand_Args(5);
    char name[32];
    args.Name(0, name);
    const FixedVector move = {args.Int(1), args.Int(2), args.Int(3)};
    const bool copyScale = args.Bool(4);
    args.Pop();
    ObjectType* type = OBJECTTYPE_FindType(name);
    if (!type) {
        if (gm_developer.GetValue())
            CONSOLE_Printf(2, "%s: Unknown type, \"%s\"!", __func__, name);
        return;
    }
    CObject* gib = OBJECT_CreateObject(type);
    if (!gib)
        return;
    const CMapObject* self = MAPOBJECT_GetMapObject(object);
    CMapObject* piece = MAPOBJECT_GetMapObject(gib);
    if (piece) {
        piece->SetPositionFromVector(self ? self->vectorA : FixedVector{});
        piece->AttachTo(object);
    }
    // Drawn for a gib of any class: the random sequence stays the same.
    const uint32_t yaw = aicommand_ToAngle(RANDOM_Rand() / 32767.0 * 4294967296.0);
    if (piece) {
        piece->SetAngle(0, yaw);
        piece->SetAngle(1, 0);
        piece->velocity = move;
    }
    // The scale is copied only when both the gib and the thrower are mesh map objects.
    if (copyScale && aicommand_IsKind(gib, BUILTIN_MESHMAPOBJECT) && aicommand_IsKind(object, BUILTIN_MESHMAPOBJECT))
        MESHMAPOBJECT_CopyMeshScale(gib, object);
}

// True when the object's own flags have bit 0x1000000. Otherwise it is true when nothing was
// struck or the struck object's flags have bit 0x800000.
static void aiscriptcommand_RipStruckObject(CObject* object, MapScriptThread*)
{
    if (aicommand_GetFlags(object) & 0x1000000) {
        aicommand_SetBool(true);
        return;
    }
    const CMapObjectBase* self = MAPOBJECT_Get(object);
    CObject* struck = self ? self->struckObject : nullptr;
    aicommand_SetBool(!struck || (aicommand_GetFlags(struck) & 0x800000));
}

// Each script command name, in lower case, maps to one handler above.
static const AICommandHandler aicommand_attack[] = {
    {"setspawnposition", aiscriptcommand_SetSpawnPosition},
    {"setspawnpositionatbone", aiscriptcommand_SetSpawnPositionAtBone},
    {"fireprojectile", aiscriptcommand_FireProjectile},
    {"fireprojectileattarget", aiscriptcommand_FireProjectileAtTarget},
    {"firecannonprojectileattarget", aiscriptcommand_FireCannonProjectileAtTarget},
    {"meleeattacktarget", aiscriptcommand_MeleeAttackTarget},
    {"ramattacktarget", aiscriptcommand_RamAttackTarget},
    {"magnetarattacktarget", aiscriptcommand_MagnetarAttackTarget},
    {"damagestruckobject", aiscriptcommand_DamageStruckObject},
    {"damageeventsender", aiscriptcommand_DamageEventSender},
    {"summonmonster", aiscriptcommand_SummonMonster},
    {"spawnerlistempty", aiscriptcommand_SpawnerListEmpty},
    {"spawnerlistreset", aiscriptcommand_SpawnerListReset},
    {"spawnertryspawn", aiscriptcommand_SpawnerTrySpawn},
    {"spawnermonstersstillalive", aiscriptcommand_SpawnerMonstersStillAlive},
    {"setwarmupticks", aiscriptcommand_SetWarmupTicks},
    {"giveitem", aiscriptcommand_GiveItem},
    {"spawnrandomgiveitem", aiscriptcommand_SpawnRandomGiveItem},
    {"spawnitem", aiscriptcommand_SpawnItem},
    {"radiusattack", aiscriptcommand_RadiusAttack},
    {"quakeattack", aiscriptcommand_QuakeAttack},
    {"getspreadangle", aiscriptcommand_GetSpreadAngle},
    {"blackholeattack", aiscriptcommand_BlackHoleAttack},
    {"firelaser", aiscriptcommand_FireLaser},
    {"tossgib", aiscriptcommand_TossGib},
    {"ripstruckobject", aiscriptcommand_RipStruckObject},
};

const AICommandHandler* AICOMMAND_AttackHandlers(int32_t& count)
{
    // The count is computed from the array, so adding a row needs no other change here.
    count = int32_t(sizeof(aicommand_attack) / sizeof(aicommand_attack[0]));
    return aicommand_attack;
}

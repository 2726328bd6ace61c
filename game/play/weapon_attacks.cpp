// The weapon attacks: hitscan shots (one instant ray per shot), slashes (a
// fan of short rays in three rows) and projectiles. What a ray hits is
// damaged through its type's Damage callback and pushed back; where it
// ends an impact object reacts (weapon_impacts.cpp), decals go on the faces
// hit (and behind a target that bleeds) and a laser can draw the shot's
// trail. The attacks also keep the bookkeeping of a few achievements.
//
// Positions are 16.16 fixed point, angles 32-bit binary angles; a binary
// angle is 1/11930464 of a degree.
#include "game/play/weapon_object.h"

#include "core/angle.h"
#include "core/error.h"
#include "core/game.h"
#include "core/random.h"
#include "core/text.h"
#include "game/play/content_tables.h"
#include "game/play/laser_object.h"
#include "game/play/map_object.h"
#include "game/play/player.h"
#include "game/play/powerup_object.h"
#include "gfx/matrix.h"
#include "game/script/script_front_end.h"
#include "game/world/collision.h"
#include "game/world/map.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

// Radians per binary angle: radians per degree divided by binary angles per degree.
static const double weaponattack_RADIANS = 0.017453292 / 11930464.0;
// Binary angles a degree.
static const double weaponattack_DEGREE = 11930464.0;
// The pitch offsets of the slash's three rows: level, 15 degrees up, 15
// degrees down.
static const uint32_t weaponattack_SLASH_ROWS[3] = {0, 0x0AAAAAAAu, 0xF5555556u};
// More shots than this from one attack are taken for broken content.
static const int32_t weaponattack_MAX_SHOTS = 1024;
// A projectile of a chain finisher.
static const uint32_t weaponattack_FINISHER_PROJECTILE = 0x20000000u;

// Achievement numbers handed to ACHIEVEMENTS_UnlockAchievement.
enum : int32_t {
    WEAPONATTACK_ACH_TWO_ARCTURANS = 38,
    WEAPONATTACK_ACH_CRUSHER = 39,
    WEAPONATTACK_ACH_POSTER = 56,
    WEAPONATTACK_ACH_KAMIKAZE = 60,
    WEAPONATTACK_ACH_SENTRIES = 62,
    WEAPONATTACK_ACH_UNAWARE = 65,
    WEAPONATTACK_ACH_DIVURE = 67,
};

static void weaponattack_Unlock(int32_t achievement)
{
    ACHIEVEMENTS_UnlockAchievement(achievement);
}

// Compares the type's name without regard to case. A null object or an object with no type never
// matches.
static bool weaponattack_TypeIs(const CObject* object, const char* name)
{
    return object && object->type && TEXT_EqualNoCase(object->type->name, name);
}

// Converts toward zero and clamps to the int32 range; NaN gives 0. This keeps scaled damage and
// fixed-point products from overflowing the conversion.
static int32_t weaponattack_Truncate(double value)
{
    if (std::isnan(value))
        return 0;
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

// The fan offset of shot k of count, spread apart: centred on the aim.
static uint32_t weaponattack_FanOffset(int32_t k, int32_t count, double spread)
{
    // The offsets are centred on the aim. With count 3 and spread 100, shot 1 gets -100 (wrapping
    // to 2^32-100, a turn to the other side), shot 2 gets 0 and shot 3 gets 100. A single shot
    // always gets 0.
    const double offset = (double(k) - double(count + 1) / 2.0) * spread;
    return uint32_t(int64_t(std::fmod(std::trunc(offset), 4294967296.0)));
}

// The angle is read as signed, so angles past half a turn become negative radians.
static double weaponattack_Radians(int32_t angle)
{
    return double(angle) * weaponattack_RADIANS;
}

// The spread rotation is applied to the unit "ahead" vector (0,0,1) first, and the view rotation
// after it. The result is scaled to 16.16, so its length is about 65536. With no spread and yaw
// and pitch 0, the result is (0,0,65536).
FixedVector WEAPONOBJECT_ShotDirection(uint32_t yaw, uint32_t pitch, float h, float v)
{
    GfxMatrix spread, view;
    GFX_MatrixRotationYawPitchRoll(&spread, h, -v, 0.0f);
    GFX_MatrixRotationYawPitchRoll(&view, float(weaponattack_Radians(int32_t(yaw))),
                                   float(-weaponattack_Radians(int32_t(pitch))), 0.0f);
    const GfxVector3 ahead{0.0f, 0.0f, 1.0f};
    GfxVector3 spreadAhead, direction;
    GFX_Vec3TransformCoord(&spreadAhead, &ahead, &spread);
    GFX_Vec3TransformCoord(&direction, &spreadAhead, &view);
    return {int32_t(direction.x * 65536.0f), int32_t(direction.y * 65536.0f), int32_t(direction.z * 65536.0f)};
}

// Starts in the middle and wraps. For 5 rays, k = 0..4 gives 3,4,5,1,2. Fed to FanOffset with
// count 5, index 3 is the centre ray. No rays gives 0.
uint32_t WEAPONOBJECT_SlashRayIndex(uint32_t rays, uint32_t k)
{
    return rays ? (rays / 2 + k) % rays + 1 : 0;
}

// The 64-bit product keeps direction times distance from overflowing before the conversion. The
// sums wrap through uint32.
FixedVector WEAPONOBJECT_ShotPoint(const FixedVector& start, const FixedVector& direction, int32_t distance)
{
    return {int32_t(uint32_t(start.x) + uint32_t(MAP_FixedToInt(int64_t(direction.x) * distance))),
            int32_t(uint32_t(start.y) + uint32_t(MAP_FixedToInt(int64_t(direction.y) * distance))),
            int32_t(uint32_t(start.z) + uint32_t(MAP_FixedToInt(int64_t(direction.z) * distance)))};
}

// What the attacks change of damage and push, and how many shots they fire.
struct AttackScale {
    // Never negative; clamped to 0 or more in weaponattack_Scale.
    int32_t damage;
    int32_t knockback;
    // At least the loop count of the multi-shot attacks. It is 1 for an owner that is no player.
    int32_t shots;
    double spread; // binary angle between two shots
};

// Owners that are no player get the plain damage, the weapon's knockback and one shot. For a
// player, knockback is multiplied by the damage powerup. A finisher also multiplies both damage
// and knockback by the chain finisher's multiplier, whose level is finisherLevel/60. Each call
// with the finisher flag cashes in the kill chain.
static AttackScale weaponattack_Scale(const CWeaponObject& weapon, int32_t damage, int32_t flags, bool multiShot)
{
    AttackScale scale = {std::max(damage, 0), weapon.knockback, 1, 0.0};
    CPlayer* player = dynamic_cast<CPlayer*>(weapon.owner);
    if (!player)
        return scale;
    if (multiShot) {
        scale.shots = std::min(POWERUP_GetSpreadAmount(player), weaponattack_MAX_SHOTS);
        scale.spread = double(POWERUP_GetSpreadAngle(player));
    }
    const double power = POWERUP_GetDamageMultiplier(player);
    if (flags & WEAPONATTACK_FINISHER) {
        HUD_CashInKillChain();
        const double finisher = CHAINFINISHER_GetDamageMultiplier(int32_t(player->finisherLevel / 60));
        scale.damage = weaponattack_Truncate(double(scale.damage) * finisher);
        scale.knockback = weaponattack_Truncate(double(weapon.knockback) * power * finisher);
    } else {
        scale.knockback = weaponattack_Truncate(double(weapon.knockback) * power);
    }
    return scale;
}

// A horizontal push away from the owner.
static void weaponattack_KnockBack(CMapObject& target, const CMapObject& owner, int32_t knockback)
{
    // No push for zero or negative knockback. The push direction has no y part, and the
    // subtraction wraps through uint32 so it cannot overflow.
    if (knockback <= 0)
        return;
    const FixedVector away = {int32_t(uint32_t(target.position.x) - uint32_t(owner.position.x)), 0,
                              int32_t(uint32_t(target.position.z) - uint32_t(owner.position.z))};
    target.ApplyThrust(away, knockback);
}

// False when the type has no Damage callback. Otherwise the callback's answer counts as "damaged"
// for bleeding and impacts.
static bool weaponattack_Damage(CMapObject& target, CObject* owner, int32_t damage)
{
    return target.type && target.type->Damage && target.type->Damage(&target, owner, damage, 0);
}

static bool weaponattack_Bleeds(const CMapObject& object)
{
    return (object.flags2 & MAPOBJECT2_BLOODSPLATTER) != 0;
}

// ---------------------------------------------------------------------------
// Achievements of the hitscan attack.

static void WEAPONOBJECT_PrepareCrusherAchievements(CPlayer* player, const CMapObject& object)
{
    // crusherState and divureState act as gates: 0 is undecided, 1 means the first thing hit was
    // that type at full health, and 2 blocks the achievement. Hitting any other type sets 2. The
    // state is decided only while it is still 0.
    if (!player)
        return;
    if (!weaponattack_TypeIs(&object, "Crusher"))
        player->crusherState = 2;
    if (!weaponattack_TypeIs(&object, "Divure2"))
        player->divureState = 2;
    const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(object.type);
    const bool fullHealth = defaults && object.health == defaults->health;
    if (player->crusherState == 0)
        player->crusherState = fullHealth ? 1 : 2;
    if (player->divureState == 0)
        player->divureState = fullHealth ? 1 : 2;
}

static void WEAPONOBJECT_CheckSentryAchievement(CPlayer* player, const CMapObject& object)
{
    // Runs only for a target that is now dead (health below 1). A sentry kill at kill chain 1
    // starts the streak, and one at chain 3 with the streak still set unlocks. Any other kill
    // clears the streak.
    if (!player || object.health >= 1)
        return;
    if (object.type && strncasecmp(object.type->name, "Sentry", 6) == 0) {
        if (player->killChain == 1)
            player->pistolStreak = 1;
        if (player->killChain == 3 && player->pistolStreak)
            weaponattack_Unlock(WEAPONATTACK_ACH_SENTRIES);
    } else {
        player->pistolStreak = 0;
    }
}

static void WEAPONOBJECT_CheckCrusherAchievements(CPlayer* player, const CMapObject& object)
{
    // Unlocks only when the dead target's gate is still 1, that is, when it was at full health
    // when first hit and nothing else was hit in between.
    if (!player || object.health >= 1)
        return;
    if (weaponattack_TypeIs(&object, "Crusher") && player->crusherState == 1)
        weaponattack_Unlock(WEAPONATTACK_ACH_CRUSHER);
    if (weaponattack_TypeIs(&object, "Divure2") && player->divureState == 1)
        weaponattack_Unlock(WEAPONATTACK_ACH_DIVURE);
}

static bool weaponattack_IsArcturanSoldier(const CObject* object)
{
    static const char* const soldiers[] = {"Arcturan_Soldier", "Arcturan_Seek_Soldier", "Arcturan_Infantry_Soldier",
                                           "Arcturan_Magnetar_Soldier", "Arcturan_TwinSeek_Soldier"};
    for (const char* soldier : soldiers)
        if (weaponattack_TypeIs(object, soldier))
            return true;
    return false;
}

static void weaponattack_CheckPoster(const TraceResult& trace)
{
    // A negative face index means no face was hit.
    const MapFace* face = trace.face >= 0 ? MAP_GetFace(uint32_t(trace.face)) : nullptr;
    if (face && TEXT_EqualNoCase(face->textureName, "wall_poster11.png"))
        weaponattack_Unlock(WEAPONATTACK_ACH_POSTER);
}

// ---------------------------------------------------------------------------
// Rays.

// The nearest solid face or object along the ray, the owner left out; the
// objects passed through are copied, as every damage call may trace again.
static void weaponattack_Trace(TraceResult& trace, std::vector<CMapObject*>& passed, CMapObject& owner,
                               const FixedVector& start, const FixedVector& direction, int32_t range, uint32_t mask)
{
    CollisionSegment segment;
    // The owner is ignored only for this one trace, and the ignore list is cleared again before
    // returning. Entries that are not CMapObject are left out of passed.
    COLLISION_SetupRay(segment, start, direction, range);
    COLLISION_IgnoreObject(&owner);
    COLLISION_TraceSegment(trace, segment, mask);
    COLLISION_ClearIgnoreList();
    passed.clear();
    for (CMapObjectBase* object : COLLISION_GetHitObjects())
        if (CMapObject* mapObject = dynamic_cast<CMapObject*>(object))
            passed.push_back(mapObject);
}

static CMapObject* weaponattack_HitObject(const TraceResult& trace)
{
    return trace.hit ? dynamic_cast<CMapObject*>(trace.object) : nullptr;
}

static bool weaponattack_HitFace(const TraceResult& trace)
{
    // A face hit needs no object and a face index inside the map's face count, so the face can be
    // used for decals without another check.
    return trace.hit && !trace.object && trace.face >= 0 && uint32_t(trace.face) < MAP_GetNumFaces();
}

// The blood behind a target that bleeds: the first face along the same ray,
// through every object.
static void weaponattack_DecalBehind(const CWeaponObject& weapon, CMapObject& owner, const FixedVector& start,
                                     const FixedVector& direction, int32_t range)
{
    // Without a hit decal type, no trace is made.
    if (!weapon.hitDecalType)
        return;
    TraceResult behind;
    std::vector<CMapObject*> passed;
    weaponattack_Trace(behind, passed, owner, start, direction, range, PASS_WEAPON | PASS_LIST_OBJECTS);
    if (weaponattack_HitFace(behind))
        MAP_SpawnDecal(uint32_t(behind.face), weapon.hitDecalType, WEAPONOBJECT_ShotPoint(start, direction, behind.distance));
}

// Where the trail of a shot starts: the muzzle of a mesh weapon in the
// world, else the shot's start.
static FixedVector weaponattack_TrailStart(CWeaponObject& weapon, const FixedVector& shotStart)
{
    CMeshWeaponObject* meshWeapon = MESHWEAPON_Get(&weapon);
    GfxMatrix muzzle;
    if (!meshWeapon || !MESHWEAPON_GetBoneWorldMatrix(meshWeapon, meshWeapon->muzzleBone, muzzle))
        return shotStart;
    // The translation row of the muzzle's world matrix, converted to 16.16 and clamped.
    return {weaponattack_Truncate(double(muzzle.m[3][0]) * 65536.0),
            weaponattack_Truncate(double(muzzle.m[3][1]) * 65536.0),
            weaponattack_Truncate(double(muzzle.m[3][2]) * 65536.0)};
}

// A laser of the weapon's trail type from the muzzle to the end of the shot.
static void weaponattack_Trail(CWeaponObject& weapon, const FixedVector& start, const FixedVector& end)
{
    // Each shot creates its own laser object.
    CObject* object = OBJECT_CreateObject(weapon.hitscanTrail);
    if (!object)
        return;
    CLaserObject* laser = LASER_Get(object);
    // A trail type that is not a laser is removed before the fatal error is raised.
    if (!laser || !object->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_LASEROBJECT))) {
        OBJECT_RemoveObject(object);
        ERROR_FatalError("%s: Type \"%s\" is not a LaserObject!", "WEAPONOBJECT_HitscanAttack",
                         weapon.hitscanTrail->name);
        return;
    }
    const FixedVector from = weaponattack_TrailStart(weapon, start);
    CollisionSegment segment;
    COLLISION_SetupSegment(segment, from, end);
    laser->origin = from;
    // Yaw comes from the x and z of the segment's direction, and pitch from its y against 65536.
    // The length is converted from 16.16 to a float.
    laser->angles[0] = ANGLE_ArcTan(float(segment.direction.x), float(segment.direction.z));
    laser->angles[1] = ANGLE_ArcTan(float(segment.direction.y), 65536.0f);
    laser->length = float(segment.length) / 65536.0f;
}

// ---------------------------------------------------------------------------
// The attacks.

void WEAPONOBJECT_HitscanAttack(CObject* object, int32_t damage, float horizontalSpread, float verticalSpread,
                                int32_t range, int32_t flags)
{
    CWeaponObject* weapon = WEAPONOBJECT_Get(object);
    CMapObject* owner = weapon ? MAPOBJECT_GetMapObject(weapon->owner) : nullptr;
    if (!owner)
        return;
    // Negative or zero spreads mean no random offset.
    const double hspread = horizontalSpread > 0 ? double(horizontalSpread) : 0.0;
    const double vspread = verticalSpread > 0 ? double(verticalSpread) : 0.0;
    const AttackScale scale = weaponattack_Scale(*weapon, damage, flags, true);
    const bool piercing = (flags & WEAPONATTACK_PIERCING) != 0;
    CPlayer* player = dynamic_cast<CPlayer*>(owner);
    if (player) {
        // Any weapon other than the pistol breaks the sentry streak.
        if (!weaponattack_TypeIs(weapon, "Pistol"))
            player->pistolStreak = 0;
        player->noShot = 0;
        // The achievement gates are reset only on the first hitscan attack of a tick, so several
        // attacks in one tick share them. Only a shotgun finisher opens the crusher gate (0);
        // every other attack blocks it (2).
        if (player->lastHitscanTick != GAME_GetTicks()) {
            player->lastHitscanTick = GAME_GetTicks();
            player->crusherState =
                weaponattack_TypeIs(weapon, "Shotgun") && (flags & WEAPONATTACK_FINISHER) ? 0 : 2;
            player->divureState = 0;
        }
    }
    const FixedVector start = owner->vectorA;
    int32_t arcturans = 0;
    std::vector<CMapObject*> passed;
    for (int32_t k = 1; k <= scale.shots; ++k) {
        const uint32_t fan = weaponattack_FanOffset(k, scale.shots, scale.spread);
        // Random offsets within the spreads, each way.
        const auto random = [](double spread) {
            if (spread <= 0)
                return 0.0;
            // The spread is taken in degrees. For a random value r, the offset is
            // (spread·11930464+1)·2·(r/32767−0.5) binary angles. With spread 2, r=32767 gives
            // about +23860929 (2 degrees) and r=0 gives the same turn negated.
            const double offset = (spread * weaponattack_DEGREE + 1.0) * 2.0 * (RANDOM_Rand() / 32767.0 - 0.5);
            return weaponattack_Radians(weaponattack_Truncate(offset));
        };
        const double h = random(hspread), v = random(vspread);
        const FixedVector direction =
            WEAPONOBJECT_ShotDirection(owner->angles[0] + fan, owner->angles[1], float(h), float(v));
        TraceResult trace;
        // Only piercing shots ask the trace to list the objects they pass through.
        weaponattack_Trace(trace, passed, *owner, start, direction, range,
                           piercing ? PASS_WEAPON | PASS_LIST_OBJECTS : PASS_WEAPON);
        bool bleed = false;
        CMapObject* hit = weaponattack_HitObject(trace);
        // A non-piercing shot damages the object that stopped it. The shot bleeds if that damage
        // landed on a target that bleeds.
        if (!piercing && hit) {
            weaponattack_KnockBack(*hit, *owner, scale.knockback);
            WEAPONOBJECT_PrepareCrusherAchievements(player, *hit);
            if (weaponattack_Damage(*hit, owner, scale.damage) && weaponattack_Bleeds(*hit))
                bleed = true;
            WEAPONOBJECT_CheckSentryAchievement(player, *hit);
            WEAPONOBJECT_CheckCrusherAchievements(player, *hit);
        }
        for (CMapObject* object : passed) {
            weaponattack_KnockBack(*object, *owner, scale.knockback);
            // Health is read before damage, so the kill checks below only count objects this shot
            // killed.
            const bool alive = object->health > 0;
            WEAPONOBJECT_PrepareCrusherAchievements(player, *object);
            if (weaponattack_Damage(*object, owner, scale.damage) && piercing && weaponattack_Bleeds(*object))
                bleed = true;
            if (!alive || object->health >= 1)
                continue;
            WEAPONOBJECT_CheckSentryAchievement(player, *object);
            WEAPONOBJECT_CheckCrusherAchievements(player, *object);
            // The count spans every shot of this attack, so two soldier kills by one pistol attack
            // unlock the achievement.
            if (weaponattack_TypeIs(weapon, "Pistol") && weaponattack_IsArcturanSoldier(object) && ++arcturans >= 2)
                weaponattack_Unlock(WEAPONATTACK_ACH_TWO_ARCTURANS);
        }
        // Impacts are spawned only with an impact handler. A face gets a wall impact, and an
        // object gets a hit impact told whether the shot bled.
        if (trace.hit && weapon->impactHandler) {
            if (weaponattack_HitFace(trace)) {
                weaponattack_CheckPoster(trace);
                WEAPONOBJECT_SpawnWallImpact(weapon->impactHandler, start, direction, trace, owner);
            } else if (hit) {
                WEAPONOBJECT_SpawnHitImpact(weapon->impactHandler, start, direction, trace, bleed);
            }
        }
        if (weaponattack_HitFace(trace)) {
            const FixedVector point = WEAPONOBJECT_ShotPoint(start, direction, trace.distance);
            // The normal decal is used unless a piercing shot bled. In that case, or when there is
            // no normal decal type, the hit decal goes on the face.
            if (weapon->decalType && (!piercing || !bleed))
                MAP_SpawnDecal(uint32_t(trace.face), weapon->decalType, point);
            else if (weapon->hitDecalType)
                MAP_SpawnDecal(uint32_t(trace.face), weapon->hitDecalType, point);
        }
        // A non-piercing bleeding hit stopped at the object, so the blood is traced through to the
        // face behind it.
        if (!piercing && bleed)
            weaponattack_DecalBehind(*weapon, *owner, start, direction, range);
        if (weapon->hitscanTrail)
            weaponattack_Trail(*weapon, start,
                               WEAPONOBJECT_ShotPoint(start, direction, trace.hit ? trace.distance : range));
    }
}

// Returns a bitmask: 1 if any ray touched an object, 2 once a ray hit a wall. Three rows of rays
// are traced. Each object is damaged at most once per slash, and only the first wall ray spawns an
// impact and a decal.
int32_t WEAPONOBJECT_SlashAttack(CObject* object, uint32_t rays, uint32_t arc, int32_t damage, int32_t range,
                                 int32_t flags)
{
    CWeaponObject* weapon = WEAPONOBJECT_Get(object);
    CMapObject* owner = weapon ? MAPOBJECT_GetMapObject(weapon->owner) : nullptr;
    if (!owner)
        return 0;
    const AttackScale scale = weaponattack_Scale(*weapon, damage, flags, false);
    CPlayer* player = dynamic_cast<CPlayer*>(owner);
    if (player)
        player->pistolStreak = 0;
    std::vector<CMapObject*> struck;
    // True the first time an object is struck in this slash, recording it; false on every repeat.
    const auto firstStrike = [&struck](CMapObject* object) {
        if (std::find(struck.begin(), struck.end(), object) != struck.end())
            return false;
        struck.push_back(object);
        return true;
    };
    const FixedVector start = owner->vectorA;
    int32_t result = 0;
    std::vector<CMapObject*> passed;
    for (const uint32_t row : weaponattack_SLASH_ROWS)
        for (uint32_t k = 0; k < rays; ++k) {
            const uint32_t index = WEAPONOBJECT_SlashRayIndex(rays, k);
            const uint32_t yaw = weaponattack_FanOffset(int32_t(index), int32_t(rays), double(arc));
            const FixedVector direction =
                WEAPONOBJECT_ShotDirection(owner->angles[0] + yaw, owner->angles[1] + row, 0.0f, 0.0f);
            TraceResult trace;
            weaponattack_Trace(trace, passed, *owner, start, direction, range, PASS_WEAPON);
            // Objects passed through set bit 1 even when they were already struck.
            if (!passed.empty())
                result |= 1;
            for (CMapObject* object : passed)
                if (firstStrike(object))
                    weaponattack_Damage(*object, owner, scale.damage);
            CMapObject* hit = weaponattack_HitObject(trace);
            if (weaponattack_HitFace(trace)) {
                weaponattack_CheckPoster(trace);
                // Later wall rays still check the poster but spawn no further impact or decal.
                if (result & 2)
                    continue;
                if (weapon->impactHandler)
                    WEAPONOBJECT_SpawnWallImpact(weapon->impactHandler, start, direction, trace, owner);
                if (weapon->decalType)
                    MAP_SpawnDecal(uint32_t(trace.face), weapon->decalType,
                                   WEAPONOBJECT_ShotPoint(start, direction, trace.distance));
                result |= 2;
            } else if (hit) {
                result |= 1;
                // An object already struck by an earlier ray or pass gets no second push, damage
                // or impact.
                if (!firstStrike(hit))
                    continue;
                weaponattack_KnockBack(*hit, *owner, scale.knockback);
                // Read before the damage call, so the kamikaze achievement needs the owner's
                // health unchanged by the kill.
                const int32_t ownerHealth = owner->health;
                // The unaware achievement needs a monster that had no target before this hit.
                const bool hadTarget = hit->GetTarget() != nullptr;
                const bool damaged = weaponattack_Damage(*hit, owner, scale.damage);
                if (damaged && hit->health < 1) {
                    if (weaponattack_TypeIs(hit, "Crawler_Kamikaze") && owner->health == ownerHealth)
                        weaponattack_Unlock(WEAPONATTACK_ACH_KAMIKAZE);
                    if ((hit->GetFlags() & MAPOBJECT_MONSTER) && !hadTarget)
                        weaponattack_Unlock(WEAPONATTACK_ACH_UNAWARE);
                }
                if (weapon->impactHandler)
                    WEAPONOBJECT_SpawnHitImpact(weapon->impactHandler, start, direction, trace, damaged);
                // Bleeding is decided only by damage that landed.
                if (damaged && weaponattack_Bleeds(*hit))
                    weaponattack_DecalBehind(*weapon, *owner, start, direction, range);
            }
        }
    return result;
}

// A player fires the powerup's spread amount, fanned by its spread angle; any other owner fires
// one projectile. Every projectile is attached to the owner and placed at the owner's vectorA.
void WEAPONOBJECT_ProjectileAttack(CObject* object, ObjectType* type, float, float, int32_t flags)
{
    CWeaponObject* weapon = WEAPONOBJECT_Get(object);
    CMapObject* owner = weapon ? MAPOBJECT_GetMapObject(weapon->owner) : nullptr;
    if (!owner)
        return;
    CPlayer* player = dynamic_cast<CPlayer*>(owner);
    int32_t count = 1;
    double spread = 0.0;
    if (player) {
        count = std::min(POWERUP_GetSpreadAmount(player), weaponattack_MAX_SHOTS);
        spread = double(POWERUP_GetSpreadAngle(player));
        player->noShot = 0;
        player->pistolStreak = 0;
    }
    const uint32_t pitch = owner->angles[1];
    for (int32_t k = 1; k <= count; ++k) {
        const uint32_t yaw = owner->angles[0] + weaponattack_FanOffset(k, count, spread);
        CMapObject* projectile = MAPOBJECT_GetMapObject(OBJECT_CreateObject(type));
        // A type that makes no map object is skipped, and the remaining projectiles still fire.
        if (!projectile)
            continue;
        projectile->SetAngle(0, yaw);
        projectile->SetAngle(1, pitch + 0xC0000000u);
        projectile->AttachTo(owner);
        projectile->SetPositionFromVector(owner->vectorA);
        if (player && (flags & WEAPONATTACK_FINISHER)) {
            // Each finisher projectile cashes in the kill chain and scales every damage entry and
            // its knockback by the finisher multiplier.
            HUD_CashInKillChain();
            const double multiplier = CHAINFINISHER_GetDamageMultiplier(int32_t(player->finisherLevel / 60));
            for (int32_t& value : projectile->damage)
                value = weaponattack_Truncate(double(value) * multiplier);
            projectile->knockback = weaponattack_Truncate(double(projectile->knockback) * multiplier);
            projectile->mapFlags |= weaponattack_FINISHER_PROJECTILE;
            // The holds a finisher's script set end with its shot.
            player->chainHold = 0;
            player->finisherHold = 0;
        }
        // With yaw and pitch 0 the velocity is (0,0,speed), the same "ahead" as
        // WEAPONOBJECT_ShotDirection.
        const double speed = projectile->GetSpeed();
        projectile->velocity = {weaponattack_Truncate(speed * ANGLE_Cos(pitch) * ANGLE_Sin(yaw)),
                                weaponattack_Truncate(speed * ANGLE_Sin(pitch)),
                                weaponattack_Truncate(speed * ANGLE_Cos(pitch) * ANGLE_Cos(yaw))};
        // Called only after angle, position, damage and velocity are set.
        MAPOBJECT_CheckNewProjectile(owner, projectile);
    }
}

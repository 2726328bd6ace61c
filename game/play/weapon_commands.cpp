// The 44 commands of weapon scripts: animations and bones, the owner's
// input and state, the kill chain and its finisher, where shots start,
// hitscan, projectile and slash attacks, particles, ammunition and
// reloading, sounds, the weapon's dynamic light, rumble and shaking,
// alerting monsters and telling the game script.
#include "game/play/weapon_commands.h"

#include "core/console.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/game.h"
#include "core/player_input.h"
#include "core/sound.h"
#include "core/texture.h"
#include "game/play/ai_commands.h"
#include "game/play/light_object.h"
#include "game/play/map_object.h"
#include "game/play/mesh_map_object.h"
#include "game/play/player.h"
#include "game/play/script_commands.h"
#include "game/play/weapon_object.h"
#include "compiler/weapon_script_commands.h"
#include "game/script/ai_script.h"
#include "game/script/game_script.h"
#include "game/script/script_front_end.h"
#include "game/world/collision.h"

using WeaponCall = ScriptCall<SCRIPT_LANGUAGE_WEAPON>;

// More rays or particles than this from one command is taken for a broken
// script.
constexpr int32_t WEAPONCOMMAND_MAX_CREATED = 1024;
// Weapon sounds play unpositioned in this channel.
constexpr uint32_t WEAPONCOMMAND_SOUND_CHANNEL = 1;
// A map object with this flag keeps kill chains from ending and finishers
// from being used.
constexpr uint32_t WEAPONCOMMAND_FINISHER_LOCK = 0x20000000;

// Null for objects that are not weapons, and for weapons with no owner.
static CObject* weaponcommand_Owner(CObject* weapon)
{
    const CWeaponObject* self = WEAPONOBJECT_Get(weapon);
    return self ? self->owner : nullptr;
}

static bool weaponcommand_IsMesh(const CObject* weapon)
{
    return aicommand_IsKind(weapon, BUILTIN_MESHWEAPONOBJECT);
}

// Scans every map object on each call, so both finisher checks cost one pass over the map.
static bool weaponcommand_FinisherLocked()
{
    CObjectIterator objects("MapObject");
    for (CObject* object = objects.Next(); object; object = objects.Next())
        if (aicommand_GetFlags(object) & WEAPONCOMMAND_FINISHER_LOCK)
            return true;
    return false;
}

static void weaponscriptcommand_ChangeState(CObject*, MapScriptThread*)
{
    // Each handler reads its arguments into locals and pops them before acting, so the remaining
    // work uses only the copies.
    ScriptArguments args = WeaponCall::Args(1);
    const int32_t index = args.Int(0);
    args.Pop();
    SCRIPTCOMMAND_ChangeState(__func__, WeaponCall::State(), WeaponCall::Script(), index);
}

static void weaponscriptcommand_Rand(CObject*, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(2);
    const int32_t minimum = args.Int(0), maximum = args.Int(1);
    args.Pop();
    WeaponCall::SetInt(SCRIPTCOMMAND_Rand(__func__, minimum, maximum));
}

static void weaponcommand_MissingAnimation(bool found, const char* function, const char* name, const CObject* weapon)
{
    // Only a developer warning at console level 2; a missing animation is not an error.
    if (!found && gm_developer.GetValue())
        CONSOLE_Printf(2, "%s: Animation \"%s\" not found in object \"%s\"!", function, name, weapon->type->name);
}

static void weaponscriptcommand_SetAnimation(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(3);
    char name[128];
    args.String(0, name);
    const int32_t a = args.Int(1), b = args.Int(2);
    args.Pop();
    // Non-mesh weapons ignore the command, though its arguments were already popped.
    if (weaponcommand_IsMesh(weapon)) {
        CMeshWeaponObject* self = MESHWEAPON_Get(weapon);
        // A mesh weapon MESHWEAPON_Get rejects counts as not found and is warned about.
        weaponcommand_MissingAnimation(self && self->SetAnimation(name, a, b), __func__, name, weapon);
    }
}

static void weaponscriptcommand_SetSecondaryAnimation(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(1);
    char name[128];
    args.String(0, name);
    args.Pop();
    if (weaponcommand_IsMesh(weapon)) {
        CMeshWeaponObject* self = MESHWEAPON_Get(weapon);
        weaponcommand_MissingAnimation(self && self->SetSecondaryAnimation(name), __func__, name, weapon);
    }
}

static void weaponscriptcommand_SetBoneRotation(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(3);
    char bone[128];
    args.String(0, bone);
    const int32_t rotation = args.Int(1);
    const bool byFinisher = args.Bool(2);
    args.Pop();
    if (CMeshWeaponObject* self = weaponcommand_IsMesh(weapon) ? MESHWEAPON_Get(weapon) : nullptr)
        self->SetBoneRotation(bone, uint32_t(rotation) << 16, byFinisher);
}

static void weaponscriptcommand_RampAnimationSpeed(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(3);
    const int32_t speed = args.Int(0), target = args.Int(1), ticks = args.Int(2);
    args.Pop();
    if (weaponcommand_IsMesh(weapon))
        WEAPONOBJECT_RampAnimationSpeed(weapon, float(speed / 100.0), float(target / 100.0), float(ticks / 60.0));
}

static void weaponscriptcommand_Delay(CObject*, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(1);
    // Sets the wait directly on the running state; weapon_RestartScript clears it on a weapon
    // change.
    WeaponCall::State().delay = uint32_t(args.Int(0));
    args.Pop();
}

// The owner's input bit, unless a weapon change waits.
static bool weaponcommand_Input(CObject* weapon, uint32_t bit)
{
    const CPlayer* player = PLAYER_Get(weaponcommand_Owner(weapon));
    // Reads false while a weapon change waits, so firing and finishing stop until the switch
    // completes.
    return player && player->pendingWeapon[0] == 0 && (player->input.buttons & bit);
}

static void weaponscriptcommand_IsPlayerFiring(CObject* weapon, MapScriptThread*)
{
    WeaponCall::SetBool(weaponcommand_Input(weapon, PLAYERBUTTON_FIRE));
}

static void weaponscriptcommand_IsPlayerIdle(CObject* weapon, MapScriptThread*)
{
    const CPlayer* player = PLAYER_Get(weaponcommand_Owner(weapon));
    WeaponCall::SetBool(player && player->IsIdle());
}

static void weaponscriptcommand_IsPlayerMoving(CObject* weapon, MapScriptThread*)
{
    const CPlayer* player = PLAYER_Get(weaponcommand_Owner(weapon));
    WeaponCall::SetBool(player && player->IsMoving());
}

static void weaponscriptcommand_IsPlayerDead(CObject* weapon, MapScriptThread*)
{
    // An owner that is no map object has no health: it counts as dead.
    CObject* owner = weaponcommand_Owner(weapon);
    const CMapObject* body = MAPOBJECT_GetMapObject(owner);
    // A missing owner reads as not dead, unlike an owner without a map object.
    WeaponCall::SetBool(owner && (body ? body->health : 0) < 1);
}

static void weaponscriptcommand_IsPlayerChainFinishing(CObject* weapon, MapScriptThread*)
{
    WeaponCall::SetBool(weaponcommand_Input(weapon, PLAYERBUTTON_FINISHER));
}

static void weaponscriptcommand_IsChainFinisherAvailable(CObject* weapon, MapScriptThread*)
{
    // The allowfinisher cheat answers true without checking finisherLevel or the lock.
    if (cht_allowfinisher.GetValue()) {
        WeaponCall::SetBool(true);
        return;
    }
    const CPlayer* player = PLAYER_Get(weaponcommand_Owner(weapon));
    // Needs finisherLevel of at least 60 and no map object holding the lock.
    WeaponCall::SetBool(player && player->finisherLevel >= 60 && !weaponcommand_FinisherLocked());
}

static void weaponscriptcommand_EndKillChain(CObject* weapon, MapScriptThread*)
{
    CObject* owner = weaponcommand_Owner(weapon);
    // A lock, a missing owner or a non-player owner leaves the chain running.
    if (!owner || weaponcommand_FinisherLocked())
        return;
    CPlayer* player = PLAYER_Get(owner);
    if (!player)
        return;
    SCRIPTCOMMAND_EndKillChain(*player);
}

// The height of a projectile type's default instance: 0 for no name, an
// error naming function for an unknown one.
static int32_t weaponcommand_ProjectileHeight(const char* name, const char* function)
{
    if (!name[0])
        return 0;
    const ObjectType* type = OBJECTTYPE_FindType(name);
    if (!type)
        ERROR_ThrowError("%s: Unknown projectile type, \"%s\"!", function, name);
    const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(type);
    return defaults ? defaults->height : 0;
}

static void weaponscriptcommand_SetSpawnPosition(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(3);
    const int32_t atOwner = args.Int(0);
    const bool centre = args.Bool(1);
    char projectile[128];
    args.String(2, projectile);
    args.Pop();
    // The height is looked up before the owner check, so an unknown projectile throws even when
    // there is no owner.
    const int32_t height = weaponcommand_ProjectileHeight(projectile, __func__);
    // The spawn point is the owner's: an owner that is no map object has none.
    CMapObject* body = MAPOBJECT_GetMapObject(weaponcommand_Owner(weapon));
    if (!body)
        return;
    const uint32_t yaw = body->angles[0], pitch = body->angles[1];
    FixedVector spawn = body->position;
    // Unless atOwner, the point moves forward by the owner's radius along its yaw and pitch.
    if (!atOwner)
        spawn = aicommand_Add(spawn, aicommand_Direction(yaw, pitch, double(body->radius)));
    const CPlayer* player = PLAYER_Get(body);
    const int32_t eye = player ? player->GetEyeHeight() : 0;
    const bool inverted = body->gravityMode == 2;
    // Unsigned arithmetic wraps instead of overflowing; under gravity mode 2 the eye height is
    // subtracted.
    spawn.y = int32_t(uint32_t(spawn.y) + (inverted ? 0u - uint32_t(eye) : uint32_t(eye)));
    if (centre) {
        // Down by half the projectile's height along the view's up direction.
        const double half = height / 2.0, s = ANGLE_Sin(pitch), c = ANGLE_Cos(pitch);
        const FixedVector down = {aicommand_ToInt(half * s * ANGLE_Sin(yaw)), aicommand_ToInt(-half * c),
                                  aicommand_ToInt(half * s * ANGLE_Cos(yaw))};
        spawn = aicommand_Add(spawn, down);
    }
    // The result is left on the owner: position in vectorA, yaw and pitch in vectorB with z 0.
    body->vectorA = spawn;
    body->vectorB = {int32_t(yaw), int32_t(pitch), 0};
}

static void weaponscriptcommand_SetSpawnPositionAtBone(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(3);
    char bone[128], projectile[128];
    args.String(0, bone);
    const bool centre = args.Bool(1);
    args.String(2, projectile);
    args.Pop();
    // Unlike setspawnposition, a non-mesh weapon returns before the projectile name is checked.
    if (!weaponcommand_IsMesh(weapon))
        return;
    const int32_t height = weaponcommand_ProjectileHeight(projectile, __func__);
    CObject* owner = weaponcommand_Owner(weapon);
    ScriptSpawnPoint point;
    // A failed bone lookup leaves the owner's vectors as they were.
    if (!owner || !aicommand_BoneSpawnPoint(weapon, bone, centre, height, point))
        return;
    if (CMapObject* body = MAPOBJECT_GetMapObject(owner)) {
        body->vectorA = point.position;
        body->vectorB = {int32_t(point.yaw), int32_t(point.pitch), 0};
    }
}

// An object type named by a script: null for no name; an unknown name ends
// the program.
static ObjectType* weaponcommand_EffectType(const char* name, const char* function)
{
    // Empty names give null, which clears the impact handler or hitscan trail; unknown names are
    // fatal rather than thrown.
    if (!name[0])
        return nullptr;
    ObjectType* type = OBJECTTYPE_FindType(name);
    if (!type)
        ERROR_FatalError("%s: Object type \"%s\" not found!", function, name);
    return type;
}

static void weaponscriptcommand_SetImpactHandler(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(1);
    char name[128];
    args.String(0, name);
    args.Pop();
    ObjectType* type = weaponcommand_EffectType(name, __func__);
    if (CWeaponObject* self = WEAPONOBJECT_Get(weapon))
        self->impactHandler = type;
}

static void weaponscriptcommand_SetHitscanTrail(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(1);
    char name[128];
    args.String(0, name);
    args.Pop();
    ObjectType* type = weaponcommand_EffectType(name, __func__);
    if (CWeaponObject* self = WEAPONOBJECT_Get(weapon))
        self->hitscanTrail = type;
}

static float weaponcommand_Degrees(int32_t angle)
{
    // 65536 units per turn: 16384 becomes 90.0 degrees.
    return float(angle * 360.0 / 65536.0);
}

static void weaponscriptcommand_HitscanAttack(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(5);
    const int32_t horizontal = args.Int(0), vertical = args.Int(1), range = args.Int(2), damage = args.Int(3),
                  flags = args.Int(4);
    args.Pop();
    // Damage goes before the angles here, unlike the script's argument order.
    WEAPONOBJECT_HitscanAttack(weapon, damage, weaponcommand_Degrees(horizontal),
                               weaponcommand_Degrees(vertical), range, flags);
}

static void weaponscriptcommand_ProjectileAttack(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(4);
    char name[128];
    args.String(0, name);
    const int32_t horizontal = args.Int(1), vertical = args.Int(2), flags = args.Int(3);
    args.Pop();
    ObjectType* type = OBJECTTYPE_FindType(name);
    if (!type) {
        ERROR_FatalError("%s: Object type \"%s\" not found!", __func__, name);
        return;
    }
    WEAPONOBJECT_ProjectileAttack(weapon, type, weaponcommand_Degrees(horizontal),
                                  weaponcommand_Degrees(vertical), flags);
}

static void weaponcommand_CheckCount(int32_t count, const char* function, const char* what)
{
    // 1024 itself passes; 1025 throws.
    if (count > WEAPONCOMMAND_MAX_CREATED)
        ERROR_ThrowError("%s: Too many %s, %d!", function, what, count);
}

static void weaponscriptcommand_SlashAttack(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(5);
    const int32_t rays = args.Int(0), damage = args.Int(1), range = args.Int(2), angle = args.Int(3);
    const bool flags = args.Bool(4);
    args.Pop();
    weaponcommand_CheckCount(rays, __func__, "rays");
    // The command's one flag asks for a chain finisher.
    WeaponCall::SetInt(rays > 0 ? WEAPONOBJECT_SlashAttack(weapon, uint32_t(rays),
                                                           uint32_t(angle) << 16, damage,
                                                           int32_t(uint32_t(range) << 16),
                                                           flags ? WEAPONATTACK_FINISHER : 0)
                                : 0);
}

static void weaponcommand_SpawnParticles(CObject* weapon, bool atMuzzle, const char* function)
{
    ScriptArguments args = WeaponCall::Args(5);
    char name[128];
    args.String(0, name);
    const int32_t count = args.Int(1), a = args.Int(3), b = args.Int(4);
    const bool flag = args.Bool(2);
    args.Pop();
    // A negative count is ignored before the type is checked; zero still requires a valid type.
    if (count < 0)
        return;
    ObjectType* type = OBJECTTYPE_FindType(name);
    if (!type)
        ERROR_ThrowError("%s: Tried to spawn invalid particle type \"%s\"!", function, name);
    weaponcommand_CheckCount(count, function, "particles");
    WEAPONOBJECT_SpawnWeaponParticles(weapon, type, count, flag, a, b, atMuzzle);
}

static void weaponscriptcommand_SpawnParticles(CObject* weapon, MapScriptThread*)
{
    weaponcommand_SpawnParticles(weapon, false, __func__);
}

static void weaponscriptcommand_SpawnMuzzleParticles(CObject* weapon, MapScriptThread*)
{
    weaponcommand_SpawnParticles(weapon, true, __func__);
}

static ScriptAmmo weaponcommand_Ammo(CObject* weapon)
{
    ScriptAmmo ammo = {};
    // Clearing again keeps a false result from leaving partial fields.
    if (!WEAPONOBJECT_GetAmmo(weapon, ammo))
        ammo = {};
    return ammo;
}

// Returns 0 for fireable now, 1 for fireable after a reload, 2 for not fireable.
int32_t WEAPONCOMMAND_CheckAmmo(const ScriptAmmo& ammo, int32_t amount, bool unlimited)
{
    if (!ammo.usesAmmo)
        return 0;
    if (!ammo.carried)
        return 2;
    if (ammo.hasClip) {
        if (ammo.clip >= amount)
            return 0;
        // The 64-bit sum avoids overflow; clip 2, total 5, need 3 gives 1, clip 0, total 1, need 3
        // gives 2. Unlimited always gives 1 once the clip is short.
        return unlimited || int64_t(ammo.clip) + ammo.amount >= amount ? 1 : 2;
    }
    // Clipless: short and not unlimited gives 2, otherwise 0.
    return ammo.amount < amount && !unlimited ? 2 : 0;
}

static void weaponscriptcommand_CheckAmmo(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(1);
    const int32_t amount = args.Int(0);
    args.Pop();
    WeaponCall::SetInt(WEAPONCOMMAND_CheckAmmo(weaponcommand_Ammo(weapon), amount, WEAPONOBJECT_UnlimitedAmmo()));
}

static void weaponscriptcommand_DepleteAmmo(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(1);
    const int32_t amount = args.Int(0);
    args.Pop();
    // Nothing is spent below empty.
    if (WEAPONOBJECT_DepleteAmmo(weapon, amount))
        HUD_ShowMessage(nullptr, TEXTURE_FindTexture("hud_lowammo.png", 0), 4, 0);
}

static void weaponscriptcommand_IsReloadPossible(CObject* weapon, MapScriptThread*)
{
    const ScriptAmmo ammo = weaponcommand_Ammo(weapon);
    bool possible = false;
    // Needs clip ammunition that is carried, a clip not full, and either a carried total above 0
    // or unlimited ammunition.
    if (ammo.usesAmmo && ammo.carried && ammo.hasClip)
        possible = ammo.clip < ammo.clipSize && (WEAPONOBJECT_UnlimitedAmmo() || ammo.amount > 0);
    WeaponCall::SetBool(possible);
}

static void weaponscriptcommand_ReloadClip(CObject* weapon, MapScriptThread*)
{
    // INT32_MAX leaves the move limited only by clip room and the carried total.
    WEAPONOBJECT_ReloadClip(weapon, INT32_MAX);
}

static void weaponscriptcommand_PartialReloadClip(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(1);
    const int32_t units = args.Int(0);
    args.Pop();
    WEAPONOBJECT_ReloadClip(weapon, units);
}

static void weaponscriptcommand_ChangeToBestWeapon(CObject* weapon, MapScriptThread*)
{
    CObject* owner = weaponcommand_Owner(weapon);
    // True means a change was queued, not made.
    WeaponCall::SetBool(owner && WEAPONOBJECT_ChangeToBestWeapon(owner));
}

static void weaponscriptcommand_PlaySound(CObject*, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(4);
    char name[128];
    args.String(0, name);
    const int32_t volume = args.Int(1), flags = args.Int(2), group = args.Int(3);
    args.Pop();
    // Volume is a percentage; a null source and channel 1 leave the sound unpositioned in the
    // weapon channel that stopsounds and the weapon change stop.
    SOUND_PlaySoundEffect(name, nullptr, float(volume / 100.0), uint32_t(flags), WEAPONCOMMAND_SOUND_CHANNEL,
                          uint32_t(group), 0);
}

static void weaponscriptcommand_DoDynamicLight(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(3);
    const int32_t radius = args.Int(0), intensity = args.Int(1), duration = args.Int(2);
    args.Pop();
    CObject* owner = weaponcommand_Owner(weapon);
    // Without an owner no light is made.
    if (!owner)
        return;
    CObject* light = OBJECT_CreateObject(OBJECTTYPE_GetBuiltinType(BUILTIN_DYNAMICLIGHT));
    if (!light)
        return;
    const CPlayer* player = PLAYER_Get(owner);
    const CMapObjectBase* body = MAPOBJECT_Get(owner);
    FixedVector place = body ? body->position : FixedVector{};
    // Placed at eye height; unlike setspawnposition, gravity mode is not considered.
    place.y = int32_t(uint32_t(place.y) + uint32_t(player ? player->GetEyeHeight() : 0));
    if (CMapObject* lamp = MAPOBJECT_GetMapObject(light))
        lamp->SetPositionFromVector(place);
    static const float white[3] = {1.0f, 1.0f, 1.0f};
    LIGHT_SetupDynamicLight(light, float(radius), float(intensity / 100.0), duration, owner, white);
    // The weapon keeps the latest light, which the set-dynamic-light commands then change.
    if (CWeaponObject* self = WEAPONOBJECT_Get(weapon))
        self->dynamicLight = light;
}

// The weapon's own light, or null.
static CObject* weaponcommand_Light(CObject* weapon, uint32_t arguments, int32_t values[3])
{
    // Arguments are popped even when no light exists, keeping the script's arguments in step;
    // arguments is at most 3 to fit values.
    ScriptArguments args = WeaponCall::Args(arguments);
    for (uint32_t i = 0; i < arguments; ++i)
        values[i] = args.Int(i);
    args.Pop();
    const CWeaponObject* self = WEAPONOBJECT_Get(weapon);
    return self ? self->dynamicLight : nullptr;
}

static void weaponscriptcommand_SetDynamicLightRadius(CObject* weapon, MapScriptThread*)
{
    int32_t v[3];
    if (CObject* light = weaponcommand_Light(weapon, 1, v))
        LIGHT_SetLightRadius(light, float(v[0]));
}

static void weaponscriptcommand_SetDynamicLightIntensity(CObject* weapon, MapScriptThread*)
{
    int32_t v[3];
    if (CObject* light = weaponcommand_Light(weapon, 1, v))
        LIGHT_SetLightIntensity(light, float(v[0] / 100.0));
}

static void weaponscriptcommand_SetDynamicLightDuration(CObject* weapon, MapScriptThread*)
{
    int32_t v[3];
    if (CObject* light = weaponcommand_Light(weapon, 1, v))
        LIGHT_SetLightDuration(light, v[0]);
}

static void weaponscriptcommand_SetDynamicLightColor(CObject* weapon, MapScriptThread*)
{
    int32_t v[3];
    if (CObject* light = weaponcommand_Light(weapon, 3, v)) {
        // Channels in 0 to 255 become 0 to 1: 255 gives 1.0, 128 about 0.502.
        const float color[3] = {float(v[0] / 255.0), float(v[1] / 255.0), float(v[2] / 255.0)};
        LIGHT_SetLightColor(light, color);
    }
}

static void weaponscriptcommand_RumbleGamepad(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(4);
    const int32_t a = args.Int(0), b = args.Int(1), c = args.Int(2), d = args.Int(3);
    args.Pop();
    if (CPlayer* player = PLAYER_Get(weaponcommand_Owner(weapon))) {
        // Four values go unchanged into the player's two vibration pairs; a non-player owner is
        // ignored.
        player->vibration1 = uint32_t(a);
        player->vibration1Ticks = uint32_t(b);
        player->vibration2 = uint32_t(c);
        player->vibration2Ticks = uint32_t(d);
    }
}

// Monsters hear a shot this far from the owner's eye (whole units).
constexpr int64_t WEAPONCOMMAND_ALERT_RANGE = 1536;

void WEAPONCOMMAND_AlertMonsters(CObject* owner)
{
    const CPlayer* player = PLAYER_Get(owner);
    const CMapObjectBase* body = MAPOBJECT_Get(owner);
    FixedVector eye = body ? body->position : FixedVector{};
    // The eye is the owner's position plus its eye height; non-player owners add 0.
    eye.y = int32_t(uint32_t(eye.y) + uint32_t(player ? player->GetEyeHeight() : 0));
    // The range is squared in 16.16 units; 128-bit sums keep squared coordinate differences from
    // overflowing.
    const __int128 range = __int128(WEAPONCOMMAND_ALERT_RANGE << 16) * (WEAPONCOMMAND_ALERT_RANGE << 16);
    CObjectIterator objects("MapObject");
    for (CObject* monster = objects.Next(); monster; monster = objects.Next()) {
        const CMapObject* listener = MAPOBJECT_GetMapObject(monster);
        // Only live map objects carrying the 0x80 flag are considered.
        if (!(aicommand_GetFlags(monster) & 0x80) || (listener ? listener->health : 0) <= 0)
            continue;
        const FixedVector centre = aicommand_Centre(monster);
        const __int128 dx = int64_t(centre.x) - eye.x, dy = int64_t(centre.y) - eye.y, dz = int64_t(centre.z) - eye.z;
        // A monster exactly at range is still alerted, since only a greater distance is skipped.
        if (dx * dx + dy * dy + dz * dz > range)
            continue;
        CollisionSegment segment;
        COLLISION_SetupSegment(segment, eye, centre);
        // Out of sight the shot goes unheard; the event names the owner as its sender.
        if (COLLISION_LineOfSight(segment, PASS_SIGHT))
            AISCRIPT_SendEvent(monster, owner, "shot fired");
    }
}

static void weaponscriptcommand_AlertMonsters(CObject* weapon, MapScriptThread*)
{
    if (CObject* owner = weaponcommand_Owner(weapon))
        WEAPONCOMMAND_AlertMonsters(owner);
}

static void weaponscriptcommand_StopSounds(CObject*, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(1);
    const bool looping = args.Bool(0);
    args.Pop();
    // The flag picks which kind of sound to stop, in the weapon channel only.
    SOUND_StopSounds(nullptr, looping, WEAPONCOMMAND_SOUND_CHANNEL);
}

static void weaponscriptcommand_AllowWeaponSwitching(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(1);
    const bool allow = args.Bool(0);
    args.Pop();
    // WEAPONOBJECT_GiveWeapon turns switching back on when a new weapon is given.
    if (CPlayer* player = PLAYER_Get(weaponcommand_Owner(weapon)))
        player->weaponChangeEnabled = allow ? 1 : 0;
}

static void weaponscriptcommand_DoScreenShake(CObject*, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(4);
    const int32_t kind = args.Int(0), amplitude = args.Int(1), angle = args.Int(2), ticks = args.Int(3);
    args.Pop();
    SCRIPTCOMMAND_ShakeCameras(kind, amplitude, angle, ticks, false);
}

static void weaponscriptcommand_RaiseAnimationFinished(CObject*, MapScriptThread*)
{
    GAMESCRIPT_SendEvent("raise animation finished");
}

static void weaponscriptcommand_VictoryAnimationFinished(CObject*, MapScriptThread*)
{
    GAMESCRIPT_SendEvent("victory animation finished");
}

static void weaponscriptcommand_ChangeToVictoryMesh(CObject* weapon, MapScriptThread*)
{
    // Failing to switch meshes ends the program.
    if (!WEAPONOBJECT_ChangeToVictoryMesh(weapon))
        ERROR_FatalError("%s: Victory mesh \"weaponless_victory.x\" not found!", __func__);
}

static void weaponscriptcommand_SetChainFinisherProgress(CObject* weapon, MapScriptThread*)
{
    ScriptArguments args = WeaponCall::Args(2);
    const int32_t hold = args.Int(0), progress = args.Int(1);
    args.Pop();
    if (CPlayer* player = PLAYER_Get(weaponcommand_Owner(weapon))) {
        // hold goes to chainHold and progress to finisherHold.
        player->chainHold = uint32_t(hold);
        player->finisherHold = uint32_t(progress);
    }
}

// Lowercase script command names paired with their handlers.
static const ScriptHandlerRow weaponcommand_handlers[] = {
    {"changestate", weaponscriptcommand_ChangeState},
    {"rand", weaponscriptcommand_Rand},
    {"setanimation", weaponscriptcommand_SetAnimation},
    {"setsecondaryanimation", weaponscriptcommand_SetSecondaryAnimation},
    {"setbonerotation", weaponscriptcommand_SetBoneRotation},
    {"rampanimationspeed", weaponscriptcommand_RampAnimationSpeed},
    {"delay", weaponscriptcommand_Delay},
    {"isplayerfiring", weaponscriptcommand_IsPlayerFiring},
    {"isplayeridle", weaponscriptcommand_IsPlayerIdle},
    {"isplayermoving", weaponscriptcommand_IsPlayerMoving},
    {"isplayerdead", weaponscriptcommand_IsPlayerDead},
    {"isplayerchainfinishing", weaponscriptcommand_IsPlayerChainFinishing},
    {"ischainfinisheravailable", weaponscriptcommand_IsChainFinisherAvailable},
    {"endkillchain", weaponscriptcommand_EndKillChain},
    {"setspawnposition", weaponscriptcommand_SetSpawnPosition},
    {"setspawnpositionatbone", weaponscriptcommand_SetSpawnPositionAtBone},
    {"setimpacthandler", weaponscriptcommand_SetImpactHandler},
    {"sethitscantrail", weaponscriptcommand_SetHitscanTrail},
    {"hitscanattack", weaponscriptcommand_HitscanAttack},
    {"projectileattack", weaponscriptcommand_ProjectileAttack},
    {"slashattack", weaponscriptcommand_SlashAttack},
    {"spawnparticles", weaponscriptcommand_SpawnParticles},
    {"spawnmuzzleparticles", weaponscriptcommand_SpawnMuzzleParticles},
    {"checkammo", weaponscriptcommand_CheckAmmo},
    {"depleteammo", weaponscriptcommand_DepleteAmmo},
    {"isreloadpossible", weaponscriptcommand_IsReloadPossible},
    {"reloadclip", weaponscriptcommand_ReloadClip},
    {"partialreloadclip", weaponscriptcommand_PartialReloadClip},
    {"changetobestweapon", weaponscriptcommand_ChangeToBestWeapon},
    {"playsound", weaponscriptcommand_PlaySound},
    {"dodynamiclight", weaponscriptcommand_DoDynamicLight},
    {"setdynamiclightradius", weaponscriptcommand_SetDynamicLightRadius},
    {"setdynamiclightintensity", weaponscriptcommand_SetDynamicLightIntensity},
    {"setdynamiclightduration", weaponscriptcommand_SetDynamicLightDuration},
    {"setdynamiclightcolor", weaponscriptcommand_SetDynamicLightColor},
    {"rumblegamepad", weaponscriptcommand_RumbleGamepad},
    {"alertmonsters", weaponscriptcommand_AlertMonsters},
    {"stopsounds", weaponscriptcommand_StopSounds},
    {"allowweaponswitching", weaponscriptcommand_AllowWeaponSwitching},
    {"doscreenshake", weaponscriptcommand_DoScreenShake},
    {"raiseanimationfinished", weaponscriptcommand_RaiseAnimationFinished},
    {"victoryanimationfinished", weaponscriptcommand_VictoryAnimationFinished},
    {"changetovictorymesh", weaponscriptcommand_ChangeToVictoryMesh},
    {"setchainfinisherprogress", weaponscriptcommand_SetChainFinisherProgress},
};

void WEAPONSCRIPTCOMMAND_InstallHandlers()
{
    // The row count comes from the array size, so adding a row needs no separate count here; the
    // name string labels errors.
    SCRIPTCOMMAND_Install("WEAPONSCRIPTCOMMAND_InstallHandlers", WEAPONSCRIPTCOMMAND_GetCommandIndex,
                          WEAPONSCRIPTCOMMAND_GetCommand, weaponcommand_handlers,
                          sizeof(weaponcommand_handlers) / sizeof(weaponcommand_handlers[0]));
}

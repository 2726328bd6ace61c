// The operations of the gameplay classes that the script commands call. The
// gameplay classes are built into the same library and called by name, but
// they sit above the script runtimes: a runtime file that reaches them
// through this header includes none of their headers. The records the
// commands and the classes share are defined here, and the gameplay headers
// take them from here. Each declaration is the module's own;
// tests/script/runtime/script_gameplay_test.cpp checks them against the
// modules' headers.
#pragma once

#include "world/plane.h"

#include <cstdint>

class CMapObject;
class CObject;
struct ObjectType;
struct ScriptRecord;
struct ScriptState;

// Where the firing commands launch from (setspawnposition and its kin): a
// map object keeps it in vectorA (place) and vectorB (yaw and pitch).
struct ScriptSpawnPoint {
    FixedVector position;
    uint32_t yaw;
    uint32_t pitch;
};

// The wave of a wave missile: a base point that flies along the heading,
// and the offset that swings around it.
struct WaveMissileMotion {
    FixedVector base;
    uint32_t heading[3];  // yaw, pitch, roll
    int32_t amplitude[3]; // 16.16
    float frequency;
    float clock;          // the missile's own tick count
};

// A camera's shake; the camera plays it down.
struct CameraShake {
    uint32_t ticks;
    float amplitude, startAmplitude;     // world units
    uint32_t angular, startAngular;      // binary angles
    int32_t fade, startFade;
};

// The sine paths of a sentry. The setter commands store; dosentrymovement
// reads.
struct SentryMotion {
    int32_t timeOffset;   // ticks
    float period[3];      // x, y, z: seconds for one cycle (ticks / 60)
    int32_t amplitude[3]; // 16.16
    uint8_t useCosine[3]; // the cosine instead of the sine on that axis
    float clock;          // the sentry's own tick count
    uint32_t facing;      // 0 keeps its yaw, 1 faces its origin, 2 faces away
};

// What the weapon commands read of a weapon's ammunition.
struct ScriptAmmo {
    bool usesAmmo;    // false: the weapon needs none
    bool carried;     // the owner carries an ammunition item of the weapon's type
    bool hasClip;
    int32_t amount;   // the reserve
    int32_t clip;     // rounds in the clip
    int32_t clipSize;
    int32_t lowLevel; // at or below it the low-ammunition warning shows
};

// Attack flags (the last argument of every attack).
constexpr int32_t WEAPONATTACK_PIERCING = 0x1;  // hitscan: through objects, damaging each
constexpr int32_t WEAPONATTACK_FINISHER = 0x2;  // a chain finisher: the chain is cashed in first

// Map objects (game/map_object_access.h, game/map_object.h).
void MAPOBJECT_ActivateAction(CObject* object);
void MAPOBJECT_AddChild(CObject* parent, CObject* child);
void MAPOBJECT_AddPatrolPoint(CObject* object, CObject* point);
void MAPOBJECT_ApplyThrust(CObject* object, const FixedVector& direction, int32_t force);
void MAPOBJECT_AttachTo(CObject* child, CObject* parent);
void MAPOBJECT_CalcBoundingBox(CObject* object);
void MAPOBJECT_CheckNewProjectile(CObject* shooter, CObject* projectile);
void MAPOBJECT_ClearPatrolPoints(CObject* object);
void MAPOBJECT_ClearStandingFace(CObject* object);
void MAPOBJECT_DestroyChildren(CObject* object);
CObject* MAPOBJECT_FindObjectByTag(uint32_t tag);
const char* MAPOBJECT_GetActionName(const CObject* object);
uint8_t MAPOBJECT_GetActionTrigger(const CObject* object);
uint32_t MAPOBJECT_GetAngle(const CObject* object, int32_t slot);
int32_t MAPOBJECT_GetAttackRange(const CObject* object);
CObject* MAPOBJECT_GetAttacker(const CObject* object);
CObject* MAPOBJECT_GetChild(const CObject* object, int32_t index);
ObjectType* MAPOBJECT_GetDecalType(const CObject* object, bool hit);
int32_t MAPOBJECT_GetDefaultHealth(const ObjectType* type);
int32_t MAPOBJECT_GetDefaultHeight(const ObjectType* type);
int32_t MAPOBJECT_GetDefaultRadius(const ObjectType* type);
FixedVector MAPOBJECT_GetDisplacement(const CObject* object);
void MAPOBJECT_GetDynamicLightColor(const CObject* object, float color[3]);
CObject* MAPOBJECT_GetFaceAction(const CObject* object);
int32_t MAPOBJECT_GetGravityMode(const CObject* object);
int32_t MAPOBJECT_GetHealth(const CObject* object);
int32_t MAPOBJECT_GetHeight(const CObject* object);
int32_t MAPOBJECT_GetIntProperty(CObject* object, const char* name);
int32_t MAPOBJECT_GetLastStruckFace(const CObject* object);
FixedVector MAPOBJECT_GetLastStruckNormal(const CObject* object);
int32_t MAPOBJECT_GetMeleeRange(const CObject* object);
int32_t MAPOBJECT_GetNumChildren(const CObject* object);
int32_t MAPOBJECT_GetNumPatrolPoints(const CObject* object);
FixedVector MAPOBJECT_GetOrigin(const CObject* object);
CObject* MAPOBJECT_GetParent(const CObject* object);
int32_t MAPOBJECT_GetPatrolIndex(const CObject* object);
CObject* MAPOBJECT_GetPatrolPoint(const CObject* object, int32_t index);
const char* MAPOBJECT_GetPickupMessage(const CObject* object);
const char* MAPOBJECT_GetPickupSound(const CObject* object);
FixedVector MAPOBJECT_GetPointInFront(const CObject* object, int32_t distance);
FixedVector MAPOBJECT_GetPosition(const CObject* object);
int32_t MAPOBJECT_GetProjectileHeight(const CObject* object);
int32_t MAPOBJECT_GetRadius(const CObject* object);
const ScriptRecord* MAPOBJECT_GetScript(const CObject* object);
ScriptState* MAPOBJECT_GetScriptState(CObject* object);
uint32_t MAPOBJECT_GetSecondFlags(const CObject* object);
ScriptSpawnPoint MAPOBJECT_GetSpawnPoint(const CObject* object);
int32_t MAPOBJECT_GetSpeed(const CObject* object);
float MAPOBJECT_GetSpreadAngle(const CObject* object);
int32_t MAPOBJECT_GetStandingFace(const CObject* object);
CObject* MAPOBJECT_GetStandingObject(const CObject* object);
const char* MAPOBJECT_GetStringProperty(CObject* object, const char* name);
CObject* MAPOBJECT_GetStruckObject(const CObject* object);
CObject* MAPOBJECT_GetTarget(const CObject* object);
uint32_t MAPOBJECT_GetThingFlags(const CObject* object);
const char* MAPOBJECT_GetThingProperty(const CObject* object, int32_t index);
FixedVector MAPOBJECT_GetVelocity(const CObject* object);
void MAPOBJECT_MoveOutOfPlane(CObject* object, const Plane& plane, bool standsOnNothing);
void MAPOBJECT_MultiplyDamage(CObject* projectile, float factor);
void MAPOBJECT_RestoreSelf(CObject* object, bool keepVariables);
void MAPOBJECT_SetAlpha(CObject* object, uint8_t alpha);
void MAPOBJECT_SetAngle(CObject* object, int32_t slot, uint32_t angle);
void MAPOBJECT_SetAttacker(CObject* object, CObject* attacker);
void MAPOBJECT_SetDisplacement(CObject* object, const FixedVector& displacement);
void MAPOBJECT_SetFaceAction(CObject* object, CObject* action);
void MAPOBJECT_SetFlagBits(CObject* object, int32_t word, uint32_t bits, bool on);
void MAPOBJECT_SetHealth(CObject* object, int32_t health);
void MAPOBJECT_SetIntProperty(CObject* object, const char* name, int32_t value);
void MAPOBJECT_SetOrigin(CObject* object, const FixedVector& origin);
void MAPOBJECT_SetPatrolIndex(CObject* object, int32_t index);
void MAPOBJECT_SetPosition(CObject* object, const FixedVector& position);
void MAPOBJECT_SetSpawnPoint(CObject* object, const ScriptSpawnPoint& point);
void MAPOBJECT_SetTarget(CObject* object, CObject* target);
void MAPOBJECT_SetVelocity(CObject* object, const FixedVector& velocity);
void MAPOBJECT_SetWarmupTicks(CObject* object, int32_t ticks);
void MAPOBJECT_StartTurn(CObject* object, int32_t slot, int32_t ticks);
void MAPOBJECT_StopTurn(CObject* object, int32_t slot);
CMapObject* MAPOBJECT_ToMapObject(CObject* object);
void MAPOBJECT_UpdateGravity(CObject* object, bool findGround);

// Mesh map objects (game/mesh_map_object.h).
void MESHMAPOBJECT_CopyMeshScale(CObject* to, const CObject* from);
void MESHMAPOBJECT_FadeOutShadow(CObject* object, int32_t ticks);
void MESHMAPOBJECT_ForceUpdateAnimation(CObject* object);
bool MESHMAPOBJECT_GetBoneMatrix(CObject* object, const char* bone, float matrix[16]);
bool MESHMAPOBJECT_SetAnimation(CObject* object, const char* name, int32_t a, int32_t b);
bool MESHMAPOBJECT_SetLookDeltaAnimation(CObject* object, const char* name, int32_t a, int32_t b, int32_t c);
bool MESHMAPOBJECT_SetSecondaryAnimation(CObject* object, const char* name);

// The player (game/player.h, game/player_spawn.h).
CObject* PLAYER_GetPlayerObject();
void PLAYER_ClearKillChain(CObject* player);
void PLAYER_ClearViewOffsets(CObject* player);
int32_t PLAYER_GetCrouchOffset(const CObject* player);
CObject* PLAYER_GetCurrentWeapon(const CObject* player);
int32_t PLAYER_GetKillChainKills(const CObject* player);
uint32_t PLAYER_GetKillChainTicks(const CObject* player);
int32_t PLAYER_GetLives(const CObject* player);
FixedVector PLAYER_GetPositionHistory(const CObject* player, uint32_t slot);
int32_t PLAYER_GetScore(const CObject* player);
int32_t PLAYER_GetScore();
void PLAYER_ResetFinisherValues(CObject* player);
void PLAYER_RevivePlayer();
void PLAYER_SetViewTarget(CObject* player, CObject* target, int32_t turnTicks, int32_t releaseTick);
void PLAYER_StartViewZoom(CObject* player, bool in, float angle, int32_t ticks);
void PLAYER_StoreCheckpoint(CObject* player);
void PLAYER_AllowWeaponSwitching(CObject* player, bool allow);
int32_t PLAYER_GetEyeHeight(const CObject* player);
uint32_t PLAYER_GetFinisherLevel(const CObject* player);
uint32_t PLAYER_GetInputButtons(const CObject* player);
bool PLAYER_HasPendingWeapon(const CObject* player);
bool PLAYER_IsPlayerIdle(const CObject* player);
bool PLAYER_IsPlayerMoving(const CObject* player);
void PLAYER_SetChainFinisherProgress(CObject* player, int32_t hold, int32_t progress);
void PLAYER_SetRumble(CObject* player, int32_t a, int32_t b, int32_t c, int32_t d);

// Cameras (game/camera.h).
void CAMERA_FollowMoved(CObject* object);
CameraShake* CAMERA_GetShake(CObject* camera);
void PLAYER_RevertCamera();
void PLAYER_SwitchCamera(CObject* object);

// Lights (game/light_object.h).
void LIGHT_RelinkFaceTagGroup(uint32_t groupIndex);
void LIGHT_SetupDynamicLight(CObject* light, float radius, float intensity, int32_t counter, CObject* target, const float color[3]);
void LIGHT_SetLightColor(CObject* light, const float color[3]);
void LIGHT_SetLightDuration(CObject* light, int32_t ticks);
void LIGHT_SetLightIntensity(CObject* light, float intensity);
void LIGHT_SetLightRadius(CObject* light, float radius);
void LIGHT_SwitchLight(CObject* light, bool on);
void LIGHT_UnlinkLightFromGroup(CObject* light, uint32_t group);

// Weapons (game/weapon_object.h).
const ScriptRecord* WEAPONOBJECT_GetWeaponScript(const CObject* weapon);
ScriptState* WEAPONOBJECT_GetWeaponScriptState(CObject* weapon);
bool WEAPONOBJECT_ChangeToBestWeapon(CObject* player);
bool WEAPONOBJECT_ChangeToVictoryMesh(CObject* weapon);
bool WEAPONOBJECT_DepleteAmmo(CObject* weapon, int32_t amount);
bool WEAPONOBJECT_GetAmmo(const CObject* weapon, ScriptAmmo& ammo);
CObject* WEAPONOBJECT_GetWeaponLight(const CObject* weapon);
CObject* WEAPONOBJECT_GetWeaponOwner(const CObject* weapon);
void WEAPONOBJECT_HitscanAttack(CObject* weapon, int32_t damage, float horizontalSpread, float verticalSpread,
                                int32_t range, int32_t flags);
void WEAPONOBJECT_ProjectileAttack(CObject* weapon, ObjectType* type, float, float, int32_t flags);
void WEAPONOBJECT_RampAnimationSpeed(CObject* weapon, float speed, float target, float seconds);
void WEAPONOBJECT_ReloadClip(CObject* weapon, int32_t units);
void WEAPONOBJECT_SetBoneRotation(CObject* weapon, const char* bone, uint32_t perTick, bool byFinisher);
bool WEAPONOBJECT_SetWeaponAnimation(CObject* weapon, const char* name, int32_t a, int32_t b);
void WEAPONOBJECT_SetWeaponEffectType(CObject* weapon, int32_t which, ObjectType* type);
void WEAPONOBJECT_SetWeaponLight(CObject* weapon, CObject* light);
bool WEAPONOBJECT_SetWeaponSecondaryAnimation(CObject* weapon, const char* name);
int32_t WEAPONOBJECT_SlashAttack(CObject* weapon, uint32_t rays, uint32_t arc, int32_t damage, int32_t range,
                                 int32_t flags);
void WEAPONOBJECT_SpawnWeaponParticles(CObject* weapon, ObjectType* type, int32_t count, bool flag, int32_t offsetA,
                                       int32_t offsetB, bool atMuzzle);
bool WEAPONOBJECT_UnlimitedAmmo();

// Other kinds: particles, decals, lasers, power-ups, spawners, sentries, wave missiles, sound objects, items, chain finishers.
float CHAINFINISHER_GetDamageMultiplier(int32_t level);
void DECAL_ClearRemoveOnRevive(CObject* decal);
void LASER_PlaceLaser(CObject* laser, const FixedVector& start, uint32_t yaw, uint32_t pitch);
void LASER_SetLaserLength(CObject* laser, float length);
void PARTICLE_SpawnParticles(ObjectType* type, const FixedVector& origin, uint32_t yaw, uint32_t pitch, const Plane* plane, int32_t count, bool weapon);
float POWERUP_GetDamageMultiplier(const CObject* object);
SentryMotion* SENTRY_GetSentryMotion(CObject* sentry);
const char* SOUNDOBJECT_GetSoundName(const CObject* soundObject);
void SPAWNER_AddSpawnType(CObject* spawner, ObjectType* type);
void SPAWNER_CopySpawnerByte(CObject* spawned, const CObject* spawner);
int32_t SPAWNER_GetNumSpawnTypes(const CObject* spawner);
uint32_t SPAWNER_GetSpawnIndex(const CObject* spawner);
ObjectType* SPAWNER_GetSpawnType(const CObject* spawner, int32_t index);
void SPAWNER_SetSpawnIndex(CObject* spawner, uint32_t index);
WaveMissileMotion* WAVEMISSILE_GetWaveMissileMotion(CObject* missile);

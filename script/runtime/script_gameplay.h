// The operations of the gameplay classes that the AI attack commands call.
// The gameplay classes are built into the same library and called by name,
// but they sit above the script runtimes: a command file that reaches them
// through this header includes none of their headers. The two records the
// commands and the classes share are defined here, and the gameplay headers
// take them from here. Each declaration is the module's own;
// tests/script/runtime/script_gameplay_test.cpp checks them against the
// modules' headers.
#pragma once

#include "world/plane.h"

#include <cstdint>

class CObject;
struct ObjectType;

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

// Map objects (game/map_object_access.h, game/map_object.h).
void MAPOBJECT_ActivateAction(CObject* object);
void MAPOBJECT_AddChild(CObject* parent, CObject* child);
void MAPOBJECT_ApplyThrust(CObject* object, const FixedVector& direction, int32_t force);
void MAPOBJECT_AttachTo(CObject* child, CObject* parent);
void MAPOBJECT_CalcBoundingBox(CObject* object);
void MAPOBJECT_CheckNewProjectile(CObject* shooter, CObject* projectile);
const char* MAPOBJECT_GetActionName(const CObject* object);
uint32_t MAPOBJECT_GetAngle(const CObject* object, int32_t slot);
CObject* MAPOBJECT_GetAttacker(const CObject* object);
CObject* MAPOBJECT_GetChild(const CObject* object, int32_t index);
ObjectType* MAPOBJECT_GetDecalType(const CObject* object, bool hit);
int32_t MAPOBJECT_GetDefaultHeight(const ObjectType* type);
int32_t MAPOBJECT_GetDefaultRadius(const ObjectType* type);
FixedVector MAPOBJECT_GetDisplacement(const CObject* object);
int32_t MAPOBJECT_GetGravityMode(const CObject* object);
int32_t MAPOBJECT_GetHealth(const CObject* object);
int32_t MAPOBJECT_GetHeight(const CObject* object);
int32_t MAPOBJECT_GetMeleeRange(const CObject* object);
int32_t MAPOBJECT_GetNumChildren(const CObject* object);
CObject* MAPOBJECT_GetParent(const CObject* object);
const char* MAPOBJECT_GetPickupMessage(const CObject* object);
const char* MAPOBJECT_GetPickupSound(const CObject* object);
FixedVector MAPOBJECT_GetPointInFront(const CObject* object, int32_t distance);
FixedVector MAPOBJECT_GetPosition(const CObject* object);
int32_t MAPOBJECT_GetProjectileHeight(const CObject* object);
int32_t MAPOBJECT_GetRadius(const CObject* object);
uint32_t MAPOBJECT_GetSecondFlags(const CObject* object);
ScriptSpawnPoint MAPOBJECT_GetSpawnPoint(const CObject* object);
int32_t MAPOBJECT_GetSpeed(const CObject* object);
float MAPOBJECT_GetSpreadAngle(const CObject* object);
int32_t MAPOBJECT_GetStandingFace(const CObject* object);
CObject* MAPOBJECT_GetStandingObject(const CObject* object);
CObject* MAPOBJECT_GetStruckObject(const CObject* object);
CObject* MAPOBJECT_GetTarget(const CObject* object);
uint32_t MAPOBJECT_GetThingFlags(const CObject* object);
FixedVector MAPOBJECT_GetVelocity(const CObject* object);
void MAPOBJECT_MultiplyDamage(CObject* projectile, float factor);
void MAPOBJECT_SetAngle(CObject* object, int32_t slot, uint32_t angle);
void MAPOBJECT_SetDisplacement(CObject* object, const FixedVector& displacement);
void MAPOBJECT_SetFlagBits(CObject* object, int32_t word, uint32_t bits, bool on);
void MAPOBJECT_SetOrigin(CObject* object, const FixedVector& origin);
void MAPOBJECT_SetPosition(CObject* object, const FixedVector& position);
void MAPOBJECT_SetSpawnPoint(CObject* object, const ScriptSpawnPoint& point);
void MAPOBJECT_SetTarget(CObject* object, CObject* target);
void MAPOBJECT_SetVelocity(CObject* object, const FixedVector& velocity);
void MAPOBJECT_SetWarmupTicks(CObject* object, int32_t ticks);

// Mesh map objects (game/mesh_map_object.h).
void MESHMAPOBJECT_CopyMeshScale(CObject* to, const CObject* from);
bool MESHMAPOBJECT_GetBoneMatrix(CObject* object, const char* bone, float matrix[16]);

// The player (game/player.h).
CObject* PLAYER_GetPlayerObject();
int32_t PLAYER_GetCrouchOffset(const CObject* player);
uint32_t PLAYER_GetKillChainTicks(const CObject* player);
void PLAYER_ResetFinisherValues(CObject* player);

// Other kinds: lasers, power-ups, spawners, wave missiles, chain finishers.
void LASER_PlaceLaser(CObject* laser, const FixedVector& start, uint32_t yaw, uint32_t pitch);
void LASER_SetLaserLength(CObject* laser, float length);
float POWERUP_GetDamageMultiplier(const CObject* object);
void SPAWNER_CopySpawnerByte(CObject* spawned, const CObject* spawner);
int32_t SPAWNER_GetNumSpawnTypes(const CObject* spawner);
uint32_t SPAWNER_GetSpawnIndex(const CObject* spawner);
ObjectType* SPAWNER_GetSpawnType(const CObject* spawner, int32_t index);
void SPAWNER_SetSpawnIndex(CObject* spawner, uint32_t index);
WaveMissileMotion* WAVEMISSILE_GetWaveMissileMotion(CObject* missile);
float CHAINFINISHER_GetDamageMultiplier(int32_t level);

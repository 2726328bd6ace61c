// The declarations of script/runtime/script_gameplay.h are the modules' own:
// with both in one unit, a declaration that differs from its module's
// (another return type, or other parameters that make it a second function)
// does not compile here.
#include "script/runtime/script_gameplay.h"

#include "game/content_tables.h"
#include "game/laser_object.h"
#include "game/map_object.h"
#include "game/map_object_access.h"
#include "game/mesh_map_object.h"
#include "game/player.h"
#include "game/powerup_object.h"
#include "game/spawner_object.h"
#include "game/wave_missile_object.h"

namespace {

// Names one function: an overloaded name is no template argument.
template <auto function> constexpr bool kOneFunction = true;

static_assert(
    kOneFunction<&MAPOBJECT_AddChild> &&
    kOneFunction<&MAPOBJECT_ApplyThrust> &&
    kOneFunction<&MAPOBJECT_AttachTo> &&
    kOneFunction<&MAPOBJECT_CalcBoundingBox> &&
    kOneFunction<&MAPOBJECT_CheckNewProjectile> &&
    kOneFunction<&MAPOBJECT_GetActionName> &&
    kOneFunction<&MAPOBJECT_GetAngle> &&
    kOneFunction<&MAPOBJECT_GetAttacker> &&
    kOneFunction<&MAPOBJECT_GetChild> &&
    kOneFunction<&MAPOBJECT_GetDecalType> &&
    kOneFunction<&MAPOBJECT_GetDefaultHeight> &&
    kOneFunction<&MAPOBJECT_GetDefaultRadius> &&
    kOneFunction<&MAPOBJECT_GetDisplacement> &&
    kOneFunction<&MAPOBJECT_GetGravityMode> &&
    kOneFunction<&MAPOBJECT_GetHealth> &&
    kOneFunction<&MAPOBJECT_GetHeight> &&
    kOneFunction<&MAPOBJECT_GetMeleeRange> &&
    kOneFunction<&MAPOBJECT_GetNumChildren> &&
    kOneFunction<&MAPOBJECT_GetParent> &&
    kOneFunction<&MAPOBJECT_GetPickupMessage> &&
    kOneFunction<&MAPOBJECT_GetPickupSound> &&
    kOneFunction<&MAPOBJECT_GetPosition> &&
    kOneFunction<&MAPOBJECT_GetProjectileHeight> &&
    kOneFunction<&MAPOBJECT_GetRadius> &&
    kOneFunction<&MAPOBJECT_GetSecondFlags> &&
    kOneFunction<&MAPOBJECT_GetSpawnPoint> &&
    kOneFunction<&MAPOBJECT_GetSpeed> &&
    kOneFunction<&MAPOBJECT_GetSpreadAngle> &&
    kOneFunction<&MAPOBJECT_GetStandingFace> &&
    kOneFunction<&MAPOBJECT_GetStandingObject> &&
    kOneFunction<&MAPOBJECT_GetStruckObject> &&
    kOneFunction<&MAPOBJECT_GetTarget> &&
    kOneFunction<&MAPOBJECT_GetThingFlags> &&
    kOneFunction<&MAPOBJECT_GetVelocity> &&
    kOneFunction<&MAPOBJECT_MultiplyDamage> &&
    kOneFunction<&MAPOBJECT_SetAngle> &&
    kOneFunction<&MAPOBJECT_SetDisplacement> &&
    kOneFunction<&MAPOBJECT_SetFlagBits> &&
    kOneFunction<&MAPOBJECT_SetOrigin> &&
    kOneFunction<&MAPOBJECT_SetPosition> &&
    kOneFunction<&MAPOBJECT_SetSpawnPoint> &&
    kOneFunction<&MAPOBJECT_SetTarget> &&
    kOneFunction<&MAPOBJECT_SetVelocity> &&
    kOneFunction<&MAPOBJECT_SetWarmupTicks> &&
    kOneFunction<&MESHMAPOBJECT_CopyMeshScale> &&
    kOneFunction<&MESHMAPOBJECT_GetBoneMatrix> &&
    kOneFunction<&PLAYER_GetPlayerObject> &&
    kOneFunction<&PLAYER_GetCrouchOffset> &&
    kOneFunction<&PLAYER_GetKillChainTicks> &&
    kOneFunction<&PLAYER_ResetFinisherValues> &&
    kOneFunction<&LASER_PlaceLaser> &&
    kOneFunction<&LASER_SetLaserLength> &&
    kOneFunction<&POWERUP_GetDamageMultiplier> &&
    kOneFunction<&SPAWNER_CopySpawnerByte> &&
    kOneFunction<&SPAWNER_GetNumSpawnTypes> &&
    kOneFunction<&SPAWNER_GetSpawnIndex> &&
    kOneFunction<&SPAWNER_GetSpawnType> &&
    kOneFunction<&SPAWNER_SetSpawnIndex> &&
    kOneFunction<&WAVEMISSILE_GetWaveMissileMotion> &&
    kOneFunction<&CHAINFINISHER_GetDamageMultiplier>);

// Overloaded for the classes that know the map object: the object form is the one declared.
[[maybe_unused]] const auto kActivateAction = static_cast<void (*)(CObject*)>(&MAPOBJECT_ActivateAction);
[[maybe_unused]] const auto kGetPointInFront = static_cast<FixedVector (*)(const CObject*, int32_t)>(&MAPOBJECT_GetPointInFront);

} // namespace

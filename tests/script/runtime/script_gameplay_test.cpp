// The declarations of script/runtime/script_gameplay.h are the modules' own:
// with both in one unit, a declaration that differs from its module's
// (another return type, or other parameters that make it a second function)
// does not compile here.
#include "script/runtime/script_gameplay.h"

#include "game/camera.h"
#include "game/camera_texture_object.h"
#include "game/chain_lock.h"
#include "game/cheats.h"
#include "game/content_table.h"
#include "game/content_tables.h"
#include "game/corona_object.h"
#include "game/decal.h"
#include "game/deferred_work.h"
#include "game/game_classes.h"
#include "game/item_objects.h"
#include "game/laser_object.h"
#include "game/light_object.h"
#include "game/map_object.h"
#include "game/map_object_access.h"
#include "game/map_object_internal.h"
#include "game/mesh_map_object.h"
#include "game/particles.h"
#include "game/player.h"
#include "game/player_spawn.h"
#include "game/player_start.h"
#include "game/powerup_object.h"
#include "game/render_view.h"
#include "game/saved_record.h"
#include "game/sentry_object.h"
#include "game/sound_object.h"
#include "game/spawner_object.h"
#include "game/wave_missile_object.h"
#include "game/weapon_object.h"

namespace {

// Names one function: an overloaded name is no template argument.
template <auto function> constexpr bool kOneFunction = true;

// Each term is just true, so the assertion can only fail by not compiling. Taking &name as an auto
// template argument needs the name to resolve to exactly one function, so an overload declared for
// any listed function stops this unit from building. A function added to script_gameplay.h belongs
// in this list. The order of the terms has no effect.
static_assert(
    kOneFunction<&MAPOBJECT_AddChild> &&
    kOneFunction<&MAPOBJECT_AddPatrolPoint> &&
    kOneFunction<&MAPOBJECT_ApplyThrust> &&
    kOneFunction<&MAPOBJECT_AttachTo> &&
    kOneFunction<&MAPOBJECT_CalcBoundingBox> &&
    kOneFunction<&MAPOBJECT_CheckNewProjectile> &&
    kOneFunction<&MAPOBJECT_ClearPatrolPoints> &&
    kOneFunction<&MAPOBJECT_ClearStandingFace> &&
    kOneFunction<&MAPOBJECT_DestroyChildren> &&
    kOneFunction<&MAPOBJECT_FindObjectByTag> &&
    kOneFunction<&MAPOBJECT_GetActionName> &&
    kOneFunction<&MAPOBJECT_GetActionTrigger> &&
    kOneFunction<&MAPOBJECT_GetAngle> &&
    kOneFunction<&MAPOBJECT_GetAttackRange> &&
    kOneFunction<&MAPOBJECT_GetAttacker> &&
    kOneFunction<&MAPOBJECT_GetChild> &&
    kOneFunction<&MAPOBJECT_GetDecalType> &&
    kOneFunction<&MAPOBJECT_GetDefaultHealth> &&
    kOneFunction<&MAPOBJECT_GetDefaultHeight> &&
    kOneFunction<&MAPOBJECT_GetDefaultRadius> &&
    kOneFunction<&MAPOBJECT_GetDisplacement> &&
    kOneFunction<&MAPOBJECT_GetDynamicLightColor> &&
    kOneFunction<&MAPOBJECT_GetFaceAction> &&
    kOneFunction<&MAPOBJECT_GetGravityMode> &&
    kOneFunction<&MAPOBJECT_GetHealth> &&
    kOneFunction<&MAPOBJECT_GetHeight> &&
    kOneFunction<&MAPOBJECT_GetIntProperty> &&
    kOneFunction<&MAPOBJECT_GetLastStruckFace> &&
    kOneFunction<&MAPOBJECT_GetLastStruckNormal> &&
    kOneFunction<&MAPOBJECT_GetMeleeRange> &&
    kOneFunction<&MAPOBJECT_GetNumChildren> &&
    kOneFunction<&MAPOBJECT_GetNumPatrolPoints> &&
    kOneFunction<&MAPOBJECT_GetOrigin> &&
    kOneFunction<&MAPOBJECT_GetParent> &&
    kOneFunction<&MAPOBJECT_GetPatrolIndex> &&
    kOneFunction<&MAPOBJECT_GetPatrolPoint> &&
    kOneFunction<&MAPOBJECT_GetPickupMessage> &&
    kOneFunction<&MAPOBJECT_GetPickupSound> &&
    kOneFunction<&MAPOBJECT_GetPosition> &&
    kOneFunction<&MAPOBJECT_GetProjectileHeight> &&
    kOneFunction<&MAPOBJECT_GetRadius> &&
    kOneFunction<&MAPOBJECT_GetScript> &&
    kOneFunction<&MAPOBJECT_GetScriptState> &&
    kOneFunction<&MAPOBJECT_GetSecondFlags> &&
    kOneFunction<&MAPOBJECT_GetSpawnPoint> &&
    kOneFunction<&MAPOBJECT_GetSpeed> &&
    kOneFunction<&MAPOBJECT_GetSpreadAngle> &&
    kOneFunction<&MAPOBJECT_GetStandingFace> &&
    kOneFunction<&MAPOBJECT_GetStandingObject> &&
    kOneFunction<&MAPOBJECT_GetStringProperty> &&
    kOneFunction<&MAPOBJECT_GetStruckObject> &&
    kOneFunction<&MAPOBJECT_GetTarget> &&
    kOneFunction<&MAPOBJECT_GetThingFlags> &&
    kOneFunction<&MAPOBJECT_GetThingProperty> &&
    kOneFunction<&MAPOBJECT_GetVelocity> &&
    kOneFunction<&MAPOBJECT_MoveOutOfPlane> &&
    kOneFunction<&MAPOBJECT_MultiplyDamage> &&
    kOneFunction<&MAPOBJECT_RestoreSelf> &&
    kOneFunction<&MAPOBJECT_SetAlpha> &&
    kOneFunction<&MAPOBJECT_SetAngle> &&
    kOneFunction<&MAPOBJECT_SetAttacker> &&
    kOneFunction<&MAPOBJECT_SetDisplacement> &&
    kOneFunction<&MAPOBJECT_SetFaceAction> &&
    kOneFunction<&MAPOBJECT_SetFlagBits> &&
    kOneFunction<&MAPOBJECT_SetHealth> &&
    kOneFunction<&MAPOBJECT_SetIntProperty> &&
    kOneFunction<&MAPOBJECT_SetOrigin> &&
    kOneFunction<&MAPOBJECT_SetPatrolIndex> &&
    kOneFunction<&MAPOBJECT_SetPosition> &&
    kOneFunction<&MAPOBJECT_SetSpawnPoint> &&
    kOneFunction<&MAPOBJECT_SetTarget> &&
    kOneFunction<&MAPOBJECT_SetVelocity> &&
    kOneFunction<&MAPOBJECT_SetWarmupTicks> &&
    kOneFunction<&MAPOBJECT_StartTurn> &&
    kOneFunction<&MAPOBJECT_StopTurn> &&
    kOneFunction<&MAPOBJECT_ToMapObject> &&
    kOneFunction<&MAPOBJECT_UpdateGravity> &&
    kOneFunction<&MESHMAPOBJECT_CopyMeshScale> &&
    kOneFunction<&MESHMAPOBJECT_FadeOutShadow> &&
    kOneFunction<&MESHMAPOBJECT_ForceUpdateAnimation> &&
    kOneFunction<&MESHMAPOBJECT_GetBoneMatrix> &&
    kOneFunction<&MESHMAPOBJECT_SetAnimation> &&
    kOneFunction<&MESHMAPOBJECT_SetLookDeltaAnimation> &&
    kOneFunction<&MESHMAPOBJECT_SetSecondaryAnimation> &&
    kOneFunction<&PLAYER_GetPlayerObject> &&
    kOneFunction<&PLAYER_ClearViewOffsets> &&
    kOneFunction<&PLAYER_GetCrouchOffset> &&
    kOneFunction<&PLAYER_GetCurrentWeapon> &&
    kOneFunction<&PLAYER_GetKillChainKills> &&
    kOneFunction<&PLAYER_GetKillChainTicks> &&
    kOneFunction<&PLAYER_GetLives> &&
    kOneFunction<&PLAYER_GetPositionHistory> &&
    kOneFunction<&PLAYER_ResetFinisherValues> &&
    kOneFunction<&PLAYER_RevivePlayer> &&
    kOneFunction<&PLAYER_SetViewTarget> &&
    kOneFunction<&PLAYER_StartViewZoom> &&
    kOneFunction<&PLAYER_StoreCheckpoint> &&
    kOneFunction<&CAMERA_FollowMoved> &&
    kOneFunction<&CAMERA_GetShake> &&
    kOneFunction<&PLAYER_RevertCamera> &&
    kOneFunction<&PLAYER_SwitchCamera> &&
    kOneFunction<&LIGHT_RelinkFaceTagGroup> &&
    kOneFunction<&LIGHT_SetupDynamicLight> &&
    kOneFunction<&LIGHT_SwitchLight> &&
    kOneFunction<&LIGHT_UnlinkLightFromGroup> &&
    kOneFunction<&WEAPONOBJECT_GetWeaponScript> &&
    kOneFunction<&WEAPONOBJECT_GetWeaponScriptState> &&
    kOneFunction<&CHAINFINISHER_GetDamageMultiplier> &&
    kOneFunction<&DECAL_ClearRemoveOnRevive> &&
    kOneFunction<&LASER_PlaceLaser> &&
    kOneFunction<&LASER_SetLaserLength> &&
    kOneFunction<&PARTICLE_SpawnParticles> &&
    kOneFunction<&POWERUP_GetDamageMultiplier> &&
    kOneFunction<&SENTRY_GetSentryMotion> &&
    kOneFunction<&SOUNDOBJECT_GetSoundName> &&
    kOneFunction<&SPAWNER_AddSpawnType> &&
    kOneFunction<&SPAWNER_CopySpawnerByte> &&
    kOneFunction<&SPAWNER_GetNumSpawnTypes> &&
    kOneFunction<&SPAWNER_GetSpawnIndex> &&
    kOneFunction<&SPAWNER_GetSpawnType> &&
    kOneFunction<&SPAWNER_SetSpawnIndex> &&
    kOneFunction<&WAVEMISSILE_GetWaveMissileMotion>);

// Names overloaded for the classes that know the map object or the player:
// the object form is the one declared.
[[maybe_unused]] const auto kMAPOBJECTActivateAction = static_cast<void (*)(CObject*)>(&MAPOBJECT_ActivateAction);
// A static_cast to a function pointer type picks the overload with exactly these parameters and
// return type, and fails to compile if there is none. This line therefore fixes the declared form
// of MAPOBJECT_GetPointInFront as taking a const CObject* and an int32_t and returning a
// FixedVector. The constants are never read, which is why they are marked maybe_unused.
[[maybe_unused]] const auto kMAPOBJECTGetPointInFront = static_cast<FixedVector (*)(const CObject*, int32_t)>(&MAPOBJECT_GetPointInFront);
// PLAYER_ClearKillChain must have a form that takes a CObject* and returns nothing.
[[maybe_unused]] const auto kPLAYERClearKillChain = static_cast<void (*)(CObject*)>(&PLAYER_ClearKillChain);
// Both forms of PLAYER_GetScore are pinned: this one takes a const CObject*, and the next one
// takes no argument. Both return int32_t, so each must stay declared with exactly these
// parameters.
[[maybe_unused]] const auto kPLAYERGetScore = static_cast<int32_t (*)(const CObject*)>(&PLAYER_GetScore);
// A cast to a parameterless int32_t function pointer selects the form of PLAYER_GetScore that
// takes no argument.
[[maybe_unused]] const auto kPLAYERGetScoreOfThePlayer = static_cast<int32_t (*)()>(&PLAYER_GetScore);

} // namespace

// What the script runtimes reach of the gameplay classes through a table:
// the map objects and their kinds, the player, cameras, lights, particles
// and decals, lent whole by the gameplay classes with their types (tests
// lend their own). An entry that nobody lent stops the script that needs it
// with the recoverable "%s: %s is not available!" (the command's own name
// and the entry's). Runtimes call an entry through SCRIPT_OBJECT, which
// makes that check. The front end and the world's queries are called by
// their own names.
#pragma once

#include "world/collision_geometry.h"
#include "world/plane.h"

#include <cstdint>

class CObject;
class CMapObject;
struct ObjectType;
struct ScriptRecord;
struct ScriptState;

// Where the firing commands launch from (setspawnposition and its kin).
struct ScriptSpawnPoint {
    FixedVector position;
    uint32_t yaw;
    uint32_t pitch;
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

// The ammunition a weapon uses, as its owner carries it.
struct ScriptAmmo {
    bool usesAmmo;    // false: the weapon needs none
    bool carried;     // the owner carries an ammunition item of the weapon's type
    bool hasClip;
    int32_t amount;   // the reserve
    int32_t clip;     // rounds in the clip
    int32_t clipSize;
    int32_t lowLevel; // at or below it the low-ammunition warning shows
};

struct ScriptObjectAccess {
    // Map objects (CMapObject). Angle slots: 0 yaw, 1 pitch, 2 roll.
    FixedVector (*GetPosition)(const CObject* object);
    // CMapObject::SetPosition: stores it and relinks the object (gravity
    // mode, box, octree, quadtree, moved and lighting marks).
    void (*SetPosition)(CObject* object, const FixedVector& position);
    FixedVector (*GetOrigin)(const CObject* object);
    void (*SetOrigin)(CObject* object, const FixedVector& origin);
    FixedVector (*GetDisplacement)(const CObject* object); // per tick
    void (*SetDisplacement)(CObject* object, const FixedVector& displacement);
    FixedVector (*GetVelocity)(const CObject* object);
    void (*SetVelocity)(CObject* object, const FixedVector& velocity);
    uint32_t (*GetAngle)(const CObject* object, int32_t slot);
    void (*SetAngle)(CObject* object, int32_t slot, uint32_t angle);
    void (*StartTurn)(CObject* object, int32_t slot, int32_t ticks);
    void (*StopTurn)(CObject* object, int32_t slot);
    int32_t (*GetRadius)(const CObject* object); // 16.16
    int32_t (*GetHeight)(const CObject* object); // 16.16
    // The radius and height of a type's default instance.
    int32_t (*GetDefaultRadius)(const ObjectType* type);
    int32_t (*GetDefaultHeight)(const ObjectType* type);
    // Sets (on) or clears bits of the first (word 0) or second (word 1)
    // flags word as stored, without further work.
    void (*SetFlagBits)(CObject* object, int32_t word, uint32_t bits, bool on);
    uint32_t (*GetSecondFlags)(const CObject* object);
    uint32_t (*GetThingFlags)(const CObject* object); // of the map placement
    int32_t (*GetStandingFace)(const CObject* object); // -1 for none
    CObject* (*GetStandingObject)(const CObject* object);
    // CMapObject::ClearStandingFace, with the object stood on.
    void (*ClearStandingFace)(CObject* object);
    int32_t (*GetGravityMode)(const CObject* object); // 0 none, 1 normal, 2 inverted
    // Recomputes the gravity mode and what depends on it; with findGround
    // the object also looks for the face and object under it again.
    void (*UpdateGravity)(CObject* object, bool findGround);
    int32_t (*GetSpeed)(const CObject* object); // CMapObject::GetSpeed, 16.16
    CObject* (*GetTarget)(const CObject* object); // CMapObject::GetTarget
    void (*SetTarget)(CObject* object, CObject* target);
    CObject* (*GetAttacker)(const CObject* object); // the last event's sender
    void (*SetAttacker)(CObject* object, CObject* attacker);
    CObject* (*GetStruckObject)(const CObject* object);
    CObject* (*GetParent)(const CObject* object);
    // CMapObject::AttachTo: the parent pointer set and the child list joined.
    void (*AttachTo)(CObject* child, CObject* parent);
    // The child list joined, the parent pointer left alone.
    void (*AddChild)(CObject* parent, CObject* child);
    int32_t (*GetNumChildren)(const CObject* object);
    CObject* (*GetChild)(const CObject* object, int32_t index);
    int32_t (*GetNumPatrolPoints)(const CObject* object);
    CObject* (*GetPatrolPoint)(const CObject* object, int32_t index); // may be null
    int32_t (*GetPatrolIndex)(const CObject* object);
    void (*SetPatrolIndex)(CObject* object, int32_t index);
    void (*ClearPatrolPoints)(CObject* object);
    ScriptSpawnPoint (*GetSpawnPoint)(const CObject* object);
    void (*SetSpawnPoint)(CObject* object, const ScriptSpawnPoint& point);
    // The object's AI script (null without one) and its script state.
    const ScriptRecord* (*GetScript)(const CObject* object);
    ScriptState* (*GetScriptState)(CObject* object);
    int32_t (*GetMeleeRange)(const CObject* object);       // 16.16
    int32_t (*GetAttackRange)(const CObject* object);      // 16.16
    int32_t (*GetProjectileHeight)(const CObject* object); // 16.16
    float (*GetSpreadAngle)(const CObject* object);        // degrees
    void (*GetDynamicLightColor)(const CObject* object, float color[3]);
    // The resolved "decal" type, or with hit the "hitdecal" type; null for none.
    ObjectType* (*GetDecalType)(const CObject* object, bool hit);
    const char* (*GetPickupMessage)(const CObject* object);
    const char* (*GetPickupSound)(const CObject* object);
    const char* (*GetActionName)(const CObject* object);
    uint8_t (*GetActionTrigger)(const CObject* object); // 1: the action starts at death
    void (*ActivateAction)(CObject* object);            // MAPOBJECT_ActivateAction
    void (*SetWarmupTicks)(CObject* object, int32_t ticks);
    int32_t (*GetHealth)(const CObject* object);
    void (*SetHealth)(CObject* object, int32_t health);
    const char* (*GetThingProperty)(const CObject* object, int32_t index); // 0-4
    FixedVector (*GetLastStruckNormal)(const CObject* object);
    int32_t (*GetLastStruckFace)(const CObject* object); // -1 for none
    void (*SetAlpha)(CObject* object, uint8_t alpha);
    int32_t (*GetIntProperty)(CObject* object, const char* name);
    const char* (*GetStringProperty)(CObject* object, const char* name);
    void (*SetIntProperty)(CObject* object, const char* name, int32_t value);
    void (*CalcBoundingBox)(CObject* object);
    void (*ApplyThrust)(CObject* object, const FixedVector& direction, int32_t force);
    FixedVector (*GetPointInFront)(const CObject* object, int32_t distance);
    void (*DestroyChildren)(CObject* object);
    void (*RestoreSelf)(CObject* object, bool keepVariables);
    void (*CheckNewProjectile)(CObject* shooter, CObject* projectile); // MAPOBJECT_CheckNewProjectile
    CObject* (*FindObjectByTag)(int32_t tag);                        // MAPOBJECT_FindObjectByTag
    // Multiplies a projectile's four damage values (damage to knockback).
    void (*MultiplyDamage)(CObject* projectile, float factor);
    CMapObject* (*ToMapObject)(CObject* object);

    // Mesh map objects. The animation calls answer false when the mesh has
    // no animation of that name.
    bool (*SetAnimation)(CObject* object, const char* name, int32_t a, int32_t b);
    bool (*SetSecondaryAnimation)(CObject* object, const char* name);
    bool (*SetLookDeltaAnimation)(CObject* object, const char* name, int32_t a, int32_t b, int32_t c);
    // UpdateTransform, the controller's recorded time to 0, UpdateAnimation.
    void (*ForceUpdateAnimation)(CObject* object);
    void (*CopyMeshScale)(CObject* to, const CObject* from);
    // The world matrix (row vectors, translation in 12-14) of the named
    // frame of the mesh; false when it has none.
    bool (*GetBoneMatrix)(CObject* object, const char* bone, float matrix[16]);
    void (*FadeOutShadow)(CObject* object, int32_t ticks);

    // Other kinds.
    SentryMotion* (*GetSentryMotion)(CObject* sentry);
    WaveMissileMotion* (*GetWaveMissileMotion)(CObject* missile);
    int32_t (*GetNumSpawnTypes)(const CObject* spawner);
    ObjectType* (*GetSpawnType)(const CObject* spawner, int32_t index);
    uint32_t (*GetSpawnIndex)(const CObject* spawner);
    void (*SetSpawnIndex)(CObject* spawner, uint32_t index);
    // The spawner's byte that every object it spawns takes.
    void (*CopySpawnerByte)(CObject* spawned, const CObject* spawner);
    const char* (*GetSoundName)(const CObject* soundObject);
    // Switches a dynamic light and marks the objects it lights for a
    // lighting update.
    void (*SwitchLight)(CObject* light, bool on);
    // A new dynamic light at its place: radius, intensity, counter word,
    // switched on, the target, its colour; it gathers its faces and links
    // itself to the map objects it touches.
    void (*SetupDynamicLight)(CObject* light, float radius, float intensity, int32_t counter, CObject* target,
                              const float color[3]);
    void (*PlaceLaser)(CObject* laser, const FixedVector& start, uint32_t yaw, uint32_t pitch);
    void (*SetLaserLength)(CObject* laser, float length);
    CameraShake* (*GetCameraShake)(CObject* camera);

    // The player (PLAYER_GetPlayer; null when there is none).
    CObject* (*GetPlayer)();
    int32_t (*GetCrouchOffset)(const CObject* player); // 0 standing, negative crouched
    // The player's position history: 60 entries, written at tick % 60.
    FixedVector (*GetPositionHistory)(const CObject* player, uint32_t slot);
    float (*GetDamageMultiplier)(const CObject* player); // POWERUP_GetDamageMultiplier
    int32_t (*GetKillChainKills)(const CObject* player);
    uint32_t (*GetKillChainTicks)(const CObject* player);
    // The chain's count, running values, tick counter and markers to 0.
    void (*ClearKillChain)(CObject* player);
    // The two chain values that a finisher shot resets.
    void (*ResetFinisherValues)(CObject* player);

    // Content: the damage multiplier of the chain finisher of that level
    // (CHAINFINISHER_FindChainFinisher; 1.0 without one).
    float (*GetChainFinisherMultiplier)(int32_t level);
    // PARTICLE_SpawnParticles: count particles of the type at the point,
    // launched along yaw and pitch, kept in front of the plane when given.
    void (*SpawnParticles)(ObjectType* type, const FixedVector& origin, uint32_t yaw, uint32_t pitch,
                           const Plane* plane, int32_t count, bool weapon);

    // Face actions and what they carry and push.
    // CMapObject::MoveOutOfPlane: out of the front of the plane; told
    // whether the object stands on nothing.
    void (*MoveOutOfPlane)(CObject* object, const Plane& plane, bool standsOnNothing);
    // The face action a map object is attached to (null for none).
    CObject* (*GetFaceAction)(const CObject* object);
    void (*SetFaceAction)(CObject* object, CObject* action);
    // LIGHT_RelinkFaceTagGroup: the lights take the moved group again.
    void (*RelinkFaceTagGroup)(uint32_t group);
    // Takes the group out of the light's lit groups.
    void (*UnlinkLightFromGroup)(CObject* light, uint32_t group);
    // Spawners and patrols of the map commands.
    void (*AddSpawnType)(CObject* spawner, ObjectType* type);
    void (*AddPatrolPoint)(CObject* object, CObject* point); // null: an empty entry
    int32_t (*GetDefaultHealth)(const ObjectType* type);

    // The camera (PLAYER_GetCamera; null when there is none); placing it on
    // its target again (CCamera::FollowTarget).
    CObject* (*GetCamera)();
    void (*FollowTarget)(CObject* camera);
    void (*SwitchCamera)(CObject* object); // PLAYER_SwitchCamera
    void (*RevertCamera)();                // PLAYER_RevertCamera

    // The player, for the face-action, map and game commands.
    void (*SetViewTarget)(CObject* player, CObject* target, int32_t turnTicks, int32_t releaseTick);
    // The view zoom: zooming in to the angle (degrees) over the ticks, or
    // out over the zoom's own duration.
    void (*StartViewZoom)(CObject* player, bool in, float angle, int32_t ticks);
    // After a teleport: the landing dip and the view bob to 0.
    void (*ClearViewOffsets)(CObject* player);
    int32_t (*GetLives)(const CObject* player);
    void (*RevivePlayer)(); // PLAYER_RevivePlayer
    int32_t (*GetScore)(const CObject* player);
    // A checkpoint: the score and points total and every ammunition item's
    // amounts become the checkpoint values.
    void (*StoreCheckpoint)(CObject* player);
    void (*ClearDecalMark)(CObject* decal);

    // Weapons (CWeaponObject, CMeshWeaponObject) and their owner.
    CObject* (*GetCurrentWeapon)(const CObject* player);
    CObject* (*GetWeaponOwner)(const CObject* weapon);
    const ScriptRecord* (*GetWeaponScript)(const CObject* weapon);
    ScriptState* (*GetWeaponScriptState)(CObject* weapon);
    uint32_t (*GetInputButtons)(const CObject* player);   // the input record's button bits
    bool (*HasPendingWeapon)(const CObject* player);      // a weapon name waits to be applied
    bool (*IsPlayerIdle)(const CObject* player);
    bool (*IsPlayerMoving)(const CObject* player);
    int32_t (*GetEyeHeight)(const CObject* player);       // 16.16
    uint32_t (*GetFinisherLevel)(const CObject* player);  // ticks
    void (*SetChainFinisherProgress)(CObject* player, int32_t hold, int32_t progress);
    bool (*ChangeToBestWeapon)(CObject* player);
    void (*AllowWeaponSwitching)(CObject* player, bool allow);
    void (*SetRumble)(CObject* player, int32_t a, int32_t b, int32_t c, int32_t d);
    // Mesh weapons; the animation calls answer false when the mesh has no
    // animation of that name.
    bool (*SetWeaponAnimation)(CObject* weapon, const char* name, int32_t a, int32_t b);
    bool (*SetWeaponSecondaryAnimation)(CObject* weapon, const char* name);
    // The bone's rotation per tick (binary angle) and whether the finisher
    // scales it; nothing when the mesh has no such bone.
    void (*SetBoneRotation)(CObject* weapon, const char* bone, uint32_t perTick, bool byFinisher);
    // The keyed track speed of the mesh layer: the current track's speed
    // now, and a keyed change to another over the seconds.
    void (*RampAnimationSpeed)(CObject* weapon, float speed, float target, float seconds);
    bool (*ChangeToVictoryMesh)(CObject* weapon); // false: no victory mesh
    // The object types spawned where hitscan shots hit (which 0) and along
    // their trail (which 1); null clears.
    void (*SetWeaponEffectType)(CObject* weapon, int32_t which, ObjectType* type);
    void (*HitscanAttack)(CObject* weapon, int32_t damage, float horizontalSpread, float verticalSpread,
                          int32_t range, int32_t flags);
    void (*ProjectileAttack)(CObject* weapon, ObjectType* type, float horizontalSpread, float verticalSpread,
                             int32_t flags);
    // Bit 0: an object was hit; bit 1: a face.
    int32_t (*SlashAttack)(CObject* weapon, int32_t rays, uint32_t angle, int32_t damage, int32_t range, bool flags);
    // Particles at the weapon, or at its muzzle; the offsets are 16.16.
    void (*SpawnWeaponParticles)(CObject* weapon, ObjectType* type, int32_t count, bool flag, int32_t offsetA,
                                 int32_t offsetB, bool atMuzzle);
    bool (*GetWeaponAmmo)(CObject* weapon, ScriptAmmo& ammo); // false without a weapon type's ammunition item
    void (*SetWeaponAmmo)(CObject* weapon, int32_t amount, int32_t clip);
    // The weapon's own dynamic light (null for none) and its values.
    CObject* (*GetWeaponLight)(const CObject* weapon);
    void (*SetWeaponLight)(CObject* weapon, CObject* light);
    void (*SetLightRadius)(CObject* light, float radius);
    void (*SetLightIntensity)(CObject* light, float intensity);
    void (*SetLightDuration)(CObject* light, int32_t ticks);
    void (*SetLightColor)(CObject* light, const float color[3]);
};

// Lends the table (null takes it back). The table is copied.
void SCRIPTACCESS_SetObjectAccess(const ScriptObjectAccess* access);
const ScriptObjectAccess& SCRIPTACCESS_Objects();

[[noreturn]] void SCRIPTACCESS_NotAvailable(const char* caller, const char* entry);
template <class F> inline F SCRIPTACCESS_Need(F entry, const char* caller, const char* name)
{
    if (!entry)
        SCRIPTACCESS_NotAvailable(caller, name);
    return entry;
}

#define SCRIPT_OBJECT(entry) SCRIPTACCESS_Need(SCRIPTACCESS_Objects().entry, __func__, #entry)

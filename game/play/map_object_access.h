// What the script commands ask of map objects, by way of any object: place,
// motion, angles, flags, targets, children, patrol points, the spawn point,
// script, properties, damage values and face actions. Each does nothing (or
// answers a neutral value) for an object of another class. Angle slots: 0
// yaw, 1 pitch, 2 roll.
#pragma once

#include "game/play/map_object.h"

FixedVector MAPOBJECT_GetPosition(const CObject* object);
// CMapObject::SetPosition: stores it and relinks the object (gravity mode, box, octree, quadtree, moved and
// lighting marks).
void MAPOBJECT_SetPosition(CObject* object, const FixedVector& position);
// Where it was placed: the origin of its movements (previousPosition).
FixedVector MAPOBJECT_GetPreviousPosition(const CObject* object);
void MAPOBJECT_SetPreviousPosition(CObject* object, const FixedVector& position);
// Units per tick (velocity).
FixedVector MAPOBJECT_GetVelocity(const CObject* object);
void MAPOBJECT_SetVelocity(CObject* object, const FixedVector& velocity);
// Added to the velocity by the next tick (impulse).
FixedVector MAPOBJECT_GetImpulse(const CObject* object);
void MAPOBJECT_SetImpulse(CObject* object, const FixedVector& impulse);
uint32_t MAPOBJECT_GetAngle(const CObject* object, int32_t slot);
void MAPOBJECT_SetAngle(CObject* object, int32_t slot, uint32_t angle);
void MAPOBJECT_StartTurn(CObject* object, int32_t slot, int32_t ticks);
void MAPOBJECT_StopTurn(CObject* object, int32_t slot);
// 16.16
int32_t MAPOBJECT_GetRadius(const CObject* object);
// 16.16
int32_t MAPOBJECT_GetHeight(const CObject* object);
// The radius and height of a type's default instance.
int32_t MAPOBJECT_GetDefaultRadius(const ObjectType* type);
int32_t MAPOBJECT_GetDefaultHeight(const ObjectType* type);
int32_t MAPOBJECT_GetDefaultHealth(const ObjectType* type);
// Sets (on) or clears bits of the first (word 0) or second (word 1) flags word as stored, without further
// work.
void MAPOBJECT_SetFlagBits(CObject* object, int32_t word, uint32_t bits, bool on);
uint32_t MAPOBJECT_GetSecondFlags(const CObject* object);
// Of the map placement
uint32_t MAPOBJECT_GetThingFlags(const CObject* object);
// -1 for none
int32_t MAPOBJECT_GetStandingFace(const CObject* object);
CObject* MAPOBJECT_GetStandingObject(const CObject* object);
// CMapObject::ClearStandingFace, with the object stood on.
void MAPOBJECT_ClearStandingFace(CObject* object);
// 0 none, 1 normal, 2 inverted
int32_t MAPOBJECT_GetGravityMode(const CObject* object);
// Recomputes the gravity mode and what depends on it; with findGround the object also looks for the face and
// object under it again.
void MAPOBJECT_UpdateGravity(CObject* object, bool findGround);
// CMapObject::GetSpeed, 16.16
int32_t MAPOBJECT_GetSpeed(const CObject* object);
// CMapObject::GetTarget
CObject* MAPOBJECT_GetTarget(const CObject* object);
void MAPOBJECT_SetTarget(CObject* object, CObject* target);
// The last event's sender
CObject* MAPOBJECT_GetAttacker(const CObject* object);
void MAPOBJECT_SetAttacker(CObject* object, CObject* attacker);
CObject* MAPOBJECT_GetStruckObject(const CObject* object);
CObject* MAPOBJECT_GetParent(const CObject* object);
// CMapObject::AttachTo: the parent pointer set and the child list joined.
void MAPOBJECT_AttachTo(CObject* child, CObject* parent);
// The child list joined, the parent pointer left alone.
void MAPOBJECT_AddChild(CObject* parent, CObject* child);
int32_t MAPOBJECT_GetNumChildren(const CObject* object);
CObject* MAPOBJECT_GetChild(const CObject* object, int32_t index);
int32_t MAPOBJECT_GetNumPatrolPoints(const CObject* object);
// May be null
CObject* MAPOBJECT_GetPatrolPoint(const CObject* object, int32_t index);
int32_t MAPOBJECT_GetPatrolIndex(const CObject* object);
void MAPOBJECT_SetPatrolIndex(CObject* object, int32_t index);
void MAPOBJECT_ClearPatrolPoints(CObject* object);
// Null: an empty entry
void MAPOBJECT_AddPatrolPoint(CObject* object, CObject* point);
ScriptSpawnPoint MAPOBJECT_GetSpawnPoint(const CObject* object);
void MAPOBJECT_SetSpawnPoint(CObject* object, const ScriptSpawnPoint& point);
// The object's AI script (null without one) and its script state.
const ScriptRecord* MAPOBJECT_GetScript(const CObject* object);
ScriptState* MAPOBJECT_GetScriptState(CObject* object);
// 16.16
int32_t MAPOBJECT_GetMeleeRange(const CObject* object);
// 16.16
int32_t MAPOBJECT_GetAttackRange(const CObject* object);
// 16.16
int32_t MAPOBJECT_GetProjectileHeight(const CObject* object);
// Degrees
float MAPOBJECT_GetSpreadAngle(const CObject* object);
void MAPOBJECT_GetDynamicLightColor(const CObject* object, float color[3]);
// The resolved "decal" type, or with hit the "hitdecal" type; null for none.
ObjectType* MAPOBJECT_GetDecalType(const CObject* object, bool hit);
const char* MAPOBJECT_GetPickupMessage(const CObject* object);
const char* MAPOBJECT_GetPickupSound(const CObject* object);
const char* MAPOBJECT_GetActionName(const CObject* object);
// 1: the action starts at death
uint8_t MAPOBJECT_GetActionTrigger(const CObject* object);
// MAPOBJECT_ActivateAction
void MAPOBJECT_ActivateAction(CObject* object);
void MAPOBJECT_SetWarmupTicks(CObject* object, int32_t ticks);
int32_t MAPOBJECT_GetHealth(const CObject* object);
void MAPOBJECT_SetHealth(CObject* object, int32_t health);
// 0-4
const char* MAPOBJECT_GetThingProperty(const CObject* object, int32_t index);
FixedVector MAPOBJECT_GetLastStruckNormal(const CObject* object);
// -1 for none
int32_t MAPOBJECT_GetLastStruckFace(const CObject* object);
void MAPOBJECT_SetAlpha(CObject* object, uint8_t alpha);
int32_t MAPOBJECT_GetIntProperty(CObject* object, const char* name);
const char* MAPOBJECT_GetStringProperty(CObject* object, const char* name);
void MAPOBJECT_SetIntProperty(CObject* object, const char* name, int32_t value);
void MAPOBJECT_CalcBoundingBox(CObject* object);
void MAPOBJECT_ApplyThrust(CObject* object, const FixedVector& direction, int32_t force);
FixedVector MAPOBJECT_GetPointInFront(const CObject* object, int32_t distance);
void MAPOBJECT_DestroyChildren(CObject* object);
void MAPOBJECT_RestoreSelf(CObject* object, bool keepVariables);
// Multiplies a projectile's four damage values (damage to knockback).
void MAPOBJECT_MultiplyDamage(CObject* projectile, float factor);
CMapObject* MAPOBJECT_ToMapObject(CObject* object);
// Face actions and what they carry and push. CMapObject::MoveOutOfPlane: out of the front of the plane; told
// whether the object stands on nothing.
void MAPOBJECT_MoveOutOfPlane(CObject* object, const Plane& plane, bool standsOnNothing);
// The face action a map object is attached to (null for none).
CObject* MAPOBJECT_GetFaceAction(const CObject* object);
void MAPOBJECT_SetFaceAction(CObject* object, CObject* action);

// What is asked of map objects by way of any object. Each does nothing (or
// answers a neutral value) for an object of another class; the script
// commands use CMapObject (map_object.h) for everything else.
#pragma once

#include "game/play/map_object.h"

// The members the script runtimes reach (declared again in
// game/script/script_gameplay.h, which may not include this header): the AI
// event's receiver and sender, and the objects a face action carries.
//
// CMapObject::SetPosition: stores it and relinks the object (gravity mode, box, octree, quadtree, moved and
// lighting marks).
void MAPOBJECT_SetPosition(CObject* object, const FixedVector& position);
CObject* MAPOBJECT_GetStandingObject(const CObject* object);
// CMapObject::MoveOutOfPlane: out of the front of the plane; told whether the object stands on nothing.
void MAPOBJECT_MoveOutOfPlane(CObject* object, const Plane& plane, bool standsOnNothing);
// The object's AI script (null without one) and its script state.
const ScriptRecord* MAPOBJECT_GetScript(const CObject* object);
ScriptState* MAPOBJECT_GetScriptState(CObject* object);
// The last event's sender
void MAPOBJECT_SetAttacker(CObject* object, CObject* attacker);

// The script commands' work that takes more than a member.
//
// Sets (on) or clears bits of the first (word 0) or second (word 1) flags word; a finisher projectile is
// noted by the chain lock.
void MAPOBJECT_SetFlagBits(CObject* object, int32_t word, uint32_t bits, bool on);
// Recomputes the gravity mode and what depends on it; with findGround the object also looks for the face and
// object under it again.
void MAPOBJECT_UpdateGravity(CObject* object, bool findGround);
// restoreself: the object as its placement made it, where it was placed, its variables kept on request.
void MAPOBJECT_RestoreSelf(CObject* object, bool keepVariables);
// Multiplies a projectile's four damage values (damage to knockback).
void MAPOBJECT_MultiplyDamage(CObject* projectile, float factor);

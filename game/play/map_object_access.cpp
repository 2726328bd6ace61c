// What is asked of map objects by way of any object: the few members the
// script runtimes below the gameplay classes reach (they include none of
// their headers), and the script commands' work that takes more than a
// member: flag changes, gravity found again, restoreself and a finisher's
// damage. Each does nothing (or answers a neutral value) for an object of
// another class.
#include "game/play/map_object_access.h"

#include "game/play/chain_lock.h"
#include "game/play/light_object.h"
#include "game/play/map_object.h"
#include "game/play/map_object_internal.h"
#include "game/world/collision.h"
#include "game/world/object_type.h"

#include <algorithm>

static CMapObject* M(CObject* object)
{
    return MAPOBJECT_GetMapObject(object);
}

static const CMapObject* M(const CObject* object)
{
    return MAPOBJECT_GetMapObject(object);
}

// The value of a member of the map object, or none for another class.
template <class T, class Read> static T mapobject_Read(const CObject* object, T none, Read read)
{
    const CMapObject* mapObject = M(object);
    return mapObject ? read(*mapObject) : none;
}

// A change to the map object; nothing for another class.
template <class Write> static void mapobject_Write(CObject* object, Write write)
{
    if (CMapObject* mapObject = M(object))
        write(*mapObject);
}

// The standing face and object under the object found again.
static void mapobject_FindGround(CMapObject& object)
{
    TraceResult ground;
    COLLISION_IgnoreObject(&object);
    COLLISION_CheckObjectPosition(ground, &object);
    COLLISION_ClearTouchedFaces();
    COLLISION_ClearIgnoreList();
    object.ClearStandingFace();
    if (ground.face != -1)
        object.SetStandingFace(ground.face, ground.plane);
    object.standingObject = ground.object;
}

// restoreself: the object as its placement made it, where it was placed.
// The command has taken back a dead monster's kill already.
static void mapobject_RestoreSelf(CMapObject& object, bool keepVariables)
{
    // Set-up counts it again.
    mapobject_CountInMap(object, false, true);

    char thingName[MAPOBJECT_NAME_SIZE];
    char properties[MAPOBJECT_NUM_PROPERTIES][MAPOBJECT_NAME_SIZE];
    std::copy(std::begin(object.thingName), std::end(object.thingName), thingName);
    std::copy(&object.thingProperties[0][0], &object.thingProperties[0][0] + sizeof(properties), &properties[0][0]);
    const uint8_t thingByte = object.thingByte;
    const uint16_t tag = object.tag;
    const uint32_t thingFlags = object.thingFlags, placed = object.mapFlags & MAPOBJECT_PLACED;
    CObject* parent = object.parent;
    const std::vector<CObject*> patrolPoints = object.patrolPoints;
    const FixedVector origin = object.previousPosition;
    const uint32_t yaw = object.previousAngles[0], pitch = object.previousAngles[1];
    const ScriptValueList variables = object.scriptState.variables;

    if (object.type && object.type->Init)
        object.type->Init(&object);
    else
        object.Initialize();

    std::copy(std::begin(thingName), std::end(thingName), object.thingName);
    std::copy(&properties[0][0], &properties[0][0] + sizeof(properties), &object.thingProperties[0][0]);
    object.thingByte = thingByte;
    object.tag = tag;
    object.thingFlags = thingFlags;
    object.mapFlags |= placed;
    object.patrolPoints = patrolPoints;
    object.patrolIndex = patrolPoints.empty() ? -1 : 0;
    if (keepVariables && object.script && variables.Size() == object.scriptState.variables.Size())
        object.scriptState.variables = variables;
    object.angles[0] = yaw;
    object.angles[1] = pitch;
    object.SetPositionFromVector(origin);
    mapobject_FindGround(object);
    if (parent)
        object.AttachTo(parent);
    // A light back at its place lights what is around it there.
    if (CLightObject* light = LIGHT_Get(&object))
        light->RelinkToWorld();
}

void MAPOBJECT_SetPosition(CObject* o, const FixedVector& p)
{
    mapobject_Write(o, [&](CMapObject& m) { m.SetPositionFromVector(p); });
}

void MAPOBJECT_SetFlagBits(CObject* o, int32_t word, uint32_t bits, bool on)
{
    mapobject_Write(o, [&](CMapObject& m) {
        uint32_t& flags = word == 0 ? m.mapFlags : m.flags2;
        flags = on ? flags | bits : flags & ~bits;
        if (word == 0 && (m.mapFlags & MAPOBJECT_FINISHERPROJECTILE))
            CHAINLOCK_Note(&m);
    });
}

CObject* MAPOBJECT_GetStandingObject(const CObject* o)
{
    return mapobject_Read(o, static_cast<CObject*>(nullptr), [](const CMapObject& m) { return m.standingObject; });
}

void MAPOBJECT_UpdateGravity(CObject* o, bool findGround)
{
    mapobject_Write(o, [&](CMapObject& m) {
        m.gravityZone = 0;
        m.gravityMode = m.HasGravity();
        m.CalcBoundingBox();
        if (findGround)
            mapobject_FindGround(m);
    });
}

void MAPOBJECT_SetAttacker(CObject* o, CObject* attacker)
{
    mapobject_Write(o, [&](CMapObject& m) { m.activator = attacker; });
}

const ScriptRecord* MAPOBJECT_GetScript(const CObject* o)
{
    return mapobject_Read(o, static_cast<const ScriptRecord*>(nullptr), [](const CMapObject& m) { return m.script; });
}

ScriptState* MAPOBJECT_GetScriptState(CObject* o)
{
    CMapObject* m = M(o);
    return m ? &m->scriptState : nullptr;
}

void MAPOBJECT_RestoreSelf(CObject* o, bool keepVariables)
{
    mapobject_Write(o, [&](CMapObject& m) { mapobject_RestoreSelf(m, keepVariables); });
}

void MAPOBJECT_MultiplyDamage(CObject* o, float factor)
{
    mapobject_Write(o, [&](CMapObject& m) {
        const auto times = [factor](int32_t value) {
            return int32_t(std::clamp(double(value) * double(factor), double(INT32_MIN), double(INT32_MAX)));
        };
        for (int32_t& value : m.damage)
            value = times(value);
        m.knockback = times(m.knockback);
    });
}

void MAPOBJECT_MoveOutOfPlane(CObject* o, const Plane& plane, bool standsOnNothing)
{
    mapobject_Write(o, [&](CMapObject& m) { m.MoveOutOfPlane(plane, standsOnNothing); });
}

// What the script commands ask of map objects. Each does nothing (or
// answers a neutral value) for an object of another class.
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
    mapobject_CountInMap(object, false);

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

FixedVector MAPOBJECT_GetPosition(const CObject* o)
{
    const CMapObjectBase* base = MAPOBJECT_Get(o);
    return base ? base->position : FixedVector{};
}

void MAPOBJECT_SetPosition(CObject* o, const FixedVector& p)
{
    mapobject_Write(o, [&](CMapObject& m) { m.SetPositionFromVector(p); });
}

FixedVector MAPOBJECT_GetPreviousPosition(const CObject* o)
{
    return mapobject_Read(o, FixedVector{}, [](const CMapObject& m) { return m.previousPosition; });
}

void MAPOBJECT_SetPreviousPosition(CObject* o, const FixedVector& p)
{
    mapobject_Write(o, [&](CMapObject& m) { m.previousPosition = p; });
}

FixedVector MAPOBJECT_GetVelocity(const CObject* o)
{
    return mapobject_Read(o, FixedVector{}, [](const CMapObject& m) { return m.velocity; });
}

void MAPOBJECT_SetVelocity(CObject* o, const FixedVector& v)
{
    mapobject_Write(o, [&](CMapObject& m) { m.velocity = v; });
}

FixedVector MAPOBJECT_GetImpulse(const CObject* o)
{
    return mapobject_Read(o, FixedVector{}, [](const CMapObject& m) { return m.impulse; });
}

void MAPOBJECT_SetImpulse(CObject* o, const FixedVector& v)
{
    mapobject_Write(o, [&](CMapObject& m) { m.impulse = v; });
}

uint32_t MAPOBJECT_GetAngle(const CObject* o, int32_t slot)
{
    return mapobject_Read(o, 0u, [slot](const CMapObject& m) { return slot >= 0 && slot < 3 ? m.angles[slot] : 0u; });
}

void MAPOBJECT_SetAngle(CObject* o, int32_t slot, uint32_t angle)
{
    mapobject_Write(o, [&](CMapObject& m) { m.SetAngle(slot, angle); });
}

void MAPOBJECT_StartTurn(CObject* o, int32_t slot, int32_t ticks)
{
    mapobject_Write(o, [&](CMapObject& m) { m.StartTurn(slot, ticks); });
}

void MAPOBJECT_StopTurn(CObject* o, int32_t slot)
{
    mapobject_Write(o, [&](CMapObject& m) { m.StopTurn(slot); });
}

int32_t MAPOBJECT_GetRadius(const CObject* o)
{
    const CMapObjectBase* base = MAPOBJECT_Get(o);
    return base ? base->radius : 0;
}

int32_t MAPOBJECT_GetHeight(const CObject* o)
{
    const CMapObjectBase* base = MAPOBJECT_Get(o);
    return base ? base->GetHeight() : 0;
}

int32_t MAPOBJECT_GetDefaultRadius(const ObjectType* type)
{
    const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(type);
    return defaults ? defaults->radius : 0;
}

int32_t MAPOBJECT_GetDefaultHeight(const ObjectType* type)
{
    const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(type);
    return defaults ? defaults->height : 0;
}

int32_t MAPOBJECT_GetDefaultHealth(const ObjectType* type)
{
    const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(type);
    return defaults ? defaults->health : 0;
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

uint32_t MAPOBJECT_GetSecondFlags(const CObject* o)
{
    return mapobject_Read(o, 0u, [](const CMapObject& m) { return m.flags2; });
}

uint32_t MAPOBJECT_GetThingFlags(const CObject* o)
{
    return mapobject_Read(o, 0u, [](const CMapObject& m) { return m.thingFlags; });
}

int32_t MAPOBJECT_GetStandingFace(const CObject* o)
{
    const CMapObjectBase* base = MAPOBJECT_Get(o);
    return base ? base->standingFace : -1;
}

CObject* MAPOBJECT_GetStandingObject(const CObject* o)
{
    return mapobject_Read(o, static_cast<CObject*>(nullptr), [](const CMapObject& m) { return m.standingObject; });
}

void MAPOBJECT_ClearStandingFace(CObject* o)
{
    mapobject_Write(o, [](CMapObject& m) {
        m.ClearStandingFace();
        m.standingObject = nullptr;
    });
}

int32_t MAPOBJECT_GetGravityMode(const CObject* o)
{
    const CMapObjectBase* base = MAPOBJECT_Get(o);
    return base ? base->gravityMode : 0;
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

int32_t MAPOBJECT_GetSpeed(const CObject* o)
{
    return mapobject_Read(o, 0, [](const CMapObject& m) { return m.GetSpeed(); });
}

CObject* MAPOBJECT_GetTarget(const CObject* o)
{
    CMapObject* m = M(const_cast<CObject*>(o));
    return m ? m->GetTarget() : nullptr;
}

void MAPOBJECT_SetTarget(CObject* o, CObject* target)
{
    mapobject_Write(o, [&](CMapObject& m) { m.target = target; });
}

CObject* MAPOBJECT_GetAttacker(const CObject* o)
{
    return mapobject_Read(o, static_cast<CObject*>(nullptr), [](const CMapObject& m) { return m.activator; });
}

void MAPOBJECT_SetAttacker(CObject* o, CObject* attacker)
{
    mapobject_Write(o, [&](CMapObject& m) { m.activator = attacker; });
}

CObject* MAPOBJECT_GetStruckObject(const CObject* o)
{
    const CMapObjectBase* base = MAPOBJECT_Get(o);
    return base ? base->struckObject : nullptr;
}

CObject* MAPOBJECT_GetParent(const CObject* o)
{
    return mapobject_Read(o, static_cast<CObject*>(nullptr), [](const CMapObject& m) { return m.parent; });
}

void MAPOBJECT_AttachTo(CObject* child, CObject* parent)
{
    mapobject_Write(child, [&](CMapObject& m) { m.AttachTo(parent); });
}

void MAPOBJECT_AddChild(CObject* parent, CObject* child)
{
    mapobject_Write(parent, [&](CMapObject& m) { m.children.push_back(child); });
}

int32_t MAPOBJECT_GetNumChildren(const CObject* o)
{
    return mapobject_Read(o, 0, [](const CMapObject& m) { return int32_t(m.children.size()); });
}

CObject* MAPOBJECT_GetChild(const CObject* o, int32_t index)
{
    return mapobject_Read(o, static_cast<CObject*>(nullptr), [index](const CMapObject& m) {
        return index >= 0 && size_t(index) < m.children.size() ? m.children[size_t(index)] : nullptr;
    });
}

int32_t MAPOBJECT_GetNumPatrolPoints(const CObject* o)
{
    return mapobject_Read(o, 0, [](const CMapObject& m) { return int32_t(m.patrolPoints.size()); });
}

CObject* MAPOBJECT_GetPatrolPoint(const CObject* o, int32_t index)
{
    return mapobject_Read(o, static_cast<CObject*>(nullptr), [index](const CMapObject& m) {
        return index >= 0 && size_t(index) < m.patrolPoints.size() ? m.patrolPoints[size_t(index)] : nullptr;
    });
}

int32_t MAPOBJECT_GetPatrolIndex(const CObject* o)
{
    return mapobject_Read(o, -1, [](const CMapObject& m) { return m.patrolIndex; });
}

void MAPOBJECT_SetPatrolIndex(CObject* o, int32_t index)
{
    mapobject_Write(o, [&](CMapObject& m) { m.patrolIndex = index; });
}

void MAPOBJECT_ClearPatrolPoints(CObject* o)
{
    mapobject_Write(o, [](CMapObject& m) {
        m.patrolPoints.clear();
        m.patrolIndex = -1;
    });
}

void MAPOBJECT_AddPatrolPoint(CObject* o, CObject* point)
{
    mapobject_Write(o, [&](CMapObject& m) { m.patrolPoints.push_back(point); });
}

ScriptSpawnPoint MAPOBJECT_GetSpawnPoint(const CObject* o)
{
    return mapobject_Read(o, ScriptSpawnPoint{}, [](const CMapObject& m) {
        return ScriptSpawnPoint{m.vectorA, uint32_t(m.vectorB.x), uint32_t(m.vectorB.y)};
    });
}

void MAPOBJECT_SetSpawnPoint(CObject* o, const ScriptSpawnPoint& point)
{
    mapobject_Write(o, [&](CMapObject& m) {
        m.vectorA = point.position;
        m.vectorB = {int32_t(point.yaw), int32_t(point.pitch), 0};
    });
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

int32_t MAPOBJECT_GetMeleeRange(const CObject* o)
{
    return mapobject_Read(o, 0, [](const CMapObject& m) { return m.meleeRange; });
}

int32_t MAPOBJECT_GetAttackRange(const CObject* o)
{
    return mapobject_Read(o, 0, [](const CMapObject& m) { return m.attackRange; });
}

int32_t MAPOBJECT_GetProjectileHeight(const CObject* o)
{
    return mapobject_Read(o, 0, [](const CMapObject& m) { return m.projectileHeight; });
}

float MAPOBJECT_GetSpreadAngle(const CObject* o)
{
    return mapobject_Read(o, 0.0f, [](const CMapObject& m) { return m.spreadAngle; });
}

void MAPOBJECT_GetDynamicLightColor(const CObject* o, float color[3])
{
    const CMapObject* m = M(o);
    for (int i = 0; i < 3; ++i)
        color[i] = m ? m->dynamicLightColor[i] : 0.0f;
}

ObjectType* MAPOBJECT_GetDecalType(const CObject* o, bool hit)
{
    return mapobject_Read(o, static_cast<ObjectType*>(nullptr),
                          [hit](const CMapObject& m) { return hit ? m.hitDecalType : m.decalType; });
}

const char* MAPOBJECT_GetPickupMessage(const CObject* o)
{
    return mapobject_Read(o, "", [](const CMapObject& m) { return static_cast<const char*>(m.pickupMessage); });
}

const char* MAPOBJECT_GetPickupSound(const CObject* o)
{
    return mapobject_Read(o, "", [](const CMapObject& m) { return static_cast<const char*>(m.pickupSound); });
}

const char* MAPOBJECT_GetActionName(const CObject* o)
{
    return mapobject_Read(o, "", [](const CMapObject& m) { return static_cast<const char*>(m.thingName); });
}

uint8_t MAPOBJECT_GetActionTrigger(const CObject* o)
{
    return mapobject_Read(o, uint8_t(0), [](const CMapObject& m) { return m.thingByte; });
}

void MAPOBJECT_ActivateAction(CObject* o)
{
    mapobject_Write(o, [](CMapObject& m) { MAPOBJECT_ActivateAction(&m); });
}

void MAPOBJECT_SetWarmupTicks(CObject* o, int32_t ticks)
{
    mapobject_Write(o, [&](CMapObject& m) { m.countdownB = ticks; });
}

int32_t MAPOBJECT_GetHealth(const CObject* o)
{
    return mapobject_Read(o, 0, [](const CMapObject& m) { return m.health; });
}

void MAPOBJECT_SetHealth(CObject* o, int32_t health)
{
    mapobject_Write(o, [&](CMapObject& m) { m.health = health; });
}

const char* MAPOBJECT_GetThingProperty(const CObject* o, int32_t index)
{
    return mapobject_Read(o, "", [index](const CMapObject& m) {
        return index >= 0 && index < MAPOBJECT_NUM_PROPERTIES ? static_cast<const char*>(m.thingProperties[index])
                                                               : "";
    });
}

FixedVector MAPOBJECT_GetLastStruckNormal(const CObject* o)
{
    return mapobject_Read(o, FixedVector{}, [](const CMapObject& m) { return m.lastStruckNormal; });
}

int32_t MAPOBJECT_GetLastStruckFace(const CObject* o)
{
    return mapobject_Read(o, -1, [](const CMapObject& m) { return m.lastStruckFace; });
}

void MAPOBJECT_SetAlpha(CObject* o, uint8_t alpha)
{
    mapobject_Write(o, [&](CMapObject& m) { m.alpha = alpha; });
}

int32_t MAPOBJECT_GetIntProperty(CObject* o, const char* name)
{
    CMapObject* m = M(o);
    return m ? m->GetIntProperty(name) : 0;
}

const char* MAPOBJECT_GetStringProperty(CObject* o, const char* name)
{
    CMapObject* m = M(o);
    return m ? m->GetStringProperty(name) : "";
}

void MAPOBJECT_SetIntProperty(CObject* o, const char* name, int32_t value)
{
    mapobject_Write(o, [&](CMapObject& m) { m.SetIntProperty(name, value); });
}

void MAPOBJECT_CalcBoundingBox(CObject* o)
{
    mapobject_Write(o, [](CMapObject& m) { m.CalcBoundingBox(); });
}

void MAPOBJECT_ApplyThrust(CObject* o, const FixedVector& direction, int32_t force)
{
    mapobject_Write(o, [&](CMapObject& m) { m.ApplyThrust(direction, force); });
}

FixedVector MAPOBJECT_GetPointInFront(const CObject* o, int32_t distance)
{
    return mapobject_Read(o, FixedVector{},
                          [distance](const CMapObject& m) { return MAPOBJECT_GetPointInFront(&m, distance); });
}

void MAPOBJECT_DestroyChildren(CObject* o)
{
    mapobject_Write(o, [](CMapObject& m) { m.DestroyChildren(); });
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

CMapObject* MAPOBJECT_ToMapObject(CObject* o)
{
    return M(o);
}

void MAPOBJECT_MoveOutOfPlane(CObject* o, const Plane& plane, bool standsOnNothing)
{
    mapobject_Write(o, [&](CMapObject& m) { m.MoveOutOfPlane(plane, standsOnNothing); });
}

CObject* MAPOBJECT_GetFaceAction(const CObject* o)
{
    return mapobject_Read(o, static_cast<CObject*>(nullptr), [](const CMapObject& m) { return m.faceAction; });
}

void MAPOBJECT_SetFaceAction(CObject* o, CObject* action)
{
    mapobject_Write(o, [&](CMapObject& m) { m.faceAction = action; });
}

// What the script runtimes reach of map objects through their seam
// (script/runtime/script_access.h). An entry called on an object of
// another class does nothing and answers a neutral value.
#include "game/map_object_access.h"

#include "game/chain_lock.h"
#include "game/light_object.h"
#include "game/map_object.h"
#include "game/map_object_internal.h"
#include "world/collision.h"
#include "world/object_type.h"

#include <algorithm>

// Gives the CMapObject view of an object, or null when it is of another class. Every entry below
// tests the class through this, so a script handed a non-map object gets the neutral answer
// instead of a bad cast.
static CMapObject* M(CObject* object)
{
    return MAPOBJECT_GetMapObject(object);
}

// The const twin, so the read-only entries keep their object const all the way to
// MAPOBJECT_GetMapObject.
static const CMapObject* M(const CObject* object)
{
    return MAPOBJECT_GetMapObject(object);
}

// The value of a member of the map object, or none for another class.
template <class T, class Read> static T mapobject_Read(const CObject* object, T none, Read read)
{
    // T is fixed by the none argument, so the lambda's result must convert to it. That is why the
    // string entries pass "" and cast their char arrays to const char*, and the pointer entries
    // pass a typed null.
    const CMapObject* mapObject = M(object);
    return mapObject ? read(*mapObject) : none;
}

// A change to the map object; nothing for another class.
template <class Write> static void mapobject_Write(CObject* object, Write write)
{
    // On an object of another class the change is dropped without any signal to the caller.
    if (CMapObject* mapObject = M(object))
        write(*mapObject);
}

// The standing face and object under the object found again.
static void mapobject_FindGround(CMapObject& object)
{
    // The object is put on the ignore list first, so its own box is not found as the ground under
    // it.
    TraceResult ground;
    COLLISION_IgnoreObject(&object);
    COLLISION_CheckObjectPosition(ground, &object);
    // The touched faces and the ignore list are cleared right after the check, so the next
    // collision query starts from an empty state.
    COLLISION_ClearTouchedFaces();
    COLLISION_ClearIgnoreList();
    // The old face is always cleared. A face of -1 means nothing is underneath, and the object is
    // then left standing on no face.
    object.ClearStandingFace();
    if (ground.face != -1)
        object.SetStandingFace(ground.face, ground.plane);
    // The object from the trace is taken whether or not a face was found.
    object.standingObject = ground.object;
}

// restoreself: the object as its placement made it, where it was placed.
// The command has taken back a dead monster's kill already.
static void mapobject_RestoreSelf(CMapObject& object, bool keepVariables)
{
    // Set-up counts it again.
    mapobject_CountInMap(object, false);

    // The placement data are copied out before set-up runs. Initialize builds the object from its
    // type's default instance, and that would overwrite them.
    char thingName[MAPOBJECT_NAME_SIZE];
    char properties[MAPOBJECT_NUM_PROPERTIES][MAPOBJECT_NAME_SIZE];
    std::copy(std::begin(object.thingName), std::end(object.thingName), thingName);
    // All five property rows are copied as one contiguous block. sizeof counts bytes, which equals
    // the char count here, so thingProperties must have exactly the shape of properties.
    std::copy(&object.thingProperties[0][0], &object.thingProperties[0][0] + sizeof(properties), &properties[0][0]);
    const uint8_t thingByte = object.thingByte;
    const uint16_t tag = object.tag;
    // Only the PLACED bit is carried over. Every other map flag comes back as set-up leaves it.
    const uint32_t thingFlags = object.thingFlags, placed = object.mapFlags & MAPOBJECT_PLACED;
    CObject* parent = object.parent;
    const std::vector<CObject*> patrolPoints = object.patrolPoints;
    // The object returns to previousPosition, the value scripts read and write as the origin. It
    // is not the current position.
    const FixedVector origin = object.previousPosition;
    const uint32_t yaw = object.previousAngles[0], pitch = object.previousAngles[1];
    // The script variables are copied before set-up so they can be put back below if the caller
    // asks.
    const ScriptValueList variables = object.scriptState.variables;

    // The type's Init callback wins. The class's Initialize runs only when the type is null or has
    // no Init.
    if (object.type && object.type->Init)
        object.type->Init(&object);
    else
        object.Initialize();

    std::copy(std::begin(thingName), std::end(thingName), object.thingName);
    std::copy(&properties[0][0], &properties[0][0] + sizeof(properties), &object.thingProperties[0][0]);
    object.thingByte = thingByte;
    object.tag = tag;
    object.thingFlags = thingFlags;
    // The bit is ORed in, so any map flags set-up just set stay on.
    object.mapFlags |= placed;
    object.patrolPoints = patrolPoints;
    // Patrolling restarts at the first saved point, or -1 when there are none.
    object.patrolIndex = patrolPoints.empty() ? -1 : 0;
    // The old variables return only when asked, when a script is present, and when the count is
    // unchanged. A script whose variable list changed size keeps the fresh list from set-up.
    if (keepVariables && object.script && variables.Size() == object.scriptState.variables.Size())
        object.scriptState.variables = variables;
    // Yaw and pitch come from previousAngles. Roll stays as set-up left it.
    object.angles[0] = yaw;
    object.angles[1] = pitch;
    // The position is set before the ground search, because the trace runs from the object's new
    // place.
    object.SetPositionFromVector(origin);
    mapobject_FindGround(object);
    // The object is attached again, since set-up does not restore the saved parent.
    if (parent)
        object.AttachTo(parent);
    // A light back at its place lights what is around it there.
    if (CLightObject* light = LIGHT_Get(&object))
        light->RelinkToWorld();
}

// Entries that read only CMapObjectBase members go through MAPOBJECT_Get: position, radius,
// height, standing face, gravity mode and struck object. Everything else requires a CMapObject
// through M.
void MAPOBJECT_FillScriptAccess(ScriptObjectAccess& access)
{
    access.GetPosition = [](const CObject* o) {
        const CMapObjectBase* base = MAPOBJECT_Get(o);
        return base ? base->position : FixedVector{};
    };
    access.SetPosition = [](CObject* o, const FixedVector& p) {
        mapobject_Write(o, [&](CMapObject& m) { m.SetPositionFromVector(p); });
    };
    access.GetOrigin = [](const CObject* o) {
        return mapobject_Read(o, FixedVector{}, [](const CMapObject& m) { return m.previousPosition; });
    };
    access.SetOrigin = [](CObject* o, const FixedVector& p) {
        mapobject_Write(o, [&](CMapObject& m) { m.previousPosition = p; });
    };
    // The script names do not follow the member names. Displacement is the velocity member, and
    // velocity (below) is the impulse member.
    access.GetDisplacement = [](const CObject* o) {
        return mapobject_Read(o, FixedVector{}, [](const CMapObject& m) { return m.velocity; });
    };
    access.SetDisplacement = [](CObject* o, const FixedVector& v) {
        mapobject_Write(o, [&](CMapObject& m) { m.velocity = v; });
    };
    access.GetVelocity = [](const CObject* o) {
        return mapobject_Read(o, FixedVector{}, [](const CMapObject& m) { return m.impulse; });
    };
    access.SetVelocity = [](CObject* o, const FixedVector& v) {
        mapobject_Write(o, [&](CMapObject& m) { m.impulse = v; });
    };
    // A slot outside 0 to 2 reads as 0. SetAngle and the turn entries pass the slot on unchecked.
    access.GetAngle = [](const CObject* o, int32_t slot) {
        return mapobject_Read(o, 0u, [slot](const CMapObject& m) { return slot >= 0 && slot < 3 ? m.angles[slot] : 0u; });
    };
    access.SetAngle = [](CObject* o, int32_t slot, uint32_t angle) {
        mapobject_Write(o, [&](CMapObject& m) { m.SetAngle(slot, angle); });
    };
    access.StartTurn = [](CObject* o, int32_t slot, int32_t ticks) {
        mapobject_Write(o, [&](CMapObject& m) { m.StartTurn(slot, ticks); });
    };
    access.StopTurn = [](CObject* o, int32_t slot) { mapobject_Write(o, [&](CMapObject& m) { m.StopTurn(slot); }); };
    access.GetRadius = [](const CObject* o) {
        const CMapObjectBase* base = MAPOBJECT_Get(o);
        return base ? base->radius : 0;
    };
    access.GetHeight = [](const CObject* o) {
        const CMapObjectBase* base = MAPOBJECT_Get(o);
        return base ? base->GetHeight() : 0;
    };
    access.GetDefaultRadius = [](const ObjectType* type) {
        const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(type);
        return defaults ? defaults->radius : 0;
    };
    access.GetDefaultHeight = [](const ObjectType* type) {
        const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(type);
        return defaults ? defaults->height : 0;
    };
    access.GetDefaultHealth = [](const ObjectType* type) {
        const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(type);
        return defaults ? defaults->health : 0;
    };
    // Word 0 selects mapFlags and any other word selects flags2. After any change to word 0,
    // CHAINLOCK_Note runs while FINISHERPROJECTILE is set, even when the change cleared other
    // bits.
    access.SetFlagBits = [](CObject* o, int32_t word, uint32_t bits, bool on) {
        mapobject_Write(o, [&](CMapObject& m) {
            uint32_t& flags = word == 0 ? m.mapFlags : m.flags2;
            flags = on ? flags | bits : flags & ~bits;
            if (word == 0 && (m.mapFlags & MAPOBJECT_FINISHERPROJECTILE))
                CHAINLOCK_Note(&m);
        });
    };
    access.GetSecondFlags = [](const CObject* o) {
        return mapobject_Read(o, 0u, [](const CMapObject& m) { return m.flags2; });
    };
    access.GetThingFlags = [](const CObject* o) {
        return mapobject_Read(o, 0u, [](const CMapObject& m) { return m.thingFlags; });
    };
    access.GetStandingFace = [](const CObject* o) {
        const CMapObjectBase* base = MAPOBJECT_Get(o);
        return base ? base->standingFace : -1;
    };
    access.GetStandingObject = [](const CObject* o) {
        return mapobject_Read(o, static_cast<CObject*>(nullptr), [](const CMapObject& m) { return m.standingObject; });
    };
    access.ClearStandingFace = [](CObject* o) {
        mapobject_Write(o, [](CMapObject& m) {
            m.ClearStandingFace();
            m.standingObject = nullptr;
        });
    };
    access.GetGravityMode = [](const CObject* o) {
        const CMapObjectBase* base = MAPOBJECT_Get(o);
        return base ? base->gravityMode : 0;
    };
    // The gravity zone is reset and the mode recomputed before the box is rebuilt. The optional
    // ground search then traces with the new box.
    access.UpdateGravity = [](CObject* o, bool findGround) {
        mapobject_Write(o, [&](CMapObject& m) {
            m.gravityZone = 0;
            m.gravityMode = m.HasGravity();
            m.CalcBoundingBox();
            if (findGround)
                mapobject_FindGround(m);
        });
    };
    access.GetSpeed = [](const CObject* o) { return mapobject_Read(o, 0, [](const CMapObject& m) { return m.GetSpeed(); }); };
    access.GetTarget = [](const CObject* o) {
        // The cast only selects the non-const overload of M. GetTarget itself is const.
        CMapObject* m = M(const_cast<CObject*>(o));
        return m ? m->GetTarget() : nullptr;
    };
    access.SetTarget = [](CObject* o, CObject* target) { mapobject_Write(o, [&](CMapObject& m) { m.target = target; }); };
    access.GetAttacker = [](const CObject* o) {
        return mapobject_Read(o, static_cast<CObject*>(nullptr), [](const CMapObject& m) { return m.activator; });
    };
    access.SetAttacker = [](CObject* o, CObject* attacker) {
        mapobject_Write(o, [&](CMapObject& m) { m.activator = attacker; });
    };
    access.GetStruckObject = [](const CObject* o) {
        const CMapObjectBase* base = MAPOBJECT_Get(o);
        return base ? base->struckObject : nullptr;
    };
    access.GetParent = [](const CObject* o) {
        return mapobject_Read(o, static_cast<CObject*>(nullptr), [](const CMapObject& m) { return m.parent; });
    };
    access.AttachTo = [](CObject* child, CObject* parent) {
        mapobject_Write(child, [&](CMapObject& m) { m.AttachTo(parent); });
    };
    // The child is pushed onto the parent's list alone. Its own parent member is left as it is,
    // and a duplicate entry is not rejected.
    access.AddChild = [](CObject* parent, CObject* child) {
        mapobject_Write(parent, [&](CMapObject& m) { m.children.push_back(child); });
    };
    access.GetNumChildren = [](const CObject* o) {
        return mapobject_Read(o, 0, [](const CMapObject& m) { return int32_t(m.children.size()); });
    };
    // An index outside the list answers null rather than failing.
    access.GetChild = [](const CObject* o, int32_t index) {
        return mapobject_Read(o, static_cast<CObject*>(nullptr), [index](const CMapObject& m) {
            return index >= 0 && size_t(index) < m.children.size() ? m.children[size_t(index)] : nullptr;
        });
    };
    access.GetNumPatrolPoints = [](const CObject* o) {
        return mapobject_Read(o, 0, [](const CMapObject& m) { return int32_t(m.patrolPoints.size()); });
    };
    access.GetPatrolPoint = [](const CObject* o, int32_t index) {
        return mapobject_Read(o, static_cast<CObject*>(nullptr), [index](const CMapObject& m) {
            return index >= 0 && size_t(index) < m.patrolPoints.size() ? m.patrolPoints[size_t(index)] : nullptr;
        });
    };
    access.GetPatrolIndex = [](const CObject* o) {
        return mapobject_Read(o, -1, [](const CMapObject& m) { return m.patrolIndex; });
    };
    // The index is stored as given and is not checked against the number of patrol points.
    access.SetPatrolIndex = [](CObject* o, int32_t index) {
        mapobject_Write(o, [&](CMapObject& m) { m.patrolIndex = index; });
    };
    access.ClearPatrolPoints = [](CObject* o) {
        mapobject_Write(o, [](CMapObject& m) {
            m.patrolPoints.clear();
            m.patrolIndex = -1;
        });
    };
    access.AddPatrolPoint = [](CObject* o, CObject* point) {
        mapobject_Write(o, [&](CMapObject& m) { m.patrolPoints.push_back(point); });
    };
    // The spawn point is packed into vectorA and vectorB. vectorB's x and y hold yaw and pitch as
    // int32. The casts keep the bit pattern both ways, so yaw 0x80000000 is stored as INT32_MIN
    // and reads back as 0x80000000.
    access.GetSpawnPoint = [](const CObject* o) {
        return mapobject_Read(o, ScriptSpawnPoint{}, [](const CMapObject& m) {
            return ScriptSpawnPoint{m.vectorA, uint32_t(m.vectorB.x), uint32_t(m.vectorB.y)};
        });
    };
    access.SetSpawnPoint = [](CObject* o, const ScriptSpawnPoint& point) {
        mapobject_Write(o, [&](CMapObject& m) {
            m.vectorA = point.position;
            m.vectorB = {int32_t(point.yaw), int32_t(point.pitch), 0};
        });
    };
    access.GetScript = [](const CObject* o) {
        return mapobject_Read(o, static_cast<const ScriptRecord*>(nullptr), [](const CMapObject& m) { return m.script; });
    };
    // The answer points into the object itself, so it lives only as long as the object does.
    access.GetScriptState = [](CObject* o) {
        CMapObject* m = M(o);
        return m ? &m->scriptState : nullptr;
    };
    access.GetMeleeRange = [](const CObject* o) { return mapobject_Read(o, 0, [](const CMapObject& m) { return m.meleeRange; }); };
    access.GetAttackRange = [](const CObject* o) {
        return mapobject_Read(o, 0, [](const CMapObject& m) { return m.attackRange; });
    };
    access.GetProjectileHeight = [](const CObject* o) {
        return mapobject_Read(o, 0, [](const CMapObject& m) { return m.projectileHeight; });
    };
    access.GetSpreadAngle = [](const CObject* o) {
        return mapobject_Read(o, 0.0f, [](const CMapObject& m) { return m.spreadAngle; });
    };
    // An object of another class gets black: all three channels are written as 0.
    access.GetDynamicLightColor = [](const CObject* o, float color[3]) {
        const CMapObject* m = M(o);
        for (int i = 0; i < 3; ++i)
            color[i] = m ? m->dynamicLightColor[i] : 0.0f;
    };
    access.GetDecalType = [](const CObject* o, bool hit) {
        return mapobject_Read(o, static_cast<ObjectType*>(nullptr),
                              [hit](const CMapObject& m) { return hit ? m.hitDecalType : m.decalType; });
    };
    access.GetPickupMessage = [](const CObject* o) {
        // These strings point into the object's own arrays. Any other class gets "".
        return mapobject_Read(o, "", [](const CMapObject& m) { return static_cast<const char*>(m.pickupMessage); });
    };
    access.GetPickupSound = [](const CObject* o) {
        return mapobject_Read(o, "", [](const CMapObject& m) { return static_cast<const char*>(m.pickupSound); });
    };
    access.GetActionName = [](const CObject* o) {
        return mapobject_Read(o, "", [](const CMapObject& m) { return static_cast<const char*>(m.thingName); });
    };
    access.GetActionTrigger = [](const CObject* o) {
        return mapobject_Read(o, uint8_t(0), [](const CMapObject& m) { return m.thingByte; });
    };
    access.ActivateAction = [](CObject* o) { mapobject_Write(o, [](CMapObject& m) { MAPOBJECT_ActivateAction(&m); }); };
    // The warmup runs on countdownB, the counter the tick counts down and draws as the
    // yellow-green tint.
    access.SetWarmupTicks = [](CObject* o, int32_t ticks) {
        mapobject_Write(o, [&](CMapObject& m) { m.countdownB = ticks; });
    };
    access.GetHealth = [](const CObject* o) { return mapobject_Read(o, 0, [](const CMapObject& m) { return m.health; }); };
    access.SetHealth = [](CObject* o, int32_t health) { mapobject_Write(o, [&](CMapObject& m) { m.health = health; }); };
    // An index outside the five property rows answers "" rather than reading out of bounds.
    access.GetThingProperty = [](const CObject* o, int32_t index) {
        return mapobject_Read(o, "", [index](const CMapObject& m) {
            return index >= 0 && index < MAPOBJECT_NUM_PROPERTIES ? static_cast<const char*>(m.thingProperties[index])
                                                                   : "";
        });
    };
    access.GetLastStruckNormal = [](const CObject* o) {
        return mapobject_Read(o, FixedVector{}, [](const CMapObject& m) { return m.lastStruckNormal; });
    };
    access.GetLastStruckFace = [](const CObject* o) {
        return mapobject_Read(o, -1, [](const CMapObject& m) { return m.lastStruckFace; });
    };
    access.SetAlpha = [](CObject* o, uint8_t alpha) { mapobject_Write(o, [&](CMapObject& m) { m.alpha = alpha; }); };
    access.GetIntProperty = [](CObject* o, const char* name) {
        CMapObject* m = M(o);
        return m ? m->GetIntProperty(name) : 0;
    };
    access.GetStringProperty = [](CObject* o, const char* name) {
        CMapObject* m = M(o);
        return m ? m->GetStringProperty(name) : "";
    };
    access.SetIntProperty = [](CObject* o, const char* name, int32_t value) {
        mapobject_Write(o, [&](CMapObject& m) { m.SetIntProperty(name, value); });
    };
    access.CalcBoundingBox = [](CObject* o) { mapobject_Write(o, [](CMapObject& m) { m.CalcBoundingBox(); }); };
    access.ApplyThrust = [](CObject* o, const FixedVector& direction, int32_t force) {
        mapobject_Write(o, [&](CMapObject& m) { m.ApplyThrust(direction, force); });
    };
    access.GetPointInFront = [](const CObject* o, int32_t distance) {
        return mapobject_Read(o, FixedVector{},
                              [distance](const CMapObject& m) { return MAPOBJECT_GetPointInFront(&m, distance); });
    };
    access.DestroyChildren = [](CObject* o) { mapobject_Write(o, [](CMapObject& m) { m.DestroyChildren(); }); };
    access.RestoreSelf = [](CObject* o, bool keepVariables) {
        mapobject_Write(o, [&](CMapObject& m) { mapobject_RestoreSelf(m, keepVariables); });
    };
    // This entry is handed on as the function itself, with no class test in this file.
    access.CheckNewProjectile = MAPOBJECT_CheckNewProjectile;
    // The tag is cast to uint32, so a negative script tag wraps: -1 looks up 0xFFFFFFFF.
    access.FindObjectByTag = [](int32_t tag) -> CObject* { return MAPOBJECT_FindObjectByTag(uint32_t(tag)); };
    // Each damage value and the knockback are multiplied in double and clamped to the int32 range
    // before the cast, so overflow saturates. For example, 2e9 times 2 becomes 2147483647. The
    // cast truncates toward zero, so 5 times 0.5 gives 2.
    access.MultiplyDamage = [](CObject* o, float factor) {
        mapobject_Write(o, [&](CMapObject& m) {
            const auto times = [factor](int32_t value) {
                return int32_t(std::clamp(double(value) * double(factor), double(INT32_MIN), double(INT32_MAX)));
            };
            for (int32_t& value : m.damage)
                value = times(value);
            m.knockback = times(m.knockback);
        });
    };
    // Scripts get the CMapObject pointer itself, or null when the object is of another class.
    access.ToMapObject = [](CObject* o) { return M(o); };
    access.MoveOutOfPlane = [](CObject* o, const Plane& plane, bool standsOnNothing) {
        mapobject_Write(o, [&](CMapObject& m) { m.MoveOutOfPlane(plane, standsOnNothing); });
    };
    access.GetFaceAction = [](const CObject* o) {
        return mapobject_Read(o, static_cast<CObject*>(nullptr), [](const CMapObject& m) { return m.faceAction; });
    };
    // The action object is stored as given, and null is accepted.
    access.SetFaceAction = [](CObject* o, CObject* action) {
        mapobject_Write(o, [&](CMapObject& m) { m.faceAction = action; });
    };
}

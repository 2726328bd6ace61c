/*
 * Implements CMapObject, the base for placed objects: defaults, per-instance reset, boxes, reading
 * one map record, spawn filtering and the type callbacks. Reading a map record creates the object
 * through its type, then fills the common fields from a view limited to that record. The class's
 * ReadMapTail reads the rest, and the spawn filter may remove the object straight away. Subclass
 * files reuse MAPOBJECT_SetCallbacks and MAPOBJECT_OnRemove, then replace creation and instance
 * size.
 */
#include "game/map_object.h"

#include "core/game.h"
#include "core/skill.h"
#include "world/map.h"
#include "world/object_type.h"
#include "world/octree.h"
#include "world/quadtree.h"
#include "world/stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// MAPOBJECT_GetDefaults reads a type's default instance as a MapObjectDefaults, so a CMapObject
// must be at least that large.
static_assert(sizeof(CMapObject) >= sizeof(MapObjectDefaults), "the default instance holds the defaults");

CMapObject* MAPOBJECT_GetMapObject(CObject* object)
{
    return dynamic_cast<CMapObject*>(object);
}

MapObjectDefaults* MAPOBJECT_GetDefaults(const ObjectType* type)
{
    // Returns null for a null type or one without a default instance; Initialize then keeps the
    // fields' own values.
    return type && type->defaultInstance ? reinterpret_cast<MapObjectDefaults*>(type->defaultInstance.get())
                                         : nullptr;
}

// Defaults are copied before the per-instance reset. SetUnlitLighting comes last because it reads
// the radius and height set above.
void CMapObject::Initialize()
{
    CObject::Initialize();
    if (const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(type)) {
        radius = defaults->radius;
        height = defaults->height;
        mass = defaults->mass;
        mapFlags = defaults->flags;
        flags2 = defaults->flags2;
    }
    standingFace = -1;
    gravityZone = 0;
    gravityMode = GRAVITY_NORMAL;
    angles[2] = 0;
    thingFlags = 0;
    thingName[0] = 0;
    for (char(&property)[32] : thingProperties)
        property[0] = 0;
    thingByte = 0;
    tag = 0;
    countdownA = countdownB = 0;
    target = parent = nullptr;
    alpha = 255;
    SetUnlitLighting();
}

void CMapObject::SetUnlitLighting()
{
    // Places one white light above and behind the object along the X axis. With radius 8 and
    // height 16, the direction (-16, 16) normalises to (-0.707, 0.707). The reach is
    // sqrt(144+400)=23.3 units from a centre raised by 8. With zero radius and height the light
    // points straight up.
    const float r = float(radius) / 65536.0f, h = std::fabs(float(GetHeight()) / 65536.0f);
    float direction[3] = {-2.0f * r, r + h / 2.0f, 0.0f};
    const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]);
    if (length > 0)
        direction[0] /= length, direction[1] /= length;
    else
        direction[1] = 1.0f;
    const float reach = std::sqrt(2.25f * r * r + (r / 2.0f + h) * (r / 2.0f + h));
    const float centre[3] = {float(position.x) / 65536.0f, float(position.y) / 65536.0f + h / 2.0f,
                             float(position.z) / 65536.0f};
    for (int axis = 0; axis < 3; ++axis) {
        lightDirection[axis] = direction[axis];
        lightPosition[axis] = centre[axis] + direction[axis] * reach;
        lightColor[axis] = 1.0f;
    }
    lightDirection[3] = lightPosition[3] = lightColor[3] = 1.0f;
}

void CMapObject::CalcBoundingBox()
{
    // X and Z extend by the radius. Y spans from the position to position plus height in either
    // order, so a negative height extends downward. The 64-bit sums are clamped to int32.
    const int64_t h = GetHeight();
    const auto at = [](int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); };
    box.minX = at(int64_t(position.x) - radius);
    box.minY = at(position.y + std::min<int64_t>(h, 0));
    box.minZ = at(int64_t(position.z) - radius);
    box.maxX = at(int64_t(position.x) + radius);
    box.maxY = at(position.y + std::max<int64_t>(h, 0));
    box.maxZ = at(int64_t(position.z) + radius);
}

bool MAPOBJECT_PassesSpawnFilter(const CMapObject* object)
{
    const uint32_t flags = object->thingFlags;
    // Difficulties 0 to 2 each have a bit that excludes the object; any higher difficulty skips
    // this check. Modes 1 and 3 share one exclusion flag, modes 2 and 4 another, and unknown modes
    // always pass.
    const uint32_t difficulty = SKILL_GetDifficulty(GAME_GetSkill());
    static const uint32_t skillBits[3] = {SPAWN_NOT_EASY, SPAWN_NOT_MEDIUM, SPAWN_NOT_HARD};
    if (difficulty < 3 && (flags & skillBits[difficulty]))
        return false;
    switch (GAME_GetGameMode()) {
    case 0:
        return !(flags & SPAWN_NOT_NORMAL);
    case 1:
    case 3:
        return !(flags & SPAWN_NOT_TIMEATTACK);
    case 2:
    case 4:
        return !(flags & SPAWN_NOT_SCOREATTACK);
    default:
        return true;
    }
}

// A map coordinate stored as a float, in 16.16 and within 32 bits.
static int32_t mapobject_Fixed(float value)
{
    // NaN becomes 0, values at or below the range become INT32_MIN, and values at or above it
    // become INT32_MAX. For example, 1.5 becomes 98304.
    const double scaled = double(value) * 65536.0;
    if (!(scaled > double(INT32_MIN)))
        return std::isnan(scaled) ? 0 : INT32_MIN;
    if (!(scaled < double(INT32_MAX)))
        return INT32_MAX;
    return int32_t(scaled);
}

void MAPOBJECT_ReadMapData(ObjectType* type, CMemoryFile& stream)
{
    // A record is a u32 size followed by that many bytes, with the size cut to what is left.
    // Finish seeks to the record's end, so the next record starts correctly however much this
    // class read, even when creation fails.
    const uint32_t size = STREAM_ReadU32(stream);
    const int32_t start = stream.GetPosition();
    const uint32_t length = std::min(size, STREAM_BytesLeft(stream));
    const auto finish = [&stream, start, length] { stream.Seek(int32_t(start + int64_t(length)), 0); };
    CMapObject* object = MAPOBJECT_GetMapObject(OBJECT_CreateObject(type));
    if (!object) {
        finish();
        return;
    }
    // The record alone: a class reading more than it holds reads zeros, not
    // the next record.
    CMemoryFile record;
    // A zero-length record stays unattached, so every read below yields zeros.
    if (length)
        record.AttachBuffer(stream.GetData() + start, int32_t(length));
    object->mapFlags |= MAPOBJECT_PLACED;
    object->position.x = mapobject_Fixed(STREAM_ReadF32(record));
    object->position.y = mapobject_Fixed(STREAM_ReadF32(record));
    object->position.z = mapobject_Fixed(STREAM_ReadF32(record));
    object->angles[0] = STREAM_ReadU32(record);
    object->angles[1] = STREAM_ReadU32(record);
    object->thingFlags = STREAM_ReadU32(record);
    STREAM_ReadString16(record, object->thingName);
    object->thingByte = STREAM_ReadU8(record);
    object->tag = STREAM_ReadU16(record);
    for (char(&property)[32] : object->thingProperties)
        STREAM_ReadString16(record, property);
    // The class-specific fields follow the common ones, for example a light's colour and radius.
    object->ReadMapTail(record);
    finish();
    const bool playerStart = object->IsKindOf(OBJECTTYPE_FindType("PlayerStart"));
    // Player starts skip the spawn filter, the shadow flag and the box.
    if (!playerStart) {
        // Coronas stay at every skill and mode.
        const bool filtered = !object->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_CORONAOBJECT));
        // A removed object still gets the spawn fields set below.
        if (filtered && !MAPOBJECT_PassesSpawnFilter(object))
            OBJECT_RemoveObject(object);
        if (object->thingFlags & SPAWN_NO_SHADOW)
            object->flags2 |= MAPOBJECT2_NODYNAMICSHADOW;
        object->CalcBoundingBox();
    }
    // The position and angles as read are kept as the object's spawn pose and previous position.
    object->previousPosition = object->position;
    object->spawnYaw = object->angles[0];
    object->spawnPitch = object->angles[1];
}

static CObject* mapobject_Create(ObjectType* type)
{
    CMapObject* object = new CMapObject;
    object->type = type;
    object->Initialize();
    return object;
}

static void mapobject_Delete(CObject* object)
{
    delete MAPOBJECT_Get(object);
}

// Map objects use their own Initialize, which also loads defaults; any other object gets only the
// base one.
static void mapobject_Init(CObject* object)
{
    if (CMapObject* mapObject = MAPOBJECT_GetMapObject(object))
        mapObject->Initialize();
    else
        object->Initialize();
}

// Takes the object out of the octree and quadtree and off its standing face. The light classes
// call this before unlinking their faces.
void MAPOBJECT_OnRemove(CObject* object)
{
    if (CMapObjectBase* mapObject = MAPOBJECT_Get(object)) {
        OCTREE_RemoveObject(mapObject);
        QUADTREE_RemoveObject(mapObject);
        mapObject->ClearStandingFace();
    }
}

// Called for each object when another object is removed, so it can drop any reference to the
// removed object.
static void mapobject_ObjectRemoved(CObject* object, CObject* removed, CObject*)
{
    if (CMapObjectBase* mapObject = MAPOBJECT_Get(object))
        mapObject->ForgetObject(removed);
}

void MAPOBJECT_SetCallbacks(ObjectType& type)
{
    type.Create = mapobject_Create;
    type.Delete = mapobject_Delete;
    type.Init = mapobject_Init;
    type.OnRemove = MAPOBJECT_OnRemove;
    type.ReadMapData = MAPOBJECT_ReadMapData;
    type.ObjectRemoved = mapobject_ObjectRemoved;
    type.instanceSize = sizeof(CMapObject);
}

void MAPOBJECT_SetDefaults(ObjectType& type)
{
    MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(&type);
    defaults->radius = 0x80000;  // 8 units
    defaults->height = 0x100000; // 16 units
    defaults->mass = 1.0f;
}

/*
 * Implements the SpawnerObject class, a map object holding a list of object types and the position
 * of the next one to spawn. The map tail gives it a tag, which SPAWNER_CopySpawnerByte passes on
 * to the objects it makes. Precaching creates one passing object per listed type and deletes it
 * straight away, for its meshes or textures. Save writes the types by name. Load resolves those
 * names again, dropping types that are no longer found and keeping the index on the same entry.
 */
#include "game/play/spawner_object.h"

#include "core/text.h"
#include "game/play/corona_object.h"
#include "game/play/saved_record.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <cstring>

static CSpawnerObject* spawner_Get(CObject* object)
{
    return dynamic_cast<CSpawnerObject*>(object);
}

static const CSpawnerObject* spawner_Get(const CObject* object)
{
    return dynamic_cast<const CSpawnerObject*>(object);
}

void CSpawnerObject::Initialize()
{
    CMapObject::Initialize();
    // The type list is not cleared here; it starts empty with the object and is filled by
    // SPAWNER_AddSpawnType or Load.
    spawnIndex = 0;
    spawnTag = 0;
}

void CSpawnerObject::ReadMapTail(CMemoryFile& record)
{
    // The map tail holds only the 16-bit tag.
    spawnTag = STREAM_ReadU16(record);
}

// A passing object of each spawn type, precached by visit and then deleted
// at once: it never took part in a tick, and nothing but this knows of it,
// so it must not wait in the object list (and in a saved game) until the
// first tick of the map.
template <class Visit> static void spawner_Precache(const std::vector<ObjectType*>& types, Visit visit)
{
    for (ObjectType* type : types) {
        // The object count before creation tells a new object from one the create call handed
        // back.
        const int32_t before = OBJECT_GetNumObjects();
        CObject* passing = OBJECT_CreateObject(type);
        // Only an object made here (the one player is given, not made).
        if (!passing || OBJECT_GetObjectIndex(passing) < before)
            continue;
        if (CMapObjectBase* mapObject = MAPOBJECT_Get(passing))
            visit(*mapObject);
        // The object is marked removed before OnRemove and Delete, in the same order the object
        // list would use.
        passing->flags |= OBJECT_FLAG_REMOVED;
        if (passing->type && passing->type->OnRemove)
            passing->type->OnRemove(passing);
        if (passing->type && passing->type->Delete)
            passing->type->Delete(passing);
    }
}

void CSpawnerObject::PrecacheMesh()
{
    spawner_Precache(spawnTypes, [](CMapObjectBase& object) { object.PrecacheMesh(); });
}

void CSpawnerObject::PrecacheTexture()
{
    spawner_Precache(spawnTypes, [](CMapObjectBase& object) { object.PrecacheTexture(); });
}

// ---------------------------------------------------------------------------
// Type callbacks.

static CObject* spawner_Create(ObjectType* type)
{
    CSpawnerObject* spawner = new CSpawnerObject;
    spawner->type = type;
    spawner->Initialize();
    return spawner;
}

static void spawner_Save(CObject* object, CMemoryFile& stream)
{
    MAPOBJECT_Save(object, stream);
    CSpawnerObject* spawner = spawner_Get(object);
    if (!spawner)
        return;
    // Layout: index, tag, count, then one length-prefixed name per type. A null type is written as
    // an empty name.
    STREAM_WriteU32(stream, spawner->spawnIndex);
    STREAM_WriteU16(stream, spawner->spawnTag);
    STREAM_WriteU32(stream, uint32_t(spawner->spawnTypes.size()));
    for (const ObjectType* type : spawner->spawnTypes)
        SAVEDRECORD_WriteText(stream, type ? type->name : "");
}

// A type that no longer exists (a mod left out) is dropped from the list;
// the next spawn stays the entry it was.
static void spawner_Load(CObject* object, CMemoryFile& stream)
{
    MAPOBJECT_Load(object, stream);
    CSpawnerObject* spawner = spawner_Get(object);
    if (!spawner)
        return;
    CSavedRecord read(stream, *object, "CSpawnerObject::Load");
    const uint32_t index = read.U32();
    spawner->spawnTag = read.U16();
    // Each name takes at least its 4-byte length, so a count too large for the bytes left is
    // refused.
    const uint32_t count = read.Count(4);
    // An index equal to the count is allowed and means the list is used up; only a larger one is
    // damaged.
    if (index > count)
        read.Damaged();
    // The old list is cleared only after the header checks, so a refused header leaves the spawner
    // as it was.
    spawner->spawnTypes.clear();
    spawner->spawnIndex = index;
    for (uint32_t i = 0; i < count; ++i) {
        char name[OBJECTTYPE_NAME_SIZE];
        read.Text(name);
        if (ObjectType* type = OBJECTTYPE_FindType(name))
            spawner->spawnTypes.push_back(type);
        else if (i < index)
            --spawner->spawnIndex;
    }
}

void SPAWNER_LendClass()
{
    static const ObjectTypeClass spawnerClass = {
        [](ObjectType& type) {
            MAPOBJECT_SetCallbacks(type);
            type.Create = spawner_Create;
            type.Save = spawner_Save;
            type.Load = spawner_Load;
            type.Tick = MAPOBJECT_Tick;
            type.instanceSize = sizeof(CSpawnerObject);
        },
        CORONA_SetMarkerDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("SpawnerObject", &spawnerClass);
}

int32_t SPAWNER_GetNumSpawnTypes(const CObject* object)
{
    const CSpawnerObject* spawner = spawner_Get(object);
    return spawner ? int32_t(spawner->spawnTypes.size()) : 0;
}

ObjectType* SPAWNER_GetSpawnType(const CObject* object, int32_t index)
{
    const CSpawnerObject* spawner = spawner_Get(object);
    // Out-of-range indexes and non-spawner objects give null rather than failing.
    if (!spawner || index < 0 || size_t(index) >= spawner->spawnTypes.size())
        return nullptr;
    return spawner->spawnTypes[size_t(index)];
}

uint32_t SPAWNER_GetSpawnIndex(const CObject* object)
{
    const CSpawnerObject* spawner = spawner_Get(object);
    // A non-spawner object reads as index 0.
    return spawner ? spawner->spawnIndex : 0u;
}

void SPAWNER_SetSpawnIndex(CObject* object, uint32_t index)
{
    // The index is stored without a check against the list size.
    if (CSpawnerObject* spawner = spawner_Get(object))
        spawner->spawnIndex = index;
}

void SPAWNER_CopySpawnerByte(CObject* spawned, const CObject* object)
{
    const CSpawnerObject* spawner = spawner_Get(object);
    // Nothing is copied unless both objects are of the right kinds.
    if (CMapObjectBase* made = MAPOBJECT_Get(spawned); made && spawner)
        made->tag = spawner->spawnTag;
}

void SPAWNER_AddSpawnType(CObject* object, ObjectType* type)
{
    // A null type is not added, so the list never gains an empty entry.
    if (CSpawnerObject* spawner = spawner_Get(object); spawner && type)
        spawner->spawnTypes.push_back(type);
}

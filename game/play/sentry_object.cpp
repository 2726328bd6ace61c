/*
 * Gives mesh map objects of the SentryObject class a motion record and a clock of their own. The
 * map tail fills the motion record, and the tick advances the clock, which the sentry script
 * commands read. Save and Load write the mesh record first, then the motion fields in one fixed
 * order, and both sides must keep that order. SENTRY_LendClass installs these callbacks on the
 * type. SENTRY_CopyParentDefaults gives the type its parent's defaults.
 */
#include "game/play/sentry_object.h"

#include "game/play/saved_record.h"
#include "game/script/game_script.h"
#include "game/world/map.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <cstring>

static CSentryObject* sentry_Get(CObject* object)
{
    return dynamic_cast<CSentryObject*>(object);
}

void CSentryObject::Initialize()
{
    CMeshMapObject::Initialize();
    // The clock is reset after the mesh set-up, so a new sentry starts its cycle at 0.
    motion.clock = 0.0f;
}

void CSentryObject::ReadMapTail(CMemoryFile& record)
{
    for (int32_t& amplitude : motion.amplitude)
        amplitude = int32_t(STREAM_ReadU32(record) << 16);
    for (float& period : motion.period)
        period = STREAM_ReadF32(record);
    motion.timeOffset = int32_t(STREAM_ReadU32(record));
    for (uint8_t& cosine : motion.useCosine)
        cosine = STREAM_ReadU8(record);
    motion.facing = STREAM_ReadU32(record);
}

// The callbacks of the mesh map object type, which these build on.
static const ObjectType* sentry_MeshType()
{
    return OBJECTTYPE_GetBuiltinType(BUILTIN_MESHMAPOBJECT);
}

void SENTRY_TickClock(CObject* object, float& clock)
{
    // The mesh tick runs first and can remove the object, which the check below catches before the
    // clock moves.
    if (const ObjectType* mesh = sentry_MeshType(); mesh && mesh->Tick)
        mesh->Tick(object);
    if (object->flags & OBJECT_FLAG_REMOVED)
        return;
    const CMapObject* mapObject = MAPOBJECT_GetMapObject(object);
    const bool noFreeze = mapObject && (mapObject->GetFlags() & MAPOBJECT_NOFREEZE);
    // Frozen map objects keep their clock unless flagged nofreeze. A nofreeze object also ignores
    // the time scale and gains exactly 1 per tick.
    if ((GAMESCRIPT_GetFreezeAction() & FREEZE_MAP_OBJECTS) && !noFreeze)
        return;
    clock += noFreeze ? 1.0f : MAP_GetTimeScale();
}

static CObject* sentry_Create(ObjectType* type)
{
    CSentryObject* sentry = new CSentryObject;
    sentry->type = type;
    sentry->Initialize();
    return sentry;
}

static void sentry_Tick(CObject* object)
{
    // The dynamic_cast keeps an object of another class from being ticked through a sentry's
    // clock.
    if (CSentryObject* sentry = sentry_Get(object))
        SENTRY_TickClock(sentry, sentry->motion.clock);
}

void SENTRY_SaveMeshRecord(CObject* object, CMemoryFile& stream)
{
    if (const ObjectType* mesh = sentry_MeshType(); mesh && mesh->Save)
        mesh->Save(object, stream);
}

void SENTRY_LoadMeshRecord(CObject* object, CMemoryFile& stream)
{
    if (const ObjectType* mesh = sentry_MeshType(); mesh && mesh->Load)
        mesh->Load(object, stream);
}

static void sentry_Save(CObject* object, CMemoryFile& stream)
{
    // The mesh record is written even for a non-sentry, which then gets no motion fields.
    // sentry_Load stops at the same point.
    SENTRY_SaveMeshRecord(object, stream);
    CSentryObject* sentry = sentry_Get(object);
    if (!sentry)
        return;
    const SentryMotion& motion = sentry->motion;
    // Field order: facing, three cosine bytes, clock, three periods, time offset, three
    // amplitudes. sentry_Load reads exactly this order, which differs from the map tail's order.
    STREAM_WriteU32(stream, motion.facing);
    for (const uint8_t cosine : motion.useCosine)
        STREAM_WriteU8(stream, cosine);
    STREAM_WriteF32(stream, motion.clock);
    for (const float period : motion.period)
        STREAM_WriteF32(stream, period);
    STREAM_WriteU32(stream, uint32_t(motion.timeOffset));
    for (const int32_t amplitude : motion.amplitude)
        STREAM_WriteU32(stream, uint32_t(amplitude));
}

static void sentry_Load(CObject* object, CMemoryFile& stream)
{
    SENTRY_LoadMeshRecord(object, stream);
    CSentryObject* sentry = sentry_Get(object);
    if (!sentry)
        return;
    // Unlike ReadMapTail, these reads are bounds-checked, so a short saved record is refused
    // instead of read past its end.
    CSavedRecord read(stream, *object, "CSentryObject::Load");
    SentryMotion& motion = sentry->motion;
    motion.facing = read.U32();
    for (uint8_t& cosine : motion.useCosine)
        cosine = read.U8();
    motion.clock = read.F32();
    for (float& period : motion.period)
        period = read.F32();
    // The amplitudes are stored already in 16.16, so unlike the map tail they are not shifted
    // again.
    motion.timeOffset = read.I32();
    for (int32_t& amplitude : motion.amplitude)
        amplitude = read.I32();
}

void SENTRY_CopyParentDefaults(ObjectType& type)
{
    const ObjectType* parent = OBJECTTYPE_FindType(type.parentName);
    // The copy is skipped when the parent's instance would not fit. Otherwise only the parent's
    // bytes are overwritten, and any extra bytes of the type stay as they were.
    if (parent && parent->defaultInstance && parent->instanceSize <= type.instanceSize)
        memcpy(type.defaultInstance.get(), parent->defaultInstance.get(), parent->instanceSize);
}

void SENTRY_LendClass()
{
    // The static lifetime matters because only the class's address is handed to
    // OBJECTTYPE_SetBuiltinClass.
    static const ObjectTypeClass sentryClass = {
        [](ObjectType& type) {
            type.Create = sentry_Create;
            type.ReadMapData = MAPOBJECT_ReadMapData;
            type.Save = sentry_Save;
            type.Load = sentry_Load;
            type.Tick = sentry_Tick;
            type.instanceSize = sizeof(CSentryObject);
        },
        SENTRY_CopyParentDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("SentryObject", &sentryClass);
}

// Returns null for any object that is not a CSentryObject.
SentryMotion* SENTRY_GetSentryMotion(CObject* object)
{
    CSentryObject* sentry = sentry_Get(object);
    return sentry ? &sentry->motion : nullptr;
}

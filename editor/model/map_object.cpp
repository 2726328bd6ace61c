#include "editor/model/map_object.h"

#include "core/text.h"
#include "editor/model/editor_services.h"
#include "editor/model/map_stream.h"
#include "editor/model/texture_catalogue.h"

#include <cstring>

static CEditorCamera* mapobject_editorCamera = nullptr;

int32_t MAPOBJECT_ToInt32(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return int32_t(value);
}

// ---------------------------------------------------------------------------
// CMapObject

void CMapObject::CalcBoundingBox()
{
    const float minimum[3] = {position[0] - radius, position[1], position[2] - radius};
    const float maximum[3] = {position[0] + radius, position[1] + height, position[2] + radius};
    for (int axis = 0; axis < 3; ++axis) {
        box[axis] = MAPOBJECT_ToInt32(double(minimum[axis]) * 65536.0);
        box[axis + 3] = MAPOBJECT_ToInt32(double(maximum[axis]) * 65536.0);
    }
}

void CMapObject::SetPosition(float x, float y, float z)
{
    position[0] = x;
    position[1] = y;
    position[2] = z;
    CalcBoundingBox();
}

void CMapObject::InitFromType()
{
    const ObjectDefaults& defaults = type->defaults;
    radius = defaults.radius;
    height = defaults.height;
    size3 = defaults.size3;
    typeFlags = defaults.typeFlags;
    action[0] = 0;
    for (char* property : properties)
        property[0] = 0;
    activation = 0;
    tag = 0;
    placementFlags = 0;
    selected = 0;
}

// Allocates an object of class T, points it at its type and sets it up from
// the type's defaults: the common creator of every map-object class.
template <class T> static T* mapobject_New(EditorObjectType* type)
{
    T* object = new T();
    OBJECT_SetType(object, type);
    object->InitFromType();
    return object;
}

CObject* CMapObject::Create(EditorObjectType* type)
{
    return mapobject_New<CMapObject>(type);
}

CObject* CInvisibleMapObject::Create(EditorObjectType* type)
{
    return mapobject_New<CInvisibleMapObject>(type);
}

CObject* CPlayerStart::Create(EditorObjectType* type)
{
    return mapobject_New<CPlayerStart>(type);
}

CObject* CCameraTextureObject::Create(EditorObjectType* type)
{
    return mapobject_New<CCameraTextureObject>(type);
}

// The player and camera creators take only the sizes and the type flags from
// the defaults; every other field starts zero.
CObject* CPlayer::Create(EditorObjectType* type)
{
    CPlayer* player = mapobject_New<CPlayer>(type);
    player->extra = type->defaults.extra;
    return player;
}

CObject* CCamera::Create(EditorObjectType* type)
{
    return mapobject_New<CCamera>(type);
}

CObject* CEditorCamera::Create(EditorObjectType* type)
{
    if (mapobject_editorCamera) {
        ERROR_NonFatalError("WARNING! Camera object already exists! This camera will not be created.");
        return mapobject_editorCamera;
    }
    mapobject_editorCamera = mapobject_New<CEditorCamera>(type);
    return mapobject_editorCamera;
}

void CEditorCamera::Delete(CObject* object)
{
    if (object == mapobject_editorCamera)
        mapobject_editorCamera = nullptr;
    delete object;
}

CEditorCamera* PLAYER_GetEditorCamera()
{
    return mapobject_editorCamera;
}

CObject* CSoundObject::Create(EditorObjectType* type)
{
    CSoundObject* sound = mapobject_New<CSoundObject>(type);
    TEXT_Copy(sound->sound, type->defaults.sound);
    return sound;
}

CObject* CSpawnerObject::Create(EditorObjectType* type)
{
    CSpawnerObject* spawner = mapobject_New<CSpawnerObject>(type);
    spawner->spawnTag = 0;
    return spawner;
}

// ---------------------------------------------------------------------------
// Mesh map objects.

void CMeshMapObject::CalcBoundingBox()
{
    CMapObject::CalcBoundingBox();
    for (int i = 0; i < 6; ++i)
        meshBox[i] = box[i] + boxOffset[i];
}

void CMeshMapObject::SetUpMesh(CMeshMapObject* object, EditorObjectType* type)
{
    const ObjectDefaults& defaults = type->defaults;
    TEXT_Copy(object->mesh, defaults.mesh);
    for (int axis = 0; axis < 3; ++axis) {
        object->scale[axis] = defaults.scale[axis];
        object->boxOffset[axis] = defaults.boxOffsetMin[axis];
        object->boxOffset[axis + 3] = defaults.boxOffsetMax[axis];
    }
    const EditorHooks& hooks = EDITOR_GetHooks();
    object->meshRecord = hooks.findMesh ? hooks.findMesh(object->mesh) : nullptr;
    for (size_t i = 0; i < type->overrideSources.size(); ++i) {
        object->replaceeTextures.push_back(TEXTURE_FindTexture(type->overrideSources[i].c_str()));
        object->replacementTextures.push_back(TEXTURE_FindTexture(type->overrideReplacements[i].c_str()));
    }
    if (object->meshRecord && hooks.setupMeshScale)
        hooks.setupMeshScale(object->meshRecord, object->radius, object->radius, object->height, object->fittedScale);
}

CObject* CMeshMapObject::Create(EditorObjectType* type)
{
    CMeshMapObject* object = mapobject_New<CMeshMapObject>(type);
    SetUpMesh(object, type);
    return object;
}

void CMeshMapObject::Delete(CObject* object)
{
    if (CMeshMapObject* mesh = dynamic_cast<CMeshMapObject*>(object)) {
        mesh->replaceeTextures.clear();
        mesh->replacementTextures.clear();
    }
    delete object;
}

CObject* CSentryObject::Create(EditorObjectType* type)
{
    CSentryObject* sentry = mapobject_New<CSentryObject>(type);
    SetUpMesh(sentry, type);
    return sentry;
}

CObject* CWaveMissileObject::Create(EditorObjectType* type)
{
    CWaveMissileObject* missile = mapobject_New<CWaveMissileObject>(type);
    SetUpMesh(missile, type);
    return missile;
}

// ---------------------------------------------------------------------------
// Map records.

CMapObject* MAPOBJECT_BeginRecord(EditorObjectType* type, MapReader& stream, MapReader& body)
{
    uint32_t length = 0;
    if (!stream.U32(length))
        return nullptr;
    if (length > stream.Remaining()) {
        stream.Fail("a thing record claims %u bytes, more than remain", length);
        return nullptr;
    }
    body = MapReader(stream.Here(), length);
    stream.Skip(length);
    CObject* created = OBJECT_CreateObject(type);
    CMapObject* object = dynamic_cast<CMapObject*>(created);
    if (!object && created)
        OBJECT_Destroy(created);
    return object;
}

void MAPOBJECT_EndRecord(CMapObject* object, MapReader& stream, const MapReader& body)
{
    if (body.Failed())
        stream.Fail("the record of a %s thing is damaged: %s", object->typeName, body.Reason());
    object->selected = 0;
    object->CalcBoundingBox();
}

size_t MAPOBJECT_BeginWrite(MapWriter& stream)
{
    const size_t start = stream.Size();
    stream.U32(0);
    return start;
}

void MAPOBJECT_EndWrite(MapWriter& stream, size_t start)
{
    stream.PatchU32(start, uint32_t(stream.Size() - start - 4));
}

void CMapObject::ReadCommon(MapReader& stream)
{
    for (float& coordinate : position)
        stream.F32(coordinate);
    stream.U32(yaw);
    stream.U32(pitch);
    stream.U32(placementFlags);
    stream.Text(action);
    stream.U8(activation);
    stream.U16(tag);
    for (char* property : properties)
        stream.Text(property, 32);
}

void CMapObject::WriteCommon(MapWriter& stream) const
{
    for (float coordinate : position)
        stream.F32(coordinate);
    stream.U32(yaw);
    stream.U32(pitch);
    stream.U32(placementFlags);
    stream.Text(action);
    stream.U8(activation);
    stream.U16(tag);
    for (const char* property : properties)
        stream.Text(property);
}

uint32_t CMapObject::TextLengths() const
{
    uint32_t total = uint32_t(strlen(action));
    for (const char* property : properties)
        total += uint32_t(strlen(property));
    return total;
}

void CMapObject::ReadMapData(EditorObjectType* type, MapReader& stream)
{
    MapReader body(nullptr, 0);
    CMapObject* object = MAPOBJECT_BeginRecord(type, stream, body);
    if (!object)
        return;
    object->ReadCommon(body);
    MAPOBJECT_EndRecord(object, stream, body);
}

void CMapObject::WriteMapData(CObject* object, MapWriter& stream)
{
    const size_t start = MAPOBJECT_BeginWrite(stream);
    static_cast<CMapObject*>(object)->WriteCommon(stream);
    MAPOBJECT_EndWrite(stream, start);
}

void CSpawnerObject::ReadMapData(EditorObjectType* type, MapReader& stream)
{
    MapReader body(nullptr, 0);
    CSpawnerObject* spawner = dynamic_cast<CSpawnerObject*>(MAPOBJECT_BeginRecord(type, stream, body));
    if (!spawner)
        return;
    spawner->ReadCommon(body);
    body.U16(spawner->spawnTag);
    MAPOBJECT_EndRecord(spawner, stream, body);
}

void CSpawnerObject::WriteMapData(CObject* object, MapWriter& stream)
{
    const CSpawnerObject* spawner = static_cast<CSpawnerObject*>(object);
    const size_t start = MAPOBJECT_BeginWrite(stream);
    spawner->WriteCommon(stream);
    stream.U16(spawner->spawnTag);
    MAPOBJECT_EndWrite(stream, start);
}

void CSentryObject::ReadMapData(EditorObjectType* type, MapReader& stream)
{
    MapReader body(nullptr, 0);
    CSentryObject* sentry = dynamic_cast<CSentryObject*>(MAPOBJECT_BeginRecord(type, stream, body));
    if (!sentry)
        return;
    sentry->ReadCommon(body);
    for (int32_t& amplitude : sentry->amplitude)
        body.I32(amplitude);
    for (float& frequency : sentry->frequency)
        body.F32(frequency);
    body.I32(sentry->timeOffset);
    for (uint8_t& cosine : sentry->cosine)
        body.U8(cosine);
    body.U32(sentry->angleAdjustment);
    MAPOBJECT_EndRecord(sentry, stream, body);
}

void CSentryObject::WriteMapData(CObject* object, MapWriter& stream)
{
    const CSentryObject* sentry = static_cast<CSentryObject*>(object);
    const size_t start = MAPOBJECT_BeginWrite(stream);
    sentry->WriteCommon(stream);
    for (int32_t amplitude : sentry->amplitude)
        stream.I32(amplitude);
    for (float frequency : sentry->frequency)
        stream.F32(frequency);
    stream.I32(sentry->timeOffset);
    for (uint8_t cosine : sentry->cosine)
        stream.U8(cosine);
    stream.U32(sentry->angleAdjustment);
    MAPOBJECT_EndWrite(stream, start);
}

// ---------------------------------------------------------------------------
// Copy blocks.

static void mapobject_Put(uint8_t*& cursor, const void* data, size_t count)
{
    memcpy(cursor, data, count);
    cursor += count;
}

static void mapobject_Get(const uint8_t*& cursor, void* data, size_t count)
{
    memcpy(data, cursor, count);
    cursor += count;
}

uint32_t CMapObject::GetCopySize(CObject*)
{
    return MAPOBJECT_COPY_SIZE;
}

void CMapObject::CopyData(CObject* object, uint8_t*& cursor)
{
    const CMapObject* thing = static_cast<CMapObject*>(object);
    mapobject_Put(cursor, thing->position, 12);
    mapobject_Put(cursor, &thing->yaw, 4);
    mapobject_Put(cursor, &thing->pitch, 4);
    mapobject_Put(cursor, thing->action, 32);
    mapobject_Put(cursor, &thing->activation, 1);
    mapobject_Put(cursor, &thing->tag, 2);
    mapobject_Put(cursor, thing->properties, 160);
    mapobject_Put(cursor, &thing->typeFlags, 4);
    mapobject_Put(cursor, &thing->placementFlags, 4);
}

void CMapObject::PasteData(CObject* object, const uint8_t*& cursor)
{
    CMapObject* thing = static_cast<CMapObject*>(object);
    mapobject_Get(cursor, thing->position, 12);
    mapobject_Get(cursor, &thing->yaw, 4);
    mapobject_Get(cursor, &thing->pitch, 4);
    mapobject_Get(cursor, thing->action, 32);
    mapobject_Get(cursor, &thing->activation, 1);
    mapobject_Get(cursor, &thing->tag, 2);
    mapobject_Get(cursor, thing->properties, 160);
    mapobject_Get(cursor, &thing->typeFlags, 4);
    mapobject_Get(cursor, &thing->placementFlags, 4);
    // A pasted block may come from another process: keep every text terminated.
    thing->action[31] = 0;
    for (char* property : thing->properties)
        property[31] = 0;
}

uint32_t CSpawnerObject::GetCopySize(CObject*)
{
    return 227;
}

void CSpawnerObject::CopyData(CObject* object, uint8_t*& cursor)
{
    CMapObject::CopyData(object, cursor);
    mapobject_Put(cursor, &static_cast<CSpawnerObject*>(object)->spawnTag, 2);
}

void CSpawnerObject::PasteData(CObject* object, const uint8_t*& cursor)
{
    CMapObject::PasteData(object, cursor);
    mapobject_Get(cursor, &static_cast<CSpawnerObject*>(object)->spawnTag, 2);
}

uint32_t CSentryObject::GetCopySize(CObject*)
{
    return 272;
}

void CSentryObject::CopyData(CObject* object, uint8_t*& cursor)
{
    const CSentryObject* sentry = static_cast<CSentryObject*>(object);
    CMapObject::CopyData(object, cursor);
    const uint8_t reserved[12] = {};
    mapobject_Put(cursor, reserved, 12);
    mapobject_Put(cursor, sentry->amplitude, 12);
    mapobject_Put(cursor, sentry->frequency, 12);
    mapobject_Put(cursor, &sentry->timeOffset, 4);
    mapobject_Put(cursor, sentry->cosine, 3);
    mapobject_Put(cursor, &sentry->angleAdjustment, 4);
}

void CSentryObject::PasteData(CObject* object, const uint8_t*& cursor)
{
    CSentryObject* sentry = static_cast<CSentryObject*>(object);
    CMapObject::PasteData(object, cursor);
    cursor += 12;
    mapobject_Get(cursor, sentry->amplitude, 12);
    mapobject_Get(cursor, sentry->frequency, 12);
    mapobject_Get(cursor, &sentry->timeOffset, 4);
    mapobject_Get(cursor, sentry->cosine, 3);
    mapobject_Get(cursor, &sentry->angleAdjustment, 4);
}

// ---------------------------------------------------------------------------
// Type change and tags.

uint32_t CMapObject::ChangeType(CMapObject* object, EditorObjectType* newType)
{
    float position[3];
    memcpy(position, object->position, sizeof(position));
    const uint32_t yaw = object->yaw, pitch = object->pitch;
    const uint32_t typeFlags = object->typeFlags, placementFlags = object->placementFlags;
    char action[32], properties[5][32];
    memcpy(action, object->action, sizeof(action));
    memcpy(properties, object->properties, sizeof(properties));
    const uint8_t activation = object->activation;
    const uint16_t tag = object->tag;

    OBJECT_Destroy(object);
    CMapObject* changed = dynamic_cast<CMapObject*>(OBJECT_CreateObject(newType));
    if (!changed)
        return UINT32_MAX;
    changed->SetPosition(position[0], position[1], position[2]);
    changed->SetYaw(yaw);
    changed->SetPitch(pitch);
    changed->typeFlags = typeFlags;
    changed->placementFlags = placementFlags;
    TEXT_Copy(changed->action, action);
    changed->activation = activation;
    changed->tag = tag;
    memcpy(changed->properties, properties, sizeof(properties));
    return changed->index;
}

uint16_t OBJECT_GetNextFreeTag(int after)
{
    const EditorObjectType* mapObject = OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT);
    const EditorObjectType* spawner = OBJECTTYPE_GetBuiltinType(BUILTIN_SPAWNEROBJECT);
    std::vector<bool> taken(65536, false);
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        const CObject* object = OBJECT_GetObject(i);
        if (!object)
            continue;
        const CMapObject* thing = dynamic_cast<const CMapObject*>(object);
        if (thing && object->IsKindOf(mapObject))
            taken[thing->tag] = true;
        const CSpawnerObject* spawnerObject = dynamic_cast<const CSpawnerObject*>(object);
        if (spawnerObject && object->IsKindOf(spawner))
            taken[spawnerObject->spawnTag] = true;
    }
    // Tags are u16 values: no negative tag can be answered.
    for (int tag = after < -1 ? 0 : after + 1; tag < 65536; ++tag)
        if (!taken[size_t(tag)])
            return uint16_t(tag);
    return 0;
}

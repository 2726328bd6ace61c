/*
 * Sets up the editor's map things from their type's defaults, keeps their 16.16 bounding boxes,
 * manages the single editor camera, and moves things through map records, copy blocks and type
 * changes. Reading, checking and writing a record all go through shared field helpers, so the
 * field order is written down once for both directions. A record body is read through its own
 * bounded reader, and the outer stream is moved past the whole record first. The only state shared
 * here is the editor-camera pointer, which Create sets and Delete clears.
 */
#include "editor/model/map_object.h"

#include "core/text.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "mapfile/map_stream.h"
#include "editor/model/texture_catalogue.h"

#include <cstring>

// The camera that CEditorCamera::Create handed out; PLAYER_GetEditorCamera answers it, and only
// CEditorCamera::Delete of that same object resets it.
static CEditorCamera* mapobject_editorCamera = nullptr;

int32_t MAPOBJECT_ToInt32(double value)
{
    // NaN is the only value unequal to itself, so NaN answers 0.
    if (!(value == value))
        return 0;
    // Both limits are exact doubles, so for example 3e9 clamps to INT32_MAX instead of overflowing
    // the cast.
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    // The cast truncates toward zero: -1.7 gives -1.
    return int32_t(value);
}

// ---------------------------------------------------------------------------
// CMapObject

void CMapObject::CalcBoundingBox()
{
    // The box is centred on the position in x and z, but in y it runs from the position up by
    // height, so the position is the thing's base.
    const float minimum[3] = {position[0] - radius, position[1], position[2] - radius};
    const float maximum[3] = {position[0] + radius, position[1] + height, position[2] + radius};
    for (int axis = 0; axis < 3; ++axis) {
        // Scaled to 16.16: position x 10 with radius 2 gives a minimum of 8 * 65536 = 524288.
        // Clamping keeps far-off coordinates from overflowing.
        box[axis] = MAPOBJECT_ToInt32(double(minimum[axis]) * 65536.0);
        box[axis + 3] = MAPOBJECT_ToInt32(double(maximum[axis]) * 65536.0);
    }
}

void CMapObject::SetPosition(float x, float y, float z)
{
    position[0] = x;
    position[1] = y;
    position[2] = z;
    // The box is derived from the position, so it is rebuilt on every move.
    CalcBoundingBox();
}

void CMapObject::InitFromType()
{
    // The type must already be set; MAPOBJECT_Create calls OBJECT_SetType first.
    const ObjectDefaults& defaults = type->defaults;
    radius = defaults.radius;
    height = defaults.height;
    size3 = defaults.size3;
    typeFlags = defaults.typeFlags;
    action[0] = 0;
    // Writing a terminator at the first character empties each property text.
    for (char* property : properties)
        property[0] = 0;
    activation = 0;
    tag = 0;
    placementFlags = 0;
    selected = 0;
}

void CPlayer::OnCreate()
{
    extra = type->defaults.extra;
}

void CSoundObject::OnCreate()
{
    TEXT_Copy(sound, type->defaults.sound);
}

CObject* CEditorCamera::Create(EditorObjectType* type)
{
    // A second Create makes no object. It answers the existing camera, so the caller gets the same
    // pointer it already had.
    if (mapobject_editorCamera) {
        ERROR_NonFatalError("WARNING! Camera object already exists! This camera will not be created.");
        return mapobject_editorCamera;
    }
    // MAPOBJECT_Create<CEditorCamera> allocates a CEditorCamera, so the downcast holds.
    mapobject_editorCamera = static_cast<CEditorCamera*>(MAPOBJECT_Create<CEditorCamera>(type));
    return mapobject_editorCamera;
}

void CEditorCamera::Delete(CObject* object)
{
    // Deleting any other camera object leaves the pointer as it is.
    if (object == mapobject_editorCamera)
        mapobject_editorCamera = nullptr;
    delete object;
}

CEditorCamera* PLAYER_GetEditorCamera()
{
    return mapobject_editorCamera;
}

// ---------------------------------------------------------------------------
// Mesh map objects.

void CMeshMapObject::CalcBoundingBox()
{
    // The mesh box is the base box plus per-bound offsets. A minimum x of 524288 with an offset of
    // 65536 gives 589824.
    CMapObject::CalcBoundingBox();
    for (int i = 0; i < 6; ++i)
        meshBox[i] = box[i] + boxOffset[i];
}

void CMeshMapObject::OnCreate()
{
    const ObjectDefaults& defaults = type->defaults;
    TEXT_Copy(mesh, defaults.mesh);
    for (int axis = 0; axis < 3; ++axis) {
        scale[axis] = defaults.scale[axis];
        boxOffset[axis] = defaults.boxOffsetMin[axis];
        boxOffset[axis + 3] = defaults.boxOffsetMax[axis];
    }
    const EditorHooks& hooks = EDITOR_GetHooks();
    // Without a findMesh hook, meshRecord stays null and the scale set-up below is skipped.
    meshRecord = hooks.findMesh ? hooks.findMesh(mesh) : nullptr;
    // overrideReplacements is indexed by the same i, so both vectors end up as long as
    // overrideSources, with entry i replacing entry i.
    for (size_t i = 0; i < type->overrideSources.size(); ++i) {
        replaceeTextures.push_back(TEXTURE_FindTexture(type->overrideSources[i].c_str()));
        replacementTextures.push_back(TEXTURE_FindTexture(type->overrideReplacements[i].c_str()));
    }
    // The hook gets radius for two extents and height for the third, and fills fittedScale.
    if (meshRecord && hooks.setupMeshScale)
        hooks.setupMeshScale(meshRecord, radius, radius, height, fittedScale);
}

void CMeshMapObject::Delete(CObject* object)
{
    // Only mesh things have texture vectors to clear; any other object is just deleted.
    if (CMeshMapObject* mesh = dynamic_cast<CMeshMapObject*>(object)) {
        mesh->replaceeTextures.clear();
        mesh->replacementTextures.clear();
    }
    delete object;
}

// ---------------------------------------------------------------------------
// Map records: u32 length, the common header, the class's tail.

// The common header's fields after the length word, for reading and writing.
template <class Stream, class Thing> static void mapobject_CommonFields(Stream& stream, Thing* thing)
{
    // The same helper serves MapReader and MapWriter, so changing this order changes both the
    // reading and the writing of the file format.
    for (auto& coordinate : thing->position)
        stream.Value(coordinate);
    stream.Value(thing->yaw);
    stream.Value(thing->pitch);
    stream.Value(thing->placementFlags);
    stream.Value(thing->action);
    stream.Value(thing->activation);
    stream.Value(thing->tag);
    for (auto& property : thing->properties)
        stream.Value(property);
}

// The body is read through its own bounded reader, so a record longer than
// its class reads (a newer tail) is skipped whole and a shorter one fails.
// make creates the thing the record is read into; null when the record's
// length does not fit or make gave no map object.
static CMapObject* mapobject_ReadRecord(EditorObjectType* type, MapReader& stream, CreateFn make)
{
    uint32_t length = 0;
    if (!stream.U32(length))
        return nullptr;
    // The claimed length is checked before the bounded body reader is built over it.
    if (length > stream.Remaining()) {
        stream.Fail("a thing record claims %u bytes, more than remain", length);
        return nullptr;
    }
    MapReader body(stream.Here(), length);
    // The outer stream moves past the full length before the body is read. Whatever the body does,
    // the next record starts where the length word said.
    stream.Skip(length);
    // make may answer an object that is not a map thing; that object is destroyed.
    CObject* created = make(type);
    CMapObject* thing = dynamic_cast<CMapObject*>(created);
    if (!thing) {
        if (created)
            OBJECT_Destroy(created);
        return nullptr; // no object: the record is skipped
    }
    mapobject_CommonFields(body, thing);
    thing->ReadTail(body);
    // The thing is still answered. The failure and its reason, tagged with the type name, are left
    // on the outer stream for the caller.
    if (body.Failed())
        stream.Fail("the record of a %s thing is damaged: %s", thing->typeName, body.Reason());
    return thing;
}

void CMapObject::ReadMapData(EditorObjectType* type, MapReader& stream)
{
    CMapObject* thing = mapobject_ReadRecord(type, stream, OBJECT_CreateObject);
    if (!thing)
        return;
    // The box is not part of the record, so it is recomputed from the position just read, before
    // AfterRead runs.
    thing->selected = 0;
    thing->CalcBoundingBox();
    thing->AfterRead();
}

// The record is read into a thing of its own that goes again at once, so the
// open map is not touched.
static void mapobject_CheckRecord(EditorObjectType* type, MapReader& stream, CreateFn make)
{
    if (CMapObject* scratch = mapobject_ReadRecord(type, stream, make))
        OBJECT_Destroy(scratch);
}

void CMapObject::CheckMapData(EditorObjectType* type, MapReader& stream)
{
    mapobject_CheckRecord(type, stream, OBJECT_CreateObject);
}

// Not through Create: that would hand over the open map's camera to be read
// into.
void CEditorCamera::CheckMapData(EditorObjectType* type, MapReader& stream)
{
    mapobject_CheckRecord(type, stream, MAPOBJECT_Create<CEditorCamera>);
}

void CMapObject::WriteMapData(CObject* object, MapWriter& stream)
{
    const CMapObject* thing = static_cast<const CMapObject*>(object);
    // The offset of the length word, which is patched once the body size is known.
    const size_t start = stream.Size();
    stream.U32(0);
    mapobject_CommonFields(stream, thing);
    thing->WriteTail(stream);
    // The length leaves out its own 4 bytes. A word at 100 with the stream at 160 afterwards
    // stores 56, which is exactly what mapobject_ReadRecord bounds the body to.
    stream.PatchU32(start, uint32_t(stream.Size() - start - 4));
}

void CSpawnerObject::ReadTail(MapReader& stream)
{
    stream.U16(spawnTag);
}

void CSpawnerObject::WriteTail(MapWriter& stream) const
{
    stream.U16(spawnTag);
}

// Shared by ReadTail and WriteTail, so the sentry's tail has one order both ways.
template <class Stream, class Sentry> static void mapobject_SentryFields(Stream& stream, Sentry* sentry)
{
    for (auto& value : sentry->amplitude)
        stream.Value(value);
    for (auto& value : sentry->frequency)
        stream.Value(value);
    stream.Value(sentry->timeOffset);
    for (auto& value : sentry->cosine)
        stream.Value(value);
    stream.Value(sentry->angleAdjustment);
}

void CSentryObject::ReadTail(MapReader& stream)
{
    mapobject_SentryFields(stream, this);
}

void CSentryObject::WriteTail(MapWriter& stream) const
{
    mapobject_SentryFields(stream, this);
}

// ---------------------------------------------------------------------------
// Copy blocks: the common fields (223 bytes used), then the class's tail.

void MAPOBJECT_Put(uint8_t*& cursor, const void* data, size_t count)
{
    // No bounds are checked here: the caller's block must have count bytes left at the cursor,
    // sized by CopySize.
    memcpy(cursor, data, count);
    cursor += count;
}

void MAPOBJECT_Get(const uint8_t*& cursor, void* data, size_t count)
{
    memcpy(data, cursor, count);
    cursor += count;
}

uint32_t CMapObject::GetCopySize(CObject* object)
{
    // CopySize is virtual: 224 for plain things, 227 for spawners, 272 for sentries.
    return static_cast<const CMapObject*>(object)->CopySize();
}

// The common fields of the copy block in their order: move is handed each
// field's address and size.
template <class Thing, class Move> static void mapobject_CommonBlock(Thing* thing, Move move)
{
    // The sizes are literals, not sizeof, so each field must keep its width. They add up to
    // 12+4+4+32+1+2+160+4+4 = 223 bytes.
    move(thing->position, 12);
    move(&thing->yaw, 4);
    move(&thing->pitch, 4);
    move(thing->action, 32);
    move(&thing->activation, 1);
    move(&thing->tag, 2);
    move(thing->properties, 160);
    move(&thing->typeFlags, 4);
    move(&thing->placementFlags, 4);
}

void CMapObject::CopyData(CObject* object, uint8_t*& cursor)
{
    const CMapObject* thing = static_cast<const CMapObject*>(object);
    // The same block helper drives PasteData, so copy and paste move the fields in one order.
    mapobject_CommonBlock(thing, [&](const void* field, size_t size) { MAPOBJECT_Put(cursor, field, size); });
    thing->CopyTail(cursor);
}

void CMapObject::PasteData(CObject* object, const uint8_t*& cursor)
{
    CMapObject* thing = static_cast<CMapObject*>(object);
    // Paste overwrites typeFlags and placementFlags too, not just position and texts.
    mapobject_CommonBlock(thing, [&](void* field, size_t size) { MAPOBJECT_Get(cursor, field, size); });
    // A pasted block may come from another process: keep every text terminated.
    TEXT_TerminateField(thing->action);
    for (char(&property)[32] : thing->properties)
        TEXT_TerminateField(property);
    thing->PasteTail(cursor);
}

void CSpawnerObject::CopyTail(uint8_t*& cursor) const
{
    MAPOBJECT_Put(cursor, &spawnTag, 2);
}

void CSpawnerObject::PasteTail(const uint8_t*& cursor)
{
    MAPOBJECT_Get(cursor, &spawnTag, 2);
}

void CSentryObject::CopyTail(uint8_t*& cursor) const
{
    // The sentry tail starts with 12 zero bytes, which PasteTail steps over.
    const uint8_t reserved[12] = {};
    MAPOBJECT_Put(cursor, reserved, 12);
    MAPOBJECT_Put(cursor, amplitude, 12);
    MAPOBJECT_Put(cursor, frequency, 12);
    MAPOBJECT_Put(cursor, &timeOffset, 4);
    MAPOBJECT_Put(cursor, cosine, 3);
    MAPOBJECT_Put(cursor, &angleAdjustment, 4);
}

void CSentryObject::PasteTail(const uint8_t*& cursor)
{
    cursor += 12;
    MAPOBJECT_Get(cursor, amplitude, 12);
    MAPOBJECT_Get(cursor, frequency, 12);
    MAPOBJECT_Get(cursor, &timeOffset, 4);
    MAPOBJECT_Get(cursor, cosine, 3);
    MAPOBJECT_Get(cursor, &angleAdjustment, 4);
}

// ---------------------------------------------------------------------------
// Type change and tags.

uint32_t CMapObject::ChangeType(CMapObject* object, EditorObjectType* newType)
{
    // Every kept field is copied out first, because the object is destroyed before its replacement
    // is made.
    float position[3];
    memcpy(position, object->position, sizeof(position));
    const uint32_t yaw = object->yaw, pitch = object->pitch;
    const uint32_t typeFlags = object->typeFlags, placementFlags = object->placementFlags;
    char action[32], properties[5][32];
    memcpy(action, object->action, sizeof(action));
    memcpy(properties, object->properties, sizeof(properties));
    const uint8_t activation = object->activation;
    const uint16_t tag = object->tag;
    // The new thing takes the old one's place in the selection and the
    // highlight, which must not be left on a deleted object.
    const uint16_t selected = object->selected;
    const bool highlighted = MAP_GetHighlightedThing() == object;
    if (highlighted)
        MAP_SetHighlightedThing(nullptr);

    // From here on object is gone; only the saved copies are used.
    OBJECT_Destroy(object);
    CMapObject* changed = dynamic_cast<CMapObject*>(OBJECT_CreateObject(newType));
    // When the new type gives no map thing, the old thing is already destroyed and UINT32_MAX is
    // answered.
    if (!changed)
        return UINT32_MAX;
    changed->selected = selected;
    if (highlighted)
        MAP_SetHighlightedThing(changed);
    // Radius, height and type defaults come from the new type through its creator. SetPosition
    // then rebuilds the box from them.
    changed->SetPosition(position[0], position[1], position[2]);
    changed->SetYaw(yaw);
    changed->SetPitch(pitch);
    changed->typeFlags = typeFlags;
    changed->placementFlags = placementFlags;
    TEXT_Copy(changed->action, action);
    changed->activation = activation;
    changed->tag = tag;
    memcpy(changed->properties, properties, sizeof(properties));
    // index is the new object's slot.
    return changed->index;
}

uint16_t OBJECT_GetNextFreeTag(int after)
{
    const EditorObjectType* mapObject = OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT);
    const EditorObjectType* spawner = OBJECTTYPE_GetBuiltinType(BUILTIN_SPAWNEROBJECT);
    // One flag for each of the 65536 possible u16 tags.
    std::vector<bool> taken(65536, false);
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        const CObject* object = OBJECT_GetObject(i);
        if (!object)
            continue;
        const CMapObject* thing = dynamic_cast<const CMapObject*>(object);
        if (thing && object->IsKindOf(mapObject))
            taken[thing->tag] = true;
        const CSpawnerObject* spawnerObject = dynamic_cast<const CSpawnerObject*>(object);
        // A spawner that is also a kind of map object marks both its tag and its spawn tag.
        if (spawnerObject && object->IsKindOf(spawner))
            taken[spawnerObject->spawnTag] = true;
    }
    // Tags are u16 values: no negative tag can be answered.
    for (int tag = after < -1 ? 0 : after + 1; tag < 65536; ++tag)
        if (!taken[size_t(tag)])
            return uint16_t(tag);
    // Reached when every tag above after is taken, or when after is 65535 or more and the loop
    // never runs.
    return 0;
}

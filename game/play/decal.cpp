// The decal object: its type's definition keys, creation, removal from its
// face, the fade and the saved record.
#include "game/play/decal.h"

#include "core/angle.h"
#include "core/definition_file.h"
#include "core/error.h"
#include "core/memory_file.h"
#include "core/renderer.h"
#include "core/text.h"
#include "game/play/map_object.h"
#include "game/world/map.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CDecalObject* DECAL_GetDecal(CObject* object)
{
    // Null for any object that is not a decal; every callback below checks this before touching
    // decal fields.
    return dynamic_cast<CDecalObject*>(object);
}

const CDecalObject* DECAL_GetDecal(const CObject* object)
{
    return dynamic_cast<const CDecalObject*>(object);
}

DecalDefaults* DECAL_GetDefaults(const ObjectType* type)
{
    // The default instance is read as DecalDefaults; decal_SetCallbacks sizes instances so that it
    // fits.
    return type && type->defaultInstance ? reinterpret_cast<DecalDefaults*>(type->defaultInstance.get()) : nullptr;
}

void CDecalObject::Initialize()
{
    // Only the base object's set-up runs; a decal takes none of the map object's set-up.
    CObject::Initialize();
    const DecalDefaults* defaults = DECAL_GetDefaults(type);
    // Each decal takes its own copy of the type's defaults, so the tick and a loaded record change
    // only this decal's values; without defaults all values start at zero.
    values = defaults ? *defaults : DecalDefaults{};
    piece.vertices.clear();
    // -1 means the decal sits on no face yet; DECAL_SetFaceIndex or a loaded record gives it one.
    faceIndex = -1;
    age = 0;
    // A new decal is marked for removal on revive until DECAL_ClearRemoveOnRevive clears the mark.
    removeOnRevive = 1;
}

static CObject* decal_Create(ObjectType* type)
{
    CDecalObject* decal = new CDecalObject;
    decal->type = type;
    decal->Initialize();
    return decal;
}

static void decal_Delete(CObject* object)
{
    // Deletes through the decal type, so the vertex vector is destroyed along with the object.
    delete DECAL_GetDecal(object);
}

static void decal_Init(CObject* object)
{
    // Non-decal objects get the base object's set-up instead.
    if (CDecalObject* decal = DECAL_GetDecal(object))
        decal->Initialize();
    else
        object->Initialize();
}

static void decal_OnRemove(CObject* object)
{
    CDecalObject* decal = DECAL_GetDecal(object);
    if (!decal)
        return;
    // A face is looked up only for an index of 0 or more, and a null face is skipped.
    if (MapFace* face = decal->faceIndex >= 0 ? MAP_GetFace(uint32_t(decal->faceIndex)) : nullptr) {
        std::vector<CObject*>& list = face->decals;
        // Takes every entry of this object out of the face's decal list, so the face no longer
        // draws it.
        list.erase(std::remove(list.begin(), list.end(), object), list.end());
    }
    // Reset so that a second removal does not search the face again.
    decal->faceIndex = -1;
}

// The colour after t of the fade: each channel less its part of the fade
// amount, kept within 0-255.
static uint32_t decal_FadedColour(uint32_t colour, uint32_t amount, float t)
{
    // Works on all four bytes alike, alpha included: colour 0xFFFFFFFF, amount 0x80000000 and t
    // 0.5 take 64 from alpha, giving 0xBFFFFFFF; a channel taken below 0 is held at 0.
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t channel = int32_t((colour >> shift) & 0xFF);
        const int32_t taken = int32_t(float((amount >> shift) & 0xFF) * t);
        result |= uint32_t(std::clamp(channel - taken, 0, 255)) << shift;
    }
    return result;
}

static void decal_Tick(CObject* object)
{
    CDecalObject* decal = DECAL_GetDecal(object);
    if (!decal)
        return;
    const DecalDefaults& v = decal->values;
    // A fade of no length has nothing to spread the amount over: no fade.
    if (v.fadeTime <= 0)
        return;
    // The sum is taken in 64 bits so that a large start and length cannot overflow, the INT32_MAX
    // test keeps the increment below from overflowing, and a time scale of 0 (cht_freeze) stops
    // the decal ageing.
    if (int64_t(decal->age) > int64_t(v.fadeStartTime) + v.fadeTime || decal->age == INT32_MAX ||
        MAP_GetTimeScale() == 0.0f)
        return;
    // The age counts ticks, and the colour stays as it is until the age passes the fade's start.
    ++decal->age;
    if (decal->age <= v.fadeStartTime)
        return;
    // Example: start 10 and length 20 at age 20 give 0.5, eased before the colour is faded; the
    // part is held at 1, so the last ticks give the full fade.
    const float part = std::min(1.0f, float(int64_t(decal->age) - v.fadeStartTime) / float(v.fadeTime));
    const uint32_t colour = decal_FadedColour(v.colour, v.fadeAmount, ANGLE_Ease(3, part));
    // Every vertex gets the same faded colour, computed from the decal's starting colour rather
    // than from the last one.
    for (MapRenderVertex& vertex : decal->piece.vertices)
        vertex.colour = colour;
    // The renderer is asked to reset the face's decals so that the new vertex colours are used.
    if (decal->faceIndex >= 0)
        RENDERER_ResetFaceDecals(uint32_t(decal->faceIndex));
}

// Six floats, the colour word, then four floats: the eleven values that DECAL_SAVED_VERTEX_SIZE
// counts as 44 bytes; decal_ReadVertex reads them in the same order.
static void decal_WriteVertex(CMemoryFile& stream, const MapRenderVertex& v)
{
    for (const float value : {v.x, v.y, v.z, v.nx, v.ny, v.nz})
        STREAM_WriteF32(stream, value);
    STREAM_WriteU32(stream, v.colour);
    for (const float value : {v.u, v.v, v.lightU, v.lightV})
        STREAM_WriteF32(stream, value);
}

static MapRenderVertex decal_ReadVertex(CMemoryFile& stream)
{
    MapRenderVertex v;
    for (float* value : {&v.x, &v.y, &v.z, &v.nx, &v.ny, &v.nz})
        *value = STREAM_ReadF32(stream);
    v.colour = STREAM_ReadU32(stream);
    for (float* value : {&v.u, &v.v, &v.lightU, &v.lightV})
        *value = STREAM_ReadF32(stream);
    return v;
}

// The bytes of one saved vertex, used to check a saved vertex count against the bytes left in the
// stream.
constexpr uint32_t DECAL_SAVED_VERTEX_SIZE = 44;

// A non-decal object writes nothing, and decal_Load reads nothing for it.
static void decal_Save(CObject* object, CMemoryFile& stream)
{
    const CDecalObject* decal = DECAL_GetDecal(object);
    if (!decal)
        return;
    const DecalDefaults& v = decal->values;
    STREAM_WriteU8(stream, decal->removeOnRevive);
    // A face index of -1 is written as 0xFFFFFFFF and comes back as -1 when cast on loading; the
    // order here is the order decal_Load reads.
    for (const uint32_t value :
         {v.colour, v.fadeAmount, uint32_t(decal->faceIndex), uint32_t(v.radius), uint32_t(v.fadeStartTime),
          uint32_t(v.fadeTime), uint32_t(v.height), uint32_t(decal->piece.vertices.size()), uint32_t(decal->age),
          uint32_t(v.width), uint32_t(v.x), uint32_t(v.y)})
        STREAM_WriteU32(stream, value);
    for (const MapRenderVertex& vertex : decal->piece.vertices)
        decal_WriteVertex(stream, vertex);
}

// A saved decal names its face and the vertices that follow; a record that
// does not fit the map or the stream is refused, with the saved game.
static void decal_Load(CObject* object, CMemoryFile& stream)
{
    CDecalObject* decal = DECAL_GetDecal(object);
    if (!decal)
        return;
    DecalDefaults& v = decal->values;
    // Read in the order decal_Save writes; the values replace the copy Initialize took from the
    // type.
    decal->removeOnRevive = STREAM_ReadU8(stream);
    v.colour = STREAM_ReadU32(stream);
    v.fadeAmount = STREAM_ReadU32(stream);
    const int32_t face = int32_t(STREAM_ReadU32(stream));
    v.radius = int32_t(STREAM_ReadU32(stream));
    v.fadeStartTime = int32_t(STREAM_ReadU32(stream));
    v.fadeTime = int32_t(STREAM_ReadU32(stream));
    v.height = int32_t(STREAM_ReadU32(stream));
    const uint32_t count = STREAM_ReadU32(stream);
    decal->age = int32_t(STREAM_ReadU32(stream));
    v.width = int32_t(STREAM_ReadU32(stream));
    v.x = int32_t(STREAM_ReadU32(stream));
    v.y = int32_t(STREAM_ReadU32(stream));
    // Face and vertices are cleared before the checks, so a refused record leaves the decal on no
    // face with no vertices.
    decal->faceIndex = -1;
    decal->piece.vertices.clear();
    // -1 (no face) is accepted; any other index must be one of the map's faces.
    if (face < -1 || (face >= 0 && uint32_t(face) >= MAP_GetNumFaces()))
        ERROR_ThrowError("%s: Decal on face %d of a map of %u faces!", "CDecalObject::Load", int(face),
                         unsigned(MAP_GetNumFaces()));
    // Dividing the bytes left avoids multiplying the count, which could overflow: with 100 bytes
    // left at most 2 vertices pass.
    if (count > STREAM_BytesLeft(stream) / DECAL_SAVED_VERTEX_SIZE)
        ERROR_ThrowError("%s: Decal of %u vertices, more than the saved game holds!", "CDecalObject::Load",
                         unsigned(count));
    // The face is kept only after both checks have passed.
    decal->faceIndex = face;
    decal->piece.vertices.resize(count);
    for (MapRenderVertex& vertex : decal->piece.vertices)
        vertex = decal_ReadVertex(stream);
}

static uint8_t decal_Channel(const char* text)
{
    // A value outside 0-255 is held to the range: "300" gives 255, "-5" gives 0, and text that is
    // not a number gives 0.
    return uint8_t(std::clamp(atoi(text), 0, 255));
}

static bool decal_ParseEntry(ObjectType* type, const char* key, const char* value, bool)
{
    DecalDefaults* d = DECAL_GetDefaults(type);
    if (!d)
        return false;
    // The colour takes red, green and blue, with alpha 255: "255 128 0" gives 0xFFFF8000; the fade
    // amount takes a fourth token for alpha.
    if (TEXT_EqualNoCase(key, "color") || TEXT_EqualNoCase(key, "fadeamount")) {
        // Three (colour) or four (fade amount) channels, each its own token.
        const bool fade = TEXT_EqualNoCase(key, "fadeamount");
        const uint32_t red = decal_Channel(value);
        const uint32_t green = decal_Channel(DEFINITION_NextToken());
        const uint32_t blue = decal_Channel(DEFINITION_NextToken());
        const uint32_t alpha = fade ? decal_Channel(DEFINITION_NextToken()) : 255u;
        (fade ? d->fadeAmount : d->colour) = alpha << 24 | red << 16 | green << 8 | blue;
        return true;
    }
    if (TEXT_EqualNoCase(key, "radius")) {
        // The radius is converted to the map object's fixed-point units; the other sizes stay
        // whole numbers.
        d->radius = MAPOBJECT_ToFixed(atof(value));
        return true;
    }
    // The whole-number keys, each bound to its field by a member pointer, so one loop sets any of
    // them.
    static const struct {
        const char* key;
        int32_t DecalDefaults::*field;
    } whole[] = {{"x", &DecalDefaults::x},
                 {"y", &DecalDefaults::y},
                 {"width", &DecalDefaults::width},
                 {"height", &DecalDefaults::height},
                 {"fadestarttime", &DecalDefaults::fadeStartTime},
                 {"fadetime", &DecalDefaults::fadeTime}};
    for (const auto& entry : whole) {
        if (TEXT_EqualNoCase(key, entry.key)) {
            d->*entry.field = atoi(value);
            return true;
        }
    }
    // A key not listed above is refused; the fourth argument is ignored, so ancestors are never
    // asked about it.
    return false;
}

static void decal_SetCallbacks(ObjectType& type)
{
    type.ParseEntry = decal_ParseEntry;
    type.Create = decal_Create;
    type.Delete = decal_Delete;
    type.Init = decal_Init;
    type.OnRemove = decal_OnRemove;
    type.Tick = decal_Tick;
    type.Save = decal_Save;
    type.Load = decal_Load;
    // Nothing to do off the main thread, and no pointers to other objects:
    // the slots stay empty, so the object tick passes over them cheaply.
    type.ThreadedTick = nullptr;
    type.ObjectRemoved = nullptr;
    // The default instance holds the DecalDefaults while live instances are CDecalObject, so the
    // size covers whichever is larger.
    type.instanceSize = uint32_t(std::max(sizeof(CDecalObject), sizeof(DecalDefaults)));
}

static void decal_SetDefaults(ObjectType& type)
{
    // The defaults are zeroed first, so every key left out of the type's definition stays 0.
    DecalDefaults* defaults = DECAL_GetDefaults(&type);
    *defaults = DecalDefaults{};
    // A decal without a "color" key starts opaque white.
    defaults->colour = 0xFFFFFFFFu;
}

void DECAL_LendClass()
{
    static const ObjectTypeClass decalClass = {decal_SetCallbacks, decal_SetDefaults};
    OBJECTTYPE_SetBuiltinClass("DecalObject", &decalClass);
}

// Does nothing for an object that is not a decal.
void DECAL_SetFaceIndex(CObject* object, int32_t faceIndex)
{
    if (CDecalObject* decal = DECAL_GetDecal(object))
        decal->faceIndex = faceIndex;
}

int32_t DECAL_GetRadius(const CObject* object)
{
    const CDecalObject* decal = DECAL_GetDecal(object);
    // 0 for an object that is not a decal.
    return decal ? decal->values.radius : 0;
}

const DecalPiece* DECAL_GetPiece(const CObject* object)
{
    const CDecalObject* decal = DECAL_GetDecal(object);
    // Null for an object that is not a decal.
    return decal ? &decal->piece : nullptr;
}

void DECAL_ClearRemoveOnRevive(CObject* object)
{
    // Does nothing for an object that is not a decal.
    if (CDecalObject* decal = DECAL_GetDecal(object))
        decal->removeOnRevive = 0;
}

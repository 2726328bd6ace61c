// The saved-game record of a mesh map object: the map object's record, then
// the animation, the drawing values and the boxes. A record that does not
// read (a text longer than its field, fewer bytes than the fields need)
// refuses the saved game.
#include "game/mesh_map_object.h"

#include "core/error.h"
#include "world/object_type.h"
#include "world/stream.h"

#include <cstring>

// Caller name used in the error that refuses a damaged record.
static const char* const meshmapobject_LOAD = "CMeshMapObject::Load";

// The bytes of the fixed fields before the texts (state, time, speed, blend
// fraction, outline, scale, four box corners) and after them (turn and
// blend counters, mesh scale).
static constexpr uint32_t meshmapobject_HEAD_BYTES = 4 + 8 + 4 + 4 + 4 + 12 + 4 * 12;
// Four 32-bit counters (16 bytes) plus the three mesh scale floats (12 bytes), 28 in all; the head
// adds up to 84.
static constexpr uint32_t meshmapobject_TAIL_BYTES = 4 * 4 + 12;

[[noreturn]] static void meshmapobject_Damaged(const CObject& object)
{
    // Throws instead of returning, so no field read after the failed check is ever used.
    ERROR_ThrowError("%s: The saved record of a map object of type \"%s\" is damaged!", meshmapobject_LOAD,
                     object.type ? object.type->name : "");
}

static void meshmapobject_Need(CMemoryFile& stream, const CObject& object, uint32_t bytes)
{
    if (STREAM_BytesLeft(stream) < bytes)
        meshmapobject_Damaged(object);
}

static void meshmapobject_WriteF64(CMemoryFile& stream, double value)
{
    uint64_t bits;
    // The double's bits go out as two 32-bit words, low word first; the reader below joins them in
    // the same order.
    memcpy(&bits, &value, sizeof(bits));
    STREAM_WriteU32(stream, uint32_t(bits));
    STREAM_WriteU32(stream, uint32_t(bits >> 32));
}

static double meshmapobject_ReadF64(CMemoryFile& stream)
{
    const uint64_t low = STREAM_ReadU32(stream);
    const uint64_t bits = low | uint64_t(STREAM_ReadU32(stream)) << 32;
    double value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

static void meshmapobject_WriteText(CMemoryFile& stream, const char* text)
{
    const uint32_t length = uint32_t(strlen(text));
    STREAM_WriteU32(stream, length);
    stream.Write(text, int32_t(length));
}

template <size_t N> static void meshmapobject_ReadText(CMemoryFile& stream, const CObject& object, char (&field)[N])
{
    meshmapobject_Need(stream, object, 4);
    const uint32_t length = STREAM_ReadU32(stream);
    // The length must leave room for the terminator: meshFile, with 260 bytes, accepts at most 259
    // characters.
    if (length >= N)
        meshmapobject_Damaged(object);
    meshmapobject_Need(stream, object, length);
    // The field is zeroed before the read, so the text is always terminated.
    memset(field, 0, N);
    stream.Read(field, int32_t(length));
}

// Maximum first, as the record holds a box.
static void meshmapobject_WriteBox(CMemoryFile& stream, const Box& box)
{
    // Each corner value is written as a raw 32-bit word, in the order max x, y, z then min x, y,
    // z.
    for (const int32_t value : {box.maxX, box.maxY, box.maxZ, box.minX, box.minY, box.minZ})
        STREAM_WriteU32(stream, uint32_t(value));
}

static void meshmapobject_ReadBox(CMemoryFile& stream, Box& box)
{
    for (int32_t* value : {&box.maxX, &box.maxY, &box.maxZ, &box.minX, &box.minY, &box.minZ})
        *value = int32_t(STREAM_ReadU32(stream));
}

void CMeshMapObject::Save(CMemoryFile& stream)
{
    // The fields follow the base record in exactly the order Load reads them; changing one side
    // alone breaks every saved game.
    CMapObject::Save(stream);
    STREAM_WriteU32(stream, uint32_t(animationState));
    meshmapobject_WriteF64(stream, animationTime);
    for (const float value : {animationSpeed, blendFraction, outlineThickness, scale[0], scale[1], scale[2]})
        STREAM_WriteF32(stream, value);
    meshmapobject_WriteBox(stream, shadowBox);
    meshmapobject_WriteBox(stream, renderingBox);
    for (const char* text : {primaryAnimation, customShaderTechnique, lookDeltaAnimation, meshFile, secondaryAnimation})
        meshmapobject_WriteText(stream, text);
    // Of the turn counters, only the first axis is stored.
    for (const int32_t value : {turnElapsed[0], blendElapsed, turnDuration[0], blendDuration})
        STREAM_WriteU32(stream, uint32_t(value));
    for (const float value : meshScale)
        STREAM_WriteF32(stream, value);
}

void CMeshMapObject::Load(CMemoryFile& stream)
{
    CMapObject::Load(stream);
    // The fixed head is checked in one go, each text checks its own length and bytes, and the tail
    // is checked after the texts.
    meshmapobject_Need(stream, *this, meshmapobject_HEAD_BYTES);
    animationState = int32_t(STREAM_ReadU32(stream));
    animationTime = meshmapobject_ReadF64(stream);
    for (float* value : {&animationSpeed, &blendFraction, &outlineThickness, &scale[0], &scale[1], &scale[2]})
        *value = STREAM_ReadF32(stream);
    meshmapobject_ReadBox(stream, shadowBox);
    meshmapobject_ReadBox(stream, renderingBox);
    meshmapobject_ReadText(stream, *this, primaryAnimation);
    meshmapobject_ReadText(stream, *this, customShaderTechnique);
    meshmapobject_ReadText(stream, *this, lookDeltaAnimation);
    meshmapobject_ReadText(stream, *this, meshFile);
    meshmapobject_ReadText(stream, *this, secondaryAnimation);
    meshmapobject_Need(stream, *this, meshmapobject_TAIL_BYTES);
    for (int32_t* value : {&turnElapsed[0], &blendElapsed, &turnDuration[0], &blendDuration})
        *value = int32_t(STREAM_ReadU32(stream));
    for (float& value : meshScale)
        value = STREAM_ReadF32(stream);
    // Marks the restored object as needing its transform rebuilt.
    transformDirty = 1;
}

void MESHMAPOBJECT_Save(CObject* object, CMemoryFile& stream)
{
    // Objects that are not mesh map objects use the plain map object record.
    if (CMeshMapObject* meshObject = MESHMAPOBJECT_Get(object))
        meshObject->Save(stream);
    else
        MAPOBJECT_Save(object, stream);
}

void MESHMAPOBJECT_Load(CObject* object, CMemoryFile& stream)
{
    if (CMeshMapObject* meshObject = MESHMAPOBJECT_Get(object))
        meshObject->Load(stream);
    else
        MAPOBJECT_Load(object, stream);
}

/*
 * Reads and writes the class-specific tail of saved-game records. A CSavedRecord wraps the stream,
 * and every read it makes first checks that enough bytes are left. A short or inconsistent record
 * ends in Damaged, which throws the recoverable error naming the loading function, the object kind
 * and the type name. The SAVEDRECORD_Write functions lay out text, doubles and vectors in the same
 * word order that the readers expect.
 */
#include "game/play/saved_record.h"

#include "core/error.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <cstring>

void CSavedRecord::Damaged() const
{
    // The type name falls back to "" for an object without a type, so the message can always be
    // formatted.
    ERROR_ThrowError("%s: The saved record of %s of type \"%s\" is damaged!", m_function, m_kind,
                     m_object.type ? m_object.type->name : "");
}

void CSavedRecord::Need(uint32_t bytes)
{
    // The check runs before the stream read, so a truncated record throws here rather than reading
    // past the end.
    if (STREAM_BytesLeft(m_stream) < bytes)
        Damaged();
}

uint8_t CSavedRecord::U8()
{
    Need(1);
    return STREAM_ReadU8(m_stream);
}

uint16_t CSavedRecord::U16()
{
    Need(2);
    return STREAM_ReadU16(m_stream);
}

uint32_t CSavedRecord::U32()
{
    Need(4);
    return STREAM_ReadU32(m_stream);
}

float CSavedRecord::F32()
{
    Need(4);
    return STREAM_ReadF32(m_stream);
}

double CSavedRecord::F64()
{
    // Two separate U32 reads with the low word first, matching SAVEDRECORD_WriteF64; each word is
    // bounds-checked on its own.
    const uint64_t low = U32();
    const uint64_t bits = low | uint64_t(U32()) << 32;
    double value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

FixedVector CSavedRecord::Vector()
{
    FixedVector v;
    v.x = I32();
    v.y = I32();
    v.z = I32();
    return v;
}

uint32_t CSavedRecord::Count(uint32_t itemBytes)
{
    const uint32_t count = U32();
    // Dividing the bytes left avoids overflowing count * itemBytes. With 10 bytes left and
    // itemBytes 4, at most 2 items fit, so a count of 3 is refused. An itemBytes of 0 skips the
    // check.
    if (itemBytes && count > STREAM_BytesLeft(m_stream) / itemBytes)
        Damaged();
    return count;
}

void CSavedRecord::Text(char* field, size_t size)
{
    const uint32_t length = U32();
    // Equal is refused too, keeping one byte for the terminator. With size 32, a length of 31
    // passes and a length of 32 throws.
    if (length >= size)
        Damaged();
    Need(length);
    // Zeroing the whole field before the read leaves it terminated, since the stream holds no
    // terminator.
    memset(field, 0, size);
    m_stream.Read(field, int32_t(length));
}

int32_t CSavedRecord::Index()
{
    const int32_t index = I32();
    // Only the lower bound is checked here; whether the index names an object is left to
    // SAVEDRECORD_Resolve after loading.
    if (index < -1)
        Damaged();
    return index;
}

CObject* SAVEDRECORD_Resolve(int32_t index, const CObject& object, const char* function)
{
    CObject* found = OBJECT_GetObject(index);
    // An index of -1 is passed through without an error.
    if (index != -1 && !found)
        ERROR_ThrowError("%s: The saved record of an object of type \"%s\" is damaged!", function,
                         object.type ? object.type->name : "");
    return found;
}

void SAVEDRECORD_WriteText(CMemoryFile& stream, const char* text)
{
    const uint32_t length = uint32_t(strlen(text));
    STREAM_WriteU32(stream, length);
    stream.Write(text, int32_t(length));
}

void SAVEDRECORD_WriteF64(CMemoryFile& stream, double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof(bits));
    STREAM_WriteU32(stream, uint32_t(bits));
    STREAM_WriteU32(stream, uint32_t(bits >> 32));
}

void SAVEDRECORD_WriteVector(CMemoryFile& stream, const FixedVector& vector)
{
    // The casts to uint32_t keep negative coordinates as their bit pattern, which I32 in
    // CSavedRecord::Vector turns back.
    STREAM_WriteU32(stream, uint32_t(vector.x));
    STREAM_WriteU32(stream, uint32_t(vector.y));
    STREAM_WriteU32(stream, uint32_t(vector.z));
}

// Little-endian numbers in memory streams, as saved games and map files
// store them. A read past the end of the stream answers 0.
#pragma once

#include "core/byte_order.h"
#include "core/memory_file.h"
#include "core/text.h"

#include <cstdint>
#include <cstring>
#include <string>

inline uint32_t STREAM_ReadU32(CMemoryFile& stream)
{
    uint8_t bytes[4] = {};
    stream.Read(bytes, 4);
    return BYTEORDER_ReadU32(bytes);
}

inline uint16_t STREAM_ReadU16(CMemoryFile& stream)
{
    uint8_t bytes[2] = {};
    stream.Read(bytes, 2);
    return BYTEORDER_ReadU16(bytes);
}

inline uint8_t STREAM_ReadU8(CMemoryFile& stream)
{
    uint8_t byte = 0;
    stream.Read(&byte, 1);
    return byte;
}

inline float STREAM_ReadF32(CMemoryFile& stream)
{
    const uint32_t bits = STREAM_ReadU32(stream);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

inline void STREAM_WriteU32(CMemoryFile& stream, uint32_t value)
{
    uint8_t bytes[4];
    BYTEORDER_WriteU32(bytes, value);
    stream.Write(bytes, 4);
}

inline void STREAM_WriteU16(CMemoryFile& stream, uint16_t value)
{
    uint8_t bytes[2];
    BYTEORDER_WriteU16(bytes, value);
    stream.Write(bytes, 2);
}

inline void STREAM_WriteU8(CMemoryFile& stream, uint8_t value)
{
    stream.Write(&value, 1);
}

inline void STREAM_WriteF32(CMemoryFile& stream, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    STREAM_WriteU32(stream, bits);
}

// The bytes left between the position and the end (0 past the end).
inline uint32_t STREAM_BytesLeft(const CMemoryFile& stream)
{
    const int64_t left = int64_t(stream.GetSize()) - stream.GetPosition();
    return left > 0 ? uint32_t(left) : 0;
}

// A text of length bytes at the stream's position, copied into a field of
// capacity bytes: cut at a whole character to capacity - 1 bytes (the bytes
// just past the cut tell whether it splits one), terminated, the rest of
// the field zero. The stream goes on after the whole text.
inline void STREAM_ReadText(CMemoryFile& stream, uint32_t length, char* field, size_t capacity)
{
    memset(field, 0, capacity);
    if (length < capacity) {
        stream.Read(field, int32_t(length));
        return;
    }
    const uint32_t looked = length < capacity + 2 ? length : uint32_t(capacity + 2);
    std::string bytes(looked, '\0');
    const int32_t read = stream.Read(bytes.data(), int32_t(looked));
    TEXT_CopyBytes(field, capacity, bytes.data(), read > 0 ? size_t(read) : 0);
    stream.Seek(int32_t(length - looked), 1);
}

// A string of a map file: a u16 length and that many bytes, copied into the
// field as STREAM_ReadText cuts it.
template <size_t N> inline void STREAM_ReadString16(CMemoryFile& stream, char (&field)[N])
{
    STREAM_ReadText(stream, STREAM_ReadU16(stream), field, N);
}

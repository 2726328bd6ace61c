// Little-endian numbers in memory streams, as saved games and map files
// store them. A read past the end of the stream answers 0.
#pragma once

#include "core/byte_order.h"
#include "core/memory_file.h"

#include <cstdint>
#include <cstring>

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

// A string of a map file: a u16 length and that many bytes, copied into the
// field cut to its size and terminated.
template <size_t N> inline void STREAM_ReadString16(CMemoryFile& stream, char (&field)[N])
{
    const uint16_t length = STREAM_ReadU16(stream);
    const int32_t kept = length < N ? length : int32_t(N - 1);
    memset(field, 0, N);
    if (kept > 0)
        stream.Read(field, kept);
    field[N - 1] = 0;
    if (length > kept)
        stream.Seek(length - kept, 1);
}

// Little-endian integers in memory streams, as saved games and map files
// store them. A read past the end of the stream answers 0.
#pragma once

#include "core/byte_order.h"
#include "core/memory_file.h"

#include <cstdint>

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

inline void STREAM_WriteU32(CMemoryFile& stream, uint32_t value)
{
    uint8_t bytes[4];
    BYTEORDER_WriteU32(bytes, value);
    stream.Write(bytes, 4);
}

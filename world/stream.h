// Little-endian integers in memory streams, as saved games and map files
// store them. A read past the end of the stream answers 0.
#pragma once

#include "core/memory_file.h"

#include <cstdint>

inline uint32_t STREAM_ReadU32(CMemoryFile& stream)
{
    uint8_t bytes[4] = {};
    stream.Read(bytes, 4);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

inline uint16_t STREAM_ReadU16(CMemoryFile& stream)
{
    uint8_t bytes[2] = {};
    stream.Read(bytes, 2);
    return uint16_t(bytes[0] | bytes[1] << 8);
}

inline void STREAM_WriteU32(CMemoryFile& stream, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    stream.Write(bytes, 4);
}

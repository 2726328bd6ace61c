// Little-endian words in byte buffers: the binary files of the game (zip
// archives, map files, saved games, wave files) store their numbers this way,
// whatever the machine's own order.
#pragma once

#include <cstdint>

inline uint16_t BYTEORDER_ReadU16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

inline uint32_t BYTEORDER_ReadU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

inline void BYTEORDER_WriteU16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
}

inline void BYTEORDER_WriteU32(uint8_t* bytes, uint32_t value)
{
    BYTEORDER_WriteU16(bytes, uint16_t(value));
    BYTEORDER_WriteU16(bytes + 2, uint16_t(value >> 16));
}

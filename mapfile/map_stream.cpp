/*
 * Encodes and decodes the map file's primitive fields in little-endian order. Every MapWriter
 * field ends in Bytes, which appends to the array, and every MapReader field ends in Bytes or
 * Skip, which check the remaining length first. Fail keeps only the first reason, and a failed
 * reader refuses every later read, so a parse can read a whole record and then test Failed once.
 */
#include "mapfile/map_stream.h"

#include "core/byte_order.h"
#include "core/text.h"

#include <cstdarg>

void MapWriter::U16(uint16_t value)
{
    uint8_t bytes[2];
    BYTEORDER_WriteU16(bytes, value);
    Bytes(bytes, 2);
}

void MapWriter::U32(uint32_t value)
{
    uint8_t bytes[4];
    BYTEORDER_WriteU32(bytes, value);
    Bytes(bytes, 4);
}

void MapWriter::F32(float value)
{
    // The float's bit pattern is stored as a u32, so reading it back restores it exactly, NaNs and
    // the sign of zero included.
    uint32_t bits;
    memcpy(&bits, &value, 4);
    U32(bits);
}

void MapWriter::Bytes(const void* data, size_t count)
{
    if (count == 0)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

void MapWriter::Text(const char* text)
{
    // The count is the text's length cut to 16 bits; every text field of the
    // model is far shorter.
    const size_t length = strlen(text);
    U16(uint16_t(length));
    Bytes(text, length & 0xFFFF);
}

void MapWriter::PatchU32(size_t position, uint32_t value)
{
    // The four bytes at position must already exist; this only overwrites them.
    BYTEORDER_WriteU32(&m_bytes[position], value);
}

bool MapReader::Bytes(void* destination, size_t count)
{
    // A failed reader copies nothing and reports failure without a new reason.
    if (m_failed)
        return false;
    if (count == 0)
        return true;
    // Comparing against Remaining rather than adding count to the position cannot overflow on a
    // huge count.
    if (count > Remaining()) {
        Fail("the file ends early");
        return false;
    }
    memcpy(destination, m_data + m_position, count);
    m_position += count;
    return true;
}

bool MapReader::Skip(size_t count)
{
    if (m_failed)
        return false;
    if (count > Remaining()) {
        Fail("the file ends early");
        return false;
    }
    m_position += count;
    return true;
}

bool MapReader::U16(uint16_t& value)
{
    uint8_t bytes[2];
    if (!Bytes(bytes, 2))
        return false;
    value = BYTEORDER_ReadU16(bytes);
    return true;
}

bool MapReader::U32(uint32_t& value)
{
    uint8_t bytes[4];
    if (!Bytes(bytes, 4))
        return false;
    value = BYTEORDER_ReadU32(bytes);
    return true;
}

bool MapReader::I16(int16_t& value)
{
    uint16_t bits;
    if (!U16(bits))
        return false;
    value = int16_t(bits);
    return true;
}

bool MapReader::I32(int32_t& value)
{
    uint32_t bits;
    if (!U32(bits))
        return false;
    value = int32_t(bits);
    return true;
}

bool MapReader::F32(float& value)
{
    uint32_t bits;
    if (!U32(bits))
        return false;
    memcpy(&value, &bits, 4);
    return true;
}

bool MapReader::Text(char* field, size_t capacity)
{
    uint16_t length;
    if (!U16(length))
        return false;
    // One byte is kept for the terminator: a field of 32 bytes accepts texts of at most 31 bytes.
    if (length >= capacity) {
        Fail("a text of %u bytes does not fit its field of %u", unsigned(length), unsigned(capacity));
        return false;
    }
    if (!Bytes(field, length))
        return false;
    field[length] = 0;
    return true;
}

void MapReader::Fail(const char* format, ...)
{
    if (m_failed)
        return;
    m_failed = true;
    va_list args;
    va_start(args, format);
    TEXT_FormatV(m_reason, sizeof(m_reason), format, args);
    va_end(args);
}

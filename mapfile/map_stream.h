// Little-endian byte streams of the map file. MapWriter appends to a growable
// byte array; MapReader reads a bounded buffer and never reads past its end:
// the first read that does not fit, or a text that does not fit its field,
// marks the reader failed with a reason, and every later read fails too, so a
// caller may read a whole record and check once.
#pragma once

#include "core/text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class MapWriter {
public:
    void U8(uint8_t value) { m_bytes.push_back(value); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(uint32_t(value)); }
    void I16(int16_t value) { U16(uint16_t(value)); }
    void F32(float value);
    void Bytes(const void* data, size_t count);
    // A text as a u16 byte count and its bytes, no terminator.
    void Text(const char* text);
    // One field by its type, so that a record's fields can be listed once
    // for reading and writing (see MapReader::Value).
    void Value(uint8_t value) { U8(value); }
    void Value(uint16_t value) { U16(value); }
    void Value(uint32_t value) { U32(value); }
    void Value(int16_t value) { I16(value); }
    void Value(int32_t value) { I32(value); }
    void Value(float value) { F32(value); }
    template <size_t N> void Value(const char (&text)[N]) { Text(text); }

    // Writes a u32 over the four bytes at an earlier position.
    void PatchU32(size_t position, uint32_t value);

    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Data() const { return m_bytes; }
    std::vector<uint8_t>& Data() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

class MapReader {
public:
    MapReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool U8(uint8_t& value) { return Bytes(&value, 1); }
    bool U16(uint16_t& value);
    bool U32(uint32_t& value);
    bool I16(int16_t& value);
    bool I32(int32_t& value);
    bool F32(float& value);
    bool Bytes(void* destination, size_t count);
    bool Skip(size_t count);
    // A u16 byte count and that many bytes into a field of capacity bytes,
    // terminated; a count that reaches the capacity fails the reader.
    bool Text(char* field, size_t capacity);
    template <size_t N> bool Text(char (&field)[N]) { return Text(field, N); }

    // One field by its type, the counterpart of MapWriter::Value: a record
    // whose fields are listed in one template over the stream type is read
    // and written in the same order.
    bool Value(uint8_t& value) { return U8(value); }
    bool Value(uint16_t& value) { return U16(value); }
    bool Value(uint32_t& value) { return U32(value); }
    bool Value(int16_t& value) { return I16(value); }
    bool Value(int32_t& value) { return I32(value); }
    bool Value(float& value) { return F32(value); }
    template <size_t N> bool Value(char (&field)[N]) { return Text(field, N); }

    // Marks the reader failed with a reason (printf-style, kept short); the
    // first reason stays.
    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool Failed() const { return m_failed; }
    const char* Reason() const { return m_reason; }
    size_t Position() const { return m_position; }
    size_t Remaining() const { return m_size - m_position; }
    const uint8_t* Here() const { return m_data + m_position; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    bool m_failed = false;
    char m_reason[160] = "";
};

// The same streams with texts as fixed fields of their whole size
// (terminated on reading), as the prefab file and the editor's clipboard
// block store them. Pad writes zero bytes, and skips them on reading.
struct FixedTextWriter {
    MapWriter out;
    template <class T> void Value(const T& value) { out.Value(value); }
    template <size_t N> void Value(const char (&text)[N]) { out.Bytes(text, N); }
    void Pad(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            out.U8(0);
    }
};

struct FixedTextReader {
    MapReader& in;
    template <class T> void Value(T& value) { in.Value(value); }
    template <size_t N> void Value(char (&text)[N])
    {
        in.Bytes(text, N);
        TEXT_TerminateField(text);
    }
    void Pad(size_t count) { in.Skip(count); }
};

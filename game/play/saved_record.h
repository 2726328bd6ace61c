// Reading the part of a saved-game record that a gameplay class appends to
// its base record. A saved game may be damaged or made by hand: every read
// checks the bytes left, a text must fit its field and a count must fit the
// bytes left, and the first value that does not refuses the saved game with
// a recoverable error naming the function and the object's type.
#pragma once

#include "game/world/collision_geometry.h"
#include "game/world/stream.h"

#include <cstddef>
#include <cstdint>

class CObject;

class CSavedRecord {
public:
    // kind names the object in the message ("a map object", "a light").
    CSavedRecord(CMemoryFile& stream, const CObject& object, const char* function, const char* kind = "an object")
        : m_stream(stream), m_object(object), m_function(function), m_kind(kind)
    {
    }

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int32_t I32() { return int32_t(U32()); }
    float F32();
    // A double as two words, the low one first.
    double F64();
    FixedVector Vector();
    void Vector(FixedVector& vector) { vector = Vector(); }
    template <class T> void Words(T (&words)[3])
    {
        for (T& word : words)
            word = T(U32());
    }
    // A count of records of at least itemBytes bytes each.
    uint32_t Count(uint32_t itemBytes);
    // A u32 length and that many bytes, which must leave room for the
    // terminator.
    void Text(char* field, size_t size);
    template <size_t N> void Text(char (&field)[N]) { Text(field, N); }
    // An object index: -1 (none) or a place in the object list.
    int32_t Index();
    [[noreturn]] void Damaged() const;

private:
    void Need(uint32_t bytes);

    CMemoryFile& m_stream;
    const CObject& m_object;
    const char* m_function;
    const char* m_kind;
};

// The after-load fix-up: the object at the index kept by Load; -1 gives
// none, and an index that names no object refuses the saved game (the
// error names function and the object's type).
CObject* SAVEDRECORD_Resolve(int32_t index, const CObject& object, const char* function);

// The writing side: a u32 length and the bytes without the terminator, a
// double as two words (low first), a vector or three numbers as three
// words.
void SAVEDRECORD_WriteText(CMemoryFile& stream, const char* text);
void SAVEDRECORD_WriteF64(CMemoryFile& stream, double value);
void SAVEDRECORD_WriteVector(CMemoryFile& stream, const FixedVector& vector);
template <class T> void SAVEDRECORD_WriteWords(CMemoryFile& stream, const T (&words)[3])
{
    for (const T word : words)
        STREAM_WriteU32(stream, uint32_t(word));
}

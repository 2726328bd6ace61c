// Script values as the runtimes handle them: their integer view, their
// first payload word, copies, and the growable list that every value stack,
// variable list and local list of a script state is. A list keeps its
// storage when it is emptied, so a state reuses it from tick to tick.
#pragma once

#include "compiler/script_record.h"

#include <cstdint>
#include <cstring>

// The longest string a value holds; the payload keeps a terminator after it.
constexpr int SCRIPTVALUE_STRING_MAX = 127;

// The first payload word as a signed integer, whatever the type.
inline int32_t SCRIPTVALUE_GetWord(const ScriptValue& value)
{
    int32_t word;
    memcpy(&word, value.payload, sizeof(word));
    return word;
}

int32_t scriptvalue_FloatToInt(const ScriptValue& value);

// bool: 1 when its first payload byte is not 0; int: the value; float:
// truncated toward zero; a string (or any other type): -1.
inline int32_t SCRIPTVALUE_GetInt(const ScriptValue& value)
{
    if (value.type == SCRIPT_TYPE_INT)
        return SCRIPTVALUE_GetWord(value);
    if (value.type == SCRIPT_TYPE_BOOL)
        return value.payload[0] != 0;
    return value.type == SCRIPT_TYPE_FLOAT ? scriptvalue_FloatToInt(value) : -1;
}

inline void SCRIPTVALUE_SetWord(ScriptValue& value, int32_t word)
{
    memcpy(value.payload, &word, sizeof(word));
}

inline float SCRIPTVALUE_GetFloat(const ScriptValue& value)
{
    float f;
    memcpy(&f, value.payload, sizeof(f));
    return f;
}

// Copies a value whole. Only a string's payload beyond its first word means
// anything, so the other types copy their type and first word alone.
inline void SCRIPTVALUE_Copy(ScriptValue& to, const ScriptValue& from)
{
    if (from.type == SCRIPT_TYPE_STRING) {
        memcpy(&to, &from, sizeof(ScriptValue));
    } else {
        to.type = from.type;
        memcpy(to.payload, from.payload, 4);
    }
}

// The text of a string value, cut to 127 characters, into 128 bytes.
void SCRIPTVALUE_GetString(const ScriptValue& value, char (&text)[SCRIPTVALUE_STRING_MAX + 1]);
// A string value of the text, cut to 127 characters.
void SCRIPTVALUE_SetString(ScriptValue& value, const char* text);
// The decimal integer at the start of a text: white space and a sign
// allowed, reading stops at the first other character, 0 without a digit,
// values beyond 32 bits the nearest limit.
int32_t SCRIPTVALUE_TextToInt(const char* text);

class ScriptValueList {
public:
    ScriptValueList() = default;
    ScriptValueList(const ScriptValueList& other);
    ScriptValueList& operator=(const ScriptValueList& other);
    ScriptValueList(ScriptValueList&& other) noexcept;
    ScriptValueList& operator=(ScriptValueList&& other) noexcept;
    ~ScriptValueList();

    uint32_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    ScriptValue& operator[](uint32_t index) { return m_data[index]; }
    const ScriptValue& operator[](uint32_t index) const { return m_data[index]; }
    ScriptValue& Top() { return m_data[m_size - 1]; }
    ScriptValue* Data() { return m_data; }
    uint32_t Capacity() const { return m_capacity; }
    // Room for at least count values without moving them again.
    void Reserve(uint32_t count)
    {
        while (m_capacity < count)
            Grow();
    }
    // The size set directly, for code that fills Data() itself; never past
    // the capacity.
    void SetSize(uint32_t size) { m_size = size; }

    // A new last value for the caller to fill.
    ScriptValue& Append()
    {
        if (m_size == m_capacity)
            Grow();
        return m_data[m_size++];
    }
    void Push(const ScriptValue& value) { SCRIPTVALUE_Copy(Append(), value); }
    void PushWord(uint32_t type, int32_t word)
    {
        ScriptValue& value = Append();
        value.type = type;
        SCRIPTVALUE_SetWord(value, word);
    }
    void PushInt(int32_t value) { PushWord(SCRIPT_TYPE_INT, value); }
    // Nothing on an empty list.
    void Pop()
    {
        if (m_size)
            --m_size;
    }
    void Pop(uint32_t count) { m_size = count < m_size ? m_size - count : 0; }
    void Clear() { m_size = 0; }

private:
    void Grow();

    ScriptValue* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
};

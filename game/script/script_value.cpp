/*
 * Carries the out-of-line parts of script values: float to integer saturation, reading and writing
 * string payloads, and the malloc-backed storage of ScriptValueList. The list copies with memcpy
 * and grows with realloc, so its values move as raw bytes. A copy reuses the target's buffer when
 * it is already big enough. A move hands the buffer over and leaves the source empty.
 */
#include "game/script/script_value.h"

#include "core/text.h"

#include <cstdlib>
#include <new>

// Out of range floats saturate instead of being undefined.
int32_t scriptvalue_FloatToInt(const ScriptValue& value)
{
    const float f = SCRIPTVALUE_GetFloat(value);
    // NaN also fails this test, so it is split off here and turns into 0. Anything at or below
    // -2^31 gives INT32_MIN.
    if (!(f > -2147483648.0f))
        return f != f ? 0 : INT32_MIN;
    // 2^31 itself does not fit, hence >=. For example, 3e9f gives INT32_MAX, while -7.9f falls
    // through and truncates to -7.
    if (f >= 2147483648.0f)
        return INT32_MAX;
    return int32_t(f);
}

void SCRIPTVALUE_GetString(const ScriptValue& value, char (&text)[SCRIPTVALUE_STRING_MAX + 1])
{
    // A full-length payload may have no terminator. The search covers the first 127 bytes only,
    // and if it finds no zero all 127 are taken.
    const void* end = memchr(value.payload, 0, SCRIPTVALUE_STRING_MAX);
    const size_t length = end ? size_t(static_cast<const uint8_t*>(end) - value.payload) : SCRIPTVALUE_STRING_MAX;
    memcpy(text, value.payload, length);
    text[length] = 0;
}

void SCRIPTVALUE_SetString(ScriptValue& value, const char* text)
{
    value.type = SCRIPT_TYPE_STRING;
    static_assert(sizeof(value.payload) == SCRIPTVALUE_STRING_MAX + 1);
    char* payload = reinterpret_cast<char*>(value.payload);
    TEXT_Copy(payload, sizeof(value.payload), text);
    const size_t length = strlen(payload);
    // Zeroes every byte after the terminator, so two values with equal text have equal payloads
    // byte for byte.
    memset(value.payload + length, 0, sizeof(value.payload) - length);
}

ScriptValueList::ScriptValueList(const ScriptValueList& other)
{
    *this = other;
}

ScriptValueList& ScriptValueList::operator=(const ScriptValueList& other)
{
    if (this == &other)
        return *this;
    // Only a buffer that is too small is replaced. The fields are zeroed before malloc, so a throw
    // leaves an empty list rather than a freed pointer.
    if (m_capacity < other.m_size) {
        free(m_data);
        m_data = nullptr;
        m_capacity = 0;
        m_size = 0;
        m_data = static_cast<ScriptValue*>(malloc(sizeof(ScriptValue) * other.m_size));
        if (!m_data)
            throw std::bad_alloc();
        m_capacity = other.m_size;
    }
    if (other.m_size)
        memcpy(m_data, other.m_data, sizeof(ScriptValue) * other.m_size);
    m_size = other.m_size;
    return *this;
}

ScriptValueList::ScriptValueList(ScriptValueList&& other) noexcept
    : m_data(other.m_data), m_size(other.m_size), m_capacity(other.m_capacity)
{
    // The source keeps no pointer, so its destructor frees nothing.
    other.m_data = nullptr;
    other.m_size = other.m_capacity = 0;
}

ScriptValueList& ScriptValueList::operator=(ScriptValueList&& other) noexcept
{
    if (this != &other) {
        free(m_data);
        m_data = other.m_data;
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        other.m_data = nullptr;
        other.m_size = other.m_capacity = 0;
    }
    return *this;
}

ScriptValueList::~ScriptValueList()
{
    free(m_data);
}

// Half again, from 8 values.
void ScriptValueList::Grow()
{
    // For example, capacities run 0, 8, 12, 18, 27.
    const uint32_t capacity = m_capacity < 8 ? 8 : m_capacity + m_capacity / 2;
    ScriptValue* data = static_cast<ScriptValue*>(realloc(m_data, sizeof(ScriptValue) * capacity));
    if (!data)
        throw std::bad_alloc();
    m_data = data;
    m_capacity = capacity;
}

int32_t SCRIPTVALUE_TextToInt(const char* text)
{
    if (!text)
        return 0;
    // Text that overflows makes strtoll saturate at the long long limits, which the clamps below
    // still bring into range.
    const long long value = strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

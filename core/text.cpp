#include "core/text.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

char TEXT_ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

int TEXT_CompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const int ca = (unsigned char)TEXT_ToLower(*a);
        const int cb = (unsigned char)TEXT_ToLower(*b);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

int TEXT_CompareNoCaseN(const char* a, const char* b, size_t count)
{
    for (; count > 0; --count, ++a, ++b) {
        const int ca = (unsigned char)TEXT_ToLower(*a);
        const int cb = (unsigned char)TEXT_ToLower(*b);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
    return 0;
}

bool TEXT_EqualNoCase(const char* a, const char* b)
{
    return TEXT_CompareNoCase(a, b) == 0;
}

size_t TEXT_CharacterLength(const char* text, size_t available)
{
    if (available == 0)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return 1;
    // The second byte's range depends on the lead, which leaves out overlong
    // forms, the surrogates and code points past U+10FFFF.
    size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else
        return 0;
    if (available < length || bytes[1] < low || bytes[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
    return length;
}

size_t TEXT_WholeLength(const char* text, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    // The character that could reach past the cut begins at the last byte
    // before it that does not continue a character.
    for (size_t back = 1; back <= 3 && back <= limit; ++back) {
        const size_t start = limit - back;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80)
            return TEXT_CharacterLength(text + start, length - start) > back ? start : limit;
    }
    return limit;
}

void TEXT_CopyBytes(char* dest, size_t capacity, const char* src, size_t length)
{
    if (capacity == 0)
        return;
    const size_t kept = src ? TEXT_WholeLength(src, length, capacity - 1) : 0;
    if (kept)
        memmove(dest, src, kept);
    dest[kept] = 0;
}

void TEXT_TerminateField(char* field, size_t capacity)
{
    if (capacity > 0)
        field[TEXT_WholeLength(field, strnlen(field, capacity), capacity - 1)] = 0;
}

void TEXT_Copy(char* dest, size_t capacity, const char* src)
{
    if (capacity == 0)
        return;
    size_t length = src ? strnlen(src, capacity) : 0;
    // Past the cut, only the bytes that continue the character before it are
    // read: they tell whether the cut splits it.
    if (length == capacity && (static_cast<unsigned char>(src[capacity - 1]) & 0xC0) == 0x80)
        while (length < capacity + 2 && (static_cast<unsigned char>(src[length]) & 0xC0) == 0x80)
            ++length;
    TEXT_CopyBytes(dest, capacity, src, length);
}

// The characters of the bytes 0x80 to 0x9F in the Western Windows code page;
// 0 where it defines none. From 0xA0 on its bytes are the code points.
static const unsigned short text_WESTERN[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void TEXT_CopyAsUtf8(char* dest, size_t capacity, const char* src)
{
    if (capacity == 0)
        return;
    size_t used = 0;
    for (const char* p = src ? src : ""; *p;) {
        char character[4];
        size_t length = TEXT_CharacterLength(p, strnlen(p, 4));
        if (length > 0) {
            memcpy(character, p, length);
            p += length;
        } else {
            const unsigned byte = static_cast<unsigned char>(*p++);
            unsigned code = byte < 0xA0 ? text_WESTERN[byte - 0x80] : byte;
            if (code == 0)
                code = 0xFFFD;
            if (code < 0x800) {
                character[0] = char(0xC0 | code >> 6);
                character[1] = char(0x80 | (code & 0x3F));
                length = 2;
            } else {
                character[0] = char(0xE0 | code >> 12);
                character[1] = char(0x80 | (code >> 6 & 0x3F));
                character[2] = char(0x80 | (code & 0x3F));
                length = 3;
            }
        }
        if (used + length > capacity - 1)
            break;
        memcpy(dest + used, character, length);
        used += length;
    }
    dest[used] = 0;
}

void TEXT_Append(char* dest, size_t capacity, const char* src)
{
    const size_t used = strnlen(dest, capacity);
    if (used < capacity)
        TEXT_Copy(dest + used, capacity - used, src);
}

void TEXT_FormatV(char* dest, size_t capacity, const char* format, va_list args)
{
    if (capacity == 0)
        return;
    va_list again;
    va_copy(again, args);
    const int written = vsnprintf(dest, capacity, format, args);
    if (written < 0) {
        dest[0] = 0;
    } else if (size_t(written) >= capacity && capacity > 1 && static_cast<unsigned char>(dest[capacity - 2]) >= 0x80) {
        // Cut after a byte that may begin or continue a character: the text
        // is formatted again with the few bytes after the cut, which tell
        // whether it splits one. Short of memory, the cut stays.
        const size_t size = capacity + 3;
        std::unique_ptr<char[]> longer(new (std::nothrow) char[size]);
        if (longer && vsnprintf(longer.get(), size, format, again) >= 0)
            TEXT_CopyBytes(dest, capacity, longer.get(), strnlen(longer.get(), size - 1));
    }
    va_end(again);
}

void TEXT_Format(char* dest, size_t capacity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TEXT_FormatV(dest, capacity, format, args);
    va_end(args);
}

void TEXT_ToLowerInPlace(char* text)
{
    for (; *text; ++text)
        *text = TEXT_ToLower(*text);
}

bool TEXT_EndsWithNoCase(const char* text, const char* suffix)
{
    const size_t length = strlen(text), suffixLength = strlen(suffix);
    return suffixLength <= length && TEXT_CompareNoCase(text + length - suffixLength, suffix) == 0;
}

const char* TEXT_FileNamePart(const char* path)
{
    const char* slash = strrchr(path, '/');
    const char* backslash = strrchr(path, '\\');
    const char* last = slash > backslash ? slash : backslash;
    return last ? last + 1 : path;
}

const char* TEXT_Extension(const char* name)
{
    return strrchr(name, '.');
}

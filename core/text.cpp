#include "core/text.h"

#include <cstdio>
#include <cstring>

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

void TEXT_Copy(char* dest, size_t capacity, const char* src)
{
    if (capacity == 0)
        return;
    size_t n = 0;
    if (src)
        while (n + 1 < capacity && src[n])
            ++n, dest[n - 1] = src[n - 1];
    dest[n] = 0;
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
    if (vsnprintf(dest, capacity, format, args) < 0)
        dest[0] = 0;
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

// The source's tokens as the blocks want them, and the error that stops a build.
#include "tools/mapbuild/mapbuild_internal.h"

#include "core/parser.h"

#include <cstdarg>
#include <cstdlib>

// Names the source in every failure message, before the parser's current line, so it must describe
// the same file the parser is reading.
const char* mapbuild_file = "";

// Formats the caller's text, prefixes it with "file:line: " and unwinds the build by throwing
// MapBuildError, so it never returns.
void mapbuild_Fail(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    TEXT_FormatV(text, sizeof(text), format, args);
    va_end(args);
    char full[800];
    TEXT_Format(full, sizeof(full), "%s:%d: %s", mapbuild_file, PARSER_GetLine(), text);
    throw MapBuildError{full};
}

// ---------------------------------------------------------------------------
// Tokens.

std::string mapbuild_Next(const char* what)
{
    if (!PARSER_NextToken())
        mapbuild_Fail("the file ends where %s was expected", what);
    return PARSER_GetToken();
}

double mapbuild_Number(const char* what)
{
    const std::string token = mapbuild_Next(what);
    char* end = nullptr;
    const double value = strtod(token.c_str(), &end);
    // The empty check is needed because strtod leaves end at an empty string's terminator, which
    // would otherwise pass as the number 0.
    if (token.empty() || *end)
        mapbuild_Fail("\"%s\" is not a number (%s)", token.c_str(), what);
    return value;
}

long mapbuild_Integer(const char* what, long minimum, long maximum)
{
    const std::string token = mapbuild_Next(what);
    char* end = nullptr;
    // Base 0 accepts prefixes: "0x10" reads as 16 and "010" as 8.
    const long value = strtol(token.c_str(), &end, 0);
    if (token.empty() || *end)
        mapbuild_Fail("\"%s\" is not a whole number (%s)", token.c_str(), what);
    if (value < minimum || value > maximum)
        mapbuild_Fail("%s %ld is outside %ld to %ld", what, value, minimum, maximum);
    return value;
}

uint32_t mapbuild_Word(const char* what)
{
    const std::string token = mapbuild_Next(what);
    char* end = nullptr;
    const unsigned long value = strtoul(token.c_str(), &end, 0);
    // The bound refuses values such as 0x100000000 where unsigned long is wider than 32 bits.
    if (token.empty() || *end || value > 0xFFFFFFFFul)
        mapbuild_Fail("\"%s\" is not a 32-bit value (%s)", token.c_str(), what);
    return uint32_t(value);
}

void mapbuild_Point(int16_t out[3], const char* what)
{
    // Each axis is range-checked to int16, so 40000 fails instead of wrapping.
    for (int axis = 0; axis < 3; ++axis)
        out[axis] = int16_t(mapbuild_Integer(what, -32768, 32767));
}

void mapbuild_Open(const char* what)
{
    if (mapbuild_Next(what) != "{")
        mapbuild_Fail("expected \"{\" after %s", what);
}

// Shared by the map builder's source files only: the error that stops a
// build, the source's tokens, and the shapes that the blocks make faces of.
#pragma once

#include "core/text.h"
#include "mapfile/map_records.h"
#include "tools/mapbuild/map_source.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// map_source.cpp
extern MapBuildOptions mapbuild_options;

// map_source_tokens.cpp

// Every source error unwinds the build through this, with its text.
struct MapBuildError {
    std::string text;
};

extern const char* mapbuild_file; // the source being read, for the messages

[[noreturn]] void mapbuild_Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string mapbuild_Next(const char* what);
double mapbuild_Number(const char* what);
long mapbuild_Integer(const char* what, long minimum, long maximum);
uint32_t mapbuild_Word(const char* what);
void mapbuild_Point(int16_t out[3], const char* what);
void mapbuild_Open(const char* what);

template <size_t N> void mapbuild_Text(char (&field)[N], const char* what)
{
    const std::string token = mapbuild_Next(what);
    if (token.size() >= N)
        mapbuild_Fail("%s \"%s\" is longer than %zu characters", what, token.c_str(), N - 1);
    TEXT_Copy(field, token.c_str());
}

// Calls handle(key) for every key of a block until its "}".
template <class Handle> void mapbuild_Block(const char* what, Handle handle)
{
    mapbuild_Open(what);
    for (;;) {
        const std::string key = mapbuild_Next("a key or \"}\"");
        if (key == "}")
            return;
        if (!handle(key))
            mapbuild_Fail("unknown key \"%s\" in %s", key.c_str(), what);
    }
}

// map_shapes.cpp

void mapbuild_AddTexture(const char* name);

struct FaceStyle {
    FaceProperties props;
};

using FaceList = std::vector<uint32_t>;

// A wall with an optional rectangular hole: up to four rectangles around it.
struct Opening {
    bool present = false;
    int a0 = 0, a1 = 0, y0 = 0, y1 = 0; // along the wall's horizontal axis, and in y
};

FaceStyle mapbuild_DefaultStyle();
void mapbuild_Box(const int16_t minimum[3], const int16_t maximum[3], bool outward, bool bottom,
                  const FaceStyle* styles[6], const Opening holes[6], FaceList& faces);

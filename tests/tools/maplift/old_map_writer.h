// A writer of map files in the older formats (versions 0 to 24), laid out
// from the format tables alone, for fixtures: it shares no code with the
// converter's readers, so the two cannot agree on a mistake.
#pragma once

#include "mapfile/map_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct OldVertex {
    int16_t x, y, z;
    uint32_t dropped; // versions 0 to 11 only
    float color[4];   // versions 0 to 12 store the first two
};

struct OldFace {
    std::vector<uint32_t> vertices;
    uint32_t flags = 0;
    std::string texture;
    float rotation = 0, scaleX = 0, scaleY = 0, offsetX = 0, offsetY = 0;
    uint32_t discarded[2] = {}; // versions 1 to 6 in place of the offsets
    uint8_t flipX = 0, flipY = 0, plane = 0, light = 0;
    uint32_t ambient = 0;
    uint16_t oldWord = 0;    // versions 1 to 14
    std::string oldText;     // versions 15 to 17
    float friction = 0, surface = 0;
    std::string action;
    uint8_t activation = 0;  // the stored byte
    uint8_t activatedBy = 0;
    uint16_t tag = 0;
    std::string args[5];
    uint32_t shaderEffects = 0, fogColor = 0;
    float fogStart = 0, fogEnd = 0;
};

struct OldZone {
    std::vector<uint32_t> faces;
    uint16_t type = 0, tag = 0; // versions 17 and later
};

struct OldObject {
    std::string type;
    std::string data; // the record's data as the converter must carry it
    // Written in place of what the format asks for, for damaged files.
    std::optional<uint32_t> storedSize;
    std::optional<uint32_t> dynamicLightExtra;
};

struct OldInfo {
    std::string name, storyboard, skybox, unused, nextMap;
    uint16_t parTime = 0;
    uint32_t parScore = 0;
    uint16_t quickPlayOrder = 0;
    std::string author, description, music, bossMusic, ambientSound;
    float ambientVolume = 0;
    uint8_t fogEnabled = 0;
    uint32_t fogColor = 0;
    float fogStart = 0, fogEnd = 0;
    uint32_t flags = 0;
};

struct OldMap {
    int version = 0;
    OldInfo info;
    std::vector<OldVertex> vertices;
    std::vector<OldFace> faces;
    std::vector<OldZone> zones;
    std::vector<std::vector<uint32_t>> groups;
    std::vector<OldObject> objects;
    std::string script;
    int octreeDepth = 1; // levels below the stored root; -1: no octree stored
    std::string lightmap;
    uint32_t thirdCount = 0; // versions 2 and 3: a count nothing reads
    // Written in place of the true counts, for damaged files.
    std::optional<uint32_t> vertexCount, faceCount, objectCount, lightmapSize;
};

// The file's bytes.
std::string OLDMAP_Write(const OldMap& map);

// A map of the version with every field the version stores set to a value
// other than its default: map information, five vertices, two faces, two
// zones, a group, six things (a player start, three lights known to the
// editor, and two types it does not know), a script, an octree and a
// lightmap, each as far as the version has them.
OldMap OLDMAP_Sample(int version);

// What the converted file must hold, field by field, for a map of its
// version: the stored values, and the defaults where the version has none.
MapFileData OLDMAP_Expected(const OldMap& map);

// Map files for the tests, written with the map file codec: a room of six
// faces looking inward, with things, zones and a script. This header names
// none of the codec's records, so that tests holding the game's records can
// use it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One map unit in the 16.16 fixed point of the game's positions.
constexpr int32_t UNIT = 65536;

struct FixtureFace {
    std::vector<uint32_t> vertices;
    std::string texture = "wall.png";
    uint16_t tag = 0;
    uint32_t flags = 0;
    uint8_t light = 255;
    uint32_t colour = 0xFF404040;
};

struct FixtureThing {
    std::string type;
    std::vector<uint8_t> record; // the u32 length and the bytes after it
};

struct FixtureMap {
    std::string name = "Fixture";
    std::string nextMap, music, skybox;
    std::vector<std::array<int16_t, 3>> vertices;
    std::vector<FixtureFace> faces;
    std::vector<std::pair<uint16_t, std::vector<uint32_t>>> zones; // type, faces
    std::vector<FixtureThing> things;
    std::string script;
};

// A room -half..half on x and z and 0..height up; its six faces look in.
FixtureMap FIXTURE_Room(int16_t half, int16_t height);
// Appends an axis-aligned rectangle (corners a and b) facing along the
// normal (one of the six axis directions, as -1, 0 or 1 per axis).
uint32_t FIXTURE_AddRectangle(FixtureMap& map, std::array<int16_t, 3> a, std::array<int16_t, 3> b,
                              std::array<int, 3> normal);

// A placed thing's record: the common part (position, yaw, pitch, spawn
// flags, action name, trigger, tag, five texts) and the class's tail.
std::vector<uint8_t> FIXTURE_ThingRecord(float x, float y, float z, uint32_t yaw = 0, uint32_t pitch = 0,
                                         uint32_t spawnFlags = 0, uint16_t tag = 0,
                                         const std::vector<uint8_t>& tail = {}, const std::string& firstText = "");
// Little-endian floats and words for tails.
std::vector<uint8_t> FIXTURE_Words(const std::vector<float>& floats, const std::vector<uint32_t>& words = {});

// The map file's bytes (version 25, no stored octree or lightmap).
std::string FIXTURE_Encode(const FixtureMap& map);

// Files the converter must not convert: other versions, and damaged,
// truncated or hostile files of the older versions. Each is refused with one
// message that names the file, and nothing of it is kept.
#include "tests/support/test_support.h"
#include "tests/tools/maplift/old_map_writer.h"
#include "tools/maplift/old_map.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// What one read of a byte string gives back: the reader's result, the message it wrote and the map
// data it filled.
struct Outcome {
    MapLoadResult result;
    std::string message;
    MapFileData data;
};

// Hands the string's bytes to MAP_ReadOldMap with a buffer of MAPFILE_MESSAGE_SIZE bytes. The
// message is copied up to its first zero byte, so each test compares the reader's whole text,
// including the empty text for version 25. The name appears only in messages.
Outcome Read(const std::string& bytes, const char* name = "bad.map")
{
    Outcome outcome;
    char message[MAPFILE_MESSAGE_SIZE];
    outcome.result =
        MAP_ReadOldMap(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name, outcome.data, message);
    outcome.message = message;
    return outcome;
}

// True when the read kept nothing: every list is empty and the map name starts with a zero byte.
// Each refusal is checked with it.
bool Empty(const MapFileData& data)
{
    return data.vertices.empty() && data.faces.empty() && data.zones.empty() && data.groups.empty() &&
           data.things.empty() && data.script.empty() && data.lightmap.empty() && data.info.name[0] == 0;
}

TEST(OldMapHeader, OtherVersionsAreNotRead)
{
    const std::string header = "MMAP";
    // The four letters, then the version as four little-endian bytes (26 gives 1A 00 00 00), then
    // 64 zero bytes. A stored 0xFFFFFFFF is reported as -1, so the message prints the version as
    // signed.
    auto withVersion = [&](uint32_t v) {
        std::string bytes = header;
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char(v >> (8 * i)));
        return bytes + std::string(64, '\0');
    };
    const struct {
        uint32_t stored;
        MapLoadResult result;
        const char* message;
    } cases[] = {
        {25, MapLoadResult::UpToDate, ""},
        {0, MapLoadResult::UnknownVersion, "MAP_LoadMap: Unknown map version, 0!"},
        {26, MapLoadResult::UnknownVersion, "MAP_LoadMap: Unknown map version, 26!"},
        {0xFFFFFFFF, MapLoadResult::UnknownVersion, "MAP_LoadMap: Unknown map version, -1!"},
    };
    // Version 25 is taken as current and left unread, with an empty message; 0, 26 and 0xFFFFFFFF
    // are unknown. No case keeps any data.
    for (const auto& c : cases) {
        const Outcome outcome = Read(withVersion(c.stored));
        EXPECT_EQ(outcome.result, c.result) << c.stored;
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_TRUE(Empty(outcome.data));
    }
}

// Every proper prefix of a fixture of every version ends inside a field the
// version stores.
TEST(OldMapDamaged, EveryTruncationIsRefused)
{
    // Versions 0 to 24 are the older formats. Each whole sample must read first, so a refusal
    // below comes from the cut alone. Then every prefix, from 0 bytes up to one byte short, is
    // refused.
    for (int version = 0; version <= 24; ++version) {
        const std::string whole = OLDMAP_Write(OLDMAP_Sample(version));
        ASSERT_EQ(Read(whole).result, MapLoadResult::Read) << version;
        for (size_t size = 0; size < whole.size(); ++size) {
            const Outcome outcome = Read(whole.substr(0, size), "cut.map");
            ASSERT_EQ(outcome.result, MapLoadResult::Damaged) << "version " << version << ", " << size << " bytes";
            ASSERT_TRUE(Empty(outcome.data));
            // rfind from position 0 matches only at the start, so a result of 0 means the message
            // begins with this text.
            ASSERT_EQ(outcome.message.rfind("MAP_LoadMap: Map \"cut.map\" is damaged (", 0), 0u) << outcome.message;
        }
    }
}

// Hostile fields: each case changes the sample of one version and names a
// part of the message that says what was wrong.
TEST(OldMapDamaged, HostileFieldsAreRefused)
{
    // Worked sizes in the reasons: version 19 stored SPIN_FAST sizes 3 bytes short, so a stored
    // 0xFFFFFFFE is reported as 4294967294 + 3 = 4294967297. Version 14 reads a dynamic light as
    // 244 bytes plus the word after its size, so 0xFFFFFFFF gives 4294967539. Neither sum wraps at
    // 32 bits. The sample has five vertices and two faces, so vertex index 5 and zone face 2 are
    // just out of range.
    const struct {
        const char* what;
        int version;
        std::function<void(OldMap&)> change;
        const char* reason;
    } cases[] = {
        {"vertex count beyond the file", 5, [](OldMap& m) { m.vertexCount = 0x10000000; }, "a count of 268435456 vertices"},
        {"face count beyond the file", 0, [](OldMap& m) { m.faceCount = 0xFFFFFFFF; }, "a count of 4294967295 faces"},
        {"thing count beyond the file", 20, [](OldMap& m) { m.objectCount = 1000000; }, "a count of 1000000 things"},
        {"face of two vertices", 24, [](OldMap& m) { m.faces[0].vertices = {0, 1}; }, "face 0 has 2 vertices"},
        {"face of 129 vertices", 3, [](OldMap& m) { m.faces[1].vertices.assign(129, 0); }, "face 1 has 129 vertices"},
        {"vertex index out of range", 12, [](OldMap& m) { m.faces[1].vertices[2] = 5; }, "face 1 refers to vertex 5 of 5"},
        {"zone face index out of range", 7, [](OldMap& m) { m.zones[1].faces = {2}; }, "zone 1 refers to 2 of 2"},
        {"group of 129 faces", 17, [](OldMap& m) { m.groups[0].assign(129, 0); }, "group 0 holds 129 faces"},
        {"texture without terminator", 5, [](OldMap& m) { m.faces[0].texture = std::string(32, 't'); }, "no terminator"},
        {"argument without terminator", 21, [](OldMap& m) { m.faces[1].args[4] = std::string(40, 'a'); }, "no terminator"},
        {"texture longer than its field", 22, [](OldMap& m) { m.faces[0].texture = std::string(32, 't'); },
         "a text of 32 bytes does not fit its field of 32"},
        {"map name longer than its field", 16, [](OldMap& m) { m.info.name = std::string(260, 'n'); },
         "a text of 260 bytes"},
        {"dropped text longer than its field", 18, [](OldMap& m) { m.info.unused = std::string(300, 'u'); },
         "a text of 300 bytes"},
        {"type name without terminator", 10, [](OldMap& m) { m.objects[1].type = std::string(32, 'L'); },
         "type name of thing 1 has no terminator"},
        {"type name longer than its field", 23, [](OldMap& m) { m.objects[0].type = std::string(32, 'P'); },
         "a text of 32 bytes does not fit its field of 32"},
        {"thing size beyond the file", 9, [](OldMap& m) { m.objects[5].storedSize = 0xFFFFFFFF; },
         "thing 5 (SPIN_FAST) claims 4294967295 bytes"},
        {"size correction beyond the file", 19, [](OldMap& m) { m.objects[5].storedSize = 0xFFFFFFFE; },
         "thing 5 (SPIN_FAST) claims 4294967297 bytes"},
        {"dynamic light size beyond the file", 14, [](OldMap& m) { m.objects[3].dynamicLightExtra = 0xFFFFFFFF; },
         "thing 3 (DynamicLight) claims 4294967539 bytes"},
        {"script beyond what a map holds", 11, [](OldMap& m) { m.script.assign(0x40000, 's'); },
         "the map script claims 262144 bytes"},
        {"lightmap beyond the file", 13, [](OldMap& m) { m.lightmapSize = 1000; }, "the lightmap claims 1000 bytes"},
        {"octree nested too deep", 15, [](OldMap& m) { m.octreeDepth = 41; }, "nested deeper than 40 levels"},
    };
    // Each case starts from a fresh sample, so changes never add up across cases.
    for (const auto& c : cases) {
        OldMap map = OLDMAP_Sample(c.version);
        c.change(map);
        const Outcome outcome = Read(OLDMAP_Write(map), "hostile.map");
        EXPECT_EQ(outcome.result, MapLoadResult::Damaged) << c.what;
        EXPECT_NE(outcome.message.find(c.reason), std::string::npos) << c.what << ": " << outcome.message;
        EXPECT_EQ(outcome.message.rfind("MAP_LoadMap: Map \"hostile.map\" is damaged (", 0), 0u) << outcome.message;
        EXPECT_TRUE(Empty(outcome.data)) << c.what;
    }
}

// What is not refused: an octree as deep as a box allows, group indices
// beyond the faces (every reader drops them), a stored octree flag of 0.
TEST(OldMapDamaged, WhatTheCurrentFormatHoldsIsKept)
{
    // Depth 40 is the deepest that is kept, since 41 is refused above. Group index 7 lies beyond
    // the two faces, yet it is kept as written.
    OldMap map = OLDMAP_Sample(18);
    map.octreeDepth = 40;
    map.groups[0] = {1, 7};
    Outcome outcome = Read(OLDMAP_Write(map));
    ASSERT_EQ(outcome.result, MapLoadResult::Read) << outcome.message;
    EXPECT_EQ(outcome.data.groups[0].faces, (std::vector<uint32_t>{1, 7}));

    // Depth -1 writes an octree flag of 0 and no tree. The lightmap after it must still come out
    // at its full length.
    map.octreeDepth = -1;
    outcome = Read(OLDMAP_Write(map));
    ASSERT_EQ(outcome.result, MapLoadResult::Read) << outcome.message;
    EXPECT_EQ(outcome.data.lightmap.size(), map.lightmap.size());
}

// A file that is no map at all is read as version 0 (it has no header) and
// refused; so is an empty file.
TEST(OldMapDamaged, GarbageIsRefused)
{
    // Repeatable noise from a fixed-seed linear congruential step; each byte takes bits 16 to 23
    // of the state.
    std::string noise(4096, '\0');
    uint32_t state = 12345;
    for (char& c : noise) {
        state = state * 1103515245 + 12345;
        c = char(state >> 16);
    }
    // An empty file, three bytes short of the four letters, plain text, raw noise, and the four
    // letters with version 14 followed by noise.
    for (const std::string& bytes : {std::string(), std::string("MMA"), std::string("Not a map, just some text.\n"),
                                     noise, std::string("MMAP\x0E\0\0\0", 8) + noise}) {
        const Outcome outcome = Read(bytes);
        EXPECT_EQ(outcome.result, MapLoadResult::Damaged) << bytes.size();
        EXPECT_TRUE(Empty(outcome.data));
    }
}

// Files of other kinds are said to be no map files, whatever their first
// bytes would count as a map of version 0.
TEST(OldMapDamaged, OtherFilesAreNotMapFiles)
{
    // Bytes 1 to 3 are checked to be PNG, so the case runs on a file of that kind.
    const std::string png = TEST_ReadFile(TEST_SourceFolder() / "data/maptextures/textures/fog.png");
    ASSERT_EQ(png.substr(1, 3), "PNG");
    for (const std::string& bytes : {png, std::string("Not a map, just some text.\n"), std::string("\xFF\xD8\xFF\xE0", 4)}) {
        const Outcome outcome = Read(bytes, "picture.png");
        EXPECT_EQ(outcome.result, MapLoadResult::Damaged);
        // All three inputs get this same text, naming the file as it was passed.
        EXPECT_EQ(outcome.message, "MAP_LoadMap: \"picture.png\" is not a map file and was not converted!");
        EXPECT_TRUE(Empty(outcome.data));
    }
}

} // namespace

/*
 * Tests the map's record lookups, map list, names, state flags, secret zones, map-info skipping
 * and map-file lookup. Each test builds what it needs through the world test support, reads it
 * back through the MAP_ accessors, and resets the global values it changed. Lookups are expected
 * to answer null for any index outside their array, including after the records are freed. The map
 * list test relies on entries staying at the same address while the list grows.
 */
#include "core/memory_file.h"
#include "core/text.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/map.h"
#include "game/world/stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MapState : public WorldTest {
protected:
    // Tests append entries to the global map list, so it is emptied here before the base teardown
    // runs.
    void TearDown() override
    {
        MAP_ClearMapList();
        WorldTest::TearDown();
    }
};

// Builds a zeroed entry with only a file name, marked as the current format.
MapListEntry Entry(const char* fileName)
{
    MapListEntry entry = {};
    TEXT_Copy(entry.fileName, fileName);
    entry.formatIsCurrent = 1;
    return entry;
}

// Writes a string as its byte length in two bytes, low byte first, then its bytes with no
// terminator; 300 characters give the bytes 44 and 1.
void PutString(CMemoryFile& stream, const std::string& text)
{
    const uint8_t length[2] = {uint8_t(text.size()), uint8_t(text.size() >> 8)};
    stream.Write(length, 2);
    stream.Write(text.data(), int32_t(text.size()));
}

} // namespace

// The map here has 3 vertices, 1 face, 1 tag group, 2 zones and 1 map list entry, so the first
// index past each count is the one checked.
TEST_F(MapState, IndexLookupsOutsideTheRecordsAnswerNone)
{
    TEST_MakeMap({{0, 0, 0}, {0, 0, 10}, {10, 0, 0}}, {{0, 1, 2}});
    MAP_GetFace(0)->tag = 4;
    MAP_BuildFaceTagGroups();
    MAP_AllocateZones(2);
    MAP_AppendMapListEntry(Entry("e1l1.map"));
    EXPECT_NE(MAP_GetVertex(2), nullptr);
    EXPECT_EQ(MAP_GetVertex(3), nullptr);
    EXPECT_NE(MAP_GetFace(0), nullptr);
    EXPECT_EQ(MAP_GetFace(1), nullptr);
    EXPECT_NE(MAP_GetZone(1), nullptr);
    EXPECT_EQ(MAP_GetZone(2), nullptr);
    EXPECT_NE(MAP_GetFaceTagGroup(0), nullptr);
    EXPECT_EQ(MAP_GetFaceTagGroup(1), nullptr);
    EXPECT_NE(MAP_GetMapListEntry(0), nullptr);
    EXPECT_EQ(MAP_GetMapListEntry(1), nullptr);
    // A negative index arrives as a large unsigned one.
    for (int32_t index : {-1, INT32_MIN}) {
        // -1 arrives as 0xFFFFFFFF and INT32_MIN as 0x80000000, both past every count here.
        EXPECT_EQ(MAP_GetVertex(uint32_t(index)), nullptr);
        EXPECT_EQ(MAP_GetFace(uint32_t(index)), nullptr);
        EXPECT_EQ(MAP_GetZone(uint32_t(index)), nullptr);
        EXPECT_EQ(MAP_GetFaceTagGroup(uint32_t(index)), nullptr);
        EXPECT_EQ(MAP_GetMapListEntry(uint32_t(index)), nullptr);
    }
    // After freeing, every count is zero and the lookups still answer null instead of reading
    // freed arrays.
    MAP_FreeMapRecords();
    EXPECT_EQ(MAP_GetNumVertices() + MAP_GetNumFaces() + MAP_GetNumZones() + MAP_GetNumFaceTagGroups(), 0u);
    EXPECT_EQ(MAP_GetFace(0), nullptr);
}

TEST_F(MapState, MapListLookupIgnoresCaseAndTheCurrentEntryStaysPut)
{
    MAP_AppendMapListEntry(Entry("E1L1.map"));
    MAP_AppendMapListEntry(Entry("e1l2.map"));
    MapListEntry* first = MAP_FindMapListEntry("e1l1.MAP");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->fileName, "E1L1.map");
    EXPECT_EQ(MAP_FindMapListEntry("e1l3.map"), nullptr);
    // The map info keeps a pointer into the list, and 1000 appends must not move that entry or
    // change its name.
    MAP_SetMapInfo(first);
    for (int i = 0; i < 1000; ++i)
        MAP_AppendMapListEntry(Entry("workshop.map"));
    EXPECT_EQ(MAP_GetMapInfo(), first);
    EXPECT_STREQ(MAP_GetMapInfo()->fileName, "E1L1.map");
    EXPECT_EQ(MAP_GetNumMapListEntries(), 1002u);
    MAP_ClearMapList();
    // Clearing the list also drops the map info pointer.
    EXPECT_EQ(MAP_GetMapInfo(), nullptr);
}

TEST_F(MapState, NamesAreCutToTheirArrays)
{
    const std::string longName(400, 'm');
    MAP_SetMapName(longName.c_str());
    // 259 characters are kept, leaving room for the terminator; the storyboard keeps 31 the same
    // way.
    EXPECT_EQ(std::string(MAP_GetMapName()), longName.substr(0, 259));
    MAP_SetNextMapStoryboard(longName.c_str());
    EXPECT_EQ(std::string(MAP_GetNextMapStoryboard()), longName.substr(0, 31));
    MAP_SetMapName(nullptr);
    EXPECT_STREQ(MAP_GetMapName(), "");
    MAP_SetNextMapStoryboard("");
}

TEST_F(MapState, StateTimeAndScale)
{
    EXPECT_EQ(MAP_GetMapState(), MAPSTATE_NONE);
    EXPECT_EQ(MAP_GetTimeScale(), 1.0f);
    MAP_SetMapState(MAPSTATE_RUNNING);
    MAP_SetMapTime(1234);
    MAP_SetTimeScale(0.5f);
    MAP_SetFrameRendered();
    // MAPSTATE_RUNNING has the value 4.
    EXPECT_EQ(MAP_GetMapState(), 4);
    EXPECT_EQ(MAP_GetMapTime(), 1234u);
    EXPECT_EQ(MAP_GetTimeScale(), 0.5f);
    EXPECT_TRUE(MAP_GetFrameRendered());
    MAP_ClearFrameRendered();
    EXPECT_FALSE(MAP_GetFrameRendered());
    MAP_SetMapState(MAPSTATE_NONE);
    MAP_SetMapTime(0);
    MAP_SetTimeScale(1.0f);
}

TEST_F(MapState, SecretZones)
{
    // A box room 0..10 whose six faces point inward; the zones use it.
    TEST_MakeMap({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 10, 0}, {10, 10, 0}, {10, 10, 10}, {0, 10, 10}},
                 {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}});
    // The zone search relies on each face's plane facing the room's centre, so that the centre
    // lies on the non-negative side of every plane.
    for (uint32_t f = 0; f < 6; ++f)
        ASSERT_GE(PLANE_Distance(MAP_GetFace(f)->plane, {U(5), U(5), U(5)}), 0) << f;
    MapZone* zones = MAP_AllocateZones(5);
    const std::vector<uint32_t> room = {0, 1, 2, 3, 4, 5};
    // Zone 0 is not a secret, zone 1 is already found, zone 2 names face 99, and zone 4 has no
    // faces at all.
    zones[0] = {room, ZONE_NORMAL, 0, 0, 0};
    zones[1] = {room, ZONE_SECRET, 1, 1, 0};      // already found
    zones[2] = {{0, 1, 99}, ZONE_SECRET, 0, 2, 0}; // names a face that does not exist
    zones[3] = {room, ZONE_BIG_SECRET, 0, 3, 0};
    zones[4] = {{}, ZONE_SECRET, 0, 4, 0};
    // Zones 0 to 2 are passed over, and zone 3 is answered ahead of zone 4, which holds every
    // point.
    EXPECT_EQ(MAP_FindSecretZone({U(5), U(5), U(5)}), &zones[3]);
    EXPECT_EQ(MAP_FindSecretZone({U(10), U(10), U(10)}), &zones[3]); // on the walls counts
    // Outside the room only the zone without faces holds the point.
    EXPECT_EQ(MAP_FindSecretZone({U(5), U(11), U(5)}), &zones[4]);
    // Once zone 4 is found, no secret that has not been found holds the outside point.
    zones[4].found = 1;
    EXPECT_EQ(MAP_FindSecretZone({U(5), U(11), U(5)}), nullptr);
}

TEST_F(MapState, SkipMapInfoPassesThePropertiesBlock)
{
    CMemoryFile stream;
    // These are the two string runs of the properties block, 4 strings and then 5, with an 8-byte
    // run between them and 21 bytes after them, as in the map list test's file layout.
    const char* strings[] = {"Name", "", "sky", "E1L2.map", "me", "A description", "music.ogg", "", "wind.wav"};
    for (int i = 0; i < 4; ++i)
        PutString(stream, strings[i]);
    const uint8_t middle[8] = {};
    stream.Write(middle, 8);
    for (int i = 4; i < 9; ++i)
        PutString(stream, strings[i]);
    const uint8_t end[21] = {};
    stream.Write(end, 21);
    // This marker sits just past the block, so reading it back shows the skip consumed exactly the
    // block.
    STREAM_WriteU32(stream, 0xC0FFEE);
    stream.Seek(0, 0);
    MAP_SkipMapInfo(stream);
    EXPECT_EQ(STREAM_ReadU32(stream), 0xC0FFEEu);
    stream.Close();
}

TEST_F(MapState, MapExistsTriesTheNameThenWithExtension)
{
    // Only these two files exist; "plain" has no extension, so it can only be found under its bare
    // name.
    TestGame game({}, {}, {{"maps/e1l1.map", "MMAP"}, {"maps/plain", "x"}});
    EXPECT_TRUE(MAP_MapExists("e1l1"));
    EXPECT_TRUE(MAP_MapExists("E1L1"));
    EXPECT_TRUE(MAP_MapExists("e1l1.map"));
    EXPECT_TRUE(MAP_MapExists("plain"));
    EXPECT_FALSE(MAP_MapExists("e1l2"));
    // A 300-character name answers false.
    EXPECT_FALSE(MAP_MapExists(std::string(300, 'x').c_str()));
}

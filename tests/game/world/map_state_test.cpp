// The map's saved state, its sections and its map list.
#include "core/cvars.h"
#include "core/memory_file.h"
#include "core/text.h"
#include "game/frontend/hud/hud.h"
#include "tests/game/world/world_test_support.h"
#include "game/world/map.h"
#include "game/world/octree.h"
#include "game/world/stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Faces 0 and 1 form a group (tag 4); face 2 is untagged; two zones.
class MapSaving : public WorldTest {
protected:
    void SetUp() override
    {
        TEST_BuildTypes({});
        TEST_MakeMap({{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}, {8, 0, 0}, {8, 0, 4}},
                     {{0, 1, 2}, {0, 2, 3}, {3, 2, 5, 4}});
        MAP_GetFace(0)->tag = 4;
        MAP_GetFace(1)->tag = 4;
        MAP_BuildFaceTagGroups();
        MAP_AllocateZones(2);
        MAP_GetZone(1)->type = ZONE_SECRET;
        TEST_BuildTrees();
        m_light = OBJECT_CreateObject(OBJECTTYPE_FindType("LightObject"));
        m_decal = OBJECT_CreateObject(OBJECTTYPE_FindType("DecalObject"));
        m_action = OBJECT_CreateObject(OBJECTTYPE_FindType("FaceActionObject"));
        m_plain = OBJECT_CreateObject(OBJECTTYPE_FindType("MapObject"));
    }
    void TearDown() override
    {
        MAP_SetNumSections(0);
        MAP_SetNextMapStoryboard("");
        MAP_SetMapTime(0);
        gm_skill.SetValue(0);
        cht_fly.SetValue(false);
        WorldTest::TearDown();
    }

    static std::string Save()
    {
        CMemoryFile stream;
        MAP_SaveMapState(stream);
        std::string bytes(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
        stream.Close();
        return bytes;
    }
    static void Load(std::string bytes)
    {
        CMemoryFile stream;
        stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
        MAP_LoadMapState(stream);
    }
    // The map as a freshly loaded one holds it: no lights, decals or values
    // in the lists.
    static void EmptyLists()
    {
        for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i) {
            MAP_GetFace(i)->lights.clear();
            MAP_GetFace(i)->decals.clear();
        }
        MAP_GetFaceTagGroup(0)->lights.clear();
        MAP_GetFaceTagGroup(0)->values.clear();
    }

    CObject* m_light = nullptr;
    CObject* m_decal = nullptr;
    CObject* m_action = nullptr;
    CObject* m_plain = nullptr;
    TestMapObjectClass m_mapObjects;
};

} // namespace

TEST_F(MapSaving, TheMapStateComesBackAsItWasSaved)
{
    MapFace& face = *MAP_GetFace(2);
    face.faceActionState = 2;
    face.faceActionObject = m_action;
    face.lights = {m_light};
    face.decals = {m_decal, m_decal};
    face.shaderEffects = 16;
    face.effectValues[0] = 7;
    face.effectValues[1] = 9;
    FaceTagGroup& group = *MAP_GetFaceTagGroup(0);
    group.transform[12] = 3.5f;
    group.gradientFog = 1;
    group.gradientFogColour = 0xFF102030;
    group.gradientFogRange[0] = 1, group.gradientFogRange[1] = 2, group.gradientFogRange[2] = 3;
    group.lights = {m_light};
    group.values = {5, 6};
    // The group moved up by 2 units.
    for (uint32_t index : {0u, 1u, 2u, 3u})
        MAP_GetVertex(index)->y = U(2);
    MAP_GetFace(0)->bounds.minY = MAP_GetFace(0)->bounds.maxY = U(2);
    MAP_GetFace(1)->alpha = 100;
    MAP_GetZone(1)->found = 1;
    MAP_SetNumSections(3);
    MAP_CompleteSection();
    MAP_StoreSectionCheckpoint();
    MAP_CompleteSection();
    MAP_SetNextMapStoryboard("outro");
    MAP_SetMapTime(1234);
    gm_skill.SetValue(1);
    cht_fly.SetValue(true);
    const std::string saved = Save();

    // Everything reset as a new load of the map leaves it.
    EmptyLists();
    face.faceActionState = 0;
    face.faceActionObject = nullptr;
    face.shaderEffects = 0;
    group.gradientFog = 0;
    for (uint32_t index : {0u, 1u, 2u, 3u})
        MAP_GetVertex(index)->y = 0;
    MAP_GetZone(1)->found = 0;
    MAP_SetNumSections(0);
    MAP_SetNextMapStoryboard("");
    MAP_SetMapTime(0);
    gm_skill.SetValue(0);
    cht_fly.SetValue(false);
    Load(saved);

    EXPECT_EQ(face.faceActionState, 2u);
    EXPECT_EQ(face.faceActionObject, m_action);
    EXPECT_EQ(face.lights, (std::vector<CObject*>{m_light}));
    EXPECT_EQ(face.decals, (std::vector<CObject*>{m_decal, m_decal}));
    EXPECT_EQ(face.effectValues[1], 9u);
    EXPECT_EQ(group.transform[12], 3.5f);
    EXPECT_EQ(group.gradientFogRange[2], 3u);
    EXPECT_EQ(group.gradientFogColour, 0xFF102030u);
    EXPECT_EQ(group.values, (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(MAP_GetVertex(1)->y, U(2));
    EXPECT_EQ(MAP_GetFace(1)->alpha, 100);
    // The moved faces' planes go through their vertices again.
    EXPECT_EQ(PLANE_Distance(MAP_GetFace(0)->plane, {0, U(2), 0}), 0);
    EXPECT_EQ(MAP_GetZone(1)->found, 1);
    EXPECT_EQ(MAP_GetNumSections(), 3u);
    EXPECT_TRUE(MAP_IsSectionComplete(1));
    MAP_RestoreSectionCheckpoint();
    EXPECT_TRUE(MAP_IsSectionComplete(0));
    EXPECT_FALSE(MAP_IsSectionComplete(1));
    EXPECT_STREQ(MAP_GetNextMapStoryboard(), "outro");
    EXPECT_EQ(MAP_GetMapTime(), 1234u);
    EXPECT_EQ(gm_skill.GetValue(), 1);
    EXPECT_TRUE(cht_fly.GetValue());
}

TEST_F(MapSaving, ASavedFaceWithoutLightsWritesACountOfZero)
{
    const std::string saved = Save();
    CMemoryFile stream;
    std::string bytes = saved;
    stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    EXPECT_EQ(STREAM_ReadU32(stream), 0u);          // face action state
    EXPECT_EQ(STREAM_ReadU32(stream), 0xFFFFFFFFu); // no face-action object
    EXPECT_EQ(STREAM_ReadU32(stream), 0u);          // no lights
    EXPECT_EQ(STREAM_ReadU32(stream), 0u);          // shader effects, without values
    EXPECT_EQ(STREAM_ReadU32(stream), 0u);          // no decals
}

TEST_F(MapSaving, ObjectIndicesOfTheWrongKindOrOutsideTheListAreSkipped)
{
    MapFace& face = *MAP_GetFace(2);
    face.lights = {m_plain, m_light};
    face.decals = {m_light, m_decal};
    face.faceActionObject = m_plain;
    std::string saved = Save();
    EmptyLists();
    Load(saved);
    EXPECT_EQ(face.lights, (std::vector<CObject*>{m_light}));
    EXPECT_EQ(face.decals, (std::vector<CObject*>{m_decal}));
    EXPECT_EQ(face.faceActionObject, nullptr);

    // An index past the object list, and a count that the stream cannot
    // hold, read nothing wrong.
    CMemoryFile stream;
    for (uint32_t word : {0u, 77u, 0xFFFFFFF0u})
        STREAM_WriteU32(stream, word);
    stream.Seek(0, 0);
    face.faceActionObject = m_action;
    EmptyLists();
    MAP_LoadMapState(stream);
    stream.Close();
    EXPECT_EQ(MAP_GetFace(0)->faceActionObject, nullptr);
    EXPECT_TRUE(MAP_GetFace(0)->lights.empty());
}

TEST_F(MapSaving, AShortStreamLeavesTheRestAndLongTextsAreCut)
{
    MAP_SetMapTime(55);
    MAP_SetNextMapStoryboard("before");
    std::string saved = Save();
    // Cut after the zones: sections, storyboard and time are missing (and
    // so is the look block: mark, length, one group, time scale).
    const size_t zones = saved.size() - (4 + 0 + 4 + 6 + 4 + 4 + 1 + 4 + 8) - (8 + 4 + 13 + 4);
    MAP_SetMapTime(99);
    EmptyLists();
    Load(saved.substr(0, zones));
    EXPECT_EQ(MAP_GetMapTime(), 99u);
    EXPECT_STREQ(MAP_GetNextMapStoryboard(), "before");

    // A storyboard of 40 characters, and a skill past the table.
    CMemoryFile tail;
    STREAM_WriteU32(tail, 0); // sections
    const std::string longName(40, 'x');
    STREAM_WriteU32(tail, uint32_t(longName.size()));
    tail.Write(longName.data(), int32_t(longName.size()));
    STREAM_WriteU32(tail, 7);  // play time
    STREAM_WriteU32(tail, 0);  // no music
    STREAM_WriteU8(tail, 0);
    STREAM_WriteU32(tail, uint32_t(-3)); // skill
    std::string bytes = saved.substr(0, zones) +
                        std::string(reinterpret_cast<const char*>(tail.GetData()), size_t(tail.GetSize()));
    tail.Close();
    EmptyLists();
    Load(bytes);
    EXPECT_EQ(std::string(MAP_GetNextMapStoryboard()), std::string(31, 'x'));
    EXPECT_EQ(MAP_GetMapTime(), 7u);
    EXPECT_EQ(gm_skill.GetValue(), 0);
}

// What play changed of the map's look: the volumetric fog a map script
// turned on, the gradient fog it turned off again, the world stopped.
TEST_F(MapSaving, TheFogAndTheStoppedWorldComeBack)
{
    MAP_SetVolumetricFogColour(4, 200, 210, 230, 255);
    MAP_SetVolumetricFogRange(4, 0, 240);
    MAP_SetGradientFogColour(4, 10, 20, 30, 40);
    MAP_DisableGradientFog(4);
    MAP_SetTimeScale(0.0f);
    const std::string saved = Save();

    // As a new load of the map leaves them.
    FaceTagGroup& group = *MAP_GetFaceTagGroup(0);
    FaceTagGroup fresh;
    fresh.faceIndices = group.faceIndices;
    fresh.tag = group.tag;
    group = fresh;
    group.gradientFog = 1;
    MAP_SetTimeScale(1.0f);
    EmptyLists();
    Load(saved);
    EXPECT_EQ(group.volumetricFog, 1);
    EXPECT_EQ(group.volumetricFogColour, 0xFFC8D2E6u);
    EXPECT_EQ(group.volumetricFogRange[0], 0);
    EXPECT_EQ(group.volumetricFogRange[1], 240);
    EXPECT_EQ(group.gradientFog, 0);
    EXPECT_EQ(MAP_GetTimeScale(), 0.0f);
    MAP_SetTimeScale(1.0f);
}

// A quicksave of a game that did not write the look block: its map state
// ends at the cheats and the map script's section follows. It reads as it
// did, and the next section is left where its reader finds it.
TEST_F(MapSaving, AQuicksaveWithoutTheLookBlockReadsAsItDid)
{
    MAP_SetMapTime(55);
    const std::string saved = Save();
    const std::string older = saved.substr(0, saved.size() - (8 + 4 + 13 + 4)) + std::string("\x03\0\0\0", 4);
    MAP_SetMapTime(0);
    MAP_SetTimeScale(0.5f);
    EmptyLists();
    std::string bytes = older;
    CMemoryFile stream;
    stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    MAP_LoadMapState(stream);
    EXPECT_EQ(MAP_GetMapTime(), 55u);
    EXPECT_EQ(MAP_GetTimeScale(), 0.5f);
    ASSERT_EQ(STREAM_BytesLeft(stream), 4u) << "the map script's section was taken for the map's";
    EXPECT_EQ(STREAM_ReadU32(stream), 3u);
    MAP_SetTimeScale(1.0f);
}

// A look block that is damaged or made by hand: no count reads past the
// block or the stream, a time scale outside 0 to 1 is not taken, and the
// next section starts where the block's length says.
TEST_F(MapSaving, ALookBlockIsReadNoFurtherThanItHolds)
{
    const std::string saved = Save();
    const std::string state = saved.substr(0, saved.size() - (8 + 4 + 13 + 4));
    const auto words = [](std::initializer_list<uint32_t> values) {
        std::string text;
        for (uint32_t value : values)
            text.append(reinterpret_cast<const char*>(&value), 4);
        return text;
    };
    const uint32_t mark = 0x4B4C4D51, nan = 0x7FC00000, five = 0x40A00000, half = 0x3F000000;
    const struct {
        const char* what;
        std::string block; // after the state
        uint32_t left;     // bytes left after the load
        float timeScale;
    } cases[] = {
        {"a group count past the block", words({mark, 4, 1000000, 3}), 4, 1.0f},
        {"a length past the stream", words({mark, 0xFFFFFFFF, 0xFFFFFFFF}), 0, 1.0f},
        {"no group, a time scale of one half", words({mark, 8, 0, half, 3}), 4, 0.5f},
        {"a time scale that is no number", words({mark, 8, 0, nan, 3}), 4, 1.0f},
        {"a time scale of five", words({mark, 8, 0, five, 3}), 4, 1.0f},
        {"a second group, with its fog on, past the map's one",
         words({mark, 30, 2}) + std::string(13, '\0') + '\1' + std::string(12, '\0'), 0, 1.0f},
    };
    for (const auto& c : cases) {
        MAP_SetTimeScale(1.0f);
        EmptyLists();
        std::string bytes = state + c.block;
        CMemoryFile stream;
        stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
        MAP_LoadMapState(stream);
        EXPECT_EQ(STREAM_BytesLeft(stream), c.left) << c.what;
        EXPECT_EQ(MAP_GetTimeScale(), c.timeScale) << c.what;
        EXPECT_EQ(MAP_GetFaceTagGroup(0)->volumetricFog, 0) << c.what;
    }
    MAP_SetTimeScale(1.0f);
}

TEST_F(MapSaving, SectionsCompleteInOrderAndRevivesAndContinuesResetThem)
{
    // Each completion's message on the HUD, with its slot.
    std::vector<std::string> messages;
    MAP_SetNumSections(3);
    for (int i = 0; i < 4; ++i) {
        HUD_Reset();
        MAP_CompleteSection();
        const HudState hud = HUD_GetState();
        for (int32_t slot = 0; slot < HUD_NUM_SLOTS; ++slot)
            if (hud.slots[slot].state != 0)
                messages.push_back(std::string(hud.slots[slot].text) + " @" + std::to_string(slot));
    }
    HUD_Reset();
    EXPECT_EQ(messages, (std::vector<std::string>{"SECTION 1 OF 3 @2", "SECTION 2 OF 3 @2", "SECTION 3 OF 3 @2"}));
    MAP_SetNumSections(3);
    MAP_CompleteSection();
    MAP_StoreSectionCheckpoint();
    MAP_CompleteSection();
    MAP_RestoreSectionCheckpoint();
    EXPECT_TRUE(MAP_IsSectionComplete(0));
    EXPECT_FALSE(MAP_IsSectionComplete(1));
    MAP_ClearSections();
    EXPECT_FALSE(MAP_IsSectionComplete(0));
    MAP_RestoreSectionCheckpoint();
    EXPECT_TRUE(MAP_IsSectionComplete(0));
}

TEST(MapList, EntriesOfAnotherFormatKeepOnlyTheirNames)
{
    // A current map file with a name and a next map, and one of version 24.
    CMemoryFile current;
    STREAM_WriteU32(current, 0x50414D4D);
    STREAM_WriteU32(current, 25);
    for (const char* text : {"Hall", "", "Dusk", "next.map"}) {
        STREAM_WriteU16(current, uint16_t(strlen(text)));
        current.Write(text, int32_t(strlen(text)));
    }
    for (int i = 0; i < 8 + 5 * 2 + 21; ++i)
        STREAM_WriteU8(current, 0);
    const std::string currentBytes(reinterpret_cast<const char*>(current.GetData()), size_t(current.GetSize()));
    current.Close();
    std::string oldBytes = currentBytes;
    oldBytes[4] = 24;
    {
        TestGame game({}, {}, {{"maps/hall.map", currentBytes, true}, {"maps/old.map", oldBytes, true}});
        MAP_BuildMapList();
    }
    ASSERT_EQ(MAP_GetNumMapListEntries(), 2u);
    const MapListEntry* hall = MAP_FindMapListEntry("HALL.MAP");
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->formatIsCurrent, 1);
    EXPECT_STREQ(hall->info.name, "Hall");
    EXPECT_STREQ(hall->info.skybox, "Dusk");
    EXPECT_STREQ(hall->info.nextMap, "next.map");
    const MapListEntry* old = MAP_FindMapListEntry("old.map");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->formatIsCurrent, 0);
    EXPECT_STREQ(old->info.name, "");
    EXPECT_EQ(MAP_FindMapListEntryOrLast(nullptr), MAP_GetMapListEntry(1));
    MAP_ClearMapList();
}

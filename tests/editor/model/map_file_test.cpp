// The map file's bytes against the format tables, and the reader's refusal
// of every kind of damaged, truncated or foreign file.
#include "editor/model/light_object.h"
#include "editor/model/map_object.h"
#include "mapfile/map_file.h"
#include "editor/model/map_io.h"
#include "editor/model/object.h"
#include "tests/editor/model/model_fixture.h"
#include "tests/support/test_support.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Little-endian bytes written field by field, as the format tables give them.
struct Bytes {
    std::string data;
    Bytes& u8(uint32_t v) { data.push_back(char(v)); return *this; }
    // Writes the low byte first, so u16(0x1234) appends 0x34 then 0x12. u8 keeps only the low
    // eight bits through the char conversion, and v >> 8 & 0xFF drops anything above sixteen bits.
    Bytes& u16(uint32_t v) { return u8(v & 0xFF).u8(v >> 8 & 0xFF); }
    // Splits into two 16-bit halves, low half first, so 0x11223344 is laid down as 44 33 22 11.
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // Copies the float's bit pattern with memcpy and writes it as a u32. Under IEEE 754, 1.0f
    // comes out as 00 00 80 3F.
    Bytes& f32(float v) { uint32_t bits; memcpy(&bits, &v, 4); return u32(bits); }
    Bytes& raw(const std::string& s) { data += s; return *this; }
    // A text is a 16-bit length followed by its bytes, with no terminator: "abc" becomes 03 00 61
    // 62 63. A size above 65535 would keep only its low sixteen bits in the prefix.
    Bytes& str(const std::string& s) { return u16(uint32_t(s.size())).raw(s); }
};

// The knobs of the hand-laid small map; the defaults give the map that
// SmallModel() saves.
struct SmallMap {
    uint32_t magic = 0x50414D4D;
    uint32_t version = 25;
    std::string name = "abc";
    uint32_t vertexCount = 3;
    uint32_t faceVertexCount = 3;
    uint32_t lastVertexIndex = 2;
    uint32_t zoneFace = 0;
    uint32_t groupFaces = 1;
    std::string thingType = "LightObject";
    // The light record's length equals the bytes written after it in SmallMapBytes. Those are 12
    // for the position, 12 for three u32, 2 + 1 + 2, 10 for five empty texts, 20 for five floats
    // and 4 for the last u32, which adds up to 63.
    uint32_t thingLength = 63;
    // Only this length is written, never any text bytes. A nonzero value therefore claims text
    // that the record does not hold.
    uint32_t actionLength = 0; // of the thing's action text
    uint32_t scriptLength = 2;
    uint8_t octreeChildren = 0;
    uint32_t octreeFace = 0;
    int32_t lightmapSize = 0;
};

// Lays the map down field by field in format-table order. Each SmallMap knob changes one stored
// value, and the counts also steer the loops, so a damaged variant differs from the good map only
// where one knob was turned.
std::string SmallMapBytes(const SmallMap& m = {})
{
    Bytes b;
    // The header: magic word, then version.
    b.u32(m.magic).u32(m.version);
    // Map information.
    b.str(m.name).str("").str("").str("").u16(90).u32(1000).u16(3);
    // These values mirror what SmallModel() puts into MapInfo: ambient volume 50, fog on, fog
    // colour, fog start 128 and end 1024, then the flags word. The two must stay in step for the
    // byte-for-byte test to hold.
    b.str("").str("").str("").str("").str("").f32(50.0f).u8(1).u32(0xFF102030).f32(128.0f).f32(1024.0f).u32(4);
    // vertexCount sets only the stored count. The loop below always writes three corners, so a
    // large count makes the file claim more vertices than it holds.
    b.u32(m.vertexCount).u32(1).u32(1).u32(1).u32(1);
    // Each corner is written as three u16 coordinates and four float values. A negative coordinate
    // would wrap through the uint16_t cast.
    const int corners[3][3] = {{0, 0, 0}, {0, 0, 64}, {64, 0, 0}};
    for (const auto& c : corners)
        b.u16(uint16_t(c[0])).u16(uint16_t(c[1])).u16(uint16_t(c[2])).f32(1.0f).f32(1.0f).f32(1.0f).f32(1.0f);
    // The face.
    b.u32(m.faceVertexCount);
    // For the default count of 3 this writes 0, 1 and then lastVertexIndex (2). With a count of
    // 129 it writes 0, 1, 2, 2, … and ends with lastVertexIndex, so every index stays in range and
    // only the count is wrong.
    for (uint32_t i = 0; i < m.faceVertexCount; ++i)
        b.u32(i + 1 == m.faceVertexCount ? m.lastVertexIndex : std::min(i, 2u));
    // The face's properties, with texture "t" as SmallModel sets it. The remaining values have to
    // equal what MAP_InitFace and MAP_UpdateFaceGeometry leave on that face, because the first
    // test compares the saved bytes whole.
    b.u32(0).str("t").f32(0.0f).f32(0.25f).f32(0.25f).f32(0.0f).f32(0.0f).u8(0).u8(0).u8(0).u8(255);
    b.u32(0xFFFFFFFF).f32(1.0f).f32(0.0f).str("").u32(0).u8(0).u16(0);
    for (int i = 0; i < 5; ++i)
        b.str("");
    b.u32(0).u32(0).f32(0.0f).f32(0.0f);
    // Zone: secret, tag 7. Groups.
    b.u32(1).u32(m.zoneFace).u16(1).u16(7);
    // groupFaces drives both the stored count and the number of zero indices written. A count of
    // 129 still gives a consistent file that breaks only the 128-face limit.
    b.u32(m.groupFaces);
    for (uint32_t i = 0; i < m.groupFaces; ++i)
        b.u32(0);
    // The light.
    b.str(m.thingType).u32(m.thingLength).f32(1.0f).f32(2.0f).f32(3.0f).u32(0).u32(0).u32(0);
    b.u16(m.actionLength).u8(0).u16(0);
    for (int i = 0; i < 5; ++i)
        b.str("");
    b.f32(1.0f).f32(1.0f).f32(1.0f).f32(0.0f).f32(0.0f).u32(0);
    // Script, octree, lightmap.
    b.u32(m.scriptLength).raw("ab");
    // The octree root: flag byte, then six u32 that form its box.
    // AnOctreeSplitBeyondWhatItsBoxAllowsIsRefused searches for exactly these bytes, so the two
    // places must change together.
    b.u8(1).u32(0).u32(0).u32(0).u32(64 << 16).u32(0).u32(64 << 16);
    // The node's face count, its one face index and its child flag.
    b.u32(1).u32(m.octreeFace).u8(m.octreeChildren);
    // A size of 0 stores no lightmap, and the read-back test expects that to leave the lightmap
    // marked out of date.
    b.u32(uint32_t(m.lightmapSize));
    return b.data;
}

class MapFile : public ModelTest {
protected:
    // The model that saves as SmallMapBytes(): a vertex slot left free in
    // the middle, so the face's indices are stored compacted.
    static void SmallModel()
    {
        MapInfo& info = *MAP_GetMapInfo();
        strcpy(info.name, "abc");
        info.parTime = 90;
        info.parScore = 1000;
        info.quickPlayOrder = 3;
        info.ambientVolume = 50.0f;
        info.fogEnabled = 1;
        info.fogColor = 0xFF102030;
        info.fogStart = 128.0f;
        info.fogEnd = 1024.0f;
        // These assignments are the model-side twins of the map-information bytes at the top of
        // SmallMapBytes.
        info.flags = MAPINFO_WORK_IN_PROGRESS;
        const uint32_t a = AddVertex(0, 0, 0);
        const uint32_t spare = AddVertex(9, 9, 9);
        const uint32_t b = AddVertex(0, 0, 64);
        const uint32_t c = AddVertex(64, 0, 0);
        // Deleting the spare frees slot 1 between a and b, which is the gap that saving has to
        // close up.
        MAP_DeleteVertex(spare, false);
        EditorFace* face = MAP_GetFace(MAP_CreateFace());
        MAP_InitFace(face);
        strcpy(face->props.texture, "t");
        face->vertices = {a, b, c};
        MAP_UpdateFaceGeometry(face);
        EditorZone* zone = MAP_GetZone(MAP_CreateZone());
        zone->faces = {0};
        zone->type = ZONE_SECRET;
        zone->tag = 7;
        MAP_GetGroup(MAP_CreateGroup())->faces = {0};
        auto* light = dynamic_cast<CLightObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("LightObject")));
        light->SetPosition(1.0f, 2.0f, 3.0f);
        MAP_GetScript() = {'a', 'b'};
        // With the lightmap marked out of date and MAP_SaveMap called with false, no lightmap is
        // written, so the lightmap size field saves as 0.
        WINMAIN_SetLightMapOutOfDate(true);
    }

    std::string Save()
    {
        const fs::path path = m_folder.Path() / "small.map";
        // The save's console output is captured and thrown away to keep the test log quiet.
        // CaptureStdout and GetCapturedStdout must come in pairs.
        testing::internal::CaptureStdout();
        const bool saved = MAP_SaveMap(path.c_str(), false);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(saved);
        // Returns whatever the save left on disk, even after EXPECT_TRUE has failed.
        return TEST_ReadFile(path);
    }

    // Loads bytes through the editor's reader; answers the error list.
    std::string Load(const std::string& bytes)
    {
        // The file is always named load.map, and the expected messages in the tests below are
        // built from that path.
        const fs::path path = m_folder.Write("load.map", bytes);
        // Clearing first means only this load's messages are returned.
        ERROR_ClearErrors();
        MAP_LoadMap(path.c_str());
        std::string errors;
        // Messages are joined with no separator, so an exact comparison against one message also
        // proves no second message was listed.
        for (size_t i = 0; i < ERROR_GetNumErrors(); ++i)
            errors += ERROR_GetError(i);
        return errors;
    }

    static bool ModelEmpty()
    {
        return MAP_GetNumVertices() == 0 && MAP_GetNumFaces() == 0 && MAP_GetNumZones() == 0 &&
               MAP_GetNumGroups() == 0 && OBJECT_GetNumObjects() == 0 && MAP_GetScript().empty() &&
               MAP_GetMapInfo()->name[0] == 0;
    }

    TempFolder m_folder;
};

TEST_F(MapFile, SmallMapMatchesTheFormatTablesByteForByte)
{
    SmallModel();
    // Compares the saved bytes with the hand-laid SmallMapBytes() defaults.
    EXPECT_EQ(Save(), SmallMapBytes());
}

TEST_F(MapFile, EmptyMapStillWritesEveryBlock)
{
    Bytes b;
    // With nothing in the model, every block is still written, with zero counts and empty texts.
    b.u32(0x50414D4D).u32(25);
    for (int i = 0; i < 4; ++i)
        b.str("");
    b.u16(0).u32(0).u16(0);
    for (int i = 0; i < 5; ++i)
        b.str("");
    b.f32(0.0f).u8(0).u32(0).f32(0.0f).f32(0.0f).u32(0);
    b.u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    // Even a map with no faces gets a root octree node, and these are the box values it is written
    // with.
    b.u8(1).u32(0x7FFFFFFF).u32(0x7FFFFFFF).u32(0x7FFFFFFF).u32(0x80000000).u32(0x80000000).u32(0x80000000);
    b.u32(0).u8(0).u32(0);
    EXPECT_EQ(Save(), b.data);
}

TEST_F(MapFile, SmallMapReadsBackIntoTheModel)
{
    // An empty string means the load listed no message at all.
    EXPECT_EQ(Load(SmallMapBytes()), "");
    ASSERT_EQ(MAP_GetNumVertices(), 3u);
    ASSERT_EQ(MAP_GetNumFaces(), 1u);
    // The stored indices 0, 1, 2 are read into a closed-up vertex array of three slots.
    EXPECT_EQ(MAP_GetFace(0)->vertices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_STREQ(MAP_GetFace(0)->props.texture, "t");
    EXPECT_EQ(MAP_GetZone(0)->type, ZONE_SECRET);
    EXPECT_EQ(MAP_GetZone(0)->tag, 7);
    EXPECT_EQ(MAP_GetGroup(0)->faces, (std::vector<uint32_t>{0}));
    ASSERT_EQ(OBJECT_GetNumObjects(), 1u);
    const auto* light = dynamic_cast<CLightObject*>(OBJECT_GetObject(0));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->position[2], 3.0f);
    EXPECT_EQ(std::string(MAP_GetScript().begin(), MAP_GetScript().end()), "ab");
    EXPECT_EQ(MAP_GetMapInfo()->fogColor, 0xFF102030u);
    // Stored without a lightmap: one is to be built.
    EXPECT_TRUE(WINMAIN_IsLightMapOutOfDate());
    EXPECT_TRUE(MAP_IsMapLoaded());
}

// A file that starts with "MMAP" is told older or newer by its version; one
// without it is of the older format only when it could be a map of version
// 0 (its first four bytes count vertices of 20 bytes that fit in the file).
TEST_F(MapFile, OtherVersionsAreRefusedWithTheirMessages)
{
    const std::string older = "MAP_LoadMap: Map %s is of an older format. Convert to new format before using.";
    const std::string newer = "MAP_LoadMap: Map %s is of a newer format. The editor must be updated to load this map.";
    const std::string notMap = "MAP_LoadMap: \"%s\" is not a map file and was not loaded!";
    struct Case {
        uint32_t magic, version;
        const std::string& message;
    } cases[] = {
        {0x50414D4D, 24, older},     {0x50414D4D, 0, older},   {3, 25, older},       {0, 3, older},
        {0x50414D4D, 26, newer},     {0x50414D4D, 0xFFFFFFFF, newer},
        {0x12345678, 25, notMap},    {0x12345678, 26, notMap}, {1000, 25, notMap},
    };
    // {3, 25}: three 20-byte vertices fit in the file, so it reads as the older format. {1000,
    // 25}: 1000 × 20 = 20000 bytes is more than this file holds, so it is not a map.
    for (const Case& c : cases) {
        SmallMap m;
        m.magic = c.magic;
        m.version = c.version;
        const std::string errors = Load(SmallMapBytes(m));
        char expected[512];
        // Fills the %s of the expected message with the path Load() wrote.
        snprintf(expected, sizeof(expected), c.message.c_str(), (m_folder.Path() / "load.map").c_str());
        EXPECT_EQ(errors, expected) << c.magic << " " << c.version;
        // Every refused version leaves the model empty.
        EXPECT_TRUE(ModelEmpty());
    }
}

// Files of other kinds, ours and other programs', renamed .map: no map file,
// never a map to convert or an editor to update.
TEST_F(MapFile, OtherKindsOfFileAreNoMapFiles)
{
    // The shared folder may be empty or lack some files. Those files are then simply left out, and
    // only the four built-in cases run.
    const fs::path testdata = TEST_SharedDataFolder();
    std::vector<std::pair<std::string, std::string>> files = {
        {"text", "Not a map, just some text.\n"},
        {"text with a short first line", "abc\nThe fourth byte is a line feed.\n"},
        {"tabbed text", "\t\t\t\tindented\n"},
        {"picture", TEST_ReadFile(TEST_SourceFolder() / "data/maptextures/textures/fog.png")},
    };
    // Other programs' files, where the shared test data lies beside the
    // checkout: a zip's "PK\3\4" would count 67 million vertices, which no
    // file of that size holds.
    for (const char* name : {"images/huffman-table-overrun.jpg", "x/test_cube_binary.x", "x/test.x",
                             "wav/list-odd-before-data.wav", "found/stated-size-4gib.qpk", "zip/broken.zip"})
        if (!testdata.empty() && fs::exists(testdata / name))
            files.emplace_back(name, TEST_ReadFile(testdata / name));
    for (const auto& [what, bytes] : files) {
        const std::string errors = Load(bytes);
        // Each of these files gets the not-a-map message, never the older-format or newer-format
        // one.
        EXPECT_EQ(errors, "MAP_LoadMap: \"" + (m_folder.Path() / "load.map").string() +
                              "\" is not a map file and was not loaded!")
            << what;
        EXPECT_TRUE(ModelEmpty()) << what;
    }
}

TEST_F(MapFile, EveryTruncationIsRefusedAsDamaged)
{
    const std::string whole = SmallMapBytes();
    // Tries every prefix from 0 bytes up to one byte short of the whole map.
    for (size_t size = 0; size < whole.size(); ++size) {
        MapFileData data;
        char message[MAPFILE_MESSAGE_SIZE];
        // Parses straight from memory, with no file or editor involved. "MAP_LoadMap" and
        // "cut.map" only shape the message.
        const MapFileResult result = MAPFILE_Parse(reinterpret_cast<const uint8_t*>(whole.data()), size, data,
                                                   "MAP_LoadMap", "cut.map", message);
        EXPECT_EQ(result, MapFileResult::Damaged) << size;
        EXPECT_NE(strstr(message, "MAP_LoadMap: Map cut.map is damaged ("), nullptr) << message;
        // A refused parse must hand back no partial vertices, faces or things.
        EXPECT_TRUE(data.vertices.empty() && data.faces.empty() && data.things.empty());
    }
    // Through the editor: the map stays empty and the message is listed.
    const std::string errors = Load(whole.substr(0, whole.size() - 10));
    EXPECT_NE(errors.find("is damaged (the file ends early, at byte "), std::string::npos) << errors;
    EXPECT_TRUE(ModelEmpty());
}

TEST_F(MapFile, DamagedFieldsAreRefusedWithWhatWasWrong)
{
    struct Case {
        const char* reason;
        SmallMap map;
    };
    std::vector<Case> cases;
    // Each case starts from the default map and turns exactly one knob, so the reason checked can
    // only come from that change.
    auto add = [&](const char* reason, auto change) {
        SmallMap m;
        change(m);
        cases.push_back({reason, m});
    };
    // The last index is lowered to 1 so that indices 0 and 1 stay in range and only the count of 2
    // is wrong.
    add("face 0 has 2 vertices, a face has 3 to 128", [](SmallMap& m) { m.faceVertexCount = 2; m.lastVertexIndex = 1; });
    add("face 0 has 129 vertices", [](SmallMap& m) { m.faceVertexCount = 129; });
    add("face 0 refers to vertex 3 of 3", [](SmallMap& m) { m.lastVertexIndex = 3; });
    add("zone 0 refers to 1 of 1", [](SmallMap& m) { m.zoneFace = 1; });
    // The 260-byte name fits the 16-bit text prefix and is refused only by the size of its field.
    add("a text of 260 bytes does not fit its field of 260", [](SmallMap& m) { m.name = std::string(260, 'n'); });
    add("a text of 32 bytes does not fit its field of 32", [](SmallMap& m) { m.thingType = std::string(32, 'T'); });
    // 0x40000 is 262144, which is the number the reason quotes.
    add("the map script claims 262144 bytes", [](SmallMap& m) { m.scriptLength = 0x40000; });
    // 0xFFFFFFFF vertices are checked against the bytes that remain, not allocated.
    add("a count of 4294967295 vertices is more than the rest of the file holds", [](SmallMap& m) { m.vertexCount = 0xFFFFFFFF; });
    add("group 0 holds 129 faces, a group holds at most 128", [](SmallMap& m) { m.groupFaces = 129; });
    add("an octree node's child flag is 2", [](SmallMap& m) { m.octreeChildren = 2; });
    add("octree face 0 refers to 5 of 1", [](SmallMap& m) { m.octreeFace = 5; });
    add("thing 0 (LightObject) claims 4000000 bytes", [](SmallMap& m) { m.thingLength = 4000000; });
    add("the lightmap claims 1000 bytes", [](SmallMap& m) { m.lightmapSize = 1000; });
    for (const Case& c : cases) {
        const std::string errors = Load(SmallMapBytes(c.map));
        // Each reason has to appear inside a "damaged" message, and the model must stay empty.
        EXPECT_NE(errors.find("is damaged ("), std::string::npos) << c.reason;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_TRUE(ModelEmpty()) << c.reason;
    }
}

TEST_F(MapFile, AnOctreeSplitBeyondWhatItsBoxAllowsIsRefused)
{
    // A root whose box is one point claims children: a reader that followed
    // it would recurse without end.
    std::string bytes = SmallMapBytes();
    // The root node exactly as SmallMapBytes writes it, used to locate its offset in the file.
    const std::string root = Bytes().u8(1).u32(0).u32(0).u32(0).u32(64 << 16).u32(0).u32(64 << 16).data;
    const size_t at = bytes.find(root);
    ASSERT_NE(at, std::string::npos);
    Bytes point;
    // A node with flag 1, a box of six zeros, a face count of 0 and a child flag of 1.
    point.u8(1).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u8(1);
    // Sixty-four zero bytes stand where child nodes would be read, followed by a lightmap size of
    // 0. The file does not simply run out, so the refusal has to come from the box check.
    bytes = bytes.substr(0, at) + point.data + std::string(64, '\0') + Bytes().u32(0).data;
    const std::string errors = Load(bytes);
    EXPECT_NE(errors.find("split although its box cannot be halved"), std::string::npos) << errors;
    EXPECT_TRUE(ModelEmpty());
}

TEST_F(MapFile, AThingRecordThatItsTypeCannotReadMakesTheMapDamaged)
{
    // The record's length covers the bytes, but the action text inside it
    // claims 40 bytes, more than its field holds.
    SmallMap m;
    // The record length still says 63, but the action text claims 40 bytes that the record does
    // not contain.
    m.actionLength = 40;
    const std::string errors = Load(SmallMapBytes(m));
    EXPECT_NE(errors.find("is damaged (thing 0: the record of a LightObject thing is damaged: a text of 40 bytes"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(ModelEmpty());
}

// The open command reads and checks a file before it lets the open map go:
// each thing record is read as the load would read it, and neither a damaged
// record nor a camera in the file touches the things of the map that is open
// (its camera, or a free slot between its things).
TEST_F(MapFile, ReadingAFileChecksItsThingsAndLeavesTheOpenMapAlone)
{
    SmallModel();
    // Slots end up as light 0, camera 1, freed corona 2 and corona 3, which the size and "free"
    // checks below confirm.
    MAP_CreateEditorCamera();
    CEditorCamera* camera = PLAYER_GetEditorCamera();
    ASSERT_NE(camera, nullptr);
    camera->SetPosition(5.0f, 6.0f, 7.0f);
    CObject* spare = OBJECT_CreateObject(OBJECTTYPE_FindType("CoronaObject"));
    OBJECT_CreateObject(OBJECTTYPE_FindType("CoronaObject"));
    OBJECT_Destroy(spare);
    // A slot that holds no CMapObject is recorded as "free". The others record their type,
    // position and action, so any change to the open map's things shows up.
    auto things = [] {
        std::vector<std::string> held;
        for (size_t slot = 0; slot < OBJECT_GetNumObjects(); ++slot) {
            const auto* thing = dynamic_cast<const CMapObject*>(OBJECT_GetObject(slot));
            held.push_back(!thing ? "free"
                                  : std::string(thing->typeName) + " " + std::to_string(thing->position[0]) + " " +
                                        std::to_string(thing->position[1]) + " " +
                                        std::to_string(thing->position[2]) + " " + thing->action);
        }
        return held;
    };
    const std::vector<std::string> before = things();
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(before[2], "free");

    const struct {
        const char* type;
        uint32_t actionLength;
        const char* damage; // null: the file reads
    } cases[] = {
        {"LightObject", 40, "(thing 0: the record of a LightObject thing is damaged: a text of 40 bytes"},
        {"EditorCamera", 40, "(thing 0: the record of a EditorCamera thing is damaged: a text of 40 bytes"},
        {"EditorCamera", 0, nullptr},
        {"LightObject", 0, nullptr},
        // Left out with its message by the load, not by the check.
        {"NoSuchType", 40, nullptr},
    };
    for (const auto& c : cases) {
        SmallMap m;
        m.thingType = c.type;
        m.actionLength = c.actionLength;
        const fs::path path = m_folder.Write("other.map", SmallMapBytes(m));
        ERROR_ClearErrors();
        MapFileData data;
        // MAP_ReadMapFile returns true exactly when the file reads without damage.
        EXPECT_EQ(MAP_ReadMapFile(path.c_str(), data), c.damage == nullptr) << c.type;
        if (c.damage) {
            // A damaged record lists one message and nothing more.
            ASSERT_EQ(ERROR_GetNumErrors(), 1u) << c.type;
            EXPECT_NE(std::string(ERROR_GetError(0)).find(c.damage), std::string::npos) << ERROR_GetError(0);
        } else {
            EXPECT_EQ(ERROR_GetNumErrors(), 0u) << c.type << ": " << ERROR_GetError(0);
        }
        // Whatever the file held, the open map keeps its things, its camera pointer and its single
        // face.
        EXPECT_EQ(things(), before) << c.type;
        EXPECT_EQ(PLAYER_GetEditorCamera(), camera) << c.type;
        EXPECT_EQ(MAP_GetNumFaces(), 1u) << c.type;
    }
    // Leaves the error list empty after the last case.
    ERROR_ClearErrors();
}

TEST_F(MapFile, UnknownThingTypesAreSkippedByTheirLength)
{
    // An unknown type between two known ones: both known things load.
    SmallModel();
    auto* corona = OBJECT_CreateObject(OBJECTTYPE_FindType("CoronaObject"));
    ASSERT_NE(corona, nullptr);
    MapFileData data;
    char message[MAPFILE_MESSAGE_SIZE];
    testing::internal::CaptureStdout();
    // Exports the model as MapFileData so a record can be spliced in before encoding.
    ASSERT_TRUE(MAP_ExportMapFile(data, false, message));
    testing::internal::GetCapturedStdout();
    MapFileThing unknown;
    strcpy(unknown.type, "NoSuchType");
    // A record whose first four bytes are a little-endian length of 3, followed by the three bytes
    // "xyz" it covers.
    unknown.record = {3, 0, 0, 0, 'x', 'y', 'z'};
    // Inserted at position 1, between the light and the corona.
    data.things.insert(data.things.begin() + 1, unknown);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(MAPFILE_Encode(data, bytes, "test", message));
    const std::string errors = Load(std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(errors, "MAP_LoadMap: Unknown object type, \"NoSuchType\"! Object will not be loaded.");
    // The unknown record is skipped by its length, so both neighbours load into slots 0 and 1.
    ASSERT_EQ(OBJECT_GetNumObjects(), 2u);
    EXPECT_NE(dynamic_cast<CLightObject*>(OBJECT_GetObject(0)), nullptr);
    EXPECT_NE(dynamic_cast<CCoronaObject*>(OBJECT_GetObject(1)), nullptr);
}

TEST_F(MapFile, EmptyZonesAndOutOfRangeGroupIndicesLeaveNothingBehind)
{
    MapFileData data;
    // Starts from cleared data holding three vertices and one triangle.
    MAPFILE_Clear(data);
    data.vertices.resize(3);
    MapFileFace face;
    face.vertices = {0, 1, 2};
    face.props = {};
    data.faces.push_back(face);
    // A zone with no faces.
    data.zones.push_back({{}, 0, 0});
    // Both of this group's indices, 5 and 0xFFFFFFFF, lie beyond the single face.
    data.groups.push_back({{5, 0xFFFFFFFF}});
    data.groups.push_back({{7, 0}});
    std::vector<uint8_t> bytes;
    char message[MAPFILE_MESSAGE_SIZE];
    ASSERT_TRUE(MAPFILE_Encode(data, bytes, "test", message)) << message;
    EXPECT_EQ(Load(std::string(bytes.begin(), bytes.end())), "");
    // The empty zone is dropped on load.
    EXPECT_EQ(MAP_GetNumZones(), 0u);
    // The first group had only indices beyond the faces and went again; the
    // second keeps its one index within them.
    ASSERT_EQ(MAP_GetNumGroups(), 1u);
    EXPECT_EQ(MAP_GetGroup(0)->faces, (std::vector<uint32_t>{0}));
}

TEST_F(MapFile, ATooLongScriptIsRefusedOnSaveAndTheOldFileKept)
{
    SmallModel();
    const std::string before = Save();
    // 0x40000 is 262144 bytes, one more than a map holds.
    MAP_GetScript().assign(0x40000, 'x');
    testing::internal::CaptureStdout();
    ERROR_ClearErrors();
    // Saves over the file written just before. The refusal has to leave those earlier bytes in
    // place.
    EXPECT_FALSE(MAP_SaveMap((m_folder.Path() / "small.map").c_str(), false));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(ERROR_GetNumErrors(), 1u);
    EXPECT_STREQ(ERROR_GetError(0), "MAP_SaveMap: The map was not saved: the map script is 262144 bytes long, "
                                            "a map holds at most 262143!");
    EXPECT_EQ(TEST_ReadFile(m_folder.Path() / "small.map"), before);

    // The longest script a map holds saves and reads back whole.
    MAP_GetScript().assign(0x3FFFF, 'y');
    EXPECT_EQ(Load(Save()), "");
    EXPECT_EQ(MAP_GetScript().size(), 0x3FFFFu);
}

TEST_F(MapFile, AFailedSaveIsReportedAndLeavesNoFileBehind)
{
    SmallModel();
    // The parent folder does not exist, so the save cannot create its file.
    const fs::path path = m_folder.Path() / "missing-folder" / "map.map";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(MAP_SaveMap(path.c_str(), false));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(ERROR_GetNumErrors(), 1u);
    EXPECT_NE(strstr(ERROR_GetError(0), "MAP_SaveMap: Couldn't save map "), nullptr);
    EXPECT_FALSE(fs::exists(path));
    // Neither the target nor a ".tmp" file beside it is left after the failure.
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
}

TEST_F(MapFile, TheEncoderRefusesWhatNoReaderCouldReadBack)
{
    struct Case {
        const char* reason;
        void (*change)(MapFileData&);
    } cases[] = {
        {"face 0 has 2 vertices", [](MapFileData& d) { d.faces[0].vertices = {0, 1}; }},
        {"face 0 refers to 9 of 3", [](MapFileData& d) { d.faces[0].vertices[1] = 9; }},
        {"zone 0 refers to 1 of 1", [](MapFileData& d) { d.zones.push_back({{1}, 0, 0}); }},
        {"group 0 holds 129 faces", [](MapFileData& d) { d.groups.push_back({std::vector<uint32_t>(129, 0)}); }},
        {"does not match its length", [](MapFileData& d) { d.things.push_back({"MapObject", {9, 0, 0, 0}}); }},
        {"the octree is malformed", [](MapFileData& d) { d.octree = {1, 0, 0}; }},
    };
    for (const Case& c : cases) {
        MapFileData data;
        // Each case starts from a valid triangle on three vertices, so only the change can make
        // the encoder refuse.
        MAPFILE_Clear(data);
        data.vertices.resize(3);
        data.faces.push_back({{0, 1, 2}, {}});
        c.change(data);
        std::vector<uint8_t> bytes;
        char message[MAPFILE_MESSAGE_SIZE];
        EXPECT_FALSE(MAPFILE_Encode(data, bytes, "MAP_SaveMap", message)) << c.reason;
        EXPECT_NE(strstr(message, c.reason), nullptr) << message;
    }
}

} // namespace

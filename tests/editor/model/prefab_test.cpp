// Prefab files: the selection saved around its box's centre with a copy of
// each face's vertices, loaded back selected around the origin, and files of
// other versions or with counts, numbers and texts that do not fit refused.
#include "core/byte_order.h"
#include "editor/model/prefab.h"
#include "tests/editor/model/fields/record_fields.h"
#include "tests/editor/model/model_fixture.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// Fixture giving each test its own temporary folder and a drained error list, plus a hand-built
// prefab to damage byte by byte.
class Prefab : public ModelTest {
protected:
    // Only joins the name onto the temporary folder; the file itself is made by the save or by
    // m_folder.Write.
    std::string Path(const char* name) const { return (m_folder.Path() / name).string(); }

    // Copies out every queued error and then clears the queue, so each check sees only the errors
    // raised since the previous call.
    static std::vector<std::string> Errors()
    {
        std::vector<std::string> errors;
        for (size_t i = 0; i < ERROR_GetNumErrors(); ++i)
            errors.push_back(ERROR_GetError(i));
        ERROR_ClearErrors();
        return errors;
    }

    // A valid prefab of one triangle, as bytes to damage.
    static std::string Triangle()
    {
        // Header: magic, then three words for version 2, three vertices and one face, 16 bytes in
        // all.
        std::string bytes = "PPFB";
        const auto word = [&bytes](uint32_t value) {
            uint8_t out[4];
            BYTEORDER_WriteU32(out, value);
            bytes.append(reinterpret_cast<const char*>(out), 4);
        };
        word(2);
        word(3);
        word(1);
        // Three 14-byte vertex records, each three int16 coordinates and eight zero bytes: corners
        // (0,0,0), (10,0,0) and (20,0,10).
        for (int i = 0; i < 3; ++i) {
            const int16_t xyz[3] = {int16_t(i * 10), 0, int16_t(i == 2 ? 10 : 0)};
            bytes.append(reinterpret_cast<const char*>(xyz), 6);
            bytes.append(8, '\0');
        }
        // The face record: its vertex count, then one word per vertex number (0, 1, 2).
        word(3);
        for (uint32_t n = 0; n < 3; ++n)
            word(n);
        // The face's 287-byte property block, all zero, so the texture and every other text are
        // empty.
        bytes.append(287, '\0');
        return bytes;
    }

    // Removed with its files when the test ends.
    TempFolder m_folder;
};

} // namespace

TEST_F(Prefab, SavesEachFacesVerticesAroundTheBoxCentreAndLoadsThemSelectedAroundTheOrigin)
{
    // Two quads sharing an edge, x from -10 to 11: the centre's x is 0.
    const uint32_t a = AddFace({{-10, 0, 0}, {-10, 0, 20}, {0, 0, 20}, {0, 0, 0}});
    // The second quad's x runs 0 to 11; with the first quad's -10, the box centre's x of 0 needs
    // (-10 + 11) / 2 to round toward zero.
    const uint32_t b = AddFace({{0, 0, 0}, {0, 0, 20}, {11, 0, 20}, {11, 0, 0}});
    AddFloor(500, 500); // not selected: not saved
    // Only these two faces are written; selection is what the save takes.
    MAP_GetFace(a)->selected = MAP_GetFace(b)->selected = 1;
    strcpy(MAP_GetFace(b)->props.texture, "wall.png");
    MAP_GetFace(b)->props.tag = 7;
    // Sets values[1] of the first face's first corner, so the check at byte 26 can find it.
    MAP_GetVertex(MAP_GetFace(a)->vertices[0])->values[1] = 0.25f;
    const std::string path = Path("two.pfb");
    ASSERT_TRUE(PREFAB_SavePrefab(path.c_str()));

    const std::string bytes = TEST_ReadFile(path);
    // 16 header bytes, eight 14-byte vertex records, and two faces of 4 + 4 * 4 + 287 bytes: 742
    // in all.
    ASSERT_EQ(bytes.size(), 16u + 8 * 14 + 2 * (4 + 4 * 4 + 287));
    const auto u32 = [&bytes](size_t at) { return BYTEORDER_ReadU32(reinterpret_cast<const uint8_t*>(&bytes[at])); };
    EXPECT_EQ(bytes.substr(0, 4), "PPFB");
    EXPECT_EQ(u32(4), 2u);
    EXPECT_EQ(u32(8), 8u); // a vertex record per face corner, shared or not
    EXPECT_EQ(u32(12), 2u);
    int16_t first[3];
    memcpy(first, &bytes[16], 6);
    EXPECT_EQ(first[0], -10);
    EXPECT_EQ(first[2], -10); // z from 0 to 20: centre 10
    float value;
    // values[1] sits at byte 10 of the vertex record: 6 bytes of coordinates, then values[0] at
    // byte 6.
    memcpy(&value, &bytes[16 + 10], 4);
    EXPECT_EQ(value, 0.25f);
    // The second face's numbers continue where the first's stopped.
    const size_t secondFace = 16 + 8 * 14 + 4 + 16 + 287;
    EXPECT_EQ(u32(secondFace), 4u);
    // The second face's first vertex number is 4, since the first face used 0 to 3.
    EXPECT_EQ(u32(secondFace + 4), 4u);
    // At +16 is the fourth of its vertex numbers 4 to 7, so it reads 7.
    EXPECT_EQ(u32(secondFace + 16), 7u);
    // The texture starts 4 bytes into the property block, 24 bytes into this face record, and is
    // stored with its terminator.
    EXPECT_EQ(bytes.substr(secondFace + 24, 9), std::string("wall.png\0", 9));

    MAP_ClearMap();
    ASSERT_TRUE(PREFAB_LoadPrefab(path.c_str()));
    EXPECT_TRUE(Errors().empty());
    ASSERT_EQ(MAP_CountFaces(), 2u);
    EXPECT_EQ(MAP_CountVertices(), 8u);
    // The release of the loading click is swallowed; one Undo takes both
    // faces away again.
    EXPECT_TRUE(MAP_TakeSuppressedClick());
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_CREATE_FACE));
    for (size_t slot = 0; slot < 2; ++slot)
        EXPECT_TRUE(MAP_GetFace(slot)->selected);
    const EditorFace* loaded = MAP_GetFace(1);
    EXPECT_STREQ(loaded->props.texture, "wall.png");
    EXPECT_EQ(loaded->props.tag, 7);
    // Face b's third corner (11, 0, 20) is saved less the centre (0, 0, 10) and loaded around the
    // origin, so z becomes 10.
    EXPECT_EQ(MAP_GetVertex(loaded->vertices[2])->x, 11);
    EXPECT_EQ(MAP_GetVertex(loaded->vertices[2])->z, 10);
    EXPECT_EQ(loaded->normal[1], MAP_GetFace(0)->normal[1]); // refreshed geometry
}

TEST_F(Prefab, NothingSelectedWritesNothing)
{
    AddFloor(0, 0);
    const std::string path = Path("none.pfb");
    // With no face selected, saving fails quietly: no file is made and no error is queued.
    EXPECT_FALSE(PREFAB_SavePrefab(path.c_str()));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Prefab, AFileThatCannotBeWrittenIsReported)
{
    MAP_GetFace(AddFloor(0, 0))->selected = 1;
    // The folder does not exist, so opening the file for writing fails.
    const std::string path = Path("missing/folder.pfb");
    EXPECT_FALSE(PREFAB_SavePrefab(path.c_str()));
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // Only the start of the message is fixed; rfind from 0 returning 0 checks that the message
    // begins with it.
    EXPECT_EQ(errors[0].rfind("PREFAB_SavePrefab: Couldn't write prefab " + path + ": ", 0), 0u) << errors[0];
}

TEST_F(Prefab, OtherVersionsAreRefusedWithTheirMessage)
{
    struct Case {
        const char* magic;
        uint32_t version;
        const char* message;
    };
    const char* older = "%s: Prefab %s is of an older format. Convert to new format before using.";
    const char* newer = "%s: Prefab %s is of a newer format. The editor must be updated to load this prefab.";
    // The newest version is 2 under "PPFB"; under "PFAB", versions 0 and 2 are called older and 3
    // newer.
    const Case cases[] = {{"PPFB", 1, older}, {"PPFB", 3, newer}, {"PFAB", 2, older}, {"PFAB", 0, older},
                          {"PFAB", 3, newer}};
    for (const Case& c : cases) {
        std::string bytes = Triangle();
        memcpy(&bytes[0], c.magic, 4);
        BYTEORDER_WriteU32(reinterpret_cast<uint8_t*>(&bytes[4]), c.version);
        // Each case overwrites the same file name in the temporary folder.
        const std::string path = m_folder.Write("version.pfb", bytes).string();
        EXPECT_FALSE(PREFAB_LoadPrefab(path.c_str()));
        char expected[512];
        snprintf(expected, sizeof(expected), c.message, "PREFAB_LoadPrefab", path.c_str());
        EXPECT_EQ(Errors(), std::vector<std::string>{expected}) << c.magic << " " << c.version;
        // A refused file adds neither faces nor vertices to the map.
        EXPECT_EQ(MAP_CountFaces() + MAP_CountVertices(), 0u);
    }
}

TEST_F(Prefab, DamagedFilesAddNothing)
{
    struct Case {
        const char* what;
        size_t at; // where a word is written, or the length to cut to
        uint32_t word;
        bool cut;
    };
    // 16 header bytes and three 14-byte vertices put the face record at byte 58.
    const size_t face = 16 + 3 * 14;
    const Case cases[] = {
        {"header cut short", 6, 0, true},
        {"more vertices than the file holds", 8, 1000000000, false},
        {"more faces than the file holds", 12, 0x7FFFFFFF, false},
        {"a face of two vertices", face, 2, false},
        {"a face of 129 vertices", face, 129, false},
        {"a vertex number past the vertices", face + 12, 3, false},
        {"the last face cut short", face + 100, 0, true},
    };
    for (const Case& c : cases) {
        std::string bytes = Triangle();
        if (c.cut)
            bytes.resize(c.at);
        else
            BYTEORDER_WriteU32(reinterpret_cast<uint8_t*>(&bytes[c.at]), c.word);
        const std::string path = m_folder.Write("damaged.pfb", bytes).string();
        EXPECT_FALSE(PREFAB_LoadPrefab(path.c_str())) << c.what;
        const std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0].rfind("PREFAB_LoadPrefab: Prefab " + path + " is damaged: ", 0), 0u) << errors[0];
        EXPECT_EQ(MAP_CountFaces() + MAP_CountVertices(), 0u) << c.what;
    }
    // A missing file reports that it could not be opened, not that it is damaged.
    EXPECT_FALSE(PREFAB_LoadPrefab(Path("absent.pfb").c_str()));
    EXPECT_EQ(Errors(), std::vector<std::string>{"PREFAB_LoadPrefab: Couldn't open prefab " + Path("absent.pfb") + "!"});
}

TEST_F(Prefab, TextsFillingTheirFieldsAreCutToFit)
{
    std::string bytes = Triangle();
    // Face record at 58, then 4 bytes of count and 12 of vertex numbers, then 4 bytes into the
    // property block.
    const size_t texture = 16 + 3 * 14 + 16 + 4;
    memset(&bytes[texture], 'a', 32);
    memset(&bytes[bytes.size() - 16 - 32], 'z', 32); // the last argument, before four words
    const std::string path = m_folder.Write("long.pfb", bytes).string();
    ASSERT_TRUE(PREFAB_LoadPrefab(path.c_str()));
    // All 32 bytes are 'a' with no terminator; the loaded text keeps 31 of them and ends there.
    EXPECT_EQ(strlen(MAP_GetFace(0)->props.texture), 31u);
    EXPECT_EQ(strlen(MAP_GetFace(0)->props.args[4]), 31u);
}

// Every field of the faces a prefab keeps comes back as the mapper made it:
// each face field, and the corners' places around the origin with their
// texture coordinates, compared whole.
TEST_F(Prefab, EveryFieldOfItsFacesComesBackWhole)
{
    SETTINGS_SetTextureLock(true); // the corners' texture coordinates as stored
    const uint32_t a = AddFace({{-64, 0, -32}, {-64, 0, 32}, {0, 0, 32}, {0, 0, -32}});
    const uint32_t b = AddFace({{0, 0, -32}, {0, 32, 32}, {64, 32, 32}, {64, 0, -32}});
    for (uint32_t face : {a, b}) {
        // Fills every field in the face table for this face, using the face's number as the second
        // argument.
        FIELDS_Fill(FIELDS_Places(MAP_GetFace(face)->props, FIELDS_Face()), int(face));
        MAP_GetFace(face)->selected = 1;
        // Each corner's two values count up by 0.25 from 0.125 plus the face number, so no two
        // corners match.
        float value = 0.125f + float(face);
        for (uint32_t vertex : MAP_GetFace(face)->vertices)
            for (int i = 0; i < 2; ++i)
                MAP_GetVertex(vertex)->values[i] = value += 0.25f;
    }
    // Sets offsetX of face a to 32 after the fill, replacing whatever the fill put there.
    MAP_GetFace(a)->props.offsetX = 32.0f;
    const std::string path = Path("every.pfb");
    ASSERT_TRUE(PREFAB_SavePrefab(path.c_str()));
    // Both originals stay in the map; the load adds the copies beside them.
    const std::vector<uint32_t> originals = {a, b};
    ASSERT_TRUE(PREFAB_LoadPrefab(path.c_str()));
    EXPECT_TRUE(Errors().empty());
    // The prefab's box, (-64, 0, -32) to (64, 32, 32), is centred on
    // (0, 16, 0): it comes back 16 lower.
    size_t loaded = 0;
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f) {
        const EditorFace* copy = MAP_GetFace(f);
        // Skips empty slots and the two originals; the copies met here are matched to a and b in
        // the order they were saved.
        if (!copy || std::find(originals.begin(), originals.end(), f) != originals.end())
            continue;
        ASSERT_LT(loaded, originals.size());
        EditorFace& original = *MAP_GetFace(originals[loaded++]);
        FaceProperties shown = copy->props;
        EXPECT_EQ(FIELDS_Differences(FIELDS_Places(original.props, FIELDS_Face()), FIELDS_Places(shown, FIELDS_Face())),
                  std::vector<std::string>{});
        ASSERT_EQ(copy->vertices.size(), original.vertices.size());
        for (size_t i = 0; i < copy->vertices.size(); ++i) {
            EditorVertex corner = *MAP_GetVertex(original.vertices[i]);
            // The box's y runs 0 to 32, centre 16; x and z are centred on 0, so only y shifts.
            corner.y = int16_t(corner.y - 16);
            // A prefab keeps no lightmap coordinates: a loaded corner starts
            // from the default.
            corner.values[2] = corner.values[3] = 1.0f;
            EditorVertex copied = *MAP_GetVertex(copy->vertices[i]);
            EXPECT_EQ(FIELDS_Differences(FIELDS_Places(corner, FIELDS_VertexData()),
                                         FIELDS_Places(copied, FIELDS_VertexData())),
                      std::vector<std::string>{})
                << "corner " << i;
        }
    }
    // Exactly one copy was found for each saved face.
    EXPECT_EQ(loaded, originals.size());
}

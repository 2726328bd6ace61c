// The texture catalogue over the file system's packages, and the editor
// camera flown by held keys and turned by the mouse.
#include "core/angle.h"
#include "core/args.h"
#include "core/file.h"
#include "core/input.h"
#include "editor/model/editor_camera.h"
#include "editor/model/map_object.h"
#include "tests/editor/model/model_fixture.h"
#include "tests/support/test_support.h"

#include <cstdlib>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// A black 8-bit RGB PNG of the given size.
std::string Png(uint32_t width, uint32_t height)
{
    // The PNG signature comes first; each chunk after it is a big-endian length word, the type and
    // data, then a CRC-32 of type and data.
    std::string bytes = "\x89PNG\r\n\x1a\n";
    const auto chunk = [&bytes](const char* type, const std::string& data) {
        // Writes the value most significant byte first, so a width of 100 adds the bytes 0, 0, 0,
        // 100.
        const auto word = [&bytes](uint32_t value) {
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes += char(value >> shift);
        };
        // The CRC covers the type and the data but not the length word, so the body is built once
        // and used for both.
        const std::string body = type + data;
        word(uint32_t(data.size()));
        bytes += body;
        word(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string header;
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += char(value >> shift);
    // IHDR data is the two size words from the loop above, then five fixed bytes; the explicit
    // length 5 keeps the embedded zero bytes.
    chunk("IHDR", header + std::string("\x08\x02\0\0\0", 5));
    // Each row is one filter byte plus three bytes per pixel, so 100 x 64 gives (100*3+1)*64 =
    // 19264 zero bytes.
    const std::string rows(size_t(width * 3 + 1) * height, '\0'); // filter 0, black
    // compressBound gives room for the worst case; packedSize is then cut to what compress
    // actually wrote.
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
             uLong(rows.size()));
    packed.resize(packedSize);
    chunk("IDAT", packed);
    chunk("IEND", "");
    return bytes;
}

class TextureCatalogue : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Clears any catalogue left from an earlier test, so counts start from an empty state.
        TEXTURE_FreeAll();
        // Points APPDATA into the temporary folder, so FILE_ConstructFolders builds its folders
        // there.
        setenv("APPDATA", (m_root.Path() / "appdata").c_str(), 1);
        const std::string program = (m_root.Path() / "QuarnEd").string();
        const char* argv[] = {program.c_str()};
        // Hides what argument and folder setup print; the captured text is thrown away.
        testing::internal::CaptureStdout();
        ARGS_Construct(1, argv);
        FILE_ConstructFolders("QuarnEd");
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        FILE_Destruct();
        ARGS_Destruct();
        ModelTest::TearDown();
    }
    std::string Add(const std::string& name, const std::vector<ZipMember>& members)
    {
        // Writes the zip into the temporary folder and registers it as a package; the returned
        // path is what TEXTURE_UnloadPackage is later given.
        const fs::path path = m_root.Write(name, TEST_MakeZip(members));
        EXPECT_TRUE(FILE_AddFile(path.c_str(), false));
        return path.string();
    }
    // Takes every reported error and clears the list, so each check sees only the messages since
    // the last call.
    static std::vector<std::string> Errors()
    {
        std::vector<std::string> errors;
        for (size_t i = 0; i < ERROR_GetNumErrors(); ++i)
            errors.push_back(ERROR_GetError(i));
        ERROR_ClearErrors();
        return errors;
    }
    TempFolder m_root;
};

} // namespace

TEST_F(TextureCatalogue, ThreeListsSortedWithDuplicatesAndOddSizesReported)
{
    const std::string one = Add("one.zip", {{"textures/b.png", Png(64, 64)},
                                            {"textures/a.png", Png(64, 64)},
                                            {"textures/odd.png", Png(100, 64)},
                                            {"meshtextures/odd.png", Png(100, 64)},
                                            {"graphics/editor/-notexture-.png", Png(64, 64)}});
    Add("two.zip", {{"textures/A.png", Png(32, 32)}, {"textures/sub/a.png", Png(16, 16)}});
    TEXTURE_LoadAll();
    // The odd size is reported once even though odd.png sits in both the faces and mesh folders,
    // and the duplicate warning follows it.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"WARNING! Texture \"odd.png\"'s dimensions are not a power of 2!",
                                                  "WARNING! Duplicate texture loaded: \"a.png\"!"}));
    // After unloading one.zip only 2 textures remain, and those can only come from two.zip.
    ASSERT_EQ(TEXTURE_GetNumTextures(), 5u);
    EXPECT_STREQ(TEXTURE_GetTexture(0)->name, "a.png");
    EXPECT_STREQ(TEXTURE_GetTexture(3)->name, "b.png");
    EXPECT_EQ(TEXTURE_GetTexture(0)->package, one);
    EXPECT_EQ(TEXTURE_GetTexture(4)->imageWidth, 100u);
    // A 100-wide image gets a 128-wide texture, the next power of two up.
    EXPECT_EQ(TEXTURE_GetTexture(4)->textureWidth, 128u);
    // No createTexture hook is set yet, so the file bytes stay stored for later.
    EXPECT_FALSE(TEXTURE_GetTexture(0)->fileData.empty()); // no renderer: the bytes wait
    EXPECT_EQ(TEXTURE_GetListSize(TEXTURE_LIST_MESHES), 1u);
    // The lookup ignores case and also searches the editor list.
    EXPECT_EQ(TEXTURE_FindTexture("-NOTEXTURE-.PNG"), TEXTURE_GetListEntry(TEXTURE_LIST_EDITOR, 0));
    // A name in the face list and the mesh list is found in the face list.
    EXPECT_EQ(TEXTURE_FindTexture("odd.png"), TEXTURE_GetTexture(4));

    TEXTURE_UnloadPackage(one.c_str());
    EXPECT_EQ(TEXTURE_GetNumTextures(), 2u);
    EXPECT_EQ(TEXTURE_FindTexture("b.png"), nullptr);
    EXPECT_EQ(TEXTURE_GetListSize(TEXTURE_LIST_MESHES), 0u);
}

TEST_F(TextureCatalogue, PendingTexturesAreMadeOnceARendererExists)
{
    Add("one.zip", {{"textures/a.png", Png(64, 32)}});
    const std::string extra = Add("extra.zip", {{"textures/c.png", Png(8, 8)}});
    TEXTURE_LoadAll();
    static int made, released;
    made = released = 0;
    EditorHooks hooks{};
    // Stores the entry itself as a non-null renderer handle and counts each creation.
    hooks.createTexture = [](TextureEntry* entry, const uint8_t*, size_t) {
        entry->rendererTexture = entry;
        ++made;
        return true;
    };
    hooks.releaseTexture = [](TextureEntry*) { ++released; };
    EDITOR_SetHooks(hooks);
    // Both pending textures from before are made now that a hook exists.
    TEXTURE_CreatePendingTextures();
    EXPECT_EQ(made, 2);
    // Once a texture is made, its stored bytes are dropped.
    EXPECT_TRUE(TEXTURE_GetTexture(0)->fileData.empty());
    TEXTURE_UnloadPackage(extra.c_str());
    // Unloading extra.zip releases only c.png's renderer texture.
    EXPECT_EQ(released, 1);
    // Found on demand in the file system, made at once now.
    m_root.Write("loose/x.png", Png(4, 4));
    EXPECT_EQ(TEXTURE_FindOrLoadTexture("missing.png", TEXTURE_LIST_FACES), nullptr);
    Add("three.zip", {{"other/x.png", Png(4, 4)}});
    // Finds x.png by name, ignoring case, outside the textures folder of a package added after
    // TEXTURE_LoadAll.
    const TextureEntry* loaded = TEXTURE_FindOrLoadTexture("X.png", TEXTURE_LIST_FACES);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->imageWidth, 4u);
    // With hooks set, a texture loaded on demand is made at once, so the count goes from 2 to 3.
    EXPECT_EQ(made, 3);
    EXPECT_EQ(TEXTURE_FindTexture("x.png"), loaded);
}

TEST(PictureSizes, HeadersOfEachFormat)
{
    uint32_t w, h;
    const std::string png = Png(100, 50);
    EXPECT_TRUE(TEXTURE_ReadPictureSize(reinterpret_cast<const uint8_t*>(png.data()), png.size(), w, h));
    // Packs width and height into one number for one comparison: 100 and 50 give 100050.
    EXPECT_EQ(w * 1000 + h, 100050u);
    const std::string jpeg = TEST_ReadFile(TEST_SourceFolder() / "fuzz/corpus/image/small.jpg");
    EXPECT_TRUE(TEXTURE_ReadPictureSize(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), w, h));
    EXPECT_EQ(w * 1000 + h, 4003u);
    // A minimal BMP header: little-endian fields at their offsets, the rest zero.
    uint8_t bmp[54] = {'B', 'M'};
    bmp[14] = 40;   // the header's size
    bmp[18] = 7;    // width
    bmp[22] = 3;    // height
    bmp[26] = 1;    // planes
    bmp[28] = 24;   // bits per pixel
    EXPECT_TRUE(TEXTURE_ReadPictureSize(bmp, sizeof(bmp), w, h));
    EXPECT_EQ(w * 1000 + h, 7003u);
    // A minimal TGA header whose third byte holds the image type; width, height and bits per pixel
    // follow at offsets 12, 14 and 16.
    uint8_t tga[18] = {0, 0, 2};
    tga[12] = 9;
    tga[14] = 5;
    tga[16] = 24;
    EXPECT_TRUE(TEXTURE_ReadPictureSize(tga, sizeof(tga), w, h));
    EXPECT_EQ(w * 1000 + h, 9005u);
    // Bytes that match no known header give false.
    EXPECT_FALSE(TEXTURE_ReadPictureSize(reinterpret_cast<const uint8_t*>("text file"), 9, w, h));
}

namespace {

// Keys held, by DirectInput code.
std::vector<uint16_t> g_held;

class HeldKeys : public CInput {
public:
    // Reads the same g_held list as the isKeyHeld hook, so both key paths see the same keys.
    bool IsKeyDown(uint16_t code) override { return std::find(g_held.begin(), g_held.end(), code) != g_held.end(); }
};

class Camera : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        testing::internal::CaptureStdout();
        ANGLE_Construct();
        testing::internal::GetCapturedStdout();
        INPUT_SetInput(new HeldKeys);
        EditorHooks hooks{};
        hooks.isKeyHeld = [](uint16_t code) { return std::find(g_held.begin(), g_held.end(), code) != g_held.end(); };
        EDITOR_SetHooks(hooks);
        // Emptied before the camera is made, so no key from an earlier test is held.
        g_held.clear();
        MAP_CreateEditorCamera();
        m_camera = PLAYER_GetEditorCamera();
    }
    void TearDown() override
    {
        INPUT_SetInput(nullptr);
        ModelTest::TearDown();
    }
    CEditorCamera* m_camera = nullptr;
};

} // namespace

TEST_F(Camera, LaterKeysWinAndShiftDoubles)
{
    struct Case {
        std::vector<uint16_t> keys;
        float x, y, z;
    };
    // W 17, S 31, A 30, D 32, G 34, B 48, left Shift 42, Space 57 (the
    // quick-move key).
    const Case cases[] = {
        {{17, 31}, 0, 0, -4},     {{30, 32}, 4, 0, 0}, {{34, 48}, 0, -4, 0},
        {{17, 42}, 0, 0, 8},      {{31, 57}, 0, 0, -8}, {{57}, 0, 0, 0}, {{}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        m_camera->SetPosition(0, 0, 0);
        g_held = c.keys;
        // The move reports true only when the position changed; Space held alone reports false and
        // moves nothing.
        EXPECT_EQ(PLAYER_MoveEditorCamera(), c.x != 0 || c.y != 0 || c.z != 0);
        EXPECT_NEAR(m_camera->position[0], c.x, 1e-4);
        EXPECT_NEAR(m_camera->position[1], c.y, 1e-4);
        EXPECT_NEAR(m_camera->position[2], c.z, 1e-4);
    }
    // Looking straight up, forward moves only along y.
    m_camera->SetPosition(0, 0, 0);
    // 0x40000000 is a quarter of the 2^32 angle range, straight up.
    m_camera->SetPitch(0x40000000);
    g_held = {17};
    PLAYER_MoveEditorCamera();
    EXPECT_NEAR(m_camera->position[1], 4.0f, 1e-4);
    EXPECT_NEAR(m_camera->position[2], 0.0f, 1e-4);
    // box[4] holds y in 16.16 fixed point: the 4 units moved plus the camera height, each times
    // 65536.
    EXPECT_EQ(m_camera->box[4], 4 * 65536 + int32_t(m_camera->height * 65536));
}

TEST_F(Camera, TurningWrapsTheYawAndHoldsThePitch)
{
    // With 1 as the first argument no turn happens and false is returned.
    EXPECT_FALSE(PLAYER_TurnEditorCamera(1, 0, 5, 5));
    ASSERT_TRUE(PLAYER_TurnEditorCamera(3, 0, 1, 0));
    // One count at sensitivity 2 turns by 2 * 2^22 = 2^23 angle units.
    EXPECT_EQ(m_camera->yaw, 2u << 22); // sensitivity 2
    ASSERT_TRUE(PLAYER_TurnEditorCamera(3, 0, -2, 0));
    // 2^23 minus 2 * 2^23 wraps below zero to 2^32 - 2^23.
    EXPECT_EQ(m_camera->yaw, uint32_t(-(2 << 22)));
    // Moving up past straight up stops there, even by more than 2^31 units.
    PLAYER_TurnEditorCamera(3, 0, 0, -1000);
    EXPECT_EQ(m_camera->pitch, 0x40000000u);
    PLAYER_TurnEditorCamera(3, 0, 0, 4000);
    // 0xC0000000 is the quarter turn straight down, the other limit.
    EXPECT_EQ(m_camera->pitch, 0xC0000000u);
    // A movement of many counts whose product overflows 32 bits still turns
    // by its true amount before the wrap.
    m_camera->SetYaw(0);
    // 1024 counts * 2^23 = 2^33, two whole turns, so the yaw ends at 0.
    PLAYER_TurnEditorCamera(3, 0, 1024, 0); // 2 turns at sensitivity 2
    EXPECT_EQ(m_camera->yaw, 0u);
    PLAYER_TurnEditorCamera(3, 0, 1088, 0); // 2 turns and 1/8
    // 1088 * 2^23 = 2^33 + 2^29, leaving 2^29 = 0x20000000.
    EXPECT_EQ(m_camera->yaw, 0x20000000u);
    MAP_ClearMap();
    // Once the map is cleared, turning reports false.
    EXPECT_FALSE(PLAYER_TurnEditorCamera(3, 0, 1, 0));
}

TEST_F(TextureCatalogue, UndoFindsAFacesTextureAgainAfterItsPackageWentAway)
{
    const std::string package = Add("one.zip", {{"textures/gone.png", Png(64, 64)}});
    TEXTURE_LoadAll();
    // Adds the editor's fallback texture, which the precache step below may need.
    TEXTURE_AddTexture("-notexture-.png", 64, 64, 64, 64, TEXTURE_LIST_EDITOR);
    const uint32_t face = AddFloor(0, 0);
    strcpy(MAP_GetFace(face)->props.texture, "gone.png");
    // The face points at the catalogue entry that the unload below frees.
    MAP_GetFace(face)->texture = TEXTURE_FindTexture("gone.png");
    UNDOREDO_PreEditFace(face);
    MAP_GetFace(face)->props.rotation = 90.0f;
    UNDOREDO_PostEditFace(face);
    TEXTURE_UnloadPackage(package.c_str());
    // Resolves each face's texture again after the unload, before the undo runs.
    MAP_PrecacheTextures();
    ASSERT_TRUE(UNDOREDO_Undo());
    EXPECT_EQ(MAP_GetFace(face)->props.rotation, 0.0f);
    // The undo restores the rotation but must not restore the pointer to the freed entry.
    EXPECT_EQ(MAP_GetFace(face)->texture, nullptr); // not the entry that was freed
}

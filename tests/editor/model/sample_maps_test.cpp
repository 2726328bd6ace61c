// The sample episode's maps: built from their sources, written, read back
// whole, and holding what the later map readers need to find in them.
#include "editor/model/light_object.h"
#include "editor/model/map_object.h"
#include "editor/model/map_io.h"
#include "editor/model/object.h"
#include "tests/editor/model/model_fixture.h"
#include "tests/support/test_support.h"
#include "tools/mapbuild/map_source.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class SampleMaps : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        EDITOR_ResetServices();
        TEXTURE_FreeAll();
        const fs::path data = TEST_SourceFolder() / "data";
        MapBuildOptions options;
        options.definitionFiles = TEST_SampleObjectDefinitions();
        options.textureFolders = {(data / "maptextures").string()};
        MAPBUILD_Construct(options);
        m_source = data / "maps-src" / (std::string(GetParam()) + ".txt");
    }
    void TearDown() override
    {
        MAP_ClearMap();
        OBJECTTYPE_FreeTypes();
        TEXTURE_FreeAll();
        EDITOR_ResetServices();
    }

    static std::vector<uint8_t> Encode()
    {
        MapFileData data;
        char message[MAPFILE_MESSAGE_SIZE];
        EXPECT_TRUE(MAP_ExportMapFile(data, false, message)) << message;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(MAPFILE_Encode(data, bytes, "test", message)) << message;
        return bytes;
    }

    fs::path m_source;
    TempFolder m_folder;
};

TEST_P(SampleMaps, BuildWriteAndReadBackTheSameMap)
{
    std::string error;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(MAPBUILD_BuildMap(m_source.c_str(), error)) << error;
    const size_t vertices = MAP_CountVertices(), faces = MAP_CountFaces(), things = OBJECT_GetNumObjects();
    const std::vector<uint8_t> built = Encode();
    const fs::path path = m_folder.Path() / "sample.map";
    ASSERT_TRUE(MAP_SaveMap(path.c_str(), false));
    ASSERT_TRUE(MAP_LoadMap(path.c_str()));
    const std::vector<uint8_t> loaded = Encode();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ERROR_GetNumErrors(), 0u);
    EXPECT_EQ(MAP_CountVertices(), vertices);
    EXPECT_EQ(MAP_CountFaces(), faces);
    EXPECT_EQ(OBJECT_GetNumObjects(), things);
    EXPECT_TRUE(loaded == built);

    // The map that the build put into the maps archive is this very map.
    // The sanitizer builds make no sample data, so there may be none to check.
    const fs::path archived = fs::path(QUARN_BUILD_DIR) / "generated/maps/maps" / (std::string(GetParam()) + ".map");
    if (fs::exists(archived)) {
        const std::string bytes = TEST_ReadFile(archived);
        EXPECT_TRUE(bytes == std::string(built.begin(), built.end())) << archived;
    }
}

// A mapper finds every kind of thing of our own the sample maps place in the
// thing sheet's type tree, which lists the types of each map object
// category: one without a category can be neither chosen nor previewed.
TEST_P(SampleMaps, EveryTypeOfOurOwnThatTheyPlaceIsOfferedInTheThingSheet)
{
    std::string error;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(MAPBUILD_BuildMap(m_source.c_str(), error)) << error;
    testing::internal::GetCapturedStdout();
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        const EditorObjectType* type = OBJECT_GetObject(i)->type;
        if (type->builtin)
            continue;
        bool offered = false;
        for (size_t c = 0; c < OBJECTTYPE_GetNumCategories(); ++c)
            offered = offered || (OBJECTTYPE_GetCategory(c)->kind == 1 &&
                                  std::string(OBJECTTYPE_GetCategory(c)->name) == type->category && type->category[0]);
        EXPECT_TRUE(offered) << type->name << " (category \"" << type->category << "\")";
    }
}

INSTANTIATE_TEST_SUITE_P(Episode, SampleMaps, testing::Values("E1L1", "E1L2"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(SampleMapRoom, HoldsWhatTheMapReadersNeed)
{
    EDITOR_ResetServices();
    TEXTURE_FreeAll();
    const fs::path data = TEST_SourceFolder() / "data";
    MapBuildOptions options;
    options.definitionFiles = TEST_SampleObjectDefinitions();
    MAPBUILD_Construct(options);
    std::string error;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(MAPBUILD_BuildMap((data / "maps-src/E1L1.txt").c_str(), error)) << error;
    testing::internal::GetCapturedStdout();

    // A player start and every kind of light, and a mesh thing.
    for (const char* type : {"PlayerStart", "LightObject", "SpotLight", "DynamicLight", "DynamicSpotLight",
                             "CoronaObject", "MeshMapObject", "EditorCamera"}) {
        CObjectIterator things(type);
        EXPECT_NE(things.Next(), nullptr) << type;
    }
    // A group of tagged faces (the door) and a secret zone.
    bool taggedGroup = false, secretZone = false;
    for (size_t g = 0; g < MAP_GetNumGroups(); ++g) {
        const EditorGroup* group = MAP_GetGroup(g);
        bool tagged = group && !group->faces.empty();
        for (size_t i = 0; tagged && i < group->faces.size(); ++i)
            tagged = MAP_GetFace(group->faces[i])->props.tag != 0;
        taggedGroup = taggedGroup || tagged;
    }
    for (size_t z = 0; z < MAP_GetNumZones(); ++z)
        secretZone = secretZone || (MAP_GetZone(z) && MAP_GetZone(z)->type == ZONE_SECRET);
    EXPECT_TRUE(taggedGroup);
    EXPECT_TRUE(secretZone);
    // A fog volume: tagged faces whose colour sees through, and additive
    // faces.
    size_t seeThroughTagged = 0, additive = 0;
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f) {
        const FaceProperties& props = MAP_GetFace(f)->props;
        seeThroughTagged += props.tag != 0 && (props.ambientColor >> 24) < 0xFF;
        additive += (props.flags & 0x4000) != 0;
    }
    EXPECT_EQ(seeThroughTagged, 6u);
    EXPECT_EQ(additive, 6u);
    // A sound object, a spawner with its spawn tag, a sentry with its path
    // and a camera texture.
    for (const char* type : {"SoundObject", "SpawnerObject", "SentryObject", "CameraTextureObject"}) {
        CObjectIterator things(type);
        EXPECT_NE(things.Next(), nullptr) << type;
    }
    CObjectIterator spawners("SpawnerObject");
    const CSpawnerObject* spawner = dynamic_cast<const CSpawnerObject*>(spawners.Next());
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->spawnTag, 21);
    CObjectIterator sentries("SentryObject");
    const CSentryObject* sentry = dynamic_cast<const CSentryObject*>(sentries.Next());
    ASSERT_NE(sentry, nullptr);
    EXPECT_EQ(sentry->amplitude[1], 16);
    EXPECT_EQ(sentry->frequency[1], 3.0f);
    EXPECT_EQ(sentry->cosine[2], 0);
    EXPECT_EQ(sentry->angleAdjustment, 0u);
    // A map script with an "open" function.
    const std::string script(MAP_GetScript().begin(), MAP_GetScript().end());
    EXPECT_NE(script.find("void open(void)"), std::string::npos);
    // Every face looks into the rooms or out of the boxes: no face is
    // degenerate.
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f) {
        const EditorFace* face = MAP_GetFace(f);
        const int64_t length = int64_t(face->fixedNormal[0]) * face->fixedNormal[0] +
                               int64_t(face->fixedNormal[1]) * face->fixedNormal[1] +
                               int64_t(face->fixedNormal[2]) * face->fixedNormal[2];
        EXPECT_NEAR(double(length), 65536.0 * 65536.0, 65536.0 * 4) << f;
    }
    MAP_ClearMap();
    OBJECTTYPE_FreeTypes();
    TEXTURE_FreeAll();
}

TEST(SampleMapSource, MistakesAreReportedWithFileAndLine)
{
    EDITOR_ResetServices();
    MAPBUILD_Construct(MapBuildOptions());
    TempFolder folder;
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"room a {\n min 0 0 0\n max 64 64 x\n}", ":3: \"x\" is not a whole number (a room corner)"},
        {"thing NoSuchType { }", ":1: \"NoSuchType\" is not a map object type"},
        {"box b { min 0 0 0 max 0 8 8 }", "a box's minimum must lie below its maximum on every axis"},
        {"zone z { type hidden }", "\"hidden\" is not a zone type"},
        {"room r { min 0 0 0 max 64 64 64 opening up 0 1 0 1 }", "\"up\" is not a wall"},
        {"wall w { }", ":1: unknown block \"wall\""},
        {"script \"missing.mapscript\"", "cannot be read"},
        {"thing SentryObject { facing 3 }", "a facing 3 is outside 0 to 2"},
        {"thing SentryObject { cosine 0 2 0 }", "a cosine flag 2 is outside 0 to 1"},
        {"thing MapObject { amplitude 1 2 3 }", "unknown key \"amplitude\" in thing"},
    };
    for (const Case& c : cases) {
        const fs::path path = folder.Write("bad.txt", c.source);
        std::string error;
        EXPECT_FALSE(MAPBUILD_BuildMap(path.c_str(), error)) << c.source;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(MAP_GetNumFaces(), 0u);
    }
    MAP_ClearMap();
    OBJECTTYPE_FreeTypes();
    TEXTURE_FreeAll();
    EDITOR_ResetServices();
}

} // namespace

// The editor's mesh list over the file system's sources: which files are
// meshes, the renderer's building and releasing through the hooks, an
// archive's own meshes added and removed; and the lightmap coordinates of
// face corners.
#include "core/args.h"
#include "core/file.h"
#include "editor/model/lightmap_coordinates.h"
#include "editor/model/mesh_list.h"
#include "tests/editor/model/model_fixture.h"
#include "tests/support/test_support.h"

#include <cmath>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

class MeshList : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        setenv("APPDATA", (m_root.Path() / "appdata").c_str(), 1);
        const std::string program = (m_root.Path() / "QuarnEd").string();
        const char* argv[] = {program.c_str()};
        testing::internal::CaptureStdout();
        ARGS_Construct(1, argv);
        FILE_ConstructFolders("QuarnEd");
        testing::internal::GetCapturedStdout();
        built = released = 0;
    }
    void TearDown() override
    {
        MESH_FreeAllMeshes();
        FILE_Destruct();
        ARGS_Destruct();
        ModelTest::TearDown();
    }
    std::string Add(const std::string& name, const std::vector<ZipMember>& members)
    {
        const fs::path path = m_root.Write(name, TEST_MakeZip(members));
        EXPECT_TRUE(FILE_AddFile(path.c_str(), false));
        return path.string();
    }
    // A renderer that builds every mesh it is offered.
    static void InstallRenderer()
    {
        EditorHooks hooks{};
        hooks.loadMesh = [](EditorMesh* mesh, const uint8_t* bytes, size_t size) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), "xof mesh");
            mesh->rendererMesh = reinterpret_cast<GfxMesh*>(mesh);
            ++built;
            return true;
        };
        hooks.releaseMesh = [](EditorMesh* mesh) {
            mesh->rendererMesh = nullptr;
            ++released;
        };
        EDITOR_SetHooks(hooks);
    }
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < MESH_GetNumMeshes(); ++i)
            names.emplace_back(MESH_GetMesh(i)->name);
        return names;
    }

    TempFolder m_root;
    static inline int built, released;
};

} // namespace

TEST_F(MeshList, MeshesAreTheDotXFilesOfTheMeshesFolder)
{
    const std::string one = Add("one.zip", {{"meshes/crate.X", "xof mesh"},
                                            {"meshes/notes.txt", "text"},
                                            {"meshes/noextension", "xof mesh"},
                                            {"meshes/sub/barrel.x", "xof mesh"},
                                            {"other/rock.x", "xof mesh"}});
    MESH_Construct();
    // Archives list their members in lower case.
    EXPECT_EQ(Names(), (std::vector<std::string>{"barrel.x", "crate.x"}));
    EditorMesh* crate = MESH_FindMesh("CRATE.x");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->source, one);
    EXPECT_EQ(crate->rendererMesh, nullptr); // no renderer yet: the bytes wait
    EXPECT_EQ(crate->fileData.size(), 8u);
    EXPECT_EQ(MESH_FindMesh("rock.x"), nullptr);
    EXPECT_EQ(MESH_FindMesh(nullptr), nullptr);
}

TEST_F(MeshList, TheRendererBuildsEachMeshAndBuildsItAgainWhenRestarted)
{
    Add("one.zip", {{"meshes/a.x", "xof mesh"}, {"meshes/b.x", "xof mesh"}});
    MESH_Construct();
    InstallRenderer();
    MESH_CreateRendererMeshes();
    EXPECT_EQ(built, 2);
    MESH_CreateRendererMeshes(); // built ones stay
    EXPECT_EQ(built, 2);
    MESH_ReleaseRendererMeshes();
    EXPECT_EQ(released, 2);
    EXPECT_EQ(MESH_FindMesh("a.x")->rendererMesh, nullptr);
    MESH_CreateRendererMeshes();
    EXPECT_EQ(built, 4);
    // With a renderer running, an archive's meshes are built as they load.
    const std::string extra = Add("extra.zip", {{"meshes/c.x", "xof mesh"}});
    MESH_LoadArchive(extra.c_str());
    EXPECT_EQ(built, 5);
}

TEST_F(MeshList, AnArchiveAddsAndRemovesOnlyItsOwnMeshes)
{
    const std::string one = Add("one.zip", {{"meshes/a.x", "xof mesh"}});
    MESH_Construct();
    InstallRenderer();
    MESH_CreateRendererMeshes();
    const std::string two = Add("two.zip", {{"meshes/b.x", "xof mesh"}, {"meshes/A.x", "xof mesh"}});
    MESH_LoadArchive(two.c_str());
    // The first archive's meshes are not loaded a second time.
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.x", "a.x", "b.x"}));
    EXPECT_EQ(MESH_FindMesh("a.x")->source, one); // the first of a name
    MESH_UnloadMesh(two.c_str());
    EXPECT_EQ(Names(), std::vector<std::string>{"a.x"});
    EXPECT_EQ(released, 2);
    MESH_UnloadMesh("nothing.zip");
    EXPECT_EQ(Names(), std::vector<std::string>{"a.x"});
}

TEST(LightmapCoordinates, CornersSpanTheRectangleLessATexelAlongTheFacesAxes)
{
    // A face's box from (-64, -32, 0) to (64, 96, 256); its rectangle left
    // 10, top 20, right 42, bottom 52 in a 128 x 64 image.
    const int16_t box[6] = {-64, -32, 0, 64, 96, 256};
    const int32_t rect[4] = {10, 20, 42, 52};
    const float left = 11.0f / 128, right = 41.0f / 128;
    const float top = (64.0f - 20 + 1) / 64, bottom = (64.0f - 52 - 1) / 64;
    struct Case {
        const char* what;
        float normal[3];
        int16_t low[3], high[3]; // the corners that map to (left, top) and (right, bottom)
    };
    const Case cases[] = {
        {"a floor maps x to u and z to v", {0.0f, 1.0f, 0.0f}, {-64, 0, 256}, {64, 0, 0}},
        {"a ceiling likewise", {0.0f, -1.0f, 0.0f}, {-64, 5, 256}, {64, 5, 0}},
        {"a wall facing z maps x to u and y to v", {0.0f, 0.0f, -1.0f}, {-64, 96, 3}, {64, -32, 3}},
        {"a wall facing x maps z to u and y to v", {1.0f, 0.0f, 0.0f}, {0, 96, 0}, {0, -32, 256}},
        {"a slope ties to y", {0.70710677f, 0.70710677f, 0.0f}, {-64, 0, 256}, {64, 0, 0}},
        {"a slope ties z before x", {0.70710677f, 0.0f, 0.70710677f}, {-64, 96, 0}, {64, -32, 0}},
    };
    for (const Case& c : cases) {
        float u = 0, v = 0;
        ASSERT_TRUE(LIGHTMAP_PointCoordinates(c.normal, box, rect, 128, 64, c.low, u, v)) << c.what;
        EXPECT_FLOAT_EQ(u, left) << c.what;
        EXPECT_FLOAT_EQ(v, top) << c.what;
        ASSERT_TRUE(LIGHTMAP_PointCoordinates(c.normal, box, rect, 128, 64, c.high, u, v)) << c.what;
        EXPECT_FLOAT_EQ(u, right) << c.what;
        EXPECT_FLOAT_EQ(v, bottom) << c.what;
    }
    // No extent along an axis: not finite along it.
    const int16_t flat[6] = {-64, 0, 0, 64, 0, 256};
    const float wall[3] = {0.0f, 0.0f, 1.0f};
    const int16_t point[3] = {0, 0, 0};
    float u = 0, v = 0;
    ASSERT_TRUE(LIGHTMAP_PointCoordinates(wall, flat, rect, 128, 64, point, u, v));
    EXPECT_TRUE(std::isfinite(u));
    EXPECT_FALSE(std::isfinite(v));
    // A normal that is not a number fits no axis: nothing is written.
    const float broken[3] = {NAN, NAN, NAN};
    u = v = 5.0f;
    EXPECT_FALSE(LIGHTMAP_PointCoordinates(broken, box, rect, 128, 64, point, u, v));
    EXPECT_EQ(u, 5.0f);
    EXPECT_EQ(v, 5.0f);
}

TEST_F(MeshList, AFacesVerticesGetTheirLightmapCoordinates)
{
    const uint32_t slot = AddFloor(0, 0);
    EditorFace* face = MAP_GetFace(slot);
    const int32_t rect[4] = {0, 0, 8, 8};
    memcpy(face->lightmapRect, rect, sizeof(rect));
    LIGHTMAP_SetFaceCoordinates(*face, 16, 16);
    const EditorVertex* corner = MAP_GetVertex(face->vertices[0]); // (0, 0, 0): s 0, t 1
    EXPECT_FLOAT_EQ(corner->values[2], 1.0f / 16);
    EXPECT_FLOAT_EQ(corner->values[3], 7.0f / 16);
    EXPECT_FLOAT_EQ(corner->values[0], 1.0f); // the texture coordinates stay
}

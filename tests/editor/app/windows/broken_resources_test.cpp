// Resources that are missing or broken never end the editor: a mesh thing
// naming a mesh that is not installed, a user archive with a broken picture
// and a broken mesh, and that archive removed while a thing uses its mesh.
// Each is an entry of the error list naming the file; faces show the
// no-texture texture, things the cube, and the map can still be saved.
#include "core/file.h"
#include "core/text.h"
#include "editor/app/app_main.h"
#include "editor/model/map_io.h"
#include "editor/model/map_object.h"
#include "editor/model/mesh_list.h"
#include "editor/model/object.h"
#include "editor/model/object_type.h"
#include "tests/editor/app/windows/renderer_support.h"
#include "tests/support/test_support.h"

#include <filesystem>
#include <string>

namespace {

class EditorBrokenResources : public RendererTest {
protected:
    static CMeshMapObject* Crate(const char* mesh, float x)
    {
        auto* thing = dynamic_cast<CMeshMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("SampleCrate")));
        EXPECT_NE(thing, nullptr);
        TEXT_Copy(thing->mesh, mesh);
        thing->SetPosition(x, -40, 200);
        return thing;
    }
    // Whether some entry of the error list holds the text.
    static bool Reported(const char* text)
    {
        for (size_t i = 0; i < ERROR_GetNumErrors(); ++i)
            if (strstr(ERROR_GetError(i), text))
                return true;
        return false;
    }
    static std::string AddedArchive()
    {
        for (int i = 0; i < FILE_GetNumSources(); ++i)
            if (!FILE_IsMainSource(i))
                return FILE_GetSourceName(i);
        return "";
    }
};

} // namespace

TEST_F(EditorBrokenResources, AreErrorsNamingTheFileAndTheMapStaysOpenAndSaves)
{
    EditorSession& session = EditorSession::Get();
    CMemoryFile crate = FILE_GetFileData("crate.x", "meshes");
    ASSERT_GT(crate.GetSize(), 0);
    const std::string crateBytes(reinterpret_cast<const char*>(crate.GetData()), size_t(crate.GetSize()));
    crate.Close();
    const std::filesystem::path archive = session.Folder() / "user_resources.zip";
    session.Temp().Write("user_resources.zip",
                         TEST_MakeZip({{"textures/broken.png", std::string("\x89PNG\r\n\x1a\nnot a picture", 21)},
                                       {"meshes/broken.x", "xof 0303txt 0032\nnot a mesh {"},
                                       {"meshes/usercrate.x", crateBytes}}));
    ASSERT_TRUE(FILE_AddFile(archive.c_str(), false));
    const std::string source = AddedArchive();
    ASSERT_FALSE(source.empty());
    EDITOR_LoadArchiveResources(source.c_str());
    EXPECT_TRUE(Reported("broken.png"));
    EXPECT_TRUE(Reported("broken.x"));
    ASSERT_NE(MESH_FindMesh("usercrate.x"), nullptr);
    ASSERT_NE(MESH_FindMesh("broken.x"), nullptr);
    EXPECT_EQ(MESH_FindMesh("broken.x")->rendererMesh, nullptr);

    // The face of the broken picture looks as one without a texture.
    const uint32_t wall = Wall(0, 0, 60, 300, "broken.png");
    Refresh();
    Draw();
    const Rgb broken = AtPoint(0, 0, 300);
    MAP_GetFace(wall)->texture = nullptr;
    Draw();
    EXPECT_TRUE(RENDERTEST_Near(broken, AtPoint(0, 0, 300), 0));

    // Mesh things: one of the added archive's mesh, one of a mesh that is
    // not installed, one of the broken mesh.
    CMeshMapObject* user = Crate("usercrate.x", -40);
    CMeshMapObject* absent = Crate("notinstalled.x", 0);
    CMeshMapObject* unreadable = Crate("broken.x", 40);
    ERROR_ClearErrors();
    MAP_PrecacheMeshes();
    EXPECT_EQ(ERROR_GetNumErrors(), 1u);
    EXPECT_TRUE(Reported("\"notinstalled.x\""));
    EXPECT_EQ(user->meshRecord, MESH_FindMesh("usercrate.x"));
    EXPECT_EQ(absent->meshRecord, nullptr);
    Refresh();
    Draw();

    // The archive goes while its mesh is in use: the thing turns into the
    // cube, the face keeps its texture's name.
    ERROR_ClearErrors();
    FILE_RemoveSources(false, true);
    EDITOR_UnloadArchiveResources(source.c_str());
    MAP_PrecacheTextures();
    MAP_PrecacheMeshes();
    EXPECT_TRUE(Reported("\"usercrate.x\""));
    EXPECT_TRUE(Reported("\"broken.x\""));
    EXPECT_EQ(user->meshRecord, nullptr);
    EXPECT_EQ(unreadable->meshRecord, nullptr);
    EXPECT_STREQ(MAP_GetFace(wall)->props.texture, "broken.png");
    Refresh();
    Draw();
    EXPECT_TRUE(RENDERTEST_Near(broken, AtPoint(0, 0, 300), 0));
    EXPECT_STREQ(user->mesh, "usercrate.x");

    const std::filesystem::path saved = session.Folder() / "broken_resources.map";
    EXPECT_TRUE(MAP_SaveMap(saved.c_str(), false));
    EXPECT_GT(std::filesystem::file_size(saved), 0u);
}

// The editor's renderer in the running editor: E1L1 drawn lit, with its
// picture written for a person to look at.
#include "core/file.h"
#include "editor/app/main_window.h"
#include "editor/app/renderer/d3d_renderer.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/mesh_list.h"
#include "tests/editor/app/editor_session.h"

#include <QImage>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

fs::path SampleMap(const char* name)
{
    char found[260];
    const std::string path = std::string(QUARN_BUILD_DIR) + "/generated/maps/maps/" + name;
    return FILE_FindPathNoCase(path.c_str(), found) ? fs::path(found) : fs::path();
}

QImage Picture(int kind)
{
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    editor::CD3DRenderer* renderer = editor::RENDERER_GetD3D();
    if (!renderer || !renderer->ReadPicture(kind, pixels, width, height))
        return QImage();
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    for (uint32_t y = 0; y < height; ++y)
        memcpy(image.scanLine(int(y)), &pixels[size_t(y) * width], width * 4);
    return image;
}

} // namespace

TEST(EditorRendererScene, E1L1DrawsLitWithItsPicture)
{
    const fs::path sample = SampleMap("E1L1.map");
    if (sample.empty())
        GTEST_SKIP() << "the sample map E1L1.map is not in this build";
    EditorSession& session = EditorSession::Get();
    CMainWindow* main = session.Main();
    main->resize(1280, 800);
    main->show();
    const fs::path map = session.Folder() / "E1L1.map";
    fs::copy_file(sample, map, fs::copy_options::overwrite_existing);
    WINMAIN_OpenMap(map.c_str());
    ASSERT_TRUE(editor::RENDERER_Exists());
    SETTINGS_SetEnableLighting(true);
    fprintf(stderr, "cube %p mesh %p things %zu\n", (void*)MESH_FindMesh("cube.x"), MESH_FindMesh("cube.x") ? (void*)MESH_FindMesh("cube.x")->rendererMesh : nullptr, editor::RENDERER_GetD3D()->GetThingList().size());
    editor::RENDERER_RenderScene();
    const QImage picture = Picture(0);
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QString(QUARN_BUILD_DIR) + "/tests/quarned-E1L1-3d.png"));
    SETTINGS_SetEnableLighting(false);
    editor::RENDERER_RenderScene();
    EXPECT_TRUE(Picture(0).save(QString(QUARN_BUILD_DIR) + "/tests/quarned-E1L1-3d-flat.png"));
}

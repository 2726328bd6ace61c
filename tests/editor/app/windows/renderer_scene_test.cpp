// The sample map E1L1 in the editor's 3D view: a face picked under its
// pixel, and the picture lit with a selected face, written for a person to
// look at (build/tests/quarned-E1L1-3d.png).
#include "core/file.h"
#include "editor/app/main_window.h"
#include "editor/app/renderer/d3d_renderer.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/mesh_list.h"
#include "tests/editor/app/windows/renderer_support.h"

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

class EditorRendererSample : public RendererTest {
protected:
    QImage Image() const
    {
        QImage image(int(m_width), int(m_height), QImage::Format_RGB32);
        for (uint32_t y = 0; y < m_height; ++y)
            memcpy(image.scanLine(int(y)), &m_pixels[size_t(y) * m_width], m_width * 4);
        return image;
    }
};

} // namespace

TEST_F(EditorRendererSample, E1L1PicksTheFaceUnderAPixelAndDrawsLit)
{
    const fs::path sample = SampleMap("E1L1.map");
    if (sample.empty())
        GTEST_SKIP() << "the sample map E1L1.map is not in this build";
    EditorSession& session = EditorSession::Get();
    session.Main()->resize(1280, 860);
    const fs::path map = session.Folder() / "E1L1.map";
    fs::copy_file(sample, map, fs::copy_options::overwrite_existing);
    WINMAIN_OpenMap(map.c_str());
    ASSERT_TRUE(editor::RENDERER_Exists());
    m_renderer = editor::RENDERER_GetD3D();
    session.Main()->SetSplit(962, 560);
    ASSERT_NE(MESH_FindMesh("cube.x"), nullptr);
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    Draw();

    // The hall's floor ahead of the camera and right of it, in front of the
    // energy field so that nothing stands between it and the eye.
    const QPoint pixel = Project(100, 0, -80);
    const int32_t picked = editor::RENDERER_PickFace(pixel.x(), pixel.y());
    ASSERT_GE(picked, 0);
    const EditorFace* floor = MAP_GetFace(size_t(picked));
    EXPECT_GT(floor->normal[1], 0.99f);
    const int32_t point[3] = {100 * 65536, 0, -80 * 65536};
    EXPECT_TRUE(MAP_PointInFace(point, floor));

    // Lit, with a face of the east wall selected: red under its texture.
    const QPoint onWall = Project(255, 120, 100);
    const int32_t wall = editor::RENDERER_PickFace(onWall.x(), onWall.y());
    ASSERT_GE(wall, 0);
    EXPECT_LT(MAP_GetFace(size_t(wall))->normal[0], -0.99f);
    MAP_GetFace(size_t(wall))->selected = 1;
    SETTINGS_SetEnableLighting(true);
    Draw();
    const Rgb selected = At(onWall.x(), onWall.y());
    EXPECT_GT(selected.r, 2 * selected.g);
    EXPECT_TRUE(Image().save(QString(QUARN_BUILD_DIR) + "/tests/quarned-E1L1-3d.png"));
    MAP_GetFace(size_t(wall))->selected = 0;
}

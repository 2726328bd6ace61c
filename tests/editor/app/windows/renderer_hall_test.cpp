// The sample map E1L2 (a hall of pillars under five shadowed lights) in the
// editor's 3D view, 1280 x 720 at the map's own camera, flat and lit, each
// once plain and once with a face selected and another highlighted: the four
// pictures are written for a person to look at and to compare from build to
// build (build/tests/quarned-E1L2-3d-*.png).
#include "core/file.h"
#include "editor/app/main_window.h"
#include "editor/renderer/d3d_renderer.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "tests/editor/app/windows/renderer_support.h"
#include "tests/support/test_support.h"

#include <QImage>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class EditorRendererHall : public RendererTest {
protected:
    // Opens the build's E1L2 with a 3D view of 1280 x 720.
    void OpenE1L2()
    {
        char found[260];
        const std::string path = std::string(QUARN_BUILD_DIR) + "/generated/maps/maps/E1L2.map";
        if (!FILE_FindPathNoCase(path.c_str(), found))
            TEST_SKIP_WITHOUT("the sample map E1L2.map the build makes");
        EditorSession& session = EditorSession::Get();
        CMainWindow* main = session.Main();
        main->resize(1500, 960);
        const fs::path map = session.Folder() / "E1L2.map";
        fs::copy_file(found, map, fs::copy_options::overwrite_existing);
        WINMAIN_OpenMap(map.c_str());
        ASSERT_TRUE(editor::RENDERER_Exists());
        m_renderer = editor::RENDERER_GetD3D();
        main->SetSplit(1282, 722 + main->View(PANE_3D)->y());
        WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    }

    // Draws the view and writes its picture as quarned-E1L2-3d-<name>.png.
    QImage DrawAndSave(const char* name)
    {
        Draw();
        QImage image(int(m_width), int(m_height), QImage::Format_RGB32);
        for (uint32_t y = 0; y < m_height; ++y)
            memcpy(image.scanLine(int(y)), &m_pixels[size_t(y) * m_width], m_width * 4);
        EXPECT_TRUE(image.save(QString(QUARN_BUILD_DIR) + "/tests/quarned-E1L2-3d-" + name + ".png"));
        return image;
    }
};

} // namespace

TEST_F(EditorRendererHall, E1L2DrawsFlatAndLitWithAndWithoutASelection)
{
    OpenE1L2();
    if (IsSkipped() || HasFatalFailure())
        return;
    const QImage flat = DrawAndSave("flat");
    EXPECT_EQ(m_width, 1280u);
    EXPECT_EQ(m_height, 720u);
    SETTINGS_SetEnableLighting(true);
    const QImage lit = DrawAndSave("lit");
    EXPECT_NE(flat, lit);

    // A face under the middle of the view selected, one left of it
    // highlighted.
    const int32_t selected = editor::RENDERER_PickFace(640, 400);
    const int32_t highlighted = editor::RENDERER_PickFace(400, 300);
    ASSERT_GE(selected, 0);
    ASSERT_GE(highlighted, 0);
    ASSERT_NE(selected, highlighted);
    MAP_GetFace(size_t(selected))->selected = 1;
    MAP_SetHighlightedFace(MAP_GetFace(size_t(highlighted)));
    EXPECT_NE(DrawAndSave("lit-marked"), lit);
    SETTINGS_SetEnableLighting(false);
    EXPECT_NE(DrawAndSave("flat-marked"), flat);
    MAP_GetFace(size_t(selected))->selected = 0;
}

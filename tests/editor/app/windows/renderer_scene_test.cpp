// The sample map E1L1 in the editor's 3D view: a face picked under its
// pixel, and the picture lit with a selected face, written for a person to
// look at (build/tests/quarned-E1L1-3d.png); a floor dragged and taken back
// picked where it is drawn; every texture and mesh of the
// map found; and, from the game's eye, faces drawn in the colours of the
// game's own picture of the map (build/tests/quarned-E1L1-game-view.png
// beside the game's tests/E1L1.png).
#include "core/file.h"
#include "editor/app/main_window.h"
#include "editor/renderer/d3d_renderer.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/map_object.h"
#include "editor/model/mesh_list.h"
#include "editor/model/object.h"
#include "editor/model/undo_redo.h"
#include "tests/support/test_support.h"
#include "tests/editor/app/windows/renderer_support.h"

#include <QImage>

#include <fstream>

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
    // Opens the build's E1L1 in the session.
    void OpenE1L1()
    {
        const fs::path sample = SampleMap("E1L1.map");
        if (sample.empty())
            TEST_SKIP_WITHOUT("the sample map E1L1.map the build makes");
        EditorSession& session = EditorSession::Get();
        session.Main()->resize(1280, 860);
        const fs::path map = session.Folder() / "E1L1.map";
        fs::copy_file(sample, map, fs::copy_options::overwrite_existing);
        WINMAIN_OpenMap(map.c_str());
        ASSERT_TRUE(editor::RENDERER_Exists());
        m_renderer = editor::RENDERER_GetD3D();
        session.Main()->SetSplit(962, 560);
        WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    }

    // The share of red, green and blue in the mean colour of the 7 x 7
    // pixels around a point of a picture.
    static std::array<double, 3> Chroma(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height, int x,
                                        int y)
    {
        double sum[3] = {0.0, 0.0, 0.0};
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const int px = std::clamp(x + dx, 0, int(width) - 1), py = std::clamp(y + dy, 0, int(height) - 1);
                const uint32_t pixel = pixels[size_t(py) * width + size_t(px)];
                sum[0] += pixel >> 16 & 0xFF;
                sum[1] += pixel >> 8 & 0xFF;
                sum[2] += pixel & 0xFF;
            }
        const double total = std::max(sum[0] + sum[1] + sum[2], 1.0);
        return {sum[0] / total, sum[1] / total, sum[2] / total};
    }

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
    OpenE1L1();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NE(MESH_FindMesh("cube.x"), nullptr);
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

TEST_F(EditorRendererSample, AFloorDraggedAndTakenBackIsPickedWhereItIsDrawn)
{
    OpenE1L1();
    if (IsSkipped() || HasFatalFailure())
        return;
    Draw();
    // The hall's floor left of the middle, clear of the pool, the glass
    // and the crates; 256 units further east it no longer lies under this
    // pixel.
    const QPoint pixel = Project(-40, 0, 200);
    const int32_t floor = editor::RENDERER_PickFace(pixel.x(), pixel.y());
    ASSERT_GE(floor, 0);
    ASSERT_GT(MAP_GetFace(size_t(floor))->normal[1], 0.99f);
    ASSERT_GT(MAP_GetFace(size_t(floor))->box[0], -40 - 256);
    // Its corners dragged 256 units along x, as a drag posts and refreshes
    // them, then Undo.
    UNDOREDO_NextAction();
    for (uint32_t slot : MAP_GetFace(size_t(floor))->vertices) {
        UNDOREDO_PreMoveVertex(slot);
        MAP_GetVertex(slot)->x = int16_t(MAP_GetVertex(slot)->x + 256);
        UNDOREDO_PostMoveVertex(slot);
    }
    MAP_RefreshFace(MAP_GetFace(size_t(floor)), true);
    UNDOREDO_NextAction();
    ASSERT_TRUE(UNDOREDO_Undo());
    Draw();
    EXPECT_EQ(editor::RENDERER_PickFace(pixel.x(), pixel.y()), floor);
}

TEST_F(EditorRendererSample, E1L1DrawsTheTexturesAndMeshesTheGameDraws)
{
    OpenE1L1();
    if (IsSkipped() || HasFatalFailure())
        return;
    // Every face has its picture, every mesh thing its mesh, and every
    // material of those meshes its picture: none falls back to the editor's
    // no-texture texture or its cube.
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot) {
        const EditorFace* face = MAP_GetFace(slot);
        if (!face)
            continue;
        ASSERT_NE(face->texture, nullptr) << face->props.texture;
        EXPECT_NE(face->texture->rendererTexture, nullptr) << face->props.texture;
    }
    size_t meshes = 0;
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        const auto* thing = dynamic_cast<const CMeshMapObject*>(OBJECT_GetObject(i));
        if (!thing || !thing->mesh[0])
            continue;
        ++meshes;
        ASSERT_NE(thing->meshRecord, nullptr) << thing->mesh;
        EXPECT_NE(thing->meshRecord->rendererMesh, nullptr) << thing->mesh;
        for (const TextureEntry* texture : thing->meshRecord->materialTextures) {
            ASSERT_NE(texture, nullptr) << thing->mesh;
            EXPECT_NE(texture->rendererTexture, nullptr) << texture->name;
        }
    }
    EXPECT_GE(meshes, 10u); // crates and pick-ups, grunts, the sentry

    // From the eye of the game's picture (its scene test writes both),
    // faces show in the same colours: the door through the corridor, the
    // north wall beside the corridor, the floor ahead. The game lights them
    // and the editor does not, so the shares of red, green and blue are
    // compared, not the brightness.
    // The game's scene test (RendererScene.E1L1FromThePlayerStart) runs
    // first: CTest orders the two by a fixture, and that test removes its
    // old picture before it draws, so a picture that is missing here is one
    // it failed to draw. A picture older than the program that draws it or
    // the map it shows is left from another build.
    const std::string folder = std::string(QUARN_BUILD_DIR) + "/tests/";
    for (const char* file : {"E1L1.png", "E1L1-eye.txt"}) {
        const fs::path written = folder + file;
        ASSERT_TRUE(fs::exists(written)) << "the game's scene test wrote no tests/" << file
                                         << " (ctest runs it first: ctest -R \"RendererScene|QuarnEd.Windows\")";
        for (const fs::path& source : {fs::path(QUARN_BUILD_DIR) / "tests/quarn_renderer_tests", SampleMap("E1L1.map")})
            ASSERT_TRUE(fs::last_write_time(written) >= fs::last_write_time(source))
                << "tests/" << file << " is older than " << source << ": the game's scene test has not run since";
    }
    uint32_t gameWidth = 0, gameHeight = 0;
    const std::vector<uint32_t> game = TEST_DecodeImage(TEST_ReadFile(folder + "E1L1.png"), gameWidth, gameHeight);
    ASSERT_FALSE(game.empty()) << "tests/E1L1.png does not read as a picture";
    float eye[3];
    std::ifstream eyeFile(folder + "E1L1-eye.txt");
    ASSERT_TRUE(eyeFile >> eye[0] >> eye[1] >> eye[2]) << "tests/E1L1-eye.txt holds no eye";
    CEditorCamera* camera = PLAYER_GetEditorCamera();
    ASSERT_NE(camera, nullptr);
    camera->SetPosition(eye[0], eye[1], eye[2]);
    camera->SetYaw(0);
    camera->SetPitch(0);
    Draw();
    EXPECT_TRUE(Image().save(QString::fromStdString(folder + "quarned-E1L1-game-view.png")));
    const struct {
        const char* what;
        float point[3];
    } faces[] = {
        {"door", {-20, 90, 447.9f}},
        {"north wall", {70, 100, 255.9f}},
        {"floor", {40, 0.1f, 100}},
    };
    for (const auto& face : faces) {
        // The game's projection: a horizontal half-angle whose tangent is 1
        // on a 4:3 picture, the eye looking along +z.
        const float depth = face.point[2] - eye[2];
        const int gx = int((1.0f + (face.point[0] - eye[0]) / depth) * 0.5f * float(gameWidth));
        const int gy = int((1.0f - (face.point[1] - eye[1]) / 0.75f / depth) * 0.5f * float(gameHeight));
        const QPoint at = Project(face.point[0], face.point[1], face.point[2]);
        const std::array<double, 3> expected = Chroma(game, gameWidth, gameHeight, gx, gy);
        const std::array<double, 3> drawn = Chroma(m_pixels, m_width, m_height, at.x(), at.y());
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(drawn[c], expected[c], 0.06) << face.what << " channel " << c << " at " << at.x() << ", "
                                                     << at.y() << " and the game's " << gx << ", " << gy;
    }
}

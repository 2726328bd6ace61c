// Every operation that moves corners leaves the faces holding them as a fresh
// refresh makes them (box, plane, edges, texture coordinates), and the Top
// view picks a moved face where it is now drawn. Each row runs on the sample
// episode's first map.
#include "editor/app/editing_seam.h"
#include "editor/app/editor_dialogs.h"
#include "editor/model/editing/edit_commands.h"
#include "editor/model/editing/edit_view.h"
#include "editor/model/editing/view_tools.h"
#include "editor/model/map_io.h"
#include "tests/editor/app/app_fixture.h"
#include "tools/mapbuild/map_source.h"

#include <QLineEdit>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// What a refresh derives for one face, with its corners' texture u and v.
struct FaceShape {
    std::vector<int32_t> numbers;
    std::vector<float> values;
    bool operator==(const FaceShape&) const = default;
};

FaceShape Shape(const EditorFace& face)
{
    FaceShape shape;
    shape.numbers.insert(shape.numbers.end(), face.box, face.box + 6);
    shape.numbers.insert(shape.numbers.end(), face.fixedBox, face.fixedBox + 6);
    shape.numbers.insert(shape.numbers.end(), face.fixedNormal, face.fixedNormal + 3);
    shape.numbers.push_back(face.planeDistance);
    for (const FacePlane& plane : face.boundingPlanes) {
        shape.numbers.insert(shape.numbers.end(), plane.normal, plane.normal + 3);
        shape.numbers.push_back(plane.d);
    }
    shape.values.insert(shape.values.end(), face.center, face.center + 3);
    shape.values.insert(shape.values.end(), face.normal, face.normal + 3);
    for (uint32_t slot : face.vertices) {
        const EditorVertex* vertex = MAP_GetVertex(slot);
        shape.values.push_back(vertex ? vertex->values[0] : NAN);
        shape.values.push_back(vertex ? vertex->values[1] : NAN);
    }
    return shape;
}

std::vector<FaceShape> Shapes()
{
    std::vector<FaceShape> shapes;
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
        shapes.push_back(MAP_GetFace(f) ? Shape(*MAP_GetFace(f)) : FaceShape{});
    return shapes;
}

void RefreshAll()
{
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
        if (EditorFace* face = MAP_GetFace(f))
            MAP_RefreshFace(face, false);
}

class QuarnEdVertexMoves : public EditorAppTest {
public:
    // The table's rows act through these.
    using EditorAppTest::View;

protected:
    void SetUp() override
    {
        EditorAppTest::SetUp();
        UseEditingHooks();
    }

public:
    // E1L1 with every face freshly refreshed, Vertices mode, the Top view
    // centred on the chosen floor and every corner of it selected.
    void Load()
    {
        const std::filesystem::path data = TEST_SourceFolder() / "data";
        MapBuildOptions options;
        options.definitionFiles = TEST_SampleObjectDefinitions();
        options.textureFolders = {(data / "maptextures").string()};
        testing::internal::CaptureStdout();
        MAPBUILD_Construct(options);
        std::string error;
        const bool built = MAPBUILD_BuildMap((data / "maps-src" / "E1L1.txt").c_str(), error);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(built) << error;
        RefreshAll();
        UNDOREDO_Clear();
        WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
        m_floor = -1;
        for (size_t f = 0; f < MAP_GetNumFaces() && m_floor < 0; ++f) {
            const EditorFace* face = MAP_GetFace(f);
            if (face && !face->hidden && face->vertices.size() == 4 && face->fixedNormal[1] == 65536 &&
                face->box[3] - face->box[0] >= 128 && face->box[5] - face->box[2] >= 128)
                m_floor = int32_t(f);
        }
        ASSERT_GE(m_floor, 0) << "no square floor in E1L1";
        for (uint32_t slot : Floor().vertices)
            MAP_GetVertex(slot)->selected = 1;
        // Zoom 1 with the floor well inside.
        ViewRecord& top = Record(VIEW_TOP);
        top.zoomIndex = WINGDI_START_ZOOM;
        top.horizontalScroll = Floor().box[0] - 1000;
        top.verticalScroll = Floor().box[2] - 1000;
        View(VIEW_TOP)->resize(4000, 4000);
        UNDOREDO_NextAction();
    }

    EditorFace& Floor() const { return *MAP_GetFace(size_t(m_floor)); }

    // Moves the selected corners by dx as a drag does, refreshing the faces.
    static void Drag(int dx)
    {
        for (size_t v = 0; v < MAP_GetNumVertices(); ++v) {
            EditorVertex* vertex = MAP_GetVertex(v);
            if (!vertex || !vertex->selected)
                continue;
            UNDOREDO_PreMoveVertex(uint32_t(v));
            vertex->x = int16_t(vertex->x + dx);
            UNDOREDO_PostMoveVertex(uint32_t(v));
        }
        RefreshAll();
        UNDOREDO_NextAction();
    }

    void Amount(void (*open)(QWidget*), const char* amount)
    {
        const std::string text = amount;
        TEST_OnModal([&text](QWidget* dialog) {
            dialog->findChild<QLineEdit*>()->setText(QString::fromStdString(text));
            Press(dialog, DLG_IDOK);
        });
        open(View(VIEW_TOP));
    }

    // The Top view's hover at a point three quarters of the way from the
    // floor's drawn centre to its first corner, with only the floor selected.
    bool PickedWhereDrawn()
    {
        const EditorFace& floor = Floor();
        double c[2] = {0.0, 0.0};
        for (uint32_t slot : floor.vertices) {
            c[0] += MAP_GetVertex(slot)->x;
            c[1] += MAP_GetVertex(slot)->z;
        }
        c[0] /= double(floor.vertices.size());
        c[1] /= double(floor.vertices.size());
        const EditorVertex& first = *MAP_GetVertex(floor.vertices[0]);
        const int32_t x = int32_t(std::lround(c[0] + 0.75 * (first.x - c[0])));
        const int32_t z = int32_t(std::lround(c[1] + 0.75 * (first.z - c[1])));
        MAP_DeselectAllFaces();
        Floor().selected = 1;
        const EditView view = EDITVIEW_Get(View(VIEW_TOP));
        MAP_HoverFace(View(VIEW_TOP), EDITVIEW_ScreenH(view, x), EDITVIEW_ScreenV(view, z));
        return MAP_GetHighlightedFace() == &Floor();
    }

    int32_t m_floor = -1;
};

struct VertexMove {
    const char* name;
    std::function<void(QuarnEdVertexMoves&)> prepare; // what leads up to it, faces refreshed after
    std::function<void(QuarnEdVertexMoves&)> act;
};

} // namespace

TEST_F(QuarnEdVertexMoves, EveryMoveLeavesTheFacesAsAFreshRefreshMakesThem)
{
    // The corner of another face farthest from the floor along Z: mirroring
    // with it in the Top view carries the floor across.
    auto selectFarCorner = [](QuarnEdVertexMoves& t) {
        const int32_t middle = (t.Floor().box[2] + t.Floor().box[5]) / 2;
        int32_t best = -1, distance = 0;
        for (size_t v = 0; v < MAP_GetNumVertices(); ++v)
            if (const EditorVertex* vertex = MAP_GetVertex(v); vertex && std::abs(vertex->z - middle) > distance) {
                best = int32_t(v);
                distance = std::abs(vertex->z - middle);
            }
        ASSERT_GT(distance, t.Floor().box[5] - middle);
        MAP_GetVertex(size_t(best))->selected = 1;
    };
    const VertexMove moves[] = {
        {"undo of a 256-unit drag", [](QuarnEdVertexMoves&) { Drag(256); }, [](QuarnEdVertexMoves&) { UNDOREDO_Undo(); }},
        {"redo of a 256-unit drag",
         [](QuarnEdVertexMoves&) {
             Drag(256);
             UNDOREDO_Undo();
         },
         [](QuarnEdVertexMoves&) { UNDOREDO_Redo(); }},
        {"mirror", selectFarCorner, [](QuarnEdVertexMoves& t) { MAP_FlipVertically(t.View(VIEW_TOP)); }},
        {"delete a corner",
         [](QuarnEdVertexMoves& t) {
             MAP_DeselectAllVertices();
             MAP_GetVertex(t.Floor().vertices[1])->selected = 1;
         },
         [](QuarnEdVertexMoves& t) { MAP_DeleteSelection(t.View(VIEW_TOP)); }},
        {"vertex dialog",
         [](QuarnEdVertexMoves& t) {
             // The two corners of the floor's eastern edge.
             const int16_t east = t.Floor().box[3];
             for (uint32_t slot : t.Floor().vertices)
                 MAP_GetVertex(slot)->selected = MAP_GetVertex(slot)->x == east;
         },
         [](QuarnEdVertexMoves& t) {
             const std::string x = std::to_string(t.Floor().box[3] + 256);
             TEST_OnModal([&x](QWidget* dialog) {
                 DLG_Find<QLineEdit>(dialog, 1029)->setText(QString::fromStdString(x));
                 Press(dialog, DLG_IDOK);
             });
             WINGDI_CreateVertexEditDialog(nullptr);
         }},
        {"scale", [](QuarnEdVertexMoves&) {}, [](QuarnEdVertexMoves& t) { t.Amount(DIALOG_Scale, "2"); }},
        {"rotate", [](QuarnEdVertexMoves&) {}, [](QuarnEdVertexMoves& t) { t.Amount(DIALOG_Rotate, "45"); }},
    };
    for (const VertexMove& move : moves) {
        SCOPED_TRACE(move.name);
        Load();
        if (HasFatalFailure())
            return;
        move.prepare(*this);
        RefreshAll();
        UNDOREDO_NextAction();
        const FaceShape before = Shape(Floor());
        move.act(*this);
        ASSERT_NE(MAP_GetFace(size_t(m_floor)), nullptr);
        const FaceShape floor = Shape(Floor());
        EXPECT_FALSE(floor == before) << "the floor did not move";
        EXPECT_TRUE(PickedWhereDrawn());
        const std::vector<FaceShape> stored = Shapes();
        RefreshAll();
        const std::vector<FaceShape> fresh = Shapes();
        ASSERT_EQ(stored.size(), fresh.size());
        for (size_t f = 0; f < stored.size(); ++f)
            EXPECT_TRUE(stored[f] == fresh[f]) << "face " << f << " is stale";
        EXPECT_EQ(ERROR_GetNumErrors(), 0u);
    }
}

// A move undone and the map saved: the game's own loader reads the file,
// and its collision meets the floor where the editor draws it. The saved
// octree is built from the faces' boxes, so a box left where the drag had
// put the floor would let a segment through the floor fall through it; the
// drag goes far enough that such a box would lie in other nodes.
TEST_F(QuarnEdVertexMoves, AnUndoneMoveSavesTheFloorWhereTheGameCollidesWithIt)
{
    Load();
    if (HasFatalFailure())
        return;
    Drag(1024);
    UNDOREDO_Undo();
    TempFolder folder;
    const std::filesystem::path saved = folder.Path() / "undone.map";
    ASSERT_TRUE(MAP_SaveMap(saved.c_str(), false));

    // Segments straight down through the floor, 64 units above it to 64
    // below: at its middle and three quarters of the way to each corner.
    const EditorFace& floor = Floor();
    double middle[2] = {0.0, 0.0};
    for (uint32_t slot : floor.vertices) {
        middle[0] += MAP_GetVertex(slot)->x;
        middle[1] += MAP_GetVertex(slot)->z;
    }
    middle[0] /= double(floor.vertices.size());
    middle[1] /= double(floor.vertices.size());
    const int y = MAP_GetVertex(floor.vertices[0])->y;
    std::vector<std::array<double, 2>> points = {{middle[0], middle[1]}};
    for (uint32_t slot : floor.vertices)
        points.push_back({middle[0] + 0.75 * (MAP_GetVertex(slot)->x - middle[0]),
                          middle[1] + 0.75 * (MAP_GetVertex(slot)->z - middle[1])});
    std::string command = std::string(QUARN_GAME_TRACE) + " '" + saved.string() + "'";
    for (const auto& point : points)
        command += " " + std::to_string(point[0]) + " " + std::to_string(y + 64) + " " + std::to_string(point[1]) +
                   " " + std::to_string(point[0]) + " " + std::to_string(y - 64) + " " + std::to_string(point[1]);
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    std::vector<std::string> lines;
    char line[512];
    while (fgets(line, sizeof(line), pipe)) {
        output += line;
        if (strncmp(line, "segment ", 8) == 0)
            lines.emplace_back(line + 8, strcspn(line + 8, "\n"));
    }
    ASSERT_EQ(pclose(pipe), 0) << output;
    ASSERT_EQ(lines.size(), points.size()) << output;
    for (size_t i = 0; i < points.size(); ++i) {
        int face = -1;
        double distance = 0, up = 0;
        if (sscanf(lines[i].c_str(), "hit %d %lf %lf", &face, &distance, &up) != 3) {
            ADD_FAILURE() << "the segment through the floor at " << points[i][0] << ", " << points[i][1]
                          << " falls through it (" << lines[i] << ")";
            continue;
        }
        EXPECT_NEAR(distance, 64.0, 0.01) << lines[i];
        EXPECT_NEAR(up, 1.0, 0.01) << lines[i];
    }
}

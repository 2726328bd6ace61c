// The 2D views' pictures: grid pens, face fills by mode, markers, things,
// edge lengths and the vertex limit of a drawn face.
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "tests/editor/app/app_fixture.h"

#include <QImage>

#include <cmath>

namespace {

class QuarnEdPaint : public EditorAppTest {
protected:
    QImage Render(int kind)
    {
        QImage image;
        WINGDI_RenderView(Record(kind), image);
        return image;
    }
    static QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }
    static int Count(const QImage& image, QRgb colour, QRect area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixel(x, y) == colour;
        return count;
    }
};

} // namespace

TEST_F(QuarnEdPaint, GridLinesByLevelWithTheAxisLighter)
{
    WINGDI_SetGridLevel(5); // 32 units
    QImage image = Render(VIEW_TOP);
    // Top view at zoom 1, scroll 0: world x is the pixel column; row 0 holds
    // no horizontal line (z 300).
    auto column = [&image](int x) {
        for (int y = 0; y < 300; ++y)
            if (image.pixel(x, y) != qRgb(0, 0, 0) && y < 3)
                return image.pixel(x, y);
        return qRgb(0, 0, 0);
    };
    EXPECT_EQ(column(0), Rgb(192, 192, 192));
    EXPECT_EQ(column(32), Rgb(64, 64, 64));
    EXPECT_EQ(column(64), Rgb(96, 96, 144));
    EXPECT_EQ(column(96), Rgb(64, 64, 64));
    EXPECT_EQ(column(16), Rgb(0, 0, 0));
    WINGDI_SetGridLevel(4); // 64 units: every line is on a multiple of 64
    image = Render(VIEW_TOP);
    EXPECT_EQ(column(32), Rgb(0, 0, 0));
    EXPECT_EQ(column(128), Rgb(96, 96, 144));
    // Grid 1 at zoom 8: a line at every coordinate.
    WINGDI_SetGridLevel(10);
    Record(VIEW_TOP).zoomIndex = 13;
    image = Render(VIEW_TOP);
    int lines = 0;
    for (int x = 80; x < 160; ++x)
        lines += column(x) != Rgb(0, 0, 0);
    EXPECT_EQ(lines, 10);
}

TEST_F(QuarnEdPaint, VertexMarkersCoverTheirRectangle)
{
    const uint32_t v = AddVertex(100, 0, 250); // Top view pixel (100, 50)
    MAP_GetVertex(v)->active = 1;
    QImage image = Render(VIEW_TOP);
    // No pen: the fill stops a pixel short of (106, 56).
    EXPECT_EQ(image.pixel(96, 46), Rgb(0, 255, 0));
    EXPECT_EQ(image.pixel(104, 54), Rgb(0, 255, 0));
    EXPECT_NE(image.pixel(105, 55), Rgb(0, 255, 0));
    EXPECT_NE(image.pixel(95, 46), Rgb(0, 255, 0));
    MAP_GetVertex(v)->selected = 1; // red with a thin green outline up to (105, 55)
    image = Render(VIEW_TOP);
    EXPECT_EQ(image.pixel(100, 50), Rgb(255, 0, 0));
    EXPECT_EQ(image.pixel(105, 55), Rgb(0, 255, 0));
    EXPECT_EQ(image.pixel(96, 46), Rgb(0, 255, 0));
    MAP_SetHighlightedVertex(int32_t(v)); // orange, no pen
    image = Render(VIEW_TOP);
    EXPECT_EQ(image.pixel(100, 50), Rgb(255, 128, 0));
    // Markers only in the Vertices mode.
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    image = Render(VIEW_TOP);
    EXPECT_EQ(image.pixel(100, 50), Rgb(0, 0, 0));
}

TEST_F(QuarnEdPaint, ThingsAreBoxesInThingsModeOnly)
{
    auto* thing = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("PlayerStart")));
    thing->radius = 16;
    thing->height = 56;
    thing->SetPosition(100, 0, 0);
    thing->selected = 1;
    QImage image = Render(VIEW_FRONT);
    EXPECT_EQ(image.pixel(100, 270), Rgb(0, 0, 0));
    WINGDI_SetEditMode(EDITMODE_THINGS, nullptr, false);
    image = Render(VIEW_FRONT);
    // y 0 is pixel 300, y 56 pixel 244: the box spans them, red inside.
    EXPECT_EQ(image.pixel(100, 270), Rgb(255, 0, 0));
    EXPECT_EQ(image.pixel(100, 246), Rgb(255, 0, 0));
    EXPECT_EQ(image.pixel(100, 244), Rgb(0, 0, 0)); // the black default pen
    EXPECT_EQ(image.pixel(100, 242), Rgb(0, 0, 0));
    // The highlighted thing gets an orange frame 16 pixels wider.
    MAP_SetHighlightedThing(thing);
    image = Render(VIEW_FRONT);
    EXPECT_EQ(image.pixel(100, 235), Rgb(255, 128, 0));
    EXPECT_EQ(image.pixel(75, 270), Rgb(255, 128, 0));
}

TEST_F(QuarnEdPaint, FacesFillByModeAndStayHollowInTheCreationModes)
{
    const uint32_t face = AddFace({{100, 0, 100}, {100, 0, 200}, {200, 0, 200}, {200, 0, 100}});
    MAP_GetFace(face)->selected = 1;
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_GetFace(face)->selected = 1;
    struct Case {
        int mode;
        QRgb inside;
    };
    for (const Case& c : {Case{EDITMODE_FACES, Rgb(255, 0, 0)}, Case{EDITMODE_CREATE_FACES, Rgb(0, 0, 0)},
                          Case{EDITMODE_CREATE_PRISMS, Rgb(0, 0, 0)}, Case{EDITMODE_THINGS, Rgb(0, 0, 0)}}) {
        WINGDI_SetEditMode(c.mode, nullptr, false);
        MAP_GetFace(face)->selected = 1;
        const QImage image = Render(VIEW_TOP);
        EXPECT_EQ(image.pixel(150, 150), c.inside) << c.mode;
        EXPECT_EQ(image.pixel(150, 100), Rgb(255, 255, 255)) << c.mode; // the edge z = 200
    }
    // Highlighted in Faces mode: orange; seen edge-on in the Front view the
    // selected face is a thick red line.
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_SetHighlightedFace(MAP_GetFace(face));
    EXPECT_EQ(Render(VIEW_TOP).pixel(150, 150), Rgb(255, 128, 0));
    MAP_SetHighlightedFace(nullptr);
    MAP_GetFace(face)->selected = 1;
    const QImage front = Render(VIEW_FRONT);
    EXPECT_EQ(front.pixel(150, 299), Rgb(255, 0, 0));
}

TEST_F(QuarnEdPaint, EdgeLengthsOnlyWithAtMostOneSelectedFace)
{
    const uint32_t a = AddFace({{100, 0, 100}, {100, 0, 200}, {200, 0, 200}, {200, 0, 100}});
    const uint32_t b = AddFace({{250, 0, 100}, {250, 0, 200}, {350, 0, 200}});
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    MAP_GetVertex(MAP_GetFace(a)->vertices[0])->moved = 1;
    const QRect around(60, 120, 80, 80); // the label of the edge x = 100 sits near its middle
    EXPECT_GT(Count(Render(VIEW_TOP), Rgb(255, 128, 0), around), 0);
    MAP_GetFace(a)->selected = 1;
    MAP_GetFace(b)->selected = 1;
    EXPECT_EQ(Count(Render(VIEW_TOP), Rgb(255, 128, 0), around), 0);
}

TEST_F(QuarnEdPaint, AFaceOfMoreThan128VerticesIsReportedAndCut)
{
    auto ring = [this](int count) {
        std::vector<uint32_t> vertices;
        for (int i = 0; i < count; ++i) {
            const double angle = 2.0 * M_PI * i / count;
            vertices.push_back(AddVertex(int(200 + 100 * std::cos(angle)), 0, int(150 + 100 * std::sin(angle))));
        }
        const uint32_t slot = MAP_CreateFace();
        MAP_InitFace(MAP_GetFace(slot));
        MAP_GetFace(slot)->vertices = vertices;
        MAP_UpdateFaceGeometry(MAP_GetFace(slot));
        return slot;
    };
    ring(128);
    Render(VIEW_TOP);
    EXPECT_EQ(ERROR_GetNumErrors(), 0u);
    const uint32_t big = ring(129);
    MAP_GetFace(big)->selected = 1;
    WINGDI_SetEditMode(EDITMODE_LINES, nullptr, false); // selected faces are filled and outlined here
    MAP_GetFace(big)->selected = 1;
    Render(VIEW_TOP);
    ASSERT_EQ(ERROR_GetNumErrors(), 2u);
    EXPECT_STREQ(ERROR_GetError(0),
                 "wingdi_DrawFace: Face has more than 128! Number of allowed vertices per face needs to be increased.");
    EXPECT_STREQ(ERROR_GetError(1), "wingdi_DrawFaceOutline: Face has more than 128! Number of allowed vertices per face "
                                    "needs to be increased.");
}

// Where each command of the editor puts the views, read as a mapper reads
// it: the world point drawn at the middle of each 2D view, the zoom the
// status bar shows, the grid's axis lines in a view's picture, and the face
// under the middle of the 3D view. The commands are given as a mapper gives
// them, with keys, clicks and the wheel over the running editor's panes.
#include "core/file.h"
#include "editor/app/dialog_support.h"
#include "editor/app/wingdi_views.h"
#include "editor/renderer/renderer.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/map_io.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/object_type.h"
#include "editor/model/prefab.h"
#include "editor/model/editor_settings.h"
#include "editor/model/undo_redo.h"
#include "tests/editor/app/editor_session.h"
#include "tests/editor/app/windows/pointer_watch.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace {

using Point = std::array<int, 3>;

constexpr int kTwoD[3] = {PANE_TOP, PANE_FRONT, PANE_SIDE};
const char* const kPaneNames[4] = {"Top", "Front", "Side", "3D"};

class QuarnEdViewCommands : public testing::Test {
protected:
    void SetUp() override
    {
        m_session = &EditorSession::Get();
        // A question no case expects is answered Cancel, never left open.
        UI_ScriptAnswers({});
        UI_ClearAsked();
        ERROR_ClearErrors();
        WINMAIN_SetMapModified(false);
        WINMAIN_Command(CMD_NEW_MAP);
        WINGDI_SetGridLevel(4);
        Main()->resize(1000, 720);
        Main()->show();
        Main()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main()));
        Main()->SetSplit(500, 380);
        QTest::qWait(20);
        for (int pane : {PANE_TOP, PANE_FRONT, PANE_SIDE, PANE_3D})
            View(pane)->installEventFilter(&m_pointer);
    }
    void TearDown() override
    {
        for (int pane : {PANE_TOP, PANE_FRONT, PANE_SIDE, PANE_3D})
            if (View(pane))
                View(pane)->removeEventFilter(&m_pointer);
        if (MAP_GetDragCopies())
            Key(View(PANE_TOP), Qt::Key_Escape);
        WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
        WINGDI_SetGridLevel(4);
        WINMAIN_SetMapModified(false);
        UI_StopScripting();
    }

    // A new map, whatever the last one held (nothing asks to save it).
    static void NewMap()
    {
        WINMAIN_SetMapModified(false);
        WINMAIN_Command(CMD_NEW_MAP);
    }
    CMainWindow* Main() const { return m_session->Main(); }
    QWidget* View(int pane) const { return Main()->View(pane); }
    const ViewRecord& Record(int pane) const { return *WINGDI_FindWindow(View(pane)); }

    // A key pressed over a view, the main window holding the keyboard as a
    // click on it would give it.
    void Key(QWidget* view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (!Main()->isActiveWindow()) {
            Main()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(Main()));
        }
        QTest::keyClick(view, key, modifiers);
    }
    // The pointer moved onto the point of the view, once the view has seen it.
    void MoveTo(QWidget* view, QPoint at)
    {
        if (m_pointer.Arrived(view, at))
            return;
        QTest::mouseMove(view, at);
        EXPECT_TRUE(EditorSession::WaitFor([&] { return m_pointer.Arrived(view, at); }, 10000))
            << "the pointer did not reach (" << at.x() << ", " << at.y() << ")";
    }
    void Click(QWidget* view, Qt::MouseButton button, QPoint at)
    {
        MoveTo(view, at);
        QTest::mouseClick(view, button, Qt::NoModifier, at);
    }
    // One notch of the wheel over the view (away from the user when up).
    static void Wheel(QWidget* view, QPoint at, bool up)
    {
        const int delta = up ? 120 : -120;
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }

    // The pixel of a view where a world point is drawn.
    QPoint Pixel(int pane, const Point& p) const
    {
        const ViewRecord& view = Record(pane);
        const int h = view.kind == VIEW_SIDE ? p[2] : p[0];
        const int v = view.kind == VIEW_TOP ? p[2] : p[1];
        return QPoint(WINGDI_WorldToScreenH(view, h), WINGDI_WorldToScreenV(view, v));
    }
    QPoint Middle(int pane) const { return QPoint(View(pane)->width() / 2, View(pane)->height() / 2); }
    // The world point under a pixel of a view, on the view's two axes.
    std::pair<int, int> Under(int pane, QPoint at) const
    {
        return {WINGDI_ScreenToWorldH(Record(pane), at.x()), WINGDI_ScreenToWorldV(Record(pane), at.y())};
    }
    // The zoom the status bar shows while the pointer is over the view.
    std::string Zoom(int pane) const
    {
        Main()->UpdateStatus(View(pane), 64);
        return Main()->StatusPart(6)->text().toStdString();
    }
    static std::string ZoomText(double factor)
    {
        char text[32];
        snprintf(text, sizeof(text), "Zoom: %3.2f%%", factor * 100.0);
        return text;
    }
    // Takes every 2D view away from where any command would put it: zoomed
    // to 2.0 and scrolled far off.
    void Elsewhere()
    {
        for (int pane : kTwoD) {
            ViewRecord& view = *WINGDI_FindWindow(View(pane));
            view.zoomIndex = 7;
            view.horizontalScroll = 9000;
            view.verticalScroll = -9000;
        }
        Main()->RedrawAll();
    }
    // Every 2D view shows the point at its middle: at zoom z a view may be a
    // world unit (z pixels) off, as its scroll is kept in whole units.
    void ExpectCentredOn(const Point& p, const std::string& what) const
    {
        for (int pane : kTwoD) {
            const int slack = int(std::ceil(WINGDI_GetZoomFactor(Record(pane).zoomIndex))) + 1;
            const QPoint at = Pixel(pane, p), middle = Middle(pane);
            EXPECT_LE(std::abs(at.x() - middle.x()), slack)
                << what << ": the " << kPaneNames[pane] << " view shows (" << p[0] << ", " << p[1] << ", " << p[2]
                << ") at pixel " << at.x() << ", not at its middle " << middle.x();
            EXPECT_LE(std::abs(at.y() - middle.y()), slack)
                << what << ": the " << kPaneNames[pane] << " view shows (" << p[0] << ", " << p[1] << ", " << p[2]
                << ") on row " << at.y() << ", not at its middle " << middle.y();
        }
    }
    // The picture a view shows now, also written for a person to look at.
    QImage Picture(int pane, const std::string& name) const
    {
        QWidget* view = View(pane);
        view->repaint();
        QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(image.save(QString(QUARN_BUILD_DIR) + "/tests/quarned-view-" + QString::fromStdString(name) + ".png"));
        return image;
    }

    // A face of the corners, textured, its geometry current.
    static uint32_t Face(const std::vector<Point>& corners, const char* texture)
    {
        std::vector<uint32_t> vertices;
        for (const Point& corner : corners) {
            const uint32_t slot = MAP_CreateVertex();
            MAP_InitVertex(MAP_GetVertex(slot));
            MAP_GetVertex(slot)->x = int16_t(corner[0]);
            MAP_GetVertex(slot)->y = int16_t(corner[1]);
            MAP_GetVertex(slot)->z = int16_t(corner[2]);
            vertices.push_back(slot);
        }
        const uint32_t face = MAP_CreateFace();
        MAP_InitFace(MAP_GetFace(face));
        MAP_GetFace(face)->vertices = vertices;
        strcpy(MAP_GetFace(face)->props.texture, texture);
        MAP_RefreshFace(MAP_GetFace(face), false);
        return face;
    }
    static void PlayerStart()
    {
        auto* start = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("PlayerStart")));
        start->SetPosition(0, 0, 0);
    }
    static const char* GoodTexture() { return "wall_biobig04.png"; }
    // The middle of the faces' box, as a mapper reads it off the corners.
    static Point BoxMiddle(const std::vector<Point>& corners)
    {
        Point low = corners[0], high = corners[0];
        for (const Point& c : corners)
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], c[axis]);
                high[axis] = std::max(high[axis], c[axis]);
            }
        return {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
    }
    static std::vector<Point> Corners(uint32_t face)
    {
        std::vector<Point> corners;
        for (uint32_t slot : MAP_GetFace(face)->vertices)
            corners.push_back({MAP_GetVertex(slot)->x, MAP_GetVertex(slot)->y, MAP_GetVertex(slot)->z});
        return corners;
    }

    EditorSession* m_session = nullptr;
    CPointerWatch m_pointer;
};

} // namespace

// The problem check goes to each kind of face problem: the face alone
// selected, at the middle of every 2D view, at the zoom the mapper had.
TEST_F(QuarnEdViewCommands, F4PutsTheProblemFaceAtTheMiddleOfEveryView)
{
    struct Case {
        const char* name;
        std::vector<Point> corners;
        bool textured;
        const char* message;
        bool filled; // seen from above, the face covers its box's middle
    };
    const Case cases[] = {
        {"no-texture", {{1000, 64, -2048}, {1000, 64, -1792}, {1256, 64, -1792}, {1256, 64, -2048}}, false,
         "does not have a valid texture!", true},
        {"line", {{-3000, 200, 500}, {-2900, 200, 500}, {-2800, 200, 500}, {-2900, 200, 700}}, true,
         "has three vertices that form a line!", false},
        {"not-flat", {{2000, 0, 2000}, {2000, 0, 2256}, {2256, 0, 2256}, {2256, 64, 2000}}, true,
         "are not all coplanar!", true},
        {"dart", {{3000, 0, 3000}, {2800, 0, 3400}, {3000, 0, 3100}, {3200, 0, 3400}}, true,
         "must have a convex shape!", false},
        {"twin-corners", {{-1500, 0, 1500}, {-1500, 0, 1756}, {-1244, 0, 1756}, {-1244, 0, 1756}}, true,
         "has two vertices at the same position!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMap();
        PlayerStart();
        Face({{-64, 0, -64}, {-64, 0, 64}, {64, 0, 64}, {64, 0, -64}}, GoodTexture()); // a sound face first
        const uint32_t bad = Face(c.corners, c.textured ? GoodTexture() : "no-such-texture.png");
        MAP_PrecacheTextures();
        Elsewhere();
        UI_ClearAsked();
        UI_ScriptAnswers({{UiQuestion::MessageBox, IDOK, {}}});
        Key(View(PANE_FRONT), Qt::Key_F4);
        ASSERT_FALSE(UI_GetAsked().empty()) << "F4 asked nothing";
        EXPECT_NE(UI_GetAsked()[0].text.find(c.message), std::string::npos) << UI_GetAsked()[0].text;
        EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_FACES);
        EXPECT_TRUE(MAP_GetFace(bad)->selected);
        ExpectCentredOn(BoxMiddle(c.corners), std::string("F4 on face ") + c.name);
        for (int pane : kTwoD)
            EXPECT_EQ(Zoom(pane), ZoomText(2.0)) << kPaneNames[pane];
        // Seen from above the selected floor fills the middle of the Top view.
        const QImage top = Picture(PANE_TOP, std::string("f4-") + c.name);
        if (c.filled) {
            const QPoint middle = Middle(PANE_TOP);
            EXPECT_EQ(top.pixel(middle), qRgb(255, 0, 0)) << "the middle of the Top view is not the selected face";
        }
    }
}

// The problem check's other ways to a problem put the views the same way: a
// vertex that belongs to no face (kept), and the check that saving and
// running offer.
TEST_F(QuarnEdViewCommands, TheProblemCheckGoesToAStrayVertexAndFromSaveAndRun)
{
    struct Case {
        const char* name;
        Qt::Key key;
        std::vector<UiAnswer> answers;
        bool stray; // a stray vertex, else a face whose corners are not flat
    };
    const std::vector<Point> notFlat = {{2000, 0, 2000}, {2000, 0, 2256}, {2256, 0, 2256}, {2256, 64, 2000}};
    const Case cases[] = {
        {"stray-vertex", Qt::Key_F4, {{UiQuestion::MessageBox, IDNO, {}}}, true},
        {"after-save", Qt::Key_S, {{UiQuestion::MessageBox, IDYES, {}}, {UiQuestion::MessageBox, IDOK, {}}}, false},
        {"before-run", Qt::Key_F5, {{UiQuestion::MessageBox, IDYES, {}}, {UiQuestion::MessageBox, IDOK, {}}}, false},
    };
    const Point strayAt = {-700, 300, 900};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMap();
        PlayerStart();
        uint32_t stray = 0;
        if (c.stray) {
            stray = MAP_CreateVertex();
            MAP_InitVertex(MAP_GetVertex(stray));
            MAP_GetVertex(stray)->x = int16_t(strayAt[0]);
            MAP_GetVertex(stray)->y = int16_t(strayAt[1]);
            MAP_GetVertex(stray)->z = int16_t(strayAt[2]);
        } else {
            Face(notFlat, GoodTexture());
        }
        MAP_PrecacheTextures();
        const fs::path path = m_session->Folder() / "view-check.map";
        WINMAIN_SetMapFileName(path.c_str());
        Elsewhere();
        UI_ClearAsked();
        UI_ScriptAnswers(c.answers);
        Key(View(PANE_SIDE), c.key, c.key == Qt::Key_S ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(UI_AnswersLeft(), 0u) << "the check asked less than it should";
        if (c.stray) {
            EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_VERTICES);
            ExpectCentredOn(strayAt, "F4 on a stray vertex");
            const QImage top = Picture(PANE_TOP, "f4-stray-vertex");
            EXPECT_EQ(top.pixel(Middle(PANE_TOP)), qRgb(255, 0, 0)) << "no selected vertex at the middle";
        } else {
            ExpectCentredOn(BoxMiddle(notFlat), std::string("the check ") + c.name);
        }
        UI_ScriptAnswers({});
        WINMAIN_SetMapFileName("");
    }
}

// A problem check that goes to no problem leaves every view where it was:
// a sound map, a problem skipped, a map without a player start.
TEST_F(QuarnEdViewCommands, F4ThatGoesToNoProblemLeavesTheViews)
{
    struct Case {
        const char* name;
        bool bad, start;
        std::vector<UiAnswer> answers;
    };
    const Case cases[] = {
        {"sound map", false, true, {{UiQuestion::MessageBox, IDOK, {}}}},
        {"problem skipped", true, true, {{UiQuestion::MessageBox, IDCANCEL, {}}, {UiQuestion::MessageBox, IDOK, {}}}},
        {"no player start", false, false, {{UiQuestion::MessageBox, IDOK, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMap();
        if (c.start)
            PlayerStart();
        Face({{-64, 0, -64}, {-64, 0, 64}, {64, 0, 64}, {64, 0, -64}}, GoodTexture());
        if (c.bad)
            Face({{2000, 0, 2000}, {2000, 0, 2256}, {2256, 0, 2256}, {2256, 0, 2000}}, "no-such-texture.png");
        MAP_PrecacheTextures();
        Elsewhere();
        std::array<QPoint, 3> before;
        for (int i = 0; i < 3; ++i)
            before[i] = Pixel(kTwoD[i], {0, 0, 0});
        UI_ScriptAnswers(c.answers);
        Key(View(PANE_TOP), Qt::Key_F4);
        EXPECT_EQ(UI_AnswersLeft(), 0u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Pixel(kTwoD[i], {0, 0, 0}), before[i]) << kPaneNames[kTwoD[i]] << " moved";
            EXPECT_EQ(Zoom(kTwoD[i]), ZoomText(2.0)) << kPaneNames[kTwoD[i]];
        }
        UI_ScriptAnswers({});
    }
}

// New map and Open map start the views afresh: zoom 1.0 with the origin at
// the middle for an empty map, the whole map in view, as large as fits
// without zooming in past 1.0, for one with faces; Zoom all does the same.
TEST_F(QuarnEdViewCommands, NewOpenAndZoomAllShowTheWholeMap)
{
    // A map 3000 units across (x), 400 high, 1200 deep, off the origin.
    NewMap();
    PlayerStart();
    const std::vector<Point> floor = {{-1000, -100, 800}, {-1000, -100, 2000}, {2000, -100, 2000}, {2000, -100, 800}};
    const std::vector<Point> wall = {{-1000, -100, 800}, {-1000, 300, 800}, {2000, 300, 800}, {2000, -100, 800}};
    Face(floor, GoodTexture());
    Face(wall, GoodTexture());
    const fs::path path = m_session->Folder() / "view-whole.map";
    ASSERT_TRUE(MAP_SaveMap(path.c_str(), false));
    const Point low = {-1000, -100, 800}, high = {2000, 300, 2000};
    const Point middle = {500, 100, 1400};

    struct Case {
        const char* name;
        std::function<void()> act;
        bool empty;
    };
    const Case cases[] = {
        {"new-map", [&] { Key(View(PANE_TOP), Qt::Key_N, Qt::ControlModifier); }, true},
        {"open-map",
         [&] {
             UI_ScriptAnswers({{UiQuestion::OpenFile, IDOK, {path.string()}}});
             Key(View(PANE_TOP), Qt::Key_O, Qt::ControlModifier);
         },
         false},
        {"new-map-after-close",
         [&] {
             Main()->Action(CMD_CLOSE_MAP)->trigger();
             EXPECT_FALSE(Main()->HasViews());
             Key(Main()->ToolBar(), Qt::Key_N, Qt::ControlModifier);
         },
         true},
        {"open-map-after-close",
         [&] {
             Main()->Action(CMD_CLOSE_MAP)->trigger();
             UI_ScriptAnswers({{UiQuestion::OpenFile, IDOK, {path.string()}}});
             Key(Main()->ToolBar(), Qt::Key_O, Qt::ControlModifier);
         },
         false},
        {"recent-map",
         [&] {
             // The File menu's first recent map is the map opened last.
             QAction* recent = Main()->Action(CMD_RECENT_MAP);
             ASSERT_NE(recent, nullptr);
             EXPECT_EQ(recent->text().toStdString(), path.string());
             WINMAIN_SetMapModified(false);
             recent->trigger();
         },
         false},
        {"zoom-all",
         [&] {
             // The toolbar's Zoom all button, clicked.
             QToolBar* bar = Main()->ToolBar();
             QAction* zoomAll = nullptr;
             for (QAction* action : bar->actions())
                 if (action->objectName() == QString::number(CMD_ZOOM_ALL))
                     zoomAll = action;
             ASSERT_NE(zoomAll, nullptr);
             QWidget* button = bar->widgetForAction(zoomAll);
             ASSERT_NE(button, nullptr);
             QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "zoom-all")
            WINMAIN_OpenMap(path.c_str());
        if (std::string(c.name) == "recent-map")
            NewMap();
        if (Main()->HasViews())
            Elsewhere();
        c.act();
        UI_ScriptAnswers({});
        if (c.empty) {
            EXPECT_EQ(MAP_CountFaces(), 0u);
            ExpectCentredOn({0, 0, 0}, c.name);
            for (int pane : kTwoD) {
                EXPECT_EQ(Zoom(pane), ZoomText(1.0)) << kPaneNames[pane];
                // The grid's light axis lines (dotted) cross at the middle of
                // the picture: the column and the row that hold the most of
                // their colour.
                const QImage picture = Picture(pane, std::string(c.name) + "-" + kPaneNames[pane]);
                const QPoint m = Middle(pane);
                const QRgb axis = qRgb(192, 192, 192);
                int column = -1, row = -1, most = 0;
                for (int x = 0; x < picture.width(); ++x) {
                    int count = 0;
                    for (int y = 0; y < picture.height(); ++y)
                        count += picture.pixel(x, y) == axis;
                    if (count > most) {
                        most = count;
                        column = x;
                    }
                }
                most = 0;
                for (int y = 0; y < picture.height(); ++y) {
                    int count = 0;
                    for (int x = 0; x < picture.width(); ++x)
                        count += picture.pixel(x, y) == axis;
                    if (count > most) {
                        most = count;
                        row = y;
                    }
                }
                EXPECT_LE(std::abs(column - m.x()), 1) << kPaneNames[pane] << ": the axis x = 0 is at column " << column;
                EXPECT_LE(std::abs(row - m.y()), 1) << kPaneNames[pane] << ": the axis is on row " << row;
            }
            continue;
        }
        EXPECT_EQ(MAP_CountFaces(), 2u);
        ExpectCentredOn(middle, c.name);
        static const double kZooms[] = {0.05, 0.1, 0.25, 0.5, 0.75, 1.0};
        for (int pane : kTwoD) {
            const ViewRecord& view = Record(pane);
            const double zoom = WINGDI_GetZoomFactor(view.zoomIndex);
            EXPECT_EQ(Zoom(pane), ZoomText(zoom));
            EXPECT_LE(zoom, 1.0) << kPaneNames[pane] << " zoomed in past 1.0";
            // Every corner of the map's box is in the picture.
            for (int corner = 0; corner < 8; ++corner) {
                const Point p = {corner & 1 ? high[0] : low[0], corner & 2 ? high[1] : low[1],
                                 corner & 4 ? high[2] : low[2]};
                const QPoint at = Pixel(pane, p);
                EXPECT_TRUE(at.x() >= 0 && at.x() <= View(pane)->width() && at.y() >= 0 &&
                            at.y() <= View(pane)->height())
                    << kPaneNames[pane] << " leaves the corner (" << p[0] << ", " << p[1] << ", " << p[2]
                    << ") out, at pixel " << at.x() << ", " << at.y();
            }
            // The next zoom of the table would not fit the map.
            const int h = view.kind == VIEW_SIDE ? high[2] - low[2] : high[0] - low[0];
            const int v = view.kind == VIEW_TOP ? high[2] - low[2] : high[1] - low[1];
            for (double next : kZooms)
                if (next > zoom + 1e-6) {
                    EXPECT_FALSE(View(pane)->width() > h * next && View(pane)->height() > v * next)
                        << kPaneNames[pane] << " would show the whole map at " << next << " but shows " << zoom;
                    break;
                }
            Picture(pane, std::string(c.name) + "-" + kPaneNames[pane]);
        }
    }
}

// Drawing puts the views on what was drawn: a closed face, a closed prism
// base and a generated prism at the middle of every view; a loaded prefab
// lands on the origin and the views show it there.
TEST_F(QuarnEdViewCommands, DrawingAndPrefabsCentreTheViewsOnWhatWasMade)
{
    // A prefab of one floor, 128 across, saved from a selection.
    NewMap();
    const uint32_t part = Face({{4000, 0, 4000}, {4000, 0, 4128}, {4128, 0, 4128}, {4128, 0, 4000}}, GoodTexture());
    MAP_GetFace(part)->selected = 1;
    const fs::path prefab = m_session->Folder() / "view-floor.pfb";
    ASSERT_TRUE(PREFAB_SavePrefab(prefab.c_str()));

    struct Case {
        const char* name;
        std::function<Point()> act; // the point the views must show at their middle
    };
    const Case cases[] = {
        {"closed-face",
         [&]() -> Point {
             Key(View(PANE_TOP), Qt::Key_C);
             const QPoint corner(40, 40);
             Click(View(PANE_TOP), Qt::RightButton, corner);
             for (QPoint at : {corner + QPoint(192, 0), corner + QPoint(192, 192), corner + QPoint(0, 192), corner})
                 Click(View(PANE_TOP), Qt::LeftButton, at);
             EXPECT_EQ(MAP_CountFaces(), 1u) << "the face was not made";
             for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
                 if (MAP_GetFace(f))
                     return BoxMiddle(Corners(uint32_t(f)));
             return {};
         }},
        {"closed-prism-base",
         [&]() -> Point {
             Key(View(PANE_FRONT), Qt::Key_P);
             const QPoint corner(30, 30);
             Click(View(PANE_FRONT), Qt::RightButton, corner);
             for (QPoint at : {corner + QPoint(192, 0), corner + QPoint(192, 192), corner})
                 Click(View(PANE_FRONT), Qt::LeftButton, at);
             const std::vector<EditorVertex>& top = MAP_GetPrismPoints(1);
             EXPECT_EQ(top.size(), 3u) << "the prism's base was not closed";
             std::vector<Point> corners;
             for (const EditorVertex& p : top)
                 corners.push_back({p.x, p.y, p.z});
             Point mean = {0, 0, 0};
             for (const Point& p : corners)
                 for (int axis = 0; axis < 3; ++axis)
                     mean[axis] += p[axis];
             for (int axis = 0; axis < 3 && !corners.empty(); ++axis)
                 mean[axis] = int(std::lround(double(mean[axis]) / double(corners.size())));
             return mean;
         }},
        {"generated-prism",
         [&]() -> Point {
             Key(View(PANE_SIDE), Qt::Key_P);
             MoveTo(View(PANE_SIDE), QPoint(20, 20));
             bool opened = false;
             TEST_OnModal([&](QWidget* dialog) {
                 opened = true;
                 // Six sides of radius 100, 64 high, as typed.
                 for (auto [id, text] : {std::pair{1225, "6"}, std::pair{1228, "100"}, std::pair{1229, "64"}})
                     if (auto* edit = DLG_Find<QLineEdit>(dialog, id))
                         edit->setText(text);
                 if (auto* ok = DLG_Find<QAbstractButton>(dialog, IDOK))
                     ok->click();
             });
             Key(View(PANE_SIDE), Qt::Key_G, Qt::ControlModifier);
             EXPECT_TRUE(opened) << "Generate prism did not open";
             const std::vector<EditorVertex>& base = MAP_GetPrismPoints(0);
             EXPECT_FALSE(base.empty()) << "no prism was generated";
             double sum[3] = {0, 0, 0};
             for (const EditorVertex& p : base) {
                 sum[0] += p.x;
                 sum[1] += p.y;
                 sum[2] += p.z;
             }
             const double n = base.empty() ? 1.0 : double(base.size());
             return {int(std::lround(sum[0] / n)), int(std::lround(sum[1] / n)), int(std::lround(sum[2] / n))};
         }},
        {"loaded-prefab",
         [&]() -> Point {
             UI_ScriptAnswers({{UiQuestion::OpenFile, IDOK, {prefab.string()}}});
             Main()->Action(CMD_LOAD_PREFAB)->trigger();
             EXPECT_EQ(MAP_CountFaces(), 1u) << "the prefab was not loaded";
             for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
                 if (MAP_GetFace(f)) {
                     EXPECT_EQ(BoxMiddle(Corners(uint32_t(f))), (Point{0, 0, 0})) << "the prefab is not on the origin";
                 }
             return {0, 0, 0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMap();
        // Zoomed in on a place away from the origin, as a mapper at work.
        Elsewhere();
        for (int pane : kTwoD) {
            ViewRecord& view = *WINGDI_FindWindow(View(pane));
            view.horizontalScroll = 300;
            view.verticalScroll = 200;
        }
        const Point where = c.act();
        UI_ScriptAnswers({});
        ExpectCentredOn(where, c.name);
        for (int pane : kTwoD)
            EXPECT_EQ(Zoom(pane), ZoomText(2.0)) << kPaneNames[pane];
        Picture(PANE_TOP, std::string(c.name) + "-Top");
        Key(View(PANE_TOP), Qt::Key_Escape);
        MAP_ClearCreationPoints();
    }
}

// The wheel zooms about the pointer: the world point under it stays under
// it, one step of the zoom table a notch, in every 2D view.
TEST_F(QuarnEdViewCommands, TheWheelKeepsThePointUnderThePointer)
{
    struct Case {
        int pane;
        QPoint at;
        bool up;
        double from, to;
    };
    const Case cases[] = {
        {PANE_TOP, {60, 50}, true, 1.0, 1.5},     {PANE_TOP, {400, 250}, false, 1.0, 0.75},
        {PANE_FRONT, {30, 280}, true, 1.0, 1.5},  {PANE_FRONT, {470, 20}, false, 1.0, 0.75},
        {PANE_SIDE, {250, 100}, true, 1.0, 1.5},  {PANE_SIDE, {10, 250}, false, 1.0, 0.75},
        {PANE_SIDE, {120, 140}, true, 8.0, 8.0},  {PANE_TOP, {120, 140}, false, 0.05, 0.05},
        {PANE_FRONT, {333, 77}, true, 0.05, 0.1}, {PANE_FRONT, {333, 77}, false, 8.0, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kPaneNames[c.pane]) + (c.up ? " up" : " down"));
        NewMap();
        ViewRecord& view = *WINGDI_FindWindow(View(c.pane));
        for (int index = 0; index < WINGDI_NUM_ZOOMS; ++index)
            if (std::abs(WINGDI_GetZoomFactor(index) - c.from) < 1e-6)
                view.zoomIndex = index;
        view.horizontalScroll = 130;
        view.verticalScroll = -70;
        MoveTo(View(c.pane), c.at);
        const auto before = Under(c.pane, c.at);
        const QPoint origin = Pixel(c.pane, {0, 0, 0});
        Wheel(View(c.pane), c.at, c.up);
        EXPECT_EQ(Zoom(c.pane), ZoomText(c.to));
        EXPECT_EQ(Under(c.pane, c.at), before) << "the point under the pointer moved";
        if (c.from == c.to) {
            EXPECT_EQ(Pixel(c.pane, {0, 0, 0}), origin) << "the view moved without zooming";
        }
    }
    Picture(PANE_FRONT, "wheel-Front");
}

// The view keys move the picture by 64 pixels the way the arrow points the
// eye: Left shows what lies to the left (the map moves right), Up what lies
// above; Home puts the world's origin at the bottom left corner.
TEST_F(QuarnEdViewCommands, ArrowKeysAndHomeMoveThePictureAsTheyPoint)
{
    struct Case {
        Qt::Key key;
        QPoint moved; // of a world point's pixel
    };
    const Case cases[] = {
        {Qt::Key_Left, {64, 0}}, {Qt::Key_Right, {-64, 0}}, {Qt::Key_Up, {0, 64}}, {Qt::Key_Down, {0, -64}}};
    for (int pane : kTwoD) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kPaneNames[pane]) + " " + QKeySequence(c.key).toString().toStdString());
            NewMap();
            const Point p = {100, 50, -30};
            MoveTo(View(pane), QPoint(100, 100));
            const QPoint before = Pixel(pane, p);
            Key(View(pane), c.key);
            EXPECT_EQ(Pixel(pane, p) - before, c.moved);
            for (int other : kTwoD)
                if (other != pane) {
                    const QPoint shown = Pixel(other, {0, 0, 0}) - Middle(other);
                    EXPECT_TRUE(std::abs(shown.x()) <= 1 && std::abs(shown.y()) <= 1)
                        << "the " << kPaneNames[other] << " view moved too";
                }
        }
        SCOPED_TRACE(std::string(kPaneNames[pane]) + " Home");
        Key(View(pane), Qt::Key_Home);
        EXPECT_EQ(Pixel(pane, {0, 0, 0}), QPoint(0, View(pane)->height()));
    }
}

// Commands that change no view leave every view where it was: the grid
// keys (whose lines then lie closer or wider), the modes, Tab, deselect,
// copy, undo and redo.
TEST_F(QuarnEdViewCommands, CommandsThatMoveNoViewLeaveThemWhereTheyAre)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* grid; // the status bar's grid part afterwards, or null
    };
    const Case cases[] = {
        {"bigger grid", Qt::Key_BracketLeft, Qt::NoModifier, "Grid: 128"},
        {"smaller grid", Qt::Key_BracketRight, Qt::NoModifier, "Grid: 64"},
        {"smaller grid again", Qt::Key_BracketRight, Qt::NoModifier, "Grid: 32"},
        {"faces mode", Qt::Key_F, Qt::NoModifier, nullptr},
        {"copy", Qt::Key_C, Qt::ControlModifier, nullptr},
        {"deselect", Qt::Key_S, Qt::NoModifier, nullptr},
        {"next mode", Qt::Key_Tab, Qt::NoModifier, nullptr},
        {"things mode", Qt::Key_T, Qt::NoModifier, nullptr},
        {"vertices mode", Qt::Key_V, Qt::NoModifier, nullptr},
        {"undo", Qt::Key_Z, Qt::ControlModifier, nullptr},
        {"redo", Qt::Key_Y, Qt::ControlModifier, nullptr},
        {"zones mode", Qt::Key_Z, Qt::NoModifier, nullptr},
        {"groups mode", Qt::Key_G, Qt::NoModifier, nullptr},
    };
    NewMap();
    const uint32_t face = Face({{100, 0, 100}, {100, 0, 228}, {228, 0, 228}, {228, 0, 100}}, GoodTexture());
    MAP_GetFace(face)->selected = 1;
    UNDOREDO_NextAction();
    UNDOREDO_AddCreateFace(face);
    Elsewhere();
    MoveTo(View(PANE_TOP), QPoint(200, 150));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<QPoint, 3> before;
        std::array<std::string, 3> zoom;
        for (int i = 0; i < 3; ++i) {
            before[i] = Pixel(kTwoD[i], {100, 0, 100});
            zoom[i] = Zoom(kTwoD[i]);
        }
        Key(View(PANE_TOP), c.key, c.modifiers);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Pixel(kTwoD[i], {100, 0, 100}), before[i]) << kPaneNames[kTwoD[i]] << " moved";
            EXPECT_EQ(Zoom(kTwoD[i]), zoom[i]) << kPaneNames[kTwoD[i]] << " zoomed";
        }
        if (c.grid) {
            Main()->UpdateStatus(View(PANE_TOP), 32);
            EXPECT_EQ(Main()->StatusPart(5)->text().toStdString(), c.grid);
        }
    }
    Picture(PANE_TOP, "grid-32-Top");
}

// Ctrl+V hangs the copies on the pointer: a corner of the copied faces (or
// group), or the copied thing, on the grid point nearest the pointer, in the
// view the pointer is over, whichever view that is; the views stay where
// they were.
TEST_F(QuarnEdViewCommands, PasteHangsTheCopiesOnThePointer)
{
    struct Case {
        const char* name;
        Qt::Key mode;
        int pane;
        QPoint at;
    };
    const Case cases[] = {
        {"faces-Top", Qt::Key_F, PANE_TOP, {300, 90}},     {"faces-Front", Qt::Key_F, PANE_FRONT, {77, 222}},
        {"faces-Side", Qt::Key_F, PANE_SIDE, {410, 40}},   {"group-Top", Qt::Key_G, PANE_TOP, {120, 200}},
        {"thing-Front", Qt::Key_T, PANE_FRONT, {350, 60}}, {"thing-Side", Qt::Key_T, PANE_SIDE, {60, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMap();
        const uint32_t face = Face({{100, 0, 100}, {100, 0, 228}, {228, 0, 228}, {228, 0, 100}}, GoodTexture());
        auto* thing = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("PlayerStart")));
        ASSERT_NE(thing, nullptr);
        thing->SetPosition(100, 0, 100);
        Key(View(c.pane), c.mode);
        if (c.mode == Qt::Key_F)
            MAP_GetFace(face)->selected = 1;
        if (c.mode == Qt::Key_G) {
            const uint32_t group = MAP_CreateGroup();
            MAP_GetGroup(group)->faces.push_back(face);
            MAP_GetGroup(group)->selected = 1;
        }
        if (c.mode == Qt::Key_T)
            thing->selected = 1;
        Key(View(c.pane), Qt::Key_C, Qt::ControlModifier);
        const QPoint origin = Pixel(c.pane, {0, 0, 0});
        MoveTo(View(c.pane), c.at);
        Key(View(c.pane), Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(MAP_GetDragCopies()) << "nothing follows the pointer";
        EXPECT_EQ(Pixel(c.pane, {0, 0, 0}), origin) << "the view moved";
        // The grid point nearest the pointer, on the view's two axes.
        const auto under = Under(c.pane, c.at);
        const int h = WINGDI_SnapToGrid(View(c.pane), under.first), v = WINGDI_SnapToGrid(View(c.pane), under.second);
        std::vector<Point> copied;
        for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
            if (f != face && MAP_GetFace(f))
                for (const Point& p : Corners(uint32_t(f)))
                    copied.push_back(p);
        for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
            const CMapObject* other = dynamic_cast<const CMapObject*>(OBJECT_GetObject(i));
            if (other && other != thing && other != PLAYER_GetEditorCamera())
                copied.push_back({int(other->position[0]), int(other->position[1]), int(other->position[2])});
        }
        ASSERT_FALSE(copied.empty()) << "nothing was pasted";
        bool found = false;
        for (const Point& p : copied) {
            const int ph = Record(c.pane).kind == VIEW_SIDE ? p[2] : p[0];
            const int pv = Record(c.pane).kind == VIEW_TOP ? p[2] : p[1];
            found = found || (ph == h && pv == v);
        }
        EXPECT_TRUE(found) << "nothing of the copy is on the grid point (" << h << ", " << v << ") under the pointer";
        Picture(c.pane, std::string("paste-") + c.name);
        Key(View(c.pane), Qt::Key_Escape);
    }
}

// The first face of a new map puts the 3D view's camera in front of it: the
// face fills the middle of the 3D view.
TEST_F(QuarnEdViewCommands, TheFirstFaceIsInTheMiddleOfThe3DView)
{
    struct Case {
        int pane;
        QPoint corner;
    };
    const Case cases[] = {{PANE_TOP, {60, 60}}, {PANE_FRONT, {300, 100}}, {PANE_SIDE, {200, 80}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(kPaneNames[c.pane]);
        NewMap();
        SETTINGS_SetDefaultFaceTexture(GoodTexture());
        Key(View(c.pane), Qt::Key_C);
        Click(View(c.pane), Qt::RightButton, c.corner);
        for (QPoint at : {c.corner + QPoint(128, 0), c.corner + QPoint(128, 128), c.corner + QPoint(0, 128), c.corner})
            Click(View(c.pane), Qt::LeftButton, at);
        ASSERT_EQ(MAP_CountFaces(), 1u);
        int32_t face = -1;
        for (size_t f = 0; f < MAP_GetNumFaces() && face < 0; ++f)
            if (MAP_GetFace(f))
                face = int32_t(f);
        // The 3D view drawn as it shows now, and the face under its middle.
        Picture(PANE_3D, std::string("first-face-3d-from-") + kPaneNames[c.pane]);
        QWidget* view = View(PANE_3D);
        EXPECT_EQ(editor::RENDERER_PickFace(view->width() / 2, view->height() / 2), face)
            << "the middle of the 3D view does not show the new face";
    }
}

// Holding the quick-move key (Space) and moving the pointer drags the
// picture: the world point grabbed at the first move stays under the
// pointer; let go, the pointer moves over a still picture.
TEST_F(QuarnEdViewCommands, HoldingSpaceDragsThePictureWithThePointer)
{
    struct Case {
        int pane;
        QPoint from, to;
    };
    const Case cases[] = {{PANE_TOP, {100, 100}, {260, 40}}, {PANE_FRONT, {300, 200}, {120, 230}},
                          {PANE_SIDE, {50, 60}, {400, 200}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(kPaneNames[c.pane]);
        NewMap();
        QWidget* view = View(c.pane);
        MoveTo(view, c.from - QPoint(1, 0));
        QTest::keyPress(view, Qt::Key_Space);
        // The drag takes hold at the first move with the key down.
        MoveTo(view, c.from);
        const auto grabbed = Under(c.pane, c.from);
        // The pointer moves on in a few steps, as a hand moves it.
        for (int step = 1; step <= 4; ++step)
            MoveTo(view, c.from + (c.to - c.from) * step / 4);
        QTest::keyRelease(view, Qt::Key_Space);
        EXPECT_EQ(Under(c.pane, c.to), grabbed) << "the point grabbed is no longer under the pointer";
        const QPoint origin = Pixel(c.pane, {0, 0, 0});
        MoveTo(view, c.from);
        EXPECT_EQ(Pixel(c.pane, {0, 0, 0}), origin) << "the picture moved after Space was let go of";
    }
    Picture(PANE_SIDE, "space-drag-Side");
}

// Opening a map shows the 3D view from where its camera was when it was
// saved: the picture after New and Open is the picture before the save.
TEST_F(QuarnEdViewCommands, OpenMapShowsThe3DViewFromTheSavedCamera)
{
    NewMap();
    PlayerStart();
    Face({{-256, 0, 200}, {-256, 256, 200}, {256, 256, 200}, {256, 0, 200}}, GoodTexture());
    Face({{-256, 0, -300}, {-256, 0, 200}, {256, 0, 200}, {256, 0, -300}}, GoodTexture());
    MAP_PrecacheTextures();
    editor::RENDERER_ResetFaces();
    editor::RENDERER_RebuildRenderLists();
    // The camera flown off the origin and turned, as a mapper leaves it.
    CEditorCamera* camera = PLAYER_GetEditorCamera();
    ASSERT_NE(camera, nullptr);
    camera->SetPosition(-100.0f, 120.0f, -200.0f);
    camera->SetYaw(0x08000000u);
    camera->SetPitch(0xF8000000u);
    const QImage before = Picture(PANE_3D, "open-camera-before");
    const fs::path path = m_session->Folder() / "view-camera.map";
    ASSERT_TRUE(MAP_SaveMap(path.c_str(), false));
    NewMap();
    UI_ScriptAnswers({{UiQuestion::OpenFile, IDOK, {path.string()}}});
    Key(View(PANE_TOP), Qt::Key_O, Qt::ControlModifier);
    UI_ScriptAnswers({});
    ASSERT_EQ(MAP_CountFaces(), 2u);
    const QImage after = Picture(PANE_3D, "open-camera-after");
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            differing += after.pixel(x, y) != before.pixel(x, y);
    EXPECT_LT(differing, after.width() * after.height() / 100)
        << differing << " pixels of the 3D view differ from the picture before the save";
}

// Every move of the map undone and redone whole, on an X server: QuarnEd's
// own run in this process, E1L1 opened through File > Open map, and then only
// real input sent through the X server (XTest, from a second client). In the
// Top view, in each edit mode a transform works in (Vertices, Lines, Faces,
// Groups, Things), the mapper selects with the mouse and moves the selection:
// dragged whole grid squares with the left button held, scaled by the amount
// typed into Scale (E), turned by the angle typed into Rotate (O), mirrored
// with H and J, turned over with I. Then Ctrl+Z, Ctrl+Y, Ctrl+Z, Ctrl+Y and a
// last Ctrl+Z. Judged by the map the editor holds: its vertices and things
// where the mapper's hand put them, and the whole map, as its file would hold
// it, the one before the transform after every Ctrl+Z and the one after it
// after every Ctrl+Y. Undo does not keep things' moves: Ctrl+Z and Ctrl+Y
// leave the things where the transform put them. Then a floor in a zone
// deleted with Delete and taken back with Ctrl+Z: Ctrl+S saves the file that
// it saved before the deletion. Then a rubber band in each mode, judged by
// what lies inside the rectangle drawn; and a wall's texture turned in its
// sheet, judged by the 3D view's pictures and the saved map. Last, a new map
// with a prefab of a house whose porch shares two corners of its floor: the
// porch deleted and taken back, Ctrl+S saves the file it saved before, and
// the problem check finds no face illegally shaped.
#include "core/file.h"
#include "editor/app/dialog_support.h"
#include "editor/app/main_window.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/undo_redo.h"
#include "mapfile/map_file.h"
#include "tests/editor/app/map_state.h"
#include "tests/journeys/editor/quarned_x_journey.h"
#include "tests/journeys/harness/qt_journey.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

CQtJourneyProgram journey_program;
fs::path journey_map;
fs::path journey_house;    // a prefab of a house whose porch shares two corners of its floor
fs::path journey_houseMap; // where the house is saved

QWidget* Top()
{
    return QUARNEDX_Main()->View(PANE_TOP);
}

// A point of the world on the Top view's two axes, X across and Z.
struct Spot {
    double x, z;
};

// Where the Top view shows it.
QPoint OnTop(Spot spot)
{
    return QPoint(WINGDI_WorldToScreenX(Top(), int32_t(std::lround(spot.x))),
                  WINGDI_WorldToScreenZ(Top(), int32_t(std::lround(spot.z))));
}

// The size of a grid square, as the views draw it.
int GridSize()
{
    return 1024 >> WINGDI_GetGridLevel();
}

using Point = std::array<double, 3>;

struct ThingPlace {
    Point position;
    uint32_t yaw, pitch;
    std::string type;
};

// Where the map's vertices and things are, by slot, and the corners of its
// faces in order.
struct Places {
    std::map<uint32_t, Point> vertices;
    std::map<uint32_t, ThingPlace> things;
    std::map<uint32_t, std::vector<uint32_t>> faces;
};

Places PlacesNow()
{
    Places places;
    for (size_t i = 0; i < MAP_GetNumVertices(); ++i)
        if (const EditorVertex* vertex = MAP_GetVertex(i))
            places.vertices[uint32_t(i)] = {double(vertex->x), double(vertex->y), double(vertex->z)};
    for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
        if (const EditorFace* face = MAP_GetFace(i))
            places.faces[uint32_t(i)] = face->vertices;
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
        if (const auto* thing = dynamic_cast<const CMapObject*>(OBJECT_GetObject(i)))
            places.things[uint32_t(i)] = {
                {double(thing->position[0]), double(thing->position[1]), double(thing->position[2])},
                thing->yaw,
                thing->pitch,
                thing->typeName};
    return places;
}

// What the mapper has selected, as the views show it: the vertices that a
// transform moves (the selected ones, the ends of the selected lines, the
// corners of the selected faces or of the selected groups' faces), the
// selected faces, the selected things.
struct Selection {
    std::vector<uint32_t> vertices;
    std::vector<uint32_t> faces;
    std::vector<uint32_t> things;
    size_t picked = 0; // the vertices, lines, faces, groups or things selected
};

Selection SelectionNow()
{
    Selection selection;
    const int mode = WINGDI_GetEditMode();
    std::vector<uint8_t> taken(MAP_GetNumVertices(), 0);
    const auto take = [&](uint32_t slot) {
        if (slot < taken.size() && !taken[slot]) {
            taken[slot] = 1;
            selection.vertices.push_back(slot);
        }
    };
    if (mode == EDITMODE_VERTICES)
        for (size_t i = 0; i < MAP_GetNumVertices(); ++i)
            if (const EditorVertex* vertex = MAP_GetVertex(i); vertex && vertex->selected) {
                take(uint32_t(i));
                ++selection.picked;
            }
    if (mode == EDITMODE_LINES)
        for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
            if (const EditorFace* face = MAP_GetFace(i); face && face->selected)
                for (size_t k = 0; k < face->vertices.size(); ++k)
                    if (const EditorVertex* start = MAP_GetVertex(face->vertices[k]); start && start->selected) {
                        // A line from its start to the face's next corner.
                        take(face->vertices[k]);
                        take(face->vertices[(k + 1) % face->vertices.size()]);
                        ++selection.picked;
                    }
    if (mode == EDITMODE_FACES || mode == EDITMODE_GROUPS)
        for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
            if (const EditorFace* face = MAP_GetFace(i); face && MAP_IsFaceSelected(i)) {
                selection.faces.push_back(uint32_t(i));
                for (uint32_t slot : face->vertices)
                    take(slot);
            }
    if (mode == EDITMODE_FACES)
        selection.picked = selection.faces.size();
    if (mode == EDITMODE_GROUPS)
        for (size_t i = 0; i < MAP_GetNumGroups(); ++i)
            selection.picked += MAP_GetGroup(i) && MAP_GetGroup(i)->selected;
    if (mode == EDITMODE_THINGS)
        for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
            if (const auto* thing = dynamic_cast<const CMapObject*>(OBJECT_GetObject(i)); thing && thing->selected)
                selection.things.push_back(uint32_t(i));
    selection.picked += selection.things.size();
    return selection;
}

// A move of the selection as the mapper expects it: where each of its points
// goes, given all of them; and how a vertex, whose coordinates are whole
// units, takes a result between two.
enum class Whole { Exact, TowardZero, Nearest };
struct Expected {
    std::function<Point(const Point&, const std::vector<Point>&)> move;
    Whole whole = Whole::Exact;
    bool turnsFacesOver = false;
};

Point Mean(const std::vector<Point>& points)
{
    Point mean{0, 0, 0};
    for (const Point& p : points)
        for (int axis = 0; axis < 3; ++axis)
            mean[axis] += p[axis] / double(points.size());
    return mean;
}

// The middle of the points' extent along an axis.
double Middle(const std::vector<Point>& points, int axis)
{
    double low = points[0][axis], high = points[0][axis];
    for (const Point& p : points) {
        low = std::min(low, p[axis]);
        high = std::max(high, p[axis]);
    }
    return (low + high) / 2.0;
}

double Rounded(double value, Whole whole)
{
    switch (whole) {
    case Whole::TowardZero:
        return std::trunc(value);
    case Whole::Nearest:
        return std::round(value); // halves away from zero
    default:
        return value;
    }
}

// The places after the move: the selected vertices and things moved, the
// rest as they were.
Places ExpectedPlaces(const Places& before, const Selection& selection, const Expected& expected)
{
    Places after = before;
    std::vector<Point> points;
    for (uint32_t slot : selection.vertices)
        points.push_back(before.vertices.at(slot));
    for (uint32_t slot : selection.things)
        points.push_back(before.things.at(slot).position);
    for (uint32_t slot : selection.vertices) {
        Point& p = after.vertices[slot];
        p = expected.move(p, points);
        for (double& c : p)
            c = Rounded(c, expected.whole);
    }
    for (uint32_t slot : selection.things) {
        ThingPlace& thing = after.things[slot];
        thing.position = expected.move(thing.position, points);
    }
    if (expected.turnsFacesOver)
        for (uint32_t slot : selection.faces)
            std::reverse(after.faces[slot].begin(), after.faces[slot].end());
    return after;
}

std::string Text(const Point& p)
{
    std::ostringstream text;
    text << "(" << p[0] << ", " << p[1] << ", " << p[2] << ")";
    return text.str();
}

// Empty when the places are alike (things within a hundredth of a unit,
// their angles exactly); else what differs first.
std::string PlacesDifference(const Places& expected, const Places& shown)
{
    for (const auto& [slot, p] : expected.vertices) {
        const auto at = shown.vertices.find(slot);
        if (at == shown.vertices.end())
            return "vertex " + std::to_string(slot) + " is gone";
        if (at->second != p)
            return "vertex " + std::to_string(slot) + " is at " + Text(at->second) + ", not " + Text(p);
    }
    if (shown.vertices.size() != expected.vertices.size())
        return std::to_string(shown.vertices.size()) + " vertices, not " + std::to_string(expected.vertices.size());
    // An angle as the thing sheet shows it, in degrees.
    const auto degrees = [](uint32_t angle) { return std::to_string(double(int32_t(angle)) / ANGLE_UNITS_PER_DEGREE); };
    for (const auto& [slot, thing] : expected.things) {
        const auto at = shown.things.find(slot);
        const std::string name = "thing " + std::to_string(slot) + " (" + thing.type + ")";
        if (at == shown.things.end())
            return name + " is gone";
        for (int axis = 0; axis < 3; ++axis)
            if (std::fabs(at->second.position[axis] - thing.position[axis]) > 0.01)
                return name + " is at " + Text(at->second.position) + ", not " + Text(thing.position);
        if (at->second.yaw != thing.yaw || at->second.pitch != thing.pitch)
            return name + " faces yaw " + degrees(at->second.yaw) + " pitch " + degrees(at->second.pitch) +
                   ", not yaw " + degrees(thing.yaw) + " pitch " + degrees(thing.pitch);
    }
    if (shown.things.size() != expected.things.size())
        return std::to_string(shown.things.size()) + " things, not " + std::to_string(expected.things.size());
    for (const auto& [slot, corners] : expected.faces) {
        const auto at = shown.faces.find(slot);
        if (at == shown.faces.end())
            return "face " + std::to_string(slot) + " is gone";
        if (at->second != corners)
            return "face " + std::to_string(slot) + "'s corners are not in the order expected";
    }
    if (shown.faces.size() != expected.faces.size())
        return std::to_string(shown.faces.size()) + " faces, not " + std::to_string(expected.faces.size());
    return "";
}

// The map as the editor holds it: where its vertices and things are, and
// the whole of it as its file would hold it.
struct WholeMap {
    Places places;
    MapState state;
};

WholeMap WholeMapNow()
{
    return {PlacesNow(), MAPSTATE_Whole()};
}

// Empty when the map now is the one expected; else what differs first, where
// a vertex or thing stands before anything else.
std::string WholeMapDifference(const WholeMap& expected)
{
    const std::string moved = PlacesDifference(expected.places, PlacesNow());
    return moved.empty() ? MAPSTATE_Difference(expected.state, MAPSTATE_Whole()) : moved;
}

// The Top view as the X server shows it, kept as a picture of the moment.
void SaveTop(const std::string& row, const char* moment)
{
    QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
    QUARNEDX_SyncProgram();
    const QImage picture = QTJOURNEY_Grab(QRect(Top()->mapToGlobal(QPoint(0, 0)), Top()->size()));
    const fs::path path = JOURNEY_Folder() / ("quarned-transforms-" + JOURNEY_FileName(row) + "-" + moment + ".png");
    EXPECT_TRUE(picture.save(QString::fromStdString(path.string()))) << path;
}

// The pointer brought onto the point of the Top view from beside it, so that
// what lies under it lights up, as the hand's last move over it does.
void HoverOnTop(CXClient& x, QPoint at)
{
    QUARNEDX_PointAt(x, Top(), at + QPoint(3, 3));
    QUARNEDX_Ticks(2);
    QUARNEDX_PointAt(x, Top(), at);
    QUARNEDX_Ticks(2);
}

// The left button pressed at the first point of the Top view, the pointer
// moved through the others with the button held, and let go of at the last.
void DragOnTop(CXClient& x, const std::vector<QPoint>& path)
{
    HoverOnTop(x, path.front());
    x.Button(1, true);
    QUARNEDX_Ticks(2);
    for (size_t i = 1; i < path.size(); ++i) {
        const QPoint at = Top()->mapToGlobal(path[i]);
        x.MoveTo(at.x(), at.y());
        QUARNEDX_Ticks(2);
    }
    QUARNEDX_LetGo(x, 1);
}

// A rubber band drawn round the world's rectangle on the Top view, from
// outside its one corner to outside the other, far enough for the press to
// take hold of nothing there.
void BandOnTop(CXClient& x, Spot low, Spot high)
{
    const QPoint a = OnTop(low), b = OnTop(high);
    const QPoint margin(a.x() < b.x() ? -24 : 24, a.y() < b.y() ? -24 : 24);
    DragOnTop(x, {a + margin, (a + b) / 2, b - margin});
}

// A click on the Top view, with Ctrl held when asked.
void ClickOnTop(CXClient& x, Spot spot, bool ctrl)
{
    HoverOnTop(x, OnTop(spot));
    if (ctrl)
        x.Key(XK_Control_L, true);
    x.Button(1, true);
    QUARNEDX_LetGo(x, 1);
    if (ctrl)
        x.Key(XK_Control_L, false);
}

// An edit mode, what the mapper selects in it and where a drag takes hold of
// the selection.
struct Mode {
    const char* name;
    int mode;
    unsigned long keysym;
    Spot look;  // the middle of the area worked on
    float zoom; // the Top view's zoom over it
    std::function<void(CXClient&)> select;
    size_t picked;        // how many elements of the mode the mouse picks
    const char* selected; // what they are, for the messages
    Spot hold;            // a drag takes hold of the selection here
};

// A transform, as the mapper does it in the Top view, and what it does.
struct Transform {
    const char* name;
    std::function<void(CXClient&, const Mode&)> act;
    Expected expected;
};

// The dialog that opens: the amount typed into its field, OK clicked.
void AnswerAmount(CXClient& x, const std::function<void()>& open, int field, const char* amount)
{
    bool answered = false;
    CWhenModal answer([&](QWidget* dialog) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(dialog, field), amount);
        auto* ok = DLG_Find<QAbstractButton>(dialog, DLG_IDOK);
        EXPECT_TRUE(ok) << "the dialog has no OK";
        QPointer<QWidget> window(dialog);
        if (ok)
            QUARNEDX_Click(x, ok, ok->rect().center());
        EXPECT_TRUE(QUARNEDX_Until([&] { return !window || !window->isVisible(); })) << "OK left the dialog up";
        if (window && window->isVisible())
            dialog->close();
        answered = true;
    });
    open();
    EXPECT_TRUE(QUARNEDX_Until([&] { return answered && !QApplication::activeModalWidget(); }))
        << "the dialog did not come up, or did not go";
}

float TopZoom()
{
    return WINGDI_GetZoomFactor(WINGDI_LookUpWindow(Top())->zoomIndex);
}

// The area brought into the middle of the Top view at the zoom asked for:
// the arrow keys scroll it to the middle and the wheel over it zooms.
void ShowOnTop(CXClient& x, Spot area, float zoom)
{
    QUARNEDX_PointAt(x, Top(), QPoint(Top()->width() / 2, Top()->height() / 2));
    const QPoint middle(Top()->width() / 2, Top()->height() / 2);
    for (int turn = 0; turn < 60; ++turn) {
        const QPoint at = OnTop(area);
        // A press of an arrow scrolls 64 pixels.
        if (at.x() > middle.x() + 48)
            QUARNEDX_Press(x, XK_Right);
        else if (at.x() < middle.x() - 48)
            QUARNEDX_Press(x, XK_Left);
        else if (at.y() > middle.y() + 48)
            QUARNEDX_Press(x, XK_Down);
        else if (at.y() < middle.y() - 48)
            QUARNEDX_Press(x, XK_Up);
        else if (TopZoom() != zoom) {
            // A turn of the wheel away from the hand zooms in.
            const float was = TopZoom();
            const unsigned wheel = was < zoom ? 4 : 5;
            QUARNEDX_PointAt(x, Top(), at);
            x.Button(wheel, true);
            x.Button(wheel, false);
            EXPECT_TRUE(QUARNEDX_Until([was] { return TopZoom() != was; })) << "the wheel does not zoom the Top view";
        } else {
            break;
        }
    }
    EXPECT_EQ(TopZoom(), zoom) << "the wheel does not zoom the Top view";
    EXPECT_LE((OnTop(area) - middle).manhattanLength(), 96) << "the arrows do not scroll the Top view";
}

// Ctrl+S over the Top view; the map's file as it then holds it, once the
// title no longer marks the map changed.
std::string SaveWithCtrlS(CXClient& x, const fs::path& map = journey_map)
{
    std::error_code gone;
    fs::remove(map, gone); // what is read next is what this save wrote
    // The save's boxes may take the key's release: the file tells it saved.
    QUARNEDX_CtrlKey(x, XK_s);
    EXPECT_TRUE(QUARNEDX_Until([&] {
        return !QApplication::activeModalWidget() && fs::exists(map) &&
               QUARNEDX_Title(x).find('*') == std::string::npos;
    })) << "the title reads \"" << QUARNEDX_Title(x) << "\" after Ctrl+S";
    return TEST_ReadFile(map);
}

// Ctrl+S over the Top view, the problems the save finds looked at (Yes) and
// each one skipped: the file as saved, and what the boxes said.
std::pair<std::string, std::vector<std::string>> SaveAndLookAtProblems(CXClient& x, const fs::path& map)
{
    CEachBox boxes(x, [](QMessageBox* box) {
        for (QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::Cancel})
            if (box->button(answer))
                return box->button(answer);
        return box->buttons().value(0);
    });
    const std::string saved = SaveWithCtrlS(x, map);
    return {saved, boxes.said};
}

// File > Open map..., the copy of E1L1 typed into the chooser, the question
// about unsaved changes, should one come, answered No; returns once the map
// is open as it was saved, with nothing to undo.
void OpenMap(CJourney& journey, CXClient& x)
{
    bool typed = false;
    const std::function<void(QWidget*)> chooser =
        QTJOURNEY_TypeIntoChooser(journey, journey_map.string(), nullptr, typed);
    std::optional<CWhenModal> next;
    CWhenModal answer([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->button(QMessageBox::No)) {
            // The chooser comes once the question has gone.
            QUARNEDX_AnswerNo(x)(modal);
            EXPECT_TRUE(QUARNEDX_Until([box] { return !box->isVisible(); })) << "No left the question up";
            next.emplace(chooser);
            return;
        }
        if (!qobject_cast<QFileDialog*>(modal)) {
            std::string said;
            for (const QLabel* label : modal->findChildren<QLabel*>())
                said += " \"" + label->text().toStdString() + "\"";
            for (const QListWidget* list : modal->findChildren<QListWidget*>())
                for (int row = 0; row < list->count(); ++row)
                    said += " \"" + list->item(row)->text().toStdString() + "\"";
            ADD_FAILURE() << "File > Open map brought " << modal->windowTitle().toStdString() << ", which says" << said;
        }
        chooser(modal);
    });
    QUARNEDX_ChooseMenu(x, "&File", "&Open map...\tCtrl+O");
    CMainWindow* main = QUARNEDX_Main();
    EXPECT_TRUE(QUARNEDX_Until([&] {
        return typed && !QApplication::activeModalWidget() && MAP_CountFaces() > 0 && !WINMAIN_IsMapModified() &&
               UNDOREDO_GetUndoType() == UNDO_NONE && main->HasViews() && Top() && Top()->isVisible();
    })) << "E1L1 did not open in the views";
    QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
}


// ---------------------------------------------------------------------------
// The rubber band in every mode, and a face's texture turned in its sheet.

// A rubber band drawn on the Top view from one world point to the other: the
// button pressed at the first, the pointer moved to the second with it held,
// let go of there.
void BandBetween(CXClient& x, Spot from, Spot to)
{
    const QPoint a = OnTop(from), b = OnTop(to);
    DragOnTop(x, {a, (a + b) / 2, b});
}

// What a band in the mode should add, judged by the rectangle the hand drew
// (the world's x across and z) and where the map's corners and things are:
// the shown vertices strictly inside; the start of every edge of a selected
// face whose two ends lie inside, the rectangle's edges included; every shown
// face whose corners all lie inside, edges included; every zone or group
// whose faces' corners all lie so; every thing strictly inside.
std::vector<uint32_t> ExpectedInBand(int mode, Spot from, Spot to, const std::vector<uint32_t>& shownFaces)
{
    const double lowX = std::min(from.x, to.x), highX = std::max(from.x, to.x);
    const double lowZ = std::min(from.z, to.z), highZ = std::max(from.z, to.z);
    const auto inside = [&](const EditorVertex* v) {
        return v && v->x >= lowX && v->x <= highX && v->z >= lowZ && v->z <= highZ;
    };
    const auto faceInside = [&](uint32_t slot) {
        const EditorFace* face = MAP_GetFace(slot);
        return face && std::all_of(face->vertices.begin(), face->vertices.end(),
                                   [&](uint32_t v) { return inside(MAP_GetVertex(v)); });
    };
    const auto allInside = [&](const std::vector<uint32_t>& faces) {
        return std::all_of(faces.begin(), faces.end(), faceInside);
    };
    std::vector<uint32_t> expected;
    switch (mode) {
    case EDITMODE_VERTICES:
        for (uint32_t f : shownFaces)
            for (uint32_t v : MAP_GetFace(f)->vertices) {
                const EditorVertex* vertex = MAP_GetVertex(v);
                if (vertex->x > lowX && vertex->x < highX && vertex->z > lowZ && vertex->z < highZ)
                    expected.push_back(v);
            }
        break;
    case EDITMODE_LINES:
        for (uint32_t f : shownFaces) {
            const std::vector<uint32_t>& corners = MAP_GetFace(f)->vertices;
            for (size_t k = 0; k < corners.size(); ++k)
                if (inside(MAP_GetVertex(corners[k])) && inside(MAP_GetVertex(corners[(k + 1) % corners.size()])))
                    expected.push_back(corners[k]);
        }
        break;
    case EDITMODE_FACES:
        for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
            if (MAP_GetFace(f) && !MAP_GetFace(f)->hidden && faceInside(uint32_t(f)))
                expected.push_back(uint32_t(f));
        break;
    case EDITMODE_ZONES:
        for (size_t z = 0; z < MAP_GetNumZones(); ++z)
            if (MAP_GetZone(z) && allInside(MAP_GetZone(z)->faces))
                expected.push_back(uint32_t(z));
        break;
    case EDITMODE_GROUPS:
        for (size_t g = 0; g < MAP_GetNumGroups(); ++g)
            if (MAP_GetGroup(g) && allInside(MAP_GetGroup(g)->faces))
                expected.push_back(uint32_t(g));
        break;
    default:
        for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
            if (const auto* thing = dynamic_cast<const CMapObject*>(OBJECT_GetObject(i));
                thing && thing->position[0] > lowX && thing->position[0] < highX && thing->position[2] > lowZ &&
                thing->position[2] < highZ)
                expected.push_back(uint32_t(i));
        break;
    }
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    return expected;
}

// What the mode shows selected: vertices (Vertices and Lines), faces, zones,
// groups or things, by slot.
std::vector<uint32_t> SelectedInMode(int mode)
{
    std::vector<uint32_t> selected;
    switch (mode) {
    case EDITMODE_VERTICES:
    case EDITMODE_LINES:
        for (size_t i = 0; i < MAP_GetNumVertices(); ++i)
            if (MAP_GetVertex(i) && MAP_GetVertex(i)->selected)
                selected.push_back(uint32_t(i));
        break;
    case EDITMODE_FACES:
        for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
            if (MAP_GetFace(i) && MAP_GetFace(i)->selected)
                selected.push_back(uint32_t(i));
        break;
    case EDITMODE_ZONES:
        for (size_t i = 0; i < MAP_GetNumZones(); ++i)
            if (MAP_GetZone(i) && MAP_GetZone(i)->selected)
                selected.push_back(uint32_t(i));
        break;
    case EDITMODE_GROUPS:
        for (size_t i = 0; i < MAP_GetNumGroups(); ++i)
            if (MAP_GetGroup(i) && MAP_GetGroup(i)->selected)
                selected.push_back(uint32_t(i));
        break;
    default:
        for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
            if (const auto* thing = dynamic_cast<const CMapObject*>(OBJECT_GetObject(i)); thing && thing->selected)
                selected.push_back(uint32_t(i));
        break;
    }
    return selected;
}

std::string Slots(const std::vector<uint32_t>& list)
{
    std::string text = "{";
    for (uint32_t slot : list)
        text += (text.size() > 1 ? ", " : "") + std::to_string(slot);
    return text + "}";
}

// A band whose edges pass close to a corner or a thing would judge the
// view's rounding, not the band: the rows keep four units away.
std::string TooClose(Spot from, Spot to)
{
    const auto near = [](double value, double edge) { return std::fabs(value - edge) < 4.0; };
    const auto check = [&](double px, double pz) {
        return near(px, from.x) || near(px, to.x) || near(pz, from.z) || near(pz, to.z);
    };
    for (size_t i = 0; i < MAP_GetNumVertices(); ++i)
        if (const EditorVertex* v = MAP_GetVertex(i); v && check(v->x, v->z))
            return "vertex " + std::to_string(i) + " at (" + std::to_string(v->x) + ", " + std::to_string(v->z) +
                   ") lies on the band's edge";
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
        if (const auto* thing = dynamic_cast<const CMapObject*>(OBJECT_GetObject(i));
            thing && check(thing->position[0], thing->position[2]))
            return "thing " + std::to_string(i) + " lies on the band's edge";
    return "";
}

// A corner's texture coordinates on its face, as the map file holds them.
struct CornerUv {
    int x, y, z;
    double u, v;
};

// The corners of the file's face at the same corners as the map's face.
std::vector<CornerUv> SavedCorners(const fs::path& path, uint32_t slot)
{
    std::vector<uint8_t> bytes;
    char message[MAPFILE_MESSAGE_SIZE];
    MapFileData data;
    EXPECT_TRUE(MAPFILE_ReadFile(path.c_str(), bytes, "journey", message)) << message;
    EXPECT_EQ(MAPFILE_Parse(bytes.data(), bytes.size(), data, "journey", "map", message), MapFileResult::Ok) << message;
    const EditorFace* face = MAP_GetFace(slot);
    for (const MapFileFace& saved : data.faces) {
        std::vector<CornerUv> corners;
        bool same = saved.vertices.size() == face->vertices.size();
        for (size_t k = 0; same && k < saved.vertices.size(); ++k) {
            const MapFileVertex& v = data.vertices.at(saved.vertices[k]);
            const EditorVertex* own = MAP_GetVertex(face->vertices[k]);
            same = v.x == own->x && v.y == own->y && v.z == own->z;
            corners.push_back({v.x, v.y, v.z, v.values[0], v.values[1]});
        }
        if (same)
            return corners;
    }
    ADD_FAILURE() << "the file holds no face at the corners of face " << slot;
    return {};
}

// Empty when the texture on the face is turned a quarter anticlockwise as
// seen from the face's front, where it stands upright (u growing to the
// right, v downwards): the step on the texture from the first corner to each
// other one turned so, up to whole repeats of the texture.
std::string TurnedAQuarterAnticlockwise(const std::vector<CornerUv>& before, const std::vector<CornerUv>& after)
{
    const size_t n = before.size();
    if (n < 3 || after.size() != n)
        return "the face has " + std::to_string(after.size()) + " corners, not " + std::to_string(n);
    bool all = true;
    for (size_t k = 1; k < n; ++k) {
        const double du = before[k].u - before[0].u, dv = before[k].v - before[0].v;
        all = all && std::fabs(after[k].u - after[0].u + dv) < 1e-3 && std::fabs(after[k].v - after[0].v - du) < 1e-3;
    }
    if (all)
        return "";
    std::ostringstream text;
    text << "the corners' coordinates went from";
    for (const CornerUv& c : before)
        text << " (" << c.u << ", " << c.v << ")";
    text << " to";
    for (const CornerUv& c : after)
        text << " (" << c.u << ", " << c.v << ")";
    return text.str();
}

// The pixels of two pictures of one size that differ within the area, each
// channel by more than a little (the hall's walls are dark), and the box
// round them.
struct Difference {
    int pixels = 0;
    QRect box;
};

Difference Differing(const QImage& a, const QImage& b, const QRect& area)
{
    Difference d;
    if (a.size() != b.size())
        return {area.width() * area.height(), area};
    const QRect within = area & a.rect();
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 4 || std::abs(qGreen(p) - qGreen(q)) > 4 ||
                std::abs(qBlue(p) - qBlue(q)) > 4) {
                ++d.pixels;
                d.box |= QRect(x, y, 1, 1);
            }
        }
    return d;
}

QWidget* View3D()
{
    return QUARNEDX_Main()->View(PANE_3D);
}

// The 3D view's picture with the pointer resting over the point of it, kept
// as a picture of the moment.
QImage Picture3D(CXClient& x, QPoint rest, const char* moment)
{
    QUARNEDX_PointAt(x, View3D(), rest);
    QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
    const QImage picture = QUARNEDX_3DViewPicture();
    const fs::path path = JOURNEY_Folder() / (std::string("quarned-transforms-texture-") + moment + ".png");
    EXPECT_TRUE(picture.save(QString::fromStdString(path.string()))) << path;
    return picture;
}

void journey_Run(CJourney& journey, CXClient& x)
{
    CMainWindow* main = QUARNEDX_Main();

    journey.Step("the window comes up", [&] {
        ASSERT_TRUE(main);
        main->resize(1580, 980);
        QUARNEDX_KeyboardInMain(x);
    });
    journey.Step("File > Open map..., a copy of E1L1 typed into the chooser", [&] { OpenMap(journey, x); });
    journey.Step("the bar under the Top view dragged down, the Top view given "
                 "three quarters of the height",
                 [&] {
                     const int height = Top()->height();
                     const QPoint bar = Top()->mapToGlobal(QPoint(Top()->width() / 2, height + 2));
                     const int down = main->View(PANE_FRONT)->height() / 2;
                     x.MoveTo(bar.x(), bar.y());
                     QUARNEDX_Ticks(2);
                     x.Button(1, true);
                     x.MoveTo(bar.x(), bar.y() + down / 2);
                     x.MoveTo(bar.x(), bar.y() + down);
                     x.Button(1, false);
                     EXPECT_TRUE(QUARNEDX_Until([&] { return Top()->height() >= height + down - 4; }))
                         << "the Top view is " << Top()->height() << " pixels high after the bar was dragged " << down
                         << " pixels down from under its " << height;
                     QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
                 });

    const int grid = GridSize();
    const double quarter = M_PI / 2.0;
    // Two grid squares across (+X) and one along +Z.
    const Transform drag{"dragged two grid squares along X and one along Z",
                         [&](CXClient& x, const Mode& mode) {
                             // Whole squares at each move of the hand, so that the
                             // held element is not first put onto the grid.
                             const QPoint from = OnTop(mode.hold);
                             const auto squares = [&](int across, int along) {
                                 return from + QPoint(OnTop({double(across * grid), 0}).x() - OnTop({0, 0}).x(),
                                                      OnTop({0, double(along * grid)}).y() - OnTop({0, 0}).y());
                             };
                             DragOnTop(x, {from, squares(1, 0), squares(2, 0), squares(2, 1)});
                         },
                         {[grid](const Point& p, const std::vector<Point>&) {
                              return Point{p[0] + 2 * grid, p[1], p[2] + grid};
                          },
                          Whole::Exact}};
    const Transform scale{
        "scaled by 2 typed into Scale (E)",
        [&](CXClient& x, const Mode&) {
            AnswerAmount(
                x, [&] { x.Tap(XK_e); }, 1092, "2");
        },
        {[](const Point& p, const std::vector<Point>& all) {
             const Point c = Mean(all);
             return Point{c[0] + (p[0] - c[0]) * 2, c[1] + (p[1] - c[1]) * 2, c[2] + (p[2] - c[2]) * 2};
         },
         Whole::TowardZero}};
    const Transform rotate{"turned by 90 degrees typed into Rotate (O)",
                           [&](CXClient& x, const Mode&) {
                               AnswerAmount(
                                   x, [&] { x.Tap(XK_o); }, 1101, "90");
                           },
                           {[quarter](const Point& p, const std::vector<Point>& all) {
                                // A quarter turn from +X towards +Z about the middle.
                                const Point c = Mean(all);
                                const double dx = p[0] - c[0], dz = p[2] - c[2];
                                return Point{c[0] + dx * std::cos(quarter) - dz * std::sin(quarter), p[1],
                                             c[2] + dx * std::sin(quarter) + dz * std::cos(quarter)};
                            },
                            Whole::Nearest}};
    const auto mirror = [](int axis) {
        return [axis](const Point& p, const std::vector<Point>& all) {
            Point q = p;
            q[axis] = 2 * Middle(all, axis) - p[axis];
            return q;
        };
    };
    const Transform flipH{
        "mirrored across by H", [&](CXClient& x, const Mode&) { QUARNEDX_Press(x, XK_h); }, {mirror(0), Whole::Exact}};
    const Transform flipJ{
        "mirrored along Z by J", [&](CXClient& x, const Mode&) { QUARNEDX_Press(x, XK_j); }, {mirror(2), Whole::Exact}};
    const Transform flipFaces{"turned over by I",
                              [&](CXClient& x, const Mode&) { QUARNEDX_Press(x, XK_i); },
                              {[](const Point& p, const std::vector<Point>&) { return p; }, Whole::Exact, true}};

    // What of E1L1 is worked on: three corners of the secret room's floor,
    // its far edge, the corridor's and the secret room's floors, the door (the
    // map's one group), and a grunt with two pick-ups in the hall's east.
    const Mode things{"Things",   EDITMODE_THINGS,
                      XK_t,       {125, -85},
                      2.0f,       [&](CXClient& x) { BandOnTop(x, {100, -110}, {150, -60}); },
                      3,          "the grunt, the coin and the extra life",
                      {100, -110}};
    const Mode vertices{"Vertices",
                        EDITMODE_VERTICES,
                        XK_v,
                        {0, 768},
                        0.75f,
                        [&](CXClient& x) {
                            // The vertex modes show the corners of the faces
                            // selected before: the floor's, clicked in Faces.
                            QUARNEDX_Mode(x, XK_f, EDITMODE_FACES);
                            ClickOnTop(x, {0, 760}, false);
                            QUARNEDX_Mode(x, XK_v, EDITMODE_VERTICES);
                            ClickOnTop(x, {-128, 896}, false);
                            ClickOnTop(x, {128, 896}, true);
                            ClickOnTop(x, {128, 640}, true);
                        },
                        3,
                        "three corners of the secret room's floor",
                        {-128, 896}};
    const Mode lines{"Lines",
                     EDITMODE_LINES,
                     XK_l,
                     {0, 768},
                     0.75f,
                     [&](CXClient& x) {
                         QUARNEDX_Mode(x, XK_f, EDITMODE_FACES);
                         ClickOnTop(x, {0, 760}, false);
                         QUARNEDX_Mode(x, XK_l, EDITMODE_LINES);
                         ClickOnTop(x, {0, 896}, false);
                     },
                     1,
                     "the secret room floor's far edge",
                     {0, 896}};
    const Mode faces{"Faces",
                     EDITMODE_FACES,
                     XK_f,
                     {0, 555},
                     0.5f,
                     [&](CXClient& x) {
                         ClickOnTop(x, {0, 350}, false);
                         ClickOnTop(x, {0, 760}, true);
                     },
                     2,
                     "the corridor's and the secret room's floors",
                     {0, 350}};
    const Mode groups{
        "Groups", EDITMODE_GROUPS, XK_g,    {0, 456}, 2.0f, [&](CXClient& x) { ClickOnTop(x, {0, 456}, false); },
        1,        "the door",      {0, 456}};

    const std::vector<std::pair<const Mode*, const Transform*>> rows = {
        {&things, &drag},   {&things, &scale},    {&things, &rotate},   {&things, &flipH},   {&things, &flipJ},
        {&vertices, &drag}, {&vertices, &scale},  {&vertices, &rotate}, {&vertices, &flipH}, {&vertices, &flipJ},
        {&lines, &drag},    {&faces, &drag},      {&faces, &scale},     {&faces, &rotate},   {&faces, &flipH},
        {&faces, &flipJ},   {&faces, &flipFaces}, {&groups, &drag},     {&groups, &flipH},   {&groups, &flipJ},
    };
    bool reopen = false;
    for (const auto& [mode, transform] : rows) {
        const std::string row = std::string(mode->name) + ": " + mode->selected + " " + transform->name;
        journey.Step(row.c_str(), [&] {
            // Things stay where a row put them: the map is opened again
            // after their rows, as it was saved, with nothing to undo.
            if (reopen)
                OpenMap(journey, x);
            reopen = mode->mode == EDITMODE_THINGS;
            ShowOnTop(x, mode->look, mode->zoom);
            QUARNEDX_PointAt(x, Top(), OnTop(mode->look));
            QUARNEDX_Mode(x, mode->keysym, mode->mode);
            QUARNEDX_Press(x, XK_s); // Deselect all
            mode->select(x);
            const Selection selection = SelectionNow();
            ASSERT_EQ(selection.picked, mode->picked) << "what the mouse selected of " << mode->selected;
            QUARNEDX_PointAt(x, Top(), OnTop(mode->hold));
            QUARNEDX_Ticks(2);

            const WholeMap before = WholeMapNow();
            const Places expected = ExpectedPlaces(before.places, selection, transform->expected);
            // The Top view's pictures of each drag.
            const auto picture = [&](const char* moment) {
                if (transform == &drag)
                    SaveTop(row, moment);
            };
            picture("1-before");
            transform->act(x, *mode);
            EXPECT_TRUE(QUARNEDX_Until([&] { return PlacesDifference(before.places, PlacesNow()) != ""; }))
                << "nothing of the map moved";
            QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
            const WholeMap after = WholeMapNow();
            picture("2-after");
            const std::string moved = PlacesDifference(expected, after.places);
            EXPECT_TRUE(moved.empty()) << "after " << mode->selected << " " << transform->name
                                       << ", not where the mapper put them: " << moved;

            // Undo keeps no move of things: the whole map stays as the
            // transform left it.
            const bool undone = mode->mode != EDITMODE_THINGS;
            QUARNEDX_PointAt(x, Top(), OnTop(mode->hold));
            for (int round = 1; round <= 2; ++round) {
                QUARNEDX_Press(x, XK_z, true);
                picture(round == 1 ? "3-ctrl-z" : "5-ctrl-z-again");
                std::string difference = WholeMapDifference(undone ? before : after);
                EXPECT_TRUE(difference.empty())
                    << "Ctrl+Z number " << round << " after " << transform->name << ": the map is not "
                    << (undone ? "the one before" : "as the transform left it") << ": " << difference;
                QUARNEDX_Press(x, XK_y, true);
                picture(round == 1 ? "4-ctrl-y" : "6-ctrl-y-again");
                difference = WholeMapDifference(after);
                EXPECT_TRUE(difference.empty()) << "Ctrl+Y number " << round << " after " << transform->name
                                                << ": the map is not the one the transform made: " << difference;
            }
            // The next row starts from the map as it was.
            if (undone) {
                QUARNEDX_Press(x, XK_z, true);
                const std::string difference = WholeMapDifference(before);
                EXPECT_TRUE(difference.empty())
                    << "a third Ctrl+Z after " << transform->name << ": the map is not the one before: " << difference;
            }
        });
    }

    // A deletion taken back gives back the map whole: the secret room's
    // floor deleted, Ctrl+Z, Ctrl+S saves the file that Ctrl+S saved before,
    // byte for byte, the floor in the secret zone's list as before; Ctrl+Y
    // and Ctrl+Z again do the same.
    journey.Step("Faces: the secret room's floor deleted with Delete, Ctrl+Z, Ctrl+S: the file saved before", [&] {
        ShowOnTop(x, vertices.look, vertices.zoom);
        QUARNEDX_PointAt(x, Top(), OnTop(vertices.look));
        QUARNEDX_Mode(x, XK_f, EDITMODE_FACES);
        const std::string before = SaveWithCtrlS(x);
        QUARNEDX_Press(x, XK_s); // Deselect all
        ClickOnTop(x, {0, 760}, false);
        ASSERT_EQ(SelectionNow().picked, 1u) << "the click on the secret room's floor";
        const size_t faces = MAP_CountFaces();
        QUARNEDX_Press(x, XK_Delete);
        ASSERT_TRUE(QUARNEDX_Until([&] { return MAP_CountFaces() == faces - 1; })) << "Delete took no face";
        SaveTop("secret-floor-deleted", "1-delete");
        struct Round {
            const char* keys;
            bool redoFirst;
            const char* moment;
        };
        for (const Round& round : {Round{"Ctrl+Z", false, "2-ctrl-z"}, Round{"Ctrl+Y, Ctrl+Z", true, "3-ctrl-y-z"}}) {
            if (round.redoFirst)
                QUARNEDX_Press(x, XK_y, true);
            QUARNEDX_Press(x, XK_z, true);
            const std::string now = SaveWithCtrlS(x);
            SaveTop("secret-floor-deleted", round.moment);
            EXPECT_TRUE(now == before) << "after Delete, " << round.keys
                                       << " and Ctrl+S the file saved is not the one before: "
                                       << MAPSTATE_Difference(MAPSTATE_OfFile(before), MAPSTATE_OfFile(now));
        }
    });

    // The rubber band in each mode, from a point where nothing lies to
    // another: what it adds is what lies inside the rectangle drawn. The
    // secret room (the zone "secret") from -128 to 128 across and 640 to 896
    // along z, its exit panel and the door (the map's one group) from -48 to
    // 48 across and 448 to 464 along z; the half bands leave faces, the zone
    // and the group with only some of their corners inside.
    struct BandRow {
        const char* name;
        int mode;
        unsigned long keysym;
        Spot look, from, to;
    };
    const Spot room{0, 760}, door{0, 450};
    const BandRow bands[] = {
        {"Vertices: the secret room floor's corners in the west half of the room", EDITMODE_VERTICES, XK_v, room,
         {-160, 600}, {-8, 920}},
        {"Lines: the secret room floor's edges in the west half of the room", EDITMODE_LINES, XK_l, room,
         {-160, 600}, {-8, 920}},
        {"Faces: the whole secret room", EDITMODE_FACES, XK_f, room, {-160, 600}, {160, 920}},
        {"Faces: the west half of the secret room", EDITMODE_FACES, XK_f, room, {-160, 600}, {-8, 920}},
        {"Faces: the room's south-west corner", EDITMODE_FACES, XK_f, room, {-160, 600}, {-90, 680}},
        {"Zones: the whole secret room", EDITMODE_ZONES, XK_z, room, {-160, 600}, {160, 920}},
        {"Zones: the west half of the secret room", EDITMODE_ZONES, XK_z, room, {-160, 600}, {-8, 920}},
        {"Groups: round the door", EDITMODE_GROUPS, XK_g, door, {-90, 400}, {90, 500}},
        {"Groups: the door's west half", EDITMODE_GROUPS, XK_g, door, {-90, 400}, {-8, 500}},
        {"Things: the whole secret room", EDITMODE_THINGS, XK_t, room, {-160, 600}, {160, 920}},
        {"Things: the west half of the secret room", EDITMODE_THINGS, XK_t, room, {-160, 600}, {-8, 920}},
    };
    for (const BandRow& band : bands) {
        const std::string row = std::string("a rubber band in ") + band.name;
        journey.Step(row.c_str(), [&] {
            ASSERT_EQ(TooClose(band.from, band.to), "");
            ShowOnTop(x, band.look, 1.0f);
            QUARNEDX_PointAt(x, Top(), OnTop(band.look));
            QUARNEDX_Mode(x, band.keysym, band.mode);
            QUARNEDX_Press(x, XK_s); // Deselect all
            std::vector<uint32_t> shown;
            if (band.mode == EDITMODE_VERTICES || band.mode == EDITMODE_LINES) {
                // These modes show the corners and edges of the faces
                // selected before: the secret room's floor, clicked in Faces.
                QUARNEDX_Mode(x, XK_f, EDITMODE_FACES);
                ClickOnTop(x, {0, 760}, false);
                shown = SelectionNow().faces;
                ASSERT_EQ(shown.size(), 1u) << "the click in Faces selected " << Slots(shown);
                QUARNEDX_Mode(x, band.keysym, band.mode);
            }
            const std::vector<uint32_t> expected = ExpectedInBand(band.mode, band.from, band.to, shown);
            BandBetween(x, band.from, band.to);
            QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
            SaveTop(row, "band");
            EXPECT_EQ(Slots(SelectedInMode(band.mode)), Slots(expected))
                << "the band from (" << band.from.x << ", " << band.from.z << ") to (" << band.to.x << ", "
                << band.to.z << ") selected what is not wholly inside it, or left out what is";
            QUARNEDX_Press(x, XK_s);
        });
    }

    // A face's texture turned in its sheet, as the mapper sees it in the 3D
    // view and the game reads it from the saved map.
    journey.Step("Faces: the hall's west wall right-clicked in the 3D view, Rotation 90 typed into its sheet, OK, "
                 "saved with Ctrl+S; then Ctrl+Z",
                 [&] {
                     QUARNEDX_PointAt(x, Top(), Top()->rect().center());
                     QUARNEDX_Mode(x, XK_f, EDITMODE_FACES);
                     QUARNEDX_Press(x, XK_s);
                     QWidget* view = View3D();
                     // The pointer rests on the ceiling in the pictures, the
                     // same face lit up in each.
                     const QPoint rest(view->width() / 2, view->height() / 10);
                     const QPoint wall(view->width() / 16, view->height() / 2);
                     QUARNEDX_PointAt(x, view, wall);
                     QUARNEDX_Ticks(2);
                     EditorFace* face = MAP_GetHighlightedFace();
                     ASSERT_TRUE(face) << "nothing lights up under the pointer at the 3D view's left";
                     ASSERT_GT(face->normal[0], 0.9f) << "the face under the pointer is not the hall's west wall";
                     uint32_t slot = 0;
                     while (MAP_GetFace(slot) != face)
                         ++slot;
                     const std::vector<CornerUv> saved = SavedCorners(journey_map, slot);
                     const QImage before = Picture3D(x, rest, "1-before");

                     QUARNEDX_RunModal(
                         journey, "the face's sheet", [&] { QUARNEDX_Click(x, view, wall, 3); },
                         [&](QWidget* dialog) {
                             auto* sheet = dynamic_cast<CPropertySheet*>(dialog);
                             ASSERT_TRUE(sheet) << "the right click brought no sheet";
                             QWidget* page = QUARNEDX_ShowTab(x, sheet, "Appearance");
                             QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(page, 1016), "90");
                             QUARNEDX_Ok(x, dialog);
                         });
                     ASSERT_EQ(MAP_GetFace(slot)->props.rotation, 90.0f) << "the sheet's OK did not keep the Rotation";
                     const QImage after = Picture3D(x, rest, "2-rotation-90");
                     // The wall's stretch round the point where it was
                     // clicked, and the right half of the view, where the
                     // east wall and the rest of the hall are.
                     const QRect onWall(0, view->height() / 3, view->width() / 4, view->height() / 3);
                     const QRect rightHalf(view->width() / 2, 0, view->width() / 2, view->height());
                     const Difference turned = Differing(before, after, onWall);
                     EXPECT_GT(turned.pixels, onWall.width() * onWall.height() / 10)
                         << "the wall looks as it did before its texture was turned";
                     EXPECT_EQ(Differing(before, after, rightHalf).pixels, 0)
                         << "more than the wall changed in the picture";

                     CEachBox answers(x, [](QMessageBox* box) {
                         return box->button(QMessageBox::No) ? box->button(QMessageBox::No) : box->buttons().value(0);
                     });
                     QUARNEDX_PointAt(x, Top(), Top()->rect().center());
                     QUARNEDX_CtrlKey(x, XK_s);
                     EXPECT_TRUE(QUARNEDX_Until([] { return !WINMAIN_IsMapModified(); })) << "Ctrl+S did not save";
                     answers.Stop();
                     // The wall faces east, into the hall: Rotation 90 turns its
                     // texture anticlockwise as the mapper sees it there.
                     EXPECT_EQ(TurnedAQuarterAnticlockwise(saved, SavedCorners(journey_map, slot)), "")
                         << "the saved wall's texture is not turned a quarter anticlockwise";

                     QUARNEDX_Press(x, XK_z, true);
                     EXPECT_EQ(MAP_GetFace(slot)->props.rotation, 0.0f) << "Ctrl+Z left the Rotation";
                     // Undo shows the face it took back selected: S, as before.
                     QUARNEDX_Press(x, XK_s);
                     const QImage undone = Picture3D(x, rest, "3-ctrl-z");
                     EXPECT_EQ(Differing(before, undone, before.rect()).pixels, 0)
                         << "after Ctrl+Z the hall does not look as it did";
                 });

    // A prefab of the mapper's own: a house whose floor has five corners and
    // whose porch lists two of them as its own, the other way round. The
    // porch deleted (the floor keeps three corners) and taken back: Ctrl+S
    // saves the file it saved before, and the problem check that the save
    // offers finds what it found then, no face illegally shaped.
    journey.Step("File > New map, Prefab > Load prefab... (a house whose porch shares two corners of its floor), "
                 "the porch deleted in Faces mode, Ctrl+Z, Ctrl+S: the file saved before, no face illegally shaped",
                 [&] {
                     {
                         CWhenModal answer(QUARNEDX_AnswerNo(x));
                         QUARNEDX_ChooseCommand(x, "&File", CMD_NEW_MAP);
                         ASSERT_TRUE(QUARNEDX_Until([] {
                             return MAP_IsMapLoaded() && MAP_CountFaces() == 0 && !QApplication::activeModalWidget();
                         })) << "File > New map made no new map";
                     }
                     bool typed = false;
                     {
                         CWhenModal chooser(QTJOURNEY_TypeIntoChooser(journey, journey_house.string(), nullptr, typed));
                         QUARNEDX_ChooseCommand(x, "&Prefab", CMD_LOAD_PREFAB);
                         ASSERT_TRUE(QUARNEDX_Until([&] { return typed && MAP_CountFaces() == 2; }))
                             << "Load prefab added no house";
                     }
                     ShowOnTop(x, {0, 0}, 2.0f);
                     typed = false;
                     std::string before;
                     std::vector<std::string> found;
                     {
                         CWhenModal name(QTJOURNEY_TypeIntoChooser(journey, journey_houseMap.string(), nullptr, typed));
                         std::tie(before, found) = SaveAndLookAtProblems(x, journey_houseMap);
                     }
                     ASSERT_TRUE(typed) << "Ctrl+S asked for no name";
                     EXPECT_EQ(found, (std::vector<std::string>{
                                          "Some problems were found with the map. Do you want to look at them now?",
                                          "No player start found!"}));

                     QUARNEDX_PointAt(x, Top(), OnTop({0, 0}));
                     QUARNEDX_Mode(x, XK_f, EDITMODE_FACES);
                     QUARNEDX_Press(x, XK_s); // Deselect all
                     ClickOnTop(x, {0, -96}, false);
                     ASSERT_EQ(SelectionNow().faces, std::vector<uint32_t>{1}) << "the click on the porch";
                     QUARNEDX_Press(x, XK_Delete);
                     ASSERT_TRUE(QUARNEDX_Until([] { return MAP_CountFaces() == 1; })) << "Delete took no face";
                     SaveTop("house-porch", "1-delete");
                     QUARNEDX_Press(x, XK_z, true);
                     ASSERT_TRUE(QUARNEDX_Until([] { return MAP_CountFaces() == 2; })) << "Ctrl+Z took nothing back";
                     SaveTop("house-porch", "2-ctrl-z");
                     const auto [now, foundNow] = SaveAndLookAtProblems(x, journey_houseMap);
                     EXPECT_TRUE(now == before)
                         << "after Delete, Ctrl+Z and Ctrl+S the file saved is not the one before: "
                         << MAPSTATE_Difference(MAPSTATE_OfFile(before), MAPSTATE_OfFile(now));
                     EXPECT_EQ(foundNow, found) << "the problem check after Ctrl+Z";
                 });

    QUARNEDX_Exit(journey, x);
}

} // namespace

TEST(QuarnEdTransformsJourney, EveryMoveOfTheSelectionIsUndoneAndRedoneWhole)
{
    CXClient x;
    ASSERT_TRUE(x.Usable()) << "no X server with XTest and XFixes (run under xvfb-run)";
    TempFolder folder;
    QUARNEDX_PrepareUser(folder.Path());
    journey_map = QUARNEDX_CopySampleMap(folder.Path());
    ASSERT_FALSE(journey_map.empty());
    journey_house = folder.Write("house.pfb", TEST_MakePrefab({{-64, 0, 64}, {-64, 0, -64}, {64, 0, -64}, {64, 0, 64},
                                                               {0, 0, 128}, {-64, 0, -128}, {64, 0, -128}},
                                                              {{0, 1, 2, 3, 4}, {5, 6, 2, 1}}, "wall_biobig04.png"));
    journey_houseMap = folder.Path() / "house.map";

    CJourney journey("quarned-transforms", journey_program);
    QUARNEDX_Run(journey, [&] { journey_Run(journey, x); });
}

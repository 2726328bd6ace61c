// Every command of QuarnEd's menus and keys once, on an X server: QuarnEd's
// own run in this process, used only through real input that a second X
// client sends through the X server (XTest). A table of rows, one after the
// other on one small map (a prism generated with Ctrl+G on a new map and a
// box of six faces loaded as a prefab; the map saved, closed and opened
// again; then the box alone on a new map for the clipboard and Carve): each
// row is a command, the key or menu entry that
// gives it, and what the mapper then sees change: the status bar (the mode,
// the grid, the counts, what was said), the title, the faces shown or hidden
// and selected, the corners of the faces, the views, the dialog that comes
// and what its OK does, and the files written; the clipboard as a second
// program on the X server reads it, as another editor's Paste does; a
// pasted face's sheet against the copied face's. The sheets that open centred
// over the main window are opened in a small main window, where the X server
// shows them.
//
// Rotate (O), Scale (E), the flips (H, J, I) and Undo here act on one face
// each; in every mode, each undone and redone, they are driven in
// Journey.QuarnEdTransforms. Driven elsewhere and not here: Save with
// lightmap, the recent maps of the File menu and Exit's question
// (Journey.QuarnEdModified); flying the 3D view's camera
// (Journey.QuarnEdNavigation). The toolbar's buttons give the same commands
// as the menus; only the settings' buttons are looked at here, for their
// state. Browse prefabs is grey and does nothing. Run map (F5) and the
// Workshop's entries are judged by what the editor shows, not by a game
// started or a service asked.
#include "editor/app/dialog_support.h"
#include "editor/app/main_window.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "tests/editor/model/fields/record_fields.h"
#include "tests/journeys/editor/quarned_x_journey.h"
#include "tests/journeys/harness/qt_journey.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRect>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

CQtJourneyProgram journey_program;
fs::path journey_folder;
fs::path journey_map;    // where the map is saved
fs::path journey_prefab; // where a face is saved as a prefab

CMainWindow* Main()
{
    return QUARNEDX_Main();
}

QWidget* Top()
{
    return Main()->View(PANE_TOP);
}

std::string Part(int index)
{
    return Main()->StatusPart(index)->text().toStdString();
}

std::string Notice()
{
    return Main()->StatusBar()->currentMessage().toStdString();
}

// The pointer over the Top view, then the key (with Ctrl when asked).
void KeyOverTop(CXClient& x, unsigned long keysym, bool ctrl = false, QPoint at = QPoint(-1, -1))
{
    if (at.x() < 0)
        at = QPoint(Top()->width() / 2, Top()->height() / 2);
    QUARNEDX_PointAt(x, Top(), at);
    QUARNEDX_Press(x, keysym, ctrl);
}

// The same for a key that opens a window: the window takes the key's
// release, so it is not waited for.
void KeyOverTopForWindow(CXClient& x, unsigned long keysym, bool ctrl = false)
{
    QUARNEDX_PointAt(x, Top(), QPoint(Top()->width() / 2, Top()->height() / 2));
    if (ctrl)
        QUARNEDX_CtrlKey(x, keysym);
    else
        x.Tap(keysym);
}

// Every modal window that comes while it lives, once: its title and text
// kept in order, then answered. A message box gets the button that `box`
// names (No, when there is one, unless it says otherwise); a chooser is
// typed into when given a path, else closed; any other window gets `dialog`
// or, without one, its Cancel (or is closed).
class CModals {
public:
    using BoxAnswer = std::function<QMessageBox::StandardButton(const std::string&)>;
    CModals(CJourney& journey, CXClient& x, BoxAnswer box = nullptr, std::string path = "",
            std::function<void(QWidget*)> dialog = nullptr)
        : m_poll(new QTimer)
    {
        QObject::connect(m_poll, &QTimer::timeout, [this, &journey, &x, box, path, dialog] {
            QWidget* modal = QApplication::activeModalWidget();
            if (m_busy || !modal || !modal->isVisible() ||
                std::find(m_seen.begin(), m_seen.end(), modal) != m_seen.end())
                return;
            m_busy = true;
            m_seen.push_back(modal);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(modal));
            QUARNEDX_Ticks(1);
            std::string text;
            if (auto* message = qobject_cast<QMessageBox*>(modal))
                text = message->text().toStdString();
            for (const QPlainTextEdit* list : modal->findChildren<QPlainTextEdit*>())
                text += list->toPlainText().toStdString();
            came.push_back({modal->windowTitle().toStdString(), text});
            if (auto* message = qobject_cast<QMessageBox*>(modal)) {
                QMessageBox::StandardButton wanted = box ? box(text) : QMessageBox::No;
                QAbstractButton* button = message->button(wanted);
                if (!button)
                    button = message->button(QMessageBox::No) ? message->button(QMessageBox::No)
                                                              : message->buttons().value(0);
                QUARNEDX_Click(x, button, button->rect().center());
            } else if (qobject_cast<QFileDialog*>(modal)) {
                if (path.empty()) {
                    modal->close();
                } else {
                    bool typed = false;
                    QTJOURNEY_TypeIntoChooser(journey, path, nullptr, typed)(modal);
                }
            } else if (dialog) {
                dialog(modal);
            } else if (DLG_Find<QAbstractButton>(modal, DLG_IDCANCEL)) {
                QUARNEDX_Cancel(x, modal);
            } else {
                modal->close();
            }
            m_busy = false;
        });
        m_poll->start(5);
    }
    ~CModals() { delete m_poll.data(); }

    // Once the windows have gone and the count of them has come.
    bool Done(size_t count) const
    {
        return QUARNEDX_Until([&] { return came.size() >= count && !m_busy && !QApplication::activeModalWidget(); });
    }

    struct Came {
        std::string title, text;
    };
    std::vector<Came> came;

private:
    QPointer<QTimer> m_poll;
    std::vector<QPointer<QWidget>> m_seen;
    bool m_busy = false;
};

// ---------------------------------------------------------------------------
// What the views show of the map.

std::vector<uint32_t> Faces(const std::function<bool(const EditorFace&)>& which)
{
    std::vector<uint32_t> faces;
    for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
        if (const EditorFace* face = MAP_GetFace(i); face && which(*face))
            faces.push_back(uint32_t(i));
    return faces;
}

std::vector<uint32_t> AllFaces()
{
    return Faces([](const EditorFace&) { return true; });
}

std::vector<uint32_t> SelectedFaces()
{
    return Faces([](const EditorFace& face) { return face.selected != 0; });
}

std::vector<uint32_t> HiddenFaces()
{
    return Faces([](const EditorFace& face) { return face.hidden != 0; });
}

struct Corner {
    int x, y, z;
    bool operator<(const Corner& o) const { return std::tie(x, y, z) < std::tie(o.x, o.y, o.z); }
    bool operator==(const Corner& o) const { return x == o.x && y == o.y && z == o.z; }
};

std::vector<Corner> Corners(uint32_t slot)
{
    std::vector<Corner> corners;
    if (const EditorFace* face = MAP_GetFace(slot))
        for (uint32_t v : face->vertices)
            if (const EditorVertex* vertex = MAP_GetVertex(v))
                corners.push_back({vertex->x, vertex->y, vertex->z});
    return corners;
}

std::string Text(const std::vector<uint32_t>& list)
{
    std::ostringstream text;
    text << "{";
    for (size_t i = 0; i < list.size(); ++i)
        text << (i ? ", " : "") << list[i];
    text << "}";
    return text.str();
}

// The box of every corner of the map's faces.
struct Box {
    int low[3] = {1 << 20, 1 << 20, 1 << 20}, high[3] = {-(1 << 20), -(1 << 20), -(1 << 20)};
};

Box MapBox(const std::vector<uint32_t>& faces = AllFaces())
{
    Box box;
    for (uint32_t slot : faces)
        for (const Corner& c : Corners(slot)) {
            const int p[3] = {c.x, c.y, c.z};
            for (int a = 0; a < 3; ++a) {
                box.low[a] = std::min(box.low[a], p[a]);
                box.high[a] = std::max(box.high[a], p[a]);
            }
        }
    return box;
}

// Whether the Top view shows every corner of the map.
bool AllInSightOnTop()
{
    const Box box = MapBox();
    for (int x : {box.low[0], box.high[0]})
        for (int z : {box.low[2], box.high[2]})
            if (!Top()->rect().contains(QUARNEDX_OnTop(x, z)))
                return false;
    return true;
}

// Whether the point (x, z) lies inside the face's outline as the Top view
// shows it (the face's corners taken across X and Z).
bool Covers(uint32_t slot, double px, double pz)
{
    const std::vector<Corner> c = Corners(slot);
    bool inside = false;
    for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++)
        if ((c[i].z > pz) != (c[j].z > pz) &&
            px < double(c[j].x - c[i].x) * (pz - c[i].z) / double(c[j].z - c[i].z) + c[i].x)
            inside = !inside;
    return inside;
}

// The faces lying flat at the height y whose outline holds the point.
std::vector<uint32_t> FlatFacesAt(int y, double px, double pz)
{
    std::vector<uint32_t> found;
    for (uint32_t slot : AllFaces()) {
        bool flat = true;
        for (const Corner& c : Corners(slot))
            flat = flat && c.y == y;
        if (flat && Covers(slot, px, pz))
            found.push_back(slot);
    }
    return found;
}

} // namespace

namespace {

// A spot of the box's top and bottom faces, as the Top view shows them.
const QPoint kSpot(-20, -12);

fs::path journey_box; // the box's prefab

// Prefab > Load prefab..., the box typed into the chooser: six faces more,
// 128 a side about the origin.
void LoadBox(CJourney& journey, CXClient& x)
{
    const std::vector<uint32_t> before = AllFaces();
    CModals modals(journey, x, nullptr, journey_box.string());
    QUARNEDX_ChooseCommand(x, "&Prefab", CMD_LOAD_PREFAB);
    ASSERT_TRUE(modals.Done(1));
    ASSERT_TRUE(QUARNEDX_Until([&] { return MAP_CountFaces() == before.size() + 6; })) << "no six faces more";
    std::vector<uint32_t> fresh;
    for (uint32_t slot : AllFaces())
        if (std::find(before.begin(), before.end(), slot) == before.end())
            fresh.push_back(slot);
    const Box box = MapBox(fresh);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(box.low[a], -64) << "axis " << a;
        EXPECT_EQ(box.high[a], 64) << "axis " << a;
    }
    for (uint32_t slot : fresh)
        EXPECT_TRUE(MAP_GetFace(slot)->selected) << "the box's face " << slot << " is not selected";
    QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
}

// The face under the point of the Top view clicked in Faces mode, alone;
// its slot.
uint32_t PickFace(CXClient& x, int wx, int wz)
{
    QUARNEDX_PointAt(x, Top(), QUARNEDX_OnTop(wx, wz));
    QUARNEDX_Mode(x, XK_f, EDITMODE_FACES);
    QUARNEDX_Press(x, XK_s);
    QUARNEDX_ClickTop(x, QUARNEDX_OnTop(wx, wz));
    const std::vector<uint32_t> selected = SelectedFaces();
    EXPECT_EQ(selected.size(), 1u) << "the click selected the faces " << Text(selected);
    return selected.empty() ? UINT32_MAX : selected[0];
}

// How a face differs from the one it was made from, field by field over
// every field the map file stores ("offsetX is 0 where the original has
// 32; "): empty when alike.
std::string PropsDifference(FaceProperties original, FaceProperties copy)
{
    std::string said;
    for (const std::string& difference :
         FIELDS_Differences(FIELDS_Places(original, FIELDS_Face()), FIELDS_Places(copy, FIELDS_Face())))
        said += difference + "; ";
    return said;
}

// Every field of every page of the sheet open now, as the sheet shows it:
// "Appearance 1066 32.0000", one a line, each page shown by a click on its
// tab.
std::vector<std::string> SheetFields(CXClient& x, CPropertySheet* sheet)
{
    std::vector<std::string> fields;
    for (int tab = 0; tab < sheet->Tabs()->count(); ++tab) {
        const std::string title = sheet->Tabs()->tabText(tab).toStdString();
        QWidget* page = QUARNEDX_ShowTab(x, sheet, title.c_str());
        if (!page)
            continue;
        const std::string name = title + " ";
        for (const QLineEdit* edit : page->findChildren<QLineEdit*>())
            if (!edit->objectName().isEmpty())
                fields.push_back(name + edit->objectName().toStdString() + " " + edit->text().toStdString());
        for (const QCheckBox* box : page->findChildren<QCheckBox*>())
            fields.push_back(name + box->text().toStdString() + " " + std::to_string(int(box->checkState())));
        for (const QComboBox* combo : page->findChildren<QComboBox*>())
            fields.push_back(name + combo->objectName().toStdString() + " " + combo->currentText().toStdString());
    }
    std::sort(fields.begin(), fields.end());
    return fields;
}

// The sheet of the face under the point of the Top view (a right click in
// Faces mode): its title and every field, then Cancel; its picture kept as
// the moment.
std::pair<std::string, std::vector<std::string>> ReadSheet(CJourney& journey, CXClient& x, QPoint world,
                                                           const char* moment)
{
    std::pair<std::string, std::vector<std::string>> read;
    QUARNEDX_PointAt(x, Top(), QUARNEDX_OnTop(world.x(), world.y()));
    QUARNEDX_Mode(x, XK_f, EDITMODE_FACES);
    QUARNEDX_Press(x, XK_s);
    CModals modals(journey, x, nullptr, "", [&](QWidget* dialog) {
        auto* sheet = dynamic_cast<CPropertySheet*>(dialog);
        ASSERT_TRUE(sheet) << "the face's sheet is no sheet";
        read.first = sheet->windowTitle().toStdString();
        read.second = SheetFields(x, sheet);
        QUARNEDX_ShowTab(x, sheet, "Appearance");
        journey.SaveScreen(moment);
        QUARNEDX_Cancel(x, dialog);
    });
    QUARNEDX_ClickTop(x, QUARNEDX_OnTop(world.x(), world.y()), 3);
    EXPECT_TRUE(modals.Done(1)) << "the right click brought no sheet";
    return read;
}

// How far the point of the Top view lies from the nearest edge of a face,
// as the view shows the edges.
double ClearOfEdges(double px, double pz)
{
    double nearest = 1e9;
    for (uint32_t slot : AllFaces()) {
        const std::vector<Corner> c = Corners(slot);
        for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
            const double ax = c[j].x, az = c[j].z, dx = c[i].x - ax, dz = c[i].z - az;
            const double length = dx * dx + dz * dz;
            const double t = length > 0 ? std::clamp(((px - ax) * dx + (pz - az) * dz) / length, 0.0, 1.0) : 0.0;
            nearest = std::min(nearest, std::hypot(px - ax - t * dx, pz - az - t * dz));
        }
    }
    return nearest;
}

// The point of the Top view inside the face's outline and outside the
// other's that lies farthest from every edge the view shows, so that a
// click there meets the face and no other.
QPoint InsideOnly(uint32_t face, uint32_t besides)
{
    QPoint best;
    double clearest = 0;
    for (int z = -256; z <= 256; z += 4)
        for (int wx = -256; wx <= 256; wx += 4)
            if (Covers(face, wx, z) && !Covers(besides, wx, z) && ClearOfEdges(wx, z) > clearest) {
                clearest = ClearOfEdges(wx, z);
                best = QPoint(wx, z);
            }
    EXPECT_GE(clearest, 8) << "no point of face " << face << " lies clear of face " << besides;
    return best;
}

// The corners relative to the first: the face's shape wherever it lies.
std::vector<Corner> Shape(const std::vector<Corner>& corners)
{
    std::vector<Corner> shape;
    for (const Corner& c : corners)
        shape.push_back({c.x - corners[0].x, c.y - corners[0].y, c.z - corners[0].z});
    return shape;
}

// The prism of the map: its middle across the Top view, its two heights.
struct Prism {
    int cx = 0, cz = 0, low = 0, high = 0;
};

// Generate > Generate prism by Ctrl+G over the Top view: four sides of
// radius 128, 128 high; built with Enter.
void GeneratePrism(CJourney& journey, CXClient& x, Prism& prism)
{
    const std::vector<uint32_t> before = AllFaces();
    const size_t faces = before.size();
    {
        CModals modals(journey, x, nullptr, "", [&](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle().toStdString(), "Generate Prism");
            QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(dialog, 1225), "4");
            QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(dialog, 1228), "128");
            QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(dialog, 1229), "128");
            QUARNEDX_Ok(x, dialog);
        });
        QUARNEDX_PointAt(x, Top(), QPoint(Top()->width() / 2, Top()->height() / 2));
        QUARNEDX_CtrlKey(x, XK_g);
        EXPECT_TRUE(modals.Done(1)) << "Ctrl+G brought no dialog";
    }
    EXPECT_EQ(Part(7), "Mode: Prisms (create)") << "OK of Generate prism";
    QUARNEDX_PointAt(x, Top(), QPoint(Top()->width() / 2 + 1, Top()->height() / 2 + 1));
    x.Tap(XK_Return);
    ASSERT_TRUE(QUARNEDX_Until([&] { return MAP_CountFaces() == faces + 6; }))
        << "Enter built no prism of six faces: " << Part(1);
    std::vector<uint32_t> fresh;
    for (uint32_t slot : AllFaces())
        if (std::find(before.begin(), before.end(), slot) == before.end())
            fresh.push_back(slot);
    const Box box = MapBox();
    // Its corners on the radius, each cut to whole units.
    EXPECT_NEAR(box.high[0] - box.low[0], 256, 2) << "the prism's width across";
    EXPECT_EQ(box.high[1] - box.low[1], 128) << "the prism's height";
    EXPECT_NEAR(box.high[2] - box.low[2], 256, 2) << "the prism's depth";
    prism = {(box.low[0] + box.high[0]) / 2, (box.low[2] + box.high[2]) / 2, box.low[1], box.high[1]};
    QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
}

// File > New map by Ctrl+N, a question about unsaved changes answered No.
void NewMap(CJourney& journey, CXClient& x)
{
    CModals modals(journey, x);
    QUARNEDX_KeyboardInMain(x);
    QUARNEDX_CtrlKey(x, XK_n);
    ASSERT_TRUE(QUARNEDX_Until([] {
        return MAP_IsMapLoaded() && MAP_CountFaces() == 0 && Top() && Top()->isVisible() &&
               !QApplication::activeModalWidget();
    })) << "Ctrl+N made no new map";
    QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
    EXPECT_EQ(QUARNEDX_Title(x), "QuarnEd - Untitled");
    EXPECT_EQ(Part(1), "0 faces");
}

// Whether a menu entry shows its check mark, as the menu shows it opened.
bool Checked(CXClient& x, const QString& menu, int command)
{
    QUARNEDX_KeyboardInMain(x);
    QMenu* opened = QUARNEDX_OpenMenu(x, menu);
    if (!opened)
        return false;
    const bool checked = Main()->Action(command)->isChecked();
    QUARNEDX_CloseMenu(x, opened);
    return checked;
}

// The toolbar's button of the command.
QAction* ToolButton(int command)
{
    for (QAction* action : Main()->ToolBar()->actions())
        if (action->objectName() == QString::number(command))
            return action;
    return nullptr;
}

// The map file's bytes.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Holds(const fs::path& path, const std::string& text)
{
    return Bytes(path).find(text) != std::string::npos;
}

// The title of the map saved under its name without a lightmap ("+": its
// lighting is not built), and once changed since ("*").
std::string Saved()
{
    return "QuarnEd - +" + journey_map.string();
}

std::string Changed()
{
    return "QuarnEd - *+" + journey_map.string();
}

// The face of the box clicked at the spot, moved by the key (and the amount
// typed into the dialog it opens, with OK): each corner where `move` takes
// it from the box's middle (none: the same corners the other way round).
// Then Ctrl+Z puts it back.
void Transform(CJourney& journey, CXClient& x, unsigned long key, int field, const char* amount,
               const std::function<Corner(const Corner&)>& move)
{
    const uint32_t face = PickFace(x, kSpot.x(), kSpot.y());
    const std::vector<Corner> before = Corners(face);
    std::vector<Corner> expected = before;
    if (move)
        std::transform(before.begin(), before.end(), expected.begin(), move);
    else
        std::reverse(expected.begin(), expected.end());
    if (field) {
        CModals modals(journey, x, nullptr, "", [&](QWidget* dialog) {
            QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(dialog, field), amount);
            QUARNEDX_Ok(x, dialog);
        });
        KeyOverTopForWindow(x, key);
        ASSERT_TRUE(modals.Done(1)) << "the key brought no dialog";
    } else {
        KeyOverTop(x, key);
    }
    QUARNEDX_Ticks(2);
    const std::vector<Corner> after = Corners(face);
    std::ostringstream shown;
    for (const Corner& c : after)
        shown << " (" << c.x << ", " << c.y << ", " << c.z << ")";
    EXPECT_TRUE(after == expected) << "the face's corners are" << shown.str();
    KeyOverTop(x, XK_z, true);
    EXPECT_TRUE(Corners(face) == before) << "Ctrl+Z did not put the face back";
}

// A split dragged with the left button from one point of the main window's
// client area to another; done once the split is where it was let go of.
void DragSplit(CXClient& x, QPoint from, QPoint to, const std::function<bool()>& moved)
{
    QWidget* client = Main()->centralWidget();
    const QPoint start = client->mapToGlobal(from), end = client->mapToGlobal(to);
    x.MoveTo(start.x(), start.y());
    x.Button(1, true);
    x.MoveTo(end.x(), end.y());
    x.Button(1, false);
    EXPECT_TRUE(QUARNEDX_Until(moved)) << "the split was not dragged";
}

// The main window placed on the screen at that size, its split dragged to
// its middle (the split keeps its place when the window is made smaller,
// and one past the window's edge leaves no room for the views at its
// right), and the whole map brought into its views (Edit > Zoom all).
void PlaceMain(CXClient& x, QRect where)
{
    Main()->resize(where.size());
    Main()->move(where.topLeft());
    EXPECT_TRUE(QUARNEDX_Until([&] { return QUARNEDX_FrameOnScreen(x, Main()) == where; }))
        << "the main window is not where it was put";
    QUARNEDX_KeyboardInMain(x);
    QWidget* client = Main()->centralWidget();
    const int toolbar = Main()->ToolBar()->sizeHint().height();
    const int status = Main()->StatusBar()->sizeHint().height();
    const QPoint middle(client->width() / 2, (client->height() - toolbar - status) / 2 + toolbar);
    // Pressed in the gap between the views, within two pixels of the split.
    DragSplit(x, QPoint(std::min(Main()->SplitX(), client->width() - 1), toolbar + 8),
              QPoint(middle.x(), toolbar + 8), [&] { return Main()->SplitX() == middle.x(); });
    DragSplit(x, QPoint(8, Main()->SplitY()), QPoint(8, middle.y()), [&] { return Main()->SplitY() == middle.y(); });
    QUARNEDX_ChooseCommand(x, "&Edit", CMD_ZOOM_ALL);
    QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
}

// The window that the opener brings, where the X server shows it against
// the main window as it shows it: its middle on the main window's middle
// (to a pixel), pushed no further than back inside the screen where the
// main window hangs past the screen's edge. Then, with a tab named, that
// page of the sheet shown: the sheet may grow for it, and the X server still
// shows it inside the screen with its OK and Cancel. Then Cancel.
void OpensCentred(CJourney& journey, CXClient& x, const std::string& name, const std::function<void()>& open,
                  const char* moment = nullptr, const char* tab = nullptr)
{
    const QRect main = QUARNEDX_FrameOnScreen(x, Main());
    int screenWidth = 0, screenHeight = 0;
    x.ScreenSize(screenWidth, screenHeight);
    QRect shown;
    {
        CModals modals(journey, x, nullptr, "", [&](QWidget* dialog) {
            shown = QUARNEDX_FrameOnScreen(x, dialog);
            if (moment)
                journey.SaveScreen(moment);
            if (auto* sheet = dynamic_cast<CPropertySheet*>(dialog); sheet && tab) {
                QUARNEDX_ShowTab(x, sheet, tab);
                ASSERT_TRUE(DLG_Find<QAbstractButton>(sheet, DLG_IDOK) &&
                            DLG_Find<QAbstractButton>(sheet, DLG_IDCANCEL));
                QUARNEDX_ExpectInsideScreen(x, sheet, name + " on its page " + tab);
                journey.SaveScreen((std::string(moment ? moment : "sheet") + " " + tab).c_str());
            }
            QUARNEDX_Cancel(x, dialog);
        });
        open();
        ASSERT_TRUE(modals.Done(1)) << name << " brought no window";
    }
    const int left = std::clamp(main.x() + (main.width() - shown.width()) / 2, 0, screenWidth - shown.width());
    const int top = std::clamp(main.y() + (main.height() - shown.height()) / 2, 0, screenHeight - shown.height());
    const auto at = [](QRect r) {
        return std::to_string(r.width()) + " x " + std::to_string(r.height()) + " at (" + std::to_string(r.x()) +
               ", " + std::to_string(r.y()) + ")";
    };
    const std::string said = name + ": " + at(shown) + " over the main window's " + at(main);
    EXPECT_NEAR(shown.x(), left, 1) << said;
    EXPECT_NEAR(shown.y(), top, 1) << said;
    EXPECT_TRUE(QRect(0, 0, screenWidth, screenHeight).contains(shown)) << said << " passes the screen's edge";
}

struct Row {
    std::string command; // and the key or menu path that gives it
    std::string effect;
    std::function<void()> act;
};

void journey_Run(CJourney& journey, CXClient& x)
{
    journey.Step("the window comes up", [&] {
        ASSERT_TRUE(Main());
        Main()->resize(1580, 980);
        QUARNEDX_KeyboardInMain(x);
    });

    Prism prism;
    uint32_t cap = UINT32_MAX;  // the prism's face clicked in its middle
    std::vector<Corner> capCorners; // its corners before Ctrl+P
    std::string savedFaces;     // the face count when the map was saved
    const std::string marker = "// the mapper's own line";
    uint32_t cutter = UINT32_MAX;
    QPoint far;                   // a spot of the copied face away from the pasted one
    std::vector<Corner> cutterCorners;
    FaceProperties capProps{};

    std::vector<Row> rows = {
        {"File > New map (Ctrl+N)", "a new map: title Untitled, no faces, the views shown",
         [&] { NewMap(journey, x); }},
        {"Generate > Generate prism (Ctrl+G) over the Top view scrolled aside with the arrows",
         "the dialog Generate Prism; its OK and Enter build six faces, 256 across, 128 high, in the view's middle",
         [&] {
             for (int press = 0; press < 8; ++press)
                 KeyOverTop(x, XK_Right);
             GeneratePrism(journey, x, prism);
             EXPECT_GT(std::max(std::abs(prism.cx), std::abs(prism.cz)), 64 + 128 + 8)
                 << "the prism lies at the origin, not in the middle of the view scrolled aside";
         }},
        {"Prefab > Load prefab...", "the chooser; a box of six faces 128 a side about the origin, selected",
         [&] {
             LoadBox(journey, x);
             QUARNEDX_SaveTitled(journey, "prism-and-box");
         }},
    };
    // The mode keys over a view, and Tab from the last mode to the first.
    const std::pair<unsigned long, const char*> modes[] = {
        {XK_v, "Vertices (edit)"}, {XK_l, "Lines (edit)"},    {XK_c, "Faces (create)"},
        {XK_f, "Faces (edit)"},    {XK_p, "Prisms (create)"}, {XK_z, "Zones (edit)"},
        {XK_g, "Groups (edit)"},   {XK_t, "Things (create, edit)"}, {XK_Tab, "Vertices (edit)"},
        {XK_Tab, "Lines (edit)"}};
    for (const auto& [key, name] : modes) {
        const std::string shown = std::string("Mode: ") + name;
        const std::string keyName = key == XK_Tab ? "Tab" : std::string(1, char(key - XK_a + 'A'));
        rows.push_back({"Mode key " + keyName, "the status bar reads \"" + shown + "\"", [&, key, shown] {
                            KeyOverTop(x, key);
                            EXPECT_TRUE(QUARNEDX_Until([&] { return Part(7) == shown; })) << "it reads " << Part(7);
                        }});
    }
    // From the middle size, each way; "Increase" makes the squares bigger.
    const std::pair<unsigned long, const char*> grids[] = {
        {XK_bracketleft, "128"}, {XK_bracketright, "64"}, {XK_bracketright, "32"}, {XK_bracketleft, "64"}};
    rows.push_back({"the grid at the start", "the status bar reads \"Grid: 64\"", [&] { EXPECT_EQ(Part(5), "Grid: 64"); }});
    for (const auto& [key, size] : grids) {
        const std::string shown = std::string("Grid: ") + size;
        rows.push_back({key == XK_bracketleft ? "Increase grid size ([)" : "Decrease grid size (])",
                        "the status bar reads \"" + shown + "\"", [&, key, shown] {
                            KeyOverTop(x, key);
                            EXPECT_TRUE(QUARNEDX_Until([&] { return Part(5) == shown; })) << "it reads " << Part(5);
                        }});
    }
    const std::vector<Row> more = {
        {"Edit > Zoom all", "the Top view, scrolled away from the prism with the arrows, shows all of it again",
         [&] {
             for (int press = 0; press < 40 && AllInSightOnTop(); ++press)
                 KeyOverTop(x, XK_Right);
             ASSERT_FALSE(AllInSightOnTop()) << "the arrows did not scroll the prism out of sight";
             QUARNEDX_ChooseCommand(x, "&Edit", CMD_ZOOM_ALL);
             EXPECT_TRUE(QUARNEDX_Until(AllInSightOnTop)) << "Zoom all left the prism out of sight";
         }},
        {"Deselect all (S)", "the face clicked is no longer selected",
         [&] {
             cap = PickFace(x, kSpot.x(), kSpot.y());
             KeyOverTop(x, XK_s);
             EXPECT_EQ(Text(SelectedFaces()), "{}");
         }},
        {"Edit > Scale (E), 2 typed, OK", "the face clicked twice as big about its middle: 256 across; Ctrl+Z takes "
                                         "it back",
         [&] { Transform(journey, x, XK_e, 1092, "2", [](const Corner& c) { return Corner{2 * c.x, c.y, 2 * c.z}; }); }},
        {"Edit > Rotate (O), 45 typed, OK", "the square face clicked turned into a diamond: its corners on the axes",
         [&] {
             // An eighth of a turn from +X towards +Z about the middle: a
             // corner 64 along each axis turns onto an axis, 90.5 out, which
             // the whole units of a corner take as 91.
             Transform(journey, x, XK_o, 1101, "45", [](const Corner& c) {
                 const double r = std::hypot(double(c.x), double(c.z));
                 const double a = std::atan2(double(c.z), double(c.x)) + M_PI / 4;
                 return Corner{int(std::lround(r * std::cos(a))), c.y, int(std::lround(r * std::sin(a)))};
             });
         }},
        {"Edit > Flip horizontally (H)", "each corner of the face clicked mirrored across the middle (X)",
         [&] { Transform(journey, x, XK_h, 0, "", [](const Corner& c) { return Corner{-c.x, c.y, c.z}; }); }},
        {"Edit > Flip vertically (J)", "each corner of the face clicked mirrored along the middle (Z)",
         [&] { Transform(journey, x, XK_j, 0, "", [](const Corner& c) { return Corner{c.x, c.y, -c.z}; }); }},
        {"Edit > Flip face(s) (I)", "the face clicked turned over: its corners the other way round",
         [&] { Transform(journey, x, XK_i, 0, "", nullptr); }},
        {"Advanced > Hide face(s) (Ctrl+H)", "the face clicked is hidden, the others shown",
         [&] {
             cap = PickFace(x, kSpot.x(), kSpot.y());
             KeyOverTop(x, XK_h, true);
             EXPECT_EQ(Text(HiddenFaces()), Text({cap}));
         }},
        {"Advanced > Unhide all faces (Ctrl+U)", "no face hidden",
         [&] {
             KeyOverTop(x, XK_u, true);
             EXPECT_EQ(Text(HiddenFaces()), "{}");
         }},
        {"Advanced > Hide unselected face(s) (Ctrl+E)", "every face but the one clicked is hidden",
         [&] {
             cap = PickFace(x, kSpot.x(), kSpot.y());
             KeyOverTop(x, XK_e, true);
             std::vector<uint32_t> others = AllFaces();
             others.erase(std::remove(others.begin(), others.end(), cap), others.end());
             EXPECT_EQ(Text(HiddenFaces()), Text(others));
             KeyOverTop(x, XK_u, true);
             EXPECT_EQ(Text(HiddenFaces()), "{}") << "Ctrl+U";
         }},
        {"Advanced > Zone faces", "the status bar counts one zone more",
         [&] {
             cap = PickFace(x, kSpot.x(), kSpot.y());
             const std::string more = std::to_string(std::atoi(Part(2).c_str()) + 1) + " zones";
             QUARNEDX_ChooseCommand(x, "&Advanced", CMD_ZONE_FACES);
             EXPECT_TRUE(QUARNEDX_Until([&] { return Part(2) == more; })) << Part(2);
         }},
        {"Advanced > Unzone faces", "the zone clicked in Zones mode is gone: one zone fewer",
         [&] {
             const std::string fewer = std::to_string(std::atoi(Part(2).c_str()) - 1) + " zones";
             QUARNEDX_PointAt(x, Top(), QUARNEDX_OnTop(kSpot.x(), kSpot.y()));
             QUARNEDX_Mode(x, XK_z, EDITMODE_ZONES);
             QUARNEDX_ClickTop(x, QUARNEDX_OnTop(kSpot.x(), kSpot.y()));
             QUARNEDX_ChooseCommand(x, "&Advanced", CMD_UNZONE_FACES);
             EXPECT_TRUE(QUARNEDX_Until([&] { return Part(2) == fewer; })) << Part(2);
         }},
        {"Advanced > Group faces", "the status bar counts one group more (the prism is one already)",
         [&] {
             cap = PickFace(x, kSpot.x(), kSpot.y());
             const std::string more = std::to_string(std::atoi(Part(3).c_str()) + 1) + " groups";
             QUARNEDX_ChooseCommand(x, "&Advanced", CMD_GROUP_FACES);
             EXPECT_TRUE(QUARNEDX_Until([&] { return Part(3) == more; })) << Part(3);
         }},
        {"Advanced > Ungroup faces", "the group clicked in Groups mode is gone: one group fewer",
         [&] {
             const std::string fewer = std::to_string(std::atoi(Part(3).c_str()) - 1) + " groups";
             QUARNEDX_PointAt(x, Top(), QUARNEDX_OnTop(kSpot.x(), kSpot.y()));
             QUARNEDX_Mode(x, XK_g, EDITMODE_GROUPS);
             QUARNEDX_ClickTop(x, QUARNEDX_OnTop(kSpot.x(), kSpot.y()));
             QUARNEDX_ChooseCommand(x, "&Advanced", CMD_UNGROUP_FACES);
             EXPECT_TRUE(QUARNEDX_Until([&] { return Part(3) == fewer; })) << Part(3);
         }},
        {"Advanced > Split line(s) (Ctrl+P)", "the face clicked gains a corner in the middle of each edge: 8 corners",
         [&] {
             cap = PickFace(x, kSpot.x(), kSpot.y());
             capCorners = Corners(cap);
             ASSERT_EQ(capCorners.size(), 4u);
             const std::string vertices = Part(0);
             KeyOverTop(x, XK_p, true);
             std::vector<Corner> expected;
             for (size_t k = 0; k < 4; ++k) {
                 const Corner& a = capCorners[k];
                 const Corner& b = capCorners[(k + 1) % 4];
                 expected.push_back(a);
                 expected.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2});
             }
             EXPECT_TRUE(Corners(cap) == expected) << "the face's corners are not its old ones with the middles";
             const int before = std::atoi(vertices.c_str());
             EXPECT_EQ(Part(0), std::to_string(before + 4) + " vertices");
         }},
        {"Advanced > Fix seams", "each side meeting the split face takes the new middle corner of their edge",
         [&] {
             const auto middles = [&] {
                 std::vector<Corner> m;
                 for (size_t k = 0; k < 4; ++k) {
                     const Corner& a = capCorners[k];
                     const Corner& b = capCorners[(k + 1) % 4];
                     m.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2});
                 }
                 return m;
             }();
             const auto holders = [&](const Corner& m) {
                 int n = 0;
                 for (uint32_t slot : AllFaces()) {
                     const std::vector<Corner> c = Corners(slot);
                     n += slot != cap && std::find(c.begin(), c.end(), m) != c.end();
                 }
                 return n;
             };
             for (const Corner& m : middles)
                 ASSERT_EQ(holders(m), 0) << "a side has the middle corner before Fix seams";
             QUARNEDX_ChooseCommand(x, "&Advanced", CMD_FIX_SEAMS);
             QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
             for (const Corner& m : middles)
                 EXPECT_EQ(holders(m), 1) << "the sides holding the corner (" << m.x << ", " << m.y << ", " << m.z
                                          << ")";
         }},
        {"Advanced > Split face planes... on a flat face", "the message that no split is needed; the face stays",
         [&] {
             ASSERT_EQ(Text(SelectedFaces()), Text({cap}));
             const size_t faces = MAP_CountFaces();
             CModals modals(journey, x);
             QUARNEDX_ChooseCommand(x, "&Advanced", CMD_SPLIT_FACE_PLANES);
             ASSERT_TRUE(modals.Done(1));
             EXPECT_EQ(modals.came[0].text, "All face vertices are coplanar. No split needed.");
             EXPECT_EQ(MAP_CountFaces(), faces);
         }},
        {"Advanced > Split face planes... on a face with a corner raised by 32 in its vertex sheet",
         "a fan of 6 triangles over its 8 corners, each with the face's texture and properties",
         [&] {
             capProps = MAP_GetFace(cap)->props;
             const std::vector<Corner> corners = Corners(cap);
             // The Vertices mode shows the corners of the face selected.
             const Corner raised = corners[1];
             QUARNEDX_PointAt(x, Top(), QUARNEDX_OnTop(raised.x, raised.z));
             QUARNEDX_Mode(x, XK_v, EDITMODE_VERTICES);
             {
                 CModals modals(journey, x, nullptr, "", [&](QWidget* dialog) {
                     QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(dialog, 1030), std::to_string(raised.y + 32));
                     QUARNEDX_Ok(x, dialog);
                 });
                 QUARNEDX_ClickTop(x, QUARNEDX_OnTop(raised.x, raised.z), 3);
                 ASSERT_TRUE(modals.Done(1)) << "the right click brought no vertex sheet";
             }
             std::vector<Corner> now = Corners(cap);
             ASSERT_EQ(now[1].y, raised.y + 32) << "the corner was not raised";
             QUARNEDX_PointAt(x, Top(), QUARNEDX_OnTop(raised.x, raised.z));
             QUARNEDX_Mode(x, XK_f, EDITMODE_FACES);
             ASSERT_EQ(Text(SelectedFaces()), Text({cap}));
             const std::vector<uint32_t> before = AllFaces();
             QUARNEDX_ChooseCommand(x, "&Advanced", CMD_SPLIT_FACE_PLANES);
             ASSERT_TRUE(QUARNEDX_Until([&] { return MAP_GetFace(cap) == nullptr || AllFaces() != before; }));
             QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
             std::vector<uint32_t> fresh;
             for (uint32_t slot : AllFaces())
                 if (std::find(before.begin(), before.end(), slot) == before.end() || slot == cap)
                     fresh.push_back(slot);
             EXPECT_EQ(MAP_CountFaces(), before.size() - 1 + 6) << "faces after the split";
             EXPECT_EQ(fresh.size(), 6u) << "the new faces " << Text(fresh);
             for (uint32_t slot : fresh) {
                 const std::vector<Corner> c = Corners(slot);
                 EXPECT_EQ(c.size(), 3u) << "face " << slot;
                 for (const Corner& corner : c)
                     EXPECT_NE(std::find(now.begin(), now.end(), corner), now.end())
                         << "a corner of face " << slot << " is none of the split face's";
                 EXPECT_EQ(PropsDifference(capProps, MAP_GetFace(slot)->props), "")
                     << "the triangle " << slot << " does not look like the face it was split from";
                 EXPECT_EQ(MAP_GetFace(slot)->texture != nullptr, true) << "the triangle " << slot << " has no texture";
             }
         }},
        {"Advanced > Hide non-rendered face(s)", "the face given Don't render in its sheet is hidden, no other",
         [&] {
             const uint32_t face = PickFace(x, 30, 20);
             {
                 CModals modals(journey, x, nullptr, "", [&](QWidget* dialog) {
                     auto* sheet = dynamic_cast<CPropertySheet*>(dialog);
                     ASSERT_TRUE(sheet) << "the face's sheet is no sheet";
                     QWidget* page = QUARNEDX_ShowTab(x, sheet, "Properties");
                     auto* box = DLG_Find<QCheckBox>(page, 1144);
                     ASSERT_TRUE(box) << "no Don't render";
                     QUARNEDX_Click(x, box, QPoint(8, box->height() / 2));
                     EXPECT_TRUE(QUARNEDX_Until([box] { return box->checkState() == Qt::Checked; }))
                         << "one click on the unticked box does not tick it";
                     QUARNEDX_Ok(x, dialog);
                 });
                 QUARNEDX_ClickTop(x, QUARNEDX_OnTop(30, 20), 3);
                 ASSERT_TRUE(modals.Done(1)) << "the right click brought no sheet";
             }
             ASSERT_TRUE(MAP_GetFace(face)->props.flags & 0x10) << "the sheet's OK did not keep Don't render";
             QUARNEDX_ChooseCommand(x, "&Advanced", CMD_HIDE_NON_RENDERED);
             QUARNEDX_Ticks(2);
             EXPECT_EQ(Text(HiddenFaces()), Text({face}));
             KeyOverTop(x, XK_u, true);
             EXPECT_EQ(Text(HiddenFaces()), "{}") << "Ctrl+U";
         }},
        {"Edit > Find... (Ctrl+F) in Things mode", "the dialog Find; Type EditorCamera found: the camera alone selected",
         [&] {
             QUARNEDX_PointAt(x, Top(), QUARNEDX_OnTop(kSpot.x(), kSpot.y()));
             QUARNEDX_Mode(x, XK_t, EDITMODE_THINGS);
             CModals modals(journey, x, nullptr, "", [&](QWidget* dialog) {
                 EXPECT_EQ(dialog->windowTitle().toStdString(), "Find");
                 auto* by = DLG_Find<QComboBox>(dialog, 1223);
                 ASSERT_TRUE(by);
                 QUARNEDX_Click(x, by, by->rect().center());
                 ASSERT_TRUE(QUARNEDX_Until([by] { return by->view()->isVisible(); })) << "the list did not open";
                 QUARNEDX_Ticks(2);
                 const int type = by->findText("Type");
                 ASSERT_GE(type, 0);
                 QAbstractItemView* list = by->view();
                 QUARNEDX_Click(x, list->viewport(), list->visualRect(by->model()->index(type, 0)).center());
                 EXPECT_TRUE(QUARNEDX_Until([by] { return by->currentText() == "Type"; }));
                 QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(dialog, 1224), "EditorCamera");
                 QUARNEDX_Ok(x, dialog);
             });
             KeyOverTopForWindow(x, XK_f, true);
             ASSERT_TRUE(modals.Done(1)) << "Ctrl+F brought no dialog";
             std::vector<std::string> selected;
             for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
                 if (const auto* thing = dynamic_cast<const CMapObject*>(OBJECT_GetObject(i)); thing && thing->selected)
                     selected.push_back(thing->typeName);
             EXPECT_EQ(selected, std::vector<std::string>{"EditorCamera"});
         }},
        {"File > Save map as...", "the chooser; the map saved under the name typed, which the title shows",
         [&] {
             CModals modals(journey, x, nullptr, journey_map.string());
             QUARNEDX_ChooseCommand(x, "&File", CMD_SAVE_MAP_AS);
             EXPECT_TRUE(QUARNEDX_Until([&] { return QUARNEDX_Title(x) == Saved() && modals.Done(2); }))
                 << "the title reads " << QUARNEDX_Title(x);
             EXPECT_TRUE(fs::exists(journey_map));
             savedFaces = Part(1);
         }},
        {"File > Map properties...", "the dialog Map Properties; a name typed, OK: the title shows the change",
         [&] {
             CModals modals(journey, x, nullptr, "", [&](QWidget* dialog) {
                 EXPECT_EQ(dialog->windowTitle().toStdString(), "Map Properties");
                 QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(dialog, 1247), "Command table");
                 QUARNEDX_Ok(x, dialog);
             });
             QUARNEDX_ChooseCommand(x, "&File", CMD_MAP_PROPERTIES);
             ASSERT_TRUE(modals.Done(1));
             EXPECT_EQ(QUARNEDX_Title(x), Changed());
         }},
        {"File > Save map (Ctrl+S)", "the title without \"*\"; the file holds the name",
         [&] {
             CModals modals(journey, x);
             KeyOverTopForWindow(x, XK_s, true);
             EXPECT_TRUE(QUARNEDX_Until([&] { return QUARNEDX_Title(x) == Saved(); }))
                 << "the title reads " << QUARNEDX_Title(x);
             EXPECT_TRUE(Holds(journey_map, "Command table"));
         }},
        {"Script > Edit script...", "the script opened for editing; Yes to keeping the changes: the map holds the "
                                    "line added, saved with Ctrl+S",
         [&] {
             CModals modals(journey, x, [](const std::string& text) {
                 return text == "Do you want to save the changes to your script?" ? QMessageBox::Yes : QMessageBox::No;
             });
             QUARNEDX_ChooseCommand(x, "S&cript", CMD_EDIT_SCRIPT);
             ASSERT_TRUE(modals.Done(1));
             EXPECT_EQ(modals.came[0].text, "Do you want to save the changes to your script?");
             EXPECT_EQ(QUARNEDX_Title(x), Changed());
             KeyOverTopForWindow(x, XK_s, true);
             EXPECT_TRUE(QUARNEDX_Until([&] { return QUARNEDX_Title(x) == Saved(); }));
             EXPECT_TRUE(Holds(journey_map, marker)) << "the saved map has not the script's new line";
         }},
        {"File > Close map", "no map: title Untitled, the views gone, the status bar empty",
         [&] {
             CModals modals(journey, x);
             QUARNEDX_ChooseCommand(x, "&File", CMD_CLOSE_MAP);
             EXPECT_TRUE(QUARNEDX_Until([] { return !MAP_IsMapLoaded() && !Main()->HasViews(); }));
             EXPECT_EQ(QUARNEDX_Title(x), "QuarnEd - Untitled");
             EXPECT_EQ(Part(1), "");
             EXPECT_TRUE(modals.came.empty()) << "a question came for a saved map";
         }},
        {"File > Open map... (Ctrl+O)", "the saved map again: its faces, and the name in Map properties",
         [&] {
             {
                 CModals modals(journey, x, nullptr, journey_map.string());
                 QUARNEDX_KeyboardInMain(x);
                 QUARNEDX_CtrlKey(x, XK_o);
                 ASSERT_TRUE(QUARNEDX_Until([] { return MAP_IsMapLoaded() && Top() && Top()->isVisible(); }));
                 EXPECT_TRUE(modals.Done(1));
             }
             QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
             EXPECT_EQ(QUARNEDX_Title(x), Saved());
             EXPECT_EQ(Part(1), savedFaces);
             std::string name;
             CModals modals(journey, x, nullptr, "", [&](QWidget* dialog) {
                 name = DLG_Find<QLineEdit>(dialog, 1247)->text().toStdString();
                 QUARNEDX_Cancel(x, dialog);
             });
             QUARNEDX_ChooseCommand(x, "&File", CMD_MAP_PROPERTIES);
             ASSERT_TRUE(modals.Done(1));
             EXPECT_EQ(name, "Command table");
         }},
        {"File > New map (Ctrl+N) and Prefab > Load prefab... again", "a new map with the box alone",
         [&] {
             NewMap(journey, x);
             LoadBox(journey, x);
         }},
        {"File > Check for problems... (F4)", "the box, with no player start, is said to have none",
         [&] {
             CModals modals(journey, x, [](const std::string&) { return QMessageBox::Ok; });
             KeyOverTopForWindow(x, XK_F4);
             ASSERT_TRUE(modals.Done(1)) << "F4 brought nothing";
             std::string said;
             for (const auto& came : modals.came)
                 said += came.title + ": " + came.text + "\n";
             EXPECT_NE(said.find("No player start found!"), std::string::npos) << said;
         }},
        {"File > Run map! (F5)", "the question about the problems found, Yes: they are shown and no game is started",
         [&] {
             CModals modals(journey, x, [](const std::string& text) {
                 return text.rfind("Some problems", 0) == 0 ? QMessageBox::Yes : QMessageBox::Ok;
             });
             KeyOverTopForWindow(x, XK_F5);
             ASSERT_TRUE(modals.Done(2)) << "F5 brought nothing";
             EXPECT_EQ(modals.came[0].text, "Some problems were found with the map. Do you want to look at them now?");
             EXPECT_EQ(modals.came[1].text, "No player start found!");
             for (const auto& entry : fs::recursive_directory_iterator(journey_folder))
                 EXPECT_NE(entry.path().filename(), "tempmap.map") << "the map was saved to be run";
         }},
        {"the face's sheet: X offset 32 typed, OK; then Edit > Copy (Ctrl+C)",
         "the face's X offset 32, and the status bar says \"Copied 1 face.\"",
         [&] {
             cap = PickFace(x, kSpot.x(), kSpot.y());
             {
                 CModals modals(journey, x, nullptr, "", [&](QWidget* dialog) {
                     auto* sheet = dynamic_cast<CPropertySheet*>(dialog);
                     ASSERT_TRUE(sheet) << "the face's sheet is no sheet";
                     QWidget* page = QUARNEDX_ShowTab(x, sheet, "Appearance");
                     QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(page, 1066), "32");
                     QUARNEDX_Ok(x, dialog);
                 });
                 QUARNEDX_ClickTop(x, QUARNEDX_OnTop(kSpot.x(), kSpot.y()), 3);
                 ASSERT_TRUE(modals.Done(1)) << "the right click brought no sheet";
             }
             ASSERT_EQ(MAP_GetFace(cap)->props.offsetX, 32.0f) << "the sheet's OK did not keep the X offset";
             capProps = MAP_GetFace(cap)->props;
             capCorners = Corners(cap);
             KeyOverTop(x, XK_c, true, QUARNEDX_OnTop(kSpot.x(), kSpot.y()));
             EXPECT_EQ(Notice(), "Copied 1 face.");
         }},
        {"the clipboard read by a second program on the X server, as another editor's Paste reads it",
         "the copied face, every field as the face has it but the tag, which a paste never keeps, and each corner "
         "with its place and values",
         [&] {
             FaceProperties expected = capProps;
             expected.tag = 0;
             std::string wanted = "face " + FIELDS_Line(FIELDS_Places(expected, FIELDS_Face())) + "\n";
             for (uint32_t vertex : MAP_GetFace(cap)->vertices) {
                 EditorVertex corner = *MAP_GetVertex(vertex);
                 wanted += "corner " + FIELDS_Line(FIELDS_Places(corner, FIELDS_VertexData())) + "\n";
             }
             QProcess reader;
             reader.start(QUARN_CLIPBOARD_READER, {});
             // QuarnEd answers the reader's request from its own event loop.
             ASSERT_TRUE(QUARNEDX_Until([&] { return reader.state() == QProcess::NotRunning; }))
                 << "the second program did not end";
             EXPECT_EQ(reader.exitCode(), 0) << "the second program found no block it could read";
             EXPECT_EQ(reader.readAllStandardOutput().toStdString(), wanted);
         }},
        {"Edit > Paste (Ctrl+V), placed with a click", "a seventh face of the copied face's shape, at its height",
         [&] {
             const std::vector<uint32_t> before = AllFaces();
             const QPoint at = QUARNEDX_OnTop(108, -12);
             KeyOverTop(x, XK_v, true, at);
             ASSERT_TRUE(QUARNEDX_Until([] { return MAP_GetDragCopies(); })) << "Ctrl+V pasted nothing";
             QUARNEDX_ClickTop(x, at);
             ASSERT_TRUE(QUARNEDX_Until([] { return !MAP_GetDragCopies(); })) << "the click placed nothing";
             EXPECT_EQ(Part(1), "7 faces");
             for (uint32_t slot : AllFaces())
                 if (std::find(before.begin(), before.end(), slot) == before.end())
                     cutter = slot;
             ASSERT_NE(cutter, UINT32_MAX);
             cutterCorners = Corners(cutter);
             EXPECT_TRUE(Shape(cutterCorners) == Shape(capCorners)) << "the pasted face has another shape";
             EXPECT_EQ(cutterCorners[0].y, capCorners[0].y) << "the pasted face lies at another height";
             // Every field as the copied face's, but the tag: a paste keeps none.
             FaceProperties expected = capProps;
             expected.tag = 0;
             EXPECT_EQ(PropsDifference(expected, MAP_GetFace(cutter)->props), "");
         }},
        {"the pasted face's sheet, and the copied face's (right clicks)",
         "every field of every page of the pasted face's sheet reads as the copied face's, X offset 32.0000 among "
         "them",
         [&] {
             ASSERT_EQ(capProps.tag, 0) << "the copied face has a tag, which its copy would not keep";
             const auto pasted = ReadSheet(journey, x, InsideOnly(cutter, cap), "pasted-face-sheet");
             const auto copied = ReadSheet(journey, x, InsideOnly(cap, cutter), "copied-face-sheet");
             EXPECT_EQ(pasted.first, "Edit Face " + std::to_string(cutter));
             EXPECT_EQ(copied.first, "Edit Face " + std::to_string(cap));
             EXPECT_EQ(pasted.second, copied.second);
             EXPECT_NE(std::find(pasted.second.begin(), pasted.second.end(), "Appearance 1066 32.0000"),
                       pasted.second.end())
                 << "the pasted face's X offset";
             ASSERT_EQ(Text(SelectedFaces()), "{}");
             // The pasted face selected again, as Carve wants it.
             QUARNEDX_ClickTop(x, QUARNEDX_OnTop(InsideOnly(cutter, cap).x(), InsideOnly(cutter, cap).y()));
             EXPECT_EQ(Text(SelectedFaces()), Text({cutter}));
         }},
        {"Advanced > Carve (R) with the pasted face", "the copied face has a hole where the pasted one lies over it; "
                                                      "the rest of it, in pieces, keeps its texture",
         [&] {
             ASSERT_EQ(Text(SelectedFaces()), Text({cutter})) << "the placed face is not the one selected";
             const int y = capCorners[0].y;
             const auto middle = [](const std::vector<Corner>& corners) {
                 double m[2] = {0, 0};
                 for (const Corner& c : corners) {
                     m[0] += double(c.x) / double(corners.size());
                     m[1] += double(c.z) / double(corners.size());
                 }
                 return std::pair<double, double>(m[0], m[1]);
             };
             const auto [ax, az] = middle(capCorners);
             const auto [bx, bz] = middle(cutterCorners);
             const double dx = bx - ax, dz = bz - az;
             ASSERT_TRUE(std::fabs(dx) < 128 && std::fabs(dz) < 128 && std::max(std::fabs(dx), std::fabs(dz)) > 48)
                 << "the pasted face lies " << dx << ", " << dz << " from the copied one";
             // Halfway between their middles, and as far on the other side.
             const double inside[2] = {ax + dx / 2 + 0.5, az + dz / 2 + 0.5},
                          outside[2] = {ax - dx / 2 + 0.5, az - dz / 2 + 0.5};
             far = QPoint(int(std::lround(outside[0])), int(std::lround(outside[1])));
             ASSERT_EQ(FlatFacesAt(y, inside[0], inside[1]).size(), 2u);
             KeyOverTop(x, XK_r, false, QUARNEDX_OnTop(0, -100));
             QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
             EXPECT_EQ(Text(FlatFacesAt(y, inside[0], inside[1])), Text({cutter}))
                 << "under the pasted face";
             const std::vector<uint32_t> rest = FlatFacesAt(y, outside[0], outside[1]);
             EXPECT_EQ(rest.size(), 1u) << "the copied face's far part";
             for (uint32_t slot : rest)
                 EXPECT_EQ(PropsDifference(capProps, MAP_GetFace(slot)->props), "") << "the piece " << slot;
             QUARNEDX_SaveTitled(journey, "carved");
         }},
        {"Edit > Delete (Del)", "the pasted face gone, one face fewer",
         [&] {
             const size_t faces = MAP_CountFaces();
             KeyOverTop(x, XK_Delete, false, QUARNEDX_OnTop(0, -100));
             EXPECT_EQ(MAP_CountFaces(), faces - 1);
             EXPECT_EQ(MAP_GetFace(cutter), nullptr);
         }},
        {"Edit > Undo (Ctrl+Z)", "the deleted face back where it was",
         [&] {
             const size_t faces = MAP_CountFaces();
             KeyOverTop(x, XK_z, true);
             EXPECT_EQ(MAP_CountFaces(), faces + 1);
             bool back = false;
             for (uint32_t slot : AllFaces())
                 back = back || Corners(slot) == cutterCorners;
             EXPECT_TRUE(back) << "no face with the deleted face's corners";
         }},
        {"Edit > Redo (Ctrl+Y)", "the face deleted again",
         [&] {
             const size_t faces = MAP_CountFaces();
             KeyOverTop(x, XK_y, true);
             EXPECT_EQ(MAP_CountFaces(), faces - 1);
             for (uint32_t slot : AllFaces())
                 EXPECT_FALSE(Corners(slot) == cutterCorners) << "the deleted face is still there";
         }},
        {"Edit > Cut (Ctrl+X)", "\"Cut 1 face.\", the face gone; Ctrl+V and a click put it back",
         [&] {
             const uint32_t face = PickFace(x, far.x(), far.y());
             const std::vector<Corner> shape = Shape(Corners(face));
             const size_t faces = MAP_CountFaces();
             KeyOverTop(x, XK_x, true, QUARNEDX_OnTop(far.x(), far.y()));
             EXPECT_EQ(Notice(), "Cut 1 face.");
             EXPECT_EQ(MAP_CountFaces(), faces - 1);
             const QPoint at = QUARNEDX_OnTop(far.x(), far.y());
             KeyOverTop(x, XK_v, true, at);
             ASSERT_TRUE(QUARNEDX_Until([] { return MAP_GetDragCopies(); })) << "Ctrl+V pasted nothing";
             QUARNEDX_ClickTop(x, at);
             ASSERT_TRUE(QUARNEDX_Until([] { return !MAP_GetDragCopies(); }));
             EXPECT_EQ(MAP_CountFaces(), faces);
             const std::vector<uint32_t> selected = SelectedFaces();
             ASSERT_EQ(selected.size(), 1u);
             EXPECT_TRUE(Shape(Corners(selected[0])) == shape) << "the face pasted back has another shape";
         }},
        {"Prefab > Save selection to prefab...", "the chooser; a prefab file of the one face selected",
         [&] {
             cap = PickFace(x, far.x(), far.y());
             capCorners = Corners(cap);
             CModals modals(journey, x, nullptr, journey_prefab.string());
             QUARNEDX_ChooseCommand(x, "&Prefab", CMD_SAVE_PREFAB);
             ASSERT_TRUE(modals.Done(1));
             const std::string bytes = Bytes(journey_prefab);
             ASSERT_GE(bytes.size(), 16u) << "no prefab written";
             uint32_t head[4];
             memcpy(head, bytes.data(), 16);
             EXPECT_EQ(bytes.substr(0, 4), "PPFB");
             EXPECT_EQ(head[2], capCorners.size()) << "corners in the prefab";
             EXPECT_EQ(head[3], 1u) << "faces in the prefab";
         }},
        {"Prefab > Load prefab...",
         "the chooser; one face more, of the saved face's shape, selected, about the origin; the first click on the "
         "bare grid deselects it",
         [&] {
             const std::vector<uint32_t> before = AllFaces();
             CModals modals(journey, x, nullptr, journey_prefab.string());
             QUARNEDX_ChooseCommand(x, "&Prefab", CMD_LOAD_PREFAB);
             ASSERT_TRUE(modals.Done(1));
             ASSERT_TRUE(QUARNEDX_Until([&] { return MAP_CountFaces() == before.size() + 1; }));
             uint32_t fresh = UINT32_MAX;
             for (uint32_t slot : AllFaces())
                 if (std::find(before.begin(), before.end(), slot) == before.end())
                     fresh = slot;
             ASSERT_NE(fresh, UINT32_MAX);
             EXPECT_TRUE(MAP_GetFace(fresh)->selected) << "the loaded face is not selected";
             const std::vector<Corner> loaded = Corners(fresh);
             EXPECT_TRUE(Shape(loaded) == Shape(capCorners)) << "the loaded face has another shape";
             int low[3] = {1 << 20, 1 << 20, 1 << 20}, high[3] = {-(1 << 20), -(1 << 20), -(1 << 20)};
             for (const Corner& c : loaded) {
                 const int p[3] = {c.x, c.y, c.z};
                 for (int a = 0; a < 3; ++a) {
                     low[a] = std::min(low[a], p[a]);
                     high[a] = std::max(high[a], p[a]);
                 }
             }
             for (int a = 0; a < 3; ++a)
                 EXPECT_LE(std::abs(low[a] + high[a]), 1) << "the loaded face is not about the origin on axis " << a;
             // The mapper's first click after the load counts: one on the
             // bare grid in Faces (edit) deselects the loaded face.
             const QPoint bare(4, Top()->height() - 4);
             QUARNEDX_PointAt(x, Top(), bare);
             QUARNEDX_Mode(x, XK_f, EDITMODE_FACES);
             QUARNEDX_ClickTop(x, bare);
             EXPECT_TRUE(QUARNEDX_Until([&] { return !MAP_GetFace(fresh)->selected; }))
                 << "the first click after loading the prefab did nothing";
         }},
    };
    rows.insert(rows.end(), more.begin(), more.end());

    // The six toggles of the Settings menu: the check mark flips, the
    // toolbar's button shows the same.
    // The camera of the new map stands inside the box, whose faces look out:
    // the 3D view shows the box's walls once back faces are drawn, and
    // differently once drawn orthogonally.
    const std::pair<int, const char*> toggles[] = {
        {SETTINGS_COMMAND_CONNECT_VERTICES, "Connect vertices"}, {SETTINGS_COMMAND_TEXTURE_LOCK, "Texture lock"},
        {SETTINGS_COMMAND_ENABLE_LIGHTING, "Enable lighting"},   {SETTINGS_COMMAND_BACK_FACES, "Display back faces"},
        {SETTINGS_COMMAND_ORTHOGONAL, "Orthogonal rendering"},   {SETTINGS_COMMAND_WIDESCREEN, "Widescreen rendering"}};
    for (const auto& [command, name] : toggles)
        rows.push_back({std::string("Settings > ") + name,
                        std::string("its check mark flips, and the toolbar's button with it") +
                            (command == SETTINGS_COMMAND_BACK_FACES || command == SETTINGS_COMMAND_ORTHOGONAL
                                 ? "; the 3D view changes"
                                 : ""),
                        [&, command = command] {
                            const bool was = Checked(x, "&Settings", command);
                            QImage before;
                            const bool seen =
                                command == SETTINGS_COMMAND_BACK_FACES || command == SETTINGS_COMMAND_ORTHOGONAL;
                            if (seen)
                                before = QUARNEDX_3DViewPicture();
                            QUARNEDX_ChooseCommand(x, "&Settings", command);
                            QUARNEDX_Ticks(2);
                            EXPECT_NE(Checked(x, "&Settings", command), was);
                            ASSERT_TRUE(ToolButton(command));
                            EXPECT_EQ(ToolButton(command)->isChecked(), !was) << "the toolbar's button";
                            if (seen) {
                                EXPECT_NE(QUARNEDX_3DViewPicture(), before) << "the 3D view looks the same";
                            }
                        }});

    const auto dialogRow = [&](const char* menu, int command, const char* title) {
        return [&, menu, command, title] {
            const std::string was = QUARNEDX_Title(x);
            CModals modals(journey, x);
            QUARNEDX_ChooseCommand(x, menu, command);
            ASSERT_TRUE(modals.Done(1));
            EXPECT_EQ(modals.came[0].title, title);
            EXPECT_EQ(modals.came.size(), 1u);
            EXPECT_EQ(QUARNEDX_Title(x), was) << "closing it changed the map";
        };
    };
    const std::vector<Row> last = {
        {"Settings > General settings...", "the sheet General Settings; Cancel", dialogRow("&Settings", CMD_GENERAL_SETTINGS, "General Settings")},
        {"Settings > General settings..., a face's and the camera's sheets (right clicks) in an 800 x 600 window",
         "each opens centred over the window; General settings stays inside the screen when the window hangs past "
         "its corner, also once its Lightmap page has grown it",
         [&] {
             int screenWidth = 0, screenHeight = 0;
             x.ScreenSize(screenWidth, screenHeight);
             const QRect was = QUARNEDX_FrameOnScreen(x, Main());
             const auto menu = [&](const char* title, int command) {
                 return [&x, title, command] {
                     QUARNEDX_KeyboardInMain(x);
                     QUARNEDX_ChooseCommand(x, title, command);
                 };
             };
             // A right click on what lights up under the pointer in the mode:
             // its sheet.
             const auto rightClick = [&](unsigned long key, int mode, QPoint world,
                                         std::function<bool()> lit) {
                 return [&x, key, mode, world, lit] {
                     const QPoint at = QUARNEDX_OnTop(world.x(), world.y());
                     QUARNEDX_PointAt(x, Top(), at);
                     QUARNEDX_Mode(x, key, mode);
                     QUARNEDX_HoverTop(x, at);
                     EXPECT_TRUE(QUARNEDX_Until(lit)) << "nothing lights up under the pointer";
                     QUARNEDX_ClickTop(x, at, 3);
                 };
             };
             PlaceMain(x, QRect(400, 200, 800, 600));
             const CEditorCamera* camera = PLAYER_GetEditorCamera();
             ASSERT_TRUE(camera);
             const QPoint cameraAt(int(camera->position[0]), int(camera->position[2]));
             // The middle of a face that lies flat, as the Top view shows it.
             QPoint faceAt;
             uint32_t flat = UINT32_MAX;
             for (uint32_t slot : AllFaces()) {
                 const std::vector<Corner> corners = Corners(slot);
                 const Box box = MapBox({slot});
                 if (corners.size() >= 3 && box.low[1] == box.high[1] && box.high[0] - box.low[0] >= 32 &&
                     box.high[2] - box.low[2] >= 32) {
                     flat = slot;
                     for (const Corner& c : corners)
                         faceAt += QPoint(c.x, c.z);
                     faceAt /= int(corners.size());
                     break;
                 }
             }
             ASSERT_NE(flat, UINT32_MAX) << "no face lies flat";
             OpensCentred(journey, x, "General settings", menu("&Settings", CMD_GENERAL_SETTINGS),
                          "general-settings-centred");
             OpensCentred(journey, x, "the face's sheet",
                          rightClick(XK_f, EDITMODE_FACES, faceAt, [faceAt] {
                              const EditorFace* lit = MAP_GetHighlightedFace();
                              for (uint32_t slot : AllFaces())
                                  if (MAP_GetFace(slot) == lit)
                                      return Covers(slot, faceAt.x(), faceAt.y());
                              return false;
                          }));
             OpensCentred(journey, x, "the camera's sheet", rightClick(XK_t, EDITMODE_THINGS, cameraAt, [camera] {
                              return MAP_GetHighlightedThing() == camera;
                          }));
             PlaceMain(x, QRect(screenWidth - 400, screenHeight - 300, 800, 600));
             OpensCentred(journey, x, "General settings past the corner", menu("&Settings", CMD_GENERAL_SETTINGS),
                          "general-settings-past-the-corner", "Lightmap");
             PlaceMain(x, was);
         }},
        {"Resources > Load additional resources...", "the dialog Load Additional Resources; Cancel",
         dialogRow("&Resources", CMD_LOAD_RESOURCES, "Load Additional Resources")},
        {"Help > Tip of the Day...", "the dialog Tip of the Day; closed", dialogRow("&Help", CMD_TIP_OF_THE_DAY, "Tip of the Day")},
        {"Help > Version and Help > About", "nothing comes, nothing changes",
         [&] {
             CModals modals(journey, x);
             for (const char* entry : {"Version", "About"}) {
                 QUARNEDX_KeyboardInMain(x);
                 QUARNEDX_ChooseMenu(x, "&Help", entry);
                 QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
             }
             EXPECT_TRUE(modals.came.empty()) << modals.came[0].title;
         }},
        {"Steam Workshop > Publish map... and Update map...", "the message that the map needs a name and description",
         [&] {
             for (const auto& [command, said] :
                  std::vector<std::pair<int, std::string>>{
                      {CMD_PUBLISH_MAP, "The map must have a name and description before it can be published!"},
                      {CMD_UPDATE_MAP, "The map must have a name and description before it can be updated!"}}) {
                 CModals modals(journey, x, [](const std::string&) { return QMessageBox::Ok; });
                 QUARNEDX_ChooseCommand(x, "Steam &Workshop", command);
                 ASSERT_TRUE(modals.Done(1));
                 EXPECT_EQ(modals.came[0].text, said);
             }
         }},
        {"Steam Workshop > Publish mod... and Update mod...", "a chooser of the mod's file; closed, nothing more comes",
         [&] {
             for (int command : {CMD_PUBLISH_MOD, CMD_UPDATE_MOD}) {
                 CModals modals(journey, x);
                 QUARNEDX_ChooseCommand(x, "Steam &Workshop", command);
                 ASSERT_TRUE(modals.Done(1));
                 QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
                 EXPECT_EQ(modals.came.size(), 1u);
             }
         }},
    };
    rows.insert(rows.end(), last.begin(), last.end());

    for (const Row& row : rows) {
        const std::string name = row.command + ": " + row.effect;
        journey.Step(name.c_str(), row.act);
    }
    QUARNEDX_Exit(journey, x);
}

} // namespace

TEST(QuarnEdCommandsJourney, EveryMenuCommandAndShortcutDoesWhatItSays)
{
    CXClient x;
    ASSERT_TRUE(x.Usable()) << "no X server with XTest and XFixes (run under xvfb-run)";
    TempFolder folder;
    journey_folder = folder.Path();
    QUARNEDX_PrepareUser(folder.Path());
    journey_map = folder.Path() / "commands.map";
    journey_prefab = folder.Path() / "face.pfb";
    journey_box = folder.Path() / "box.pfb";
    QUARNEDX_WriteBoxPrefab(journey_box);
    // The mapper's desktop opens the script in an editor where a line is
    // added to it.
    const fs::path bin = folder.Path() / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"// the mapper's own line\" >> \"$1\"\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    unsetenv("VISUAL");
    unsetenv("EDITOR");
    setenv("PATH", (bin.string() + ":" + getenv("PATH")).c_str(), 1);
    CJourney journey("quarned-commands", journey_program);
    QUARNEDX_Run(journey, [&] { journey_Run(journey, x); });
}

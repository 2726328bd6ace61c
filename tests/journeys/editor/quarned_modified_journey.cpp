// What the title says of the map's changes, and the question before they are
// lost, on an X server: QuarnEd's own run in this process, used only through
// real input that a second X client sends through the X server (XTest).
// File > New map and Prefab > Load prefab... (a box of six faces): the title
// the X server shows says the map is changed ("*") and its lighting out of
// date ("+"), and File > Exit asks whether to save it. A light placed in the
// box, and the map saved with its lightmap under a name. Then each command
// that changes the map, from the map as it was saved: a prefab loaded, faces
// and a light pasted, a prism generated, a face deleted, each transform of a
// face and of things, each sheet's OK, Undo and Redo from the keys and the
// Edit menu; judged by the title ("*", and "+" where the lighting changed)
// and by the question that comes when the map is opened again from the
// recent maps, answered No; among them a face pasted and, while it follows
// the pointer, the Par time changed in Map properties, then the copy taken
// back (Escape, Edit > Undo): the change keeps its "*", and File > Close map
// asks, Yes saving the Par time without the copy. Then the camera copied and
// pasted: the warning that the map has its camera, and its one camera placed
// with the paste, with the copy's angle; Ctrl+S while a pasted face follows
// the pointer, which places it where it is and saves it, Escape then taking
// nothing back; a copy pasted in each mode and Escape pressed, as the status
// bar's hint says: taken back (the map as it was) or left where it is (the
// map changed); a pasted face's hint in the status bar, gone once the face
// is placed, taken back with Escape or undone; faces A and B drawn, B
// copied, its drawing undone and its copy pasted, then Ctrl+Y while the copy
// follows the pointer, Escape and Ctrl+S: the file holds A and B. Then files
// that cannot be opened, each from File > Open map... with No to saving the
// changes: an older map (v19.map), what maplift makes of it (a thing's
// record damaged), a text file and a map cut short, and the converted map
// again from the recent maps; the error list says why, and the map, its "*",
// the title and the recent maps stay as they were. Last, File > Close map
// asking about the changes.
#include "core/config_file.h"
#include "editor/app/dialog_support.h"
#include "editor/app/main_window.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/undo_redo.h"
#include "tests/editor/app/map_state.h"
#include "tests/journeys/editor/quarned_x_journey.h"
#include "tests/journeys/harness/qt_journey.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

CQtJourneyProgram journey_program;
fs::path journey_prefab; // the box
fs::path journey_map;    // where the map is saved
fs::path journey_older;  // v19.map, a map of an older format
fs::path journey_lifted; // what maplift made of it, also among the recent maps
fs::path journey_notes;  // a text file named .map

CMainWindow* Main()
{
    return QUARNEDX_Main();
}

QWidget* Top()
{
    return Main()->View(PANE_TOP);
}

std::string Saved()
{
    return "QuarnEd - " + journey_map.string();
}

std::string Changed(bool lighting)
{
    return std::string("QuarnEd - *") + (lighting ? "+" : "") + journey_map.string();
}

std::string Notice()
{
    return Main()->StatusBar()->currentMessage().toStdString();
}

// What is worked on: a spot on the box's top and bottom faces, the light
// placed inside the box, and the camera, which a new map has at the origin.
const QPoint kFace(-32, -32), kLight(32, 32), kCamera(0, 0);

QPoint At(QPoint world)
{
    return QUARNEDX_OnTop(world.x(), world.y());
}

// Where pasted copies are placed, away from the box, as the Top view shows it.
QPoint Away()
{
    return QUARNEDX_OnTop(224, -64);
}

// The count that a part of the status bar shows (0 vertices, 1 faces,
// 2 zones, 3 groups, 4 things).
int Count(int part)
{
    return Main()->StatusPart(part)->text().split(' ').value(0).toInt();
}

// The left button held on the point and let go of two grid squares across.
void Drag(CXClient& x, QPoint at)
{
    const int grid = 1024 >> WINGDI_GetGridLevel();
    const QPoint far = QUARNEDX_OnTop(at.x() + 2 * grid, at.y()), near = QUARNEDX_OnTop(at.x() + grid, at.y());
    QUARNEDX_HoverTop(x, At(at));
    x.Button(1, true);
    QUARNEDX_Ticks(2);
    for (QPoint to : {near, far}) {
        const QPoint global = Top()->mapToGlobal(to);
        x.MoveTo(global.x(), global.y());
        QUARNEDX_Ticks(2);
    }
    QUARNEDX_LetGo(x, 1);
}

// The mode's key over the Top view, and a click on what is worked on there.
void Pick(CXClient& x, unsigned long key, int mode, QPoint world)
{
    QUARNEDX_PointAt(x, Top(), At(world));
    QUARNEDX_Mode(x, key, mode);
    QUARNEDX_Press(x, XK_s); // nothing else selected
    QUARNEDX_ClickTop(x, At(world));
}

void PickFace(CXClient& x)
{
    Pick(x, XK_f, EDITMODE_FACES, kFace);
    EXPECT_NE(MAP_GetSelectedFace(false), -1) << "the click selected no face";
}

// The face clicked made a zone (Advanced > Zone faces).
void ZoneFace(CXClient& x)
{
    PickFace(x);
    const int zones = Main()->StatusPart(2)->text().split(' ').value(0).toInt();
    QUARNEDX_ChooseCommand(x, "&Advanced", CMD_ZONE_FACES);
    const QString more = QString("%1 zones").arg(zones + 1);
    EXPECT_TRUE(QUARNEDX_Until([&] { return Main()->StatusPart(2)->text() == more; })) << "Zone faces made no zone";
}

// The boxes that come while it lives, answered as the mapper does: No to
// saving the changes (or Cancel, with cancel), No to looking at the problems
// a save found (the map has no player start), OK to the lightmap's report.
class CAnswers {
public:
    explicit CAnswers(CXClient& x, bool cancel = false)
        : m_boxes(x, [cancel](QMessageBox* box) {
              const bool save = box->text().startsWith("Do you want to save changes");
              if (save && cancel)
                  return box->button(QMessageBox::Cancel);
              if (box->button(QMessageBox::No))
                  return box->button(QMessageBox::No);
              return box->buttons().value(0);
          })
    {
    }
    // The questions about saving the changes, as they were asked.
    std::vector<std::string> SaveQuestions() const
    {
        std::vector<std::string> asked;
        for (const std::string& text : m_boxes.said)
            if (text.rfind("Do you want to save changes", 0) == 0)
                asked.push_back(text);
        return asked;
    }
    const std::vector<std::string>& Said() const { return m_boxes.said; }

private:
    CEachBox m_boxes;
};

// Prefab > Load prefab..., the box typed into the chooser.
void LoadPrefab(CJourney& journey, CXClient& x)
{
    const size_t faces = MAP_CountFaces();
    bool typed = false;
    CWhenModal chooser(QTJOURNEY_TypeIntoChooser(journey, journey_prefab.string(), nullptr, typed));
    QUARNEDX_ChooseCommand(x, "&Prefab", CMD_LOAD_PREFAB);
    EXPECT_TRUE(QUARNEDX_Until([&] { return typed && MAP_CountFaces() == faces + 6; }))
        << "Load prefab added no six faces";
}

// File > Save with lightmap...; the chooser, for a map without a name, gets
// the map's path. Returns once the title shows the map saved.
void SaveWithLightmap(CJourney& journey, CXClient& x)
{
    bool typed = false;
    CAnswers answers(x);
    std::optional<CWhenModal> chooser;
    // A map without a name is given one first.
    const std::string title = QUARNEDX_Title(x);
    if (title.size() >= 8 && title.compare(title.size() - 8, 8, "Untitled") == 0)
        chooser.emplace(QTJOURNEY_TypeIntoChooser(journey, journey_map.string(), nullptr, typed));
    QUARNEDX_ChooseCommand(x, "&File", CMD_SAVE_WITH_LIGHTMAP);
    EXPECT_TRUE(QUARNEDX_Until([&] { return !QApplication::activeModalWidget() && QUARNEDX_Title(x) == Saved(); }))
        << "the title reads \"" << QUARNEDX_Title(x) << "\" after File > Save with lightmap...";
    bool reported = false;
    for (const std::string& said : answers.Said())
        reported = reported || said.rfind("Lightmap successfully built in: ", 0) == 0;
    EXPECT_TRUE(reported) << "no report of the lightmap built";
}

// The title of the map saved without its lightmap: "+", its lighting is
// not built.
std::string Unlit()
{
    return "QuarnEd - +" + journey_map.string();
}

// Ctrl+S over the Top view; returns once the title shows the map saved (lit,
// unless the lighting changed since it was last lit).
void Save(CXClient& x, bool lit = true)
{
    const std::string saved = lit ? Saved() : Unlit();
    ASSERT_NE(QUARNEDX_Title(x), saved) << "nothing to save";
    CAnswers answers(x);
    QUARNEDX_PointAt(x, Top(), At(kFace));
    QUARNEDX_CtrlKey(x, XK_s);
    EXPECT_TRUE(QUARNEDX_Until([&] { return !QApplication::activeModalWidget() && QUARNEDX_Title(x) == saved; }))
        << "the title reads \"" << QUARNEDX_Title(x) << "\" after Ctrl+S";
}

// The map's entry among the recent maps of the File menu: the question about
// its changes, should one come, answered No, and the map as it was saved
// opened again. The questions asked.
std::vector<std::string> Reopen(CXClient& x)
{
    CAnswers answers(x);
    QUARNEDX_KeyboardInMain(x);
    QUARNEDX_ChooseMenu(x, "&File", QString::fromStdString(journey_map.string()));
    EXPECT_TRUE(QUARNEDX_Until([&] {
        return !QApplication::activeModalWidget() && MAP_CountFaces() > 0 && QUARNEDX_Title(x) == Saved() &&
               UNDOREDO_GetUndoType() == UNDO_NONE;
    })) << "the map was not opened again as it was saved; the title reads \"" << QUARNEDX_Title(x) << "\"";
    QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
    return answers.SaveQuestions();
}

// A dialog's field typed into and its OK clicked.
void TypeAndOk(CXClient& x, QWidget* dialog, int field, const char* text)
{
    QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(dialog, field), text);
    QUARNEDX_Ok(x, dialog);
}

// The sheet of what lies under the point of the Top view in the mode, opened
// with a right click: the field of its tab typed into, OK.
void Sheet(CJourney& journey, CXClient& x, unsigned long key, int mode, QPoint world, const char* tab, int field,
           const char* text)
{
    QUARNEDX_PointAt(x, Top(), At(world));
    QUARNEDX_Mode(x, key, mode);
    QUARNEDX_Press(x, XK_s);
    QUARNEDX_RunModal(
        journey, tab ? tab : "sheet", [&] { QUARNEDX_ClickTop(x, At(world), 3); },
        [&](QWidget* dialog) {
            QWidget* page = dialog;
            if (auto* sheet = dynamic_cast<CPropertySheet*>(dialog); sheet && tab)
                page = QUARNEDX_ShowTab(x, sheet, tab);
            QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(page, field), text);
            QUARNEDX_Ok(x, dialog);
        });
}

// A dialog opened by the key over the Top view: the amount typed, OK.
void Amount(CJourney& journey, CXClient& x, unsigned long key, int field, const char* amount)
{
    QUARNEDX_RunModal(
        journey, "amount", [&] {
            QUARNEDX_PointAt(x, Top(), At(kFace));
            x.Tap(key);
        },
        [&](QWidget* dialog) { TypeAndOk(x, dialog, field, amount); });
}

// What the status bar says of one element pasted: that a left click places
// it, and what Escape does with it in the mode.
std::string Hint(const char* item, bool escapeKeeps)
{
    return std::string("Pasted 1 ") + item + "; a left click places it, " +
           (escapeKeeps ? "Escape leaves it where it is." : "Escape takes it back.");
}

// Ctrl+C, then (after the mode's key, when given) Ctrl+V over the Top view
// away from the box: the copy hangs on the pointer, and the status bar says
// how to place it.
void CopyAndPaste(CXClient& x, const std::string& said, unsigned long key = 0, int mode = 0)
{
    QUARNEDX_Press(x, XK_c, true);
    QUARNEDX_PointAt(x, Top(), Away());
    if (key)
        QUARNEDX_Mode(x, key, mode);
    QUARNEDX_Press(x, XK_v, true);
    EXPECT_TRUE(QUARNEDX_Until([] { return MAP_GetDragCopies(); })) << "Ctrl+V pasted nothing";
    EXPECT_EQ(Notice(), said);
}

// A left click right where the copy hangs places it.
void Place(CXClient& x)
{
    QUARNEDX_Click(x, Top(), Away());
    EXPECT_TRUE(QUARNEDX_Until([] { return !MAP_GetDragCopies(); })) << "the click placed nothing";
}

void Undo(CXClient& x)
{
    QUARNEDX_PointAt(x, Top(), At(kFace));
    QUARNEDX_Press(x, XK_z, true);
}

// The vertices, faces, zones and groups of a map, one a line.
std::vector<std::string> Geometry(const MapState& map)
{
    std::vector<std::string> lines;
    for (const std::string& line : map.lines)
        if (line.rfind("thing ", 0) != 0)
            lines.push_back(line);
    return lines;
}

// File > Map properties..., the Par time typed, OK.
void ParTime(CJourney& journey, CXClient& x, const char* seconds)
{
    QUARNEDX_RunModal(
        journey, "Map properties", [&] { QUARNEDX_ChooseCommand(x, "&File", CMD_MAP_PROPERTIES); },
        [&](QWidget* dialog) { TypeAndOk(x, dialog, 1262, seconds); });
}

// A face copied and pasted; while the copy follows the pointer, the Par time
// changed to 77 in the map's properties; then the copy taken back: the map's
// faces as before the paste, the Par time kept, and the title with its "*".
void PasteChangeTakeBack(CJourney& journey, CXClient& x, const std::function<void()>& takeBack)
{
    PickFace(x);
    const size_t faces = MAP_CountFaces();
    CopyAndPaste(x, Hint("face", false));
    ParTime(journey, x, "77");
    EXPECT_TRUE(MAP_GetDragCopies()) << "the copy no longer follows the pointer";
    EXPECT_EQ(QUARNEDX_Title(x), Changed(false)) << "after the Par time's OK";
    takeBack();
    EXPECT_TRUE(QUARNEDX_Until([&] { return !MAP_GetDragCopies() && MAP_CountFaces() == faces; }))
        << "the copy was not taken back";
    EXPECT_EQ(MAP_GetMapInfo()->parTime, 77);
}

// The windows other than questions (those CAnswers answers) that opening a
// file brings, each answered once as the mapper does: the file's path typed
// into the chooser, and OK clicked in the error list, whose text is kept and
// whose picture is kept as the moment.
class COpenWindows {
public:
    COpenWindows(CJourney& journey, CXClient& x, const std::string& path, const std::string& moment)
        : m_watch(new QTimer)
    {
        QObject::connect(m_watch, &QTimer::timeout, [this, &journey, &x, path, moment] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || qobject_cast<QMessageBox*>(modal) ||
                std::find(m_answered.begin(), m_answered.end(), modal) != m_answered.end())
                return;
            m_answered.push_back(modal);
            if (qobject_cast<QFileDialog*>(modal)) {
                QTJOURNEY_TypeIntoChooser(journey, path, nullptr, m_typed)(modal);
                return;
            }
            auto* text = modal->findChild<QPlainTextEdit*>();
            EXPECT_TRUE(text) << "a window came that is neither the chooser nor the error list";
            EXPECT_TRUE(QTest::qWaitForWindowExposed(modal));
            listed = text ? text->toPlainText().toStdString() : "?";
            journey.SaveScreen(moment.c_str());
            QUARNEDX_Ok(x, modal);
        });
        m_watch->start(5);
    }
    ~COpenWindows() { delete m_watch.data(); }

    std::string listed;

private:
    std::vector<QPointer<QWidget>> m_answered;
    QPointer<QTimer> m_watch;
    bool m_typed = false;
};

// The File menu's recent maps as it shows them.
std::vector<std::string> RecentMaps()
{
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i)
        shown.push_back(Main()->Action(CMD_RECENT_MAP + i)->text().toStdString());
    return shown;
}

// A command that changes the map, from the map as it was saved (after what
// comes first, which is saved again): the title then shows "*", and "+"
// when the lighting changed.
struct Change {
    const char* name;
    std::function<void()> act;
    bool lighting;
    std::function<void()> first;
};

void journey_Run(CJourney& journey, CXClient& x)
{
    journey.Step("the window comes up", [&] {
        ASSERT_TRUE(Main());
        Main()->resize(1580, 980);
        QUARNEDX_KeyboardInMain(x);
    });

    journey.Step("File > New map, Prefab > Load prefab...: the box's 24 vertices and 6 faces, Undo load prefab, and "
                 "the title says the map is changed and its lighting out of date",
                 [&] {
                     QUARNEDX_ChooseCommand(x, "&File", CMD_NEW_MAP);
                     ASSERT_TRUE(QUARNEDX_Until([] { return MAP_IsMapLoaded() && Top() && Top()->isVisible(); }))
                         << "File > New map made no map";
                     EXPECT_EQ(QUARNEDX_Title(x), "QuarnEd - Untitled");
                     LoadPrefab(journey, x);
                     QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
                     EXPECT_EQ(Main()->StatusPart(0)->text().toStdString(), "24 vertices");
                     EXPECT_EQ(Main()->StatusPart(1)->text().toStdString(), "6 faces");
                     EXPECT_EQ(QUARNEDX_Title(x), "QuarnEd - *+Untitled");
                     QUARNEDX_SaveTitled(journey, "prefab-loaded");
                     QMenu* edit = QUARNEDX_OpenMenu(x, "&Edit");
                     ASSERT_TRUE(edit);
                     EXPECT_EQ(Main()->Action(CMD_UNDO)->text().remove('&').toStdString(),
                               "Undo load prefab\tCtrl+Z");
                     QUARNEDX_CloseMenu(x, edit);
                 });
    journey.Step("File > Exit asks whether to save the untitled map; Cancel keeps it open", [&] {
        CAnswers answers(x, true);
        QUARNEDX_ChooseCommand(x, "&File", CMD_EXIT);
        EXPECT_TRUE(QUARNEDX_Until([&] { return !answers.Said().empty() && !QApplication::activeModalWidget(); }))
            << "File > Exit asked nothing";
        EXPECT_EQ(answers.SaveQuestions(), std::vector<std::string>{"Do you want to save changes to \"untitled\"?"});
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
        EXPECT_FALSE(WINMAIN_QuitRequested()) << "Cancel did not keep QuarnEd open";
        EXPECT_EQ(QUARNEDX_Title(x), "QuarnEd - *+Untitled");
    });
    journey.Step("a light placed in the box with a right click in Things mode, on the grid made finer (])", [&] {
        QUARNEDX_PointAt(x, Top(), At(kLight));
        const int grid = WINGDI_GetGridLevel();
        x.Tap(XK_bracketright);
        EXPECT_TRUE(QUARNEDX_Until([grid] { return WINGDI_GetGridLevel() == grid + 1; })) << "] left the grid as it was";
        QUARNEDX_Mode(x, XK_t, EDITMODE_THINGS);
        QUARNEDX_ClickTop(x, At(kLight), 3);
        EXPECT_TRUE(QUARNEDX_Until([] { return Main()->StatusPart(4)->text() == "2 things"; }))
            << "the right click placed no thing: " << Main()->StatusPart(4)->text().toStdString();
    });
    journey.Step("File > Save with lightmap...: saved under its name and lit, neither \"*\" nor \"+\"", [&] {
        SaveWithLightmap(journey, x);
        QUARNEDX_SaveTitled(journey, "saved-with-lightmap");
    });

    const std::vector<Change> changes = {
        {"Prefab > Load prefab...", [&] { LoadPrefab(journey, x); }, true, nullptr},
        {"a face copied, pasted (Ctrl+C, Ctrl+V) and placed with a click; the hint goes",
         [&] {
             PickFace(x);
             CopyAndPaste(x, Hint("face", false));
             Place(x);
             EXPECT_EQ(Notice(), "") << "the status bar after the face was placed";
         },
         true, nullptr},
        {"the light copied, pasted and placed",
         [&] {
             Pick(x, XK_t, EDITMODE_THINGS, kLight);
             CopyAndPaste(x, Hint("thing", true));
             Place(x);
         },
         true, nullptr},
        {"Generate prism (Ctrl+G) over the Top view, built with Enter",
         [&] {
             QUARNEDX_RunModal(
                 journey, "Generate prism", [&] {
                     QUARNEDX_PointAt(x, Top(), QUARNEDX_OnTop(-256, 0));
                     QUARNEDX_CtrlKey(x, XK_g);
                 },
                 [&](QWidget* dialog) {
                     QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(dialog, 1225), "4");
                     QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(dialog, 1228), "32");
                     QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(dialog, 1229), "64");
                     // Facing outwards, a block, which carves nothing out of the box.
                     auto* outwards = DLG_Find<QAbstractButton>(dialog, 1227);
                     ASSERT_TRUE(outwards) << "the dialog has no Outwards";
                     QUARNEDX_Click(x, outwards, QPoint(8, outwards->height() / 2));
                     EXPECT_TRUE(QUARNEDX_Until([outwards] { return outwards->isChecked(); }));
                     QUARNEDX_Ok(x, dialog);
                 });
             QUARNEDX_PointAt(x, Top(), QUARNEDX_OnTop(-256, 0) + QPoint(1, 1));
             x.Tap(XK_Return);
             EXPECT_TRUE(QUARNEDX_Until([] { return MAP_CountFaces() == 12; })) << "Enter built no prism";
         },
         true, nullptr},
        {"a face deleted (Delete)",
         [&] {
             PickFace(x);
             QUARNEDX_Press(x, XK_Delete);
         },
         true, nullptr},
        {"a face dragged two grid squares",
         [&] {
             PickFace(x);
             Drag(x, kFace);
         },
         true, nullptr},
        {"a face scaled by 2 (E)",
         [&] {
             PickFace(x);
             Amount(journey, x, XK_e, 1092, "2");
         },
         true, nullptr},
        {"a face turned by 90 degrees (O)",
         [&] {
             PickFace(x);
             Amount(journey, x, XK_o, 1101, "90");
         },
         true, nullptr},
        {"a face mirrored across (H)",
         [&] {
             PickFace(x);
             QUARNEDX_Press(x, XK_h);
         },
         true, nullptr},
        {"a face mirrored along (J)",
         [&] {
             PickFace(x);
             QUARNEDX_Press(x, XK_j);
         },
         true, nullptr},
        {"a face turned over (I)",
         [&] {
             PickFace(x);
             QUARNEDX_Press(x, XK_i);
         },
         true, nullptr},
        {"the light dragged two grid squares",
         [&] {
             Pick(x, XK_t, EDITMODE_THINGS, kLight);
             Drag(x, kLight);
         },
         true, nullptr},
        {"the camera dragged two grid squares",
         [&] {
             Pick(x, XK_t, EDITMODE_THINGS, kCamera);
             Drag(x, kCamera);
         },
         false, nullptr},
        {"the face's sheet: Light 200 typed, OK",
         [&] { Sheet(journey, x, XK_f, EDITMODE_FACES, kFace, "Appearance", 1062, "200"); }, true, nullptr},
        {"the face's sheet: Friction 2 typed, OK",
         [&] { Sheet(journey, x, XK_f, EDITMODE_FACES, kFace, "Appearance", 1025, "2"); }, false, nullptr},
        {"a corner's sheet: X -96 typed, OK",
         [&] {
             // The Vertices mode shows the corners of the face selected.
             PickFace(x);
             QUARNEDX_Mode(x, XK_v, EDITMODE_VERTICES);
             QUARNEDX_RunModal(
                 journey, "vertex", [&] { QUARNEDX_ClickTop(x, QUARNEDX_OnTop(-64, -64), 3); },
                 [&](QWidget* dialog) { TypeAndOk(x, dialog, 1029, "-96"); });
         },
         true, nullptr},
        {"the light's sheet: X 48 typed, OK",
         [&] { Sheet(journey, x, XK_t, EDITMODE_THINGS, kLight, "Properties", 1029, "48"); }, true, nullptr},
        {"the camera's sheet: Yaw 90 typed, OK",
         [&] { Sheet(journey, x, XK_t, EDITMODE_THINGS, kCamera, "Properties", 1101, "90"); }, false, nullptr},
        {"Advanced > Zone faces", [&] { ZoneFace(x); }, false, nullptr},
        {"the zone's sheet: Tag 5 typed, OK",
         [&] { Sheet(journey, x, XK_z, EDITMODE_ZONES, kFace, nullptr, 1267, "5"); }, false,
         [&] {
             ZoneFace(x);
             Save(x);
         }},
        {"File > Map properties...: a name typed, OK",
         [&] {
             QUARNEDX_RunModal(
                 journey, "Map properties", [&] { QUARNEDX_ChooseCommand(x, "&File", CMD_MAP_PROPERTIES); },
                 [&](QWidget* dialog) { TypeAndOk(x, dialog, 1247, "The box"); });
         },
         false, nullptr},
        {"a face pasted (Ctrl+V), Par time 77 typed in File > Map properties... while it follows the pointer, "
         "then Escape in the Top view: the copy goes, the Par time stays",
         [&] {
             PasteChangeTakeBack(journey, x, [&] {
                 QUARNEDX_PointAt(x, Top(), Away());
                 QUARNEDX_Press(x, XK_Escape);
             });
         },
         false, nullptr},
        {"a face pasted, Par time 77 typed while it follows the pointer, then Edit > Undo: the copy goes, the Par "
         "time stays",
         [&] { PasteChangeTakeBack(journey, x, [&] { QUARNEDX_ChooseCommand(x, "&Edit", CMD_UNDO); }); }, false,
         nullptr},
        {"Ctrl+Z of a face turned over before the save", [&] { Undo(x); }, true,
         [&] {
             PickFace(x);
             QUARNEDX_Press(x, XK_i);
             SaveWithLightmap(journey, x);
         }},
        {"Edit > Redo of a face turned over, taken back before the save", [&] { QUARNEDX_ChooseCommand(x, "&Edit", CMD_REDO); },
         true,
         [&] {
             PickFace(x);
             QUARNEDX_Press(x, XK_i);
             Undo(x);
             SaveWithLightmap(journey, x);
         }},
        {"Edit > Undo of faces zoned before the save", [&] { QUARNEDX_ChooseCommand(x, "&Edit", CMD_UNDO); }, false,
         [&] {
             ZoneFace(x);
             Save(x);
         }},
    };
    for (const Change& change : changes) {
        const std::string name = std::string(change.name) + ": \"*" + (change.lighting ? "+" : "") +
                                 "\", and opened again the map asks about its changes";
        journey.Step(name.c_str(), [&] {
            if (change.first) {
                change.first();
                ASSERT_EQ(QUARNEDX_Title(x), Saved()) << "before " << change.name;
            }
            const MapState before = MAPSTATE_Whole();
            change.act();
            EXPECT_TRUE(QUARNEDX_Until([&] { return !(MAPSTATE_Whole() == before); })) << "the map did not change";
            QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
            EXPECT_EQ(QUARNEDX_Title(x), Changed(change.lighting)) << "after " << change.name;
            QUARNEDX_SaveTitled(journey, change.name);
            EXPECT_EQ(Reopen(x), std::vector<std::string>{"Do you want to save changes to \"" +
                                                          journey_map.string() + "\"?"})
                << "opening the map again after " << change.name;
        });
    }

    journey.Step("a face pasted, Par time 77 typed while it follows the pointer, then Escape: File > Close map asks "
                 "whether to save the change, and Yes saves the Par time without the copy",
                 [&] {
                     const size_t faces = MAP_CountFaces();
                     PasteChangeTakeBack(journey, x, [&] {
                         QUARNEDX_PointAt(x, Top(), Away());
                         QUARNEDX_Press(x, XK_Escape);
                     });
                     EXPECT_EQ(QUARNEDX_Title(x), Changed(false)) << "after Escape";
                     QUARNEDX_SaveTitled(journey, "paste-change-escape");
                     CEachBox answers(x, [](QMessageBox* box) {
                         return box->text().startsWith("Do you want to save changes") ? box->button(QMessageBox::Yes)
                                                                                       : box->button(QMessageBox::No);
                     });
                     QUARNEDX_ChooseCommand(x, "&File", CMD_CLOSE_MAP);
                     EXPECT_TRUE(
                         QUARNEDX_Until([] { return !MAP_IsMapLoaded() && !QApplication::activeModalWidget(); }))
                         << "File > Close map left the map open";
                     ASSERT_FALSE(answers.said.empty()) << "File > Close map asked nothing";
                     EXPECT_EQ(answers.said[0], "Do you want to save changes to \"" + journey_map.string() + "\"?");
                     answers.Stop();
                     const MapFileData saved = QUARNEDX_MapInFile(journey_map);
                     EXPECT_EQ(saved.info.parTime, 77);
                     EXPECT_EQ(saved.faces.size(), faces);
                     EXPECT_EQ(Reopen(x), std::vector<std::string>{}) << "the closed map asked again";
                     EXPECT_EQ(MAP_GetMapInfo()->parTime, 77);
                     EXPECT_EQ(MAP_CountFaces(), faces);
                 });

    journey.Step("the camera turned (Angle 45), copied, turned again (90) and pasted: the error list says the map "
                 "has its camera; a click places the one camera there with the copied angle; the saved map holds one "
                 "camera",
                 [&] {
                     const CEditorCamera* camera = PLAYER_GetEditorCamera();
                     ASSERT_TRUE(camera);
                     Sheet(journey, x, XK_t, EDITMODE_THINGS, kCamera, "Properties", 1101, "45");
                     Pick(x, XK_t, EDITMODE_THINGS, kCamera);
                     QUARNEDX_Press(x, XK_c, true);
                     EXPECT_EQ(Notice(), "Copied 1 thing.");
                     Sheet(journey, x, XK_t, EDITMODE_THINGS, kCamera, "Properties", 1101, "90");
                     std::string listed;
                     QUARNEDX_RunModal(
                         journey, "errors", [&] {
                             QUARNEDX_PointAt(x, Top(), Away());
                             QUARNEDX_CtrlKey(x, XK_v);
                         },
                         [&](QWidget* dialog) {
                             EXPECT_EQ(dialog->windowTitle().toStdString(), "Errors");
                             if (auto* text = dialog->findChild<QPlainTextEdit*>())
                                 listed = text->toPlainText().toStdString();
                             journey.SaveScreen("camera-pasted-errors");
                             QUARNEDX_Ok(x, dialog);
                         });
                     EXPECT_EQ(listed, "WARNING! Camera object already exists! This camera will not be created.\n");
                     EXPECT_TRUE(MAP_GetDragCopies()) << "the camera does not hang on the pointer";
                     EXPECT_EQ(Notice(), Hint("thing", true));
                     Place(x);
                     QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
                     EXPECT_EQ(QUARNEDX_Title(x), Changed(false));
                     // Its sheet, opened where the click placed it: the place and the
                     // angle copied.
                     std::string shown[4];
                     QUARNEDX_Press(x, XK_s);
                     QUARNEDX_RunModal(
                         journey, "placed camera", [&] { QUARNEDX_ClickTop(x, Away(), 3); },
                         [&](QWidget* dialog) {
                             auto* sheet = dynamic_cast<CPropertySheet*>(dialog);
                             ASSERT_TRUE(sheet) << "no thing's sheet came";
                             QWidget* page = QUARNEDX_ShowTab(x, sheet, "Properties");
                             const int fields[4] = {1029, 1031, 1101, 1102};
                             for (int i = 0; i < 4; ++i)
                                 if (auto* field = DLG_Find<QLineEdit>(page, fields[i]))
                                     shown[i] = field->text().toStdString();
                             journey.SaveScreen("camera-placed-sheet");
                             QUARNEDX_Cancel(x, dialog);
                         });
                     EXPECT_EQ(std::atof(shown[0].c_str()), 224.0) << "X reads \"" << shown[0] << "\"";
                     EXPECT_EQ(std::atof(shown[1].c_str()), -64.0) << "Z reads \"" << shown[1] << "\"";
                     EXPECT_EQ(shown[2], "45") << "the angle";
                     Save(x);
                     size_t cameras = 0;
                     for (const MapFileThing& thing : QUARNEDX_MapInFile(journey_map).things)
                         cameras += strcmp(thing.type, "EditorCamera") == 0;
                     EXPECT_EQ(cameras, 1u) << "cameras in the saved map";
                     QUARNEDX_SaveTitled(journey, "camera-pasted");
                 });

    // Escape after a paste, mode by mode, from the map as it was saved (its
    // lighting not built since a face was grouped): the status bar's hint
    // says what it does, and the map does it. Taken back: the counts as they
    // were and no "*"; left where it is: the copy counted and the map changed.
    const struct {
        const char* name;
        const char* moment;
        std::function<void()> pick; // in the mode whose element is copied
        unsigned long key;          // the mode of the paste
        int mode;
        const char* item;
        bool keeps;
        int vertices, faces, groups, things; // the copy adds, where it stays
    } escapes[] = {
        {"a face pasted in Vertices mode", "escape-V", [&] { PickFace(x); }, XK_v, EDITMODE_VERTICES, "face", false, 4, 1, 0, 0},
        {"a face pasted in Lines mode", "escape-L", [&] { PickFace(x); }, XK_l, EDITMODE_LINES, "face", true, 4, 1, 0, 0},
        {"a face pasted in Faces mode", "escape-F", [&] { PickFace(x); }, XK_f, EDITMODE_FACES, "face", false, 4, 1, 0, 0},
        {"a group pasted in Groups mode", "escape-G", [&] { Pick(x, XK_g, EDITMODE_GROUPS, kFace); }, XK_g, EDITMODE_GROUPS,
         "group", true, 4, 1, 1, 0},
        {"a light pasted in Things mode", "escape-T", [&] { Pick(x, XK_t, EDITMODE_THINGS, kLight); }, XK_t, EDITMODE_THINGS,
         "thing", true, 0, 0, 0, 1},
    };
    journey.Step("a face pasted, Ctrl+S while it follows the pointer: the copy is placed where it is and saved with "
                 "the map; Escape then takes nothing back, and the map and its file hold the same faces",
                 [&] {
                     if (QUARNEDX_Title(x) != Saved())
                         SaveWithLightmap(journey, x);
                     PickFace(x);
                     const size_t faces = MAP_CountFaces();
                     CopyAndPaste(x, Hint("face", false));
                     CAnswers answers(x);
                     QUARNEDX_CtrlKey(x, XK_s);
                     EXPECT_TRUE(QUARNEDX_Until([&] {
                         return !QApplication::activeModalWidget() && QUARNEDX_Title(x) == Unlit();
                     })) << "the title reads \"" << QUARNEDX_Title(x) << "\" after Ctrl+S";
                     EXPECT_FALSE(MAP_GetDragCopies()) << "the copy still follows the pointer";
                     EXPECT_EQ(Notice(), "") << "the hint of the placement stays";
                     EXPECT_EQ(MAP_CountFaces(), faces + 1);
                     EXPECT_EQ(QUARNEDX_MapInFile(journey_map).faces.size(), faces + 1);
                     QUARNEDX_PointAt(x, Top(), Away());
                     QUARNEDX_Press(x, XK_Escape);
                     QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
                     EXPECT_EQ(MAP_CountFaces(), faces + 1) << "Escape took the saved copy away";
                     EXPECT_EQ(QUARNEDX_Title(x), Unlit()) << "after Escape";
                     EXPECT_EQ(Geometry(MAPSTATE_OfFile(TEST_ReadFile(journey_map))), Geometry(MAPSTATE_Whole()));
                     QUARNEDX_SaveTitled(journey, "paste-saved");
                 });
    journey.Step("a face grouped (Advanced > Group faces) and the map saved", [&] {
        PickFace(x);
        const int groups = Count(3);
        QUARNEDX_ChooseCommand(x, "&Advanced", CMD_GROUP_FACES);
        EXPECT_TRUE(QUARNEDX_Until([&] { return Count(3) == groups + 1; })) << "Group faces made no group";
        Save(x, false);
    });
    for (const auto& escape : escapes) {
        const std::string name = std::string(escape.name) + ", then Escape: \"" + Hint(escape.item, escape.keeps) +
                                 "\", and the map " + (escape.keeps ? "keeps the copy" : "as it was");
        journey.Step(name.c_str(), [&] {
            if (QUARNEDX_Title(x) != Unlit())
                Save(x, false);
            escape.pick();
            const int counts[4] = {Count(0), Count(1), Count(3), Count(4)};
            CopyAndPaste(x, Hint(escape.item, escape.keeps), escape.key, escape.mode);
            QUARNEDX_Press(x, XK_Escape);
            EXPECT_FALSE(MAP_GetDragCopies()) << "the copy still hangs on the pointer";
            QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
            const int added[4] = {escape.vertices, escape.faces, escape.groups, escape.things};
            const char* const parts[4] = {"vertices", "faces", "groups", "things"};
            const int part[4] = {0, 1, 3, 4};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(Count(part[i]), counts[i] + (escape.keeps ? added[i] : 0)) << parts[i];
            // A light changes the lighting as a face does.
            EXPECT_EQ(QUARNEDX_Title(x), escape.keeps ? Changed(true) : Unlit());
            QUARNEDX_SaveTitled(journey, escape.moment);
        });
    }

    // The hint of a pasted face goes with the face's placement: a click
    // places it (and Ctrl+Z then takes it back), Escape or Ctrl+Z takes it
    // back before.
    const struct {
        const char* name;
        std::function<void()> end;
    } ends[] = {
        {"placed with a click, then Ctrl+Z",
         [&] {
             Place(x);
             Undo(x);
         }},
        {"taken back with Escape",
         [&] {
             QUARNEDX_Press(x, XK_Escape);
         }},
        {"taken back with Ctrl+Z", [&] { QUARNEDX_Press(x, XK_z, true); }},
    };
    for (const auto& end : ends) {
        const std::string name = std::string("a face pasted and ") + end.name + ": the status bar's hint goes";
        journey.Step(name.c_str(), [&] {
            PickFace(x);
            CopyAndPaste(x, Hint("face", false));
            end.end();
            EXPECT_FALSE(MAP_GetDragCopies()) << "the pasted face still hangs on the pointer";
            QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
            EXPECT_EQ(Notice(), "");
        });
    }

    // Ctrl+Y while a copy follows the pointer: B drawn, copied and its
    // drawing undone, its copy pasted into B's old slots; Redo takes the copy
    // back and brings B back, and Escape then takes nothing.
    journey.Step("faces A and B drawn off the box, B copied, Ctrl+Z, Ctrl+V, then Ctrl+Y while the copy follows the "
                 "pointer: the copy goes and B is back; Escape takes nothing, and Ctrl+S saves A and B",
                 [&] {
                     using Corners = std::vector<std::array<int, 2>>;
                     // A triangle drawn as a mapper draws one in the Faces mode: a
                     // right click on its first corner, left clicks on the others
                     // and on the first again.
                     const auto draw = [&](int x0, int z0) {
                         const Corners corners = {{x0, z0}, {x0 + 64, z0}, {x0 + 64, z0 + 64}};
                         for (const auto& c : corners)
                             EXPECT_TRUE(Top()->rect().contains(At(QPoint(c[0], c[1]))))
                                 << "(" << c[0] << ", " << c[1] << ") is not in the Top view";
                         const size_t faces = MAP_CountFaces();
                         QUARNEDX_PointAt(x, Top(), At(QPoint(x0, z0)));
                         QUARNEDX_Mode(x, XK_f, EDITMODE_FACES);
                         QUARNEDX_ClickTop(x, At(QPoint(x0, z0)), 3);
                         for (const auto& c : {corners[1], corners[2], corners[0]})
                             QUARNEDX_ClickTop(x, At(QPoint(c[0], c[1])));
                         EXPECT_TRUE(QUARNEDX_Until([&] { return MAP_CountFaces() == faces + 1; }))
                             << "the clicks drew no face";
                         Corners sorted = corners;
                         std::sort(sorted.begin(), sorted.end());
                         return sorted;
                     };
                     // The faces of the map (or of its file) with these corners.
                     const auto shown = [](const Corners& wanted) {
                         size_t found = 0;
                         for (size_t f = 0; f < MAP_GetNumFaces(); ++f) {
                             const EditorFace* face = MAP_GetFace(f);
                             if (!face)
                                 continue;
                             Corners corners;
                             for (uint32_t slot : face->vertices)
                                 corners.push_back({MAP_GetVertex(slot)->x, MAP_GetVertex(slot)->z});
                             std::sort(corners.begin(), corners.end());
                             found += corners == wanted;
                         }
                         return found;
                     };
                     const auto inFile = [](const MapFileData& map, const Corners& wanted) {
                         size_t found = 0;
                         for (const MapFileFace& face : map.faces) {
                             Corners corners;
                             for (uint32_t slot : face.vertices)
                                 corners.push_back({map.vertices[slot].x, map.vertices[slot].z});
                             std::sort(corners.begin(), corners.end());
                             found += corners == wanted;
                         }
                         return found;
                     };
                     const size_t before = MAP_CountFaces();
                     const Corners a = draw(-192, 128);
                     const Corners b = draw(128, 128);
                     QUARNEDX_CtrlKey(x, XK_c);
                     EXPECT_TRUE(QUARNEDX_Until([] { return Notice() == "Copied 1 face."; }))
                         << "the status bar reads \"" << Notice() << "\" after Ctrl+C";
                     QUARNEDX_CtrlKey(x, XK_z);
                     EXPECT_TRUE(QUARNEDX_Until([&] { return shown(b) == 0; })) << "Ctrl+Z left B";
                     // Between A and B, clear of the box.
                     QUARNEDX_PointAt(x, Top(), At(QPoint(0, 192)));
                     QUARNEDX_CtrlKey(x, XK_v);
                     EXPECT_TRUE(QUARNEDX_Until([] { return MAP_GetDragCopies(); })) << "Ctrl+V pasted nothing";
                     EXPECT_EQ(Notice(), Hint("face", false));
                     QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
                     QUARNEDX_SaveTitled(journey, "redo-copy-hangs");
                     QUARNEDX_CtrlKey(x, XK_y);
                     EXPECT_TRUE(QUARNEDX_Until([] { return !MAP_GetDragCopies(); })) << "the copy still follows";
                     QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
                     EXPECT_EQ(Notice(), "") << "the hint outlived the copy";
                     EXPECT_EQ(shown(b), 1u) << "Ctrl+Y did not bring B back";
                     QUARNEDX_Press(x, XK_Escape);
                     QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
                     EXPECT_EQ(shown(a), 1u) << "after Escape";
                     EXPECT_EQ(shown(b), 1u) << "after Escape";
                     EXPECT_EQ(MAP_CountFaces(), before + 2) << "after Escape";
                     QUARNEDX_SaveTitled(journey, "redo-escape");
                     Save(x, false);
                     const MapFileData file = QUARNEDX_MapInFile(journey_map);
                     EXPECT_EQ(inFile(file, a), 1u) << "A in the file";
                     EXPECT_EQ(inFile(file, b), 1u) << "B in the file";
                     EXPECT_EQ(file.faces.size(), before + 2);
                     EXPECT_EQ(Geometry(MAPSTATE_OfFile(TEST_ReadFile(journey_map))), Geometry(MAPSTATE_Whole()));
                 });

    journey.Step("a face mirrored across (H): the title says the map is changed", [&] {
        PickFace(x);
        QUARNEDX_Press(x, XK_h);
        EXPECT_TRUE(QUARNEDX_Until([&] { return QUARNEDX_Title(x) == Changed(true); }))
            << "the title reads \"" << QUARNEDX_Title(x) << "\" after the face was mirrored";
    });
    // What each refused file brings up in the error list; %s is its path.
    const std::string damagedSentry = "MAP_LoadMap: Map %s is damaged (thing 4: the record of a Sentry thing is "
                                      "damaged: a text of 44968 bytes does not fit its field of 32) and was not loaded!";
    const struct {
        const char* name;
        fs::path file;
        bool recent; // from the recent maps, else from File > Open map...
        std::string error;
    } refused[] = {
        {"v19.map", journey_older, false,
         "MAP_LoadMap: Map %s is of an older format. Convert to new format before using."},
        {"maplift's v19.map", journey_lifted, false, damagedSentry},
        {"notes.map", journey_notes, false, "MAP_LoadMap: \"%s\" is not a map file and was not loaded!"},
        {"box.map cut short", journey_map.parent_path() / "cut.map", false,
         "MAP_LoadMap: Map %s is damaged ("},
        {"maplift's v19.map", journey_lifted, true, damagedSentry},
    };
    {
        const std::string box = TEST_ReadFile(journey_map);
        std::ofstream(refused[3].file, std::ios::binary) << box.substr(0, box.size() / 2);
    }
    for (const auto& file : refused) {
        const std::string name = std::string(file.name) + (file.recent ? " chosen from the recent maps" :
                                                                          " typed into File > Open map...") +
                                 ", No to saving the changes: the error list says why, and the map, its \"*\", the "
                                 "title and the recent maps are as they were";
        journey.Step(name.c_str(), [&] {
            const MapState before = MAPSTATE_Whole();
            const std::string title = QUARNEDX_Title(x);
            ASSERT_EQ(title, Changed(true));
            const std::vector<std::string> recent = RecentMaps();
            ASSERT_EQ(recent[0], journey_map.string());
            ASSERT_EQ(recent[1], journey_lifted.string());
            const std::string moment = std::string("refused ") + file.name + (file.recent ? " recent" : "");
            CAnswers answers(x);
            COpenWindows windows(journey, x, file.file.string(), moment + " errors");
            if (file.recent)
                QUARNEDX_ChooseMenu(x, "&File", QString::fromStdString(file.file.string()));
            else
                QUARNEDX_ChooseCommand(x, "&File", CMD_OPEN_MAP);
            EXPECT_TRUE(QUARNEDX_Until([&] { return !windows.listed.empty() && !QApplication::activeModalWidget(); }))
                << "no error list came";
            EXPECT_EQ(answers.SaveQuestions(),
                      std::vector<std::string>{"Do you want to save changes to \"" + journey_map.string() + "\"?"});
            char error[1024];
            snprintf(error, sizeof(error), file.error.c_str(), file.file.c_str());
            EXPECT_EQ(windows.listed.rfind(error, 0), 0u) << windows.listed;
            EXPECT_EQ(std::count(windows.listed.begin(), windows.listed.end(), '\n'), 1) << windows.listed;
            QUARNEDX_KeyboardInMain(x);
            QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
            EXPECT_EQ(QUARNEDX_Title(x), title);
            EXPECT_EQ(MAPSTATE_Difference(before, MAPSTATE_Whole()), "");
            EXPECT_TRUE(MAPSTATE_Whole() == before);
            EXPECT_EQ(RecentMaps(), recent);
            EXPECT_TRUE(Main()->Action(CMD_SAVE_MAP)->isEnabled());
            EXPECT_TRUE(Main()->Action(CMD_CLOSE_MAP)->isEnabled());
            EXPECT_TRUE(Top() && Top()->isVisible()) << "the views are gone";
            QUARNEDX_SaveTitled(journey, moment.c_str());
        });
    }

    journey.Step("File > Close map asks whether to save the changes; No closes it", [&] {
        CAnswers answers(x);
        QUARNEDX_ChooseCommand(x, "&File", CMD_CLOSE_MAP);
        EXPECT_TRUE(QUARNEDX_Until([] { return !MAP_IsMapLoaded() && !QApplication::activeModalWidget(); }))
            << "File > Close map left the map open";
        EXPECT_EQ(answers.SaveQuestions(),
                  std::vector<std::string>{"Do you want to save changes to \"" + journey_map.string() + "\"?"});
        EXPECT_EQ(QUARNEDX_Title(x), "QuarnEd - Untitled");
    });

    QUARNEDX_Exit(journey, x);
}

} // namespace

TEST(QuarnEdModifiedJourney, EveryChangeOfTheMapShowsInTheTitleAndIsAskedAboutBeforeItIsLost)
{
    CXClient x;
    ASSERT_TRUE(x.Usable()) << "no X server with XTest and XFixes (run under xvfb-run)";
    TempFolder folder;
    QUARNEDX_PrepareUser(folder.Path());
    // The mapper's things are lights.
    char user[260];
    CONFIGFILE_GetUserName(user);
    std::ofstream(folder.Path() / "appdata" / "QuarnEd" / ("QuarnEd-" + std::string(user) + ".ini"), std::ios::app)
        << "DefaultThingType=LightObject\r\n";
    journey_prefab = folder.Path() / "box.pfb";
    QUARNEDX_WriteBoxPrefab(journey_prefab);
    journey_map = folder.Path() / "box.map";
    // An older map and what maplift makes of it, whose fifth thing (a
    // sentry) holds a text longer than its field; the converted map is
    // among the recent maps, as if it had been opened before it was damaged.
    journey_older = folder.Path() / "v19.map";
    fs::copy_file(TEST_SourceFolder() / "fuzz/corpus/maplift/v19.map", journey_older);
    const std::string lift = std::string(QUARN_BUILD_DIR) + "/maplift \"" + journey_older.string() + "\" >/dev/null";
    ASSERT_EQ(std::system(lift.c_str()), 0) << lift;
    journey_lifted = journey_older.string() + "-CONVERTED";
    ASSERT_TRUE(fs::exists(journey_lifted)) << "maplift wrote no " << journey_lifted;
    std::ofstream(folder.Path() / "appdata" / "QuarnEd" / ("QuarnEd-" + std::string(user) + ".ini"), std::ios::app)
        << "[LastLoaded]\r\nFile=" << journey_lifted.string() << "\r\n";
    journey_notes = folder.Path() / "notes.map";
    std::ofstream(journey_notes) << "Just some notes, renamed.\n";
    CJourney journey("quarned-modified", journey_program);
    QUARNEDX_Run(journey, [&] { journey_Run(journey, x); });
}

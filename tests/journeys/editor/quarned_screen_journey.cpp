// QuarnEd on the screen it is on, and the words of every message its dialogs
// raise, on an X server: QuarnEd's own run in this process, used only
// through real input that a second X client sends through the X server
// (XTest). The journey runs on the screen its command line gives it (a small
// one of 800 x 600 and a large one), without a window manager or with one
// (the one QUARNED_JOURNEY_WINDOW_MANAGER names, which the journey starts).
//
// At start-up the main window covers the screen, its status bar on it. After
// each command that builds, lays out or takes away the views (a map opened,
// made or closed, one from the recent maps, a file that is no map refused,
// General settings, the view settings, the split dragged, the game run and
// closed) it is still the X window start-up showed, maximised and covering
// the screen, as the X server says. The sample map E1L1 is opened; then
// each sheet and dialog that refuses what a mapper can type is opened the
// way a mapper opens it, each of its pages is shown in turn (a page may need
// more room, and grow the sheet), and the X server shows it inside the
// screen with its OK and Cancel; a value it refuses is typed and OK clicked,
// and the message box that comes is read from the X server's picture of the
// screen: its words show, dark on its light ground. The main window's own messages (a hotkey used in the 3D
// view, the question about unsaved changes, a map not ready to publish) are
// read the same way.
#include "editor/app/dialog_support.h"
#include "editor/app/main_window.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/editor_settings.h"
#include "editor/model/map.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "tests/journeys/editor/quarned_x_journey.h"
#include "tests/journeys/harness/qt_journey.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

CQtJourneyProgram journey_program;

QWidget* Top()
{
    return QUARNEDX_Main()->View(PANE_TOP);
}

QRect Screen(CXClient& x)
{
    int width = 0, height = 0;
    x.ScreenSize(width, height);
    return QRect(0, 0, width, height);
}

// The message box that the action brings: inside the screen, its text
// beginning as `said` begins, and its words shown on the screen (read from
// the X server's picture, kept as <journey>-box-<picture>.png); answered
// with the button `answer` names (its first when it has none of that).
void ExpectBox(CJourney& journey, CXClient& x, const std::function<void()>& action, const std::string& said,
               const std::string& picture, QMessageBox::StandardButton answer = QMessageBox::Ok)
{
    CEachBox boxes(x, [&](QMessageBox* box) {
        // What the box's window has been asked to show is on the screen.
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
        QUARNEDX_SyncProgram();
        QUARNEDX_ExpectInsideScreen(x, box, picture);
        EXPECT_EQ(box->text().toStdString().substr(0, said.size()), said);
        std::string why;
        EXPECT_TRUE(QTJOURNEY_BoxShowsWords(box, journey.Name() + "-box-" + picture, why))
            << picture << ": \"" << box->text().toStdString() << "\" is not shown: " << why;
        QAbstractButton* button = box->button(answer) ? box->button(answer) : box->buttons().value(0);
        return button;
    });
    QWidget* under = QApplication::activeModalWidget();
    action();
    EXPECT_TRUE(QUARNEDX_Until([&] {
        return !boxes.said.empty() && !qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    })) << picture << ": no message came, or it stayed";
    // The keyboard back on the window under the box, as a window manager
    // gives it back, or QuarnEd itself where none runs; where one runs but
    // is slow to, a mapper clicks the window.
    if (under && under == QApplication::activeModalWidget()) {
        if (x.WindowManagerRuns() && !QTest::qWaitForWindowActive(under, 1000))
            under->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(under)) << picture << ": the keyboard does not come back";
    }
}

// The whole X screen as the X server shows it, kept as
// <journey>-<moment>.png.
void SaveWholeScreen(CJourney& journey, CXClient& x, const std::string& moment)
{
    QUARNEDX_SyncProgram();
    JourneyImage picture;
    if (x.Capture(picture.width, picture.height, picture.pixels))
        JOURNEY_WritePng(JOURNEY_Folder() / (JOURNEY_FileName(journey.Name() + "-" + moment) + ".png"), picture);
}

// The main window as start-up left it: the X server shows the same X window
// with the title the map gives it (a new X window in its place would have
// lost what the window manager did for it), said to be maximised, its frame
// (a window manager's border and title with it) the whole screen. The whole
// screen is kept as <journey>-window-<moment>.png.
void ExpectAsStartUpLeftIt(CJourney& journey, CXClient& x, unsigned long started, const std::string& title,
                           const std::string& moment)
{
    const QRect screen = Screen(x);
    const auto maximised = [](const std::vector<std::string>& states) {
        const auto has = [&](const char* state) {
            return std::find(states.begin(), states.end(), state) != states.end();
        };
        return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
    };
    unsigned long shown = 0;
    QRect frame;
    std::vector<std::string> states;
    QUARNEDX_SyncProgram();
    const bool kept = QUARNEDX_Until([&] {
        shown = x.WindowTitled(title);
        int left = 0, top = 0, width = 0, height = 0;
        frame = shown && x.Frame(shown, left, top, width, height) ? QRect(left, top, width, height) : QRect();
        states = shown ? x.States(shown) : std::vector<std::string>{};
        return shown == started && frame == screen && maximised(states);
    });
    // The views redrawn for the picture.
    QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
    SaveWholeScreen(journey, x, "window-" + moment);
    if (kept)
        return;
    std::string said;
    for (const std::string& state : states)
        said += " " + state;
    EXPECT_TRUE(shown) << moment << ": the X server shows no window titled \"" << title << "\" (the main window's "
                       << "title is \"" << QUARNEDX_Title(x) << "\")";
    EXPECT_EQ(shown, started) << moment << ": the main window is another X window than start-up showed";
    EXPECT_EQ(frame, screen) << moment << ": the main window is " << QUARNEDX_Shown(frame) << " on a screen of "
                             << QUARNEDX_Shown(screen);
    EXPECT_TRUE(maximised(states)) << moment << ": the main window's _NET_WM_STATE is [" << said << " ]";
}

// A field typed into as a mapper types.
std::function<void(QWidget*)> Typed(CXClient& x, int id, const char* text)
{
    return [&x, id, text](QWidget* window) { QUARNEDX_TypeInto(x, DLG_Find<QLineEdit>(window, id), text); };
}

// The point of the Top view over which something lights up in the mode: the
// first of the places given (world x, z) where it does.
QPoint LitPlace(CXClient& x, unsigned long key, int mode, const std::vector<QPoint>& places,
                const std::function<bool()>& lit)
{
    QUARNEDX_PointAt(x, Top(), QPoint(Top()->width() / 2, Top()->height() / 2));
    QUARNEDX_Mode(x, key, mode);
    for (QPoint place : places) {
        const QPoint at = QUARNEDX_OnTop(place.x(), place.y());
        if (!Top()->rect().adjusted(4, 4, -4, -4).contains(at))
            continue;
        QUARNEDX_HoverTop(x, at);
        if (lit())
            return at;
    }
    ADD_FAILURE() << "nothing lights up in mode " << mode << " at any of " << places.size() << " places";
    return QPoint(-1, -1);
}

// The middles of the map's faces, in the Top view's world (x, z).
std::vector<QPoint> FaceMiddles(const std::vector<uint32_t>& faces)
{
    std::vector<QPoint> middles;
    for (uint32_t slot : faces) {
        const EditorFace* face = MAP_GetFace(slot);
        if (!face || face->vertices.empty())
            continue;
        QPoint sum;
        for (uint32_t corner : face->vertices)
            if (const EditorVertex* v = MAP_GetVertex(corner))
                sum += QPoint(v->x, v->z);
        middles.push_back(sum / int(face->vertices.size()));
    }
    return middles;
}

std::vector<uint32_t> AllFaces()
{
    std::vector<uint32_t> faces;
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
        if (MAP_GetFace(slot))
            faces.push_back(uint32_t(slot));
    return faces;
}

// A right click on what lights up in the mode at one of the places.
std::function<void()> RightClick(CXClient& x, unsigned long key, int mode, std::function<std::vector<QPoint>()> places,
                                  std::function<bool()> lit)
{
    return [&x, key, mode, places, lit] {
        const QPoint at = LitPlace(x, key, mode, places(), lit);
        if (at.x() >= 0)
            QUARNEDX_ClickTop(x, at, 3);
    };
}

// A key pressed with the pointer over the Top view (a window opens on it:
// its release is not waited for).
std::function<void()> KeyOverTop(CXClient& x, unsigned long key, bool ctrl)
{
    return [&x, key, ctrl] {
        QUARNEDX_PointAt(x, Top(), QPoint(Top()->width() / 2, Top()->height() / 2));
        if (ctrl)
            QUARNEDX_CtrlKey(x, key);
        else
            x.Tap(key);
    };
}

std::function<void()> Menu(CXClient& x, const char* title, int command)
{
    return [&x, title, command] { QUARNEDX_ChooseCommand(x, title, command); };
}

// A dialog that refuses what a mapper types: how it is opened, the pages
// shown in turn (a sheet), what is typed, and how its message begins.
struct Refusing {
    std::string name;
    std::function<void()> open;
    std::vector<const char*> pages;
    std::function<void(QWidget*)> type;
    std::string said;
};

void journey_Run(CJourney& journey, CXClient& x, const fs::path& e1l1, const fs::path& broken)
{
    // The X window start-up shows, and the titles the maps give it (the
    // sample map is built without its lightmap: "+").
    unsigned long started = 0;
    const std::string untitled = "QuarnEd - Untitled";
    const std::string opened = "QuarnEd - +" + e1l1.string();
    journey.Step("QuarnEd starts: the main window covers the screen, its status bar on it", [&] {
        ASSERT_TRUE(QUARNEDX_Main());
        const QRect screen = Screen(x);
        EXPECT_TRUE(QUARNEDX_Until([&] { return QUARNEDX_FrameOnScreen(x, QUARNEDX_Main()) == screen; }))
            << "the main window is " << QUARNEDX_Shown(QUARNEDX_FrameOnScreen(x, QUARNEDX_Main()))
            << " on a screen of " << QUARNEDX_Shown(screen);
        const QRect status = QUARNEDX_WidgetOnScreen(x, QUARNEDX_Main()->StatusBar());
        EXPECT_TRUE(status.top() >= 0 && status.bottom() <= screen.bottom() && status.left() == 0)
            << "the status bar is " << QUARNEDX_Shown(status) << " on a screen of " << QUARNEDX_Shown(screen);
        JourneyImage picture;
        ASSERT_TRUE(x.Capture(picture.width, picture.height, picture.pixels));
        EXPECT_TRUE(JOURNEY_WritePng(JOURNEY_Folder() / (journey.Name() + "-start-up.png"), picture));
        QUARNEDX_KeyboardInMain(x);
        started = x.WindowTitled(untitled);
        ASSERT_TRUE(started) << "the X server shows no window titled \"" << untitled << "\"";
        ExpectAsStartUpLeftIt(journey, x, started, untitled, "start-up");
    });
    journey.Step("File > Open map...: E1L1, its four views in the window's quarters", [&] {
        bool typed = false;
        CWhenModal chooser(QTJOURNEY_TypeIntoChooser(journey, e1l1.string(), nullptr, typed));
        QUARNEDX_ChooseCommand(x, "&File", CMD_OPEN_MAP);
        ASSERT_TRUE(QUARNEDX_Until([&] { return typed && MAP_CountFaces() > 0 && !QApplication::activeModalWidget(); }))
            << "the map did not open";
        // The split was centred in the window as start-up maximised it (a
        // window manager does that a moment after it is asked to).
        const QSize quarter = QUARNEDX_Main()->View(PANE_3D)->size();
        for (int pane : {PANE_TOP, PANE_SIDE, PANE_FRONT}) {
            const QSize shown = QUARNEDX_Main()->View(pane)->size();
            EXPECT_TRUE(std::abs(shown.width() - quarter.width()) <= 1 && std::abs(shown.height() - quarter.height()) <= 1)
                << "a view is " << shown.width() << " x " << shown.height() << " beside the 3D view's "
                << quarter.width() << " x " << quarter.height();
        }
        ExpectAsStartUpLeftIt(journey, x, started, opened, "E1L1 opened");
        QUARNEDX_KeyboardInMain(x);
        QUARNEDX_ChooseCommand(x, "&Edit", CMD_ZOOM_ALL);
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
    });

    const auto faces = [] { return FaceMiddles(AllFaces()); };
    const auto zones = [] {
        std::vector<uint32_t> zoned;
        for (size_t slot = 0; slot < MAP_GetNumZones(); ++slot)
            if (const EditorZone* zone = MAP_GetZone(slot))
                zoned.insert(zoned.end(), zone->faces.begin(), zone->faces.end());
        return FaceMiddles(zoned);
    };
    // The corners of the faces selected: the Vertices mode shows those.
    const auto corners = [] {
        std::vector<QPoint> places;
        for (uint32_t slot : AllFaces())
            if (MAP_IsFaceSelected(slot))
                for (uint32_t corner : MAP_GetFace(slot)->vertices)
                    if (const EditorVertex* v = MAP_GetVertex(corner))
                        places.push_back(QPoint(v->x, v->z));
        return places;
    };
    // The lights first: their sheets have the most to show.
    const auto things = [] {
        std::vector<QPoint> lights, others;
        for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
            if (auto* thing = dynamic_cast<CMapObject*>(OBJECT_GetObject(i)); thing && thing != PLAYER_GetEditorCamera())
                (std::string(thing->typeName).find("Light") != std::string::npos ? lights : others)
                    .push_back(QPoint(int(thing->position[0]), int(thing->position[2])));
        lights.insert(lights.end(), others.begin(), others.end());
        return lights;
    };
    // A face selected (a left click on one in the Faces mode) for the
    // transforms.
    const auto selectFace = [&] {
        const QPoint at = LitPlace(x, XK_f, EDITMODE_FACES, faces(), [] { return MAP_GetHighlightedFace(); });
        QUARNEDX_ClickTop(x, at);
        EXPECT_TRUE(QUARNEDX_Until([] { return MAP_GetSelectedFace(false) >= 0; })) << "the click selected no face";
    };

    const std::vector<Refusing> refusing = {
        {"File > Map properties...", Menu(x, "&File", CMD_MAP_PROPERTIES), {}, Typed(x, 1262, "70000"),
         "Par time (seconds): 70000 is out of range."},
        {"Settings > General settings...", Menu(x, "&Settings", CMD_GENERAL_SETTINGS),
         {"Defaults", "Installation Folder", "Controls", "Display", "Lightmap", "Defaults"}, Typed(x, 1062, "300"),
         "Face light: 300 is out of range."},
        {"F for Faces, a right click on a face: its sheet",
         RightClick(x, XK_f, EDITMODE_FACES, faces, [] { return MAP_GetHighlightedFace(); }),
         {"Appearance", "Properties", "Shader", "Appearance"}, Typed(x, 1062, "999"), "Light: 999 is out of range."},
        {"T for Things, a right click on a thing: its sheet",
         RightClick(x, XK_t, EDITMODE_THINGS, things, [] { return MAP_GetHighlightedThing(); }),
         {"Type", "Extended Properties", "Properties"}, Typed(x, 1101, "999"), "Angle: 999 is out of range."},
        {"Z for Zones, a right click on a zone: its dialog",
         RightClick(x, XK_z, EDITMODE_ZONES, zones, [] { return MAP_GetHighlightedZone(); }), {},
         Typed(x, 1267, "70000"), "Tag: 70000 is out of range."},
        {"a face selected, V for Vertices, a right click on one of its corners: its dialog",
         [&, click = RightClick(x, XK_v, EDITMODE_VERTICES, corners, [] { return MAP_GetHighlightedVertex() >= 0; })] {
             selectFace();
             click();
         },
         {},
         Typed(x, 1029, "abc"), "X: \"abc\""},
        {"a face selected, E over the Top view: Scale",
         [&, key = KeyOverTop(x, XK_e, false)] {
             selectFace();
             key();
         },
         {}, Typed(x, 1092, "abc"), "Amount: \"abc\""},
        {"O over the Top view: Rotate", KeyOverTop(x, XK_o, false), {}, Typed(x, 1101, "abc"), "Angle: \"abc\""},
        {"Ctrl+G over the Top view: Generate prism", KeyOverTop(x, XK_g, true), {}, Typed(x, 1225, "200"),
         "Num. sides: 200 is out of range."},
        {"Ctrl+F over the Top view: Find", KeyOverTop(x, XK_f, true), {}, Typed(x, 1224, "abc"), "Value: \"abc\""},
        {"Steam Workshop > Publish map...: no preview image", Menu(x, "Steam &Workshop", CMD_PUBLISH_MAP), {},
         [](QWidget* dialog) {
             // The list of published items comes before the dialog takes
             // anything.
             auto* ok = DLG_Find<QAbstractButton>(dialog, DLG_IDOK);
             EXPECT_TRUE(QUARNEDX_Until([ok] { return ok && ok->isEnabled(); })) << "the dialog stays grey";
         },
         "Please specify a preview image."},
    };
    for (const Refusing& row : refusing) {
        journey.Step((row.name + ": inside the screen, each page shown; OK refused, its message read").c_str(), [&] {
            QUARNEDX_RunModal(journey, row.name.c_str(), row.open, [&](QWidget* dialog) {
                QUARNEDX_ExpectInsideScreen(x, dialog, row.name);
                if (auto* sheet = dynamic_cast<CPropertySheet*>(dialog))
                    for (const char* page : row.pages) {
                        QUARNEDX_ShowTab(x, sheet, page);
                        QUARNEDX_ExpectInsideScreen(x, dialog, row.name + ", page " + page);
                        journey.SaveScreen((row.name + " " + page).c_str());
                    }
                row.type(dialog);
                ExpectBox(journey, x, [&] { QUARNEDX_Ok(x, dialog); }, row.said, row.name);
                QUARNEDX_Cancel(x, dialog);
            });
        });
    }

    journey.Step("Settings > General settings..., OK: the main window stays as start-up left it", [&] {
        QUARNEDX_RunModal(journey, "General settings", Menu(x, "&Settings", CMD_GENERAL_SETTINGS),
                          [&](QWidget* sheet) { QUARNEDX_Ok(x, sheet); });
        ExpectAsStartUpLeftIt(journey, x, started, opened, "general settings OK");
    });
    // What the Settings menu changes in the views, each turned on and off
    // again.
    const std::pair<int, const char*> viewSettings[] = {
        {SETTINGS_COMMAND_ORTHOGONAL, "Orthogonal rendering"},
        {SETTINGS_COMMAND_WIDESCREEN, "Widescreen rendering"},
        {SETTINGS_COMMAND_BACK_FACES, "Display back faces"},
        {SETTINGS_COMMAND_ENABLE_LIGHTING, "Enable lighting"},
    };
    for (const auto& [command, setting] : viewSettings) {
        const std::string name = std::string("Settings > ") + setting;
        journey.Step((name + " twice: the main window stays as start-up left it").c_str(), [&] {
            const bool was = QUARNEDX_Main()->Action(command)->isChecked();
            QUARNEDX_ChooseCommand(x, "&Settings", command);
            EXPECT_TRUE(QUARNEDX_Until([&] { return QUARNEDX_Main()->Action(command)->isChecked() != was; }))
                << name << " did not change";
            ExpectAsStartUpLeftIt(journey, x, started, opened, name);
            QUARNEDX_ChooseCommand(x, "&Settings", command);
            EXPECT_TRUE(QUARNEDX_Until([&] { return QUARNEDX_Main()->Action(command)->isChecked() == was; }))
                << name << " did not change back";
            ExpectAsStartUpLeftIt(journey, x, started, opened, name + " back");
        });
    }
    journey.Step("the split beside the 3D view dragged 60 pixels to the left: the views follow it, the main window "
                 "stays as start-up left it",
                 [&] {
                     QUARNEDX_KeyboardInMain(x);
                     const QRect view = QUARNEDX_WidgetOnScreen(x, QUARNEDX_Main()->View(PANE_3D));
                     // The split runs between the 3D view and the Top view.
                     const QPoint split(view.right() + 3, view.center().y());
                     x.MoveTo(split.x(), split.y());
                     QUARNEDX_Ticks(2);
                     x.Button(1, true);
                     QUARNEDX_Ticks(2);
                     x.MoveTo(split.x() - 60, split.y());
                     QUARNEDX_Ticks(2);
                     QUARNEDX_LetGo(x, 1);
                     const QRect now = QUARNEDX_WidgetOnScreen(x, QUARNEDX_Main()->View(PANE_3D));
                     EXPECT_EQ(now.width(), view.width() - 60) << "the 3D view did not follow the split";
                     ExpectAsStartUpLeftIt(journey, x, started, opened, "split dragged");
                 });

    journey.Step("Steam Workshop > Update map...: the map was never published, and the message says so", [&] {
        ExpectBox(
            journey, x, Menu(x, "Steam &Workshop", CMD_UPDATE_MAP),
            "This file hasn't yet been published! Please publish before updating.", "Update map never published");
        EXPECT_TRUE(QUARNEDX_Until([] { return !QApplication::activeModalWidget(); })) << "the dialog stays";
    });
    journey.Step("Ctrl+V with the pointer on the 3D view: the message that asks for a 2D view", [&] {
        QWidget* view = QUARNEDX_Main()->View(PANE_3D);
        ExpectBox(
            journey, x,
            [&] {
                QUARNEDX_PointAt(x, view, QPoint(view->width() / 2, view->height() / 2));
                QUARNEDX_CtrlKey(x, XK_v);
            },
            "Please use this command's hotkey with the cursor in one of the 2D windows.", "hotkey in the 3D view");
    });
    journey.Step("File > Map properties..., OK: the map changed; Ctrl+N: the question about the changes, No", [&] {
        QUARNEDX_RunModal(journey, "Map properties", Menu(x, "&File", CMD_MAP_PROPERTIES),
                          [&](QWidget* dialog) { QUARNEDX_Ok(x, dialog); });
        ASSERT_EQ(QUARNEDX_Title(x).substr(0, 11), "QuarnEd - *");
        ExpectBox(journey, x, KeyOverTop(x, XK_n, true), "Do you want to save changes to ", "save question",
                  QMessageBox::No);
        EXPECT_TRUE(QUARNEDX_Until([] { return MAP_CountFaces() == 0; })) << "No made no new map";
        ExpectAsStartUpLeftIt(journey, x, started, untitled, "new map");
    });
    journey.Step("Steam Workshop > Publish map... on the new map: it has no name to publish", [&] {
        ExpectBox(journey, x, Menu(x, "Steam &Workshop", CMD_PUBLISH_MAP),
                  "The map must have a name and description before it can be published!", "Publish unnamed map");
    });
    // The views go with the map and come again with the next: the main
    // window stays the window start-up maximised all the while.
    const auto views = [] { return QUARNEDX_Main()->View(PANE_3D) && QUARNEDX_Main()->View(PANE_3D)->isVisible(); };
    const auto closeMap = [&](const char* moment) {
        QUARNEDX_ChooseCommand(x, "&File", CMD_CLOSE_MAP);
        EXPECT_TRUE(QUARNEDX_Until([&] { return !views(); })) << "the views stay";
        ExpectAsStartUpLeftIt(journey, x, started, untitled, moment);
    };
    journey.Step("File > Close map, then File > New map... on no map: the main window stays as start-up left it",
                 [&] {
                     closeMap("closed");
                     QUARNEDX_ChooseCommand(x, "&File", CMD_NEW_MAP);
                     EXPECT_TRUE(QUARNEDX_Until(views)) << "no views came";
                     ExpectAsStartUpLeftIt(journey, x, started, untitled, "new map on no map");
                 });
    journey.Step("File > Close map, then E1L1 from the File menu's recent maps: the main window stays as start-up "
                 "left it",
                 [&] {
                     closeMap("closed again");
                     QUARNEDX_ChooseCommand(x, "&File", CMD_RECENT_MAP);
                     EXPECT_TRUE(QUARNEDX_Until([&] { return views() && MAP_CountFaces() > 0; }))
                         << "E1L1 did not open";
                     ExpectAsStartUpLeftIt(journey, x, started, opened, "recent map");
                 });
    journey.Step("File > Open map...: a file that is no map, refused in the error list; the main window stays as "
                 "start-up left it",
                 [&] {
                     // The chooser, then the error list, each answered from
                     // its own event loop.
                     bool typed = false;
                     std::string listed;
                     std::vector<QPointer<QWidget>> answered;
                     QTimer watch;
                     QObject::connect(&watch, &QTimer::timeout, [&] {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (!modal || !modal->isVisible() ||
                             std::find(answered.begin(), answered.end(), modal) != answered.end())
                             return;
                         answered.emplace_back(modal);
                         if (qobject_cast<QFileDialog*>(modal)) {
                             QTJOURNEY_TypeIntoChooser(journey, broken.string(), nullptr, typed)(modal);
                             return;
                         }
                         auto* text = modal->findChild<QPlainTextEdit*>();
                         listed = text ? text->toPlainText().toStdString() : "(a window with no list)";
                         EXPECT_TRUE(QTest::qWaitForWindowExposed(modal));
                         QUARNEDX_Ok(x, modal);
                     });
                     watch.start(5);
                     QUARNEDX_ChooseCommand(x, "&File", CMD_OPEN_MAP);
                     EXPECT_TRUE(QUARNEDX_Until([&] { return !listed.empty() && !QApplication::activeModalWidget(); }))
                         << "the error list did not come, or did not go";
                     watch.stop();
                     EXPECT_NE(listed.find(broken.string()), std::string::npos) << "the error list says " << listed;
                     ExpectAsStartUpLeftIt(journey, x, started, opened, "no map refused");
                 });
    journey.Step("F5 over the Top view: the game plays E1L1 in a window of its own; that window closed, QuarnEd's "
                 "main window stays as start-up left it and has the keyboard again",
                 [&] {
                     // A question about the map's problems, should one come,
                     // answered No: the map runs all the same.
                     CEachBox boxes(x, [](QMessageBox* box) {
                         return box->button(QMessageBox::No) ? box->button(QMessageBox::No) : box->buttons().value(0);
                     });
                     KeyOverTop(x, XK_F5, false)();
                     // The game loads its data behind its splash before
                     // its window comes: on a runner busy with other
                     // journeys that takes well over a minute.
                     unsigned long game = 0;
                     ASSERT_TRUE(QUARNEDX_Until([&] { return (game = x.WindowTitled("Quarn")) != 0; },
                                                std::chrono::minutes(3)))
                         << "no window of the game came";
                     boxes.Stop();
                     QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
                     SaveWholeScreen(journey, x, "game running");
                     x.AskToClose(game);
                     EXPECT_TRUE(QUARNEDX_Until([&] { return !x.WindowTitled("Quarn"); })) << "the game's window stays";
                     ExpectAsStartUpLeftIt(journey, x, started, opened, "after the game");
                     // The keyboard back in QuarnEd, as the game's window went.
                     QUARNEDX_KeyboardInMain(x);
                 });
    QUARNEDX_Exit(journey, x);
}

} // namespace

TEST(QuarnEdScreenJourney, TheWindowsFitTheScreenAndEveryMessageShowsItsWords)
{
    CXClient x;
    ASSERT_TRUE(x.Usable()) << "no X server with XTest and XFixes (run under xvfb-run)";
    // The window manager the environment names, started before QuarnEd and
    // ended after it.
    const char* managerName = getenv("QUARNED_JOURNEY_WINDOW_MANAGER");
    CXWindowManager manager(x, managerName);
    if (managerName && *managerName) {
        ASSERT_TRUE(manager.Runs()) << "the window manager " << managerName << " does not start and say it runs";
    }
    TempFolder folder;
    QUARNEDX_PrepareUser(folder.Path());
    const fs::path e1l1 = QUARNEDX_CopySampleMap(folder.Path());
    ASSERT_FALSE(e1l1.empty());
    const fs::path broken = folder.Path() / "notes.map";
    std::ofstream(broken) << "A list of things to do, saved under the wrong name.\n";
    int width = 0, height = 0;
    x.ScreenSize(width, height);
    const std::string name = "quarned-screen-" + std::to_string(width) + "x" + std::to_string(height) +
                             (x.WindowManagerRuns() ? "-managed" : "");
    CJourney journey(name.c_str(), journey_program);
    QUARNEDX_Run(journey, [&] { journey_Run(journey, x, e1l1, broken); });
}

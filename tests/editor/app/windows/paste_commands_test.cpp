// Every command a mapper can give while a pasted copy follows the pointer,
// through the real main window: its menus' items (by their shortcut keys in
// the Top view where the item shows one, else chosen from the menu) and the
// views' own keys and clicks. A new map, Faces mode: face A drawn, then face
// B; B copied, its drawing undone, and the copy pasted over the Top view,
// where it follows the pointer in B's old slots. The same in the Groups mode
// with B grouped, the group copied and its grouping undone; and in the Things
// mode with a thing T made, copied and pasted as U. Then the command, Escape,
// Ctrl+Z and Ctrl+S: after each, the faces, groups and things the views show
// are those the mapper expects (A, B, the copy C where it hangs or was
// placed, or a copy the command changed), and the saved file holds what the
// views show.
#include "editor/app/app_main.h"
#include "editor/app/dialog_support.h"
#include "editor/app/main_window.h"
#include "editor/app/view_windows.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editing/edit_view.h"
#include "editor/model/editor_settings.h"
#include "editor/model/map.h"
#include "editor/model/undo_redo.h"
#include "tests/editor/app/editor_session.h"
#include "tests/editor/app/map_state.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

using Corners = std::vector<std::array<int, 2>>; // (x, z), sorted

// No to looking at the problems a save found (the map has no player start).
const UiAnswer kNoLook = {UiQuestion::MessageBox, IDNO, {}};

Corners CornersOf(const EditorFace& face)
{
    Corners corners;
    for (uint32_t slot : face.vertices)
        if (const EditorVertex* vertex = MAP_GetVertex(slot))
            corners.push_back({vertex->x, vertex->z});
    std::sort(corners.begin(), corners.end());
    return corners;
}

// What one row of the table does and what the mapper sees after it.
struct Expected {
    const char* afterCommand; // faces, groups and things shown, by name: "A C (C)"
    bool hanging;             // the copy still follows the pointer
    const char* afterEscape;
    const char* afterUndo;
};

struct Row {
    const char* what;
    int command;                          // a menu item's id, or 0 for a view's own key or click
    std::function<void()> act;            // for command 0
    std::vector<UiAnswer> answers;        // to the questions and choosers the command asks
    std::function<void(QWidget*)> dialog; // a dialog of its own; null: Cancel
    Expected expected;
    bool mapStays = true; // false: the command closes or replaces the map (saved by its question)
    std::function<void()> before = {}, after = {}; // around the command
};

// A dialog's field typed, then OK.
std::function<void(QWidget*)> TypeAndOk(int field, const char* text)
{
    return [field, text](QWidget* dialog) {
        if (QLineEdit* edit = DLG_Find<QLineEdit>(dialog, field)) {
            edit->selectAll();
            QTest::keyClicks(edit, text);
        } else {
            ADD_FAILURE() << "no field " << field;
        }
        DLG_Find<QAbstractButton>(dialog, DLG_IDOK)->click();
    };
}

class PasteCommands : public testing::Test {
protected:
    void SetUp() override
    {
        m_session = &EditorSession::Get();
        m_map = m_session->Folder() / "paste-commands.map";
        UI_StopScripting();
        UI_ClearAsked();
        ERROR_ClearErrors();
        Main()->resize(1280, 960); // each view shows (-192, -192) at the start zoom
        Main()->show();
        Main()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main()));
        // Edit script starts an editor that changes nothing.
        const fs::path bin = m_session->Folder() / "paste-bin";
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 0\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        const std::string path = bin.string() + ":" + getenv("PATH");
        setenv("PATH", path.c_str(), 1);
        unsetenv("VISUAL");
        unsetenv("EDITOR");
    }
    void TearDown() override
    {
        WINMAIN_SetMapModified(false);
        UI_StopScripting();
    }

    CMainWindow* Main() const { return m_session->Main(); }
    QWidget* Top() const { return Main()->View(PANE_TOP); }

    // The pixel of the Top view that shows a world point (x, z).
    QPoint Pixel(int x, int z) const
    {
        const EditView view = EDITVIEW_Get(Top());
        return {EDITVIEW_ScreenH(view, x), EDITVIEW_ScreenV(view, z)};
    }

    // The main window given back the keyboard (no window manager does it
    // after a dialog), the pointer over a world point (x, z) of the Top view,
    // where the view shows it now.
    void Point(QPoint world)
    {
        if (!Main()->isActiveWindow()) {
            Main()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(Main()));
        }
        const QPoint at = Pixel(world.x(), world.y());
        EXPECT_TRUE(Top()->rect().contains(at))
            << "(" << world.x() << ", " << world.y() << ") is not in the Top view " << at.x() << "," << at.y() << " " << Top()->width() << "x" << Top()->height();
        QTest::mouseMove(Top(), at);
        // The X server reports the move when it will; the view is given it at
        // once, as the view's own tools take the next click from it.
        QMouseEvent move(QEvent::MouseMove, at, Top()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Top(), &move);
        EXPECT_TRUE(EditorSession::WaitFor([this] { return Top()->hasFocus(); }, 3000)) << "the Top view has no focus";
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Point(m_pointer);
        QTest::keyClick(Top(), Qt::Key(key), modifiers);
        UNDOREDO_NextAction(); // the main loop's next step: one action a command
    }
    void Click(Qt::MouseButton button, QPoint world)
    {
        Point(world);
        const QPoint at = Pixel(world.x(), world.y());
        QTest::mousePress(Top(), button, Qt::NoModifier, at);
        QTest::mouseRelease(Top(), button, Qt::NoModifier, at);
        m_pointer = world;
    }
    // A triangle drawn as a mapper draws it: a right click on its first
    // corner, left clicks on the other two and on the first again.
    Corners Draw(int x, int z)
    {
        Click(Qt::RightButton, {x, z});
        Click(Qt::LeftButton, {x + 64, z});
        Click(Qt::LeftButton, {x + 64, z + 64});
        Click(Qt::LeftButton, {x, z});
        UNDOREDO_NextAction();
        Corners drawn = {{x, z}, {x + 64, z}, {x + 64, z + 64}};
        std::sort(drawn.begin(), drawn.end());
        return drawn;
    }

    // What the views show, by name: the faces A, B, the copy C, or "?" for
    // one the command made of the copy; each group as its faces in brackets;
    // the things T and its copy U where it hangs or was placed, "?" for one
    // elsewhere.
    std::string Shown() const
    {
        std::vector<std::string> faces, groups;
        const auto name = [this](const EditorFace* face) -> std::string {
            if (!face)
                return "-";
            const Corners corners = CornersOf(*face);
            return corners == m_a ? "A" : corners == m_b ? "B" : corners == m_c ? "C" : "?";
        };
        for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
            if (const EditorFace* face = MAP_GetFace(f))
                faces.push_back(name(face));
        for (size_t g = 0; g < MAP_GetNumGroups(); ++g)
            if (const EditorGroup* group = MAP_GetGroup(g)) {
                std::vector<std::string> members;
                for (uint32_t face : group->faces)
                    members.push_back(name(MAP_GetFace(face)));
                std::sort(members.begin(), members.end());
                std::string text = "(";
                for (const std::string& member : members)
                    text += (text.size() > 1 ? " " : "") + member;
                groups.push_back(text + ")");
            }
        for (const auto& [at, thing] : Things())
            faces.push_back(at == m_t ? "T" : at == m_u ? "U" : "?");
        std::sort(faces.begin(), faces.end());
        std::sort(groups.begin(), groups.end());
        faces.insert(faces.end(), groups.begin(), groups.end());
        std::string shown;
        for (const std::string& item : faces)
            shown += (shown.empty() ? "" : " ") + item;
        return shown;
    }

    // The things of the type the mapper makes, where they stand (x, z).
    static std::vector<std::pair<QPoint, const CMapObject*>> Things()
    {
        std::vector<std::pair<QPoint, const CMapObject*>> things;
        for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
            const auto* thing = dynamic_cast<const CMapObject*>(OBJECT_GetObject(i));
            if (thing && strcmp(thing->typeName, SETTINGS_GetDefaultThingType()) == 0)
                things.push_back({QPoint(int(thing->position[0]), int(thing->position[2])), thing});
        }
        return things;
    }

    // The vertices, faces, zones and groups of a map, one a line.
    static std::vector<std::string> Geometry(const MapState& map)
    {
        std::vector<std::string> lines;
        for (const std::string& line : map.lines)
            if (line.rfind("thing ", 0) != 0)
                lines.push_back(line);
        return lines;
    }
    // New map, saved under a name; then by mode: A and B drawn in the Faces
    // mode, B copied, undone and pasted; or the same with B grouped and its
    // group copied in the Groups mode, its grouping undone; or a thing T made
    // in the Things mode and copied. The copy pasted over the Top view.
    void Prepare()
    {
        WINMAIN_SetMapModified(false);
        WINGDI_SetGridLevel(4); // 64 units, as the editor starts
        WINMAIN_Command(CMD_NEW_MAP);
        // The views laid out, as the mapper sees them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Top()));
        QTest::qWait(20);
        m_pointer = {-192, -192}; // over no face
        UI_ScriptAnswers({{UiQuestion::SaveFile, IDOK, {m_map.string()}}, kNoLook});
        Key(Qt::Key_S, Qt::ControlModifier);
        UI_StopScripting();
        ASSERT_EQ(WINMAIN_GetMapFileName(), m_map.string()) << "Ctrl+S on the new map asked no name";
        m_a.clear();
        m_b.clear();
        m_c.clear();
        m_t = m_u = {-9999, -9999};
        if (m_mode == EDITMODE_THINGS) {
            Key(Qt::Key_T);
            ASSERT_EQ(WINGDI_GetEditMode(), EDITMODE_THINGS);
            Click(Qt::RightButton, {64, 64});
            ASSERT_EQ(Things().size(), 1u) << "a right click made no thing";
            m_t = Things()[0].first;
            Click(Qt::LeftButton, {64, 64}); // selects it
            ASSERT_EQ(Shown(), "T");
            Key(Qt::Key_C, Qt::ControlModifier);
        } else {
            Key(Qt::Key_F);
            ASSERT_EQ(WINGDI_GetEditMode(), EDITMODE_FACES);
            m_a = Draw(-128, 64);
            m_b = Draw(64, 64);
            ASSERT_EQ(MAP_CountFaces(), 2u);
            ASSERT_EQ(Shown(), "A B");
            if (m_mode == EDITMODE_GROUPS) {
                Main()->UpdateMenuStates();
                Main()->Action(CMD_GROUP_FACES)->trigger();
                UNDOREDO_NextAction();
                ASSERT_EQ(Shown(), "A B (B)");
                Key(Qt::Key_G);
                ASSERT_EQ(WINGDI_GetEditMode(), EDITMODE_GROUPS);
                Click(Qt::LeftButton, {112, 80}); // inside B: selects its group
                Key(Qt::Key_C, Qt::ControlModifier);
                Key(Qt::Key_Z, Qt::ControlModifier);
                ASSERT_EQ(Shown(), "A B");
            } else {
                Key(Qt::Key_C, Qt::ControlModifier);
                Key(Qt::Key_Z, Qt::ControlModifier);
                ASSERT_EQ(Shown(), "A");
            }
        }
        m_pointer = {128, -128};
        Key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(MAP_GetDragCopies()) << "Ctrl+V pasted nothing: "
                                         << Main()->StatusBar()->currentMessage().toStdString();
        const char* hint = m_mode == EDITMODE_FACES    ? "Pasted 1 face; a left click places it, Escape takes it back."
                           : m_mode == EDITMODE_GROUPS ? "Pasted 1 group; a left click places it, Escape leaves it where it is."
                                                       : "Pasted 1 thing; a left click places it, Escape leaves it where it is.";
        ASSERT_EQ(Main()->StatusBar()->currentMessage().toStdString(), hint);
        if (m_mode == EDITMODE_THINGS) {
            // The copy, where it hangs: T moved by whole grid steps.
            for (const auto& [at, thing] : Things())
                if (thing->selected)
                    m_u = at;
            ASSERT_NE(m_u, m_t) << "the copy stands on T";
            ASSERT_EQ((m_u - m_t).x() % 64, 0);
            ASSERT_EQ((m_u - m_t).y() % 64, 0);
            ASSERT_EQ(Shown(), "T U");
            m_pasted = Shown();
            return;
        }
        // The copy, where it hangs: B moved by whole grid steps.
        for (size_t f = 0; f < MAP_GetNumFaces(); ++f)
            if (const EditorFace* face = MAP_GetFace(f); face && face->selected)
                m_c = CornersOf(*face);
        ASSERT_EQ(m_c.size(), 3u);
        const int dx = m_c[0][0] - m_b[0][0], dz = m_c[0][1] - m_b[0][1];
        for (size_t i = 0; i < 3; ++i)
            ASSERT_EQ(m_c[i], (std::array<int, 2>{m_b[i][0] + dx, m_b[i][1] + dz}));
        ASSERT_TRUE(dx != 0 || dz != 0) << "the copy lies on B";
        ASSERT_EQ(Shown(), m_mode == EDITMODE_GROUPS ? "A B C (C)" : "A C");
        m_pasted = Shown();
    }

    // The menu items of the main window, by id, with the key each shows.
    std::map<int, std::pair<QAction*, QString>> MenuItems() const
    {
        std::map<int, std::pair<QAction*, QString>> items;
        for (QAction* menu : Main()->menuBar()->actions())
            for (QAction* item : menu->menu()->actions()) {
                bool number = false;
                const int id = item->objectName().toInt(&number);
                if (!number || item->isSeparator())
                    continue;
                const QString text = item->text();
                const int tab = text.indexOf('\t');
                items[id] = {item, tab < 0 ? QString() : text.mid(tab + 1)};
            }
        return items;
    }

    // The table of commands, the expectations by the mode of the paste, by
    // the rule the README gives: Escape (in the Faces mode) and Undo take the
    // copy back, Redo takes it back and brings B back; the commands that
    // change neither geometry nor selection leave it following the pointer;
    // every other command places it first, as an action of its own, so that
    // Undo takes back the command's own change before the paste.
    std::vector<Row> Rows()
    {
        // In the Groups and Things modes Escape leaves the copies where they
        // are; things keep no undo records, so Undo changes none once placed.
        const auto by = [this](Expected faces, Expected groups, Expected things) {
            return m_mode == EDITMODE_FACES ? faces : m_mode == EDITMODE_GROUPS ? groups : things;
        };
        const Expected kept = by({"A C", true, "A", ""}, {"A B C (C)", true, "A B C (C)", "A B"}, {"T U", true, "T U", "T U"});
        const Expected placed = by({"A C", false, "A C", "A"}, {"A B C (C)", false, "A B C (C)", "A B"},
                                   {"T U", false, "T U", "T U"});
        // The flips and splits change the copy's faces in the Groups mode too;
        // a thing flipped about itself stays where it stood. Delete takes no
        // group.
        const Expected changed = by({"? A", false, "? A", "A C"}, {"? A B (?)", false, "? A B (?)", "A B C (C)"}, placed);
        // Rotate and Scale turn vertices, faces and things, no group.
        const Expected turned = m_mode == EDITMODE_GROUPS ? placed : changed;
        const Expected deleted = by({"A", false, "A", "A C"}, placed, {"T", false, "T", "T"});
        const Expected gone = {"", false, "", ""}; // the map closed, saved first by its question
        // The saved map opened again.
        const Expected reopened = by({"A C", false, "A C", "A C"}, {"A B C (C)", false, "A B C (C)", "A B C (C)"},
                                     {"T U", false, "T U", "T U"});
        // Changes that Undo takes back alone, the copy staying placed.
        const Expected undone = by({"A C", false, "A C", "A C"}, {"A B C (C)", false, "A B C (C)", "A B C (C)"}, placed);
    // Grey where no face is selected: nothing happens.
    const Expected faceCommand = m_mode == EDITMODE_THINGS ? kept : undone;
    // A map of one thing, a player start, has no problem a save would ask
    // about.
    const auto look = [this](std::vector<UiAnswer> answers) {
        if (m_mode != EDITMODE_THINGS)
            answers.push_back(kNoLook);
        return answers;
    };
        const std::string map = m_map.string();
        const UiAnswer yes = {UiQuestion::MessageBox, IDYES, {}};
        const UiAnswer ok = {UiQuestion::MessageBox, IDOK, {}};
        const UiAnswer cancel = {UiQuestion::MessageBox, IDCANCEL, {}};
        const UiAnswer no = {UiQuestion::MessageBox, IDNO, {}};
        const UiAnswer chooseMap = {UiQuestion::OpenFile, IDOK, {map}};
        const UiAnswer saveMap = {UiQuestion::SaveFile, IDOK, {map}};
        const UiAnswer noFile = {UiQuestion::OpenFile, IDCANCEL, {}};
        const UiAnswer prefab = {UiQuestion::SaveFile, IDOK, {(m_session->Folder() / "paste.pfb").string()}};

        return {
            // File
            {"New map", CMD_NEW_MAP, {}, {yes}, {}, gone, false},
            {"Open map", CMD_OPEN_MAP, {}, {yes, chooseMap}, {}, reopened, false},
            {"Close map", CMD_CLOSE_MAP, {}, {yes}, {}, gone, false},
            {"Save map", CMD_SAVE_MAP, {}, look({}), {}, placed},
            {"Save map as", CMD_SAVE_MAP_AS, {}, look({saveMap}), {}, placed},
            {"Save with lightmap", CMD_SAVE_WITH_LIGHTMAP, {}, look({ok}), {}, placed},
            {"Map properties, its Par time typed", CMD_MAP_PROPERTIES, {}, {}, TypeAndOk(1262, "77"), kept},
            {"Check for problems", CMD_CHECK_PROBLEMS, {}, {ok}, {}, placed},
            // Run map starts a stub game.
            {"Run map", CMD_RUN_MAP, {}, look({}), {}, placed, true,
             [this] { CONFIGFILE_SetValue("Settings", "InstallationPath", m_session->StubGame().c_str()); },
             [] { CONFIGFILE_SetValue("Settings", "InstallationPath", QUARN_BUILD_DIR); }},
            {"Exit, its question cancelled", CMD_EXIT, {}, {cancel}, {}, placed},
            {"the recent map", CMD_RECENT_MAP, {}, {yes}, {}, reopened, false},
            // Edit
            {"Undo", CMD_UNDO, {}, {}, {}, by({"A", false, "A", ""}, {"A B", false, "A B", "A"}, {"T", false, "T", "T"})},
            {"Redo (grey for things: nothing to redo)", CMD_REDO, {}, {}, {},
             by({"A B", false, "A B", "A"}, {"A B (B)", false, "A B (B)", "A B"}, kept)},
            {"Cut", CMD_CUT, {}, {}, {}, deleted},
            {"Copy", CMD_COPY, {}, {}, {}, kept},
            {"Paste again", CMD_PASTE, {}, {}, {},
             by({"A C C", true, "A C", "A"}, {"A B C C (C) (C)", true, "A B C C (C) (C)", "A B C (C)"},
                {"T U U", true, "T U U", "T U U"})},
            {"Delete", CMD_DELETE, {}, {}, {}, deleted},
            {"Find", CMD_FIND, {}, {}, {}, placed},
            {"Rotate by 90", CMD_ROTATE, {}, {}, TypeAndOk(1101, "90"), turned},
            {"Scale by 2", CMD_SCALE, {}, {}, TypeAndOk(1092, "2"), turned},
            {"Flip horizontally", CMD_FLIP_HORIZONTALLY, {}, {}, {}, changed},
            {"Flip vertically", CMD_FLIP_VERTICALLY, {}, {}, {}, changed},
            {"Flip face(s)", CMD_FLIP_FACES, {}, {}, {}, undone},
            // The pointer back over where the copy was pasted: the copy with
            // it, in the picture too.
            {"Zoom all", CMD_ZOOM_ALL, {}, {}, {}, kept, true, {},
             [this] {
                 Point({128, -128});
                 const char* mode = m_mode == EDITMODE_FACES ? "faces" : m_mode == EDITMODE_GROUPS ? "groups" : "things";
                 Main()->grab().save(QString(QUARN_BUILD_DIR) + "/tests/quarned-paste-zoom-all-" + mode + ".png");
             }},
            {"Deselect all", CMD_DESELECT_ALL, {}, {}, {}, placed},
            {"Increase grid size", CMD_GRID_BIGGER, {}, {}, {}, kept},
            {"Decrease grid size", CMD_GRID_SMALLER, {}, {}, {}, kept},
            // Advanced
            {"Carve", CMD_CARVE, {}, {}, {}, placed},
            {"Split line(s)", CMD_SPLIT_LINES, {}, {}, {}, changed},
            {"Split face planes (grey for things)", CMD_SPLIT_FACE_PLANES, {},
             m_mode == EDITMODE_THINGS ? std::vector<UiAnswer>{} : std::vector<UiAnswer>{ok}, {},
             m_mode == EDITMODE_THINGS ? kept : placed},
            {"Fix seams (no seam to fix)", CMD_FIX_SEAMS, {}, {}, {}, placed},
            {"Zone faces", CMD_ZONE_FACES, {}, {}, {}, faceCommand},
            {"Unzone faces (grey: no zone is selected)", CMD_UNZONE_FACES, {}, {}, {}, kept},
            {"Group faces", CMD_GROUP_FACES, {}, {}, {},
             by({"A C (C)", false, "A C (C)", "A C"}, {"A B C (C) (C)", false, "A B C (C) (C)", "A B C (C)"}, kept)},
            {"Ungroup faces (grey where no group is selected)", CMD_UNGROUP_FACES, {}, {}, {},
             m_mode == EDITMODE_GROUPS ? Expected{"A B C", false, "A B C", "A B C (C)"} : kept},
            {"Hide face(s)", CMD_HIDE_SELECTED, {}, {}, {}, placed},
            {"Hide non-rendered face(s)", CMD_HIDE_NON_RENDERED, {}, {}, {}, placed},
            {"Hide unselected face(s)", CMD_HIDE_UNSELECTED, {}, {}, {}, placed},
            {"Unhide all faces", CMD_UNHIDE_ALL, {}, {}, {}, placed},
            // Mode
            {"Vertices", CMD_MODE_VERTICES, {}, {}, {}, placed},
            {"Edit lines", CMD_MODE_LINES, {}, {}, {}, placed},
            {"Create faces", CMD_MODE_CREATE_FACES, {}, {}, {}, placed},
            {"Edit faces", CMD_MODE_FACES, {}, {}, {}, placed},
            {"Create prisms", CMD_MODE_PRISMS, {}, {}, {}, placed},
            {"Edit zones", CMD_MODE_ZONES, {}, {}, {}, placed},
            {"Edit groups", CMD_MODE_GROUPS, {}, {}, {}, placed},
            {"Things", CMD_MODE_THINGS, {}, {}, {}, placed},
            {"Next mode", CMD_NEXT_MODE, {}, {}, {}, placed},
            // Settings, Resources, Prefab, Generate, Script, Workshop, Help
            {"General settings", CMD_GENERAL_SETTINGS, {}, {}, {}, placed},
            {"Connect vertices", SETTINGS_COMMAND_CONNECT_VERTICES, {}, {}, {}, kept},
            {"Texture lock", SETTINGS_COMMAND_TEXTURE_LOCK, {}, {}, {}, kept},
            {"Enable lighting", SETTINGS_COMMAND_ENABLE_LIGHTING, {}, {}, {}, kept},
            {"Orthogonal rendering", SETTINGS_COMMAND_ORTHOGONAL, {}, {}, {}, kept},
            {"Widescreen rendering", SETTINGS_COMMAND_WIDESCREEN, {}, {}, {}, kept},
            {"Display back faces", SETTINGS_COMMAND_BACK_FACES, {}, {}, {}, kept},
            {"Load additional resources", CMD_LOAD_RESOURCES, {}, {}, {}, placed},
            {"Load prefab, its chooser cancelled", CMD_LOAD_PREFAB, {}, {noFile}, {}, placed},
            {"Save selection to prefab", CMD_SAVE_PREFAB, {}, {prefab}, {}, placed},
            {"Browse prefabs (grey)", CMD_BROWSE_PREFABS, {}, {}, {}, kept},
            {"Generate prism, cancelled", CMD_GENERATE_PRISM, {}, {}, {}, placed},
            {"Edit script, its changes not taken", CMD_EDIT_SCRIPT, {}, {no}, {}, kept},
            {"Publish map (the map has no name)", CMD_PUBLISH_MAP, {}, {ok}, {}, placed},
            {"Update map (the map has no name)", CMD_UPDATE_MAP, {}, {ok}, {}, placed},
            {"Publish mod, its chooser cancelled", CMD_PUBLISH_MOD, {}, {noFile}, {}, placed},
            {"Update mod, its chooser cancelled", CMD_UPDATE_MOD, {}, {noFile}, {}, placed},
            {"Version and About", CMD_ABOUT, {}, {}, {}, kept},
            {"Tip of the Day", CMD_TIP_OF_THE_DAY, {}, {}, {}, kept},
            // The views' own keys and clicks
            {"Escape", 0, [this] { Key(Qt::Key_Escape); }, {}, {}, by({"A", false, "A", ""}, placed, placed)},
            {"Backspace", 0, [this] { Key(Qt::Key_Backspace); }, {}, {}, kept},
            {"Enter", 0, [this] { Key(Qt::Key_Return); }, {}, {}, kept},
            {"a left click in the Top view", 0, [this] { Click(Qt::LeftButton, m_pointer); }, {}, {}, placed},
            {"a right click in the Top view", 0, [this] { Click(Qt::RightButton, m_pointer); }, {}, {}, kept},
            {"the pointer into the 3D view (which places the copy) and a left click there", 0,
             [this] {
                 QWidget* view = Main()->View(PANE_3D);
                 QTest::mouseMove(view, QPoint(20, 20));
                 QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
             },
             {}, {}, placed},
            {"the pointer into the 3D view and a right click there", 0,
             [this] {
                 QWidget* view = Main()->View(PANE_3D);
                 QTest::mouseMove(view, QPoint(20, 20));
                 QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
             },
             {}, {}, placed},
        };
    }

    // Each row of the table in the mode: Prepare, the command, Escape, Ctrl+Z
    // and Ctrl+S.
    void RunRows()
    {
        // Every item of the menus has its row.
        std::set<int> listed;
        for (const Row& row : Rows())
            listed.insert(row.command);
        ASSERT_TRUE(Main()->isVisible());
        WINMAIN_Command(CMD_NEW_MAP);
        const auto items = MenuItems();
        for (const auto& [id, item] : items) {
            if (id < CMD_RECENT_MAP + 1 || id > CMD_RECENT_MAP + 3) { // "..." until maps were opened
                EXPECT_TRUE(listed.count(id)) << "no row for the menu item " << item.first->text().toStdString();
            }
        }

        const std::map<int, bool> toggles = {
            {SETTINGS_COMMAND_CONNECT_VERTICES, false}, {SETTINGS_COMMAND_TEXTURE_LOCK, false},
            {SETTINGS_COMMAND_ENABLE_LIGHTING, false},  {SETTINGS_COMMAND_ORTHOGONAL, false},
            {SETTINGS_COMMAND_WIDESCREEN, false},       {SETTINGS_COMMAND_BACK_FACES, false}};
        std::map<int, bool> settingsBefore;
        for (const auto& toggle : toggles)
            settingsBefore[toggle.first] = SETTINGS_GetToggle(toggle.first);

        for (const Row& row : Rows()) {
            SCOPED_TRACE(row.what);
            Prepare();
            if (HasFatalFailure())
                return;
            const auto menu = MenuItems();
            const auto item = menu.find(row.command);
            ASSERT_TRUE(row.command == 0 || item != menu.end()) << "no menu item " << row.command;

            // Dialogs of the command's own: answered by the row, else cancelled.
            bool dialogShown = false;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!modal || !modal->isVisible())
                    return;
                dialogShown = true;
                if (row.dialog)
                    row.dialog(modal);
                else
                    modal->reject();
            });
            watch.start(5);
            UI_ScriptAnswers(row.answers);
            if (row.before)
                row.before();
            if (row.command == 0) {
                row.act();
            } else if (!item->second.second.isEmpty()) {
                // The key the menu shows, in the Top view.
                const QKeySequence keys(item->second.second);
                const QKeyCombination combination = keys[0];
                Key(int(combination.key()), combination.keyboardModifiers());
            } else {
                Main()->UpdateMenuStates();
                if (item->second.first->isEnabled())
                    item->second.first->trigger();
                UNDOREDO_NextAction();
            }
            watch.stop();
            // What the command put in the error list (a turn in the Groups
            // mode, which turns no group) is not looked at here: its dialog
            // would wait for the mapper at the main loop's next step.
            ERROR_ClearErrors();
            if (row.after)
                row.after();
            EXPECT_EQ(UI_AnswersLeft(), 0u) << "a question the mapper answers did not come";
            UI_StopScripting();
            if (row.dialog) {
                EXPECT_TRUE(dialogShown) << "its dialog did not open";
            }
            for (const auto& toggle : settingsBefore)
                if (SETTINGS_GetToggle(toggle.first) != toggle.second)
                    SETTINGS_SetToggle(toggle.first, toggle.second);

            if (!row.mapStays) {
                // Its question saved the map with the copy where it was.
                MapState saved = MAPSTATE_OfFile(TEST_ReadFile(m_map));
                const MapState shown = MAPSTATE_Whole();
                EXPECT_EQ(MAP_IsMapLoaded() ? Shown() : "", row.expected.afterCommand);
                if (!MAP_IsMapLoaded() || MAP_CountFaces() == 0) {
                    WINMAIN_OpenMap(m_map.c_str());
                    EXPECT_EQ(Shown(), m_pasted) << "the question's save";
                    continue;
                }
                EXPECT_EQ(Geometry(saved), Geometry(shown)) << "the question's save";
            }
            EXPECT_EQ(Shown(), row.expected.afterCommand) << "after the command";
            EXPECT_EQ(MAP_GetDragCopies(), row.expected.hanging) << "after the command";
            m_pointer = {128, -128};
            Key(Qt::Key_Escape);
            EXPECT_EQ(Shown(), row.expected.afterEscape) << "after Escape";
            EXPECT_FALSE(MAP_GetDragCopies()) << "after Escape";
            Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(Shown(), row.expected.afterUndo) << "after Ctrl+Z";
            UI_ScriptAnswers({kNoLook});
            Key(Qt::Key_S, Qt::ControlModifier);
            UI_StopScripting();
            const MapState file = MAPSTATE_OfFile(TEST_ReadFile(m_map));
            const MapState shown = MAPSTATE_Whole();
            EXPECT_EQ(Geometry(file), Geometry(shown)) << "the saved file and the views differ: "
                                                       << MAPSTATE_Difference(file, shown);
            EXPECT_FALSE(WINMAIN_IsMapModified()) << "after Ctrl+S";
            // The file read back shows the same, things too.
            const std::string seen = Shown();
            WINMAIN_OpenMap(m_map.c_str());
            EXPECT_EQ(Shown(), seen) << "the saved file read back";
        }
    }

    EditorSession* m_session = nullptr;
    fs::path m_map;
    QPoint m_pointer; // in the world, (x, z)
    int m_mode = EDITMODE_FACES;
    Corners m_a, m_b, m_c;
    QPoint m_t, m_u; // the thing and its copy, (x, z)
    std::string m_pasted; // what the views show with the copy pasted
};

TEST_F(PasteCommands, EveryCommandWhileACopyFollowsThePointerKeepsWhatTheMapperMade)
{
    RunRows();
}

TEST_F(PasteCommands, EveryCommandWhileACopiedGroupFollowsThePointerKeepsWhatTheMapperMade)
{
    m_mode = EDITMODE_GROUPS;
    RunRows();
}

TEST_F(PasteCommands, EveryCommandWhileACopiedThingFollowsThePointerKeepsWhatTheMapperMade)
{
    m_mode = EDITMODE_THINGS;
    RunRows();
}

// The reviewer's path, and what the Edit menu and the status bar say on it:
// Ctrl+Y while the copy follows the pointer takes the copy back and brings B
// back; Escape then takes nothing; Ctrl+S saves A and B.
TEST_F(PasteCommands, RedoWhileTheCopyFollowsThePointerBringsBBackAndEscapeKeepsIt)
{
    for (const bool fromMenu : {false, true}) {
        SCOPED_TRACE(fromMenu ? "Edit > Redo" : "Ctrl+Y");
        Prepare();
        if (HasFatalFailure())
            return;
        Main()->UpdateMenuStates();
        EXPECT_EQ(Main()->Action(CMD_UNDO)->text().toStdString(), "Undo paste\tCtrl+Z");
        EXPECT_EQ(Main()->Action(CMD_REDO)->text().toStdString(), "Redo create face\tCtrl+Y");
        if (fromMenu) {
            Main()->Action(CMD_REDO)->trigger();
            UNDOREDO_NextAction();
        } else {
            Key(Qt::Key_Y, Qt::ControlModifier);
        }
        EXPECT_EQ(Shown(), "A B");
        EXPECT_FALSE(MAP_GetDragCopies());
        EXPECT_EQ(Main()->StatusBar()->currentMessage().toStdString(), "")
            << "the hint on placing the copy outlived it";
        Key(Qt::Key_Escape);
        EXPECT_EQ(Shown(), "A B");
        Main()->UpdateMenuStates();
        EXPECT_EQ(Main()->Action(CMD_UNDO)->text().toStdString(), "Undo create face\tCtrl+Z");
        EXPECT_FALSE(Main()->Action(CMD_REDO)->isEnabled());
        UI_ScriptAnswers({kNoLook});
        Key(Qt::Key_S, Qt::ControlModifier);
        UI_StopScripting();
        const MapState file = MAPSTATE_OfFile(TEST_ReadFile(m_map));
        EXPECT_EQ(Geometry(file), Geometry(MAPSTATE_Whole()));
        // The file read back shows A and B.
        WINMAIN_OpenMap(m_map.c_str());
        EXPECT_EQ(Shown(), "A B");
    }
}

} // namespace

// The editor's main window: menus and their states, the title, the panes
// around the split, the status bar, the commands and their messages, focus
// following the mouse, the program's start, Run map and Edit script.
#include "core/file.h"
#include "core/input.h"
#include "editor/app/app_main.h"
#include "editor/app/dialog_support.h"
#include "editor/renderer/renderer.h"
#include "editor/app/run_map.h"
#include "editor/app/view_windows.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/lightmap_image.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/map_io.h"
#include "editor/model/map_object.h"
#include "editor/model/editor_settings.h"
#include "editor/model/object_type.h"
#include "editor/model/object.h"
#include "editor/model/texture_catalogue.h"
#include "editor/model/undo_redo.h"
#include "tests/editor/app/editor_session.h"
#include "tests/editor/app/windows/renderer_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Every test uses the one shared editor session. Each starts with no scripted answers, no recorded
// questions and no errors, and ends with the map unmodified.
class QuarnEdWindow : public testing::Test {
protected:
    void SetUp() override
    {
        m_session = &EditorSession::Get();
        UI_ScriptAnswers({});
        UI_ClearAsked();
        ERROR_ClearErrors();
    }
    void TearDown() override
    {
        // Without this, a map left modified by one test would make the next test's New, Open or
        // Exit stop at a save prompt.
        WINMAIN_SetMapModified(false);
        UI_StopScripting();
    }

    CMainWindow* Main() const { return m_session->Main(); }
    QAction* Action(int command) const { return Main()->Action(command); }

    // A floor of four corners at height y, its geometry current.
    static uint32_t Floor(int x0, int z0, int x1, int z1, int y, const char* texture)
    {
        // The corners run (x0, z0), (x0, z1), (x1, z1), (x1, z0), one loop around the rectangle,
        // and each coordinate is narrowed to int16_t.
        const int corners[4][2] = {{x0, z0}, {x0, z1}, {x1, z1}, {x1, z0}};
        std::vector<uint32_t> vertices;
        for (const auto& corner : corners) {
            const uint32_t slot = MAP_CreateVertex();
            MAP_InitVertex(MAP_GetVertex(slot));
            MAP_GetVertex(slot)->x = int16_t(corner[0]);
            MAP_GetVertex(slot)->y = int16_t(y);
            MAP_GetVertex(slot)->z = int16_t(corner[1]);
            vertices.push_back(slot);
        }
        const uint32_t face = MAP_CreateFace();
        MAP_InitFace(MAP_GetFace(face));
        MAP_GetFace(face)->vertices = vertices;
        strcpy(MAP_GetFace(face)->props.texture, texture);
        // Refreshing makes the face's geometry current before the map is drawn, checked or saved.
        MAP_RefreshFace(MAP_GetFace(face), false);
        return face;
    }

    // A new map with two floors and a player start, saved under the name.
    fs::path TestMap(const char* name)
    {
        // New map clears whatever the previous test left, so the map holds what New gives it plus
        // the floors at heights 0 and 16 and the player start.
        WINMAIN_Command(CMD_NEW_MAP);
        Floor(-256, -256, 256, 256, 0, "floor.png");
        Floor(-64, 256, 64, 512, 16, "wall.png");
        auto* start = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("PlayerStart")));
        start->SetPosition(0, 0, 0);
        // The textures are precached before the map is saved.
        MAP_PrecacheTextures();
        const fs::path path = m_session->Folder() / name;
        EXPECT_TRUE(MAP_SaveMap(path.c_str(), false));
        return path;
    }

    EditorSession* m_session = nullptr;
};

} // namespace

TEST_F(QuarnEdWindow, TheMenusCarryTheirLabelsAndTheRecentMaps)
{
    ASSERT_NE(Main(), nullptr);
    EXPECT_EQ(Main()->objectName(), "QuarnEd");
    EXPECT_EQ(Action(CMD_OPEN_MAP)->text().toStdString(), "&Open map...\tCtrl+O");
    EXPECT_EQ(Action(CMD_GRID_BIGGER)->text(), "Increase grid size\t[");
    EXPECT_EQ(Action(CMD_NEXT_MODE)->text(), "Next mode\tTab");
    // Eleven menus, with the Workshop's at index 9.
    EXPECT_EQ(Main()->NumMenus(), 11);
    EXPECT_EQ(Main()->Menu(9)->title(), "Steam &Workshop");
    // Before any map was loaded: one grey message and three grey "...".
    EXPECT_EQ(Action(CMD_RECENT_MAP)->text(), "No previously loaded maps!");
    EXPECT_FALSE(Action(CMD_RECENT_MAP)->isEnabled());
    EXPECT_EQ(Action(CMD_RECENT_MAP + 3)->text(), "...");
    const QList<QAction*> file = Main()->Menu(0)->actions();
    EXPECT_EQ(file.last()->text(), "E&xit");
    // The File menu ends with four recent entries, a separator and Exit, which puts the first
    // recent entry sixth from the end.
    EXPECT_TRUE(file[file.size() - 2]->isSeparator());
    EXPECT_EQ(file[file.size() - 6], Action(CMD_RECENT_MAP));
    // The toolbar's buttons follow the mode and the toggles.
    EXPECT_EQ(Main()->ToolBar()->actions().size(), 32);
}

TEST_F(QuarnEdWindow, MenuStatesFollowTheMapAndTheSelection)
{
    // With the map closed the map commands are off, but Publish mod, which needs no map, stays on.
    WINMAIN_Command(CMD_CLOSE_MAP);
    Main()->UpdateMenuStates();
    for (int command : {CMD_CLOSE_MAP, CMD_SAVE_MAP, CMD_RUN_MAP, CMD_EDIT_SCRIPT, CMD_FIND, CMD_ZOOM_ALL, CMD_LOAD_RESOURCES})
        EXPECT_FALSE(Action(command)->isEnabled()) << command;
    EXPECT_TRUE(Action(CMD_PUBLISH_MOD)->isEnabled());
    WINMAIN_Command(CMD_NEW_MAP);
    const uint32_t face = Floor(0, 0, 64, 64, 0, "floor.png");
    WINMAIN_Command(CMD_MODE_FACES);
    Main()->UpdateMenuStates();
    EXPECT_TRUE(Action(CMD_FIND)->isEnabled());
    // Copy needs a selection and turns on once the face is selected. Ungroup stays off because the
    // new face belongs to no group.
    EXPECT_FALSE(Action(CMD_COPY)->isEnabled());
    MAP_GetFace(face)->selected = 1;
    Main()->UpdateMenuStates();
    EXPECT_TRUE(Action(CMD_COPY)->isEnabled());
    EXPECT_TRUE(Action(CMD_GROUP_FACES)->isEnabled());
    EXPECT_FALSE(Action(CMD_UNGROUP_FACES)->isEnabled());
    // The Pre/Post pair records an edit, so Undo's label names it. NextAction closes the action
    // before Undo takes it back; Redo then carries the name and Undo falls back to its plain
    // label.
    UNDOREDO_PreEditFace(face);
    UNDOREDO_PostEditFace(face);
    Main()->UpdateMenuStates();
    EXPECT_EQ(Action(CMD_UNDO)->text(), "Undo edit face\tCtrl+Z");
    UNDOREDO_NextAction();
    WINMAIN_Command(CMD_UNDO);
    Main()->UpdateMenuStates();
    EXPECT_EQ(Action(CMD_REDO)->text(), "Redo edit face\tCtrl+Y");
    EXPECT_EQ(Action(CMD_UNDO)->text(), "Undo\tCtrl+Z");
}

TEST_F(QuarnEdWindow, NewMapLaysFourPanesAroundTheSplit)
{
    WINMAIN_Command(CMD_NEW_MAP);
    EXPECT_EQ(Main()->windowTitle(), "QuarnEd - Untitled");
    ASSERT_TRUE(Main()->HasViews());
    Main()->resize(1000, 700);
    QTest::qWait(20);
    // The split at (400, 300) leaves a two-pixel gap on each side. The left panes are 398 wide and
    // the right panes start at 402; the top panes begin under the toolbar and end 2 pixels above
    // the split.
    Main()->SetSplit(400, 300);
    const int toolbar = Main()->ToolBar()->sizeHint().height();
    const int width = Main()->Client()->width();
    EXPECT_EQ(Main()->View(PANE_3D)->geometry(), QRect(0, toolbar, 398, 300 - toolbar - 2));
    EXPECT_EQ(Main()->View(PANE_TOP)->geometry(), QRect(402, toolbar, width - 402, 300 - toolbar - 2));
    EXPECT_EQ(Main()->View(PANE_SIDE)->geometry().topLeft(), QPoint(0, 302));
    EXPECT_EQ(Main()->View(PANE_FRONT)->geometry().topLeft(), QPoint(402, 302));
    EXPECT_EQ(Main()->View(PANE_TOP)->objectName(), "GDIWindow");
    EXPECT_EQ(Main()->View(PANE_3D)->objectName(), "D3DWindow");
    EXPECT_TRUE(MAP_IsMapLoaded());
    // A new map has the editor camera ready for the 3D view.
    EXPECT_NE(PLAYER_GetEditorCamera(), nullptr);
    // The status bar's parts.
    WINMAIN_Command(CMD_MODE_THINGS);
    // EDITOR_STATUS_ALL refreshes every part: the thing count, grid 64 at the default level, zoom
    // 100% at index 5, and the mode's text.
    Main()->UpdateStatus(Main()->View(PANE_TOP), EDITOR_STATUS_ALL);
    EXPECT_EQ(Main()->StatusPart(4)->text(), "1 things");
    EXPECT_EQ(Main()->StatusPart(5)->text(), "Grid: 64");
    EXPECT_EQ(Main()->StatusPart(6)->text(), "Zoom: 100.00%");
    EXPECT_EQ(Main()->StatusPart(7)->text(), "Mode: Things (create, edit)");
    // The 3D view has no zoom: the part keeps the 2D view's.
    Main()->UpdateStatus(Main()->View(PANE_3D), 64);
    EXPECT_EQ(Main()->StatusPart(6)->text(), "Zoom: 100.00%");
    // Part 9 shows the cursor's world position in the Side view.
    Main()->UpdateCursorStatus(Main()->View(PANE_SIDE), 10, 20);
    EXPECT_TRUE(Main()->StatusPart(9)->text().startsWith("@: (0, "));
}

TEST_F(QuarnEdWindow, ModeGridAndUndoCommands)
{
    WINMAIN_Command(CMD_NEW_MAP);
    WINMAIN_Command(CMD_MODE_THINGS);
    WINMAIN_Command(CMD_NEXT_MODE);
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_VERTICES);
    // The grid level stops at both ends: Bigger at level 0 and Smaller at level 10 change nothing.
    // Level 4 is then put back for later tests.
    WINGDI_SetGridLevel(0);
    WINMAIN_Command(CMD_GRID_BIGGER);
    EXPECT_EQ(WINGDI_GetGridLevel(), 0);
    WINGDI_SetGridLevel(10);
    WINMAIN_Command(CMD_GRID_SMALLER);
    EXPECT_EQ(WINGDI_GetGridLevel(), 10);
    WINGDI_SetGridLevel(4);
    // Undo while a face is being drawn takes back its last point only.
    WINMAIN_Command(CMD_MODE_CREATE_FACES);
    const uint32_t face = Floor(0, 0, 64, 64, 0, "floor.png");
    UNDOREDO_PreEditFace(face);
    UNDOREDO_PostEditFace(face);
    EditorVertex point;
    MAP_InitVertex(&point);
    // A face being drawn has three points; Undo removes one of them and leaves the edit-face
    // record on the history.
    for (int i = 0; i < 3; ++i)
        MAP_GetNewFacePoints().push_back(point);
    WINMAIN_Command(CMD_UNDO);
    EXPECT_EQ(MAP_GetNewFacePoints().size(), 2u);
    EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_EDIT_FACE));
    // The toolbar's mode buttons follow the mode.
    WINMAIN_Command(CMD_MODE_GROUPS);
    // In Groups mode, only button 40048 of the three compared is checked.
    for (QAction* action : Main()->ToolBar()->actions()) {
        const QString id = action->objectName();
        if (id == "40048" || id == "40024" || id == "40018") {
            EXPECT_EQ(action->isChecked(), id == "40048") << id.toStdString();
        }
    }
}

TEST_F(QuarnEdWindow, CommandsOfA2DViewNeedOneFocused)
{
    WINMAIN_Command(CMD_NEW_MAP);
    // Paste is a 2D-view command. With focus on the 3D view it only shows this information box.
    Main()->View(PANE_3D)->setFocus();
    QTest::qWait(10);
    WINMAIN_Command(CMD_PASTE);
    ASSERT_EQ(UI_GetAsked().size(), 1u);
    EXPECT_EQ(UI_GetAsked()[0].text, "Please use this command's hotkey with the cursor in one of the 2D windows.");
    EXPECT_EQ(UI_GetAsked()[0].flags, unsigned(MB_ICONINFORMATION));
}

TEST_F(QuarnEdWindow, FocusFollowsTheMouseAndCancelsADrawnFace)
{
    WINMAIN_Command(CMD_NEW_MAP);
    Main()->show();
    Main()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main()));
    WINMAIN_Command(CMD_MODE_CREATE_FACES);
    // Moving the mouse onto a view gives it focus. Moving on to another view while a face is half
    // drawn drops its points.
    QTest::mouseMove(Main()->View(PANE_TOP), QPoint(30, 30));
    // Focus changes arrive through events, so WaitFor polls until the view has focus.
    EXPECT_TRUE(EditorSession::WaitFor([this] { return Main()->View(PANE_TOP)->hasFocus(); }));
    EditorVertex point;
    MAP_InitVertex(&point);
    MAP_GetNewFacePoints().assign(2, point);
    QTest::mouseMove(Main()->View(PANE_SIDE), QPoint(30, 30));
    EXPECT_TRUE(EditorSession::WaitFor([this] { return Main()->View(PANE_SIDE)->hasFocus(); }));
    EXPECT_TRUE(MAP_GetNewFacePoints().empty());
    // Tab reaches the views: the next mode, not the next widget.
    QTest::keyClick(Main()->View(PANE_SIDE), Qt::Key_Tab);
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_ZONES);
    EXPECT_TRUE(Main()->View(PANE_SIDE)->hasFocus());
}

// Every mode's text fits the status bar's mode part whole.
TEST_F(QuarnEdWindow, TheModePartHoldsEveryModeText)
{
    // The status bar shows a mode with a map open.
    WINMAIN_Command(CMD_NEW_MAP);
    QLabel* part = Main()->StatusPart(7);
    for (int mode = 0; mode < EDITMODE_COUNT; ++mode) {
        // Each mode is set in turn, and the mode part must be at least as wide as its text.
        WINGDI_SetEditMode(mode, nullptr, false);
        Main()->UpdateStatus(nullptr, 128);
        ASSERT_EQ(part->text().left(6), "Mode: ");
        EXPECT_GE(part->contentsRect().width(), part->fontMetrics().horizontalAdvance(part->text()))
            << part->text().toStdString();
    }
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);

    // In a window narrower than the parts (the first window is 1024 wide) no
    // part is drawn over another: the last ones run past the edge.
    Main()->resize(1024, 768);
    QCoreApplication::processEvents();
    for (int i = 0; i + 1 < 10; ++i)
        EXPECT_LT(Main()->StatusPart(i)->geometry().right(), Main()->StatusPart(i + 1)->geometry().left()) << i;
}

TEST_F(QuarnEdWindow, WhileNavigatingCommandsAndTabAreIgnored)
{
    WINMAIN_Command(CMD_NEW_MAP);
    WINMAIN_Command(CMD_MODE_THINGS);
    // Creating the keyboard and running one input step starts 3D navigation, during which menu
    // commands and Tab are ignored.
    INPUT_CreateKeyboard();
    EDITOR_InputStep();
    // The status bar says what is going on and how to leave it.
    EXPECT_EQ(Main()->StatusBar()->currentMessage().toStdString(),
              "3D navigation: menus and shortcuts wait. Press Escape to leave; hold left Ctrl to free the mouse.");
    WINMAIN_Command(CMD_NEXT_MODE);
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_THINGS);
    QTest::keyClick(Main()->View(PANE_3D), Qt::Key_Tab);
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_THINGS);
    // Escape tapped between two input steps ends the navigation at the next.
    QTest::keyClick(Main()->View(PANE_3D), Qt::Key_Escape);
    // Escape is acted on only at this step: it releases the keyboard and clears the message, after
    // which commands work again.
    EDITOR_InputStep();
    EXPECT_FALSE(INPUT_IsKeyboardCreated());
    EXPECT_EQ(Main()->StatusBar()->currentMessage().toStdString(), "");
    WINMAIN_Command(CMD_NEXT_MODE);
    EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_VERTICES);
}

TEST_F(QuarnEdWindow, OpenSaveAndTheRecentList)
{
    const fs::path map = TestMap("open.map");
    WINMAIN_SetMapModified(true);
    // The prompt of a modified, unnamed map: Cancel stops the command.
    UI_ScriptAnswers({{UiQuestion::MessageBox, IDCANCEL, {}}});
    WINMAIN_Command(CMD_OPEN_MAP);
    ASSERT_EQ(UI_GetAsked().size(), 1u);
    EXPECT_EQ(UI_GetAsked()[0].text, "Do you want to save changes to \"untitled\"?");
    // No skips the save, the chooser then returns the map, and both answers are used.
    UI_ScriptAnswers({{UiQuestion::MessageBox, IDNO, {}}, {UiQuestion::OpenFile, IDOK, {map.string()}}});
    WINMAIN_Command(CMD_OPEN_MAP);
    EXPECT_EQ(UI_AnswersLeft(), 0u);
    // A map stored without a lightmap has its lightmap to be built.
    EXPECT_EQ(Main()->windowTitle().toStdString(), "QuarnEd - +" + map.string());
    EXPECT_EQ(MAP_CountFaces(), 2u);
    EXPECT_EQ(Action(CMD_RECENT_MAP)->text().toStdString(), map.string());
    EXPECT_TRUE(Action(CMD_RECENT_MAP)->isEnabled());
    EXPECT_EQ(SETTINGS_GetLastLoaded(0), map.string());
    // Edited and saved under another name; the title follows.
    MAP_GetMapInfo()->parTime = 77;
    WINMAIN_SetMapModified(true);
    // A modified map's title puts * before the + that marks a lightmap still to be built.
    EXPECT_EQ(Main()->windowTitle().toStdString(), "QuarnEd - *+" + map.string());
    const fs::path copy = m_session->Folder() / "copy.map";
    UI_ClearAsked();
    UI_ScriptAnswers({{UiQuestion::SaveFile, IDOK, {copy.string()}}});
    WINMAIN_Command(CMD_SAVE_MAP_AS);
    // The chooser starts in the folder of the map opened.
    ASSERT_FALSE(UI_GetAsked().empty());
    EXPECT_EQ(UI_GetAsked()[0].folder, map.parent_path().string());
    EXPECT_FALSE(WINMAIN_IsMapModified());
    EXPECT_TRUE(fs::exists(copy));
    WINMAIN_OpenMap(copy.c_str());
    EXPECT_EQ(MAP_GetMapInfo()->parTime, 77);
    // The copy now heads the recent list, which moves the first map to second place.
    EXPECT_EQ(SETTINGS_GetLastLoaded(1), map.string());
}

// A file that cannot be opened is refused before the open map goes: the
// error list says what the file is, and the map, its title and the recent
// maps stay as they were, whether it was chosen in the Open dialog or is a
// recent map that has been damaged since.
TEST_F(QuarnEdWindow, AFileThatCannotBeOpenedLeavesTheOpenMapAsItWas)
{
    const fs::path kept = TestMap("kept.map");
    WINMAIN_OpenMap(kept.c_str());
    ASSERT_EQ(MAP_CountFaces(), 2u);
    MAP_GetMapInfo()->parTime = 31;
    WINMAIN_SetMapModified(true);
    const std::string title = Main()->windowTitle().toStdString();
    ASSERT_NE(title.find(kept.string()), std::string::npos) << title;
    // Collects the recent maps from both the settings list and the four menu labels, so a change
    // to either fails the comparison.
    auto recentMaps = [this] {
        std::vector<std::string> recent;
        for (int i = 0; SETTINGS_GetLastLoaded(i); ++i)
            recent.emplace_back(SETTINGS_GetLastLoaded(i));
        for (int i = 0; i < 4; ++i)
            recent.push_back(Action(CMD_RECENT_MAP + i)->text().toStdString());
        return recent;
    };
    const std::vector<std::string> recent = recentMaps();
    ASSERT_EQ(recent[0], kept.string());
    // Counts PlayerStart things; every failed open must leave exactly one.
    auto playerStarts = [] {
        size_t count = 0;
        CObjectIterator things("PlayerStart");
        while (things.Next())
            ++count;
        return count;
    };

    // The byte at offset 4, set to 26 and to 24, gives the newer-format and older-format errors
    // below.
    std::string newerVersion = TEST_ReadFile(kept);
    newerVersion[4] = 26;
    std::string olderVersion = TEST_ReadFile(kept);
    olderVersion[4] = 24;
    const std::string whole = TEST_ReadFile(kept);
    // The player start's record (the second thing, after the editor's
    // camera) with the action text's length made longer than its field: the
    // type name, the record's length, the position and three words, then
    // that length.
    std::string oddThing = whole;
    // The searched prefix is 13 bytes long, so the text's length sits 13 + 4 + 24 bytes from its
    // start. Setting it to 40 exceeds the field of 32 that the error names.
    const size_t type = oddThing.find(std::string("\x0b\0PlayerStart", 13));
    ASSERT_NE(type, std::string::npos);
    oddThing[type + 13 + 4 + 24] = 40;
    const struct {
        const char* name;
        std::string bytes;
        int command;
        std::string error; // %s: the file's path
    } cases[] = {
        {"notes.map", "Just some notes, renamed.\n", CMD_OPEN_MAP,
         "MAP_LoadMap: \"%s\" is not a map file and was not loaded!"},
        {"future.map", newerVersion, CMD_OPEN_MAP,
         "MAP_LoadMap: Map %s is of a newer format. The editor must be updated to load this map."},
        {"past.map", olderVersion, CMD_OPEN_MAP,
         "MAP_LoadMap: Map %s is of an older format. Convert to new format before using."},
        {"cut.map", whole.substr(0, whole.size() / 2), CMD_OPEN_MAP, "MAP_LoadMap: Map %s is damaged ("},
        {"odd.map", oddThing, CMD_OPEN_MAP,
         "MAP_LoadMap: Map %s is damaged (thing 1: the record of a PlayerStart thing is damaged: a text of 40 bytes "
         "does not fit its field of 32) and was not loaded!"},
        // The first recent map, damaged on disk since it was opened.
        {nullptr, oddThing, CMD_RECENT_MAP,
         "MAP_LoadMap: Map %s is damaged (thing 1: the record of a PlayerStart thing is damaged: a text of 40 bytes "
         "does not fit its field of 32) and was not loaded!"},
    };
    for (const auto& c : cases) {
        // A named case writes a new file. The unnamed case overwrites kept itself, so the recent
        // map opened is the damaged one.
        const fs::path path = c.name ? m_session->Temp().Write(c.name, c.bytes) : kept;
        if (!c.name)
            std::ofstream(kept, std::ios::binary | std::ios::trunc) << c.bytes;
        const std::string label = path.filename().string();
        ERROR_ClearErrors();
        // No to saving the changes, then the file chosen.
        UI_ScriptAnswers({{UiQuestion::MessageBox, IDNO, {}}, {UiQuestion::OpenFile, IDOK, {path.string()}}});
        WINMAIN_Command(c.command);
        // Open uses both answers. The recent-map command asks for no file, so its file answer is
        // left over.
        EXPECT_EQ(UI_AnswersLeft(), c.command == CMD_OPEN_MAP ? 0u : 1u) << label;
        // The answers are cleared after each case so that a leftover cannot reach the next one.
        UI_ScriptAnswers({});
        char error[1024];
        // The expected error is formatted with the file's path and matched as a prefix of the
        // first error, which lets the cut file's case give only the start of its message.
        snprintf(error, sizeof(error), c.error.c_str(), path.c_str());
        ASSERT_EQ(ERROR_GetNumErrors(), 1u) << label;
        EXPECT_EQ(std::string(ERROR_GetError(0)).rfind(error, 0), 0u) << ERROR_GetError(0);
        EXPECT_EQ(Main()->windowTitle().toStdString(), title) << label;
        EXPECT_EQ(recentMaps(), recent) << label;
        // The map with its unsaved change is still open, its things too.
        EXPECT_EQ(MAP_CountFaces(), 2u) << label;
        EXPECT_EQ(playerStarts(), 1u) << label;
        EXPECT_EQ(MAP_GetMapInfo()->parTime, 31) << label;
        EXPECT_TRUE(WINMAIN_IsMapModified()) << label;
        // The open map keeps its file name, and Save and Close stay enabled.
        EXPECT_STREQ(WINMAIN_GetMapFileName(), kept.c_str()) << label;
        EXPECT_TRUE(Action(CMD_SAVE_MAP)->isEnabled()) << label;
        EXPECT_TRUE(Action(CMD_CLOSE_MAP)->isEnabled()) << label;
    }
    ERROR_ClearErrors();
}

// A thing of a type that only the map's own archive brings is checked once
// that archive is in, still before the open map goes: a record that the type
// cannot read puts the open map's archives back, and the map, its title and
// the recent maps stay. The same map undamaged opens with its thing.
TEST_F(QuarnEdWindow, AThingOfATypeFromTheMapsOwnArchiveIsCheckedBeforeTheOpenMapGoes)
{
    // plain.map has no turret and no resources. turrets.map is saved again once its turret is
    // added and its resources are recorded.
    const fs::path plain = TestMap("plain.map");
    // A map with a turret, whose type its archive defines, the archive kept
    // among the map's resources.
    const fs::path archive = m_session->Temp().Write(
        "turrets.zip", TEST_MakeZip({{"objectdef/turret.txt", "Turret : SentryObject\n{\n    displayname = "
                                                              "\"Turret\"\n}\n"}}));
    const fs::path turrets = TestMap("turrets.map");
    // The archive is added and the types reloaded so that Turret exists while the map is built.
    ASSERT_TRUE(FILE_AddFile(archive.c_str(), false));
    EDITOR_ReloadObjectTypes();
    auto* turret = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("Turret")));
    ASSERT_NE(turret, nullptr) << "the archive brought no Turret";
    turret->SetPosition(64, 0, 64);
    SETTINGS_SaveMapResources(turrets.c_str());
    ASSERT_TRUE(MAP_SaveMap(turrets.c_str(), false));
    const std::string whole = TEST_ReadFile(turrets);
    // The turret's action text made longer than its field: the type name,
    // the record's length, the position and three words, then its length.
    // It is the third thing, after the camera and the player start.
    std::string damaged = whole;
    // As with the player start: an 8-byte prefix, then 4 + 24 bytes to the text's length, which is
    // set past its field.
    const size_t type = damaged.find(std::string("\x06\0Turret", 8));
    ASSERT_NE(type, std::string::npos);
    damaged[type + 8 + 4 + 24] = 40;
    std::ofstream(turrets, std::ios::binary | std::ios::trunc) << damaged;

    auto additionalArchives = [] {
        std::vector<std::string> archives;
        for (int i = 0; i < FILE_GetNumSources(); ++i)
            if (!FILE_IsMainSource(i))
                archives.emplace_back(FILE_GetSourceName(i));
        return archives;
    };
    // Opening plain.map drops the archive, and the Turret type goes with it.
    WINMAIN_OpenMap(plain.c_str());
    ASSERT_EQ(additionalArchives(), std::vector<std::string>{});
    ASSERT_EQ(OBJECTTYPE_FindType("Turret"), nullptr);
    MAP_GetMapInfo()->parTime = 31;
    WINMAIN_SetMapModified(true);
    const std::string title = Main()->windowTitle().toStdString();
    const std::string recent = Action(CMD_RECENT_MAP)->text().toStdString();
    ASSERT_EQ(recent, plain.string());

    ERROR_ClearErrors();
    UI_ScriptAnswers({{UiQuestion::MessageBox, IDNO, {}}, {UiQuestion::OpenFile, IDOK, {turrets.string()}}});
    // The turret's type is read from the map's own archive. After the refusal, the sources and the
    // types must match plain.map's again.
    WINMAIN_Command(CMD_OPEN_MAP);
    EXPECT_EQ(UI_AnswersLeft(), 0u);
    ASSERT_EQ(ERROR_GetNumErrors(), 1u);
    EXPECT_EQ(std::string(ERROR_GetError(0)),
              "MAP_LoadMap: Map " + turrets.string() +
                  " is damaged (thing 2: the record of a Turret thing is damaged: a text of 40 bytes does not fit its "
                  "field of 32) and was not loaded!");
    EXPECT_EQ(Main()->windowTitle().toStdString(), title);
    EXPECT_EQ(Action(CMD_RECENT_MAP)->text().toStdString(), recent);
    EXPECT_EQ(SETTINGS_GetLastLoaded(0), recent);
    EXPECT_EQ(MAP_CountFaces(), 2u);
    EXPECT_EQ(MAP_GetMapInfo()->parTime, 31);
    EXPECT_TRUE(WINMAIN_IsMapModified());
    EXPECT_STREQ(WINMAIN_GetMapFileName(), plain.c_str());
    EXPECT_EQ(additionalArchives(), std::vector<std::string>{});
    EXPECT_EQ(OBJECTTYPE_FindType("Turret"), nullptr);

    // With its original bytes restored, the same map opens with its archive and its one turret.
    std::ofstream(turrets, std::ios::binary | std::ios::trunc) << whole;
    ERROR_ClearErrors();
    UI_ScriptAnswers({{UiQuestion::MessageBox, IDNO, {}}, {UiQuestion::OpenFile, IDOK, {turrets.string()}}});
    WINMAIN_Command(CMD_OPEN_MAP);
    EXPECT_EQ(ERROR_GetNumErrors(), 0u) << ERROR_GetError(0);
    EXPECT_STREQ(WINMAIN_GetMapFileName(), turrets.c_str());
    // Once the map is opened, its archive is the only source outside the main ones.
    EXPECT_EQ(additionalArchives(), std::vector<std::string>{archive.string()});
    size_t found = 0;
    CObjectIterator things("Turret");
    while (things.Next())
        ++found;
    EXPECT_EQ(found, 1u);
    // Its archive goes with it.
    WINMAIN_OpenMap(plain.c_str());
    EXPECT_EQ(additionalArchives(), std::vector<std::string>{});
    ERROR_ClearErrors();
}

TEST_F(QuarnEdWindow, ExitWithoutChangesAsksNothing)
{
    // The quit handler's lambda has no captures and can still write a static local. An exit with
    // an unmodified map passes code 0 and asks nothing.
    static int code = -1;
    WINMAIN_SetQuitHandler([](int value) { code = value; });
    WINMAIN_Command(CMD_NEW_MAP);
    WINMAIN_Command(CMD_EXIT);
    WINMAIN_SetQuitHandler(nullptr);
    EXPECT_TRUE(WINMAIN_QuitRequested());
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(UI_GetAsked().empty());
}

TEST_F(QuarnEdWindow, RunMapStartsTheGameOnTheSavedMap)
{
    TestMap("run.map");
    // The stub game writes the arguments it received to arguments.txt, one per line.
    const fs::path game = m_session->StubGame();
    CONFIGFILE_SetValue("Settings", "InstallationPath", game.c_str());
    const fs::path extra = m_session->Temp().Write("extra.zip", TEST_MakeZip({{"textures/x.png", "x"}}));
    FILE_AddFile(extra.c_str(), false);
    WINMAIN_Command(CMD_RUN_MAP);
    const fs::path arguments = game / "arguments.txt";
    // The game runs apart from the editor, so the test waits until the file has content.
    ASSERT_TRUE(EditorSession::WaitFor([&] { return fs::exists(arguments) && fs::file_size(arguments) > 0; }));
    const std::string tempMap = std::string(FILE_GetUserDirectory()) + "tempmap.map";
    // The arguments are the temporary map in the user directory, each added archive, then +map
    // with the map's base name, followed by the fixed flags.
    EXPECT_EQ(TEST_ReadFile(arguments), tempMap + "\n" + extra.string() +
                                            "\n+map\ntempmap.map\n+gm_developer\ntrue\n-nomapautoplay\n");
    EXPECT_TRUE(fs::exists(tempMap));
    // The added archive is removed and the installation path put back, so later tests start as
    // before.
    FILE_RemoveSources(false, true);
    CONFIGFILE_SetValue("Settings", "InstallationPath", QUARN_BUILD_DIR);
    // Without a map there is nothing to run.
    WINMAIN_Command(CMD_CLOSE_MAP);
    WINMAIN_Command(CMD_RUN_MAP);
    ASSERT_FALSE(UI_GetAsked().empty());
    EXPECT_EQ(UI_GetAsked().back().text, "You must have a map loaded to run it!");
}

TEST_F(QuarnEdWindow, EditScriptWaitsForTheEditorThenAsks)
{
    WINMAIN_Command(CMD_NEW_MAP);
    const std::string before = "void open() {}\n";
    MAP_GetScript().assign(before.begin(), before.end());
    // A desktop opener that appends a line, found first on the path.
    const fs::path bin = m_session->Folder() / "bin";
    fs::create_directories(bin);
    // The opener appends a line to the file it is given, so the script read back shows that the
    // edited file was loaded.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho '// edited' >> \"$1\"\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // The bin folder goes first on PATH so that its xdg-open is found before any other.
    const std::string path = std::string(bin) + ":" + getenv("PATH");
    setenv("PATH", path.c_str(), 1);
    unsetenv("VISUAL");
    unsetenv("EDITOR");
    UI_ScriptAnswers({{UiQuestion::MessageBox, IDYES, {}}});
    // Yes to the save question takes the edited file into the map and marks the map modified.
    WINMAIN_Command(CMD_EDIT_SCRIPT);
    const std::vector<uint8_t>& script = MAP_GetScript();
    EXPECT_EQ(std::string(script.begin(), script.end()), before + "// edited\n");
    EXPECT_TRUE(WINMAIN_IsMapModified());
    EXPECT_EQ(UI_GetAsked().back().text, "Do you want to save the changes to your script?");
}

// Edit script takes what the editor left only when a map can hold it, and
// stops when the script file cannot be written.
TEST_F(QuarnEdWindow, EditScriptRefusesWhatNoMapCanHold)
{
    WINMAIN_Command(CMD_NEW_MAP);
    const std::string before = "void open() {}\n";
    // A desktop opener that writes as many bytes as SCRIPT_BYTES says.
    const fs::path bin = m_session->Folder() / "sizedbin";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nhead -c \"$SCRIPT_BYTES\" /dev/zero | tr '\\0' x > \"$1\"\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string oldPath = getenv("PATH");
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    unsetenv("VISUAL");
    unsetenv("EDITOR");
    // 262143 bytes is the largest script a map holds. One byte more is refused with a second box,
    // and both the script and the modified flag stay as they were.
    for (size_t bytes : {size_t(262143), size_t(262144)}) {
        MAP_GetScript().assign(before.begin(), before.end());
        WINMAIN_SetMapModified(false);
        setenv("SCRIPT_BYTES", std::to_string(bytes).c_str(), 1);
        UI_ClearAsked();
        UI_ScriptAnswers({{UiQuestion::MessageBox, IDYES, {}}, {UiQuestion::MessageBox, IDOK, {}}});
        WINMAIN_Command(CMD_EDIT_SCRIPT);
        const bool fits = bytes <= 262143;
        // A script that fits holds the opener's bytes; otherwise it holds the script from before.
        EXPECT_EQ(MAP_GetScript().size(), fits ? bytes : before.size()) << bytes;
        EXPECT_EQ(WINMAIN_IsMapModified(), fits) << bytes;
        ASSERT_EQ(UI_GetAsked().size(), fits ? 1u : 2u) << bytes;
        if (!fits) {
            EXPECT_EQ(UI_GetAsked()[1].text,
                      "The script was not saved: the map script is 262144 bytes long, a map holds at most 262143!");
        }
    }

    // The script file cannot be written (a folder stands in its place): the
    // error list says so and nothing is asked or loaded.
    const fs::path script = fs::path(FILE_GetUserDirectory()) / "tempscript.txt";
    fs::remove(script);
    // A folder created at the script file's path makes the write fail before anything is asked.
    fs::create_directories(script / "in the way");
    MAP_GetScript().assign(before.begin(), before.end());
    WINMAIN_SetMapModified(false);
    UI_ClearAsked();
    ERROR_ClearErrors();
    UI_ScriptAnswers({});
    WINMAIN_Command(CMD_EDIT_SCRIPT);
    EXPECT_TRUE(UI_GetAsked().empty());
    EXPECT_FALSE(WINMAIN_IsMapModified());
    EXPECT_EQ(std::string(MAP_GetScript().begin(), MAP_GetScript().end()), before);
    ASSERT_GE(ERROR_GetNumErrors(), 1u);
    EXPECT_NE(std::string(ERROR_GetError(0)).find("MAP_CreateScriptTemplate"), std::string::npos) << ERROR_GetError(0);
    ERROR_ClearErrors();
    fs::remove_all(script);
    setenv("PATH", oldPath.c_str(), 1);
}

TEST(QuarnEdRunMap, ArchivesThatDoNotFitAreLeftOut)
{
    // tooLong starts as true, so the check shows that the call sets it to false when everything
    // fits.
    bool tooLong = true;
    EXPECT_EQ(RUNMAP_BuildArguments("/u/tempmap.map", {"/a.zip"}, tooLong),
              (std::vector<std::string>{"/u/tempmap.map", "/a.zip", "+map", "tempmap.map", "+gm_developer", "true",
                                        "-nomapautoplay"}));
    EXPECT_FALSE(tooLong);
    // Thirty archive names of 200 characters overflow the length limit: only the first twenty are
    // kept, and tooLong is set.
    const std::vector<std::string> archives(30, std::string(200, 'x'));
    const std::vector<std::string> arguments = RUNMAP_BuildArguments("/u/tempmap.map", archives, tooLong);
    EXPECT_TRUE(tooLong);
    EXPECT_EQ(arguments.size(), 1 + 20 + 5u); // 16 + 20 x 203 = 4076 fits, the next would not
}

TEST(QuarnEdProgram, StartsAndNamesItsConfigurationFile)
{
    TempFolder folder;
    QProcess process;
    // The child gets its own APPDATA and the offscreen platform. Its output is read for up to 100
    // waits of 100 ms, until the config line appears, and then the child is killed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("APPDATA", QString::fromStdString(folder.Path().string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(QString(QUARN_BUILD_DIR) + "/editor/QuarnEd", {});
    ASSERT_TRUE(process.waitForStarted());
    std::string out;
    for (int i = 0; i < 100 && out.find("Config file name:") == std::string::npos; ++i) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput().toStdString();
    }
    process.kill();
    process.waitForFinished();
    char user[260];
    CONFIGFILE_GetUserName(user);
    EXPECT_NE(out.find("Working directory: " + std::string(QUARN_BUILD_DIR) + "/editor\n"), std::string::npos) << out;
    // The config file sits in a QuarnEd folder under APPDATA and is named with the user's name.
    EXPECT_NE(out.find("Config file name: " + (folder.Path() / "QuarnEd").string() + "/QuarnEd-" + user + ".ini\n"),
              std::string::npos)
        << out;
}

TEST_F(QuarnEdWindow, AdditionalResourcesBelongToTheirMap)
{
    const fs::path map = TestMap("resources.map");
    WINMAIN_OpenMap(map.c_str());
    const fs::path extra = m_session->Temp().Write("more.zip", TEST_MakeZip({{"textures/extra_texture.png", RENDERTEST_Png(8, 8, 0xFF808080)}}));
    UI_ScriptAnswers({{UiQuestion::OpenFile, IDOK, {extra.string()}}});
    // The resources dialog's Add button takes the scripted chooser answer, and OK applies the
    // list.
    TEST_OnModal([](QWidget* dialog) {
            dialog->findChild<QAbstractButton*>("Add")->click();
        DLG_Find<QAbstractButton>(dialog, DLG_IDOK)->click();
    });
    WINMAIN_Command(CMD_LOAD_RESOURCES);
    EXPECT_NE(TEXTURE_FindTexture("extra_texture.png"), nullptr);
    EXPECT_TRUE(WINMAIN_IsMapModified());
    UI_ScriptAnswers({});
    WINMAIN_Command(CMD_SAVE_MAP);
    char section[260];
    // Saving writes the archive into a settings section named after the map's path.
    snprintf(section, sizeof(section), "Resources.%s", map.c_str());
    EXPECT_STREQ(SETTINGS_FindValue(section, "File"), extra.c_str());
    // Closing the map drops the archive; opening it brings it back.
    WINMAIN_Command(CMD_CLOSE_MAP);
    EXPECT_EQ(TEXTURE_FindTexture("extra_texture.png"), nullptr);
    EXPECT_EQ(FILE_GetNumSources(), 5);
    WINMAIN_OpenMap(map.c_str());
    EXPECT_NE(TEXTURE_FindTexture("extra_texture.png"), nullptr);
    WINMAIN_Command(CMD_CLOSE_MAP);
}

TEST_F(QuarnEdWindow, TheSplitMovesByDraggingAndTheProgressWindowComesAndGoes)
{
    WINMAIN_Command(CMD_NEW_MAP);
    Main()->SetSplit(400, 300);
    // A press within 2 pixels of a split line drags it to the release point, and a release above
    // the toolbar clamps the horizontal split to the toolbar's height. A press away from the lines
    // moves nothing. The top pane then starts 2 pixels to the right of the split, at 522.
    Main()->ClientMousePress(QPoint(401, 200)); // within 2 pixels of the vertical split
    Main()->ClientMouseRelease(QPoint(520, 250));
    EXPECT_EQ(Main()->SplitX(), 520);
    EXPECT_EQ(Main()->SplitY(), 300);
    Main()->ClientMousePress(QPoint(100, 298));
    Main()->ClientMouseRelease(QPoint(100, -50)); // held below the toolbar
    EXPECT_EQ(Main()->SplitY(), Main()->ToolBar()->sizeHint().height());
    Main()->ClientMousePress(QPoint(100, 100)); // nowhere near: nothing moves
    Main()->ClientMouseRelease(QPoint(300, 300));
    EXPECT_EQ(Main()->SplitX(), 520);
    EXPECT_EQ(Main()->View(PANE_TOP)->x(), 522);
    Main()->SetSplit(400, 300);

    CProgressWindow* progress = Main()->ProgressWindow();
    EXPECT_EQ(progress->objectName(), "StatusWindow");
    // Text that is not empty shows the 192 by 64 progress window, and empty text hides it.
    WININPUT_SetProgressText("Loading textures...");
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->size(), QSize(192, 64));
    WININPUT_SetProgressText("");
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(QuarnEdWindow, AFailedSaveKeepsTheMapModified)
{
    WINMAIN_Command(CMD_NEW_MAP);
    WINMAIN_SetMapModified(true);
    // The folder does not exist, so the save fails: MAP_SaveMap reports the error and the map
    // stays modified.
    const fs::path nowhere = m_session->Folder() / "no such folder" / "map.map";
    UI_ScriptAnswers({{UiQuestion::SaveFile, IDOK, {nowhere.string()}}});
    WINMAIN_Command(CMD_SAVE_MAP_AS);
    EXPECT_TRUE(WINMAIN_IsMapModified());
    ASSERT_GE(ERROR_GetNumErrors(), 1u);
    EXPECT_NE(std::string(ERROR_GetError(0)).find("MAP_SaveMap"), std::string::npos);
    ERROR_ClearErrors();
}

// Yes in the "save changes?" prompt with a save that fails: Exit, New,
// Open and Close stop with the map open and modified, and the error list
// says why; for a named map and for an unnamed one saved in the chooser.
TEST_F(QuarnEdWindow, AFailedSaveInThePromptStopsTheCommand)
{
    static bool quit = false;
    WINMAIN_SetQuitHandler([](int) { quit = true; });
    const fs::path nowhere = m_session->Folder() / "no such folder" / "map.map";
    for (int command : {CMD_EXIT, CMD_NEW_MAP, CMD_OPEN_MAP, CMD_CLOSE_MAP}) {
        for (bool named : {true, false}) {
            // Each round reopens a freshly saved map, then names it inside the missing folder or
            // clears its name. Yes then saves straight away or after the chooser, and the failed
            // save must stop the command.
            WINMAIN_OpenMap(TestMap("prompt.map").c_str());
            WINMAIN_SetMapFileName(named ? nowhere.c_str() : "");
            WINMAIN_SetMapModified(true);
            const size_t faces = MAP_CountFaces();
            UI_ClearAsked();
            ERROR_ClearErrors();
            std::vector<UiAnswer> answers{{UiQuestion::MessageBox, IDYES, {}}};
            if (!named)
                answers.push_back({UiQuestion::SaveFile, IDOK, {nowhere.string()}});
            UI_ScriptAnswers(answers);
            WINMAIN_Command(command);
            // Every scripted answer is used and nothing more is asked, so no second prompt follows
            // the failed save.
            EXPECT_EQ(UI_AnswersLeft(), 0u) << command << (named ? " named" : " unnamed");
            EXPECT_EQ(UI_GetAsked().size(), answers.size()) << command << (named ? " named" : " unnamed");
            EXPECT_FALSE(quit) << command;
            EXPECT_TRUE(MAP_IsMapLoaded()) << command;
            EXPECT_EQ(MAP_CountFaces(), faces) << command;
            EXPECT_TRUE(WINMAIN_IsMapModified()) << command;
            ASSERT_GE(ERROR_GetNumErrors(), 1u) << command;
            EXPECT_NE(std::string(ERROR_GetError(0)).find("MAP_SaveMap"), std::string::npos) << ERROR_GetError(0);
        }
    }
    WINMAIN_SetQuitHandler(nullptr);
    ERROR_ClearErrors();
}

// Fix seams, Split face planes and the removal of a stray vertex empty the
// undo history: the status bar says so. A tool that changed nothing keeps
// the history and says nothing.
TEST_F(QuarnEdWindow, ToolsThatEmptyTheUndoHistorySaySo)
{
    QStatusBar* status = Main()->StatusBar();
    // Builds a face from any number of corners, as Floor does for four.
    auto face = [](std::vector<std::array<int, 3>> corners) {
        std::vector<uint32_t> vertices;
        for (const auto& corner : corners) {
            const uint32_t slot = MAP_CreateVertex();
            MAP_InitVertex(MAP_GetVertex(slot));
            MAP_GetVertex(slot)->x = int16_t(corner[0]);
            MAP_GetVertex(slot)->y = int16_t(corner[1]);
            MAP_GetVertex(slot)->z = int16_t(corner[2]);
            vertices.push_back(slot);
        }
        const uint32_t slot = MAP_CreateFace();
        MAP_InitFace(MAP_GetFace(slot));
        MAP_GetFace(slot)->vertices = vertices;
        strcpy(MAP_GetFace(slot)->props.texture, "wall_biobig04.png");
        MAP_RefreshFace(MAP_GetFace(slot), false);
        return slot;
    };
    const struct {
        const char* tool;
        std::function<void()> make; // the map the tool changes
        int command;
        std::vector<UiAnswer> answers;
    } cases[] = {
        {"Fix seams",
         [&] {
             // The second face's corner (64, 0, 64) lies on the first face's edge from (0, 0, 64)
             // to (128, 0, 64), a seam for Fix seams to act on.
             face({{0, 0, 0}, {0, 0, 64}, {128, 0, 64}, {128, 0, 0}});
             face({{0, 0, 64}, {0, 0, 128}, {64, 0, 128}, {64, 0, 64}});
         },
         CMD_FIX_SEAMS, {}},
        {"Split face planes",
         [&] {
             WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
             // One corner is raised to y 16, so the quad is not flat, and it is selected in Faces
             // mode for Split face planes.
             MAP_GetFace(face({{0, 0, 200}, {0, 0, 264}, {64, 16, 264}, {64, 0, 200}}))->selected = 1;
         },
         CMD_SPLIT_FACE_PLANES, {}},
        {"Removing stray vertices",
         [&] {
             face({{0, 0, 0}, {0, 0, 64}, {64, 0, 64}, {64, 0, 0}});
             // Adds a vertex that no face uses, for the problem check to find. The scripted Yes
             // and OK answer the check's two questions.
             MAP_InitVertex(MAP_GetVertex(MAP_CreateVertex()));
             auto* start = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("PlayerStart")));
             start->SetPosition(32, 0, 32);
         },
         CMD_CHECK_PROBLEMS, {{UiQuestion::MessageBox, IDYES, {}}, {UiQuestion::MessageBox, IDOK, {}}}},
    };
    for (const auto& c : cases) {
        for (bool changes : {true, false}) {
            WINMAIN_SetMapModified(false);
            WINMAIN_Command(CMD_NEW_MAP);
            status->clearMessage();
            if (changes)
                c.make();
            // One earlier action to undo.
            UNDOREDO_NextAction();
            // An earlier triangle, recorded as a create-face action, is what the history must lose
            // when the tool changes the map and keep when it does not.
            const uint32_t earlier = face({{1000, 0, 1000}, {1000, 0, 1064}, {1064, 0, 1064}});
            UNDOREDO_AddCreateFace(earlier);
            UNDOREDO_NextAction();
            MAP_PrecacheTextures();
            UI_ClearAsked();
            // With nothing to change, the tools' messages are answered OK.
            UI_ScriptAnswers(changes ? c.answers : std::vector<UiAnswer>(3, {UiQuestion::MessageBox, IDOK, {}}));
            WINMAIN_Command(c.command);
            const std::string said = status->currentMessage().toStdString();
            if (changes) {
                std::string asked;
                for (const UiAsked& question : UI_GetAsked())
                    asked += question.text + "\n";
                // The questions asked are printed with a failure to show what the tool asked along
                // the way.
                EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_NONE)) << c.tool << "\n" << asked;
                EXPECT_EQ(said, std::string(c.tool) +
                                    " emptied the undo history: what came before it can no longer be undone.");
            } else {
                // With no changes, the earlier create-face action is still on top and the status
                // bar says nothing.
                EXPECT_EQ(UNDOREDO_GetUndoType(), uint32_t(UNDO_CREATE_FACE)) << c.tool;
                EXPECT_EQ(said, "") << c.tool;
            }
            UI_StopScripting();
        }
    }
    // Split face planes left Faces mode set, so Vertices mode is put back for later tests.
    WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
    WINMAIN_SetMapModified(false);
}

TEST_F(QuarnEdWindow, SaveWithLightmapBakesTheLightmapIntoTheMapFile)
{
    TestMap("unlit.map");
    // A light 64 units above the floor with radius 400 gives the bake something to light.
    auto* light = dynamic_cast<CLightObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("LightObject")));
    light->SetPosition(0, 64, 0);
    light->lightRadius = 400;
    light->intensity = 1;
    light->CalcBoundingBox();
    WINMAIN_SetMapModified(true);
    WINMAIN_SetLightMapOutOfDate(true);
    // An unnamed map asks for its name, then bakes and reports.
    const fs::path lit = m_session->Folder() / "lit.map";
    // The window's map has no name yet, so the command first asks for one and then reports the
    // bake.
    UI_ScriptAnswers({{UiQuestion::SaveFile, IDOK, {lit.string()}}, {UiQuestion::MessageBox, IDOK, {}}});
    WINMAIN_Command(CMD_SAVE_WITH_LIGHTMAP);
    ASSERT_EQ(UI_GetAsked().size(), 2u);
    EXPECT_EQ(UI_GetAsked()[1].text.rfind("Lightmap successfully built in: ", 0), 0u) << UI_GetAsked()[1].text;
    EXPECT_EQ(UI_GetAsked()[1].flags, unsigned(MB_ICONINFORMATION));
    EXPECT_EQ(Main()->windowTitle().toStdString(), "QuarnEd - " + lit.string());
    // The file holds it.
    WINMAIN_OpenMap(lit.c_str());
    // Reopening shows that the file carries a lightmap that is not empty and that the map is not
    // marked out of date.
    EXPECT_GT(editor::LIGHTMAP_GetSize(), 0u);
    EXPECT_FALSE(WINMAIN_IsLightMapOutOfDate());

    // A named map bakes again without asking its name.
    UI_ClearAsked();
    WINMAIN_SetLightMapOutOfDate(true);
    UI_ScriptAnswers({{UiQuestion::MessageBox, IDOK, {}}});
    // With a name already set, only the report box is shown.
    WINMAIN_Command(CMD_SAVE_WITH_LIGHTMAP);
    EXPECT_EQ(UI_AnswersLeft(), 0u);
    EXPECT_FALSE(WINMAIN_IsLightMapOutOfDate());
}

TEST_F(QuarnEdWindow, QueuedErrorsAreShownByOneDialogInTheNextStep)
{
    // Two non-fatal errors queue up. The next step shows both in a single dialog, joined by
    // newlines, and then empties the list.
    ERROR_NonFatalError("%s: one", "A");
    ERROR_NonFatalError("%s: two", "B");
    int dialogs = 0;
    std::string text;
    TEST_OnModal([&](QWidget* dialog) {
        ++dialogs;
        text = dialog->findChild<QPlainTextEdit*>("1123")->toPlainText().toStdString();
        // OK closes the dialog so that the step can return.
        DLG_Find<QAbstractButton>(dialog, DLG_IDOK)->click();
    });
    EDITOR_Step();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(text, "A: one\nB: two\n");
    EXPECT_EQ(ERROR_GetNumErrors(), 0u);
}

// What the main window says while a map is edited through its views and
// menus: the status bar's counts right after each edit, the Edit menu's Undo
// and Redo items, and Edit script's message when no editor could be started.
#include "core/file.h"
#include "editor/app/dialog_support.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/undo_redo.h"
#include "tests/editor/app/editor_session.h"
#include "tests/editor/app/windows/pointer_watch.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// The last pointer position at which each watched window received a move.
class QuarnEdWindowTexts : public testing::Test {
protected:
    void SetUp() override
    {
        m_session = &EditorSession::Get();
        UI_StopScripting();
        UI_ClearAsked();
        ERROR_ClearErrors();
        WINMAIN_SetMapModified(false);
        WINMAIN_Command(CMD_NEW_MAP);
        Main()->resize(1280, 800);
        Main()->show();
        Main()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main()));
        Main()->SetSplit(640, 420);
        QTest::qWait(20);
        Top()->installEventFilter(&m_moves);
    }
    void TearDown() override
    {
        if (Top())
            Top()->removeEventFilter(&m_moves);
        WINGDI_SetEditMode(EDITMODE_VERTICES, nullptr, false);
        WINMAIN_SetMapModified(false);
        UI_StopScripting();
    }

    CMainWindow* Main() const { return m_session->Main(); }
    QWidget* Top() const { return Main()->View(PANE_TOP); }
    std::string Part(int index) const { return Main()->StatusPart(index)->text().toStdString(); }

    // The main loop's next ticks: an edit ends there as one action.
    static void Settle() { QTest::qWait(40); }

    // A key pressed over the view. The window has the keyboard first, as a
    // hand's click on it would give it: on a server without a window manager
    // the windows of earlier tests, gone, can leave the keyboard with none.
    void Key(QWidget* view, Qt::Key key)
    {
        if (!Main()->isActiveWindow()) {
            Main()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(Main()));
        }
        QTest::keyClick(view, key);
    }

    // The pointer moved onto the point of the view, once the view has seen
    // it there.
    void MoveTo(QWidget* view, QPoint at)
    {
        if (m_moves.Arrived(view, at))
            return;
        QTest::mouseMove(view, at);
        EXPECT_TRUE(EditorSession::WaitFor([&] { return m_moves.Arrived(view, at); }, 10000))
            << "the pointer's move to (" << at.x() << ", " << at.y() << ") did not reach the view";
    }

    // The pointer moved onto the point of the view and a button clicked
    // there, as a hand does it.
    void Click(QWidget* view, Qt::MouseButton button, QPoint at)
    {
        MoveTo(view, at);
        QTest::mouseClick(view, button, Qt::NoModifier, at);
    }

    // A square face drawn in the Top view as a mapper draws one, in the
    // Create faces mode (C): a right click starts it at its first corner, a
    // left click sets each further corner and one on the first corner
    // closes it.
    void DrawFace(QPoint corner, int size)
    {
        MoveTo(Top(), corner);
        Key(Top(), Qt::Key_C);
        ASSERT_EQ(WINGDI_GetEditMode(), EDITMODE_CREATE_FACES);
        Click(Top(), Qt::RightButton, corner);
        for (QPoint at : {corner + QPoint(size, 0), corner + QPoint(size, size), corner + QPoint(0, size), corner})
            Click(Top(), Qt::LeftButton, at);
        ASSERT_TRUE(MAP_GetNewFacePoints().empty()) << "the face was not closed";
    }

    struct EditItems {
        std::string undo, redo;
        bool undoEnabled, redoEnabled;
    };

    // The Edit menu opened by a click on its title in the menu bar.
    QMenu* OpenEditMenu()
    {
        QMenuBar* bar = Main()->menuBar();
        QMenu* edit = Main()->Menu(1);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(edit->menuAction()).center());
        EXPECT_TRUE(EditorSession::WaitFor([edit] { return edit->isVisible(); })) << "the Edit menu did not open";
        return edit;
    }

    // What the open Edit menu shows of Undo and Redo; the menu is closed
    // again (Escape), or written as a picture first.
    EditItems ReadEditMenu(const char* picture = nullptr)
    {
        QMenu* edit = OpenEditMenu();
        QAction* undo = Main()->Action(CMD_UNDO);
        QAction* redo = Main()->Action(CMD_REDO);
        const EditItems items{undo->text().toStdString(), redo->text().toStdString(), undo->isEnabled(),
                              redo->isEnabled()};
        if (picture) {
            EXPECT_TRUE(edit->grab().save(QString(QUARN_BUILD_DIR) + "/tests/" + picture));
        }
        QTest::keyClick(edit, Qt::Key_Escape);
        EditorSession::WaitFor([edit] { return !edit->isVisible(); });
        return items;
    }

    // An item of the Edit menu chosen with the mouse. A grey item keeps the
    // menu open: Escape closes it then.
    void ChooseFromEditMenu(int command)
    {
        QMenu* edit = OpenEditMenu();
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->actionGeometry(Main()->Action(command)).center());
        if (!EditorSession::WaitFor([edit] { return !edit->isVisible(); }, 300))
            QTest::keyClick(edit, Qt::Key_Escape);
        EditorSession::WaitFor([edit] { return !edit->isVisible(); });
        Settle();
    }

    EditorSession* m_session = nullptr;
    CPointerWatch m_moves;
};

} // namespace

// Each edit made in a view shows in the counts at once: no save, no further
// click. A new map holds its editor camera.
TEST_F(QuarnEdWindowTexts, TheStatusBarCountsFollowEachEdit)
{
    EXPECT_EQ(Part(0), "0 vertices");
    EXPECT_EQ(Part(1), "0 faces");
    EXPECT_EQ(Part(4), "1 things");

    DrawFace(QPoint(100, 100), 128);
    EXPECT_EQ(Part(0), "4 vertices") << "right after the first face";
    EXPECT_EQ(Part(1), "1 faces") << "right after the first face";
    Settle();
    DrawFace(QPoint(300, 100), 128);
    EXPECT_EQ(Part(0), "8 vertices") << "right after the second face";
    EXPECT_EQ(Part(1), "2 faces") << "right after the second face";
    Settle();

    // Things mode (T); a right click where no thing is places one of the
    // default type.
    Key(Top(), Qt::Key_T);
    ASSERT_EQ(WINGDI_GetEditMode(), EDITMODE_THINGS);
    Click(Top(), Qt::RightButton, QPoint(150, 300));
    EXPECT_EQ(Part(4), "2 things") << "right after the first thing";
    Settle();
    Click(Top(), Qt::RightButton, QPoint(400, 300));
    EXPECT_EQ(Part(4), "3 things") << "right after the second thing";
    EXPECT_EQ(MAP_CountFaces(), 2u);
    EXPECT_TRUE(Main()->grab().save(QString(QUARN_BUILD_DIR) + "/tests/quarned-status-counts.png"));
}

// Undo and Redo name the action they will take back or do again, and are
// grey when their list is empty: a new action empties the redo list, and
// Redo says so.
TEST_F(QuarnEdWindowTexts, UndoAndRedoSayWhatTheyWillDo)
{
    const struct {
        const char* step;
        std::function<void()> act;
        EditItems expected;
        const char* picture;
    } steps[] = {
        {"a new map", [] {}, {"Undo\tCtrl+Z", "Redo\tCtrl+Y", false, false}, nullptr},
        {"a face drawn", [this] { DrawFace(QPoint(100, 100), 128); },
         {"Undo create face\tCtrl+Z", "Redo\tCtrl+Y", true, false}, nullptr},
        {"Edit > Undo", [this] { ChooseFromEditMenu(CMD_UNDO); },
         {"Undo\tCtrl+Z", "Redo create face\tCtrl+Y", false, true}, "quarned-edit-menu-after-undo.png"},
        {"another face drawn", [this] { DrawFace(QPoint(300, 100), 128); },
         {"Undo create face\tCtrl+Z", "Redo\tCtrl+Y", true, false}, "quarned-edit-menu-after-new-action.png"},
        {"Edit > Redo with nothing to redo", [this] { ChooseFromEditMenu(CMD_REDO); },
         {"Undo create face\tCtrl+Z", "Redo\tCtrl+Y", true, false}, nullptr},
        {"Edit > Undo", [this] { ChooseFromEditMenu(CMD_UNDO); },
         {"Undo\tCtrl+Z", "Redo create face\tCtrl+Y", false, true}, nullptr},
        {"Edit > Redo", [this] { ChooseFromEditMenu(CMD_REDO); },
         {"Undo create face\tCtrl+Z", "Redo\tCtrl+Y", true, false}, nullptr},
    };
    for (const auto& step : steps) {
        step.act();
        Settle();
        const EditItems shown = ReadEditMenu(step.picture);
        EXPECT_EQ(shown.undo, step.expected.undo) << "after " << step.step;
        EXPECT_EQ(shown.undoEnabled, step.expected.undoEnabled) << "Undo enabled after " << step.step;
        EXPECT_EQ(shown.redo, step.expected.redo) << "after " << step.step;
        EXPECT_EQ(shown.redoEnabled, step.expected.redoEnabled) << "Redo enabled after " << step.step;
    }
    EXPECT_EQ(MAP_CountFaces(), 1u);
}

// With no editor to start, Edit script says so, naming what it tried and how
// each attempt ended, and asks nothing more: the script stays as it was.
TEST_F(QuarnEdWindowTexts, EditScriptSaysWhenNoEditorCouldBeStarted)
{
    const std::string before = "void open() {}\n";
    const fs::path empty = m_session->Folder() / "nothing-on-the-path";
    const fs::path failing = m_session->Folder() / "failing-opener";
    fs::create_directories(empty);
    fs::create_directories(failing);
    // An opener that finds no program for the file, as xdg-open does on a
    // desktop without one.
    std::ofstream(failing / "xdg-open") << "#!/bin/sh\nexit 3\n";
    fs::permissions(failing / "xdg-open", fs::perms::owner_all);
    // The test's own path comes back however the test ends.
    struct PathKeeper {
        std::string path = getenv("PATH");
        ~PathKeeper() { setenv("PATH", path.c_str(), 1); }
    } keeper;
    const struct {
        const char* visual;
        const char* editor;
        fs::path path;
        const char* said;
    } cases[] = {
        {nullptr, nullptr, empty,
         "No editor could be started for the script. Tried: $VISUAL and $EDITOR (neither is set); xdg-open (could "
         "not be run)."},
        {"", nullptr, failing,
         "No editor could be started for the script. Tried: $VISUAL and $EDITOR (neither is set); xdg-open (ended "
         "with status 3)."},
        {nullptr, "vi", empty,
         "No editor could be started for the script. Tried: $EDITOR \"vi\" in x-terminal-emulator (could not be "
         "run); xdg-open (could not be run)."},
        {"nano", "vi", failing,
         "No editor could be started for the script. Tried: $VISUAL \"nano\" in x-terminal-emulator (could not be "
         "run); xdg-open (ended with status 3)."},
    };
    auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
    for (const auto& c : cases) {
        set("VISUAL", c.visual);
        set("EDITOR", c.editor);
        setenv("PATH", c.path.c_str(), 1);
        MAP_GetScript().assign(before.begin(), before.end());
        WINMAIN_SetMapModified(false);
        UI_ClearAsked();
        // One answer: a question after the message would find none.
        UI_ScriptAnswers({{UiQuestion::MessageBox, IDOK, {}}});
        WINMAIN_Command(CMD_EDIT_SCRIPT);
        std::string asked;
        for (const UiAsked& question : UI_GetAsked())
            asked += "\n  \"" + question.text + "\"";
        ASSERT_EQ(UI_GetAsked().size(), 1u) << c.said << "\nasked:" << asked;
        EXPECT_EQ(UI_GetAsked()[0].text, c.said);
        EXPECT_EQ(UI_GetAsked()[0].flags, unsigned(MB_ICONWARNING));
        EXPECT_EQ(std::string(MAP_GetScript().begin(), MAP_GetScript().end()), before) << c.said;
        EXPECT_FALSE(WINMAIN_IsMapModified()) << c.said;
        UI_StopScripting();
    }

    // The message as the mapper sees it: each box that comes is written as a
    // picture and closed with its button.
    unsetenv("VISUAL");
    unsetenv("EDITOR");
    setenv("PATH", empty.c_str(), 1);
    UI_ClearAsked();
    std::vector<std::string> boxes;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        auto* box = dynamic_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (boxes.empty()) {
            EXPECT_TRUE(box->grab().save(QString(QUARN_BUILD_DIR) + "/tests/quarned-edit-script-no-editor.png"));
        }
        boxes.push_back(box->text().toStdString());
        box->buttons().first()->click();
    });
    closer.start(20);
    WINMAIN_Command(CMD_EDIT_SCRIPT);
    closer.stop();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], cases[0].said);
}

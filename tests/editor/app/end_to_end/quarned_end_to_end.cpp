// QuarnEd from end to end on the sample map E1L1, driven through its keys,
// menus and dialogs: open, pick a face by Find, retexture it in the face
// sheet's texture chooser, undo and redo, save, reopen and compare, run the
// map in a stub game, and a picture of the window.
#include "core/file.h"
#include "core/text.h"
#include "editor/app/app_main.h"
#include "editor/app/dialog_support.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/main_window.h"
#include "editor/renderer/renderer.h"
#include "editor/app/texture_selection.h"
#include "editor/app/ui_seam.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/texture_catalogue.h"
#include "editor/model/undo_redo.h"
#include "services/services.h"
#include "tests/editor/app/editor_session.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <cstring>

// TEST_SKIP_WITHOUT for Qt Test: a skip, or under CI a failure, naming what
// the test needs.
#define QT_SKIP_WITHOUT(what)                                                                                      \
    do {                                                                                                           \
        if (TEST_UnderCI())                                                                                        \
            QFAIL(TEST_MissingText(what).c_str());                                                                 \
        QSKIP(TEST_MissingText(what).c_str());                                                                     \
    } while (false)

namespace fs = std::filesystem;

namespace {

// Every stored field of a face, for comparing a map with its saved copy.
struct FaceRecord {
    std::vector<EditorVertex> corners;
    FaceProperties props;
    bool operator==(const FaceRecord& other) const
    {
        if (corners.size() != other.corners.size() || memcmp(&props, &other.props, sizeof(props)) != 0)
            return false;
        for (size_t i = 0; i < corners.size(); ++i)
            if (corners[i].x != other.corners[i].x || corners[i].y != other.corners[i].y || corners[i].z != other.corners[i].z)
                return false;
        return true;
    }
};

std::vector<FaceRecord> Faces()
{
    std::vector<FaceRecord> faces;
    for (size_t i = 0; i < MAP_GetNumFaces(); ++i) {
        const EditorFace* face = MAP_GetFace(i);
        if (!face)
            continue;
        FaceRecord record{{}, face->props};
        for (uint32_t vertex : face->vertices)
            record.corners.push_back(*MAP_GetVertex(vertex));
        faces.push_back(record);
    }
    return faces;
}

fs::path SampleMap(const char* name)
{
    char found[260];
    const std::string path = std::string(QUARN_BUILD_DIR) + "/generated/maps/maps/" + name;
    return FILE_FindPathNoCase(path.c_str(), found) ? fs::path(found) : fs::path();
}

} // namespace

class EndToEnd : public QObject {
    Q_OBJECT

private slots:
    void openEditRetextureUndoSaveAndRun();
    void publishUpdateAndSubscribe();
};

void EndToEnd::openEditRetextureUndoSaveAndRun()
{
    const fs::path sample = SampleMap("E1L1.map");
    if (sample.empty())
        QT_SKIP_WITHOUT("the sample map E1L1.map the build makes");
    EditorSession& session = EditorSession::Get();
    CMainWindow* main = session.Main();
    main->resize(1280, 800);
    main->show();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    const fs::path map = session.Folder() / "E1L1.map";
    fs::copy_file(sample, map, fs::copy_options::overwrite_existing);

    // File > Open (Ctrl+O) with the map chosen in the Open dialog.
    UI_ScriptAnswers({{UiQuestion::OpenFile, IDOK, {map.string()}}});
    QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(EditorSession::WaitFor([] { return MAP_CountFaces() > 0; }));
    QCOMPARE(UI_AnswersLeft(), size_t(0));
    QWidget* top = main->View(PANE_TOP);
    QVERIFY(top && top->isVisible());

    // Faces mode from the Top view; Find (Ctrl+F) selects one face by number.
    QTest::mouseMove(top, QPoint(top->width() / 2, top->height() / 2));
    QVERIFY(EditorSession::WaitFor([top] { return top->hasFocus(); }));
    QTest::keyClick(top, Qt::Key_F);
    QCOMPARE(WINGDI_GetEditMode(), int(EDITMODE_FACES));
    int slot = -1;
    for (size_t i = 0; i < MAP_GetNumFaces() && slot < 0; ++i)
        if (const EditorFace* face = MAP_GetFace(i); face && face->normal[1] > 0.5f) // a floor, seen flat from the top
            slot = int(i);
    QVERIFY(slot >= 0);
    TEST_OnModal([slot](QWidget* dialog) {
        DLG_Find<QComboBox>(dialog, 1223)->setCurrentIndex(0); // Number
        DLG_Find<QLineEdit>(dialog, 1224)->setText(QString::number(slot));
        DLG_Find<QAbstractButton>(dialog, DLG_IDOK)->click();
    });
    QTest::keyClick(top, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(MAP_IsFaceSelected(size_t(slot)));
    QCOMPARE(MAP_GetSelectedFace(false), slot);
    const std::vector<FaceRecord> opened = Faces();
    const std::string oldTexture = MAP_GetFace(size_t(slot))->props.texture;

    // The face sheet, as the views' right click opens it on the highlighted
    // face; its texture chooser picks the first texture of a letter.
    const char* wanted = "wall_biobig04.png";
    QVERIFY(TEXTURE_FindTexture(wanted));
    QVERIFY(oldTexture != wanted);
    MAP_SetHighlightedFace(MAP_GetFace(size_t(slot)));
    TEST_OnModal([](QWidget* sheet) {
        QWidget* appearance = sheet->findChild<QWidget*>("105");
        QVERIFY(appearance);
        TEST_OnModal(
            [sheet](QWidget* chooser) {
                QWidget* grid = chooser->findChild<QWidget*>("D3DTextureSelectionWindow");
                // W brings the first texture of that letter into view; the
                // wanted one is clicked in its cell.
                QTest::keyClick(grid, Qt::Key_W);
                int index = 0;
                while (!TEXT_EqualNoCase(TEXTURE_GetTexture(size_t(index))->name, "wall_biobig04.png"))
                    ++index;
                const int row = index / TEXSEL_GetPerRow(), column = index % TEXSEL_GetPerRow();
                const int x = int((column * 64 + 10) * 1.3515625) + 1;
                const int y = int((row * 64 - TEXSEL_GetScroll() + 10) * 1.2682291269302368) + 1;
                QTest::mouseMove(grid, QPoint(x, y));
                QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
                QCOMPARE(TEXSEL_GetSelected(), index);
                DLG_Find<QAbstractButton>(chooser, DLG_IDOK)->click();
            },
            sheet);
        DLG_Find<QAbstractButton>(appearance, 1015)->click();
        QCOMPARE(DLG_Find<QLineEdit>(appearance, 1028)->text(), QString("wall_biobig04.png"));
        DLG_Find<QAbstractButton>(sheet, DLG_IDOK)->click();
    });
    UNDOREDO_NextAction();
    WINGDI_CreateFaceEditDialog(top);
    QCOMPARE(QString(MAP_GetFace(size_t(slot))->props.texture), QString(wanted));
    QCOMPARE(MAP_GetFace(size_t(slot))->texture, TEXTURE_FindTexture(wanted));
    QVERIFY(WINMAIN_IsMapModified());

    // Ctrl+Z restores the texture, Ctrl+Y puts the new one back. (Xvfb has no
    // window manager to give the window back its keyboard after a dialog.)
    UNDOREDO_NextAction();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTest::keyClick(top, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(std::string(MAP_GetFace(size_t(slot))->props.texture), oldTexture);
    QTest::keyClick(top, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(QString(MAP_GetFace(size_t(slot))->props.texture), QString(wanted));

    // The picture of the window: four panes, the grid, the captions and the
    // selected face in red (the cursor has left it: no highlight).
    MAP_SetHighlightedFace(nullptr);
    main->RedrawAll();
    QTest::qWait(100);
    const QString picture = QString(QUARN_BUILD_DIR) + "/tests/quarned-E1L1.png";
    QVERIFY(main->grab().save(picture));

    // Save (Ctrl+S), reopen, and every face holds what it held.
    const std::vector<FaceRecord> edited = Faces();
    QTest::keyClick(top, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!WINMAIN_IsMapModified());
    WINMAIN_OpenMap(map.c_str());
    const std::vector<FaceRecord> reopened = Faces();
    QCOMPARE(reopened.size(), edited.size());
    QVERIFY(reopened == edited);
    QVERIFY(!(reopened == opened));

    // Run map (F5) starts the stub game on the saved copy.
    const fs::path game = session.StubGame();
    CONFIGFILE_SetValue("Settings", "InstallationPath", game.c_str());
    QTest::mouseMove(top, QPoint(20, 20));
    QTest::keyClick(top, Qt::Key_F5);
    const fs::path arguments = game / "arguments.txt";
    QVERIFY(EditorSession::WaitFor([&] { return fs::exists(arguments) && fs::file_size(arguments) > 0; }));
    QVERIFY(TEST_ReadFile(arguments).find("+map\ntempmap.map\n") != std::string::npos);
    CONFIGFILE_SetValue("Settings", "InstallationPath", QUARN_BUILD_DIR);
    UI_StopScripting();
}

// E1L1 named and described in Map properties, saved, published from the
// Workshop menu with a preview image, refused a second publish, updated, and
// then listed by the game's subscription handler over the same store.
void EndToEnd::publishUpdateAndSubscribe()
{
    const fs::path sample = SampleMap("E1L1.map");
    if (sample.empty())
        QT_SKIP_WITHOUT("the sample map E1L1.map the build makes");
    EditorSession& session = EditorSession::Get();
    CMainWindow* main = session.Main();
    main->show();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    fs::create_directories(session.Folder() / "publish");
    const fs::path map = session.Folder() / "publish/E1L1.map";
    fs::copy_file(sample, map, fs::copy_options::overwrite_existing);
    const fs::path preview = session.Temp().Write("publish/E1L1.png", std::string(4000, 'p'));
    auto box = [] { return UiAnswer{UiQuestion::MessageBox, IDOK, {}}; };

    UI_ScriptAnswers({{UiQuestion::OpenFile, IDOK, {map.string()}}});
    QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(EditorSession::WaitFor([] { return MAP_CountFaces() > 0; }));

    // Map properties: the name and the description the Workshop needs.
    TEST_OnModal([](QWidget* dialog) {
        DLG_Find<QLineEdit>(dialog, 1247)->setText("Entry Hall");
        DLG_Find<QLineEdit>(dialog, 1278)->setText("The first level of the episode");
        DLG_Find<QAbstractButton>(dialog, DLG_IDOK)->click();
    });
    main->Action(CMD_MAP_PROPERTIES)->trigger();
    QCOMPARE(QString(MAP_GetMapInfo()->name), QString("Entry Hall"));
    // The X server has no window manager to give the window back its
    // keyboard after the dialog: the shortcut waits for it.
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!WINMAIN_IsMapModified());

    // Publish map...: the list first, then the preview image and OK.
    UI_ClearAsked();
    UI_ScriptAnswers({{UiQuestion::OpenFile, IDOK, {preview.string()}}, box()});
    TEST_OnModal([](QWidget* dialog) {
        QVERIFY(EditorSession::WaitFor([dialog] { return DLG_Find<QWidget>(dialog, DLG_IDOK)->isEnabled(); }));
        DLG_Find<QAbstractButton>(dialog, 1282)->click();
        DLG_Find<QAbstractButton>(dialog, DLG_IDOK)->click();
    });
    main->Action(CMD_PUBLISH_MAP)->trigger();
    QCOMPARE(QString::fromStdString(UI_GetAsked().back().text), QString("File successfully published!"));

    // A second publish is refused.
    UI_ClearAsked();
    UI_ScriptAnswers({box()});
    main->Action(CMD_PUBLISH_MAP)->trigger();
    QCOMPARE(QString::fromStdString(UI_GetAsked().back().text),
             QString("You've already published this file! Please use the update option instead."));

    // Update map...: a new name and the file.
    TEST_OnModal([](QWidget* dialog) {
        DLG_Find<QLineEdit>(dialog, 1247)->setText("Entry Hall, revised");
        DLG_Find<QAbstractButton>(dialog, DLG_IDOK)->click();
    });
    main->Action(CMD_MAP_PROPERTIES)->trigger();
    QTest::keyClick(main, Qt::Key_S, Qt::ControlModifier);
    UI_ClearAsked();
    UI_ScriptAnswers({box()});
    TEST_OnModal([](QWidget* dialog) {
        QVERIFY(EditorSession::WaitFor([dialog] { return DLG_Find<QWidget>(dialog, DLG_IDOK)->isEnabled(); }));
        DLG_Find<QAbstractButton>(dialog, 1294)->click();
        DLG_Find<QAbstractButton>(dialog, 1295)->click();
        DLG_Find<QAbstractButton>(dialog, DLG_IDOK)->click();
    });
    main->Action(CMD_UPDATE_MAP)->trigger();
    QCOMPARE(QString::fromStdString(UI_GetAsked().back().text), QString("File successfully updated!"));
    UI_StopScripting();

    // The game's subscription handler, in the game's tests, lists the item
    // of this store with its file under the remote name.
    char user[260];
    QVERIFY(SERVICES_GetUserFolder(user));
    QProcess game;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUARN_PUBLISHED_STORE", QString(user) + "workshop_items");
    game.setProcessEnvironment(environment);
    game.start(QString(QUARN_BUILD_DIR) + "/tests/quarn_steam_tests",
               {"--gtest_filter=Workshop.TheStoreTheEditorPublishedToIsListed"});
    QVERIFY(game.waitForFinished(60000));
    const QString output = QString::fromUtf8(game.readAllStandardOutput());
    QVERIFY2(game.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains("map row: Entry Hall, revised new\n"), qPrintable(output));
    QVERIFY2(output.contains(QString("stored: workshop\\E1L1.map %1 bytes\n").arg(fs::file_size(map))),
             qPrintable(output));
    QVERIFY2(!output.contains("SKIPPED"), qPrintable(output));
}

int main(int argc, char** argv)
{
    editor::RENDERER_PrepareApplication();
    QApplication application(argc, argv);
    EndToEnd test;
    const int result = QTest::qExec(&test, argc, argv);
    EDITOR_Shutdown();
    return result;
}

#include "quarned_end_to_end.moc"

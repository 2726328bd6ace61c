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
#include "tests/editor/app/map_state.h"
#include "tests/support/test_exit_qt.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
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

// The main window shown with the keyboard, and a copy of the sample map
// opened in it by Ctrl+O, its chooser answered with the copy (the answers
// stay scripted); false when either did not come.
bool OpenCopy(const fs::path& sample, const fs::path& map)
{
    CMainWindow* main = EditorSession::Get().Main();
    main->resize(1280, 800);
    main->show();
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main))
        return false;
    fs::copy_file(sample, map, fs::copy_options::overwrite_existing);
    UI_ScriptAnswers({{UiQuestion::OpenFile, IDOK, {map.string()}}});
    QTest::keyClick(main, Qt::Key_O, Qt::ControlModifier);
    return EditorSession::WaitFor([&] { return WINMAIN_GetMapFileName() == map.string() && MAP_CountFaces() > 0; }) &&
           UI_AnswersLeft() == 0;
}

} // namespace

class EndToEnd : public QObject {
    Q_OBJECT

private slots:
    void openEditRetextureUndoSaveAndRun();
    void everyEditIsUndoneWholeAndRedone();
    void publishUpdateAndSubscribe();
};

void EndToEnd::openEditRetextureUndoSaveAndRun()
{
    const fs::path sample = SampleMap("E1L1.map");
    if (sample.empty())
        QT_SKIP_WITHOUT("the sample map E1L1.map the build makes");
    EditorSession& session = EditorSession::Get();
    CMainWindow* main = session.Main();
    // File > Open (Ctrl+O) with the map chosen in the Open dialog.
    const fs::path map = session.Folder() / "E1L1.map";
    QVERIFY(OpenCopy(sample, map));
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

// Each edit a mapper makes on E1L1 through the keys, menus and dialogs of the
// Top view, then Ctrl+Z: the map is again the one it was before the edit, to
// every vertex, face, zone and group; Ctrl+Y: it is the edited one again.
void EndToEnd::everyEditIsUndoneWholeAndRedone()
{
    const fs::path sample = SampleMap("E1L1.map");
    if (sample.empty())
        QT_SKIP_WITHOUT("the sample map E1L1.map the build makes");
    EditorSession& session = EditorSession::Get();
    CMainWindow* main = session.Main();
    const fs::path map = session.Folder() / "undo.map";
    QVERIFY(OpenCopy(sample, map));
    UI_StopScripting();
    QWidget* top = main->View(PANE_TOP);
    QVERIFY(top);
    // However this ends, the next test opens its map without being asked to
    // save this one.
    struct Unmodified {
        ~Unmodified() { WINMAIN_SetMapModified(false); }
    } unmodified;

    // A key in the Top view, the window given back the keyboard first (the
    // X server has no window manager to do it after a dialog); the pointer
    // rests in a corner, over no face.
    bool focused = true;
    const auto key = [&](int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        main->activateWindow();
        focused = QTest::qWaitForWindowActive(main);
        QTest::mouseMove(top, QPoint(5, 5));
        focused = focused && EditorSession::WaitFor([top] { return top->hasFocus(); });
        QTest::keyClick(top, Qt::Key(k), modifiers);
    };
    // Two floor faces of the map in no zone (undoing a deletion gives a face
    // back its group, not its zone).
    const auto zoned = [](size_t face) {
        for (size_t z = 0; z < MAP_GetNumZones(); ++z)
            if (const EditorZone* zone = MAP_GetZone(z);
                zone && std::find(zone->faces.begin(), zone->faces.end(), face) != zone->faces.end())
                return true;
        return false;
    };
    std::vector<uint32_t> floors;
    for (size_t i = 0; i < MAP_GetNumFaces() && floors.size() < 2; ++i)
        if (const EditorFace* face = MAP_GetFace(i); face && face->normal[1] > 0.5f && !zoned(i))
            floors.push_back(uint32_t(i));
    QCOMPARE(floors.size(), size_t(2));
    const auto selectFloors = [&](size_t count) {
        key(Qt::Key_F);
        key(Qt::Key_S); // Deselect all
        for (size_t i = 0; i < count; ++i)
            MAP_GetFace(floors[i])->selected = 1;
    };
    // Answers the dialog that the action opens: fields of its pages typed
    // (a button clicked where the text is null).
    const auto answer = [](std::vector<std::tuple<int, int, const char*>> fields) {
        TEST_OnModal([fields](QWidget* dialog) {
            auto* sheet = dynamic_cast<CPropertySheet*>(dialog);
            for (const auto& [page, id, text] : fields) {
                QWidget* holder = dialog;
                if (sheet) {
                    sheet->ShowPage(page);
                    holder = sheet->Page(page);
                }
                if (!text) {
                    auto* button = DLG_Find<QAbstractButton>(holder, id);
                    QVERIFY2(button, qPrintable(QString("no button %1 in %2").arg(id).arg(dialog->windowTitle())));
                    button->click();
                    continue;
                }
                QLineEdit* edit = DLG_Find<QLineEdit>(holder, id);
                QVERIFY2(edit, qPrintable(QString("no field %1 in %2").arg(id).arg(dialog->windowTitle())));
                edit->selectAll();
                QTest::keyClicks(edit, text);
            }
            DLG_Find<QAbstractButton>(dialog, DLG_IDOK)->click();
        });
    };
    const auto click = [top](Qt::MouseButton button, QPoint at) {
        QTest::mouseMove(top, at);
        QTest::mousePress(top, button, Qt::NoModifier, at);
        QTest::mouseRelease(top, button, Qt::NoModifier, at);
    };
    const QPoint middle(top->width() / 2, top->height() / 2);

    struct Edit {
        const char* name;
        std::function<void()> prepare, act;
    };
    const Edit edits[] = {
        {"Del on two selected floor faces", [&] { selectFloors(2); }, [&] { key(Qt::Key_Delete); }},
        {"H (flip horizontally) of two floor faces", [&] { selectFloors(2); }, [&] { key(Qt::Key_H); }},
        {"J (flip vertically) of two floor faces", [&] { selectFloors(2); }, [&] { key(Qt::Key_J); }},
        {"I (flip faces) of two floor faces", [&] { selectFloors(2); }, [&] { key(Qt::Key_I); }},
        {"O (rotate) of two floor faces by 90 typed in its dialog", [&] { selectFloors(2); },
         [&] {
             answer({{-1, 1101, "90"}});
             key(Qt::Key_O);
         }},
        {"E (scale) of two floor faces by 2 typed in its dialog", [&] { selectFloors(2); },
         [&] {
             answer({{-1, 1092, "2"}});
             key(Qt::Key_E);
         }},
        {"Group faces of two floor faces", [&] { selectFloors(2); },
         [&] { main->Action(CMD_GROUP_FACES)->trigger(); }},
        {"Zone faces of two floor faces", [&] { selectFloors(2); }, [&] { main->Action(CMD_ZONE_FACES)->trigger(); }},
        {"the face sheet of two floor faces, their X offset, tag and fog start typed, OK", [&] { selectFloors(2); },
         [&] {
             answer({{0, 1066, "5"}, {1, 1139, "99"}, {2, 1129, "12"}});
             WINGDI_CreateFaceEditDialog(top);
         }},
        {"the vertex dialog's Y typed, OK",
         [&] {
             key(Qt::Key_V);
             key(Qt::Key_S);
             MAP_SetHighlightedVertex(int32_t(MAP_GetFace(floors[0])->vertices[0]));
         },
         [&] {
             answer({{-1, 1030, "40"}});
             WINGDI_CreateVertexEditDialog(top);
         }},
        {"Ctrl+C, Ctrl+V and a click placing the copy", [&] { selectFloors(1); },
         [&] {
             key(Qt::Key_C, Qt::ControlModifier);
             key(Qt::Key_V, Qt::ControlModifier);
             click(Qt::LeftButton, middle);
         }},
        {"Ctrl+G (generate prism) of 6 sides, radius 64 and height 128, outwards, built with Enter",
         [&] { selectFloors(0); },
         [&] {
             answer({{-1, 1225, "6"}, {-1, 1228, "64"}, {-1, 1229, "128"}, {-1, 1227, nullptr}});
             key(Qt::Key_G, Qt::ControlModifier);
             key(Qt::Key_Return);
         }},
        {"a triangle drawn with a right click off the map's faces and three left clicks", [&] { selectFloors(0); },
         [&] {
             const QPoint corner(20, 20);
             click(Qt::RightButton, corner);
             click(Qt::LeftButton, corner + QPoint(100, 0));
             click(Qt::LeftButton, corner + QPoint(100, 100));
             click(Qt::LeftButton, corner);
         }},
    };
    for (const Edit& edit : edits) {
        qInfo("The edit: %s", edit.name);
        edit.prepare();
        UNDOREDO_NextAction();
        const MapState before = MAPSTATE_Whole();
        edit.act();
        UNDOREDO_NextAction();
        const MapState after = MAPSTATE_Whole();
        QVERIFY2(focused, qPrintable(QString("the Top view did not take the keyboard for ") + edit.name));
        QVERIFY2(!(after == before), qPrintable(QString(edit.name) + " changed nothing in the map"));
        key(Qt::Key_Z, Qt::ControlModifier);
        std::string difference = MAPSTATE_Difference(before, MAPSTATE_Whole());
        QVERIFY2(difference.empty(), qPrintable(QString("after ") + edit.name + " and Ctrl+Z the map is not as before: " +
                                                QString::fromStdString(difference)));
        key(Qt::Key_Y, Qt::ControlModifier);
        difference = MAPSTATE_Difference(after, MAPSTATE_Whole());
        QVERIFY2(difference.empty(), qPrintable(QString("after ") + edit.name + ", Ctrl+Z and Ctrl+Y the map is not " +
                                                "as the edit left it: " + QString::fromStdString(difference)));
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY2(MAPSTATE_Whole() == before,
                 qPrintable(QString("a second Ctrl+Z after ") + edit.name + " did not give back the map as before"));
    }
    // Saved as it was opened, so that the next map opens without a question.
    key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!WINMAIN_IsMapModified());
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
    TESTEXIT_GuardQtTest(argv[0]);
    editor::RENDERER_PrepareApplication();
    QApplication application(argc, argv);
    EndToEnd test;
    const int result = QTest::qExec(&test, argc, argv);
    EDITOR_Shutdown();
    return TESTEXIT_Finished(result);
}

#include "quarned_end_to_end.moc"

// QuarnEd as a mapper uses it, on an X server: the program's own run (its
// start, its event loop and main loop, its shutdown) in this process, worked
// only through mouse and key events on its windows, menus and choosers, and
// judged by what they show, the files written and the status it ends with.
// Then the real program is started again as a person would, and the saved
// map is read back by the editor's reader, by maplift and by the game.
#include "core/config_file.h"
#include "core/file.h"
#include "core/angle.h"
#include "editor/app/app_main.h"
#include "editor/app/dialog_support.h"
#include "editor/app/main_window.h"
#include "editor/renderer/renderer.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/editor_settings.h"
#include "editor/model/map.h"
#include "mapfile/map_file.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/undo_redo.h"
#include "tests/editor/app/windows/program_driver.h"
#include "tests/journeys/harness/qt_journey.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Generous caps on the turns a wait may take; the main loop ticks every
// 16 ms, so there is always a next event.
constexpr int MANY_TURNS = 20000;

// Clicks a message box's button of that role, keeping its text.
std::function<void(QWidget*)> AnswerBox(QMessageBox::StandardButton button, std::string& text)
{
    return [button, &text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        EXPECT_TRUE(box) << "the question is no message box";
        if (!box || !box->button(button)) {
            modal->close();
            return;
        }
        text = box->text().toStdString();
        QTest::mouseClick(box->button(button), Qt::LeftButton);
    };
}

// A mouse event on a view as the window system gives it.
void Mouse(QWidget* view, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at)
{
    QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

std::vector<std::array<int, 3>> Corners(int slot)
{
    std::vector<std::array<int, 3>> corners;
    if (const EditorFace* face = MAP_GetFace(size_t(slot)))
        for (uint32_t vertex : face->vertices)
            corners.push_back({MAP_GetVertex(vertex)->x, MAP_GetVertex(vertex)->y, MAP_GetVertex(vertex)->z});
    return corners;
}

struct JourneyFiles {
    TempFolder folder;
    fs::path appdata, sample, broken, notes, saved, game, settings;
    // The face of broken.map whose texture is in no archive.
    int brokenFace = -1;
};

JourneyFiles* journey_files;
CJourney* journey_current;
CQtJourneyProgram journey_program;
bool journey_finished;

void journey_Run()
{
    CJourney& journey = *journey_current;
    JourneyFiles& files = *journey_files;
    CMainWindow* main = WINMAIN_GetMainWindowObject();
    QWidget* top = nullptr;

    journey.Step("the window comes up", [&] {
        ASSERT_TRUE(main);
        main->resize(1280, 900);
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    });

    journey.Step("File > Open map..., broken.map typed into the chooser", [&] {
        bool typed = false;
        CWhenModal answer(QTJOURNEY_TypeIntoChooser(journey, files.broken.string(), "open-chooser", typed));
        QTJOURNEY_ChooseMenu(journey, main->menuBar(), "&File", "&Open map...\tCrtl+O");
        EXPECT_TRUE(typed) << "no file chooser came up";
    });
    journey.WaitUntil("broken.map is open", [&] {
        return MAP_CountFaces() > 0 && main->windowTitle().toStdString().find(files.broken.string()) != std::string::npos;
    }, MANY_TURNS);

    journey.Step("F4 names the face without a texture, and OK goes to it", [&] {
        top = main->View(PANE_TOP);
        ASSERT_TRUE(top);
        QTest::mouseMove(top, QPoint(30, 30));
        for (int turn = 0; turn < 500 && !top->hasFocus(); ++turn)
            journey.Pump();
        ASSERT_TRUE(top->hasFocus());
        std::string said;
        CWhenModal answer(AnswerBox(QMessageBox::Ok, said));
        QTest::keyClick(top, Qt::Key_F4);
        EXPECT_EQ(said, "Face " + std::to_string(files.brokenFace) + " does not have a valid texture!");
        EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_FACES);
        EXPECT_TRUE(MAP_IsFaceSelected(size_t(files.brokenFace)));
    });
    journey.Pump(20);
    journey.SaveScreen("broken-face");

    journey.Step("File > Open map..., E1L1.map typed into the chooser", [&] {
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        bool typed = false;
        CWhenModal answer(QTJOURNEY_TypeIntoChooser(journey, files.sample.string(), "open-chooser-again", typed));
        QTJOURNEY_ChooseMenu(journey, main->menuBar(), "&File", "&Open map...\tCrtl+O");
        EXPECT_TRUE(typed) << "no file chooser came up";
    });
    journey.WaitUntil("E1L1 is open in the four views", [&] {
        return MAP_CountFaces() > 0 && main->HasViews() &&
               main->windowTitle().toStdString().find(files.sample.string()) != std::string::npos;
    }, MANY_TURNS);
    journey.Pump(20);
    journey.SaveScreen("E1L1");

    {
        // A text file renamed .map: the editor says what it is, and E1L1
        // stays open under its own name.
        const std::string title = main->windowTitle().toStdString();
        const std::string recent = SETTINGS_GetLastLoaded(0) ? SETTINGS_GetLastLoaded(0) : "";
        std::string said;
        auto answerErrorList = [&](QWidget* dialog) {
            auto* text = dialog->findChild<QPlainTextEdit*>("1123");
            auto* ok = DLG_Find<QAbstractButton>(dialog, DLG_IDOK);
            EXPECT_TRUE(text && ok) << "the error list has no text or OK button";
            if (!text || !ok) {
                dialog->close();
                return;
            }
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            journey.SaveScreen("not-a-map-file");
            said = text->toPlainText().toStdString();
            QTest::mouseClick(ok, Qt::LeftButton);
        };
        bool typed = false;
        // The error list comes up once the chooser has gone.
        std::optional<CWhenModal> errorList;
        CWhenModal chooser([&](QWidget* modal) {
            QTJOURNEY_TypeIntoChooser(journey, files.notes.string(), "open-notes-chooser", typed)(modal);
            errorList.emplace(answerErrorList);
        });
        journey.Step("File > Open map..., notes.map (a text file) typed into the chooser", [&] {
            QTJOURNEY_ChooseMenu(journey, main->menuBar(), "&File", "&Open map...\tCrtl+O");
            EXPECT_TRUE(typed) << "no file chooser came up";
        });
        journey.WaitUntil("the error list says so", [&] { return !said.empty(); }, MANY_TURNS);
        journey.Step("it is no map file; E1L1, its title and the recent maps are as they were", [&] {
            EXPECT_EQ(said, "MAP_LoadMap: \"" + files.notes.string() + "\" is not a map file and was not loaded!\n");
            EXPECT_EQ(main->windowTitle().toStdString(), title);
            EXPECT_EQ(std::string(SETTINGS_GetLastLoaded(0)), recent);
            EXPECT_EQ(main->Action(CMD_RECENT_MAP)->text().toStdString(), recent);
            EXPECT_STREQ(WINMAIN_GetMapFileName(), files.sample.c_str());
            EXPECT_GT(MAP_CountFaces(), 0u);
            // The window back in front after the error list (the X server
            // has no window manager to give it back).
            main->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        });
        journey.Pump(20);
        journey.SaveScreen("E1L1-after-notes");
    }

    int face = -1;
    std::vector<std::array<int, 3>> before;
    journey.Step("in the Top view, F for Faces, a floor face clicked and dragged 256 units east", [&] {
        top = main->View(PANE_TOP);
        ASSERT_TRUE(top);
        // A floor face whose middle is in the view.
        QPoint at;
        for (size_t slot = 0; slot < MAP_GetNumFaces() && face < 0; ++slot) {
            const EditorFace* candidate = MAP_GetFace(slot);
            if (!candidate || candidate->normal[1] < 0.5f)
                continue;
            long x = 0, z = 0;
            for (uint32_t vertex : candidate->vertices) {
                x += MAP_GetVertex(vertex)->x;
                z += MAP_GetVertex(vertex)->z;
            }
            x /= long(candidate->vertices.size());
            z /= long(candidate->vertices.size());
            at = QPoint(WINGDI_WorldToScreenX(top, int32_t(x)), WINGDI_WorldToScreenZ(top, int32_t(z)));
            if (top->rect().adjusted(20, 20, -200, -20).contains(at))
                face = int(slot);
        }
        ASSERT_GE(face, 0) << "no floor face in the Top view";
        QTest::mouseMove(top, at);
        for (int turn = 0; turn < 500 && !top->hasFocus(); ++turn)
            journey.Pump();
        ASSERT_TRUE(top->hasFocus());
        QTest::keyClick(top, Qt::Key_F);
        ASSERT_EQ(WINGDI_GetEditMode(), EDITMODE_FACES);
        Mouse(top, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at);
        const EditorFace* highlighted = MAP_GetHighlightedFace();
        ASSERT_TRUE(highlighted) << "no face under the cursor";
        for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
            if (MAP_GetFace(slot) == highlighted)
                face = int(slot);
        before = Corners(face);
        const int step = WINGDI_WorldToScreenX(top, 256) - WINGDI_WorldToScreenX(top, 0);
        Mouse(top, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        for (int i = 1; i <= 4; ++i)
            Mouse(top, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at + QPoint(step * i / 4, 0));
        Mouse(top, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at + QPoint(step, 0));
        EXPECT_TRUE(MAP_IsFaceSelected(size_t(face)));
        std::vector<std::array<int, 3>> moved = before;
        for (auto& corner : moved)
            corner[0] += 256;
        EXPECT_EQ(Corners(face), moved);
        EXPECT_TRUE(WINMAIN_IsMapModified());
    });
    journey.Pump(20);
    journey.SaveScreen("dragged");

    journey.Step("Ctrl+Z puts the face back, Ctrl+Y moves it again", [&] {
        std::vector<std::array<int, 3>> moved = Corners(face);
        QTest::keyClick(top, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Corners(face), before);
        journey.Pump(5);
        QTest::keyClick(top, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Corners(face), moved);
    });

    journey.Step("P for Prisms: a 128-unit square drawn in the Top view, pulled up 128 units in the Front view, "
                 "Enter builds it",
                 [&] {
        QWidget* front = main->View(PANE_FRONT);
        ASSERT_TRUE(front);
        const size_t faces = MAP_CountFaces();
        // A free spot right of the map, on the grid.
        const int x0 = (WINGDI_ScreenToWorldX(top, top->width() - 100) / 64) * 64;
        const int z0 = (WINGDI_ScreenToWorldZ(top, top->height() / 2) / 64) * 64;
        auto in = [&](int x, int z) { return QPoint(WINGDI_WorldToScreenX(top, x), WINGDI_WorldToScreenZ(top, z)); };
        QTest::mouseMove(top, in(x0, z0));
        QTest::keyClick(top, Qt::Key_P);
        ASSERT_EQ(WINGDI_GetEditMode(), EDITMODE_CREATE_PRISMS);
        const QPoint corners[] = {in(x0, z0), in(x0 + 128, z0), in(x0 + 128, z0 + 128), in(x0, z0 + 128), in(x0, z0)};
        Mouse(top, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, corners[0]);
        Mouse(top, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, corners[0]);
        Mouse(top, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, corners[0]);
        for (int i = 1; i < 5; ++i) {
            Mouse(top, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, corners[i]);
            Mouse(top, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, corners[i]);
            Mouse(top, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, corners[i]);
        }
        ASSERT_EQ(MAP_GetPrismPoints(1).size(), 4u) << "the base did not close";
        journey.Pump(5);
        // The top, seen edge-on in the Front view, zoomed in with the wheel
        // until the cursor can be on it rather than on its edge, and pulled
        // up by its middle.
        QPoint middle(WINGDI_WorldToScreenX(front, x0 + 64), WINGDI_WorldToScreenY(front, 0));
        QTest::mouseMove(front, middle);
        for (int turn = 0; turn < 500 && !front->hasFocus(); ++turn)
            journey.Pump();
        for (int notch = 0; notch < 40 && WINGDI_GetZoomFactor(WINGDI_LookUpWindow(front)->zoomIndex) < 2.0f; ++notch) {
            QWheelEvent wheel(middle, front->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(front, &wheel);
            middle = QPoint(WINGDI_WorldToScreenX(front, x0 + 64), WINGDI_WorldToScreenY(front, 0));
        }
        // Just over the line: off its edge by more than the edge's 16 pixels,
        // within the top's 16 units.
        ASSERT_GE(WINGDI_GetZoomFactor(WINGDI_LookUpWindow(front)->zoomIndex), 2.0f);
        middle -= QPoint(0, 20);
        Mouse(front, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, middle);
        ASSERT_TRUE(MAP_GetPrismHover()->inside) << "the prism's top is not under the cursor";
        const QPoint up = middle + QPoint(0, WINGDI_WorldToScreenY(front, 128) - WINGDI_WorldToScreenY(front, 0));
        Mouse(front, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, middle);
        Mouse(front, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, (middle + up) / 2);
        Mouse(front, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, up);
        Mouse(front, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, up);
        QTest::keyClick(front, Qt::Key_Return);
        EXPECT_EQ(MAP_CountFaces(), faces + 6);
        EXPECT_TRUE(MAP_GetPrismPoints(0).empty());
        // Its top stands 128 units over its base.
        int highest = -100000, lowest = 100000;
        for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot)
            if (const EditorFace* made = MAP_GetFace(slot); made && made->selected)
                for (uint32_t vertex : made->vertices) {
                    highest = std::max<int>(highest, MAP_GetVertex(vertex)->y);
                    lowest = std::min<int>(lowest, MAP_GetVertex(vertex)->y);
                }
        EXPECT_EQ(highest - lowest, 128);
    });
    journey.Pump(20);
    journey.SaveScreen("prism");

    journey.Step("T for Things: a thing right-clicked in the Top view, its angle set to 45 in its dialog", [&] {
        QTest::mouseMove(top, QPoint(20, 20));
        for (int turn = 0; turn < 500 && !top->hasFocus(); ++turn)
            journey.Pump();
        QTest::keyClick(top, Qt::Key_T);
        ASSERT_EQ(WINGDI_GetEditMode(), EDITMODE_THINGS);
        // A thing of the map (not the editor's own camera) that the cursor
        // highlights alone.
        CMapObject* thing = nullptr;
        QPoint at;
        for (size_t i = 0; i < OBJECT_GetNumObjects() && !thing; ++i) {
            auto* candidate = dynamic_cast<CMapObject*>(OBJECT_GetObject(i));
            if (!candidate || (candidate->typeFlags & MAPOBJECT_TYPE_NOT_IN_MAP))
                continue;
            at = QPoint(WINGDI_WorldToScreenX(top, int32_t(candidate->position[0])),
                        WINGDI_WorldToScreenZ(top, int32_t(candidate->position[2])));
            if (!top->rect().adjusted(10, 10, -10, -10).contains(at))
                continue;
            Mouse(top, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at);
            if (MAP_GetHighlightedThing() == candidate)
                thing = candidate;
        }
        ASSERT_TRUE(thing) << "no thing of the map to point at in the Top view";
        bool edited = false;
        CWhenModal answer([&](QWidget* sheet) {
            // The Properties tab, clicked.
            auto* tabs = sheet->findChild<QTabBar*>();
            for (int i = 0; tabs && i < tabs->count(); ++i)
                if (tabs->tabText(i) == "Properties")
                    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
            auto* angle = sheet->findChild<QLineEdit*>("1101");
            auto* ok = sheet->findChild<QAbstractButton*>(QString::number(DLG_IDOK));
            EXPECT_TRUE(angle && ok) << "no angle field or OK button";
            if (!angle || !ok) {
                sheet->close();
                return;
            }
            journey.SaveScreen("thing-dialog");
            angle->setFocus();
            angle->selectAll();
            QTest::keyClicks(angle, "45");
            QTest::mouseClick(ok, Qt::LeftButton);
            edited = true;
        });
        Mouse(top, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, at);
        Mouse(top, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, at);
        EXPECT_TRUE(edited) << "no dialog came up";
        EXPECT_EQ(thing->yaw / ANGLE_UNITS_PER_DEGREE, 45u);
    });

    journey.Step("File > Save map as..., a new name typed into the chooser", [&] {
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        bool typed = false;
        CWhenModal answer(QTJOURNEY_TypeIntoChooser(journey, files.saved.string(), "save-chooser", typed));
        QTJOURNEY_ChooseMenu(journey, main->menuBar(), "&File", "Save map &as...");
        EXPECT_TRUE(typed) << "no file chooser came up";
    });
    journey.WaitUntil("the map is saved under its new name", [&] {
        return fs::exists(files.saved) && !WINMAIN_IsMapModified() &&
               main->windowTitle().toStdString().find(files.saved.string()) != std::string::npos;
    }, MANY_TURNS);

    journey.Step("File > Save with lightmap..., OK to the report", [&] {
        std::string said;
        CWhenModal answer(AnswerBox(QMessageBox::Ok, said));
        QTJOURNEY_ChooseMenu(journey, main->menuBar(), "&File", "Save with &lightmap...");
        EXPECT_EQ(said.rfind("Lightmap successfully built in: ", 0), 0u) << said;
        EXPECT_EQ(main->windowTitle().toStdString(), "QuarnEd - " + files.saved.string());
    });
    journey.SaveScreen("saved-with-lightmap");

    journey.Step("F4 checks the map for problems", [&] {
        // A click on the window gives it back the keyboard after the box
        // (the X server has no window manager to do it).
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        QTest::mouseMove(top, QPoint(30, 30));
        for (int turn = 0; turn < 500 && !(top->hasFocus() && QApplication::activeWindow() == main); ++turn)
            journey.Pump();
        ASSERT_TRUE(top->hasFocus());
        std::string said;
        CWhenModal answer(AnswerBox(QMessageBox::Ok, said));
        QTest::keyClick(top, Qt::Key_F4);
        EXPECT_EQ(said, "No problems found!");
        for (int turn = 0; turn < 50; ++turn)
            journey.Pump();
        EXPECT_EQ(ERROR_GetNumErrors(), 0u);
    });

    journey.Step("F5 runs the map in the game with the map's arguments", [&] {
        CONFIGFILE_SetValue("Settings", "InstallationPath", files.game.c_str());
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        for (int turn = 0; turn < 500 && !(top->hasFocus() && QApplication::activeWindow() == main); ++turn)
            journey.Pump();
        QTest::keyClick(top, Qt::Key_F5);
        const fs::path arguments = files.game / "arguments.txt";
        for (int turn = 0; turn < 3000 && !(fs::exists(arguments) && fs::file_size(arguments) > 0); ++turn)
            journey.Pump();
        CONFIGFILE_SetValue("Settings", "InstallationPath", QUARN_BUILD_DIR);
        ASSERT_TRUE(fs::exists(arguments));
        const std::string tempMap = (files.appdata / "QuarnEd" / "tempmap.map").string();
        EXPECT_EQ(TEST_ReadFile(arguments), tempMap + "\n+map\ntempmap.map\n+gm_developer\ntrue\n-nomapautoplay\n");
    });

    journey.Step("File > Exit", [&] {
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        QTJOURNEY_ChooseMenu(journey, main->menuBar(), "&File", "E&xit");
    });
    journey_finished = !journey.Failed();
    if (journey.Failed())
        QCoreApplication::exit(3);
}

} // namespace

TEST(QuarnEdJourney, OpenEditSaveRunExitAndStartAgain)
{
    JourneyFiles files;
    journey_files = &files;
    files.appdata = files.folder.Path() / "appdata";
    char user[260];
    CONFIGFILE_GetUserName(user);
    files.settings = files.appdata / "QuarnEd" / (std::string("QuarnEd-") + user + ".ini");
    files.folder.Write("appdata/QuarnEd/QuarnEd-" + std::string(user) + ".ini",
                       std::string("[Settings]\r\nTipOfTheDay=false\r\nInstallationPath=") + QUARN_BUILD_DIR + "\r\n");
    setenv("APPDATA", files.appdata.c_str(), 1);
    char found[260];
    const std::string sample = std::string(QUARN_BUILD_DIR) + "/generated/maps/maps/E1L1.map";
    ASSERT_TRUE(FILE_FindPathNoCase(sample.c_str(), found)) << sample;
    files.sample = files.folder.Path() / "E1L1.map";
    fs::copy_file(found, files.sample);
    // broken.map: E1L1 with a face whose texture no archive holds, which
    // the problem check must name.
    {
        const std::string bytes = TEST_ReadFile(files.sample);
        MapFileData map;
        char message[MAPFILE_MESSAGE_SIZE];
        ASSERT_EQ(MAPFILE_Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), map, "journey",
                                "E1L1.map", message),
                  MapFileResult::Ok)
            << message;
        // A face past the first few that the check does not excuse (neither
        // hidden nor a sky window).
        for (size_t face = 10; face < map.faces.size() && files.brokenFace < 0; ++face)
            if (!(map.faces[face].props.flags & (16 | 32))) {
                strcpy(map.faces[face].props.texture, "nowhere.png");
                files.brokenFace = int(face);
            }
        ASSERT_GE(files.brokenFace, 0);
        std::vector<uint8_t> broken;
        ASSERT_TRUE(MAPFILE_Encode(map, broken, "journey", message)) << message;
        files.broken = files.folder.Path() / "broken.map";
        std::ofstream(files.broken, std::ios::binary).write(reinterpret_cast<const char*>(broken.data()),
                                                            std::streamsize(broken.size()));
    }
    files.saved = files.folder.Path() / "mine.map";
    files.notes = files.folder.Write("notes.map", "Things to build on E1L1:\n- a second door\n");
    // An installation whose "Quarn" writes down the arguments it was given.
    files.game = files.folder.Path() / "game";
    fs::create_directories(files.game);
    std::ofstream(files.game / "Quarn") << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/arguments.txt\"\n";
    fs::permissions(files.game / "Quarn", fs::perms::owner_all);

    CJourney journey("quarned", journey_program);
    journey_current = &journey;
    {
        static std::string program = std::string(QUARN_BUILD_DIR) + "/editor/QuarnEd";
        static char* argv[] = {program.data(), nullptr};
        int argc = 1;
        editor::RENDERER_PrepareApplication();
        QApplication application(argc, argv);
        // The journey begins once the main loop runs over the shown window.
        QTimer start;
        start.setInterval(10);
        QObject::connect(&start, &QTimer::timeout, [&start] {
            CMainWindow* main = WINMAIN_GetMainWindowObject();
            if (!main || !main->isVisible() || WINMAIN_IsStartingUp())
                return;
            start.stop();
            journey_Run();
        });
        start.start();
        const int status = EDITOR_Run(1, argv);
        EXPECT_TRUE(journey_finished) << "the journey did not reach its end";
        EXPECT_EQ(status, 0) << "QuarnEd's exit status";
    }
    journey_current = nullptr;

    // The settings written at the end list the map first among the recent
    // maps.
    const std::string settings = TEST_ReadFile(files.settings);
    EXPECT_NE(settings.find("[LastLoaded]\r\nFile=" + files.saved.string() + "\r\n"), std::string::npos) << settings;

    // The saved map reads back in the editor's reader and writes the very
    // same bytes again.
    const std::string bytes = TEST_ReadFile(files.saved);
    MapFileData map;
    char message[MAPFILE_MESSAGE_SIZE];
    ASSERT_EQ(MAPFILE_Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), map, "journey", "mine.map",
                            message),
              MapFileResult::Ok)
        << message;
    EXPECT_FALSE(map.lightmap.empty()) << "saved with its lightmap";
    std::vector<uint8_t> again;
    ASSERT_TRUE(MAPFILE_Encode(map, again, "journey", message)) << message;
    EXPECT_TRUE(std::string(again.begin(), again.end()) == bytes) << "the map does not read as written";

    // maplift finds it up to date.
    {
        const std::string command = std::string(QUARN_BUILD_DIR) + "/maplift \"" + files.saved.string() + "\"";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_TRUE(pipe);
        std::string out;
        char line[512];
        while (fgets(line, sizeof(line), pipe))
            out += line;
        EXPECT_EQ(pclose(pipe), 0);
        EXPECT_EQ(out, "Map \"" + files.saved.string() + "\" is up-to-date.\n");
    }

    // The game, started headless on the saved map as a file with "+map", loads
    // it to its end: the counts and the things its loader prints are those
    // the editor wrote, and the game quits cleanly once the load is done.
    {
        const std::string command = "cd \"" + files.folder.Path().string() + "\" && APPDATA=\"" +
                                    (files.folder.Path() / "game-user").string() +
                                    "\" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 240 " + QUARN_BUILD_DIR +
                                    "/Quarn mine.map -nosound -nomapautoplay +map mine.map +quit 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_TRUE(pipe);
        std::vector<std::string> lines;
        char line[1024];
        while (fgets(line, sizeof(line), pipe))
            lines.emplace_back(line, strcspn(line, "\n"));
        EXPECT_EQ(pclose(pipe), 0) << "the game's exit status";
        std::string out;
        for (const std::string& text : lines)
            out += text + "\n";
        const auto begin = std::find(lines.begin(), lines.end(), "mine.map");
        ASSERT_NE(begin, lines.end()) << out;
        std::vector<std::string> expected = {
            "  Num vertices: " + std::to_string(map.vertices.size()),
            "  Num faces: " + std::to_string(map.faces.size()),
            "  Num zones: " + std::to_string(map.zones.size()),
            "  Num groups: " + std::to_string(map.groups.size()),
            "  Num things: " + std::to_string(map.things.size())};
        for (const MapFileThing& thing : map.things)
            expected.push_back(std::string("  Thing type: ") + thing.type);
        expected.push_back("  Loading lightmap...");
        expected.push_back("  Precaching meshes...");
        std::vector<std::string> found;
        for (auto at = begin; at != lines.end(); ++at)
            if (std::find(expected.begin(), expected.end(), *at) != expected.end())
                found.push_back(*at);
        EXPECT_EQ(found, expected) << out;
    }

    // Started again: the real program, its File menu with the recent map.
    CEditorProcess editor;
    ASSERT_TRUE(editor.Start(files.appdata, files.folder.Path() / "again.log"));
    unsigned long window = editor.WaitForWindow("QuarnEd - Untitled");
    ASSERT_NE(window, 0u) << TEST_ReadFile(files.folder.Path() / "again.log");
    editor.Focus(window);
    // Alt+F opens the File menu over the window: its picture, with the map
    // among the recent maps, is kept for a person to look at.
    // Each picture is taken once the screen has settled (two alike 50 ms
    // apart); the menu drops below the menu bar, over the window's empty
    // client area (Alt alone only underlines the bar's letters).
    const auto settled = [&editor] {
        QImage last = editor.Screen();
        for (int poll = 0; poll < 200; ++poll) {
            usleep(50000);
            const QImage now = editor.Screen();
            if (now == last)
                break;
            last = now;
        }
        return last;
    };
    const QRect below(0, 60, 400, 400);
    const QImage closed = settled();
    editor.Key(window, XK_f, Mod1Mask);
    for (int poll = 0; poll < 1000 && editor.Screen().copy(below) == closed.copy(below); ++poll)
        usleep(10000);
    const QImage opened = settled();
    ASSERT_NE(opened.copy(below), closed.copy(below)) << "the File menu did not open";
    EXPECT_TRUE(opened.save(QString::fromStdString((JOURNEY_Folder() / "quarned-again-file-menu.png").string())));
    // The recent maps stand just above Exit, newest first, with greyed
    // entries after them (the keys pass over those). From the menu's first
    // entry Up goes round to Exit, and then up the recent maps from the
    // oldest: the entry of mine.map, chosen with Enter, opens it.
    std::vector<std::string> recent;
    {
        std::istringstream lines(settings.substr(std::min(settings.find("[LastLoaded]\r\n"), settings.size())));
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line) && line.rfind("File=", 0) == 0)
            recent.push_back(line.substr(5, line.find('\r') - 5));
    }
    const auto mine = std::find(recent.begin(), recent.end(), files.saved.string());
    ASSERT_NE(mine, recent.end()) << settings;
    editor.Key(window, XK_Up);
    for (size_t up = 0; up < size_t(recent.end() - mine); ++up)
        editor.Key(window, XK_Up);
    editor.Key(window, XK_Return);
    const std::string reopenedTitle = "QuarnEd - " + files.saved.string();
    EXPECT_NE(editor.WaitForWindow(reopenedTitle), 0u)
        << "the File menu's recent map did not open " << files.saved << ": "
        << TEST_ReadFile(files.folder.Path() / "again.log");
    // The map's 3D pane gives the window a new one of its own: the one to
    // close is the one showing once the screen has settled.
    settled();
    if (const unsigned long reopened = editor.WaitForWindow(reopenedTitle, 0))
        window = reopened;
    editor.Close(window);
    const int status = editor.WaitForExit();
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

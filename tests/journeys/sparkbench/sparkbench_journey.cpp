// sparkbench as a content author uses it, on an X server: the program's own
// main runs with its window, its render thread and its event loop; the
// journey works it only through mouse and key events on its widgets, and
// judges it by what the preview window shows and by the status the program
// ends with.
#include "tests/editor/app/windows/program_driver.h"
#include "tests/journeys/harness/qt_journey.h"
#include "tests/support/test_support.h"
#include "tools/sparkbench/main_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unistd.h>

using sparkbench::CMainDialog;
using sparkbench::CPreviewWidget;

namespace {

// Generous caps on the turns a wait may take; the render thread finishes a
// frame every 16 ms, and one turn takes about the preview's poll interval.
constexpr int FEW_FRAMES = 3000;
constexpr int A_PARTICLES_LIFE = 6000;

QImage journey_ScreenOf(QWidget* widget)
{
    return QTJOURNEY_Grab(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}


CMainDialog* journey_Dialog()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<CMainDialog*>(window); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Counts of the preview's pixels by what a person would call them.
struct PreviewLook {
    int white = 0;   // an untextured particle (no room texture is white)
    int magenta = 0; // the sprite sheet's last row; nothing in the room has it
    bool room = false;
};

PreviewLook journey_Look(const QImage& shot)
{
    PreviewLook look;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            look.white += qRed(c) > 230 && qGreen(c) > 230 && qBlue(c) > 230;
            look.magenta += qRed(c) > 120 && qBlue(c) > 120 && qGreen(c) < 80;
        }
    // Brick walls left and right, blue floor at the bottom, green ceiling
    // at the top: the room as the camera sees it over the floor.
    const auto dominant = [&](int x, int y, int channel) {
        const QRgb c = shot.pixel(x, y);
        const int v[3] = {qRed(c), qGreen(c), qBlue(c)};
        return v[channel] > v[(channel + 1) % 3] + 20 && v[channel] > v[(channel + 2) % 3] + 20;
    };
    look.room = shot.width() > 400 && shot.height() > 230 && dominant(20, 116, 0) && dominant(394, 116, 0) &&
                dominant(207, 228, 2) && dominant(207, 4, 1);
    return look;
}

// Waits until the window is on the screen and drawn, so that its picture
// shows it.
void journey_WaitShown(CJourney& journey, QWidget* window)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    journey.Pump(2);
}

void journey_ClickCentre(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// The field with that control id: clicked, its text selected and
// replaced by typing.
void journey_Type(QWidget* parent, int id, const char* text)
{
    auto* edit = parent->findChild<QLineEdit*>(QString::number(id));
    ASSERT_TRUE(edit) << "no field " << id;
    journey_ClickCentre(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    ASSERT_EQ(edit->text().toStdString(), text);
}

// Pictures that do not load as a texture, written for the journey.
struct BadTextures {
    TempFolder folder;
    std::filesystem::path truncated, text;
};
BadTextures* journey_badTextures;

// The journey, run from the program's event loop once it has started.
CJourney* journey_current;
CQtJourneyProgram journey_program;
bool journey_finished;

void journey_Run()
{
    CJourney& journey = *journey_current;
    CMainDialog* dialog = nullptr;
    CPreviewWidget* preview = nullptr;
    QImage shot;
    // The preview as the X server shows it: what reaches the screen, not
    // only what the widget drew.
    const auto look = [&]() {
        shot = journey_ScreenOf(preview);
        return journey_Look(shot);
    };

    journey.WaitUntil("the window opens", [&] { return (dialog = journey_Dialog()) != nullptr; }, FEW_FRAMES);
    journey.Step("find the preview", [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        preview = dialog->Preview();
        ASSERT_TRUE(preview);
    });
    journey.WaitUntil("the preview shows the room with a particle in it",
                      [&] { return preview && look().room && journey_Look(shot).white > 20; }, FEW_FRAMES);
    journey.SaveScreen("preview");

    journey.Step("the preview changes from frame to frame", [&] {
        const QImage before = shot;
        int turns = 0;
        while (turns++ < FEW_FRAMES && (look(), shot == before))
            journey.Pump();
        EXPECT_NE(shot, before) << "the preview stayed the same";
        EXPECT_TRUE(journey_Look(shot).room);
    });

    // A particle of size 16 covers at most 31 x 31 pixels; one of 48 three
    // times as much each way.
    journey.Step("type 48 into Size", [&] { journey_Type(dialog, 1005, "48"); });
    journey.WaitUntil("the next particle is drawn at the new size", [&] { return look().white > 3000; },
                      A_PARTICLES_LIFE);
    journey.SaveScreen("size-48");
    journey.Step("the particle is plain white before a texture is loaded",
                 [&] { EXPECT_EQ(journey_Look(shot).magenta, 0); });

    // File > Load particle texture..., the name typed into the chooser.
    const auto chooseTexture = [&](const std::string& typed, const char* moment) {
        bool chosen = false;
        CWhenModal answer(QTJOURNEY_TypeIntoChooser(journey, typed, moment, chosen));
        QTJOURNEY_ChooseMenu(journey, dialog->findChild<QMenuBar*>(), "&File", "Load particle texture...");
        EXPECT_TRUE(chosen) << "no file chooser came up";
    };

    journey.Step("File > Load particle texture..., choose sheet4x4.png from the folder",
                 [&] { chooseTexture("sheet4x4.png", "file-chooser"); });
    journey.WaitUntil("the sheet's cells appear on the particles", [&] { return look().magenta > 100; },
                      A_PARTICLES_LIFE);
    journey.SaveScreen("sheet");
    journey.Step("nothing is said under the parameters", [&] { EXPECT_EQ(dialog->Notice().toStdString(), ""); });

    // Pictures that do not load: the window says why, and the sheet stays.
    const struct {
        const char* what;
        std::string path;
    } refused[] = {{"a truncated copy of the sheet", journey_badTextures->truncated.string()},
                   {"a text file", journey_badTextures->text.string()}};
    for (const auto& bad : refused) {
        journey.Step((std::string("File > Load particle texture..., ") + bad.what + " chosen").c_str(),
                     [&] { chooseTexture(bad.path, nullptr); });
        journey.Step("the window says the picture cannot be read and the texture stays", [&] {
            EXPECT_EQ(dialog->Notice().toStdString(),
                      "Couldn't load \"" + bad.path + "\": it is no picture that can be read; the particle texture stays.");
        });
        journey.WaitUntil("the particles still show the sheet's cells", [&] { return look().magenta > 100; },
                          A_PARTICLES_LIFE);
        journey.SaveScreen(bad.what);
    }
    journey.Step("spark.png chosen: it loads and the notice goes", [&] {
        chooseTexture("spark.png", nullptr);
        EXPECT_EQ(dialog->Notice().toStdString(), "");
    });
    journey.WaitUntil("the particles no longer show the sheet", [&] { return look().magenta == 0; },
                      A_PARTICLES_LIFE);

    journey.Step("File > Exit, and Yes to the question", [&] {
        bool asked = false;
        CWhenModal answer([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            EXPECT_TRUE(box) << "the question is no message box";
            if (!box) {
                modal->close();
                return;
            }
            asked = true;
            EXPECT_EQ(box->text().toStdString(), "Are you sure you want to quit?");
            EXPECT_EQ(box->windowTitle().toStdString(), "Quarn sparkbench");
            journey_WaitShown(journey, box);
            journey.SaveScreen("quit-question");
            std::string why;
            EXPECT_TRUE(QTJOURNEY_BoxShowsWords(box, "sparkbench-quit-question-box", why))
                << "the question's words are not shown: " << why;
            journey_ClickCentre(box->button(QMessageBox::Yes));
        });
        QTJOURNEY_ChooseMenu(journey, dialog->findChild<QMenuBar*>(), "&File", "E&xit");
        EXPECT_TRUE(asked);
    });
    journey.WaitUntil("the window is gone", [&] { return !dialog || !dialog->isVisible(); }, FEW_FRAMES);
    journey_finished = !journey.Failed();
    // A failed step leaves the tool open: end it, with a status of its own.
    if (journey.Failed())
        QCoreApplication::exit(3);
}

// Called as the program makes its application: the journey starts once the
// event loop runs.
void journey_Begin()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), journey_Run, Qt::QueuedConnection);
}

} // namespace

TEST(SparkbenchJourney, PreviewParametersTextureAndExit)
{
    BadTextures bad;
    const std::string sheet = TEST_ReadFile("sheet4x4.png");
    ASSERT_GT(sheet.size(), 400u) << "sheet4x4.png is not in the working folder";
    bad.truncated = bad.folder.Write("truncated.png", sheet.substr(0, sheet.size() / 2));
    bad.text = bad.folder.Write("notes.png", "Sparks: yellow, 4 units, additive.\n");
    journey_badTextures = &bad;
    CJourney journey("sparkbench", journey_program);
    journey_current = &journey;
    qAddPreRoutine(journey_Begin);
    char name[] = "sparkbench";
    char* argv[] = {name, nullptr};
    const int status = sparkbench::SPARKBENCH_Main(1, argv);
    EXPECT_TRUE(journey_finished) << "the journey did not reach its end";
    EXPECT_EQ(status, 0) << "sparkbench's exit status";
    journey_current = nullptr;
}

namespace {

// The red of the window's notice: its text's pixels, and nothing else in
// the lower right of the window, where the notice stands under the
// parameters.
int NoticePixels(const QImage& window)
{
    int count = 0;
    for (int y = 460; y < window.height(); ++y)
        for (int x = 262; x < std::min(window.width(), 666); ++x) {
            const QRgb c = window.pixel(x, y);
            count += qRed(c) > 120 && qGreen(c) < 80 && qBlue(c) < 80;
        }
    return count;
}

// The room in the upper part of the window: its brick walls, or walls
// drawn plain white.
struct RoomLook {
    int brick = 0, white = 0;
};
RoomLook LookAtRoom(const QImage& window)
{
    RoomLook look;
    for (int y = 0; y < std::min(window.height(), 330); ++y)
        for (int x = 128; x < std::min(window.width(), 556); ++x) {
            const QRgb c = window.pixel(x, y);
            look.brick += qRed(c) > qGreen(c) + 30 && qRed(c) > qBlue(c) + 30;
            look.white += qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235;
        }
    return look;
}

} // namespace

// The real program started as a person starts it, from another folder than
// its own: the room's pictures come from beside the program. A copy of it
// alone in a folder finds them nowhere, draws the room white and says so in
// its window.
TEST(SparkbenchJourney, RoomPicturesBesideTheProgramOrTheWindowSaysWhere)
{
    namespace fs = std::filesystem;
    TempFolder folder;
    const fs::path elsewhere = folder.Path() / "elsewhere", lone = folder.Path() / "lone";
    fs::create_directories(elsewhere);
    fs::create_directories(lone);
    const fs::path program = fs::path(QUARN_SPARKBENCH_DIR) / "sparkbench";
    ASSERT_TRUE(fs::exists(program));
    fs::copy_file(program, lone / "sparkbench");
    const struct {
        const char* what;
        fs::path program;
        bool found;
    } runs[] = {{"started-elsewhere", program, true}, {"alone-in-a-folder", lone / "sparkbench", false}};
    // Each run's connection to the X server stays open to the end: Xvfb
    // resets when its last client leaves, and refuses the next one meanwhile.
    CEditorProcess tools[2];
    for (size_t i = 0; i < 2; ++i) {
        const auto& run = runs[i];
        CEditorProcess& tool = tools[i];
        SCOPED_TRACE(run.what);
        const fs::path log = folder.Path() / (std::string(run.what) + ".log");
        ASSERT_TRUE(tool.StartProgram(run.program, elsewhere, log));
        ASSERT_NE(tool.WaitForWindow("Quarn sparkbench"), 0u) << TEST_ReadFile(log);
        // Read until the window shows what it should, for a minute at most;
        // the picture kept is the one judged.
        QImage picture;
        const auto looksRight = [&](const QImage& look) {
            const RoomLook room = LookAtRoom(look);
            return run.found ? room.brick > 10000 && NoticePixels(look) == 0
                             : room.brick < 100 && room.white > 20000 && NoticePixels(look) > 100;
        };
        const bool shown = tool.WaitForPicture("Quarn sparkbench", looksRight, &picture) != 0;
        const fs::path saved = JOURNEY_Folder() / (std::string("sparkbench-") + run.what + ".png");
        EXPECT_TRUE(picture.save(QString::fromStdString(saved.string())));
        EXPECT_TRUE(shown) << "brick " << LookAtRoom(picture).brick << ", white " << LookAtRoom(picture).white
                           << ", notice " << NoticePixels(picture) << "; see " << saved;
        const std::string out = TEST_ReadFile(log);
        for (const char* name : {"wall.png", "floor.png", "ceiling.png"}) {
            const std::string line =
                std::string("  Could not load \"") + name + "\" from the working folder or from beside the program";
            EXPECT_EQ(out.find(line) != std::string::npos, !run.found) << out;
        }
        tool.Signal(SIGKILL);
        tool.WaitForExit();
    }
}

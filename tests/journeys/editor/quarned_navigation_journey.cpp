// Looking round a map in QuarnEd's 3D view as a mapper does, on an X server:
// the program's own run in this process, its map opened through the File
// menu, and then only real input sent through the X server (XTest, from a
// second client): the pointer moved over the 3D view, Enter, the mouse moved,
// left Ctrl held and let go, the camera keys held, Escape; then the file
// choosers of File > Open map and Save map as, before and after File >
// Close map. Judged by the 3D view's picture, the camera, what the X server
// lets another program grab, where the pointer is and what the cursor looks
// like; by the window's title and status bar as the map opens; and by the
// folder each chooser starts in.
#include "core/file.h"
#include "core/input.h"
#include "core/timer.h"
#include "editor/app/dialog_support.h"
#include "editor/app/main_window.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/editor_settings.h"
#include "editor/model/map.h"
#include "editor/model/map_object.h"
#include "tests/journeys/editor/quarned_x_journey.h"
#include "tests/journeys/harness/qt_journey.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

// Points in the failure messages as (x, y).
void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << "(" << point.x() << ", " << point.y() << ")";
}

namespace {

// One count of mouse movement turns the camera by 2^22 angle units times the
// sensitivity.
constexpr double ANGLE_PER_COUNT = 4194304.0;

CQtJourneyProgram journey_program;
fs::path journey_sample;

QWidget* View()
{
    return QUARNEDX_Main() ? QUARNEDX_Main()->View(PANE_3D) : nullptr;
}

// Where navigation keeps the pointer: the middle of the 3D view.
QPoint Centre()
{
    return View()->mapToGlobal(QPoint(View()->width() / 2, View()->height() / 2));
}

// The pointer moved that far from the 3D view's centre, as a hand moves the
// mouse, once QuarnEd holds it at the centre: its own requests carried out
// by the X server first, the warp to the centre among them, which would
// otherwise land after the move and take it back.
void MoveFromCentre(CXClient& x, int dx, int dy)
{
    EXPECT_TRUE(QUARNEDX_Until([&] {
        QUARNEDX_SyncProgram();
        int px = 0, py = 0;
        x.Where(px, py);
        return QPoint(px, py) == Centre();
    })) << "QuarnEd does not hold the pointer at the 3D view's centre";
    x.MoveTo(Centre().x() + dx, Centre().y() + dy);
}

void SavePicture(const QImage& picture, const std::string& moment)
{
    const fs::path path = JOURNEY_Folder() / ("quarned-navigation-" + moment + ".png");
    EXPECT_TRUE(picture.save(QString::fromStdString(path.string()))) << path;
}

// The share of the scene's pixels that differ between two pictures of the
// view: the scene is what is not the view's empty background (the colour
// most of the first picture shows when the camera is out of the map), so
// that a camera that has flown far out, the map small in its view, still
// shows how far the map moved.
double Changed(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return 1.0;
    std::map<QRgb, size_t> counts;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ++counts[a.pixel(x, y)];
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto& p, const auto& q) { return p.second < q.second; })
            ->first;
    size_t changed = 0, scene = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            changed += a.pixel(x, y) != b.pixel(x, y);
            scene += a.pixel(x, y) != background || b.pixel(x, y) != background;
        }
    return scene ? double(changed) / double(scene) : 0.0;
}

// How far the view's picture moved from one picture to the next, in pixels,
// right and down positive: the shift that best lays the second over the
// first (the mean difference of their grey levels where they overlap,
// least), found on the pictures shrunk eightfold and then refined on them
// shrunk twofold.
QPoint Moved(const QImage& before, const QImage& after)
{
    const auto grey = [](const QImage& image, int by) {
        return image.scaled(image.width() / by, image.height() / by, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8);
    };
    // The shift s within reach of from that lays b at x + s over a at x.
    const auto fit = [](const QImage& a, const QImage& b, QPoint from, int reach) {
        const int w = a.width(), h = a.height();
        double least = 1e30;
        QPoint best = from;
        for (int sy = from.y() - reach; sy <= from.y() + reach; ++sy)
            for (int sx = from.x() - reach; sx <= from.x() + reach; ++sx) {
                const int x0 = std::max(0, -sx), x1 = std::min(w, w - sx);
                const int y0 = std::max(0, -sy), y1 = std::min(h, h - sy);
                if ((x1 - x0) * 2 < w || (y1 - y0) * 2 < h)
                    continue;
                long sum = 0;
                for (int y = y0; y < y1; ++y) {
                    const uchar* rowA = a.constScanLine(y);
                    const uchar* rowB = b.constScanLine(y + sy);
                    for (int x = x0; x < x1; ++x)
                        sum += std::abs(int(rowA[x]) - int(rowB[x + sx]));
                }
                const double mean = double(sum) / double((x1 - x0) * (y1 - y0));
                if (mean < least)
                    least = mean, best = QPoint(sx, sy);
            }
        return best;
    };
    if (before.isNull() || before.size() != after.size())
        return {};
    const QImage a8 = grey(before, 8), b8 = grey(after, 8);
    const QPoint coarse = fit(a8, b8, QPoint(0, 0), std::max(a8.width(), a8.height()) / 3);
    const QPoint fine = fit(grey(before, 2), grey(after, 2), coarse * 4, 6);
    return fine * 2;
}

struct Camera {
    float x, y, z;
    uint32_t yaw, pitch;
};

Camera CameraNow()
{
    const CEditorCamera* camera = PLAYER_GetEditorCamera();
    if (!camera)
        return {};
    return {camera->position[0], camera->position[1], camera->position[2], camera->yaw, camera->pitch};
}

// A turn between two angles, in counts of mouse movement at sensitivity 1.
double Counts(uint32_t from, uint32_t to)
{
    return double(int32_t(to - from)) / ANGLE_PER_COUNT;
}

bool Navigating()
{
    return INPUT_IsKeyboardCreated();
}

// A file chooser opened by the action: the folder it starts in, as its
// "Look in" shows it, once its picture is kept as the moment; closed with a
// click on its Cancel. A question about unsaved changes on the way is
// answered No.
std::string ChooserFolder(CJourney& journey, CXClient& x, const char* moment, const std::function<void()>& open)
{
    std::string folder;
    bool cancelled = false;
    std::function<void(QWidget*)> answer;
    std::optional<CWhenModal> next;
    answer = [&](QWidget* modal) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(modal));
        QUARNEDX_Ticks(2);
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->button(QMessageBox::No)) {
            // The chooser comes once the question has gone.
            next.emplace(answer);
            QAbstractButton* no = box->button(QMessageBox::No);
            QUARNEDX_Click(x, no, no->rect().center());
            return;
        }
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        EXPECT_TRUE(chooser) << "the window that came is no file chooser";
        if (!chooser) {
            modal->close();
            return;
        }
        journey.SaveScreen(moment);
        folder = QDir::cleanPath(chooser->directory().absolutePath()).toStdString();
        QAbstractButton* button = nullptr;
        if (auto* buttons = chooser->findChild<QDialogButtonBox*>())
            button = buttons->button(QDialogButtonBox::Cancel);
        EXPECT_TRUE(button) << "the chooser has no Cancel button";
        if (!button) {
            chooser->close();
            return;
        }
        QUARNEDX_Click(x, button, button->rect().center());
        cancelled = true;
    };
    next.emplace(answer);
    QUARNEDX_KeyboardInMain(x);
    open();
    EXPECT_TRUE(QUARNEDX_Until([&] { return cancelled && !QApplication::activeModalWidget(); }))
        << "no chooser came up, or it did not go";
    QUARNEDX_KeyboardInMain(x);
    return folder;
}

void journey_Run(CJourney& journey, CXClient& x)
{
    CMainWindow* main = QUARNEDX_Main();

    journey.Step("the window comes up", [&] {
        ASSERT_TRUE(main);
        main->resize(1280, 900);
        QUARNEDX_KeyboardInMain(x);
    });

    journey.Step("File > Open map..., E1L1.map typed into the chooser", [&] {
        bool typed = false;
        CWhenModal answer(QTJOURNEY_TypeIntoChooser(journey, journey_sample.string(), nullptr, typed));
        QUARNEDX_ChooseMenu(x, "&File", "&Open map...\tCtrl+O");
        EXPECT_TRUE(QUARNEDX_Until([&] { return typed; })) << "no file chooser came up";
    });
    journey.Step("E1L1 is open in the four views", [&] {
        EXPECT_TRUE(QUARNEDX_Until([&] {
            return MAP_CountFaces() > 0 && main->HasViews() && View() && View()->isVisible() &&
                   PLAYER_GetEditorCamera();
        }));
    });
    journey.Step("as opened, E1L1's title marks its lightmap to be built, and the status bar shows the zoom", [&] {
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
        QUARNEDX_SaveTitled(journey, "E1L1-opened");
        // Nothing was changed: no "*" for the map; E1L1's file holds no
        // lightmap, which the game makes as it loads it: "+".
        EXPECT_EQ(main->windowTitle().toStdString(), "QuarnEd - +" + journey_sample.string());
        const std::string zoom = main->StatusPart(6)->text().toStdString();
        EXPECT_TRUE(zoom.size() > 7 && zoom.rfind("Zoom: ", 0) == 0 && zoom.back() == '%')
            << "the status bar shows \"" << zoom << "\" for the zoom";
    });
    journey.Step("the window has the keyboard again", [&] {
        QUARNEDX_KeyboardInMain(x);
        journey.Pump(20);
    });

    // Enter with the pointer over the 3D view, as a person does it.
    const auto enter = [&](const char* moment) {
        const QPoint inside = View()->mapToGlobal(QPoint(View()->width() / 3, View()->height() / 3));
        x.MoveTo(inside.x(), inside.y());
        ASSERT_TRUE(QUARNEDX_Until([] { return View()->hasFocus(); })) << "the 3D view does not take the focus";
        x.Tap(XK_Return);
        ASSERT_TRUE(QUARNEDX_Until(Navigating)) << "Enter over the 3D view starts no navigation";
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
        if (moment)
            journey.SaveScreen(moment);
    };

    journey.Step("F for Faces, a click on a face of the 3D view selects it", [&] {
        const QPoint inside = View()->mapToGlobal(QPoint(View()->width() / 2, View()->height() * 2 / 3));
        x.MoveTo(inside.x(), inside.y());
        ASSERT_TRUE(QUARNEDX_Until([] { return View()->hasFocus(); })) << "the 3D view does not take the focus";
        x.Tap(XK_f);
        ASSERT_TRUE(QUARNEDX_Until([] { return WINGDI_GetEditMode() == EDITMODE_FACES; }))
            << "F gave no Faces mode";
        // A nudge for the face under the pointer to light up, then the click.
        x.MoveTo(inside.x() + 2, inside.y());
        ASSERT_TRUE(QUARNEDX_Until([] { return MAP_GetHighlightedFace() != nullptr; }))
            << "no face under the pointer";
        x.Button(1, true);
        x.Button(1, false);
        ASSERT_TRUE(QUARNEDX_Until([] { return MAP_GetSelectedFace(false) >= 0; }))
            << "the click selected no face";
    });

    journey.Step("Enter over the 3D view takes the pointer and the keyboard and hides the cursor", [&] {
        enter("navigating");
        QUARNEDX_Until([&] { return !main->StatusBar()->currentMessage().isEmpty(); });
        EXPECT_EQ(main->StatusBar()->currentMessage().toStdString(),
                  "3D navigation: menus and shortcuts wait. Press Escape to leave; hold left Ctrl to free the mouse.");
        EXPECT_EQ(x.GrabPointer(), "AlreadyGrabbed") << "another program can take the pointer while QuarnEd navigates";
        EXPECT_EQ(x.GrabKeyboard(), "AlreadyGrabbed")
            << "another program can take the keyboard while QuarnEd navigates";
        EXPECT_TRUE(x.CursorBlank()) << "the cursor is shown while navigating";
        int px = 0, py = 0;
        x.Where(px, py);
        EXPECT_EQ(QPoint(px, py), Centre()) << "the pointer is not kept at the 3D view's centre";
        SavePicture(QUARNEDX_3DViewPicture(), "1-start");
    });

    // The pointer moved from the view's centre: the camera turns by the
    // movement times the sensitivity, and the view's picture with it, the
    // other way: turned right, the picture moves left; looking down, up.
    struct Turn {
        const char* name;
        int dx, dy;
        float sensitivity;
        bool invert;
        double yawCounts, pitchCounts; // the turn expected, in counts
        int pictureX, pictureY;        // which way the picture moves: -1 left or up, 1 right or down
    };
    const Turn turns[] = {
        {"2-right-40", 40, 0, 2.0f, false, 80, 0, -1, 0},
        {"3-down-30", 0, 30, 2.0f, false, 0, -60, 0, -1},
        // Inverted, the mouse moved up looks down; left still turns left.
        {"4-inverted-up-20-at-half", -16, -20, 0.5f, true, -8, -10, 1, -1},
        {"5-inverted-down-20-at-half", 0, 20, 0.5f, true, 0, 10, 0, 1},
    };
    for (const Turn& look : turns) {
        const std::string name = std::string("moving the mouse turns the camera: ") + look.name;
        journey.Step(name.c_str(), [&] {
            SETTINGS_SetMouseSensitivity(look.sensitivity);
            SETTINGS_SetInvertMouse(look.invert);
            const Camera was = CameraNow();
            const QImage picture = QUARNEDX_3DViewPicture();
            const QPoint centre = Centre();
            MoveFromCentre(x, look.dx, look.dy);
            QUARNEDX_Until([&] { return CameraNow().yaw != was.yaw || CameraNow().pitch != was.pitch; });
            QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
            const Camera now = CameraNow();
            EXPECT_NEAR(Counts(was.yaw, now.yaw), look.yawCounts, 0.01) << "the yaw's turn, in counts";
            EXPECT_NEAR(Counts(was.pitch, now.pitch), look.pitchCounts, 0.01) << "the pitch's turn, in counts";
            int px = 0, py = 0;
            x.Where(px, py);
            EXPECT_EQ(QPoint(px, py), centre) << "the pointer was not put back at the 3D view's centre";
            const QImage turned = QUARNEDX_3DViewPicture();
            SavePicture(turned, look.name);
            EXPECT_GT(Changed(picture, turned), 0.2) << "the 3D view's picture hardly changed";
            const QPoint moved = Moved(picture, turned);
            const auto way = [](int v) { return v > 5 ? 1 : v < -5 ? -1 : 0; };
            EXPECT_EQ(way(moved.x()), look.pictureX) << "the picture moved by " << moved.x() << " across";
            EXPECT_EQ(way(moved.y()), look.pictureY) << "the picture moved by " << moved.y() << " down";
        });
    }
    SETTINGS_SetMouseSensitivity(2.0f);
    SETTINGS_SetInvertMouse(false);

    journey.Step("holding left Ctrl frees the pointer and shows the cursor; letting go takes it back", [&] {
        x.Key(XK_Control_L, true);
        EXPECT_TRUE(QUARNEDX_Until([&] { return x.GrabPointer() == "GrabSuccess"; }))
            << "the pointer stays taken while left Ctrl is held";
        EXPECT_FALSE(x.CursorBlank()) << "the cursor stays hidden while left Ctrl is held";
        EXPECT_EQ(x.GrabKeyboard(), "AlreadyGrabbed") << "the keyboard was let go of with the pointer";
        EXPECT_TRUE(Navigating());
        // The freed pointer moves about without turning the camera.
        const Camera was = CameraNow();
        x.MoveTo(Centre().x() + 50, Centre().y() + 10);
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
        EXPECT_EQ(CameraNow().yaw, was.yaw) << "the freed pointer turned the camera";
        int px = 0, py = 0;
        x.Where(px, py);
        EXPECT_EQ(QPoint(px, py), Centre() + QPoint(50, 10)) << "the freed pointer was put back";
        journey.SaveScreen("ctrl-held");

        x.Key(XK_Control_L, false);
        EXPECT_TRUE(QUARNEDX_Until([&] { return x.GrabPointer() == "AlreadyGrabbed"; }))
            << "letting go of left Ctrl does not take the pointer again";
        EXPECT_TRUE(x.CursorBlank()) << "the cursor is shown after left Ctrl was let go of";
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
        x.Where(px, py);
        EXPECT_EQ(QPoint(px, py), Centre()) << "the pointer is not back at the 3D view's centre";
        const Camera again = CameraNow();
        MoveFromCentre(x, 10, 0);
        QUARNEDX_Until([&] { return CameraNow().yaw != again.yaw; });
        EXPECT_NEAR(Counts(again.yaw, CameraNow().yaw), 20, 0.01) << "the mouse does not turn the camera again";
    });

    // Each default camera key, held through the X server, moves the camera
    // its way; S and G (Deselect all and Groups mode when not navigating)
    // run neither command.
    struct Move {
        unsigned long keysym;
        const char* name;
        int forward, side, up; // the direction expected
    };
    const Move moves[] = {
        {XK_w, "W-forward", 1, 0, 0}, {XK_s, "S-backward", -1, 0, 0}, {XK_a, "A-left", 0, -1, 0},
        {XK_d, "D-right", 0, 1, 0},   {XK_g, "G-up", 0, 0, 1},        {XK_b, "B-down", 0, 0, -1},
    };
    const int32_t face = MAP_GetSelectedFace(false);
    // On a busy machine a tick that comes late moves the camera by every
    // tick it missed, so that a key may take it far out of the hall, where
    // the next key's move shows nothing but the background. Each key starts
    // from where the first did, the hall filling the view.
    const float start[3] = {CameraNow().x, CameraNow().y, CameraNow().z};
    for (const Move& move : moves) {
        const std::string name = std::string("holding ") + move.name + " moves the camera that way";
        journey.Step(name.c_str(), [&] {
            ASSERT_TRUE(Navigating());
            std::copy(std::begin(start), std::end(start), PLAYER_GetEditorCamera()->position);
            const Camera was = CameraNow();
            const QImage picture = QUARNEDX_3DViewPicture();
            const double far = 64.0;
            x.Key(move.keysym, true);
            QUARNEDX_Until([&] {
                const Camera now = CameraNow();
                return std::hypot(now.x - was.x, now.y - was.y, now.z - was.z) > far;
            });
            x.Key(move.keysym, false);
            QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
            const Camera now = CameraNow();
            // The camera's own axes: forward along its yaw and pitch, side
            // to its right, up along y.
            const double yaw = double(was.yaw) * 2.0 * M_PI / 4294967296.0;
            const double pitch = double(int32_t(was.pitch)) * 2.0 * M_PI / 4294967296.0;
            const double dx = now.x - was.x, dy = now.y - was.y, dz = now.z - was.z;
            const double forward = dx * std::sin(yaw) * std::cos(pitch) + dy * std::sin(pitch) +
                                   dz * std::cos(yaw) * std::cos(pitch);
            const double side = dx * std::cos(yaw) - dz * std::sin(yaw);
            const double up = dy;
            const double moved = std::hypot(dx, dy, dz);
            if (moved <= 64.0) {
                ADD_FAILURE() << move.name << " did not move the camera";
            } else {
                EXPECT_GT(forward * move.forward + side * move.side + up * move.up, 0.99 * moved)
                    << move.name << " moved the camera another way: " << dx << " " << dy << " " << dz;
            }
            const QImage after = QUARNEDX_3DViewPicture();
            SavePicture(after, std::string("6-") + move.name);
            EXPECT_GT(Changed(picture, after), 0.2) << "the 3D view's picture hardly changed";
            EXPECT_EQ(MAP_GetSelectedFace(false), face) << move.name << " changed the selection";
            EXPECT_EQ(WINGDI_GetEditMode(), EDITMODE_FACES) << move.name << " changed the edit mode";
        });
    }

    // The quick-move key and left Shift double the speed: every tick moves
    // the camera twice CameraSpeed (a catch-up of missed ticks moves it by a
    // multiple of that).
    struct Quick {
        unsigned long keysym;
        const char* name;
        unsigned long move; // there and back
        const char* moveName;
    };
    for (const Quick& quick : {Quick{XK_space, "Space (quick move)", XK_w, "W"},
                               Quick{XK_Shift_L, "left Shift", XK_s, "S"}}) {
        const std::string name =
            std::string("holding ") + quick.name + " with " + quick.moveName + " moves the camera twice as fast";
        journey.Step(name.c_str(), [&] {
            const double step = 2.0 * SETTINGS_GetCameraSpeed();
            x.Key(quick.keysym, true);
            QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
            x.Key(quick.move, true);
            Camera last = CameraNow();
            double moved = 0;
            int oddSteps = 0;
            for (int turn = 0; turn < 3000 && moved < 256.0; ++turn) {
                journey.Pump();
                const Camera now = CameraNow();
                const double d = std::hypot(now.x - last.x, now.y - last.y, now.z - last.z);
                if (d > 0.0 && std::fabs(d / step - std::round(d / step)) > 0.01)
                    ++oddSteps;
                moved += d;
                last = now;
            }
            x.Key(quick.move, false);
            QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
            x.Key(quick.keysym, false);
            QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
            EXPECT_GE(moved, 256.0) << quick.moveName << " did not move the camera";
            EXPECT_EQ(oddSteps, 0) << "the camera moved by steps that are no multiple of " << step;
        });
    }

    journey.Step("an error reported while navigating: its list takes the pointer, OK clicked gives it back", [&] {
        ASSERT_TRUE(Navigating());
        bool answered = false;
        std::string pointerWhileUp;
        CWhenModal answer([&](QWidget* dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QUARNEDX_Ticks(2);
            journey.SaveScreen("error-list-while-navigating");
            pointerWhileUp = x.GrabPointer();
            auto* ok = DLG_Find<QAbstractButton>(dialog, DLG_IDOK);
            EXPECT_TRUE(ok) << "the error list has no OK button";
            if (!ok) {
                dialog->close();
                return;
            }
            const QPoint at = ok->mapToGlobal(ok->rect().center());
            x.MoveTo(at.x(), at.y());
            QUARNEDX_Ticks(2);
            x.Button(1, true);
            x.Button(1, false);
            answered = true;
            QPointer<QWidget> list = dialog;
            const uint32_t end = (TIMER_GetTime() >> 4) + 60;
            QUARNEDX_Until([&] { return !list || !list->isVisible() || int32_t((TIMER_GetTime() >> 4) - end) >= 0; });
            if (list && list->isVisible()) {
                ADD_FAILURE() << "the click on OK did not reach the error list (the pointer stayed taken)";
                list->close();
            }
        });
        ERROR_NonFatalError("%s", "A fault found while the camera flies");
        ASSERT_TRUE(QUARNEDX_Until([&] { return answered && !QApplication::activeModalWidget(); }))
            << "the error list did not come up, or OK did not close it";
        EXPECT_EQ(pointerWhileUp, "GrabSuccess") << "the pointer stayed taken from the error list";
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
        EXPECT_TRUE(Navigating());
        EXPECT_EQ(x.GrabPointer(), "AlreadyGrabbed") << "navigation did not take the pointer back after the list";
        EXPECT_EQ(x.GrabKeyboard(), "AlreadyGrabbed") << "navigation did not take the keyboard back after the list";
        const Camera was = CameraNow();
        MoveFromCentre(x, 5, 0);
        QUARNEDX_Until([&] { return CameraNow().yaw != was.yaw; });
        EXPECT_NEAR(Counts(was.yaw, CameraNow().yaw), 10, 0.01) << "the mouse does not turn the camera again";
    });

    journey.Step("Escape lets go of the pointer and the keyboard", [&] {
        x.Tap(XK_Escape);
        ASSERT_TRUE(QUARNEDX_Until([] { return !Navigating(); })) << "Escape does not end the navigation";
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
        EXPECT_EQ(x.GrabPointer(), "GrabSuccess") << "the pointer stays taken after Escape";
        EXPECT_EQ(x.GrabKeyboard(), "GrabSuccess") << "the keyboard stays taken after Escape";
        EXPECT_FALSE(x.CursorBlank()) << "the cursor stays hidden after Escape";
        EXPECT_EQ(main->StatusBar()->currentMessage().toStdString(), "");
        journey.SaveScreen("after-escape");
    });

    const std::string sampleFolder =
        QDir::cleanPath(QString::fromStdString(journey_sample.parent_path().string())).toStdString();
    journey.Step("Ctrl+O typed at once: the chooser starts in E1L1's folder; its Cancel clicked", [&] {
        // Ctrl goes down, O is tapped and Ctrl let go of before QuarnEd reads
        // any of it: the release comes while the chooser is up.
        const std::string folder = ChooserFolder(journey, x, "ctrl-o-chooser", [&] {
            x.Key(XK_Control_L, true);
            x.Tap(XK_o);
            x.Key(XK_Control_L, false);
        });
        EXPECT_EQ(folder, sampleFolder) << "Open map's chooser with E1L1 open";
    });

    journey.Step("then Enter over the 3D view takes the pointer and keeps it", [&] {
        enter(nullptr);
        QUARNEDX_Ticks(QUARNEDX_SOME_TICKS);
        EXPECT_TRUE(Navigating());
        EXPECT_EQ(x.GrabPointer(), "AlreadyGrabbed")
            << "the pointer was let go of after Enter took it (is left Ctrl still counted as held?)";
        const Camera was = CameraNow();
        MoveFromCentre(x, 12, 0);
        QUARNEDX_Until([&] { return CameraNow().yaw != was.yaw; });
        EXPECT_NEAR(Counts(was.yaw, CameraNow().yaw), 24, 0.01) << "the mouse does not turn the camera";
        x.Tap(XK_Escape);
        ASSERT_TRUE(QUARNEDX_Until([] { return !Navigating(); }));
    });

    journey.Step("File > Save map as...: the chooser starts in E1L1's folder; its Cancel clicked", [&] {
        const std::string folder = ChooserFolder(journey, x, "save-as-chooser",
                                                 [&] { QUARNEDX_ChooseMenu(x, "&File", "Save map &as..."); });
        EXPECT_EQ(folder, sampleFolder) << "Save map as's chooser with E1L1 open";
    });
    journey.Step("File > Close map, then File > Open map...: the chooser starts in the folder used last", [&] {
        {
            CWhenModal answer(QUARNEDX_AnswerNo(x));
            QUARNEDX_ChooseMenu(x, "&File", "&Close map");
            EXPECT_TRUE(QUARNEDX_Until([] { return !MAP_IsMapLoaded() && !QApplication::activeModalWidget(); }))
                << "File > Close map left the map open";
        }
        const std::string folder = ChooserFolder(journey, x, "open-chooser-after-close",
                                                 [&] { QUARNEDX_ChooseMenu(x, "&File", "&Open map...\tCtrl+O"); });
        EXPECT_EQ(folder, sampleFolder) << "Open map's chooser with no map open, after E1L1 was opened from there";
    });

    QUARNEDX_Exit(journey, x);
}

} // namespace

TEST(QuarnEdNavigationJourney, LookRoundE1L1WithTheMouseAndTheCameraKeys)
{
    CXClient x;
    ASSERT_TRUE(x.Usable()) << "no X server with XTest and XFixes (run under xvfb-run)";
    TempFolder folder;
    QUARNEDX_PrepareUser(folder.Path());
    journey_sample = QUARNEDX_CopySampleMap(folder.Path());
    ASSERT_FALSE(journey_sample.empty());

    CJourney journey("quarned-navigation", journey_program);
    QUARNEDX_Run(journey, [&] { journey_Run(journey, x); });
}

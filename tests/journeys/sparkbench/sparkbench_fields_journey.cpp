// Each of sparkbench's particle fields set as an author sets it (clicks and
// keys sent through the X server by a second client) and judged by what it
// does to the preview's pixels: the colour a lone particle shows, how big it
// is, how high it climbs before it fades and vanishes, where gravity turns
// it, how far its colour, speed, times, size, growth and turn vary from one
// particle to the next, what additive blending adds, how many of a burst lie
// on one another, which way the generator's angle offsets send it, where
// each orientation and the camera's options show the generator, and which
// cells of a sprite sheet the Animation dialog's values step through.
//
// Each field takes a value unlike its neighbours', so that a field read in
// place of another shows. The preview's camera looks from (0, 48, -96)
// straight along z at a room 128 units wide; at z 0 a unit is 233 / 120
// pixels high and 414 / 230.4 wide. The empty room (particles of size 0) is
// the background every particle is measured against.
#include "tests/journeys/editor/x_client.h"
#include "tests/journeys/harness/qt_journey.h"
#include "tools/sparkbench/main_dialog.h"
#include "tools/sparkbench/render_thread.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using sparkbench::CMainDialog;

namespace {

// The preview's picture and the projection of its camera at z 0.
constexpr int VIEW_W = 414, VIEW_H = 233;
constexpr double PX_PER_UNIT_Y = VIEW_H / (2.0 * 0.625 * 96.0);
constexpr double PX_PER_UNIT_X = VIEW_W / (2.0 * 1.2 * 96.0);
// The generator's "Center" place (0, 64, 0) on the screen.
constexpr double CENTER_X = VIEW_W / 2.0;
constexpr double CENTER_Y = VIEW_H / 2.0 - (64.0 - 48.0) * PX_PER_UNIT_Y;

constexpr std::chrono::milliseconds PATIENCE{30000};

CJourney* fields_journey;
CQtJourneyProgram fields_program;
bool fields_finished;

bool Until(const std::function<bool()>& condition, std::chrono::milliseconds patience = PATIENCE)
{
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!condition() && std::chrono::steady_clock::now() < end)
        fields_journey->Pump();
    return condition();
}

CMainDialog* Dialog()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<CMainDialog*>(window); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// ---------------------------------------------------------------------------
// A hand on the X server.

void SyncProgram()
{
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        CXClient::SyncOther(x11->display());
}

void Click(CXClient& x, QWidget* widget, QPoint at)
{
    QWidget* window = widget->window();
    const auto placed = [&] {
        QCoreApplication::sendPostedEvents();
        SyncProgram();
        const QRect inside = window->geometry();
        return widget->isVisible() && x.Shows(window->winId(), inside.x(), inside.y(), inside.width(), inside.height());
    };
    EXPECT_TRUE(Until(placed)) << "the X server does not show the window where sparkbench placed it";
    const QPoint global = widget->mapToGlobal(at);
    x.MoveTo(global.x(), global.y());
    EXPECT_TRUE(Until([&] { return x.WindowUnderPointer() == window->winId(); }))
        << "another window lies over the point to click";
    x.Button(1, true);
    x.Button(1, false);
}

void ClickCentre(CXClient& x, QWidget* widget)
{
    Click(x, widget, widget->rect().center());
}

QLineEdit* Field(QWidget* window, int id)
{
    auto* field = window->findChild<QLineEdit*>(QString::number(id));
    EXPECT_TRUE(field) << "no field " << id;
    return field;
}

// A click into the field, Ctrl+A, the text typed.
void TypeText(CXClient& x, QLineEdit* field, const std::string& text)
{
    const std::string id = field->objectName().toStdString();
    ClickCentre(x, field);
    EXPECT_TRUE(Until([field] { return field->hasFocus(); })) << "a click into field " << id << " gives it no focus";
    x.Key(XK_Control_L, true);
    x.Tap(XK_a);
    x.Key(XK_Control_L, false);
    x.Type(text);
    EXPECT_TRUE(Until([&] { return field->text().toStdString() == text; }))
        << "field " << id << " reads \"" << field->text().toStdString() << "\" after \"" << text << "\"";
}

void TypeInto(CXClient& x, QWidget* window, int id, const std::string& text)
{
    if (QLineEdit* field = Field(window, id))
        TypeText(x, field, text);
}

void Tick(CXClient& x, QWidget* window, int id, bool on)
{
    auto* box = window->findChild<QAbstractButton*>(QString::number(id));
    ASSERT_TRUE(box) << "no box " << id;
    // On the box itself: the rest of the widget's width beyond its words
    // takes no click.
    if (box->isChecked() != on)
        Click(x, box, QPoint(8, box->height() / 2));
    EXPECT_TRUE(Until([&] { return box->isChecked() == on; })) << "a click on box " << id << " does not change it";
}

void ChooseInList(CXClient& x, QWidget* window, int id, const QString& text)
{
    auto* list = window->findChild<QComboBox*>(QString::number(id));
    ASSERT_TRUE(list) << "no list " << id;
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << "no " << text.toStdString() << " in the list";
    QAbstractItemView* view = list->view();
    // On a busy machine the button's release can reach the list late, after
    // it has dropped down, where it takes the item under the pointer (the
    // one chosen already) and closes the list again: a person clicks again.
    for (int tries = 0; tries < 3 && list->currentIndex() != index; ++tries) {
        ClickCentre(x, list);
        if (!Until([view] { return view->isVisible(); }))
            continue;
        SyncProgram(); // the release read, where it closes the list
        fields_journey->Pump(4);
        if (!view->isVisible())
            continue;
        Click(x, view->viewport(), view->visualRect(list->model()->index(index, 0)).center());
        Until([&] { return list->currentIndex() == index; });
    }
    EXPECT_EQ(list->currentIndex(), index) << "the click does not choose " << text.toStdString();
}

// A menu entry chosen with two clicks; the dialog it opens is worked by the
// answer from the dialog's own loop, and gone before this returns.
void ThroughDialog(CXClient& x, CMainDialog* dialog, const char* menuTitle, const char* entry,
                   const std::function<void(QWidget*)>& answer)
{
    bool answered = false;
    CWhenModal when([&](QWidget* modal) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(modal));
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal)) << "the dialog does not get the keyboard";
        answer(modal);
        answered = true;
        QPointer<QWidget> window(modal);
        if (!Until([&] { return !window || !window->isVisible(); }, std::chrono::milliseconds(5000)) && window) {
            ADD_FAILURE() << "the dialog stays up";
            modal->close();
        }
    });
    QMenuBar* bar = dialog->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    QMenu* menu = nullptr;
    for (QAction* action : bar->actions())
        if (action->menu() && action->text() == menuTitle)
            menu = action->menu();
    ASSERT_TRUE(menu) << "no menu " << menuTitle;
    Click(x, bar, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(Until([menu] { return menu->isVisible(); })) << menuTitle << " does not open";
    fields_journey->Pump(4);
    QAction* item = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == entry)
            item = action;
    ASSERT_TRUE(item) << "no entry " << entry;
    Click(x, menu, menu->actionGeometry(item).center());
    EXPECT_TRUE(Until([&] { return answered && !QApplication::activeModalWidget(); }))
        << "the dialog did not come up, or did not go";
    // Gives the keyboard back to the main dialog: its window manager, or
    // sparkbench itself where none runs.
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog)) << "the keyboard does not come back to the main dialog";
}

// ---------------------------------------------------------------------------
// The preview's pixels.

QImage Preview(CMainDialog* dialog)
{
    QWidget* preview = dialog->Preview();
    return QTJOURNEY_Grab(QRect(preview->mapToGlobal(QPoint(0, 0)), preview->size()));
}

// The preview once the last particle drawn has gone: the same picture
// twenty times running.
QImage Settled(CMainDialog* dialog)
{
    QImage a, b;
    int same = 0;
    EXPECT_TRUE(Until([&] {
        b = a;
        a = Preview(dialog);
        same = a == b && !a.isNull() ? same + 1 : 0;
        if (same < 20)
            fields_journey->Pump();
        return same >= 20;
    })) << "the preview never settles";
    return a;
}

int Channel(QRgb c, int i)
{
    return i == 0 ? qRed(c) : i == 1 ? qGreen(c) : qBlue(c);
}

// One picture's particle: the pixels that differ from the empty room.
struct Blob {
    int count = 0;
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    double colour[3] = {}; // mean of the blob's middle
    double room[3] = {};   // mean of the empty room there
    double Width() const { return x1 - x0 + 1; }
    double Height() const { return y1 - y0 + 1; }
    double Cx() const { return (x0 + x1) / 2.0; }
    double Cy() const { return (y0 + y1) / 2.0; }
};

// The blob's colour and the empty room's there: the means over the middle
// half of the blob each way, where neither edge nor filtering reaches.
void MeasureColour(Blob& blob, const QImage& picture, const QImage& room)
{
    int n = 0;
    const int mx = int(blob.Width() / 4), my = int(blob.Height() / 4);
    for (int y = blob.y0 + my; y <= blob.y1 - my; ++y)
        for (int x = blob.x0 + mx; x <= blob.x1 - mx; ++x) {
            ++n;
            for (int i = 0; i < 3; ++i) {
                blob.colour[i] += Channel(picture.pixel(x, y), i);
                blob.room[i] += Channel(room.pixel(x, y), i);
            }
        }
    for (int i = 0; i < 3; ++i) {
        blob.colour[i] /= n;
        blob.room[i] /= n;
    }
}

Blob Measure(const QImage& picture, const QImage& room)
{
    Blob blob;
    if (picture.size() != room.size())
        return blob;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb a = picture.pixel(x, y), b = room.pixel(x, y);
            int most = 0;
            for (int i = 0; i < 3; ++i)
                most = std::max(most, std::abs(Channel(a, i) - Channel(b, i)));
            if (most <= 6)
                continue;
            ++blob.count;
            blob.x0 = std::min(blob.x0, x);
            blob.x1 = std::max(blob.x1, x);
            blob.y0 = std::min(blob.y0, y);
            blob.y1 = std::max(blob.y1, y);
        }
    if (blob.count)
        MeasureColour(blob, picture, room);
    return blob;
}

// The particles of a picture that lie apart from one another: each
// connected patch of pixels that differ from the empty room (no colour).
std::vector<Blob> Patches(const QImage& picture, const QImage& room)
{
    std::vector<Blob> patches;
    if (picture.size() != room.size())
        return patches;
    const int w = picture.width(), h = picture.height();
    std::vector<int8_t> state(size_t(w) * h, 0); // 1 differs, 2 taken
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb a = picture.pixel(x, y), b = room.pixel(x, y);
            for (int i = 0; i < 3; ++i)
                if (std::abs(Channel(a, i) - Channel(b, i)) > 6)
                    state[size_t(y) * w + x] = 1;
        }
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (state[size_t(start)] != 1)
            continue;
        Blob blob;
        stack.assign(1, start);
        state[size_t(start)] = 2;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % w, y = at / w;
            ++blob.count;
            blob.x0 = std::min(blob.x0, x);
            blob.x1 = std::max(blob.x1, x);
            blob.y0 = std::min(blob.y0, y);
            blob.y1 = std::max(blob.y1, y);
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next)
                if (n[0] >= 0 && n[0] < w && n[1] >= 0 && n[1] < h && state[size_t(n[1]) * w + n[0]] == 1) {
                    state[size_t(n[1]) * w + n[0]] = 2;
                    stack.push_back(n[1] * w + n[0]);
                }
        }
        MeasureColour(blob, picture, room);
        patches.push_back(blob);
    }
    return patches;
}

std::string Describe(const Blob& b)
{
    char text[200];
    snprintf(text, sizeof(text), "%d pixels, %gx%g at (%g, %g), colour (%.0f, %.0f, %.0f) over (%.0f, %.0f, %.0f)",
             b.count, b.Width(), b.Height(), b.Cx(), b.Cy(), b.colour[0], b.colour[1], b.colour[2], b.room[0],
             b.room[1], b.room[2]);
    return b.count ? text : "no particle";
}

// Watches the preview frame by frame (each new picture once) until `enough`
// says the frames seen so far show what they should, or the patience ends.
// Every particle seen is handed to `see`.
bool Watch(CMainDialog* dialog, const QImage& room, const std::function<void(const Blob&, const QImage&)>& see,
           const std::function<bool()>& enough, std::chrono::milliseconds patience = PATIENCE)
{
    QImage last;
    return Until(
        [&] {
            const QImage picture = Preview(dialog);
            if (picture != last) {
                last = picture;
                const Blob blob = Measure(picture, room);
                if (blob.count)
                    see(blob, picture);
            }
            return enough();
        },
        patience);
}

void SavePicture(const QImage& picture, const char* moment)
{
    const auto path = JOURNEY_Folder() / ("sparkbench-fields-" + JOURNEY_FileName(moment) + ".png");
    EXPECT_TRUE(picture.save(QString::fromStdString(path.string()))) << path;
}

// What a rising particle's centre says of its age: its height above the
// generator over its speed (units a tick), with no gravity.
double AgeOf(const Blob& b, double speed)
{
    return (CENTER_Y - b.Cy()) / PX_PER_UNIT_Y / speed;
}

// Waits until every particle made before the last change has run out its
// lifetime and fade-out (60 ticks of the tool's first particles at most):
// that many more ticks of the preview, however late a busy machine runs
// them.
void Settle(int ticks = 64)
{
    const uint64_t end = sparkbench::RENDERTHREAD_GetTicksRun() + uint64_t(ticks) + 2;
    EXPECT_TRUE(Until([&] { return sparkbench::RENDERTHREAD_GetTicksRun() >= end; }))
        << "the preview stopped ticking";
}

bool Near(double value, double expected, double slack)
{
    return std::abs(value - expected) <= slack;
}

// ---------------------------------------------------------------------------
// The journey.

void Journey()
{
    CJourney& journey = *fields_journey;
    CXClient x;
    CMainDialog* dialog = nullptr;
    QImage room;
    journey.WaitUntil("the window opens", [&] { return (dialog = Dialog()) != nullptr; }, 3000);
    journey.Step("the hand reaches the X server", [&] {
        ASSERT_TRUE(x.Usable()) << "no X server with XTest";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog)) << "the window that came up has no keyboard";
    });
    const auto type = [&](int id, const char* text) { TypeInto(x, dialog, id, text); };

    // Particles of size 0 draw nothing: once the last one drawn has gone,
    // the picture stays the empty room.
    journey.Step("Size 0: the empty room", [&] {
        type(1005, "0");
        room = Settled(dialog);
        SavePicture(room, "empty room");
    });

    // A still particle in the middle of the room: its colour is the three
    // fields', its edge the size's, and it stands where "Center" puts it.
    const double red = 250, green = 140, blue = 30, size = 20;
    journey.Step("Speed 0, Gravity 0, Orientation Center, Red 250, Green 140, Blue 30, Size 20", [&] {
        type(1029, "0");
        type(1031, "0");
        ChooseInList(x, dialog, 1004, "Center");
        type(1010, "250");
        type(1011, "140");
        type(1012, "30");
        type(1005, "20");
        Settle();
    });
    journey.Step("the preview shows a still orange square of 20 units at the room's middle", [&] {
        Blob last;
        QImage shot;
        const bool shown = Watch(
            dialog, room, [&](const Blob& b, const QImage& picture) { last = b, shot = picture; },
            [&] {
                return last.count && Near(last.colour[0], red, 3) && Near(last.colour[1], green, 3) &&
                       Near(last.colour[2], blue, 3) && Near(last.Width(), size * PX_PER_UNIT_X, 2.5) &&
                       Near(last.Height(), size * PX_PER_UNIT_Y, 2.5) && Near(last.Cx(), CENTER_X, 2) &&
                       Near(last.Cy(), CENTER_Y, 2);
            });
        SavePicture(shot, "colours 250 140 30");
        EXPECT_TRUE(shown) << "the last particle: " << Describe(last);
    });

    // Rising at half a unit a tick: the particle's height tells its age. Full
    // colour while its age is up to the lifetime, fading after, gone after
    // lifetime + fade-out; its edge grows by the growth every tick.
    const double speed = 0.5, lifetime = 24, fade = 8, growth = 0.4;
    journey.Step("Speed 0.5, Lifetime 24, Fade out time 8, Growth 0.4, Rises", [&] {
        type(1016, "24");
        type(1018, "8");
        type(1008, "0.4");
        type(1029, "0.5");
        Tick(x, dialog, 1002, true);
        Settle();
    });
    journey.Step("the particle climbs, full-coloured to age 24, fading to age 32, growing 0.4 units a tick", [&] {
        double fullest = -1, highest = -1;
        std::string wrong;
        int seen = 0;
        const bool shown = Watch(
            dialog, room,
            [&](const Blob& b, const QImage&) {
                const double age = AgeOf(b, speed);
                if (age < 0.5)
                    return; // one of the still particles, or just born
                ++seen;
                highest = std::max(highest, age);
                const bool full = Near(b.colour[0], red, 3) && Near(b.colour[1], green, 3) && Near(b.colour[2], blue, 3);
                if (full) {
                    fullest = std::max(fullest, age);
                    const double edge = (size + growth * std::round(age)) * PX_PER_UNIT_X;
                    if (!Near(b.Width(), edge, 3) && wrong.empty())
                        wrong = "at age " + std::to_string(age) + " the particle is " + Describe(b) +
                                ", edge expected " + std::to_string(edge);
                }
                if (age > lifetime + fade + 0.7 && wrong.empty())
                    wrong = "a particle older than its lifetime and fade-out: " + Describe(b);
                if (full && age > lifetime + 0.7 && wrong.empty())
                    wrong = "full colour after the lifetime: " + Describe(b);
            },
            [&] { return seen > 60 && fullest >= lifetime - 2 && highest >= lifetime + fade - 3; });
        EXPECT_TRUE(shown) << seen << " pictures; full colour up to age " << fullest << ", seen up to age "
                           << highest;
        EXPECT_EQ(wrong, "");
    });

    // Gravity 0.1 pulls 0.1 x 12288 / 65536 units a tick each tick: a
    // particle launched at half a unit a tick turns after 26 ticks, 6.4
    // units up.
    journey.Step("Gravity 0.1", [&] {
        type(1031, "0.1");
        Settle(34);
    });
    journey.Step("the particle turns 6.4 units above the generator", [&] {
        const double pull = 0.1 * 12288 / 65536;
        double top = 0;
        for (int t = 1; t <= int(lifetime + fade); ++t)
            top = std::max(top, speed * t - pull * t * (t + 1) / 2);
        double highest = -1;
        int seen = 0;
        const bool shown = Watch(
            dialog, room,
            [&](const Blob& b, const QImage&) {
                ++seen;
                highest = std::max(highest, (CENTER_Y - b.Cy()) / PX_PER_UNIT_Y);
            },
            [&] { return seen > 60 && highest >= top - 1; });
        EXPECT_TRUE(shown) << "the highest particle of " << seen << ": " << highest << " units, expected " << top;
        EXPECT_LE(highest, top + 0.6) << "expected the turn at " << top;
    });

    // Each particle's colour drawn once within base +- range: the red
    // spreads widest, blue least.
    const double ranges[3] = {50, 20, 8};
    journey.Step("Gravity 0, Red 200, Green 120, Blue 40, Rand red 50, Rand green 20, Rand blue 8", [&] {
        type(1031, "0");
        type(1010, "200");
        type(1011, "120");
        type(1012, "40");
        type(1013, "50");
        type(1014, "20");
        type(1015, "8");
        Settle(34);
    });
    journey.Step("each particle's colour varies, red by up to 50, green 20, blue 8", [&] {
        const double base[3] = {200, 120, 40};
        double widest[3] = {0, 0, 0};
        int seen = 0;
        const bool shown = Watch(
            dialog, room,
            [&](const Blob& b, const QImage&) {
                const double age = AgeOf(b, speed);
                // Full colour only: young, and none of the older still or
                // pulled particles.
                if (age < 2 || age > lifetime - 2 || !Near(b.Cx(), CENTER_X, 2))
                    return;
                ++seen;
                for (int i = 0; i < 3; ++i)
                    widest[i] = std::max(widest[i], std::abs(b.colour[i] - base[i]));
            },
            [&] { return seen > 40 && widest[0] >= 30 && widest[1] >= 12 && widest[2] >= 5; });
        EXPECT_TRUE(shown) << seen << " pictures; the colours varied by up to " << widest[0] << ", " << widest[1]
                           << ", " << widest[2];
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(widest[i], ranges[i] + 2) << "channel " << i;
    });

    // Additive: the particle's colour is added to the room behind it.
    journey.Step("Rand red, green, blue 0 again; Red 30, Green 60, Blue 90; Additive", [&] {
        type(1013, "0");
        type(1014, "0");
        type(1015, "0");
        type(1010, "30");
        type(1011, "60");
        type(1012, "90");
        Tick(x, dialog, 1003, true);
        Settle(34);
    });
    const double added[3] = {30, 60, 90};
    const auto addedTimes = [&](int times, const char* moment) {
        Blob last;
        QImage shot;
        const auto shows = [&](const Blob& b) {
            const double age = AgeOf(b, speed);
            if (age < 2 || age > lifetime - 2 || !Near(b.Cx(), CENTER_X, 2))
                return false;
            for (int i = 0; i < 3; ++i)
                if (!Near(b.colour[i], std::min(255.0, b.room[i] + times * added[i]), 4))
                    return false;
            return true;
        };
        bool seen = false;
        const bool shown = Watch(
            dialog, room,
            [&](const Blob& b, const QImage& picture) {
                const double age = AgeOf(b, speed);
                if (age < 2 || age > lifetime - 2 || !Near(b.Cx(), CENTER_X, 2))
                    return;
                last = b;
                shot = picture;
                seen = shows(b);
            },
            [&] { return seen; });
        SavePicture(shot, moment);
        EXPECT_TRUE(shown) << "expected the room plus " << times << " x (30, 60, 90); the last young particle: "
                           << Describe(last);
    };
    journey.Step("the room shows through, brightened by (30, 60, 90)", [&] { addedTimes(1, "additive"); });

    // The Generator dialog: three particles a burst, at one place (no
    // position offset yet), each adding its colour.
    journey.Step("Generator > Generator properties...: Number of particles 3, OK", [&] {
        ThroughDialog(x, dialog, "&Generator", "&Generator properties...", [&](QWidget* properties) {
            TypeInto(x, properties, 1023, "3");
            ClickCentre(x, properties->findChild<QPushButton*>("1"));
        });
        Settle(34);
    });
    journey.Step("three particles on one another add three times their colour", [&] { addedTimes(3, "burst of 3"); });

    // The generator's angle offsets turn the launch: with Rises the
    // particle goes straight up (yaw 0, pitch 90); yaw 90 and pitch -30 more
    // send it up at 60 degrees to the right, across the view: on the screen
    // 0.5 x 1.797 pixels right for 0.866 x 1.942 up.
    journey.Step("Generator > Generator properties...: Yaw 90, Pitch -30, OK", [&] {
        ThroughDialog(x, dialog, "&Generator", "&Generator properties...", [&](QWidget* properties) {
            TypeInto(x, properties, 1041, "90");
            TypeInto(x, properties, 1042, "-30");
            ClickCentre(x, properties->findChild<QPushButton*>("1"));
        });
        Settle(34);
    });
    journey.Step("the particles rise to the right at 60 degrees", [&] {
        const double slope = 0.5 * PX_PER_UNIT_X / (0.866 * PX_PER_UNIT_Y);
        double farthest = 0;
        std::string wrong;
        const bool shown = Watch(
            dialog, room,
            [&](const Blob& b, const QImage&) {
                const double up = CENTER_Y - b.Cy(), right = b.Cx() - CENTER_X;
                if (up < 6)
                    return;
                farthest = std::max(farthest, up);
                if (!Near(right, slope * up, 1.5) && wrong.empty())
                    wrong = Describe(b) + ": " + std::to_string(right) + " right for " + std::to_string(up) + " up";
            },
            [&] { return farthest >= 10; });
        EXPECT_TRUE(shown) << "the particles went up " << farthest << " pixels at most";
        EXPECT_EQ(wrong, "") << "expected " << slope << " pixels right for each up";
    });

    // A continuous stream: one particle every Delay + 1 ticks, so small
    // ones climbing half a unit a tick stand 8 units apart one above the
    // other; a burst never shows two.
    journey.Step("Size 6, Growth 0; Generator: Continuous stream, Delay 15, Yaw 0, Pitch 0, OK", [&] {
        type(1005, "6");
        type(1008, "0");
        ThroughDialog(x, dialog, "&Generator", "&Generator properties...", [&](QWidget* properties) {
            ClickCentre(x, properties->findChild<QRadioButton*>("1024"));
            EXPECT_TRUE(Until([&] { return Field(properties, 1025)->isEnabled(); })) << "Delay stays greyed";
            TypeInto(x, properties, 1025, "15");
            TypeInto(x, properties, 1041, "0");
            TypeInto(x, properties, 1042, "0");
            ClickCentre(x, properties->findChild<QPushButton*>("1"));
        });
        Settle(34);
    });
    journey.Step("the stream's particles climb 8 units apart", [&] {
        const double apart = 16 * speed * PX_PER_UNIT_Y;
        int most = 0;
        std::string wrong;
        QImage shot;
        Until([&] {
            const QImage picture = Preview(dialog);
            std::vector<Blob> patches = Patches(picture, room);
            std::sort(patches.begin(), patches.end(), [](const Blob& a, const Blob& b) { return a.Cy() < b.Cy(); });
            for (size_t i = 1; i < patches.size(); ++i)
                if (!Near(patches[i].Cy() - patches[i - 1].Cy(), apart, 1.5) && wrong.empty())
                    wrong = Describe(patches[i - 1]) + " and " + Describe(patches[i]);
            if (int(patches.size()) > most)
                most = int(patches.size()), shot = picture;
            return most >= 2;
        });
        SavePicture(shot, "stream");
        EXPECT_GE(most, 2) << "the stream never showed two particles at once";
        EXPECT_EQ(wrong, "") << "expected " << apart << " pixels between them";
    });


    // The stream's particles one by one: each patch, its age told by its
    // height, and whether it shows its whole colour added to the room.
    const auto watchStream = [&](const std::function<void(const Blob&, double age, bool full)>& see,
                                 const std::function<bool()>& enough) {
        QImage last;
        return Until([&] {
            const QImage picture = Preview(dialog);
            if (picture != last) {
                last = picture;
                for (const Blob& b : Patches(picture, room)) {
                    bool full = true;
                    for (int i = 0; i < 3; ++i)
                        full = full && Near(b.colour[i], std::min(255.0, b.room[i] + added[i]), 4);
                    see(b, (CENTER_Y - b.Cy()) / PX_PER_UNIT_Y / speed, full);
                }
            }
            return enough();
        });
    };
    // A field typed, the stream watched until it has shown what it should,
    // then the field set back.
    struct RandomCase {
        const char* what;
        int id;
        const char* typed;
        const char* after;
    };
    const auto randomCase = [&](const RandomCase& c, const std::function<void(const Blob&, double, bool)>& see,
                                const std::function<bool()>& enough, const std::function<std::string()>& said) {
        journey.Step((std::string(c.what) + " " + c.typed).c_str(), [&] {
            type(c.id, c.typed);
            Settle(40);
            const bool shown = watchStream(see, enough);
            EXPECT_TRUE(shown) << said();
            type(c.id, c.after);
            Settle(40);
        });
    };

    // Rand speed 0.3: each particle climbs at 0.2 to 0.8 units a tick, and
    // so ends up to 0.8 x 32 units high.
    {
        double highest = 0;
        randomCase(
            {"Rand speed", 1030, "0.3", "0"},
            [&](const Blob& b, double, bool) {
                const double up = (CENTER_Y - b.Cy()) / PX_PER_UNIT_Y;
                highest = std::max(highest, up);
                EXPECT_LE(up, 0.8 * (lifetime + fade) + 0.6) << Describe(b);
            },
            [&] { return highest >= 0.68 * (lifetime + fade - 4); },
            [&] { return "the particles climbed " + std::to_string(highest) + " units at most"; });
    }
    // Rand lifetime 7: full colour for 17 to 31 ticks.
    {
        double fullest = 0;
        randomCase(
            {"Rand lifetime", 1017, "7", "0"},
            [&](const Blob& b, double age, bool full) {
                if (!full)
                    return;
                fullest = std::max(fullest, age);
                EXPECT_LE(age, lifetime + 7 + 0.7) << Describe(b);
            },
            [&] { return fullest >= lifetime + 5; },
            [&] { return "full colour up to age " + std::to_string(fullest); });
    }
    // Rand fade out time 6: fading for 2 to 14 ticks after a full colour of
    // 24.
    {
        double oldest = 0;
        randomCase(
            {"Rand fade out time", 1019, "6", "0"},
            [&](const Blob& b, double age, bool full) {
                oldest = std::max(oldest, age);
                EXPECT_LE(age, lifetime + fade + 6 + 0.7) << Describe(b);
                if (full) {
                    EXPECT_LE(age, lifetime + 0.7) << Describe(b);
                }
            },
            [&] { return oldest >= lifetime + fade + 2; },
            [&] { return "seen up to age " + std::to_string(oldest); });
    }
    // Rand size 4: edges of 2 to 10 units.
    {
        double widest = 0;
        randomCase(
            {"Rand size", 1007, "4", "0"},
            [&](const Blob& b, double age, bool full) {
                if (!full || age < 1)
                    return;
                widest = std::max(widest, b.Width());
                EXPECT_LE(b.Width(), 10 * PX_PER_UNIT_X + 2) << Describe(b);
            },
            [&] { return widest >= 8.4 * PX_PER_UNIT_X; },
            [&] { return "the widest particle " + std::to_string(widest) + " pixels"; });
    }
    // Rand growth 0.3: each particle grows by up to 0.3 units a tick (a
    // growth below 0 counts as none).
    {
        double fastest = 0;
        randomCase(
            {"Rand growth", 1009, "0.3", "0"},
            [&](const Blob& b, double age, bool full) {
                if (!full || age < 12)
                    return;
                const double grown = b.Width() / PX_PER_UNIT_X - 6;
                fastest = std::max(fastest, grown / age);
                EXPECT_LE(b.Width(), (6 + 0.3 * (age + 0.7)) * PX_PER_UNIT_X + 2) << Describe(b) << " at age " << age;
            },
            [&] { return fastest >= 0.18; },
            [&] { return "the fastest growth seen " + std::to_string(fastest) + " units a tick"; });
    }
    // Spin 30: every tick a twelfth of a turn more, so a square particle
    // shows upright or turned by 30 or 60 degrees (as wide as 1.366 upright
    // ones), never anything between. (A busy preview may draw every other
    // tick only; these two looks come either way.)
    const double upright = 6 * PX_PER_UNIT_X, thirty = upright * (std::cos(M_PI / 6) + std::sin(M_PI / 6));
    {
        // Widths come as whole pixels: each look within a pixel of its own.
        // Any other turn (10 or 80 degrees, say) gives a width between; a
        // spin drawn at random for each particle gives such widths to about
        // a quarter of them.
        int squares = 0, turned = 0, others = 0;
        randomCase(
            {"Spin", 1036, "30", "0"},
            [&](const Blob& b, double age, bool full) {
                if (!full || age < 1)
                    return;
                const bool square = Near(b.Width(), upright, 1), thirtyTurned = Near(b.Width(), thirty, 1);
                squares += square;
                turned += thirtyTurned;
                others += !square && !thirtyTurned;
            },
            [&] { return squares >= 10 && turned >= 10 && squares + turned + others >= 60; },
            [&] {
                return std::to_string(squares) + " upright, " + std::to_string(turned) + " turned by 30 or 60";
            });
        printf("Journey sparkbench-fields: spin 30: %d upright, %d turned by 30 or 60, %d otherwise\n", squares, turned,
               others);
        EXPECT_LE(others * 20, squares + turned + others)
            << others << " particles turned otherwise, " << squares << " upright, " << turned << " turned by 30 or 60";
    }
    // Random roll, Rand spin 20: particles turned by any angle.
    const auto between = [&](const Blob& b) { return b.Width() > upright + 2; };
    journey.Step("Random roll: particles turned by any angle", [&] {
        Tick(x, dialog, 1039, true);
        Settle(40);
        int turned = 0;
        EXPECT_TRUE(watchStream([&](const Blob& b, double age, bool full) { turned += full && age >= 1 && between(b); },
                                [&] { return turned >= 3; }));
        Tick(x, dialog, 1039, false);
        Settle(40);
    });
    {
        int turned = 0;
        randomCase(
            {"Rand. spin (degrees)", 1037, "20", "0"},
            [&](const Blob& b, double age, bool full) { turned += full && age >= 3 && between(b); },
            [&] { return turned >= 3; }, [&] { return "no particle turned"; });
    }

    // Sideways: the generator's offsets turn the rising stream (yaw 0,
    // pitch 90) to yaw 90, pitch 0, along x across the view at z 0. A
    // random yaw then sends particles towards or away from the camera
    // (higher or lower on the screen, as the generator stands above the
    // eye), a random pitch up or down.
    const auto generatorAngles = [&](const char* yaw, const char* pitch, const char* offset) {
        ThroughDialog(x, dialog, "&Generator", "&Generator properties...", [&](QWidget* properties) {
            TypeInto(x, properties, 1041, yaw);
            TypeInto(x, properties, 1042, pitch);
            TypeInto(x, properties, 1026, offset);
            ClickCentre(x, properties->findChild<QPushButton*>("1"));
        });
        Settle(40);
    };
    journey.Step("Generator: Yaw 90, Pitch -90, OK", [&] { generatorAngles("90", "-90", "0"); });
    const auto screenUp = [&](const Blob& b) { return CENTER_Y - b.Cy(); };
    {
        // Rand angle 50: at most sin 50 x 16 units nearer or farther.
        const double nearest = 96.0 / (96.0 - std::sin(50 * M_PI / 180) * speed * (lifetime + fade));
        const double farthest = 96.0 / (96.0 + std::sin(50 * M_PI / 180) * speed * (lifetime + fade));
        const double above = VIEW_H / 2.0 - CENTER_Y, highest = above * (nearest - 1), lowest = above * (1 - farthest);
        double most = 0;
        randomCase(
            {"Rand angle", 1000, "50", "0"},
            [&](const Blob& b, double, bool) {
                most = std::max(most, std::abs(screenUp(b)));
                EXPECT_TRUE(screenUp(b) <= highest + 1.5 && -screenUp(b) <= lowest + 1.5)
                    << Describe(b) << ": expected from " << lowest << " below to " << highest << " above";
            },
            [&] { return most >= 2.5; },
            [&] { return "the particles stayed within " + std::to_string(most) + " pixels of their level"; });
    }
    {
        // Rand pitch 15: up to sin 15 x 16 units up or down.
        const double reach = std::sin(15 * M_PI / 180) * speed * (lifetime + fade) * PX_PER_UNIT_Y;
        double most = 0;
        randomCase(
            {"Rand pitch", 1001, "15", "0"},
            [&](const Blob& b, double, bool) {
                most = std::max(most, std::abs(screenUp(b)));
                EXPECT_LE(std::abs(screenUp(b)), reach + 1.5) << Describe(b);
            },
            [&] { return most >= 0.6 * reach; },
            [&] { return "the particles stayed within " + std::to_string(most) + " pixels of their level"; });
    }
    // Rand position offset 20: each particle starts up to 10 units from the
    // generator each way (never behind it).
    journey.Step("Generator: Rand position offset 20, OK", [&] { generatorAngles("90", "-90", "20"); });
    journey.Step("the particles start up to 10 units above or below the generator", [&] {
        const double reach = 10 * PX_PER_UNIT_Y;
        double most = 0;
        QImage shot;
        EXPECT_TRUE(watchStream(
            [&](const Blob& b, double, bool) {
                most = std::max(most, std::abs(screenUp(b)));
                EXPECT_LE(std::abs(screenUp(b)), reach + 1.5) << Describe(b);
            },
            [&] { return most >= 0.6 * reach; }))
            << "the particles stayed within " << most << " pixels of the generator's level";
        SavePicture(Preview(dialog), "spread");
    });

    // Orientation: the newest particle starts at the chosen place, seen
    // where the camera sees it (the back wall's 64 units farther off).
    journey.Step("Generator: Rand position offset 0, OK", [&] { generatorAngles("90", "-90", "0"); });
    const struct {
        const char* place;
        double x, y;
    } places[] = {{"Floor", CENTER_X, VIEW_H / 2.0 + 48 * PX_PER_UNIT_Y},
                  {"Side wall", CENTER_X - 64 * PX_PER_UNIT_X, CENTER_Y},
                  {"Back wall", CENTER_X, VIEW_H / 2.0 - 16 * PX_PER_UNIT_Y * 96 / 160},
                  {"Center", CENTER_X, CENTER_Y}};
    for (const auto& place : places)
        journey.Step((std::string("Orientation ") + place.place + ": the particles start there").c_str(), [&] {
            ChooseInList(x, dialog, 1004, place.place);
            Settle(40);
            Blob nearest;
            double closest = 1e9;
            EXPECT_TRUE(watchStream(
                [&](const Blob& b, double, bool) {
                    // Half the particle may be behind the floor or the wall it
                    // starts on: the place lies within what shows of it.
                    const double d = std::hypot(std::max({0.0, b.x0 - place.x, place.x - b.x1}),
                                                std::max({0.0, b.y0 - place.y, place.y - b.y1}));
                    if (d < closest && b.count < 200)
                        closest = d, nearest = b;
                },
                [&] { return closest <= 1; }))
                << "expected a particle starting at (" << place.x << ", " << place.y << "); the nearest: "
                << Describe(nearest);
        });

    // Each orientation's own launch, without Rises and without the
    // generator's turn, at 2 units a tick for 32 ticks: the particles leave
    // the surface they start on into the room. Every particle seen lies on
    // its path as the camera sees it, and some have gone 24 units along it
    // (where the path away from the camera still moves a few pixels on the
    // screen); one sent the other way would be behind the surface, or off the
    // path.
    journey.Step("Rises off, Speed 2; Generator: Yaw 0, Pitch 0, OK", [&] {
        Tick(x, dialog, 1002, false);
        type(1029, "2");
        generatorAngles("0", "0", "0");
    });
    const auto onScreen = [](const double p[3], double& sx, double& sy) {
        const double depth = p[2] + 96.0;
        sx = VIEW_W / 2.0 * (1.0 + p[0] / depth / (0.625 * 1.92));
        sy = VIEW_H / 2.0 * (1.0 - (p[1] - 48.0) / depth / 0.625);
    };
    const struct {
        const char* place;
        const char* goes;
        double from[3], way[3];
    } launches[] = {{"Floor", "up", {0, 0, 0}, {0, 1, 0}},
                    {"Side wall", "right, off the left wall", {-64, 64, 0}, {1, 0, 0}},
                    {"Back wall", "towards the camera", {0, 64, 64}, {0, 0, -1}},
                    {"Ceiling", "down", {0, 128, 0}, {0, -1, 0}},
                    {"Center", "away from the camera", {0, 64, 0}, {0, 0, 1}}};
    for (const auto& launch : launches)
        journey.Step((std::string("Orientation ") + launch.place + ": the particles go " + launch.goes).c_str(), [&] {
            ChooseInList(x, dialog, 1004, launch.place);
            Settle(40);
            // How far along its path a particle seen at the point is (-1:
            // on no point of it).
            const auto along = [&](double px, double py) {
                double best = -1, nearest = 1e9;
                for (double s = 0; s <= 64; s += 0.25) {
                    double p[3], sx, sy;
                    for (int axis = 0; axis < 3; ++axis)
                        p[axis] = launch.from[axis] + launch.way[axis] * s;
                    onScreen(p, sx, sy);
                    const double d = std::hypot(px - sx, py - sy);
                    if (d < nearest)
                        nearest = d, best = s;
                }
                return nearest <= 3 ? best : -1;
            };
            double farthest = -1;
            int seen = 0;
            std::string wrong;
            QImage shot;
            QImage last;
            const bool shown = Until([&] {
                const QImage picture = Preview(dialog);
                if (picture != last) {
                    last = picture;
                    for (const Blob& b : Patches(picture, room)) {
                        ++seen;
                        const double s = along(b.Cx(), b.Cy());
                        if (s < 0 && wrong.empty())
                            wrong = Describe(b) + ": on no point of the path";
                        if (s > farthest)
                            farthest = s, shot = picture;
                    }
                }
                return farthest >= 24;
            });
            SavePicture(shot.isNull() ? last : shot, (std::string("launch from the ") + launch.place).c_str());
            EXPECT_TRUE(shown) << seen << " particles seen, the farthest " << farthest << " units along the path";
            EXPECT_EQ(wrong, "");
        });
    journey.Step("Rises on, Speed 0.5; Generator: Yaw 90, Pitch -90, OK", [&] {
        Tick(x, dialog, 1002, true);
        type(1029, "0.5");
        generatorAngles("90", "-90", "0");
    });

    // The camera: "Face generator" turns it to the generator (on the
    // ceiling, 125 units off, in the middle of the view); "Zoom" halves its
    // field of view. Each look has its own empty room.
    const auto emptyRoom = [&](const std::string& moment, const char* size) {
        type(1005, "0");
        room = Settled(dialog);
        SavePicture(room, (moment + " empty room").c_str());
        type(1005, size);
        Settle(40);
    };
    const double ceilingDistance = std::hypot(80.0, 96.0);
    const struct {
        const char* what;
        int id;
        double tanHalf;
    } looks[] = {{"Orientation Ceiling, Face generator", 1027, 0.625},
                 {"Zoom", 1028, 0.625 / (1 + std::sqrt(1 + 0.625 * 0.625))}};
    for (const auto& look : looks)
        journey.Step((std::string(look.what) + ": the generator in the middle of the view").c_str(), [&] {
            if (look.id == 1027)
                ChooseInList(x, dialog, 1004, "Ceiling");
            Tick(x, dialog, look.id, true);
            emptyRoom(look.what, "6");
            const double edge = 6 * (VIEW_W / 2.0) / (look.tanHalf * 1.92 * ceilingDistance);
            Blob nearest;
            double closest = 1e9;
            QImage shot;
            EXPECT_TRUE(watchStream(
                [&](const Blob& b, double, bool) {
                    // Its upper half is behind the ceiling.
                    const double d = std::hypot(std::max({0.0, b.x0 - VIEW_W / 2.0, VIEW_W / 2.0 - b.x1}),
                                                std::max({0.0, b.y0 - VIEW_H / 2.0, VIEW_H / 2.0 - b.y1}));
                    if (d < closest || (d <= 1 && !Near(b.Width(), edge, 1.5)))
                        closest = d, nearest = b, shot = Preview(dialog);
                    EXPECT_FALSE(d <= 1 && b.y1 - b.y0 < edge && !Near(b.Width(), edge, 1.5))
                        << Describe(b) << ": expected " << edge << " pixels wide";
                },
                [&] { return closest <= 1; }))
                << "expected a particle starting in the middle; the nearest: " << Describe(nearest);
            SavePicture(shot, look.what);
        });

    // The Animation dialog over the numbered sheet (4 x 4 cells, each its
    // own hue): 4 columns and 2 rows a cell show two of the sheet's cells
    // one above the other; the 3 frames, 5 ticks each, step along the top
    // row, so a particle of age a shows cells f and f + 4 with f = a / 5
    // mod 3.
    journey.Step("the camera back; Red, Green, Blue 255, not additive; Generator: 1 particle at the same time", [&] {
        Tick(x, dialog, 1028, false);
        Tick(x, dialog, 1027, false);
        ChooseInList(x, dialog, 1004, "Center");
        Tick(x, dialog, 1003, false);
        type(1010, "255");
        type(1011, "255");
        type(1012, "255");
        ThroughDialog(x, dialog, "&Generator", "&Generator properties...", [&](QWidget* properties) {
            ClickCentre(x, properties->findChild<QRadioButton*>("1022"));
            EXPECT_TRUE(Until([&] { return Field(properties, 1023)->isEnabled(); })) << "Number stays greyed";
            TypeInto(x, properties, 1023, "1");
            ClickCentre(x, properties->findChild<QPushButton*>("1"));
        });
        emptyRoom("upright", "20");
    });
    journey.Step("File > Load particle texture..., sheet4x4.png", [&] {
        ThroughDialog(x, dialog, "&File", "Load particle texture...", [&](QWidget* chooser) {
            auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(name) << "the chooser has no file name box";
            TypeText(x, name, QDir::current().absoluteFilePath("sheet4x4.png").toStdString());
            x.Tap(XK_Return);
        });
    });
    journey.Step("Animation > Animation properties...: Horizontal 4, Vertical 2, Delay between frames 5, "
                 "Number of frames 3, OK",
                 [&] {
                     ThroughDialog(x, dialog, "&Animation", "&Animation properties...", [&](QWidget* properties) {
                         TypeInto(x, properties, 1032, "4");
                         TypeInto(x, properties, 1040, "2");
                         TypeInto(x, properties, 1033, "5");
                         TypeInto(x, properties, 1034, "3");
                         ClickCentre(x, properties->findChild<QPushButton*>("1"));
                     });
                     Settle(40);
                 });
    journey.Step("the particle steps through cells 0 1 2 over 4 5 6 every 5 ticks", [&] {
        const auto cellOf = [](const QRgb c) {
            int best = -1;
            double bestDistance = 1e9;
            for (int k = 0; k < 16; ++k) {
                const double hue = k * 2 * M_PI / 16;
                const int r = int(128 + 100 * std::cos(hue)), g = int(128 + 100 * std::cos(hue - 2.094)),
                          b = int(128 + 100 * std::cos(hue + 2.094));
                const double d = std::hypot(qRed(c) - r, qGreen(c) - g, qBlue(c) - b);
                if (d < bestDistance)
                    bestDistance = d, best = k;
            }
            return bestDistance <= 30 ? best : -1;
        };
        int checked = 0;
        bool frames[3] = {};
        std::string wrong;
        QImage shot;
        const bool shown = Watch(
            dialog, room,
            [&](const Blob& b, const QImage& picture) {
                const double age = (b.Cx() - CENTER_X) / PX_PER_UNIT_X / speed;
                const double inFrame = std::fmod(age, 5.0);
                if (age < 0.5 || age > lifetime - 1 || inFrame < 0.6 || inFrame > 4.4)
                    return;
                const int frame = int(age / 5) % 3;
                // A quarter of a cell in from its left, a fifth down from its
                // top: clear of the border and the number.
                const int px = int(b.x0 + b.Width() * 0.25);
                const int top = cellOf(picture.pixel(px, int(b.y0 + b.Height() * 0.1)));
                const int bottom = cellOf(picture.pixel(px, int(b.y0 + b.Height() * 0.6)));
                ++checked;
                frames[frame] = true;
                shot = picture;
                if ((top != frame || bottom != frame + 4) && wrong.empty())
                    wrong = "at age " + std::to_string(age) + " cells " + std::to_string(top) + " over " +
                            std::to_string(bottom) + ", expected " + std::to_string(frame) + " over " +
                            std::to_string(frame + 4) + "; " + Describe(b);
            },
            [&] { return checked >= 12 && frames[0] && frames[1] && frames[2]; });
        SavePicture(shot, "animation");
        EXPECT_TRUE(shown) << checked << " pictures checked";
        EXPECT_EQ(wrong, "");
    });

    SavePicture(Preview(dialog), "last");
}

} // namespace

TEST(SparkbenchFieldsJourney, EachFieldSetAndSeenInThePreview)
{
    CJourney journey("sparkbench-fields", fields_program);
    fields_journey = &journey;
    qAddPreRoutine([] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                Journey();
                fields_finished = !fields_journey->Failed() && !testing::Test::HasFailure();
                if (fields_finished) {
                    // File > Exit and its question are the sparks
                    // journey's; here the run just ends.
                    QCoreApplication::exit(0);
                } else {
                    QCoreApplication::exit(3);
                }
            },
            Qt::QueuedConnection);
    });
    char name[] = "sparkbench";
    char* argv[] = {name, nullptr};
    const int status = sparkbench::SPARKBENCH_Main(1, argv);
    EXPECT_TRUE(fields_finished) << "the journey did not reach its end";
    EXPECT_EQ(status, 0);
    fields_journey = nullptr;
}

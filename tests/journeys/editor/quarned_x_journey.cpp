/*
 * Drives a live QuarnEd editor under X11 from a journey test. QUARNEDX_Run builds the Qt
 * application, waits until the main window is visible and past start-up, then runs the journey's
 * steps inside the editor's own event loop. Steps reach the program only through a CXClient that
 * moves the pointer, clicks and types as the X server would, and each action waits with
 * QUARNEDX_Until, which pumps the journey until a condition holds or its patience runs out. Modal
 * windows are answered by callbacks that run inside the modal's own loop. Other helpers prepare
 * the user's settings, copy a sample map and save pictures.
 */
#include "tests/journeys/editor/quarned_x_journey.h"

#include "core/config_file.h"
#include "core/file.h"
#include "core/timer.h"
#include "editor/app/app_main.h"
#include "editor/app/dialog_support.h"
#include "editor/app/main_window.h"
#include "editor/model/editor_services.h"
#include "editor/renderer/renderer.h"
#include "editor/app/wingdi_views.h"
#include "tests/journeys/harness/qt_journey.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The journey whose Pump QUARNEDX_Until calls; set by QUARNEDX_Run and cleared when the editor
// returns, so Until and every helper built on it may only be called from inside a run's steps.
CJourney* quarnedx_journey;

} // namespace

// Writes a settings file for the current user under folder/appdata/QuarnEd and points APPDATA at
// it for the whole process. The editor then starts with no tip of the day and with the build
// directory as its installation.
void QUARNEDX_PrepareUser(const fs::path& folder)
{
    const fs::path appdata = folder / "appdata";
    char user[260];
    CONFIGFILE_GetUserName(user);
    fs::create_directories(appdata / "QuarnEd");
    // The file name carries the name from CONFIGFILE_GetUserName, and the lines end in CRLF.
    std::ofstream(appdata / "QuarnEd" / ("QuarnEd-" + std::string(user) + ".ini"))
        << "[Settings]\r\nTipOfTheDay=false\r\nInstallationPath=" << QUARN_BUILD_DIR << "\r\n";
    setenv("APPDATA", appdata.c_str(), 1);
}

// Reads and parses a map. Any failure is recorded with the parser's message; if the read fails,
// the parse is skipped and a default MapFileData is returned.
MapFileData QUARNEDX_MapInFile(const fs::path& path)
{
    MapFileData data;
    std::vector<uint8_t> bytes;
    char message[MAPFILE_MESSAGE_SIZE] = "";
    EXPECT_TRUE(MAPFILE_ReadFile(path.c_str(), bytes, "journey", message) &&
                MAPFILE_Parse(bytes.data(), bytes.size(), data, "journey", path.c_str(), message) == MapFileResult::Ok)
        << message;
    return data;
}

// Finds the sample map case-insensitively in the build tree and copies it into folder as E1L1.map.
// If the build has none, a failure is recorded and an empty path is returned. copy_file runs
// without overwrite options, so a second copy into the same folder throws.
fs::path QUARNEDX_CopySampleMap(const fs::path& folder)
{
    char found[260];
    const std::string sample = std::string(QUARN_BUILD_DIR) + "/generated/maps/maps/E1L1.map";
    if (!FILE_FindPathNoCase(sample.c_str(), found)) {
        ADD_FAILURE() << "the build holds no sample map " << sample;
        return {};
    }
    const fs::path copy = folder / "E1L1.map";
    fs::copy_file(found, copy);
    return copy;
}

void QUARNEDX_Run(CJourney& journey, const std::function<void()>& steps)
{
    quarnedx_journey = &journey;
    bool stepsFinished = false;
    // argv points into a static string, so both stay valid as long as the QApplication below,
    // which Qt requires.
    static std::string program = std::string(QUARN_BUILD_DIR) + "/editor/QuarnEd";
    static char* argv[] = {program.data(), nullptr};
    int argc = 1;
    editor::RENDERER_PrepareApplication();
    QApplication application(argc, argv);
    // Polls every 10 ms until the main window exists, is shown and start-up is over. It then stops
    // itself so the steps run exactly once, inside the loop that EDITOR_Run drives.
    QTimer start;
    start.setInterval(10);
    QObject::connect(&start, &QTimer::timeout, [&] {
        CMainWindow* main = WINMAIN_GetMainWindowObject();
        if (!main || !main->isVisible() || WINMAIN_IsStartingUp())
            return;
        start.stop();
        steps();
        // stepsFinished is true only if the steps returned with no failure. A failure ends the
        // loop with status 3, which the status check below also reports.
        stepsFinished = !journey.Failed();
        if (journey.Failed())
            QCoreApplication::exit(3);
    });
    start.start();
    // Returns when the editor's event loop ends, either by the editor's own exit or by the exit(3)
    // above.
    const int status = EDITOR_Run(1, argv);
    quarnedx_journey = nullptr;
    EXPECT_TRUE(stepsFinished) << "the journey did not reach its end";
    EXPECT_EQ(status, 0) << "QuarnEd's exit status";
}

CMainWindow* QUARNEDX_Main()
{
    return WINMAIN_GetMainWindowObject();
}

// Checks the condition once more after the deadline, so a condition that became true during the
// last pump still counts as met.
bool QUARNEDX_Until(const std::function<bool()>& condition, std::chrono::milliseconds patience)
{
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!condition() && std::chrono::steady_clock::now() < end)
        quarnedx_journey->Pump();
    return condition();
}

// A tick here is the timer's time shifted right by 4. The result of Until is ignored, so running
// out of patience ends the wait without a failure.
void QUARNEDX_Ticks(uint32_t ticks)
{
    const uint32_t end = (TIMER_GetTime() >> 4) + ticks;
    // The signed difference survives the counter wrapping. For example, with end at 3 just after a
    // wrap and the time still at 0xFFFFFFFE, the difference reads as -5 and the wait goes on.
    QUARNEDX_Until([end] { return int32_t((TIMER_GetTime() >> 4) - end) >= 0; });
}

void QUARNEDX_SyncProgram()
{
    // QuarnEd's requests wait in its connection's buffer until its event
    // loop next blocks; on a busy machine a click sent before them meets a
    // window not yet moved or grown to where QuarnEd places it, and is lost.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        CXClient::SyncOther(x11->display());
}

void QUARNEDX_Click(CXClient& x, QWidget* widget, QPoint at, unsigned button)
{
    // A window shown or re-laid out a moment ago may still be growing or
    // moving: its pending layouts are done and the X server has carried out
    // what QuarnEd asked of it before the click is aimed.
    QWidget* window = widget->window();
    // Posted events are flushed and the X server synced on each try. The widget must be visible,
    // and X must show its window at exactly the geometry Qt holds for it.
    const auto placed = [&] {
        QCoreApplication::sendPostedEvents();
        QUARNEDX_SyncProgram();
        const QRect inside = window->geometry();
        return widget->isVisible() &&
               x.Shows(window->winId(), inside.x(), inside.y(), inside.width(), inside.height());
    };
    EXPECT_TRUE(QUARNEDX_Until(placed)) << "the X server does not show the window where QuarnEd has placed it";
    // The pointer must rest over this widget's own top-level window, which catches another window
    // covering the point. Press and release then follow with no wait for QuarnEd to read them.
    const QPoint global = widget->mapToGlobal(at);
    x.MoveTo(global.x(), global.y());
    EXPECT_TRUE(QUARNEDX_Until([&] { return x.WindowUnderPointer() == window->winId(); }))
        << "another window lies over the point to click";
    x.Button(button, true);
    x.Button(button, false);
}

// Polls until the X server reports a frame for the window; returns an empty rectangle, after a
// recorded failure, if it never does.
QRect QUARNEDX_FrameOnScreen(CXClient& x, QWidget* window)
{
    QRect frame;
    QUARNEDX_SyncProgram();
    EXPECT_TRUE(QUARNEDX_Until([&] {
        int left = 0, top = 0, width = 0, height = 0;
        if (!x.Frame(window->winId(), left, top, width, height))
            return false;
        frame = QRect(left, top, width, height);
        return true;
    })) << "the X server does not show the window";
    return frame;
}

// Formats a rectangle for messages: QRect(10, 20, 300, 200) reads "300 x 200 at (10, 20)".
std::string QUARNEDX_Shown(QRect area)
{
    return std::to_string(area.width()) + " x " + std::to_string(area.height()) + " at (" + std::to_string(area.x()) +
           ", " + std::to_string(area.y()) + ")";
}

// The window's place from the X server plus the widget's offset inside its window. A window at
// (100, 50) with a button at (20, 300) inside it gives the button (120, 350). An empty rectangle
// means X reported no place.
QRect QUARNEDX_WidgetOnScreen(CXClient& x, QWidget* widget)
{
    int left = 0, top = 0, width = 0, height = 0;
    if (!x.Place(widget->window()->winId(), left, top, width, height))
        return {};
    return QRect(QPoint(left, top) + widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

void QUARNEDX_ExpectInsideScreen(CXClient& x, QWidget* window, const std::string& what)
{
    // Whatever the window has just been asked to become (a page shown, a
    // move back inside the screen) is done first.
    QUARNEDX_Ticks(2);
    int width = 0, height = 0;
    x.ScreenSize(width, height);
    // The screen is taken to start at (0, 0) with the size X reports.
    const QRect screen(0, 0, width, height);
    const QRect frame = QUARNEDX_FrameOnScreen(x, window);
    EXPECT_TRUE(screen.contains(frame)) << what << ": the window is " << QUARNEDX_Shown(frame) << " on a screen of "
                                        << QUARNEDX_Shown(screen);
    // OK and Cancel are checked only where the window has them; a window without them is no
    // failure.
    for (const auto& [id, name] : {std::pair{DLG_IDOK, "OK"}, std::pair{DLG_IDCANCEL, "Cancel"}})
        if (auto* button = DLG_Find<QAbstractButton>(window, id)) {
            const QRect shown = QUARNEDX_WidgetOnScreen(x, button);
            EXPECT_TRUE(screen.contains(shown)) << what << ": " << name << " is " << QUARNEDX_Shown(shown)
                                                << " on a screen of " << QUARNEDX_Shown(screen);
        }
}

// A screen grab of the 3D view's area, taken after the view has drawn fresh frames. A missing view
// gives an empty image and a failure.
QImage QUARNEDX_3DViewPicture()
{
    QWidget* view = QUARNEDX_Main() ? QUARNEDX_Main()->View(PANE_3D) : nullptr;
    if (!view) {
        ADD_FAILURE() << "there is no 3D view";
        return {};
    }
    const auto picture = [view] { return QTJOURNEY_Grab(QRect(view->mapToGlobal(QPoint(0, 0)), view->size())); };
    QOpenGLWidget* surface = view->findChild<QOpenGLWidget*>();
    EXPECT_TRUE(surface) << "the 3D view has no OpenGL surface";
    // Without an OpenGL surface, the grab is taken at once with no wait for drawing.
    if (!surface)
        return picture();
    int swapped = 0;
    const QMetaObject::Connection counting =
        QObject::connect(surface, &QOpenGLWidget::frameSwapped, [&swapped] { ++swapped; });
    surface->update();
    // A second update is asked for only once the first frame has been swapped, so the wait ends
    // after at least two frames, the last begun after this call.
    EXPECT_TRUE(QUARNEDX_Until([&] {
        if (swapped == 1)
            surface->update();
        return swapped >= 2;
    })) << "the 3D view draws no frame";
    QObject::disconnect(counting);
    QUARNEDX_SyncProgram();
    return picture();
}

// Grabs the main window's frame and puts a 28-pixel bar above it, with the title in white bold on
// blue. It saves the result as a PNG named from the journey and the moment, joined by "-", in the
// journey folder.
void QUARNEDX_SaveTitled(CJourney& journey, const char* moment)
{
    CMainWindow* main = QUARNEDX_Main();
    QUARNEDX_SyncProgram();
    const QImage window = QTJOURNEY_Grab(main->frameGeometry());
    const int bar = 28;
    QImage framed(window.width(), window.height() + bar, QImage::Format_RGB32);
    framed.fill(QColor(52, 72, 108));
    QPainter painter(&framed);
    QFont font = painter.font();
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(10, 0, framed.width() - 20, bar), Qt::AlignVCenter | Qt::AlignLeft,
                     main->windowTitle());
    painter.drawImage(0, bar, window);
    painter.end();
    const fs::path path =
        JOURNEY_Folder() / (JOURNEY_FileName(journey.Name()) + "-" + JOURNEY_FileName(moment) + ".png");
    EXPECT_TRUE(framed.save(QString::fromStdString(path.string()))) << path;
}

// Menus are matched by their exact text, mnemonic ampersand included (as in "&File"); with several
// matches the last one wins. Returns null, with a failure recorded, if no menu matches or the
// click does not open it.
QMenu* QUARNEDX_OpenMenu(CXClient& x, const QString& title)
{
    QMenuBar* bar = QUARNEDX_Main()->menuBar();
    QMenu* menu = nullptr;
    for (QAction* action : bar->actions())
        if (action->menu() && action->text() == title)
            menu = action->menu();
    EXPECT_TRUE(menu) << "no menu " << title.toStdString();
    if (!menu)
        return nullptr;
    QUARNEDX_Click(x, bar, bar->actionGeometry(menu->menuAction()).center());
    if (!QUARNEDX_Until([menu] { return menu->isVisible(); })) {
        ADD_FAILURE() << "a click on " << title.toStdString() << " in the menu bar does not open its menu";
        return nullptr;
    }
    // The menu at its place on the screen, its entries laid out.
    QUARNEDX_Ticks(2);
    return menu;
}

void QUARNEDX_ClickEntry(CXClient& x, QMenu* menu, QAction* entry)
{
    QUARNEDX_Click(x, menu, menu->actionGeometry(entry).center());
}

// The entry is matched by its exact text, and the last match wins. A missing entry closes the menu
// with Escape, so the next step does not meet an open menu.
void QUARNEDX_ChooseMenu(CXClient& x, const QString& title, const QString& entry)
{
    QMenu* menu = QUARNEDX_OpenMenu(x, title);
    if (!menu)
        return;
    QAction* item = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == entry)
            item = action;
    EXPECT_TRUE(item) << "no entry " << entry.toStdString() << " in " << title.toStdString();
    if (!item) {
        QUARNEDX_CloseMenu(x, menu);
        return;
    }
    QUARNEDX_ClickEntry(x, menu, item);
}

void QUARNEDX_CloseMenu(CXClient& x, QMenu* menu)
{
    x.Tap(XK_Escape);
    EXPECT_TRUE(QUARNEDX_Until([menu] { return !menu->isVisible(); })) << "Escape does not close the menu";
}

// Left Control is held down around a single tap of the key.
void QUARNEDX_CtrlKey(CXClient& x, unsigned long keysym)
{
    x.Key(XK_Control_L, true);
    x.Tap(keysym);
    x.Key(XK_Control_L, false);
}

namespace {

// Notes when QuarnEd reads an event of the X server that the test waits for.
class CEventWatch : public QObject {
public:
    explicit CEventWatch(std::function<bool(QEvent*)> awaited) : m_awaited(std::move(awaited))
    {
        qApp->installEventFilter(this);
    }
    ~CEventWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_awaited(event))
            seen = true;
        return QObject::eventFilter(watched, event);
    }
    bool seen = false;

private:
    std::function<bool(QEvent*)> m_awaited;
};

} // namespace

void QUARNEDX_Press(CXClient& x, unsigned long keysym, bool ctrl)
{
    // The watch exists before the key is sent, so a release read while it is still being sent is
    // not missed. It compares the release's native virtual key with the keysym sent.
    CEventWatch watch([keysym](QEvent* event) {
        return event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->nativeVirtualKey() == keysym;
    });
    if (ctrl)
        QUARNEDX_CtrlKey(x, keysym);
    else
        x.Tap(keysym);
    EXPECT_TRUE(QUARNEDX_Until([&] { return watch.seen; })) << "QuarnEd did not read the key";
    // What the key asked for is drawn at the main loop's next ticks.
    QUARNEDX_Ticks(2);
}

// Only the release is sent; the caller has pressed the button already, as QUARNEDX_ClickTop does.
// Any mouse release QuarnEd reads counts.
void QUARNEDX_LetGo(CXClient& x, unsigned button)
{
    CEventWatch watch([](QEvent* event) { return event->type() == QEvent::MouseButtonRelease; });
    x.Button(button, false);
    EXPECT_TRUE(QUARNEDX_Until([&] { return watch.seen; })) << "QuarnEd did not read the button let go of";
    QUARNEDX_Ticks(2);
}

void QUARNEDX_TypeInto(CXClient& x, QLineEdit* field, const std::string& text)
{
    ASSERT_TRUE(field) << "no field to type " << text << " into";
    // A window manager that gives a window the keyboard on a click holds
    // the click back until it has: Ctrl+A waits for the click to be read,
    // which would otherwise undo the selection.
    CEventWatch released([field](QEvent* event) { return event->type() == QEvent::MouseButtonRelease; });
    QUARNEDX_Click(x, field, field->rect().center());
    EXPECT_TRUE(QUARNEDX_Until([&] { return released.seen && field->hasFocus(); }))
        << "a click into the field gives it no focus";
    EXPECT_TRUE(QUARNEDX_Until([&] { return x.KeysReach(field->window()->winId()); }))
        << "the X server gives the field's window no keys";
    // Ctrl+A selects the field's old text so the typed text replaces it. The final check wants the
    // field to hold exactly the text typed.
    QUARNEDX_CtrlKey(x, XK_a);
    x.Type(text);
    EXPECT_TRUE(QUARNEDX_Until([&] { return field->text().toStdString() == text; }))
        << "the field reads \"" << field->text().toStdString() << "\" after \"" << text << "\" was typed";
}

// Only moves the pointer, with no click. It expects the view to take the focus when the pointer is
// over it, and gives the keyboard back to the main window first if another window is active.
void QUARNEDX_PointAt(CXClient& x, QWidget* view, QPoint at)
{
    if (!QUARNEDX_Main()->isActiveWindow())
        QUARNEDX_KeyboardInMain(x);
    const QPoint global = view->mapToGlobal(at);
    x.MoveTo(global.x(), global.y());
    EXPECT_TRUE(QUARNEDX_Until([view] { return view->hasFocus(); })) << "the view does not take the focus";
    // The keyboard comes back to the main window a moment after a dialog
    // has gone: keys typed next wait for it.
    EXPECT_TRUE(QUARNEDX_Until([&] { return x.KeysReach(view->window()->winId()); }))
        << "the X server gives the main window no keys";
}

// Taps the key and waits until WINGDI_GetEditMode reports the mode asked for.
void QUARNEDX_Mode(CXClient& x, unsigned long keysym, int mode)
{
    x.Tap(keysym);
    EXPECT_TRUE(QUARNEDX_Until([mode] { return WINGDI_GetEditMode() == mode; }))
        << "the mode's key over the view gave no mode " << mode;
}

void QUARNEDX_KeyboardInMain(CXClient& x)
{
    CMainWindow* main = QUARNEDX_Main();
    // Where a window manager runs, it is what gives the keyboard back, and
    // not always under load: a mapper then clicks the window (its status
    // bar, where a click does nothing else).
    if (x.WindowManagerRuns() && !QTest::qWaitForWindowActive(main, 1000))
        QUARNEDX_Click(x, main->StatusBar(), QPoint(main->StatusBar()->width() - 8, main->StatusBar()->height() / 2));
    EXPECT_TRUE(QTest::qWaitForWindowActive(main)) << "the main window does not get the keyboard back";
    EXPECT_TRUE(QUARNEDX_Until([&] { return x.KeysReach(main->winId()); }))
        << "the X server gives the main window no keys";
}

// The returned callback holds x by reference, so x must outlive every call of it. A message box
// with a No button gets that button clicked; any other window is closed.
std::function<void(QWidget*)> QUARNEDX_AnswerNo(CXClient& x)
{
    return [&x](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(modal));
        if (box && box->button(QMessageBox::No))
            QUARNEDX_Click(x, box->button(QMessageBox::No), box->button(QMessageBox::No)->rect().center());
        else
            modal->close();
    };
}

// Returns 0 after a failure when no tab has the title, so the caller then clicks the first tab.
static int quarnedx_TabOf(CPropertySheet* sheet, const char* title)
{
    for (int index = 0; index < sheet->Tabs()->count(); ++index)
        if (sheet->Tabs()->tabText(index) == title)
            return index;
    ADD_FAILURE() << "the sheet has no tab " << title;
    return 0;
}

// A sheet's tab clicked; its page once it is built and shown. Every tab of
// the sheet is in sight, none hidden behind scroll arrows.
QWidget* QUARNEDX_ShowTab(CXClient& x, CPropertySheet* sheet, const char* title)
{
    const int index = quarnedx_TabOf(sheet, title);
    QTabBar* tabs = sheet->Tabs()->tabBar();
    // Each tab must lie wholly inside the tab bar.
    for (int tab = 0; tab < tabs->count(); ++tab)
        EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(tab)))
            << "the sheet's tab " << tabs->tabText(tab).toStdString() << " is out of sight";
    QUARNEDX_Click(x, tabs, tabs->tabRect(index).center());
    EXPECT_TRUE(QUARNEDX_Until([&] { return sheet->Tabs()->currentIndex() == index && sheet->Page(index); }))
        << "a click on the tab " << title << " does not show its page";
    // The page laid out before it is read or kept as a picture.
    QUARNEDX_Ticks(2);
    return sheet->Page(index);
}

// A modal window opened by the action and worked by the answer (from the
// window's own event loop); done once the window has gone.
void QUARNEDX_RunModal(CJourney& journey, const char* name, const std::function<void()>& open,
                       const std::function<void(QWidget*)>& answer)
{
    {
        bool answered = false;
        CWhenModal when([&](QWidget* modal) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(modal));
            answer(modal);
            answered = true;
            // The answer's last click closes the window; one still up
            // after it would hold the journey in its event loop for ever.
            QPointer<QWidget> window(modal);
            // After any failure, there is no wait; the window is closed below instead, after a
            // picture is saved.
            EXPECT_TRUE(testing::Test::HasFailure() ||
                        QUARNEDX_Until([&] { return !window || !window->isVisible(); }))
                << "the window is still up after its answer";
            // A window that the answer could not finish is closed, so that
            // the journey can end.
            if (window && testing::Test::HasFailure()) {
                journey.SaveScreen(JOURNEY_FileName(std::string(name) + " failing").c_str());
                modal->close();
            }
        });
        CXClient x;
        QUARNEDX_KeyboardInMain(x);
        open();
        // Done only once the answer has run and no modal window is active.
        EXPECT_TRUE(QUARNEDX_Until([&] { return answered && !QApplication::activeModalWidget(); }))
            << "the window did not come up, or did not go";
    }
}

// The window's button of that id clicked (what it is called, for the
// message); a window without one is closed.
static void quarnedx_Button(CXClient& x, QWidget* window, int id, const char* name)
{
    auto* button = DLG_Find<QAbstractButton>(window, id);
    EXPECT_TRUE(button) << "the window has no " << name;
    if (button)
        QUARNEDX_Click(x, button, button->rect().center());
    else
        window->close();
}

void QUARNEDX_Ok(CXClient& x, QWidget* window)
{
    quarnedx_Button(x, window, DLG_IDOK, "OK");
}

void QUARNEDX_Cancel(CXClient& x, QWidget* window)
{
    quarnedx_Button(x, window, DLG_IDCANCEL, "Cancel");
}

// Polls every 5 ms for an active, visible message box not answered before. Each box is answered
// once, and its text is recorded in said in the order the boxes appear. The answer callback
// chooses the button to click, and x is held by reference, so it must outlive the watcher.
CEachBox::CEachBox(CXClient& x, std::function<QAbstractButton*(QMessageBox*)> answer) : m_watch(new QTimer)
{
    QObject::connect(m_watch, &QTimer::timeout, [this, &x, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || std::find(m_answered.begin(), m_answered.end(), box) != m_answered.end())
            return;
        m_answered.push_back(box);
        said.push_back(box->text().toStdString());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
        // One tick passes before the click, after the box is exposed.
        QUARNEDX_Ticks(1);
        QAbstractButton* button = answer(box);
        QUARNEDX_Click(x, button, button->rect().center());
    });
    m_watch->start(5);
}

CEachBox::~CEachBox()
{
    delete m_watch.data();
}

// Stops the polling; boxes that come up afterwards are left alone.
void CEachBox::Stop()
{
    if (m_watch)
        m_watch->stop();
}

void QUARNEDX_Exit(CJourney& journey, CXClient& x)
{
    // Any window that asks on the way out is answered with No.
    journey.Step("File > Exit, the unsaved changes not kept", [&] {
        CWhenModal answer(QUARNEDX_AnswerNo(x));
        QUARNEDX_KeyboardInMain(x);
        QUARNEDX_ChooseMenu(x, "&File", "E&xit");
        EXPECT_TRUE(QUARNEDX_Until(WINMAIN_QuitRequested)) << "QuarnEd is not ending after File > Exit";
    });
}

// The entry is found by its command through the main window's actions, not by text. A grey entry
// is recorded as a failure and is still clicked.
void QUARNEDX_ChooseCommand(CXClient& x, const QString& title, int command)
{
    QUARNEDX_KeyboardInMain(x);
    QMenu* opened = QUARNEDX_OpenMenu(x, title);
    ASSERT_TRUE(opened);
    QAction* entry = QUARNEDX_Main()->Action(command);
    ASSERT_TRUE(entry) << "no entry for the command";
    EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString() << " is grey";
    QUARNEDX_ClickEntry(x, opened, entry);
}

// Maps world x and z to a pixel of the top view.
QPoint QUARNEDX_OnTop(int x, int z)
{
    QWidget* top = QUARNEDX_Main()->View(PANE_TOP);
    return QPoint(WINGDI_WorldToScreenX(top, x), WINGDI_WorldToScreenZ(top, z));
}

// Pointing first 3 pixels off and then on the point means the pointer always moves onto it, even
// when it already rests there.
void QUARNEDX_HoverTop(CXClient& x, QPoint at)
{
    QWidget* top = QUARNEDX_Main()->View(PANE_TOP);
    QUARNEDX_PointAt(x, top, at + QPoint(3, 3));
    QUARNEDX_Ticks(2);
    QUARNEDX_PointAt(x, top, at);
    QUARNEDX_Ticks(2);
}

void QUARNEDX_ClickTop(CXClient& x, QPoint at, unsigned button)
{
    QUARNEDX_HoverTop(x, at);
    // The press goes straight to X; the release waits, through QUARNEDX_LetGo, until QuarnEd has
    // read it.
    x.Button(button, true);
    QUARNEDX_LetGo(x, button);
}

// The title as the X server holds it, once QuarnEd's requests have reached it.
std::string QUARNEDX_Title(CXClient& x)
{
    QUARNEDX_SyncProgram();
    return x.Title(QUARNEDX_Main()->winId());
}

void QUARNEDX_WriteBoxPrefab(const std::filesystem::path& path)
{
    // Each face's corners, facing out of the box.
    const int16_t h = 64;
    const int16_t sides[6][4][3] = {
        {{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}},     {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}},
        {{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}}, {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}},
        {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}}, {{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}},
    };
    // Each face gets its own four corners, none shared, so face k uses corners 4k to 4k+3 and the
    // box has 24 corners in all, each at ±64.
    std::vector<std::vector<int16_t>> corners;
    std::vector<std::vector<uint32_t>> faces;
    for (const auto& side : sides) {
        faces.emplace_back();
        for (const auto& corner : side) {
            faces.back().push_back(uint32_t(corners.size()));
            corners.push_back({corner[0], corner[1], corner[2]});
        }
    }
    // The prefab is written in binary with the wall texture named by file.
    std::ofstream(path, std::ios::binary) << TEST_MakePrefab(corners, faces, "wall_biobig04.png");
}

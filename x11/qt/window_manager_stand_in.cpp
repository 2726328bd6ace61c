#include "x11/qt/window_manager_stand_in.h"

#include "x11/keyboard_focus.h"
#include "x11/window_properties.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <vector>

static Display* x11qt_Display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool X11QT_WithoutWindowManager()
{
    Display* display = x11qt_Display();
    return display && !X11_WindowManagerRuns(display);
}

namespace {

// Keeps the program's windows in the order they came up (without a window
// manager the newest is on top), and hands the keyboard on when it went to
// no window.
class CKeyboardReturn : public QObject {
public:
    explicit CKeyboardReturn(QWidget* main) : QObject(qApp), m_main(main)
    {
        // Qt hears that its window lost the keyboard a moment after the X
        // server moved it.
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            if (!now)
                QTimer::singleShot(0, this, [this] { Return(); });
        });
        // Another program's window that had the keyboard (the game that Run
        // map started) tells this program nothing when it goes, and the X
        // server then gives the keyboard to no window: a look now and then
        // finds that, and hands the keyboard back as well.
        auto* look = new QTimer(this);
        connect(look, &QTimer::timeout, this, [this] { Return(); });
        look->start(250);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            // Menus and tool tips never take the keyboard from their window.
            const Qt::WindowType type = window->windowType();
            if (!window->isWindow() || window == m_main || type == Qt::Popup || type == Qt::ToolTip ||
                type == Qt::Desktop)
                return false;
            m_shown.erase(std::remove(m_shown.begin(), m_shown.end(), window), m_shown.end());
            if (event->type() == QEvent::Show)
                m_shown.emplace_back(window);
            else
                QTimer::singleShot(0, this, [this] { Return(); });
        }
        return false;
    }

    // Where the keyboard went to no window (the root took it as a window of
    // this program went), the window beneath takes it: the modal dialog
    // still up, else the newest window still up, else main. Where another
    // program's window has it (the game that Run map started), it stays.
    void Return()
    {
        Display* display = x11qt_Display();
        const QWindow* focus = QGuiApplication::focusWindow();
        // While a menu is open Qt leaves the keyboard where it is.
        if ((focus && focus->isVisible()) || QApplication::activePopupWidget() || !display ||
            !X11_KeyboardInNoWindow(display))
            return;
        m_shown.erase(std::remove_if(m_shown.begin(), m_shown.end(),
                                     [](const QPointer<QWidget>& window) { return !window || !window->isVisible(); }),
                      m_shown.end());
        QWidget* beneath = QApplication::activeModalWidget();
        if (!beneath && !m_shown.empty())
            beneath = m_shown.back();
        if (!beneath && m_main && m_main->isVisible())
            beneath = m_main;
        if (beneath)
            beneath->activateWindow();
    }

private:
    QPointer<QWidget> m_main;
    std::vector<QPointer<QWidget>> m_shown;
};

} // namespace

void X11QT_ReturnKeyboardWhenWindowsGo(QWidget* main)
{
    if (!qApp || !X11QT_WithoutWindowManager())
        return;
    static QPointer<CKeyboardReturn> watcher;
    delete watcher;
    watcher = new CKeyboardReturn(main);
    qApp->installEventFilter(watcher);
    // The window that comes up takes the keyboard, as a window manager
    // gives a new window.
    QTimer::singleShot(0, watcher, [] {
        if (watcher)
            watcher->Return();
    });
}

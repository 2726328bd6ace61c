/*
 * Turns Qt's events on the editor's view widgets into view input. On a 2D view, keys and mouse
 * events go first to WINGDI_HandleViewInput and, when its low byte reports them unhandled, to the
 * map model's MAP_HandleViewInput; the 3D view sends them to the map model alone. Each result then
 * passes through views_Result, whose high byte repaints every view through the main window. The
 * file-scope views_current, shared by both view kinds, decides when moving into a view ends a drag
 * or cancels a creation. OpenGL panes get a child surface for the renderer, or paint black where
 * the platform has none.
 */
#include "editor/app/view_windows.h"

#include "core/input.h"
#include "editor/app/app_main.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/editor_input.h"
#include "editor/app/main_window.h"
#include "editor/renderer/renderer.h"
#include "editor/app/wingdi_paint.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/editing/view_tools.h"
#include "editor/model/map.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

static void views_RedrawAll()
{
    // WINMAIN_GetMainWindowObject can give null, and then nothing is repainted.
    if (CMainWindow* main = WINMAIN_GetMainWindowObject())
        main->RedrawAll();
}

// A result whose high byte asks for every view to be repainted.
static void views_Result(int result)
{
    // The low byte tells whether a handler took the input and is ignored here: 0x101 repaints
    // every view, 0x001 repaints none.
    if (result >> 8)
        views_RedrawAll();
}

// The view the pointer was last in. Entering another one counts whether or
// not the window system has moved the focus there yet.
static QPointer<QWidget> views_current;

bool VIEWS_EnterView(QWidget* view)
{
    // A view that has the focus or is already current is not a change of view, so nothing ends and
    // the result is false.
    if (view->hasFocus() || view == views_current) {
        views_current = view;
        return false;
    }
    views_current = view;
    // The two calls are stored in separate values so the creation is cancelled even when a drag
    // was ended; joining them with || would skip the second call.
    const bool ended = MAP_EndDrag() != 0;
    const bool cancelled = MAP_CancelCreation() != 0;
    return ended || cancelled;
}

// The key of an event as the views take it: Tab reaches them instead of
// moving the focus.
static bool views_IsTab(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast holds because the event type was checked to be a key press just above.
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

// ---------------------------------------------------------------------------
// 2D views.

CGdiWindow::CGdiWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("GDIWindow");
    // Mouse tracking delivers moves with no button held, which VIEWS_EnterView and the cursor
    // status depend on.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // The paint covers the whole widget with the rendered picture, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CGdiWindow::Redraw()
{
    // repaint paints before returning, where update would only queue a paint.
    repaint();
}

void CGdiWindow::paintEvent(QPaintEvent*)
{
    WINGDI_PaintView(this);
}

bool CGdiWindow::event(QEvent* event)
{
    // Tab is taken here, before QWidget::event can use it to move the focus; focusNextPrevChild
    // returning false backs this up.
    if (views_IsTab(event)) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void CGdiWindow::keyPressEvent(QKeyEvent* event)
{
    // A key EDITORINPUT_VirtualKey does not map comes back as zero and is dropped.
    const int key = EDITORINPUT_VirtualKey(event->key());
    if (!key)
        return;
    // The 2D view's own handler goes first; when its low byte is zero the map model's tools get
    // the key, and their result replaces the first one.
    int result = WINGDI_HandleViewInput(this, VIEWEVENT_KEYDOWN, key, 0, 0);
    if (!(result & 0xFF))
        result = MAP_HandleViewInput(this, ViewEvent{VIEWEVENT_KEYDOWN, uint32_t(key), 0, 0});
    views_Result(result);
}

// A mouse event for the map model's tools: the button-state word holds the
// left button in bit 0.
static ViewEvent views_MouseEvent(int kind, const QPoint& at, Qt::MouseButtons buttons)
{
    // Only the left button is carried in the button word; the right button's state is not passed
    // on.
    return ViewEvent{uint32_t(kind), (buttons & Qt::LeftButton) ? VIEWEVENT_LEFT_HELD : 0u, at.x(), at.y()};
}

void CGdiWindow::Mouse(int kind, const QPoint& at, Qt::MouseButtons buttons)
{
    // The view-change check runs before the input is handled, so the tools see this event with any
    // drag or creation already ended.
    if (kind == VIEWEVENT_MOUSEMOVE && VIEWS_EnterView(this))
        views_RedrawAll();
    // Every mouse event, moves included, takes the focus, so keys go to the view under the
    // pointer.
    setFocus(Qt::MouseFocusReason);
    if (CMainWindow* main = WINMAIN_GetMainWindowObject()) {
        main->UpdateStatus(this, 0x60);
        main->UpdateCursorStatus(this, at.x(), at.y());
    }
    // Same two-stage dispatch as keys: the 2D view first, the map model only when the low byte is
    // zero.
    int result = WINGDI_HandleViewInput(this, kind, 0, at.x(), at.y());
    if (!(result & 0xFF))
        result = MAP_HandleViewInput(this, views_MouseEvent(kind, at, buttons));
    views_Result(result);
}

void CGdiWindow::mouseMoveEvent(QMouseEvent* event)
{
    Mouse(VIEWEVENT_MOUSEMOVE, event->position().toPoint(), event->buttons());
}

void CGdiWindow::mousePressEvent(QMouseEvent* event)
{
    // Only the left and right buttons reach the handlers; the middle and other buttons are
    // ignored.
    if (event->button() == Qt::LeftButton)
        Mouse(VIEWEVENT_LBUTTONDOWN, event->position().toPoint(), event->buttons());
    else if (event->button() == Qt::RightButton)
        Mouse(VIEWEVENT_RBUTTONDOWN, event->position().toPoint(), event->buttons());
}

void CGdiWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Mouse(VIEWEVENT_LBUTTONUP, event->position().toPoint(), event->buttons());
    else if (event->button() == Qt::RightButton)
        Mouse(VIEWEVENT_RBUTTONUP, event->position().toPoint(), event->buttons());
}

void CGdiWindow::wheelEvent(QWheelEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The wheel's vertical angle delta goes in the key argument. Only the 2D view's handler sees
    // it, and a repaint request redraws this view alone.
    if (WINGDI_HandleViewInput(this, VIEWEVENT_MOUSEWHEEL, event->angleDelta().y(), at.x(), at.y()) >> 8)
        Redraw();
}

// ---------------------------------------------------------------------------
// OpenGL surfaces.

bool VIEWS_HasOpenGL()
{
    const QString platform = QGuiApplication::platformName();
    // Every platform other than these two is taken to have OpenGL.
    return platform != "offscreen" && platform != "minimal";
}

CGLSurface::CGLSurface(QWidget* pane, std::function<void()> draw) : QOpenGLWidget(pane), m_draw(std::move(draw))
{
    // The surface lets mouse events through to the pane beneath and never takes the focus, so the
    // pane's handlers keep all input.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // This is only the starting size; the layout added by views_Surface keeps it matched
    // afterwards.
    setGeometry(pane->rect());
}

void CGLSurface::paintGL()
{
    editor::RENDERER_PaintSurface(this, m_draw);
}

// A surface that follows its pane's size.
static CGLSurface* views_Surface(QWidget* pane, std::function<void()> draw)
{
    // Null means the pane paints itself black, which the panes' Redraw and paintEvent check for.
    if (!VIEWS_HasOpenGL())
        return nullptr;
    auto* surface = new CGLSurface(pane, std::move(draw));
    // Built with the pane as parent, the layout becomes the pane's layout and, with zero margins,
    // stretches the surface over the whole pane as the pane resizes.
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface);
    return surface;
}

// ---------------------------------------------------------------------------
// The 3D view. Without a renderer it shows an empty (black) picture.

CD3DWindow::CD3DWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("D3DWindow");
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_surface = views_Surface(this, [] { editor::RENDERER_RenderScene(); });
}

void CD3DWindow::Redraw()
{
    // With a surface, update schedules paintGL; without one, a plain paint that fills black.
    if (m_surface)
        m_surface->update();
    else
        update();
}

void CD3DWindow::paintEvent(QPaintEvent*)
{
    // With a surface nothing is painted here, because the surface covers the pane.
    if (!m_surface)
        QPainter(this).fillRect(rect(), Qt::black);
}

bool CD3DWindow::event(QEvent* event)
{
    if (views_IsTab(event)) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void CD3DWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = EDITORINPUT_VirtualKey(event->key());
    if (!key)
        return;
    // Key 9 never reaches the map model. When INPUT_IsKeyboardCreated is false it steps to the
    // next edit mode, wrapping from EDITMODE_COUNT - 1 to 0, and repaints every view; otherwise it
    // is consumed with no effect.
    if (key == 9) {
        if (!INPUT_IsKeyboardCreated()) {
            WINGDI_SetEditMode((WINGDI_GetEditMode() + 1) % EDITMODE_COUNT, this, false);
            views_RedrawAll();
        }
        return;
    }
    // Other keys skip the 2D view handler and go straight to the map model.
    views_Result(MAP_HandleViewInput(this, ViewEvent{VIEWEVENT_KEYDOWN, uint32_t(key), 0, 0}));
}

void CD3DWindow::Mouse(int kind, const QPoint& at, Qt::MouseButtons buttons)
{
    if (kind == VIEWEVENT_MOUSEMOVE && VIEWS_EnterView(this))
        views_RedrawAll();
    setFocus(Qt::MouseFocusReason);
    // Unlike the 2D view, neither the status bar nor WINGDI_HandleViewInput takes part here.
    views_Result(MAP_HandleViewInput(this, views_MouseEvent(kind, at, buttons)));
}

void CD3DWindow::mouseMoveEvent(QMouseEvent* event)
{
    Mouse(VIEWEVENT_MOUSEMOVE, event->position().toPoint(), event->buttons());
}

void CD3DWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Mouse(VIEWEVENT_LBUTTONDOWN, event->position().toPoint(), event->buttons());
    else if (event->button() == Qt::RightButton)
        Mouse(VIEWEVENT_RBUTTONDOWN, event->position().toPoint(), event->buttons());
}

void CD3DWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Mouse(VIEWEVENT_LBUTTONUP, event->position().toPoint(), event->buttons());
    else if (event->button() == Qt::RightButton)
        Mouse(VIEWEVENT_RBUTTONUP, event->position().toPoint(), event->buttons());
}

// ---------------------------------------------------------------------------
// Previews.

void VIEWS_AddPictureWindow(int kind, QWidget* window)
{
    editor::RENDERER_AddNewWindow(kind, window);
    // When the registration left errors and did not make this window the renderer's window of that
    // kind, the errors are shown at once and cleared; errors are left in place when the window did
    // become current.
    if (ERROR_GetNumErrors() > 0 && editor::RENDERER_GetWindow(kind) != window) {
        DIALOG_Errors(WINMAIN_GetMainWindow());
        ERROR_ClearErrors();
    }
}

CPreviewWindow::CPreviewWindow(QWidget* parent, int kind) : QWidget(parent), m_kind(kind)
{
    setObjectName(kind == 1 ? "D3DFacePreviewWindow" : "D3DThingPreviewWindow");
    // The lambda holds this, and the surface is a child of this window, so the lambda is destroyed
    // along with it.
    m_surface = views_Surface(this, [this] {
        if (m_kind == 1) {
            editor::RENDERER_RenderFacePreview(editor::RENDERER_GetWindow(1));
            // dynamic_cast yields null when the 3D view window is absent or of another class, and
            // then only the preview is drawn.
            if (auto* view = dynamic_cast<CD3DWindow*>(WININPUT_Get3DViewWindow()))
                view->Redraw();
        } else {
            bool viewBack = false;
            // THINGEDIT_GetPreviewType sets viewBack through its reference.
            const EditorObjectType* type = THINGEDIT_GetPreviewType(this, viewBack);
            editor::RENDERER_RenderThingPreview(this, type, viewBack);
        }
    });
}

void CPreviewWindow::Redraw()
{
    if (m_surface)
        m_surface->update();
    else
        update();
}

void CPreviewWindow::paintEvent(QPaintEvent*)
{
    if (!m_surface)
        QPainter(this).fillRect(rect(), Qt::black);
}

// ---------------------------------------------------------------------------
// Progress window.

CProgressWindow::CProgressWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("StatusWindow");
    resize(192, 64);
    setAutoFillBackground(true);
    // The window stays hidden until SetText gives it text.
    hide();
}

void CProgressWindow::SetText(const char* text)
{
    m_text = text ? QString::fromUtf8(text) : QString();
    // Null and empty text both hide the window and repaint every view.
    if (m_text.isEmpty()) {
        hide();
        views_RedrawAll();
        return;
    }
    const QRect desktop = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 800, 600);
    // The window is centred horizontally with its top a third of the way down plus 32. On a
    // 1920x1080 screen it sits at (864, 392); with no primary screen an 800x600 desktop gives
    // (304, 232).
    setGeometry(desktop.width() / 2 - 96, desktop.height() / 3 + 32, 192, 64);
    raise();
    show();
    // repaint draws the text before SetText returns instead of waiting for the event loop.
    repaint();
}

void CProgressWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(palette().dark().color(), 2));
    // A 2-pixel pen is centred on its path, so inset by one pixel it stays inside the window.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
    if (!m_text.isEmpty()) {
        painter.setPen(palette().windowText().color());
        // The baseline sits one ascent below y 21, which puts the top of the text 21 pixels down
        // and 16 in from the left.
        painter.drawText(QPoint(16, 21 + painter.fontMetrics().ascent()), m_text);
    }
}

// ---------------------------------------------------------------------------
// Client area.

CClientArea::CClientArea(QWidget* parent) : QWidget(parent)
{
    setObjectName("Client");
}

void CClientArea::mousePressEvent(QMouseEvent* event)
{
    // Only the left button is passed on, with the position in the client area's coordinates.
    if (event->button() == Qt::LeftButton)
        if (CMainWindow* main = WINMAIN_GetMainWindowObject())
            main->ClientMousePress(event->position().toPoint());
}

void CClientArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        if (CMainWindow* main = WINMAIN_GetMainWindowObject())
            main->ClientMouseRelease(event->position().toPoint());
}

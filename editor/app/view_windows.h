// The windows of the panes and small windows: the 2D views ("GDIWindow"), the
// 3D view ("D3DWindow"), the face and thing previews, and the progress
// window ("StatusWindow"). They turn Qt's paint, key and mouse events into
// the view input of the 2D views and the map model's tools, and tell the
// main window to repaint or refresh its status bar.
#pragma once

#include <QOpenGLWidget>
#include <QWidget>

#include <functional>

// The OpenGL surface of a pane that the renderer draws: the pane itself
// receives the input, the surface only shows the picture. Where Qt's
// platform has no OpenGL (the offscreen platform of the tests) a pane has no
// surface and shows black.
class CGLSurface : public QOpenGLWidget {
public:
    CGLSurface(QWidget* pane, std::function<void()> draw);

protected:
    void paintGL() override;

private:
    std::function<void()> m_draw;
};

// Whether Qt's platform can draw with OpenGL.
bool VIEWS_HasOpenGL();

class CGdiWindow : public QWidget {
public:
    explicit CGdiWindow(QWidget* parent);
    // WM_USER+1: repaint at once.
    void Redraw();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void Mouse(int kind, const QPoint& at, Qt::MouseButtons buttons);
};

class CD3DWindow : public QWidget {
public:
    explicit CD3DWindow(QWidget* parent);
    void Redraw();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void Mouse(int kind, const QPoint& at, Qt::MouseButtons buttons);
    CGLSurface* m_surface = nullptr;
};

// Registers a picture window with the renderer (1 the face sheet's page,
// 2 the texture grid, 3 the thing preview); where the renderer cannot draw
// into it (out of video memory) the Errors dialog says so at once.
void VIEWS_AddPictureWindow(int kind, QWidget* window);

// The face preview (kind 1) and thing preview (kind 3) of the sheets.
class CPreviewWindow : public QWidget {
public:
    CPreviewWindow(QWidget* parent, int kind);
    void Redraw();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_kind;
    CGLSurface* m_surface = nullptr;
};

class CProgressWindow : public QWidget {
public:
    explicit CProgressWindow(QWidget* parent);
    // WM_USER+6: a text shows the window at once, none hides it.
    void SetText(const char* text);
    const QString& Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The main window's client area: hosts the bars and panes and drags the
// split.
class CClientArea : public QWidget {
public:
    explicit CClientArea(QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Focus follows the mouse: entering another view ends a drag and cancels a
// face or prism being drawn; true when that changed anything.
bool VIEWS_EnterView(QWidget* view);

// The texture chooser's grid window ("D3DTextureSelectionWindow"): a client
// of 692 x 487 pixels, which the renderer fills with thumbnails, over the
// texture selection state; its scroll bar counts rows.
#pragma once

#include <QWidget>

#include <functional>

class QScrollBar;
class CGLSurface;

constexpr int TEXTUREGRID_WIDTH = 692;
constexpr int TEXTUREGRID_HEIGHT = 487;

class CTextureGrid : public QWidget {
public:
    CTextureGrid(QWidget* parent, QScrollBar* scrollBar);
    // The scroll range after the shown textures or the zoom changed.
    void UpdateRange();
    void ScrollTo(int row);
    // The zoom changed from one index to another: the dialog's zoom box
    // follows and the top row's texture stays in view.
    void ZoomChanged(int oldZoom, int newZoom);
    // The grid's input: 1 a letter, 3 a move, 4 a press, as the state takes them.
    void Input(int kind, int key, int x, int y);

    std::function<void()> onChange; // the hovered or selected texture changed
    std::function<void()> onAccept; // a double click on a texture
    std::function<void(int)> onZoom;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Redraw();
    QScrollBar* m_scrollBar;
    CGLSurface* m_surface = nullptr;
};

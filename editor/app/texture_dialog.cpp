// "Choose texture": the grid of the face textures (drawn by the renderer)
// with its scroll bar, zoom and hide-unused filter, exchanging the texture
// name with a texture field.
#include "core/text.h"
#include "editor/app/dialog_support.h"
#include "editor/app/editor_dialogs.h"
#include "editor/renderer/renderer.h"
#include "editor/app/texture_selection.h"
#include "editor/app/texture_window.h"
#include "editor/app/view_windows.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/sheet_state.h"
#include "editor/model/texture_catalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

// ---------------------------------------------------------------------------
// The grid window.

CTextureGrid::CTextureGrid(QWidget* parent, QScrollBar* scrollBar) : QWidget(parent), m_scrollBar(scrollBar)
{
    setObjectName("D3DTextureSelectionWindow");
    // Mouse tracking delivers moves without a pressed button to mouseMoveEvent, which updates the
    // hovered texture.
    setMouseTracking(true);
    // StrongFocus lets arrow and letter keys reach keyPressEvent after the grid is clicked or
    // tabbed to.
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(TEXTUREGRID_WIDTH, TEXTUREGRID_HEIGHT);
    if (VIEWS_HasOpenGL()) {
        // This child surface covers the whole grid. On each paint it takes a fresh
        // TextureGridState and draws it through the renderer.
        m_surface = new CGLSurface(this, [this] {
            TextureGridState grid;
            TEXSEL_GetGrid(grid);
            editor::RENDERER_RenderTextureSelection(this, grid);
        });
        m_surface->setGeometry(rect());
    }
    // Changes made on the bar go through ScrollTo, which sets the bar again with its signals
    // blocked, so the call does not come back here.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int row) { ScrollTo(row); });
    UpdateRange();
}

void CTextureGrid::UpdateRange()
{
    // Signals are blocked because shrinking the range can move the value, and that must not
    // re-enter ScrollTo. The page step of 6 matches the visible rows at zoom 0.
    const bool blocked = m_scrollBar->blockSignals(true);
    m_scrollBar->setRange(0, TEXSEL_GetMaxScrollRow());
    m_scrollBar->setPageStep(6);
    m_scrollBar->blockSignals(blocked);
}

void CTextureGrid::ScrollTo(int row)
{
    // With 40 shown textures at 8 per row there are 5 rows and 6 visible ones, so the maximum is 0
    // and any row becomes 0.
    row = std::clamp(row, 0, TEXSEL_GetMaxScrollRow());
    const bool blocked = m_scrollBar->blockSignals(true);
    m_scrollBar->setValue(row);
    m_scrollBar->blockSignals(blocked);
    // The selection state stores its scroll in units: the row times the thumbnail size.
    TEXSEL_ScrollToRow(row);
    Redraw();
}

void CTextureGrid::Redraw()
{
    if (m_surface)
        m_surface->update();
    else
        update();
}

void CTextureGrid::ZoomChanged(int oldZoom, int newZoom)
{
    (void)oldZoom;
    // The texture at the top row before the change stays in view.
    const int32_t first = TEXSEL_GetFirstTextureOfRow(m_scrollBar->value());
    // onZoom lets the dialog's combo follow a zoom made with the wheel.
    if (onZoom)
        onZoom(newZoom);
    UpdateRange();
    int32_t position = 0;
    // Counts the shown textures before that one and divides by the current per-row count. With
    // every texture shown at 4 per row, texture 20 lands on row 5.
    for (int32_t i = 0; i < first; ++i)
        position += TEXSEL_IsShown(i);
    ScrollTo(position / TEXSEL_GetPerRow());
}

void CTextureGrid::paintEvent(QPaintEvent*)
{
    // Without a GL surface the grid only shows black.
    if (!m_surface)
        QPainter(this).fillRect(rect(), Qt::black);
}

void CTextureGrid::Input(int kind, int key, int x, int y)
{
    // Scrolling, notifying and repainting happen only when the input reports a change. A letter
    // (kind 1) moves the selection, so the grid scrolls to the selection's row.
    if (TEXSEL_HandleInput(kind, key, x, y) & TEXSEL_CHANGED) {
        if (kind == 1)
            ScrollTo(TEXSEL_GetSelectedRow());
        if (onChange)
            onChange();
        Redraw();
    }
}

void CTextureGrid::keyPressEvent(QKeyEvent* event)
{
    // Any key other than Up, Down or A to Z goes to QWidget's handler, which passes it on to the
    // parent.
    if (event->key() == Qt::Key_Up)
        ScrollTo(m_scrollBar->value() - 1);
    else if (event->key() == Qt::Key_Down)
        ScrollTo(m_scrollBar->value() + 1);
    else if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        Input(1, event->key(), 0, 0);
    else
        QWidget::keyPressEvent(event);
}

void CTextureGrid::mouseMoveEvent(QMouseEvent* event)
{
    Input(3, 0, int(event->position().x()), int(event->position().y()));
}

void CTextureGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    // The hover is updated at the press point first, because a click (kind 4) selects whatever is
    // hovered.
    Input(3, 0, int(event->position().x()), int(event->position().y()));
    Input(4, 0, int(event->position().x()), int(event->position().y()));
}

void CTextureGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double-click accepts the dialog only when the pointer is over a texture. Its first click
    // has already selected that texture through mousePressEvent.
    Input(3, 0, int(event->position().x()), int(event->position().y()));
    if (TEXSEL_GetHovered() != -1 && onAccept)
        onAccept();
}

void CTextureGrid::wheelEvent(QWheelEvent* event)
{
    // Without Ctrl, each wheel event scrolls one row in the delta's direction, whatever the
    // delta's size. With Ctrl it steps the zoom, and ZoomChanged runs only if the zoom actually
    // moved.
    const int delta = event->angleDelta().y();
    if (!(event->modifiers() & Qt::ControlModifier)) {
        ScrollTo(m_scrollBar->value() + (delta > 0 ? -1 : 1));
        return;
    }
    const int oldZoom = TEXSEL_GetZoom();
    if (delta > 0 ? TEXSEL_ZoomIn() : TEXSEL_ZoomOut())
        ZoomChanged(oldZoom, TEXSEL_GetZoom());
}

// ---------------------------------------------------------------------------
// The dialog.

namespace {

void texturedialog_Caption(QLabel* name, QLabel* size, int32_t index)
{
    // A negative index (nothing selected or hovered) or a missing entry clears both labels.
    const TextureEntry* entry = index >= 0 ? TEXTURE_GetTexture(size_t(index)) : nullptr;
    if (!entry) {
        name->clear();
        size->clear();
        return;
    }
    char text[80];
    // The name is copied with 64 as the limit, below the 80-byte buffer, which leaves room for the
    // 10 characters of " (default)".
    TEXT_Copy(text, 64, entry->name);
    if (TEXT_EqualNoCase(entry->name, SETTINGS_GetDefaultFaceTexture()))
        TEXT_Append(text, " (default)");
    name->setText(QString::fromUtf8(text));
    size->setText(QString("%1 x %2").arg(entry->imageWidth).arg(entry->imageHeight));
}

} // namespace

void DIALOG_ChooseTexture(QWidget* parent, QLineEdit* field)
{
    // The field's current text decides which texture starts out selected.
    const std::string current = DLG_GetText(field, 259);
    QDialog dialog(parent);
    dialog.setObjectName("106");
    dialog.setWindowTitle("Choose texture");
    auto* layout = new QVBoxLayout(&dialog);
    auto* captions = new QHBoxLayout;
    QLabel* selectedName = DLG_Label(&dialog, 1057, "");
    QLabel* selectedSize = DLG_Label(&dialog, 1058, "");
    QLabel* hoveredName = DLG_Label(&dialog, 1061, "");
    QLabel* hoveredSize = DLG_Label(&dialog, 1060, "");
    for (QLabel* label : {selectedName, selectedSize, hoveredName, hoveredSize})
        captions->addWidget(label);
    layout->addLayout(captions);
    auto* box = new QGroupBox("Texture display", &dialog);
    box->setObjectName("1059");
    auto* boxLayout = new QHBoxLayout(box);
    auto* scrollBar = new QScrollBar(Qt::Vertical, box);
    auto* grid = new CTextureGrid(box, scrollBar);
    boxLayout->addWidget(grid);
    boxLayout->addWidget(scrollBar);
    layout->addWidget(box);
    auto* options = new QHBoxLayout;
    QCheckBox* hide = DLG_Check(&dialog, 1022, "Hide unused textures", false);
    hide->setChecked(TEXSEL_GetHideUnused());
    options->addWidget(hide);
    QComboBox* zoom = DLG_Combo(&dialog, 1266, {"1x", "2x", "4x"});
    zoom->setCurrentIndex(TEXSEL_GetZoom());
    options->addWidget(new QLabel("Zoom:", &dialog));
    options->addWidget(zoom);
    layout->addLayout(options);
    layout->addWidget(DLG_OkCancel(&dialog));
    // Registers the grid as picture window 2. The same number is removed once exec returns.
    VIEWS_AddPictureWindow(2, grid);

    // Selection and default are reset on every opening and then found by a case-insensitive name
    // match. With duplicate names, the last matching entry wins.
    TEXSEL_SetSelected(-1);
    TEXSEL_SetDefault(-1);
    for (size_t i = 0; i < TEXTURE_GetNumTextures(); ++i) {
        TextureEntry* entry = TEXTURE_GetTexture(i);
        // Used flags are rebuilt on every opening: cleared here, then set for each texture that a
        // map face refers to. Hide unused textures filters on these flags.
        entry->used = 0;
        if (TEXT_EqualNoCase(entry->name, SETTINGS_GetDefaultFaceTexture()))
            TEXSEL_SetDefault(int32_t(i));
        if (!current.empty() && TEXT_EqualNoCase(entry->name, current.c_str())) {
            TEXSEL_SetSelected(int32_t(i));
            texturedialog_Caption(selectedName, selectedSize, int32_t(i));
        }
    }
    for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
        if (const EditorFace* face = MAP_GetFace(i); face && face->texture)
            const_cast<TextureEntry*>(face->texture)->used = 1;
    // The range and scroll are set after the flags, because with Hide unused on both depend on
    // them.
    grid->UpdateRange();
    grid->ScrollTo(TEXSEL_GetSelectedRow());
    hoveredName->clear();
    hoveredSize->clear();

    // Both captions are refreshed on any change, since hover and selection change through the same
    // input path.
    grid->onChange = [&] {
        texturedialog_Caption(selectedName, selectedSize, TEXSEL_GetSelected());
        texturedialog_Caption(hoveredName, hoveredSize, TEXSEL_GetHovered());
    };
    grid->onAccept = [&] { dialog.accept(); };
    // Signals are blocked so that setting the combo does not run its own handler and zoom a second
    // time.
    grid->onZoom = [zoom](int index) {
        const bool blocked = zoom->blockSignals(true);
        zoom->setCurrentIndex(index);
        zoom->blockSignals(blocked);
    };
    QObject::connect(hide, &QCheckBox::toggled, &dialog, [grid](bool on) {
        TEXSEL_SetHideUnused(on);
        grid->UpdateRange();
        // The filter changes the row count, so the view goes back to the selected texture's row.
        // It goes to the top when no texture is selected or the selected one is hidden.
        grid->ScrollTo(TEXSEL_GetSelectedRow());
        grid->update();
    });
    QObject::connect(zoom, &QComboBox::currentIndexChanged, &dialog, [grid](int index) {
        // Ignores the -1 of an emptied combo and any index that is already the current zoom.
        if (index < 0 || index == TEXSEL_GetZoom())
            return;
        const int old = TEXSEL_GetZoom();
        TEXSEL_SetZoom(index);
        grid->ZoomChanged(old, index);
    });

    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The picture window is removed whether the dialog was accepted or not.
    editor::RENDERER_RemoveWindow(2);
    // The field is written only when the dialog was accepted with a selection. Cancelling leaves
    // the field unchanged.
    if (accepted && TEXSEL_GetSelected() >= 0)
        if (const TextureEntry* entry = TEXTURE_GetTexture(size_t(TEXSEL_GetSelected())))
            DLG_SetText(field, entry->name);
}

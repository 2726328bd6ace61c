/*
 * Fills the editing tools' hook table with functions that turn the model's requests into calls on
 * the Qt widgets, the 2D and 3D views, the renderer, the dialogs, input and the clipboard. Each
 * window arrives as a void* and is cast back to a QWidget*. The selection block is put on and
 * taken from the clipboard under EDITOR_CLIPBOARD_TYPE only.
 */
#include "editor/app/editing_seam.h"

#include "core/input.h"
#include "editor/app/app_main.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/main_window.h"
#include "editor/renderer/renderer.h"
#include "editor/app/ui_seam.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMimeData>
#include <QWidget>

static QWidget* seam_Widget(void* window)
{
    // The handle is cast back without any check, so it must be a QWidget or null.
    return static_cast<QWidget*>(window);
}

static int seam_ViewKind(void* window)
{
    // The 3D view window is recognised before the view records are searched; a window with no view
    // record gives -1.
    if (window && window == WININPUT_Get3DViewWindow())
        return VIEWKIND_3D;
    const ViewRecord* view = WINGDI_LookUpWindow(seam_Widget(window));
    return view ? view->kind : -1;
}

static int32_t seam_ScreenToWorld(void* window, bool vertical, int32_t pixel)
{
    // FindWindow's result is dereferenced, so the window must be a registered view.
    const ViewRecord& view = *WINGDI_FindWindow(seam_Widget(window));
    return vertical ? WINGDI_ScreenToWorldV(view, pixel) : WINGDI_ScreenToWorldH(view, pixel);
}

static int32_t seam_WorldToScreen(void* window, bool vertical, int32_t world)
{
    const ViewRecord& view = *WINGDI_FindWindow(seam_Widget(window));
    return vertical ? WINGDI_WorldToScreenV(view, world) : WINGDI_WorldToScreenH(view, world);
}

static int32_t seam_ViewCenter(int axis)
{
    // Axis 0 is X and 1 is Y; any other axis gives Z.
    return axis == 0 ? WINGDI_GetViewCenterX() : axis == 1 ? WINGDI_GetViewCenterY() : WINGDI_GetViewCenterZ();
}

static bool seam_Cursor(void* window, int32_t& x, int32_t& y)
{
    QWidget* widget = seam_Widget(window);
    if (!widget)
        return false;
    // The global cursor is mapped into the widget's coordinates, so the result can lie outside the
    // widget, negative included. With a null widget, x and y are left as they were.
    const QPoint at = widget->mapFromGlobal(QCursor::pos());
    x = at.x();
    y = at.y();
    return true;
}

static void seam_EditDialog(int dialog, void* window)
{
    // With no window given, the dialog opens over the main window.
    QWidget* parent = seam_Widget(window) ? seam_Widget(window) : WINMAIN_GetMainWindow();
    switch (dialog) {
    case EDITDIALOG_VERTEX:
        WINGDI_CreateVertexEditDialog(parent);
        break;
    case EDITDIALOG_FACE:
        WINGDI_CreateFaceEditDialog(parent);
        break;
    case EDITDIALOG_ZONE:
        WINGDI_CreateZoneEditDialog(parent);
        break;
    case EDITDIALOG_THING:
        WINGDI_CreateThingEditDialog(parent);
        break;
    default:
        break;
    }
}

static bool seam_SetClipboard(const uint8_t* bytes, size_t size)
{
    QClipboard* clipboard = qApp ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard)
        return false;
    auto* data = new QMimeData;
    // Null or empty bytes still replace the clipboard with empty data, and true is returned.
    if (bytes && size)
        data->setData(EDITOR_CLIPBOARD_TYPE, QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)));
    // The clipboard takes ownership of the QMimeData.
    clipboard->setMimeData(data);
    return true;
}

static bool seam_GetClipboard(std::vector<uint8_t>& bytes)
{
    QClipboard* clipboard = qApp ? QGuiApplication::clipboard() : nullptr;
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // Without data of the editor's type, false is returned and bytes is left untouched.
    if (!data || !data->hasFormat(EDITOR_CLIPBOARD_TYPE))
        return false;
    const QByteArray block = data->data(EDITOR_CLIPBOARD_TYPE);
    bytes.assign(block.begin(), block.end());
    return true;
}

void EDITORAPP_FillEditingHooks(EditorHooks& hooks)
{
    hooks.viewKind = seam_ViewKind;
    hooks.screenToWorld = seam_ScreenToWorld;
    hooks.worldToScreen = seam_WorldToScreen;
    // The window handle is cast back before the grid snaps the value.
    hooks.snapToGrid = [](void* window, int32_t value) { return WINGDI_SnapToGrid(seam_Widget(window), value); };
    hooks.gridLevel = WINGDI_GetGridLevel;
    hooks.viewCenter = seam_ViewCenter;
    hooks.centerViews = WINGDI_CenterViews;
    hooks.centerViewsOnNewFace = WINGDI_CenterViewsOnNewFace;
    hooks.centerViewsOnNewPrism = WINGDI_CenterViewsOnNewPrism;
    hooks.cursorPosition = seam_Cursor;
    hooks.pickFace = editor::RENDERER_PickFace;
    hooks.pickThing = editor::RENDERER_PickThing;
    // Message boxes always open over the main window, whatever view asked.
    hooks.messageBox = [](const char* text, const char* caption, unsigned flags) {
        return EDITOR_MessageBox(WINMAIN_GetMainWindow(), text, caption, flags);
    };
    hooks.editDialog = seam_EditDialog;
    hooks.createKeyboard = INPUT_CreateKeyboard;
    hooks.createMouse = INPUT_CreateMouse;
    hooks.setClipboard = seam_SetClipboard;
    hooks.getClipboard = seam_GetClipboard;
}

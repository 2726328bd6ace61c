/*
 * Builds the editor's main window and routes every menu item, toolbar button and shortcut to
 * WINMAIN_Command by its command id. The constructor builds the menus, toolbar and shortcuts from
 * the static tables below. CreateChildWindows later adds four views: 3D, Top, Side and Front.
 * LayoutPanes places them by hand inside the central client area around a movable split point,
 * with the toolbar above and a ten-part status bar below. Menu enable and check states are not
 * kept live; UpdateMenuStates recomputes them from the map, selection, undo and settings queries
 * each time a menu is about to open.
 */
#include "editor/app/main_window.h"

#include "core/input.h"
#include "editor/app/app_main.h"
#include "editor/app/editor_input.h"
#include "editor/renderer/renderer.h"
#include "editor/app/view_windows.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/undo_redo.h"

#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One row of a popup menu; an id of 0 adds a separator and ignores the label.
struct MenuItem {
    int id; // 0: a separator
    const char* label;
    bool checkable;
};

struct MenuPopup {
    const char* title;
    std::vector<MenuItem> items;
};

// Popup menus in menu-bar order; Menu(0) is File, which BuildRecentMapsMenu extends. The text
// after a tab is only the displayed key; the keys themselves are bound by mainwindow_ACCELERATORS,
// which lists the same combinations and must be kept in step with these labels.
const std::vector<MenuPopup> mainwindow_MENUS = {
    {"&File",
     {{CMD_NEW_MAP, "&New map...\tCtrl+N", false},
      {CMD_OPEN_MAP, "&Open map...\tCtrl+O", false},
      {CMD_CLOSE_MAP, "&Close map", false},
      {0, nullptr, false},
      {CMD_SAVE_MAP, "&Save map\tCtrl+S", false},
      {CMD_SAVE_MAP_AS, "Save map &as...", false},
      {CMD_SAVE_WITH_LIGHTMAP, "Save with &lightmap...", false},
      {0, nullptr, false},
      {CMD_MAP_PROPERTIES, "Map properties...", false},
      {0, nullptr, false},
      {CMD_CHECK_PROBLEMS, "Check for &problems...\tF4", false},
      {0, nullptr, false},
      {CMD_RUN_MAP, "&Run map!\tF5", false},
      {0, nullptr, false},
      {CMD_EXIT, "E&xit", false}}},
    {"&Edit",
     {{CMD_UNDO, "&Undo\tCtrl+Z", false},
      {CMD_REDO, "&Redo\tCtrl+Y", false},
      {0, nullptr, false},
      {CMD_CUT, "Cu&t\tCtrl+X", false},
      {CMD_COPY, "&Copy\tCtrl+C", false},
      {CMD_PASTE, "&Paste\tCtrl+V", false},
      {CMD_DELETE, "&Delete\tDel", false},
      {0, nullptr, false},
      {CMD_FIND, "Find...\tCtrl+F", false},
      {0, nullptr, false},
      {CMD_ROTATE, "R&otate\tO", false},
      {CMD_SCALE, "Scal&e\tE", false},
      {CMD_FLIP_HORIZONTALLY, "Flip horizontally\tH", false},
      {CMD_FLIP_VERTICALLY, "Flip vertically\tJ", false},
      {CMD_FLIP_FACES, "Fl&ip face(s)\tI", false},
      {0, nullptr, false},
      {CMD_ZOOM_ALL, "&Zoom all", false},
      {CMD_DESELECT_ALL, "De&select all\tS", false},
      {0, nullptr, false},
      {CMD_GRID_BIGGER, "Increase grid size\t[", false},
      {CMD_GRID_SMALLER, "Decrease grid size\t]", false}}},
    {"&Advanced",
     {{CMD_CARVE, "Ca&rve\tR", false},
      {CMD_SPLIT_LINES, "Split &line(s)\tCtrl+P", false},
      {CMD_SPLIT_FACE_PLANES, "Split face planes...", false},
      {CMD_FIX_SEAMS, "Fix seams", false},
      {0, nullptr, false},
      {CMD_ZONE_FACES, "Zone faces", false},
      {CMD_UNZONE_FACES, "Unzone faces", false},
      {0, nullptr, false},
      {CMD_GROUP_FACES, "Group faces", false},
      {CMD_UNGROUP_FACES, "Ungroup faces", false},
      {0, nullptr, false},
      {CMD_HIDE_SELECTED, "Hide face(s)\tCtrl+H", false},
      {CMD_HIDE_NON_RENDERED, "Hide non-rendered face(s)", false},
      {CMD_HIDE_UNSELECTED, "Hide unselected face(s)\tCtrl+E", false},
      {CMD_UNHIDE_ALL, "Unhide all faces\tCtrl+U", false}}},
    {"&Mode",
     {{CMD_MODE_VERTICES, "&Vertices\tV", false},
      {CMD_MODE_LINES, "Edit &lines\tL", false},
      {CMD_MODE_CREATE_FACES, "&Create faces\tC", false},
      {CMD_MODE_FACES, "Edit &faces\tF", false},
      {CMD_MODE_PRISMS, "Create &prisms\tP", false},
      {CMD_MODE_ZONES, "Edit &zones\tZ", false},
      {CMD_MODE_GROUPS, "Edit &groups\tG", false},
      {CMD_MODE_THINGS, "&Things\tT", false},
      {0, nullptr, false},
      {CMD_NEXT_MODE, "Next mode\tTab", false}}},
    {"&Settings",
     {{CMD_GENERAL_SETTINGS, "&General settings...", false},
      {0, nullptr, false},
      {SETTINGS_COMMAND_CONNECT_VERTICES, "Connect &vertices", true},
      {SETTINGS_COMMAND_TEXTURE_LOCK, "Texture &lock", true},
      {SETTINGS_COMMAND_ENABLE_LIGHTING, "&Enable lighting", true},
      {SETTINGS_COMMAND_ORTHOGONAL, "&Orthogonal rendering", true},
      {SETTINGS_COMMAND_WIDESCREEN, "&Widescreen rendering", true},
      {SETTINGS_COMMAND_BACK_FACES, "Display &back faces", true}}},
    {"&Resources", {{CMD_LOAD_RESOURCES, "Load &additional resources...", false}}},
    {"&Prefab",
     {{CMD_LOAD_PREFAB, "&Load prefab...", false},
      {CMD_SAVE_PREFAB, "&Save selection to prefab...", false},
      {0, nullptr, false},
      {CMD_BROWSE_PREFABS, "Browse prefabs...", false}}},
    {"&Generate", {{CMD_GENERATE_PRISM, "Generate &prism...\tCtrl+G", false}}},
    {"S&cript", {{CMD_EDIT_SCRIPT, "&Edit script...", false}}},
    {"Steam &Workshop",
     {{CMD_PUBLISH_MAP, "&Publish map...", false},
      {CMD_UPDATE_MAP, "&Update map...", false},
      {0, nullptr, false},
      {CMD_PUBLISH_MOD, "Publish mod...", false},
      {CMD_UPDATE_MOD, "Update mod...", false}}},
    {"&Help",
     {{CMD_ABOUT, "Version", false},
      {CMD_ABOUT, "About", false},
      {0, nullptr, false},
      {CMD_TIP_OF_THE_DAY, "Tip of the Day...", false}}},
};

// Binds a Qt key-sequence string to a command id; each becomes one window-wide QShortcut.
struct Accelerator {
    const char* keys;
    int command;
};

// Bare letters and Ctrl+letters are separate entries, so "C" switches to face creation while
// "Ctrl+C" copies.
const Accelerator mainwindow_ACCELERATORS[] = {
    {"C", CMD_MODE_CREATE_FACES},    {"Ctrl+C", CMD_COPY},         {"E", CMD_SCALE},
    {"Ctrl+E", CMD_HIDE_UNSELECTED}, {"F", CMD_MODE_FACES},        {"Ctrl+F", CMD_FIND},
    {"G", CMD_MODE_GROUPS},          {"Ctrl+G", CMD_GENERATE_PRISM}, {"H", CMD_FLIP_HORIZONTALLY},
    {"Ctrl+H", CMD_HIDE_SELECTED},   {"I", CMD_FLIP_FACES},        {"J", CMD_FLIP_VERTICALLY},
    {"L", CMD_MODE_LINES},           {"Ctrl+N", CMD_NEW_MAP},      {"O", CMD_ROTATE},
    {"Ctrl+O", CMD_OPEN_MAP},        {"P", CMD_MODE_PRISMS},       {"Ctrl+P", CMD_SPLIT_LINES},
    {"R", CMD_CARVE},                {"S", CMD_DESELECT_ALL},      {"Ctrl+S", CMD_SAVE_MAP},
    {"T", CMD_MODE_THINGS},          {"Ctrl+U", CMD_UNHIDE_ALL},   {"V", CMD_MODE_VERTICES},
    {"Ctrl+V", CMD_PASTE},           {"Del", CMD_DELETE},          {"F4", CMD_CHECK_PROBLEMS},
    {"F5", CMD_RUN_MAP},             {"Ctrl+X", CMD_CUT},          {"Ctrl+Y", CMD_REDO},
    {"Z", CMD_MODE_ZONES},           {"Ctrl+Z", CMD_UNDO},         {"[", CMD_GRID_BIGGER},
    {"]", CMD_GRID_SMALLER},
};

// One toolbar entry. An id of 0 adds a separator, but it still uses up a 16-pixel image from the
// strip.
struct ToolButton {
    int id; // 0: a separator
    const char* label;
    bool checkable;
};

// Order matters: the Nth entry takes the Nth 16x16 image of toolbar.png, separators included, so
// inserting a button shifts every later icon.
const ToolButton mainwindow_TOOLBAR[] = {
    {CMD_NEW_MAP, "New map", false},
    {CMD_OPEN_MAP, "Open map", false},
    {CMD_SAVE_MAP, "Save map", false},
    {CMD_SAVE_MAP_AS, "Save map as", false},
    {0, nullptr, false},
    {CMD_MODE_VERTICES, "Vertex mode", true},
    {CMD_MODE_LINES, "Line mode", true},
    {CMD_MODE_FACES, "Face edit mode", true},
    {CMD_MODE_CREATE_FACES, "Face create mode", true},
    {CMD_MODE_PRISMS, "Prism create mode", true},
    {CMD_MODE_GROUPS, "Group edit mode", true},
    {CMD_MODE_THINGS, "Thing mode", true},
    {0, nullptr, false},
    {CMD_ROTATE, "Rotate", false},
    {CMD_SCALE, "Scale", false},
    {CMD_SPLIT_LINES, "Split line(s)", false},
    {CMD_FLIP_HORIZONTALLY, "Flip horizontally", false},
    {CMD_FLIP_VERTICALLY, "Flip vertically", false},
    {CMD_FLIP_FACES, "Flip face(s)", false},
    {CMD_CARVE, "Carve with face(s)", false},
    {CMD_GROUP_FACES, "Group faces", false},
    {CMD_UNGROUP_FACES, "Break up group", false},
    {CMD_ZOOM_ALL, "Zoom all", false},
    {0, nullptr, false},
    {SETTINGS_COMMAND_CONNECT_VERTICES, "Connect vertices", true},
    {SETTINGS_COMMAND_TEXTURE_LOCK, "Texture lock", true},
    {SETTINGS_COMMAND_ENABLE_LIGHTING, "Enable lighting", true},
    {SETTINGS_COMMAND_ORTHOGONAL, "Orthogonal rendering", true},
    {SETTINGS_COMMAND_WIDESCREEN, "Widescreen rendering", true},
    {SETTINGS_COMMAND_BACK_FACES, "Display back faces", true},
    {0, nullptr, false},
    {CMD_RUN_MAP, "Play the map!", false},
};

// The status bar's parts of the vertex, face, zone, group and thing counts.
const int mainwindow_COUNT_PARTS = 1 | 2 | 4 | 8 | 16;

// Right edges of the status bar's ten parts.
const int mainwindow_PART_EDGES[10] = {96, 192, 288, 384, 480, 544, 640, 752, 912, 1072};

// Indexed by the value WINGDI_GetEditMode returns, so the order must follow the edit-mode
// numbering. The constructor also measures these texts to size the mode's status part.
const char* const mainwindow_MODE_NAMES[EDITMODE_COUNT] = {
    "Vertices (edit)", "Lines (edit)", "Faces (edit)",  "Faces (create)",
    "Zones (edit)",    "Prisms (create)", "Groups (edit)", "Things (create, edit)"};

} // namespace

// Creates the central client area, menus, progress window, the status bar's ten labels, toolbar
// and shortcuts. The map views come later, from CreateChildWindows.
CMainWindow::CMainWindow()
{
    setObjectName("QuarnEd");
    setWindowTitle("QuarnEd");
    setWindowIcon(QIcon(":/editor/icon.png"));
    // Closing the window must not delete it; closeEvent hands the close to the program instead.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_client = new CClientArea(this);
    setCentralWidget(m_client);
    BuildMenus();
    m_progress = new CProgressWindow(this);
    // The status bar is a child of the client area, not QMainWindow's own, so LayoutPanes
    // positions it by hand.
    m_statusBar = new QStatusBar(m_client);
    m_statusBar->setObjectName("109");
    m_statusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 10; ++i) {
        m_parts[i] = new QLabel(m_statusBar);
        // Width is the gap between neighbouring edges, for example part 5 gets 544 - 480 = 64
        // pixels, and part 0 gets 96.
        int width = mainwindow_PART_EDGES[i] - (i ? mainwindow_PART_EDGES[i - 1] : 0);
        // The mode's part holds the longest mode text in the status bar's
        // font (the parts after it move along).
        if (i == 7)
            for (const char* name : mainwindow_MODE_NAMES)
                width = std::max(width, m_parts[i]->fontMetrics().horizontalAdvance(QString("Mode: ") + name) +
                                            2 * m_parts[i]->margin() + 8);
        // Fixed widths stop Qt from resizing parts as their text changes.
        m_parts[i]->setFixedWidth(width);
        m_statusBar->addWidget(m_parts[i]);
    }
    BuildToolBar();
    BuildAccelerators();
    // The 3D view's OpenGL surface comes and goes with the map, and Qt
    // shows a window that holds one through OpenGL: when the first comes
    // into a window that was made without, Qt makes the window again, a new
    // X window that has lost what the window manager did for the old one
    // (it is no longer maximised, and overhangs the screen). A hidden
    // surface held from the start makes the main window an OpenGL window as
    // it is first made, so that the views find it ready. Where OpenGL does
    // not work (the context all surfaces share was not made) there is none:
    // the window could not be shown through OpenGL, and the first map ends
    // the editor with the renderer's reason.
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    // globalShareContext may be null or invalid where OpenGL failed; in that case no keeper widget
    // is made.
    if (VIEWS_HasOpenGL() && shared && shared->isValid()) {
        auto* keeper = new QOpenGLWidget(m_client);
        keeper->setObjectName("OpenGLKeeper");
        keeper->hide();
    }
    // The initial size; resizeEvent then centres the split on the new client area while starting
    // up.
    resize(1024, 768);
}

CMainWindow::~CMainWindow() = default;

// Each popup is stored in m_menus by position, and each item's action is stored under its id. Only
// the first action with a given id is kept, so Action(CMD_ABOUT) returns the "Version" item.
void CMainWindow::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("102");
    for (const MenuPopup& popup : mainwindow_MENUS) {
        QMenu* menu = bar->addMenu(popup.title);
        m_menus.push_back(menu);
        for (const MenuItem& item : popup.items) {
            if (!item.id) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(item.label);
            // The command id is also the action's object name, so an action can be found by name.
            action->setObjectName(QString::number(item.id));
            action->setCheckable(item.checkable);
            const int id = item.id;
            if (id == CMD_BROWSE_PREFABS)
                action->setEnabled(false);
            else if (id != CMD_ABOUT)
                connect(action, &QAction::triggered, this, [id] { WINMAIN_Command(id); });
            if (!m_actions.count(id))
                m_actions[id] = action;
            if (id == CMD_EXIT)
                m_exitAction = action;
        }
        // Shortcuts call WINMAIN_Command directly, so a greyed menu item does not stop its key.
        // Enable states are refreshed only here, just before a popup shows.
        connect(menu, &QMenu::aboutToShow, this, [this] {
            WINMAIN_CloseSplash();
            UpdateMenuStates();
        });
    }
}

// Builds the toolbar as a child of the client area (LayoutPanes gives it its place). Its actions
// go into m_toolActions, kept apart from the menu's m_actions.
void CMainWindow::BuildToolBar()
{
    m_toolBar = new QToolBar(m_client);
    m_toolBar->setObjectName("116");
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setMovable(false);
    const QPixmap strip(":/editor/toolbar.png");
    int image = 0;
    for (const ToolButton& button : mainwindow_TOOLBAR) {
        // Without the image resource every button gets an empty icon instead of failing.
        const QPixmap icon = strip.isNull() ? QPixmap() : strip.copy(image * 16, 0, 16, 16);
        ++image; // each entry takes the next image, separators too
        if (!button.id) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = m_toolBar->addAction(QIcon(icon), button.label);
        action->setObjectName(QString::number(button.id));
        action->setToolTip(button.label);
        action->setCheckable(button.checkable);
        const int id = button.id;
        connect(action, &QAction::triggered, this, [id] { WINMAIN_Command(id); });
        m_toolActions[id] = action;
    }
    // Vertex mode is shown pressed at start.
    CheckToolbarButton(CMD_MODE_VERTICES, true);
    m_toolBar->adjustSize();
    m_toolBar->show();
}

// WindowShortcut makes a key work anywhere in this window. Auto-repeat means holding the key down
// repeats the command, for example stepping the grid size with "[".
void CMainWindow::BuildAccelerators()
{
    for (const Accelerator& accelerator : mainwindow_ACCELERATORS) {
        auto* shortcut = new QShortcut(QKeySequence(accelerator.keys), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(true);
        const int id = accelerator.command;
        connect(shortcut, &QShortcut::activated, this, [id] { WINMAIN_Command(id); });
    }
}

// Looks up menu actions only; toolbar buttons live in m_toolActions. Returns null for an id no
// menu row registered.
QAction* CMainWindow::Action(int command) const
{
    auto it = m_actions.find(command);
    return it == m_actions.end() ? nullptr : it->second;
}

// Returns null for any index outside the menus built, negative ones included.
QMenu* CMainWindow::Menu(int index) const
{
    return index >= 0 && size_t(index) < m_menus.size() ? m_menus[size_t(index)] : nullptr;
}

int CMainWindow::NumMenus() const
{
    return int(m_menus.size());
}

// Affects toolbar buttons only. A command with no toolbar button is ignored, and menu check marks
// are left alone.
void CMainWindow::CheckToolbarButton(int command, bool checked)
{
    // The mode buttons are one group: pressing one lets the others go.
    bool isMode = false;
    for (int mode : EDITMODE_COMMANDS)
        isMode = isMode || mode == command;
    // Releasing the other mode buttons only when one is pressed means that unchecking a mode
    // button never changes the others.
    if (isMode && checked)
        for (int mode : EDITMODE_COMMANDS)
            if (auto it = m_toolActions.find(mode); it != m_toolActions.end())
                it->second->setChecked(false);
    if (auto it = m_toolActions.find(command); it != m_toolActions.end())
        it->second->setChecked(checked);
}

// ---------------------------------------------------------------------------
// Panes.

void CMainWindow::CreateChildWindows()
{
    // Does nothing if the views already exist, so a repeated call does not stack a second set of
    // views.
    if (HasViews())
        return;
    WININPUT_SetProgressText("Creating child windows...");
    m_views[PANE_TOP] = new CGdiWindow(m_client);
    m_views[PANE_FRONT] = new CGdiWindow(m_client);
    m_views[PANE_SIDE] = new CGdiWindow(m_client);
    m_views[PANE_3D] = new CD3DWindow(m_client);
    // The views stay hidden until ShowViews(true), while the map is still being loaded.
    for (QWidget* view : m_views)
        view->hide();
    // The view registry is reset before the new widgets are added, so it never refers to views
    // already deleted.
    WINGDI_ClearViews();
    WINGDI_AddView(m_views[PANE_TOP], VIEW_TOP);
    WINGDI_AddView(m_views[PANE_FRONT], VIEW_FRONT);
    WINGDI_AddView(m_views[PANE_SIDE], VIEW_SIDE);
    WINGDI_AddView(m_views[PANE_3D], VIEW_3D);
    // Enter over the 3D view takes the pointer and the keyboard for it.
    EDITORINPUT_SetNavigationWindow(m_views[PANE_3D]);
    // Places the views before the renderer is built on the 3D view, so it starts with the pane's
    // real size.
    LayoutPanes();
    editor::RENDERER_Construct(m_views[PANE_3D]);
    // Keeps the progress window above the views just made.
    m_progress->raise();
}

void CMainWindow::DestroyChildWindows()
{
    if (!HasViews())
        return;
    // Input stops using the 3D view before that widget is deleted.
    EDITORINPUT_SetNavigationWindow(nullptr);
    // Each slot is nulled after deletion, as ShowViews and RedrawAll test for null.
    for (QWidget*& view : m_views) {
        delete view;
        view = nullptr;
    }
    WINGDI_ClearViews();
}

void CMainWindow::ShowViews(bool show)
{
    for (QWidget* view : m_views)
        if (view)
            view->setVisible(show);
}

// Split coordinates are in client-area pixels; x is the vertical divider, and y is the horizontal
// one, measured from the client top and thus including the toolbar.
void CMainWindow::SetSplit(int x, int y)
{
    m_splitX = x;
    m_splitY = y;
    LayoutPanes();
}

// The 3D view sits upper left, Top upper right, Side lower left and Front lower right. Each leaves
// 2 pixels either side of the split lines, forming the 4-pixel bars that ClientMousePress picks
// up. Example: a 1024x700 client, 26-pixel toolbar and 20-pixel status bar give area 654. A split
// at (512, 353) then puts 3D at (0, 26, 510x325) and Front at (514, 355, 510x325).
void CMainWindow::LayoutPanes()
{
    const int width = m_client->width();
    const int toolbar = m_toolBar->sizeHint().height();
    const int status = m_statusBar->sizeHint().height();
    m_toolBar->setGeometry(0, 0, width, toolbar);
    // The parts keep their widths in a narrow window, as the mode's text
    // needs: the status bar runs on past the window's edge, which cuts off
    // the last parts, rather than squeezing them over each other.
    m_statusBar->setGeometry(0, m_client->height() - status, std::max(width, m_statusBar->minimumSizeHint().width()),
                             status);
    // Without views only the toolbar and status bar are placed.
    if (!HasViews())
        return;
    const int area = m_client->height() - toolbar - status;
    const int sx = m_splitX, sy = m_splitY;
    // std::max keeps each size at zero or more when the split is pushed against an edge.
    m_views[PANE_3D]->setGeometry(0, toolbar, std::max(sx - 2, 0), std::max(sy - toolbar - 2, 0));
    m_views[PANE_TOP]->setGeometry(sx + 2, toolbar, std::max(width - sx - 2, 0), std::max(sy - toolbar - 2, 0));
    m_views[PANE_SIDE]->setGeometry(0, sy + 2, std::max(sx - 2, 0), std::max(toolbar + area - sy - 2, 0));
    m_views[PANE_FRONT]->setGeometry(sx + 2, sy + 2, std::max(width - sx - 2, 0), std::max(toolbar + area - sy - 2, 0));
}

void CMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    const int toolbar = m_toolBar->sizeHint().height();
    const int status = m_statusBar->sizeHint().height();
    // While starting up, or while no split has been set, the split is re-centred on every resize.
    // Later resizes keep the split's pixel position and only re-place the panes.
    if (WINMAIN_IsStartingUp() || (m_splitX == 0 && m_splitY == 0)) {
        m_splitX = m_client->width() / 2;
        // Centres within the area between toolbar and status bar, then offsets by the toolbar: a
        // 700-pixel client with 26 and 20 gives (654 / 2) + 26 = 353.
        m_splitY = (m_client->height() - toolbar - status) / 2 + toolbar;
    }
    LayoutPanes();
}

// A press within 2 pixels of a split line starts a drag. Near the crossing both flags are set, and
// both lines move together.
void CMainWindow::ClientMousePress(const QPoint& at)
{
    const int toolbar = m_toolBar->sizeHint().height();
    const int bottom = m_client->height() - m_statusBar->sizeHint().height();
    const bool inArea = at.y() >= toolbar && at.y() < bottom;
    // The vertical divider is only grabbed between the toolbar and the status bar; the horizontal
    // one can be grabbed anywhere across the width.
    m_draggingX = inArea && std::abs(at.x() - m_splitX) <= 2;
    m_draggingY = at.x() >= 0 && at.x() < m_client->width() && std::abs(at.y() - m_splitY) <= 2;
    // Grabbing the mouse makes the release come back to the client area even when it happens over
    // a view or outside the window.
    if (m_draggingX || m_draggingY)
        m_client->grabMouse();
}

// The panes move only on release, to the clamped pointer position; nothing is re-laid out while
// dragging.
void CMainWindow::ClientMouseRelease(const QPoint& at)
{
    if (!m_draggingX && !m_draggingY)
        return;
    const int toolbar = m_toolBar->sizeHint().height();
    const int area = m_client->height() - toolbar - m_statusBar->sizeHint().height();
    if (m_draggingY)
        m_splitY = std::clamp(at.y(), toolbar, std::max(area, toolbar));
    if (m_draggingX)
        m_splitX = std::clamp(at.x(), 0, m_client->width());
    m_draggingX = m_draggingY = false;
    m_client->releaseMouse();
    LayoutPanes();
    // The views are repainted at their new sizes after the relayout.
    RedrawAll();
}

// Tests the global pointer position against each visible 2D view; the 3D view is never returned.
QWidget* CMainWindow::TwoDViewUnderCursor() const
{
    for (int pane : {PANE_TOP, PANE_FRONT, PANE_SIDE}) {
        QWidget* view = m_views[pane];
        if (view && view->isVisible() && view->rect().contains(view->mapFromGlobal(QCursor::pos())))
            return view;
    }
    return nullptr;
}

// When the window gains focus, keyboard focus goes to the 2D view under the pointer, so its keys
// reach that view.
void CMainWindow::focusInEvent(QFocusEvent* event)
{
    QMainWindow::focusInEvent(event);
    if (QWidget* view = TwoDViewUnderCursor())
        view->setFocus();
}

// The close is ignored here, so Qt never closes the window itself; command -1 leaves prompting and
// quitting to WINMAIN_Command.
void CMainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    WINMAIN_Command(-1); // the window's close: prompt, then the program ends
}

// ---------------------------------------------------------------------------
// Messages.

void CMainWindow::RedrawAll()
{
    // Repaints the window itself first, then refreshes the five count parts of the status bar,
    // then the views.
    update();
    // Every change of the map ends by repainting the views, whichever tool
    // or dialog made it: the counts are refreshed with them, so that they
    // follow the map edit by edit.
    UpdateStatus(nullptr, mainwindow_COUNT_PARTS);
    // The pane slots hold the types CreateChildWindows created, which the static_casts rely on.
    // Hidden 2D views are skipped.
    for (int pane : {PANE_TOP, PANE_FRONT, PANE_SIDE})
        if (auto* view = static_cast<CGdiWindow*>(m_views[pane]); view && view->isVisible())
            view->Redraw();
    // The 3D view redraws whenever it exists, visible or not.
    if (auto* view = static_cast<CD3DWindow*>(m_views[PANE_3D]))
        view->Redraw();
}

// Like RedrawAll without the 3D view or the status counts.
void CMainWindow::RedrawTwoDViews()
{
    for (int pane : {PANE_TOP, PANE_FRONT, PANE_SIDE})
        if (auto* view = static_cast<CGdiWindow*>(m_views[pane]); view && view->isVisible())
            view->Redraw();
}

// Counts the slots in 0..count-1 for which used returns true. Example: five zone slots, two of
// them null, gives 3. Capture-less lambdas convert to the plain function pointer this takes.
static size_t mainwindow_CountUsed(size_t count, bool (*used)(size_t))
{
    size_t n = 0;
    for (size_t i = 0; i < count; ++i)
        n += used(i);
    return n;
}

// Each mask bit refreshes one part: 1 vertices, 2 faces, 4 zones, 8 groups, 16 things, 32 grid, 64
// zoom, 128 mode, 256 highlighted thing type. Part 9, the cursor position, is written only by
// UpdateCursorStatus.
void CMainWindow::UpdateStatus(QWidget* window, int mask)
{
    // The status bar speaks of the map that is open: with none (at start-up,
    // after Close map) its parts stay empty rather than keep a closed map's.
    if (!MAP_IsMapLoaded()) {
        for (QLabel* part : m_parts)
            part->clear();
        return;
    }
    // Every text written here is short and bounded, and snprintf truncates anything longer than 64
    // bytes.
    char text[64];
    if (mask & 1) {
        snprintf(text, sizeof(text), "%d vertices", int(MAP_CountVertices()));
        m_parts[0]->setText(text);
    }
    if (mask & 2) {
        snprintf(text, sizeof(text), "%d faces", int(MAP_CountFaces()));
        m_parts[1]->setText(text);
    }
    if (mask & 4) {
        snprintf(text, sizeof(text), "%d zones",
                 int(mainwindow_CountUsed(MAP_GetNumZones(), [](size_t i) { return MAP_GetZone(i) != nullptr; })));
        m_parts[2]->setText(text);
    }
    if (mask & 8) {
        snprintf(text, sizeof(text), "%d groups",
                 int(mainwindow_CountUsed(MAP_GetNumGroups(), [](size_t i) { return MAP_GetGroup(i) != nullptr; })));
        m_parts[3]->setText(text);
    }
    if (mask & 16) {
        snprintf(text, sizeof(text), "%d things",
                 int(mainwindow_CountUsed(OBJECT_GetNumObjects(), [](size_t i) { return OBJECT_GetObject(i) != nullptr; })));
        m_parts[4]->setText(text);
    }
    if (mask & 32) {
        // The grid shown is 1024 halved once per level: level 3 shows "Grid: 128".
        snprintf(text, sizeof(text), "Grid: %d", 1024 >> WINGDI_GetGridLevel());
        m_parts[5]->setText(text);
    }
    if (mask & 64) {
        // Told about no 2D view (a command, the 3D view), the zoom stays
        // that of the 2D view last shown, at first the Top view's.
        const ViewRecord* view = WINGDI_LookUpWindow(window);
        // Only a 2D view becomes the remembered zoom view; a null window or the 3D view leaves it
        // as it is.
        if (view && view->kind != VIEW_3D)
            m_zoomView = window;
        // With no remembered view the Top view is shown. A factor of 0.5 shows "Zoom: 50.00%".
        view = WINGDI_LookUpWindow(m_zoomView ? m_zoomView.data() : m_views[PANE_TOP]);
        if (view && view->kind != VIEW_3D)
            snprintf(text, sizeof(text), "Zoom: %3.2f%%", double(WINGDI_GetZoomFactor(view->zoomIndex) * 100.0f));
        else
            snprintf(text, sizeof(text), "Zoom:");
        m_parts[6]->setText(text);
    }
    if (mask & 128) {
        const int mode = WINGDI_GetEditMode();
        // An edit mode outside the name table shows a bare "Mode: " instead of reading past its
        // end.
        snprintf(text, sizeof(text), "Mode: %s", mode >= 0 && mode < EDITMODE_COUNT ? mainwindow_MODE_NAMES[mode] : "");
        m_parts[7]->setText(text);
    }
    if (mask & 256) {
        const CMapObject* thing = MAP_GetHighlightedThing();
        // The thing's type name is shown only in thing mode while a thing is highlighted;
        // otherwise the part is emptied.
        m_parts[8]->setText(WINGDI_GetEditMode() == EDITMODE_THINGS && thing ? thing->typeName : "");
    }
}

void CMainWindow::ShowNotice(const char* text)
{
    // A temporary message that clears itself after 20000 ms (20 seconds), unless another message
    // replaces it first.
    m_statusBar->showMessage(QString::fromUtf8(text), 20000);
}

void CMainWindow::ShowPlacementNotice(const char* text)
{
    // The text is kept so that EndPlacementNotice can tell whether its own message is still
    // showing. It has no timeout.
    m_placementNotice = QString::fromUtf8(text);
    m_statusBar->showMessage(m_placementNotice);
}

void CMainWindow::EndPlacementNotice()
{
    // A notice given since stays.
    if (!m_placementNotice.isEmpty() && m_statusBar->currentMessage() == m_placementNotice)
        m_statusBar->clearMessage();
    m_placementNotice.clear();
}

void CMainWindow::ShowNavigation(bool navigating)
{
    // Repeated calls with the same state do nothing, so they do not clear a message shown in
    // between.
    if (navigating == m_navigating)
        return;
    m_navigating = navigating;
    if (navigating)
        m_statusBar->showMessage("3D navigation: menus and shortcuts wait. Press Escape to leave; hold left Ctrl to "
                                 "free the mouse.");
    else
        m_statusBar->clearMessage();
}

// Shows the world position under the pointer, with the axis a view has no depth for printed as 0.
// Top maps x and y to X and Z, Front maps them to X and Y, and Side maps y to Y and x to Z. A
// window that is unknown or 3D gives a bare "@:".
void CMainWindow::UpdateCursorStatus(QWidget* window, int x, int y)
{
    char text[64] = "@:";
    if (const ViewRecord* view = WINGDI_LookUpWindow(window)) {
        switch (view->kind) {
        case VIEW_TOP:
            snprintf(text, sizeof(text), "@: (%d, 0, %d)", WINGDI_ScreenToWorldX(*view, x), WINGDI_ScreenToWorldZ(*view, y));
            break;
        case VIEW_FRONT:
            snprintf(text, sizeof(text), "@: (%d, %d, 0)", WINGDI_ScreenToWorldX(*view, x), WINGDI_ScreenToWorldY(*view, y));
            break;
        case VIEW_SIDE:
            snprintf(text, sizeof(text), "@: (0, %d, %d)", WINGDI_ScreenToWorldY(*view, y), WINGDI_ScreenToWorldZ(*view, x));
            break;
        default:
            break;
        }
    }
    m_parts[9]->setText(text);
}

// ---------------------------------------------------------------------------
// Menu states.

// "Undo create face\tCtrl+Z"; a bare "Undo\tCtrl+Z" with nothing to undo.
static QString mainwindow_UndoLabel(const char* action, bool redo)
{
    // A null action gives the bare label, as when there is nothing to undo or redo.
    QString label = redo ? "Redo" : "Undo";
    if (action)
        label += " " + QString::fromUtf8(action);
    return label + (redo ? "\tCtrl+Y" : "\tCtrl+Z");
}

// Called just before any menu opens. Each rule enables a command by map state, selection or edit
// mode; commands with no menu action are skipped by the enable helper.
void CMainWindow::UpdateMenuStates()
{
    auto enable = [this](int command, bool on) {
        if (QAction* action = Action(command))
            action->setEnabled(on);
    };
    const bool map = MAP_IsMapLoaded();
    for (int command : {CMD_CLOSE_MAP, CMD_SAVE_MAP, CMD_SAVE_MAP_AS, CMD_SAVE_WITH_LIGHTMAP, CMD_MAP_PROPERTIES,
                        CMD_CHECK_PROBLEMS, CMD_RUN_MAP, CMD_LOAD_PREFAB, CMD_GENERATE_PRISM, CMD_EDIT_SCRIPT})
        enable(command, map);

    // The selection queries return -1 when nothing of that kind is selected.
    const bool face = MAP_GetSelectedFace(true) != -1;
    const bool zone = MAP_GetSelectedZone(true) != -1;
    const bool group = MAP_GetSelectedGroup(true) != -1;
    const bool any = MAP_GetSelectedVertex() != -1 || face || zone || group || MAP_GetSelectedThing() != -1;
    for (int command : {CMD_CUT, CMD_COPY, CMD_DELETE, CMD_ROTATE, CMD_SCALE, CMD_FLIP_HORIZONTALLY,
                        CMD_FLIP_VERTICALLY, CMD_SAVE_PREFAB})
        enable(command, any);

    const int mode = WINGDI_GetEditMode();
    // Find needs a map and one of five modes; in lines, zones and prisms modes it is greyed.
    enable(CMD_FIND, map && (mode == EDITMODE_VERTICES || mode == EDITMODE_FACES || mode == EDITMODE_CREATE_FACES ||
                             mode == EDITMODE_GROUPS || mode == EDITMODE_THINGS));
    for (int command : {CMD_FLIP_FACES, CMD_CARVE, CMD_ZONE_FACES, CMD_GROUP_FACES})
        enable(command, face);
    enable(CMD_SPLIT_LINES, face || group);
    enable(CMD_SPLIT_FACE_PLANES, face || group);
    enable(CMD_UNZONE_FACES, zone);
    enable(CMD_UNGROUP_FACES, group);
    enable(CMD_ZOOM_ALL, map);

    // Check marks are taken from the settings each time, so they also reflect toggles made from
    // the toolbar or by key.
    for (int command : {SETTINGS_COMMAND_CONNECT_VERTICES, SETTINGS_COMMAND_TEXTURE_LOCK, SETTINGS_COMMAND_ENABLE_LIGHTING,
                        SETTINGS_COMMAND_ORTHOGONAL, SETTINGS_COMMAND_WIDESCREEN, SETTINGS_COMMAND_BACK_FACES})
        if (QAction* action = Action(command))
            action->setChecked(SETTINGS_GetToggle(command));

    // Undo and Redo name the action they will take back or do again, an
    // action by the same name on both, and are grey when there is nothing: a
    // new action empties the redo list, and the label goes with it. Undo
    // also takes back the last point of a face or prism being drawn, and
    // takes the paste back while pasted copies still follow the pointer.
    const char* undoName = MAP_GetDragCopies() ? "paste" : UNDOREDO_GetUndoName();
    const char* redoName = UNDOREDO_GetRedoName();
    if (QAction* undo = Action(CMD_UNDO)) {
        undo->setText(mainwindow_UndoLabel(undoName, false));
        // Undo is also enabled with an empty history when face points or prism points are pending,
        // so those points can be taken back.
        undo->setEnabled(undoName || !MAP_GetNewFacePoints().empty() || !MAP_GetPrismPoints(0).empty());
    }
    if (QAction* redo = Action(CMD_REDO)) {
        redo->setText(mainwindow_UndoLabel(redoName, true));
        redo->setEnabled(redoName != nullptr);
    }

    for (int command : {CMD_LOAD_RESOURCES, CMD_PUBLISH_MAP, CMD_UPDATE_MAP})
        enable(command, map);
    enable(CMD_PUBLISH_MOD, true);
    enable(CMD_UPDATE_MOD, true);
}

// ---------------------------------------------------------------------------
// Recent maps.

void CMainWindow::BuildRecentMapsMenu()
{
    QMenu* file = Menu(0);
    const int count = SETTINGS_GetNumLastLoaded();
    for (int i = 0; i < 4; ++i) {
        // With no history the first row says so and the rest show "...". With two maps, rows 0 and
        // 1 hold their names and rows 2 and 3 show "...".
        const char* text = count == 0 ? (i == 0 ? "No previously loaded maps!" : "...")
                                      : i < count ? SETTINGS_GetLastLoaded(i) : "...";
        auto* action = new QAction(text, file);
        action->setObjectName(QString::number(CMD_RECENT_MAP + i));
        // Only rows backed by a loaded-map name are clickable; the placeholder rows are disabled.
        action->setEnabled(count > 0 && i < count);
        const int id = CMD_RECENT_MAP + i;
        connect(action, &QAction::triggered, this, [id] { WINMAIN_Command(id); });
        file->insertAction(m_exitAction, action);
        m_actions[id] = action;
    }
    m_recentSeparator = file->insertSeparator(m_exitAction);
}

// Renames and enables only the first min(4, count) rows; rows past count keep their earlier text
// and state.
void CMainWindow::UpdateRecentMapsMenu()
{
    const int count = SETTINGS_GetNumLastLoaded();
    for (int i = 0; i < 4 && i < count; ++i) {
        if (QAction* action = Action(CMD_RECENT_MAP + i)) {
            action->setText(SETTINGS_GetLastLoaded(i));
            action->setEnabled(true);
        }
    }
}

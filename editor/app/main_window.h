// The main window "QuarnEd": menu, toolbar, status bar and the four panes
// (3D top left, Top top right, Side bottom left, Front bottom right) around
// one movable cross split. Its commands are in main_commands.cpp.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <map>

class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class CProgressWindow;

// Command identifiers of the menu, toolbar and accelerators.
enum EditorCommand : int {
    CMD_ABOUT = 40014,
    CMD_NEW_MAP = 40016,
    CMD_OPEN_MAP = 40002,
    CMD_CLOSE_MAP = 40003,
    CMD_SAVE_MAP = 40004,
    CMD_SAVE_MAP_AS = 40005,
    CMD_EXIT = 40006,
    CMD_DELETE = 40012,
    CMD_GENERAL_SETTINGS = 40013,
    CMD_LOAD_RESOURCES = 40017,
    CMD_MODE_VERTICES = 40018,
    CMD_MODE_THINGS = 40020,
    CMD_NEXT_MODE = 40021,
    CMD_FLIP_FACES = 40022,
    CMD_MODE_LINES = 40023,
    CMD_MODE_CREATE_FACES = 40024,
    CMD_MODE_FACES = 40030,
    CMD_CUT = 40033,
    CMD_COPY = 40034,
    CMD_PASTE = 40035,
    CMD_MODE_PRISMS = 40038,
    CMD_RUN_MAP = 40041,
    CMD_UNDO = 40042,
    CMD_REDO = 40043,
    CMD_ROTATE = 40044,
    CMD_SCALE = 40045,
    CMD_CHECK_PROBLEMS = 40046,
    CMD_MODE_GROUPS = 40048,
    CMD_ZOOM_ALL = 40051,
    CMD_DESELECT_ALL = 40053,
    CMD_GRID_BIGGER = 40054,
    CMD_GRID_SMALLER = 40055,
    CMD_FLIP_HORIZONTALLY = 40056,
    CMD_FLIP_VERTICALLY = 40057,
    CMD_EDIT_SCRIPT = 40060,
    CMD_LOAD_PREFAB = 40066,
    CMD_SAVE_PREFAB = 40067,
    CMD_BROWSE_PREFABS = 40068,
    CMD_SAVE_WITH_LIGHTMAP = 40069,
    CMD_GENERATE_PRISM = 40073,
    CMD_FIND = 40075,
    CMD_TIP_OF_THE_DAY = 40076,
    CMD_MAP_PROPERTIES = 40078,
    CMD_MODE_ZONES = 40079,
    CMD_CARVE = 40080,
    CMD_SPLIT_LINES = 40081,
    CMD_SPLIT_FACE_PLANES = 40082,
    CMD_FIX_SEAMS = 40083,
    CMD_GROUP_FACES = 40084,
    CMD_UNGROUP_FACES = 40085,
    CMD_ZONE_FACES = 40086,
    CMD_UNZONE_FACES = 40087,
    CMD_HIDE_SELECTED = 40088,
    CMD_HIDE_UNSELECTED = 40089,
    CMD_UNHIDE_ALL = 40090,
    CMD_HIDE_NON_RENDERED = 40091,
    CMD_PUBLISH_MAP = 40092,
    CMD_PUBLISH_MOD = 40093,
    CMD_UPDATE_MAP = 40095,
    CMD_UPDATE_MOD = 40096,
    CMD_RECENT_MAP = 40100, // to 40103
};

// View window indices of the panes.
enum PaneIndex { PANE_TOP = 0, PANE_FRONT = 1, PANE_SIDE = 2, PANE_3D = 3 };

class CMainWindow : public QMainWindow {
public:
    CMainWindow();
    ~CMainWindow() override;

    // The private messages of the main window.
    void RedrawAll();                                    // every pane repaints
    void UpdateStatus(QWidget* window, int mask);        // status-bar parts by mask
    void UpdateCursorStatus(QWidget* window, int x, int y);
    void RedrawTwoDViews();                              // leaving 3D navigation in Things mode
    // A notice over the status bar's parts (until the next one, or a while).
    void ShowNotice(const char* text);
    // A notice that holds while pasted copies follow the pointer (how to
    // place them or take them back): it goes once they no longer do.
    void ShowPlacementNotice(const char* text);
    void EndPlacementNotice();
    // While the user flies the 3D view's camera the status bar says so and
    // how to leave it (menus and shortcuts wait meanwhile).
    void ShowNavigation(bool navigating);

    // The panes: created with the renderer on the first new or opened map.
    bool HasViews() const { return m_views[0] != nullptr; }
    QWidget* View(int pane) const { return m_views[pane]; }
    void CreateChildWindows();
    void DestroyChildWindows();
    void ShowViews(bool show);
    void LayoutPanes();
    void SetSplit(int x, int y);
    int SplitX() const { return m_splitX; }
    int SplitY() const { return m_splitY; }
    // The 2D view under the cursor, or null.
    QWidget* TwoDViewUnderCursor() const;

    QAction* Action(int command) const;
    QMenu* Menu(int index) const;
    int NumMenus() const;
    QToolBar* ToolBar() const { return m_toolBar; }
    QStatusBar* StatusBar() const { return m_statusBar; }
    QLabel* StatusPart(int index) const { return m_parts[index]; }
    QWidget* Client() const { return m_client; }
    CProgressWindow* ProgressWindow() const { return m_progress; }

    // Checks the toolbar button of a command (mode and toggle buttons).
    void CheckToolbarButton(int command, bool checked);
    // Enables and checks the menu items as the map, the selection and the
    // settings stand (every popup runs it when it opens).
    void UpdateMenuStates();
    void BuildRecentMapsMenu();
    void UpdateRecentMapsMenu();

    // Split dragging on the client area.
    void ClientMousePress(const QPoint& at);
    void ClientMouseRelease(const QPoint& at);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildAccelerators();

    QWidget* m_client = nullptr;
    QToolBar* m_toolBar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_parts[10] = {};
    CProgressWindow* m_progress = nullptr;
    QWidget* m_views[4] = {};
    // The 2D view whose zoom the status bar shows: the last one it was
    // told about.
    QPointer<QWidget> m_zoomView;
    int m_splitX = 0, m_splitY = 0;
    bool m_draggingX = false, m_draggingY = false;
    bool m_navigating = false;
    QString m_placementNotice;
    std::map<int, QAction*> m_actions;
    std::map<int, QAction*> m_toolActions;
    std::vector<QMenu*> m_menus;
    QAction* m_exitAction = nullptr;
    QAction* m_recentSeparator = nullptr;
};

// Runs a command of the menu, toolbar or accelerators.
void WINMAIN_Command(int command);
// File > Exit or the close box ended the program (by ending Qt's event
// loop, or through the handler set in its place).
bool WINMAIN_QuitRequested();
void WINMAIN_SetQuitHandler(void (*handler)(int code));
// The problem check of File > Check for problems (F4), after a save and
// before Run map; says in the status bar when removing stray vertices
// emptied the undo history.
void WINMAIN_CheckForProblems(bool checkTextures);
// Opens a map file as the Open command does after its prompt.
void WINMAIN_OpenMap(const char* path);
// The focused window when it is one of the 2D views, else null (the
// commands that act in a 2D view).
QWidget* WINMAIN_GetFocusedTwoDView();
// The 3D view window, or null.
QWidget* WININPUT_Get3DViewWindow();
// The progress window's text (null or empty hides it).
void WININPUT_SetProgressText(const char* text);

#include "editor/app/app_main.h"

#include "core/angle.h"
#include "core/args.h"
#include "core/config_file.h"
#include "core/error.h"
#include "core/file.h"
#include "core/input.h"
#include "core/parser.h"
#include "core/shader.h"
#include "core/text.h"
#include "core/timer.h"
#include "editor/app/editing_seam.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/editor_input.h"
#include "editor/app/face_edit.h"
#include "editor/app/main_window.h"
#include "editor/app/thing_pages.h"
#include "editor/renderer/gl_host.h"
#include "editor/renderer/renderer.h"
#include "editor/app/texture_selection.h"
#include "editor/app/ui_seam.h"
#include "editor/app/view_windows.h"
#include "editor/app/workshop/workshop.h"
#include "editor/app/wingdi_paint.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editor_camera.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/mesh_list.h"
#include "editor/model/object.h"
#include "editor/model/object_type.h"
#include "editor/model/texture_catalogue.h"
#include "editor/model/undo_redo.h"
#include "services/services.h"
#include "x11/qt/window_manager_stand_in.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <cstdlib>

static CMainWindow* winmain_window;
static QLabel* winmain_splash;
static uint32_t winmain_splashEnd;
static bool winmain_startingUp = true;
static char winmain_mapFileName[260];
static bool winmain_shutDown = false;
static bool winmain_constructed = false;
static QTimer* winmain_loopTimer;
// Set by SIGINT and SIGTERM: the loop ends the program as File > Exit would,
// without asking.
static volatile sig_atomic_t winmain_signalled;
static uint32_t winmain_frame;
static bool winmain_inStep;

// The clock of the splash, which is shown before the timer module exists.
static CWin32Timer& winmain_Clock()
{
    static CWin32Timer clock;
    return clock;
}

QWidget* WINMAIN_GetMainWindow()
{
    return winmain_window;
}

CMainWindow* WINMAIN_GetMainWindowObject()
{
    return winmain_window;
}

bool WINMAIN_IsStartingUp()
{
    return winmain_startingUp;
}

const char* WINMAIN_GetMapFileName()
{
    return winmain_mapFileName;
}

void WINMAIN_SetMapFileName(const char* name)
{
    TEXT_Copy(winmain_mapFileName, name);
}

void WINMAIN_BuildTitle(char (&title)[260])
{
    TEXT_Format(title, sizeof(title), "QuarnEd - %s%s%s", WINMAIN_IsMapModified() ? "*" : "",
                WINMAIN_IsLightMapOutOfDate() ? "+" : "", winmain_mapFileName[0] ? winmain_mapFileName : "Untitled");
}

void WINMAIN_UpdateTitle()
{
    char title[260];
    WINMAIN_BuildTitle(title);
    if (winmain_window)
        winmain_window->setWindowTitle(QString::fromUtf8(title));
}

// ---------------------------------------------------------------------------
// Splash.

void WINMAIN_ShowSplash()
{
    if (winmain_splash || QGuiApplication::platformName() == "offscreen")
        return;
    winmain_splash = new QLabel(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    winmain_splash->setObjectName("Splash");
    winmain_splash->setPixmap(QPixmap(":/editor/splash.png"));
    winmain_splash->resize(300, 300);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        winmain_splash->move((desktop.left() + desktop.right()) / 2 - 150, (desktop.top() + desktop.bottom()) / 2 - 150);
    }
    winmain_splash->show();
}

void WINMAIN_CloseSplash()
{
    if (!winmain_splash)
        return;
    delete winmain_splash;
    winmain_splash = nullptr;
    // The splash had the keyboard: give it back to the main window.
    if (winmain_window && winmain_window->isVisible())
        winmain_window->activateWindow();
}

void WINMAIN_CheckSplash()
{
    if (!winmain_splash || winmain_Clock().GetTime() <= winmain_splashEnd)
        return;
    WINMAIN_CloseSplash();
    if (SETTINGS_GetTipOfTheDay())
        DIALOG_TipOfTheDay(winmain_window);
}

void WINMAIN_BuildRecentMapsMenu()
{
    if (winmain_window)
        winmain_window->BuildRecentMapsMenu();
}

void WINMAIN_UpdateRecentMapsMenu()
{
    if (winmain_window)
        winmain_window->UpdateRecentMapsMenu();
}

// ---------------------------------------------------------------------------
// Hooks of the model and settings.

static void winmain_Message(int message, void* window, int mask)
{
    if (!winmain_window)
        return;
    if (message == EDITOR_MESSAGE_REDRAW)
        winmain_window->RedrawAll();
    else if (message == EDITOR_MESSAGE_STATUS)
        winmain_window->UpdateStatus(static_cast<QWidget*>(window), mask);
}

static void winmain_Toggled(int command, bool on)
{
    if (winmain_window)
        winmain_window->CheckToolbarButton(command, on);
    if (command == SETTINGS_COMMAND_ORTHOGONAL || command == SETTINGS_COMMAND_WIDESCREEN)
        editor::RENDERER_SetProjection(SETTINGS_GetOrthogonalRendering());
    else if (command == SETTINGS_COMMAND_BACK_FACES)
        editor::RENDERER_ResetFaces();
}

static bool winmain_DesktopSize(int& width, int& height)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    width = screen->geometry().width();
    height = screen->geometry().height();
    return true;
}

static int winmain_AskInstallationPath(char (&path)[260])
{
    if (EDITOR_MessageBox(winmain_window,
                          "Could not find the folder that Quarn is installed to. Please select that folder now.",
                          "QuarnEd", MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return 0;
    std::string folder;
    if (!EDITOR_BrowseFolder(winmain_window, "Please select the folder Quarn has been installed to.", folder))
        return 2;
    TEXT_Copy(path, folder.c_str());
    return 1;
}

static void winmain_InstallHooks()
{
    EditorHooks hooks{};
    hooks.showStatus = WININPUT_SetProgressText;
    hooks.mainWindowMessage = winmain_Message;
    hooks.editModeChanged = [](int mode) {
        if (winmain_window && mode >= 0 && mode < EDITMODE_COUNT)
            winmain_window->CheckToolbarButton(EDITMODE_COMMANDS[mode], true);
    };
    hooks.updateTitle = WINMAIN_UpdateTitle;
    hooks.placementEnded = [] {
        if (winmain_window)
            winmain_window->EndPlacementNotice();
    };
    hooks.resetFaces = editor::RENDERER_ResetFaces;
    hooks.rebuildRenderLists = editor::RENDERER_RebuildRenderLists;
    hooks.findMesh = [](const char* name) -> const EditorMesh* { return MESH_FindMesh(name); };
    hooks.setupMeshScale = editor::RENDERER_SetupMeshScale;
    hooks.createTexture = [](TextureEntry* entry, const uint8_t* bytes, size_t size) {
        return size <= UINT32_MAX && editor::RENDERER_LoadTexture(entry, bytes, uint32_t(size));
    };
    hooks.releaseTexture = editor::RENDERER_ReleaseTexture;
    hooks.loadMesh = [](EditorMesh* mesh, const uint8_t* bytes, size_t size) {
        return size <= UINT32_MAX && editor::RENDERER_LoadMesh(mesh, bytes, uint32_t(size));
    };
    hooks.releaseMesh = editor::RENDERER_ReleaseMesh;
    hooks.isKeyHeld = EDITORINPUT_IsHeld;
    EDITORAPP_FillEditingHooks(hooks);
    EDITOR_SetHooks(hooks);

    SettingsHooks settings{};
    settings.toggled = winmain_Toggled;
    settings.maxLightsChanged = [] {
        if (auto* view = dynamic_cast<CD3DWindow*>(WININPUT_Get3DViewWindow()))
            view->Redraw();
    };
    settings.recentMapsChanged = WINMAIN_UpdateRecentMapsMenu;
    settings.desktopSize = winmain_DesktopSize;
    settings.askInstallationPath = winmain_AskInstallationPath;
    SETTINGS_SetHooks(settings);

    InputHooks input{};
    input.createInput = []() -> CInput* { return new CWin32Input; };
    INPUT_SetHooks(input);
}

// The fatal error: a box captioned "QuarnEd" over the main window (standard
// error always, and only there without a display).
static void winmain_PresentFatalError(const char* text)
{
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
    if (qApp && QGuiApplication::platformName() != "offscreen" && !UI_IsScripted())
        QMessageBox::critical(winmain_window, "QuarnEd", QString::fromUtf8(text));
}

// ---------------------------------------------------------------------------
// Construction and shutdown.

void EDITOR_Construct()
{
    WINGDI_CreateGDIObjects();
    FILE_ConstructFolders("QuarnEd");
    if (!SETTINGS_ConstructConfigFile())
        exit(0);
    SETTINGS_Construct();
    INPUT_Construct();
    PARSER_Init();
    TEXTURE_LoadAll();
    SHADER_Construct();
    TEXSEL_Reset();
    MESH_Construct();
    TIMER_Construct();
    OBJECTTYPE_Construct();
    ANGLE_Construct();
    MAP_Construct();
    UNDOREDO_Clear();
    WORKSHOP_Construct();
    LIGHT_RegisterPropertyPages();
    winmain_constructed = true;
}

void EDITOR_Shutdown()
{
    if (winmain_shutDown)
        return;
    winmain_shutDown = true;
    ERROR_SetExiting();
    if (winmain_loopTimer)
        winmain_loopTimer->stop();
    if (winmain_constructed) {
        WORKSHOP_Destruct();
        UNDOREDO_Clear();
        OBJECT_DeleteAllObjects();
        OBJECTTYPE_FreeTypes();
        TIMER_Destruct();
        MESH_FreeAllMeshes();
        {
            // The effects' OpenGL objects go with the renderer's context.
            editor::CGLHostCurrent current;
            SHADER_Destruct();
        }
        TEXTURE_FreeAll();
        editor::RENDERER_Shutdown();
        MAP_ClearMap();
        INPUT_Destruct();
        CONFIGFILE_Shutdown();
    }
    WINGDI_DestroyGDIObjects();
    SERVICES_Shutdown();
    ARGS_Destruct();
}

// The end of a run through exit() (a fatal error, a cancelled installation
// prompt): Qt may already have torn down its thread storage by then, so no
// window, texture or OpenGL object is touched; the settings file is written
// (unless a fatal error occurred) and the services are closed.
static void winmain_ExitHandler()
{
    if (winmain_shutDown)
        return;
    winmain_shutDown = true;
    ERROR_SetExiting();
    if (winmain_constructed)
        CONFIGFILE_Shutdown();
    SERVICES_Shutdown();
    ARGS_Destruct();
}

void EDITOR_ReloadObjectTypes()
{
    OBJECTTYPE_FreeTypes();
    OBJECTTYPE_Construct();
    OBJECT_RelinkTypes();
}

void EDITOR_LoadArchiveResources(const char* archive)
{
    TEXTURE_LoadAdditional(archive);
    MESH_LoadArchive(archive);
}

void EDITOR_UnloadArchiveResources(const char* archive)
{
    TEXTURE_UnloadPackage(archive);
    MESH_UnloadMesh(archive);
}

// ---------------------------------------------------------------------------
// The main loop.

void EDITOR_InputStep()
{
    INPUT_Update();
    PLAYER_MoveEditorCamera();
    InputEvent event;
    while (INPUT_GetNextEvent(event)) {
        if (PLAYER_TurnEditorCamera(event.type, event.code, event.value1, event.value2))
            continue;
        if (event.type == EDITORINPUT_PRESSED && event.code == DIK_ESCAPE) {
            INPUT_ReleaseKeyboard();
            INPUT_ReleaseMouse();
            if (WINGDI_GetEditMode() == EDITMODE_THINGS && winmain_window)
                winmain_window->RedrawTwoDViews();
        }
    }
    if (winmain_window)
        winmain_window->ShowNavigation(INPUT_IsKeyboardCreated());
}

void EDITOR_Step()
{
    EDITOR_InputStep();
    UNDOREDO_NextAction();
    INPUT_UpdateMouseAcquisition();
    WINMAIN_CheckSplash();
    if (ERROR_GetNumErrors() > 0) {
        DIALOG_Errors(winmain_window);
        ERROR_ClearErrors();
    }
}

// Waits for the next 16-ms tick without spinning: the timer fires at the
// tick's boundary, runs every step that is due and then draws the 3D view
// while the user flies its camera. No step runs while a modal dialog is
// open; the steps missed meanwhile are run when it closes. A SIGINT or
// SIGTERM ends the program at the next tick, through the shutdown.
static void winmain_Signal(int)
{
    winmain_signalled = 1;
}

static void winmain_LoopTick()
{
    if (winmain_signalled) {
        // The event loop ends; the shutdown follows it in EDITOR_Run.
        QCoreApplication::exit(0);
        return;
    }
    // The next tick is due at the next 16-ms boundary; it is scheduled first
    // so that it also comes while a step's dialog runs its own loop.
    const uint32_t now = TIMER_GetTime();
    const uint32_t next = ((now >> 4) + 1) << 4;
    winmain_loopTimer->start(int(std::min<uint32_t>(next - now, 16)));
    if (winmain_inStep || QApplication::activeModalWidget())
        return;
    const uint32_t tick = now >> 4;
    if (tick == winmain_frame)
        return;
    const uint32_t steps = tick - winmain_frame;
    winmain_frame = tick;
    winmain_inStep = true;
    // Start-up ends once the main window is on the screen at its maximised
    // size: a window manager maximises it as it shows it, a moment after it
    // was asked to, and the pane split is centred in that size.
    if (winmain_startingUp && winmain_window->windowHandle() && winmain_window->windowHandle()->isExposed())
        winmain_startingUp = false;
    for (uint32_t i = 0; i < steps && !winmain_shutDown; ++i)
        EDITOR_Step();
    winmain_inStep = false;
    auto* view = dynamic_cast<CD3DWindow*>(WININPUT_Get3DViewWindow());
    if (view && QApplication::focusWidget() == view && INPUT_IsKeyboardCreated())
        view->Redraw();
}

// Maximising is a window manager's work: where none runs, the window would
// stay at its first size in the screen's corner, its right part and its
// status bar past the edges of a small screen. It takes the screen's area
// itself then.
static void winmain_CoverScreen()
{
    if (!X11QT_WithoutWindowManager())
        return;
    if (const QScreen* screen = winmain_window->screen())
        winmain_window->setGeometry(screen->availableGeometry());
}

// The program's pictures live in the library's resources.
static void winmain_InitResources()
{
    Q_INIT_RESOURCE(editor);
}

void EDITOR_Start(int argc, char** argv, bool registerExit)
{
    winmain_InitResources();
    winmain_startingUp = true;
    winmain_shutDown = false;
    winmain_mapFileName[0] = 0;
    winmain_window = new CMainWindow;
    WINMAIN_UpdateTitle();
    if (registerExit)
        atexit(winmain_ExitHandler);
    ARGS_Construct(argc, argv);
    ERROR_SetPresenter(winmain_PresentFatalError);
    winmain_InstallHooks();
    EDITORINPUT_Install();
    if (!SERVICES_Init())
        ERROR_FatalError("Steam must be loaded to use the editor!");
    winmain_splashEnd = winmain_Clock().GetTime() + 1500;
    WINMAIN_ShowSplash();
    winmain_window->hide();
    EDITOR_Construct();
    WINMAIN_BuildRecentMapsMenu();
    winmain_window->showMaximized();
    winmain_CoverScreen();
    X11QT_ReturnKeyboardWhenWindowsGo(winmain_window);
    winmain_frame = 0;
    winmain_loopTimer = new QTimer(winmain_window);
    winmain_loopTimer->setTimerType(Qt::PreciseTimer);
    winmain_loopTimer->setSingleShot(true);
    QObject::connect(winmain_loopTimer, &QTimer::timeout, winmain_LoopTick);
    winmain_loopTimer->start(0);
}

int EDITOR_Run(int argc, char** argv)
{
    signal(SIGINT, winmain_Signal);
    signal(SIGTERM, winmain_Signal);
    EDITOR_Start(argc, argv, true);
    const int code = qApp->exec();
    // File > Exit, the close box and the signals end the event loop; the
    // shutdown runs here, while the application and the renderer's OpenGL
    // context still exist.
    EDITOR_Shutdown();
    return code;
}

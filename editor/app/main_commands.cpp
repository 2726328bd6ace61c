// The commands of the main window's menu, toolbar and accelerators.
#include "core/file.h"
#include "core/input.h"
#include "core/text.h"
#include "editor/app/app_main.h"
#include "editor/app/editor_dialogs.h"
#include "editor/app/main_window.h"
#include "editor/app/map_choosers.h"
#include "editor/renderer/renderer.h"
#include "editor/app/run_map.h"
#include "editor/app/ui_seam.h"
#include "editor/app/view_windows.h"
#include "editor/app/workshop/workshop.h"
#include "editor/app/wingdi_views.h"
#include "editor/model/editing/edit_commands.h"
#include "editor/model/editing/map_checks.h"
#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/lightmap/lightmap_builder.h"
#include "editor/model/lightmap_image.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/prefab.h"
#include "mapfile/map_file.h"
#include "editor/model/map_io.h"
#include "editor/model/undo_redo.h"

#include <QApplication>
#include <QStatusBar>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

static const char* const commands_PREFAB_FILTER = "Quarn Map Prefab (.pfb)";

QWidget* WININPUT_Get3DViewWindow()
{
    CMainWindow* main = WINMAIN_GetMainWindowObject();
    return main ? main->View(PANE_3D) : nullptr;
}

void WININPUT_SetProgressText(const char* text)
{
    if (CMainWindow* main = WINMAIN_GetMainWindowObject())
        main->ProgressWindow()->SetText(text);
}

QWidget* WINMAIN_GetFocusedTwoDView()
{
    CMainWindow* main = WINMAIN_GetMainWindowObject();
    QWidget* focus = QApplication::focusWidget();
    if (!main || !focus)
        return nullptr;
    for (int pane : {PANE_TOP, PANE_FRONT, PANE_SIDE})
        if (main->View(pane) == focus)
            return focus;
    return nullptr;
}

// The focused 2D view, or the message that asks for one.
static QWidget* commands_TwoDView()
{
    QWidget* view = WINMAIN_GetFocusedTwoDView();
    if (!view)
        EDITOR_MessageBox(WINMAIN_GetMainWindow(),
                          "Please use this command's hotkey with the cursor in one of the 2D windows.", "QuarnEd",
                          MB_ICONINFORMATION);
    return view;
}

static QWidget* commands_FocusWindow()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : WINMAIN_GetMainWindow();
}

static void commands_ResetFaces()
{
    editor::RENDERER_ResetFaces();
    editor::RENDERER_RebuildRenderLists();
}

// Saves the map under a name; with the lightmap, it is built first and goes
// into the file (a build refused for its size saves the map without it). A
// save that failed keeps the map marked modified: the error list says why.
// Pasted copies that still follow the pointer are placed first, where the
// views show them: the file holds what the mapper sees.
static bool commands_Save(const char* path, bool withLightmap)
{
    MAP_PlaceHangingCopies();
    SETTINGS_SaveMapResources(path);
    const bool built = withLightmap && editor::LIGHTMAP_BuildLightMap();
    if (!MAP_SaveMap(path, built))
        return false;
    WINMAIN_SetMapModified(false);
    if (built)
        WINMAIN_SetLightMapOutOfDate(false);
    return true;
}

static bool commands_HasHistory()
{
    return UNDOREDO_GetUndoType() != UNDO_NONE || UNDOREDO_GetRedoType() != UNDO_NONE;
}

// Fix seams, Split face planes and the removal of stray vertices change the
// map without undo records and so empty the undo history (an older record
// could re-create an element over a slot they reused): the status bar says
// so, as the history that was there is gone.
static void commands_SayIfHistoryEmptied(bool had, const char* tool)
{
    CMainWindow* main = WINMAIN_GetMainWindowObject();
    if (!had || commands_HasHistory() || !main)
        return;
    char text[160];
    TEXT_Format(text, sizeof(text), "%s emptied the undo history: what came before it can no longer be undone.", tool);
    main->ShowNotice(text);
}

void WINMAIN_CheckForProblems(bool checkTextures)
{
    const bool had = commands_HasHistory();
    MAP_CheckForProblems(checkTextures);
    commands_SayIfHistoryEmptied(had, "Removing stray vertices");
}

static void commands_CheckAfterSave()
{
    if (MAP_CheckMap(false) &&
        EDITOR_MessageBox(WINMAIN_GetMainWindow(), "Some problems were found with the map. Do you want to look at them now?",
                          "QuarnEd", MB_YESNO | MB_ICONINFORMATION) == IDYES)
        WINMAIN_CheckForProblems(false);
}

// Asks whether to save a modified map; false when the command must stop.
static bool commands_SavePrompt()
{
    if (!WINMAIN_IsMapModified())
        return true;
    const char* name = WINMAIN_GetMapFileName();
    std::string text = std::string("Do you want to save changes to ") + (name[0] ? "\"" + std::string(name) + "\"?" : "\"untitled\"?");
    const int answer = EDITOR_MessageBox(WINMAIN_GetMainWindow(), text.c_str(), "QuarnEd", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer != IDYES)
        return true;
    if (!name[0]) {
        std::string path;
        if (!MAPCHOOSER_SaveAs(WINMAIN_GetMainWindow(), path))
            return false;
        if (!commands_Save(path.c_str(), false))
            return false;
        SETTINGS_AddLastLoaded(path.c_str());
        return true;
    }
    // A save that failed stops the command: the map stays open and modified,
    // and the error list says why.
    return commands_Save(name, false);
}

static void commands_Redraw(int mask = EDITOR_STATUS_ALL)
{
    CMainWindow* main = WINMAIN_GetMainWindowObject();
    main->RedrawAll();
    main->UpdateStatus(QApplication::focusWidget(), mask);
}

static void commands_ShowMap()
{
    CMainWindow* main = WINMAIN_GetMainWindowObject();
    main->ShowViews(true);
    main->RedrawAll();
    main->UpdateStatus(nullptr, EDITOR_STATUS_ALL);
}

static std::vector<std::string> commands_AdditionalArchives()
{
    std::vector<std::string> archives;
    for (int i = 0; i < FILE_GetNumSources(); ++i)
        if (!FILE_IsMainSource(i))
            archives.emplace_back(FILE_GetSourceName(i));
    return archives;
}

static bool commands_Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Puts in the additional archives that add brings in place of those loaded
// now: the textures and meshes of the archives that go are dropped, those of
// the archives that come are loaded, and the object types are read again
// (the things of the open map keep theirs by name). True when the archives
// changed.
static bool commands_ChangeArchives(const std::function<void()>& add)
{
    const std::vector<std::string> before = commands_AdditionalArchives();
    FILE_RemoveSources(false, true);
    add();
    const std::vector<std::string> after = commands_AdditionalArchives();
    for (const std::string& archive : before)
        if (!commands_Contains(after, archive))
            EDITOR_UnloadArchiveResources(archive.c_str());
    for (const std::string& archive : after) {
        if (!commands_Contains(before, archive)) {
            WININPUT_SetProgressText("Loading textures...");
            EDITOR_LoadArchiveResources(archive.c_str());
        }
    }
    EDITOR_ReloadObjectTypes();
    return after != before;
}

void WINMAIN_OpenMap(const char* path)
{
    CMainWindow* main = WINMAIN_GetMainWindowObject();
    // The file is read and checked before the open map goes: one that is no
    // map, of another version or damaged leaves the open map, the title and
    // the recent maps as they were, and the error list says why.
    MapFileData data;
    if (!MAP_ReadMapFile(path, data)) {
        WININPUT_SetProgressText(nullptr);
        return;
    }
    // The map's own archives may bring the types of its things, so they come
    // in first and the things are checked once more; a thing its type cannot
    // read puts the open map's archives back, and that map stays.
    const std::vector<std::string> archives = commands_AdditionalArchives();
    if (commands_ChangeArchives([path] { SETTINGS_LoadMapResources(path); }) && !MAP_CheckMapThings(data, path)) {
        commands_ChangeArchives([&archives] {
            for (const std::string& archive : archives)
                FILE_AddFile(archive.c_str(), false);
        });
        MAP_PrecacheTextures();
        MAP_PrecacheMeshes();
        WININPUT_SetProgressText(nullptr);
        commands_Redraw();
        return;
    }
    WINMAIN_SetMapModified(false);
    MAP_ClearMap();
    WINMAIN_SetMapFileName(path);
    WINMAIN_UpdateTitle();
    main->CreateChildWindows();

    if (MAP_LoadMapData(data, path)) {
        SETTINGS_AddLastLoaded(path);
    } else {
        // Should the load fail all the same, the map is left empty, and named
        // after no file, so that a save cannot put the empty map over it.
        WINMAIN_SetMapFileName("");
        WINMAIN_UpdateTitle();
    }
    WINGDI_ZoomAll();
    WININPUT_SetProgressText(nullptr);
    commands_ShowMap();
}

static void commands_NewMap()
{
    if (!commands_SavePrompt())
        return;
    MAP_ClearMap();
    WINMAIN_SetMapModified(false);
    WINMAIN_SetLightMapOutOfDate(false);
    WINMAIN_SetMapFileName("");
    WINMAIN_UpdateTitle();
    WINMAIN_GetMainWindowObject()->CreateChildWindows();
    MAP_CreateEditorCamera();
    WINGDI_ZoomAll();
    editor::RENDERER_RebuildRenderLists();
    WININPUT_SetProgressText(nullptr);
    commands_ShowMap();
}

static void commands_CloseMap()
{
    if (!commands_SavePrompt())
        return;
    CMainWindow* main = WINMAIN_GetMainWindowObject();
    WINMAIN_SetMapModified(false);
    WINMAIN_SetLightMapOutOfDate(false);
    MAP_ClearMap();
    editor::LIGHTMAP_FreeLightMap();
    if (main->HasViews()) {
        main->DestroyChildWindows();
        main->update();
        editor::RENDERER_Shutdown();
    }
    std::vector<std::string> archives;
    for (int i = 0; i < FILE_GetNumSources(); ++i)
        archives.emplace_back(FILE_GetSourceName(i));
    for (const std::string& archive : archives)
        EDITOR_UnloadArchiveResources(archive.c_str());
    FILE_RemoveSources(true, true);
    SETTINGS_CheckInstallationPath();
    for (int i = 0; i < FILE_GetNumSources(); ++i)
        EDITOR_LoadArchiveResources(FILE_GetSourceName(i));
    WINMAIN_SetMapFileName("");
    WINMAIN_UpdateTitle();
    // Nothing of the closed map stays in the status bar: neither its counts
    // nor what was last said about it.
    main->StatusBar()->clearMessage();
    main->UpdateStatus(nullptr, EDITOR_STATUS_ALL);
}

// Saves under a chosen name.
static void commands_SaveAs(bool withLightmap)
{
    std::string path;
    if (!MAPCHOOSER_SaveAs(WINMAIN_GetMainWindow(), path))
        return;
    WINMAIN_SetMapFileName(path.c_str());
    WINMAIN_UpdateTitle();
    if (!commands_Save(path.c_str(), withLightmap))
        return;
    SETTINGS_AddLastLoaded(path.c_str());
    commands_CheckAfterSave();
}

// Saves under the map's name, or asks for one.
static void commands_SaveMap(bool withLightmap)
{
    const char* name = WINMAIN_GetMapFileName();
    if (!name[0])
        commands_SaveAs(withLightmap);
    else if (commands_Save(name, withLightmap))
        commands_CheckAfterSave();
}

// Ends the event loop: the program's shutdown follows it.
static void commands_ExitEventLoop(int code)
{
    QCoreApplication::exit(code);
}

static bool commands_quitRequested = false;
static void (*commands_quitHandler)(int) = commands_ExitEventLoop;

bool WINMAIN_QuitRequested()
{
    return commands_quitRequested;
}

void WINMAIN_SetQuitHandler(void (*handler)(int code))
{
    commands_quitHandler = handler ? handler : commands_ExitEventLoop;
}

// The end of the program, through its shutdown.
static void commands_Quit()
{
    if (!commands_SavePrompt())
        return;
    editor::LIGHTMAP_FreeLightMap();
    commands_quitRequested = true;
    commands_quitHandler(0);
}

static void commands_DeselectAll()
{
    MAP_DeselectAllVertices();
    MAP_DeselectAllFaces();
    MAP_DeselectAllZones();
    MAP_DeselectAllGroups();
    for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
        if (const EditorFace* face = MAP_GetFace(i))
            for (uint32_t vertex : face->vertices)
                if (EditorVertex* v = MAP_GetVertex(vertex))
                    v->active = 0;
}

static void commands_EditScript()
{
    if (!MAP_IsMapLoaded()) {
        EDITOR_MessageBox(WINMAIN_GetMainWindow(), "You must have a map loaded to edit its script!", "QuarnEd",
                          MB_ICONWARNING);
        return;
    }
    char path[260];
    TEXT_Format(path, sizeof(path), "%stempscript.txt", FILE_GetUserDirectory());
    // Without the file written, the editor would show (and Yes would load)
    // whatever an earlier session left there: the error list says why.
    if (!MAP_CreateScriptTemplate(path))
        return;
    // With no editor started there are no changes to ask about.
    std::string tried;
    if (!RUNMAP_EditFile(path, tried)) {
        const std::string text = "No editor could be started for the script. Tried: " + tried + ".";
        EDITOR_MessageBox(WINMAIN_GetMainWindow(), text.c_str(), "QuarnEd", MB_ICONWARNING);
        return;
    }
    if (EDITOR_MessageBox(WINMAIN_GetMainWindow(), "Do you want to save the changes to your script?", "QuarnEd",
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // A script the map file cannot hold would make every later Save and
    // Run map fail: it is refused here, for the reason a save gives.
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > MAPFILE_MAX_SCRIPT) {
        char text[260];
        TEXT_Format(text, sizeof(text),
                    "The script was not saved: the map script is %ju bytes long, a map holds at most 262143!", size);
        EDITOR_MessageBox(WINMAIN_GetMainWindow(), text, "QuarnEd", MB_ICONWARNING);
        return;
    }
    if (MAP_LoadScript(path))
        WINMAIN_SetMapModified(true);
}

static void commands_LoadPrefab()
{
    std::vector<std::string> files;
    if (!EDITOR_OpenFileDialog(WINMAIN_GetMainWindow(), commands_PREFAB_FILTER, ".pfb", false, files))
        return;
    // Loading swallows the release of the click that chose the prefab. The
    // chooser has already had that release unless a button is still down,
    // and then the mapper's next click in a view must not be lost.
    if (PREFAB_LoadPrefab(files[0].c_str()) && QApplication::mouseButtons() == Qt::NoButton)
        MAP_TakeSuppressedClick();
    commands_ResetFaces();
    WINGDI_CenterViews(0, 0, 0);
}

static void commands_SavePrefab()
{
    std::string path;
    if (EDITOR_SaveFileDialog(WINMAIN_GetMainWindow(), commands_PREFAB_FILTER, ".pfb", path))
        PREFAB_SavePrefab(path.c_str());
}

static void commands_SetMode(int mode)
{
    WINGDI_SetEditMode(mode, QApplication::focusWidget(), false);
}

// Whether the command places pasted copies that still follow the pointer
// where they are before it runs. Every command does, as a left click would,
// but for those that take them back first (Undo, Redo), Paste, which places
// them itself once it has something to paste, and those that leave the
// map's geometry and selection alone, after which the copies go on
// following the pointer: Copy, Map properties, the script, the view, the
// grid and the display settings.
static bool commands_PlacesHangingCopies(int command)
{
    switch (command) {
    case CMD_UNDO:
    case CMD_REDO:
    case CMD_PASTE:
    case CMD_COPY:
    case CMD_MAP_PROPERTIES:
    case CMD_EDIT_SCRIPT:
    case CMD_ZOOM_ALL:
    case CMD_GRID_BIGGER:
    case CMD_GRID_SMALLER:
    case SETTINGS_COMMAND_CONNECT_VERTICES:
    case SETTINGS_COMMAND_TEXTURE_LOCK:
    case SETTINGS_COMMAND_ENABLE_LIGHTING:
    case SETTINGS_COMMAND_ORTHOGONAL:
    case SETTINGS_COMMAND_WIDESCREEN:
    case SETTINGS_COMMAND_BACK_FACES:
    case CMD_TIP_OF_THE_DAY:
        return false;
    default:
        return true;
    }
}

void WINMAIN_Command(int command)
{
    WINMAIN_CloseSplash();
    // While the user flies the 3D view's camera every command is ignored
    // (the window's close box is no command).
    if (INPUT_IsKeyboardCreated() && command != -1)
        return;
    CMainWindow* main = WINMAIN_GetMainWindowObject();
    if (!main)
        return;
    // The copies took slots that the command's own undo records could name:
    // placed, they carry records of their own first, as an action of their
    // own, so that Undo takes back the command before the paste.
    if (MAP_GetDragCopies() && commands_PlacesHangingCopies(command)) {
        UNDOREDO_NextAction();
        MAP_PlaceHangingCopies();
        UNDOREDO_NextAction();
    }
    switch (command) {
    case -1: // the window's close box
    case CMD_EXIT:
        commands_Quit();
        return;
    case CMD_NEW_MAP:
        commands_NewMap();
        return;
    case CMD_OPEN_MAP: {
        if (!commands_SavePrompt())
            return;
        std::string path;
        if (MAPCHOOSER_Open(main, path))
            WINMAIN_OpenMap(path.c_str());
        return;
    }
    case CMD_RECENT_MAP:
    case CMD_RECENT_MAP + 1:
    case CMD_RECENT_MAP + 2:
    case CMD_RECENT_MAP + 3: {
        if (!commands_SavePrompt())
            return;
        if (QAction* action = main->Action(command))
            WINMAIN_OpenMap(action->text().toUtf8().constData());
        return;
    }
    case CMD_CLOSE_MAP:
        commands_CloseMap();
        return;
    case CMD_SAVE_MAP:
        commands_SaveMap(false);
        return;
    case CMD_SAVE_MAP_AS:
        commands_SaveAs(false);
        return;
    case CMD_SAVE_WITH_LIGHTMAP:
        commands_SaveMap(true);
        return;
    case CMD_MAP_PROPERTIES:
        DIALOG_MapProperties(main);
        return;
    case CMD_CHECK_PROBLEMS:
        if (!MAP_IsMapLoaded())
            EDITOR_MessageBox(main, "You must have a map loaded to check it for problems!", "QuarnEd", MB_ICONWARNING);
        else
            WINMAIN_CheckForProblems(true);
        break;
    case CMD_RUN_MAP:
        RUNMAP_RunMap();
        return;
    case CMD_UNDO:
        // While a face or prism is being drawn, Undo takes back its last
        // point, as Backspace does in the views.
        if (!MAP_GetNewFacePoints().empty() || !MAP_GetPrismPoints(0).empty())
            MAP_RemoveLastCreationPoint();
        else
            UNDOREDO_Undo();
        commands_ResetFaces();
        break;
    case CMD_REDO:
        UNDOREDO_Redo();
        commands_ResetFaces();
        break;
    case CMD_CUT:
    case CMD_COPY: {
        // Every Copy says what it did: a Copy of nothing has emptied the
        // clipboard, which the next Paste would otherwise be first to show.
        std::string said;
        const bool copied = MAP_CopySelection(commands_FocusWindow(), command == CMD_CUT, said);
        if (copied && command == CMD_CUT)
            MAP_DeleteSelection(commands_FocusWindow());
        main->ShowNotice(said.c_str());
        break;
    }
    case CMD_DELETE:
        MAP_DeleteSelection(commands_FocusWindow());
        break;
    case CMD_PASTE:
        // What was pasted replaces what an earlier paste or copy said; how
        // to place it holds until it is placed.
        if (QWidget* view = commands_TwoDView()) {
            const std::string said = MAP_PasteSelection(view);
            if (MAP_GetDragCopies())
                main->ShowPlacementNotice(said.c_str());
            else
                main->ShowNotice(said.c_str());
        }
        break;
    case CMD_FIND:
        DIALOG_Find(commands_FocusWindow());
        return;
    case CMD_ROTATE:
        if (QWidget* view = commands_TwoDView())
            DIALOG_Rotate(view);
        return;
    case CMD_GENERATE_PRISM:
        if (QWidget* view = commands_TwoDView())
            DIALOG_GeneratePrism(view);
        return;
    case CMD_SCALE:
        DIALOG_Scale(commands_FocusWindow());
        return;
    case CMD_FLIP_HORIZONTALLY:
        if (QWidget* view = commands_TwoDView())
            MAP_FlipHorizontally(view);
        break;
    case CMD_FLIP_VERTICALLY:
        if (QWidget* view = commands_TwoDView())
            MAP_FlipVertically(view);
        break;
    case CMD_FLIP_FACES:
        MAP_FlipFaces();
        break;
    case CMD_ZOOM_ALL:
        WINGDI_ZoomAll();
        break;
    case CMD_DESELECT_ALL:
        commands_DeselectAll();
        break;
    case CMD_GRID_BIGGER:
        if (WINGDI_GetGridLevel() > 0)
            WINGDI_SetGridLevel(WINGDI_GetGridLevel() - 1);
        break;
    case CMD_GRID_SMALLER:
        if (WINGDI_GetGridLevel() < 10)
            WINGDI_SetGridLevel(WINGDI_GetGridLevel() + 1);
        break;
    case CMD_MODE_VERTICES:
        commands_SetMode(EDITMODE_VERTICES);
        break;
    case CMD_MODE_LINES:
        commands_SetMode(EDITMODE_LINES);
        break;
    case CMD_MODE_FACES:
        commands_SetMode(EDITMODE_FACES);
        break;
    case CMD_MODE_CREATE_FACES:
        commands_SetMode(EDITMODE_CREATE_FACES);
        break;
    case CMD_MODE_PRISMS:
        commands_SetMode(EDITMODE_CREATE_PRISMS);
        break;
    case CMD_MODE_ZONES:
        commands_SetMode(EDITMODE_ZONES);
        break;
    case CMD_MODE_GROUPS:
        commands_SetMode(EDITMODE_GROUPS);
        break;
    case CMD_MODE_THINGS:
        commands_SetMode(EDITMODE_THINGS);
        break;
    case CMD_NEXT_MODE:
        commands_SetMode((WINGDI_GetEditMode() + 1) % EDITMODE_COUNT);
        break;
    case CMD_CARVE:
        MAP_Carve();
        break;
    case CMD_SPLIT_LINES:
        MAP_SplitLines();
        break;
    case CMD_FIX_SEAMS: {
        const bool had = commands_HasHistory();
        MAP_FixSeams();
        commands_SayIfHistoryEmptied(had, "Fix seams");
        commands_ResetFaces();
        break;
    }
    case CMD_SPLIT_FACE_PLANES:
        if (const bool had = commands_HasHistory(); !MAP_SplitFacePlanes()) {
            EDITOR_MessageBox(main, "All face vertices are coplanar. No split needed.", "QuarnEd", MB_ICONINFORMATION);
        } else {
            commands_SayIfHistoryEmptied(had, "Split face planes");
            MAP_ClearHighlightedFace();
            MAP_RelightFaces(false);
            commands_ResetFaces();
        }
        break;
    case CMD_GROUP_FACES:
        MAP_GroupFaces();
        break;
    case CMD_UNGROUP_FACES:
        MAP_UngroupFaces();
        break;
    case CMD_ZONE_FACES:
        MAP_ZoneFaces();
        break;
    case CMD_UNZONE_FACES:
        MAP_UnzoneFaces();
        break;
    case CMD_HIDE_SELECTED:
        MAP_HideSelectedFaces();
        break;
    case CMD_HIDE_UNSELECTED:
        MAP_HideUnselectedFaces();
        break;
    case CMD_UNHIDE_ALL:
        MAP_UnhideAllFaces();
        break;
    case CMD_HIDE_NON_RENDERED:
        MAP_HideNonRenderedFaces();
        break;
    case SETTINGS_COMMAND_CONNECT_VERTICES:
    case SETTINGS_COMMAND_TEXTURE_LOCK:
    case SETTINGS_COMMAND_ENABLE_LIGHTING:
    case SETTINGS_COMMAND_ORTHOGONAL:
    case SETTINGS_COMMAND_WIDESCREEN:
    case SETTINGS_COMMAND_BACK_FACES:
        SETTINGS_SetToggle(command, !SETTINGS_GetToggle(command));
        break;
    case CMD_GENERAL_SETTINGS:
        DIALOG_GeneralSettings(main);
        return;
    case CMD_LOAD_RESOURCES:
        DIALOG_LoadAdditionalResources(main);
        break;
    case CMD_LOAD_PREFAB:
        commands_LoadPrefab();
        break;
    case CMD_SAVE_PREFAB:
        commands_SavePrefab();
        return;
    case CMD_EDIT_SCRIPT:
        commands_EditScript();
        return;
    case CMD_TIP_OF_THE_DAY:
        DIALOG_TipOfTheDay(main);
        return;
    case CMD_PUBLISH_MAP:
        WORKSHOP_PublishMap();
        return;
    case CMD_UPDATE_MAP:
        WORKSHOP_UpdateMap();
        return;
    case CMD_PUBLISH_MOD:
        WORKSHOP_PublishMod();
        return;
    case CMD_UPDATE_MOD:
        WORKSHOP_UpdateMod();
        return;
    default:
        return;
    }
    commands_Redraw();
}

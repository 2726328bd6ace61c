// What the map model shares with the editor application, kept free of any
// window system so that the model runs (and is tested) without one: the
// editor's error list, the title-bar flags, the edit mode with its switch,
// the settings (editor_settings.h), and a table of hooks through which the
// model asks the application's views, renderer, dialogs, message boxes,
// input devices and clipboard, and tells them of changes. The table is a
// real boundary: the application and the editor's renderer link the model,
// not the other way round, so the model calls up into them only through
// here, and the model's tests run it without any window. Every hook may be
// null; the model then only updates its own state and takes the neutral
// answer given with the hook.
#pragma once

#include "editor/model/editor_settings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// The error list: non-fatal messages of at most 1023 characters, shown by the
// Errors dialog once per main-loop step and then cleared. A fatal error is
// the engine's ERROR_FatalError (core/error.h), which the editor shows in its
// own message box.

constexpr size_t ERROR_NONFATAL_SIZE = 1024;

void ERROR_NonFatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends the text to the list, or, with fatal set, shows it as a fatal error.
void ERROR_ReportError(const char* text, bool fatal);
size_t ERROR_GetNumErrors();
// The entry's text, or null past the end.
const char* ERROR_GetError(size_t index);
void ERROR_ClearErrors();

// ---------------------------------------------------------------------------
// Title-bar flags: each setter counts the call (below); a value unchanged is
// left at that, a new one is stored and has the title rebuilt.

void WINMAIN_SetMapModified(bool modified);
bool WINMAIN_IsMapModified();
void WINMAIN_SetLightMapOutOfDate(bool outOfDate);
bool WINMAIN_IsLightMapOutOfDate();

// The two flags as they stand, with how often each has been set, to either
// value and changed or not: a count that has moved since an earlier look
// tells that the map was changed, saved or cleared since.
struct MapMarks {
    bool modified;
    bool lightMapOutOfDate;
    uint32_t modifiedSets;
    uint32_t lightMapSets;
};
MapMarks WINMAIN_GetMarks();

// ---------------------------------------------------------------------------
// Edit mode: 0 Vertices, 1 Lines, 2 Faces (edit), 3 Faces (create), 4 Zones,
// 5 Prisms (create), 6 Groups, 7 Things.

enum EditMode : int {
    EDITMODE_VERTICES = 0,
    EDITMODE_LINES = 1,
    EDITMODE_FACES = 2,
    EDITMODE_CREATE_FACES = 3,
    EDITMODE_ZONES = 4,
    EDITMODE_CREATE_PRISMS = 5,
    EDITMODE_GROUPS = 6,
    EDITMODE_THINGS = 7,
};
constexpr int EDITMODE_COUNT = 8;

// The menu command (and toolbar button) of each mode.
extern const int EDITMODE_COMMANDS[EDITMODE_COUNT];

int WINGDI_GetEditMode();
// Switches the mode: commits pending vertex moves, drops every selection and
// highlight of vertices, faces, zones and groups, clears the shown flag of
// every face's vertices and (without keepPoints) the creation point lists,
// then carries the faces of the selected faces, zones and groups over into
// the Vertices, Lines and Faces (edit) modes. Things keep their selection.
// The window is handed on to the status-bar request.
void WINGDI_SetEditMode(int mode, void* window, bool keepPoints);

// ---------------------------------------------------------------------------
// Hooks into the application.

// Main-window messages: redraw every view; refresh the status-bar parts of a
// mask (1 vertices, 2 faces, 4 zones, 8 groups, 16 things, 32 grid, 64 zoom,
// 128 mode, 256 highlighted thing) for a view window (null: none).
constexpr int EDITOR_MESSAGE_REDRAW = 1;
constexpr int EDITOR_MESSAGE_STATUS = 2;
constexpr int EDITOR_STATUS_ALL = 0x1FF;
constexpr int EDITOR_STATUS_MODE = 128;

struct EditorMesh; // mesh_list.h
struct TextureEntry;
class CMapObject;

// Message boxes: buttons and icons, and the answers.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The view kinds: the three 2D views (Top: X right, Z up; Front: X right,
// Y up; Side: Z right, Y up) and the 3D view.
enum : int { VIEWKIND_TOP = 0, VIEWKIND_FRONT = 1, VIEWKIND_SIDE = 2, VIEWKIND_3D = 3 };

// The property dialogs the context click opens.
enum : int { EDITDIALOG_VERTEX, EDITDIALOG_FACE, EDITDIALOG_ZONE, EDITDIALOG_THING };

struct EditorHooks {
    void (*showStatus)(const char* text); // progress window text; null or empty hides it
    void (*mainWindowMessage)(int message, void* window, int mask);
    void (*editModeChanged)(int mode); // presses the mode's toolbar button
    void (*updateTitle)();
    // Pasted copies no longer follow the pointer: placed, taken back or
    // undone.
    void (*placementEnded)();
    void (*resetFaces)();         // renderer: rebuild the face buffer
    void (*rebuildRenderLists)(); // renderer: rebuild face and thing lists
    const EditorMesh* (*findMesh)(const char* name); // mesh list; null hook: no meshes loaded
    // Renderer: the scale that fits a mesh into a box of the given sizes.
    void (*setupMeshScale)(const EditorMesh* mesh, float x, float y, float z, float out[3]);
    // Renderer: makes the entry's texture from the picture file's bytes and
    // sets its texture size and alpha flag; false when there is no renderer
    // yet. releaseTexture frees what createTexture made.
    bool (*createTexture)(TextureEntry* entry, const uint8_t* bytes, size_t size);
    void (*releaseTexture)(TextureEntry* entry);
    // Renderer: builds the record's mesh from the mesh file's bytes; false
    // when there is no renderer yet. releaseMesh frees what loadMesh made.
    bool (*loadMesh)(EditorMesh* mesh, const uint8_t* bytes, size_t size);
    void (*releaseMesh)(EditorMesh* mesh);
    // Whether a key (by its DirectInput code) is held right now.
    bool (*isKeyHeld)(uint16_t code);

    // The views. The kind of a view window (null hook or no view: -1); a
    // client pixel of a view along its horizontal axis (x) or vertical axis
    // (y) in world units, and back, by the view's zoom and scroll; grid
    // snapping and the grid level (0..10, grid size 1024 >> level); the mean
    // world coordinate (axis 0 x, 1 y, 2 z) at the centres of the views that
    // show it; and the centring of every 2D view.
    int (*viewKind)(void* window);
    int32_t (*screenToWorld)(void* window, bool vertical, int32_t pixel);
    int32_t (*worldToScreen)(void* window, bool vertical, int32_t world);
    int32_t (*snapToGrid)(void* window, int32_t value);
    int32_t (*gridLevel)();
    int32_t (*viewCenter)(int axis);
    void (*centerViews)(int32_t x, int32_t y, int32_t z);
    void (*centerViewsOnNewFace)();
    void (*centerViewsOnNewPrism)();
    // The mouse cursor in a view's client pixels; false when unknown.
    bool (*cursorPosition)(void* window, int32_t& x, int32_t& y);
    // The 3D view's picks under a pixel: a face slot (-1 none), a thing.
    int32_t (*pickFace)(int32_t x, int32_t y);
    CMapObject* (*pickThing)(int32_t x, int32_t y);
    // A message box over the main window; answers the button pressed
    // (null hook: OK for an OK box, else Cancel or No).
    int (*messageBox)(const char* text, const char* caption, unsigned flags);
    // A modal property dialog (EDITDIALOG_*) over the window.
    void (*editDialog)(int dialog, void* window);
    // The 3D view's fly mode: its keyboard, then its mouse.
    void (*createKeyboard)();
    void (*createMouse)();
    // The clipboard, holding the editor's private block. setClipboard
    // empties it and, with bytes, puts the block there; false when the
    // clipboard cannot be had (it is then left alone). getClipboard answers
    // false when it holds no block.
    bool (*setClipboard)(const uint8_t* bytes, size_t size);
    bool (*getClipboard)(std::vector<uint8_t>& bytes);
};

void EDITOR_SetHooks(const EditorHooks& hooks);
const EditorHooks& EDITOR_GetHooks();
// Sends a main-window message through the hook.
void EDITOR_MainWindowMessage(int message, void* window, int mask);
// Asks the renderer to rebuild its face buffer, its render lists, or both.
void EDITOR_ResetFaces();
void EDITOR_RebuildRenderLists();
// A message box captioned "QuarnEd"; the answer (IDOK, IDYES, ...).
int EDITOR_Ask(const char* text, unsigned flags);
// Whether the left or the right Control key is held now.
bool EDITOR_IsControlHeld();

// Resets the error list, settings, flags, edit mode and hooks to their
// start-up values.
void EDITOR_ResetServices();

// What the map model needs of the editor application, held here so that the
// model runs (and is tested) without windows: the editor's non-fatal error
// list, the settings the model reads, the title-bar flags, the edit mode,
// and a table of hooks through which the application's windows, renderer and
// mesh list are told of changes. Every hook may be null; the model then only
// updates its own state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Non-fatal errors: messages of at most 1023 characters, collected for the
// Errors dialog.

constexpr size_t ERROR_NONFATAL_SIZE = 1024;

void ERROR_NonFatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
size_t ERROR_GetNumNonFatalErrors();
const char* ERROR_GetNonFatalError(size_t index);
void ERROR_ClearNonFatalErrors();

// ---------------------------------------------------------------------------
// Settings read by the model (the settings file sets them at start-up).

float SETTINGS_GetDefaultFaceScale(); // 0.25
uint8_t SETTINGS_GetDefaultFaceLight(); // 255
bool SETTINGS_GetConnectVertices();   // false
bool SETTINGS_GetTextureLock();       // false
void SETTINGS_SetDefaultFaceScale(float scale);
void SETTINGS_SetDefaultFaceLight(uint8_t light);
void SETTINGS_SetConnectVertices(bool on);
void SETTINGS_SetTextureLock(bool on);

// ---------------------------------------------------------------------------
// Title-bar flags.

void WINMAIN_SetMapModified(bool modified);
bool WINMAIN_IsMapModified();
void WINMAIN_SetLightMapOutOfDate(bool outOfDate);
bool WINMAIN_IsLightMapOutOfDate();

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

int WINGDI_GetEditMode();
// Switches the mode: clears the selections and highlights of every kind and,
// without keepPoints, the creation point lists; then tells the application.
void WINGDI_SetEditMode(int mode, bool keepPoints);

// ---------------------------------------------------------------------------
// Hooks into the application.

// Main-window messages: redraw every view, and refresh the status-bar
// counts selected by a mask (1 vertices, 2 faces, 4 zones, 8 groups).
constexpr int EDITOR_MESSAGE_REDRAW = 1;
constexpr int EDITOR_MESSAGE_COUNTS = 2;

// A mesh of the editor's mesh list as the model reads it: the texture names
// of its two lists.
struct EditorMesh {
    std::vector<std::string> textureNames[2];
};

struct EditorHooks {
    void (*showStatus)(const char* text);          // status window text
    void (*mainWindowMessage)(int message, int mask);
    void (*editModeChanged)(int mode);
    void (*resetFaces)();                            // renderer: rebuild the face buffer
    void (*rebuildRenderLists)();                    // renderer: rebuild face and thing lists
    const EditorMesh* (*findMesh)(const char* name); // mesh list; null hook: no meshes loaded
    // Renderer: the scale that fits a mesh into a box of the given sizes.
    void (*setupMeshScale)(const EditorMesh* mesh, float x, float y, float z, float out[3]);
};

void EDITOR_SetHooks(const EditorHooks& hooks);
const EditorHooks& EDITOR_GetHooks();

// Resets the error list, settings, flags, edit mode and hooks to their
// start-up values.
void EDITOR_ResetServices();

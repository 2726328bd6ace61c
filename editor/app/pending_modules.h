// Modules the editor calls that are not built yet. Each stands here as an
// empty stand-in with the neutral answer its callers expect, until the work
// that builds the module deletes its part of this file.
#pragma once

#include <cstdint>

class CObject;
class CMapObject;
struct EditorFace;

// ---------------------------------------------------------------------------
// Map-model operations of the editing tools.

// The view input dispatcher: answers 0 (not handled).
int MAP_HandleViewInput(void* window, int kind, int code, int x, int y);
bool MAP_CopySelection(void* window); // false: nothing copied
void MAP_PasteSelection(void* window);
void MAP_DeleteSelection(void* window);
void MAP_FlipHorizontally(void* window);
void MAP_FlipVertically(void* window);
void MAP_FlipFaces();
void MAP_SplitLines();
bool MAP_SplitFacePlanes(); // false: every face was planar
void MAP_FixSeams();
void MAP_Carve();
bool MAP_CheckMap(bool quiet);        // false: no problem found
void MAP_CheckForProblems(bool quiet); // the problem dialog: nothing to show
// Writes the map's script, as it is, to the file for editing.
bool MAP_CreateScriptTemplate(const char* path);
// The light types' pages of the thing sheet (THINGPAGE_Register); until they
// are installed, lights show the common page.
void LIGHT_RegisterPropertyPages();

// Modules the editor calls that are not built yet. Each stands here as an
// empty stand-in with the neutral answer its callers expect, until the work
// that builds the module deletes its part of this file.
#pragma once

#include <cstdint>

class CObject;
class CMapObject;
struct EditorFace;

// ---------------------------------------------------------------------------
// Mesh list: no meshes are loaded.

void MESH_Construct();
void MESH_FreeAllMeshes();
// Loads the meshes of one archive (after it was added).
void MESH_LoadArchive(const char* archive);
// Drops the mesh of that name.
void MESH_UnloadMesh(const char* name);

// ---------------------------------------------------------------------------
// Prefabs: nothing is read or written; both answer false.

bool PREFAB_Load(const char* path);
bool PREFAB_SaveSelection(const char* path);

// ---------------------------------------------------------------------------
// Steam Workshop publishing: the four commands do nothing.

void WORKSHOP_Construct();
void WORKSHOP_Destroy();
void WORKSHOP_PublishMap();
void WORKSHOP_UpdateMap();
void WORKSHOP_PublishMod();
void WORKSHOP_UpdateMod();

// ---------------------------------------------------------------------------
// The editor renderer's front end, with the values it answers while no
// renderer exists (none is ever made yet). Its names are the game's, so they
// live in a namespace of their own.

namespace editor {

void RENDERER_Construct();
void RENDERER_Shutdown();
bool RENDERER_Exists();
void RENDERER_RenderScene();
void RENDERER_ResetFaces();
void RENDERER_RebuildRenderLists();
void RENDERER_RenderFacePreview(void* window);
void RENDERER_RenderTextureSelection(void* window);
void RENDERER_RenderThingPreview(void* window);
void RENDERER_SetProjection(bool orthographic);
int32_t RENDERER_PickFace(int32_t x, int32_t y);
CMapObject* RENDERER_PickThing(int32_t x, int32_t y);
void RENDERER_AddNewWindow(int kind, void* window);
void RENDERER_RemoveWindow(int kind);
// The window registered for a kind (1 face preview, 2 texture chooser,
// 3 thing preview), or null.
void* RENDERER_GetWindow(int kind);
void RENDERER_Resize(int width, int height);

} // namespace editor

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
void LIGHTMAP_BuildLightMap();
// The light types' pages of the thing sheet (THINGPAGE_Register); until they
// are installed, lights show the common page.
void LIGHT_RegisterPropertyPages();

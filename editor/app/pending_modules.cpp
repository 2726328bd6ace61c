#include "editor/app/pending_modules.h"

#include "core/disk_file.h"
#include "editor/model/map.h"

void MESH_Construct() {}
void MESH_FreeAllMeshes() {}
void MESH_LoadArchive(const char*) {}
void MESH_UnloadMesh(const char*) {}

bool PREFAB_Load(const char*) { return false; }
bool PREFAB_SaveSelection(const char*) { return false; }

void WORKSHOP_Construct() {}
void WORKSHOP_Destroy() {}
void WORKSHOP_PublishMap() {}
void WORKSHOP_UpdateMap() {}
void WORKSHOP_PublishMod() {}
void WORKSHOP_UpdateMod() {}

namespace editor {

static void* renderer_windows[4];

void RENDERER_Construct() {}
void RENDERER_Shutdown()
{
    for (void*& window : renderer_windows)
        window = nullptr;
}
bool RENDERER_Exists() { return false; }
void RENDERER_RenderScene() {}
void RENDERER_ResetFaces() {}
void RENDERER_RebuildRenderLists() {}
void RENDERER_RenderFacePreview(void*) {}
void RENDERER_RenderTextureSelection(void*) {}
void RENDERER_RenderThingPreview(void*) {}
void RENDERER_SetProjection(bool) {}
int32_t RENDERER_PickFace(int32_t, int32_t) { return -1; }
CMapObject* RENDERER_PickThing(int32_t, int32_t) { return nullptr; }
void RENDERER_Resize(int, int) {}

// The registry of the extra windows is kept, so that the dialogs' opening
// and closing can be followed before the renderer draws into them.
void RENDERER_AddNewWindow(int kind, void* window)
{
    if (kind >= 1 && kind <= 3)
        renderer_windows[kind] = window;
}

void RENDERER_RemoveWindow(int kind)
{
    if (kind >= 1 && kind <= 3)
        renderer_windows[kind] = nullptr;
}

void* RENDERER_GetWindow(int kind)
{
    return kind >= 1 && kind <= 3 ? renderer_windows[kind] : nullptr;
}

} // namespace editor

int MAP_HandleViewInput(void*, int, int, int, int) { return 0; }
bool MAP_CopySelection(void*) { return false; }
void MAP_PasteSelection(void*) {}
void MAP_DeleteSelection(void*) {}
void MAP_FlipHorizontally(void*) {}
void MAP_FlipVertically(void*) {}
void MAP_FlipFaces() {}
void MAP_SplitLines() {}
bool MAP_SplitFacePlanes() { return false; }
void MAP_FixSeams() {}
void MAP_Carve() {}
bool MAP_CheckMap(bool) { return false; }
void MAP_CheckForProblems(bool) {}

bool MAP_CreateScriptTemplate(const char* path)
{
    const std::vector<uint8_t>& script = MAP_GetScript();
    return DISKFILE_WriteReplacing(path, script.data(), script.size());
}

void LIGHTMAP_BuildLightMap() {}
void LIGHT_RegisterPropertyPages() {}

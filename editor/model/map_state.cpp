// The map's own state: its information, script and flags, start-up and
// clearing, and the editor camera.
#include "editor/model/map_internal.h"

#include "core/disk_file.h"
#include "core/error.h"
#include "editor/model/editor_services.h"
#include "editor/model/lightmap_image.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/undo_redo.h"

#include <cstring>

static MapInfo map_info;
static std::vector<uint8_t> map_script;
static bool map_loaded = false;
// MAP_SuppressNextClick sets this and MAP_TakeSuppressedClick reads and clears it, so one
// suppression swallows exactly one click.
static bool map_suppressNextClick = false;
static bool map_dragCopies = false;

MapInfo* MAP_GetMapInfo() { return &map_info; }
std::vector<uint8_t>& MAP_GetScript() { return map_script; }
bool MAP_IsMapLoaded() { return map_loaded; }
void MAP_SetMapLoaded(bool loaded) { map_loaded = loaded; }
bool MAP_GetDragCopies() { return map_dragCopies; }

void MAP_SetDragCopies(bool set)
{
    // This is true only when copy dragging goes from on to off. Turning it off while it is already
    // off changes nothing and fires no hook, so map_ResetState can call it at any time.
    const bool ended = map_dragCopies && !set;
    map_dragCopies = set;
    // The vertices the pointer drags are listed anew for the copies, and for
    // whatever is dragged once they are placed or taken back: a list kept
    // from before would move vertices that are no longer the dragged ones.
    if (set || ended)
        map_dragVertices.clear();
    if (const EditorHooks& hooks = EDITOR_GetHooks(); ended && hooks.placementEnded)
        hooks.placementEnded();
}

void MAP_SuppressNextClick() { map_suppressNextClick = true; }

bool MAP_TakeSuppressedClick()
{
    // A second call right after this returns false until MAP_SuppressNextClick is called again.
    const bool suppressed = map_suppressNextClick;
    map_suppressNextClick = false;
    return suppressed;
}

bool MAP_LoadScript(const char* path)
{
    CDiskFile file;
    std::vector<uint8_t> text;
    // A failed open or read leaves map_script as it was; only a complete read replaces it.
    if (!file.Open(path, "rb") || !file.ReadAll(text)) {
        ERROR_NonFatalError("%s: Couldn't open script file \"%s\"!", "MAP_LoadScript", path);
        return false;
    }
    map_script = std::move(text);
    return true;
}

void MAP_InitVertex(EditorVertex* vertex)
{
    *vertex = EditorVertex{};
    // After the vertex is reset to its value-initialised state, each entry of values starts at 1.0
    // rather than zero.
    for (float& value : vertex->values)
        value = 1.0f;
}

// Each record still in a slot is deleted (deleting a null slot does nothing). Then both the slot
// list and the free list are emptied, so numbering starts again at slot zero.
template <class T> static void map_FreeArray(SlotArray<T>& array)
{
    for (T* record : array.slots)
        delete record;
    array.slots.clear();
    array.free.clear();
}

static void map_ResetState()
{
    map_loaded = false;
    map_suppressNextClick = false;
    MAP_SetDragCopies(false);
    MAP_ClearHighlights();
    MAP_ClearSelectionBox();
    MAP_GetDragAnchor()[0] = MAP_GetDragAnchor()[1] = -1;
    MAP_ClearAllCreationPoints();
    map_dragVertices.clear();
    map_ForgetPaste();
}

// Unlike MAP_ClearMap, this resets state before freeing the arrays and leaves objects, undo
// stacks, the lightmap and the render lists alone.
void MAP_Construct()
{
    map_ResetState();
    map_FreeArray(map_vertices);
    map_FreeArray(map_faces);
    map_FreeArray(map_zones);
    map_FreeArray(map_groups);
    map_compactedFacesValid = false;
    map_script.clear();
    memset(&map_info, 0, sizeof(map_info));
}

void MAP_ClearMap()
{
    map_FreeArray(map_vertices);
    map_FreeArray(map_faces);
    map_FreeArray(map_zones);
    map_FreeArray(map_groups);
    map_compactedFacesValid = false;
    map_ResetState();
    OBJECT_DeleteAllObjects();
    memset(&map_info, 0, sizeof(map_info));
    UNDOREDO_ClearStacks();
    // A new map must not inherit the previous map's lightmap.
    editor::LIGHTMAP_FreeLightMap();
    // The lists are rebuilt only after the map's records, objects and lightmap are released, so
    // they are built from the emptied map.
    EDITOR_RebuildRenderLists();
    map_script.clear();
}

void MAP_Shutdown()
{
    MAP_ClearMap();
}

void MAP_CreateEditorCamera()
{
    // The cast gives null when creation fails or yields something that is not a CMapObject. The
    // camera is then left unplaced, but the map is still marked as loaded.
    CMapObject* camera = dynamic_cast<CMapObject*>(OBJECT_CreateObject(OBJECTTYPE_GetBuiltinType(BUILTIN_EDITORCAMERA)));
    if (camera) {
        camera->SetPosition(0.0f, 0.0f, 0.0f);
        camera->SetPitch(0);
        camera->SetYaw(0);
    }
    map_loaded = true;
}

bool MAP_HasEditorCamera()
{
    // This matches objects of the EditorCamera type or of any type derived from it; one such
    // object is enough.
    CObjectIterator iterator("EditorCamera");
    return iterator.Next() != nullptr;
}

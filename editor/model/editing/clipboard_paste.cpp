// Paste: the clipboard block's faces, groups or things made anew, selected,
// and hung on the pointer until the left button places them. Their create
// records are posted when the placement ends, so that they always carry
// the slots they took.
#include "editor/model/editing/clipboard_block.h"
#include "editor/model/editing/edit_commands.h"
#include "editor/model/editing/edit_view.h"
#include "editor/model/editing/editing_internal.h"
#include "editor/model/editing/view_tools.h"

#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/map_geometry.h"
#include "editor/model/map_internal.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/texture_catalogue.h"
#include "editor/model/undo_redo.h"

#include <algorithm>

// What the running placement pasted.
static std::vector<uint32_t> paste_faces;
static std::vector<uint32_t> paste_groups;
static std::vector<CObject*> paste_things;
// A copied camera loads into the map's one camera; what that camera was
// before, should the paste be taken back.
static CObject* paste_camera = nullptr;
static std::vector<uint8_t> paste_cameraWas;
// The title's marks before the paste, and how often each had been set once
// the copies were made: copies taken back give a mark back only where
// nothing has set it since, neither a change of the map nor a save.
static MapMarks paste_before = {};
static MapMarks paste_made = {};

void map_ForgetPaste()
{
    paste_faces.clear();
    paste_groups.clear();
    paste_things.clear();
    paste_camera = nullptr;
    paste_cameraWas.clear();
}

static void paste_Load(CMapObject* thing, const uint8_t* bytes)
{
    thing->type->PasteData(thing, bytes);
    thing->AfterRead();
    thing->CalcBoundingBox();
}

// The map's camera as it is, before the copy loads into it.
static void paste_KeepCamera(CMapObject* camera)
{
    const EditorObjectType* type = camera->type;
    if (!type->GetCopySize || !type->CopyData)
        return;
    paste_cameraWas.assign(type->GetCopySize(camera), 0);
    uint8_t* cursor = paste_cameraWas.data();
    type->CopyData(camera, cursor);
    paste_camera = camera;
}

static bool paste_Exists(const CObject* object)
{
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i)
        if (OBJECT_GetObject(i) == object)
            return true;
    return false;
}

static uint32_t paste_Face(const ClipboardFace& item, std::vector<uint32_t>& vertices)
{
    const uint32_t slot = MAP_CreateFace();
    EditorFace* face = MAP_GetFace(slot);
    MAP_InitFace(face);
    for (const EditorVertex& record : item.vertices) {
        const uint32_t v = MAP_CreateVertex();
        EditorVertex* vertex = MAP_GetVertex(v);
        *vertex = record;
        vertex->selected = 1;
        vertex->moved = 0;
        vertex->stepFlag = 0;
        face->vertices.push_back(v);
        vertices.push_back(v);
    }
    face->props = item.props;
    face->props.tag = 0;
    face->unsavedWord = item.unsavedWord;
    face->texture = TEXTURE_FindTexture(face->props.texture);
    face->selected = 1;
    paste_faces.push_back(slot);
    return slot;
}

// Why the content of a block copied in one mode cannot be placed in the
// current one, or null when it can: faces and groups are placed wherever
// their vertices are dragged (groups in the Groups mode too), things in the
// Things mode.
static const char* paste_Refusal(uint8_t blockMode, int mode)
{
    const bool geometry = mode == EDITMODE_VERTICES || mode == EDITMODE_LINES || mode == EDITMODE_FACES;
    switch (blockMode) {
    case EDITMODE_FACES:
        return geometry ? nullptr
                        : "Nothing pasted: the clipboard holds faces, which are pasted in the Vertices, Lines or Faces "
                          "mode (V, L, F).";
    case EDITMODE_GROUPS:
        return geometry || mode == EDITMODE_GROUPS
                   ? nullptr
                   : "Nothing pasted: the clipboard holds groups, which are pasted in the Vertices, Lines, Faces or "
                     "Groups mode (V, L, F, G).";
    case EDITMODE_THINGS:
        return mode == EDITMODE_THINGS ? nullptr
                                       : "Nothing pasted: the clipboard holds things, which are pasted in the Things "
                                         "mode (T).";
    default:
        return "Nothing pasted: the clipboard holds no faces, groups or things copied in QuarnEd.";
    }
}

std::string MAP_PasteSelection(void* window)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    std::vector<uint8_t> bytes;
    const int mode = WINGDI_GetEditMode();
    uint8_t blockMode = 0;
    uint32_t count = 0;
    if (!hooks.getClipboard || !hooks.getClipboard(bytes))
        return "Nothing pasted: nothing has been copied (Ctrl+C copies the selection).";
    // A block too short for its header is read on, and reported as damaged.
    if (CLIPBOARD_ReadHeader(bytes.data(), bytes.size(), blockMode, count)) {
        if (count == 0)
            return "Nothing pasted: nothing has been copied (Ctrl+C copies the selection).";
        if (const char* refusal = paste_Refusal(blockMode, mode))
            return refusal;
    }
    ClipboardBlock block;
    std::string reason;
    if (!CLIPBOARD_ReadBlock(bytes.data(), bytes.size(), block, reason)) {
        ERROR_NonFatalError("%s: The clipboard does not hold a selection that can be pasted: %s.", "MAP_PasteSelection",
                            reason.c_str());
        return "Nothing pasted: the clipboard's content is damaged.";
    }
    // A copy of the last placement still hanging on the pointer is placed
    // first.
    if (MAP_GetDragCopies())
        MAP_FinishPlacement(mode);
    map_ForgetPaste();
    paste_before = WINMAIN_GetMarks();

    std::vector<uint32_t> vertices;
    if (blockMode == EDITMODE_FACES) {
        MAP_DeselectAllFaces();
        MAP_DeselectAllVertices();
        for (const ClipboardFace& item : block.faces)
            paste_Face(item, vertices);
        MAP_SetHighlightedFace(MAP_GetFace(paste_faces.back()));
    } else if (blockMode == EDITMODE_GROUPS) {
        MAP_DeselectAllGroups();
        MAP_DeselectAllFaces();
        MAP_DeselectAllVertices();
        for (const std::vector<ClipboardFace>& items : block.groups) {
            if (items.empty())
                continue; // a group without faces is no group
            const uint32_t slot = MAP_CreateGroup();
            for (const ClipboardFace& item : items) {
                const uint32_t face = paste_Face(item, vertices);
                MAP_RefreshFace(MAP_GetFace(face), false);
                MAP_GetGroup(slot)->faces.push_back(face);
            }
            MAP_GetGroup(slot)->selected = 1;
            paste_groups.push_back(slot);
        }
        if (!paste_groups.empty())
            MAP_SetHighlightedGroup(MAP_GetGroup(paste_groups.back()));
        if (!paste_faces.empty())
            MAP_SetHighlightedFace(MAP_GetFace(paste_faces.back()));
    } else {
        for (const ClipboardThing& item : block.things) {
            // For a copied camera the map's one camera is handed back (its
            // type has said so in the error list): the copy loads into it,
            // and it is placed with the paste.
            const CObject* camera = PLAYER_GetEditorCamera();
            CObject* object = OBJECT_CreateObject(item.type);
            CMapObject* thing = editing_MapObject(object);
            if (!thing || std::find(paste_things.begin(), paste_things.end(), object) != paste_things.end())
                continue;
            if (object == camera)
                paste_KeepCamera(thing);
            // What was selected stays so when nothing is pasted.
            if (paste_things.empty())
                MAP_DeselectAllThings();
            paste_Load(thing, bytes.data() + item.offset);
            thing->selected = 1;
            paste_things.push_back(thing);
        }
        if (paste_things.empty())
            return "Nothing pasted: the clipboard holds no thing that can be made.";
        MAP_SetHighlightedThing(static_cast<CMapObject*>(paste_things.back()));
    }
    if (!vertices.empty()) {
        MAP_SetHighlightedVertex(int32_t(vertices.back()));
        // The drag of the Lines mode holds on to the highlighted line's
        // corner.
        *MAP_GetHighlightedLine() = {int32_t(paste_faces.back()), int32_t(vertices.back())};
    }
    // In the Vertices mode the pasted vertices are the selection.
    if (mode == EDITMODE_VERTICES)
        MAP_DeselectAllFaces();

    // The anchor moves onto the grid point under the pointer, where the drag
    // of the placement starts.
    const EditView view = EDITVIEW_Get(window);
    int32_t anchorH = 0, anchorV = 0;
    bool anchored = false;
    if (mode == EDITMODE_THINGS) {
        if (!paste_things.empty()) {
            const CMapObject* thing = static_cast<CMapObject*>(paste_things.back());
            anchorH = MAPOBJECT_ToInt32(thing->position[view.horizontal]);
            anchorV = MAPOBJECT_ToInt32(thing->position[view.vertical]);
            anchored = true;
        }
    } else if (!vertices.empty()) {
        const EditorVertex* vertex = MAP_GetVertex(vertices.back());
        anchorH = EDITVIEW_Coord(*vertex, view.horizontal);
        anchorV = EDITVIEW_Coord(*vertex, view.vertical);
        anchored = true;
    }
    int32_t x = 0, y = 0;
    const bool cursor = EDITVIEW_Cursor(view, x, y);
    if (!cursor) {
        x = EDITVIEW_ScreenH(view, anchorH);
        y = EDITVIEW_ScreenV(view, anchorV);
    }
    MAP_StartDrag(window, x, y);
    if (anchored && cursor) {
        const int64_t dh = int64_t(EDITVIEW_Snap(view, EDITVIEW_WorldH(view, x))) - anchorH;
        const int64_t dv = int64_t(EDITVIEW_Snap(view, EDITVIEW_WorldV(view, y))) - anchorV;
        if (dh != 0 || dv != 0) {
            for (uint32_t slot : vertices)
                EDITVIEW_Move(view, *MAP_GetVertex(slot), dh, dv);
            for (CObject* object : paste_things)
                EDITVIEW_Move(view, *static_cast<CMapObject*>(object), dh, dv);
        }
    }
    for (size_t v = 0; v < MAP_GetNumVertices(); ++v)
        if (EditorVertex* vertex = MAP_GetVertex(v))
            vertex->moved = 0;
    for (uint32_t slot : paste_faces)
        MAP_RefreshFace(MAP_GetFace(slot), false);
    EDITOR_ResetFaces();
    EDITOR_RebuildRenderLists();

    paste_made = WINMAIN_GetMarks();
    MAP_SetDragCopies(true);
    editing_Status(0x1F);
    editing_Redraw();
    MAP_RelightFaces(false);
    const size_t pasted = blockMode == EDITMODE_FACES    ? paste_faces.size()
                          : blockMode == EDITMODE_GROUPS ? paste_groups.size()
                                                         : paste_things.size();
    const bool one = pasted == 1;
    const std::string escape = MAP_EscapeTakesPasteBack(mode)
                                   ? std::string("Escape takes ") + (one ? "it" : "them") + " back."
                                   : std::string("Escape leaves ") + (one ? "it where it is." : "them where they are.");
    return "Pasted " + CLIPBOARD_Items(blockMode, pasted) + "; a left click places " + (one ? "it" : "them") + ", " +
           escape;
}

void MAP_PostDragCreatedFaces(int)
{
    if (!paste_faces.empty() || !paste_groups.empty())
        UNDOREDO_NameAction("paste");
    for (uint32_t slot : paste_faces)
        if (MAP_GetFace(slot))
            UNDOREDO_AddCreateFace(slot);
    for (uint32_t slot : paste_groups)
        if (MAP_GetGroup(slot))
            UNDOREDO_AddCreateGroup(slot);
    paste_faces.clear();
    paste_groups.clear();
}

void MAP_FinishPlacement(int mode)
{
    // Things keep no undo records: placed, they change the map themselves.
    bool things = false, lights = false;
    for (CObject* object : paste_things) {
        if (!paste_Exists(object))
            continue;
        things = true;
        lights = lights || editing_IsLight(object);
    }
    if (things)
        MAP_MarkChanged(lights);
    MAP_SetDragCopies(false);
    if (editing_IsVertexMode(mode)) {
        for (size_t v = 0; v < MAP_GetNumVertices(); ++v)
            if (EditorVertex* vertex = MAP_GetVertex(v))
                vertex->dragging = vertex->moved = 0;
    } else if (mode == EDITMODE_THINGS) {
        editing_StopThings();
    }
    MAP_PostDragCreatedFaces(mode);
    if (mode != EDITMODE_VERTICES)
        editing_ClearDragCreated();
    map_ForgetPaste();
}

void MAP_PlaceHangingCopies()
{
    if (MAP_GetDragCopies())
        MAP_FinishPlacement(WINGDI_GetEditMode());
}

void MAP_RemovePastedCopies()
{
    const bool hanging = MAP_GetDragCopies();
    const MapMarks since = WINMAIN_GetMarks();
    MAP_SetDragCopies(false);
    for (uint32_t slot : paste_groups)
        MAP_DeleteGroup(slot);
    for (uint32_t slot : paste_faces)
        MAP_DeleteFace(slot, true, false);
    for (CObject* object : paste_things) {
        if (!paste_Exists(object))
            continue;
        if (object == paste_camera) {
            if (!paste_cameraWas.empty())
                paste_Load(static_cast<CMapObject*>(object), paste_cameraWas.data());
            continue;
        }
        if (MAP_IsHighlightedThing(object))
            MAP_SetHighlightedThing(nullptr);
        OBJECT_Destroy(object);
    }
    map_ForgetPaste();
    for (size_t v = 0; v < MAP_GetNumVertices(); ++v)
        if (EditorVertex* vertex = MAP_GetVertex(v))
            vertex->dragging = vertex->moved = 0;
    editing_ClearDragCreated();
    EDITOR_ResetFaces();
    EDITOR_RebuildRenderLists();
    MAP_RelightFaces(false);
    // Deleting the copies marked the map changed. Where nothing else has set
    // a mark since the paste, the map is as it was then, and so is the mark;
    // a change made meanwhile, or a save, keeps what the deletion says.
    if (hanging) {
        if (since.modifiedSets == paste_made.modifiedSets)
            WINMAIN_SetMapModified(paste_before.modified);
        if (since.lightMapSets == paste_made.lightMapSets)
            WINMAIN_SetLightMapOutOfDate(paste_before.lightMapOutOfDate);
    }
}

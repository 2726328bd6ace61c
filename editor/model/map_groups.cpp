// Groups and zones of the selected faces: the menu commands that make and
// dissolve them.
#include "editor/model/map_internal.h"

#include "editor/model/editor_services.h"
#include "editor/model/undo_redo.h"

// Each command ends with a redraw followed by a status message carrying the mask; groups pass 8
// and zones pass 4.
static void map_TellMainWindow(int mask)
{
    EDITOR_MainWindowMessage(EDITOR_MESSAGE_REDRAW, nullptr, 0);
    EDITOR_MainWindowMessage(EDITOR_MESSAGE_STATUS, nullptr, mask);
}

// Slot indexes of the selected faces in ascending order; free (null) slots are skipped.
static std::vector<uint32_t> map_SelectedFaces()
{
    std::vector<uint32_t> faces;
    for (size_t f = 0; f < map_faces.slots.size(); ++f)
        if (map_faces.slots[f] && map_faces.slots[f]->selected)
            faces.push_back(uint32_t(f));
    return faces;
}

void MAP_GroupFaces()
{
    const uint32_t slot = MAP_CreateGroup();
    EditorGroup* group = MAP_GetGroup(slot);
    if (!group)
        return;
    group->faces = map_SelectedFaces();
    // The group is created first and deleted again when the selection is too large or empty, so a
    // rejected group never reaches the undo history.
    if (group->faces.size() > MAP_MAX_GROUP_FACES) {
        ERROR_NonFatalError("%s: Groups must contain 128 faces or less.", "MAP_GroupFaces");
        MAP_DeleteGroup(slot);
        return;
    }
    if (group->faces.empty()) {
        MAP_DeleteGroup(slot);
        return;
    }
    UNDOREDO_AddCreateGroup(slot);
    WINGDI_SetEditMode(EDITMODE_GROUPS, nullptr, false);
    group->selected = 1;
    map_TellMainWindow(8);
}

void MAP_ZoneFaces()
{
    const uint32_t slot = MAP_CreateZone();
    EditorZone* zone = MAP_GetZone(slot);
    if (!zone)
        return;
    // A new zone starts as ZONE_NORMAL with tag 0; unlike a group it has no upper face count, only
    // the empty check.
    zone->type = ZONE_NORMAL;
    zone->tag = 0;
    zone->faces = map_SelectedFaces();
    if (zone->faces.empty()) {
        MAP_DeleteZone(slot);
        return;
    }
    UNDOREDO_AddCreateZone(slot);
    WINGDI_SetEditMode(EDITMODE_ZONES, nullptr, false);
    zone->selected = 1;
    map_TellMainWindow(4);
}

// Dissolves every selected element: its face slots are gathered (a face in two elements appears
// twice), and its deletion is recorded for undo while it still exists, before it is removed. With
// nothing selected, neither the mode nor the window changes.
template <class T>
static void map_Dissolve(SlotArray<T>& array, void (*postUndo)(uint32_t), void (*remove)(uint32_t), int mask)
{
    std::vector<uint32_t> faces;
    bool dissolved = false;
    for (size_t i = 0; i < array.slots.size(); ++i) {
        T* element = array.slots[i];
        if (!element || !element->selected)
            continue;
        faces.insert(faces.end(), element->faces.begin(), element->faces.end());
        postUndo(uint32_t(i));
        remove(uint32_t(i));
        dissolved = true;
    }
    if (!dissolved)
        return;
    WINGDI_SetEditMode(EDITMODE_FACES, nullptr, false);
    // A gathered slot that no longer holds a face is skipped.
    for (uint32_t slot : faces)
        if (EditorFace* face = MAP_GetFace(slot))
            face->selected = 1;
    map_TellMainWindow(mask);
}

void MAP_UngroupFaces()
{
    map_Dissolve(map_groups, UNDOREDO_AddDeleteGroup, MAP_DeleteGroup, 8);
}

void MAP_UnzoneFaces()
{
    map_Dissolve(map_zones, UNDOREDO_AddDeleteZone, MAP_DeleteZone, 4);
}

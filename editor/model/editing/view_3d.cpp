// The 3D view's tools: hover picks through the renderer, selection on the
// press and on the release, the context click and the camera prompt.
#include "editor/model/editing/editing_internal.h"
#include "editor/model/editing/view_tools.h"

#include "editor/model/editor_services.h"
#include "editor/model/map_object.h"

#include <algorithm>

int MAP_Handle3DViewInput(void* window, const ViewEvent& event)
{
    // Pasted copies that follow the pointer drag with the selection: a
    // click here that chose other elements would drag those along unrecorded.
    // A left click places the copies, as in a 2D view, and selects nothing;
    // a right click places them before the sheet opens.
    if (MAP_GetDragCopies() && (event.type == VIEWEVENT_LBUTTONDOWN || event.type == VIEWEVENT_RBUTTONUP)) {
        MAP_PlaceHangingCopies();
        if (event.type == VIEWEVENT_LBUTTONDOWN) {
            MAP_SuppressNextClick();
            return MAP_REDRAW;
        }
    }
    // Hovering, presses and releases go to the handlers below; any other event answers 1.
    switch (event.type) {
    case VIEWEVENT_KEYDOWN:
        // Only a key whose low 16 bits are 13 opens the camera prompt; every key press answers 1.
        if ((event.parameter & 0xFFFF) == 13)
            MAP_CameraPrompt();
        return 1;
    case VIEWEVENT_MOUSEMOVE:
        return MAP_Pick3DHover(event.x, event.y);
    case VIEWEVENT_LBUTTONDOWN:
        return MAP_Select3DOnPress();
    case VIEWEVENT_LBUTTONUP:
        return MAP_Select3DOnRelease();
    case VIEWEVENT_RBUTTONUP:
        return MAP_Edit3DOnRightRelease(window);
    default:
        return 1;
    }
}

// If the user declines to create a camera, the function returns before the hooks run. Otherwise
// the keyboard and mouse hooks run, each only when it is set. The answer is 1 either way.
int MAP_CameraPrompt()
{
    if (!MAP_HasEditorCamera()) {
        if (EDITOR_Ask("Could not find a camera. Do you want to create one now?", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 1;
        // As a new map makes it, without touching the map-loaded flag.
        const bool loaded = MAP_IsMapLoaded();
        MAP_CreateEditorCamera();
        MAP_SetMapLoaded(loaded);
    }
    const EditorHooks& hooks = EDITOR_GetHooks();
    if (hooks.createKeyboard)
        hooks.createKeyboard();
    if (hooks.createMouse)
        hooks.createMouse();
    return 1;
}

// These overloads let map3d_FirstHolding reach the face list of either a zone or a group.
static std::vector<uint32_t>* map3d_Faces(EditorZone* zone) { return &zone->faces; }
static std::vector<uint32_t>* map3d_Faces(EditorGroup* group) { return &group->faces; }

// The first element of a slot array that lists the face.
template <class T> static T* map3d_FirstHolding(size_t count, T* (*get)(size_t), int32_t face)
{
    // Slots are scanned in order and empty ones are skipped, so a face listed by several elements
    // yields the lowest-numbered one.
    for (size_t i = 0; i < count; ++i) {
        T* element = get(i);
        if (!element)
            continue;
        const std::vector<uint32_t>& faces = *map3d_Faces(element);
        if (std::find(faces.begin(), faces.end(), uint32_t(face)) != faces.end())
            return element;
    }
    return nullptr;
}

// Each branch compares the new pick with the current highlight. It answers 1 when the pick is
// unchanged and MAP_REDRAW after changing the highlight. A missing pick hook counts as picking
// nothing. Things mode also posts a status message, and the create modes highlight nothing.
int MAP_Pick3DHover(int32_t x, int32_t y)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    const int mode = WINGDI_GetEditMode();
    if (mode == EDITMODE_THINGS) {
        CMapObject* thing = hooks.pickThing ? hooks.pickThing(x, y) : nullptr;
        if (thing == MAP_GetHighlightedThing())
            return 1;
        MAP_SetHighlightedThing(thing);
        EDITOR_MainWindowMessage(EDITOR_MESSAGE_STATUS, nullptr, 256);
        return MAP_REDRAW;
    }
    if (mode == EDITMODE_CREATE_FACES || mode == EDITMODE_CREATE_PRISMS)
        return 1;
    const int32_t face = hooks.pickFace ? hooks.pickFace(x, y) : -1;
    // Zones and groups are highlighted through the face under the pointer: the first one that
    // lists that face, or none when the pointer is off every face.
    if (mode == EDITMODE_ZONES) {
        EditorZone* zone = face < 0 ? nullptr : map3d_FirstHolding(MAP_GetNumZones(), MAP_GetZone, face);
        if (zone == MAP_GetHighlightedZone())
            return 1;
        MAP_SetHighlightedZone(zone);
        return MAP_REDRAW;
    }
    if (mode == EDITMODE_GROUPS) {
        EditorGroup* group = face < 0 ? nullptr : map3d_FirstHolding(MAP_GetNumGroups(), MAP_GetGroup, face);
        if (group == MAP_GetHighlightedGroup())
            return 1;
        MAP_SetHighlightedGroup(group);
        return MAP_REDRAW;
    }
    // Other modes highlight the face itself. A picked face also becomes the highlighted line's
    // face, with -1 as its other member; picking no face clears the highlighted line.
    EditorFace* picked = face < 0 ? nullptr : MAP_GetFace(size_t(face));
    if (picked == MAP_GetHighlightedFace())
        return 1;
    MAP_SetHighlightedFace(picked);
    if (picked)
        *MAP_GetHighlightedLine() = {face, -1};
    else
        MAP_ClearHighlightedLine();
    return MAP_REDRAW;
}

// With Ctrl held, the press changes no selection and leaves toggling to the release. The answer is
// always MAP_REDRAW.
int MAP_Select3DOnPress()
{
    if (EDITOR_IsControlHeld())
        return MAP_REDRAW;
    EditorFace* face = MAP_GetHighlightedFace();
    switch (WINGDI_GetEditMode()) {
    // In Vertices mode, the face under the pointer is selected alone and every corner it has
    // becomes active, replacing the previous active set.
    case EDITMODE_VERTICES:
        if (face) {
            MAP_DeselectAllVertices();
            MAP_DeselectAllFaces();
            face->selected = 1;
            editing_ClearActiveVertices();
            for (uint32_t slot : face->vertices)
                if (EditorVertex* vertex = MAP_GetVertex(slot))
                    vertex->active = 1;
        }
        break;
    // In Lines mode, the highlighted line's face is selected alone and its corners are left
    // unselected; a line with no face changes nothing.
    case EDITMODE_LINES:
        if (const int32_t slot = MAP_GetHighlightedLine()->face; slot >= 0 && MAP_GetFace(size_t(slot))) {
            EditorFace* lineFace = MAP_GetFace(size_t(slot));
            MAP_DeselectAllVertices();
            MAP_DeselectAllFaces();
            lineFace->selected = 1;
            for (uint32_t slot : lineFace->vertices)
                if (EditorVertex* vertex = MAP_GetVertex(slot))
                    vertex->selected = 0;
        }
        break;
    case EDITMODE_FACES:
    case EDITMODE_ZONES:
    case EDITMODE_GROUPS:
    case EDITMODE_THINGS:
        if (const HighlightedElement highlighted = editing_Highlighted(WINGDI_GetEditMode())) {
            highlighted.deselectAll();
            highlighted.setSelected(true);
        }
        break;
    default:
        break;
    }
    return MAP_REDRAW;
}

// Flips the face's selection and then each corner's active flag in turn, so a corner that was
// already active becomes inactive.
static void map3d_ToggleActive(EditorFace* face)
{
    face->selected = !face->selected;
    for (uint32_t slot : face->vertices)
        if (EditorVertex* vertex = MAP_GetVertex(slot))
            vertex->active = !vertex->active;
}

// A click held back after pasted copies were placed answers 0 and changes nothing. Otherwise, a
// release over nothing without Ctrl clears the mode's selection, and Ctrl over an element toggles
// it, except for a face marked dragCreated or a thing still dragging. Lines mode resets every
// vertex's moved flag, Lines and Faces modes clear the dragCreated marks, and Things mode stops
// the things.
int MAP_Select3DOnRelease()
{
    if (MAP_TakeSuppressedClick())
        return 0;
    const bool ctrl = EDITOR_IsControlHeld();
    EditorFace* face = MAP_GetHighlightedFace();
    switch (WINGDI_GetEditMode()) {
    case EDITMODE_VERTICES:
        if (!ctrl && !face) {
            MAP_DeselectAllVertices();
            MAP_DeselectAllFaces();
            editing_ClearActiveVertices();
        } else if (ctrl && face && !face->dragCreated) {
            map3d_ToggleActive(face);
        }
        break;
    case EDITMODE_LINES: {
        const HighlightedLine line = *MAP_GetHighlightedLine();
        EditorFace* lineFace = line.face >= 0 ? MAP_GetFace(size_t(line.face)) : nullptr;
        if (ctrl && lineFace && !lineFace->dragCreated) {
            lineFace->selected = !lineFace->selected;
        } else if (!ctrl && !lineFace) {
            MAP_DeselectAllVertices();
            MAP_DeselectAllFaces();
        }
        for (size_t v = 0; v < MAP_GetNumVertices(); ++v)
            if (EditorVertex* vertex = MAP_GetVertex(v))
                vertex->moved = 0;
        editing_ClearDragCreated();
        break;
    }
    case EDITMODE_FACES:
        if (!ctrl && !face)
            MAP_DeselectAllFaces();
        else if (ctrl && face && !face->dragCreated)
            face->selected = !face->selected;
        editing_ClearDragCreated();
        break;
    case EDITMODE_ZONES:
        if (EditorZone* zone = MAP_GetHighlightedZone(); ctrl && zone)
            zone->selected = !zone->selected;
        else if (!ctrl && !zone)
            MAP_DeselectAllZones();
        break;
    case EDITMODE_GROUPS:
        if (EditorGroup* group = MAP_GetHighlightedGroup(); ctrl && group)
            group->selected = !group->selected;
        else if (!ctrl && !group)
            MAP_DeselectAllGroups();
        break;
    case EDITMODE_THINGS:
        if (CMapObject* thing = MAP_GetHighlightedThing(); ctrl && thing && !thing->dragging)
            thing->selected = !thing->selected;
        else if (!ctrl && !thing)
            MAP_DeselectAllThings();
        editing_StopThings();
        break;
    default:
        break;
    }
    return MAP_REDRAW;
}

// The context click of either kind of view: the highlighted element of the
// mode, selected alone unless it already is, gets its property dialog.
static int map_EditOnRightRelease(void* window, bool twoD)
{
    if (twoD && MAP_GetDragCopies())
        return 0;
    if (MAP_TakeSuppressedClick())
        return 0;
    const int mode = WINGDI_GetEditMode();
    int dialog;
    switch (mode) {
    case EDITMODE_VERTICES:
        dialog = EDITDIALOG_VERTEX;
        if (!twoD)
            return 0;
        break;
    case EDITMODE_FACES:
    case EDITMODE_GROUPS:
        dialog = EDITDIALOG_FACE;
        break;
    case EDITMODE_ZONES:
        dialog = EDITDIALOG_ZONE;
        break;
    case EDITMODE_THINGS:
        dialog = EDITDIALOG_THING;
        break;
    default:
        return 0;
    }
    const HighlightedElement highlighted = editing_Highlighted(mode);
    if (!highlighted)
        return 0;
    // deselectAll runs only when the highlighted element is not already selected, and the view is
    // redrawn only if deselectAll reports a change. The dialog hook, when set, then opens the
    // mode's dialog, and the answer is 1.
    const bool changed = !highlighted.isSelected() && highlighted.deselectAll();
    if (changed)
        editing_Redraw();
    if (const EditorHooks& hooks = EDITOR_GetHooks(); hooks.editDialog)
        hooks.editDialog(dialog, window);
    return 1;
}

// This is the 3D view's context click, where no vertex dialog is opened.
int MAP_Edit3DOnRightRelease(void* window)
{
    return map_EditOnRightRelease(window, false);
}

// This is the 2D views' context click, where the vertex dialog is allowed.
int MAP_Edit2DOnRightRelease(void* window)
{
    return map_EditOnRightRelease(window, true);
}

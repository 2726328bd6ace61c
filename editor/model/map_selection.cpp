// Selection and highlights of the map's records and things, the queries the
// views draw by, hiding faces, and free tags.
#include "editor/model/map_internal.h"

#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"

#include <algorithm>

// -1 means no vertex. Vertices are highlighted by slot, while faces, zones and groups are
// highlighted by pointer.
int32_t map_highlightedVertex = -1;
EditorFace* map_highlightedFace = nullptr;
EditorZone* map_highlightedZone = nullptr;
EditorGroup* map_highlightedGroup = nullptr;
// Reachable only through the accessors; ChangeType moves the highlight to the replacement thing.
static CMapObject* map_highlightedThing = nullptr;
static HighlightedLine map_highlightedLine = {-1, -1};
// These starting values match what MAP_ClearHighlightedLine and MAP_ClearSelectionBox restore.
static SelectionBox map_selectionBox = {nullptr, -1, -1, -1, -1};

template <class T> static bool map_DeselectArray(SlotArray<T>& array)
{
    // Empty slots are skipped. The answer is true only when some element was selected before.
    bool changed = false;
    for (T* element : array.slots) {
        if (element && element->selected) {
            element->selected = 0;
            changed = true;
        }
    }
    return changed;
}

bool MAP_DeselectAllVertices() { return map_DeselectArray(map_vertices); }
bool MAP_DeselectAllFaces() { return map_DeselectArray(map_faces); }
bool MAP_DeselectAllZones() { return map_DeselectArray(map_zones); }
bool MAP_DeselectAllGroups() { return map_DeselectArray(map_groups); }

bool MAP_DeselectAllThings()
{
    bool changed = false;
    // Things are walked through the object list, and any CMapObject counts, whatever its type.
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        CMapObject* thing = dynamic_cast<CMapObject*>(OBJECT_GetObject(i));
        if (thing && thing->selected) {
            thing->selected = 0;
            changed = true;
        }
    }
    return changed;
}

int32_t MAP_GetHighlightedVertex() { return map_highlightedVertex; }
void MAP_SetHighlightedVertex(int32_t slot) { map_highlightedVertex = slot; }
EditorFace* MAP_GetHighlightedFace() { return map_highlightedFace; }
void MAP_SetHighlightedFace(EditorFace* face) { map_highlightedFace = face; }
EditorZone* MAP_GetHighlightedZone() { return map_highlightedZone; }
void MAP_SetHighlightedZone(EditorZone* zone) { map_highlightedZone = zone; }
EditorGroup* MAP_GetHighlightedGroup() { return map_highlightedGroup; }
void MAP_SetHighlightedGroup(EditorGroup* group) { map_highlightedGroup = group; }
CMapObject* MAP_GetHighlightedThing() { return map_highlightedThing; }
void MAP_SetHighlightedThing(CMapObject* thing) { map_highlightedThing = thing; }
HighlightedLine* MAP_GetHighlightedLine() { return &map_highlightedLine; }
SelectionBox* MAP_GetSelectionBox() { return &map_selectionBox; }

bool MAP_IsHighlightedThing(const CObject* object)
{
    // A null object is never the highlighted one, even when nothing is highlighted.
    return object && object == map_highlightedThing;
}

bool OBJECT_IsSelected(const CObject* object)
{
    // Objects that are not map things always answer false.
    const CMapObject* thing = dynamic_cast<const CMapObject*>(object);
    return thing && thing->selected;
}

void MAP_ClearHighlightedVertex() { map_highlightedVertex = -1; }
void MAP_ClearHighlightedFace() { map_highlightedFace = nullptr; }
void MAP_ClearHighlightedLine() { map_highlightedLine = {-1, -1}; }
void MAP_ClearHighlightedZone() { map_highlightedZone = nullptr; }
void MAP_ClearHighlightedGroup() { map_highlightedGroup = nullptr; }

void MAP_ClearHighlights()
{
    MAP_ClearHighlightedVertex();
    MAP_ClearHighlightedFace();
    MAP_ClearHighlightedLine();
    MAP_ClearHighlightedZone();
    MAP_ClearHighlightedGroup();
    // There is no separate clear function for the thing highlight, so it is reset directly.
    map_highlightedThing = nullptr;
}

void MAP_ClearSelectionBox()
{
    map_selectionBox = {nullptr, -1, -1, -1, -1};
}

// Answers -1 for none, the slot for exactly one, and -2 for two or more. A highlighted element
// counts as selected. Slot 3 selected with slot 7 highlighted gives -2; slot 3 both selected and
// highlighted gives 3.
template <class T> static int32_t map_SingleSelection(const SlotArray<T>& array, const T* highlighted)
{
    int32_t found = -1;
    for (size_t i = 0; i < array.slots.size(); ++i) {
        const T* element = array.slots[i];
        if (!element || !(element->selected || element == highlighted))
            continue;
        if (found != -1)
            return -2;
        found = int32_t(i);
    }
    return found;
}

int32_t MAP_GetSelectedVertex()
{
    // The highlighted slot becomes a pointer. -1 or an out-of-range slot gives null, so then only
    // the selection counts.
    const EditorVertex* highlighted =
        map_highlightedVertex >= 0 && size_t(map_highlightedVertex) < map_vertices.slots.size()
            ? map_vertices.slots[size_t(map_highlightedVertex)]
            : nullptr;
    return map_SingleSelection(map_vertices, highlighted);
}

int32_t MAP_GetSelectedFace(bool includeHighlighted)
{
    return map_SingleSelection(map_faces, includeHighlighted ? map_highlightedFace : nullptr);
}

int32_t MAP_GetSelectedZone(bool includeHighlighted)
{
    return map_SingleSelection(map_zones, includeHighlighted ? map_highlightedZone : nullptr);
}

int32_t MAP_GetSelectedGroup(bool includeHighlighted)
{
    return map_SingleSelection(map_groups, includeHighlighted ? map_highlightedGroup : nullptr);
}

int32_t MAP_GetSelectedThing()
{
    // Only kinds of the built-in map-object type count. The answer is an index into the object
    // list, with -1 and -2 meaning the same as in map_SingleSelection.
    const EditorObjectType* mapObject = OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT);
    int32_t found = -1;
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        const CObject* object = OBJECT_GetObject(i);
        const CMapObject* thing = dynamic_cast<const CMapObject*>(object);
        if (!thing || !object->IsKindOf(mapObject) || !(thing->selected || thing == map_highlightedThing))
            continue;
        if (found != -1)
            return -2;
        found = int32_t(i);
    }
    return found;
}

static bool map_ListsFace(const std::vector<uint32_t>& faces, size_t face)
{
    return std::find(faces.begin(), faces.end(), uint32_t(face)) != faces.end();
}

bool MAP_IsFaceSelected(size_t face)
{
    // What selected means depends on the edit mode. In zone or group mode, a face counts when any
    // selected zone or group lists it; otherwise the face's own flag is used, checking the slot
    // first.
    switch (WINGDI_GetEditMode()) {
    case EDITMODE_ZONES:
        return std::any_of(map_zones.slots.begin(), map_zones.slots.end(),
                           [face](const EditorZone* z) { return z && z->selected && map_ListsFace(z->faces, face); });
    case EDITMODE_GROUPS:
        return std::any_of(map_groups.slots.begin(), map_groups.slots.end(),
                           [face](const EditorGroup* g) { return g && g->selected && map_ListsFace(g->faces, face); });
    default:
        return face < map_faces.slots.size() && map_faces.slots[face] && map_faces.slots[face]->selected;
    }
}

bool MAP_IsFaceHighlighted(size_t face)
{
    switch (WINGDI_GetEditMode()) {
    case EDITMODE_LINES:
        // In line mode, the face owning the highlighted line counts as highlighted.
        return map_highlightedLine.face != -1 && size_t(map_highlightedLine.face) == face;
    case EDITMODE_ZONES:
        return map_highlightedZone && map_ListsFace(map_highlightedZone->faces, face);
    case EDITMODE_GROUPS:
        return map_highlightedGroup && map_ListsFace(map_highlightedGroup->faces, face);
    default:
        return map_highlightedFace && face < map_faces.slots.size() && map_faces.slots[face] == map_highlightedFace;
    }
}

bool MAP_IsFaceEdgeOn(int viewKind, const EditorFace* face)
{
    // View kind 0 tests normal component 1, kind 2 tests component 0, and every other kind tests
    // component 2. The face is edge-on when that component is zero. face must not be null.
    const int axis = viewKind == 0 ? 1 : viewKind == 2 ? 0 : 2;
    return face->fixedNormal[axis] == 0;
}

static void map_HideFace(EditorFace* face)
{
    // A hidden face also loses its selection and its highlight. Vertices that MAP_GetVertex cannot
    // find are skipped.
    face->hidden = 1;
    face->selected = 0;
    if (map_highlightedFace == face)
        map_highlightedFace = nullptr;
    for (uint32_t vertex : face->vertices)
        if (EditorVertex* v = MAP_GetVertex(vertex))
            v->active = 0;
}

static void map_AfterHiding()
{
    // Render lists are rebuilt and faces relit once, after the whole pass, not once per face.
    EDITOR_RebuildRenderLists();
    MAP_RelightFaces(false);
}

void MAP_HideSelectedFaces()
{
    for (EditorFace* face : map_faces.slots)
        if (face && face->selected)
            map_HideFace(face);
    map_AfterHiding();
}

void MAP_HideUnselectedFaces()
{
    for (EditorFace* face : map_faces.slots)
        if (face && !face->selected)
            map_HideFace(face);
    map_AfterHiding();
}

void MAP_HideNonRenderedFaces()
{
    for (EditorFace* face : map_faces.slots)
        if (face && (face->props.flags & FACE_DONT_RENDER))
            map_HideFace(face);
    map_AfterHiding();
}

void MAP_UnhideAllFaces()
{
    for (EditorFace* face : map_faces.slots)
        if (face)
            face->hidden = 0;
    map_AfterHiding();
}

template <class T, class Tag> static uint16_t map_NextFreeTag(const SlotArray<T>& array, int32_t after, Tag tagOf)
{
    // An after outside -1..65534 answers 0 at once. Within the range, -1 starts the search at tag
    // 0.
    if (after < -1 || after > 65534)
        return 0;
    // Tags are u16, so each can index this table directly.
    std::vector<uint8_t> used(65536, 0);
    for (const T* element : array.slots)
        if (element)
            used[tagOf(*element)] = 1;
    for (int32_t tag = after + 1; tag <= 65535; ++tag)
        if (!used[size_t(tag)])
            return uint16_t(tag);
    return 0;
}

uint16_t MAP_GetNextFreeFaceTag(int32_t after)
{
    // Face tags come from the face properties; zones use their own tag field.
    return map_NextFreeTag(map_faces, after, [](const EditorFace& face) { return face.props.tag; });
}

uint16_t MAP_GetNextFreeZoneTag(int32_t after)
{
    return map_NextFreeTag(map_zones, after, [](const EditorZone& zone) { return zone.tag; });
}

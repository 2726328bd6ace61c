// Selection and highlights of the map's records and things.
#include "editor/model/map_internal.h"

#include "editor/model/map_object.h"
#include "editor/model/object.h"

int32_t map_highlightedVertex = -1;
EditorFace* map_highlightedFace = nullptr;
EditorZone* map_highlightedZone = nullptr;
EditorGroup* map_highlightedGroup = nullptr;
static CMapObject* map_highlightedThing = nullptr;

template <class T> static bool map_DeselectArray(SlotArray<T>& array)
{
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

void MAP_ClearHighlights()
{
    map_highlightedVertex = -1;
    map_highlightedFace = nullptr;
    map_highlightedZone = nullptr;
    map_highlightedGroup = nullptr;
    map_highlightedThing = nullptr;
}

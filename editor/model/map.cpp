// The map model's slot arrays: creating and deleting vertices, faces, zones
// and groups, and the compacted face indices of the map file.
#include "editor/model/map_internal.h"

#include "core/error.h"
#include "editor/model/editor_services.h"
#include "editor/model/map_geometry.h"
#include "editor/model/undo_redo.h"

#include <algorithm>
#include <new>

// There is one array for each record kind. A slot's index is what other records store: faces list
// vertex slots, and zones and groups list face slots.
SlotArray<EditorVertex> map_vertices;
SlotArray<EditorFace> map_faces;
SlotArray<EditorZone> map_zones;
SlotArray<EditorGroup> map_groups;

// Compacted face indices, rebuilt after the face slots changed.
static std::vector<uint32_t> map_compactedFaces;
// Cleared by every face creation and deletion, so MAP_GetCompactedFaceIndex rebuilds its table on
// its next call.
bool map_compactedFacesValid = false;

// ---------------------------------------------------------------------------
// Slot arrays.

template <class T> static T* map_Allocate(const char* function)
{
    // The nothrow new value-initialises the record, and a failure is reported with the size of the
    // record.
    T* record = new (std::nothrow) T();
    if (!record)
        ERROR_FatalError("%s: Couldn't allocate %d bytes!", function, int(sizeof(T)));
    return record;
}

template <class T> static uint32_t map_CreateInArray(SlotArray<T>& array, const char* function)
{
    T* record = map_Allocate<T>(function);
    if (!record)
        return UINT32_MAX;
    if (array.free.empty()) {
        array.slots.push_back(record);
        return uint32_t(array.slots.size() - 1);
    }
    // Reuses the highest free slot: with free slots {2, 7, 4} it takes 7 and leaves {2, 4}.
    auto largest = std::max_element(array.free.begin(), array.free.end()); // the first of equal ones
    const uint32_t slot = *largest;
    array.free.erase(largest);
    array.slots[slot] = record;
    return slot;
}

template <class T> static void map_CreateInArrayAt(SlotArray<T>& array, uint32_t slot, const char* function)
{
    T* record = map_Allocate<T>(function);
    if (!record)
        return;
    // A slot past the end first fills the gap with null slots that are listed as free: with 3
    // slots and slot 5 requested, it adds free slots 3 and 4 and then appends 5.
    while (array.slots.size() < slot) {
        array.free.push_back(uint32_t(array.slots.size()));
        array.slots.push_back(nullptr);
    }
    if (slot == array.slots.size()) {
        array.slots.push_back(record);
        return;
    }
    // A record still in the slot is deleted and replaced. A free slot is also taken off the free
    // list, so it can never be handed out twice.
    delete array.slots[slot];
    array.slots[slot] = record;
    auto at = std::find(array.free.begin(), array.free.end(), slot);
    if (at != array.free.end())
        array.free.erase(at);
}

template <class T> static void map_Release(SlotArray<T>& array, uint32_t slot)
{
    delete array.slots[slot];
    array.slots[slot] = nullptr;
    // Releasing the last slot shrinks the array instead of listing the slot as free. This keeps
    // slot count minus free count equal to the number of used slots, which MAP_CountVertices and
    // MAP_CountFaces rely on.
    if (slot + 1 == array.slots.size())
        array.slots.pop_back();
    else
        array.free.push_back(slot);
}

template <class T> static T* map_At(const SlotArray<T>& array, size_t slot)
{
    // Out-of-range slots read as null, just like free ones, so callers need no bounds check.
    return slot < array.slots.size() ? array.slots[slot] : nullptr;
}

size_t MAP_GetNumVertices() { return map_vertices.slots.size(); }
size_t MAP_GetNumFaces() { return map_faces.slots.size(); }
size_t MAP_GetNumZones() { return map_zones.slots.size(); }
size_t MAP_GetNumGroups() { return map_groups.slots.size(); }
EditorVertex* MAP_GetVertex(size_t slot) { return map_At(map_vertices, slot); }
EditorFace* MAP_GetFace(size_t slot) { return map_At(map_faces, slot); }
EditorZone* MAP_GetZone(size_t slot) { return map_At(map_zones, slot); }
EditorGroup* MAP_GetGroup(size_t slot) { return map_At(map_groups, slot); }

size_t MAP_CountVertices()
{
    return map_vertices.slots.size() - map_vertices.free.size();
}

size_t MAP_CountFaces()
{
    return map_faces.slots.size() - map_faces.free.size();
}

uint32_t MAP_CreateVertex()
{
    return map_CreateInArray(map_vertices, "MAP_CreateVertex");
}

uint32_t MAP_CreateFace()
{
    map_compactedFacesValid = false;
    return map_CreateInArray(map_faces, "MAP_CreateFace");
}

uint32_t MAP_CreateZone()
{
    return map_CreateInArray(map_zones, "MAP_CreateZone");
}

uint32_t MAP_CreateGroup()
{
    return map_CreateInArray(map_groups, "MAP_CreateGroup");
}

void MAP_CreateVertexAtSlot(uint32_t slot)
{
    map_CreateInArrayAt(map_vertices, slot, "MAP_CreateVertexAtSlot");
}

void MAP_CreateFaceAtSlot(uint32_t slot)
{
    // The highlight is dropped before the old record in the slot is deleted, so it never points at
    // freed memory.
    if (EditorFace* old = MAP_GetFace(slot); old && old == map_highlightedFace)
        map_highlightedFace = nullptr;
    map_compactedFacesValid = false;
    map_CreateInArrayAt(map_faces, slot, "MAP_CreateFaceAtSlot");
}

void MAP_CreateZoneAtSlot(uint32_t slot)
{
    if (EditorZone* old = MAP_GetZone(slot); old && old == map_highlightedZone)
        map_highlightedZone = nullptr;
    map_CreateInArrayAt(map_zones, slot, "MAP_CreateZoneAtSlot");
}

void MAP_CreateGroupAtSlot(uint32_t slot)
{
    if (EditorGroup* old = MAP_GetGroup(slot); old && old == map_highlightedGroup)
        map_highlightedGroup = nullptr;
    map_CreateInArrayAt(map_groups, slot, "MAP_CreateGroupAtSlot");
}

void MAP_MarkChanged(bool lighting)
{
    WINMAIN_SetMapModified(true);
    if (lighting)
        WINMAIN_SetLightMapOutOfDate(true);
}

void MAP_DeleteZone(uint32_t slot)
{
    EditorZone* zone = MAP_GetZone(slot);
    if (!zone)
        return;
    if (zone == map_highlightedZone)
        map_highlightedZone = nullptr;
    map_Release(map_zones, slot);
    MAP_MarkChanged(false);
}

void MAP_DeleteGroup(uint32_t slot)
{
    EditorGroup* group = MAP_GetGroup(slot);
    if (!group)
        return;
    if (group == map_highlightedGroup)
        map_highlightedGroup = nullptr;
    map_Release(map_groups, slot);
    MAP_MarkChanged(true);
}

static bool map_FaceUses(const EditorFace* face, uint32_t vertex)
{
    return std::find(face->vertices.begin(), face->vertices.end(), vertex) != face->vertices.end();
}

static void map_Remove(std::vector<uint32_t>& list, uint32_t value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// How a vertex's deletion records the face that goes instead (one the vertex
// would leave with fewer than three corners): not at all; in place of the
// newest record, the vertex's own; or as a record of its own, when the
// vertex is a corner of a face being deleted that the other face shares.
enum FacePosting { POST_NONE, POST_REPLACING, POST_APPENDING };

static void map_DeleteVertex(uint32_t slot, FacePosting posting)
{
    if (!MAP_GetVertex(slot))
        return;
    for (size_t f = 0; f < map_faces.slots.size(); ++f) {
        EditorFace* face = map_faces.slots[f];
        // Only a face with three or fewer corners goes whole, since losing one would leave two.
        // Faces already marked deleting are skipped, which stops the recursion through
        // MAP_DeleteFace from visiting the face being deleted again.
        if (face && !face->deleting && face->vertices.size() < 4 && map_FaceUses(face, slot)) {
            // The zones and groups the face empties go with it, each with
            // its own record, so that Undo brings them back to take it in.
            if (posting != POST_NONE)
                UNDOREDO_AddDeleteFace(uint32_t(f), posting == POST_REPLACING);
            // MAP_DeleteFace removes all of the face's corners, this vertex included, so nothing
            // more is left to do here. Passing dropEmpty as true removes the zones and groups the
            // face leaves empty.
            MAP_DeleteFace(uint32_t(f), true, posting != POST_NONE);
            return;
        }
    }
    // A face that loses a corner takes its new shape: box, plane, edges and
    // texture coordinates.
    for (EditorFace* face : map_faces.slots) {
        if (face && !face->deleting && map_FaceUses(face, slot)) {
            map_Remove(face->vertices, slot);
            MAP_RefreshFace(face, false);
        }
    }
    if (!MAP_GetVertex(slot))
        return; // a shared corner already went with another face
    map_Release(map_vertices, slot);
    // The vertex highlight is kept as a slot number, not a pointer, so it is compared by slot.
    if (map_highlightedVertex == int32_t(slot))
        map_highlightedVertex = -1;
    MAP_MarkChanged(true);
}

void MAP_DeleteVertex(uint32_t slot, bool postUndo)
{
    map_DeleteVertex(slot, postUndo ? POST_REPLACING : POST_NONE);
}

void MAP_DeleteFace(uint32_t slot, bool dropEmpty, bool postUndo)
{
    EditorFace* face = MAP_GetFace(slot);
    if (!face || face->deleting)
        return;
    // The face is marked before its corners are deleted, so the nested map_DeleteVertex calls
    // neither delete it again nor edit its corner list.
    face->deleting = 1;
    // The loop walks a copy of the corner list, so nothing the nested deletions do to face records
    // can disturb it.
    const std::vector<uint32_t> vertices = face->vertices;
    for (uint32_t vertex : vertices)
        map_DeleteVertex(vertex, postUndo ? POST_APPENDING : POST_NONE);
    for (size_t z = 0; z < map_zones.slots.size(); ++z) {
        EditorZone* zone = map_zones.slots[z];
        if (!zone || std::find(zone->faces.begin(), zone->faces.end(), slot) == zone->faces.end())
            continue;
        map_Remove(zone->faces, slot);
        if (zone->faces.empty()) {
            // With undo, an emptied zone gets its own delete record, posted while the zone still
            // exists. Without dropEmpty the zone stays, empty.
            if (postUndo)
                UNDOREDO_AddDeleteZone(uint32_t(z));
            if (dropEmpty)
                MAP_DeleteZone(uint32_t(z));
        }
    }
    for (size_t g = 0; g < map_groups.slots.size(); ++g) {
        EditorGroup* group = map_groups.slots[g];
        if (!group || std::find(group->faces.begin(), group->faces.end(), slot) == group->faces.end())
            continue;
        map_Remove(group->faces, slot);
        if (group->faces.empty()) {
            if (postUndo)
                UNDOREDO_AddDeleteGroup(uint32_t(g));
            if (dropEmpty)
                MAP_DeleteGroup(uint32_t(g));
        }
    }
    if (face == map_highlightedFace)
        map_highlightedFace = nullptr;
    MAP_FreeFaceLists(face);
    map_Release(map_faces, slot);
    // Set again because the deletion itself releases the face slot, after every nested call.
    map_compactedFacesValid = false;
    MAP_MarkChanged(true);
}

uint32_t MAP_GetCompactedFaceIndex(uint32_t slot)
{
    if (!map_compactedFacesValid) {
        // Each slot maps to the number of used slots before it: slots [face, null, face, face]
        // give 0, 1, 1, 2. A free slot gets the index that the next used face will have.
        map_compactedFaces.resize(map_faces.slots.size());
        uint32_t used = 0;
        for (size_t i = 0; i < map_faces.slots.size(); ++i) {
            map_compactedFaces[i] = used;
            used += map_faces.slots[i] ? 1 : 0;
        }
        map_compactedFacesValid = true;
    }
    // A slot past the table comes back unchanged.
    return slot < map_compactedFaces.size() ? map_compactedFaces[slot] : slot;
}

void MAP_FreeFaceLists(EditorFace* face)
{
    // Calling shrink_to_fit after clear also gives back each list's capacity.
    face->lights.clear();
    face->lights.shrink_to_fit();
    face->boundingPlanes.clear();
    face->boundingPlanes.shrink_to_fit();
    face->vertices.clear();
    face->vertices.shrink_to_fit();
}

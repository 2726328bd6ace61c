#include "editor/model/map.h"

#include "core/disk_file.h"
#include "core/error.h"
#include "core/text.h"
#include "editor/model/editor_services.h"
#include "editor/model/lightmap_image.h"
#include "editor/model/map_geometry.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/undo_redo.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

// One kind's records: the slots (null: free) and the free slots in the order
// they were freed.
template <class T> struct SlotArray {
    std::vector<T*> slots;
    std::vector<uint32_t> free;
};

static SlotArray<EditorVertex> map_vertices;
static SlotArray<EditorFace> map_faces;
static SlotArray<EditorZone> map_zones;
static SlotArray<EditorGroup> map_groups;

static MapInfo map_info;
static std::vector<uint8_t> map_script;
static bool map_loaded = false;
static bool map_suppressNextClick = false;
static bool map_dragCopies = false;
static bool map_pasteFlag = false;

static int32_t map_highlightedVertex = -1;
static EditorFace* map_highlightedFace = nullptr;
static EditorZone* map_highlightedZone = nullptr;
static EditorGroup* map_highlightedGroup = nullptr;
static CMapObject* map_highlightedThing = nullptr;

static std::vector<EditorVertex> map_newFacePoints;
static std::vector<EditorVertex> map_prismPoints[2];
static uint16_t map_prismStage = 0;
static int32_t map_prismCursor = -1;
static std::vector<uint32_t> map_dragVertices;

// Compacted face indices, rebuilt after the face slots changed.
static std::vector<uint32_t> map_compactedFaces;
static bool map_compactedFacesValid = false;

// ---------------------------------------------------------------------------
// Slot arrays.

template <class T> static T* map_Allocate(const char* function)
{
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
    while (array.slots.size() < slot) {
        array.free.push_back(uint32_t(array.slots.size()));
        array.slots.push_back(nullptr);
    }
    if (slot == array.slots.size()) {
        array.slots.push_back(record);
        return;
    }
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
    if (slot + 1 == array.slots.size())
        array.slots.pop_back();
    else
        array.free.push_back(slot);
}

template <class T> static void map_FreeArray(SlotArray<T>& array)
{
    for (T* record : array.slots)
        delete record;
    array.slots.clear();
    array.free.clear();
}

template <class T> static T* map_At(const SlotArray<T>& array, size_t slot)
{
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

static void map_Modified(bool lighting)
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
    map_Modified(false);
}

void MAP_DeleteGroup(uint32_t slot)
{
    EditorGroup* group = MAP_GetGroup(slot);
    if (!group)
        return;
    if (group == map_highlightedGroup)
        map_highlightedGroup = nullptr;
    map_Release(map_groups, slot);
    map_Modified(true);
}

static bool map_FaceUses(const EditorFace* face, uint32_t vertex)
{
    return std::find(face->vertices.begin(), face->vertices.end(), vertex) != face->vertices.end();
}

static void map_Remove(std::vector<uint32_t>& list, uint32_t value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

void MAP_DeleteVertex(uint32_t slot, bool postUndo)
{
    if (!MAP_GetVertex(slot))
        return;
    for (size_t f = 0; f < map_faces.slots.size(); ++f) {
        EditorFace* face = map_faces.slots[f];
        if (face && !face->deleting && face->vertices.size() < 4 && map_FaceUses(face, slot)) {
            if (postUndo)
                UNDOREDO_AddDeleteFace(uint32_t(f), true);
            MAP_DeleteFace(uint32_t(f), true, false);
            return;
        }
    }
    for (EditorFace* face : map_faces.slots)
        if (face && !face->deleting)
            map_Remove(face->vertices, slot);
    if (!MAP_GetVertex(slot))
        return; // a shared corner already went with another face
    map_Release(map_vertices, slot);
    if (map_highlightedVertex == int32_t(slot))
        map_highlightedVertex = -1;
    map_Modified(true);
}

void MAP_DeleteFace(uint32_t slot, bool dropEmpty, bool postUndo)
{
    EditorFace* face = MAP_GetFace(slot);
    if (!face || face->deleting)
        return;
    face->deleting = 1;
    const std::vector<uint32_t> vertices = face->vertices;
    for (uint32_t vertex : vertices)
        MAP_DeleteVertex(vertex, false);
    for (size_t z = 0; z < map_zones.slots.size(); ++z) {
        EditorZone* zone = map_zones.slots[z];
        if (!zone || std::find(zone->faces.begin(), zone->faces.end(), slot) == zone->faces.end())
            continue;
        map_Remove(zone->faces, slot);
        if (zone->faces.empty()) {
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
    map_compactedFacesValid = false;
    map_Modified(true);
}

uint32_t MAP_GetCompactedFaceIndex(uint32_t slot)
{
    if (!map_compactedFacesValid) {
        map_compactedFaces.resize(map_faces.slots.size());
        uint32_t used = 0;
        for (size_t i = 0; i < map_faces.slots.size(); ++i) {
            map_compactedFaces[i] = used;
            used += map_faces.slots[i] ? 1 : 0;
        }
        map_compactedFacesValid = true;
    }
    return slot < map_compactedFaces.size() ? map_compactedFaces[slot] : slot;
}

void MAP_FreeFaceLists(EditorFace* face)
{
    face->lights.clear();
    face->lights.shrink_to_fit();
    face->boundingPlanes.clear();
    face->boundingPlanes.shrink_to_fit();
    face->vertices.clear();
    face->vertices.shrink_to_fit();
}

// ---------------------------------------------------------------------------
// Groups and zones.

static void map_TellMainWindow(int mask)
{
    const EditorHooks& hooks = EDITOR_GetHooks();
    if (hooks.mainWindowMessage) {
        hooks.mainWindowMessage(EDITOR_MESSAGE_REDRAW, 0);
        hooks.mainWindowMessage(EDITOR_MESSAGE_COUNTS, mask);
    }
}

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
    WINGDI_SetEditMode(EDITMODE_GROUPS, false);
    group->selected = 1;
    map_Modified(true);
    map_TellMainWindow(8);
}

void MAP_ZoneFaces()
{
    const uint32_t slot = MAP_CreateZone();
    EditorZone* zone = MAP_GetZone(slot);
    if (!zone)
        return;
    zone->type = ZONE_NORMAL;
    zone->tag = 0;
    zone->faces = map_SelectedFaces();
    if (zone->faces.empty()) {
        MAP_DeleteZone(slot);
        return;
    }
    UNDOREDO_AddCreateZone(slot);
    WINGDI_SetEditMode(EDITMODE_ZONES, false);
    zone->selected = 1;
    map_Modified(false);
    map_TellMainWindow(4);
}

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
    WINGDI_SetEditMode(EDITMODE_FACES, false);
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

// ---------------------------------------------------------------------------
// Face helpers.

static bool map_BoxesOverlap(const int16_t a[6], const int16_t b[6])
{
    for (int axis = 0; axis < 3; ++axis)
        if (a[axis] > b[axis + 3] || b[axis] > a[axis + 3])
            return false;
    return true;
}

// The fan normals of a face: normalise((v[k-1] - v[0]) x (v[k] - v[k-1])).
static std::vector<std::array<int32_t, 3>> map_FanNormals(const EditorFace* face)
{
    std::vector<std::array<int32_t, 3>> normals;
    const EditorVertex* v0 = MAP_GetVertex(face->vertices[0]);
    for (size_t k = 2; k < face->vertices.size(); ++k) {
        const EditorVertex* a = MAP_GetVertex(face->vertices[k - 1]);
        const EditorVertex* b = MAP_GetVertex(face->vertices[k]);
        if (!v0 || !a || !b)
            continue;
        const int64_t e1[3] = {a->x - v0->x, a->y - v0->y, a->z - v0->z};
        const int64_t e2[3] = {b->x - a->x, b->y - a->y, b->z - a->z};
        const int64_t cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                  e1[0] * e2[1] - e1[1] * e2[0]};
        std::array<int32_t, 3> normal{};
        if (cross[0] || cross[1] || cross[2])
            MAP_NormalizeFixedVector64(cross[0], cross[1], cross[2], normal.data());
        normals.push_back(normal);
    }
    return normals;
}

static bool map_FacesCoplanar(const EditorFace* a, const EditorFace* b)
{
    bool parallel = false;
    for (const auto& na : map_FanNormals(a))
        for (const auto& nb : map_FanNormals(b))
            parallel = parallel || (std::abs(na[0]) == std::abs(nb[0]) && std::abs(na[1]) == std::abs(nb[1]) &&
                                    std::abs(na[2]) == std::abs(nb[2]));
    if (!parallel)
        return false;
    const EditorVertex* first = MAP_GetVertex(b->vertices[0]);
    if (!first)
        return false;
    const int64_t distance = int64_t(a->fixedNormal[0]) * first->x + int64_t(a->fixedNormal[1]) * first->y +
                             int64_t(a->fixedNormal[2]) * first->z + a->planeDistance;
    return distance == 0;
}

bool MAP_FacesIntersect(uint32_t slotA, uint32_t slotB)
{
    const EditorFace* a = MAP_GetFace(slotA);
    const EditorFace* b = MAP_GetFace(slotB);
    if (!a || !b || a->vertices.size() < 3 || b->vertices.size() < 3 || !map_BoxesOverlap(a->box, b->box))
        return false;
    if (!map_FacesCoplanar(a, b))
        return false;
    const size_t na = a->vertices.size(), nb = b->vertices.size();
    for (size_t i = 0; i < na; ++i) {
        const EditorVertex* a0 = MAP_GetVertex(a->vertices[i]);
        const EditorVertex* a1 = MAP_GetVertex(a->vertices[(i + 1) % na]);
        for (size_t j = 0; a0 && a1 && j < nb; ++j) {
            const EditorVertex* b0 = MAP_GetVertex(b->vertices[j]);
            const EditorVertex* b1 = MAP_GetVertex(b->vertices[(j + 1) % nb]);
            if (b0 && b1 && MAP_SegmentsCross(*a0, *a1, *b0, *b1))
                return true;
        }
    }
    return MAP_FaceInsideFace(a, b) || MAP_FaceInsideFace(b, a);
}

static bool map_SamePosition(const EditorVertex* a, const EditorVertex* b)
{
    return a && b && a->x == b->x && a->y == b->y && a->z == b->z;
}

bool MAP_RemoveDuplicateVertices(uint32_t slot)
{
    EditorFace* face = MAP_GetFace(slot);
    if (!face)
        return false;
    for (size_t i = 0; i < face->vertices.size(); ++i) {
        const EditorVertex* vertex = MAP_GetVertex(face->vertices[i]);
        for (size_t j = 0; j < face->vertices.size(); ++j) {
            if (j == i || !map_SamePosition(vertex, MAP_GetVertex(face->vertices[j])))
                continue;
            const bool faceGoes = face->vertices.size() < 4;
            MAP_DeleteVertex(face->vertices[j], false);
            if (faceGoes)
                return false;
            i = 0; // the walk starts again at the second vertex
            break;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Map state.

MapInfo* MAP_GetMapInfo() { return &map_info; }
std::vector<uint8_t>& MAP_GetScript() { return map_script; }
bool MAP_IsMapLoaded() { return map_loaded; }
void MAP_SetMapLoaded(bool loaded) { map_loaded = loaded; }
bool MAP_GetPasteFlag() { return map_pasteFlag; }
void MAP_SetPasteFlag(bool set) { map_pasteFlag = set; }
bool MAP_GetDragCopies() { return map_dragCopies; }
void MAP_SetDragCopies(bool set) { map_dragCopies = set; }
void MAP_SuppressNextClick() { map_suppressNextClick = true; }

bool MAP_TakeSuppressedClick()
{
    const bool suppressed = map_suppressNextClick;
    map_suppressNextClick = false;
    return suppressed;
}

bool MAP_LoadScript(const char* path)
{
    CDiskFile file;
    if (!file.Open(path, "rb") || file.GetSize() < 0) {
        ERROR_NonFatalError("%s: Couldn't open script file \"%s\"!", "MAP_LoadScript", path);
        return false;
    }
    std::vector<uint8_t> text(size_t(file.GetSize()));
    if (!text.empty() && file.Read(text.data(), int32_t(text.size())) != int32_t(text.size())) {
        ERROR_NonFatalError("%s: Couldn't open script file \"%s\"!", "MAP_LoadScript", path);
        return false;
    }
    map_script = std::move(text);
    return true;
}

void MAP_InitVertex(EditorVertex* vertex)
{
    *vertex = EditorVertex{};
    for (float& value : vertex->values)
        value = 1.0f;
}

void MAP_ClearHighlights()
{
    map_highlightedVertex = -1;
    map_highlightedFace = nullptr;
    map_highlightedZone = nullptr;
    map_highlightedGroup = nullptr;
    map_highlightedThing = nullptr;
}

static void map_ResetState()
{
    map_loaded = false;
    map_suppressNextClick = false;
    map_dragCopies = false;
    map_pasteFlag = false;
    MAP_ClearHighlights();
    MAP_ClearAllCreationPoints();
    map_dragVertices.clear();
}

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
    LIGHTMAP_FreeLightMap();
    if (const EditorHooks& hooks = EDITOR_GetHooks(); hooks.rebuildRenderLists)
        hooks.rebuildRenderLists();
    map_script.clear();
}

void MAP_Shutdown()
{
    MAP_ClearMap();
}

void MAP_CreateEditorCamera()
{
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
    CObjectIterator iterator("EditorCamera");
    return iterator.Next() != nullptr;
}

// ---------------------------------------------------------------------------
// Selection.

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

// ---------------------------------------------------------------------------
// Creation tools and drags.

std::vector<EditorVertex>& MAP_GetNewFacePoints() { return map_newFacePoints; }
std::vector<EditorVertex>& MAP_GetPrismPoints(int list) { return map_prismPoints[list ? 1 : 0]; }

void MAP_ClearAllCreationPoints()
{
    map_newFacePoints.clear();
    map_prismPoints[0].clear();
    map_prismPoints[1].clear();
    map_prismStage = 0;
    map_prismCursor = -1;
}

int MAP_CancelCreation()
{
    bool changed = false;
    if (WINGDI_GetEditMode() == EDITMODE_CREATE_FACES) {
        changed = !map_newFacePoints.empty();
        map_newFacePoints.clear();
    } else if (WINGDI_GetEditMode() == EDITMODE_CREATE_PRISMS) {
        if (map_prismPoints[1].empty()) {
            changed = !map_prismPoints[0].empty();
            map_prismPoints[0].clear();
        }
        map_prismCursor = -1;
    }
    return changed ? MAP_REDRAW : 0;
}

int MAP_ClearCreationPoints()
{
    const bool changed = !map_prismPoints[0].empty() || !map_prismPoints[1].empty();
    map_prismPoints[0].clear();
    map_prismPoints[1].clear();
    map_prismStage = 0;
    map_prismCursor = -1;
    return changed ? MAP_REDRAW : 0;
}

// Removes the last point, and the one before it when it would be left alone.
static bool map_DropLastPoint(std::vector<EditorVertex>& points)
{
    if (points.empty())
        return false;
    points.pop_back();
    if (points.size() == 1)
        points.clear();
    return true;
}

int MAP_RemoveLastCreationPoint()
{
    bool changed = false;
    if (WINGDI_GetEditMode() == EDITMODE_CREATE_FACES) {
        changed = map_DropLastPoint(map_newFacePoints);
    } else if (WINGDI_GetEditMode() == EDITMODE_CREATE_PRISMS) {
        if (!map_prismPoints[1].empty())
            changed = MAP_ClearCreationPoints() != 0;
        else
            changed = map_DropLastPoint(map_prismPoints[0]);
    }
    return changed ? MAP_REDRAW : 0;
}

int MAP_CancelDragOrCreation()
{
    if (map_dragCopies) {
        map_dragCopies = false;
        if (WINGDI_GetEditMode() == EDITMODE_VERTICES) {
            for (size_t v = 0; v < map_vertices.slots.size(); ++v)
                if (map_vertices.slots[v] && map_vertices.slots[v]->selected)
                    MAP_DeleteVertex(uint32_t(v), false);
        } else if (WINGDI_GetEditMode() == EDITMODE_FACES) {
            for (size_t f = 0; f < map_faces.slots.size(); ++f)
                if (map_faces.slots[f] && map_faces.slots[f]->selected)
                    MAP_DeleteFace(uint32_t(f), true, false);
        }
        const EditorHooks& hooks = EDITOR_GetHooks();
        if (hooks.resetFaces)
            hooks.resetFaces();
        if (hooks.rebuildRenderLists)
            hooks.rebuildRenderLists();
        return MAP_REDRAW;
    }
    const int mode = WINGDI_GetEditMode();
    if (mode != EDITMODE_CREATE_FACES && mode != EDITMODE_CREATE_PRISMS)
        return 0;
    const bool hadPoints = !map_newFacePoints.empty() || !map_prismPoints[0].empty() || !map_prismPoints[1].empty();
    MAP_ClearAllCreationPoints();
    return hadPoints ? MAP_REDRAW : 0;
}

static void map_AddDragVertex(uint32_t slot)
{
    if (MAP_GetVertex(slot) && std::find(map_dragVertices.begin(), map_dragVertices.end(), slot) == map_dragVertices.end())
        map_dragVertices.push_back(slot);
}

bool MAP_BuildDragVertexList()
{
    if (!map_dragVertices.empty())
        return false;
    switch (WINGDI_GetEditMode()) {
    case EDITMODE_VERTICES:
        for (size_t v = 0; v < map_vertices.slots.size(); ++v)
            if (map_vertices.slots[v] && map_vertices.slots[v]->selected)
                map_AddDragVertex(uint32_t(v));
        break;
    case EDITMODE_LINES:
        for (const EditorFace* face : map_faces.slots) {
            if (!face || !face->selected)
                continue;
            for (size_t i = 0; i < face->vertices.size(); ++i) {
                const EditorVertex* vertex = MAP_GetVertex(face->vertices[i]);
                if (vertex && vertex->selected) {
                    map_AddDragVertex(face->vertices[i]);
                    map_AddDragVertex(face->vertices[(i + 1) % face->vertices.size()]);
                }
            }
        }
        break;
    case EDITMODE_FACES:
        for (const EditorFace* face : map_faces.slots)
            if (face && face->selected)
                for (uint32_t vertex : face->vertices)
                    map_AddDragVertex(vertex);
        break;
    case EDITMODE_GROUPS:
        for (const EditorGroup* group : map_groups.slots)
            if (group && group->selected)
                for (uint32_t slot : group->faces)
                    if (const EditorFace* face = MAP_GetFace(slot))
                        for (uint32_t vertex : face->vertices)
                            map_AddDragVertex(vertex);
        break;
    default:
        break;
    }
    if (SETTINGS_GetConnectVertices()) {
        const size_t listed = map_dragVertices.size();
        for (size_t i = 0; i < listed; ++i) {
            const EditorVertex* moving = MAP_GetVertex(map_dragVertices[i]);
            for (size_t v = 0; v < map_vertices.slots.size(); ++v)
                if (map_SamePosition(moving, map_vertices.slots[v]))
                    map_AddDragVertex(uint32_t(v));
        }
    }
    return true;
}

std::vector<uint32_t>& MAP_GetDragVertexList()
{
    return map_dragVertices;
}

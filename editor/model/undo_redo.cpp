#include "editor/model/undo_redo.h"

#include "editor/model/editor_services.h"
#include "editor/model/light_object.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/texture_catalogue.h"

#include <algorithm>
#include <vector>

// A face as it was: its whole vertex list with a copy of every vertex, and
// every stored property (fog ranges included), so that undo gives back
// exactly what was there.
struct FaceSnapshot {
    std::vector<uint32_t> vertexSlots;
    std::vector<EditorVertex> vertices;
    FaceProperties props{};
    const TextureEntry* texture = nullptr;
    uint32_t unsavedWord = 0;
    int32_t lightmapRect[4] = {};
};

// A place in a list that names an element: the list's holder (the face that
// lists a vertex, the zone or group that lists a face) and the element's
// position in the list.
struct ListPlace {
    uint32_t holder;
    uint32_t position;
};

struct UndoRecord {
    uint32_t type = UNDO_NONE;
    uint32_t serial = 0;
    uint32_t element = 0;
    // Vertex records: the vertex (before a move), the vertex after a move,
    // the moved vertex's slot, and every place where a face lists the vertex.
    EditorVertex vertex{};
    EditorVertex vertexAfter{};
    uint32_t vertexSlot = 0;
    std::vector<ListPlace> inFaces;
    // Face records: before and after. A created or deleted face's places in
    // zones and groups (a piece of a carved face joins the zones and groups
    // of the face it replaces), and for a deleted face, for each of its
    // corners the places where other faces list it (a corner they share goes
    // with the face).
    FaceSnapshot snapshots[2];
    std::vector<ListPlace> inZones;
    std::vector<ListPlace> inGroups;
    std::vector<std::vector<ListPlace>> cornersInFaces;
    // Zone and group records: all their faces; a zone's type and tag.
    std::vector<uint32_t> faces;
    uint32_t zoneType = 0;
    uint16_t zoneTag = 0;
    // The name of the action the record belongs to, when the operation that
    // posted it gave one.
    const char* action = nullptr;
};

static std::vector<UndoRecord> undoredo_undo;
static std::vector<UndoRecord> undoredo_redo;
static uint32_t undoredo_serial = 0;
static const char* undoredo_actionName = nullptr;

void UNDOREDO_NextAction()
{
    ++undoredo_serial;
    undoredo_actionName = nullptr;
}

void UNDOREDO_NameAction(const char* name)
{
    undoredo_actionName = name;
    for (auto record = undoredo_undo.rbegin(); record != undoredo_undo.rend() && record->serial == undoredo_serial;
         ++record)
        record->action = name;
}

// ---------------------------------------------------------------------------
// The map's flags: every record is a change of the map, posted or applied.

// The face flags whose change puts a built lightmap out of date.
static const uint32_t undoredo_LIGHTMAP_FLAGS = FACE_DONT_RENDER | FACE_LIGHT_CROSS | FACE_DONT_LIGHTMAP;

// Whether a face's change reaches what the lightmap is built from: its
// corners (their places or their order), its light, its ambient colour or
// a flag the lightmap reads.
static bool undoredo_LightingDiffers(const FaceSnapshot& a, const FaceSnapshot& b)
{
    if (a.vertexSlots != b.vertexSlots || a.vertices.size() != b.vertices.size())
        return true;
    for (size_t i = 0; i < a.vertices.size(); ++i)
        if (a.vertices[i].x != b.vertices[i].x || a.vertices[i].y != b.vertices[i].y ||
            a.vertices[i].z != b.vertices[i].z)
            return true;
    return a.props.light != b.props.light || a.props.ambientColor != b.props.ambientColor ||
           ((a.props.flags ^ b.props.flags) & undoredo_LIGHTMAP_FLAGS) != 0;
}

// Zones reach no lighting; a face's edit only as far as it changed what the
// lightmap reads (an edit not yet made, none); vertices, faces and groups do.
static void undoredo_MarkChanged(const UndoRecord& record)
{
    switch (record.type) {
    case UNDO_CREATE_ZONE:
    case UNDO_DELETE_ZONE:
        MAP_MarkChanged(false);
        break;
    case UNDO_EDIT_FACE:
        MAP_MarkChanged(undoredo_LightingDiffers(record.snapshots[0], record.snapshots[1]));
        break;
    default:
        MAP_MarkChanged(true);
        break;
    }
}

// ---------------------------------------------------------------------------
// Posting.

static UndoRecord& undoredo_Post(uint32_t type, uint32_t element, bool replaceNewest = false)
{
    undoredo_redo.clear();
    if (!replaceNewest || undoredo_undo.empty())
        undoredo_undo.emplace_back();
    UndoRecord& record = undoredo_undo.back();
    record = UndoRecord();
    record.type = type;
    record.serial = undoredo_serial;
    record.element = element;
    record.action = undoredo_actionName;
    undoredo_MarkChanged(record);
    return record;
}

// The lists that name elements: the faces' corner lists (vertex slots), the
// zones' and groups' face lists (face slots).
struct ListKind {
    size_t (*count)();
    std::vector<uint32_t>* (*listOf)(size_t slot);
};

static std::vector<uint32_t>* undoredo_FaceCorners(size_t slot)
{
    EditorFace* face = MAP_GetFace(slot);
    return face ? &face->vertices : nullptr;
}

static std::vector<uint32_t>* undoredo_ZoneFaces(size_t slot)
{
    EditorZone* zone = MAP_GetZone(slot);
    return zone ? &zone->faces : nullptr;
}

static std::vector<uint32_t>* undoredo_GroupFaces(size_t slot)
{
    EditorGroup* group = MAP_GetGroup(slot);
    return group ? &group->faces : nullptr;
}

static const ListKind undoredo_FACES = {MAP_GetNumFaces, undoredo_FaceCorners};
static const ListKind undoredo_ZONES = {MAP_GetNumZones, undoredo_ZoneFaces};
static const ListKind undoredo_GROUPS = {MAP_GetNumGroups, undoredo_GroupFaces};

// Every place, in slot order and then list order, where a list of that kind
// names the element; the holder in slot `except` is passed over.
static std::vector<ListPlace> undoredo_PlacesOf(uint32_t element, const ListKind& kind, size_t except = SIZE_MAX)
{
    std::vector<ListPlace> places;
    for (size_t slot = 0; slot < kind.count(); ++slot) {
        const std::vector<uint32_t>* list = slot == except ? nullptr : kind.listOf(slot);
        for (size_t i = 0; list && i < list->size(); ++i)
            if ((*list)[i] == element)
                places.push_back({uint32_t(slot), uint32_t(i)});
    }
    return places;
}

// Puts the element back at each recorded place, in the recorded order, so
// that every list reads as it did before the element left it. A holder that
// is gone, or that lists the element already, is left alone. Answers the
// holders that took it back.
static std::vector<uint32_t> undoredo_PutBack(uint32_t element, const std::vector<ListPlace>& places,
                                              const ListKind& kind)
{
    std::vector<uint32_t> skipped, holders;
    for (const ListPlace& place : places) {
        std::vector<uint32_t>* list = kind.listOf(place.holder);
        if (!list || std::find(skipped.begin(), skipped.end(), place.holder) != skipped.end())
            continue;
        if (std::find(holders.begin(), holders.end(), place.holder) == holders.end()) {
            if (std::find(list->begin(), list->end(), element) != list->end()) {
                skipped.push_back(place.holder);
                continue;
            }
            holders.push_back(place.holder);
        }
        list->insert(list->begin() + std::min<size_t>(place.position, list->size()), element);
    }
    return holders;
}

static void undoredo_TakeSnapshot(uint32_t slot, FaceSnapshot& snapshot)
{
    const EditorFace* face = MAP_GetFace(slot);
    snapshot = FaceSnapshot();
    if (!face)
        return;
    snapshot.vertexSlots = face->vertices;
    for (uint32_t vertex : face->vertices) {
        const EditorVertex* record = MAP_GetVertex(vertex);
        snapshot.vertices.push_back(record ? *record : EditorVertex{});
    }
    snapshot.props = face->props;
    snapshot.texture = face->texture;
    snapshot.unsavedWord = face->unsavedWord;
    std::copy(std::begin(face->lightmapRect), std::end(face->lightmapRect), snapshot.lightmapRect);
}

static void undoredo_PostVertex(uint32_t type, uint32_t vertex)
{
    UndoRecord& record = undoredo_Post(type, vertex);
    if (const EditorVertex* current = MAP_GetVertex(vertex))
        record.vertex = *current;
    record.inFaces = undoredo_PlacesOf(vertex, undoredo_FACES);
}

void UNDOREDO_AddCreateVertex(uint32_t vertex)
{
    undoredo_PostVertex(UNDO_CREATE_VERTEX, vertex);
}

void UNDOREDO_AddDeleteVertex(uint32_t vertex)
{
    undoredo_PostVertex(UNDO_DELETE_VERTEX, vertex);
}

void UNDOREDO_PreMoveVertex(uint32_t vertex)
{
    // The record names the first face that lists the vertex, to select it.
    const std::vector<ListPlace> inFaces = undoredo_PlacesOf(vertex, undoredo_FACES);
    UndoRecord& record = undoredo_Post(UNDO_MOVE_VERTEX, inFaces.empty() ? UINT32_MAX : inFaces.front().holder);
    record.vertexSlot = vertex;
    if (const EditorVertex* current = MAP_GetVertex(vertex))
        record.vertex = record.vertexAfter = *current;
}

void UNDOREDO_PostMoveVertex(uint32_t vertex)
{
    for (auto record = undoredo_undo.rbegin(); record != undoredo_undo.rend(); ++record) {
        if (record->type == UNDO_MOVE_VERTEX && record->vertexSlot == vertex) {
            if (const EditorVertex* current = MAP_GetVertex(vertex))
                record->vertexAfter = *current;
            return;
        }
    }
    ERROR_NonFatalError("%s: Didn't find vertex %d!", "UNDOREDO_PostMoveVertex", int(vertex));
}

void UNDOREDO_AddCreateFace(uint32_t face)
{
    UndoRecord& record = undoredo_Post(UNDO_CREATE_FACE, face);
    undoredo_TakeSnapshot(face, record.snapshots[0]);
    record.inZones = undoredo_PlacesOf(face, undoredo_ZONES);
    record.inGroups = undoredo_PlacesOf(face, undoredo_GROUPS);
}

void UNDOREDO_AddDeleteFace(uint32_t face, bool replaceNewest)
{
    UndoRecord& record = undoredo_Post(UNDO_DELETE_FACE, face, replaceNewest);
    undoredo_TakeSnapshot(face, record.snapshots[0]);
    record.inZones = undoredo_PlacesOf(face, undoredo_ZONES);
    record.inGroups = undoredo_PlacesOf(face, undoredo_GROUPS);
    for (uint32_t corner : record.snapshots[0].vertexSlots)
        record.cornersInFaces.push_back(undoredo_PlacesOf(corner, undoredo_FACES, face));
}

void UNDOREDO_PreEditFace(uint32_t face)
{
    UndoRecord& record = undoredo_Post(UNDO_EDIT_FACE, face);
    undoredo_TakeSnapshot(face, record.snapshots[0]);
    record.snapshots[1] = record.snapshots[0];
}

void UNDOREDO_PostEditFace(uint32_t face)
{
    if (!undoredo_undo.empty() && undoredo_undo.back().type == UNDO_EDIT_FACE && undoredo_undo.back().element == face) {
        undoredo_TakeSnapshot(face, undoredo_undo.back().snapshots[1]);
        undoredo_MarkChanged(undoredo_undo.back());
    }
}

static void undoredo_PostZone(uint32_t type, uint32_t zone)
{
    UndoRecord& record = undoredo_Post(type, zone);
    if (const EditorZone* current = MAP_GetZone(zone)) {
        record.faces = current->faces;
        record.zoneType = current->type;
        record.zoneTag = current->tag;
    }
}

static void undoredo_PostGroup(uint32_t type, uint32_t group)
{
    UndoRecord& record = undoredo_Post(type, group);
    if (const EditorGroup* current = MAP_GetGroup(group))
        record.faces = current->faces;
}

void UNDOREDO_AddCreateZone(uint32_t zone) { undoredo_PostZone(UNDO_CREATE_ZONE, zone); }
void UNDOREDO_AddDeleteZone(uint32_t zone) { undoredo_PostZone(UNDO_DELETE_ZONE, zone); }
void UNDOREDO_AddCreateGroup(uint32_t group) { undoredo_PostGroup(UNDO_CREATE_GROUP, group); }
void UNDOREDO_AddDeleteGroup(uint32_t group) { undoredo_PostGroup(UNDO_DELETE_GROUP, group); }

// ---------------------------------------------------------------------------
// Applying records.

static void undoredo_RecreateVertex(uint32_t slot, const EditorVertex& copy, bool selected)
{
    MAP_CreateVertexAtSlot(slot);
    if (EditorVertex* vertex = MAP_GetVertex(slot)) {
        *vertex = copy;
        vertex->selected = selected;
        vertex->moved = vertex->dragging = 0;
    }
}

static void undoredo_RestoreSnapshot(uint32_t slot, const FaceSnapshot& snapshot)
{
    EditorFace* face = MAP_GetFace(slot);
    if (!face)
        return;
    face->props = snapshot.props;
    // The catalogue may have dropped the entry since (additional resources
    // unloaded): find the texture again by its name.
    face->texture = TEXTURE_FindTexture(face->props.texture);
    face->unsavedWord = snapshot.unsavedWord;
    std::copy(std::begin(snapshot.lightmapRect), std::end(snapshot.lightmapRect), face->lightmapRect);
    face->selected = face->dragCreated = face->hidden = face->deleting = 0;
    face->vertices = snapshot.vertexSlots;
    for (size_t i = 0; i < snapshot.vertexSlots.size(); ++i) {
        if (EditorVertex* vertex = MAP_GetVertex(snapshot.vertexSlots[i])) {
            const uint8_t selected = vertex->selected;
            *vertex = snapshot.vertices[i];
            vertex->selected = selected;
            vertex->moved = vertex->dragging = 0;
        }
    }
    MAP_RefreshFace(face, true);
}

// Brings a face back at its slot with its vertices; ascending puts the
// vertices back in slot order rather than in the face's order.
static void undoredo_RecreateFace(const UndoRecord& record, bool ascending)
{
    const FaceSnapshot& snapshot = record.snapshots[0];
    std::vector<size_t> order(snapshot.vertexSlots.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (ascending)
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return snapshot.vertexSlots[a] < snapshot.vertexSlots[b]; });
    const bool select = WINGDI_GetEditMode() == EDITMODE_VERTICES;
    for (size_t i : order)
        undoredo_RecreateVertex(snapshot.vertexSlots[i], snapshot.vertices[i], select);
    MAP_CreateFaceAtSlot(record.element);
    undoredo_RestoreSnapshot(record.element, snapshot);
    if (EditorFace* face = MAP_GetFace(record.element))
        face->selected = 1;
}

// The faces that took a corner back take their shape again.
static void undoredo_RefreshFaces(const std::vector<uint32_t>& faces, bool select)
{
    for (uint32_t slot : faces) {
        if (EditorFace* face = MAP_GetFace(slot)) {
            MAP_RefreshFace(face, true);
            face->selected |= uint8_t(select);
        }
    }
}

static void undoredo_RecreateVertexRecord(const UndoRecord& record)
{
    undoredo_RecreateVertex(record.element, record.vertex, true);
    undoredo_RefreshFaces(undoredo_PutBack(record.element, record.inFaces, undoredo_FACES), true);
}

// A deleted face comes back with its corners, into every zone and group
// that listed it, and its shared corners into the other faces that listed
// them.
static void undoredo_RecreateDeletedFace(const UndoRecord& record)
{
    undoredo_RecreateFace(record, true);
    if (!MAP_GetFace(record.element))
        return;
    undoredo_PutBack(record.element, record.inZones, undoredo_ZONES);
    undoredo_PutBack(record.element, record.inGroups, undoredo_GROUPS);
    const FaceSnapshot& snapshot = record.snapshots[0];
    const size_t corners = std::min(snapshot.vertexSlots.size(), record.cornersInFaces.size());
    for (size_t i = 0; i < corners; ++i)
        undoredo_RefreshFaces(undoredo_PutBack(snapshot.vertexSlots[i], record.cornersInFaces[i], undoredo_FACES),
                              false);
    // A shared corner holds the texture coordinates of whichever of its
    // faces took its shape last: once all have, it gets back those it had.
    for (size_t i = 0; i < corners; ++i)
        if (EditorVertex* corner = MAP_GetVertex(snapshot.vertexSlots[i]); corner && !record.cornersInFaces[i].empty())
            std::copy(std::begin(snapshot.vertices[i].values), std::end(snapshot.vertices[i].values), corner->values);
}

static void undoredo_MoveVertex(const UndoRecord& record, const EditorVertex& state)
{
    if (EditorVertex* vertex = MAP_GetVertex(record.vertexSlot)) {
        *vertex = state;
        vertex->selected = WINGDI_GetEditMode() == EDITMODE_VERTICES;
        vertex->moved = vertex->dragging = 0;
    }
    if (EditorFace* face = MAP_GetFace(record.element))
        face->selected = 1;
}

static void undoredo_RecreateZone(const UndoRecord& record)
{
    MAP_CreateZoneAtSlot(record.element);
    if (EditorZone* zone = MAP_GetZone(record.element)) {
        zone->faces = record.faces;
        zone->type = record.zoneType;
        zone->tag = record.zoneTag;
        zone->selected = 1;
    }
}

static void undoredo_RecreateGroup(const UndoRecord& record)
{
    MAP_CreateGroupAtSlot(record.element);
    if (EditorGroup* group = MAP_GetGroup(record.element)) {
        group->faces = record.faces;
        group->selected = 1;
    }
}

static void undoredo_Revert(const UndoRecord& record)
{
    switch (record.type) {
    case UNDO_CREATE_VERTEX:
        MAP_DeleteVertex(record.element, false);
        break;
    case UNDO_DELETE_VERTEX:
        undoredo_RecreateVertexRecord(record);
        break;
    case UNDO_MOVE_VERTEX:
        undoredo_MoveVertex(record, record.vertex);
        break;
    case UNDO_CREATE_FACE:
        MAP_DeleteFace(record.element, true, false);
        break;
    case UNDO_DELETE_FACE:
        undoredo_RecreateDeletedFace(record);
        break;
    case UNDO_EDIT_FACE:
        undoredo_RestoreSnapshot(record.element, record.snapshots[0]);
        if (EditorFace* face = MAP_GetFace(record.element))
            face->selected = 1;
        break;
    case UNDO_CREATE_ZONE:
        MAP_DeleteZone(record.element);
        break;
    case UNDO_DELETE_ZONE:
        undoredo_RecreateZone(record);
        break;
    case UNDO_CREATE_GROUP:
        MAP_DeleteGroup(record.element);
        break;
    case UNDO_DELETE_GROUP:
        undoredo_RecreateGroup(record);
        break;
    default:
        break;
    }
}

static void undoredo_Repeat(const UndoRecord& record)
{
    switch (record.type) {
    case UNDO_CREATE_VERTEX:
        undoredo_RecreateVertexRecord(record);
        break;
    case UNDO_DELETE_VERTEX:
        MAP_DeleteVertex(record.element, false);
        break;
    case UNDO_MOVE_VERTEX:
        undoredo_MoveVertex(record, record.vertexAfter);
        break;
    case UNDO_CREATE_FACE:
        undoredo_RecreateFace(record, false);
        if (MAP_GetFace(record.element)) {
            undoredo_PutBack(record.element, record.inZones, undoredo_ZONES);
            undoredo_PutBack(record.element, record.inGroups, undoredo_GROUPS);
        }
        break;
    case UNDO_DELETE_FACE:
        MAP_DeleteFace(record.element, false, false);
        break;
    case UNDO_EDIT_FACE:
        undoredo_RestoreSnapshot(record.element, record.snapshots[1]);
        if (EditorFace* face = MAP_GetFace(record.element))
            face->selected = 1;
        break;
    case UNDO_CREATE_ZONE:
        undoredo_RecreateZone(record);
        break;
    case UNDO_DELETE_ZONE:
        MAP_DeleteZone(record.element);
        break;
    case UNDO_CREATE_GROUP:
        undoredo_RecreateGroup(record);
        break;
    case UNDO_DELETE_GROUP:
        MAP_DeleteGroup(record.element);
        break;
    default:
        break;
    }
}

static void undoredo_DeselectAll()
{
    MAP_DeselectAllVertices();
    MAP_DeselectAllFaces();
    MAP_DeselectAllZones();
    MAP_DeselectAllGroups();
    MAP_DeselectAllThings();
}

// Moves every record of the newest action from one stack to the other,
// applying each on the way.
static bool undoredo_Transfer(std::vector<UndoRecord>& from, std::vector<UndoRecord>& to,
                              void (*apply)(const UndoRecord&))
{
    if (from.empty())
        return false;
    undoredo_DeselectAll();
    const uint32_t serial = from.back().serial;
    std::vector<uint32_t> moved;
    bool geometry = false;
    while (!from.empty() && from.back().serial == serial) {
        UndoRecord record = std::move(from.back());
        from.pop_back();
        apply(record);
        undoredo_MarkChanged(record);
        if (record.type == UNDO_MOVE_VERTEX)
            moved.push_back(record.vertexSlot);
        geometry = geometry || record.type < UNDO_CREATE_ZONE;
        to.push_back(std::move(record));
    }
    // The faces holding moved corners take their new shape once the whole
    // action is back: box, plane and texture coordinates.
    if (!moved.empty())
        MAP_RefreshFacesOfVertices(moved, true);
    // Faces that came back, or changed, are listed again by the lights that
    // reach them, as the edit itself relit them.
    if (geometry)
        MAP_RelightFaces(false);
    return true;
}

bool UNDOREDO_Undo()
{
    // Pasted copies still following the pointer have no records yet: Undo
    // takes them away and leaves the stacks alone.
    if (MAP_GetDragCopies()) {
        MAP_RemovePastedCopies();
        return true;
    }
    return undoredo_Transfer(undoredo_undo, undoredo_redo, undoredo_Revert);
}

bool UNDOREDO_Redo()
{
    return undoredo_Transfer(undoredo_redo, undoredo_undo, undoredo_Repeat);
}

uint32_t UNDOREDO_GetUndoType()
{
    return undoredo_undo.empty() ? uint32_t(UNDO_NONE) : undoredo_undo.back().type;
}

uint32_t UNDOREDO_GetRedoType()
{
    return undoredo_redo.empty() ? uint32_t(UNDO_NONE) : undoredo_redo.back().type;
}

// An action is named by the operation that posted it, else by what its
// first record did.
static const char* undoredo_Name(const UndoRecord& first)
{
    if (first.action)
        return first.action;
    switch (first.type) {
    case UNDO_CREATE_VERTEX:
        return "create vertex";
    case UNDO_DELETE_VERTEX:
        return "delete vertex";
    case UNDO_MOVE_VERTEX:
        return "move vertex";
    case UNDO_CREATE_FACE:
        return "create face";
    case UNDO_DELETE_FACE:
        return "delete face";
    case UNDO_EDIT_FACE:
        return "edit face";
    case UNDO_CREATE_ZONE:
        return "create zone";
    case UNDO_DELETE_ZONE:
        return "delete zone";
    case UNDO_CREATE_GROUP:
        return "create group";
    case UNDO_DELETE_GROUP:
        return "delete group";
    default:
        return "change";
    }
}

const char* UNDOREDO_GetUndoName()
{
    if (undoredo_undo.empty())
        return nullptr;
    // The newest action's records lie on top, its first record deepest.
    size_t first = undoredo_undo.size() - 1;
    while (first > 0 && undoredo_undo[first - 1].serial == undoredo_undo.back().serial)
        --first;
    return undoredo_Name(undoredo_undo[first]);
}

const char* UNDOREDO_GetRedoName()
{
    // Undo hands an action over newest record first: its first record ends
    // on top.
    return undoredo_redo.empty() ? nullptr : undoredo_Name(undoredo_redo.back());
}

void UNDOREDO_ClearStacks()
{
    undoredo_undo.clear();
    undoredo_redo.clear();
}

void UNDOREDO_Clear()
{
    UNDOREDO_ClearStacks();
    undoredo_serial = 0;
    undoredo_actionName = nullptr;
}

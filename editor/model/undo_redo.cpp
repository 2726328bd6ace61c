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

// The lists that name elements: a face's corner list (vertex slots), a
// zone's or group's face list (face slots).
enum ListKind : uint8_t { LIST_FACE, LIST_ZONE, LIST_GROUP };

// A list as a record found it, whole: its kind, its holder's slot and its
// entries in their order. A deletion's copy of a face's corner list also
// keeps each corner as it was, whose texture coordinates the face's new
// shape rewrote.
struct ListCopy {
    ListKind kind;
    uint32_t holder;
    std::vector<uint32_t> entries;
    std::vector<EditorVertex> corners;
};

struct UndoRecord {
    uint32_t type = UNDO_NONE;
    uint32_t serial = 0;
    uint32_t element = 0;
    // Vertex records: the vertex (before a move), the vertex after a move,
    // the moved vertex's slot.
    EditorVertex vertex{};
    EditorVertex vertexAfter{};
    uint32_t vertexSlot = 0;
    // Face records: before and after.
    FaceSnapshot snapshots[2];
    // Every other list that names the element, whole: for a vertex, the
    // faces that list it; for a face, the zones and groups that list it (a
    // piece of a carved face joins those of the face it replaces) and, when
    // it is deleted, the other faces that list one of its corners (a corner
    // they share goes with it). A deletion's copies are those before it,
    // a creation's those after it: undoing the one or redoing the other
    // puts each list back as it was, in its own order, whatever order the
    // change took its entries out in.
    std::vector<ListCopy> lists;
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

// The list of the kind that the slot's holder keeps; null when the slot is
// empty.
static std::vector<uint32_t>* undoredo_List(ListKind kind, size_t slot)
{
    switch (kind) {
    case LIST_FACE: {
        EditorFace* face = MAP_GetFace(slot);
        return face ? &face->vertices : nullptr;
    }
    case LIST_ZONE: {
        EditorZone* zone = MAP_GetZone(slot);
        return zone ? &zone->faces : nullptr;
    }
    case LIST_GROUP: {
        EditorGroup* group = MAP_GetGroup(slot);
        return group ? &group->faces : nullptr;
    }
    }
    return nullptr;
}

// How many slots the holders of the kind's lists have.
static size_t undoredo_Holders(ListKind kind)
{
    return kind == LIST_FACE ? MAP_GetNumFaces() : kind == LIST_ZONE ? MAP_GetNumZones() : MAP_GetNumGroups();
}

// Whether the list names one of the elements.
static bool undoredo_Names(const std::vector<uint32_t>& list, const std::vector<uint32_t>& elements)
{
    return std::any_of(list.begin(), list.end(), [&](uint32_t entry) {
        return std::find(elements.begin(), elements.end(), entry) != elements.end();
    });
}

// A copy of each vertex of the list, as it is now.
static std::vector<EditorVertex> undoredo_CopyCorners(const std::vector<uint32_t>& slots)
{
    std::vector<EditorVertex> corners;
    for (uint32_t slot : slots) {
        const EditorVertex* corner = MAP_GetVertex(slot);
        corners.push_back(corner ? *corner : EditorVertex{});
    }
    return corners;
}

// Copies, in slot order, every list of the kind that names one of the
// elements; a face being deleted (its own record brings it back), or the
// one in slot `except`, is passed over. With corners, a face's copy keeps
// its corners too.
static void undoredo_CopyListsNaming(std::vector<ListCopy>& copies, const std::vector<uint32_t>& elements,
                                     ListKind kind, bool corners, size_t except = SIZE_MAX)
{
    for (size_t slot = 0; slot < undoredo_Holders(kind); ++slot) {
        const std::vector<uint32_t>* list = undoredo_List(kind, slot);
        if (!list || slot == except || !undoredo_Names(*list, elements) ||
            (kind == LIST_FACE && MAP_GetFace(slot)->deleting))
            continue;
        copies.push_back(
            {kind, uint32_t(slot), *list, corners ? undoredo_CopyCorners(*list) : std::vector<EditorVertex>()});
    }
}

// The zones and groups that list the face.
static void undoredo_CopyHoldersOfFace(UndoRecord& record, uint32_t face)
{
    undoredo_CopyListsNaming(record.lists, {face}, LIST_ZONE, false);
    undoredo_CopyListsNaming(record.lists, {face}, LIST_GROUP, false);
}

static void undoredo_TakeSnapshot(uint32_t slot, FaceSnapshot& snapshot)
{
    const EditorFace* face = MAP_GetFace(slot);
    snapshot = FaceSnapshot();
    if (!face)
        return;
    snapshot.vertexSlots = face->vertices;
    snapshot.vertices = undoredo_CopyCorners(face->vertices);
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
    undoredo_CopyListsNaming(record.lists, {vertex}, LIST_FACE, type == UNDO_DELETE_VERTEX);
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
    std::vector<ListCopy> inFaces;
    undoredo_CopyListsNaming(inFaces, {vertex}, LIST_FACE, false);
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
    undoredo_CopyHoldersOfFace(record, face);
}

void UNDOREDO_AddDeleteFace(uint32_t face, bool replaceNewest)
{
    UndoRecord& record = undoredo_Post(UNDO_DELETE_FACE, face, replaceNewest);
    undoredo_TakeSnapshot(face, record.snapshots[0]);
    undoredo_CopyHoldersOfFace(record, face);
    undoredo_CopyListsNaming(record.lists, record.snapshots[0].vertexSlots, LIST_FACE, true, face);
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

// What applying an action leaves until all its records are applied: the
// faces whose corner lists came back, which take their shape from the whole
// list, and the corners as the records found them, in the order applied.
// The record applied last is the one nearest the map the action gives back
// (Undo applies the oldest last), so its copy of a corner counts.
static std::vector<uint32_t> undoredo_reshaped;
static std::vector<std::pair<uint32_t, EditorVertex>> undoredo_corners;

// Puts every list the record copied back whole, where its holder is there;
// with select, the faces that get their corner list back are selected.
static void undoredo_RestoreLists(const UndoRecord& record, bool select)
{
    for (const ListCopy& copy : record.lists) {
        std::vector<uint32_t>* list = undoredo_List(copy.kind, copy.holder);
        if (!list)
            continue;
        *list = copy.entries;
        if (copy.kind != LIST_FACE)
            continue;
        MAP_GetFace(copy.holder)->selected |= uint8_t(select);
        undoredo_reshaped.push_back(copy.holder);
        for (size_t i = 0; i < copy.corners.size(); ++i)
            undoredo_corners.emplace_back(copy.entries[i], copy.corners[i]);
    }
}

// Once the whole action is applied: the faces that got their corner lists
// back take their shape (box, plane, edges, texture coordinates), then each
// corner a deletion's record copied gets back the texture coordinates it
// had (a shared corner holds those of whichever of its faces took its shape
// last).
static void undoredo_FinishAction()
{
    for (uint32_t slot : undoredo_reshaped)
        if (EditorFace* face = MAP_GetFace(slot))
            MAP_RefreshFace(face, false);
    for (const auto& [slot, copy] : undoredo_corners)
        if (EditorVertex* corner = MAP_GetVertex(slot))
            std::copy(std::begin(copy.values), std::end(copy.values), corner->values);
    if (!undoredo_reshaped.empty())
        EDITOR_ResetFaces();
    undoredo_reshaped.clear();
    undoredo_corners.clear();
}

static void undoredo_RecreateVertexRecord(const UndoRecord& record)
{
    undoredo_RecreateVertex(record.element, record.vertex, true);
    undoredo_RestoreLists(record, true);
}

// A deleted face comes back with its corners, into every zone and group
// that listed it, and every other face that listed one of its corners gets
// its list back.
static void undoredo_RecreateDeletedFace(const UndoRecord& record)
{
    undoredo_RecreateFace(record, true);
    if (!MAP_GetFace(record.element))
        return;
    undoredo_RestoreLists(record, false);
    const FaceSnapshot& snapshot = record.snapshots[0];
    for (size_t i = 0; i < snapshot.vertexSlots.size(); ++i)
        undoredo_corners.emplace_back(snapshot.vertexSlots[i], snapshot.vertices[i]);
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
        if (MAP_GetFace(record.element))
            undoredo_RestoreLists(record, false);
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
    undoredo_FinishAction();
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
    // Pasted copies still following the pointer are taken back first, as
    // Undo takes them back: they took the slots of what Redo puts back, and
    // placed they would post records that end what Redo can do again.
    if (undoredo_redo.empty())
        return false;
    if (MAP_GetDragCopies())
        MAP_RemovePastedCopies();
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

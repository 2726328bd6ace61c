#include "editor/model/undo_redo.h"

#include "editor/model/editor_services.h"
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
};

struct UndoRecord {
    uint32_t type = UNDO_NONE;
    uint32_t serial = 0;
    uint32_t element = 0;
    // Vertex records: the vertex (before a move), the vertex after a move,
    // the moved vertex's slot, the first face that holds the vertex and the
    // vertex's place in it.
    EditorVertex vertex{};
    EditorVertex vertexAfter{};
    uint32_t vertexSlot = 0;
    uint32_t face = UINT32_MAX;
    uint32_t position = 0;
    // Face records: before and after; a deleted face's group and place.
    FaceSnapshot snapshots[2];
    uint32_t group = 0x7FFFFFFF;
    uint32_t groupPosition = 0;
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

// The first face, in slot order, that lists the vertex, and the vertex's
// place in it.
static void undoredo_FindFace(uint32_t vertex, uint32_t& face, uint32_t& position)
{
    face = UINT32_MAX;
    position = 0;
    for (size_t f = 0; f < MAP_GetNumFaces(); ++f) {
        const EditorFace* candidate = MAP_GetFace(f);
        if (!candidate)
            continue;
        auto at = std::find(candidate->vertices.begin(), candidate->vertices.end(), vertex);
        if (at != candidate->vertices.end()) {
            face = uint32_t(f);
            position = uint32_t(at - candidate->vertices.begin());
            return;
        }
    }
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
}

static void undoredo_PostVertex(uint32_t type, uint32_t vertex)
{
    UndoRecord& record = undoredo_Post(type, vertex);
    if (const EditorVertex* current = MAP_GetVertex(vertex))
        record.vertex = *current;
    undoredo_FindFace(vertex, record.face, record.position);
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
    uint32_t face, position;
    undoredo_FindFace(vertex, face, position);
    UndoRecord& record = undoredo_Post(UNDO_MOVE_VERTEX, face);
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
    undoredo_TakeSnapshot(face, undoredo_Post(UNDO_CREATE_FACE, face).snapshots[0]);
}

void UNDOREDO_AddDeleteFace(uint32_t face, bool replaceNewest)
{
    UndoRecord& record = undoredo_Post(UNDO_DELETE_FACE, face, replaceNewest);
    undoredo_TakeSnapshot(face, record.snapshots[0]);
    for (size_t g = 0; g < MAP_GetNumGroups(); ++g) {
        const EditorGroup* group = MAP_GetGroup(g);
        if (!group)
            continue;
        auto at = std::find(group->faces.begin(), group->faces.end(), face);
        if (at != group->faces.end()) {
            record.group = uint32_t(g);
            record.groupPosition = uint32_t(at - group->faces.begin());
        }
    }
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

static void undoredo_Insert(std::vector<uint32_t>& list, uint32_t position, uint32_t value)
{
    list.insert(list.begin() + std::min<size_t>(position, list.size()), value);
}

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

static void undoredo_RecreateVertexRecord(const UndoRecord& record)
{
    undoredo_RecreateVertex(record.element, record.vertex, true);
    if (EditorFace* face = MAP_GetFace(record.face)) {
        if (std::find(face->vertices.begin(), face->vertices.end(), record.element) == face->vertices.end())
            undoredo_Insert(face->vertices, record.position, record.element);
        MAP_RefreshFace(face, true);
        face->selected = 1;
    }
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
        undoredo_RecreateFace(record, true);
        if (EditorGroup* group = MAP_GetGroup(record.group); group && MAP_GetFace(record.element))
            undoredo_Insert(group->faces, record.groupPosition, record.element);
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
    while (!from.empty() && from.back().serial == serial) {
        UndoRecord record = std::move(from.back());
        from.pop_back();
        apply(record);
        undoredo_MarkChanged(record);
        if (record.type == UNDO_MOVE_VERTEX)
            moved.push_back(record.vertexSlot);
        to.push_back(std::move(record));
    }
    // The faces holding moved corners take their new shape once the whole
    // action is back: box, plane and texture coordinates.
    if (!moved.empty())
        MAP_RefreshFacesOfVertices(moved, true);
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

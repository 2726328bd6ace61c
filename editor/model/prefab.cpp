/*
 * Turns the selected faces into a prefab file and back. Saving gathers the selected faces and the
 * box of their vertices. It then writes a header, every face's corners as vertex records shifted
 * by the box's centre, and each face's corner numbers and properties through the map file's face
 * writer. Loading checks the header and reads and validates the whole file into local lists before
 * touching the map. Only then does it create one map vertex per record and the faces over them,
 * posting a creation record for each face and naming the action they join.
 */
#include "editor/model/prefab.h"

#include "core/disk_file.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "mapfile/map_file.h"
#include "editor/model/map_geometry.h"
#include "mapfile/map_stream.h"
#include "editor/model/texture_catalogue.h"
#include "editor/model/undo_redo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

static const uint32_t prefab_MAGIC = 0x42465050; // "PPFB"
static const uint32_t prefab_VERSION = 2;
// Three 16-bit coordinates and two floats per vertex record; the loader divides the remaining
// bytes by it to bound the claimed vertex count.
static const size_t prefab_VERTEX_BYTES = 14;
// A face record without its vertex numbers.
static const size_t prefab_FACE_BYTES = 4 + 287;

// ---------------------------------------------------------------------------
// Saving.

bool PREFAB_EncodeSelection(std::vector<uint8_t>& bytes)
{
    std::vector<size_t> faces;
    uint32_t vertexTotal = 0;
    // Each bound starts at the opposite extreme, so the first vertex sets both.
    int16_t low[3] = {INT16_MAX, INT16_MAX, INT16_MAX}, high[3] = {INT16_MIN, INT16_MIN, INT16_MIN};
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot) {
        const EditorFace* face = MAP_GetFace(slot);
        if (!face || !MAP_IsFaceSelected(slot))
            continue;
        faces.push_back(slot);
        // Counts each face's corners separately, so a vertex that two faces share is counted, and
        // later written, twice.
        vertexTotal += uint32_t(face->vertices.size());
        for (uint32_t index : face->vertices) {
            const EditorVertex* v = MAP_GetVertex(index);
            const int16_t point[3] = {v->x, v->y, v->z};
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], point[axis]);
                high[axis] = std::max(high[axis], point[axis]);
            }
        }
    }
    if (faces.empty())
        return false;
    int32_t centre[3];
    for (int axis = 0; axis < 3; ++axis)
        centre[axis] = (int32_t(low[axis]) + int32_t(high[axis])) / 2;

    FixedTextWriter writer;
    MapWriter& out = writer.out;
    out.U32(prefab_MAGIC);
    out.U32(prefab_VERSION);
    out.U32(vertexTotal);
    out.U32(uint32_t(faces.size()));
    // Writes the vertex records in face order, one per corner; the numbering loop below walks the
    // same order, so the n-th record written is vertex n.
    for (size_t slot : faces) {
        for (uint32_t index : MAP_GetFace(slot)->vertices) {
            const EditorVertex* v = MAP_GetVertex(index);
            out.I16(int16_t(v->x - centre[0]));
            out.I16(int16_t(v->y - centre[1]));
            out.I16(int16_t(v->z - centre[2]));
            out.F32(v->values[0]);
            out.F32(v->values[1]);
        }
    }
    // Corner numbers simply count up: a triangle followed by a quad gets 0 1 2, then 3 4 5 6.
    uint32_t number = 0;
    for (size_t slot : faces) {
        const EditorFace* face = MAP_GetFace(slot);
        out.U32(uint32_t(face->vertices.size()));
        for (size_t i = 0; i < face->vertices.size(); ++i)
            out.U32(number++);
        MAPFILE_FaceFields(writer, face->props);
    }
    bytes = std::move(out.Data());
    return true;
}

bool PREFAB_SavePrefab(const char* path)
{
    std::vector<uint8_t> bytes;
    if (!PREFAB_EncodeSelection(bytes))
        return false;
    // Only a failed write is reported; an empty selection returns false without a message.
    if (!DISKFILE_WriteReplacing(path, bytes.data(), bytes.size())) {
        ERROR_NonFatalError("%s: Couldn't write prefab %s: %s", "PREFAB_SavePrefab", path, strerror(errno));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Loading.

struct PrefabVertex {
    int16_t x, y, z;
    float values[2];
};

struct PrefabFace {
    std::vector<uint32_t> vertices; // numbers of the prefab's vertices
    FaceProperties props;
};

// Reads the whole prefab into the lists, checking every count and number
// against the file; false with the reason.
static bool prefab_Read(MapReader& in, std::vector<PrefabVertex>& vertices, std::vector<PrefabFace>& faces)
{
    uint32_t vertexCount = 0, faceCount = 0;
    in.U32(vertexCount);
    in.U32(faceCount);
    if (in.Failed())
        return false;
    // Compared by division rather than by multiplying, so a huge claimed count cannot overflow,
    // and before the resize, so a false count cannot force a huge allocation.
    if (vertexCount > in.Remaining() / prefab_VERTEX_BYTES) {
        in.Fail("it claims %u vertices, more than it holds", vertexCount);
        return false;
    }
    vertices.resize(vertexCount);
    for (PrefabVertex& v : vertices) {
        in.I16(v.x);
        in.I16(v.y);
        in.I16(v.z);
        in.F32(v.values[0]);
        in.F32(v.values[1]);
    }
    // Each face takes at least the fixed record size, so this only bounds the count; the vertex
    // numbers are checked one by one below.
    if (faceCount > in.Remaining() / prefab_FACE_BYTES) {
        in.Fail("it claims %u faces, more than it holds", faceCount);
        return false;
    }
    faces.resize(faceCount);
    FixedTextReader reader{in};
    for (PrefabFace& face : faces) {
        uint32_t count = 0;
        reader.in.U32(count);
        if (reader.in.Failed())
            break;
        // Bounded before the resize so that a damaged count cannot allocate without limit.
        if (count < MAP_MIN_FACE_VERTICES || count > MAP_MAX_FACE_VERTICES) {
            reader.in.Fail("a face has %u vertices", count);
            break;
        }
        face.vertices.resize(count);
        for (uint32_t& number : face.vertices) {
            reader.in.U32(number);
            // A number at or above the vertex count would index past the slot table that the
            // loader builds from these records.
            if (!reader.in.Failed() && number >= vertexCount) {
                reader.in.Fail("a face uses vertex %u of %u", number, vertexCount);
                break;
            }
        }
        MAPFILE_FaceFields(reader, face.props);
    }
    // The reason for a failure stays in the reader for the caller's message.
    return !in.Failed();
}

static const char* const prefab_LOAD = "PREFAB_LoadPrefab";

bool PREFAB_LoadPrefab(const char* path)
{
    CDiskFile file;
    std::vector<uint8_t> bytes;
    if (!file.Open(path, "rb") || !file.ReadAll(bytes)) {
        ERROR_NonFatalError("%s: Couldn't open prefab %s!", prefab_LOAD, path);
        return false;
    }
    file.Close();
    return PREFAB_ReadPrefab(bytes.data(), bytes.size(), path);
}

bool PREFAB_ReadPrefab(const uint8_t* data, size_t size, const char* path)
{
    const char* const function = prefab_LOAD;
    MapReader in(data, size);
    uint32_t magic = 0, version = 0;
    in.U32(magic);
    in.U32(version);
    if (in.Failed()) {
        ERROR_NonFatalError("%s: Prefab %s is damaged: %s.", function, path, in.Reason());
        return false;
    }
    // Any mismatch refuses the file, and the message depends on the version: a version below 2, or
    // a wrong magic with a version up to 2 (version 1, or a foreign file with version 0), counts
    // as older; version 3 or above counts as newer.
    if (magic != prefab_MAGIC || version != prefab_VERSION) {
        if (version < prefab_VERSION || (magic != prefab_MAGIC && version <= prefab_VERSION))
            ERROR_NonFatalError("%s: Prefab %s is of an older format. Convert to new format before using.", function,
                                path);
        else
            ERROR_NonFatalError("%s: Prefab %s is of a newer format. The editor must be updated to load this prefab.",
                                function, path);
        return false;
    }
    std::vector<PrefabVertex> vertices;
    std::vector<PrefabFace> faces;
    if (!prefab_Read(in, vertices, faces)) {
        ERROR_NonFatalError("%s: Prefab %s is damaged: %s.", function, path, in.Reason());
        return false;
    }

    // Maps each prefab vertex number to the map slot created for it; every face's numbers were
    // already checked against this range.
    std::vector<uint32_t> slots(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        slots[i] = MAP_CreateVertex();
        EditorVertex* vertex = MAP_GetVertex(slots[i]);
        MAP_InitVertex(vertex);
        vertex->x = vertices[i].x;
        vertex->y = vertices[i].y;
        vertex->z = vertices[i].z;
        vertex->values[0] = vertices[i].values[0];
        vertex->values[1] = vertices[i].values[1];
    }
    for (const PrefabFace& record : faces) {
        const uint32_t slot = MAP_CreateFace();
        EditorFace* face = MAP_GetFace(slot);
        MAP_InitFace(face);
        // The added faces come in selected.
        face->selected = 1;
        for (uint32_t number : record.vertices)
            face->vertices.push_back(slots[number]);
        face->props = record.props;
        // Null when the catalogue holds no texture of that name.
        face->texture = TEXTURE_FindTexture(face->props.texture);
        MAP_RefreshFace(face, false);
        // The faces may take slots that older undo records name: with a
        // record of their own, undoing those never lands on them.
        UNDOREDO_AddCreateFace(slot);
    }
    // Names every record posted under the current action serial, so Undo and its menu text treat
    // the prefab's faces as one action.
    UNDOREDO_NameAction("load prefab");
    // The release of the click that chose the prefab does nothing more.
    MAP_SuppressNextClick();
    return true;
}

// Shared by the fuzz targets of the game's map and objects: the game folder
// (tests/support/test_game.h's MountedGame), the input copied into a stream,
// a small map, and a placed thing or a saved record read through an object
// type's own callbacks. A target that checks saved records also builds
// tests/game/play/object_record_support.cpp, whose TEST_SaveRecord writes them.
#pragma once

#include "core/error.h"
#include "core/memory_file.h"
#include "fuzz/fuzz_support.h"
#include "tests/game/play/object_record_support.h"
#include "tests/support/test_game.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A copy of the input that the stream owns (Close frees it).
inline void FUZZ_AttachCopy(CMemoryFile& stream, const uint8_t* data, size_t size)
{
    uint8_t* buffer = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (size)
        memcpy(buffer, data, size);
    stream.AttachBuffer(buffer, int32_t(size));
}

// Replaces the map's records: corners in whole map units, faces as corner
// lists with their tags; then the face properties and the tag groups, as a
// map load leaves them.
struct FuzzFace {
    std::vector<uint32_t> vertices;
    uint16_t tag = 0;
};
inline void FUZZ_MakeMap(const std::vector<std::array<int32_t, 3>>& corners, const std::vector<FuzzFace>& faces)
{
    MapVertex* vertices = MAP_AllocateVertices(uint32_t(corners.size()));
    for (size_t i = 0; i < corners.size(); ++i) {
        vertices[i].x = vertices[i].loadX = corners[i][0] * 65536;
        vertices[i].y = vertices[i].loadY = corners[i][1] * 65536;
        vertices[i].z = vertices[i].loadZ = corners[i][2] * 65536;
    }
    MapFace* records = MAP_AllocateFaces(uint32_t(faces.size()));
    for (size_t i = 0; i < faces.size(); ++i) {
        records[i].vertexIndices = faces[i].vertices;
        records[i].tag = faces[i].tag;
    }
    MAP_CalculateFaceProperties();
    MAP_BuildFaceTagGroups();
}

// Reads the bytes as a placed thing of the type through its map-record
// reader; a refusal is a correct answer, a read past the bytes is not.
inline void FUZZ_ReadThing(ObjectType* type, const uint8_t* data, size_t size)
{
    CMemoryFile stream;
    FUZZ_AttachCopy(stream, data, size);
    try {
        if (type->ReadMapData)
            type->ReadMapData(type, stream);
    } catch (const CRecoverableError&) {
    } catch (const FuzzFatal&) {
    }
    const bool within = stream.GetPosition() <= stream.GetSize();
    stream.Close();
    if (!within)
        abort();
}

// Reads the record into the object through its type's Load and AfterLoad
// callbacks; false when it is refused (a recoverable or a fatal error).
// Load may not read past the record; read, when asked, is how far it read.
inline bool FUZZ_LoadRecord(CObject* object, const std::string& record, int32_t* read = nullptr)
{
    CMemoryFile stream;
    FUZZ_AttachCopy(stream, reinterpret_cast<const uint8_t*>(record.data()), record.size());
    bool taken = true;
    try {
        object->type->Load(object, stream);
        if (stream.GetPosition() < 0 || stream.GetPosition() > int32_t(record.size()))
            abort();
        if (read)
            *read = stream.GetPosition();
        object->type->AfterLoad(object);
    } catch (const CRecoverableError&) {
        taken = false;
    } catch (const FuzzFatal&) {
        taken = false;
    }
    stream.Close();
    return taken;
}

// The record read into a new object of the type; what is taken saves into
// a record that another new object takes whole and saves to the same bytes.
inline void FUZZ_CheckSavedRecord(ObjectType* type, const std::string& record)
{
    CObject* first = OBJECT_CreateObject(type);
    if (!first || !FUZZ_LoadRecord(first, record))
        return;
    const std::string saved = TEST_SaveRecord(first);
    CObject* second = OBJECT_CreateObject(type);
    int32_t read = 0;
    if (!FUZZ_LoadRecord(second, saved, &read) || read != int32_t(saved.size()) || TEST_SaveRecord(second) != saved)
        abort();
}

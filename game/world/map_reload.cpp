// Putting the map's objects back in order without touching its geometry:
// placing the map's things again from the map file (a restart), and
// relinking every live map object into the trees and onto its face.
#include "game/world/map_internal.h"

#include "core/disk_file.h"
#include "core/error.h"
#include "core/file.h"
#include "core/text.h"
#include "game/world/collision.h"
#include "game/world/map_front_end.h"
#include "game/world/map_object_base.h"
#include "game/world/object.h"
#include "game/world/octree.h"
#include "game/world/quadtree.h"
#include "game/world/stream.h"

#include <algorithm>
#include <cstdlib>
#include <string>

// The map file of the current map: by name through the file system; for a
// map held in memory (a Workshop map) the bytes it was loaded from, or else
// the featured map in the user folder. The counts it holds must be the
// loaded map's, else it is another map and is refused.
static CMemoryFile map_OpenCurrentMapFile()
{
    CMemoryFile stream;
    const MapListEntry* entry = MAP_GetMapInfo();
    if (entry && entry->fileName[0] && MAP_GetMapName()[0]) {
        stream = FILE_GetFileData(MAP_GetMapName(), nullptr);
        return stream;
    }
    if (MAP_HasMapBuffer())
        return map_OpenMapBufferCopy();
    // An absolute path: the working folder stays where it is.
    const std::string path = std::string(FILE_GetUserDirectory()) + "featured map.map";
    CDiskFile file;
    if (!file.Open(path.c_str(), "rb")) {
        ERROR_FatalError("%s: Couldn't open map \"featured map.map\"!", "MAP_ReloadObjects");
        return stream;
    }
    const int32_t size = file.GetSize();
    uint8_t* buffer = size > 0 ? static_cast<uint8_t*>(malloc(size_t(size))) : nullptr;
    if (buffer && file.Read(buffer, size) == size)
        stream.AttachBuffer(buffer, size);
    else
        free(buffer);
    file.Close();
    return stream;
}

void MAP_ReloadObjects()
{
    const char* const function = "MAP_ReloadObjects";
    OBJECT_DeleteAllObjects();
    INTERMISSION_ResetMonsters();
    INTERMISSION_ResetTreasureTotal();

    CMemoryFile stream = map_OpenCurrentMapFile();
    struct Owner {
        CMemoryFile& stream;
        ~Owner() { stream.Close(); }
    } owner{stream};
    stream.Seek(8, 0);
    MAP_SkipMapInfo(stream);
    // Counts read into locals: they must be the loaded map's.
    MapCounts counts;
    counts.vertices = STREAM_ReadU32(stream);
    counts.faces = STREAM_ReadU32(stream);
    counts.zones = STREAM_ReadU32(stream);
    counts.groups = STREAM_ReadU32(stream);
    counts.things = STREAM_ReadU32(stream);
    if (counts.vertices != MAP_GetNumVertices() || counts.faces != MAP_GetNumFaces() ||
        counts.zones != MAP_GetNumZones()) {
        ERROR_FatalError("%s: Map \"%s\" is not the map that is loaded!", function, MAP_GetMapName());
        return;
    }
    stream.Seek(int32_t(counts.vertices * 22), 1);
    for (uint32_t i = 0; i < counts.faces && STREAM_BytesLeft(stream); ++i) {
        const uint32_t vertices = STREAM_ReadU32(stream);
        stream.Seek(int32_t(std::min<uint64_t>(uint64_t(vertices) * 4 + 4, STREAM_BytesLeft(stream))), 1);
        stream.Seek(STREAM_ReadU16(stream), 1);  // texture name
        stream.Seek(36, 1);                      // texture placement, light, colour, friction, value
        stream.Seek(STREAM_ReadU16(stream), 1);  // face action
        stream.Seek(7, 1);                       // activation, activated by, tag
        for (int k = 0; k < MAP_NUM_FACE_ARGUMENTS; ++k)
            stream.Seek(STREAM_ReadU16(stream), 1);
        stream.Seek(16, 1); // shader effects, fog colour, start, end
    }
    for (uint32_t i = 0; i < counts.zones && STREAM_BytesLeft(stream); ++i) {
        const uint32_t faces = STREAM_ReadU32(stream);
        stream.Seek(int32_t(std::min<uint64_t>(uint64_t(faces) * 4 + 4, STREAM_BytesLeft(stream))), 1);
    }
    for (uint32_t i = 0; i < counts.groups && STREAM_BytesLeft(stream); ++i) {
        const uint32_t faces = STREAM_ReadU32(stream);
        stream.Seek(int32_t(std::min<uint64_t>(uint64_t(faces) * 4, STREAM_BytesLeft(stream))), 1);
    }
    for (uint32_t i = 0; i < counts.things && STREAM_BytesLeft(stream); ++i)
        map_ReadThing(stream, function, false);

    PLAYER_SpawnPlayer();
    MAP_RelinkMapObjects();
    LIGHT_LinkLightsToObjects();
    MAPSCRIPT_ExecuteOpenFunctions();
    LIGHT_AssignLights(false);
}

void MAP_RelinkMapObjects()
{
    CObjectIterator it("MapObject");
    for (CObject* next = it.Next(); next; next = it.Next()) {
        CMapObjectBase* object = MAPOBJECT_Get(next);
        if (!object)
            continue;
        object->gravityZone = 0;
        object->gravityMode = object->HasGravity();
        const bool quadtree = object->IsInQuadtree();
        if (quadtree)
            QUADTREE_RemoveObject(object);
        OCTREE_RemoveObject(object);
        OCTREE_InsertObject(OCTREE_GetOctree(OCTREE_RENDER), object);
        if (quadtree)
            QUADTREE_InsertObject(QUADTREE_GetQuadtree(), object);
        TraceResult ground;
        COLLISION_IgnoreObject(object);
        COLLISION_CheckObjectPosition(ground, object);
        COLLISION_ClearTouchedFaces();
        COLLISION_ClearIgnoreList();
        if (ground.face != -1) {
            object->ClearStandingFace();
            object->SetStandingFace(ground.face, ground.plane);
        }
    }
}

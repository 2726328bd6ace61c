// Fuzz target: arbitrary bytes as the rest of a quicksave after the object
// list: the map state, then the switched faces, read into a small map with
// an object of each kind the state names. Nothing read may point outside
// the map or at an object of another kind; the state is then written again.
#include "core/memory_file.h"
#include "fuzz/fuzz_support.h"
#include "game/game_classes.h"
#include "tests/support/test_support.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_type.h"
#include "world/octree.h"
#include "world/switch.h"

#include <cstdlib>
#include <cstring>

namespace {

// Three triangles, the first two tagged 4 (one group), two zones, and a
// light, a decal, a face-action object and a plain map object (objects 0
// to 3).
struct FuzzMap {
    TempFolder root;

    FuzzMap()
    {
        setenv("APPDATA", (root.Path() / "appdata").c_str(), 1);
        TEST_StartFileSystem(root);
        GAME_LendObjectClasses();
        OBJECTTYPE_Construct();
        const int32_t corners[5][3] = {{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}, {8, 0, 0}};
        MapVertex* vertices = MAP_AllocateVertices(5);
        for (int i = 0; i < 5; ++i) {
            vertices[i].x = vertices[i].loadX = corners[i][0] * 65536;
            vertices[i].y = vertices[i].loadY = corners[i][1] * 65536;
            vertices[i].z = vertices[i].loadZ = corners[i][2] * 65536;
        }
        MapFace* faces = MAP_AllocateFaces(3);
        faces[0].vertexIndices = {0, 1, 2};
        faces[1].vertexIndices = {0, 2, 3};
        faces[2].vertexIndices = {3, 2, 4};
        faces[0].tag = faces[1].tag = 4;
        MAP_CalculateFaceProperties();
        MAP_BuildFaceTagGroups();
        MAP_AllocateZones(2);
        OCTREE_Construct(OCTREE_COLLISION);
        for (const char* type : {"LightObject", "DecalObject", "FaceActionObject", "MapObject"})
            OBJECT_CreateObject(OBJECTTYPE_FindType(type));
    }
    ~FuzzMap()
    {
        OBJECT_DeleteAllObjects();
        OCTREE_Free();
        MAP_FreeMapRecords();
        OBJECTTYPE_Destruct();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzMap map;
    FUZZ_InstallFatalHandler();
    // The lists a map load leaves empty.
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i) {
        MAP_GetFace(i)->lights.clear();
        MAP_GetFace(i)->decals.clear();
    }
    MAP_GetFaceTagGroup(0)->lights.clear();
    MAP_GetFaceTagGroup(0)->values.clear();
    MAP_SetNumSections(0);
    SWITCH_ClearSwitchedFaces();

    uint8_t* buffer = static_cast<uint8_t*>(malloc(size ? size : 1));
    memcpy(buffer, data, size);
    CMemoryFile stream;
    stream.AttachBuffer(buffer, int32_t(size));
    MAP_LoadMapState(stream);
    SWITCH_LoadSwitches(stream);
    stream.Close();

    const ObjectType* light = OBJECTTYPE_GetBuiltinType(BUILTIN_LIGHTOBJECT);
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
        for (CObject* object : MAP_GetFace(i)->lights)
            if (!object || !object->IsKindOf(light))
                abort();
    for (uint32_t i = 0; i < SWITCH_GetNumSwitchedFaces(); ++i)
        if (!MAP_GetFace(SWITCH_GetSwitchedFace(i)))
            abort();
    CMemoryFile out;
    MAP_SaveMapState(out);
    SWITCH_SaveSwitches(out);
    out.Close();
    return 0;
}

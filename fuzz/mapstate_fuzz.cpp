// Fuzz target: arbitrary bytes as the rest of a quicksave after the object
// list: the map state, then the switched faces, read into a small map with
// an object of each kind the state names. Nothing read may point outside
// the map or at an object of another kind; the state is then written again.
#include "fuzz/game_fuzz.h"
#include "game/play/game_classes.h"
#include "game/world/octree.h"
#include "game/world/switch.h"

namespace {

// Three triangles, the first two tagged 4 (one group), two zones, and a
// light, a decal, a face-action object and a plain map object (objects 0
// to 3).
struct FuzzMap {
    MountedGame game{{}};

    FuzzMap()
    {
        GAMECLASSES_Register();
        OBJECTTYPE_Construct();
        FUZZ_MakeMap({{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}, {8, 0, 0}},
                     {{{0, 1, 2}, 4}, {{0, 2, 3}, 4}, {{3, 2, 4}}});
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

    CMemoryFile stream;
    FUZZ_AttachCopy(stream, data, size);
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

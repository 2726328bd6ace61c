// Fuzz target: arbitrary bytes as the saved record of one object of the
// gameplay classes, read into an object of a small map; the first byte
// picks the class (particles, decals, the player, the camera, power-ups,
// weapons, mesh weapons). The object's references are fixed up, the
// effects are ticked a few times, and the object is written again; a
// refused record is a correct answer, and what is read may name nothing
// outside the map.
#include "core/error.h"
#include "core/memory_file.h"
#include "fuzz/fuzz_support.h"
#include "game/decal.h"
#include "game/game_classes.h"
#include "game/map_object.h"
#include "tests/support/test_support.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_type.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* const fuzz_KINDS[] = {"ParticleObject", "DecalObject", "Player", "Camera", "PowerupObject",
                                    "WeaponObject", "MeshWeaponObject"};

// Two triangles, an object type of each class.
struct FuzzMap {
    TempFolder root;

    FuzzMap()
    {
        setenv("APPDATA", (root.Path() / "appdata").c_str(), 1);
        TEST_StartFileSystem(root);
        GAME_LendObjectClasses();
        OBJECTTYPE_Construct();
        MapVertex* vertices = MAP_AllocateVertices(4);
        const int32_t corners[4][3] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
        for (int i = 0; i < 4; ++i) {
            vertices[i].x = vertices[i].loadX = corners[i][0] * 65536;
            vertices[i].y = vertices[i].loadY = corners[i][1] * 65536;
            vertices[i].z = vertices[i].loadZ = corners[i][2] * 65536;
        }
        MapFace* faces = MAP_AllocateFaces(2);
        faces[0].vertexIndices = {0, 1, 2};
        faces[1].vertexIndices = {0, 2, 3};
        MAP_CalculateFaceProperties();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzMap map;
    FUZZ_InstallFatalHandler();
    if (size == 0)
        return 0;
    // The seeds name their class with a digit: '0' the first of the list.
    const size_t kinds = sizeof(fuzz_KINDS) / sizeof(fuzz_KINDS[0]);
    ObjectType* type = OBJECTTYPE_FindType(fuzz_KINDS[uint8_t(data[0] - '0') % kinds]);
    CObject* object = OBJECT_CreateObject(type);
    uint8_t* bytes = static_cast<uint8_t*>(malloc(size));
    memcpy(bytes, data + 1, size - 1);
    CMemoryFile stream;
    stream.AttachBuffer(bytes, int32_t(size - 1));
    try {
        type->Load(object, stream);
        if (const CDecalObject* decal = DECAL_GetDecal(object))
            if (decal->faceIndex < -1 || (decal->faceIndex >= 0 && uint32_t(decal->faceIndex) >= MAP_GetNumFaces()))
                abort();
        type->AfterLoad(object);
        // The player and the camera move through a map's trees, which this
        // map has not: they are read and written, not ticked.
        if (!MAPOBJECT_GetMapObject(object))
            for (int tick = 0; tick < 4; ++tick)
                type->Tick(object);
    } catch (const CRecoverableError&) {
    } catch (const FuzzFatal&) {
    }
    CMemoryFile again;
    type->Save(object, again);
    again.Close();
    stream.Close();
    OBJECT_DeleteAllObjects();
    return 0;
}

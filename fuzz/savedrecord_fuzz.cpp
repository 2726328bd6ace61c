// Fuzz target: arbitrary bytes as the saved record of one object of the
// gameplay classes, read into an object of a small map; the first byte
// picks the class (particles, decals, the player, the camera, power-ups,
// weapons, mesh weapons). The object's references are fixed up, the
// effects are ticked a few times, and the object is written again; a
// refused record is a correct answer, and what is read may name nothing
// outside the map.
#include "fuzz/game_fuzz.h"
#include "game/play/decal.h"
#include "game/play/game_classes.h"
#include "game/play/map_object.h"

namespace {

const char* const fuzz_KINDS[] = {"ParticleObject", "DecalObject", "Player", "Camera", "PowerupObject",
                                    "WeaponObject", "MeshWeaponObject"};

// Two triangles, an object type of each class.
struct FuzzMap {
    MountedGame game{{}};

    FuzzMap()
    {
        GAMECLASSES_Register();
        OBJECTTYPE_Construct();
        FUZZ_MakeMap({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}});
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
    // Objects for the record's references to name: the player's weapons, a
    // power-up's owner, an aim target.
    for (const char* filler : {"WeaponObject", "MeshWeaponObject", "ParticleObject"})
        OBJECT_CreateObject(OBJECTTYPE_FindType(filler));
    CObject* object = OBJECT_CreateObject(type);
    CMemoryFile stream;
    FUZZ_AttachCopy(stream, data + 1, size - 1);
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
    TEST_SaveRecord(object);
    stream.Close();
    OBJECT_DeleteAllObjects();
    return 0;
}

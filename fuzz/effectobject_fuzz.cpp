// Fuzz target: arbitrary bytes as a placed thing's record and as a saved
// record of the coronas, camera textures, lasers, sound objects, spawners,
// sentries, wave missiles and pick-up items. The first byte picks the type,
// the second whether the rest is a thing record (even) or a saved record
// (odd). A thing record is read through the type's map-record reader,
// which must read nothing past it; a saved record through the type's Load
// and after-load fix-up, and what they accept must save, load and save
// again to the same bytes. Whatever is refused is refused with an error.
#include "fuzz/game_fuzz.h"
#include "game/play/game_classes.h"

#include <string>

namespace {

const char* const fuzz_TYPES[] = {"CoronaObject",  "CameraTextureObject", "LaserObject",     "SoundObject",
                                  "SpawnerObject", "SentryObject",        "WaveMissileObject", "AmmoObject",
                                  "ArmorObject",   "HealthObject",        "ArtifactObject",  "TreasureObject",
                                  "ExtraLifeObject"};

struct FuzzGame {
    MountedGame game{{}};

    FuzzGame()
    {
        GAMECLASSES_Register();
        OBJECTTYPE_Construct();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzGame game;
    FUZZ_InstallFatalHandler();
    if (size < 2)
        return 0;
    ObjectType* type = OBJECTTYPE_FindType(fuzz_TYPES[data[0] % std::size(fuzz_TYPES)]);
    try {
        if (data[1] & 1)
            FUZZ_CheckSavedRecord(type, std::string(reinterpret_cast<const char*>(data + 2), size - 2));
        else
            FUZZ_ReadThing(type, data + 2, size - 2);
    } catch (const FuzzFatal&) {
    }
    OBJECT_DeleteAllObjects();
    return 0;
}

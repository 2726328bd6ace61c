// Fuzz target: arbitrary bytes as a placed thing's record and as a saved
// record of the coronas, camera textures, lasers, sound objects, spawners,
// sentries, wave missiles and pick-up items. The first byte picks the type,
// the second whether the rest is a thing record (even) or a saved record
// (odd). A thing record is read through the type's map-record reader,
// which must read nothing past it; a saved record through the type's Load
// and after-load fix-up, and what they accept must save, load and save
// again to the same bytes. Whatever is refused is refused with an error.
#include "core/error.h"
#include "core/memory_file.h"
#include "fuzz/fuzz_support.h"
#include "game/game_classes.h"
#include "tests/support/test_support.h"
#include "world/object.h"
#include "world/object_type.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const fuzz_TYPES[] = {"CoronaObject",  "CameraTextureObject", "LaserObject",     "SoundObject",
                                  "SpawnerObject", "SentryObject",        "WaveMissileObject", "AmmoObject",
                                  "ArmorObject",   "HealthObject",        "ArtifactObject",  "TreasureObject",
                                  "ExtraLifeObject"};

struct FuzzGame {
    TempFolder root;

    FuzzGame()
    {
        setenv("APPDATA", (root.Path() / "appdata").c_str(), 1);
        root.Write("game/data/data_scriptdefs.zip", TEST_MakeZip({{"about.txt", "scriptdefs"}}));
        TEST_StartFileSystem(root);
        GAME_LendObjectClasses();
        OBJECTTYPE_Construct();
    }
};

std::string fuzz_Save(CObject* object)
{
    CMemoryFile stream;
    object->type->Save(object, stream);
    const std::string bytes(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    stream.Close();
    return bytes;
}

// A new object of the type read from the bytes; null when refused.
CObject* fuzz_Load(ObjectType* type, std::string bytes)
{
    CMemoryFile stream;
    stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    CObject* object = OBJECT_CreateObject(type);
    if (!object)
        return nullptr;
    try {
        type->Load(object, stream);
        type->AfterLoad(object);
    } catch (const CRecoverableError&) {
        return nullptr;
    }
    return object;
}

void fuzz_ReadThing(ObjectType* type, const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    CMemoryFile stream;
    stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    try {
        if (type->ReadMapData)
            type->ReadMapData(type, stream);
    } catch (const CRecoverableError&) {
    }
    if (stream.GetPosition() > int32_t(size))
        abort();
}

void fuzz_LoadSaved(ObjectType* type, const uint8_t* data, size_t size)
{
    CObject* first = fuzz_Load(type, std::string(reinterpret_cast<const char*>(data), size));
    if (!first)
        return;
    const std::string saved = fuzz_Save(first);
    CObject* second = fuzz_Load(type, saved);
    if (!second || fuzz_Save(second) != saved)
        abort();
}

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
            fuzz_LoadSaved(type, data + 2, size - 2);
        else
            fuzz_ReadThing(type, data + 2, size - 2);
    } catch (const FuzzFatal&) {
    }
    OBJECT_DeleteAllObjects();
    return 0;
}

// Fuzz target: arbitrary bytes as a light's placed record (its type's map
// reader) or as its saved record (its Load and after-load fix-up), for the
// four light types, chosen by the first byte. Nothing read may pass the
// bytes; what a saved record loads saves again into a record that loads
// whole and saves alike.
#include "core/angle.h"
#include "core/memory_file.h"
#include "fuzz/fuzz_support.h"
#include "game/game_classes.h"
#include "game/light_object.h"
#include "script/compiler/ai_script_commands.h"
#include "script/compiler/script_sets.h"
#include "script/runtime/script_dispatch.h"
#include "tests/support/test_support.h"
#include "world/object.h"
#include "world/object_type.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct FuzzGame {
    TempFolder root;

    FuzzGame()
    {
        // The dynamic lights' script.
        root.Write("game/data/data_scriptdefs.zip",
                   TEST_MakeZip({{"aiscripts/dynamiclight.txt",
                                  TEST_ReadFile(TEST_SourceFolder() / "data/scriptdefs/aiscripts/dynamiclight.txt")}}));
        TEST_StartFileSystem(root);
        ANGLE_Construct();
        AISCRIPTCOMMAND_Construct();
        AISCRIPTCOMMAND_InstallHandlers();
        AISCRIPT_Construct();
        GAME_LendObjectClasses();
        OBJECTTYPE_Construct();
    }
};

const char* const fuzz_types[4] = {"LightObject", "SpotLight", "DynamicLight", "DynamicSpotLight"};

// The light's saved record.
std::string fuzz_Saved(CObject* object)
{
    CMemoryFile stream;
    object->type->Save(object, stream);
    std::string bytes(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    stream.Close();
    return bytes;
}

// Loads the bytes into a new light of the type; read is how many it read.
CObject* fuzz_Load(ObjectType* type, std::string bytes, int32_t& read)
{
    CObject* object = OBJECT_CreateObject(type);
    CMemoryFile stream;
    stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    type->Load(object, stream);
    read = stream.GetPosition();
    if (read < 0 || read > int32_t(bytes.size()))
        abort();
    type->AfterLoad(object);
    return object;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzGame game;
    FUZZ_InstallFatalHandler();
    if (size == 0 || size > (1u << 20))
        return 0;
    ObjectType* type = OBJECTTYPE_FindType(fuzz_types[data[0] & 3]);
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        if (data[0] & 4) {
            std::string record = bytes;
            CMemoryFile stream;
            stream.AttachBuffer(reinterpret_cast<uint8_t*>(record.data()), int32_t(record.size()));
            type->ReadMapData(type, stream);
            if (stream.GetPosition() > int32_t(record.size()))
                abort();
        } else {
            int32_t read = 0;
            const std::string saved = fuzz_Saved(fuzz_Load(type, bytes, read));
            if (fuzz_Saved(fuzz_Load(type, saved, read)) != saved || read != int32_t(saved.size()))
                abort();
        }
    } catch (const CRecoverableError&) {
    } catch (const FuzzFatal&) {
    }
    OBJECT_DeleteAllObjects();
    return 0;
}

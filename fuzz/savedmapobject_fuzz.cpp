// Fuzz target: arbitrary bytes as a map object's saved-game record, read by
// the Load and after-load callbacks of the type the first byte chooses while
// two other objects exist, then saved again. A record that does not read is
// refused (a recoverable error); one that does holds no text past its field
// and no reference to an object that is not there.
#include "fuzz/mapobject_fuzz_world.h"
#include "game/play/map_object.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MapObjectFuzzWorld world;
    FUZZ_InstallFatalHandler();
    if (size < 1)
        return 0;
    OBJECT_CreateObject(OBJECTTYPE_FindType("MapObject"));
    OBJECT_CreateObject(OBJECTTYPE_FindType("Walker"));
    ObjectType* type = world.Choose(data[0]);
    try {
        CObject* object = OBJECT_CreateObject(type);
        if (object && type->Load && type->AfterLoad &&
            FUZZ_LoadRecord(object, std::string(reinterpret_cast<const char*>(data + 1), size - 1))) {
            if (CMapObject* mapObject = MAPOBJECT_GetMapObject(object)) {
                FUZZ_CheckTexts(*mapObject);
                for (CObject* reference : {mapObject->target, mapObject->parent, mapObject->activator,
                                           mapObject->standingObject, mapObject->faceAction, mapObject->struckObject})
                    if (reference && OBJECT_GetObjectIndex(reference) < 0)
                        abort();
            }
            TEST_SaveRecord(object);
        }
    } catch (const CRecoverableError&) {
    } catch (const FuzzFatal&) {
    }
    OBJECT_DeleteAllObjects();
    return 0;
}

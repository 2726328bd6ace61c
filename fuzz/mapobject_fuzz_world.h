// Shared by the map object fuzz targets: a game folder with the built-in
// types' classes and the dynamic lights' script, a small map of one floor
// with its trees, and the map object types a target byte chooses from.
#pragma once

#include "fuzz/game_fuzz.h"
#include "game/play/game_classes.h"
#include "tests/support/script_runtimes.h"
#include "game/world/octree.h"
#include "game/world/quadtree.h"

#include <cstdlib>
#include <cstring>
#include <vector>

struct MapObjectFuzzWorld {
    MountedGame game{{{"aiscripts/dynamiclight.txt", "state spawn { mainloop { delay(60); } }\n"},
                      {"aiscripts/walker.txt", "int seen;\nstate spawn { mainloop { seen += 1; delay(1); } }\n"},
                      {"objectdef/walker.txt", "Walker : MapObject { script = \"walker.txt\" }\n"}}};
    std::vector<ObjectType*> types;

    MapObjectFuzzWorld()
    {
        TEST_ConstructScriptRuntimes();
        GAMECLASSES_Register();
        OBJECTTYPE_Construct();
        // A floor of two triangles, 64 units a side.
        FUZZ_MakeMap({{0, 0, 0}, {0, 0, 64}, {64, 0, 64}, {64, 0, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}});
        OCTREE_Construct(OCTREE_COLLISION);
        OCTREE_Construct(OCTREE_RENDER);
        QUADTREE_Construct();
        // Every type of a map object class, and one with a script.
        const ObjectType* mapObject = OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT);
        for (const char* name : {"MapObject", "InvisibleMapObject", "PlayerStart", "Player", "Camera",
                                 "LightObject", "SpotLight", "DynamicLight", "DynamicSpotLight", "CoronaObject",
                                 "CameraTextureObject", "SpawnerObject", "MeshMapObject", "SentryObject",
                                 "WaveMissileObject", "SoundObject", "Walker"}) {
            ObjectType* type = OBJECTTYPE_FindType(name);
            if (type && OBJECTTYPE_IsKindOf(type, mapObject))
                types.push_back(type);
        }
    }
    ~MapObjectFuzzWorld()
    {
        OBJECT_DeleteAllObjects();
        QUADTREE_Clear();
        OCTREE_Free();
        MAP_FreeMapRecords();
        OBJECTTYPE_Destruct();
        TEST_DestructScriptRuntimes();
    }

    // The type the input's first byte chooses.
    ObjectType* Choose(uint8_t byte) const { return types[byte % types.size()]; }
};

// Every text of the map object's record ends within its field.
template <class MapObject> inline void FUZZ_CheckTexts(const MapObject& object)
{
    const auto ends = [](const char* text, size_t size) { return memchr(text, 0, size) != nullptr; };
    bool sound = ends(object.thingName, sizeof(object.thingName)) &&
                 ends(object.displayName, sizeof(object.displayName)) &&
                 ends(object.pickupMessage, sizeof(object.pickupMessage)) &&
                 ends(object.pickupSound, sizeof(object.pickupSound)) &&
                 ends(object.projectile, sizeof(object.projectile));
    for (const auto& property : object.thingProperties)
        sound = sound && ends(property, sizeof(property));
    if (!sound)
        abort();
}

// Shared by the map object fuzz targets: a game folder with the built-in
// types' classes and the dynamic lights' script, a small map of one floor
// with its trees, and the map object types a target byte chooses from.
#pragma once

#include "core/memory_file.h"
#include "fuzz/fuzz_support.h"
#include "game/game_classes.h"
#include "script/compiler/ai_script_commands.h"
#include "script/compiler/script_sets.h"
#include "script/runtime/script_dispatch.h"
#include "tests/support/test_support.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_type.h"
#include "world/octree.h"
#include "world/quadtree.h"

#include <cstdlib>
#include <cstring>
#include <vector>

struct MapObjectFuzzWorld {
    TempFolder root;
    std::vector<ObjectType*> types;

    MapObjectFuzzWorld()
    {
        setenv("APPDATA", (root.Path() / "appdata").c_str(), 1);
        root.Write("game/data/data_scriptdefs.zip",
                   TEST_MakeZip({{"about.txt", "scriptdefs"},
                                 {"aiscripts/dynamiclight.txt", "state spawn { mainloop { delay(60); } }\n"},
                                 {"aiscripts/walker.txt", "int seen;\nstate spawn { mainloop { seen += 1; delay(1); } }\n"},
                                 {"objectdef/walker.txt", "Walker : MapObject { script = \"walker.txt\" }\n"}}));
        TEST_StartFileSystem(root);
        AISCRIPTCOMMAND_Construct();
        AISCRIPTCOMMAND_InstallHandlers();
        AISCRIPT_Construct();
        GAME_LendObjectClasses();
        OBJECTTYPE_Construct();
        // A floor of two triangles, 64 units a side.
        const int32_t corners[4][3] = {{0, 0, 0}, {0, 0, 64}, {64, 0, 64}, {64, 0, 0}};
        MapVertex* vertices = MAP_AllocateVertices(4);
        for (int i = 0; i < 4; ++i) {
            vertices[i].x = vertices[i].loadX = corners[i][0] * 65536;
            vertices[i].y = vertices[i].loadY = corners[i][1] * 65536;
            vertices[i].z = vertices[i].loadZ = corners[i][2] * 65536;
        }
        MapFace* faces = MAP_AllocateFaces(2);
        faces[0].vertexIndices = {0, 1, 2};
        faces[1].vertexIndices = {0, 2, 3};
        MAP_CalculateFaceProperties();
        MAP_BuildFaceTagGroups();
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
        AISCRIPT_Destruct();
        AISCRIPTCOMMAND_Destruct();
    }

    // The type the input's first byte chooses.
    ObjectType* Choose(uint8_t byte) const { return types[byte % types.size()]; }
};

// A copy of the input the stream may own.
inline void FUZZ_AttachCopy(CMemoryFile& stream, const uint8_t* data, size_t size)
{
    uint8_t* buffer = static_cast<uint8_t*>(malloc(size ? size : 1));
    memcpy(buffer, data, size);
    stream.AttachBuffer(buffer, int32_t(size));
}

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

/*
 * Builds the light tests' world from an encoded fixture map and gives static helpers that create
 * lit objects, mesh objects and lights at whole-unit points. The constructor encodes the map as
 * lights.map, changes to it and ticks until the map state is running, and the helpers act on that
 * map. Tick runs the object passes, and Link then reads which lights an object holds links to.
 */
#include "tests/game/play/light_world.h"

#include "core/text.h"
#include "tests/game/play/map_fixture.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <algorithm>

static FixtureMap lightworld_Map()
{
    FixtureMap map = FIXTURE_Room(512, 256);
    // The two faces of the dividing wall, at x -2 and x 2, each facing away from the other.
    FIXTURE_AddRectangle(map, {-2, 0, -200}, {-2, 200, 200}, {-1, 0, 0});
    FIXTURE_AddRectangle(map, {2, 0, -200}, {2, 200, 200}, {1, 0, 0});
    // The index is kept so the platform's tag can be set after the face is added.
    const uint32_t platform = FIXTURE_AddRectangle(map, {300, 50, 300}, {340, 50, 340}, {0, 1, 0});
    map.faces[platform].tag = 7;
    // A player start at (-480, 0, -480), inside the room's half size of 512.
    map.things.push_back({"PlayerStart", FIXTURE_ThingRecord(-480, 0, -480)});
    return map;
}

LightWorld::LightWorld()
{
    m_world = std::make_unique<GameWorld>(std::vector<GameFile>{{"lights.map", FIXTURE_Encode(lightworld_Map())}});
    // EXPECT rather than ASSERT, since a constructor cannot return early on failure.
    EXPECT_TRUE(MAP_ChangeMap("lights"));
    EXPECT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
}

LightWorld::~LightWorld() = default;

static int32_t lightworld_Fixed(float units)
{
    // Converts whole units to 16.16 fixed point, truncating toward zero: 1.5 gives 98304.
    return int32_t(units * 65536.0f);
}

void LightWorld::Place(CMapObject* object, float x, float y, float z)
{
    object->SetPosition(lightworld_Fixed(x), lightworld_Fixed(y), lightworld_Fixed(z));
}

CMapObject* LightWorld::AddLit(float x, float y, float z)
{
    CLitObject* object = new CLitObject;
    object->type = OBJECTTYPE_FindType("MapObject");
    object->Initialize();
    // Without gravity the object stays at the height it is placed.
    object->mapFlags |= MAPOBJECT_NOGRAVITY;
    Place(object, x, y, z);
    return object;
}

CMeshMapObject* LightWorld::AddMesh(float x, float y, float z)
{
    ObjectType* type = OBJECTTYPE_FindType("MeshMapObject");
    // This writes into the type's shared default instance before creation, so this mesh and later
    // ones of this type use the bounding mesh file.
    TEXT_Copy(reinterpret_cast<MeshMapObjectDefaults*>(type->defaultInstance.get())->meshFile, "bounding.x");
    CMeshMapObject* mesh = MESHMAPOBJECT_Get(OBJECT_CreateObject(type));
    EXPECT_NE(mesh, nullptr);
    // A failed creation returns null unplaced, and the EXPECT above has already reported it.
    if (mesh)
        Place(mesh, x, y, z);
    return mesh;
}

CLightObject* LightWorld::AddLight(const char* type, float x, float y, float z, float radius, float intensity,
                                   std::array<float, 3> colour, uint32_t fade)
{
    CLightObject* light = LIGHT_Get(OBJECT_CreateObject(OBJECTTYPE_FindType(type)));
    EXPECT_NE(light, nullptr) << type;
    if (!light)
        return nullptr;
    light->lightRadius = radius;
    light->intensity = intensity;
    std::copy(colour.begin(), colour.end(), light->colour);
    light->fadeType = fade;
    Place(light, x, y, z);
    // Faces are gathered only after Place, so they match the final position.
    light->GatherLitFaces();
    return light;
}

const LightLink* LightWorld::Link(const CMapObject* object, const CObject* light)
{
    const auto found = std::find_if(object->lightLinks.begin(), object->lightLinks.end(),
                                    [light](const LightLink& link) { return link.light == light; });
    // The pointer points into the object's link list, so it holds only while that list is
    // unchanged.
    return found == object->lightLinks.end() ? nullptr : &*found;
}

void LightWorld::Tick(int ticks)
{
    for (int i = 0; i < ticks; ++i)
        OBJECT_TickObjects();
}


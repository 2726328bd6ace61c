// The object tick over lit, moving map objects: the main thread moves them
// and links them to the lights they reach, the eight workers fade the links
// and compute each object's lighting. Run under ThreadSanitizer too.
#include "game/play/light_object.h"
#include "game/play/mesh_map_object.h"
#include "tests/game/play/map_fixture.h"
#include "tests/game/play/monster_world.h"
#include "game/world/object.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char* const THREAD_TYPES = R"(
Bouncer : MeshMapObject { mesh = "bounding.x" radius = 6 height = 12 + nofriction + nogravity + bouncecollision }
)";

// A dynamic light's record tail: colour, intensity, radius, linear fade, no
// script.
std::vector<uint8_t> LightTail(float radius)
{
    return FIXTURE_Words({1, 0.5f, 0.25f, 2, radius}, {1, 0});
}

TEST(MapObjectThreads, ConcurrentEightWorkerTickOfLitMovingObjects)
{
    FixtureMap map = FIXTURE_Room(200, 200);
    map.things.push_back({"PlayerStart", FIXTURE_ThingRecord(0, 0, 0)});
    for (const float x : {-100.0f, 100.0f})
        for (const float z : {-100.0f, 100.0f})
            map.things.push_back({"DynamicLight", FIXTURE_ThingRecord(x, 100, z, 0, 0, 0, 0, LightTail(150))});
    MonsterWorld world(THREAD_TYPES, {}, FIXTURE_Encode(map));

    std::vector<CMapObject*> bouncers;
    for (int i = 0; i < 64; ++i) {
        CMapObject* bouncer = MonsterWorld::Spawn("Bouncer", float(-180 + (i % 8) * 45), float(20 + (i / 8) * 20),
                                                  float(-150 + (i % 5) * 60));
        ASSERT_NE(bouncer, nullptr);
        bouncer->velocity = {(i % 7 - 3) * 65536, (i % 3 - 1) * 32768, (i % 5 - 2) * 65536 + 4096};
        bouncers.push_back(bouncer);
    }
    size_t linkedEver = 0;
    for (int tick = 0; tick < 120; ++tick) {
        MonsterWorld::Tick(1);
        for (const CMapObject* bouncer : bouncers)
            linkedEver += bouncer->lightLinks.empty() ? 0 : 1;
    }
    EXPECT_GT(linkedEver, 0u);
    int held = 0;
    for (const CMapObject* bouncer : bouncers) {
        // Every link is both ways, and the lighting is a unit direction with
        // its brightest channel at 1.
        for (const LightLink& link : bouncer->lightLinks) {
            const CMapObject* light = MAPOBJECT_GetMapObject(link.light);
            ASSERT_NE(light, nullptr);
            EXPECT_NE(std::find(light->objectsInRange.begin(), light->objectsInRange.end(), bouncer),
                      light->objectsInRange.end());
            EXPECT_LE(link.fade, 8u);
            held += link.fade == 8;
        }
        const float* d = bouncer->lightDirection;
        EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0f, 1e-3f);
        EXPECT_NEAR(std::max({bouncer->lightColor[0], bouncer->lightColor[1], bouncer->lightColor[2]}), 1.0f, 1e-4f);
        EXPECT_FALSE(bouncer->velocity.x == 0 && bouncer->velocity.y == 0 && bouncer->velocity.z == 0);
    }
    EXPECT_GT(held, 0) << "links that stay hold their light fully faded in";
}

} // namespace

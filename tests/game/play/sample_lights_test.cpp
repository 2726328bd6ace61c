// The sample maps' dynamic lights with the real map loader: after 600 ticks
// the objects standing near them, in their sight, hold them fully faded in.
#include "game/play/light_object.h"
#include "tests/game/play/game_world.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

TEST(SampleLights, ObjectsNearTheDynamicLightsHoldThemAfter600Ticks)
{
    if (!GameWorld::SampleDataBuilt())
        TEST_SKIP_WITHOUT("the sample data the build makes");
    GameWorld world{GameWorld::SampleData{}};

    for (const char* name : {"E1L1", "E1L2"}) {
        ASSERT_TRUE(MAP_ChangeMap(name));
        ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING)) << name;
        // Where every object stood 8 ticks before the end: one that came
        // into a light's reach since then may still be fading in.
        std::map<const CObject*, FixedVector> settled;
        for (int tick = 1; tick <= 600; ++tick) {
            OBJECT_TickObjects();
            if (tick != 592)
                continue;
            CObjectIterator objects("MapObject");
            for (CObject* object = objects.Next(); object; object = objects.Next())
                settled[object] = MAPOBJECT_GetMapObject(object)->position;
        }
        size_t held = 0;
        for (const char* kind : {"DynamicLight", "DynamicSpotLight"}) {
            CObjectIterator lights(kind);
            for (CObject* object = lights.Next(); object; object = lights.Next()) {
                const CLightObject* light = LIGHT_Get(object);
                ASSERT_NE(light, nullptr);
                for (CObject* near : light->objectsInRange) {
                    const CMapObject* lit = MAPOBJECT_GetMapObject(near);
                    const auto link = std::find_if(lit->lightLinks.begin(), lit->lightLinks.end(),
                                                   [light](const LightLink& l) { return l.light == light; });
                    ASSERT_NE(link, lit->lightLinks.end()) << name << " " << lit->type->name;
                    const auto before = settled.find(lit);
                    if (before == settled.end() || memcmp(&before->second, &lit->position, sizeof(FixedVector)) != 0 ||
                        !link->visible)
                        continue;
                    EXPECT_EQ(link->fade, 8u) << name << " " << lit->type->name;
                    ++held;
                }
            }
        }
        EXPECT_GT(held, 0u) << name;
    }
}

// The object tick's eight workers light moving objects: each traces its
// own lights' visibility, fades them and computes its lighting and its
// shadow's faces while the others do the same, with the same result as one
// thread working alone.
#include "game/play/mesh_map_object.h"
#include "tests/game/play/light_world.h"
#include "game/world/object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Every link is known to its light and every lit object links its light.
void ExpectLinksBothWays(const std::vector<CMapObject*>& objects, const std::vector<CLightObject*>& lights, int tick)
{
    // Each link an object holds must appear exactly once in its light's objectsInRange, so a
    // duplicate fails the check as surely as a missing entry. Its fade must stay within the eight
    // steps a fade can take.
    for (const CMapObject* object : objects)
        for (const LightLink& link : object->lightLinks) {
            const CLightObject* light = LIGHT_Get(link.light);
            ASSERT_NE(light, nullptr);
            EXPECT_EQ(std::count(light->objectsInRange.begin(), light->objectsInRange.end(), object), 1)
                << "tick " << tick;
            EXPECT_LE(link.fade, 8u);
        }
    // Checks the other direction: everything a light lists must hold a link back to that light.
    for (const CLightObject* light : lights)
        for (CObject* lit : light->objectsInRange)
            EXPECT_NE(LightWorld::Link(MAPOBJECT_GetMapObject(lit), light), nullptr) << "tick " << tick;
}

// The lighting an object ends up with, copied so that the workers' result can be compared with
// what a single thread computes afterwards.
struct Lighting {
    std::vector<uint8_t> visible;
    float position[4], direction[4], colour[4];
    std::vector<uint32_t> shadowFaces;
};

// Takes the visibility flags in the order the links are held, and the four floats each of the
// aggregate position, direction and colour. Shadow faces are taken only from mesh objects; for
// other objects the list stays empty.
Lighting Result(const CMapObject* object)
{
    Lighting result;
    for (const LightLink& link : object->lightLinks)
        result.visible.push_back(link.visible);
    memcpy(result.position, object->lightPosition, sizeof(result.position));
    memcpy(result.direction, object->lightDirection, sizeof(result.direction));
    memcpy(result.colour, object->lightColor, sizeof(result.colour));
    if (const CMeshMapObject* mesh = dynamic_cast<const CMeshMapObject*>(object))
        result.shadowFaces = mesh->shadowFaces;
    return result;
}

} // namespace

TEST(LightsConcurrent, EightWorkersLightMovingObjectsAsOneThreadWould)
{
    LightWorld world;
    std::vector<CLightObject*> lights;
    const char* kinds[] = {"LightObject", "DynamicLight", "SpotLight", "DynamicSpotLight"};
    // Eight lights cycle through the four kinds, starting at x -400 in steps of 110 and
    // alternating between z 150 and -150, with falloff i % 3. So the lights' boxes overlap one
    // another and the walkers.
    for (int i = 0; i < 8; ++i) {
        const float x = -400.0f + 110.0f * float(i), z = i % 2 ? 150.0f : -150.0f;
        lights.push_back(LightWorld::AddLight(kinds[i % 4], x, 90, z, 220, 1.0f + 0.25f * float(i),
                                              {1.0f, 0.1f * float(i), 0.5f}, uint32_t(i % 3)));
        // Only the spot kinds are given a cone and an angle.
        if (CSpotLight* spot = dynamic_cast<CSpotLight*>(lights.back())) {
            spot->inner = 25;
            spot->outer = 50;
            spot->SetAngle(1, 0xD0000000u);
        }
    }
    std::vector<CMapObject*> objects;
    // 160 walkers spread along x from -450 in steps of 5.5, at four heights. Their z comes from (i
    // * 37) % 600, which scatters them over 600 units.
    for (int i = 0; i < 160; ++i) {
        CMapObject* object = LightWorld::AddLit(-450.0f + 5.5f * float(i), float(i % 4) * 20.0f,
                                                -300.0f + float((i * 37) % 600));
        object->mapFlags |= MAPOBJECT_NOCOLLISIONAGAINST | MAPOBJECT_NOFRICTION;
        objects.push_back(object);
    }
    // The walkers' starting places, used afterwards to count how many moved.
    std::vector<FixedVector> start;
    for (const CMapObject* object : objects)
        start.push_back(object->position);
    // The meshes are added after the starting places are recorded, and are given no velocity.
    for (int i = 0; i < 24; ++i)
        objects.push_back(LightWorld::AddMesh(-380.0f + 32.0f * float(i), 0, i % 2 ? 120.0f : -120.0f));
    // One dynamic light rides on a moving object.
    lights[1]->target = objects[40];

    // Velocities are set again on every tick so that collisions cannot stop the walkers. The
    // pattern shifts every 30 ticks, at 3 to -3 whole units a tick in the 16.16 fixed-point form.
    for (int tick = 0; tick < 90; ++tick) {
        // The walkers walk on, whatever a wall did to them.
        for (int i = 0; i < 160; ++i)
            objects[size_t(i)]->velocity = {((i + tick / 30) % 7 - 3) * 65536, 0, (i % 5 - 2) * 65536};
        LightWorld::Tick();
        // The links are checked in both directions on every fifteenth tick: ticks 14, 29 and so
        // on.
        if (tick % 15 == 14)
            ExpectLinksBothWays(objects, lights, tick);
    }
    size_t lit = 0, moving = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        CMapObject* object = objects[i];
        lit += !object->lightLinks.empty();
        moving += memcmp(&start[i], &object->position, sizeof(FixedVector)) != 0;
        // One thread tracing and lighting again finds what the workers did.
        const Lighting workers = Result(object);
        object->UpdateLightVisibility();
        object->UpdateLighting();
        const Lighting alone = Result(object);
        EXPECT_EQ(workers.visible, alone.visible);
        EXPECT_EQ(memcmp(workers.position, alone.position, sizeof(alone.position)), 0);
        EXPECT_EQ(memcmp(workers.direction, alone.direction, sizeof(alone.direction)), 0);
        EXPECT_EQ(memcmp(workers.colour, alone.colour, sizeof(alone.colour)), 0);
        EXPECT_EQ(workers.shadowFaces, alone.shadowFaces);
    }
    // At least a quarter of the objects must end up lit and moved, so the comparison covers real
    // work.
    EXPECT_GT(lit, objects.size() / 4);
    EXPECT_GT(moving, objects.size() / 4);
}

// Lights and the objects they light in a running map: which lights reach
// an object, how a light fades in and out of sight, the aggregate light an
// object is drawn with, spot cones, shadows, dynamic lights' ticks and
// switching, moved face groups, the aggregate-lighting switch, map records
// and saved games.
#include "core/cvars.h"
#include "core/error.h"
#include "core/memory_file.h"
#include "core/text.h"
#include "game/play/light_object.h"
#include "game/play/map_object_access.h"
#include "game/play/mesh_map_object.h"
#include "tests/game/play/light_world.h"
#include "tests/game/play/map_fixture.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Every test builds its own LightWorld. TearDown turns aggregate lighting back on, because one
// test switches it off, and does so before the world goes.
class Lights : public testing::Test {
protected:
    void SetUp() override { m_world = std::make_unique<LightWorld>(); }
    void TearDown() override
    {
        vid_aggregatelighting.SetValue(true);
        m_world.reset();
    }

    std::unique_ptr<LightWorld> m_world;
};

// The colour an object is drawn with under one light of colour c (its
// intensity included) at attenuation a, faded in to fade: white plus the
// light weighted by its strength and fade, the largest component 1.
std::array<float, 3> Expected(std::array<float, 3> c, float a, uint32_t fade)
{
    // fade 8 gives f 0 and the full weight; fade 0 gives f 1 and white. For example, red (1, 0.2,
    // 0.2) at a = 1 and fade 8 has length about 1.039, so the sum is (2.039, 1.208, 1.208), which
    // divides down to about (1, 0.592, 0.592). At fade 4, f is 0.5 and the weight is 0.75 of the
    // full weight.
    const float f = float(8 - fade) * 0.125f;
    const float w = (1.0f - f * f) * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) * a;
    std::array<float, 3> sum = {1 + w * c[0], 1 + w * c[1], 1 + w * c[2]};
    const float largest = std::max({sum[0], sum[1], sum[2]});
    for (float& channel : sum)
        channel /= largest;
    return sum;
}

// Compares red, green and blue within 1e-5. The fourth channel is left to the callers.
void ExpectColour(const CMapObject* object, std::array<float, 3> colour, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(object->lightColor[i], colour[i], 1e-5f) << what << " channel " << i;
}

// Whether the light's own list holds the object, which is the other side of a link.
bool Lists(const CMapObject* light, const CObject* object)
{
    return std::find(light->objectsInRange.begin(), light->objectsInRange.end(), object) !=
           light->objectsInRange.end();
}

std::string SaveBytes(CObject* object)
{
    // The object's type writes the record to a memory stream, and the bytes are copied out before
    // the stream is closed.
    CMemoryFile stream;
    object->type->Save(object, stream);
    std::string bytes(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    stream.Close();
    return bytes;
}

// A new object of the type loaded from the bytes and fixed up.
CObject* LoadBytes(ObjectType* type, std::string bytes)
{
    // The bytes are taken by value because the stream reads from their writable buffer, which must
    // outlive the load. The load must use up every byte. AfterLoad then runs the type's fix-ups.
    CObject* object = OBJECT_CreateObject(type);
    CMemoryFile stream;
    stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    type->Load(object, stream);
    EXPECT_EQ(stream.GetPosition(), int32_t(bytes.size())) << type->name;
    type->AfterLoad(object);
    return object;
}

// Answers the text of a recoverable error that the body throws, or "" when it throws nothing. Any
// other exception passes through.
std::string RecoverableError(const std::function<void()>& body)
{
    try {
        body();
    } catch (const CRecoverableError& error) {
        return error.Text();
    }
    return "";
}

} // namespace

TEST_F(Lights, ALightLinksTheObjectsItsBoxOverlapsNotThoseItOnlyTouches)
{
    // The light's box reaches x -250; an object's box reaches 8 units left
    // of its place.
    CLightObject* light = LightWorld::AddLight("LightObject", -300, 100, -300, 50);
    const struct {
        const char* what;
        int32_t x;
        bool linked;
    } cases[] = {
        {"inside", -300 * UNIT, true},
        {"overlapping by the least step", -242 * UNIT - 1, true},
        {"touching", -242 * UNIT, false},
        {"apart", -200 * UNIT, false},
    };
    for (const auto& c : cases) {
        // Found from the object's side and from the light's side alike.
        CMapObject* seeking = LightWorld::AddLit(0, 80, -300);
        CMapObject* found = LightWorld::AddLit(0, 80, -300);
        seeking->SetPosition(c.x, 80 * UNIT, -300 * UNIT);
        found->SetPosition(c.x, 80 * UNIT, -300 * UNIT);
        seeking->LinkToLights();
        light->LinkToObjects();
        EXPECT_EQ(LightWorld::Link(seeking, light) != nullptr, c.linked) << c.what;
        EXPECT_EQ(LightWorld::Link(found, light) != nullptr, c.linked) << c.what;
        EXPECT_EQ(Lists(light, seeking), c.linked) << c.what;
        EXPECT_EQ(Lists(light, found), c.linked) << c.what;
        // Linking clears the object's relink request.
        EXPECT_EQ(seeking->relinkDue, 0);
        // Removing an object must also take it out of the light's list, or the light would keep a
        // pointer to a removed object.
        OBJECT_RemoveObject(seeking);
        OBJECT_RemoveObject(found);
        EXPECT_FALSE(Lists(light, seeking) || Lists(light, found)) << c.what;
    }
    // Linking again makes no second link.
    CMapObject* object = LightWorld::AddLit(-300, 80, -300);
    object->LinkToLights();
    object->LinkToLights();
    light->LinkToObjects();
    EXPECT_EQ(object->lightLinks.size(), 1u);
    EXPECT_EQ(std::count(light->objectsInRange.begin(), light->objectsInRange.end(), object), 1);
}

TEST_F(Lights, OneRelinkDropsEveryLightThatNoLongerReaches)
{
    CMapObject* object = LightWorld::AddLit(-300, 0, 300);
    CLightObject* lights[4];
    for (int i = 0; i < 4; ++i)
        lights[i] = LightWorld::AddLight("DynamicLight", -300, 20 + 10 * float(i), 300, 60);
    object->LinkToLights();
    ASSERT_EQ(object->lightLinks.size(), 4u);
    // The first two, side by side in the list, and the last move away.
    for (int i : {0, 1, 3})
        LightWorld::Place(lights[i], 300, 100, -300);
    object->LinkToLights();
    ASSERT_EQ(object->lightLinks.size(), 1u);
    EXPECT_EQ(object->lightLinks[0].light, lights[2]);
    for (int i : {0, 1, 3})
        EXPECT_FALSE(Lists(lights[i], object)) << i;
    EXPECT_TRUE(Lists(lights[2], object));

    // The light's own range check lets go of the object it left, which
    // lights again without it.
    LightWorld::Place(lights[2], 300, 100, -300);
    lights[2]->UnlinkLightsOutOfRange();
    EXPECT_TRUE(object->lightLinks.empty());
    EXPECT_TRUE(lights[2]->objectsInRange.empty());
    EXPECT_EQ(object->lightingDirty, 1);
}

TEST_F(Lights, WithNoLightAnObjectIsLitWhiteFromAboveBehindOnTheLeft)
{
    CMapObject* object = LightWorld::AddLit(-300, 0, 300);
    LightWorld::Tick();
    ASSERT_TRUE(object->lightLinks.empty());
    // Radius 8, height 16: the direction (-16, 16, 0) normalised; the light
    // as far from the centre as (12, 20) is long.
    const float s = std::sqrt(12.0f * 12.0f + 20.0f * 20.0f);
    const float d = std::sqrt(0.5f);
    const float direction[3] = {-d, d, 0};
    const float centre[3] = {-300, 8, 300};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(object->lightDirection[i], direction[i], 1e-5f) << i;
        EXPECT_NEAR(object->lightPosition[i], centre[i] + direction[i] * s, 1e-3f) << i;
    }
    EXPECT_EQ(object->lightDirection[3], 1.0f);
    EXPECT_EQ(object->lightPosition[3], 1.0f);
    ExpectColour(object, {1, 1, 1}, "unlit");
    EXPECT_EQ(object->lightColor[3], 1.0f);
}

TEST_F(Lights, AnObjectWithoutDynamicLightingNeverLinks)
{
    CLightObject* light = LightWorld::AddLight("DynamicLight", 200, 50, 200, 100);
    CMapObject* object = LightWorld::AddMesh(200, 0, 200);
    ASSERT_NE(object, nullptr);
    // With dynamic lighting off for the object, neither its own linking, the light's linking nor
    // the whole-map pass links it. Its relink request is still cleared.
    object->flags2 |= MAPOBJECT2_NODYNAMICLIGHTING;
    object->relinkDue = 1;
    object->LinkToLights();
    light->LinkToObjects();
    LIGHT_LinkLightsToObjects();
    EXPECT_TRUE(object->lightLinks.empty());
    EXPECT_TRUE(light->objectsInRange.empty());
    EXPECT_EQ(object->relinkDue, 0);
    // Its unlinking leaves the light alone.
    light->objectsInRange.push_back(object);
    object->UnlinkFromLights();
    EXPECT_TRUE(Lists(light, object));
    light->objectsInRange.clear();

    // The same object with dynamic lighting is linked; should it lose its
    // dynamic lighting later, its removal still takes it from the light.
    object->flags2 &= ~MAPOBJECT2_NODYNAMICLIGHTING;
    object->LinkToLights();
    EXPECT_NE(LightWorld::Link(object, light), nullptr);
    object->flags2 |= MAPOBJECT2_NODYNAMICLIGHTING;
    OBJECT_RemoveObject(object);
    EXPECT_FALSE(Lists(light, object));
    // One tick runs with the removed object gone from the light's list.
    LightWorld::Tick();
}

TEST_F(Lights, ALightFadesInOverEightTicksWhenItComesIntoSightAndOutOverEight)
{
    const std::array<float, 3> red = {1.0f, 0.2f, 0.2f};
    CLightObject* light = LightWorld::AddLight("LightObject", -100, 100, 0, 300, 1.0f, red);
    // Behind the wall: linked, but hidden from the start.
    CMapObject* object = LightWorld::AddLit(100, 0, 0);
    LightWorld::Tick();
    const LightLink* link = LightWorld::Link(object, light);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->visible, 0);
    EXPECT_EQ(link->seen, 1);
    EXPECT_EQ(link->fade, 0u);
    ExpectColour(object, {1, 1, 1}, "hidden");

    // Around the wall the light comes in one eighth a tick.
    LightWorld::Place(object, -100, 0, 100);
    // The fade rises by one on each tick and stops at 8. Ticks 9 and 10 hold it there; at tick 4
    // it is weighted 0.75.
    for (uint32_t tick = 1; tick <= 10; ++tick) {
        LightWorld::Tick();
        link = LightWorld::Link(object, light);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->visible, 1);
        const uint32_t fade = std::min(tick, 8u);
        EXPECT_EQ(link->fade, fade) << "tick " << tick;
        ExpectColour(object, Expected(red, 1.0f, fade), "fading in, tick " + std::to_string(tick));
    }
    // Back behind the wall it goes out the same way.
    LightWorld::Place(object, 100, 0, 0);
    // Out of sight the fade drops by one on each tick, from 8 - 1 at the first tick down to 0 at
    // tick 8, where the colour is white again.
    for (uint32_t tick = 1; tick <= 10; ++tick) {
        LightWorld::Tick();
        link = LightWorld::Link(object, light);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->visible, 0);
        const uint32_t fade = tick < 8 ? 8 - tick : 0;
        EXPECT_EQ(link->fade, fade) << "tick " << tick;
        ExpectColour(object, Expected(red, 1.0f, fade), "fading out, tick " + std::to_string(tick));
    }
    // A light first met in sight shows at once.
    CMapObject* other = LightWorld::AddLit(-150, 0, 50);
    LightWorld::Tick();
    ASSERT_NE(LightWorld::Link(other, light), nullptr);
    EXPECT_EQ(LightWorld::Link(other, light)->fade, 8u);
    ExpectColour(other, Expected(red, 1.0f, 8), "first met in sight");
}

TEST_F(Lights, FalloffAndSpotConesWeighTheLight)
{
    const std::array<float, 3> red = {1.0f, 0.2f, 0.2f};
    // Falloff: the object's centre 50 units from lights of radius 100.
    const struct {
        uint32_t falloff;
        float a;
    } falloffs[] = {{0, 1.0f}, {1, 0.5f}, {2, 0.25f}};
    float x = -400;
    for (const auto& c : falloffs) {
        LightWorld::AddLight("LightObject", x, 58, -400, 100, 2.0f, red, c.falloff);
        CMapObject* object = LightWorld::AddLit(x, 0, -400);
        LightWorld::Tick();
        ExpectColour(object, Expected({2.0f, 0.4f, 0.4f}, c.a, 8), "falloff " + std::to_string(c.falloff));
        // The 250-unit step keeps each object away from the other lights' boxes of radius 100.
        x += 250;
    }

    // A spot light pointing straight down, cones 20 and 35 degrees: below
    // it, inside the inner cone; 27.5 degrees off, between the cones; 45
    // degrees off, outside.
    CSpotLight* spot = dynamic_cast<CSpotLight*>(LightWorld::AddLight("SpotLight", 200, 150, -300, 300, 1, red));
    ASSERT_NE(spot, nullptr);
    spot->inner = 20;
    spot->outer = 35;
    spot->SetAngle(1, 0xC0000000u);
    CMapObject* below = LightWorld::AddLit(200, 0, -300);
    CMapObject* between = LightWorld::AddLit(200 + 142.0f * std::tan(27.5f * float(M_PI) / 180.0f), 0, -300);
    CMapObject* outside = LightWorld::AddLit(200, 0, -300 + 142);
    LightWorld::Tick();
    ExpectColour(below, Expected(red, 1.0f, 8), "below the spot");
    ExpectColour(outside, {1, 1, 1}, "outside the cone");
    // Between the cones the light is only partly weighted: green is below 1 but above the green of
    // full light.
    EXPECT_LT(between->lightColor[1], 1.0f);
    EXPECT_GT(between->lightColor[1], below->lightColor[1]);
    // The light comes from above: the aggregate direction points up.
    EXPECT_GT(below->lightDirection[1], 0.9f);

    // Turned level, the spot no longer reaches the floor below it: its
    // objects light again at once.
    spot->SetAngle(1, 0);
    EXPECT_EQ(below->lightingDirty, 1);
    LightWorld::Tick();
    ExpectColour(below, {1, 1, 1}, "turned away");
}

TEST_F(Lights, AMeshObjectCastsItsShadowAwayFromTheLight)
{
    CLightObject* light = LightWorld::AddLight("DynamicLight", 200, 100, 200, 200);
    CMeshMapObject* mesh = LightWorld::AddMesh(200, 0, 200);
    ASSERT_NE(mesh, nullptr);
    LightWorld::Tick();
    ASSERT_NE(LightWorld::Link(mesh, light), nullptr);
    // The light is above, so the aggregate direction points up.
    EXPECT_GT(mesh->lightDirection[1], 0.9f);
    // The box holds the aggregate light and reaches 256 units below it.
    const Box& box = mesh->shadowBox;
    for (int i = 0; i < 3; ++i) {
        // The aggregate position is turned into 16.16 fixed point so that it can be compared with
        // the box. The shadow keeps exact copies of the aggregate light and direction that it was
        // built from.
        const int32_t at = int32_t(mesh->lightPosition[i] * 65536.0f);
        EXPECT_LE((&box.minX)[i], at) << i;
        EXPECT_GE((&box.maxX)[i], at) << i;
        EXPECT_EQ(mesh->shadowLight[i], mesh->lightPosition[i]);
        EXPECT_EQ(mesh->shadowDirection[i], mesh->lightDirection[i]);
    }
    EXPECT_LT(box.minY, -200 * UNIT);
    // The floor under it (face 0) faces the light and takes the shadow, once;
    // the ceiling faces away.
    EXPECT_EQ(std::count(mesh->shadowFaces.begin(), mesh->shadowFaces.end(), 0u), 1);
    EXPECT_EQ(std::count(mesh->shadowFaces.begin(), mesh->shadowFaces.end(), 1u), 0);

    // Without dynamic shadows the shadow stays as it was.
    mesh->shadowFaces.clear();
    mesh->flags2 |= MAPOBJECT2_NODYNAMICSHADOW;
    mesh->lightingDirty = 1;
    LightWorld::Tick();
    EXPECT_TRUE(mesh->shadowFaces.empty());
}

TEST_F(Lights, StaticLightsLightObjectsAndGroupsButNoFacesForPlay)
{
    CLightObject* light = LightWorld::AddLight("LightObject", 320, 80, 320, 60);
    CLightObject* dynamic = LightWorld::AddLight("DynamicLight", 320, 80, 320, 60);
    CMapObject* object = LightWorld::AddLit(320, 52, 320);
    LIGHT_LinkLightsToObjects();
    // Static lights link no faces for play, only face tag group 0. The dynamic light takes that
    // group as well.
    EXPECT_TRUE(light->faces.empty());
    EXPECT_EQ(light->faceTagGroups, std::vector<uint32_t>{0});
    EXPECT_EQ(dynamic->faceTagGroups, std::vector<uint32_t>{0});
    EXPECT_NE(LightWorld::Link(object, light), nullptr);
    EXPECT_NE(LightWorld::Link(object, dynamic), nullptr);
    // Linked after the map loads: traced and lit at once.
    EXPECT_EQ(object->visibilityTraceDue, 0);
    EXPECT_EQ(LightWorld::Link(object, light)->fade, 8u);
    EXPECT_GT(object->lightDirection[1], 0.9f);

    // A dynamic light reaches the untagged faces in its box, each once.
    CLightObject* floorLight = LightWorld::AddLight("DynamicLight", -300, 20, 300, 60);
    EXPECT_EQ(floorLight->faces, std::vector<uint32_t>{0});
    EXPECT_EQ(std::count(MAP_GetFace(0)->lights.begin(), MAP_GetFace(0)->lights.end(), floorLight), 1);
    // A removed light leaves its faces, groups and objects.
    OBJECT_RemoveObject(floorLight);
    EXPECT_EQ(std::count(MAP_GetFace(0)->lights.begin(), MAP_GetFace(0)->lights.end(), floorLight), 0);
    OBJECT_RemoveObject(light);
    EXPECT_EQ(LightWorld::Link(object, light), nullptr);
    EXPECT_EQ(std::count(MAP_GetFaceTagGroup(0)->lights.begin(), MAP_GetFaceTagGroup(0)->lights.end(), light), 0);
    LightWorld::Tick();
}

TEST_F(Lights, AMovedGroupTakesTheLightsOfItsNewPlaceUnlessItIgnoresThem)
{
    CLightObject* here = LightWorld::AddLight("LightObject", 320, 100, 320, 100);
    CLightObject* there = LightWorld::AddLight("DynamicLight", -320, 100, -320, 100);
    CLightObject* ignored = LightWorld::AddLight("LightObject", -330, 100, -330, 100);
    // The group ignores lights whose tag is among its values, 9 here. So only "here" is linked,
    // although "ignored" is about as far from the group as "there" is.
    ignored->tag = 9;
    FaceTagGroup* group = MAP_GetFaceTagGroup(0);
    group->values = {9};
    LIGHT_RelinkFaceTagGroup(0);
    EXPECT_EQ(group->lights, std::vector<CObject*>{here});
    EXPECT_EQ(here->faceTagGroups, std::vector<uint32_t>{0});

    // The platform moves to the other corner.
    const int32_t step = -640 * UNIT;
    group->bounds.minX += step, group->bounds.maxX += step;
    group->bounds.minZ += step, group->bounds.maxZ += step;
    LIGHT_RelinkFaceTagGroup(0);
    // After the relink the group holds only "there". "here" has let go, and "ignored" is still
    // skipped by its tag.
    EXPECT_EQ(group->lights, std::vector<CObject*>{there});
    EXPECT_TRUE(here->faceTagGroups.empty());
    EXPECT_EQ(there->faceTagGroups, std::vector<uint32_t>{0});
    EXPECT_TRUE(ignored->faceTagGroups.empty());
    // "ignorelight" takes a group from a light.
    LIGHT_UnlinkLightFromGroup(there, 0);
    EXPECT_TRUE(there->faceTagGroups.empty());
}

TEST_F(Lights, DynamicLightsExpireFollowTheirTargetAndGoWithoutIt)
{
    // A lifetime runs out on its last tick.
    for (uint32_t lifetime : {1u, 3u}) {
        CDynamicLight* light = dynamic_cast<CDynamicLight*>(LightWorld::AddLight("DynamicLight", 0, 100, -400, 50));
        ASSERT_NE(light, nullptr);
        light->lifetime = lifetime;
        for (uint32_t tick = 1; tick < lifetime; ++tick) {
            LightWorld::Tick();
            ASSERT_NE(OBJECT_GetObjectIndex(light), -1) << lifetime << " " << tick;
            EXPECT_EQ(light->lifetime, lifetime - tick);
        }
        LightWorld::Tick();
        EXPECT_EQ(OBJECT_GetObjectIndex(light), -1) << lifetime;
    }

    // A light that follows an object lights what is around the object.
    CDynamicLight* light =
        dynamic_cast<CDynamicLight*>(LightWorld::AddLight("DynamicLight", 0, 100, -400, 60, 1.0f, {0, 0, 1}));
    CMapObject* carrier = LightWorld::AddLit(-300, 40, 300);
    CMapObject* nearCarrier = LightWorld::AddLit(-320, 0, 320);
    light->target = carrier;
    // After a tick the light stands at its carrier's x and z, and its box and faces are built
    // around that place: the box starts 60 units left of it.
    LightWorld::Tick();
    EXPECT_EQ(light->position.x, carrier->position.x);
    EXPECT_EQ(light->position.z, carrier->position.z);
    EXPECT_EQ(light->box.minX, carrier->position.x - 60 * UNIT);
    EXPECT_EQ(light->faces, std::vector<uint32_t>{0});
    ASSERT_NE(LightWorld::Link(nearCarrier, light), nullptr);
    EXPECT_NE(LightWorld::Link(carrier, light), nullptr);
    // A second tick fades the near object's link fully in, so the blue light shows at full
    // strength.
    LightWorld::Tick();
    EXPECT_EQ(LightWorld::Link(nearCarrier, light)->fade, 8u);
    EXPECT_EQ(nearCarrier->lightColor[2], 1.0f);
    EXPECT_LT(nearCarrier->lightColor[0], 0.9f);

    // Its target gone, it stays where it was; one that goes with its
    // target goes at its next tick.
    OBJECT_RemoveObject(carrier);
    LightWorld::Tick();
    EXPECT_EQ(light->target, nullptr);
    EXPECT_NE(OBJECT_GetObjectIndex(light), -1);
    light->removeWithoutTarget = 1;
    LightWorld::Tick();
    EXPECT_EQ(OBJECT_GetObjectIndex(light), -1);
    EXPECT_EQ(LightWorld::Link(nearCarrier, light), nullptr);
}

TEST_F(Lights, ScriptsSwitchAndSetUpDynamicLights)
{
    const float orange[3] = {1.0f, 0.5f, 0.0f};
    CMapObject* owner = LightWorld::AddLit(-300, 40, 300);
    CMapObject* neighbour = LightWorld::AddLit(-330, 0, 330);
    // What "dodynamiclight" does: a light at the owner, set up, following it.
    CObject* created = OBJECT_CreateObject(OBJECTTYPE_GetBuiltinType(BUILTIN_DYNAMICLIGHT));
    CDynamicLight* light = dynamic_cast<CDynamicLight*>(created);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->on, 1);
    EXPECT_NE(light->script, nullptr); // the type's own script
    MAPOBJECT_SetPosition(light, {-300 * UNIT, 48 * UNIT, 300 * UNIT});
    // The arguments are radius 80, intensity 1.5, lifetime 30, the object to follow and the
    // colour. The box is rebuilt straight away: -300 + 80 gives maxX -220, and face 0 and the
    // neighbour are linked.
    LIGHT_SetupDynamicLight(light, 80.0f, 1.5f, 30, owner, orange);
    EXPECT_EQ(light->lightRadius, 80.0f);
    EXPECT_EQ(light->intensity, 1.5f);
    EXPECT_EQ(light->lifetime, 30u);
    EXPECT_EQ(light->target, owner);
    EXPECT_EQ(light->box.maxX, -220 * UNIT);
    EXPECT_EQ(light->faces, std::vector<uint32_t>{0});
    ASSERT_NE(LightWorld::Link(neighbour, light), nullptr);
    LightWorld::Tick();
    const std::array<float, 3> lit = {neighbour->lightColor[0], neighbour->lightColor[1], neighbour->lightColor[2]};
    // Orange has no blue, so the neighbour's blue comes out lower than its green.
    EXPECT_LT(lit[2], lit[1]);

    // Off: no light, links and faces kept; on again: the same light.
    LIGHT_SwitchLight(light, false);
    EXPECT_EQ(light->GetIntensity(), 0.0f);
    EXPECT_EQ(neighbour->lightingDirty, 1);
    LightWorld::Tick();
    ExpectColour(neighbour, {1, 1, 1}, "switched off");
    EXPECT_NE(LightWorld::Link(neighbour, light), nullptr);
    EXPECT_EQ(light->faces, std::vector<uint32_t>{0});
    LIGHT_SwitchLight(light, true);
    LightWorld::Tick();
    ExpectColour(neighbour, lit, "switched on again");

    // The weapon's light commands.
    const float blue[3] = {0.0f, 0.0f, 1.0f};
    LIGHT_SetLightColor(light, blue);
    LIGHT_SetLightIntensity(light, 3.0f);
    LIGHT_SetLightDuration(light, 5);
    EXPECT_EQ(light->lifetime, 5u);
    LightWorld::Tick();
    EXPECT_GT(neighbour->lightColor[2], neighbour->lightColor[0]);
    // Radius 20 shrinks the box to x -320 to -280 around the owner at -300. The neighbour's box
    // reaches only -322, so its link is dropped.
    LIGHT_SetLightRadius(light, 20.0f);
    EXPECT_EQ(light->box.maxX, light->position.x + 20 * UNIT);
    EXPECT_EQ(LightWorld::Link(neighbour, light), nullptr);

    // A spot light switches too; a static light does not.
    CDynamicSpotLight* spot =
        dynamic_cast<CDynamicSpotLight*>(LightWorld::AddLight("DynamicSpotLight", 0, 100, -400, 50, 2.0f));
    ASSERT_NE(spot, nullptr);
    // A dynamic spot light goes dark. A static light keeps its intensity of 2 when told to switch.
    LIGHT_SwitchLight(spot, false);
    EXPECT_EQ(spot->GetIntensity(), 0.0f);
    CLightObject* fixed = LightWorld::AddLight("LightObject", 0, 100, -400, 50, 2.0f);
    LIGHT_SwitchLight(fixed, false);
    EXPECT_EQ(fixed->GetIntensity(), 2.0f);
}

TEST_F(Lights, ALightItsScriptRestoresLightsWhatIsAroundItsPlacement)
{
    const std::array<float, 3> red = {1.0f, 0.2f, 0.2f};
    CMapObject* home = LightWorld::AddLit(-300, 0, 300);
    CMapObject* away = LightWorld::AddLit(300, 0, -300);
    CLightObject* light = LightWorld::AddLight("DynamicLight", -300, 40, 300, 80, 1.0f, red);
    // The place the map gave it, which "restoreself" returns to.
    light->previousPosition = light->position; // where the map placed it
    light->LinkToObjects();
    ASSERT_NE(LightWorld::Link(home, light), nullptr);
    // Its script took it across the room.
    LightWorld::Place(light, 300, 40, -300);
    // Relinking at the new place takes the objects there and drops those at home.
    light->RelinkToWorld();
    ASSERT_NE(LightWorld::Link(away, light), nullptr);
    ASSERT_EQ(LightWorld::Link(home, light), nullptr);

    // The light's script command moves it back to its placement and relinks objects and faces, in
    // both directions.
    GAMEWORLD_RunAICommand(light, "restoreself", false);
    EXPECT_EQ(light->position.x, -300 * UNIT);
    EXPECT_EQ(light->position.z, 300 * UNIT);
    EXPECT_NE(LightWorld::Link(home, light), nullptr);
    EXPECT_EQ(LightWorld::Link(away, light), nullptr);
    EXPECT_TRUE(Lists(light, home));
    EXPECT_FALSE(Lists(light, away));
    EXPECT_FALSE(light->faces.empty());
    // Nine ticks cover the eight a link may take to fade in, so home is red again and the object
    // left behind is white.
    LightWorld::Tick(9);
    EXPECT_LT(home->lightColor[1], home->lightColor[0]) << "lit red again";
    ExpectColour(away, {1, 1, 1}, "left in the dark");
}

TEST_F(Lights, TheAggregateLightingSwitchUnlinksAndLinksEveryLight)
{
    const std::array<float, 3> red = {1.0f, 0.2f, 0.2f};
    CLightObject* light = LightWorld::AddLight("LightObject", -300, 50, 300, 100, 1.0f, red);
    CMapObject* object = LightWorld::AddLit(-300, 0, 300);
    LightWorld::Tick();
    ExpectColour(object, Expected(red, 1.0f, 8), "on");
    ASSERT_NE(vid_aggregatelighting.GetChangeCallback(), nullptr);

    vid_aggregatelighting.SetValue(false);
    // SetValue alone is not relied on to apply the change, so the test calls the change callback
    // itself, as the game does. Off drops every link on both sides and leaves objects white.
    vid_aggregatelighting.GetChangeCallback()(&vid_aggregatelighting);
    EXPECT_TRUE(object->lightLinks.empty());
    EXPECT_TRUE(light->objectsInRange.empty());
    ExpectColour(object, {1, 1, 1}, "off");
    // Moving links nothing while it is off.
    LightWorld::Place(object, -310, 0, 300);
    // While it is off, moving and ticking relink nothing.
    LightWorld::Tick();
    EXPECT_TRUE(object->lightLinks.empty());

    vid_aggregatelighting.SetValue(true);
    // Turning it on again links each object once and lights it at full fade straight away.
    vid_aggregatelighting.GetChangeCallback()(&vid_aggregatelighting);
    ASSERT_NE(LightWorld::Link(object, light), nullptr);
    EXPECT_EQ(std::count(light->objectsInRange.begin(), light->objectsInRange.end(), object), 1);
    ExpectColour(object, Expected(red, 1.0f, 8), "on again");
}

TEST_F(Lights, APlacedDynamicLightRunsTheScriptItsRecordNames)
{
    ObjectType* type = OBJECTTYPE_FindType("DynamicLight");
    // Builds a placed thing's record whose tail ends with a length word and then the script name.
    // claimed is the length the record states, which may differ from the bytes that follow.
    const auto read = [type](const std::string& name, uint32_t claimed) {
        std::vector<uint8_t> tail = FIXTURE_Words({1, 1, 1, 1, 40}, {0, claimed});
        tail.insert(tail.end(), name.begin(), name.end());
        std::string bytes;
        for (uint8_t b : FIXTURE_ThingRecord(0, 50, 0, 0, 0, 0, 0, tail))
            bytes += char(b);
        CMemoryFile stream;
        stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
        type->ReadMapData(type, stream);
    };
    const struct {
        std::string name;
        uint32_t claimed;
        const char* error; // the start of the error, or null
    } cases[] = {
        {"dynamiclight.txt", 16, nullptr},
        {"", 0, nullptr},
        {"nosuchscript.txt", 16,
         "CDynamicLight::Read: Couldn't find script \"nosuchscript.txt\" for map object \"DynamicLight\"!"},
        {std::string(300, 'a'), 300, "CDynamicLight::Read: A text of 300 characters in a thing of type"},
        {"short.txt", 40, "CDynamicLight::Read: The script name of a thing of type \"DynamicLight\""},
    };
    for (const auto& c : cases) {
        const int32_t before = OBJECT_GetNumObjects();
        const std::string error = RecoverableError([&] { read(c.name, c.claimed); });
        if (c.error) {
            // rfind from position 0 checks only that the error starts with the expected text.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            continue;
        }
        EXPECT_EQ(error, "") << c.name;
        // A good record adds exactly one object, at the index after the objects that were there.
        ASSERT_EQ(OBJECT_GetNumObjects(), before + 1);
        CDynamicLight* light = dynamic_cast<CDynamicLight*>(OBJECT_GetObject(before));
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(std::string(light->scriptName), c.name);
        // Either way it runs the lights' script.
        ASSERT_NE(light->script, nullptr);
        EXPECT_STREQ(light->script->name, "dynamiclight.txt");
        // 120 ticks pass and the light is still there: the read gives it no lifetime.
        LightWorld::Tick(120);
        EXPECT_NE(OBJECT_GetObjectIndex(light), -1);
    }
}

TEST_F(Lights, SaveLoadAndSaveGiveTheSameBytesForEveryLight)
{
    CMapObject* target = LightWorld::AddLit(320, 60, 320);
    CLightObject* light = LightWorld::AddLight("LightObject", 320, 80, 320, 60, 1.5f, {1, 0.5f, 0.25f}, 1);
    light->tag = 4;
    CSpotLight* spot = dynamic_cast<CSpotLight*>(LightWorld::AddLight("SpotLight", 310, 80, 320, 70, 2, {0, 1, 0}, 2));
    ASSERT_NE(spot, nullptr);
    spot->inner = 12.5f;
    spot->outer = 30;
    spot->SetAngle(1, 0xD0000000u);
    CDynamicLight* dynamic =
        dynamic_cast<CDynamicLight*>(LightWorld::AddLight("DynamicLight", 320, 30, 320, 50, 0.5f, {1, 1, 0}));
    ASSERT_NE(dynamic, nullptr);
    TEXT_Copy(dynamic->scriptName, "dynamiclight.txt");
    dynamic->on = 0;
    dynamic->lifetime = 33;
    dynamic->removeWithoutTarget = 1;
    dynamic->target = target;
    CDynamicSpotLight* dynamicSpot = dynamic_cast<CDynamicSpotLight*>(
        LightWorld::AddLight("DynamicSpotLight", 330, 30, 320, 50, 0.75f, {0, 0, 1}));
    ASSERT_NE(dynamicSpot, nullptr);
    dynamicSpot->inner = 5;
    dynamicSpot->outer = 10;
    dynamicSpot->on = 0;
    TEXT_Copy(dynamicSpot->scriptName, "dynamiclight.txt");
    LIGHT_LinkLightsToObjects();
    ASSERT_FALSE(dynamic->faces.empty());
    ASSERT_FALSE(light->faceTagGroups.empty());

    // Each kind must save the same bytes after a load. Its faces, groups, box and intensity must
    // come back as well, since these are rebuilt or read rather than compared through the bytes.
    for (CLightObject* original : {light, static_cast<CLightObject*>(spot), static_cast<CLightObject*>(dynamic),
                                   static_cast<CLightObject*>(dynamicSpot)}) {
        const std::string saved = SaveBytes(original);
        CLightObject* copy = LIGHT_Get(LoadBytes(original->type, saved));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(SaveBytes(copy), saved) << original->type->name;
        EXPECT_EQ(copy->faces, original->faces);
        EXPECT_EQ(copy->faceTagGroups, original->faceTagGroups);
        EXPECT_EQ(copy->box.minX, original->box.minX) << original->type->name;
        EXPECT_EQ(copy->GetIntensity(), original->GetIntensity());
    }
    // The light's part follows the map object's: the bytes of the record.
    CMemoryFile mapObjectPart;
    MAPOBJECT_Save(dynamic, mapObjectPart);
    const std::string saved = SaveBytes(dynamic);
    CMemoryFile tail;
    // Reads the tail of the saved record, which starts where the map object's own record ends, in
    // place from the saved string.
    tail.AttachBuffer(reinterpret_cast<uint8_t*>(const_cast<char*>(saved.data())) + mapObjectPart.GetSize(),
                      int32_t(saved.size()) - mapObjectPart.GetSize());
    mapObjectPart.Close();
    EXPECT_EQ(STREAM_ReadU32(tail), 0u);      // fade type
    EXPECT_EQ(STREAM_ReadF32(tail), 0.5f);    // intensity
    EXPECT_EQ(STREAM_ReadF32(tail), 50.0f);   // radius
    EXPECT_EQ(STREAM_ReadF32(tail), 1.0f);    // red
    EXPECT_EQ(STREAM_ReadF32(tail), 1.0f);    // green
    EXPECT_EQ(STREAM_ReadF32(tail), 0.0f);    // blue
    const uint32_t faces = STREAM_ReadU32(tail);
    // Each face and each group takes one 4-byte index. Seek with 1 skips forward from the current
    // place.
    tail.Seek(int32_t(faces * 4), 1);
    const uint32_t groups = STREAM_ReadU32(tail);
    tail.Seek(int32_t(groups * 4), 1);
    EXPECT_EQ(STREAM_ReadU8(tail), 1);        // removed without its target
    EXPECT_EQ(STREAM_ReadU8(tail), 0);        // off
    // The script name's length, 16 for "dynamiclight.txt", followed by its bytes. The lifetime
    // then ends the record with nothing left over.
    EXPECT_EQ(STREAM_ReadU32(tail), 16u);
    tail.Seek(16, 1);
    EXPECT_EQ(STREAM_ReadU32(tail), 33u);     // lifetime
    EXPECT_EQ(STREAM_BytesLeft(tail), 0u);
}

TEST_F(Lights, ADamagedSavedLightIsRefused)
{
    CDynamicLight* light =
        dynamic_cast<CDynamicLight*>(LightWorld::AddLight("DynamicLight", -300, 20, 300, 60, 1.0f, {1, 1, 1}));
    ASSERT_EQ(light->faces, std::vector<uint32_t>{0});
    const std::string saved = SaveBytes(light);
    CMemoryFile part;
    MAPOBJECT_Save(light, part);
    const size_t tail = size_t(part.GetSize());
    part.Close();
    // The offsets count from the end of the map object's part: a fade-type word and five floats
    // make 24 bytes, then the face count and the light's one face make 8 more. Then come the group
    // count, taken as holding no groups, and two flag bytes, which lead to the script name's
    // length word.
    const size_t faceCount = tail + 24, groupCount = faceCount + 8, script = groupCount + 4 + 2;
    // Writes a word little-endian into a copy of the record at the given offset.
    const auto withWord = [&saved](size_t at, uint32_t word) {
        std::string bytes = saved;
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char(word >> (8 * i));
        return bytes;
    };
    // Puts the 11-character name and its length at the script's place, so the load gets as far as
    // looking up a script that does not exist.
    std::string named = saved.substr(0, script);
    const std::string unknown = "unknown.txt";
    for (int i = 0; i < 4; ++i)
        named += char(uint32_t(unknown.size()) >> (8 * i));
    named += unknown + saved.substr(script + 4);
    const struct {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"cut short", saved.substr(0, saved.size() - 1), "CLightObject::Load: The saved record of a light"},
        {"cut in the faces", saved.substr(0, faceCount + 2), "CLightObject::Load: The saved record of a light"},
        {"more faces than bytes", withWord(faceCount, 0x40000000), "CLightObject::Load: The saved record"},
        {"a face the map lacks", withWord(faceCount + 4, MAP_GetNumFaces()), "CLightObject::Load: The saved record"},
        {"a group the map lacks", withWord(groupCount, 1), "CLightObject::Load: The saved record"},
        {"a script name over its field", withWord(script, 300), "CLightObject::Load: The saved record"},
        {"a script that is not there", named, "CLightObject::Load: Couldn't find script \"unknown.txt\""},
    };
    ObjectType* type = light->type;
    for (const auto& c : cases) {
        std::string bytes = c.bytes;
        const std::string error = RecoverableError([&] {
            CObject* object = OBJECT_CreateObject(type);
            CMemoryFile stream;
            stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
            type->Load(object, stream);
        });
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
    }
}

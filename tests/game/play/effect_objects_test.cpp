// Coronas, lasers and camera textures: their keys, the corona's colour
// word and fade, the laser's life, fade, growth and damage along its beam,
// the faces a camera texture collects, and their saved records.
#include "core/error.h"
#include "core/memory_file.h"
#include "game/play/camera_texture_object.h"
#include "game/play/corona_object.h"
#include "game/play/laser_object.h"
#include "tests/game/play/game_world.h"
#include "tests/game/play/map_fixture.h"
#include "tests/game/play/object_record_support.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Four types for these tests. Glow is a corona with a texture and size. Beam is a laser whose
// colour 255 64 8 packs to 0xFFFF4008 with full alpha; it grows half a unit a tick and lives 60
// ticks before a 30-tick fade. BurningBeam sets only a damage list. Target is a map object with
// 100 health for that beam to hit.
const char* const kEffectTypes = R"(
Glow : CoronaObject
{
    texture = "glow.png"
    size = 12.5
}
Beam : LaserObject
{
    color = 255 64 8
    thickness = 2
    growth = 0.5
    lifetime = 60
    fadeouttime = 30
    texture = "beam.png"
}
BurningBeam : LaserObject
{
    damage = { 5, 6, 7 }
}
Target : MapObject
{
    health = 100
}
)";

// The fixture and the map test both load this one package, so the types above exist in each world.
std::vector<std::vector<GameFile>> EffectPackage()
{
    return {{{"objectdef/effects.txt", kEffectTypes}}};
}

class EffectObjects : public testing::Test {
protected:
    // Each test gets a fresh world with no maps and only the effect package.
    void SetUp() override { m_world = std::make_unique<GameWorld>(std::vector<GameFile>{}, EffectPackage()); }
    void TearDown() override
    {
        // Tests set the time scale to 0, and it is put back here as well, so a test that stops
        // early at a failed assertion does not leave time frozen for the next one.
        MAP_SetTimeScale(1.0f);
        m_world.reset();
    }

    std::unique_ptr<GameWorld> m_world;
};

} // namespace

TEST_F(EffectObjects, ACoronaTakesItsColourWordAndFadesTowardItsTargetBy32)
{
    CCoronaObject* glow = TEST_Create<CCoronaObject>("Glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_STREQ(glow->textureName, "glow.png");
    EXPECT_FLOAT_EQ(glow->size, 12.5f);
    // The word's bytes in the file: blue, green, red, alpha.
    std::string tail = {'\0', '\0', '\xFF', '\x80'};
    CMemoryFile record;
    record.AttachBuffer(reinterpret_cast<uint8_t*>(tail.data()), 4);
    // ReadMapTail takes the 4 bytes as one word, 0x80FF0000 here, and splits it into channels; its
    // alpha byte becomes both the current and the target alpha.
    glow->ReadMapTail(record);
    EXPECT_EQ(glow->red, 255u);
    EXPECT_EQ(glow->green, 0u);
    EXPECT_EQ(glow->blue, 0u);
    EXPECT_EQ(glow->alpha, 128);
    EXPECT_EQ(glow->targetAlpha, 128);

    // Each case sets visibility, start alpha and target, then lists the alpha after each tick. A
    // visible corona moves 32 toward its target and stops on it: 192 + 32 would pass 200, so it
    // lands on 200. An invisible one falls 32 a tick down to 0, whatever its target.
    struct Case {
        uint8_t visible;
        int32_t alpha, target;
        std::vector<int32_t> schedule;
    } cases[] = {
        {1, 0, 200, {32, 64, 96, 128, 160, 192, 200, 200}},
        {0, 100, 200, {68, 36, 4, 0, 0}},
        {1, 200, 200, {200}}, // no change, no rebuild
    };
    for (const Case& c : cases) {
        glow->visible = c.visible;
        glow->alpha = c.alpha;
        glow->targetAlpha = c.target;
        // The colour starts in step with the alpha, so the check below proves each tick rewrites
        // the top byte to the new alpha and leaves the red channel 0xFF0000 alone.
        glow->colour = uint32_t(c.alpha) << 24 | 0xFF0000u;
        for (size_t tick = 0; tick < c.schedule.size(); ++tick) {
            glow->type->Tick(glow);
            EXPECT_EQ(glow->alpha, c.schedule[tick]) << "tick " << tick + 1 << " from " << c.alpha;
            EXPECT_EQ(glow->colour, uint32_t(glow->alpha) << 24 | 0xFF0000u);
        }
    }
}

TEST_F(EffectObjects, SmallInvisibleTypesStartWithTheMarkerDefaults)
{
    for (const char* name : {"CoronaObject", "CameraTextureObject", "SpawnerObject"}) {
        CMapObject* object = TEST_Create<CMapObject>(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->radius, 8 * UNIT) << name;
        EXPECT_EQ(object->height, 16 * UNIT) << name;
        EXPECT_EQ(object->speed[0], 4 * UNIT) << name;
        EXPECT_EQ(object->GetFlags(), 19u) << name;
    }
    // A camera texture sets up as every map object does.
    EXPECT_EQ(OBJECTTYPE_FindType("CameraTextureObject")->Init, OBJECTTYPE_FindType("MapObject")->Init);
}

TEST_F(EffectObjects, ALaserShinesFadesAndGoesOnSchedule)
{
    CLaserObject* beam = TEST_Create<CLaserObject>("Beam");
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->colour, 0xFFFF4008u);
    EXPECT_EQ(beam->thickness, 2 * UNIT);
    EXPECT_STREQ(beam->textureName, "beam.png");
    EXPECT_EQ(beam->length, 0.0f);
    // A length is set by hand so the end of the test can show that ticks without damage leave it
    // untouched.
    beam->length = 40.0f;

    // Time standing still holds the laser as it is.
    MAP_SetTimeScale(0.0f);
    beam->type->Tick(beam);
    EXPECT_EQ(beam->age, 0);
    MAP_SetTimeScale(1.0f);

    // Alpha stays 255 through the 60-tick lifetime, then is 255 × (90 − age) / 30, truncated: age
    // 61 gives 246.5 → 246, age 75 gives 127.5 → 127, age 89 gives 8.5 → 8.
    struct Expected {
        int32_t age;
        uint32_t alpha;
    } expected[] = {{1, 255}, {59, 255}, {60, 255}, {61, 246}, {75, 127}, {89, 8}};
    size_t next = 0;
    for (int32_t age = 1; age < 90; ++age) {
        beam->type->Tick(beam);
        ASSERT_EQ(beam->age, age);
        // Thickness grows by 0.5 units every tick from its 2-unit start; at age 10 it is 7 units.
        EXPECT_EQ(beam->thickness, 2 * UNIT + age * UNIT / 2);
        if (next < std::size(expected) && expected[next].age == age) {
            EXPECT_EQ(beam->colour >> 24, expected[next].alpha) << "age " << age;
            EXPECT_EQ(beam->colour & 0xFFFFFF, 0xFF4008u);
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(expected));
    // No damage at this skill: nothing traced, the length stays.
    EXPECT_EQ(beam->length, 40.0f);
    EXPECT_FALSE(beam->flags & OBJECT_FLAG_REMOVED);
    // Age 90 ends lifetime plus fade, and this tick marks the laser removed.
    beam->type->Tick(beam);
    EXPECT_TRUE(beam->flags & OBJECT_FLAG_REMOVED);
}

TEST_F(EffectObjects, MalformedLaserDamageStopsTheGame)
{
    // With the catcher in scope, a fatal error arrives here as a FatalErrorThrown, whose text is
    // searched for the expected message.
    FatalErrorCatcher catcher;
    ObjectType* type = OBJECTTYPE_FindType("Beam");
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"1, 2, 3 }", "CLaserObject::ParseEntry: Expected '{' in \"damage\" definition."},
        {"{ 1 2, 3 }", "CLaserObject::ParseEntry: Expected ',' in \"damage\" definition."},
        {"{ 1, 2, 3 ]", "CLaserObject::ParseEntry: Expected '}' in \"damage\" definition."},
    };
    for (const auto& c : cases) {
        std::string error;
        try {
            TEST_ParseEntry(type, "damage", c.text);
        } catch (const FatalErrorThrown& thrown) {
            error = thrown.what();
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n" << error;
    }
    // A well-formed list is accepted. size, a corona key, is not one the laser knows and is
    // refused.
    EXPECT_TRUE(TEST_ParseEntry(type, "damage", "{ 1, 2, 3 }"));
    EXPECT_FALSE(TEST_ParseEntry(type, "size", "3"));
}

TEST_F(EffectObjects, SaveLoadAndSaveAgainGiveTheSameBytes)
{
    CCoronaObject* glow = TEST_Create<CCoronaObject>("Glow");
    glow->position = {UNIT, 2 * UNIT, 3 * UNIT};
    glow->colour = 0x80402010u;
    glow->alpha = 0x80;
    glow->visible = 1;
    CLaserObject* beam = TEST_Create<CLaserObject>("Beam");
    beam->origin = {-UNIT, 5, 7 * UNIT};
    beam->angles[0] = 0x40000000u;
    beam->angles[1] = 0x12345678u;
    beam->angles[2] = 9;
    beam->length = 123.5f;
    CCameraTextureObject* camera = TEST_Create<CCameraTextureObject>("CameraTextureObject");
    camera->tag = 4;
    // Each record is saved, loaded into a new object and saved again; the two byte strings must
    // match.
    for (CObject* object : std::initializer_list<CObject*>{glow, beam, camera}) {
        const std::string first = TEST_SaveRecord(object);
        CObject* loaded = TEST_LoadRecord(object->type, first);
        EXPECT_EQ(TEST_SaveRecord(loaded), first) << object->type->name;
    }
    // The corona keeps its channels from the packed colour.
    CCoronaObject* loaded = dynamic_cast<CCoronaObject*>(TEST_LoadRecord(glow->type, TEST_SaveRecord(glow)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->red, 0x40u);
    EXPECT_EQ(loaded->green, 0x20u);
    EXPECT_EQ(loaded->blue, 0x10u);
    EXPECT_EQ(loaded->visible, 1);
    // A record cut short refuses the saved game.
    const std::string laser = TEST_SaveRecord(beam);
    // Dropping the record's last byte makes the load throw CRecoverableError rather than read past
    // the end.
    EXPECT_THROW(TEST_LoadRecord(beam->type, laser.substr(0, laser.size() - 1)), CRecoverableError);
}

TEST(EffectObjectsOnAMap, ACameraTextureCollectsTheFacesOfItsTagAndALaserHurtsWhatItCrosses)
{
    FixtureMap map = FIXTURE_Room(256, 128);
    map.faces[4].tag = 7; // the south wall
    map.faces[5].tag = 7; // the north wall
    map.faces[2].tag = 8;
    // The two cameras give their tag as a string, 7 and 0, and the target is placed where the beam
    // will pass.
    map.things = {
        {"PlayerStart", FIXTURE_ThingRecord(0, 0, -200)},
        {"CameraTextureObject", FIXTURE_ThingRecord(0, 64, 0, 0, 0, 0, 0, {}, "7")},
        {"CameraTextureObject", FIXTURE_ThingRecord(0, 64, 0, 0, 0, 0, 0, {}, "0")},
        {"Target", FIXTURE_ThingRecord(0, 0, 0, 0, 0, 0, 3)},
    };
    GameWorld world({{"room.map", FIXTURE_Encode(map)}}, EffectPackage());
    ASSERT_TRUE(MAP_ChangeMap("room"));
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));

    CObjectIterator cameras("CameraTextureObject");
    const CCameraTextureObject* tagged = dynamic_cast<const CCameraTextureObject*>(cameras.Next());
    const CCameraTextureObject* untagged = dynamic_cast<const CCameraTextureObject*>(cameras.Next());
    ASSERT_NE(tagged, nullptr);
    ASSERT_NE(untagged, nullptr);
    EXPECT_EQ(tagged->tag, 7);
    // Only faces 4 and 5 carry tag 7, and they come back in index order. Face 2, with tag 8, is
    // left out, and the camera with tag 0 collects nothing.
    EXPECT_EQ(tagged->faces, (std::vector<uint32_t>{4, 5}));
    EXPECT_TRUE(untagged->faces.empty());
    // A saved game gives the faces back from the tag.
    CCameraTextureObject* loaded =
        dynamic_cast<CCameraTextureObject*>(TEST_LoadRecord(tagged->type, TEST_SaveRecord(const_cast<CCameraTextureObject*>(tagged))));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->faces, (std::vector<uint32_t>{4, 5}));

    // A burning beam from the south along +z crosses the target and ends on
    // the north wall, 356 units on.
    CObjectIterator targets("Target");
    CMapObject* target = MAPOBJECT_GetMapObject(targets.Next());
    ASSERT_NE(target, nullptr);
    CLaserObject* beam = dynamic_cast<CLaserObject*>(OBJECT_CreateObject(OBJECTTYPE_FindType("BurningBeam")));
    ASSERT_NE(beam, nullptr);
    // From z = −100 along +z, the 356-unit length puts the beam's end at z = 256. Crossing the
    // target takes 5 of its 100 health, the first of BurningBeam's damage values.
    beam->origin = {0, 8 * UNIT, -100 * UNIT};
    beam->type->Tick(beam);
    EXPECT_FLOAT_EQ(beam->length, 356.0f);
    EXPECT_EQ(target->health, 95);
    // Environment damage waits for the target's cooldown.
    beam->type->Tick(beam);
    EXPECT_EQ(target->health, 95);
    // Turned aside, the beam misses.
    target->environmentCooldown = 0;
    beam->angles[0] = 0x40000000u;
    beam->type->Tick(beam);
    EXPECT_EQ(target->health, 95);
    EXPECT_FLOAT_EQ(beam->length, 256.0f);
}

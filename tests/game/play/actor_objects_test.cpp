// Sound objects, spawners, sentries and wave missiles: their keys and map
// records, what the script runtimes reach of them, the clocks of the
// moving kinds, the spawner's precache and its saved list, and the saved
// records of all four.
#include "core/error.h"
#include "core/memory_file.h"
#include "game/play/player.h"
#include "game/play/sentry_object.h"
#include "game/play/sound_object.h"
#include "game/play/spawner_object.h"
#include "game/play/wave_missile_object.h"
#include "game/script/game_script.h"
#include "tests/game/play/game_world.h"
#include "tests/game/play/map_fixture.h"
#include "tests/game/play/object_record_support.h"
#include "game/world/map.h"
#include "game/world/mesh.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Both Loud's 150 and Quiet's -5 fall outside 0 to 100, so the first test can show that the volume
// is clamped to 100 and to 0. Weaver's fractional xamplitude shows the conversion to UNIT steps.
// Swinger's nofreeze is what lets its clock keep running in the sentry test. ImpA, ImpB and ImpC
// are plain types used only as spawner entries.
const char* const kActorTypes = R"(
Hum : SoundObject
{
    sound = "hum.wav"
    volume = 40
    script = "hum.txt"
}
Loud : SoundObject
{
    volume = 150
}
Quiet : SoundObject
{
    volume = -5
}
ImpA : MapObject
{
}
ImpB : MapObject
{
}
ImpC : MapObject
{
}
Pillar : MeshMapObject
{
    mesh = "pillar.x"
}
Swinger : SentryObject
{
    + nofreeze
}
Weaver : WaveMissileObject
{
    xamplitude = 4.5
    yamplitude = -2
    frequency = 0.25
    health = 3
}
)";

// The sound object's script sets its volume every tick it runs.
const char* const kHumScript = R"(
state spawn
{
    mainloop
    {
        setintproperty("volume", 42);
    }
}
)";

// A text mesh that is mounted as meshes/pillar.x; the precache test looks for it by that name
// before and after the spawner precaches the Pillar type.
const char* const kPillarMesh =
    "xof 0303txt 0032\nFrame Pillar { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }\n";

class ActorObjects : public testing::Test {
protected:
    void SetUp() override
    {
        // Every test gets a fresh world with the three files mounted together in the second,
        // nested group; the first group is empty.
        m_world = std::make_unique<GameWorld>(
            std::vector<GameFile>{},
            std::vector<std::vector<GameFile>>{{{"objectdef/actors.txt", kActorTypes},
                                                {"aiscripts/hum.txt", kHumScript},
                                                {"meshes/pillar.x", kPillarMesh}}});
    }
    // The time scale and the freeze action are global, so a test that sets 0.5 or
    // FREEZE_MAP_OBJECTS would change the next test's ticks if they were not put back here. The
    // world is released last.
    void TearDown() override
    {
        MAP_SetTimeScale(1.0f);
        GAMESCRIPT_SetFreezeAction(0);
        m_world.reset();
    }

    // Reads one thing record of the type; the stream must end after it.
    template <class T> static T* Read(const char* type, const std::vector<uint8_t>& record)
    {
        // The string copy gives AttachBuffer a mutable buffer that outlives the read.
        std::string bytes(record.begin(), record.end());
        CMemoryFile stream;
        stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
        ObjectType* objectType = OBJECTTYPE_FindType(type);
        // ReadMapData parses one record from the stream and adds the object it builds to the
        // object list.
        objectType->ReadMapData(objectType, stream);
        // If the position equals the record size, the reader consumed every byte and no more; a
        // field read with the wrong width would leave it short or past the end.
        EXPECT_EQ(stream.GetPosition(), int32_t(record.size())) << type;
        // The new object is taken to be the last in the list. dynamic_cast gives nullptr for any
        // other class, which the callers assert against.
        return dynamic_cast<T*>(OBJECT_GetObject(OBJECT_GetNumObjects() - 1));
    }

    std::unique_ptr<GameWorld> m_world;
};

// Turns a brace list into a vector so it can be passed to Concat and FIXTURE_ThingRecord.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes)
{
    return bytes;
}

// a is taken by value, so the caller's vector is left unchanged and the joined copy is returned.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Replaces the first occurrence of what in the bytes.
std::string Patch(std::string bytes, const std::string& what, const std::string& with)
{
    const size_t at = bytes.find(what);
    // A pattern that is no longer in the record is reported here, at the patch, instead of
    // surfacing later as a confusing load result.
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos)
        bytes.replace(at, what.size(), with);
    return bytes;
}

// These are the value's four bytes in host order; the record patches below use them for 32-bit
// fields, such as Word(2) for a spawn index of 2.
std::string Word(uint32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

} // namespace

TEST_F(ActorObjects, SoundObjectsKeepTheirSoundAndAVolumeFrom0To100)
{
    // Hum keeps its 40. Loud's 150 becomes 100 and Quiet's -5 becomes 0. The bare SoundObject type
    // starts at 0. GetIntProperty("volume") must read the same field that scripts write.
    const struct {
        const char* type;
        int32_t volume;
    } cases[] = {{"Hum", 40}, {"Loud", 100}, {"Quiet", 0}, {"SoundObject", 0}};
    for (const auto& c : cases) {
        CSoundObject* sound = TEST_Create<CSoundObject>(c.type);
        ASSERT_NE(sound, nullptr) << c.type;
        EXPECT_EQ(sound->volume, c.volume) << c.type;
        EXPECT_EQ(sound->GetIntProperty("volume"), c.volume) << c.type;
        EXPECT_EQ(sound->radius, 0) << c.type;
        EXPECT_EQ(sound->mass, 0.0f) << c.type;
    }
    CSoundObject* hum = TEST_Create<CSoundObject>("Hum");
    EXPECT_STREQ(SOUNDOBJECT_GetSoundName(hum), "hum.wav");
    // Its script runs; nothing moves it.
    hum->velocity = {UNIT, 0, 0};
    hum->type->Tick(hum);
    EXPECT_EQ(hum->volume, 42);
    EXPECT_EQ(hum->position.x, 0);
    // Time standing still does not stop it.
    MAP_SetTimeScale(0.0f);
    hum->volume = 7;
    hum->type->Tick(hum);
    EXPECT_EQ(hum->volume, 42);
}

TEST_F(ActorObjects, ASpawnerHandsOutItsTypesInOrderAndItsSpawnTag)
{
    // The two trailing bytes, 0x34 then 0x12, are read low byte first as spawnTag 0x1234. The 5
    // passed among the thing fields comes back as tag.
    CSpawnerObject* spawner = Read<CSpawnerObject>("SpawnerObject", FIXTURE_ThingRecord(0, 0, 0, 0, 0, 0, 5, Bytes({0x34, 0x12})));
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->spawnTag, 0x1234);
    EXPECT_EQ(spawner->tag, 5);
    for (const char* name : {"ImpA", "ImpB"})
        SPAWNER_AddSpawnType(spawner, OBJECTTYPE_FindType(name));
    EXPECT_EQ(SPAWNER_GetNumSpawnTypes(spawner), 2);
    EXPECT_EQ(SPAWNER_GetSpawnType(spawner, 1), OBJECTTYPE_FindType("ImpB"));
    // Valid indexes run from 0 to count - 1; both 2 and -1 fall outside and give nullptr.
    EXPECT_EQ(SPAWNER_GetSpawnType(spawner, 2), nullptr);
    EXPECT_EQ(SPAWNER_GetSpawnType(spawner, -1), nullptr);
    EXPECT_EQ(SPAWNER_GetSpawnIndex(spawner), 0u);
    SPAWNER_SetSpawnIndex(spawner, 1);
    EXPECT_EQ(SPAWNER_GetSpawnIndex(spawner), 1u);
    CMapObject* spawned = TEST_Create<CMapObject>("ImpA");
    // The spawned object's tag takes the spawner's whole spawnTag, 0x1234 here, not just one of
    // its bytes.
    SPAWNER_CopySpawnerByte(spawned, spawner);
    EXPECT_EQ(spawned->tag, 0x1234);
    // Set-up again keeps the list but starts it over.
    spawner->Initialize();
    EXPECT_EQ(spawner->spawnTypes.size(), 2u);
    EXPECT_EQ(spawner->spawnIndex, 0u);
}

TEST_F(ActorObjects, ASpawnerPrecachesWhatItSpawnsWithObjectsThatAreGoneAtOnce)
{
    CPlayer* player = TEST_Create<CPlayer>("Player");
    ASSERT_NE(player, nullptr);
    CSpawnerObject* spawner = TEST_Create<CSpawnerObject>("SpawnerObject");
    for (const char* name : {"Pillar", "Player", "ImpA"})
        spawner->spawnTypes.push_back(OBJECTTYPE_FindType(name));
    // The count is taken before precaching, so any object the precache builds for a type must
    // already be deleted when it returns.
    const int32_t before = OBJECT_GetNumObjects();
    // This guard makes the later check prove that the precache itself loaded the mesh.
    ASSERT_EQ(MESH_FindMesh("pillar.x"), nullptr);
    spawner->PrecacheMesh();
    spawner->PrecacheTexture();
    EXPECT_NE(MESH_FindMesh("pillar.x"), nullptr);
    EXPECT_EQ(OBJECT_GetNumObjects(), before);
    // The one player is only given to the precache, never made: it stays.
    EXPECT_EQ(PLAYER_GetPlayer(), player);
    // The player is still at index 0, so it was neither replaced nor moved by the precache.
    EXPECT_EQ(OBJECT_GetObjectIndex(player), 0);
}

TEST_F(ActorObjects, ASavedSpawnerListDropsTypesThatAreGoneAndRefusesDamage)
{
    CSpawnerObject* spawner = TEST_Create<CSpawnerObject>("SpawnerObject");
    for (const char* name : {"ImpA", "ImpB", "ImpC"})
        spawner->spawnTypes.push_back(OBJECTTYPE_FindType(name));
    spawner->spawnIndex = 2;
    spawner->spawnTag = 9;
    const std::string saved = TEST_SaveRecord(spawner);

    CSpawnerObject* loaded = dynamic_cast<CSpawnerObject*>(TEST_LoadRecord(spawner->type, saved));
    ASSERT_NE(loaded, nullptr);
    // A plain round trip keeps all three types in order, along with the index and the tag.
    EXPECT_EQ(loaded->spawnTypes, spawner->spawnTypes);
    EXPECT_EQ(loaded->spawnIndex, 2u);
    EXPECT_EQ(loaded->spawnTag, 9);

    // ImpB left with its mod: the next spawn is still ImpC.
    CSpawnerObject* thinned =
        dynamic_cast<CSpawnerObject*>(TEST_LoadRecord(spawner->type, Patch(saved, "ImpB", "ImpX")));
    ASSERT_NE(thinned, nullptr);
    EXPECT_EQ(thinned->spawnTypes,
              (std::vector<ObjectType*>{OBJECTTYPE_FindType("ImpA"), OBJECTTYPE_FindType("ImpC")}));
    EXPECT_EQ(thinned->spawnIndex, 1u);

    // The list's part of the record: index, tag, count, then the names.
    const std::string list = Word(2) + std::string("\x09\x00", 2) + Word(3);
    // Each of these must raise CRecoverableError and not crash or read past the buffer: an index
    // of 4 for three entries, a count of 1000 with bytes for only three names, a length of 40
    // before "ImpA", and a record cut short by two bytes.
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"an index past the list", Patch(saved, list, Word(4) + std::string("\x09\x00", 2) + Word(3))},
        {"a count beyond the bytes", Patch(saved, list, Word(2) + std::string("\x09\x00", 2) + Word(1000))},
        {"a name longer than a type name", Patch(saved, Word(4) + "ImpA", Word(40) + "ImpA")},
        {"a record cut short", saved.substr(0, saved.size() - 2)},
    };
    for (const auto& c : damaged)
        EXPECT_THROW(TEST_LoadRecord(spawner->type, c.bytes), CRecoverableError) << c.what;
}

TEST_F(ActorObjects, ASentryReadsItsPathFromTheMapAndRunsItsClockWithTheMapsTime)
{
    // The tail holds three integer amplitudes (16, -8, 0), then three float periods and an integer
    // time offset of 30, then one useCosine byte for each axis (0, 1, 0), then a facing word of 1.
    // The amplitudes are whole units, so 16 becomes 16 * UNIT.
    const std::vector<uint8_t> tail = Concat(Concat(FIXTURE_Words({}, {16, uint32_t(-8), 0}),
                                                    FIXTURE_Words({2.0f, 0.5f, 0.0f}, {30})),
                                             Concat(Bytes({0, 1, 0}), FIXTURE_Words({}, {1})));
    CSentryObject* sentry = Read<CSentryObject>("SentryObject", FIXTURE_ThingRecord(0, 0, 0, 0, 0, 0, 0, tail));
    ASSERT_NE(sentry, nullptr);
    const SentryMotion& motion = sentry->motion;
    EXPECT_EQ(motion.amplitude[0], 16 * UNIT);
    EXPECT_EQ(motion.amplitude[1], -8 * UNIT);
    EXPECT_FLOAT_EQ(motion.period[0], 2.0f);
    EXPECT_FLOAT_EQ(motion.period[1], 0.5f);
    EXPECT_EQ(motion.timeOffset, 30);
    EXPECT_EQ(motion.useCosine[1], 1);
    EXPECT_EQ(motion.facing, 1u);
    // The accessor returns the address of the member itself, so writes through it change the
    // sentry.
    EXPECT_EQ(SENTRY_GetSentryMotion(sentry), &sentry->motion);

    CSentryObject* swinger = TEST_Create<CSentryObject>("Swinger");
    ASSERT_NE(swinger, nullptr);
    MAP_SetTimeScale(0.5f);
    // At a time scale of 0.5, the plain sentry gains 0.5 per tick and holds still while
    // FREEZE_MAP_OBJECTS is set: 0.5, 0.5, 1.0. Swinger, with nofreeze, gains a full 1.0 on every
    // tick whatever the freeze or the scale: 1, 2, 3.
    const struct {
        uint32_t freeze;
        float sentryClock, swingerClock; // after the tick
    } ticks[] = {{0, 0.5f, 1.0f}, {FREEZE_MAP_OBJECTS, 0.5f, 2.0f}, {0, 1.0f, 3.0f}};
    for (const auto& t : ticks) {
        GAMESCRIPT_SetFreezeAction(t.freeze);
        // Both objects tick under the same freeze state in each round, so their clocks can be
        // compared row by row.
        for (CSentryObject* s : {sentry, swinger})
            s->type->Tick(s);
        EXPECT_FLOAT_EQ(sentry->motion.clock, t.sentryClock) << t.freeze;
        EXPECT_FLOAT_EQ(swinger->motion.clock, t.swingerClock) << t.freeze;
    }
    // Set-up starts the clock again.
    swinger->Initialize();
    EXPECT_EQ(swinger->motion.clock, 0.0f);
}

TEST_F(ActorObjects, AWaveMissileTakesItsWaveFromItsTypeAndKeepsTheMeshKeys)
{
    CWaveMissileObject* weaver = TEST_Create<CWaveMissileObject>("Weaver");
    ASSERT_NE(weaver, nullptr);
    // The type's 4.5 becomes 4 * UNIT + UNIT / 2. No zamplitude is given, so the third axis stays
    // 0.
    EXPECT_EQ(weaver->wave.amplitude[0], 4 * UNIT + UNIT / 2);
    EXPECT_EQ(weaver->wave.amplitude[1], -2 * UNIT);
    EXPECT_EQ(weaver->wave.amplitude[2], 0);
    EXPECT_FLOAT_EQ(weaver->wave.frequency, 0.25f);
    EXPECT_EQ(weaver->health, 3);
    // The mesh object's defaults reach the new kinds.
    EXPECT_FLOAT_EQ(weaver->scale[0], 1.0f);
    EXPECT_FLOAT_EQ(weaver->outlineThickness, 0.5f);
    // Weaver sets no radius, so 8 * UNIT comes from the defaults it inherits.
    EXPECT_EQ(weaver->radius, 8 * UNIT);
    EXPECT_EQ(WAVEMISSILE_GetWaveMissileMotion(weaver), &weaver->wave);
    // A frozen tick leaves the clock at 0, since Weaver lacks nofreeze. The next tick, at the time
    // scale of 1 restored by TearDown, adds 1.0.
    GAMESCRIPT_SetFreezeAction(FREEZE_MAP_OBJECTS);
    weaver->type->Tick(weaver);
    EXPECT_EQ(weaver->wave.clock, 0.0f);
    GAMESCRIPT_SetFreezeAction(0);
    weaver->type->Tick(weaver);
    EXPECT_EQ(weaver->wave.clock, 1.0f);
}

TEST_F(ActorObjects, SaveLoadAndSaveAgainGiveTheSameBytes)
{
    CSoundObject* hum = TEST_Create<CSoundObject>("Hum");
    hum->position = {3, 4, 5};
    hum->health = 17;
    CSpawnerObject* spawner = TEST_Create<CSpawnerObject>("SpawnerObject");
    spawner->spawnTypes = {OBJECTTYPE_FindType("ImpC"), OBJECTTYPE_FindType("ImpA")};
    spawner->spawnIndex = 1;
    spawner->spawnTag = 77;
    CSentryObject* sentry = TEST_Create<CSentryObject>("Swinger");
    // The aggregate fills timeOffset, period, amplitude, useCosine, clock and facing in that
    // order, as the checks after the loop confirm field by field.
    sentry->motion = {12, {1.5f, 0.0f, -2.0f}, {UNIT, -UNIT, 3}, {1, 0, 1}, 44.5f, 2};
    CWaveMissileObject* weaver = TEST_Create<CWaveMissileObject>("Weaver");
    weaver->wave.base = {UNIT, 2 * UNIT, -3 * UNIT};
    // The headings are set as raw 32-bit words, so their exact bytes must survive the round trip.
    weaver->wave.heading[0] = 0x40000000u;
    weaver->wave.heading[1] = 0x10000000u;
    weaver->wave.clock = 9.0f;
    // For each kind, the bytes must come back identical when the loaded object is saved again. A
    // record that is one byte short must be refused with CRecoverableError.
    for (CObject* object : std::initializer_list<CObject*>{hum, spawner, sentry, weaver}) {
        const std::string first = TEST_SaveRecord(object);
        CObject* loaded = TEST_LoadRecord(object->type, first);
        EXPECT_EQ(TEST_SaveRecord(loaded), first) << object->type->name;
        EXPECT_THROW(TEST_LoadRecord(object->type, first.substr(0, first.size() - 1)), CRecoverableError)
            << object->type->name;
    }
    // Identical bytes alone would not catch two fields that are saved and loaded into each other's
    // slots, so the sentry's fields are also checked one by one.
    CSentryObject* loaded = dynamic_cast<CSentryObject*>(TEST_LoadRecord(sentry->type, TEST_SaveRecord(sentry)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->motion.timeOffset, 12);
    EXPECT_FLOAT_EQ(loaded->motion.period[2], -2.0f);
    EXPECT_EQ(loaded->motion.amplitude[1], -UNIT);
    EXPECT_EQ(loaded->motion.useCosine[2], 1);
    EXPECT_FLOAT_EQ(loaded->motion.clock, 44.5f);
    EXPECT_EQ(loaded->motion.facing, 2u);
}

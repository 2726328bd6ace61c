// The saved-game record of map objects: a list saved, loaded and saved again
// gives the same bytes, references come back as the objects they named,
// sounds resume where they were, and a damaged record refuses the saved
// game instead of being trusted.
#include "core/error.h"
#include "core/memory_file.h"
#include "core/text.h"
#include "game/play/map_object.h"
#include "tests/game/play/monster_world.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The Keeper's script: after loading, the test expects `seen` to be 5 on both keepers, so the
// record must carry each object's script variables.
const char* const SCRIPT = R"(
int seen;
string said;
state spawn
{
    onenter { seen = 3; said = "hello"; }
    mainloop { seen += 1; delay(5); }
}
)";

// Keeper runs keeper.txt and Post has no script, so a saved list holds objects both with and
// without script state.
const char* const SAVE_TYPES = R"(
Keeper : MapObject { health = 30 + nogravity script = "keeper.txt" }
Post : MapObject { + nogravity }
)";

class MapObjectSaves : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh world, so objects and counts never carry over from one test to
        // the next.
        m_world = std::make_unique<MonsterWorld>(SAVE_TYPES, std::vector<GameFile>{{"keeper.txt", SCRIPT}});
    }
    void TearDown() override { m_world.reset(); }

    static std::string SaveList()
    {
        // Serializes the whole object list. The bytes are copied into a string before Close, so
        // the result outlives the stream.
        CMemoryFile stream;
        OBJECT_SaveObjectList(stream);
        std::string bytes(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
        stream.Close();
        return bytes;
    }
    static void LoadList(std::string bytes)
    {
        // `bytes` is taken by value so `data()` gives the writable buffer AttachBuffer needs, and
        // it stays alive for the whole load.
        CMemoryFile stream;
        stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
        OBJECT_LoadObjectList(stream);
    }
    // One object's record as its Save writes it.
    static std::string Record(CMapObject* object)
    {
        CMemoryFile stream;
        object->Save(stream);
        std::string bytes(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
        stream.Close();
        return bytes;
    }
    // Loads a record into a new Keeper; answers the error text, "" when it read.
    static std::string LoadError(std::string bytes)
    {
        // Each call spawns another Keeper, so the cut-record loop below adds an object per
        // attempt. AfterLoad runs after Load because out-of-range object indices are only caught
        // there.
        CMapObject* keeper = MonsterWorld::Spawn("Keeper", 0, 0, 0);
        CMemoryFile stream;
        stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
        try {
            keeper->Load(stream);
            keeper->AfterLoad();
        } catch (const CRecoverableError& error) {
            return error.Text();
        }
        return "";
    }

    std::unique_ptr<MonsterWorld> m_world;
};

// Every field of the record takes a value of its own.
void Fill(CMapObject* object, int seed)
{
    object->visitFlag = uint8_t(seed + 1);
    object->spareByte = uint8_t(seed + 2);
    object->thingByte = uint8_t(seed + 3);
    object->mass = 2.5f + float(seed);
    object->spreadAngle = 7.25f;
    // With the prefix increment, seed 0 gives 1001 to 1023 and seed 1 gives 2001 to 2023, so the
    // two keepers differ in every one of these fields.
    int32_t value = 1000 * (seed + 1);
    for (int32_t* field : {&object->attackRange, &object->criticalHealth, &object->damage[0], &object->countdownA,
                           &object->speed[1], &object->gibHealth, &object->health, &object->height, &object->damage[1],
                           &object->knockback, &object->meleeRange, &object->projectileCount,
                           &object->projectileHeight, &object->radius, &object->speed[0], &object->lastStruckFace,
                           &object->stunChance, &object->speed[2], &object->damage[2], &object->countdownB,
                           &object->gravityZone, &object->environmentCooldown, &object->pointReward})
        *field = ++value;
    object->standingFace = -1;
    object->patrolIndex = 0;
    TEXT_Copy(object->thingName, "SampleDoor");
    for (int i = 0; i < MAPOBJECT_NUM_PROPERTIES; ++i)
        TEXT_Format(object->thingProperties[i], sizeof(object->thingProperties[i]), "arg%d", i + seed);
    TEXT_Copy(object->displayName, "Keeper of the keys");
    TEXT_Copy(object->pickupMessage, "You found the keeper!");
    TEXT_Copy(object->pickupSound, "keeper.wav");
    TEXT_Copy(object->projectile, "Bolt");
    for (int i = 0; i < 3; ++i) {
        // For seed 0 the angles are 0x10000000, 0x20000000 and 0x30000000.
        object->angles[i] = 0x10000000u * uint32_t(i + 1 + seed);
        object->turnElapsed[i] = i;
        object->turnDuration[i] = i * 3;
        object->turnStart[i] = 0x01000000u * uint32_t(i + 1);
        object->previousAngles[i] = 0x02000000u * uint32_t(i + 1);
        object->dynamicLightColor[i] = 0.25f * float(i);
    }
    object->mapFlags = 0x20081u;
    object->flags2 = 0x410u;
    object->thingFlags = 0x44u;
    object->tag = uint16_t(77 + seed);
    object->vectorA = {1, 2, 3};
    object->vectorB = {4, 5, 6};
    object->impulse = {7, 8, 9};
    // Positions are 16.16 fixed point, so 13 << 16 is 13 units; the box check after loading
    // depends on position.x.
    object->previousPosition = {10 << 16, 11 << 16, 12 << 16};
    object->position = {13 << 16, 14 << 16, 15 << 16};
    object->lastStruckNormal = {0, 65536, 0};
    object->velocity = {16, 17, 18};
}

TEST_F(MapObjectSaves, SaveLoadSaveGivesTheSameBytesAndTheSameReferences)
{
    CMapObject* keeper = MonsterWorld::Spawn("Keeper", 0, 0, 0);
    CMapObject* post = MonsterWorld::Spawn("Post", 0, 0, 0);
    CMapObject* other = MonsterWorld::Spawn("Keeper", 0, 0, 0);
    // The ticks come before Fill so the script has entered its state and run its loop, and Fill
    // then overwrites the spawn values.
    MonsterWorld::Tick(7);
    Fill(keeper, 0);
    Fill(other, 1);
    // The references cover all three objects, a null entry and a self-reference, and AttachTo
    // makes keeper the parent of other.
    keeper->children = {post, other};
    keeper->patrolPoints = {post, nullptr};
    keeper->target = other;
    keeper->parent = post;
    keeper->struckObject = other;
    keeper->activator = keeper;
    other->AttachTo(keeper);
    keeper->soundsToRestart.push_back(EmitterSound{"hum.wav", 0.5f, 0x1, 3, 1000});

    const std::string first = SaveList();
    OBJECT_DeleteAllObjects();
    LoadList(first);
    const std::string second = SaveList();
    // On a mismatch, the two sizes are printed to show whether bytes were lost or only changed.
    EXPECT_TRUE(first == second) << first.size() << " " << second.size();

    ASSERT_EQ(OBJECT_GetNumObjects(), 3);
    // The loaded objects keep their spawn order, which is why indices 0, 1 and 2 are keeper, post
    // and other.
    CMapObject* loaded = MAPOBJECT_GetMapObject(OBJECT_GetObject(0));
    CMapObject* loadedPost = MAPOBJECT_GetMapObject(OBJECT_GetObject(1));
    CMapObject* loadedOther = MAPOBJECT_GetMapObject(OBJECT_GetObject(2));
    ASSERT_TRUE(loaded && loadedPost && loadedOther);
    EXPECT_EQ(loaded->children, (std::vector<CObject*>{loadedPost, loadedOther}));
    EXPECT_EQ(loaded->patrolPoints, (std::vector<CObject*>{loadedPost, nullptr}));
    EXPECT_EQ(loaded->target, loadedOther);
    EXPECT_EQ(loaded->parent, loadedPost);
    EXPECT_EQ(loaded->struckObject, loadedOther);
    EXPECT_EQ(loaded->activator, loaded);
    EXPECT_EQ(loadedOther->parent, loaded);
    EXPECT_STREQ(loaded->thingProperties[4], "arg4");
    EXPECT_STREQ(loaded->pickupMessage, "You found the keeper!");
    EXPECT_EQ(loaded->tag, 77);
    EXPECT_EQ(loaded->box.minX, (13 << 16) - loaded->radius) << "the box follows the place";
    EXPECT_EQ(MonsterWorld::Variable(loaded, "seen"), MonsterWorld::Variable(loadedOther, "seen"));
    EXPECT_EQ(MonsterWorld::Variable(loaded, "seen"), 5);

    // The sound resumes at sample 1000 on the next tick.
    ASSERT_EQ(loaded->soundsToRestart.size(), 1u);
    EXPECT_STREQ(loaded->soundsToRestart[0].name, "hum.wav");
    EXPECT_EQ(loaded->soundsToRestart[0].samplesPlayed, 1000u);
    EXPECT_EQ(loaded->soundsToRestart[0].flags, 1u);
    EXPECT_EQ(loaded->soundsToRestart[0].group, 3u);
    // One tick after loading is enough to restart the sound and empty the list.
    MonsterWorld::Tick(1);
    EXPECT_TRUE(loaded->soundsToRestart.empty());
}

TEST_F(MapObjectSaves, ADamagedRecordRefusesTheSavedGame)
{
    CMapObject* keeper = MonsterWorld::Spawn("Keeper", 0, 0, 0);
    MonsterWorld::Tick(1);
    Fill(keeper, 0);
    // The self-reference puts an object index at the end of the record, which the index checks
    // below overwrite.
    keeper->children = {keeper};
    const std::string record = Record(keeper);
    // The undamaged record must load cleanly first, or every later failure would prove nothing.
    ASSERT_EQ(LoadError(record), "");

    const std::string damaged = "CMapObject::Load: The saved record of a map object of type \"Keeper\" is damaged!";
    // Cut anywhere, the record does not read.
    for (size_t length = 0; length < record.size(); length += 7)
        EXPECT_NE(LoadError(record.substr(0, length)), "") << length;
    EXPECT_EQ(LoadError(record.substr(0, 50)), damaged);

    // The first text (the thing name) follows the three bytes and the
    // numbers after the empty sound list.
    const size_t text = 4 + 3 + 8 + 23 * 4;
    ASSERT_EQ(record.compare(text + 4, 10, "SampleDoor"), 0);
    std::string longText = record;
    // Only the length's low byte is rewritten, so the name claims 32 characters.
    longText[text] = 32; // longer than its field
    EXPECT_EQ(LoadError(longText), damaged);
    std::string sounds = record;
    // The first byte is the low byte of the sound count.
    sounds[0] = 100; // more sounds than the bytes hold
    EXPECT_EQ(LoadError(sounds), damaged);

    // An index that names no object: below -1, or past the list.
    const size_t last = record.size() - 4;
    std::string low = record, high = record;
    for (int i = 0; i < 4; ++i)
        low[last + size_t(i)] = char(0xFB);
    // Read low byte first, 0x1770 is 6000, past the end of the list. Four 0xFB bytes read as a
    // negative number well below -1.
    high[last] = char(0x70), high[last + 1] = char(0x17), high[last + 2] = 0, high[last + 3] = 0;
    EXPECT_EQ(LoadError(low), damaged);
    // A negative index is refused by Load itself, but one that is too large is only caught in
    // AfterLoad, which reports the error under its own name.
    EXPECT_EQ(LoadError(high), "CMapObject::AfterLoad: The saved record of a map object of type \"Keeper\" is damaged!");
}

} // namespace

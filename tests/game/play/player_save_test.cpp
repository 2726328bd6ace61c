// The saved records of the player, the camera and the power-ups: round
// trips, and records that do not read refused with the recoverable error.
#include "core/error.h"
#include "core/memory_file.h"
#include "game/play/camera.h"
#include "game/play/player.h"
#include "game/play/powerup_object.h"
#include "tests/game/play/player_world.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <cstring>
#include <string>

namespace {

// Copies what the type's Save callback wrote before the memory file is closed.
std::string Save(CObject* object)
{
    CMemoryFile stream;
    object->type->Save(object, stream);
    std::string bytes(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    stream.Close();
    return bytes;
}

// Loads the bytes into the object and fixes its references up; the
// recoverable error's text, or "" when the record read.
std::string Load(CObject* object, std::string bytes)
{
    CMemoryFile stream;
    // bytes is taken by value, so the buffer handed to AttachBuffer is this call's own writable
    // copy.
    stream.AttachBuffer(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    try {
        object->type->Load(object, stream);
        // AfterLoad runs after Load to turn saved indices back into object pointers; a failure in
        // either one comes back as its text.
        object->type->AfterLoad(object);
    } catch (const CRecoverableError& error) {
        return error.Text();
    }
    return "";
}

// Writes a 32-bit word in host byte order at a byte offset of the record; the offset plus 4 must
// lie inside the string.
void PutWord(std::string& bytes, size_t at, uint32_t word)
{
    memcpy(&bytes[at], &word, 4);
}

class SavedPlayer : public PlayerWorld {
protected:
    void SetUp() override
    {
        PlayerWorld::SetUp();
        // Each test starts from a loaded map with its player.
        Load();
    }
    using PlayerWorld::Load;
};

// The text Load fails with for any damaged record of the player, whose type here is Hero.
const char* const DAMAGED = "CPlayer::Load: The saved record of an object of type \"Hero\" is damaged!";

} // namespace

TEST_F(SavedPlayer, ThePlayersRecordRoundTrips)
{
    CPlayer& player = Player();
    ASSERT_TRUE(Give("Rage"));
    CMapObject* grunt = MonsterWorld::Spawn("Grunt", 200, 0, 0);
    Tick(5);
    player.lives = 7;
    player.score = 123456;
    player.armor = 33;
    player.crouchOffset = PLAYER_CROUCH_FLOOR;
    player.killChain = 5;
    player.finisherLevel = 180;
    player.zoomState = 1;
    player.zoomAngle = 45.0f;
    player.runCounters[6] = 999;
    player.aimTarget = grunt;
    strcpy(player.pendingWeapon, "Pistol");
    player.vibration2 = 16384;
    player.positionHistory[7] = {1, 2, 3};
    // Every field set above differs from its state after loading, so the round trip shows that it
    // is saved; grunt is a reference that AfterLoad has to restore.
    const std::string bytes = Save(&player);

    const int32_t lives = player.lives;
    const std::vector<CObject*> inventory = player.inventory;
    // The fields are cleared before the load so that the checks see values read from the record.
    player.lives = 0;
    player.score = 0;
    player.armor = 0;
    player.crouchOffset = 0;
    player.killChain = 0;
    player.inventory.clear();
    player.aimTarget = nullptr;
    player.pendingWeapon[0] = 0;
    player.positionHistory[7] = {};
    ASSERT_EQ(::Load(&player, bytes), "");
    EXPECT_EQ(player.lives, lives);
    EXPECT_EQ(player.score, 123456u);
    EXPECT_EQ(player.armor, 33);
    EXPECT_EQ(player.crouchOffset, PLAYER_CROUCH_FLOOR);
    EXPECT_EQ(player.killChain, 5u);
    EXPECT_EQ(player.finisherLevel, 180u);
    EXPECT_EQ(player.zoomState, 1u);
    EXPECT_FLOAT_EQ(player.zoomAngle, 45.0f);
    EXPECT_EQ(player.runCounters[6], 999u);
    EXPECT_STREQ(player.pendingWeapon, "Pistol");
    EXPECT_EQ(player.vibration2, 16384u);
    EXPECT_EQ(player.positionHistory[7].y, 2);
    EXPECT_EQ(player.inventory, inventory);
    EXPECT_EQ(player.aimTarget, grunt);
    EXPECT_EQ(Save(&player), bytes) << "written again the same";
}

TEST_F(SavedPlayer, RecordsThatDoNotReadAreRefused)
{
    CPlayer& player = Player();
    const std::string bytes = Save(&player);
    const size_t items = player.inventory.size();
    ASSERT_EQ(items, 1u);
    // The tail: inventory count, its indices, then three references.
    const size_t count = bytes.size() - 12 - 4 * items - 4;

    std::string hostile = bytes;
    PutWord(hostile, count, 0x40000000);
    EXPECT_EQ(::Load(&player, hostile), DAMAGED) << "a count beyond the bytes left";
    hostile = bytes;
    // An index of 0xFFFFFFFF fails in Load, while 100000 gets past Load and fails in AfterLoad,
    // where no object has that index.
    PutWord(hostile, count + 4, 0xFFFFFFFF);
    EXPECT_EQ(::Load(&player, hostile), DAMAGED) << "an inventory entry of none";
    hostile = bytes;
    PutWord(hostile, count + 4, 100000);
    EXPECT_EQ(::Load(&player, hostile), "CPlayer::AfterLoad: The saved record of an object of type \"Hero\" is damaged!")
        << "an index that names no object";
    // Dropping the last 2 bytes leaves the final reference only half there.
    EXPECT_EQ(::Load(&player, bytes.substr(0, bytes.size() - 2)), DAMAGED) << "cut short";

    // A pending weapon name longer than its field: found where the record of
    // an empty name and of one letter first differ.
    strcpy(player.pendingWeapon, "X");
    const std::string named = Save(&player);
    size_t at = 0;
    // Scans to the first byte where the records with "" and "X" differ; the word there is then
    // overwritten with 32.
    while (at < bytes.size() && bytes[at] == named[at])
        ++at;
    ASSERT_LT(at, bytes.size());
    hostile = named;
    PutWord(hostile, at, 32);
    EXPECT_EQ(::Load(&player, hostile), DAMAGED);
}

TEST_F(SavedPlayer, TheCameraAndAPowerupRoundTrip)
{
    CCamera* camera = PLAYER_GetCamera();
    // Non-zero shake values make the round trip visible; the load also restores followed to the
    // player.
    camera->shake.ticks = 3;
    camera->shake.amplitude = 2.5f;
    camera->shake.fade = 40;
    const std::string shake = Save(camera);
    camera->shake = {};
    ASSERT_EQ(::Load(camera, shake), "");
    EXPECT_EQ(camera->shake.ticks, 3u);
    EXPECT_FLOAT_EQ(camera->shake.amplitude, 2.5f);
    EXPECT_EQ(camera->shake.fade, 40);
    EXPECT_EQ(camera->followed, &Player());
    std::string hostile = shake;
    // The word 12 bytes from the end is read as the shake kind; 9 is a kind the camera rejects.
    PutWord(hostile, hostile.size() - 12, 9);
    EXPECT_EQ(::Load(camera, hostile), "CCamera::Load: The saved record of an object of type \"Camera\" is damaged!")
        << "a shake kind the camera does not have";

    ASSERT_TRUE(Give("Haste"));
    CPowerupObject* haste = POWERUP_Get(Player().inventory.back());
    Tick(10);
    // The 8-byte record brings back 290 remaining ticks, after the 10 ticked, and the owner.
    const std::string record = Save(haste);
    EXPECT_EQ(record.size(), 8u);
    haste->remainingTicks = 0;
    haste->owner = nullptr;
    ASSERT_EQ(::Load(haste, record), "");
    EXPECT_EQ(haste->remainingTicks, 290u);
    EXPECT_EQ(haste->owner, &Player());
    // 6 of the 8 bytes is too short, and Load refuses it.
    EXPECT_EQ(::Load(haste, record.substr(0, 6)),
              "CPowerupObject::Load: The saved record of an object of type \"Haste\" is damaged!");
}

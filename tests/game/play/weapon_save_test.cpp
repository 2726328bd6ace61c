// Weapons in saved games: the record's layout, round trips of plain and
// mesh weapons (spun bones found again by name), and the damaged records
// that refuse the saved game.
#include "core/error.h"
#include "core/memory_file.h"
#include "core/text.h"
#include "game/script/script_state.h"
#include "tests/game/play/object_record_support.h"
#include "tests/game/play/weapon_world.h"
#include "game/world/mesh.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The record as the saved-game layout lists it, field by field.
struct WeaponRecord {
    // These defaults are the values GunOf copies into the given Gun, so the first test expects
    // them in the saved bytes; sortOrder 2 and the delays 120, 90 and 60 also match the Blaster
    // definition, which is why the plain record in that test leaves them untouched.
    int32_t knockback = 12288, sortOrder = 2;
    std::string projectile;
    int32_t delays[3] = {120, 90, 60};
    uint32_t reserved = 7, flags = 1;
    float color[3] = {1.0f, 0.5f, 0.25f};
    std::string scriptState;
    // Object indices, with -1 for no object; the first test sets owner to the player's index and
    // leaves light at -1.
    int32_t light = -1, owner = -1;
    // The mesh weapon's part.
    bool mesh = false;
    uint32_t animationState = 2;
    uint8_t hold = 1;
    struct Bone {
        uint8_t byFinisher;
        uint32_t angle;
        int32_t perTick;
        std::string name;
    };
    std::vector<Bone> bones = {{0, 0x100, 0x200, "Barrel"}, {1, 0x300, -0x400, "Muzzle"}};
    // Lets a test write a count that disagrees with the bones actually written; "more bones than
    // bytes" sets 0xFFFFFFFF while only two bones follow.
    int64_t boneCount = -1; // -1: the number of bones
    double time = 0.375;
    float speed = 2.0f;
    float scale[3] = {1.0f, 1.0f, 1.0f};
    // 3 << 16 is 196608 and 2 << 16 is 131072, whole units shifted by 16 bits, as Place does with
    // 65536.
    int32_t height = 3 << 16, radius = 2 << 16;
    // GunOf copies track and secondary into the gun but not meshName, which has to match the mesh
    // the Gun type loads ("gun.x") or the record is refused.
    std::string track = "fire", meshName = "gun.x", secondary = "idle";
    float fit[3] = {1.0f, 1.0f, 1.0f};

    // Builds the exact bytes a save of this record should give, so tests can compare them whole or
    // damage one field and expect a refusal.
    std::string Bytes() const
    {
        std::string out;
        // Little-endian: 0x100 comes out as 00 01 00 00.
        const auto u32 = [&out](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out += char((v >> (8 * i)) & 0xFF);
        };
        const auto f32 = [&u32](float v) {
            uint32_t bits;
            memcpy(&bits, &v, 4);
            u32(bits);
        };
        // A 32-bit length and then the characters, with no terminator; an empty string is just
        // four zero bytes.
        const auto text = [&](const std::string& s) {
            u32(uint32_t(s.size()));
            out += s;
        };
        u32(uint32_t(knockback));
        u32(uint32_t(sortOrder));
        text(projectile);
        // The layout interleaves the delays: the second, then the first, then reserved, then the
        // third; the byte comparison in the first test depends on this exact order.
        u32(uint32_t(delays[1]));
        u32(uint32_t(delays[0]));
        u32(reserved);
        u32(uint32_t(delays[2]));
        u32(flags);
        for (float c : color)
            f32(c);
        out += scriptState;
        u32(uint32_t(light));
        u32(uint32_t(owner));
        // A plain weapon's record ends after the owner; everything below is the mesh weapon's
        // part.
        if (!mesh)
            return out;
        u32(animationState);
        out += char(hold);
        // With boneCount at -1 the real number of bones is written, 2 for the defaults.
        u32(uint32_t(boneCount < 0 ? int64_t(bones.size()) : boneCount));
        for (const Bone& bone : bones) {
            out += char(bone.byFinisher);
            u32(bone.angle);
            u32(uint32_t(bone.perTick));
            text(bone.name);
        }
        uint64_t bits;
        memcpy(&bits, &time, 8);
        u32(uint32_t(bits));
        u32(uint32_t(bits >> 32));
        f32(speed);
        for (float s : scale)
            f32(s);
        u32(uint32_t(height));
        u32(uint32_t(radius));
        text(track);
        text(meshName);
        text(secondary);
        for (float f : fit)
            f32(f);
        return out;
    }
};

// Gives the bytes SCRIPTSTATE_Save writes for a script state, so a record can embed the gun's live
// state; they are copied into the string before the stream is closed.
std::string SavedState(const ScriptState& state)
{
    CMemoryFile stream;
    SCRIPTSTATE_Save(state, stream);
    const std::string bytes(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    stream.Close();
    return bytes;
}

class WeaponRecords : public testing::Test {
protected:
    // A record of the weapon's type refused with a recoverable error of its
    // load.
    static bool Refused(const char* type, const std::string& bytes)
    {
        // True only when the load throws CRecoverableError, and its text must begin with one of
        // the two load prefixes; a load that succeeds gives false, and any other exception escapes
        // the test.
        try {
            TEST_LoadRecord(OBJECTTYPE_FindType(type), bytes);
        } catch (const CRecoverableError& error) {
            const std::string text = error.Text();
            EXPECT_TRUE(text.rfind("CMeshWeaponObject::Load: ", 0) == 0 ||
                        text.rfind("CWeaponObject::AfterLoad: ", 0) == 0)
                << text;
            return true;
        }
        return false;
    }
    // The gun given and set to the values of the record.
    CMeshWeaponObject* GunOf(const WeaponRecord& record)
    {
        // The Gun is given to the world's player, so its owner is the player, which the tests rely
        // on.
        CMeshWeaponObject* gun = MESHWEAPON_Get(world.Give("Gun"));
        EXPECT_NE(gun, nullptr);
        gun->knockback = record.knockback;
        gun->sortOrder = record.sortOrder;
        std::copy(record.delays, record.delays + 3, gun->killChainDelay);
        gun->reserved = record.reserved;
        gun->weaponFlags = record.flags;
        std::copy(record.color, record.color + 3, gun->dynamicLightColor);
        gun->animationState = record.animationState;
        gun->holdFlag = record.hold;
        for (const WeaponRecord::Bone& bone : record.bones) {
            // SetBoneRotation cannot set the angle, so the record just made for a new bone name,
            // the last one, has its angle written afterwards.
            gun->SetBoneRotation(bone.name.c_str(), uint32_t(bone.perTick), bone.byFinisher);
            gun->boneRotations.back().angle = bone.angle;
        }
        gun->animationTime = record.time;
        gun->animationSpeed = record.speed;
        std::copy(record.scale, record.scale + 3, gun->scale);
        gun->height = record.height;
        gun->radius = record.radius;
        // Only the current track's animation is saved, so putting the name on track 1 and making
        // it current checks that the saver picks track 1 and not track 0.
        gun->currentTrack = 1;
        TEXT_Copy(gun->trackAnimation[1], record.track.c_str());
        TEXT_Copy(gun->secondaryAnimation, record.secondary.c_str());
        std::copy(record.fit, record.fit + 3, gun->fitScale);
        return gun;
    }
    WeaponWorld world;
};

TEST_F(WeaponRecords, TheMeshWeaponsRecordIsTheWeaponsThenTheViewModels)
{
    WeaponRecord record;
    record.mesh = true;
    CMeshWeaponObject* gun = GunOf(record);
    ASSERT_EQ(gun->boneRotations.size(), 2u);
    // Filled in after GunOf because it must be the live state of this gun's script.
    record.scriptState = SavedState(gun->scriptState);
    record.owner = OBJECT_GetObjectIndex(world.player);
    EXPECT_EQ(TEST_SaveRecord(gun), record.Bytes()) << "the current track's animation is the one saved";

    // Only the fields the Blaster's definition sets differently from the defaults are copied; its
    // projectile stays empty and its light -1.
    CWeaponObject* blaster = world.Give("Blaster");
    WeaponRecord plain;
    plain.knockback = blaster->knockback;
    plain.flags = blaster->weaponFlags;
    plain.reserved = blaster->reserved;
    std::copy(blaster->dynamicLightColor, blaster->dynamicLightColor + 3, plain.color);
    plain.scriptState = SavedState(blaster->scriptState);
    plain.owner = OBJECT_GetObjectIndex(world.player);
    EXPECT_EQ(TEST_SaveRecord(blaster), plain.Bytes());
}

TEST_F(WeaponRecords, AMeshWeaponWithTwoSpunBonesComesBackWhole)
{
    WeaponRecord record;
    record.mesh = true;
    CMeshWeaponObject* gun = GunOf(record);
    // A placed Crate is saved as its object index and must load back as the same object.
    gun->dynamicLight = WeaponWorld::Place("Crate", 0, 0, 50);
    // Four ticks move the script and the animation clock on, so the round trip carries state that
    // is not the initial one.
    WeaponWorld::Tick(gun, 4);
    const std::string bytes = TEST_SaveRecord(gun);
    CMeshWeaponObject* loaded = MESHWEAPON_Get(TEST_LoadRecord(gun->type, bytes));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->owner, world.player);
    EXPECT_EQ(loaded->dynamicLight, gun->dynamicLight);
    ASSERT_EQ(loaded->boneRotations.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const WeaponBoneRotation& a = gun->boneRotations[i];
        const WeaponBoneRotation& b = loaded->boneRotations[i];
        EXPECT_STREQ(a.boneName, b.boneName);
        EXPECT_EQ(a.angle, b.angle);
        EXPECT_EQ(a.rotationPerTick, b.rotationPerTick);
        EXPECT_EQ(a.scaleByFinisher, b.scaleByFinisher);
        // Found again in the loaded weapon's own frames.
        ASSERT_NE(b.frame, nullptr);
        EXPECT_EQ(b.frame, GFX_FrameFind(loaded->frameCopy, b.boneName));
    }
    EXPECT_EQ(loaded->animationTime, gun->animationTime);
    EXPECT_EQ(loaded->animationSpeed, gun->animationSpeed);
    // The loader puts the saved current track's animation on track 0 and makes track 0 current.
    EXPECT_STREQ(loaded->trackAnimation[0], gun->trackAnimation[gun->currentTrack]);
    EXPECT_EQ(loaded->currentTrack, 0u);
    EXPECT_EQ(loaded->script, gun->script);
    EXPECT_EQ(loaded->scriptState.programCounter, gun->scriptState.programCounter);
    EXPECT_EQ(WeaponWorld::Variable(loaded, "ticks"), WeaponWorld::Variable(gun, "ticks"));
    // Loading then saving again must give the same bytes, so no field is lost or normalised on the
    // way.
    EXPECT_EQ(TEST_SaveRecord(loaded), bytes) << "saved again, the same bytes";

    // A bone the frames do not have spins nothing.
    TEXT_Copy(gun->boneRotations[1].boneName, "Nowhere");
    // The renamed bone is saved and loaded; the loaded weapon keeps the record but finds no frame
    // for it.
    CMeshWeaponObject* renamed = MESHWEAPON_Get(TEST_LoadRecord(gun->type, TEST_SaveRecord(gun)));
    ASSERT_NE(renamed, nullptr);
    EXPECT_NE(renamed->boneRotations[0].frame, nullptr);
    EXPECT_EQ(renamed->boneRotations[1].frame, nullptr);
    // Held by the player so Tick runs it, which must cope with a rotation whose frame is null.
    world.player->SetWeapon(renamed);
    renamed->owner = world.player;
    WeaponWorld::Tick(renamed, 2);
}

TEST_F(WeaponRecords, APlainWeaponComesBackWhole)
{
    CWeaponObject* blaster = world.Give("Blaster");
    // A negative knockback and a changed third delay check signed values and the delay order.
    blaster->knockback = -5;
    blaster->killChainDelay[2] = 33;
    WeaponWorld::Tick(blaster, 3);
    const std::string bytes = TEST_SaveRecord(blaster);
    CWeaponObject* loaded = WEAPONOBJECT_Get(TEST_LoadRecord(blaster->type, bytes));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->knockback, -5);
    EXPECT_EQ(loaded->killChainDelay[2], 33);
    EXPECT_EQ(loaded->owner, world.player);
    EXPECT_EQ(loaded->ammoType, blaster->ammoType);
    EXPECT_EQ(TEST_SaveRecord(loaded), bytes);
}

TEST_F(WeaponRecords, DamagedRecordsRefuseTheSavedGame)
{
    WeaponRecord sound;
    sound.mesh = true;
    CMeshWeaponObject* gun = GunOf(sound);
    sound.scriptState = SavedState(gun->scriptState);
    // The undamaged record must load, or every refusal below would prove nothing.
    ASSERT_FALSE(Refused("Gun", sound.Bytes()));
    // Every record cut short.
    const std::string bytes = sound.Bytes();
    // Each prefix from 0 bytes up to one short of the whole is tried.
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_TRUE(Refused("Gun", bytes.substr(0, size))) << size;

    // Each case damages one field of a copy of the sound record, and each must be refused.
    const struct {
        const char* what;
        void (*damage)(WeaponRecord& record);
    } cases[] = {
        {"a projectile name of 32 characters", [](WeaponRecord& r) { r.projectile = std::string(32, 'p'); }},
        {"a bone name of 64 characters", [](WeaponRecord& r) { r.bones[0].name = std::string(64, 'b'); }},
        {"more bones than bytes", [](WeaponRecord& r) { r.boneCount = 0xFFFFFFFFll; }},
        {"an animation state past 4", [](WeaponRecord& r) { r.animationState = 5; }},
        {"an animation time that is no number", [](WeaponRecord& r) { r.time = std::nan(""); }},
        {"an infinite speed", [](WeaponRecord& r) { r.speed = std::numeric_limits<float>::infinity(); }},
        {"a scale that is no number", [](WeaponRecord& r) { r.scale[1] = std::numeric_limits<float>::quiet_NaN(); }},
        {"another mesh", [](WeaponRecord& r) { r.meshName = "../../secret.x"; }},
        {"an animation name of 32 characters", [](WeaponRecord& r) { r.track = std::string(32, 'a'); }},
        {"an owner index below -1", [](WeaponRecord& r) { r.owner = -7; }},
        {"an owner past the object list", [](WeaponRecord& r) { r.owner = 99999; }},
        {"a light past the object list", [](WeaponRecord& r) { r.light = 99999; }},
        {"a broken script state", [](WeaponRecord& r) { r.scriptState.assign(r.scriptState.size(), '\xFF'); }},
    };
    for (const auto& c : cases) {
        WeaponRecord record = sound;
        c.damage(record);
        EXPECT_TRUE(Refused("Gun", record.Bytes())) << c.what;
    }
    // The victory mesh is the one other mesh a weapon saves.
    WeaponRecord victory = sound;
    victory.meshName = "weaponless_victory.x";
    EXPECT_FALSE(Refused("Gun", victory.Bytes()));
    // An owner that is no map object is refused once the objects are read.
    WeaponRecord owned = sound;
    // A Stick is a weapon object, not a map object, so it passes the index check and is refused
    // later in AfterLoad.
    owned.owner = OBJECT_GetObjectIndex(world.Give("Stick"));
    EXPECT_TRUE(Refused("Gun", owned.Bytes()));
}

} // namespace

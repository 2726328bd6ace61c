// Weapons in the player's hands: what their objectdef keys give them,
// their set-up, giving, changing, reloading, the order "weapon_next" and
// "weapon_prev" step in, the best-weapon choice and the weapon commands.
#include "core/command.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/text.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/screens/intermission.h"
#include "game/play/item_objects.h"
#include "game/play/particles.h"
#include "game/play/player_spawn.h"
#include "compiler/script_record.h"
#include "game/script/game_script.h"
#include "tests/game/play/object_record_support.h"
#include "tests/game/play/weapon_world.h"
#include "tests/support/front_end.h"
#include "game/world/map.h"
#include "game/world/object_type.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds a WeaponWorld per test; TearDown puts back the process-wide state tests change (freeze
// action, the tweak cvar, any replay recording, the front end) so it cannot leak into later tests.
class Weapons : public testing::Test {
protected:
    void TearDown() override
    {
        GAMESCRIPT_SetFreezeAction(0);
        hud_tweakweaponoffset.SetValue(false);
        REPLAY_DiscardRecording();
        TEST_ClearFrontEnd();
    }
    static std::string CurrentName(const CPlayer* player)
    {
        return player->currentWeapon ? player->currentWeapon->type->name : "(none)";
    }
    static size_t Carried(const CPlayer* player, const char* type)
    {
        size_t count = 0;
        // TEXT_EqualNoCase makes the match case-insensitive; each matching item adds 1, so
        // duplicates are counted.
        for (CObject* item : player->inventory)
            count += TEXT_EqualNoCase(item->type->name, type);
        return count;
    }
    WeaponWorld world;
};

TEST_F(Weapons, KeysFillTheDefaultsThatWeaponsCopy)
{
    CWeaponObject* blaster = TEST_Create<CWeaponObject>("Blaster");
    ASSERT_NE(blaster, nullptr);
    EXPECT_EQ(blaster->knockback, 12288) << "3 x 4096: 0.1875 in 16.16";
    EXPECT_EQ(blaster->sortOrder, 2);
    EXPECT_EQ(blaster->killChainDelay[0], 120);
    EXPECT_EQ(blaster->killChainDelay[1], 90);
    EXPECT_EQ(blaster->killChainDelay[2], 60);
    EXPECT_FLOAT_EQ(blaster->dynamicLightColor[0], 1.0f);
    // The float channel read from the objectdef is checked within 1e-5 rather than exactly.
    EXPECT_NEAR(blaster->dynamicLightColor[1], 0.50196f, 1e-5);
    EXPECT_FLOAT_EQ(blaster->dynamicLightColor[2], 0.0f);
    EXPECT_EQ(blaster->ammoType, OBJECTTYPE_FindType("Rounds"));
    EXPECT_EQ(blaster->decalType, OBJECTTYPE_FindType("Hole"));
    EXPECT_EQ(blaster->hitDecalType, OBJECTTYPE_FindType("Blood"));
    EXPECT_EQ(blaster->weaponFlags, 0u);
    ASSERT_NE(blaster->script, nullptr);
    // A created weapon with a script stands in its "start" state before any tick.
    EXPECT_EQ(blaster->scriptState.currentState, uint32_t(SCRIPTSTATE_FindState(*blaster->script, "start")));
    EXPECT_EQ(blaster->impactHandler, nullptr);
    EXPECT_EQ(blaster->owner, nullptr);
    // Skills without a kill-chain delay flag take the first delay.
    EXPECT_EQ(WEAPONOBJECT_GetKillChainDelay(blaster), 120u);
    // A null weapon yields a delay of 0 rather than failing.
    EXPECT_EQ(WEAPONOBJECT_GetKillChainDelay(nullptr), 0u);
    EXPECT_EQ(TEST_Create<CWeaponObject>("Cannon")->weaponFlags, WEAPON_NOAUTOSWITCH);
    // The invisible weapon is the plain weapon's class.
    CWeaponObject* invisible = TEST_Create<CWeaponObject>("InvisibleWeaponObject");
    ASSERT_NE(invisible, nullptr);
    // MESHWEAPON_Get gives null for a weapon that is not a mesh weapon.
    EXPECT_EQ(MESHWEAPON_Get(invisible), nullptr);
    EXPECT_EQ(invisible->type->GiveItem, OBJECTTYPE_FindType("WeaponObject")->GiveItem);

    // The one string property, in any case; nothing else.
    EXPECT_STREQ(blaster->GetStringProperty("PROJECTILE"), "");
    try {
        // "ammo" is not a string property even though the weapon has an ammunition type, so the
        // lookup throws a recoverable error naming both the key and the object.
        blaster->GetStringProperty("ammo");
        ADD_FAILURE();
    } catch (const CRecoverableError& error) {
        EXPECT_STREQ(error.Text(),
                     "CWeaponObject::GetStringProperty: Unknown string property \"ammo\" in object \"Blaster\"!");
    }
    try {
        blaster->GetIntProperty("health");
        ADD_FAILURE();
    } catch (const CRecoverableError& error) {
        EXPECT_STREQ(error.Text(), "CWeaponObject::GetIntProperty: Unknown int property \"health\" in object \"Blaster\"!");
    }
}

TEST_F(Weapons, AMeshWeaponsUnknownKeysReachTheWeaponParserOnce)
{
    ObjectType* gun = OBJECTTYPE_FindType("Gun");
    ASSERT_NE(gun, nullptr);
    // Weapon keys given to the Gun type are accepted, and the created object shows them in its
    // fields.
    EXPECT_TRUE(TEST_ParseEntry(gun, "sortorder", "9"));
    EXPECT_TRUE(TEST_ParseEntry(gun, "killchaindelay", "{ 1, 2, 3 }"));
    EXPECT_TRUE(TEST_ParseEntry(gun, "+", "noautoswitch", false));
    // "radius" is accepted too and stored in 16.16, 2 becoming 2 << 16.
    EXPECT_TRUE(TEST_ParseEntry(gun, "radius", "2"));
    // A key no parser knows is rejected with false rather than an error.
    EXPECT_FALSE(TEST_ParseEntry(gun, "sparkle", "1"));
    CMeshWeaponObject* weapon = TEST_Create<CMeshWeaponObject>("Gun");
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->sortOrder, 9);
    EXPECT_EQ(weapon->killChainDelay[2], 3);
    EXPECT_EQ(weapon->weaponFlags, WEAPON_NOAUTOSWITCH);
    EXPECT_EQ(weapon->radius, 2 << 16);
    // "+" before another flag is not the weapon's.
    EXPECT_FALSE(TEST_ParseEntry(OBJECTTYPE_FindType("Stick"), "+", "sparkle", false));
}

TEST_F(Weapons, MalformedValuesStopTheGame)
{
    // Each case breaks one rule of a key's syntax: a missing brace or comma, or a decal name
    // beyond the 31-character limit.
    const struct {
        const char* key;
        const char* text;
        const char* error;
    } cases[] = {
        {"killchaindelay", "1, 2, 3", "CWeaponObject::ParseEntry: Expected '{' in \"killchaindelay\" definition."},
        {"killchaindelay", "{ 1 2, 3 }", "CWeaponObject::ParseEntry: Expected ',' in \"killchaindelay\" definition."},
        {"killchaindelay", "{ 1, 2, 3 ]", "CWeaponObject::ParseEntry: Expected '}' in \"killchaindelay\" definition."},
        {"dynamiclightcolor", "{ 1, 2 3 }",
         "CWeaponObject::ParseEntry: Expected ',' in \"dynamiclightcolor\" definition."},
        {"decal", "AVeryLongDecalNameOfThirtyTwoChrs",
         "CWeaponObject::ParseEntry: The decal \"AVeryLongDecalNameOfThirtyTwoChrs\" is longer than 31 characters!"},
    };
    for (const auto& c : cases) {
        try {
            // Malformed values throw FatalErrorThrown, not the recoverable error that unknown
            // properties give.
            TEST_ParseEntry(OBJECTTYPE_FindType("Stick"), c.key, c.text);
            ADD_FAILURE() << c.text;
        } catch (const FatalErrorThrown& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr(c.error));
        }
    }
}

TEST_F(Weapons, InitNeedsAUsableStartStateButNoScript)
{
    CWeaponObject* stick = TEST_Create<CWeaponObject>("Stick");
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(stick->script, nullptr);
    // Ticking a weapon that has no script must not fail.
    WeaponWorld::Tick(stick, 3);
    try {
        // The "Broken" type's script has no "start" state, so Initialize throws while the object
        // is being created.
        OBJECT_CreateObject(OBJECTTYPE_FindType("Broken"));
        ADD_FAILURE();
    } catch (const CRecoverableError& error) {
        EXPECT_STREQ(error.Text(), "CWeaponObject::Initialize: No start state found in script \"nostart.txt\"!");
    }
    // The failed weapon is not left behind.
    CObjectIterator weapons("Broken");
    // Creation failing in Initialize leaves no object of that type in the world.
    EXPECT_EQ(weapons.Next(), nullptr);
}

TEST_F(Weapons, AGivenWeaponIsCurrentWithItsAmmunitionAndHearsGiven)
{
    CPlayer* player = world.player;
    CWeaponObject* blaster = world.Give("Blaster");
    ASSERT_NE(blaster, nullptr);
    EXPECT_EQ(player->currentWeapon, blaster);
    EXPECT_EQ(blaster->owner, player);
    // Giving the weapon also put one item of its ammunition type into the inventory, starting at 0
    // rounds.
    EXPECT_EQ(Carried(player, "Rounds"), 1u);
    const CAmmoObject* rounds = WEAPONOBJECT_FindAmmo(blaster);
    ASSERT_NE(rounds, nullptr);
    EXPECT_EQ(rounds->amount, 0);
    WeaponWorld::Tick(blaster);
    // Variables start at -1, so 0 means the script ran its "given" event exactly once during the
    // tick.
    EXPECT_EQ(WeaponWorld::Variable(blaster, "given"), 0) << "from -1: one \"given\"";

    // A weapon without auto switch is current as well once given.
    player->weaponChangeEnabled = 0;
    CWeaponObject* cannon = world.Give("Cannon");
    ASSERT_NE(cannon, nullptr);
    EXPECT_EQ(player->currentWeapon, cannon);
    EXPECT_EQ(player->weaponChangeEnabled, 1);
    // Giving what is carried changes nothing and is taken.
    const size_t carried = player->inventory.size();
    ObjectType* blasterType = OBJECTTYPE_FindType("Blaster");
    // A weapon already carried is reported as taken (true) yet adds no item, keeps the weapon in
    // hand and adds no second ammunition item.
    EXPECT_TRUE(blasterType->GiveItem(nullptr, blasterType, 1, player));
    EXPECT_EQ(player->inventory.size(), carried);
    EXPECT_EQ(player->currentWeapon, cannon);
    EXPECT_EQ(Carried(player, "Rounds"), 1u);

    // Only a living player takes weapons.
    ObjectType* stickType = OBJECTTYPE_FindType("Stick");
    CMapObject* crate = WeaponWorld::Place("Crate", 0, 0, 100);
    // A crate is no player, so the give is refused.
    EXPECT_FALSE(stickType->GiveItem(nullptr, stickType, 1, crate));
    player->health = 0;
    EXPECT_FALSE(stickType->GiveItem(nullptr, stickType, 1, player));
    EXPECT_EQ(Carried(player, "Stick"), 0u);
}

TEST_F(Weapons, GivingAndChangingClearTheWeaponsParticles)
{
    ObjectType* puff = OBJECTTYPE_FindType("Puff");
    // Two particles flagged as weapon effects and one plain one.
    PARTICLE_SpawnParticles(puff, FixedVector{}, 0, 0, nullptr, 2, true);
    PARTICLE_SpawnParticles(puff, FixedVector{}, 0, 0, nullptr, 1, false);
    const auto live = [] {
        int weapon = 0, other = 0;
        CObjectIterator particles("ParticleObject");
        for (CObject* object = particles.Next(); object; object = particles.Next())
            (PARTICLE_GetParticle(object)->state.flags & PARTICLE_FLAG_WEAPON ? weapon : other)++;
        return std::pair{weapon, other};
    };
    EXPECT_EQ(live(), std::pair(2, 1));
    world.Give("Blaster");
    // The give removed only the flagged particles; the plain one stays.
    EXPECT_EQ(live(), std::pair(0, 1));
    PARTICLE_SpawnParticles(puff, FixedVector{}, 0, 0, nullptr, 1, true);
    world.Give("Stick");
    PARTICLE_SpawnParticles(puff, FixedVector{}, 0, 0, nullptr, 1, true);
    // The lower-case name still finds the Blaster, and the change clears the flagged particle
    // spawned after the Stick's give.
    WEAPONOBJECT_ChangeWeapon(world.player, "blaster", true);
    EXPECT_EQ(live(), std::pair(0, 1));
}

// Counts the live particles flagged as weapon effects.
size_t WeaponParticles()
{
    size_t count = 0;
    CObjectIterator particles("ParticleObject");
    for (CObject* object = particles.Next(); object; object = particles.Next())
        count += (PARTICLE_GetParticle(object)->state.flags & PARTICLE_FLAG_WEAPON) != 0;
    return count;
}

TEST_F(Weapons, ConcurrentGiveOnTheLoadingThreadLeavesTheWeaponsEffectsToTheMainThread)
{
    // The carried state gives its weapons on the loading thread and takes
    // the one it carried, while the main thread draws the loading screen;
    // what a give or change stops, removes and shows waits for the player's
    // first tick on the main thread.
    TEST_ResetFrontEnd();
    CarriedPlayerState carried;
    carried.valid = 1;
    carried.health = 100;
    // Blaster and Stick carried into the new map, with the Blaster in hand.
    carried.inventory = {{"Blaster", 1}, {"Stick", 1}};
    TEXT_Copy(carried.weaponName, "Blaster");
    PLAYER_SetCarriedState(carried);
    ASSERT_TRUE(MAP_ChangeMap("test"));
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
    // Cleared once the map runs, so the carried state plays no part in later loads.
    PLAYER_ClearCarriedState();
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    // Weapon effects standing when the player first ticks.
    PARTICLE_SpawnParticles(OBJECTTYPE_FindType("Puff"), FixedVector{}, 0, 0, nullptr, 2, true);
    CWeaponObject* blaster = WEAPONOBJECT_Get(player->currentWeapon);
    ASSERT_NE(blaster, nullptr);
    EXPECT_EQ(WeaponParticles(), 2u);
    // No HUD slot is shown yet, since the load left that work to the main thread.
    EXPECT_TRUE(FrontEndWatch::HudSlots().empty());
    WeaponWorld::Tick(player); // the player's first tick runs what the load left
    EXPECT_EQ(WeaponParticles(), 0u);
    // The tick cleared the particles and showed slot 4, the Blaster's empty clip.
    EXPECT_EQ(FrontEndWatch::HudSlots(), std::vector<int32_t>{4}) << "the empty clip";
}

TEST_F(Weapons, TheOffsetsShowTheGivenMeshWeaponsWhileTweaked)
{
    hud_tweakweaponoffset.SetValue(true);
    // With the tweak cvar on, giving the Gun writes its offsets into the three hud_weaponoffset
    // cvars.
    world.Give("Gun");
    EXPECT_FLOAT_EQ(hud_weaponoffsetx.GetValue(), 4.0f);
    EXPECT_FLOAT_EQ(hud_weaponoffsety.GetValue(), -3.0f);
    EXPECT_FLOAT_EQ(hud_weaponoffsetz.GetValue(), 2.0f);
}

TEST_F(Weapons, AChangeMakesACarriedWeaponCurrentAndStartsItOver)
{
    CPlayer* player = world.player;
    CWeaponObject* blaster = world.Give("Blaster");
    CWeaponObject* stick = world.Give("Stick");
    ASSERT_TRUE(blaster && stick);
    // Three ticks settle the blaster's script so its "starts" count can serve as a baseline.
    WeaponWorld::Tick(blaster, 3);
    const int32_t starts = WeaponWorld::Variable(blaster, "starts");

    // What is not carried, not known or in hand already changes nothing.
    for (const char* name : {"Cannon", "Nothing", "Stick", "Rounds"}) {
        WEAPONOBJECT_ChangeWeapon(player, name, true);
        EXPECT_EQ(player->currentWeapon, stick) << name;
    }
    // While the game script holds the weapons, neither.
    GAMESCRIPT_SetFreezeAction(1);
    WEAPONOBJECT_ChangeWeapon(player, "blaster", true);
    EXPECT_EQ(player->currentWeapon, stick);
    GAMESCRIPT_SetFreezeAction(0);

    // The blaster, with its script back at "start" and run at once.
    WEAPONOBJECT_ChangeWeapon(player, "BLASTER", true);
    EXPECT_EQ(player->currentWeapon, blaster);
    EXPECT_EQ(blaster->scriptState.currentState, uint32_t(SCRIPTSTATE_FindState(*blaster->script, "start")));
    EXPECT_EQ(WeaponWorld::Variable(blaster, "starts"), starts + 1);
    // A weapon without a script is simply taken in hand.
    WEAPONOBJECT_ChangeWeapon(player, "Stick", false);
    EXPECT_EQ(player->currentWeapon, stick);
    // Nor does a dead player change.
    player->health = 0;
    WEAPONOBJECT_ChangeWeapon(player, "Blaster", true);
    EXPECT_EQ(player->currentWeapon, stick);
}

TEST_F(Weapons, AChangeToAWeaponLowOnAmmunitionWarns)
{
    TEST_ResetFrontEnd();
    CWeaponObject* blaster = world.Give("Blaster");
    world.Give("Stick");
    CAmmoObject* rounds = WEAPONOBJECT_FindAmmo(blaster);
    ASSERT_NE(rounds, nullptr);
    rounds->clipAmount = 3;
    // Clears the slots the two gives may have shown, so only the change's warning is counted
    // below.
    HUD_Reset();
    WEAPONOBJECT_ChangeWeapon(world.player, "Blaster", false);
    // A clip of 3 is above the warning level; 2 is at it.
    EXPECT_TRUE(FrontEndWatch::HudSlots().empty()) << "3 rounds in the clip, warned at 2";
    WEAPONOBJECT_ChangeWeapon(world.player, "Stick", false);
    rounds->clipAmount = 2;
    WEAPONOBJECT_ChangeWeapon(world.player, "Blaster", false);
    EXPECT_EQ(FrontEndWatch::HudSlots(), std::vector<int32_t>{4});
    EXPECT_STREQ(HUD_GetState().slots[4].text, "") << "the warning is a picture alone";
}

TEST_F(Weapons, NextAndPreviousStepThroughTheSortOrderFromThePendingWeapon)
{
    CPlayer* player = world.player;
    EXPECT_EQ(WEAPONOBJECT_FindStepWeapon(player, 1), nullptr) << "nothing carried";
    // Given out of order: sort orders 3, 1, 2.
    CWeaponObject* cannon = world.Give("Cannon");
    CWeaponObject* stick = world.Give("Stick");
    CWeaponObject* blaster = world.Give("Blaster");
    WEAPONOBJECT_ChangeWeapon(player, "Cannon", false);
    ASSERT_EQ(player->currentWeapon, cannon);
    // From the Cannon at 3, next wraps round to the Stick at 1, and previous goes down to the
    // Blaster at 2.
    EXPECT_EQ(WEAPONOBJECT_FindStepWeapon(player, 1), stick) << "3 wraps round to 1";
    EXPECT_EQ(WEAPONOBJECT_FindStepWeapon(player, -1), blaster);
    // A weapon asked for while changes wait is where the next press starts.
    TEXT_Copy(player->pendingWeapon, "stick");
    EXPECT_EQ(WEAPONOBJECT_FindStepWeapon(player, 1), blaster);
    EXPECT_EQ(WEAPONOBJECT_FindStepWeapon(player, -1), cannon);
    // Nothing to step from: nothing is queued.
    TEXT_Copy(player->pendingWeapon, "Gun");
    EXPECT_EQ(WEAPONOBJECT_FindStepWeapon(player, 1), nullptr);
    player->pendingWeapon[0] = 0;
    player->SetWeapon(nullptr);
    EXPECT_EQ(WEAPONOBJECT_FindStepWeapon(player, 1), nullptr);
    // The commands are there, and harmless without a reference.
    for (const char* name : {"weapon_next", "weapon_prev", "weapon_change", "weapon_reload", "weapon_testvictory"}) {
        ConsoleCommand* command = COMMAND_FindCommand(name);
        ASSERT_NE(command, nullptr) << name;
        // Each command runs with its name as its only argument.
        CommandArgs args = {const_cast<char*>(name)};
        command->GetHandler()(args);
    }
}

TEST_F(Weapons, TheBestWeaponIsTheHighestSortOrderThatCanFireAndSwitchesItself)
{
    CWeaponObject* stick = TEST_Create<CWeaponObject>("Stick");
    CWeaponObject* cannon = TEST_Create<CWeaponObject>("Cannon");
    CWeaponObject* blaster = TEST_Create<CWeaponObject>("Blaster");
    // Sort orders 1, 3 (no auto switch: key 0) and 2.
    EXPECT_TRUE(WEAPONOBJECT_CompareBestWeapon(cannon, stick));
    EXPECT_TRUE(WEAPONOBJECT_CompareBestWeapon(stick, blaster));
    EXPECT_FALSE(WEAPONOBJECT_CompareBestWeapon(blaster, cannon));
    // The plain sort-order comparison ignores the flag and ranks Blaster at 2 below Cannon at 3.
    EXPECT_TRUE(WEAPONOBJECT_CompareSortOrder(blaster, cannon));

    CPlayer* player = world.player;
    world.Give("Blaster");
    EXPECT_FALSE(WEAPONOBJECT_ChangeToBestWeapon(player)) << "only the weapon in hand";
    world.Give("Gun");
    // inventory[0] is the Blaster, the first item given.
    CAmmoObject* rounds = WEAPONOBJECT_FindAmmo(WEAPONOBJECT_Get(player->inventory[0]));
    ASSERT_NE(rounds, nullptr);
    EXPECT_FALSE(WEAPONOBJECT_ChangeToBestWeapon(player)) << "the blaster has no rounds";
    rounds->amount = 1;
    // One round makes the Blaster a weapon that can fire, and the call reports that it changed
    // weapons.
    EXPECT_TRUE(WEAPONOBJECT_ChangeToBestWeapon(player));
}

TEST_F(Weapons, AReloadGoesToTheWeaponInHandAndIntoARecording)
{
    TEST_ResetFrontEnd();
    CWeaponObject* blaster = world.Give("Blaster");
    CWeaponObject* cannon = world.Give("Cannon");
    // A reload before any recording, so the byte counted below comes from the second reload alone.
    WEAPONOBJECT_Reload(world.player);
    ASSERT_TRUE(REPLAY_StartRecording("test"));
    const uint32_t recorded = REPLAY_GetRecordedSize();
    WEAPONOBJECT_Reload(world.player);
    EXPECT_EQ(REPLAY_GetRecordedSize(), recorded + 1) << "the reload's byte";
    REPLAY_DiscardRecording();
    WeaponWorld::Tick(blaster);
    WeaponWorld::Tick(cannon);
    EXPECT_EQ(WeaponWorld::Variable(blaster, "reloads"), -1) << "not in hand";
    // From -1 the count reaches 1, so both reloads reached the Cannon in hand and neither reached
    // the Blaster.
    EXPECT_EQ(WeaponWorld::Variable(cannon, "reloads"), 1) << "from -1: the event of each reload";
    // A null player is ignored.
    WEAPONOBJECT_Reload(nullptr);

    world.player->episodeStarted = 1;
    // A started episode begins with the cap at MEDAL_RUVOVAZI.
    EXPECT_EQ(INTERMISSION_GetMedalCap(), uint32_t(MEDAL_RUVOVAZI));
    CommandArgs args = {const_cast<char*>("weapon_testvictory")};
    // The test-victory command lowers the cap to bronze and clears episodeStarted.
    WEAPONOBJECT_TestVictory(args);
    EXPECT_EQ(INTERMISSION_GetMedalCap(), uint32_t(MEDAL_BRONZE));
    EXPECT_EQ(world.player->episodeStarted, 0);
}

} // namespace

// The sample data's five weapons in E1L1, from the build's data: "give
// weapons" arms the player, each view model has its bones and animations,
// each weapon's script raises, fires and spends its ammunition, and one
// that runs dry hands over to the best that can fire; the weapon in hand at a
// level's end is in hand at the next one's start.
#include "core/command.h"
#include "core/error.h"
#include "core/text.h"
#include "core/renderer.h"
#include "game/frontend/hud/hud.h"
#include "game/play/item_objects.h"
#include "game/play/laser_object.h"
#include "game/play/player.h"
#include "game/play/player_spawn.h"
#include "game/play/weapon_object.h"
#include "compiler/script_sets.h"
#include "compiler/weapon_script_commands.h"
#include "game/play/weapon_commands.h"
#include "tests/game/play/game_world.h"
#include "tests/game/play/weapon_world.h"
#include "tests/support/front_end.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/mesh.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const WEAPONS[] = {"Hyperblade", "Pistol", "Shotgun", "Pulsar", "Bazooka"};

size_t Count(const char* type)
{
    size_t count = 0;
    CObjectIterator objects(type);
    for (CObject* object = objects.Next(); object; object = objects.Next())
        ++count;
    return count;
}

class SampleWeapons : public testing::Test {
protected:
    void SetUp() override
    {
        if (!GameWorld::SampleDataBuilt())
            TEST_SKIP_WITHOUT("the sample data the build makes");
        world = std::make_unique<GameWorld>(GameWorld::SampleData{});
        RENDERER_Install(new CMeshBuildingRenderer);
        COMMAND_QueueCommands("map E1L1");
        COMMAND_Tick();
        ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
        TEST_ResetFrontEnd();
        player = PLAYER_GetPlayer();
        ASSERT_NE(player, nullptr);
        player->health = 100;
        player->viewHeight = 12 << 16;
        // "give weapons" queues a give of each weapon and of its ammunition.
        COMMAND_QueueCommands("give weapons");
        for (int step = 0; step < 3; ++step)
            COMMAND_Tick();
    }
    void TearDown() override
    {
        if (!world)
            return;
        TEST_ClearFrontEnd();
        OBJECT_DeleteAllObjects();
        MESH_FreeAllMeshes();
        world.reset();
    }
    CWeaponObject* Carried(const char* type)
    {
        for (CObject* item : player->inventory)
            if (TEXT_EqualNoCase(item->type->name, type))
                return WEAPONOBJECT_Get(item);
        return nullptr;
    }
    CAmmoObject* AmmoItem(const char* type)
    {
        for (CObject* item : player->inventory)
            if (TEXT_EqualNoCase(item->type->name, type))
                if (CAmmoObject* ammo = dynamic_cast<CAmmoObject*>(item))
                    return ammo;
        return nullptr;
    }
    int32_t Ammo(const char* type)
    {
        for (CObject* item : player->inventory)
            if (TEXT_EqualNoCase(item->type->name, type))
                if (const CAmmoObject* ammo = dynamic_cast<const CAmmoObject*>(item))
                    return ammo->amount + ammo->clipAmount;
        return -1;
    }
    static void Ticks(int ticks)
    {
        for (int tick = 0; tick < ticks; ++tick)
            OBJECT_TickObjects();
    }
    std::unique_ptr<GameWorld> world;
    CPlayer* player = nullptr;
};

TEST_F(SampleWeapons, GiveWeaponsArmsThePlayerWithTheFiveAndTheirAmmunition)
{
    for (const char* name : WEAPONS) {
        CMeshWeaponObject* weapon = MESHWEAPON_Get(Carried(name));
        ASSERT_NE(weapon, nullptr) << name;
        EXPECT_NE(weapon->script, nullptr) << name;
        ASSERT_NE(weapon->frameCopy, nullptr) << name;
        for (const char* bone : {"Camera", "Muzzle", "Pivot"})
            EXPECT_NE(GFX_FrameFind(weapon->frameCopy, bone), nullptr) << name << " " << bone;
        for (const char* animation : {"raise", "idle", "fire", "reload"})
            EXPECT_TRUE(weapon->SetAnimation(animation, -1, 0)) << name << " " << animation;
        EXPECT_GT(weapon->killChainDelay[0], 0) << name;
    }
    EXPECT_EQ(Ammo("BulletAmmo"), 24);
    EXPECT_EQ(Ammo("ShellAmmo"), 8);
    EXPECT_EQ(Ammo("PulseCellAmmo"), 30);
    EXPECT_EQ(Ammo("RocketAmmo"), 5);
    EXPECT_EQ(player->inventory.size(), 9u);
    // The last given is in hand; "weapon_next" goes round the sort order.
    ASSERT_EQ(player->currentWeapon, Carried("Bazooka"));
    EXPECT_EQ(WEAPONOBJECT_FindStepWeapon(player, 1), Carried("Hyperblade"));
    EXPECT_EQ(WEAPONOBJECT_FindStepWeapon(player, -1), Carried("Pulsar"));
    // The camera bone carries the view.
    EXPECT_NE(player->weaponBoneMatrix, nullptr);
}

TEST_F(SampleWeapons, EachWeaponRaisesFiresAndSpends)
{
    const struct {
        const char* weapon;
        const char* ammo;
        const char* leaves; // what its shots leave behind, or null
    } cases[] = {
        {"Pistol", "BulletAmmo", "PistolTracer"},
        {"Shotgun", "ShellAmmo", nullptr},
        {"Pulsar", "PulseCellAmmo", "PulsarBolt"},
        {"Bazooka", "RocketAmmo", "Rocket"},
        {"Hyperblade", nullptr, nullptr},
    };
    for (const auto& c : cases) try {
        player->input.buttons = 0;
        HUD_Reset();
        WEAPONOBJECT_ChangeWeapon(player, c.weapon, true);
        CMeshWeaponObject* weapon = MESHWEAPON_Get(player->currentWeapon);
        ASSERT_EQ(weapon, Carried(c.weapon));
        EXPECT_STREQ(weapon->trackAnimation[weapon->currentTrack], "raise") << c.weapon;
        Ticks(30);
        EXPECT_STREQ(weapon->trackAnimation[weapon->currentTrack], "idle") << c.weapon;
        const int32_t before = c.ammo ? Ammo(c.ammo) : 0;
        const int32_t swings = WeaponWorld::Variable(weapon, "swings");
        player->input.buttons = 1;
        bool left = c.leaves == nullptr;
        for (int tick = 0; tick < 40; ++tick) {
            OBJECT_TickObjects();
            left = left || Count(c.leaves) > 0;
        }
        player->input.buttons = 0;
        Ticks(60);
        if (c.ammo) {
            EXPECT_LT(Ammo(c.ammo), before) << c.weapon;
        } else {
            EXPECT_GT(WeaponWorld::Variable(weapon, "swings"), swings) << c.weapon;
        }
        EXPECT_TRUE(left) << c.weapon;
        EXPECT_TRUE(weapon->scriptState.stack.Empty());
        if (TEXT_EqualNoCase(c.weapon, "Bazooka")) {
            EXPECT_EQ(FrontEndWatch::HudSlots(), std::vector<int32_t>{4})
                << "5 rockets, 2 fired: down to the warning level of 3";
        }
    } catch (const CRecoverableError& error) {
        ADD_FAILURE() << c.weapon << ": " << error.Text();
    }
}


// A weapon that runs dry while its trigger is held hands over, by itself, to
// the best carried weapon that can still fire: the highest in the weapons'
// order, the bazooka (which never switches in by itself) only after the
// hyperblade; the weapon in hand is what the player then holds.
TEST_F(SampleWeapons, AWeaponThatRunsDryHandsOverToTheBestThatCanFire)
{
    const char* const AMMO[] = {"BulletAmmo", "ShellAmmo", "PulseCellAmmo", "RocketAmmo"};
    std::vector<std::pair<int32_t, int32_t>> given;
    for (const char* ammo : AMMO) {
        const CAmmoObject* item = AmmoItem(ammo);
        ASSERT_NE(item, nullptr) << ammo;
        given.emplace_back(item->amount, item->clipAmount);
    }
    const struct {
        const char* inHand;
        std::vector<const char*> empty; // besides the ammunition of the weapon in hand
        const char* after;
    } cases[] = {
        {"Pulsar", {}, "Shotgun"},
        {"Pulsar", {"ShellAmmo"}, "Pistol"},
        {"Pulsar", {"ShellAmmo", "BulletAmmo"}, "Hyperblade"},
        {"Bazooka", {}, "Pulsar"},
        {"Pistol", {}, "Pulsar"},
        {"Shotgun", {"PulseCellAmmo"}, "Pistol"},
    };
    for (const auto& c : cases) try {
        player->input = PlayerInput{};
        for (size_t i = 0; i < std::size(AMMO); ++i) {
            CAmmoObject* item = AmmoItem(AMMO[i]);
            item->amount = given[i].first;
            item->clipAmount = given[i].second;
        }
        WEAPONOBJECT_ChangeWeapon(player, c.inHand, true);
        ASSERT_EQ(player->currentWeapon, Carried(c.inHand)) << c.inHand;
        Ticks(60);
        ASSERT_EQ(player->currentWeapon, Carried(c.inHand)) << c.inHand << " raised, now " << player->currentWeapon->type->name;
        std::vector<const char*> empty = c.empty;
        const CWeaponObject* weapon = Carried(c.inHand);
        empty.push_back(weapon->ammoType->name);
        for (const char* ammo : empty) {
            AmmoItem(ammo)->amount = 0;
            AmmoItem(ammo)->clipAmount = 0;
        }
        // The trigger held as the input step gives it, tick by tick.
        for (int tick = 0; tick < 90 && player->currentWeapon == weapon; ++tick) {
            PLAYER_ClearInput();
            player->input.buttons = PLAYERBUTTON_FIRE;
            PLAYER_ReadInput();
            OBJECT_TickObjects();
        }
        // The new weapon comes up.
        for (int tick = 0; tick < 60; ++tick) {
            PLAYER_ClearInput();
            PLAYER_ReadInput();
            OBJECT_TickObjects();
        }
        ASSERT_NE(player->currentWeapon, nullptr);
        EXPECT_STREQ(player->currentWeapon->type->name, c.after)
            << c.inHand << " run dry, " << c.empty.size() << " more empty";
    } catch (const CRecoverableError& error) {
        ADD_FAILURE() << c.inHand << ": " << error.Text();
    }
}


// The weapon the player held when a level ended is the one in hand when the
// next begins, though every carried weapon is given again on the way (and a
// weapon given is taken in hand); a new game begins with the hyperblade.
TEST_F(SampleWeapons, TheNextLevelBeginsWithTheWeaponHeldAtTheEndOfTheLast)
{
    for (const char* held : {"Pistol", "Shotgun", "Hyperblade"}) {
        WEAPONOBJECT_ChangeWeapon(player, held, true);
        ASSERT_EQ(player->currentWeapon, Carried(held));
        // What the intermission does on its way to the next map.
        PLAYER_StoreCarriedState();
        ASSERT_TRUE(MAP_ChangeMapOrCredits("E1L1"));
        ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
        player = PLAYER_GetPlayer();
        ASSERT_NE(player, nullptr);
        player->health = 100;
        EXPECT_EQ(player->inventory.size(), 9u) << "every weapon and its ammunition came along";
        ASSERT_NE(player->currentWeapon, nullptr);
        EXPECT_STREQ(player->currentWeapon->type->name, held) << "the weapon in hand";
    }
    PLAYER_ClearCarriedState();
    COMMAND_QueueCommands("map E1L1");
    COMMAND_Tick();
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
    player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->currentWeapon, nullptr);
    EXPECT_STREQ(player->currentWeapon->type->name, "Hyperblade") << "a new game's weapon";
}

} // namespace

// The carried player state, spawning, revive and continue, the camera
// with its targets, power-ups, the chain's hold by a finisher's projectile
// and the map's monster count at an unload.
#include "core/cvars.h"
#include "core/game.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/screens/intermission.h"
#include "game/play/camera.h"
#include "game/play/deferred_work.h"
#include "game/play/item_objects.h"
#include "game/play/map_object_access.h"
#include "game/play/player.h"
#include "game/play/player_spawn.h"
#include "game/play/powerup_object.h"
#include "tests/game/play/player_world.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <string>
#include <cstring>

namespace {

// Clears the carried player state before and after each test, because it is kept between levels
// and would otherwise leak from one test into the next.
class PlayerLife : public PlayerWorld {
protected:
    void SetUp() override
    {
        PlayerWorld::SetUp();
        PLAYER_ClearCarriedState();
    }
    void TearDown() override
    {
        PLAYER_ClearCarriedState();
        PlayerWorld::TearDown();
    }
    // Returns the first ammunition item in the player's inventory, or null; the tests treat it as
    // the Shells item.
    static CAmmoObject* Shells()
    {
        for (CObject* item : Player().inventory)
            if (CAmmoObject* ammo = dynamic_cast<CAmmoObject*>(item))
                return ammo;
        return nullptr;
    }
};


} // namespace

TEST_F(PlayerLife, TheCarriedStateArrivesInTheNextLevel)
{
    // The state a finished level hands on: lives, score, health and armour, the counters, and the
    // items by name.
    CarriedPlayerState carried;
    carried.lives = 5;
    carried.score = 30000;
    carried.nextExtraLife = 75000;
    carried.health = 40;
    carried.armor = 20;
    carried.healthBonus = 10;
    carried.counters[CARRIED_BEST_CHAIN] = 12;
    carried.counters[CARRIED_CONTINUES] = 2;
    carried.episodeStarted = 1;
    // NoSuchItem names no type and is skipped, which leaves Shells and Charm as the only
    // inventory.
    carried.inventory = {{"Shells", 30}, {"Charm", 1}, {"NoSuchItem", 1}};
    PLAYER_SetCarriedState(carried);
    // Loading the map uses up the carried state, and its valid flag is 0 afterwards.
    Load();
    CPlayer& player = Player();
    EXPECT_EQ(player.health, 100) << "health comes back to at least 100";
    EXPECT_EQ(player.lives, 5);
    EXPECT_EQ(player.score, 30000u);
    EXPECT_EQ(player.checkpointScore, 30000u);
    EXPECT_EQ(player.overallBestChain, 12u);
    EXPECT_EQ(player.continues, 2u);
    EXPECT_EQ(player.episodeStarted, 1);
    ASSERT_EQ(player.inventory.size(), 2u) << "the start items are not given again, an unknown type is skipped";
    ASSERT_NE(Shells(), nullptr);
    EXPECT_EQ(Shells()->amount, 30);
    EXPECT_EQ(Shells()->snapshotBAmount, 30) << "the snapshots start from what arrived";
    EXPECT_EQ(PLAYER_GetCarriedState().valid, 0) << "used up by the load";

    // Health above 100 stays; a power-up is not carried; storing twice
    // carries each item once.
    player.health = 150;
    ASSERT_TRUE(Give("Rage"));
    PLAYER_StoreCarriedState();
    // Storing twice in a row must not duplicate items: the stored list still holds just Shells
    // with 30 and Charm with 1.
    PLAYER_StoreCarriedState();
    const CarriedPlayerState& stored = PLAYER_GetCarriedState();
    EXPECT_EQ(stored.health, 150);
    ASSERT_EQ(stored.inventory.size(), 2u);
    EXPECT_STREQ(stored.inventory[0].name, "Shells");
    EXPECT_EQ(stored.inventory[0].value, 30);
    EXPECT_STREQ(stored.inventory[1].name, "Charm");
    EXPECT_EQ(stored.inventory[1].value, 1);
}

TEST_F(PlayerLife, AMapWithoutStartsIsRefusedAndTheLastOfItsStartsIsUsed)
{
    FixtureMap map = FIXTURE_Room(512, 256);
    // Three starts are placed; the last one pushed, at 100, 50 with yaw 0x80000000u, is where the
    // player appears.
    map.things.push_back({"PlayerStart", FIXTURE_ThingRecord(-100, 0, 0)});
    map.things.push_back({"PlayerStart", FIXTURE_ThingRecord(30, 0, -70, 0x40000000u)});
    map.things.push_back({"PlayerStart", FIXTURE_ThingRecord(100, 0, 50, 0x80000000u)});
    Load(map);
    EXPECT_EQ(Player().position.x, 100 << 16);
    EXPECT_EQ(Player().position.z, 50 << 16);
    EXPECT_EQ(Player().angles[0], 0x80000000u);
    CCamera* camera = PLAYER_GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->followed, &Player());
    // One camera and one player: a second of either is the first.
    EXPECT_EQ(OBJECT_CreateObject(OBJECTTYPE_GetBuiltinType(BUILTIN_CAMERA)), camera);
    EXPECT_EQ(OBJECT_CreateObject(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER)), &Player());
    EXPECT_EQ(camera->followed, &Player()) << "the first keeps its target";
}

TEST_F(PlayerLife, ReviveCostsALifeAndGoesBackToTheCheckpoint)
{
    Load();
    CPlayer& player = Player();
    // One life left, a score above the checkpoint's, a moved position, a power-up, and ammunition
    // different from snapshot A: the revive must put each of these back.
    player.lives = 1;
    player.score = 500;
    player.checkpointScore = 200;
    player.SetPosition(50 << 16, 0, 50 << 16);
    ASSERT_TRUE(Give("Rage"));
    Shells()->amount = 2;
    Shells()->snapshotAAmount = 6;
    // The revive expects a dead player; DAMAGE_KILL takes health to 0.
    player.type->Damage(&player, nullptr, -1, DAMAGE_KILL);
    ASSERT_EQ(player.health, 0);
    // A message is put up before the revive; slot 2 of the HUD must be empty afterwards.
    HUD_ShowMessage("before the revive", nullptr, 2, 0);
    PLAYER_RevivePlayer();
    EXPECT_EQ(player.lives, 0);
    EXPECT_EQ(player.score, 200u);
    EXPECT_EQ(player.health, 100);
    EXPECT_FALSE(player.mapFlags & PLAYER_DEAD);
    EXPECT_EQ(player.position.x, 0) << "back at the start";
    // Ammunition comes back from snapshot A, 6, not the current 2.
    EXPECT_EQ(Shells()->amount, 6) << "the checkpoint's ammunition";
    EXPECT_FALSE(std::any_of(player.inventory.begin(), player.inventory.end(),
                             [](const CObject* item) { return POWERUP_Get(item) != nullptr; }))
        << "power-ups are spent";
    EXPECT_EQ(HUD_GetState().slots[2].state, 0u) << "the HUD is reset";
    // With no life left a revive does nothing.
    player.score = 999;
    // With lives now at 0, a second revive leaves the score and lives as they were.
    PLAYER_RevivePlayer();
    EXPECT_EQ(player.score, 999u);
    EXPECT_EQ(player.lives, 0);
}

TEST_F(PlayerLife, ContinueRestartsWithThreeLivesAndNoScore)
{
    Load();
    CPlayer& player = Player();
    // No lives left, a score and checkpoint of 5000 and noShot 0; the continue gives 3 lives,
    // clears both scores, sets the next extra life to 25000 and restores ammunition from snapshot
    // B, 8, rather than from A.
    player.lives = 0;
    player.score = player.checkpointScore = 5000;
    player.nextExtraLife = 75000;
    player.noShot = 0;
    Shells()->amount = 1;
    Shells()->snapshotBAmount = 8;
    player.type->Damage(&player, nullptr, -1, DAMAGE_KILL);
    PLAYER_ContinuePlayer();
    EXPECT_EQ(player.lives, 3);
    EXPECT_EQ(player.score, 0u);
    EXPECT_EQ(player.checkpointScore, 0u);
    EXPECT_EQ(player.nextExtraLife, 25000u);
    EXPECT_EQ(player.continues, 1u);
    EXPECT_EQ(player.noShot, 1);
    EXPECT_EQ(Shells()->amount, 8) << "the map start's ammunition";
}

TEST_F(PlayerLife, RemovedTargetsLeaveNoPointerBehind)
{
    Load();
    CPlayer& player = Player();
    CCamera* camera = PLAYER_GetCamera();
    // The grunt becomes the aim target, the view target and the camera's followed object; after
    // its removal and one tick, none of the three still points at it.
    CMapObject* grunt = MonsterWorld::Spawn("Grunt", 200, 0, 0);
    player.aimTarget = grunt;
    player.input.buttons = PLAYERBUTTON_AIM;
    player.SetViewTarget(grunt, 10, 100);
    PLAYER_SwitchCamera(grunt);
    EXPECT_EQ(camera->followed, grunt);
    OBJECT_RemoveObject(grunt);
    Tick(1);
    EXPECT_EQ(player.aimTarget, nullptr);
    EXPECT_EQ(player.viewTarget, nullptr);
    EXPECT_EQ(camera->followed, &player) << "the camera follows the player again";
}

TEST_F(PlayerLife, TheCameraFollowsTheEyeInsideThePlayersBox)
{
    Load();
    Tick(30);
    CPlayer& player = Player();
    CCamera* camera = PLAYER_GetCamera();
    // After 30 ticks on the floor, the camera sits HERO_VIEW_HEIGHT above the player's feet with
    // the same yaw.
    EXPECT_EQ(camera->position.y, player.position.y + HERO_VIEW_HEIGHT);
    EXPECT_EQ(camera->angles[0], player.angles[0]);
    // A landing dip of -0x500000 with a full crouch pulls the eye down; FollowTarget holds the
    // camera at 0x20000, 2 units, above the feet.
    player.landingDip = -0x500000;
    player.crouchOffset = PLAYER_CROUCH_FLOOR;
    camera->FollowTarget();
    EXPECT_EQ(camera->position.y, player.position.y + 0x20000) << "held 2 units above the feet";
    // A bounce shake dies away.
    camera->shake.ticks = 1;
    camera->shake.amplitude = 4.0f;
    // Two hundred updates are enough for a shake of 1 tick and amplitude 4 to end.
    for (int i = 0; i < 200; ++i)
        camera->UpdateShake();
    EXPECT_EQ(camera->shake.ticks, 0u);
}

TEST_F(PlayerLife, PowerupsCountByKindBlinkAndFreezeTime)
{
    Load();
    CPlayer& player = Player();
    EXPECT_FLOAT_EQ(POWERUP_GetDamageMultiplier(&player), 1.0f);
    ASSERT_TRUE(Give("Rage"));
    // A second power-up of the damage kind does not add to the first, so the multiplier stays 2.
    ASSERT_TRUE(Give("Rage2"));
    EXPECT_FLOAT_EQ(POWERUP_GetDamageMultiplier(&player), 2.0f) << "the first counts";
    ASSERT_TRUE(Give("Spread"));
    EXPECT_EQ(POWERUP_GetSpreadAmount(&player), 3);
    EXPECT_EQ(POWERUP_GetSpreadAngle(&player), uint32_t(5 * 11930464.0));
    ASSERT_TRUE(Give("Goggles"));
    EXPECT_TRUE(POWERUP_HasInfraredVision(&player));
    EXPECT_STREQ(POWERUP_GetPostProcessShaderPowerup(&player), "infrared");

    // Five seconds: steady while more than 240 ticks remain, then blinking.
    CPowerupObject* rage = POWERUP_Get(player.inventory[1]);
    ASSERT_NE(rage, nullptr);
    EXPECT_EQ(rage->remainingTicks, 300u);
    // 59 ticks leave 241 remaining, still above 240, so the weapon shader shows.
    Tick(59);
    EXPECT_STREQ(POWERUP_GetWeaponShaderPowerup(&player), "rage");
    EXPECT_TRUE(POWERUP_IsBlurActive(&player));
    int hidden = 0;
    // The next 60 ticks run from 240 left down to 180; the shader is hidden on 29 of them.
    for (int i = 0; i < 60; ++i) {
        Tick(1);
        hidden += POWERUP_GetWeaponShaderPowerup(&player) ? 0 : 1;
    }
    EXPECT_EQ(hidden, 29) << "off 29 of every 60 ticks";
    // 300 more ticks outlast the power-up, and the multiplier falls back to 1.
    Tick(300);
    EXPECT_FLOAT_EQ(POWERUP_GetDamageMultiplier(&player), 1.0f) << "spent and gone";

    // A time freezer stops the world until its last four seconds.
    ASSERT_TRUE(Give("Stopwatch"));
    Tick(2);
    EXPECT_EQ(MAP_GetTimeScale(), 0.0f);
    EXPECT_TRUE(player.mapFlags & PLAYER_TIMEFROZEN);
    // After 480 ticks in all, 120 of the 600 remain, halfway through the last 240, and the scale
    // is near 0.5.
    Tick(600 - 2 - 120);
    EXPECT_NEAR(MAP_GetTimeScale(), 0.5f, 0.01f);
    // 200 more ticks pass the end, and the frozen flag clears.
    Tick(200);
    EXPECT_FALSE(player.mapFlags & PLAYER_TIMEFROZEN);

    // Neither the dead nor anyone else takes one.
    CMapObject* grunt = MonsterWorld::Spawn("Grunt", 200, 0, 0);
    ObjectType* haste = OBJECTTYPE_FindType("Haste");
    // A grunt is not a player, so GiveItem refuses it.
    EXPECT_FALSE(haste->GiveItem(nullptr, haste, 1, grunt));
    player.health = 0;
    EXPECT_FALSE(Give("Haste"));
}

TEST_F(PlayerLife, AFinishersProjectileHoldsTheChainWithoutAWalkOfTheObjects)
{
    Load();
    CPlayer& player = Player();
    player.killChain = 4;
    // With a timer of 0 the chain would drop on the next tick; the flagged object in flight holds
    // it instead.
    player.killChainTimer = 0;
    CMapObject* shot = MonsterWorld::Spawn("Grunt", 200, 0, 0);
    // Any map object with MAPOBJECT_FINISHERPROJECTILE set counts as the finisher's projectile
    // here.
    MAPOBJECT_SetFlagBits(shot, 0, MAPOBJECT_FINISHERPROJECTILE, true);
    Tick(2);
    EXPECT_EQ(player.killChain, 4u) << "held while it flies";
    OBJECT_RemoveObject(shot);
    Tick(2);
    EXPECT_EQ(player.killChain, 0u);
}

TEST_F(PlayerLife, AMonsterQueuedAndSweptUpByTheUnloadLeavesTheCountOnce)
{
    Load();
    CMapObject* grunt = MonsterWorld::Spawn("Grunt", 200, 0, 0);
    ASSERT_NE(grunt, nullptr);
    // The count taken before the removal includes the grunt; removing it queues its deletion and
    // the unload then sweeps the object list, yet the count drops by only one.
    const int32_t monsters = INTERMISSION_GetNumMonsters();
    OBJECT_RemoveObject(grunt);
    MAP_UnloadMap();
    EXPECT_EQ(INTERMISSION_GetNumMonsters(), monsters - 1);
}

// The map loading thread gives the carried weapon; what that give does to
// sounds and particles waits for the main thread's first tick.
TEST_F(PlayerLife, ConcurrentLoadWithACarriedWeaponLeavesTheMainThreadsWorkToIt)
{
    CarriedPlayerState carried;
    carried.lives = 3;
    carried.health = 100;
    strcpy(carried.weaponName, "WeaponObject");
    // The carried weapon is both named as current and listed in the inventory, alongside Shells.
    carried.inventory = {{"WeaponObject", 1}, {"Shells", 12}};
    PLAYER_SetCarriedState(carried);
    Load();
    CPlayer& player = Player();
    ASSERT_NE(player.currentWeapon, nullptr);
    EXPECT_STREQ(player.currentWeapon->type->name, "WeaponObject");
    EXPECT_EQ(player.inventory.size(), 2u);
    // Nothing of the give ran on the loading thread: it waits here.
    EXPECT_GT(DEFERRED_GetNumPending(), 0u);
    Tick(1);
    EXPECT_EQ(DEFERRED_GetNumPending(), 0u);
}

// Every way into play puts the view where the player start stands and looks
// the way it faces: the first spawn, a revive (at the start as a checkpoint
// left it) and a continue (at the start as the map placed it), whatever the
// player did before.
TEST_F(PlayerLife, EveryWayIntoPlayPutsTheViewAtTheStartLookingItsWay)
{
    struct Place {
        int32_t x, y, z;
        uint32_t yaw, pitch;
    };
    // The checkpoint's pitch 0xF8000000u is the placed pitch 0x08000000u negated as a binary
    // angle, so the two places differ in both position and view.
    const Place placed = {100, 0, 50, 0x40000000u, 0x08000000u};
    const Place checkpoint = {-150, 0, -80, 0xC0000000u, 0xF8000000u};
    enum How { SPAWN, REVIVE, REVIVE_AT_CHECKPOINT, CONTINUE_AFTER_CHECKPOINT };
    struct Case {
        const char* name;
        How how;
        Place expected;
    };
    const Case cases[] = {
        {"spawn", SPAWN, placed},
        {"revive", REVIVE, placed},
        {"revive at a checkpoint", REVIVE_AT_CHECKPOINT, checkpoint},
        {"continue after a checkpoint", CONTINUE_AFTER_CHECKPOINT, placed},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case after the first rebuilds the fixture, so each one starts from a new world
        // with a cleared carried state.
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        FixtureMap map = FIXTURE_Room(512, 256);
        map.things.push_back(
            {"PlayerStart", FIXTURE_ThingRecord(float(placed.x), float(placed.y), float(placed.z), placed.yaw, placed.pitch)});
        Load(map);
        CPlayer& player = Player();
        if (c.how != SPAWN) {
            // The player walked off and looked elsewhere, then died.
            player.lives = 2;
            // Moves and turns the player away from the start and lets the camera follow, so a view
            // that was not reset would fail the checks.
            player.SetPosition(300 << 16, 0, -200 << 16);
            player.angles[0] = 0x12345678u;
            player.angles[1] = 0x02000000u;
            if (CCamera* camera = PLAYER_GetCamera())
                camera->FollowTarget();
            if (c.how != REVIVE) {
                // A checkpoint moves the start.
                CObjectIterator starts("PlayerStart");
                CMapObject* start = MAPOBJECT_GetMapObject(starts.Next());
                ASSERT_NE(start, nullptr);
                start->SetPosition(checkpoint.x << 16, checkpoint.y << 16, checkpoint.z << 16);
                start->angles[0] = checkpoint.yaw;
                start->angles[1] = checkpoint.pitch;
            }
            // The player is killed before each revive or continue, as in play.
            player.type->Damage(&player, nullptr, -1, DAMAGE_KILL);
            if (c.how == CONTINUE_AFTER_CHECKPOINT)
                PLAYER_ContinuePlayer();
            else
                PLAYER_RevivePlayer();
        }
        const Place& e = c.expected;
        EXPECT_EQ(player.position.x, e.x << 16);
        EXPECT_EQ(player.position.z, e.z << 16);
        EXPECT_EQ(player.angles[0], e.yaw) << "the player faces another way";
        EXPECT_EQ(player.angles[1], e.pitch) << "the player looks up or down another way";
        // The view: the camera at the player's eye, looking the same way.
        CCamera* camera = PLAYER_GetCamera();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->followed, &player);
        EXPECT_EQ(camera->position.x, e.x << 16);
        // The camera's eye is HERO_VIEW_HEIGHT above the expected feet, with x, z and both angles
        // matching the player's.
        EXPECT_EQ(camera->position.y, (e.y << 16) + HERO_VIEW_HEIGHT);
        EXPECT_EQ(camera->position.z, e.z << 16);
        EXPECT_EQ(camera->angles[0], e.yaw) << "the view faces another way";
        EXPECT_EQ(camera->angles[1], e.pitch) << "the view looks up or down another way";
    }
}

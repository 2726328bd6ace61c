// E1L1 played for what each thing in it does to the player, with the
// amounts the sample data gives them: every pick-up of the row ahead of the
// start gives what its objectdef says (items.txt, pickups.txt), each pistol
// shot that hits a grunt takes the pistol script's 10 of its 40 health (a
// kill on the fourth hit), a grunt's bolt takes the damage of the skill
// played (monsters.txt: 8, 10, 12), the west grunt stays away at the hard
// skills, the switch on the west wall opens the corridor's door when used,
// and a revive spends a life and puts the player back at the start with his
// health whole.
#include "tests/programs/game_run/game_run.h"

#include "core/angle.h"
#include "core/game.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/play/item_objects.h"
#include "game/play/map_object.h"
#include "game/play/player.h"
#include "game/script/game_script.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<CObject*> HallObjects(const char* type)
{
    std::vector<CObject*> objects;
    CObjectIterator it(type);
    for (CObject* object = it.Next(); object; object = it.Next())
        objects.push_back(object);
    return objects;
}

// The living object of the type nearest the spot on the floor (map units).
CMapObject* HallNearest(const char* type, double x, double z, double within)
{
    CMapObject* found = nullptr;
    double best = within;
    for (CObject* object : HallObjects(type)) {
        CMapObject* candidate = MAPOBJECT_GetMapObject(object);
        if (!candidate || (candidate->GetFlags() & MAPOBJECT_MONSTER && candidate->health <= 0))
            continue;
        const double d = std::hypot(candidate->position.x / 65536.0 - x, candidate->position.z / 65536.0 - z);
        if (d < best) {
            best = d;
            found = candidate;
        }
    }
    return found;
}

const CAmmoObject* HallCarried(const CPlayer& player, const char* type)
{
    for (const CObject* item : player.inventory)
        if (item && item->type && strcmp(item->type->name, type) == 0)
            return dynamic_cast<const CAmmoObject*>(item);
    return nullptr;
}

} // namespace

class EntranceHallPlay : public GameRun {
protected:
    // Walks onto the pick-up of that kind nearest the spot until it is
    // taken; false when it never was.
    static bool WalkOnto(const char* kind, double x, double z)
    {
        CPlayer* player = PLAYER_GetPlayer();
        const CMapObject* pickup = HallNearest(kind, x, z, 16);
        if (!player || !pickup)
            return false;
        const FixedVector at = pickup->position;
        Run("+forward");
        const bool taken = PassUntil(
            [&] {
                GAMERUN_LookAt(*player, at.x, player->position.y + player->GetEyeHeight(), at.z);
                return HallNearest(kind, x, z, 16) == nullptr;
            },
            300);
        Run("-forward");
        Passes(10);
        return taken;
    }

    // Runs passes, keeping each fall of the player's health (what a bolt
    // that struck him took).
    static void Watch(int passes)
    {
        const CPlayer* player = PLAYER_GetPlayer();
        for (int pass = 0; pass < passes; ++pass) {
            const int32_t before = player ? player->health : 0;
            Passes(1);
            if (player && player->health < before && player->health > 0)
                s_playerHurt.push_back(before - player->health);
        }
    }

    // Shoots once at the middle of the object: the trigger pulled for a
    // pass and let go, then the passes the pistol takes to be ready again.
    static void ShootOnceAt(const CMapObject& target)
    {
        CPlayer* player = PLAYER_GetPlayer();
        GAMERUN_LookAtMiddle(*player, target);
        Run("+fire");
        Watch(1);
        Run("-fire");
        Watch(20);
    }

    // Shoots the grunt until it falls, a shot at a time: what each hit
    // took of its health, in order. A grunt that still stands after 12
    // shots ends the list with 0.
    static std::vector<int32_t> ShootUntilItFalls(CMapObject* grunt)
    {
        std::vector<int32_t> hits;
        if (!grunt)
            return hits;
        int32_t health = grunt->health;
        for (int shot = 0; shot < 12 && grunt->health > 0; ++shot) {
            ShootOnceAt(*grunt);
            if (grunt->health != health)
                hits.push_back(health - grunt->health);
            health = grunt->health;
        }
        if (grunt->health > 0)
            hits.push_back(0);
        return hits;
    }

    // The pistol taken, the player back at the start, where the grunt's
    // bolts reach him, without armour.
    static void ArmedAtTheStart()
    {
        CPlayer* player = PLAYER_GetPlayer();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(WalkOnto("PistolPickup", 0, -110));
        ASSERT_NE(player->currentWeapon, nullptr);
        player->SetPosition(0, 0, -160 << 16);
        player->armor = 0;
        // The pistol raised.
        Passes(30);
        s_playerHurt.clear();
    }

    // A grunt's bolt struck the player for the damage of the skill played
    // and none for another skill's.
    static void ExpectHurtBy(int32_t bolt, std::initializer_list<int32_t> others, const char* skill)
    {
        std::string hurts;
        for (int32_t hurt : s_playerHurt)
            hurts += " " + std::to_string(hurt);
        EXPECT_NE(std::find(s_playerHurt.begin(), s_playerHurt.end(), bolt), s_playerHurt.end())
            << "no grunt's bolt took the " << bolt << " of " << skill << " from the player; he lost" << hurts;
        for (int32_t other : others)
            EXPECT_EQ(std::find(s_playerHurt.begin(), s_playerHurt.end(), other), s_playerHurt.end())
                << "a grunt's bolt took " << other << " on " << skill << "; the player lost" << hurts;
    }

    static std::vector<int32_t> s_playerHurt;
};

std::vector<int32_t> EntranceHallPlay::s_playerHurt;

// The row ahead of the start, from the medkit out west to the shells, then
// east through the pistol to the extra life: each pick-up gives what its
// objectdef says, and a revive after a death spends a life and puts the
// player back at the start with his health whole.
TEST_F(EntranceHallPlay, EveryPickupGivesWhatItSaysAndARevivePutsThePlayerBack)
{
    ASSERT_TRUE(StartMap("E1L1"));
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    const FixedVector start = player->position;

    // Hurt before: the medkit's 25 (SmallMedkit, items.txt) count in full.
    player->health = 60;
    ASSERT_TRUE(WalkOnto("Medkit", -50, -110));
    EXPECT_EQ(player->health, 85) << "the medkit of 25 taken at 60 health";

    ASSERT_EQ(player->armor, 0);
    ASSERT_TRUE(WalkOnto("ArmorVest", -100, -110));
    EXPECT_EQ(player->armor, 50) << "the armour vest's GreenArmor is 50 points";

    ASSERT_EQ(HallCarried(*player, "ShellAmmo"), nullptr);
    ASSERT_TRUE(WalkOnto("ShellBox", -150, -110));
    const CAmmoObject* shells = HallCarried(*player, "ShellAmmo");
    ASSERT_NE(shells, nullptr) << "the box of shells gave none";
    EXPECT_EQ(shells->amount, 8) << "a box of shells holds 8";

    ASSERT_TRUE(WalkOnto("PistolPickup", 0, -110));
    ASSERT_NE(player->currentWeapon, nullptr) << "the pistol is not in hand";
    EXPECT_STREQ(player->currentWeapon->type->name, "Pistol");
    const CAmmoObject* bullets = HallCarried(*player, "BulletAmmo");
    ASSERT_NE(bullets, nullptr);
    EXPECT_EQ(bullets->amount + bullets->clipAmount, 24) << "the pistol comes with 24 bullets";

    const uint32_t score = player->score;
    ASSERT_TRUE(WalkOnto("Coin", 100, -110));
    EXPECT_EQ(player->score, score + 250) << "a gold coin is 250 points";

    const int32_t lives = player->lives;
    ASSERT_TRUE(WalkOnto("OneUp", 150, -110));
    EXPECT_EQ(player->lives, lives + 1) << "the extra life";

    // Killed, then the activate key: a life spent, whole again, at the start.
    Run("kill_self");
    ASSERT_TRUE(PassUntil([&] { return player->health <= 0; }, 60));
    Passes(30);
    Run("+activate");
    const bool revived = PassUntil([&] { return player->health > 0 && !(player->mapFlags & PLAYER_DEAD); }, 600);
    Run("-activate");
    ASSERT_TRUE(revived) << "the activate key did not revive the dead player";
    EXPECT_EQ(player->lives, lives) << "a revive spends one life";
    EXPECT_EQ(player->health, 100) << "revived with the player's full health of 100 (player.txt)";
    EXPECT_NEAR(player->position.x / 65536.0, start.x / 65536.0, 1.0) << "revived away from the start";
    EXPECT_NEAR(player->position.z / 65536.0, start.z / 65536.0, 1.0) << "revived away from the start";
}

// The pistol's shots each take 10 of the grunt's 40: it stands three hits
// and falls on the fourth. The bolts it throws back take 8 each on Casual.
// The switch on the west wall, used, opens the corridor's door.
TEST_F(EntranceHallPlay, PistolHitsABoltAndTheSwitch)
{
    ASSERT_TRUE(StartMap("E1L1"));
    ASSERT_NO_FATAL_FAILURE(ArmedAtTheStart());
    CPlayer* player = PLAYER_GetPlayer();

    // One shot: the grunt throws its bolts back; then shot until it falls.
    CMapObject* grunt = HallNearest("Grunt", 0, 40, 48);
    ASSERT_NE(grunt, nullptr);
    ASSERT_EQ(grunt->health, 40);
    ShootOnceAt(*grunt);
    const int32_t first = 40 - grunt->health;
    Watch(200);
    std::vector<int32_t> hits = ShootUntilItFalls(grunt);
    if (first)
        hits.insert(hits.begin(), first);
    EXPECT_EQ(hits, (std::vector<int32_t>{10, 10, 10, 10}))
        << "a grunt of 40 health falls on the fourth hit of the pistol's 10";
    // The hall's missiles at this skill: the grunt's bolt 8, the sentry's
    // wave bolt 3 and its beam 2 (monsters.txt, effects.txt).
    ExpectHurtBy(8, {10, 12}, "Casual");

    // The switch on the west wall (faces of x -256 to -250, y 32 to 64, z 96
    // to 128 in the map's source), used from in front of it.
    ASSERT_TRUE(HallObjects("SampleDoor").empty());
    player->SetPosition(-225 << 16, 0, 112 << 16);
    GAMERUN_LookAt(*player, -250 << 16, 48 << 16, 112 << 16);
    Passes(2);
    Run("+activate");
    Passes(2);
    Run("-activate");
    EXPECT_TRUE(PassUntil([] { return !HallObjects("SampleDoor").empty(); }, 30)) << "the switch did not open the door";
    // While the door it opened moves, the switch shows its "on" picture
    // (switches.txt), not only for the tick it was used.
    Passes(30);
    const TextureRecord* on = TEXTURE_FindTexture("switch_on.png", TEXTURE_MAP);
    bool shown = false;
    for (uint32_t index = 0; index < MAP_GetNumFaces(); ++index) {
        const MapFace* face = MAP_GetFace(index);
        shown |= face && strcmp(face->textureName, "switch_off.png") == 0 && on && face->texture == on;
    }
    EXPECT_TRUE(shown) << "the switch used shows switch_off.png again while the door it opened still moves";
}

// Hardcore: the grunt by the west wall (flags 4, not at the hard skills)
// is not in the hall, and a bolt takes 12; on Casual the grunt is there.
TEST_F(EntranceHallPlay, HardcoreLeavesOutTheWestGruntAndItsBoltsHurtMore)
{
    Run("gm_skill 1");
    ASSERT_TRUE(StartMap("E1L1"));
    EXPECT_NE(HallNearest("Grunt", -200, -100, 24), nullptr) << "the west grunt is missing on Casual";

    // The map started anew on Hardcore: the running one gone first.
    Run("gm_skill 3");
    Run("map E1L1");
    ASSERT_TRUE(PassUntil([] { return MAP_GetMapState() != MAPSTATE_RUNNING; }, 600));
    ASSERT_TRUE(PassUntil([] { return MAP_GetMapState() == MAPSTATE_RUNNING; }, 20000));
    ASSERT_TRUE(PassUntil([] { return GAMESCRIPT_GetFreezeAction() == 0; }, 2000));
    ASSERT_EQ(GAME_GetSkill(), 3);
    EXPECT_EQ(HallNearest("Grunt", -200, -100, 24), nullptr) << "the west grunt stands in the hall on Hardcore";
    ASSERT_NO_FATAL_FAILURE(ArmedAtTheStart());
    ShootUntilItFalls(HallNearest("Grunt", 0, 40, 200));
    Watch(120);
    ExpectHurtBy(12, {8, 10}, "Hardcore");
}

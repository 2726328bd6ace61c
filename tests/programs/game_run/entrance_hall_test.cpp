// E1L1, the sample episode's entrance hall, played in the game's own loop as
// a player sees it: the pistol comes loaded; a grunt walks, throws a bolt
// that glows and trails embers when it is shot, and falls and lies when it
// dies (build/tests/E1L1_bolt.png, E1L1_dead_grunt.png); a player who
// stands at the start on Casual, looking round, outlives the first
// half-minute; every kind of pick-up has its own mesh (E1L1_pickups_west.png
// and _east.png, the row of them seen from the south wall, and
// E1L1_goblet.png, the secret room's treasure); and the map's two sections
// are completed by its own triggers.
#include "tests/programs/game_run/game_run.h"

#include "core/angle.h"
#include "core/skill.h"
#include "game/frontend/hud/hud.h"
#include "game/play/item_objects.h"
#include "game/play/mesh_map_object.h"
#include "game/play/player.h"
#include "compiler/script_record.h"
#include "game/world/map.h"
#include "game/world/mesh.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "geometry/plane.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A degree as a binary angle.
constexpr uint32_t DEGREE = 11930464;

std::vector<CObject*> All(const char* type)
{
    std::vector<CObject*> objects;
    CObjectIterator it(type);
    for (CObject* object = it.Next(); object; object = it.Next())
        objects.push_back(object);
    return objects;
}

// The grunt that stands beyond the pistol at the start.
CMeshMapObject* GruntAhead()
{
    for (CObject* object : All("Grunt")) {
        CMeshMapObject* grunt = MESHMAPOBJECT_Get(object);
        if (grunt && std::abs(grunt->position.x) < (8 << 16) && std::abs(grunt->position.z - (40 << 16)) < (8 << 16))
            return grunt;
    }
    return nullptr;
}

const CAmmoObject* Bullets(const CPlayer& player)
{
    for (const CObject* item : player.inventory)
        if (item && item->type && strcmp(item->type->name, "BulletAmmo") == 0)
            return dynamic_cast<const CAmmoObject*>(item);
    return nullptr;
}

std::string StateName(const CMapObject& object)
{
    if (!object.script || object.scriptState.currentState >= object.script->states.size())
        return "";
    return object.script->states[object.scriptState.currentState].name;
}

// How high the mesh's head stands over the object's feet, in units.
double HeadHeight(CMeshMapObject& grunt)
{
    grunt.UpdateAnimation();
    GfxMatrix head;
    if (!grunt.GetBoneMatrix("Head", head))
        return -1;
    return double(head.m[3][1]) - grunt.position.y / 65536.0;
}

std::string SectionBanner()
{
    const HudMessage& slot = HUD_GetState().slots[2];
    return slot.state ? slot.text : "";
}

} // namespace

class EntranceHall : public GameRun {
protected:
    // Walks forward into the pistol straight ahead of the start and waits
    // until it is raised.
    CPlayer* TakeThePistol()
    {
        CPlayer* player = PLAYER_GetPlayer();
        if (!player)
            return nullptr;
        Run("+forward");
        const bool taken = PassUntil([] { return All("PistolPickup").empty(); }, 300);
        Run("-forward");
        EXPECT_TRUE(taken);
        Passes(30);
        return player;
    }
};

// The pick-up gives the pistol with a loaded clip: the first pull of the
// trigger fires.
TEST_F(EntranceHall, ThePistolComesLoadedAndFiresAtOnce)
{
    ASSERT_TRUE(StartMap("E1L1"));
    CPlayer* player = TakeThePistol();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->currentWeapon, nullptr);
    EXPECT_STREQ(player->currentWeapon->type->name, "Pistol");
    const CAmmoObject* bullets = Bullets(*player);
    ASSERT_NE(bullets, nullptr);
    EXPECT_EQ(bullets->clipAmount, 12);
    EXPECT_EQ(bullets->amount, 12);

    GAMERUN_LookAt(*player, 0, 100 << 16, 256 << 16);
    Run("+fire");
    Passes(2);
    Run("-fire");
    EXPECT_EQ(bullets->clipAmount, 11) << "the first shot left the clip";
    EXPECT_EQ(bullets->amount, 12);
}

// A grunt walks its beat with the walk animation; shot, it throws a bolt
// with the attack animation, a bolt seen in flight; killed, it plays its
// death and lies where it fell.
TEST_F(EntranceHall, AGruntWalksThrowsAGlowingBoltAndFalls)
{
    Run("vid_renderscene 1");
    ASSERT_TRUE(StartMap("E1L1"));
    CMeshMapObject* grunt = GruntAhead();
    ASSERT_NE(grunt, nullptr);
    ASSERT_NE(grunt->frameCopy, nullptr);
    Passes(10);
    EXPECT_STREQ(grunt->primaryAnimation, "walk");
    EXPECT_EQ(grunt->animationState, MESHANIM_LOOPING);
    const double standing = HeadHeight(*grunt);
    EXPECT_GT(standing, grunt->GetHeight() / 65536.0 * 0.7);

    CPlayer* player = TakeThePistol();
    ASSERT_NE(player, nullptr);
    // One shot: the grunt turns, throws and the bolt flies.
    GAMERUN_LookAtMiddle(*player, *grunt);
    Run("+fire");
    const bool thrown = PassUntil([] { return !All("GruntBolt").empty(); }, 60);
    Run("-fire");
    ASSERT_TRUE(thrown);
    EXPECT_STREQ(grunt->primaryAnimation, "attack");
    CMeshMapObject* bolt = MESHMAPOBJECT_Get(All("GruntBolt").front());
    ASSERT_NE(bolt, nullptr) << "the bolt is drawn with a mesh";
    EXPECT_EQ(bolt->mesh, MESH_FindMesh("missile.x"));
    ASSERT_EQ(bolt->secondNameTextures.size(), 1u);
    EXPECT_NE(bolt->secondNameTextures[0], nullptr) << "it glows in its own colour";
    Passes(3);
    bool glow = false;
    for (CObject* object : All("DynamicLight"))
        glow |= MAPOBJECT_GetMapObject(object)->target == bolt;
    EXPECT_TRUE(glow) << "a light follows the bolt";
    EXPECT_FALSE(All("BoltEmber").empty()) << "embers trail it";
    uint32_t width, height;
    EXPECT_FALSE(Screenshot("E1L1_bolt.png", width, height).empty());

    // Shot until it dies: the death played once, and held, lying.
    Run("+fire");
    const bool dead = PassUntil([&] { return grunt->health <= 0; }, 600);
    Run("-fire");
    ASSERT_TRUE(dead);
    EXPECT_EQ(StateName(*grunt), "dead");
    EXPECT_STREQ(grunt->primaryAnimation, "die");
    EXPECT_TRUE(PassUntil([&] { return grunt->animationState == MESHANIM_OVER; }, 200));
    Passes(60);
    EXPECT_EQ(grunt->animationState, MESHANIM_OVER);
    EXPECT_LT(HeadHeight(*grunt), grunt->GetHeight() / 65536.0 * 0.35) << "it lies on the floor";
    EXPECT_TRUE(All("GruntBolt").empty());
    GAMERUN_LookAtMiddle(*player, *grunt);
    player->angles[1] -= 0x08000000;
    Passes(2);
    EXPECT_FALSE(Screenshot("E1L1_dead_grunt.png", width, height).empty());
}

// On Casual a player who stands at the start and looks round the hall for
// half a minute is still standing, with most of his health lost at worst.
TEST_F(EntranceHall, AStillPlayerOnCasualOutlivesTheFirstHalfMinute)
{
    Run("gm_skill 1");
    ASSERT_STREQ(SKILL_GetSkillSetting(1)->name, "Casual");
    ASSERT_TRUE(StartMap("E1L1"));
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    const uint32_t turn = 2 * DEGREE;
    for (int second = 0; second < 30; ++second) {
        // Looking slowly round, left and right.
        for (int tick = 0; tick < 60; ++tick) {
            player->angles[0] += (second / 5) % 2 ? turn : 0u - turn;
            Passes(1);
        }
        ASSERT_GT(player->health, 0) << "dead after " << second + 1 << " seconds";
    }
    printf("EntranceHall: health %d after 30 seconds standing\n", player->health);
}

// Each kind of pick-up is drawn with a mesh of its own, none the crate's;
// the power-ups share an orb painted in a colour of their own.
TEST_F(EntranceHall, EveryKindOfPickupHasItsOwnLook)
{
    Run("vid_renderscene 1");
    ASSERT_TRUE(StartMap("E1L1"));
    const MeshRecord* crate = MESH_FindMesh("crate.x");
    std::set<const MeshRecord*> meshes;
    for (const char* kind : {"ShellBox", "ArmorVest", "Medkit", "Charm", "Coin", "OneUp", "PistolPickup", "Goblet"}) {
        const std::vector<CObject*> pickups = All(kind);
        ASSERT_FALSE(pickups.empty()) << kind;
        const CMeshMapObject* pickup = MESHMAPOBJECT_Get(pickups.front());
        ASSERT_NE(pickup, nullptr) << kind;
        ASSERT_NE(pickup->mesh, nullptr) << kind;
        EXPECT_NE(pickup->mesh, crate) << kind;
        EXPECT_TRUE(meshes.insert(pickup->mesh).second) << kind << " shares another kind's mesh";
    }
    std::set<std::string> colours;
    for (const char* kind : {"RagePickup", "ShieldPickup", "HastePickup", "StopwatchPickup", "ScatterPickup",
                             "SpringPickup", "NightsightPickup", "OverdrivePickup"}) {
        const ObjectType* type = OBJECTTYPE_FindType(kind);
        ASSERT_NE(type, nullptr) << kind;
        EXPECT_STREQ(MESHMAPOBJECT_GetDefaults(type)->meshFile, "powerup.x") << kind;
        ASSERT_EQ(type->textureOverrideReplacements.size(), 1u) << kind;
        EXPECT_TRUE(colours.insert(type->textureOverrideReplacements[0].name).second) << kind;
    }

    // The row of pick-ups ahead of the start, from the south wall.
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    player->SetPosition(0, 0, -235 << 16);
    player->angles[1] = 0u - 15 * DEGREE;
    for (const auto& [yaw, picture] : {std::pair{0u - 28 * DEGREE, "E1L1_pickups_west.png"},
                                       std::pair{28 * DEGREE, "E1L1_pickups_east.png"}}) {
        player->angles[0] = yaw;
        Passes(2);
        uint32_t width, height;
        EXPECT_FALSE(Screenshot(picture, width, height).empty());
    }
    // The goblet in the secret room (E1L1_goblet.png).
    const CMapObject* goblet = MAPOBJECT_GetMapObject(All("Goblet").front());
    player->SetPosition(0, 0, 740 << 16);
    GAMERUN_LookAt(*player, goblet->position.x, goblet->position.y + (6 << 16), goblet->position.z);
    // Past the banner of the secret the room is.
    Passes(60, 10);
    uint32_t width, height;
    EXPECT_FALSE(Screenshot("E1L1_goblet.png", width, height).empty());
}

// No section is done by waiting. The hall's is done once its grunts and the
// spawner's two are down; the secret room's once its goblet is taken, which
// the player walks to through the door that the target's shot opens.
TEST_F(EntranceHall, TheTwoSectionsAreCompletedByTheMapsTriggers)
{
    ASSERT_TRUE(StartMap("E1L1"));
    ASSERT_EQ(MAP_GetNumSections(), 2u);
    CPlayer* player = TakeThePistol();
    ASSERT_NE(player, nullptr);
    Passes(400);
    EXPECT_FALSE(MAP_IsSectionComplete(0));
    EXPECT_EQ(SectionBanner(), "");
    ASSERT_EQ(All("Grunt").size(), 5u) << "the spawner sent its two";

    Run("kill_monsters");
    EXPECT_TRUE(PassUntil([] { return MAP_IsSectionComplete(0); }, 60));
    EXPECT_EQ(SectionBanner(), "SECTION 1 OF 2");
    EXPECT_FALSE(MAP_IsSectionComplete(1));

    // The target on the east wall opens the door; through it, north to
    // the goblet in the secret room.
    GAMERUN_LookAt(*player, 250 << 16, 84 << 16, -40 << 16);
    Run("+fire");
    const bool opened = PassUntil([] { return !All("SampleDoor").empty(); }, 120);
    Run("-fire");
    ASSERT_TRUE(opened);
    ASSERT_EQ(All("Goblet").size(), 1u);
    const FixedVector goal = MAPOBJECT_GetMapObject(All("Goblet").front())->position;
    EXPECT_GT(goal.z, 640 << 16) << "it stands in the secret room";
    // Between the crate and the fog box, up the middle of the corridor,
    // then to the goblet.
    const double way[][2] = {{-21, 60}, {-21, 240}, {0, 600}};
    size_t next = 0;
    Run("+forward");
    const bool taken = PassUntil(
        [&] {
            while (next < 3 && player->position.z >= int32_t(way[next][1] * 65536))
                ++next;
            if (next < 3)
                GAMERUN_LookAt(*player, way[next][0] * 65536, player->position.y + player->GetEyeHeight(),
                       way[next][1] * 65536);
            else
                GAMERUN_LookAt(*player, goal.x, goal.y + (6 << 16), goal.z);
            return All("Goblet").empty();
        },
        900);
    Run("-forward");
    ASSERT_TRUE(taken) << "the player stopped at " << player->position.x / 65536 << ", " << player->position.z / 65536;
    EXPECT_TRUE(PassUntil([] { return MAP_IsSectionComplete(1); }, 10));
    EXPECT_EQ(SectionBanner(), "SECTION 2 OF 2");
    EXPECT_GT(player->health, 0);
}

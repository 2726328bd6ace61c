// The sample map E1L1's pick-ups, sound object, spawner, sentry and camera
// texture, loaded from the build's data with their AI scripts running; its
// monsters killed, and the kills they leave.
#include "core/command.h"
#include "game/frontend/screens/intermission.h"
#include "game/play/camera_texture_object.h"
#include "game/play/item_objects.h"
#include "game/play/map_object.h"
#include "game/play/player.h"
#include "game/play/sentry_object.h"
#include "game/play/sound_object.h"
#include "game/play/spawner_object.h"
#include "game/script/ai_script.h"
#include "tests/game/play/game_world.h"
#include "tests/game/play/object_record_support.h"
#include "tests/support/front_end.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

std::vector<CObject*> All(const char* type, uint32_t tag = OBJECT_ANY_TAG)
{
    std::vector<CObject*> found;
    CObjectIterator it(type, tag);
    for (CObject* object = it.Next(); object; object = it.Next())
        found.push_back(object);
    return found;
}

} // namespace

TEST(SampleEffects, E1L1PlacesAPickUpOfEachKindASoundASpawnerASentryAndACamera)
{
    if (!GameWorld::SampleDataBuilt())
        TEST_SKIP_WITHOUT("the sample data the build makes");
    GameWorld world{GameWorld::SampleData{}};
    FrontEndWatch frontEnd;
    COMMAND_QueueCommands("map E1L1");
    COMMAND_Tick();
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));

    // One pick-up of each item kind.
    const char* const pickups[] = {"ShellBox", "ArmorVest", "Medkit", "Charm", "Coin", "OneUp"};
    const char* const kinds[] = {"AmmoObject", "ArmorObject", "HealthObject", "ArtifactObject", "TreasureObject",
                                 "ExtraLifeObject"};
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(All(pickups[i]).size(), 1u) << pickups[i];
        const ObjectType* type = OBJECTTYPE_FindType(pickups[i]);
        ASSERT_EQ(type->giveItems.size(), 1u) << pickups[i];
        EXPECT_TRUE(OBJECTTYPE_IsKindOf(OBJECTTYPE_FindType(type->giveItems[0].name), OBJECTTYPE_FindType(kinds[i])))
            << pickups[i];
    }
    ASSERT_EQ(All("LampHum").size(), 1u);
    EXPECT_STREQ(dynamic_cast<CSoundObject*>(All("LampHum")[0])->sound, "ambient_hum.wav");
    const std::vector<CObject*> cameras = All("CameraTextureObject");
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_FALSE(dynamic_cast<CCameraTextureObject*>(cameras[0])->faces.empty());
    const std::vector<CObject*> sentries = All("Sentry");
    ASSERT_EQ(sentries.size(), 1u);
    CSentryObject* sentry = dynamic_cast<CSentryObject*>(sentries[0]);
    EXPECT_EQ(sentry->motion.amplitude[1], 16 * 65536);
    const std::vector<CObject*> spawners = All("MonsterSpawner");
    ASSERT_EQ(spawners.size(), 1u);
    CSpawnerObject* spawner = dynamic_cast<CSpawnerObject*>(spawners[0]);
    EXPECT_EQ(spawner->spawnTag, 21);
    // The map script's "open" function listed two grunts for the spawner.
    EXPECT_EQ(spawner->spawnTypes, std::vector<ObjectType*>(2, OBJECTTYPE_FindType("Grunt")));
    // Lights stand in nobody's way: listed in the quadtree, never solid.
    for (CObject* light : All("LightObject"))
        EXPECT_TRUE(MAPOBJECT_Get(light)->GetFlags() & MAPOBJECT_NOCOLLISIONAGAINST);

    // The player picks up the shells.
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    player->health = 100;
    CObject* shellBox = All("ShellBox")[0];
    AISCRIPT_SendEvent(shellBox, player, "picked up");
    OBJECT_TickObjects(); // the event runs in the pick-up's tick
    EXPECT_TRUE(All("ShellBox").empty());
    // Beside the start weapon, the shells.
    ASSERT_EQ(player->inventory.size(), 2u);
    const CAmmoObject* shells = nullptr;
    for (CObject* item : player->inventory)
        if (!shells)
            shells = dynamic_cast<CAmmoObject*>(item);
    ASSERT_NE(shells, nullptr);
    EXPECT_EQ(shells->amount, 8);
    // Shells are no jackpot: "Hit the jackpot" stays locked.
    EXPECT_EQ(FrontEndWatch::Achievements(), std::vector<int32_t>{});

    int32_t lowest = sentry->position.y, highest = sentry->position.y;
    for (int tick = 1; tick < 420; ++tick) {
        OBJECT_TickObjects();
        lowest = std::min(lowest, sentry->position.y);
        highest = std::max(highest, sentry->position.y);
    }
    // The spawner made both grunts, which took its spawn tag.
    EXPECT_EQ(spawner->spawnIndex, 2u);
    EXPECT_EQ(All("Grunt", 21).size(), 2u);
    EXPECT_EQ(spawner->children.size(), 2u);
    // The sentry bobbed about its place, 16 units up and down, on its clock.
    EXPECT_NEAR(sentry->motion.clock, 420.0f, 0.5f);
    EXPECT_GT(highest - lowest, 24 * 65536);
    EXPECT_LE(highest - sentry->previousPosition.y, 17 * 65536);
    EXPECT_GE(lowest - sentry->previousPosition.y, -17 * 65536);
}

// Every monster of E1L1 killed stays counted: the kills end equal to the
// monsters the map held, the sentry among them; its wreck drops where it
// hung and stays.
TEST(SampleEffects, EveryMonsterKilledInE1L1StaysCounted)
{
    if (!GameWorld::SampleDataBuilt())
        GTEST_SKIP() << "the build made no sample data";
    GameWorld world{GameWorld::SampleData{}};
    FrontEndWatch frontEnd;
    COMMAND_QueueCommands("map E1L1");
    COMMAND_Tick();
    ASSERT_TRUE(GameWorld::TickUntil(MAPSTATE_RUNNING));
    // The spawner's two grunts come in.
    CSpawnerObject* spawner = dynamic_cast<CSpawnerObject*>(All("MonsterSpawner")[0]);
    for (int tick = 0; tick < 600 && spawner->spawnIndex < spawner->spawnTypes.size(); ++tick)
        OBJECT_TickObjects();
    ASSERT_EQ(spawner->spawnIndex, 2u);
    ASSERT_EQ(All("Sentry").size(), 1u);
    CMapObject* sentry = MAPOBJECT_GetMapObject(All("Sentry")[0]);
    const int32_t monsters = INTERMISSION_GetNumMonsters();
    EXPECT_EQ(monsters, int32_t(All("Grunt").size() + 1));

    COMMAND_QueueCommands("kill_monsters");
    COMMAND_Tick();
    const int32_t hung = sentry->position.y;
    for (int tick = 0; tick < 300; ++tick)
        OBJECT_TickObjects();
    EXPECT_EQ(INTERMISSION_GetKills(), monsters);
    EXPECT_EQ(INTERMISSION_GetNumMonsters(), monsters);
    ASSERT_EQ(All("Sentry").size(), 1u) << "the sentry's wreck went, and its kill with it";
    EXPECT_LT(sentry->position.y, hung);
}

// The sample episode's monsters, loaded with the real map loader from the
// build's data: they stand on the floor and walk by their scripts, the one
// placed with spawn flag 4 stays away on the hard skills only, and a grunt
// hit twice hears "damaged" and then "killed".
#include "core/cvars.h"
#include "core/skill.h"
#include "game/frontend/screens/intermission.h"
#include "game/play/player.h"
#include "tests/game/play/game_world.h"
#include "tests/game/play/monster_world.h"
#include "tests/support/front_end.h"
#include "tests/support/test_support.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class SampleMonsters : public testing::Test {
protected:
    void SetUp() override
    {
        if (!GameWorld::SampleDataBuilt())
            TEST_SKIP_WITHOUT("the sample data the build makes");
        m_world = std::make_unique<GameWorld>(GameWorld::SampleData{});
        testing::internal::CaptureStdout();
        SKILL_Construct();
        testing::internal::GetCapturedStdout();
        TEST_ResetFrontEnd();
        m_skill = gm_skill.GetValue();
    }
    void TearDown() override
    {
        if (!m_world)
            return;
        gm_skill.SetValue(m_skill);
        TEST_ClearFrontEnd();
        SKILL_Destruct();
        m_world.reset();
    }
    static void Load(const char* map)
    {
        // The capture ends before any check, so a failed load shows what
        // the loader printed.
        testing::internal::CaptureStdout();
        const bool changed = MAP_ChangeMap(map);
        const bool running = changed && GameWorld::TickUntil(MAPSTATE_RUNNING);
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(changed) << printed;
        ASSERT_TRUE(running) << printed;
    }
    static std::vector<CMapObject*> Grunts()
    {
        std::vector<CMapObject*> grunts;
        CObjectIterator it("Grunt");
        for (CObject* object = it.Next(); object; object = it.Next())
            grunts.push_back(MAPOBJECT_GetMapObject(object));
        return grunts;
    }

    std::unique_ptr<GameWorld> m_world;
    int32_t m_skill = 0;
};

TEST_F(SampleMonsters, E1L1sGruntsStandAndWalkTheOneWithSpawnFlag4IsAbsentOnHardOnly)
{
    // Medium, then the two hard skills of the sample.
    const struct {
        int32_t skill;
        size_t grunts;
    } cases[] = {{2, 3}, {3, 2}, {4, 2}, {0, 3}};
    for (const auto& c : cases) {
        gm_skill.SetValue(c.skill);
        INTERMISSION_Reset();
        Load("E1L1");
        std::vector<CMapObject*> grunts = Grunts();
        ASSERT_EQ(grunts.size(), c.grunts) << "skill " << c.skill;
        EXPECT_EQ(INTERMISSION_GetNumMonsters(), int32_t(c.grunts) + 1)
            << "the grunts kept and the sentry are counted; a grunt the skill leaves out is counted out again";
        MonsterWorld::Tick(600);
        for (const CMapObject* grunt : Grunts()) {
            // At rest on level ground, on a crate it climbed, or on a grunt
            // that the spawner sent before it.
            if (grunt->standingObject) {
                const std::string under = grunt->standingObject->type->name;
                EXPECT_TRUE(under == "SampleCrate" || under == "Grunt") << under;
            } else {
                ASSERT_NE(grunt->standingFace, -1);
                EXPECT_EQ(MAP_GetFace(uint32_t(grunt->standingFace))->plane.b, 65536);
            }
            EXPECT_EQ(MonsterWorld::State(grunt), "walk") << "its script runs";
            EXPECT_NE(grunt->position.x * 3 + grunt->position.z, grunt->previousPosition.x * 3 + grunt->previousPosition.z)
                << "it walked";
        }
        MAP_UnloadMap();
    }
}

TEST_F(SampleMonsters, E1L2LoadsAndRuns600Ticks)
{
    Load("E1L2");
    MonsterWorld::Tick(600);
    EXPECT_EQ(MAP_GetMapState(), MAPSTATE_RUNNING);
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player->standingFace, -1) << "the player came to rest on the floor";
    MAP_UnloadMap();
}

TEST_F(SampleMonsters, AGruntHitTwiceIsDamagedThenKilled)
{
    gm_skill.SetValue(2);
    Load("E1L1");
    MonsterWorld::Tick(10);
    CMapObject* grunt = Grunts().front();
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    INTERMISSION_ResetKills();

    EXPECT_TRUE(grunt->type->Damage(grunt, player, 25, 0));
    EXPECT_EQ(grunt->health, 15);
    MonsterWorld::Tick(1);
    EXPECT_EQ(MonsterWorld::State(grunt), "hurt");
    EXPECT_EQ(MonsterWorld::Variable(grunt, "hits"), 1);

    EXPECT_TRUE(grunt->type->Damage(grunt, player, 25, 0));
    EXPECT_EQ(player->killChain, 1u);
    MonsterWorld::Tick(1);
    EXPECT_EQ(MonsterWorld::State(grunt), "dead");
    EXPECT_EQ(MonsterWorld::Variable(grunt, "hits"), 1) << "killed, not damaged";
    EXPECT_EQ(INTERMISSION_GetKills(), 1);
    EXPECT_EQ(player->score, 100u);
    // The chain holds for the delay of the weapon in hand, then ends.
    ASSERT_NE(player->currentWeapon, nullptr);
    ASSERT_GT(player->killChainDelay, 1u);
    EXPECT_EQ(player->killChain, 1u);
    MonsterWorld::Tick(int(player->killChainDelay) + 1);
    EXPECT_EQ(player->killChain, 0u);
    // Dead, it blocks no more and stands still.
    const FixedVector at = grunt->position;
    MonsterWorld::Tick(30);
    EXPECT_EQ(grunt->position.x, at.x);
    EXPECT_EQ(grunt->position.z, at.z);
    EXPECT_TRUE(grunt->mapFlags & MAPOBJECT_NOCOLLISIONAGAINST);
    MAP_UnloadMap();
}

} // namespace
